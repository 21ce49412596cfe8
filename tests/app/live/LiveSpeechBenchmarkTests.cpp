// The running application's benchmark providers come from the speech registry: its provider types
// in their fixed order, with their readiness, each transcribing through its own provider.

#include "app/live/LiveSpeechBenchmark.h"

#include "platform/UserDefaults.h"
#include "speech/ProviderManager.h"
#include "speech/SpeechTestFakes.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/TaskResult.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

struct LiveSpeechBenchmarkRig {
    LiveSpeechBenchmarkRig() : cache(folder.filePath(QStringLiteral("model"))), defaults(domain.standard())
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
        registry = std::make_unique<ProviderManager>(deps, std::make_unique<SonvaleParakeetProvider>(local), std::move(cloudProvider));
    }

    BenchmarkRunner& runner()
    {
        if (!runner_)
            runner_ = std::make_unique<BenchmarkRunner>(BenchmarkRunner::Dependencies{
                folder.filePath(QStringLiteral("benchmarks.json")), time.queue(QStringLiteral("benchmarks")), time.clock(),
                [this] { return LiveSpeechBenchmark::providers(*registry); }, [] { return quint64(0); },
                [] { return DeviceInfo{QStringLiteral("cpu"), QStringLiteral("Debian"), 16, QStringLiteral("0.1")}; }});
        return *runner_;
    }

    QTemporaryDir folder;
    test::VirtualTime time;
    InMemorySpeechEngine engine;
    test::FakeParakeetModelCache cache;
    test::FakeSpeechSettings settings;
    InMemoryDefaultsDomain domain;
    std::shared_ptr<UserDefaults> defaults;
    test::FakeCloudProvider* cloud = nullptr;
    std::unique_ptr<ProviderManager> registry;
    std::unique_ptr<BenchmarkRunner> runner_;
};

}  // namespace

TEST(LiveSpeechBenchmark, ProvidersAreTheRegistrysTypesInOrderWithTheirReadiness)
{
    LiveSpeechBenchmarkRig rig;
    rig.cloud->statusValue = STTProviderStatus::ready();
    const QList<BenchmarkProvider> providers = LiveSpeechBenchmark::providers(*rig.registry);
    ASSERT_EQ(providers.size(), 2);
    EXPECT_EQ(providers[0].displayName, STTProvider::displayName(STTProviderType::sonvaleParakeet));
    EXPECT_TRUE(providers[0].isOnDevice);
    EXPECT_FALSE(providers[0].isReady);  // not prepared in this process
    EXPECT_EQ(providers[1].displayName, STTProvider::displayName(STTProviderType::groqCloud));
    EXPECT_FALSE(providers[1].isOnDevice);
    EXPECT_TRUE(providers[1].isReady);
    EXPECT_TRUE(providers[1].transcribe);
}

TEST(LiveSpeechBenchmark, ARunSendsTheRecordingToTheCloudOnlyWhenAskedAndKeepsWhatTheProviderSaid)
{
    LiveSpeechBenchmarkRig rig;
    const QByteArray audio(64000, '\0');
    // On-device providers only, and none is ready: nothing is sent anywhere.
    const auto onDevice = test::resultOnEventLoop(rig.runner().runBenchmark(audio, std::nullopt));
    ASSERT_TRUE(onDevice);
    ASSERT_FALSE(onDevice->ok());
    EXPECT_EQ(onDevice->error(), BenchmarkError::noProvidersAvailable);
    EXPECT_TRUE(rig.cloud->requestConfigs.isEmpty());

    STTTranscriptionResult said{QStringLiteral("hello world again")};
    said.providerInfo.model = QStringLiteral("whisper-large-v3-turbo");
    said.providerInfo.runtime = QStringLiteral("groq");
    rig.cloud->answers = {TranscriptionOutcome(said), TranscriptionOutcome(failure(SpeechError::network(QStringLiteral("offline"))))};
    const auto withCloud = test::resultOnEventLoop(rig.runner().runBenchmark(audio, QStringLiteral("hello world"),
                                                                              QStringLiteral("last.wav"), true));
    ASSERT_TRUE(withCloud && withCloud->ok());
    ASSERT_EQ(withCloud->value().results.size(), 1);
    const BenchmarkResult& result = withCloud->value().results.front();
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.provider, STTProvider::displayName(STTProviderType::groqCloud));
    EXPECT_EQ(result.model, QStringLiteral("whisper-large-v3-turbo"));
    EXPECT_EQ(result.wordCount, 3);
    EXPECT_EQ(rig.cloud->requestConfigs.size(), 1);

    // A provider error becomes a failed result with the error's description.
    const auto failed = test::resultOnEventLoop(rig.runner().runBenchmark(audio, std::nullopt, QStringLiteral("last.wav"), true));
    ASSERT_TRUE(failed && failed->ok());
    ASSERT_EQ(failed->value().results.size(), 1);
    EXPECT_FALSE(failed->value().results.front().success);
    EXPECT_EQ(failed->value().results.front().errorMessage, SpeechError::network(QStringLiteral("offline")).localizedDescription());
}

}  // namespace ploxen
