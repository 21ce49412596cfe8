#include "ui/timers/CountdownAuroraPopupController.h"

#include "platform/GlobalPointerMonitor.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace ploxen {

namespace {

constexpr CubicBezier kCountdownPopupFadeInCurve{0.18, 0.95, 0.28, 1.0};

}  // namespace

CountdownAuroraPopupController::CountdownAuroraPopupController(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    if (!services_.visibleFrame) {
        services_.visibleFrame = &FloatingCardWindow::mainScreenAvailableArea;
    }
    if (services_.layout) {
        connect(services_.layout, &TopOfScreenLayout::moved, this, [this](TopOfScreenLayout::Surface surface, const QRectF& frame) {
            if (surface == TopOfScreenLayout::Surface::countdownAlert && presented_ && panel_)
                panel_->animateTo(frame, 1, kFadeInSeconds, kCountdownPopupFadeInCurve);
        });
    }
}

CountdownAuroraPopupController::~CountdownAuroraPopupController()
{
    removeDismissMonitors();
}

QString CountdownAuroraPopupController::shownLabel(const QString& label)
{
    const QString trimmed = label.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Countdown") : trimmed;
}

QRectF CountdownAuroraPopupController::cardFrame(const QRectF& visible)
{
    return QRectF(visible.center().x() - kWidth / 2, visible.center().y() - kAboveCentre - kHeight / 2, kWidth, kHeight);
}

void CountdownAuroraPopupController::showDueAlert(const QString& label, bool playSound, DueAlertOpening opening, std::function<void()> onStopSound,
                                                  std::function<void()> onDismiss, std::function<void(AlertCardDeparture)> onWentAway)
{
    if (!panel_) {
        panel_ = std::make_unique<FloatingCardWindow>(FloatingCardWindow::Options{.card = QUrl(QStringLiteral("qrc:/qml/timers/CountdownDueAlert.qml")),
                                                                              .title = QStringLiteral("Countdown Finished"),
                                                                              .size = QSizeF(kWidth, kHeight),
                                                                              .takesFocus = true,
                                                                              .listed = true,
                                                                              .alert = true});
        // Escape in the card is the card's: it goes no further.
        panel_->setKeepsEscape(true);
        connect(panel_.get(), &FloatingCardWindow::escapePressed, this, [this](bool withTheKeyboard) {
            wentAway(withTheKeyboard ? AlertCardDeparture::escape : AlertCardDeparture::escapeElsewhere);
        });
        // Up without the keyboard, it still closes on an Escape pressed in another application.
        EscapeWithoutTheKeyboard::shared().closesOnEscape(*panel_->window());
        connect(panel_.get(), &FloatingCardWindow::closeRequested, this,
                [this] { wentAway(AlertCardDeparture::windowManagerClose); });
        connect(panel_.get(), &FloatingCardWindow::covered, this, [this] { wentAway(AlertCardDeparture::covered); });
        if (QQuickItem* card = panel_->card()) {
            connect(card, SIGNAL(stopSoundClicked()), this, SLOT(cardStopSoundClicked()));
            connect(card, SIGNAL(closeClicked()), this, SLOT(cardCloseClicked()));
        }
    }
    onStopSound_ = std::move(onStopSound);
    onDismiss_ = std::move(onDismiss);
    onWentAway_ = std::move(onWentAway);
    if (QQuickItem* card = panel_->card()) {
        card->setProperty("label", shownLabel(label));
        card->setProperty("offersStopSound", playSound);
    }

    const QRectF visible = services_.visibleFrame().value_or(QRectF(0, 0, 1512, 982));
    const QRectF own = cardFrame(visible);
    presented_ = true;
    panel_->setFrame(services_.layout ? services_.layout->place(TopOfScreenLayout::Surface::countdownAlert, own) : own, 0);
    if (playSound && services_.playAlarmLoop)
        services_.playAlarmLoop();
    panel_->orderFront(opening == DueAlertOpening::byTheUser);

    removeDismissMonitors();
    if (services_.pointer) {
        QPointer<CountdownAuroraPopupController> self(this);
        services_.pointer->start([self](QPoint position) {
            if (self && self->isVisible() && self->panel_->pressIsElsewhere(position))
                self->wentAway(AlertCardDeparture::clickOutside);
        });
    }
    panel_->animateTo(panel_->frame(), 1, kFadeInSeconds, kCountdownPopupFadeInCurve);
}

void CountdownAuroraPopupController::hide()
{
    if (!isVisible())
        return;
    stopSound();
    removeDismissMonitors();
    if (presented_ && services_.layout)
        services_.layout->release(TopOfScreenLayout::Surface::countdownAlert);
    presented_ = false;
    QPointer<CountdownAuroraPopupController> self(this);
    panel_->animateTo(panel_->frame(), 0, kFadeOutSeconds, CubicBezier::easeIn(), [self] {
        if (self && self->panel_)
            self->panel_->orderOut();
    });
}

void CountdownAuroraPopupController::wentAway(AlertCardDeparture departure)
{
    // Already fading out (answered, or put away a moment ago): nothing more to tell.
    if (!isVisible() || panel_->restingOpacity() <= 0)
        return;
    hide();
    if (std::function<void(AlertCardDeparture)> told = onWentAway_)
        told(departure);
    // Escape on the card the user turned to answers it, as its Done does.
    if (departure == AlertCardDeparture::escape && services_.announce)
        services_.announce(QStringLiteral("Countdown alert dismissed"));
}

void CountdownAuroraPopupController::cardStopSoundClicked()
{
    stopSound();
    if (std::function<void()> action = onStopSound_)
        action();
}

void CountdownAuroraPopupController::cardCloseClicked()
{
    stopSound();
    if (std::function<void()> action = onDismiss_)
        action();
    if (services_.announce)
        services_.announce(QStringLiteral("Countdown alert dismissed"));
}

bool CountdownAuroraPopupController::isVisible() const
{
    return panel_ && panel_->isVisible();
}

void CountdownAuroraPopupController::stopSound()
{
    if (services_.stopAlarmLoop)
        services_.stopAlarmLoop();
}

void CountdownAuroraPopupController::removeDismissMonitors()
{
    if (services_.pointer)
        services_.pointer->stop();
}

}  // namespace ploxen
