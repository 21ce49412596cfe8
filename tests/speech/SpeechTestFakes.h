#pragma once

// Stand-ins the speech tests share: settings with plain fields, a model cache with chosen answers,
// a scripted cloud provider, and a WAV builder.

#include "platform/SharedCompletion.h"
#include "speech/CloudTranscriptionProvider.h"
#include "speech/ManagedCloudTranscription.h"
#include "speech/SonvaleModelCache.h"
#include "speech/SpeechSettings.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QtEndian>

#include <cmath>
#include <map>
#include <set>

namespace ploxen::test {

class FakeSpeechSettings final : public SpeechSettings {
public:
    QString languageValue = QStringLiteral("auto");
    bool privacy = false;
    STTProviderType selected = STTProviderType::sonvaleParakeet;
    bool temporaryFallback = false;
    bool liveStreaming = false;
    QStringList dictionary;
    bool ownKey = false;
    QString byokProviderValue = QStringLiteral("groq");
    QString byokBaseURLValue = QStringLiteral("https://api.groq.com/openai/v1");
    QString byokModel = QStringLiteral("whisper-large-v3-turbo");
    QString byokKey;
    QString groqKey;
    QString openaiKey;
    ManagedTranscriptionEngine engine = ManagedTranscriptionEngine::groq;
    bool wakeWord = true;
    bool workTimer = true;
    int hydrations = 0;
    // Keys that wait in a locked keyring, and what the user answers its window with: `open` gives
    // each its value in `unlockedKeys`.
    std::set<SavedKey> waitingKeys;
    UserOpening keyringAnswer = UserOpening::open;
    std::map<SavedKey, QString> unlockedKeys;
    int keyringOpenings = 0;

    QString language() const override { return languageValue; }
    bool localPrivacyModeEnabled() const override { return privacy; }
    STTProviderType selectedProvider() const override { return selected; }
    bool temporaryCloudTranscriptionFallback() const override { return temporaryFallback; }
    void resolveTemporaryCloudTranscriptionFallbackToLocal() override
    {
        temporaryFallback = false;
        selected = STTProviderType::sonvaleParakeet;
    }
    bool liveStreamingEnabled() const override { return liveStreaming; }
    QStringList effectivePersonalDictionary(const std::optional<DictationVocabularyResolutionContext>&) const override
    {
        return dictionary;
    }
    bool useOwnApiKey() const override { return ownKey; }
    void hydrateApiKeysFromKeychainIfNeeded(bool) override { ++hydrations; }
    QString byokProvider() const override { return byokProviderValue; }
    QString byokPreset() const override { return QStringLiteral("groq"); }
    QString byokBaseURL() const override { return byokBaseURLValue; }
    QString byokTranscriptionModel() const override { return byokModel; }
    QString byokApiKey() const override { return byokKey; }
    QString groqApiKey() const override { return groqKey; }
    QString openaiApiKey() const override { return openaiKey; }
    bool keyWaitsForKeyring(SavedKey key) const override { return waitingKeys.count(key) > 0; }
    QCoro::Task<UserOpening> openWaitingKeys() override
    {
        if (waitingKeys.empty())
            co_return UserOpening::open;
        ++keyringOpenings;
        if (keyringAnswer == UserOpening::open) {
            for (const auto& [key, value] : unlockedKeys)
                (key == SavedKey::byok ? byokKey : key == SavedKey::openai ? openaiKey : groqKey) = value;
            waitingKeys.clear();
        }
        co_return keyringAnswer;
    }
    ManagedTranscriptionEngine managedTranscriptionEngine() const override { return engine; }
    bool wakeWordEnabled() const override { return wakeWord; }
    bool enableWorkTimer() const override { return workTimer; }
};

// Model files "present" or not by a flag; the download answers as scripted.
class FakeParakeetModelCache final : public SonvaleModelCache {
public:
    explicit FakeParakeetModelCache(QString folder)
        : SonvaleModelCache(Options{folder, QUrl(QStringLiteral("https://hub.invalid"))}, network_)
        , folder_(std::move(folder))
    {
    }

    bool ready = true;
    bool vocabularyReady = false;
    std::optional<SpeechError> downloadFailure;
    QList<std::pair<double, QString>> downloadReports;
    int downloads = 0;
    // While set, a download waits until the test completes `release`.
    bool holdDownload = false;
    SharedCompletion<bool> release;

    QString parakeetDirectory(ParakeetVersion) const override { return folder_; }
    bool isParakeetReady() const override { return ready; }
    QString vocabularyBoostDirectory() const override { return folder_; }
    bool isVocabularyBoostReady(const std::optional<QString>&) const override { return vocabularyReady; }
    QCoro::Task<Result<ParakeetInstallResult, SpeechError>> ensureParakeetDownloaded(Progress progress) override
    {
        ++downloads;
        if (holdDownload) {
            SharedCompletion<bool> gate = release;
            co_await gate.wait();
        }
        for (const auto& [fraction, message] : downloadReports)
            if (progress)
                progress(fraction, message);
        if (downloadFailure)
            co_return Result<ParakeetInstallResult, SpeechError>(failure(*downloadFailure));
        ready = true;
        co_return ParakeetInstallResult{folder_, {}};
    }

private:
    QNetworkAccessManager network_;
    QString folder_;
};

class FakeCloudProvider final : public CloudTranscriptionProvider {
public:
    STTProviderStatus statusValue = STTProviderStatus::ready();
    STTProviderConfig configValue;
    QList<TranscriptionOutcome> answers;  // in order; the last repeats
    QList<STTProviderConfig> requestConfigs;
    std::optional<QString> partialText;  // reported once before each answer
    bool signalsManaged = false;
    int initializations = 0;

