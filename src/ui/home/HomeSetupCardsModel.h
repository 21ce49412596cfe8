#pragma once

// The overview column's setup cards, for SetupCards.qml, each shown only while something needs the
// user: nobody signed in (dictation records only for a signed-in account), local transcription still being prepared while the cloud stands in for it (with a retry
// after a failure), the chosen local AI model not ready (retry, its settings, hide until its state
// changes), and text injection without the desktop's accessibility trust (with a help popover).
// Made on every visit of the home page; the visit resumes the local setup the cloud stands in for
// and retires the local AI hint for good once the model is ready. Main thread only.

#include "platform/NotificationCenter.h"
#include "records/LocalLLMModel.h"
#include "records/LocalLLMStatus.h"
#include "speech/TranscriptionSnapshots.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace ploxen {

class SettingsStore;

class HomeSetupCardsModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showsSignInCard READ showsSignInCard NOTIFY changed)
    // chip, title, text, showsButton
    Q_PROPERTY(QVariantMap signInCard READ signInCard NOTIFY changed)
    Q_PROPERTY(bool showsTranscriptionCard READ showsTranscriptionCard NOTIFY changed)
    // symbol, tint, chip, title, footer, lower, subtitle, progress, progressLine
    Q_PROPERTY(QVariantMap transcriptionCard READ transcriptionCard NOTIFY changed)
    Q_PROPERTY(bool showsLocalAICard READ showsLocalAICard NOTIFY changed)
    // tint, chip, symbol, title, subtitle, showsProgress, progress, progressLine, showsRetry
    Q_PROPERTY(QVariantMap localAICard READ localAICard NOTIFY changed)
    Q_PROPERTY(bool showsInjectionCard READ showsInjectionCard NOTIFY changed)
    Q_PROPERTY(QString injectionTitle READ injectionTitle NOTIFY changed)
    Q_PROPERTY(QString injectionText READ injectionText NOTIFY changed)
    Q_PROPERTY(bool injectionHelpOpen READ injectionHelpOpen WRITE setInjectionHelpOpen NOTIFY changed)

public:
    struct Services {
        SettingsStore& settings;
        NotificationCenter& notifications;
        std::function<EffectiveTranscriptionModeSnapshot()> transcriptionMode = [] { return EffectiveTranscriptionModeSnapshot{}; };
        // Starts preparing local transcription in the background unless it already is.
        std::function<void(const QString& reason)> prepareLocalTranscription = [](const QString&) {};
        std::function<LocalLLMStatus(LocalLLMModel)> localModelStatus = [](LocalLLMModel) { return LocalLLMStatus::notLoaded(); };
        // Loads the model in the background; the card follows its status.
        std::function<void(LocalLLMModel)> loadLocalModel = [](LocalLLMModel) {};
        std::function<bool()> accessibilityTrusted = [] { return true; };
        // The trigger key's capture reports that it lacks the accessibility trust.
        std::function<bool()> captureMissingAccessibility = [] { return false; };
        // Asks the desktop for the trust and opens its accessibility settings.
        std::function<void()> beginAccessibilityApproval = [] {};
        // An account is signed in; an account backend is set, so one can be; the window's sign-in.
        std::function<bool()> signedIn = [] { return false; };
        std::function<bool()> canSignIn = [] { return false; };
        std::function<void()> askForSignIn = [] {};
    };

    explicit HomeSetupCardsModel(Services services, QObject* parent = nullptr);
    ~HomeSetupCardsModel() override;

    bool showsSignInCard() const { return !s_.signedIn(); }
    QVariantMap signInCard() const;
    bool showsTranscriptionCard() const;
    QVariantMap transcriptionCard() const;
    bool showsLocalAICard() const;
    QVariantMap localAICard() const;
    bool showsInjectionCard() const { return !trusted_; }
    QString injectionTitle() const;
    QString injectionText() const;
    bool injectionHelpOpen() const { return helpOpen_; }
    void setInjectionHelpOpen(bool open);

    Q_INVOKABLE void retryLocalTranscription();
    Q_INVOKABLE void retryLocalAI();
    Q_INVOKABLE void openLocalAISettings();
    Q_INVOKABLE void hideLocalAI();
    Q_INVOKABLE void enableTextInjection();
    Q_INVOKABLE void signIn();

    // The on-device setup, the local model's status or the account changed.
    void refresh();
    // The application became active or the capture's input state changed: the trust is read again.
    void refreshTrust();

Q_SIGNALS:
    void changed();

private:
    QString hintKey() const;
    // Once the chosen model is ready the deferred hint is retired, not only hidden.
    void retireHintIfReady();

    Services s_;
    bool trusted_ = true;
    bool helpOpen_ = false;
    QString lastHintKey_;
    std::vector<std::function<void()>> removers_;
};

}  // namespace ploxen
