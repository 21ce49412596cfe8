#pragma once

// The Transcription tab of the "More settings" pages: the speech-provider picker, the meeting
// readiness warning, the managed cloud engine, the language, the on-device options with the
// model's status (preparation starts when the page appears and the on-device recognizer is in
// force but not usable), local privacy mode, the cloud (Groq) key and the own-key block; below,
// the language card, the benchmark card and the local language model card. Every
// control writes the store; the keys go to the secret store through SecretKeyEditor.

#include "records/STTProviderType.h"
#include "speech/GroqCloudProvider.h"
#include "speech/STTProviderStatus.h"
#include "ui/settings/SettingsValues.h"

#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class Scheduler;
class SecretKeyEditor;
class SettingsStore;
class SpeechSettings;

namespace TranscriptionContentRules {

// The coarse status of the provider in force: "loading", "error", "ready" or "not_loaded", and
// what becomes of the error text: set to `error`, cleared, or kept (a model that is still not
// installed keeps the text of a failed preparation).
struct ModelStatus {
    QString status;
    enum class ErrorUpdate { set, clear, keep } errorUpdate = ErrorUpdate::clear;
    QString error;
    bool operator==(const ModelStatus&) const = default;
};
ModelStatus modelStatusFor(const STTProviderStatus& status);

// Whether the page prepares the model when it appears.
bool needsPreparation(bool useOnDevice, STTProviderType effectiveType, const STTProviderStatus& status);

// The status block's first line: {kind ("loading", "ready", "error", "idle"), text}.
struct StatusLine {
    QString kind;
    QString text;
    bool operator==(const StatusLine&) const = default;
};
StatusLine statusLine(bool isModelLoading, const QString& modelStatus, const std::optional<QString>& modelError);

// Whether a meeting can be transcribed now, as the page's warning row shows it: the Meetings page's
// own readiness (a key the meeting's route sends, or an account signed in), with the fix ("login",
// "addKey" or "retry") and its texts.
struct MeetingReadiness {
    bool canStartRecording = true;
    QString title;
    QString body;
    QString icon;
    QString actionTitle;
    QString action;  // "none", "login", "addKey", "retry"
    bool operator==(const MeetingReadiness&) const = default;
};
MeetingReadiness meetingReadiness(const MeetingTranscriptionReadiness& readiness);

}  // namespace TranscriptionContentRules

class TranscriptionContentModel final : public SettingsValues {
    Q_OBJECT
    Q_PROPERTY(QObject* picker READ picker CONSTANT)
    // The benchmark card's model; none: the card is not shown.
    Q_PROPERTY(QObject* benchmark READ benchmark CONSTANT)
    // The local language model card's rows; none: the card is not shown.
    Q_PROPERTY(QObject* localModels READ localModels CONSTANT)
    Q_PROPERTY(QObject* groqKey READ groqKey CONSTANT)
    Q_PROPERTY(QObject* openaiKey READ openaiKey CONSTANT)
    Q_PROPERTY(QVariantList engineOptions READ engineOptions CONSTANT)
    Q_PROPERTY(QVariantList rowLanguageOptions READ rowLanguageOptions CONSTANT)
    Q_PROPERTY(QVariantList cardLanguageOptions READ cardLanguageOptions CONSTANT)
    Q_PROPERTY(QVariantList byokProviderOptions READ byokProviderOptions CONSTANT)
    Q_PROPERTY(QVariantList brainOptions READ brainOptions CONSTANT)
    Q_PROPERTY(bool showsCloudEngine READ showsCloudEngine NOTIFY changed)
    Q_PROPERTY(bool showsRowLanguage READ showsRowLanguage NOTIFY changed)
    Q_PROPERTY(bool showsOnDeviceRows READ showsOnDeviceRows NOTIFY changed)
    Q_PROPERTY(QVariantMap meetingReadiness READ meetingReadinessMap NOTIFY changed)
    Q_PROPERTY(QString rowLanguageText READ rowLanguageText NOTIFY changed)
    Q_PROPERTY(QString cardLanguageText READ cardLanguageText NOTIFY changed)
    Q_PROPERTY(bool showingApiKey READ showingApiKey WRITE setShowingApiKey NOTIFY showingApiKeyChanged)
    Q_PROPERTY(bool groqKeyConfigured READ groqKeyConfigured NOTIFY changed)
    Q_PROPERTY(bool openaiKeyConfigured READ openaiKeyConfigured NOTIFY changed)
    Q_PROPERTY(QString brainHint READ brainHint NOTIFY changed)
    Q_PROPERTY(bool isModelLoading READ isModelLoading NOTIFY modelChanged)
    Q_PROPERTY(QString modelStatus READ modelStatus NOTIFY modelChanged)
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY modelChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY modelChanged)
    Q_PROPERTY(QString loadedText READ loadedText NOTIFY modelChanged)

