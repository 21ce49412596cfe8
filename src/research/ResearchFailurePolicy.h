#pragma once

// The one place that turns an error of research, answering or the managed cloud into a failure
// reason, and that holds the texts users see when research fails or falls back. Pure functions
// and constants, callable from any thread.

#include "research/ResearchRecords.h"

#include <QString>

#include <optional>

namespace ploxen {

class ResearchError;

namespace ResearchFailurePolicy {

// Raw values appear in log lines ("reason=no_answers") and are stable. `keyringLeftLocked`: the
// user's own key stayed in a keyring the user did not open (or has not opened yet).
enum class Reason { cancelled, noAnswers, missingByokAndProxy, proxyAuthExpired, managedCloudUnavailable, keyringLeftLocked };
QString toString(Reason reason);
std::optional<Reason> reasonFromString(const QString& raw);

Reason reason(const ResearchError& error);
QString message(Reason reason);
// The error of a search or answer whose own key the keyring kept: the keyring's own words.
ResearchError keyringKeptTheKey(bool stillWaiting);

// Research asked for without any cloud access.
QString cloudAccessWarningMessage();
// The last-resort answer when every answer path failed, and the snippet answer without sources.
QString retryFailureMessage();
// Appended after a blank line to a model answer given without web verification.
QString webVerificationUnavailableMessage();

// The warning answer that hands a request needing local tools to the agent lane.
FactualAnswer agentWorkflowHandoffAnswer(const QString& question);

// An answer text from the titles and snippets of the first three sources, for when web hints were
// found but no model could turn them into prose; the retry message when there are none.
QString snippetOnlyAnswer(const QList<PaperResult>& sources);

}  // namespace ResearchFailurePolicy

}  // namespace ploxen
