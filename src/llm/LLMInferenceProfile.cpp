#include "llm/LLMInferenceProfile.h"

#include "text/Diacritics.h"

#include <QProcessEnvironment>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ploxen::LLMInferenceProfiles {

namespace {

std::optional<float> envFloatRaw(const Environment& environment, const QString& name)
{
    const auto value = environment(name);
    return value ? parseFloat(*value) : std::nullopt;
}

int envInt(const Environment& environment, const QString& name, int fallback, int minimum, int maximum)
{
    const auto value = environment(name);
    const auto parsed = value ? parseInteger(*value) : std::nullopt;
    if (!parsed)
        return fallback;
    return static_cast<int>(std::clamp<qint64>(*parsed, minimum, maximum));
}

std::optional<int> envOptionalInt(const Environment& environment, const QString& name, std::optional<int> fallback,
                                  int minimum, int maximum)
{
    const auto value = environment(name);
    const auto parsed = value ? parseInteger(*value) : std::nullopt;
    if (!parsed)
        return fallback;
    if (*parsed < 1)
        return std::nullopt;
    return static_cast<int>(std::clamp<qint64>(*parsed, minimum, maximum));
}

// The shortest decimal form that reads back as the same float, always with a fraction ("0.0").
QString floatText(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace

Environment processEnvironment()
{
    return [](const QString& name) -> std::optional<QString> {
        const QByteArray key = name.toUtf8();
        if (!qEnvironmentVariableIsSet(key.constData()))
            return std::nullopt;
        return qEnvironmentVariable(key.constData());
    };
}

std::optional<float> parseFloat(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    if (bytes.isEmpty() || bytes.startsWith('+'))
        return std::nullopt;
    float parsed = 0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), parsed);
    if (result.ec != std::errc() || result.ptr != bytes.constData() + bytes.size() || std::isnan(parsed))
        return std::nullopt;
    return parsed;
}

std::optional<qint64> parseInteger(const QString& value)
{
    QByteArray bytes = value.toLatin1();
    if (value.isEmpty() || bytes.size() != value.size())
        return std::nullopt;
    const bool negative = bytes.startsWith('-');
    if (bytes.startsWith('+') || negative)
        bytes.remove(0, 1);
    if (bytes.isEmpty() || !std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (negative)
        bytes.prepend('-');
    qint64 parsed = 0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), parsed);
    if (result.ec != std::errc() || result.ptr != bytes.constData() + bytes.size())
        return std::nullopt;
    return parsed;
}

LLMInferenceProfile defaultProfile(LocalLLMReasoningMode mode)
{
    if (mode == LocalLLMReasoningMode::fast)
        return {};
    LLMInferenceProfile thinking;
    thinking.temperature = 0.6f;
    thinking.topP = 0.95f;
    thinking.repetitionPenalty = 1.05f;
    thinking.repetitionContextSize = 96;
    thinking.kvBits = 8;
    thinking.maxKVSize = 16384;
    thinking.prefillStepSize = 768;
    thinking.tokenFloor = 384;
    thinking.tokenMultiplier = 4;
    return thinking;
}

QString variablePrefix(LocalLLMReasoningMode mode)
{
    return mode == LocalLLMReasoningMode::fast ? QStringLiteral("PLOXEN_LLM_FAST") : QStringLiteral("PLOXEN_LLM_THINKING");
}

LLMInferenceProfile profile(LocalLLMReasoningMode mode, const Environment& environment)
{
    LLMInferenceProfile p = defaultProfile(mode);
    const QString prefix = variablePrefix(mode);
    auto name = [&prefix](const char* suffix) { return prefix + QLatin1String(suffix); };
    if (const auto value = envFloatRaw(environment, name("_TEMPERATURE")))
        p.temperature = *value <= 0 ? 0.0f : std::min(*value, 1.2f);
    if (const auto value = envFloatRaw(environment, name("_TOP_P")))
        p.topP = *value <= 0.1f ? 0.1f : std::min(*value, 1.0f);
    if (const auto value = envFloatRaw(environment, name("_REPETITION_PENALTY"))) {
        if (*value <= 0)
            p.repetitionPenalty.reset();
        else
            p.repetitionPenalty = std::clamp(*value, 1.0f, 2.0f);
    }
    p.repetitionContextSize = envInt(environment, name("_REPETITION_CONTEXT_SIZE"), p.repetitionContextSize, 16, 512);
    p.kvBits = envOptionalInt(environment, name("_KV_BITS"), p.kvBits, 2, 16);
    p.maxKVSize = envOptionalInt(environment, name("_MAX_KV_SIZE"), p.maxKVSize, 512, 262144);
    p.prefillStepSize = envInt(environment, name("_PREFILL_STEP_SIZE"), p.prefillStepSize, 64, 2048);
    p.tokenFloor = envInt(environment, name("_TOKEN_FLOOR"), p.tokenFloor, 32, 4096);
    p.tokenMultiplier = envInt(environment, name("_TOKEN_MULTIPLIER"), p.tokenMultiplier, 1, 8);
    return p;
}

