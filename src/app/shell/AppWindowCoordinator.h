#pragma once

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "research/ResearchRetryHandler.h"

#include <QAbstractAnimation>
#include <QLatin1StringView>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPropertyAnimation;
class QQmlComponent;
class QQmlEngine;
class QWindow;

namespace ploxen {

class MainWindowController;
class ResearchRetryBridge;

// Hears about the main window's life; the application delegate is one. It outlives the
// coordinator that tells it (the delegate owns the coordinator).
class SettingsWindowDelegate {
public:
    // The main window is closing (its close button, or a close asked of it; hiding it is no close).
    virtual void onSettingsWindowWillClose() = 0;

protected:
    ~SettingsWindowDelegate() = default;
};

// The application's two windows: the main window (called the settings window where it is opened)
// and the meeting recording window. Each is made once through its factory, kept for the life of
// the process and shown or hidden. Main thread only.
class AppWindowCoordinator final : public QObject {
    Q_OBJECT
public:
    // `withoutTheKeyboard`: brought to the front by a chord or a spoken command, not by the user's
    // click on a window of ours: it leaves the keyboard with the field the user types in (unless
    // one of our windows has it already), and a click on it gives it the keyboard.
    enum class SettingsPresentation { standard, startupReveal, withoutTheKeyboard };

    using SettingsWindowFactory = std::function<std::unique_ptr<QWindow>()>;
    using MeetingWindowFactory = std::function<std::unique_ptr<QWindow>(std::function<void()> onCloseRequested)>;

    static constexpr int kStartupRevealOffset = 18;  // the window rises this far into place
    static constexpr int kStartupRevealMilliseconds = 220;
    static constexpr int kRevealFirstFrameWaitMilliseconds = 1000;  // the rise starts at the latest then

    // Missing factories default to the QML windows of the shell. The main window's pages retry
    // research history questions through `researchRetryHandler` (the window's `researchRetry`
    // property); without one every retry fails with `ResearchHistoryRetryError::unavailable`. A
    // settings factory of the caller's own makes its window without it.
    explicit AppWindowCoordinator(NotificationCenter& center, SettingsWindowFactory settingsWindowFactory = {},
                                  MeetingWindowFactory meetingWindowFactory = {}, QObject* parent = nullptr);
    AppWindowCoordinator(NotificationCenter& center, ResearchRetryHandler researchRetryHandler,
                         SettingsWindowFactory settingsWindowFactory = {}, MeetingWindowFactory meetingWindowFactory = {},
                         QObject* parent = nullptr);
    ~AppWindowCoordinator() override;

    // The main window keeps its size across launches under this name in `defaults` (it always
    // opens centred). Without defaults nothing is kept.
    static constexpr QLatin1StringView kSettingsFrameAutosaveName{"PloxenSettingsWindow"};
    void setFrameAutosaveDefaults(std::shared_ptr<UserDefaults> defaults) { frameDefaults_ = std::move(defaults); }

    // Makes the main window's controller (its pages and layers registered, its observers in
    // place), set before the window is made; the coordinator owns it (given as the parent).
    // Without one the window has no pages.
    using MainWindowControllerFactory = std::function<MainWindowController*(QObject* parent)>;
    void setMainWindowControllerFactory(MainWindowControllerFactory factory) { controllerFactory_ = std::move(factory); }
    // The controller of the window made by the default factory; null before it is made.
    MainWindowController* mainWindowController() const { return controller_; }

    bool hasSettingsWindow() const { return settingsWindow_ != nullptr; }
    bool isSettingsVisible() const;
    bool isMeetingVisible() const;

    void ensureSettingsWindowCreated();
    // Has the engine load the main window's QML, and `pages` (the QML its first page needs), on
    // its loader thread now: a window made later then finds them compiled instead of waiting for
    // them on the main thread. Only for the window the default factory makes, and only before it
    // is made; once is enough.
    void prepareSettingsWindow(const QList<QUrl>& pages = {});
    // Everything prepared has loaded (or failed to load; making the window then says why).
    bool isSettingsWindowPrepared() const;
    // Shows the main window. A given delegate becomes the window's delegate (it hears when the
    // window closes); without one the current delegate stays.
    void showSettings(SettingsPresentation presentation, SettingsWindowDelegate* delegate = nullptr);
    void hideSettings();

    void ensureMeetingWindowCreated(std::function<void()> onCloseRequested);
    void showMeeting(std::function<void()> onCloseRequested);
    void hideMeeting();

    QWindow* settingsWindow() const { return settingsWindow_.get(); }
    QWindow* meetingRecordingWindow() const { return meetingRecordingWindow_.get(); }
    // The running startup-reveal animation, if any.
    QAbstractAnimation* revealAnimation() const { return revealAnimation_; }
    const ResearchRetryHandler& researchRetryHandler() const { return researchRetryHandler_; }
    SettingsWindowDelegate* settingsWindowDelegate() const { return settingsDelegate_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void handleMeetingCloseRequested();

private:
    // Puts the window's whole frame inside its screen's available area (see WindowPlacement); once
    // it is on screen the frame the window manager gave it is checked, and it is placed again when
    // that frame differs from the one it was placed with.
    void placeInsideScreen(QWindow& window);
    void checkFrameOnceShown(QWindow& window);
    void endFrameWatch(const QObject* window);
    void stopRevealAnimation();
    void restoreSettingsFrame(QWindow& window);
    void saveSettingsFrame();

    NotificationCenter& center_;
    ResearchRetryHandler researchRetryHandler_;
    ResearchRetryBridge* researchRetryBridge_ = nullptr;  // a child; handed to the main window's QML
    SettingsWindowDelegate* settingsDelegate_ = nullptr;
    std::unique_ptr<QQmlEngine> engine_;  // outlives the windows made from it
    QQmlEngine& engine();
    bool ownsSettingsFactory_ = false;
    std::vector<std::unique_ptr<QQmlComponent>> prepared_;  // kept, so the compiled files stay cached
    SettingsWindowFactory settingsWindowFactory_;
    MeetingWindowFactory meetingWindowFactory_;
    std::unique_ptr<QWindow> settingsWindow_;
    std::unique_ptr<QWindow> meetingRecordingWindow_;
    QPointer<QAbstractAnimation> revealAnimation_;
    QPointer<QPropertyAnimation> revealRise_;
    std::optional<QPoint> revealTarget_;
    // The frame margins each window was last placed with, watched for a while once it is on screen:
    // a window manager can frame a window in steps (its border first, the title bar a moment
    // later), each step changing the margins.
    struct FrameWatch {
        QMargins placedWith;
        QPointer<QTimer> poll;  // made once the window is first exposed; ends the watch when it stops
    };
    std::map<const QObject*, FrameWatch> framePending_;
    // The last frame the window manager gave one of these windows: the estimate for the next.
    QMargins lastFrame_;
    std::function<void()> meetingCloseRequested_;
    std::shared_ptr<UserDefaults> frameDefaults_;
    MainWindowControllerFactory controllerFactory_;
    MainWindowController* controller_ = nullptr;  // a child
};

QString toString(AppWindowCoordinator::SettingsPresentation presentation);

}  // namespace ploxen
