/*
 * Makes the settings window and the meeting recording window on first request, keeps them for
 * later showings, and handles their placing, showing and hiding. Both come from factories; the
 * default ones load QML through one lazily made engine. Placement first works with assumed frame
 * margins, then an event filter and a short poll place the window again once the real margins are
 * known. The startup reveal shares its target and its rise animation with that correction, so code
 * that moves the window has to keep the two in step.
 */
#include "app/shell/AppWindowCoordinator.h"

#include "records/AppNotifications.h"
#include "app/shell/QmlWindowLoader.h"
#include "app/shell/ResearchRetryBridge.h"
#include "app/shell/WindowPlacement.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "ui/account/AccountViews.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/PloxenQml.h"
#include "ui/window/MainWindowController.h"

#include <QDeadlineTimer>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QTimer>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace ploxen {

namespace {

// How long, and how often, a window's frame is watched once it is first on screen.
constexpr std::chrono::milliseconds kFrameWatchTime{5000};
// Together with the watch time above, this gives about fifty looks per window: 5000 / 100.
constexpr std::chrono::milliseconds kFrameWatchPoll{100};

LogLine appWindowCoordinatorLog(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[Ploxen]"), QString::fromUtf8(emoji), level);
}

// The platform's ease-out timing curve.
QEasingCurve easeOut()
{
    // The control points are (0, 0) and (0.58, 1), and the segment ends at (1, 1), where
    // QEasingCurve requires a spline to end. Movement is quick at first and slows towards the end.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// The end of a startup reveal, finished or cut short.
void logWindowInPlace(const QWindow& window)
{
    appWindowCoordinatorLog("📐").text(QStringLiteral("Settings window in place"))
        .kv(QStringLiteral("position"), QStringLiteral("%1,%2").arg(window.x()).arg(window.y()));
}

// Turns a load failure into a log line and a null pointer, so the factories and their callers need
// only a null test.
std::unique_ptr<QWindow> loadOrLog(QQmlEngine& engine, const QString& file, const char* what, const QVariantMap& properties = {})
{
    auto loaded = loadQmlWindow(engine, shellQmlUrl(file), properties);
    if (!loaded) {
        appWindowCoordinatorLog("❌", LogLevel::Error).text(QStringLiteral("%1 could not be made").arg(QString::fromUtf8(what)))
            .kv(QStringLiteral("error"), loaded.error());
        return nullptr;
    }
    return std::move(loaded).value();
}

}  // namespace

QString toString(AppWindowCoordinator::SettingsPresentation presentation)
{
    switch (presentation) {
    case AppWindowCoordinator::SettingsPresentation::standard: return QStringLiteral("standard");
    case AppWindowCoordinator::SettingsPresentation::startupReveal: return QStringLiteral("startupReveal");
    case AppWindowCoordinator::SettingsPresentation::withoutTheKeyboard: return QStringLiteral("withoutTheKeyboard");
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets the
    // compiler warn when a new enumerator is not handled.
    return QStringLiteral("standard");
}

AppWindowCoordinator::AppWindowCoordinator(NotificationCenter& center, SettingsWindowFactory settingsWindowFactory,
                                           MeetingWindowFactory meetingWindowFactory, QObject* parent)
    : AppWindowCoordinator(center, unavailableResearchRetryHandler(), std::move(settingsWindowFactory),
                           std::move(meetingWindowFactory), parent)
{
}

AppWindowCoordinator::AppWindowCoordinator(NotificationCenter& center, ResearchRetryHandler researchRetryHandler,
                                           SettingsWindowFactory settingsWindowFactory,
                                           MeetingWindowFactory meetingWindowFactory, QObject* parent)
    : QObject(parent)
    , center_(center)
    , researchRetryHandler_(researchRetryHandler ? std::move(researchRetryHandler) : unavailableResearchRetryHandler())
    , settingsWindowFactory_(std::move(settingsWindowFactory))
    , meetingWindowFactory_(std::move(meetingWindowFactory))
{
    // An empty factory selects the built-in one, and the flag lets `prepareSettingsWindow` know
    // that SettingsView.qml will really be used. The closure runs at the first showing, not here,
    // so a `controllerFactory_` set after construction is still honoured.
    if (!settingsWindowFactory_) {
        ownsSettingsFactory_ = true;
        settingsWindowFactory_ = [this]() -> std::unique_ptr<QWindow> {
            // The pages use the shared controls and theme.
            PloxenQml::prepareEngine(engine());
            // The window's state and the notifications that steer it live in its controller.
            if (!controller_)
                controller_ = controllerFactory_ ? controllerFactory_(this)
                                                 : new MainWindowController({center_, Scheduler::main()}, this);
            // `controller_` is kept if loading fails, so the next attempt reuses it instead of
            // making a second one.
            auto window = loadOrLog(engine(), QStringLiteral("SettingsView.qml"), "Settings window",
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller_)},
                                     {QStringLiteral("accountPopoverSource"), AccountViews::popoverUrl()}});
            if (!window)
                return nullptr;
            // The pages reach the retry handler through the window, e.g.
            // `researchRetry.retryAnswer(question)` on the research history page.
            if (!researchRetryBridge_)
                researchRetryBridge_ = new ResearchRetryBridge(researchRetryHandler_, this);
            window->setProperty("researchRetry", QVariant::fromValue<QObject*>(researchRetryBridge_));
            return window;
        };
    }
    if (!meetingWindowFactory_) {
        meetingWindowFactory_ = [this](std::function<void()> onCloseRequested) -> std::unique_ptr<QWindow> {
            // The meeting screen uses the shared controls and theme too, also when it opens first.
            PloxenQml::prepareEngine(engine());
            auto window = loadOrLog(engine(), QStringLiteral("MeetingRecordingWindow.qml"), "Meeting recording window");
            if (!window)
                return nullptr;
            // The window's close button asks, through its closeRequested signal, for the closure
            // the meeting screen was given.
            meetingCloseRequested_ = std::move(onCloseRequested);
            // Connected by name because `closeRequested` is a signal of the QML window and not a
            // member of QWindow. The name is resolved at run time, so renaming either side gives a
            // warning then and no compile error.
            QObject::connect(window.get(), SIGNAL(closeRequested()), this, SLOT(handleMeetingCloseRequested()));
            placeInsideScreen(*window);
            return window;
        };
    }
}

