#include "speech/ProviderManager.h"
#include "speech/SpeechRecognitionService.h"

#include "platform/NetworkRepliesInFlight.h"
#include "platform/UserDefaults.h"
#include "speech/SpeechTestFakes.h"
#include "speech/TranscriptText.h"
#include "support/EventLoop.h"
#include "support/HeldNetwork.h"
#include "support/LogCapture.h"
#include "support/TaskResult.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

class ProviderManagerTests : public ::testing::Test {
protected:
    ProviderManagerTests() : cache(folder.filePath(QStringLiteral("model"))), defaults(domain.standard()) {}

    void build()
    {
        SonvaleParakeetProvider::Dependencies local;
        local.engine = &engine;
        local.modelCache = &cache;
        auto cloudProvider = std::make_unique<test::FakeCloudProvider>();
        cloud = cloudProvider.get();
        ProviderManager::Dependencies deps;
        deps.settings = &settings;
        deps.defaults = defaults;
        deps.modelCache = &cache;
        deps.scheduler = &time.scheduler();
        deps.preferredSystemLanguages = [this] { return systemLanguages; };
        manager = std::make_unique<ProviderManager>(deps, std::make_unique<SonvaleParakeetProvider>(local), std::move(cloudProvider));
    }

    QTemporaryDir folder;
    test::VirtualTime time;
    InMemorySpeechEngine engine;
    test::FakeParakeetModelCache cache;
    test::FakeSpeechSettings settings;
    InMemoryDefaultsDomain domain;
    std::shared_ptr<UserDefaults> defaults;
    QStringList systemLanguages;
    test::FakeCloudProvider* cloud = nullptr;
    std::unique_ptr<ProviderManager> manager;
};

// Keeps a running task and its eventual value together.
template <typename T>
struct ProviderManagerRun {
    std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
    QCoro::Task<void> task;
    explicit ProviderManagerRun(QCoro::Task<T> inner)
        : task([](QCoro::Task<T> work, std::shared_ptr<std::optional<T>> slot) -> QCoro::Task<void> {
            slot->emplace(co_await std::move(work));
        }(std::move(inner), value))
    {
    }
};

TEST_F(ProviderManagerTests, TheSelectionIsReadFromItsStoredValueAndWrittenOnEveryAssignment)
{
    struct Case {
        std::optional<QString> stored;
        STTProviderType expected;
    };
    for (const Case& c : {Case{std::nullopt, STTProviderType::sonvaleParakeet}, Case{QStringLiteral(" GROQ-CLOUD "), STTProviderType::groqCloud},
                          Case{QStringLiteral("whisperkit-coreml"), STTProviderType::sonvaleParakeet},
                          Case{QStringLiteral("something"), STTProviderType::sonvaleParakeet}}) {
        defaults->remove(QStringLiteral("selectedSTTProvider"));
        if (c.stored)
            defaults->setValue(QStringLiteral("selectedSTTProvider"), *c.stored);
        build();
        EXPECT_EQ(manager->selectedProviderType(), c.expected);
        if (!c.stored)
            EXPECT_FALSE(defaults->value(QStringLiteral("selectedSTTProvider")).isValid()) << "the default is not written back";
    }
    manager->setSelectedProviderType(STTProviderType::groqCloud);
    EXPECT_EQ(defaults->value(QStringLiteral("selectedSTTProvider")).toString(), QStringLiteral("groq-cloud"));
    EXPECT_EQ(manager->getAllProviderStatuses().size(), 2);
}

TEST_F(ProviderManagerTests, OneFinalTranscriptionAtATimeAndTheGateIsFreedOnEveryOutcome)
{
    build();
    cache.holdDownload = true;
    ProviderManagerRun<TranscriptionOutcome> first(manager->transcribe(test::speechTestWav(1), std::nullopt, std::nullopt,
                                                                       std::nullopt, {}, {}));
    EXPECT_TRUE(manager->isTranscriptionInProgress());
    ProviderManagerRun<TranscriptionOutcome> second(manager->transcribe(test::speechTestWav(1), std::nullopt, std::nullopt,
                                                                        std::nullopt, {}, {}));
    ASSERT_TRUE(second.value->has_value());
    EXPECT_EQ((*second.value)->error().localizedDescription(), QStringLiteral("Another transcription is already running"));
    cache.release.complete(true);
    time.settle();
    ASSERT_TRUE(first.value->has_value());
    EXPECT_TRUE((*first.value)->ok());
    EXPECT_FALSE(manager->isTranscriptionInProgress());

    CancellationToken cancelled;
    cancelled.cancel();
    auto refused = test::finishOnNow(manager->transcribe(test::speechTestWav(1), std::nullopt, std::nullopt, std::nullopt, {}, {}, cancelled));
    EXPECT_TRUE(refused.error().isTaskCancellation());
    EXPECT_FALSE(manager->isTranscriptionInProgress());
}

