/*
 * Fills the tables of callable operations that the chat's reply classes work through, binding each
 * entry to a live service, the settings or the assistant memory. A call enters through a small
 * lambda or function pointer, goes to a service, and comes back through converters that turn
 * research types into the reply classes' own types, with failures reduced to a string. The tables
 * keep raw pointers and own none of what they point to, so the services and stores must outlive
 * them. Settings, account and model choice are read when an operation is called, so a later change
 * is seen by the next reply.
 */
#include "app/live/LiveAssistantReplyLadder.h"

#include "account/AuthManager.h"
#include "agent/AgentRequestRouting.h"
#include "app/live/LiveAssistantKnowledge.h"
#include "app/live/LiveAssistantMemory.h"
#include "app/live/LiveLifeMemoryOverview.h"
#include "assistant/AssistantSelfLearningStore.h"
#include "llm/GroqChatClient.h"
#include "platform/LocaleDateText.h"
#include "research/FinanceAnswerService.h"
#include "research/ResearchService.h"
#include "research/UtilityIntentRouter.h"
#include "research/WeatherAnswerService.h"
#include "settings/AssistantResponseStyle.h"
#include "settings/SettingsStore.h"

namespace ploxen::LiveAssistantReplyLadder {

namespace {

using Replies = AssistantUtilityIntentReplies;

// Maps source and kind by name, while `researchIntentOf` goes back by number. The round trip
// therefore holds only while the enumerators of both enum pairs have equal numeric values.
// Reordering one enum would leave this direction right and send the other to a different source.
Replies::Intent intentOf(const ResearchIntent& intent)
{
    Replies::Intent out;
    out.topic = intent.topic;
    out.limit = intent.limit;
    // There is no default branch, so a source without a case here would keep the value a fresh
    // `Replies::Intent` starts with.
    switch (intent.source) {
    case ResearchSource::papers: out.source = Replies::Source::papers; break;
    case ResearchSource::docs: out.source = Replies::Source::docs; break;
    case ResearchSource::github: out.source = Replies::Source::github; break;
    case ResearchSource::news: out.source = Replies::Source::news; break;
    case ResearchSource::places: out.source = Replies::Source::places; break;
    case ResearchSource::web: out.source = Replies::Source::web; break;
    }
    switch (intent.intentKind) {
    case ResearchIntentKind::lookup: out.kind = Replies::Kind::lookup; break;
    case ResearchIntentKind::howTo: out.kind = Replies::Kind::howTo; break;
    case ResearchIntentKind::answer: out.kind = Replies::Kind::answer; break;
    }
    return out;
}

// Used on the way into the research service, where a parsed intent has to become a research intent
// again. The casts check nothing: a number with no matching enumerator passes straight through.
ResearchIntent researchIntentOf(const Replies::Intent& intent)
{
    ResearchIntent out;
    out.topic = intent.topic;
    out.limit = intent.limit;
    out.source = ResearchSource(int(intent.source));
    out.intentKind = ResearchIntentKind(int(intent.kind));
    return out;
}

// The fields are filled by position, so their order must follow the declaration of `SourceItem`.
// Order and count of the results are kept, and an empty list gives an empty list.
QList<Replies::SourceItem> itemsOf(const QList<PaperResult>& results)
{
    QList<Replies::SourceItem> items;
    for (const PaperResult& result : results)
        items.append({result.title, result.venue, result.snippet, result.url, result.publishedAt});
    return items;
}

Replies::Answer answerOf(const FactualAnswer& answer)
{
    return {answer.answer, itemsOf(answer.sources)};
}

// The kind of a research failure, as the log names it.
QString errorType(const ResearchError& error)
{
    // The first match wins, so cancellation is tested before the specific errors: a cancelled
    // request is named as cancelled whatever else the error carries. An error that fits none of
    // the tests gets the general name at the end.
    if (error.isCancellation())
        return QStringLiteral("CancellationError");
    if (error.serviceError())
        return QStringLiteral("ResearchServiceError");
    if (error.proxyError())
        return QStringLiteral("ProxyError");
    if (error.historyRetryError())
        return QStringLiteral("ResearchHistoryRetryError");
    return QStringLiteral("ResearchError");
}

// An empty optional is a successful outcome meaning that the service had no answer for this
// question. It is not a failure, and this path returns no failure of its own.
QCoro::Task<Replies::Outcome<std::optional<Replies::Answer>>> weatherAnswer(WeatherAnswerService* service, QString question)
{
    const std::optional<FactualAnswer> answer = co_await service->answer(std::move(question));
    if (!answer)
        co_return std::optional<Replies::Answer>();
    co_return std::optional<Replies::Answer>(answerOf(*answer));
}

QCoro::Task<Replies::Outcome<std::optional<Replies::Answer>>> financeAnswer(FinanceQuoteService* service, QString question)
{
    const std::optional<FactualAnswer> answer = co_await service->answer(std::move(question));
    if (!answer)
        co_return std::optional<Replies::Answer>();
    co_return std::optional<Replies::Answer>(answerOf(*answer));
}

// Finding nothing and failing stay distinct: an empty result list is returned as a success, while
// an error becomes a failure holding only the name from `errorType`, without the error's own text.
QCoro::Task<Replies::Outcome<QList<Replies::SourceItem>>> newsSearch(const ResearchService* service, Replies::Intent intent, int timeoutMs)
{
    ResearchTask<QList<PaperResult>> searching = service->search(researchIntentOf(intent), timeoutMs);
    const Result<QList<PaperResult>, ResearchError> found = co_await std::move(searching);
    if (!found)
        co_return failure(errorType(found.error()));
    co_return itemsOf(found.value());
}

// Unlike the weather and finance answers there is no "no answer" state here: the caller gets an
// answer with its sources or a failure name.
QCoro::Task<Replies::Outcome<Replies::Answer>> webAnswer(const ResearchService* service, QString question, int limit, int timeoutMs, int maxTokens)
{
    ResearchTask<FactualAnswer> answering = service->answerWebOnly(std::move(question), limit, timeoutMs, maxTokens);
    const Result<FactualAnswer, ResearchError> answer = co_await std::move(answering);
    if (!answer)
        co_return failure(errorType(answer.error()));
    co_return answerOf(answer.value());
}

// Returns plain text without a source list, so a caller has nothing to cite from it.
QCoro::Task<Replies::Outcome<QString>> directAnswer(const ResearchService* service, QString question, int timeoutMs)
{
    ResearchTask<QString> answering = service->answerBestEffortDirect(std::move(question), timeoutMs);
    const Result<QString, ResearchError> answer = co_await std::move(answering);
    if (!answer)
        co_return failure(errorType(answer.error()));
    co_return QString(answer.value());
}

// A completion with fixed bounds: 400 and 12000 stand where `cloudModelPass` passes its response
// token limit and its time budget in milliseconds, so a reply gets at most 12 seconds. The failure
// carries the client's description, not a kind name as the research calls do.
QCoro::Task<Result<QString, QString>> cloudFastChat(QString systemPrompt, QString userPrompt)
{
    QList<GroqChat::Message> messages{GroqChat::Message(GroqChat::Role::system, std::move(systemPrompt)),
                                      GroqChat::Message(GroqChat::Role::user, std::move(userPrompt))};
    QCoro::Task<GroqChatClient::ChatResult<QString>> completing =
        GroqChatClient::shared().complete(GroqChat::Model::gpt_oss_120b, std::move(messages), 0.3, 400, false, std::nullopt, 12000);
    const GroqChatClient::ChatResult<QString> reply = co_await std::move(completing);
    if (!reply)
        co_return failure(reply.error().description);
    co_return QString(reply.value());
}

// The chat's model pass in Cloud mode: the cloud model with the pass's own prompts, length and
// time.
QCoro::Task<Result<QString, QString>> cloudModelPass(QString systemPrompt, QString userPrompt, AssistantInferenceTuning tuning)
{
    QList<GroqChat::Message> messages{GroqChat::Message(GroqChat::Role::system, std::move(systemPrompt)),
                                      GroqChat::Message(GroqChat::Role::user, std::move(userPrompt))};
    // Only length and time follow `tuning`; the model and the 0.3 are the same as in
    // `cloudFastChat`.
    QCoro::Task<GroqChatClient::ChatResult<QString>> completing = GroqChatClient::shared().complete(
        GroqChat::Model::gpt_oss_120b, std::move(messages), 0.3, tuning.maxResponseTokens, false, std::nullopt, tuning.timeBudgetMs);
    const GroqChatClient::ChatResult<QString> reply = co_await std::move(completing);
    if (!reply)
        co_return failure(reply.error().description);
    co_return QString(reply.value());
}

// Falls back to local time in ISO form when no localized text is available, so a work period is
// still listed with a date. The fallback is built on each call, since `value_or` evaluates its
// argument first.
QString workDate(Date when)
{
    return localeDateText(when, LocaleDateStyle::mediumDateShortTime).value_or(when.toDateTime().toLocalTime().toString(Qt::ISODate));
}

}  // namespace

// The pointers are given by position and each is the address of a shared instance, so none is null
// and `utilityOperations` fills its whole table.
UtilityServices UtilityServices::live()
{
    return {&UtilityIntentRouter::shared(), &WeatherAnswerService::shared(), &FinanceQuoteService::shared(), &ResearchService::shared()};
}

// A null service leaves its operations empty, so a caller must test an operation before calling
// it. For example, with only `weather` set, `parse`, `finance` and the three research operations
// stay empty, while `now` and `suggest` are set regardless.
AssistantUtilityIntentReplies::Operations utilityOperations(UtilityServices services)
{
    AssistantUtilityIntentReplies::Operations ops;
    if (const UtilityIntentRouter* router = services.router) {
        // The question as the command it gives, as the agent hand-off read it before: "can you
        // tell me the weather in Paris?" asks what "what's the weather in Paris" does.
        ops.parse = [router](const QString& question) -> std::optional<Replies::Intent> {
            const std::optional<ResearchIntent> intent = router->parse(AgentRequestRouting::commandText(question)).intent;
            if (!intent)
                return std::nullopt;
            return intentOf(*intent);
        };
    }
    // The lambda is not a coroutine itself. It passes the pointer and the text as arguments, which
    // the coroutine keeps in its own frame, so a suspended answer does not depend on the lambda
    // still existing.
    if (WeatherAnswerService* weather = services.weather)
        ops.weather = [weather](QString question) { return weatherAnswer(weather, std::move(question)); };
    if (FinanceQuoteService* finance = services.finance)
        ops.finance = [finance](QString question) { return financeAnswer(finance, std::move(question)); };
    if (const ResearchService* research = services.research) {
        ops.searchNews = [research](Replies::Intent intent, int timeoutMs) { return newsSearch(research, std::move(intent), timeoutMs); };
        ops.webAnswer = [research](QString question, int limit, int timeoutMs, int maxTokens) {
            return webAnswer(research, std::move(question), limit, timeoutMs, maxTokens);
        };
        ops.directAnswer = [research](QString question, int timeoutMs) { return directAnswer(research, std::move(question), timeoutMs); };
    }
    ops.now = [] { return QDateTime::currentDateTime(); };
    ops.suggest = &LiveAssistantMemory::replySuggestions;
    return ops;
}

// Both stores are held by pointer, so they must outlive the returned operations.
AssistantConversationalReplies::Operations voiceOperations(SettingsStore& settings, AssistantMemoryStore& memory)
{
    AssistantConversationalReplies::Operations ops;
    // The account manager is looked up on each call, and its absence reads the same as an account
    // without an e-mail.
    ops.accountEmail = []() -> std::optional<QString> {
        const AuthManager* account = AuthManager::sharedIfInitialized();
        return account ? account->userEmail() : std::nullopt;
    };
    SettingsStore* store = &settings;
    AssistantMemoryStore* chat = &memory;
    ops.localOverview = [store, chat] { return LiveAssistantKnowledge::overviewInputs(*store, *chat); };
    ops.cloudComplete = &cloudFastChat;
    ops.modelChoice = [store] { return LiveAssistantMemory::modelChoice(*store); };
    return ops;
}

// The work periods are read again on each call, so the tail reflects the settings at that moment
// rather than when the function was made.
std::function<QString(int maxLines)> worklogTail(SettingsStore& settings)
{
    SettingsStore* store = &settings;
    return [store](int maxLines) {
        return AssistantKnowledgeRetrieval::worklogTail(LiveAssistantKnowledge::workPeriodsAsShown(*store), maxLines, &workDate);
    };
}

// Only addresses are taken from `parts`: the settings, memory, retrieval, utility replies and
// voice replies must stay alive as long as the operations do.
AssistantReplyLadder::Operations operations(const Parts& parts)
{
    SettingsStore* settings = &parts.settings;
    AssistantMemoryStore* memory = &parts.memory;
    const AssistantKnowledgeRetrieval* retrieval = &parts.retrieval;
    const AssistantUtilityIntentReplies* utility = &parts.utility;
    AssistantReplyLadder::Operations ops;
    ops.styleHint = [settings] { return AssistantResponseStyles::promptHint(settings->assistantResponseStyle()); };
    // This lambda is a coroutine, so it captures nothing: captures live in the lambda object, not
    // in the coroutine frame, and could be gone after a suspension. The lease is taken by value
    // and so lives in the frame.
    ops.adaptationHint = [](AccountDataLease lease) -> QCoro::Task<QString> {
        co_return AssistantSelfLearningStore::shared().promptAdaptationHint(lease);
    };
    ops.lifetimeCounts = [settings] {
        // The synced counts stay zero without an account manager. Local and synced totals are kept
        // side by side, not added: 1200 local and 5000 synced words are reported as 1200 and 5000.
        AssistantReplyLadder::Operations::LifetimeCounts counts{settings->totalWords(), 0, 0, settings->history()};
        if (const AuthManager* account = AuthManager::sharedIfInitialized()) {
            counts.syncedTotalWords = account->usageSummary().totalWords;
            counts.syncedCloudWords = account->usageSummary().cloudWords;
        }
        return counts;
    };
    ops.retrieve = [retrieval](QString question, int limit, AccountDataLease lease) { return retrieval->rankedCandidates(question, limit, lease); };
    ops.indexedSources = &LiveAssistantKnowledge::indexedSources;
    ops.worklogTail = worklogTail(parts.settings);
    ops.notesAndReminders = [settings] { return LiveAssistantKnowledge::groundedInputs(*settings); };
    ops.localOverview = [settings, memory] { return LiveAssistantKnowledge::overviewInputs(*settings, *memory); };
    ops.lifeMemory = [settings, memory] {
        // The snapshot is given the moment of the call, so it must not be computed once and
        // reused.
        return LiveLifeMemoryOverview::lifeMemoryOverviewSnapshot(*settings, *memory, Date::fromDateTime(QDateTime::currentDateTimeUtc()));
    };
    ops.voice = &parts.voice;
    ops.storedContentSummary = &LiveAssistantMemory::storedContentSummary;
    ops.utilityReply = [utility](QString question) { return utility->replyIfNeeded(std::move(question)); };
    ops.suggest = &LiveAssistantMemory::replySuggestions;
    ops.modelChoice = [settings] { return LiveAssistantMemory::modelChoice(*settings); };
    // Set whatever the model choice is; nothing here checks the mode, so the caller has to consult
    // `modelChoice` before using it.
    ops.cloudAnswer = &cloudModelPass;
    return ops;
}

}  // namespace ploxen::LiveAssistantReplyLadder