AppWindowCoordinator::~AppWindowCoordinator()
{
    // The order matters. Ending a reveal puts the window at its target, and only then is its frame
    // worth saving. The windows go next, while the engine and the frame watch entries that their
    // `destroyed` signals reach still exist. `reset` empties the pointer before deleting, so a
    // late `visibleChanged` finds no window to save.
    stopRevealAnimation();
    saveSettingsFrame();
    meetingRecordingWindow_.reset();
    settingsWindow_.reset();
    prepared_.clear();
}

QQmlEngine& AppWindowCoordinator::engine()
{
    if (!engine_)
        engine_ = std::make_unique<QQmlEngine>();
    return *engine_;
}

void AppWindowCoordinator::prepareSettingsWindow(const QList<QUrl>& pages)
{
    // Does nothing with a caller's own factory, once the window exists, or when preparation has
    // already begun, so repeated calls are harmless. Otherwise the files load in the background:
    // two pages plus SettingsView.qml make three components. No window is created from them here.
    if (!ownsSettingsFactory_ || settingsWindow_ || !prepared_.empty())
        return;
    PloxenQml::prepareEngine(engine());
    QList<QUrl> sources{shellQmlUrl(QStringLiteral("SettingsView.qml"))};
    sources += pages;
    for (const QUrl& source : std::as_const(sources))
        prepared_.push_back(std::make_unique<QQmlComponent>(engine_.get(), source, QQmlComponent::Asynchronous));
    appWindowCoordinatorLog("🧩").text(QStringLiteral("Preparing the settings window")).kv(QStringLiteral("files"), QString::number(sources.size()));
}

bool AppWindowCoordinator::isSettingsWindowPrepared() const
{
    // An error counts as finished, so one broken page cannot keep a waiting caller waiting
    // forever. The test for empty is needed because `all_of` is true for an empty range, which
    // would report readiness before preparation started.
    return !prepared_.empty() && std::all_of(prepared_.cbegin(), prepared_.cend(), [](const auto& component) {
        return component->status() == QQmlComponent::Ready || component->status() == QQmlComponent::Error;
    });
}

