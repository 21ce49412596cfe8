#pragma once

// How a general assistant request (rewrite a text, answer a question, generate a draft) runs as one
// text command over the shared lanes: the kind picks the command kind, the local task, the sampling,
// the continuations and the system prompt with today's date. Pure functions.

#include "commands/TextCommandRunner.h"
#include "dictation/completion/GeneralAssistantRequestIntent.h"

#include <QDate>

namespace ploxen::GeneralAssistantRequestJob {

// The instructions of the kind, dated `today` ("March 7, 2026").
QString systemPrompt(GeneralAssistantRequestKind kind, const QDate& today);
// The job for `intent`; `rawPrompt` (what was said) decides whether a rewrite is an e-mail.
TextCommandRunner::PromptJob job(const GeneralAssistantRequestIntent& intent, const QString& rawPrompt, const QDate& today);

}  // namespace ploxen::GeneralAssistantRequestJob
