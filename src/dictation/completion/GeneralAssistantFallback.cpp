/*
 * Runs an assistant request as a detached coroutine and hands the outcome to the callbacks in
 * operations_. Each handle method, on the main thread, takes a snapshot of what makes the request
 * current, and its coroutine checks that snapshot before the request and again after the await. A
 * stale run ends with a log line alone; a current one ends in exactly one of
 * completeWithoutInjection, deliverAnswer or presentAnswer.
 */
#include "dictation/completion/GeneralAssistantFallback.h"

#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <utility>

namespace ploxen {

QString toString(GeneralAssistantRequestKind kind)
{
    switch (kind) {
    case GeneralAssistantRequestKind::rewrite: return QStringLiteral("rewrite");
    case GeneralAssistantRequestKind::answer: return QStringLiteral("answer");
    case GeneralAssistantRequestKind::generate: return QStringLiteral("generate");
    }
    return {};
}

namespace {

QString assistantTokenText(const std::optional<QUuid>& token)
{
    // "nil" keeps the log field filled when there is no token.
    return token ? token->toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("nil");
}

// A repeat of what was just presented leaves the screen as it is; the cycle still completes.
void presentUnlessDuplicate(const GeneralAssistantFallback::Operations& ops, const QString& topic, const QString& answer,
                            const DictationCycleID& cycle)
{
    // Judged by the topic; the answer's text is not passed to the test. The early return matters,
    // as the cycle would otherwise be completed and then presented as well.
    if (ops.isDuplicatePresentation(topic)) {
        ops.completeWithoutInjection(true, std::nullopt, cycle);
        return;
    }
    ops.presentAnswer(topic, answer, cycle);
}

// The words' history entry reads as an answer's, once there is an answer, and its trace names what
// wrote it.
void recordAnswerInHistory(const GeneralAssistantFallback::Operations& ops, const std::optional<QUuid>& entry, const QString& rawPrompt,
                           const std::optional<TextAuthor>& author)
{
    if (!entry)
        return;
    // The two history callbacks may be left unset, so they are tested before use; the other
    // operations are called without a test and have to be set.
    if (ops.updateHistoryText)
        ops.updateHistoryText(*entry, GeneralAssistantFallback::historyText(rawPrompt));
    if (author && ops.recordAnswerAuthor)
        ops.recordAnswerAuthor(*entry, *author);
}

}  // namespace

GeneralAssistantFallback::GeneralAssistantFallback(Operations operations) : operations_(std::move(operations)) {}

QString GeneralAssistantFallback::failureMessage()
{
    return QStringLiteral("I couldn't finish that yet. Try again.");
}

QString GeneralAssistantFallback::historyText(const QString& rawPrompt)
{
    // Stores the prompt, not the answer: "  capital of Peru " becomes "Answer: capital of Peru".
    return QStringLiteral("Answer: ") + rawPrompt.trimmed();
}

QString GeneralAssistantFallback::processingText(GeneralAssistantRequestKind kind)
{
    switch (kind) {
    case GeneralAssistantRequestKind::rewrite: return QStringLiteral("Rewriting...");
    case GeneralAssistantRequestKind::answer: return QStringLiteral("Working it out...");
    case GeneralAssistantRequestKind::generate: return QStringLiteral("Drafting...");
    }
    // A kind not listed above yields a null string, which runGeneral would pass on as the status
    // text.
    return {};
}

void GeneralAssistantFallback::handleGeneralAssistantRequest(const GeneralAssistantRequestIntent& intent,
                                                             const QString& rawPrompt,
                                                             const std::optional<QString>& languageHint, bool autoInject,
                                                             const DictationCycleID& cycle, const std::optional<QUuid>& historyEntry)
{
    assertMainThread("GeneralAssistantFallback::handleGeneralAssistantRequest");
    // The account is read here, before the task starts, so that runGeneral can notice a switch
    // made in the meantime.
    GeneralContext context{operations_.currentAccount(), intent, rawPrompt, languageHint, autoInject, cycle, historyEntry};
    startDetached(runGeneral(operations_, std::move(context)), QStringLiteral("general_assistant_request"));
}

void GeneralAssistantFallback::handleUniversalAICommandFallback(const QString& rawPrompt, const QString& query,
                                                                const DictationCycleID& cycle, const std::optional<QUuid>& historyEntry)
{
    assertMainThread("GeneralAssistantFallback::handleUniversalAICommandFallback");
    // Read in this order, before the task exists, so a later command or account switch makes the
    // answer stale.
    UniversalContext context;
    context.token = operations_.aiInteractionToken();
    context.epoch = operations_.aiResearchCancelEpoch();
    context.account = operations_.currentAccount();
    context.rawPrompt = rawPrompt;
    context.query = query;
    context.cycle = cycle;
    context.historyEntry = historyEntry;
    startDetached(runUniversal(operations_, std::move(context)), QStringLiteral("universal_ai_command"));
}

// Both parameters are taken by value because the coroutine outlives the call that started it;
// references to the handler's locals would dangle after the first suspension.
QCoro::Task<void> GeneralAssistantFallback::runGeneral(Operations ops, GeneralContext context)
{
    if (!ops.isAccountCurrent(context.account)) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭"))
            .text(QStringLiteral("General assistant request dropped: account changed"))
            .kv(QStringLiteral("cycle"), context.cycle.logText());
        co_return;
    }
    ops.presentStatus(processingText(context.intent.kind), QStringLiteral("assistant_request"));
    QCoro::Task<Answer> running = ops.runGeneralAssistantRequest(context.intent, context.rawPrompt, context.languageHint);
    const Answer answer = co_await std::move(running);