bool AppWindowCoordinator::isSettingsVisible() const
{
    return settingsWindow_ && settingsWindow_->isVisible();
}

bool AppWindowCoordinator::isMeetingVisible() const
{
    return meetingRecordingWindow_ && meetingRecordingWindow_->isVisible();
}

void AppWindowCoordinator::ensureSettingsWindowCreated()
{
    if (settingsWindow_)
        return;
    appWindowCoordinatorLog("🔧").text(QStringLiteral("Creating new settings window"));
    // After a failure the pointer stays null, so the next showing tries again.
    settingsWindow_ = settingsWindowFactory_();
    if (!settingsWindow_)
        return;
    // The stored size has to be in place first, because `placeInsideScreen` centres the window by
    // its current size.
    restoreSettingsFrame(*settingsWindow_);
    placeInsideScreen(*settingsWindow_);
    // Placement has already installed this filter. Qt keeps a single entry per filter object, so a
    // close event still reaches the delegate once.
    settingsWindow_->installEventFilter(this);
    connect(settingsWindow_.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            saveSettingsFrame();
    });
    appWindowCoordinatorLog("✅").text(QStringLiteral("Settings window created (keyable)"));
}

void AppWindowCoordinator::restoreSettingsFrame(QWindow& window)
{
    if (!frameDefaults_)
        return;
    const QString key(kSettingsFrameAutosaveName);
    const auto stored = frameDefaults_->stringValue(key);
    if (!stored)
        return;
    // "x y width height", as saved below.
    const QStringList parts = stored->split(QLatin1Char(' '));
    // `ok` carries the result through the loop, which stops at the first part that is not a
    // number: "10 20 900 x" fails at the last part, and "900 600" fails on the count alone. The
    // first two numbers must parse but are not applied, since placement decides the position.
    bool ok = parts.size() == 4;
    int values[4] = {};
    for (int i = 0; ok && i < 4; ++i)
        values[i] = parts[i].toInt(&ok);
    // A size outside the limits is ignored, not clamped. The limits themselves are accepted: a
    // width of 16384 passes and 16385 does not.
    constexpr int kLargest = 16384;
    const QSize size(values[2], values[3]);
    if (!ok || size.width() < window.minimumWidth() || size.height() < window.minimumHeight()
        || size.width() > kLargest || size.height() > kLargest) {
        appWindowCoordinatorLog("⚠️", LogLevel::Warning).text(QStringLiteral("Saved settings window frame ignored"))
            .kv(QStringLiteral("value"), *stored);
        return;
    }
    window.resize(size);
}

void AppWindowCoordinator::saveSettingsFrame()
{
    if (!frameDefaults_ || !settingsWindow_)
        return;
    // `geometry` leaves out the window frame, and `resize` takes the same kind of size, so saving
    // and restoring does not make the window grow by its frame.
    const QRect frame = settingsWindow_->geometry();
    frameDefaults_->setString(QString(kSettingsFrameAutosaveName), QStringLiteral("%1 %2 %3 %4")
                                                                      .arg(frame.x())
                                                                      .arg(frame.y())
                                                                      .arg(frame.width())
                                                                      .arg(frame.height()));
}

void AppWindowCoordinator::placeInsideScreen(QWindow& window)
{
    QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (available.isEmpty())
        return;
    // Known once the window has been framed; before that, the frame of the last window framed.
    const QMargins frame = window.frameMargins().isNull() ? lastFrame_ : window.frameMargins();
    // The margins go into the calculation because `setPosition` places the client area, not the
    // frame; the title bar and borders need room outside it.
    const WindowPlacement placed = WindowPlacement::centred(available, window.size(), window.minimumSize(), frame);
    window.setMinimumSize(placed.minimumSize);
    window.resize(placed.client.size());
    window.setPosition(placed.client.topLeft());
    // `checkFrameOnceShown` comes back here for a window already under watch, and this test
    // prevents a second `destroyed` connection for it.
    if (!framePending_.count(&window)) {
        window.installEventFilter(this);
        // Told from QObject's destructor, when the object is no longer a QWindow.
        connect(&window, &QObject::destroyed, this, [this](QObject* gone) { endFrameWatch(gone); });
    }
    // Records which margins this placement assumed; `checkFrameOnceShown` compares them with the
    // real ones.
    framePending_[&window].placedWith = frame;
}

