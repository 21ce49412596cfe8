// The chat's reply ladder as the application binds it, over a signed-in account's settings and the
// real weather, market and research services on a loopback fake: small talk gets a short warm
// reply, live questions are answered by the services and cite what they used, questions about the
// account's own data reach the grounded model with the account's work log, plain conversation gets
// the fast reply. Typed into the chat, a reply is posted for the account that asked only. The
// other roads that take the user's words to a model or a search unasked ask the same choice.

#include "app/live/LiveAssistantReplyLadder.h"

#include "app/live/LiveAssistantKnowledge.h"
#include "app/live/LiveAssistantMemory.h"
#include "app/live/LiveNoteCaptureServices.h"
#include "assistant/AssistantLocalMemoryIndex.h"
#include "llm/LocalLLMProcessor.h"
#include "meetings/MeetingPostProcessor.h"
#include "notes/intelligence/NoteTaskSuggestions.h"
#include "platform/Clock.h"
#include "research/FinanceAnswerService.h"
#include "research/ResearchConversationContext.h"
#include "research/ResearchService.h"
#include "research/ResearchSummaryService.h"
#include "research/UtilityIntentRouter.h"
#include "research/WeatherServiceFixture.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/EverydayToDoRequests.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "support/ResearchFixtureRouter.h"
#include "support/TaskResult.h"

#include <QPromise>
#include <QTemporaryDir>

#include <qcoro6/qcoro/qcorofuture.h>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using LiveLadderResponse = test::FakeHttpServer::Response;

struct LiveReplyLadderFixture : ::testing::Test {
    test::SignedIn signedIn;
    SettingsStore& settings = signedIn.make();
    AccountDataScope& scope = signedIn.h.scope;
    QTemporaryDir folder;
    AssistantMemoryStore store{{.scope = scope,
                                .baseFolder = folder.path(),
                                .saveQueue = signedIn.h.time.queue(QStringLiteral("assistant-memory")),
                                .scheduler = signedIn.h.time.scheduler()}};
    AssistantLocalMemoryIndex index{{.scope = scope, .baseFolder = folder.path(), .saveQueue = signedIn.h.time.queue(QStringLiteral("memory-index"))}};
    AssistantKnowledgeRetrieval retrieval{LiveAssistantKnowledge::sources(settings, store, nullptr), index, scope};

    test::FakeHttpServer server;
    VirtualClock clock{QDateTime(QDate(2026, 12, 15), QTime(6, 15), Qt::UTC)};
    ResearchConversationContext context{scope, clock};
    std::unique_ptr<ResearchService> research;
    std::unique_ptr<WeatherAnswerService> weather;
    std::unique_ptr<FinanceQuoteService> finance;
    UtilityIntentRouter router;
    std::unique_ptr<AssistantConversationalReplies> voice;
    std::unique_ptr<AssistantUtilityIntentReplies> utility;
    std::unique_ptr<AssistantReplyLadder> ladder;

    std::vector<LocalLLMPolishRequest> requests;
    QStringList webQuestions;
    // What the backend's web search was asked (it answers as for a signed-out account).
    QStringList managedQueries;
    // The account to switch to while the on-device model works; none: no switch.
    std::optional<QUuid> switchDuringModel;

    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
        store.setLocalModel([this](LocalLLMPolishRequest request) -> QCoro::Task<Result<QString, QString>> {
            requests.push_back(request);
            if (switchDuringModel)
                scope.transition(*switchDuringModel);
            const QString system = request.systemPrompt.value_or(QString());
            if (system.startsWith(QStringLiteral("You are Ploxen, a warm")))
                co_return QStringLiteral("Doing well, and you?");
            if (system.startsWith(QStringLiteral("You are Ploxen, a sharp")))
                co_return QStringLiteral("Falcon has a ring to it.");
            co_return QStringLiteral("You spent an hour on the release log today.");
        });

