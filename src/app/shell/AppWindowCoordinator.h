#pragma once

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QAbstractAnimation>
#include <QLatin1StringView>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QQmlEngine;
class QWindow;

namespace ploxen {

// The application's two windows: the main window (called the settings window where it is opened)
// and the meeting recording window. Each is made once through its factory, kept for the life of
// the process and shown or hidden. Main thread only.
class AppWindowCoordinator final : public QObject {
    Q_OBJECT
public:
    enum class SettingsPresentation { standard, startupReveal };

    using SettingsWindowFactory = std::function<std::unique_ptr<QWindow>()>;
    using MeetingWindowFactory = std::function<std::unique_ptr<QWindow>(std::function<void()> onCloseRequested)>;

    static constexpr int kStartupRevealOffset = 18;  // the window rises this far into place
    static constexpr int kStartupRevealMilliseconds = 220;

    // Missing factories default to the QML windows of the shell.
    explicit AppWindowCoordinator(NotificationCenter& center, SettingsWindowFactory settingsWindowFactory = {},
                                  MeetingWindowFactory meetingWindowFactory = {}, QObject* parent = nullptr);
    ~AppWindowCoordinator() override;

    // The main window keeps its size across launches under this name in `defaults` (it always
    // opens centred). Without defaults nothing is kept.
    static constexpr QLatin1StringView kSettingsFrameAutosaveName{"PloxenSettingsWindow"};
    void setFrameAutosaveDefaults(std::shared_ptr<UserDefaults> defaults) { frameDefaults_ = std::move(defaults); }

    bool hasSettingsWindow() const { return settingsWindow_ != nullptr; }
    bool isSettingsVisible() const;
    bool isMeetingVisible() const;

    void ensureSettingsWindowCreated();
    void showSettings(SettingsPresentation presentation);
    void hideSettings();

    void ensureMeetingWindowCreated(std::function<void()> onCloseRequested);
    void showMeeting(std::function<void()> onCloseRequested);
    void hideMeeting();

    QWindow* settingsWindow() const { return settingsWindow_.get(); }
    QWindow* meetingRecordingWindow() const { return meetingRecordingWindow_.get(); }
    // The running startup-reveal animation, if any.
    QAbstractAnimation* revealAnimation() const { return revealAnimation_; }

private Q_SLOTS:
    void handleMeetingCloseRequested();

private:
    void stopRevealAnimation();
    void restoreSettingsFrame(QWindow& window);
    void saveSettingsFrame();

    NotificationCenter& center_;
    std::unique_ptr<QQmlEngine> engine_;  // outlives the windows made from it
    SettingsWindowFactory settingsWindowFactory_;
    MeetingWindowFactory meetingWindowFactory_;
    std::unique_ptr<QWindow> settingsWindow_;
    std::unique_ptr<QWindow> meetingRecordingWindow_;
    QPointer<QAbstractAnimation> revealAnimation_;
    std::vector<NotificationCenter::Token> sectionObservers_;
    std::function<void()> meetingCloseRequested_;
    std::shared_ptr<UserDefaults> frameDefaults_;
};

QString toString(AppWindowCoordinator::SettingsPresentation presentation);

}  // namespace ploxen
