#pragma once

// Gives a local model request its task type and turns it into one prompt text: a fixed system
// block, a developer block chosen by the task, and an untrusted-input block that carries the
// user's text. The prompts treat everything the user supplies as data. Pure text functions.

#include "llm/LLMTaskType.h"
#include "records/LocalLLMModel.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct RouterDecision {
    LocalLLMModel selectedModel = LocalLLMModel::qwen3_5_2b_4bit;
    LLMTaskType task = LLMTaskType::cleanup;
    int wordCount = 0;
    QStringList reasons;
    bool isManual = false;

    QString description() const;
    bool operator==(const RouterDecision&) const = default;
};

namespace LLMTaskRouter {

LLMTaskType detectTask(const QString& text, const std::optional<QString>& instruction);

// The decision for the model the settings store resolved (or the stored one standing in while the
// selection needs to be made again); logs it and publishes it as the router's last decision.
RouterDecision routeTaskWithDecision(LLMTaskType task, const QString& text, LocalLLMModel model, bool requiresReselection);

QString systemPrompt(LLMTaskType task);
QString buildSecurePrompt(LLMTaskType task, const QString& userText, const std::optional<QString>& userInstruction,
                          const std::optional<QString>& customInstructions);
QString buildCompactDictationPrompt(LLMTaskType task, const QString& userText,
                                    const std::optional<QString>& customInstructions,
                                    const std::optional<QString>& contextProfilePrompt);

QString developerPromptSection(LLMTaskType task);
QString contextProfilePromptSection(const std::optional<QString>& contextProfilePrompt);

}  // namespace LLMTaskRouter

}  // namespace ploxen
