#include "ui/timers/NotchTimerPanelController.h"

#include "platform/GlobalPointerMonitor.h"
#include "ui/notch/NotchGeometry.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

#include <utility>

namespace ploxen {

namespace {

constexpr CubicBezier kNotchTimerPanelOpenCurve{0.16, 1.0, 0.3, 1.0};
constexpr CubicBezier kNotchTimerPanelCloseCurve{0.22, 1.0, 0.34, 1.0};

}  // namespace

NotchTimerPanelController::NotchTimerPanelController(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    if (!services_.notchArea)
        services_.notchArea = [] { return NotchGeometry::notchDeadspaceRect(); };
    if (services_.layout) {
        connect(services_.layout, &TopOfScreenLayout::moved, this, [this](TopOfScreenLayout::Surface surface, const QRectF& frame) {
            if (surface == TopOfScreenLayout::Surface::timerCard && placed_ && isVisible())
                panel_->animateTo(frame, 1, kOpenSeconds, kNotchTimerPanelOpenCurve);
        });
    }
}

NotchTimerPanelController::~NotchTimerPanelController()
{
    removeDismissMonitors();
}

QRectF NotchTimerPanelController::finalFrame() const
{
    const QRectF notch = services_.notchArea();
    return QRectF(notch.center().x() - kWidth / 2, notch.bottom() + kGapBelowNotch, kWidth, kHeight);
}

void NotchTimerPanelController::showIfNeeded(const QString& taskName, NotchTimerMode mode, WorkTimerState state,
                                             double elapsedSeconds, std::optional<QRectF> sourceFrame, Action onPause,
                                             Action onResume, Action onStop, Action onDidClose)
{
    onDidClose_ = std::move(onDidClose);
    if (isVisible()) {
        if (viewModel_)
            viewModel_->setContent(taskName, mode, state, elapsedSeconds, std::move(onPause), std::move(onResume), std::move(onStop));
        // Fully shown again; an opening or closing under way runs on.
        if (!panel_->isAnimating())
            panel_->setFrame(panel_->frame(), 1);
        return;
    }

    if (!panel_) {
        panel_ = std::make_unique<FloatingCardWindow>(FloatingCardWindow::Options{
            QUrl(QStringLiteral("qrc:/qml/timers/NotchTimerPanel.qml")), QStringLiteral("Ploxen timer panel"), QSizeF(kWidth, kHeight), false});
        connect(panel_.get(), &FloatingCardWindow::escapePressed, this, [this] { close(true); });
        // Up without the keyboard, it still closes on an Escape pressed in another application.
        EscapeWithoutTheKeyboard::shared().closesOnEscape(*panel_->window());
        // The window manager's close is the user's own, as Escape is: the notch hears of it.
        connect(panel_.get(), &FloatingCardWindow::closeRequested, this, [this] { close(true); });
    }
    // A new model on every opening.
    if (viewModel_)
        viewModel_->deleteLater();
    viewModel_ = new NotchTimerPanelViewModel(this);
    viewModel_->setContent(taskName, mode, state, elapsedSeconds, std::move(onPause), std::move(onResume), std::move(onStop));
    QPointer<NotchTimerPanelController> self(this);
    viewModel_->setOnClose([self] {
        if (self)
            self->close(true);
    });
    if (QQuickItem* card = panel_->card())
        card->setProperty("model", QVariant::fromValue<QObject*>(viewModel_.data()));

    const QRectF own = finalFrame();
    const QRectF target = services_.layout ? services_.layout->place(TopOfScreenLayout::Surface::timerCard, own) : own;
    placed_ = true;
    panel_->setFrame(target, 0);
    panel_->orderFront();
    installDismissMonitors();
    retractAnchorFrame_ = sourceFrame ? *sourceFrame : NotchGeometry::notchPanelFrame(services_.notchArea(), kAnchorContentWidth);
    panel_->setFrame(*retractAnchorFrame_, 0);
    panel_->animateTo(target, 1, kOpenSeconds, kNotchTimerPanelOpenCurve);
}

void NotchTimerPanelController::updateVisibleContent(const QString& taskName, NotchTimerMode mode, WorkTimerState state,
                                                     double elapsedSeconds, Action onPause, Action onResume, Action onStop)
{
    if (viewModel_)
        viewModel_->setContent(taskName, mode, state, elapsedSeconds, std::move(onPause), std::move(onResume), std::move(onStop));
}

void NotchTimerPanelController::close(bool animated)
{
    if (!isVisible())
        return;
    releasePlace();
    if (!animated) {
        finishClosing();
        return;
    }
    const QRectF target = retractAnchorFrame_ ? *retractAnchorFrame_
                                              : NotchGeometry::notchPanelFrame(services_.notchArea(), kAnchorContentWidth);
    QPointer<NotchTimerPanelController> self(this);
    panel_->animateTo(target, 0, kCloseSeconds, kNotchTimerPanelCloseCurve, [self] {
        if (self)
            self->finishClosing();
    });
}

void NotchTimerPanelController::releasePlace()
{
    if (std::exchange(placed_, false) && services_.layout)
        services_.layout->release(TopOfScreenLayout::Surface::timerCard);
}

void NotchTimerPanelController::finishClosing()
{
    releasePlace();
    panel_->orderOut();
    removeDismissMonitors();
    if (Action done = std::exchange(onDidClose_, nullptr))
        done();
}

bool NotchTimerPanelController::isVisible() const
{
    return panel_ && panel_->isVisible();
}

void NotchTimerPanelController::installDismissMonitors()
{
    removeDismissMonitors();
    if (!services_.pointer)
        return;
    QPointer<NotchTimerPanelController> self(this);
    services_.pointer->start([self](QPoint position) {
        if (self && self->isVisible() && !self->panel_->frame().contains(position))
            self->close(true);
    });
}

void NotchTimerPanelController::removeDismissMonitors()
{
    if (services_.pointer)
        services_.pointer->stop();
}

}  // namespace ploxen
