#include "ui/reminders/ReminderAuroraPopupController.h"

#include "platform/LocaleDateText.h"

#include "notes/reminders/NoteReminderManager.h"

#include "platform/GlobalPointerMonitor.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

// The resources live in a static library: without a reference from code the linker drops them.
static void initReminderPopupResources()
{
    Q_INIT_RESOURCE(Reminders);
}

namespace ploxen {

namespace {

constexpr CubicBezier kReminderPopupFadeInCurve{0.18, 0.95, 0.28, 1.0};
const QRectF kFallbackScreen(0, 0, 1512, 982);

}  // namespace

ReminderAuroraPopupController::ReminderAuroraPopupController(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    if (!services_.visibleFrame) {
        services_.visibleFrame = &FloatingCardWindow::mainScreenAvailableArea;
    }
    if (services_.layout) {
        connect(services_.layout, &TopOfScreenLayout::moved, this, [this](TopOfScreenLayout::Surface surface, const QRectF& frame) {
            if (surface == TopOfScreenLayout::Surface::dueAlert && presented_ && panel_) {
                panel_->animateTo(frame, 1, kFadeInSeconds, kReminderPopupFadeInCurve);
                Q_EMIT shownFrameChanged();
            }
        });
    }
}

ReminderAuroraPopupController::~ReminderAuroraPopupController()
{
    removeDismissMonitors();
}

QRectF ReminderAuroraPopupController::frameForPopup(const QSizeF& size, const QRectF& visible)
{
    // Screen y grows downwards here: the centre sits 100 points above the line a third of the way
    // down, as it sits 100 points above the line two thirds up where y grows upwards.
    return QRectF(visible.center().x() - size.width() / 2, visible.top() + visible.height() / 3 - 100 - size.height() / 2,
                  size.width(), size.height());
}

QString ReminderAuroraPopupController::scheduledText(Date dueAt, const QLocale& locale)
{
    // The short time style the reminder chips and answers use (ICU's): QLocale's own short form
    // carries the seconds in some locales ("21:00:13").
    return QStringLiteral("Scheduled ")
           + localeDateText(dueAt, LocaleDateStyle::shortTime, locale)
                 .value_or(locale.toString(dueAt.toDateTime().toLocalTime().time(), QStringLiteral("HH:mm")));
}

void ReminderAuroraPopupController::showDueAlert(const QString& text, Date dueAt, bool playSound, std::function<void()> onDone,
                                                 std::function<void()> onSnooze, std::function<void()> onDismiss,
                                                 std::function<void(AlertCardDeparture)> onWentAway)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    if (!panel_) {
        static const bool registered = (initReminderPopupResources(), true);
        Q_UNUSED(registered);
        panel_ = std::make_unique<FloatingCardWindow>(FloatingCardWindow::Options{.card = QUrl(QStringLiteral("qrc:/qml/reminders/ReminderDueAlertView.qml")),
                                                                              .title = QStringLiteral("Reminder"),
                                                                              .size = QSizeF(kWidth, kHeight),
                                                                              .takesFocus = true,
                                                                              .listed = true,
                                                                              .alert = true});
        // Escape in the alert closes the alert, whatever else the application has going on.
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
            connect(card, SIGNAL(doneClicked()), this, SLOT(cardDoneClicked()));
            connect(card, SIGNAL(snoozeClicked()), this, SLOT(cardSnoozeClicked()));
            connect(card, SIGNAL(closeClicked()), this, SLOT(cardCloseClicked()));
            connect(card, SIGNAL(stopSoundClicked()), this, SLOT(cardStopSoundClicked()));
        }
    }
    ++presentation_;
    onDone_ = std::move(onDone);
    onSnooze_ = std::move(onSnooze);
    onDismiss_ = std::move(onDismiss);
    onWentAway_ = std::move(onWentAway);
    panel_->setTakesClicks(true);
    if (QQuickItem* card = panel_->card()) {
        card->setProperty("text", trimmed);
        card->setProperty("scheduledText", scheduledText(dueAt, services_.locale));
        card->setProperty("offersStopSound", playSound);
    }
    const QRectF visible = services_.visibleFrame().value_or(kFallbackScreen);
    const QRectF own = frameForPopup(QSizeF(kWidth, kHeight), visible);
    presented_ = true;
    panel_->setFrame(services_.layout ? services_.layout->place(TopOfScreenLayout::Surface::dueAlert, own) : own, 0);
    if (playSound && services_.playAlarmLoop)
        services_.playAlarmLoop();
    panel_->orderFront();
    installDismissMonitors();
    panel_->animateTo(panel_->frame(), 1, kFadeInSeconds, kReminderPopupFadeInCurve);
    Q_EMIT shownFrameChanged();
}

