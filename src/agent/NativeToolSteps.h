#pragma once

// The steps every native tool handler shares: telling the trust-state delegate, refusing with the
// two sentences, asking the user, verifying and succeeding. Only the dispatcher's own files use
// them.

#include "agent/AgentVoiceControlPlan.h"
#include "agent/NativeToolDispatcher.h"
#include "agent/NativeToolVerifier.h"
#include "agent/TaskState.h"
#include "agent/TrustStateDelegate.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::NativeToolSteps {

void tell(TrustStateDelegate* delegate, TrustStateLanguage state);
// Fails the record with `message`, logs the tool, and answers the reason as a sentence of its
// own (no tool name).
QString refuse(TaskState& state, TrustStateDelegate* delegate, const QString& tool, const QString& message, const QString& reason);
QString fileName(const QString& path);
QString expandedHome(const QString& path, const QString& home);
// A folder as the user knows it: "Documents", "Downloads/Invoices", "your home folder"; one
// outside the home by its path.
QString folderLabel(const QString& folder, const QString& home);
// "a", "a and b", "a, b and c".
QString joinedNames(const QStringList& names);
// What a search found, by name and folder: "tax-return-2025.pdf in Documents", "a.pdf and b.pdf
// in Downloads", "a.pdf in Documents and b.pdf in Downloads", "… and 4 more". `inFolder`: the
// query names the one folder already, so only the names.
QString foundFiles(const QStringList& paths, const QString& home, bool inFolder);
// The answer when the words name one file and several answer them as well as each other: which
// they are and where, that nothing was done (`done`: "moved", "copied", ...), and the question
// which one to `verb` ("move", "copy", "rename"). Never a pick of the application's own.
QString severalNamedSentence(const QStringList& paths, const QString& home, const QString& verb, const QString& done);

// The delegate and the record move to verifying, the verifier answers and the answer is kept in
// the record.
bool verifyStep(TaskState& state, TrustStateDelegate* delegate, const Verifier& verifier, ToolVerificationMethod method,
                QStringList sources, QStringList targets, std::optional<int> expectedCount, bool launchRequested = false,
                std::optional<QString> generatedText = std::nullopt);

// Asks the user whatever the risk rules say. True to go on; false when the user declined or
// nobody can be asked (the record is then cancelled).
QCoro::Task<bool> askUser(TaskState& state, QString prompt, const NativeToolDispatcher::ConfirmationHandler& confirm);
// A plan the language model made may have read more into the words than the user said: what it
// would open is asked about first.
QCoro::Task<bool> confirmModelOpen(const AgentVoiceControlPlan& plan, TaskState& state, QString prompt,
                                   const NativeToolDispatcher::ConfirmationHandler& confirm);
// Asks when the risk rules want it, with `prompt` (else `fallback`).
QCoro::Task<bool> confirmIfAsked(TaskState& state, const QString& tool, QString prompt, QString fallback,
                                 const NativeToolDispatcher::ConfirmationHandler& confirm);

// Keeps `change` in the record, on disk, before anything is touched (the record is then acting).
// False when it could not be kept: the record failed, `refusal` the sentence, and nothing may be
// changed.
QCoro::Task<bool> keepPlannedChange(TaskState& state, TaskStateStore& store, TrustStateDelegate* delegate, QString tool,
                                    std::optional<TaskPlannedChange> change, QString& refusal);

// The shared success step of a one-item tool.
void succeed(TaskState& state, TrustStateDelegate* delegate);

}  // namespace ploxen::NativeToolSteps
