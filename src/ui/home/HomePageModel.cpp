/*
 * Gathers the recorder's state from window signals and notifications, and works out the footer,
 * the labels and the status pill afresh on each property read. Only the two flags and the raw
 * level are kept; the state word is asked of the window every time. User actions go outward as a
 * notification, a setting or a call to the microphone monitor. None of them touches the model's
 * own fields, so the view changes only once the resulting signal comes back.
 */
#include "ui/home/HomePageModel.h"

#include "audio/SystemAudioInputMonitor.h"
#include "platform/KeyCaptions.h"
#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "ui/home/HomeRecorderPolicy.h"
#include "ui/home/StatusPillPolicy.h"
#include "ui/window/MainWindowController.h"

#include <QPointer>

namespace ploxen {

HomePageModel::HomePageModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
    , lockKeyCaption_(KeyCaptions::fnKey())
{
    if (s_.window) {
        // Read once here because statusChanged tells only of later changes.
        isRecording_ = s_.window->isRecording();
        // Emitted even when the flag is the same, since the state word behind the footer and the
        // pill may have moved. With `this` as context, Qt drops the connection when the model
        // goes.
        connect(s_.window, &MainWindowController::statusChanged, this, [this] {
            isRecording_ = s_.window->isRecording();
            Q_EMIT recorderChanged();
        });
    }
    NotificationCenter& center = s_.notifications;
    observers_.push_back(center.addObserver(
        QString(AppNotifications::recordingStateChanged), nullptr,
        [this](const Notification& n) {
            // No user info changes nothing; a missing or mistyped flag counts as false.
            if (n.userInfo.isEmpty())
                return;
            // Both flags are overwritten each time: a notification carrying only isRecording =
            // true also ends the locked marker.
            isRecording_ = AppNotifications::boolValue(n.userInfo, AppNotifications::Key::isRecording).value_or(false);
            isLockedRecording_ = AppNotifications::boolValue(n.userInfo, AppNotifications::Key::isLocked).value_or(false);
            Q_EMIT recorderChanged();
        },
        this));
    observers_.push_back(center.addObserver(
        QString(AppNotifications::audioLevelUpdated), nullptr,
        [this](const Notification& n) {
            const auto level = AppNotifications::audioLevel(n.userInfo);
            // An unreadable level keeps the last one, and the waveform isn't redrawn.
            if (!level)
                return;
            audioLevel_ = *level;
            Q_EMIT levelChanged();
        },
        this));
    QPointer<HomePageModel> self(this);
    languageObserver_ = s_.settings.language.observe([self](const QString&) {
        // Observers hear before the value is stored: read it on the next turn.
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) Q_EMIT self->languageChanged(); }, Qt::QueuedConnection);
    });
    if (s_.microphone)
        connect(s_.microphone, &SystemAudioInputMonitor::namesChanged, this, &HomePageModel::microphoneChanged);
}

HomePageModel::~HomePageModel()
{
    // A model is made on each entry to the page, so without this the settings would collect one
    // leftover observer per visit.
    s_.settings.language.removeObserver(languageObserver_);
}

QString HomePageModel::appState() const
{
    // Without a window the state is "idle", which has no phase label, so the footer is the lock
    // hint unless a notification set the recording flag.
    return s_.window ? s_.window->appState() : QStringLiteral("idle");
}

double HomePageModel::waveformLevel() const
{
    return HomeRecorderPolicy::waveformLevel(audioLevel_);
}

QString HomePageModel::footer() const
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new Footer value. The return after the switch covers lockHint.
    switch (HomeRecorderPolicy::footer(isRecording_, appState())) {
    case HomeRecorderPolicy::Footer::waveform: return QStringLiteral("waveform");
    case HomeRecorderPolicy::Footer::phase: return QStringLiteral("phase");
    case HomeRecorderPolicy::Footer::lockHint: break;
    }
    return QStringLiteral("lockHint");
}

QString HomePageModel::processingPhaseLabel() const
{
    // QML gets an empty string where the policy has no label.
    return HomeRecorderPolicy::processingPhaseLabel(appState()).value_or(QString());
}

QString HomePageModel::language() const
{
    return s_.settings.language();
}

QString HomePageModel::languageName() const
{
    return HomeRecorderPolicy::languageName(language());
}

QVariantList HomePageModel::languageChoices() const
{
    QVariantList out;
    // For example, "de" gives {code: "de", name: "Deutsch"}.
    for (const QString& code : HomeRecorderPolicy::languageCodes())
        out.append(QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("name"), HomeRecorderPolicy::languageName(code)}});
    return out;
}

QString HomePageModel::microphoneName() const
{
    return s_.microphone ? s_.microphone->currentInputName() : QStringLiteral("System Mic");
}

QString HomePageModel::statusText() const
{
    return StatusPillPolicy::statusText(appState());
}

QString HomePageModel::statusDot() const
{
    switch (StatusPillPolicy::dot(appState())) {
    case StatusPillPolicy::Dot::green: return QStringLiteral("green");
    case StatusPillPolicy::Dot::cyan: return QStringLiteral("cyan");
    case StatusPillPolicy::Dot::red: return QStringLiteral("red");
    case StatusPillPolicy::Dot::gray: break;
    }
    return QStringLiteral("gray");
}

bool HomePageModel::statusShimmers() const
{
    return StatusPillPolicy::shimmers(appState());
}

QString HomePageModel::statusHint(const QString& appState, bool hovering) const
{
    // The parameter hides the method of the same name: the hint is for the word the caller passes,
    // not for the window's state at this moment.
    return StatusPillPolicy::hintText(appState, hovering);
}

bool HomePageModel::showsStatusHint(const QString& appState, bool hovering) const
{
    return StatusPillPolicy::showsHint(appState, hovering);
}

void HomePageModel::setHistory(QObject* history)
{
    // The property is CONSTANT and no signal is sent, so QML won't notice a model set after it has
    // read this one.
    history_ = history;
    if (history_)
        history_->setParent(this);
}

void HomePageModel::setOverview(QObject* overview)
{
    overview_ = overview;
    // As a child of the page, the overview is deleted along with it.
    if (overview_)
        overview_->setParent(this);
}

void HomePageModel::toggleRecording()
{
    s_.notifications.post(QString(AppNotifications::toggleRecording));
}

void HomePageModel::chooseLanguage(const QString& code)
{
    // The match is exact, so "EN" is refused like any unknown code and the stored language stays.
    if (!HomeRecorderPolicy::languageCodes().contains(code))
        return;
    s_.settings.language = code;
}

void HomePageModel::openMicrophoneSettings()
{
    if (s_.microphone)
        s_.microphone->openSystemInputSettings();
}

}  // namespace ploxen