    QString id() const override { return QStringLiteral("groq-cloud"); }
    QString displayName() const override { return QStringLiteral("Cloud"); }
    QString description() const override { return {}; }
    STTProviderStatus status() const override { return statusValue; }
    bool isLocal() const override { return false; }
    QStringList supportedLanguages() const override { return {}; }
    STTProviderConfig config() const override { return configValue; }
    void setConfig(const STTProviderConfig& config) override { configValue = config; }
    QCoro::Task<SpeechOutcome> initialize() override
    {
        ++initializations;
        co_return SpeechOutcome();
    }
    void unload() override {}
    QCoro::Task<TranscriptionOutcome> transcribe(QByteArray audio, TranscriptionProgress progress, CancellationToken token) override
    {
        return transcribe(std::move(audio), configValue, std::move(progress), {}, std::move(token));
    }
    QCoro::Task<TranscriptionOutcome> transcribe(QByteArray, STTProviderConfig requestConfig, TranscriptionProgress progress,
                                                 std::function<void()> managedRequestStarted, CancellationToken) override
    {
        requestConfigs.append(requestConfig);
        if (partialText && progress)
            progress(*partialText, 0.5f);
        if (signalsManaged && managedRequestStarted)
            managedRequestStarted();
        const int index = std::min(int(requestConfigs.size()) - 1, int(answers.size()) - 1);
        if (index < 0)
            co_return TranscriptionOutcome(STTTranscriptionResult{QStringLiteral("cloud text")});
        co_return TranscriptionOutcome(answers.at(index));
    }
    bool needsDownload() const override { return false; }
    QCoro::Task<SpeechOutcome> downloadModel(std::function<void(double)>) override { co_return SpeechOutcome(); }
};

class FakeManagedCloudTranscription final : public ManagedCloudTranscription {
public:
    bool signedIn = false;
    bool credentials = false;
    bool issueSucceeds = true;
    int issues = 0;
    int transcriptions = 0;
    // While set, an access-token request waits until the test completes `release`.
    bool holdToken = false;
    SharedCompletion<bool> release;
    ProxyTranscriptionResult reply;

    bool hasManagedProxyCredentials() override { return credentials; }
    bool isSignedIn() override { return signedIn; }
    QCoro::Task<std::optional<QString>> ensureAccessToken() override
    {
        if (holdToken) {
            SharedCompletion<bool> gate = release;
            co_await gate.wait();
        }
        co_return signedIn ? std::optional<QString>(QStringLiteral("access")) : std::nullopt;
    }
    QCoro::Task<Result<void, SpeechError>> issueDeviceToken(QString) override
    {
        ++issues;
        if (issueSucceeds)
            credentials = true;
        co_return issueSucceeds ? Result<void, SpeechError>() : Result<void, SpeechError>(failure(SpeechError::other(QStringLiteral("ProxyError"), QStringLiteral("no"))));
    }
    QCoro::Task<Result<ProxyTranscriptionResult, SpeechError>> transcribe(QByteArray, ManagedTranscriptionEngine, ManagedTranscriptionEngine,
                                                                         QString, QString, QStringList) override
    {
        ++transcriptions;
        co_return ProxyTranscriptionResult(reply);
    }
};

// The result of a task that finishes without waiting for anything outside the process.
template <typename T>
T finishOnNow(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto collector = [](QCoro::Task<T> inner, std::optional<T>* slot) -> QCoro::Task<void> {
        slot->emplace(co_await std::move(inner));
    }(std::move(task), &out);
    processEvents();
    EXPECT_TRUE(out.has_value()) << "the task did not finish";
    return std::move(out).value();
}

inline void finishOnNow(QCoro::Task<void> task)
{
    bool done = false;
    auto collector = [](QCoro::Task<void> inner, bool* finished) -> QCoro::Task<void> {
        co_await std::move(inner);
        *finished = true;
    }(std::move(task), &done);
    processEvents();
    EXPECT_TRUE(done) << "the task did not finish";
}

// A 16 kHz mono 16-bit WAV image of `seconds` of a quiet tone.
inline QByteArray speechTestWav(double seconds)
{
    const int samples = int(seconds * 16000);
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(static_cast<qint16>(3000 * std::sin(i * 0.07)), data.data() + 2 * i);
    QByteArray wav("RIFF");
    auto le32 = [](QByteArray& out, quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    auto le16 = [](QByteArray& out, quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    le32(wav, 36 + data.size());
    wav.append("WAVEfmt ");
    le32(wav, 16);
    le16(wav, 1);
    le16(wav, 1);
    le32(wav, 16000);
    le32(wav, 32000);
    le16(wav, 2);
    le16(wav, 16);
    wav.append("data");
    le32(wav, data.size());
    return wav + data;
}

}  // namespace ploxen::test