void AppWindowCoordinator::endFrameWatch(const QObject* window)
{
    // The pointer serves purely as a lookup key, which is why a half-destroyed window can be
    // passed. An unknown window is ignored.
    const auto watch = framePending_.find(window);
    if (watch == framePending_.end())
        return;
    // Deleted later because this may be running inside that timer's own timeout.
    if (watch->second.poll)
        watch->second.poll->deleteLater();
    framePending_.erase(watch);
}

void AppWindowCoordinator::checkFrameOnceShown(QWindow& window)
{
    // Once the watch has ended the entry is gone, so later moves and resizes by the user no longer
    // lead to a new placement.
    const auto pending = framePending_.find(&window);
    if (pending == framePending_.end() || !window.isExposed())
        return;
    if (!pending->second.poll) {
        // The margins can change without an event of the window's own (a frame extents property
        // alone), so they are also looked at on a short poll for the first seconds on screen.
        auto* poll = new QTimer(this);
        // The poll is started once per watch, at the first check that finds the window exposed,
        // and ends through `endFrameWatch` when the time is up.
        poll->setInterval(kFrameWatchPoll);
        const QDeadlineTimer until(kFrameWatchTime);
        QPointer<QWindow> watched(&window);
        connect(poll, &QTimer::timeout, this, [this, watched, until] {
            if (!watched)
                return;
            if (until.hasExpired())
                endFrameWatch(watched);
            else
                checkFrameOnceShown(*watched);
        });
        poll->start();
        pending->second.poll = poll;
    }
    const QMargins frame = window.frameMargins();
    // Null margins mean that no frame is known yet, and equal ones that the placement already
    // fits. For example, a window placed with a top margin of 0 is placed again when 30 is
    // reported; the next check finds 30 on both sides and stops. This is also what ends the chain
    // of move and resize events that a placement causes.
    if (frame.isNull() || frame == pending->second.placedWith)
        return;
    lastFrame_ = frame;
    appWindowCoordinatorLog("📐").text(QStringLiteral("Window placed again inside the screen with its frame"))
        .kv(QStringLiteral("title"), window.title())
        .kv(QStringLiteral("frame"), QStringLiteral("%1,%2,%3,%4").arg(frame.left()).arg(frame.top()).arg(frame.right()).arg(frame.bottom()));
    // Finds out whether the reveal is under way, since the placement below moves the window
    // straight to its final position.
    const bool revealing = &window == settingsWindow_.get() && revealRise_ && revealTarget_;
    placeInsideScreen(window);
    if (revealing) {
        // The rise goes on, towards the corrected place.
        const QPoint target = window.position();
        // The offset is negative, as the window rises towards a smaller y. With a rise from 120 to
        // 100 it is -20; if the corrected target is 130, the new start is 130 + 20 = 150 and the
        // end is 130, so the distance is unchanged.
        const int offset = revealRise_->endValue().toInt() - revealRise_->startValue().toInt();
        revealTarget_ = target;
        revealRise_->setStartValue(target.y() - offset);
        revealRise_->setEndValue(target.y());
        // Takes the window back from the final place to the current point of the rise, so that it
        // does not jump ahead of the animation.
        window.setPosition(target.x(), revealRise_->currentValue().toInt());
    }
}

void AppWindowCoordinator::stopRevealAnimation()
{
    if (revealAnimation_) {
        // Stopping before the end does not emit `finished`, so the position is set and logged
        // below instead. Deleting the group at once takes its child animations and pacing timer
        // with it, and no later tick can move the window again.
        revealAnimation_->stop();
        delete revealAnimation_.data();
        // A reveal cut short still leaves the window where it was going.
        if (settingsWindow_ && revealTarget_) {
            settingsWindow_->setPosition(*revealTarget_);
            logWindowInPlace(*settingsWindow_);
        }
    }
    revealTarget_.reset();
}

bool AppWindowCoordinator::eventFilter(QObject* watched, QEvent* event)
{
    // These are the moments at which the platform may have made the frame known. A window that is
    // not being watched costs just a map lookup.
    if (event->type() == QEvent::Expose || event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        if (auto* window = qobject_cast<QWindow*>(watched))
            checkFrameOnceShown(*window);
    }
    // The delegate is told before the window handles the event. The filter does not consume it, so
    // closing goes on as usual.
    if (event->type() == QEvent::Close && watched == settingsWindow_.get() && settingsDelegate_)
        settingsDelegate_->onSettingsWindowWillClose();
    return QObject::eventFilter(watched, event);
}