QString signature(const LLMInferenceProfile& p, const QString& prefix)
{
    auto optionalInt = [](const std::optional<int>& value) {
        return value ? QString::number(*value) : QStringLiteral("nil");
    };
    return prefix + QStringLiteral("|temp=") + floatText(p.temperature) + QStringLiteral("|topP=") + floatText(p.topP)
           + QStringLiteral("|repPenalty=") + (p.repetitionPenalty ? floatText(*p.repetitionPenalty) : QStringLiteral("nil"))
           + QStringLiteral("|repCtx=") + QString::number(p.repetitionContextSize) + QStringLiteral("|kvBits=")
           + optionalInt(p.kvBits) + QStringLiteral("|maxKV=") + optionalInt(p.maxKVSize) + QStringLiteral("|prefill=")
           + QString::number(p.prefillStepSize) + QStringLiteral("|floor=") + QString::number(p.tokenFloor)
           + QStringLiteral("|mult=") + QString::number(p.tokenMultiplier);
}

int globalMaximumTokens(const Environment& environment)
{
    return envInt(environment, QStringLiteral("PLOXEN_LLM_MAX_TOKENS"), 8192, 128, 16384);
}

int taskTokenCap(LLMTaskType task, const Environment& environment)
{
    const int global = globalMaximumTokens(environment);
    int cap = 640;
    switch (task) {
    case LLMTaskType::jsonExtract:
    case LLMTaskType::jsonExtractStrict:
        cap = 420;
        break;
    case LLMTaskType::summarize:
        cap = 4096;
        break;
    case LLMTaskType::complex:
        cap = global;
        break;
    case LLMTaskType::format:
    case LLMTaskType::cleanup:
    case LLMTaskType::rewrite:
    case LLMTaskType::messageExtract:
        break;
    }
    const auto value = environment(QStringLiteral("PLOXEN_LLM_CAP_") + toString(task).toUpper());
    const auto parsed = value ? parseInteger(*value) : std::nullopt;
    if (parsed && *parsed > 0)
        cap = static_cast<int>(std::min<qint64>(global, std::max<qint64>(64, *parsed)));
    return cap;
}

int tokenBudget(LLMTaskType task, int inputWords, std::optional<int> preferredBudget, const LLMInferenceProfile& profile,
                const Environment& environment)
{
    int wanted = std::max(profile.tokenFloor, inputWords * profile.tokenMultiplier);
    if (preferredBudget)
        wanted = std::max(wanted, std::max(1, *preferredBudget));
    return std::min(wanted, taskTokenCap(task, environment));
}

int preservationRetryBudget(int budget, int inputWords, const Environment& environment)
{
    return std::min(std::max(budget + 128, 4 * inputWords), globalMaximumTokens(environment));
}

int inputWordCount(const QString& text)
{
    return static_cast<int>(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

LocalLLMReasoningMode detectReasoningMode(const QString& text, const std::optional<QString>& customInstructions)
{
    const QString joined = text + QLatin1Char(' ') + customInstructions.value_or(QString());
    const QString folded = withoutDiacritics(joined).toLower();
    static const char* const kThinkingPhrases[] = {"think step by step",       "reason carefully", "deep analysis",
                                                   "denke schritt fur schritt", "analysiere tief", "grundlich begrunden"};
    for (const char* phrase : kThinkingPhrases) {
        if (folded.contains(QLatin1String(phrase)))
            return LocalLLMReasoningMode::thinking;
    }
    return LocalLLMReasoningMode::fast;
}

}  // namespace ploxen::LLMInferenceProfiles