        ResearchService::Configuration researchSites;
        for (QUrl* url : {&researchSites.braveSearchBase, &researchSites.instantAnswerBase, &researchSites.arxivBase, &researchSites.googleNewsBase,
                          &researchSites.bbcFeedsBase, &researchSites.wikipediaBase, &researchSites.gitHubAPIBase})
            *url = server.baseUrl();
        researchSites.googleMapsBase = QUrl(QStringLiteral("https://www.google.com"));
        researchSites.openStreetMapBase = QUrl(QStringLiteral("https://www.openstreetmap.org"));
        researchSites.yelpBase = QUrl(QStringLiteral("https://www.yelp.com"));
        researchSites.gitHubSiteRoot = QUrl(QStringLiteral("https://github.com/"));
        researchSites.webSearchHomePage = QUrl(QStringLiteral("https://duckduckgo.com/"));
        ResearchService::Operations researchOps;
        researchOps.managedWebSearch = [this](QString query, int, int) -> ResearchTask<QList<ManagedWebSearchResult>> {
            managedQueries.append(query);
            co_return Result<QList<ManagedWebSearchResult>, ResearchError>(failure(ResearchError::other(QStringLiteral("signed out"))));
        };
        researchOps.compoundWebSearch = [this](QString question, QString, int, int,
                                               CancellationToken) -> ResearchTask<std::pair<QString, QList<GroqChat::WebSearchResult>>> {
            webQuestions.append(question);
            GroqChat::WebSearchResult hit{QStringLiteral("https://physics.example/nobel"), QStringLiteral("Nobel physics"), QStringLiteral("The prize")};
            co_return std::pair{QStringLiteral("The prize went to two physicists."), QList<GroqChat::WebSearchResult>{hit}};
        };
        researchOps.completeDirect = [](QString, QString, int, int) -> ResearchTask<QString> { co_return QStringLiteral("direct"); };
        researchOps.prefersWebGroundedFactualAnswer = [](const QString&) { return false; };
        researchOps.braveApiKey = [] { return QString(); };
        research = std::make_unique<ResearchService>(researchSites, researchOps, clock, context, scope);

        WeatherAnswerService::Configuration weatherSites;
        weatherSites.geocodingBase = weatherSites.forecastBase = weatherSites.ipLocationBase = server.baseUrl();
        weatherSites.forecastHomePage = QUrl(QStringLiteral("https://open-meteo.com/"));
        weather = std::make_unique<WeatherAnswerService>(weatherSites, clock);
        FinanceQuoteService::Configuration marketSites;
        for (QUrl* url : {&marketSites.coinGeckoAPI, &marketSites.coinGeckoSite, &marketSites.coinbaseAPI, &marketSites.coinbaseSite,
                          &marketSites.frankfurterAPI, &marketSites.frankfurterSite, &marketSites.yahooFinanceAPI, &marketSites.yahooFinanceSite,
                          &marketSites.stooqAPI, &marketSites.stooqSite})
            *url = server.baseUrl();
        finance = std::make_unique<FinanceQuoteService>(marketSites, FinanceQuoteService::Environment::live());

        AssistantConversationalReplies::Operations voiceOps = LiveAssistantReplyLadder::voiceOperations(settings, store);
        voiceOps.cloudComplete = [](QString, QString) -> QCoro::Task<Result<QString, QString>> { co_return failure(QStringLiteral("offline")); };
        // The user chose the on-device model this fixture answers with (Local mode).
        voiceOps.modelChoice = [] { return AssistantModelChoice::onDeviceModel(); };
        voice = std::make_unique<AssistantConversationalReplies>(store, voiceOps);
        utility = std::make_unique<AssistantUtilityIntentReplies>(
            LiveAssistantReplyLadder::utilityOperations({&router, weather.get(), finance.get(), research.get()}));
        AssistantReplyLadder::Operations ops = LiveAssistantReplyLadder::operations(
            {.settings = settings, .memory = store, .retrieval = retrieval, .voice = *voice, .utility = *utility});
        // The learned hint reads the process's feedback store; the stored summaries the process's
        // settings: neither belongs to this account.
        ops.adaptationHint = {};
        ops.storedContentSummary = {};
        // The model pass too is on the device (Local mode).
        ops.modelChoice = [] { return AssistantModelChoice::onDeviceModel(); };
        ladder = std::make_unique<AssistantReplyLadder>(store, scope, ops);

        server.route("GET", "/v1/search",
                     LiveLadderResponse::json(200, test::geocodingHit(QStringLiteral("Berlin"), QStringLiteral("Land Berlin"), QStringLiteral("Germany"),
                                                                      52.52437, 13.41053)));
        server.route("GET", "/v1/forecast", LiveLadderResponse::json(200, test::forecastBody(21.04, 7.25, -3.5, 2, QStringLiteral("2026-12-15T07:15"))));
        test::ResearchFixtureRouter(server).serve("/rss/search", QStringLiteral("google-news"), QStringLiteral("solar-power.xml"));

