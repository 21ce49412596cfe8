#pragma once

// The fixed texts of the dictation system prompts, exactly as the model receives them. Each
// function returns its block with the line breaks that frame it.

#include <QString>

namespace ploxen::TextPolisherPromptTexts {

const QString& thoughtAwareHead();
const QString& thoughtAwareCompactRules();
const QString& contextualCompactRules();
const QString& paragraphProseBlock();
const QString& structuredListBlock();
const QString& implementationPromptBlock();
const QString& bugReportBlock();
const QString& changeRequestBlock();
const QString& classicHead();
const QString& toneConstraintsBlock();
const QString& rewriteBlock();
const QString& autoFormatBlock();
const QString& closingOutputRulesBlock();

}  // namespace ploxen::TextPolisherPromptTexts