TEST_F(ProviderManagerTests, LocalFailuresAreTranslatedCountedAndOpenTheCircuitAfterThree)
{
    build();
    test::LogCapture log;
    engine.decodeAnswers = {failure(SpeechError::other(QStringLiteral("X"), QStringLiteral("Unsupported Model input"))),
                            failure(SpeechError::other(QStringLiteral("X"), QStringLiteral("timeout"))),
                            failure(SpeechError::other(QStringLiteral("X"), QStringLiteral("timeout")))};
    auto run = [&] { return test::finishOnNow(manager->transcribe(test::speechTestWav(1), std::nullopt, std::nullopt, std::nullopt, {}, {})); };
    EXPECT_EQ(run().error().localizedDescription(),
              QStringLiteral("Transcription failed: Local transcription could not finish on this computer. Try Cloud for now."));
    EXPECT_FALSE(manager->adminSonvaleCircuitOpen());
    EXPECT_EQ(run().error().localizedDescription(),
              QStringLiteral("Transcription failed: Ploxen could not finish local transcription yet. Try again in a moment."));
    EXPECT_EQ(manager->adminSonvaleStatus().kind(), STTProviderStatus::Kind::error);
    run();
    EXPECT_TRUE(manager->adminSonvaleCircuitOpen());
    EXPECT_TRUE((log.count({QStringLiteral("Admin Sonvale circuit opened after 3 failures")}) > 0));
    // Open circuit: the local provider is reached as a plain provider and nothing is translated.
    const int decodesBefore = int(engine.decodes.size());
    EXPECT_EQ(run().error().localizedDescription(), QStringLiteral("timeout"));
    EXPECT_EQ(engine.decodes.size(), decodesBefore + 1);
    manager->resetAdminSonvaleCircuit();
    EXPECT_FALSE(manager->adminSonvaleCircuitOpen());
}

TEST_F(ProviderManagerTests, ACloudFailureGetsOneCachedLocalAttemptAndKeepsItsOwnErrorWhenThatFailsToo)
{
    settings.selected = STTProviderType::groqCloud;
    defaults->setValue(QStringLiteral("selectedSTTProvider"), QStringLiteral("groq-cloud"));
    build();
    cloud->signalsManaged = true;
    cloud->answers = {failure(SpeechError::network(QStringLiteral("offline")))};
    QList<ProviderManager::TranscriptionRouteEvent> events;
    auto outcome = test::finishOnNow(manager->transcribe(test::speechTestWav(1), std::nullopt, std::nullopt, std::nullopt,
                                                         [&](auto event) { events.append(event); }, {}));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().providerInfo.provider, QStringLiteral("sonvale-parakeet"));
    EXPECT_EQ(events, (QList<ProviderManager::TranscriptionRouteEvent>{ProviderManager::TranscriptionRouteEvent::managedCloudStarted,
                                                                      ProviderManager::TranscriptionRouteEvent::cachedLocalFallbackStarted}));

    engine.decodeAnswers = {failure(SpeechError::other(QStringLiteral("X"), QStringLiteral("local broke")))};
    auto both = test::finishOnNow(manager->transcribe(test::speechTestWav(1), std::nullopt, std::nullopt, std::nullopt, {}, {}));
    EXPECT_EQ(both.error().localizedDescription(), QStringLiteral("offline"));

    // Privacy mode pins the route to the device whatever is selected.
    settings.privacy = true;
    engine.decodeAnswers = {QStringLiteral("private")};
    const int cloudCalls = int(cloud->requestConfigs.size());
    auto local = test::finishOnNow(manager->transcribe(test::speechTestWav(1), std::nullopt, std::nullopt, std::nullopt, {}, {}));
    EXPECT_EQ(local.value().text, QStringLiteral("private"));
    EXPECT_EQ(cloud->requestConfigs.size(), cloudCalls);
}

