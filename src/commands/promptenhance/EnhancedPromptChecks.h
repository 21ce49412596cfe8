#pragma once

// The gate every enhanced prompt a model returns passes: model chatter and echoes of the
// instruction stripped (everything before the Role heading, or echo lines), all ten section
// headings required, and a brief much shorter than a long source rejected. Pure, apart from one
// log line per validation, which carries no text of the prompt.

#include "records/TextModelRun.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct PromptEnhanceExecutionMetadata {
    QString backend;
    QString provider;  // "none" for the deterministic template
    QString model;
    QString route;
    // What wrote the brief: the model the rung asked (on the device for the "local" provider),
    // or the fixed rules of the template.
    TextAuthor author() const;
    friend bool operator==(const PromptEnhanceExecutionMetadata&, const PromptEnhanceExecutionMetadata&) = default;
};

struct PromptEnhancementResult {
    QString text;
    PromptEnhanceExecutionMetadata metadata;
    friend bool operator==(const PromptEnhancementResult&, const PromptEnhancementResult&) = default;
};

namespace EnhancedPromptChecks {

// "role", "goal", "current context", ... "assumptions".
const QStringList& requiredSectionTitles();
QString sanitizeEnhancedPromptOutput(const QString& text);
bool hasRequiredSections(const QString& text);
bool looksSuspiciouslyShortEnhancedPrompt(const QString& source, const QString& candidate);
std::optional<PromptEnhancementResult> validatedResult(const QString& candidate, const QString& source,
                                                       const PromptEnhanceExecutionMetadata& metadata);

}  // namespace EnhancedPromptChecks
}  // namespace ploxen