        WorkTimerSession period;
        period.taskName = QStringLiteral("Update the release log");
        period.projectName = QStringLiteral("Ploxen");
        period.categoryName = QStringLiteral("Release");
        period.startedAt = Date::fromDateTime(QDateTime::currentDateTimeUtc().addSecs(-7200));
        period.endedAt = period.startedAt.addingSeconds(3600);
        period.elapsedSeconds = 3600;
        settings.workTimerSessions.set({period});
        settings.addNote(QStringLiteral("Shopping list: oat milk, eggs"));
    }

    std::optional<AssistantReplyPackage> reply(const QString& question)
    {
        return test::finishOnEventLoop(ladder->generateReplyPackage(question), std::chrono::seconds(20));
    }
};

QStringList liveLadderRefs(const AssistantReplyPackage& package)
{
    QStringList refs;
    for (const AssistantSourceReference& ref : package.sourceRefs)
        refs.append(ref.sourceRef);
    return refs;
}

TEST_F(LiveReplyLadderFixture, EachTurnReachesTheAnswerItAsksFor)
{
    struct LiveLadderCase {
        const char* question;
        // How the reply begins, and what it cites.
        const char* message;
        QStringList refs;
        // The model request's system prompt begins so; empty: no model was asked.
        const char* system;
    };
    const std::vector<LiveLadderCase> cases{
        {"how are you", "Doing well, and you?", {}, "You are Ploxen, a warm"},
        {"what's the weather in Berlin", "Current weather in Berlin, Land Berlin, Germany", {"research:web:https://open-meteo.com/"}, ""},
        {"latest news about solar power", "Latest news on", {}, ""},
        // The utility router reads no request in it: plain conversation.
        {"who won the latest Nobel prize in physics", "Falcon has a ring to it.", {}, "You are Ploxen, a sharp"},
        {"what's on my shopping list", "I found 1 relevant note:", {}, ""},
        {"we could rename the project to Falcon", "Falcon has a ring to it.", {}, "You are Ploxen, a sharp"},
        {"what did I log today", "You spent an hour on the release log today.", {}, "You are Ploxen, the assistant inside"},
    };
    for (const LiveLadderCase& c : cases) {
        SCOPED_TRACE(c.question);
        requests.clear();
        const auto package = reply(QString::fromUtf8(c.question));
        ASSERT_TRUE(package);
        EXPECT_TRUE(package->message.startsWith(QString::fromUtf8(c.message))) << package->message.toStdString();
        if (!c.refs.isEmpty())
            EXPECT_EQ(liveLadderRefs(*package), c.refs);
        if (*c.system) {
            ASSERT_FALSE(requests.empty());
            EXPECT_TRUE(requests.front().systemPrompt.value_or(QString()).startsWith(QString::fromUtf8(c.system)));
        } else {
            EXPECT_TRUE(requests.empty());
        }
    }
}