    // The account may have changed during the wait. This check has to stay ahead of the history
    // and delivery calls, or one account's answer could turn up under another.
    if (!ops.isAccountCurrent(context.account)) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭"))
            .text(QStringLiteral("General assistant result dropped: account changed"))
            .kv(QStringLiteral("cycle"), context.cycle.logText());
        co_return;
    }
    // Created after the last suspension point and alive until the coroutine ends, so the history,
    // delivery and failure calls below all run inside it.
    DictationCycleTaskContext::Binding bound(context.cycle);
    // ok() is tested first because value() is read only on success. An answer of nothing but
    // whitespace counts as a failure too and is logged as "empty_answer".
    if (!answer.ok() || answer.value().text.trimmed().isEmpty()) {
        // The code only: an error text may quote the request.
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("General assistant request failed: %1")
                      .arg(answer.ok() ? QStringLiteral("empty_answer") : answer.error()));
        ops.completeWithoutInjection(false, failureMessage(), context.cycle);
        co_return;
    }
    // Comes after the failure return, so a failed request leaves the history entry as it was.
    recordAnswerInHistory(ops, context.historyEntry, context.rawPrompt, answer.value().author);
    // Automatic delivery skips the duplicate test. Otherwise the topic is the intent's prompt, or
    // the raw prompt when that is empty.
    if (context.autoInject)
        ops.deliverAnswer(answer.value().text, context.cycle);
    else
        presentUnlessDuplicate(ops, context.intent.prompt.isEmpty() ? context.rawPrompt : context.intent.prompt, answer.value().text,
                               context.cycle);
}

QCoro::Task<void> GeneralAssistantFallback::runUniversal(Operations ops, UniversalContext context)
{
    // Stricter than the general path: the token and epoch must still be current as well as the
    // account.
    if (!ops.isCurrentAICommandCycle(context.token, context.epoch) || !ops.isAccountCurrent(context.account)) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭"))
            .text(QStringLiteral("Universal AI command fallback dropped before start"))
            .kv(QStringLiteral("token"), assistantTokenText(context.token))
            .kv(QStringLiteral("cycle"), context.cycle.logText());
        co_return;
    }
    ops.presentStatus(QStringLiteral("Working it out..."), QStringLiteral("universal_ai_command"));
    QCoro::Task<Answer> running = ops.runUniversalRequest(context.rawPrompt, context.query);
    const Answer answer = co_await std::move(running);

    if (!ops.isCurrentAICommandCycle(context.token, context.epoch) || !ops.isAccountCurrent(context.account)) {
        // The active token is read afresh, so the line sets the token this run started with beside
        // the present one. The two can be equal when something else, such as the account, made the
        // result stale.
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭"))
            .text(QStringLiteral("Universal AI command fallback stale result dropped token=%1 active=%2")
                      .arg(assistantTokenText(context.token), assistantTokenText(ops.aiInteractionToken())));
        co_return;
    }
    DictationCycleTaskContext::Binding bound(context.cycle);
    if (!answer.ok() || answer.value().text.trimmed().isEmpty()) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Universal AI command fallback failed: %1")
                      .arg(answer.ok() ? QStringLiteral("empty_answer") : answer.error()));
        ops.completeWithoutInjection(false, failureMessage(), context.cycle);
        co_return;
    }
    recordAnswerInHistory(ops, context.historyEntry, context.rawPrompt, answer.value().author);
    // This path has no automatic delivery; the answer is presented under the query, unless that
    // topic is a repeat.
    presentUnlessDuplicate(ops, context.query, answer.value().text, context.cycle);
}

}  // namespace ploxen
