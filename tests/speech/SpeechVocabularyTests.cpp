#include "records/STTProviderType.h"
#include "speech/STTProviderStatus.h"
#include "speech/STTTranscriptionResult.h"
#include "speech/SonvaleMetrics.h"
#include "speech/SonvaleRecognitionModes.h"
#include "speech/TranscriptionSnapshots.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(SpeechVocabularyTests, StatusTextsAndPredicates)
{
    struct Case {
        STTProviderStatus status;
        QString text;
        bool usable;
        bool preparing;
    };
    const QList<Case> cases{
        {STTProviderStatus::downloading(0.427), QStringLiteral("Downloading 42%"), false, true},
        {STTProviderStatus::downloading(0.999), QStringLiteral("Downloading 99%"), false, true},
        {STTProviderStatus::downloading(1.0), QStringLiteral("Downloading 100%"), false, true},
        {STTProviderStatus::unavailable(QString()), QStringLiteral("Unavailable: "), false, false},
        {STTProviderStatus::error(QStringLiteral("x")), QStringLiteral("Error: x"), false, false},
        {STTProviderStatus::cached(), QStringLiteral("Cached"), false, true},
        {STTProviderStatus::notInstalled(), QStringLiteral("Not installed"), false, false},
        {STTProviderStatus::ready(), QStringLiteral("Ready"), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status.displayText(), c.text);
        EXPECT_EQ(c.status.isUsable(), c.usable) << c.text.toStdString();
        EXPECT_EQ(c.status.isPreparing(), c.preparing) << c.text.toStdString();
    }
    EXPECT_EQ(STTProvider::persistedProviderType(QStringLiteral(" WhisperKit-CoreML \n")), STTProviderType::sonvaleParakeet);
    EXPECT_FALSE(STTProvider::persistedProviderType(QStringLiteral("groq")));
    EXPECT_EQ(ManagedTranscription::resolve(QStringLiteral("OpenAI")), ManagedTranscriptionEngine::groq);
    EXPECT_EQ(ManagedTranscription::alternate(ManagedTranscription::alternate(ManagedTranscriptionEngine::groq)), ManagedTranscriptionEngine::groq);
    EXPECT_EQ(ManagedTranscription::defaultModel(ManagedTranscriptionEngine::openai), QStringLiteral("gpt-transcribe"));
}

TEST(SpeechVocabularyTests, JsonFormsOfTimingsDiagnosticsAndMetrics)
{
    EXPECT_EQ(QJsonDocument(TranscriptionLatencyDiagnostics::local().toJson()).toJson(QJsonDocument::Compact), QByteArray(R"({"route":"local"})"));
    EXPECT_EQ(TranscriptionLatencyDiagnostics::fromJson(QJsonObject{{QStringLiteral("route"), QStringLiteral("local")},
                                                                    {QStringLiteral("proxyRttMs"), QJsonValue::Null}}),
              TranscriptionLatencyDiagnostics::local());
    EXPECT_FALSE(TranscriptionLatencyDiagnostics::fromJson(QJsonObject{{QStringLiteral("proxyRttMs"), 3}}));
    EXPECT_FALSE(TranscriptionWordTiming::fromJson(QJsonObject{{QStringLiteral("word"), QStringLiteral("a")},
                                                               {QStringLiteral("startTime"), 0},
                                                               {QStringLiteral("endTime"), 1}}));
    const auto timing = TranscriptionWordTiming::fromJson(QJsonObject{{QStringLiteral("word"), QStringLiteral("a")},
                                                                      {QStringLiteral("startTime"), 0},
                                                                      {QStringLiteral("endTime"), 1},
                                                                      {QStringLiteral("isEstimated"), false}});
    ASSERT_TRUE(timing);
    EXPECT_FALSE(timing->confidence);

    SonvaleASRMetrics metrics;
    metrics.requestID = QUuid::createUuid();
    metrics.windowInferenceStatus = QStringLiteral("failed_before_provider_ready");
    EXPECT_EQ(metrics.toJson().size(), 15);
    EXPECT_EQ(SonvaleASRMetrics::fromJson(metrics.toJson()), metrics);
    metrics.cycleID = QUuid::createUuid();
    metrics.streamConfig = SonvaleStreamConfigMetrics::current();
    metrics.decodeMs = 12;
    metrics.audioDurationSeconds = 2.0;
    metrics.realTimeFactor = SonvaleASRMetrics::realTimeFactorFor(500, 2.0);
    EXPECT_EQ(metrics.realTimeFactor, std::optional(0.25));
    EXPECT_EQ(SonvaleASRMetrics::fromJson(metrics.toJson()), metrics);
    EXPECT_FALSE(SonvaleASRMetrics::realTimeFactorFor(500, 0.0));
    QJsonObject config = SonvaleStreamConfigMetrics::current().toJson();
    config.remove(QStringLiteral("confirmationThreshold"));
    EXPECT_FALSE(SonvaleStreamConfigMetrics::fromJson(config));
}