// The model the chat's small talk, plain conversation and model pass ask, as the application
// reads the user's choice and the on-device runtime: in Cloud mode (the user turned the on-device
// model off) the cloud model, whether or not an on-device model is on this computer, the digest of
// the account's own data in the model pass's prompt; with the on-device model chosen and there, it
// alone; with it chosen and being downloaded or not there, the reply says so and no model is
// asked: nothing of the account's data reaches the cloud.
TEST_F(LiveReplyLadderFixture, EachReplyAsksTheModelTheUserChoseAndOnlyCloudModeSendsTheirDataToTheCloud)
{
    enum class Model { there, downloading, missing };
    enum class Asks { onDevice, cloud, none };
    struct Row {
        const char* what;
        bool onDeviceChosen;
        Model model;
        Asks asks;
        // How the reply begins when no model is asked.
        const char* told;
    };
    const std::vector<Row> rows{
        {"on-device chosen, the model there", true, Model::there, Asks::onDevice, ""},
        {"on-device chosen, the model downloading", true, Model::downloading, Asks::none, "The on-device model you chose is still downloading (40%)"},
        {"on-device chosen, the model not there", true, Model::missing, Asks::none, "The on-device model you chose is not on this computer yet"},
        {"cloud chosen, an on-device model there", false, Model::there, Asks::cloud, ""},
        {"cloud chosen, no on-device model", false, Model::missing, Asks::cloud, ""},
    };
    const std::vector<std::pair<const char*, const char*>> questions{
        {"how are you", "You are Ploxen, a warm"},
        {"we could rename the project to Falcon", "You are Ploxen, a sharp"},
        {"what did I log today", "You are Ploxen, the assistant inside"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The on-device runtime, with the model the settings select on this computer or not; a
        // download of it that stays at 40% while the row lasts.
        const std::optional<LocalLLMModel> selected = settings.resolvedSelectedLLMModel();
        ASSERT_TRUE(selected);
        // Finished as the row ends. A promise rather than a timer's signal: the timer's carries a
        // private argument that a queued wake-up hands over as a null reference.
        const auto downloadEnds = std::make_shared<QPromise<void>>();
        downloadEnds->start();
        LocalLLMProcessor::Dependencies runtime;
        runtime.modelFile = [&row](LocalLLMModel) -> std::optional<QString> {
            return row.model == Model::there ? std::optional<QString>(QStringLiteral("/models/chosen.gguf")) : std::nullopt;
        };
        runtime.download = [downloadEnds](LocalLLMModel, std::function<void(double)> progress,
                                          CancellationToken) -> QCoro::Task<Result<QString, LocalLLMDownloadFailure>> {
            progress(0.4);
            co_await downloadEnds->future();
            co_return Result<QString, LocalLLMDownloadFailure>(failure(LocalLLMDownloadFailure{QStringLiteral("the row ended"), {}}));
        };
        LocalLLMProcessor processor(runtime);
        LiveAssistantMemory::useLocalModel(processor);
        std::optional<bool> loaded;
        auto loading = row.model == Model::downloading ? std::optional(test::storeResult(processor.ensureModelLoaded(*selected), &loaded)) : std::nullopt;
        settings.useLocalLLM = row.onDeviceChosen;

        // The application's own operations, the cloud's answers recorded.
        QStringList cloudPrompts;
        AssistantConversationalReplies::Operations voiceOps = LiveAssistantReplyLadder::voiceOperations(settings, store);
        voiceOps.cloudComplete = [&cloudPrompts](QString system, QString user) -> QCoro::Task<Result<QString, QString>> {
            cloudPrompts.append(system + QLatin1Char('\n') + user);
            co_return QStringLiteral("From the cloud.");
        };
        AssistantConversationalReplies liveVoice(store, voiceOps);
        AssistantReplyLadder::Operations ops = LiveAssistantReplyLadder::operations(
            {.settings = settings, .memory = store, .retrieval = retrieval, .voice = liveVoice, .utility = *utility});
        ops.adaptationHint = {};
        ops.storedContentSummary = {};
        ASSERT_TRUE(ops.cloudAnswer);
        ops.cloudAnswer = [&cloudPrompts](QString system, QString user, AssistantInferenceTuning) -> QCoro::Task<Result<QString, QString>> {
            cloudPrompts.append(system + QLatin1Char('\n') + user);
            co_return QStringLiteral("From the cloud.");
        };
        AssistantReplyLadder liveLadder(store, scope, ops);

        for (const auto& [question, system] : questions) {
            SCOPED_TRACE(question);
            requests.clear();
            cloudPrompts.clear();
            const auto package = test::finishOnEventLoop(liveLadder.generateReplyPackage(QString::fromUtf8(question)), std::chrono::seconds(20));
            ASSERT_TRUE(package);
            switch (row.asks) {
            case Asks::onDevice:
                ASSERT_EQ(requests.size(), 1u);
                EXPECT_TRUE(requests.front().systemPrompt.value_or(QString()).startsWith(QString::fromUtf8(system)));
                EXPECT_TRUE(cloudPrompts.isEmpty()) << cloudPrompts.join(QLatin1Char('\n')).toStdString();
                break;
            case Asks::cloud:
                EXPECT_EQ(package->message, QStringLiteral("From the cloud."));
                EXPECT_TRUE(requests.empty());
                ASSERT_EQ(cloudPrompts.size(), 1);
                EXPECT_TRUE(cloudPrompts.first().startsWith(QString::fromUtf8(system))) << cloudPrompts.first().toStdString();
                break;
            case Asks::none:
                EXPECT_TRUE(package->message.startsWith(QString::fromUtf8(row.told))) << package->message.toStdString();
                EXPECT_TRUE(package->message.contains(QStringLiteral("Settings \u2192 Transcription \u2192 On-device post-processing")))
                    << package->message.toStdString();
                EXPECT_TRUE(requests.empty());
                EXPECT_TRUE(cloudPrompts.isEmpty()) << cloudPrompts.join(QLatin1Char('\n')).toStdString();
                break;
            }
            // The model pass's prompt carries the account's work log: the cloud has it only in
            // Cloud mode.
            if (QString::fromUtf8(question) == QLatin1String("what did I log today") && row.asks == Asks::cloud)
                EXPECT_TRUE(cloudPrompts.first().contains(QStringLiteral("Update the release log"))) << cloudPrompts.first().toStdString();
        }
        downloadEnds->finish();
        if (loading)
            EXPECT_TRUE(test::waitUntil([&] { return loaded.has_value(); }, std::chrono::seconds(10)));
    }
}

QCoro::Task<bool> ended(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

// Every road that takes the user's own words to a model or a search without their asking for it
// by name, as the application binds it, asks the same choice as the chat's replies: the
// enrichment of a saved note (its web lookup goes to the backend's search, its research model and
// the public search), a summary of the notes asked in the chat, a meeting's summary, the chat's
// compaction and a note's task suggestions. With the on-device model chosen nothing carrying those
// words reaches the cloud or a search: the model answers while it is here, and while it is not no
// model is asked (the summary says so as the chat's other replies do). Only in Cloud mode do the
// roads that have a cloud go there.
TEST_F(LiveReplyLadderFixture, EveryRoadThatTakesTheUsersWordsUnaskedAsksTheModelTheUserChose)
{
    enum class Asks { onDevice, cloud, none };
    struct State {
        const char* what;
        bool onDeviceChosen;
        bool modelThere;
    };
    const std::vector<State> states{
        {"on-device chosen, the model not there", true, false},
        {"on-device chosen, the model there", true, true},
        {"cloud chosen, an on-device model there", false, true},
    };
    const QString words = QStringLiteral("the spare key is under the blue pot");

    // The cloud's models, as the summary service and the meeting summary reach them.
    QStringList cloudPrompts;
    ResearchSummaryService::Operations summaryOps;
    summaryOps.accountScope = &scope;
    summaryOps.chat = [&cloudPrompts](ResearchSummaryService::ChatRequest request) -> QCoro::Task<ResearchSummaryService::Reply> {
        cloudPrompts.append(request.system + QLatin1Char('\n') + request.user);
        co_return ResearchSummaryService::Reply(QStringLiteral("From the cloud."));
    };
    const ResearchSummaryService summaryService(summaryOps);
    MeetingPostProcessor::Operations meetingOps;
    // As the application binds it (LiveMeetings).
    meetingOps.useLocalLLM = [this] { return LiveAssistantMemory::modelChoice(settings).chosenOnDevice(); };
    meetingOps.useOwnApiKey = [] { return false; };
    meetingOps.hasUsableOwnKey = [] { return false; };
    meetingOps.localModel = [this](QString text, QString system, bool summarize, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
        LocalLLMPolishRequest request;
        request.text = std::move(text);
        request.systemPrompt = std::move(system);
        request.task = summarize ? LLMTaskType::summarize : LLMTaskType::complex;
        co_return co_await store.localModel()(std::move(request));
    };
    meetingOps.cloud = [&cloudPrompts](QString, QString system, QString user, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
        cloudPrompts.append(system + QLatin1Char('\n') + user);
        co_return QStringLiteral(R"({"title": "Keys", "overview": "The team agreed where the spare key stays, so nobody needs a copy, and Kim )"
                                 R"(tells the neighbours on Friday because they water the plants.",
            "keyPointSections": [{"title": "Keys", "items": [{"headline": "The spare key stays where it is"}]}],
            "actionItems": [{"headline": "Tell the neighbours", "owner": "Kim", "priority": "high"}],
            "decisions": [{"headline": "No copy of the key"}]})");
    };
    meetingOps.managedReadiness = []() -> QCoro::Task<MeetingPostProcessor::ManagedReadiness> {
        co_return MeetingPostProcessor::ManagedReadiness::ok;
    };
    MeetingPostProcessor meetings(meetingOps, signedIn.h.time.scheduler());

    // What each road says, where it says anything.
    QString told;
    struct Road {
        const char* what;
        std::function<void()> run;
        // What it asks in Cloud mode (with an on-device model there).
        Asks inCloudMode;
        // With the on-device model chosen and there: whether that model is asked.
        bool asksTheModelThere;
        // With it chosen and not there: whether the road tells the user so.
        bool saysTheModelIsNotThere = false;
    };
    const std::vector<Road> roads{
        {"a saved note's enrichment",
         [&] {
             const std::optional<QUuid> note = settings.addNoteReturningId(words);
             ASSERT_TRUE(note);
             const NoteEnrichmentService enrichment(LiveNoteCaptureServices::enrichmentOperations(settings, *research));
             EXPECT_TRUE(test::finishOnEventLoop(ended(enrichment.enrichNoteIfNeeded(settings, *note)), std::chrono::seconds(20)));
         },
         Asks::cloud, false},
        {"a summary of the notes asked in the chat",
         [&] {
             settings.addNote(words);
             const AssistantStoredContentSummaries summaries(
                 scope, LiveAssistantMemory::storedSummaryOperations({settings, store, retrieval, summaryService}));
             const auto request = summaries.parsedRequest(QStringLiteral("summarise everything in my notes"));
             ASSERT_TRUE(request);
             told = test::finishOnEventLoop(summaries.summarize(*request, scope.current()), std::chrono::seconds(20)).message;
         },
         Asks::cloud, true, true},
        {"a meeting's summary",
         [&] {
             const QString transcript = QStringLiteral("We agreed that ") + words + QStringLiteral(" so nobody needs a copy. Kim will tell the "
                                                                                                  "neighbours on Friday because they water the plants.");
             EXPECT_TRUE(test::finishOnEventLoop(meetings.generateSummaryDocument(transcript, QStringLiteral("en"), QStringLiteral("Keys")),
                                                 std::chrono::seconds(20)).ok());
         },
         Asks::cloud, true},
        {"the chat's compaction",
         [&] {
             for (int i = 0; i < 40; ++i)
                 store.appendUserMessage(i == 0 ? words : QStringLiteral("and another thing, number %1").arg(i));
             test::finishOnEventLoop(store.compactConversation(QStringLiteral("auto")));
         },
         Asks::onDevice, true},
        {"a saved note's task suggestions",
         [&] {
             const std::optional<QUuid> note = settings.addNoteReturningId(words);
             ASSERT_TRUE(note);
             NoteTaskSuggestions suggestions(settings, {[this](QString input, QString system) -> QCoro::Task<Result<QString, QString>> {
                                                 LocalLLMPolishRequest request;
                                                 request.text = std::move(input);
                                                 request.systemPrompt = std::move(system);
                                                 co_return co_await store.localModel()(std::move(request));
                                             }});
             suggestions.schedule(*note, words);
             signedIn.h.settle();
         },
         Asks::onDevice, true},
    };

    for (const State& state : states) {
        SCOPED_TRACE(state.what);
        // The on-device runtime with the selected model on this computer or not; it answers only
        // with its model, as the real one does.
        LocalLLMProcessor::Dependencies runtime;
        runtime.modelFile = [&state](LocalLLMModel) -> std::optional<QString> {
            return state.modelThere ? std::optional<QString>(QStringLiteral("/models/chosen.gguf")) : std::nullopt;
        };
        LocalLLMProcessor processor(runtime);
        LiveAssistantMemory::useLocalModel(processor);
        settings.useLocalLLM = state.onDeviceChosen;
        store.setLocalModel([this, &state](LocalLLMPolishRequest request) -> QCoro::Task<Result<QString, QString>> {
            if (!state.modelThere)
                co_return failure(QStringLiteral("no model loaded"));
            requests.push_back(request);
            co_return QStringLiteral("Written on this computer: nothing of it left.");
        });

        for (const Road& road : roads) {
            SCOPED_TRACE(road.what);
            requests.clear();
            cloudPrompts.clear();
            webQuestions.clear();
            managedQueries.clear();
            told.clear();
            const qsizetype publicBefore = server.requests().size();
            road.run();
            // Everything that left for the cloud, the backend or the public search.
            QStringList sentOut = cloudPrompts + webQuestions + managedQueries;
            for (const test::RecordedRequest& request : server.requests().mid(publicBefore))
                sentOut.append(QString::fromUtf8(request.target + '\n' + request.body));
            const bool reachedTheModel = std::any_of(requests.cbegin(), requests.cend(), [&](const LocalLLMPolishRequest& request) {
                return request.text.contains(words);
            });
            const Asks expected = !state.onDeviceChosen ? road.inCloudMode
                                  : state.modelThere && road.asksTheModelThere ? Asks::onDevice
                                                                               : Asks::none;
            switch (expected) {
            case Asks::cloud:
                EXPECT_TRUE(std::any_of(sentOut.cbegin(), sentOut.cend(), [&](const QString& sent) { return sent.contains(words); }))
                    << sentOut.join(QStringLiteral(" | ")).toStdString();
                EXPECT_FALSE(reachedTheModel);
                break;
            case Asks::onDevice:
                EXPECT_TRUE(sentOut.isEmpty()) << sentOut.join(QStringLiteral(" | ")).toStdString();
                EXPECT_TRUE(reachedTheModel);
                break;
            case Asks::none:
                EXPECT_TRUE(sentOut.isEmpty()) << sentOut.join(QStringLiteral(" | ")).toStdString();
                EXPECT_TRUE(requests.empty());
                break;
            }
            // Said as the chat's other replies say it.
            if (state.onDeviceChosen && !state.modelThere && road.saysTheModelIsNotThere)
                EXPECT_EQ(told, *AssistantModelChoice::missing().notThereReply());
        }
    }
}