TEST_F(ProviderManagerTests, TheDictationCycleReachesTheRegistryThroughTheSpeechServiceWithItsRouteEvents)
{
    settings.selected = STTProviderType::groqCloud;
    defaults->setValue(QStringLiteral("selectedSTTProvider"), QStringLiteral("groq-cloud"));
    build();
    SpeechRecognitionService service([this]() -> ProviderManager& { return *manager; });
    TranscriptionRegistryService& cycleFace = service;
    EXPECT_EQ(cycleFace.effectiveProviderSnapshot().effectiveProviderID, manager->effectiveProviderSnapshot().effectiveProviderID);

    cloud->signalsManaged = true;
    cloud->answers = {failure(SpeechError::network(QStringLiteral("offline")))};
    engine.decodeAnswers = {QStringLiteral("from the device")};
    QList<TranscriptionRegistryService::RouteEvent> events;
    TranscriptionRegistryService::Request request;
    request.audioData = test::speechTestWav(1);
    request.cycleID = QUuid::createUuid();
    auto outcome = test::finishOnNow(cycleFace.transcribe(
        request, [&](TranscriptionRegistryService::RouteEvent event) { events.append(event); }, {}, {}));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().text, QStringLiteral("from the device"));
    EXPECT_EQ(events, (QList<TranscriptionRegistryService::RouteEvent>{TranscriptionRegistryService::RouteEvent::managedCloudStarted,
                                                                       TranscriptionRegistryService::RouteEvent::cachedLocalFallbackStarted}));

    CancellationToken cancelled;
    cancelled.cancel();
    auto refused = test::finishOnNow(cycleFace.transcribe(request, {}, {}, cancelled));
    EXPECT_TRUE(refused.error().isTaskCancellation());
    EXPECT_FALSE(cycleFace.isTranscriptionInProgress());
}

// Dictated text, from the cloud as from the device, passes the service's finishing (spoken
// punctuation and layout commands) before the cycle sees it; a command recording's words do not.
TEST_F(ProviderManagerTests, ADictatedTranscriptIsFinishedOnEveryRouteAndACommandIsNot)
{
    settings.selected = STTProviderType::groqCloud;
    defaults->setValue(QStringLiteral("selectedSTTProvider"), QStringLiteral("groq-cloud"));
    build();
    QStringList finished;
    SpeechRecognitionService service([this]() -> ProviderManager& { return *manager; },
                                     [&finished](const QString& text) {
                                         finished << text;
                                         return QString(text).replace(QStringLiteral(" new line "), QStringLiteral("\n"));
                                     });
    TranscriptionRegistryService& cycleFace = service;
    STTTranscriptionResult heard;
    heard.text = QStringLiteral("hello new line world");
    heard.providerInfo.provider = QStringLiteral("groq-cloud");
    cloud->answers = {heard, heard};
    TranscriptionRegistryService::Request request;
    request.audioData = test::speechTestWav(1);
    request.dictatedText = true;
    auto dictated = test::finishOnNow(cycleFace.transcribe(request, {}, {}, {}));
    ASSERT_TRUE(dictated.ok());
    EXPECT_EQ(dictated.value().text, QStringLiteral("hello\nworld"));
    // What was heard goes with it, for History's original.
    EXPECT_EQ(dictated.value().heardText, QStringLiteral("hello new line world"));
    EXPECT_EQ(dictated.value().providerInfo.provider, QStringLiteral("groq-cloud"));

    request.dictatedText = false;
    auto command = test::finishOnNow(cycleFace.transcribe(request, {}, {}, {}));
    ASSERT_TRUE(command.ok());
    EXPECT_EQ(command.value().text, QStringLiteral("hello new line world"));
    EXPECT_FALSE(command.value().heardText);
    EXPECT_EQ(finished, QStringList{QStringLiteral("hello new line world")});
}

