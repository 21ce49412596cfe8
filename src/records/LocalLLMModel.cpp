#include "records/LocalLLMModel.h"

#include "platform/RawValues.h"

namespace ploxen {

namespace {

constexpr std::array<std::pair<LocalLLMModel, const char*>, 2> kModelIds{{
    {LocalLLMModel::qwen3_5_08b_4bit, "tuskel-trained/Kettrin"},
    {LocalLLMModel::qwen3_5_2b_4bit, "tuskel-trained/Obrasel"},
}};

}  // namespace

QString toString(LocalLLMModel model)
{
    return rawValue(kModelIds, model);
}

std::optional<LocalLLMModel> localLLMModelFromString(const QString& raw)
{
    return caseForRawValue(kModelIds, raw);
}

QString displayName(LocalLLMModel model)
{
    switch (model) {
    case LocalLLMModel::qwen3_5_08b_4bit: return QStringLiteral("Ploxen Kettrin · 0.8B");
    case LocalLLMModel::qwen3_5_2b_4bit: return QStringLiteral("Ploxen Obrasel · 2B");
    }
    return {};
}

QString roleDescription(LocalLLMModel model)
{
    switch (model) {
    case LocalLLMModel::qwen3_5_08b_4bit: return QStringLiteral("Fast trained local cleanup");
    case LocalLLMModel::qwen3_5_2b_4bit: return QStringLiteral("Higher-quality trained local cleanup");
    }
    return {};
}

int estimatedSizeMB(LocalLLMModel model)
{
    switch (model) {
    case LocalLLMModel::qwen3_5_08b_4bit: return 520;
    case LocalLLMModel::qwen3_5_2b_4bit: return 1300;
    }
    return 0;
}

}  // namespace ploxen