TEST_F(LiveReplyLadderFixture, NewsCitesItsStoriesAndTheGroundedModelReadsTheWorkLog)
{
    const auto news = reply(QStringLiteral("latest news about solar power"));
    ASSERT_TRUE(news);
    EXPECT_TRUE(liveLadderRefs(*news).contains(QStringLiteral("research:web:https://news.google.com/rss/articles/CBMiA1?oc=5")))
        << liveLadderRefs(*news).join(QLatin1Char(' ')).toStdString();

    const auto logged = reply(QStringLiteral("what did I log today"));
    ASSERT_TRUE(logged);
    ASSERT_EQ(requests.size(), 1u);
    const QString prompt = requests[0].text;
    const qsizetype tail = prompt.indexOf(QStringLiteral("[Worklog Tail]\n- "));
    ASSERT_GE(tail, 0) << prompt.toStdString();
    EXPECT_TRUE(prompt.mid(tail).section(QLatin1Char('\n'), 1, 1).endsWith(QStringLiteral(" · Update the release log · Ploxen / Release · 1h 0m")))
        << prompt.mid(tail).toStdString();
    EXPECT_TRUE(logged->usedLocalContext);
}

TEST_F(LiveReplyLadderFixture, TypedSmallTalkIsAnsweredForTheAccountThatAskedOnly)
{
    AssistantChatTurns::Operations ops = LiveAssistantMemory::routeOperations();
    ops.generateReply = [this](QString text, AccountDataLease) { return ladder->generateReplyPackage(std::move(text)); };
    AssistantChatTurns turns(store, scope, ops);

    test::finishOnEventLoop(turns.processUserInput(QStringLiteral("hey, how are you?")));
    ASSERT_EQ(store.messages().size(), 2);
    EXPECT_EQ(store.messages()[1].content, QStringLiteral("Doing well, and you?"));
    EXPECT_EQ(store.threadMetadata().lastRoutingMode, AssistantConversationRoutingMode::conversational);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].task, LLMTaskType::cleanup);

    // The account changes while the reply is written: neither chat gets it, and back in the first
    // account the question says it was not answered.
    const QUuid first = *scope.current().accountID;
    const QUuid second = QUuid::createUuid();
    switchDuringModel = second;
    test::finishOnEventLoop(turns.processUserInput(QStringLiteral("how are you doing")));
    switchDuringModel.reset();
    signedIn.h.settle();
    for (const AssistantChatMessage& message : store.messages())
        EXPECT_NE(message.role, AssistantMessageRole::assistant) << message.content.toStdString();
    scope.transition(first);
    signedIn.h.settle();
    QStringList chat;
    for (const AssistantChatMessage& message : store.messages())
        chat.append(message.content);
    EXPECT_EQ(chat, (QStringList{QStringLiteral("hey, how are you?"), QStringLiteral("Doing well, and you?"), QStringLiteral("how are you doing"),
                                 AssistantChatTurns::notAnsweredReply(AssistantChatTurns::Unanswered::switchedAccount)}));
}

