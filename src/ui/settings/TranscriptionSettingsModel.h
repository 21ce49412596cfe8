#pragma once

// The Transcription page of the settings modal: the cloud-processing choices, local privacy
// mode, the review-audio switch and the own-key route (provider presets, base address, model,
// key, connection test), over the settings store; the provider picker and the on-device model
// rows are models of their own, made with the page.

#include "platform/Clock.h"
#include "ui/settings/SettingsValues.h"

#include <QPointer>
#include <QVariantList>

#include <functional>

namespace ploxen {

class HttpClient;
class Scheduler;
class SecretKeyEditor;
class SettingsStore;

class TranscriptionSettingsModel final : public SettingsValues {
    Q_OBJECT
    Q_PROPERTY(QObject* picker READ picker CONSTANT)
    Q_PROPERTY(QObject* localModels READ localModels CONSTANT)
    Q_PROPERTY(QObject* apiKey READ apiKey CONSTANT)
    Q_PROPERTY(QVariantList engineOptions READ engineOptions CONSTANT)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions CONSTANT)
    Q_PROPERTY(QVariantList brainOptions READ brainOptions CONSTANT)
    Q_PROPERTY(QVariantList postProcessingOptions READ postProcessingOptions CONSTANT)
    Q_PROPERTY(QVariantList presetOptions READ presetOptions CONSTANT)
    // The clean-up choices: {value, title} per option of each.
    Q_PROPERTY(QVariantList polishLevelOptions READ polishLevelOptions CONSTANT)
    Q_PROPERTY(QVariantList contextPresetOptions READ contextPresetOptions CONSTANT)
    Q_PROPERTY(QVariantList appProfileOptions READ appProfileOptions CONSTANT)
    Q_PROPERTY(QVariantList outputModeOptions READ outputModeOptions CONSTANT)
    Q_PROPERTY(QString postProcessingSubtitle READ postProcessingSubtitle NOTIFY changed)
    Q_PROPERTY(QString presetTitle READ presetTitle NOTIFY changed)
    Q_PROPERTY(bool showingApiKey READ showingApiKey WRITE setShowingApiKey NOTIFY showingApiKeyChanged)
    Q_PROPERTY(QString baseURLError READ baseURLError NOTIFY baseURLErrorChanged)
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY connectionChanged)
    Q_PROPERTY(bool connectionOK READ connectionOK NOTIFY connectionChanged)
    Q_PROPERTY(bool testInFlight READ testInFlight NOTIFY connectionChanged)
    Q_PROPERTY(bool canTest READ canTest NOTIFY changed)

public:
    static constexpr Duration kConnectionTestTimeout = std::chrono::seconds(10);
    static inline const QString kConnectionOK = QStringLiteral("Connection OK");
    static inline const QString kConnectionFailed = QStringLiteral("Connection failed");

    struct Services {
        Scheduler& scheduler;
        HttpClient& http;
        // The main window's key-reveal flag.
        std::function<bool()> showingApiKey = [] { return false; };
        std::function<void(bool)> setShowingApiKey = [](bool) {};
        // The provider picker and the on-device model rows, owned by `parent`; none: not shown.
        std::function<QObject*(QObject* parent)> makePicker;
        std::function<QObject*(QObject* parent)> makeLocalModels;
    };

    TranscriptionSettingsModel(SettingsStore& store, Services services, QObject* parent = nullptr);
    // A key shown in clear is hidden again once its page goes.
    ~TranscriptionSettingsModel() override;

    QObject* picker() const { return picker_; }
    QObject* localModels() const { return localModels_; }
    QObject* apiKey() const;
    QVariantList engineOptions() const;
    QVariantList languageOptions() const;
    QVariantList brainOptions() const;
    QVariantList postProcessingOptions() const;
    QVariantList presetOptions() const;
    QVariantList polishLevelOptions() const;
    QVariantList contextPresetOptions() const;
    QVariantList appProfileOptions() const;
    QVariantList outputModeOptions() const;
    // A clean-up option's text: its raw value with the first letter and each letter after a hyphen
    // in capitals ("project-management" reads "Project-Management").
    static QString cleanUpTitle(const QString& raw);
    QString postProcessingSubtitle() const;
    QString presetTitle() const;
    bool showingApiKey() const { return s_.showingApiKey(); }
    void setShowingApiKey(bool showing);
    QString baseURLError() const { return baseURLError_; }
    QString connectionStatus() const { return connectionStatus_; }
    bool connectionOK() const { return connectionStatus_ == kConnectionOK; }
    bool testInFlight() const { return testInFlight_; }
    bool canTest() const;

    // A pick in the Provider menu: the preset's id, then its address and model when it has them.
    Q_INVOKABLE void choosePreset(const QString& id);
    // The base address field's commit: saved only as an https address.
    Q_INVOKABLE void commitBaseURL(const QString& text);
    // Asks the service for its model list with the key; the status says whether it answered.
    Q_INVOKABLE void testConnection();

Q_SIGNALS:
    void showingApiKeyChanged();
    void baseURLErrorChanged();
    void connectionChanged();

private:
    void runConnectionTest(QString key, QString base);
    void setConnection(const QString& status, bool inFlight);

    SettingsStore& store_;
    Services s_;
    QObject* picker_ = nullptr;
    QObject* localModels_ = nullptr;
    SecretKeyEditor* apiKey_ = nullptr;
    QString baseURLError_;
    QString connectionStatus_;
    bool testInFlight_ = false;
    std::vector<std::function<void()>> unobserve_;
};

}  // namespace ploxen
