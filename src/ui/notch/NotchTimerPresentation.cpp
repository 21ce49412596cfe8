/*
 * Shows a work timer, a countdown or a reminder either as a compact pill at the notch or as a
 * larger card. Each show call is packed into one content record, which replaces the previous one
 * and goes to the card if that is open, otherwise to the pill. Tapping the pill hides it and opens
 * the card from the same record; when the card closes, the pill returns if a record is still held.
 * Hiding clears the record, so it also decides whether a closing card brings the pill back.
 */
#include "ui/notch/NotchTimerPresentation.h"

#include "notes/timers/TimerDuration.h"
#include "ui/notch/NotchGeometry.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/timers/FloatingCardWindow.h"
#include "ui/timers/NotchTimerPanelController.h"

#include <QPointer>
#include <QQuickItem>

#include <algorithm>

namespace ploxen {

NotchTimerPresentation::NotchTimerPresentation(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    // Filled in here because pillFrame() calls it without a check.
    if (!services_.notchArea)
        services_.notchArea = [] { return NotchGeometry::notchDeadspaceRect(); };
    if (services_.layout) {
        // Only a visible pill follows the layout; a hidden one gets its frame from place() when it
        // is next shown.
        connect(services_.layout, &TopOfScreenLayout::moved, this, [this](TopOfScreenLayout::Surface surface, const QRectF& frame) {
            if (surface == TopOfScreenLayout::Surface::timerPill && pill_ && pill_->isVisible())
                pill_->setFrame(frame, 1);
        });
    }
}

NotchTimerPresentation::~NotchTimerPresentation() = default;

QRectF NotchTimerPresentation::pillFrame() const
{
    return NotchGeometry::notchPanelFrame(services_.notchArea(), kPillContentWidth);
}

void NotchTimerPresentation::showCountdownCompact(const std::optional<QString>& label, WorkTimerState state,
                                                  double remainingSeconds, Action onPause, Action onResume, Action onStop)
{
    // A missing label and one of only spaces both end up empty here, and are then shown as
    // "Countdown".
    const QString name = label ? label->trimmed() : QString();
    show(Content{name.isEmpty() ? QStringLiteral("Countdown") : name, NotchTimerMode::countdown, state, remainingSeconds,
                 std::move(onPause), std::move(onResume), std::move(onStop)});
}

void NotchTimerPresentation::showWorkTimerCompact(const QString& taskName, WorkTimerState state, double elapsedSeconds,
                                                  Action onPause, Action onResume, Action onStop)
{
    show(Content{taskName, NotchTimerMode::work, state, elapsedSeconds, std::move(onPause), std::move(onResume), std::move(onStop)});
}

void NotchTimerPresentation::showReminderCompact(const QString& text, double remainingSeconds, Action onSnooze, Action onDone)
{
    // A reminder has no pause or stop of its own: snooze travels in the pause slot, done in the
    // stop slot, and resume stays null. An overdue time such as -3 is shown as 0.
    show(Content{text, NotchTimerMode::reminder, WorkTimerState::running, std::max(0.0, remainingSeconds), std::move(onSnooze),
                 nullptr, std::move(onDone)});
}

void NotchTimerPresentation::hideReminderCompact(bool /*animated*/)
{
    // A work timer or countdown may have replaced the reminder since; it must stay.
    if (!current_ || current_->mode != NotchTimerMode::reminder)
        return;
    // Cleared even while the card is open, so that closing the card does not bring the reminder's
    // pill back.
    current_.reset();
    if (pill_ && !(services_.panel && services_.panel->isVisible()))
        hidePill();
}

void NotchTimerPresentation::show(Content content)
{
    // Stored before choosing a surface, so a card that closes later restores the pill with the
    // latest values.
    current_ = content;
    if (services_.panel && services_.panel->isVisible()) {
        services_.panel->showIfNeeded(content.name, content.mode, content.state, content.seconds, std::nullopt,
                                      content.onPause, content.onResume, content.onStop, nullptr);
        return;
    }
    // Built on first use and then kept, so the tap is connected only once.
    if (!pill_) {
        pill_ = std::make_unique<FloatingCardWindow>(FloatingCardWindow::Options{
            QUrl(QStringLiteral("qrc:/qml/timers/TimerCompactPill.qml")), QStringLiteral("Ploxen timer"),
            QSizeF(kPillContentWidth, NotchGeometry::kVirtualNotchHeight), false});
        if (QQuickItem* card = pill_->card())
            connect(card, SIGNAL(tapped()), this, SLOT(pillTapped()));
    }
    if (QQuickItem* card = pill_->card()) {
        card->setProperty("symbol", content.mode == NotchTimerMode::countdown  ? QStringLiteral("hourglass")
                                    : content.mode == NotchTimerMode::reminder ? QStringLiteral("bell.badge.fill")
                                                                               : QStringLiteral("timer"));
        card->setProperty("name", content.name);
        card->setProperty("timeText", TimerDuration::formatDuration(content.seconds));
        card->setProperty("paused", content.state == WorkTimerState::paused);
    }
    // Later updates to a visible pill change only its properties; it is not placed or raised
    // again.
    if (!pill_->isVisible()) {
        const QRectF frame = services_.layout ? services_.layout->place(TopOfScreenLayout::Surface::timerPill, pillFrame()) : pillFrame();
        pill_->setFrame(frame, 1);
        pill_->orderFront(false);
    }
}

void NotchTimerPresentation::hidePill()
{
    if (pill_)
        pill_->orderOut();
    // Gives back the place taken in show(), so every path that hides the pill goes through here.
    if (services_.layout)
        services_.layout->release(TopOfScreenLayout::Surface::timerPill);
}

void NotchTimerPresentation::hideWorkTimerCompact(bool /*animated*/)
{
    // A reminder showing is the reminders' to hide.
    if (current_ && current_->mode == NotchTimerMode::reminder)
        return;
    current_.reset();
    hidePill();
}

bool NotchTimerPresentation::isPillVisible() const
{
    return pill_ && pill_->isVisible();
}

void NotchTimerPresentation::pillTapped()
{
    expand();
}

void NotchTimerPresentation::expand()
{
    // Without a panel the tap does nothing and the pill stays.
    if (!current_ || !services_.panel)
        return;
    // Read before the pill is hidden and its place released, so the card gets the frame the pill
    // had on screen.
    const QRectF source = pill_ ? pill_->frame() : pillFrame();
    hidePill();
    // The close callback may outlive this object; the guarded pointer then reads null and nothing
    // is shown.
    QPointer<NotchTimerPresentation> self(this);
    const Content& c = *current_;
    services_.panel->showIfNeeded(c.name, c.mode, c.state, c.seconds, source, c.onPause, c.onResume, c.onStop, [self] {
        // The pill comes back where the card went, with the values it had last.
        if (self && self->current_)
            self->show(*self->current_);
    });
}

}  // namespace ploxen
