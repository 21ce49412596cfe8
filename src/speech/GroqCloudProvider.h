#pragma once

// The cloud recognizer: the user's own key sent to the endpoint that key belongs to (the own-key
// base address, or Groq's transcription endpoint for a Groq key), or the managed backend for a
// signed-in user, whose missing device credentials it issues itself (once, shared by concurrent
// callers). Main thread.

#include "speech/CloudTranscriptionProvider.h"
#include "speech/ManagedCloudTranscription.h"
#include "speech/SpeechSettings.h"

#include <QSslConfiguration>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ploxen {

// Where a direct request goes and with which key.
struct CloudDirectRoute {
    QUrl endpoint;
    QString apiKey;  // trimmed
    // The key sits unread in a keyring only the user can open: `apiKey` is empty until a request
    // opens it.
    bool keyWaitsForKeyring = false;
    bool operator==(const CloudDirectRoute&) const = default;
};

// Whether the cloud can transcribe a meeting, and by which route, with what a screen shows for
// it: a title, a body, a symbol name and one primary action with its button label.
struct MeetingTranscriptionReadiness {
    enum class Kind { ready, providerUnavailable, signedOut, missingApiKey };
    enum class Route { managedCloud, directKey };
    enum class Action { none, login, addKey, retry };
    Kind kind = Kind::signedOut;
    std::optional<Route> route;  // set for `ready`
    QString message;             // carried by `providerUnavailable`, as given
    bool operator==(const MeetingTranscriptionReadiness&) const = default;

    static MeetingTranscriptionReadiness ready(Route route) { return {Kind::ready, route, {}}; }
    static MeetingTranscriptionReadiness providerUnavailable(QString message) { return {Kind::providerUnavailable, std::nullopt, std::move(message)}; }

    // A saved key the meeting route would really send: the Groq key, and the own key (or the
    // OpenAI key when the own-key provider is "openai") only while the user chose an own key,
    // as the cloud recognizer's direct route does. Blank keys do not count.
    static bool hasUsableDirectKey(const SpeechSettings& settings);
    // From the stored settings and the sign-in state, without any network call.
    static MeetingTranscriptionReadiness currentSnapshot(const SpeechSettings& settings, bool signedIn);
    // A provider error that is not blank wins; then a direct key, then sign-in, then the own-key
    // choice.
    static MeetingTranscriptionReadiness resolve(bool signedIn, bool hasDirectKey, bool usesOwnKey,
                                                 const std::optional<QString>& providerError);

    bool canStartRecording() const { return kind == Kind::ready; }
    Action primaryAction() const;
    QString title() const;
    QString body() const;
    QString primaryActionTitle() const;
    // A symbol id ("mic.fill", ...) the views map to an icon.
    QString iconSystemName() const;
};

class GroqCloudProvider final : public CloudTranscriptionProvider {
public:
    // What a request tells when its key stays in the keyring.
    static const QString& kKeyringLeftLockedMessage;
    static const QString& kKeyringStillWaitingMessage;

    struct Dependencies {
        SpeechSettings* settings = nullptr;
        ManagedCloudTranscription* managed = nullptr;
        QNetworkAccessManager* network = nullptr;
        // Groq's API host; the path "/openai/v1/audio/transcriptions" is appended.
        QUrl groqHost = QUrl(QStringLiteral("https://api.groq.com"));
        std::optional<QSslConfiguration> sslConfiguration;  // tests trust their loopback server
        std::chrono::milliseconds requestTimeout{60000};
    };

    explicit GroqCloudProvider(Dependencies dependencies);
    ~GroqCloudProvider() override;

    QString id() const override { return QStringLiteral("groq-cloud"); }
    QString displayName() const override { return QStringLiteral("Cloud"); }
    QString description() const override { return QStringLiteral("Transcription with the selected cloud engine"); }
    STTProviderStatus status() const override { return status_; }
    bool isLocal() const override { return false; }
    QStringList supportedLanguages() const override;
    STTProviderConfig config() const override { return config_; }
    void setConfig(const STTProviderConfig& config) override { config_ = config; }

    QCoro::Task<SpeechOutcome> initialize() override;
    void unload() override {}
    QCoro::Task<TranscriptionOutcome> transcribe(QByteArray audioData, TranscriptionProgress progress, CancellationToken token) override;
    QCoro::Task<TranscriptionOutcome> transcribe(QByteArray audioData, STTProviderConfig requestConfig, TranscriptionProgress progress,
                                                 std::function<void()> managedRequestStarted, CancellationToken token) override;
    // Makes sure a meeting can be transcribed. The meeting's language is not stored: the meeting
    // passes it with each chunk, so later dictations keep their own language.
    QCoro::Task<MeetingTranscriptionReadiness> prepareForMeetingTranscription(QString language);
    bool needsDownload() const override { return false; }
    QCoro::Task<SpeechOutcome> downloadModel(std::function<void(double)>) override { co_return SpeechOutcome(); }

    // The direct route for the saved keys: each key goes only to its own service. None when no
    // key is saved; an error when the own key's base address is not an https address. A key that
    // waits in the locked keyring counts as saved: its route says so, and reads nothing.
    Result<std::optional<CloudDirectRoute>, SpeechError> directRoute(bool forceHydrate) const;
    // Managed credentials present after at most one issue, shared by concurrent callers.
    QCoro::Task<bool> ensureManagedCloudReady();

    // The multipart body of a direct request, in the wire's part order.
    static QByteArray multipartBody(const QByteArray& boundary, const QByteArray& audioData, const QString& model,
                                    const STTProviderConfig& config);

private:
    void updateStatus();
    bool hasKey() const;
    bool useProxy() const;
    QString model() const;
    QCoro::Task<TranscriptionOutcome> directRequest(QByteArray audioData, STTProviderConfig config, CloudDirectRoute route,
                                                    CancellationToken token);
    QCoro::Task<TranscriptionOutcome> managedRequest(QByteArray audioData, STTProviderConfig config, ManagedTranscriptionEngine engine,
                                                     qint64 startedAtMs, CancellationToken token);

    Dependencies deps_;
    STTProviderConfig config_;
    STTProviderStatus status_ = STTProviderStatus::notInstalled();
    std::optional<CloudDirectRoute> route_;
    QString routeError_;
    std::shared_ptr<struct GroqSelfHeal> selfHeal_;
};

}  // namespace ploxen
