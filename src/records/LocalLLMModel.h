#pragma once

#include <QString>

#include <array>
#include <optional>

namespace ploxen {

// The on-device language models the clean-up and text commands can run.
enum class LocalLLMModel {
    qwen3_5_08b_4bit,  // "tuskel-trained/Kettrin", 0.8B
    qwen3_5_2b_4bit,   // "tuskel-trained/Obrasel", 2B
};

constexpr std::array<LocalLLMModel, 2> kAllLocalLLMModels{LocalLLMModel::qwen3_5_08b_4bit,
                                                          LocalLLMModel::qwen3_5_2b_4bit};

// The raw id the model is stored under.
QString toString(LocalLLMModel model);
// Exactly a raw id (case included); none for anything else.
std::optional<LocalLLMModel> localLLMModelFromString(const QString& raw);
QString displayName(LocalLLMModel model);
// One line on what the model is for.
QString roleDescription(LocalLLMModel model);
// The approximate download size shown to the user.
int estimatedSizeMB(LocalLLMModel model);

}  // namespace ploxen