void ReminderAuroraPopupController::hide()
{
    // Already fading out: that fade ends it.
    if (!isVisible() || !presented_)
        return;
    stopSound();
    removeDismissMonitors();
    presented_ = false;
    if (services_.layout)
        services_.layout->release(TopOfScreenLayout::Surface::dueAlert);
    Q_EMIT shownFrameChanged();
    QPointer<ReminderAuroraPopupController> self(this);
    const quint64 presentation = presentation_;
    panel_->animateTo(panel_->frame(), 0, kFadeOutSeconds, CubicBezier::easeIn(), [self, presentation] {
        if (self && self->panel_ && self->presentation_ == presentation)
            self->panel_->orderOut();
    });
}

std::optional<QRectF> ReminderAuroraPopupController::shownFrame() const
{
    if (!presented_ || !isVisible())
        return std::nullopt;
    return panel_->restingFrame();
}

bool ReminderAuroraPopupController::isVisible() const
{
    return panel_ && panel_->isVisible();
}

void ReminderAuroraPopupController::answer(const std::function<void()>& action)
{
    stopSound();
    QPointer<ReminderAuroraPopupController> self(this);
    const quint64 answered = presentation_;
    // The action may hide this alert itself, or show the next one: that one stays.
    if (std::function<void()> run = action)
        run();
    if (self && self->presentation_ == answered)
        self->hide();
}

void ReminderAuroraPopupController::wentAway(AlertCardDeparture departure)
{
    if (!isVisible() || !presented_)
        return;
    const std::function<void(AlertCardDeparture)> told = onWentAway_;
    answer([told, departure] {
        if (told)
            told(departure);
    });
    // Escape on the card the user turned to is the user's answer, as its close button is.
    if (departure == AlertCardDeparture::escape)
        say(putAwayWords());
}

QString ReminderAuroraPopupController::snoozedWords()
{
    return QStringLiteral("Reminder snoozed for %1 minutes.").arg(NoteReminderManager::kBannerSnoozeMinutes);
}

QString ReminderAuroraPopupController::doneWords()
{
    return QStringLiteral("Reminder marked done.");
}

QString ReminderAuroraPopupController::putAwayWords()
{
    return QStringLiteral("Reminder put away; it comes back in %1 minutes.")
        .arg(qRound(NoteReminderManager::kDismissQuietSeconds / 60.0));
}

void ReminderAuroraPopupController::say(const QString& words)
{
    if (services_.announce)
        services_.announce(words);
}

void ReminderAuroraPopupController::cardDoneClicked()
{
    // Said only of the card that is up, not of one already on its way out.
    const bool up = presented_;
    answer(onDone_);
    if (up)
        say(doneWords());
}

void ReminderAuroraPopupController::cardSnoozeClicked()
{
    // Said only of the card that is up, not of one already on its way out.
    const bool up = presented_;
    answer(onSnooze_);
    if (up)
        say(snoozedWords());
}

void ReminderAuroraPopupController::cardCloseClicked()
{
    // Said only of the card that is up, not of one already on its way out.
    const bool up = presented_;
    answer(onDismiss_);
    if (up)
        say(putAwayWords());
}

void ReminderAuroraPopupController::cardStopSoundClicked()
{
    stopSound();
}

void ReminderAuroraPopupController::stopSound()
{
    if (services_.stopAlarmLoop)
        services_.stopAlarmLoop();
}

void ReminderAuroraPopupController::installDismissMonitors()
{
    removeDismissMonitors();
    if (!services_.pointer)
        return;
    QPointer<ReminderAuroraPopupController> self(this);
    services_.pointer->start([self](QPoint position) {
        if (self && self->isVisible() && self->panel_->pressIsElsewhere(position))
            self->wentAway(AlertCardDeparture::clickOutside);
    });
}

void ReminderAuroraPopupController::removeDismissMonitors()
{
    if (services_.pointer)
        services_.pointer->stop();
}

}  // namespace ploxen
