/*
 * Moves a tool's task record through its shared stages and builds the sentences that name files
 * and folders. A handler typically asks for consent, stores the planned change, acts, then
 * verifies and either succeeds or refuses. The `TaskState` passed by reference carries the
 * lifecycle, prompt, planned change and verification result between these steps, while the
 * delegate is told of verifying, done and error. The asking and storing steps are coroutines that
 * hold references to the record, so it must outlive their suspension.
 */
#include "agent/NativeToolSteps.h"

#include "agent/AssistantResponseFormatter.h"
#include "agent/ToolRegistry.h"
#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace ploxen::NativeToolSteps {

void tell(TrustStateDelegate* delegate, TrustStateLanguage state)
{
    // The delegate is optional: without one the record still advances and only the trust-state
    // signal is dropped.
    if (delegate)
        delegate->setTrustState(state);
}

// `message` stays in the record as a full sentence, while `reason` is a lower-case clause that the
// formatter turns into the reply. A handler can return the result directly as its answer.
QString refuse(TaskState& state, TrustStateDelegate* delegate, const QString& tool, const QString& message, const QString& reason)
{
    state.advance(TaskLifecycle::failed);
    state.errorMessage = message;
    tell(delegate, TrustStateLanguage::error);
    // The tool is named in the log only; the user reads the reason.
    LogLine(QStringLiteral("[NativeTool]"), QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Native tool refused"))
        .kv(QStringLiteral("tool"), tool)
        .kv(QStringLiteral("reason"), reason);
    return AssistantResponseFormatter::failed(reason);
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString folderLabel(const QString& folder, const QString& home)
{
    // Both paths are cleaned first, so a trailing slash or a ".." doesn't defeat the text
    // comparison. Symbolic links are not resolved.
    const QString clean = QDir::cleanPath(folder);
    const QString root = QDir::cleanPath(home);
    if (clean == root)
        return QStringLiteral("your home folder");
    // The added slash keeps a sibling out: with home "/home/ann", "/home/anna/x" doesn't match,
    // while "/home/ann/Downloads/Invoices" gives "Downloads/Invoices".
    if (clean.startsWith(root + QLatin1Char('/')))
        return clean.mid(root.size() + 1);
    return clean;
}

QString joinedNames(const QStringList& names)
{
    // `value(0)` yields an empty string for an empty list, where `first()` would require an
    // element.
    if (names.size() <= 1)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

QString foundFiles(const QStringList& paths, const QString& home, bool inFolder)
{
    constexpr qsizetype kNamed = 3;
    const QStringList shown = paths.mid(0, kNamed);
    QStringList parts;
    if (inFolder) {
        QStringList names;
        for (const QString& path : shown)
            names.append(QFileInfo(path).fileName());
        parts.append(joinedNames(names));
    } else {
        QStringList folders;
        // The map sorts by path, so `folders` separately keeps the order in which folders first
        // appear, and with it the search's ranking.
        QMap<QString, QStringList> byFolder;
        for (const QString& path : shown) {
            const QString folder = QFileInfo(path).absolutePath();
            if (!byFolder.contains(folder))
                folders.append(folder);
            byFolder[folder].append(QFileInfo(path).fileName());
        }
        for (const QString& folder : folders)
            parts.append(joinedNames(byFolder.value(folder)) + QStringLiteral(" in ") + folderLabel(folder, home));
    }
    // Parts are joined with "and" only when nothing is left over; otherwise commas are used,
    // because the count appended below brings its own "and". Five files in one folder read "a, b
    // and c in Downloads and 2 more".
    QString text = parts.size() > 1 && paths.size() <= kNamed ? joinedNames(parts) : parts.join(QStringLiteral(", "));
    if (paths.size() > kNamed)
        text += QStringLiteral(" and %1 more").arg(paths.size() - kNamed);
    return text;
}

QString severalNamedSentence(const QStringList& paths, const QString& home, const QString& verb, const QString& done)
{
    static const QStringList counted{QStringLiteral("Two"), QStringLiteral("Three"), QStringLiteral("Four"), QStringLiteral("Five")};
    // Needs at least two paths, since the index is the size minus two: 2 gives "Two", 5 gives
    // "Five", and 6 falls through to the digits "6".
    const QString count = paths.size() - 2 < counted.size() ? counted.at(paths.size() - 2) : QString::number(paths.size());
    return QStringLiteral("%1 files go by that name: %2, so nothing was %3. Which one should I %4? Say it by its whole name.")
        .arg(count, foundFiles(paths, home, false), done, verb);
}

QString expandedHome(const QString& path, const QString& home)
{
    if (path == QLatin1String("~"))
        return home;
    // `mid(1)` drops only the tilde and keeps the slash, so "~/Documents" becomes home plus
    // "/Documents". A form such as "~name/x" is returned unchanged.
    if (path.startsWith(QLatin1String("~/")))
        return home + path.mid(1);
    return path;
}

bool verifyStep(TaskState& state, TrustStateDelegate* delegate, const Verifier& verifier, ToolVerificationMethod method,
                QStringList sources, QStringList targets, std::optional<int> expectedCount, bool launchRequested,
                std::optional<QString> generatedText)
{
    ToolVerificationRequest request;
    request.method = method;
    request.sourcePaths = std::move(sources);
    request.targetPaths = std::move(targets);
    request.expectedCount = expectedCount;
    request.launchRequested = launchRequested;
    request.generatedText = std::move(generatedText);
    tell(delegate, TrustStateLanguage::verifying);
    state.advance(TaskLifecycle::verifying);
    const ToolVerificationResult result = verifier.verify(request);
    // The result is recorded whether it passed or not. The record stays in verifying, so the
    // caller has to finish it with `succeed` or a failure.
    state.recordVerification(method, result);
    return result.passed;
}

QCoro::Task<bool> askUser(TaskState& state, QString prompt, const NativeToolDispatcher::ConfirmationHandler& confirm)
{
    state.advance(TaskLifecycle::awaitingConfirmation);
    state.confirmationPrompt = prompt;
    // Starts as a refusal, so an empty `confirm` handler ends the same way as a user's no.
    bool approved = false;
    if (confirm)
        approved = co_await confirm(prompt);
    if (!approved)
        state.advance(TaskLifecycle::cancelled);
    co_return approved;
}

QCoro::Task<bool> confirmModelOpen(const AgentVoiceControlPlan& plan, TaskState& state, QString prompt,
                                   const NativeToolDispatcher::ConfirmationHandler& confirm)
{
    // Plans not classified by the model pass without a question and leave the record untouched.
    if (!plan.classifiedByModel)
        co_return true;
    co_return co_await askUser(state, std::move(prompt), confirm);
}

QCoro::Task<bool> confirmIfAsked(TaskState& state, const QString& tool, QString prompt, QString fallback,
                                 const NativeToolDispatcher::ConfirmationHandler& confirm)
{
    const RiskGateDecision decision = RiskGate::evaluate(tool, prompt);
    if (!decision.requiresConfirmation)
        co_return true;
    // `askUser` writes the question actually shown into the record, so the assignment after it
    // must come once the answer is in.
    const bool approved = co_await askUser(state, decision.confirmationPrompt.value_or(fallback), confirm);
    // The record keeps the question the risk rules gave, which may be none.
    state.confirmationPrompt = decision.confirmationPrompt;
    co_return approved;
}

QCoro::Task<bool> keepPlannedChange(TaskState& state, TaskStateStore& store, TrustStateDelegate* delegate, QString tool,
                                    std::optional<TaskPlannedChange> change, QString& refusal)
{
    state.advance(TaskLifecycle::acting);
    // What could not be stamped (it went meanwhile) is not changed either.
    if (!change) {
        refusal = refuse(state, delegate, tool, QStringLiteral("An item to change is no longer there."),
                         QStringLiteral("an item to change is no longer there, so nothing was changed."));
        co_return false;
    }
    // The change must be in the record before the store is called, because the record is what gets
    // written.
    state.plannedChange = std::move(change);
    // Named before it is awaited (GCC 12, see platform/Async.h).
    QCoro::Task<bool> keeping = store.keepBeforeActing(state);
    if (co_await std::move(keeping))
        co_return true;
    refusal = refuse(state, delegate, tool, QStringLiteral("The change could not be recorded before it was made."),
                     QStringLiteral("the change could not be recorded, so nothing was changed."));
    co_return false;
}

void succeed(TaskState& state, TrustStateDelegate* delegate)
{
    state.successCount = 1;
    state.advance(TaskLifecycle::done);
    tell(delegate, TrustStateLanguage::done);
}

}  // namespace ploxen::NativeToolSteps