// The to-do list asked for in the chat, in either language and with the paddings of a question,
// is answered from the account's To Do drawer: every to-do there (eighteen, one of them done) a row
// of the reply's card, in the drawer's order, and nothing else of the account's (its reminders, its
// other notes); no model is asked. With the drawer empty the reply says so.
TEST_F(LiveReplyLadderFixture, TheToDoListAskedForInTheChatShowsEveryToDoInTheDrawerAndNothingElse)
{
    AssistantChatTurns::Operations ops = LiveAssistantMemory::routeOperations();
    ops.generateReply = [this](QString text, AccountDataLease) { return ladder->generateReplyPackage(std::move(text)); };
    AssistantChatTurns turns(store, scope, ops);
    const auto answered = [&](const QString& question) -> AssistantChatMessage {
        requests.clear();
        test::finishOnEventLoop(turns.processUserInput(question), std::chrono::seconds(20));
        return store.messages().isEmpty() ? AssistantChatMessage{} : store.messages().constLast();
    };
    EXPECT_EQ(answered(QStringLiteral("what's on my to-do list?")).content, QStringLiteral("There\u2019s nothing on your to-do list."));

    const QStringList toDos{
        "renew the car tax", "book the MOT", "ring the school about the trip", "return the library books", "pick up the dry cleaning",
        "order the birthday cake", "sort out the loft", "Hafermilch", "den Keller entrümpeln", "call the plumber", "fix the garden gate",
        "post the parcel to Dr. Okafor", "Blumen gießen", "book the ferry", "clear the gutters", "pay the window cleaner", "Oma besuchen",
        "Reifen wechseln",
    };
    for (const QString& toDo : toDos)
        ASSERT_TRUE(settings.addNoteReturningId(toDo, QStringLiteral("To Do"), std::nullopt, true)) << toDo.toStdString();
    const NoteEntry done = *std::find_if(settings.notes.get().cbegin(), settings.notes.get().cend(),
                                         [](const NoteEntry& note) { return note.text == QStringLiteral("book the MOT"); });
    ASSERT_EQ(done.tasks.size(), 1);
    settings.setTaskDone(done.id, done.tasks.first().id, true);
    settings.addNote(QStringLiteral("the task list for the move is on the fridge"));
    for (const char* reminder : {"water the plants", "call Anna back", "take the bins out"})
        ASSERT_TRUE(settings.addReminder(QString::fromUtf8(reminder), Date::fromDateTime(QDateTime::currentDateTimeUtc().addSecs(3600))));
    QStringList drawer;
    for (const NoteEntry& note : settings.notes.get()) {
        if (note.categoryName() == QStringLiteral("To Do"))
            drawer << note.text;
    }
    ASSERT_EQ(drawer.size(), toDos.size());

    QStringList wrong;
    const QList<EverydayFileRequests::Wording> wordings = EverydayToDoRequests::paddedListQuestions();
    for (const EverydayFileRequests::Wording& wording : wordings) {
        const AssistantChatMessage reply = answered(wording.text);
        QStringList rows;
        bool doneShown = false;
        for (const AssistantStructuredResultRow& row : reply.structuredResult ? reply.structuredResult->rows : QList<AssistantStructuredResultRow>{}) {
            rows << row.title;
            doneShown = doneShown || (row.title == QStringLiteral("book the MOT") && row.isDone == true);
        }
        // The long chat is compacted by the model now and then; no model is asked the question.
        const auto answers = std::count_if(requests.cbegin(), requests.cend(), [](const LocalLLMPolishRequest& request) {
            return !request.systemPrompt.value_or(QString()).startsWith(QStringLiteral("Summarize the conversation memory"));
        });
        if (reply.content != QStringLiteral("Your to-do list has 18 to-dos, 1 of them done:") || rows != drawer || !doneShown || answers != 0)
            wrong << QStringLiteral("\"%1\" with %2 rows (%3), %4 model answers: ")
                         .arg(reply.content)
                         .arg(rows.size())
                         .arg(rows.mid(0, 3).join(QStringLiteral(", ")))
                         .arg(answers)
                         + wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << wordings.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

}  // namespace
}  // namespace ploxen