TEST_F(ProviderManagerTests, ALanguageMismatchedLocalTranscriptIsRetriedOnceOnTheBaseProvider)
{
    build();
    const QString cyrillic = QStringLiteral("Привет как дела сегодня");
    STTTranscriptionResult result;
    result.text = cyrillic;
    result.providerInfo.provider = QStringLiteral("sonvale-parakeet");
    struct Case {
        QString setting;
        QStringList system;
        QString text;
        QString provider;
        bool expected;
    };
    const QList<Case> cases{
        {QStringLiteral("en"), {}, cyrillic, QStringLiteral("sonvale-parakeet"), true},
        {QStringLiteral("auto"), {QStringLiteral("ru-RU")}, cyrillic, QStringLiteral("sonvale-parakeet"), false},
        {QStringLiteral("uk-UA"), {}, cyrillic, QStringLiteral("sonvale-parakeet"), false},
        {QStringLiteral("en"), {}, QStringLiteral("Привет дела"), QStringLiteral("sonvale-parakeet"), false},
        {QStringLiteral("en"), {}, QStringLiteral("12 345 6789 Пр"), QStringLiteral("sonvale-parakeet"), false},
        {QStringLiteral("en"), {}, cyrillic, QStringLiteral("groq-cloud"), false},
    };
    for (const Case& c : cases) {
        systemLanguages = c.system;
        result.text = c.text;
        result.providerInfo.provider = c.provider;
        EXPECT_EQ(manager->shouldFallbackFromAdminSonvaleResult(result, c.setting), c.expected) << c.setting.toStdString();
    }
    const auto stats = ProviderManager::transcriptScriptStats(QStringLiteral("Привет, world"));
    EXPECT_EQ(stats.letters, 11);
    EXPECT_EQ(stats.cyrillic, 6);
    EXPECT_EQ(stats.latin, 5);
}

TEST_F(ProviderManagerTests, AskersJoinOneInitialisationAndAWaitThatRunsOutReportsTheTimeoutToEveryCaller)
{
    cache.ready = false;
    cache.holdDownload = true;
    build();
    ProviderManagerRun<SpeechOutcome> strict(manager->ensureAdminSonvaleReady({}, {}, true));
    QList<std::pair<double, QString>> joinedReports;
    ProviderManagerRun<SpeechOutcome> lenient(
        manager->ensureAdminSonvaleReady([&](double f, const QString& m) { joinedReports.append({f, m}); }, {}, false));
    EXPECT_EQ(cache.downloads, 1) << "the second asker joins the running initialisation";
    time.advance(45s);
    ASSERT_TRUE(strict.value->has_value() && lenient.value->has_value());
    EXPECT_EQ((*strict.value)->error().localizedDescription(), QStringLiteral("Local transcription is still setting up"));
    EXPECT_EQ((*lenient.value)->error().localizedDescription(), QStringLiteral("Local transcription is still setting up"));
    // It already showed a download in progress; nothing better to show.
    EXPECT_EQ(manager->adminSonvaleStatus(), STTProviderStatus::downloading(0.0));
    EXPECT_TRUE(manager->adminSonvaleInitTaskInFlight()) << "the initialisation keeps running";

    ProviderManagerRun<SpeechOutcome> later(manager->ensureAdminSonvaleReady(
        [&](double f, const QString& m) { joinedReports.append({f, m}); }, {}, true));
    cache.release.complete(true);
    time.settle();
    ASSERT_TRUE(later.value->has_value());
    EXPECT_TRUE((*later.value)->ok());
    EXPECT_EQ(manager->adminSonvaleStatus(), STTProviderStatus::ready());
    EXPECT_EQ(joinedReports.last(), std::make_pair(1.0, QStringLiteral("Local transcription ready")));
}

TEST_F(ProviderManagerTests, ThePreparationsOwnWordsFollowTheDownloadAndGoWhenItEnds)
{
    cache.ready = false;
    cache.downloadReports = {{0.3, QStringLiteral("downloading_assets:Downloading model files: 3.0 MB of 10.0 MB (30%).")}};
    build();
    QStringList seen;
    QObject::connect(manager.get(), &ProviderManager::adminSonvaleStatusChanged, manager.get(), [&] {
        if (manager->adminSonvaleStatus().kind() == STTProviderStatus::Kind::downloading)
            seen << manager->adminSonvaleProgressText();
    });
    ProviderManagerRun<SpeechOutcome> run(manager->ensureAdminSonvaleReady({}, {}, true));
    time.settle();
    ASSERT_TRUE(run.value->has_value());
    EXPECT_TRUE(seen.contains(QStringLiteral("Downloading model files: 3.0 MB of 10.0 MB (30%)."))) << seen.join(u'|').toStdString();
    EXPECT_EQ(manager->adminSonvaleStatus(), STTProviderStatus::ready());
    EXPECT_TRUE(manager->adminSonvaleProgressText().isEmpty());
}

