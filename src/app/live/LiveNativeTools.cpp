/*
 * Supplies the native tool dispatcher with its working parts: text prompts, research, file search
 * and, when a notification client is given, reminders. Text prompts and research are coroutines
 * that turn service results into the dispatcher's own answer types, so failures come back as
 * values. The reminder calls wrap a callback interface so that they can be awaited like the rest.
 */
#include "app/live/LiveNativeTools.h"

#include "agent/LocalFileSearch.h"
#include "commands/TextCommandRunner.h"
#include "notes/reminders/ReminderNotificationCenterClient.h"
#include "research/ResearchService.h"
#include "research/ResearchSummaryService.h"

#include <qcoro6/qcoro/qcorofuture.h>

#include <QDir>
#include <QFuture>
#include <QPromise>

namespace ploxen {

namespace {

using Tools = NativeToolDispatcher;

// The prompt is taken by value because the coroutine may be suspended after the caller's own copy
// is gone.
QCoro::Task<Result<Tools::TextAnswer, QString>> runTextPrompt(Tools::TextPrompt prompt)
{
    TextCommandRunner::PromptJob job;
    // The purpose decides both the command kind and the local task: an edit becomes contentDraft
    // with the complex task, and any other purpose becomes summarize for both.
    const bool edit = prompt.purpose == Tools::TextPrompt::Purpose::edit;
    job.kind = edit ? TextCommandKind::contentDraft : TextCommandKind::summarize;
    job.executionPolicy = TextCommandExecutionPolicy::cloudFirstLongForm;
    job.deliveryTarget = DeliveryTarget::assistantChat;
    job.systemPrompt = prompt.systemPrompt;
    job.userPrompt = prompt.userPrompt;
    job.localInputText = prompt.userPrompt;
    job.localTask = edit ? LLMTaskType::complex : LLMTaskType::summarize;
    job.temperature = prompt.temperature;
    job.maxTokens = prompt.maxTokens;
    job.jsonMode = false;
    job.sanitizationMode = TextCommandSanitizationMode::passthrough;
    job.continueOnLengthStops = prompt.continueOnLengthStops;
    job.allowWarmLocalFirst = true;
    const TextCommandOutcome outcome = co_await TextCommandRunner::shared().runPrompt(std::move(job), {});
    if (!outcome)
        co_return failure(outcome.error().description);
    // A partial answer still counts as success; the flag passes on that it is incomplete.
    co_return Tools::TextAnswer{outcome.value().cleanOutput, outcome.value().isPartial};
}

// Runs in two stages, search and then writing, and stops at the first that fails. Only the failing
// paths set the outcome; a success leaves the document's default in place.
QCoro::Task<Tools::ResearchDocument> research(QString topic, int limit, int timeoutMs, std::function<void()> sourcesFound)
{
    Tools::ResearchDocument document;
    const Result<QList<PaperResult>, ResearchError> sources =
        co_await ResearchService::shared().searchTopPapers(topic, limit, timeoutMs);
    if (!sources) {
        // Nothing left after ranking is no sources, not a failed search.
        const std::optional<ResearchServiceError> service = sources.error().serviceError();
        // serviceError() may be empty, for errors of another kind; those count as a failed search.
        document.outcome = service && service->kind() == ResearchServiceError::Kind::noResults
                               ? Tools::ResearchDocument::Outcome::noSources
                               : Tools::ResearchDocument::Outcome::searchFailed;
        document.error = sources.error().description();
        co_return document;
    }
    if (sources.value().isEmpty()) {
        document.outcome = Tools::ResearchDocument::Outcome::noSources;
        co_return document;
    }
    // Called at most once, after sources are known to exist and before the writing starts, so a
    // caller can report progress in between. An empty callback is skipped.
    if (sourcesFound)
        sourcesFound();
    const Result<ResearchSummaryDocument, ResearchError> written =
        co_await ResearchSummaryService::shared().summarize(topic, sources.value());
    if (!written) {
        document.outcome = Tools::ResearchDocument::Outcome::writingFailed;
        document.error = written.error().description();
        co_return document;
    }
    document.title = written.value().title;
    document.body = written.value().body;
    document.sourceCount = written.value().sourceCount;
    co_return document;
}

// A completion-callback answer of the notification centre as something to await; the
// completion may come from any thread.
template <typename T>
QCoro::Task<T> answerOf(std::function<void(std::function<void(T)>)> ask)
{
    // QPromise can only be moved, while std::function needs a copyable target, so the callback
    // holds it through a shared pointer. That also keeps the promise alive until the answer
    // arrives, however late.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    // The promise is started before ask runs, since the completion may be called before ask
    // returns.
    promise->start();
    ask([promise](T value) {
        promise->addResult(std::move(value));
        // Finishing is what lets the awaiting coroutine go on; adding the result alone would not.
        promise->finish();
    });
    co_await future;
    co_return future.result();
}

}  // namespace

std::shared_ptr<const NativeToolDispatcher::Environment> liveNativeTools(ReminderNotificationCenterClient* reminders)
{
    auto tools = std::make_shared<NativeToolDispatcher::Environment>();
    tools->runTextPrompt = &runTextPrompt;
    tools->research = &research;
    // The environment keeps only a plain pointer, so the service is static and outlives every
    // environment made here. The home path is read once, on the first call.
    static const LocalFileSearchService fileSearch(QDir::homePath());
    tools->fileSearch = &fileSearch;
    // Without a client the three reminder operations are left as they were constructed. With one,
    // the lambdas keep the raw pointer, so the client has to outlive the returned tools.
    if (reminders) {
        tools->reminders.requestAuthorization = [reminders] {
            return answerOf<bool>([reminders](std::function<void(bool)> done) { reminders->requestAuthorization(std::move(done)); });
        };
        tools->reminders.add = [reminders](QString identifier, QString title, QString body, double delaySeconds) {
            ReminderNotificationRequest request;
            request.identifier = std::move(identifier);
            request.title = std::move(title);
            request.body = std::move(body);
            request.triggerInterval = delaySeconds;
            request.playsDefaultSound = true;
            // The request is captured by copy, because the enclosing lambda's local is gone once
            // it returns its task.
            return answerOf<std::optional<QString>>([reminders, request](std::function<void(std::optional<QString>)> done) {
                reminders->add(request, std::move(done));
            });
        };
        tools->reminders.pendingIdentifiers = [reminders] {
            return answerOf<QStringList>([reminders](std::function<void(QStringList)> done) {
                // Reduces the pending requests to their identifiers, in the same order; none
                // pending gives an empty list.
                reminders->pendingNotificationRequests([done = std::move(done)](QList<ReminderNotificationRequest> pending) {
                    QStringList identifiers;
                    for (const ReminderNotificationRequest& request : pending)
                        identifiers.append(request.identifier);
                    done(identifiers);
                });
            });
        };
    }
    return tools;
}

}  // namespace ploxen