void AppWindowCoordinator::showSettings(SettingsPresentation presentation, SettingsWindowDelegate* delegate)
{
    // Shared because the frame callback below reads the clock after this function has returned.
    auto asked = std::make_shared<QElapsedTimer>();
    asked->start();
    const bool cold = !settingsWindow_;
    ensureSettingsWindowCreated();
    // How much of that wait went into making the window and its first page.
    const qint64 made = asked->elapsed();
    QWindow* window = settingsWindow_.get();
    if (!window)
        return;
    // How long the user waits for the window, from the request to its first frame on screen: the
    // figure the open-window benchmark reads (cold: the window had to be made first).
    auto* quick = qobject_cast<QQuickWindow*>(window);
    // A window that is already visible has no first frame to wait for, so nothing is measured.
    if (quick && !window->isVisible()) {
        // Queued: two frames may be swapped before the first call runs, so it says it once.
        auto once = std::make_shared<QMetaObject::Connection>();
        // Held behind shared pointers because the callback outlives this call, and because it
        // needs the connection that `connect` has yet to return when the lambda is made.
        auto said = std::make_shared<bool>(false);
        *once = connect(quick, &QQuickWindow::frameSwapped, this, [once, said, asked, cold, made] {
            QObject::disconnect(*once);
            if (std::exchange(*said, true))
                return;
            appWindowCoordinatorLog("🖼️")
                .text(QStringLiteral("Settings window first frame"))
                .kv(QStringLiteral("ms"), QString::number(asked->elapsed()))
                .kv(QStringLiteral("cold"), cold ? QStringLiteral("true") : QStringLiteral("false"))
                .kv(QStringLiteral("made_ms"), QString::number(made));
        }, Qt::QueuedConnection);
    }
    // A quiet showing still activates the window when one of our windows already has the keyboard,
    // as nothing is then taken from another application.
    const bool takesTheKeyboard = presentation != SettingsPresentation::withoutTheKeyboard || ourWindowHasTheKeyboard();
    if (presentation == SettingsPresentation::withoutTheKeyboard) {
        stopRevealAnimation();
        window->setOpacity(1);
        showInFront(*window, takesTheKeyboard);
    } else if (presentation == SettingsPresentation::standard || window->isVisible()) {
        // A reveal that is cut short can leave the window partly transparent, so full opacity is
        // set as well. A startup reveal asked for while the window is visible also ends up here
        // and does not animate.
        stopRevealAnimation();
        window->setOpacity(1);
        // A showing without the keyboard before this one is not this one's.
        window->setProperty("_q_showWithoutActivating", false);
        window->show();
        window->raise();
    } else {
        // A hidden window rises into place as it fades in.
        stopRevealAnimation();
        // Read after the previous reveal was stopped, because stopping may move the window to its
        // old target.
        const QPoint target = window->position();
        revealTarget_ = target;
        // Transparency and the lowered position are set before `show`; otherwise the window could
        // flash at its final place before the animation begins.
        window->setOpacity(0);
        window->setPosition(target + QPoint(0, kStartupRevealOffset));
        window->show();
        window->raise();
        auto* group = new QParallelAnimationGroup(this);
        auto* fade = new QPropertyAnimation(window, "opacity", group);
        fade->setDuration(kStartupRevealMilliseconds);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(easeOut());
        auto* rise = new QPropertyAnimation(window, "y", group);
        // Kept so that `checkFrameOnceShown` can redirect the rise when the real frame margins
        // arrive while it is running.
        revealRise_ = rise;
        rise->setDuration(kStartupRevealMilliseconds);
        rise->setStartValue(target.y() + kStartupRevealOffset);
        rise->setEndValue(target.y());
        rise->setEasingCurve(easeOut());
        revealAnimation_ = group;
        group->start(QAbstractAnimation::DeleteWhenStopped);
        // Paced by the wall clock, not by Qt Quick's frame clock, which moves one 16.7 ms step per
        // drawn frame: on a slow renderer (llvmpipe) a frame can take half a second, and the window
        // would creep into place or stop on its way while its first frame is drawn. So the rise
        // also starts only once that first frame is on screen (or after a second without one).
        group->pause();
        // A child of the group, so it is removed together with the animation it drives.
        auto* pace = new QTimer(group);
        pace->setTimerType(Qt::PreciseTimer);
        pace->setInterval(16);
        auto clock = std::make_shared<QElapsedTimer>();
        connect(pace, &QTimer::timeout, group, [group, clock] {
            // Setting the time also works on a paused group. The cap makes the last tick land
            // exactly on the end: with a total of 300 ms, a tick at 312 sets 300. Reaching the end
            // is what stops the group and emits `finished`.
            group->setCurrentTime(int(std::min<qint64>(clock->elapsed(), group->totalDuration())));
        });
        // Called for each swapped frame and once by the fallback timer. The first call starts the
        // clock, and the check on `pace` keeps later ones from restarting it, which would send the
        // animation back to its beginning.
        const auto begin = [pace, clock] {
            if (pace->isActive())
                return;
            clock->start();
            pace->start();
        };
        // Queued because `frameSwapped` can be emitted on the render thread, while a QTimer must
        // be started on its own thread.
        if (auto* quick = qobject_cast<QQuickWindow*>(window))
            connect(quick, &QQuickWindow::frameSwapped, pace, begin, Qt::QueuedConnection);
        QTimer::singleShot(kRevealFirstFrameWaitMilliseconds, pace, begin);
        connect(group, &QAbstractAnimation::finished, this, [window] { logWindowInPlace(*window); });
    }
    if (takesTheKeyboard)
        window->requestActivate();
    // Showing the window without a delegate keeps the one set earlier.
    if (delegate)
        settingsDelegate_ = delegate;
    if (takesTheKeyboard)
        appWindowCoordinatorLog("✅").text(QStringLiteral("Settings window shown"));
    else
        appWindowCoordinatorLog("✅").text(QStringLiteral("Settings window shown without the keyboard"));
}