public:
    struct Effective {
        STTProviderType type = STTProviderType::sonvaleParakeet;
        STTProviderStatus status = STTProviderStatus::notInstalled();
    };

    struct Services {
        Scheduler& scheduler;
        // The main window's key-reveal flag.
        std::function<bool()> showingApiKey = [] { return false; };
        std::function<void(bool)> setShowingApiKey = [](bool) {};
        // The provider picker, owned by `parent`; none: not shown.
        std::function<QObject*(QObject* parent)> makePicker;
        // The benchmark card, owned by `parent`; none: not shown.
        std::function<QObject*(QObject* parent)> makeBenchmark;
        // The local language model rows, owned by `parent`; none: not shown.
        std::function<QObject*(QObject* parent)> makeLocalModels;
        // The provider a dictation would use now and its status.
        std::function<Effective()> effective = [] { return Effective{}; };
        // Prepares the provider in force; `done` gets the error text, none on success.
        std::function<void(std::function<void(std::optional<QString>)> done)> prepareEffective;
        std::function<bool()> isSignedIn = [] { return false; };
        // The readiness row's actions.
        std::function<void()> showSignIn = [] {};
        std::function<void()> showTranscriptionSettings = [] {};
    };

    TranscriptionContentModel(SettingsStore& store, Services services, QObject* parent = nullptr);
    // A key shown in clear is hidden again once its page goes.
    ~TranscriptionContentModel() override;

    QObject* picker() const { return picker_; }
    QObject* benchmark() const { return benchmark_; }
    QObject* localModels() const { return localModels_; }
    QObject* groqKey() const;
    QObject* openaiKey() const;
    QVariantList engineOptions() const;
    QVariantList rowLanguageOptions() const;
    QVariantList cardLanguageOptions() const;
    QVariantList byokProviderOptions() const;
    QVariantList brainOptions() const;
    bool showsCloudEngine() const;
    bool showsRowLanguage() const;
    bool showsOnDeviceRows() const;
    TranscriptionContentRules::MeetingReadiness meetingReadiness() const;
    QVariantMap meetingReadinessMap() const;
    QString rowLanguageText() const;
    QString cardLanguageText() const;
    bool showingApiKey() const { return s_.showingApiKey(); }
    void setShowingApiKey(bool showing);
    bool groqKeyConfigured() const;
    bool openaiKeyConfigured() const;
    QString brainHint() const;

    bool isModelLoading() const { return isModelLoading_; }
    QString modelStatus() const { return modelStatus_; }
    std::optional<QString> modelError() const { return modelError_; }
    QString statusKind() const;
    QString statusText() const;
    QString loadedText() const;

    // The page appeared: the model's status is read, and a preparation starts when needed.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void meetingReadinessAction();
    // The registry published a status: the rows follow (the model status waits for the next
    // appearance or the end of a preparation).
    Q_INVOKABLE void providersChanged();

Q_SIGNALS:
    void showingApiKeyChanged();
    void modelChanged();

private:
    void updateModelStatus();
    void loadModelIfNeeded();

    SettingsStore& store_;
    Services s_;
    // The settings as the meeting's transcription reads them: the warning row asks the same rule.
    std::unique_ptr<SpeechSettings> speech_;
    QObject* picker_ = nullptr;
    QObject* benchmark_ = nullptr;
    QObject* localModels_ = nullptr;
    SecretKeyEditor* groqKey_ = nullptr;
    SecretKeyEditor* openaiKey_ = nullptr;
    bool isModelLoading_ = false;
    QString modelStatus_;
    std::optional<QString> modelError_;
};

}  // namespace ploxen