TEST_F(ProviderManagerTests, AForcedEvictionWaitsForTheRunningRequestAndACancelledInitialisationNeverSucceeds)
{
    build();
    ASSERT_TRUE(test::finishOnNow(manager->ensureAdminSonvaleReady({}, {}, true)).ok());
    test::LogCapture log;
    EXPECT_TRUE(manager->unloadLocalProviderIfIdle(true));
    EXPECT_EQ(manager->adminSonvaleStatus(), STTProviderStatus::cached());
    EXPECT_EQ(engine.releasedFolders.size(), 1) << "the worker is told to free the model";

    cache.holdDownload = true;
    ProviderManagerRun<TranscriptionOutcome> request(manager->transcribe(test::speechTestWav(1), std::nullopt, std::nullopt,
                                                                         std::nullopt, {}, {}));
    // A request is in flight (waiting for its initialisation): nothing is cancelled, the unload waits.
    EXPECT_FALSE(manager->unloadLocalProviderIfIdle(true));
    EXPECT_TRUE((log.count({QStringLiteral("Deferred forced local transcription eviction while ASR runtime is active")}) > 0));
    cache.release.complete(true);
    time.settle();
    ASSERT_TRUE(request.value->has_value());
    EXPECT_TRUE((*request.value)->ok());
    EXPECT_TRUE((log.count({QStringLiteral("Unloaded local transcription runtime")}) > 0));
    EXPECT_FALSE(manager->adminSonvaleProvider().hasResidentRecognizer());

    // Nothing in flight but an initialisation: it is cancelled and its success is not believed.
    cache.release = SharedCompletion<bool>();
    ProviderManagerRun<SpeechOutcome> waiter(manager->ensureAdminSonvaleReady({}, {}, true));
    EXPECT_FALSE(manager->unloadLocalProviderIfIdle(true));
    EXPECT_TRUE((log.count({QStringLiteral("Cancelled local transcription initialization for forced memory eviction")}) > 0));
    cache.release.complete(true);
    time.settle();
    ASSERT_TRUE(waiter.value->has_value());
    EXPECT_TRUE((*waiter.value)->error().isTaskCancellation());
    EXPECT_FALSE(manager->adminSonvaleProvider().hasResidentRecognizer());
}

TEST_F(ProviderManagerTests, EveryTranscriptLosesItsControlCharactersBeforeAnyoneReadsIt)
{
    const QString raw = QStringLiteral("Hello") + QChar(0) + QStringLiteral(" world\x1b[201~\a\b") + QChar(0x202e) + QStringLiteral("!");
    const QString clean = QStringLiteral("Hello world[201~!");
    defaults->setValue(QStringLiteral("selectedSTTProvider"), QStringLiteral("groq-cloud"));
    settings.selected = STTProviderType::groqCloud;
    build();
    cloud->answers = {TranscriptionOutcome(STTTranscriptionResult{raw})};
    cloud->partialText = raw;
    QStringList partials;
    auto fromCloud = test::finishOnNow(manager->transcribe(test::speechTestWav(1), std::nullopt, std::nullopt, std::nullopt, {},
                                                           [&](const QString& text, float) { partials << text; }));
    ASSERT_TRUE(fromCloud.ok());
    EXPECT_EQ(fromCloud.value().text, clean);
    EXPECT_FALSE(fromCloud.value().shortened);
    EXPECT_EQ(partials, QStringList{clean});

    // The device's recognizer, for a dictation and for the live preview.
    settings.privacy = true;
    engine.decodeAnswers = {raw};
    auto onDevice = test::finishOnNow(manager->transcribe(test::speechTestWav(1), std::nullopt, std::nullopt, std::nullopt, {}, {}));
    ASSERT_TRUE(onDevice.ok());
    EXPECT_EQ(onDevice.value().text, clean);
    auto preview = test::finishOnNow(manager->transcribeForLivePreview(test::speechTestWav(1), std::nullopt, std::nullopt, false, false));
    ASSERT_TRUE(preview.ok());
    EXPECT_EQ(preview.value().text, clean);
}

