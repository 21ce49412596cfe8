#include "speech/LiveSpeechSettingsTargets.h"

#include "records/WakeWordConfig.h"
#include "speech/TranscriptionManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

struct LiveSpeechTargetsWakeRecorder final : WakeWordSettingsTarget {
    QList<WakeWordConfig> configs;
    void updateConfiguration(const WakeWordConfig& config) override { configs.append(config); }
};

TEST(LiveSpeechSettingsTargetsTests, TheStoresHandlesReachTheTranscriptionManagerAndTheListenerOnceTheyExist)
{
    // Before anything is registered the handles are harmless.
    LiveSpeechSettingsTargets::transcription().setLanguage(QStringLiteral("fr"));
    LiveSpeechSettingsTargets::wakeWord().updateConfiguration(WakeWordConfig{});

    TranscriptionManager manager(TranscriptionManager::Operations{});
    LiveSpeechTargetsWakeRecorder listener;
    LiveSpeechSettingsTargets::registerTranscriptionManager(&manager);
    LiveSpeechSettingsTargets::registerWakeWordListener(&listener);
    LiveSpeechSettingsTargets::transcription().setLanguage(QStringLiteral("de"));
    LiveSpeechSettingsTargets::transcription().setUseCloud(true);
    LiveSpeechSettingsTargets::transcription().setUseOnDevice(false);
    LiveSpeechSettingsTargets::transcription().setGroqApiKey(QStringLiteral("gsk_test"));
    EXPECT_EQ(manager.language, QStringLiteral("de"));
    EXPECT_TRUE(manager.useCloud);
    EXPECT_FALSE(manager.useOnDevice);
    EXPECT_EQ(manager.groqApiKey, std::optional<QString>(QStringLiteral("gsk_test")));
    LiveSpeechSettingsTargets::transcription().setGroqApiKey(QString());
    EXPECT_FALSE(manager.groqApiKey.has_value());

    WakeWordConfig config;
    config.enabled = true;
    config.phrases = {QStringLiteral("computer")};
    LiveSpeechSettingsTargets::wakeWord().updateConfiguration(config);
    ASSERT_EQ(listener.configs.size(), 1);
    EXPECT_EQ(listener.configs.first(), config);

    test::LogCapture logs;
    LiveSpeechSettingsTargets::speechCaches().clearTranscriptionCache();
    EXPECT_TRUE(logs.contains(QStringLiteral("[TranscriptionManager] Cleared URL cache")));

    LiveSpeechSettingsTargets::registerTranscriptionManager(nullptr);
    LiveSpeechSettingsTargets::registerWakeWordListener(nullptr);
    LiveSpeechSettingsTargets::transcription().setLanguage(QStringLiteral("it"));
    EXPECT_EQ(manager.language, QStringLiteral("de"));
    EXPECT_EQ(listener.configs.size(), 1);
}

}  // namespace
}  // namespace ploxen