void AppWindowCoordinator::hideSettings()
{
    if (!settingsWindow_)
        return;
    // Done before hiding, because hiding saves the frame and should find the window at its target
    // and not halfway up.
    stopRevealAnimation();
    settingsWindow_->hide();
}

void AppWindowCoordinator::ensureMeetingWindowCreated(std::function<void()> onCloseRequested)
{
    // An existing window keeps the closure it was made with; the one passed with a later showing
    // is not used.
    if (meetingRecordingWindow_)
        return;
    appWindowCoordinatorLog("🎬").text(QStringLiteral("Creating new meeting recording window"));
    meetingRecordingWindow_ = meetingWindowFactory_(std::move(onCloseRequested));
    if (meetingRecordingWindow_)
        appWindowCoordinatorLog("✅").text(QStringLiteral("Meeting recording window created"));
}

void AppWindowCoordinator::showMeeting(std::function<void()> onCloseRequested)
{
    ensureMeetingWindowCreated(std::move(onCloseRequested));
    QWindow* window = meetingRecordingWindow_.get();
    if (!window)
        return;
    window->show();
    window->raise();
    window->requestActivate();
    // Posted on each showing, even if the window was already visible, so listeners should treat it
    // as a state and not as a change.
    AppNotifications::post(center_, AppNotifications::meetingWindowVisibilityChanged,
                           {{QString(AppNotifications::Key::isVisible), true}});
    appWindowCoordinatorLog("✅").text(QStringLiteral("Meeting recording window shown and made key"));
}

void AppWindowCoordinator::hideMeeting()
{
    if (meetingRecordingWindow_)
        meetingRecordingWindow_->hide();
    // Sent even when no window was ever made, so a listener gets its false in that case too.
    AppNotifications::post(center_, AppNotifications::meetingWindowVisibilityChanged,
                           {{QString(AppNotifications::Key::isVisible), false}});
    appWindowCoordinatorLog("🎬").text(QStringLiteral("Meeting recording window hidden"));
}

void AppWindowCoordinator::handleMeetingCloseRequested()
{
    // Filled by the built-in factory; the test is needed because calling an empty std::function
    // throws. The button hides nothing by itself: whether the window closes is up to the closure.
    if (meetingCloseRequested_)
        meetingCloseRequested_();
}

}  // namespace ploxen