// A runaway or hostile recogniser's answer of one 5 MB line: its start is kept, the log says so
// and the result is marked for the user to be told.
TEST_F(ProviderManagerTests, AnOverlongTranscriptIsCutBeforeAnyoneReadsIt)
{
    test::LogCapture log;
    const QString raw = QStringLiteral("Hello ") + QString(5 * 1024 * 1024, QLatin1Char('x'));
    defaults->setValue(QStringLiteral("selectedSTTProvider"), QStringLiteral("groq-cloud"));
    settings.selected = STTProviderType::groqCloud;
    build();
    cloud->answers = {TranscriptionOutcome(STTTranscriptionResult{raw})};
    cloud->partialText = raw;
    QStringList partials;
    auto fromCloud = test::finishOnNow(manager->transcribe(test::speechTestWav(1), std::nullopt, std::nullopt, std::nullopt, {},
                                                           [&](const QString& text, float) { partials << text; }));
    ASSERT_TRUE(fromCloud.ok());
    EXPECT_EQ(fromCloud.value().text, raw.left(TranscriptText::maximumLength));
    EXPECT_TRUE(fromCloud.value().shortened);
    ASSERT_EQ(partials.size(), 1);
    EXPECT_EQ(partials[0].size(), TranscriptText::maximumLength);
    EXPECT_TRUE(log.contains(QStringLiteral("Transcript cut to its first characters")));
}

TEST_F(ProviderManagerTests, LivePreviewPrefersTheDeviceAndKeepsItsTimestampChoiceToItself)
{
    defaults->setValue(QStringLiteral("selectedSTTProvider"), QStringLiteral("groq-cloud"));
    build();
    auto preview = test::finishOnNow(manager->transcribeForLivePreview(test::speechTestWav(1), std::nullopt, std::nullopt, true, false));
    ASSERT_TRUE(preview.ok());
    EXPECT_EQ(preview.value().providerInfo.provider, QStringLiteral("sonvale-parakeet"));
    EXPECT_FALSE(manager->adminSonvaleProvider().config().enableTimestamps);

    engine.decodeAnswers = {failure(SpeechError::other(QStringLiteral("X"), QStringLiteral("boom")))};
    for (int i = 0; i < 3; ++i)
        test::finishOnNow(manager->transcribeForLivePreview(test::speechTestWav(1), std::nullopt, std::nullopt, false, true));
    ASSERT_TRUE(manager->adminSonvaleCircuitOpen());
    auto refused = test::finishOnNow(manager->transcribeForLivePreview(test::speechTestWav(1), std::nullopt, std::nullopt, false, false));
    EXPECT_EQ(refused.error().localizedDescription(), QStringLiteral("Provider not ready: Local preview unavailable"));
    settings.dictionary = {QStringLiteral("Ploxen")};
    auto cloudPreview = test::finishOnNow(
        manager->transcribeForLivePreview(test::speechTestWav(1), std::nullopt, QStringLiteral(" de "), true, true));
    ASSERT_TRUE(cloudPreview.ok());
    EXPECT_EQ(cloud->requestConfigs.last().language, QStringLiteral("de"));
    EXPECT_TRUE(cloud->requestConfigs.last().enableTimestamps);
    EXPECT_EQ(cloud->requestConfigs.last().vocabularyHints, QStringList{QStringLiteral("Ploxen")});
    EXPECT_FALSE(cloud->config().enableTimestamps);
}

