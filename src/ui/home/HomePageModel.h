#pragma once

// The home page's model, for RefinedNewHomeView.qml: the recorder card (the orb's recording flag and
// microphone level, the footer under it, the locked-dictation marker) and its quick settings bar
// (the dictation language and the microphone in use). The recording flag and the status word come
// from the main window; the level and the locked flag from the application's notifications, while
// the page is shown (a new model is made on every entry, so they start at 0 and false).
// Main thread only.

#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

namespace ploxen {

class MainWindowController;
class SettingsStore;
class SystemAudioInputMonitor;

class HomePageModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY recorderChanged)
    Q_PROPERTY(QString appState READ appState NOTIFY recorderChanged)
    Q_PROPERTY(double audioLevel READ audioLevel NOTIFY levelChanged)
    // min(level x 10, 1): what the footer's waveform draws.
    Q_PROPERTY(double waveformLevel READ waveformLevel NOTIFY levelChanged)
    Q_PROPERTY(bool isLockedRecording READ isLockedRecording NOTIFY recorderChanged)
    // "waveform", "phase" or "lockHint".
    Q_PROPERTY(QString footer READ footer NOTIFY recorderChanged)
    Q_PROPERTY(QString processingPhaseLabel READ processingPhaseLabel NOTIFY recorderChanged)
    // The key whose tap locks dictation, as its cap reads.
    Q_PROPERTY(QString lockKeyCaption READ lockKeyCaption CONSTANT)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageChanged)
    // {code, name} for each choice of the language menu, in its order.
    Q_PROPERTY(QVariantList languageChoices READ languageChoices CONSTANT)
    Q_PROPERTY(QString microphoneName READ microphoneName NOTIFY microphoneChanged)
    // The status pill: its word, its dot ("green", "cyan", "red" or "gray"), its shimmer.
    Q_PROPERTY(QString statusText READ statusText NOTIFY recorderChanged)
    Q_PROPERTY(QString statusDot READ statusDot NOTIFY recorderChanged)
    Q_PROPERTY(bool statusShimmers READ statusShimmers NOTIFY recorderChanged)
    // The recent-history card's model (a HomeHistoryModel); null where the page has none.
    Q_PROPERTY(QObject* history READ history CONSTANT)
    // The overview column's model (a HomeOverviewModel); null where the page has none.
    Q_PROPERTY(QObject* overview READ overview CONSTANT)

public:
    struct Services {
        NotificationCenter& notifications;
        SettingsStore& settings;
        MainWindowController* window = nullptr;         // the recording flag and status word
        SystemAudioInputMonitor* microphone = nullptr;  // absent: "System Mic", no settings to open
    };

    explicit HomePageModel(Services services, QObject* parent = nullptr);
    ~HomePageModel() override;

    bool isRecording() const { return isRecording_; }
    QString appState() const;
    double audioLevel() const { return audioLevel_; }
    double waveformLevel() const;
    bool isLockedRecording() const { return isLockedRecording_; }
    QString footer() const;
    QString processingPhaseLabel() const;
    QString lockKeyCaption() const { return lockKeyCaption_; }
    QString language() const;
    QString languageName() const;
    QVariantList languageChoices() const;
    QString microphoneName() const;
    QString statusText() const;
    QString statusDot() const;
    bool statusShimmers() const;
    // The hint line under the pill for a state word, with the pointer over the pill or not, and
    // whether it shows (it keeps its line while hidden).
    Q_INVOKABLE QString statusHint(const QString& appState, bool hovering) const;
    Q_INVOKABLE bool showsStatusHint(const QString& appState, bool hovering) const;
    QObject* history() const { return history_; }
    QObject* overview() const { return overview_; }
    // Given once, before the page is shown; the page owns them.
    void setHistory(QObject* history);
    void setOverview(QObject* overview);

    // The orb: asks the application to start or stop a dictation; what happens follows from the
    // notifications.
    Q_INVOKABLE void toggleRecording();
    // A row of the language menu: stores the code (again, when it is the current one).
    Q_INVOKABLE void chooseLanguage(const QString& code);
    // The microphone pill: the desktop's sound input settings.
    Q_INVOKABLE void openMicrophoneSettings();

Q_SIGNALS:
    void recorderChanged();
    void levelChanged();
    void languageChanged();
    void microphoneChanged();

private:
    Services s_;
    std::vector<NotificationCenter::Token> observers_;
    quint64 languageObserver_ = 0;
    bool isRecording_ = false;
    bool isLockedRecording_ = false;
    double audioLevel_ = 0;
    QString lockKeyCaption_;
    QObject* history_ = nullptr;
    QObject* overview_ = nullptr;
};

}  // namespace ploxen