TEST(SpeechVocabularyTests, FastLaneModesAndSetupStages)
{
    using namespace LocalDictationFastLanePolicy;
    const auto replay = SonvaleASRMode::streamingReplay;
    EXPECT_EQ(finalMode(replay, SonvaleRequestPurpose::final, 15.0, true), SonvaleASRMode::batchWarm);
    EXPECT_EQ(finalMode(replay, SonvaleRequestPurpose::final, 15.01, true), replay);
    EXPECT_EQ(finalMode(replay, SonvaleRequestPurpose::final, 0.0, true), replay);
    EXPECT_EQ(finalMode(replay, SonvaleRequestPurpose::final, std::nullopt, true), replay);
    EXPECT_EQ(finalMode(replay, SonvaleRequestPurpose::livePreview, 3.0, true), replay);
    EXPECT_EQ(finalMode(SonvaleASRMode::continuousCycle, SonvaleRequestPurpose::final, 3.0, true), SonvaleASRMode::continuousCycle);
    EXPECT_EQ(resolvedAudioDurationSeconds(0.0, 3.2), std::optional(3.2));
    EXPECT_EQ(resolvedAudioDurationSeconds(2.0, 3.2), std::optional(2.0));
    EXPECT_FALSE(resolvedAudioDurationSeconds(std::nullopt, -1.0));
    EXPECT_EQ(longCleanupWarmupDelay(true, 10), 15.5);
    EXPECT_EQ(longCleanupWarmupDelay(true, 20), 20);
    EXPECT_EQ(longCleanupWarmupDelay(false, 10), 10);
    EXPECT_EQ(livePreviewDelay(false), 0);
    EXPECT_EQ(livePreviewDelay(true), 15.5);
    EXPECT_EQ(sonvaleASRModeFromString(QStringLiteral("batch_warm")), SonvaleASRMode::batchWarm);
    EXPECT_FALSE(sonvaleASRModeFromString(QStringLiteral("BATCH_WARM")));

    using Stage = LocalTranscriptionInstallStage::Stage;
    using LocalTranscriptionInstallStage::parse;
    EXPECT_EQ(parse(QStringLiteral("verifying_assets:Checking files"), std::nullopt), std::make_pair(Stage::verifyingAssets, QStringLiteral("Checking files")));
    EXPECT_EQ(parse(QStringLiteral("verifying_assets:   "), std::nullopt), std::make_pair(Stage::verifyingAssets, QStringLiteral("Verifying downloaded files.")));
    EXPECT_EQ(parse(QStringLiteral("ready"), 0.1), std::make_pair(Stage::ready, QStringLiteral("Local transcription is ready.")));
    EXPECT_EQ(parse(QStringLiteral(" ready:x"), 0.95), std::make_pair(Stage::initializingRuntime, QStringLiteral("Initializing local runtime.")));
    EXPECT_EQ(parse(QStringLiteral("READY:x"), 0.5), std::make_pair(Stage::downloadingAssets, QStringLiteral("READY:x")));
    EXPECT_EQ(parse(QString(), std::nullopt), std::make_pair(Stage::downloadingAssets, QStringLiteral("Downloading model assets.")));
    EXPECT_EQ(parse(QStringLiteral("initializing_runtime:Loading"), 1.4), std::make_pair(Stage::initializingRuntime, QStringLiteral("Loading")));

    LocalTranscriptionSetupSnapshot failed{LocalTranscriptionSetupState::failed(QString()), true, false};
    EXPECT_EQ(failed.subtitle(), QStringLiteral("Retry local setup to continue using local transcription."));
    EXPECT_EQ(failed.installStage(), Stage::initializingRuntime);
    failed.cachePresent = false;
    EXPECT_EQ(failed.installStage(), Stage::downloadingAssets);
    LocalTranscriptionSetupSnapshot downloading{LocalTranscriptionSetupState::downloadingAssets(0.5)};
    EXPECT_EQ(downloading.subtitle(), QStringLiteral("Downloading what you need (50%)."));
    EXPECT_TRUE(downloading.showsDeterminateProgress());
    downloading.state = LocalTranscriptionSetupState::downloadingAssets(std::nullopt);
    EXPECT_EQ(downloading.subtitle(), QStringLiteral("Downloading what you need."));
    EXPECT_FALSE(downloading.showsDeterminateProgress());
    EffectiveSTTProviderSnapshot pill;
    pill.status = STTProviderStatus::error(QString());
    EXPECT_EQ(pill.loadingPillText(), QStringLiteral("Try again in a moment"));
}

}  // namespace
}  // namespace ploxen