TEST(ProviderManagerDecisions, RoutingEvictionAndGenerationRules)
{
    using P = ProviderManager::RoutingPolicy;
    EXPECT_TRUE(P::shouldUseAdminSonvaleParakeet(STTProviderType::sonvaleParakeet, true, false));
    EXPECT_FALSE(P::shouldUseAdminSonvaleParakeet(STTProviderType::sonvaleParakeet, true, true));
    EXPECT_FALSE(P::shouldUseAdminSonvaleParakeet(STTProviderType::groqCloud, true, false));
    EXPECT_TRUE(P::shouldFallbackToLocalTranscription(STTProviderType::groqCloud, true, true, false));
    EXPECT_FALSE(P::shouldFallbackToLocalTranscription(STTProviderType::sonvaleParakeet, true, true, false));

    ProviderManager::LocalTranscriptionEvictionState eviction;
    using A = ProviderManager::LocalTranscriptionEvictionState::Action;
    EXPECT_EQ(eviction.request(STTProviderType::groqCloud, true, true), A::deferredForced);
    EXPECT_EQ(eviction.request(STTProviderType::groqCloud, true, true), A::deferredForced);
    EXPECT_FALSE(eviction.takePendingForcedEvictionIfIdle(true));
    EXPECT_TRUE(eviction.takePendingForcedEvictionIfIdle(false));
    EXPECT_FALSE(eviction.takePendingForcedEvictionIfIdle(false)) << "two forced requests give one unload";
    EXPECT_EQ(eviction.request(STTProviderType::groqCloud, false, false), A::skipped);
    EXPECT_EQ(eviction.request(STTProviderType::sonvaleParakeet, false, false), A::unloadNow);

    ProviderManager::LocalTranscriptionInitializationState state;
    const QUuid g = QUuid::createUuid();
    state.begin(g);
    state.invalidateActiveGeneration();
    EXPECT_FALSE(state.finishSuccessfully(g));
    EXPECT_TRUE(state.finishWithFailure(g));
    EXPECT_FALSE(state.acceptsSuccessfulWaiter(g));
    EXPECT_EQ(ProviderManager::normalizedProviderLanguage(QStringLiteral("  ")), QStringLiteral("auto"));
    EXPECT_EQ(ProviderManager::normalizedProviderLanguage(QStringLiteral(" DE ")), QStringLiteral("DE"));
}

// The application quits while the on-device model's preparation, started as the application
// became active, still waits on the model hub for the list of the model's files, and a dictation
// waits for that preparation. As the speech stack goes (the model cache closed, the requests in
// flight ended, as its owner does), the preparation and the dictation end and every frame of theirs
// is freed: a value only those frames hold is gone. Also when the hub's answer came in just as the
// application quit, its end still on its way to the download awaiting it.
TEST(ProviderManagerAtQuit, APreparationStillWaitingForTheHubEndsAndItsFramesAreFreed)
{
    for (const bool answeredAsItQuit : {false, true}) {
        SCOPED_TRACE(answeredAsItQuit ? "the hub answered as the application quit" : "the hub has not answered");
        QTemporaryDir folder;
        test::VirtualTime time;
        InMemorySpeechEngine engine;
        test::FakeSpeechSettings settings;
        InMemoryDefaultsDomain domain;
        auto network = std::make_unique<test::HeldNetwork>();
        auto cache = std::make_unique<SonvaleModelCache>(
            SonvaleModelCache::Options{folder.filePath(QStringLiteral("hub")), QUrl(QStringLiteral("https://hub.invalid"))}, *network);
        SonvaleParakeetProvider::Dependencies local;
        local.engine = &engine;
        local.modelCache = cache.get();
        ProviderManager::Dependencies deps;
        deps.settings = &settings;
        deps.defaults = domain.standard();
        deps.modelCache = cache.get();
        deps.scheduler = &time.scheduler();
        auto manager = std::make_unique<ProviderManager>(deps, std::make_unique<SonvaleParakeetProvider>(local),
                                                         std::make_unique<test::FakeCloudProvider>());

        // Held by the dictation's frames only (its progress), down to the download's.
        auto counted = std::make_shared<int>(0);
        const std::weak_ptr<int> held = counted;
        std::optional<SpeechOutcome> dictation;
        auto waiting = test::storeResult(manager->ensureAdminSonvaleReady([counted](double, const QString&) {}, {}, false), &dictation);
        counted.reset();
        manager->startBackgroundLocalTranscriptionPreparationIfNeeded(QStringLiteral("didBecomeActive"));
        ASSERT_EQ(network->replies().size(), 1) << "the model's files were not asked for";
        if (answeredAsItQuit)
            network->replies().front()->answer(503);
        ASSERT_FALSE(dictation.has_value());
        ASSERT_FALSE(held.expired());

        // The application quits: no turn of the event loop from here on.
        cache->close();
        endRepliesInFlight(*network);
        manager.reset();
        cache.reset();
        network.reset();
        EXPECT_TRUE(dictation.has_value()) << "the dictation still waits for the preparation";
        if (dictation)
            EXPECT_FALSE(dictation->ok());
        EXPECT_TRUE(held.expired()) << "frames of the preparation are still suspended";
    }
}

}  // namespace
}  // namespace ploxen
