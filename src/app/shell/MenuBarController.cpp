#include "app/shell/MenuBarController.h"

#include "records/AppNotifications.h"
#include "app/shell/QmlWelcomePopover.h"
#include "app/shell/QmlWindowLoader.h"
#include "app/shell/TrayStatusItem.h"
#include "platform/Log.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>

namespace ploxen {

namespace {

constexpr QSize kMenuBarIconSize(24, 20);

LogLine menuBarControllerLog(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[Ploxen]"), QString::fromUtf8(emoji), level);
}

// The stand-in when the artwork is missing: a small waveform, drawn rather than taken from an
// icon theme that may not have one.
QIcon waveformIcon()
{
    QPixmap pixmap(kMenuBarIconSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xe8, 0xe8, 0xec), 2, Qt::SolidLine, Qt::RoundCap));
    const int heights[] = {4, 10, 16, 8, 12, 6};
    for (int i = 0; i < 6; ++i) {
        const qreal x = 4 + i * 3.2;
        const qreal h = heights[i];
        painter.drawLine(QPointF(x, 10 - h / 2), QPointF(x, 10 + h / 2));
    }
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

MenuBarController::MenuBarController(MenuBarHost& host, Scheduler& scheduler, NotificationCenter& center,
                                     StatusItemFactory statusItemFactory, PopoverFactory popoverFactory,
                                     QObject* parent)
    : QObject(parent)
    , host_(host)
    , scheduler_(scheduler)
    , center_(center)
    , statusItemFactory_(std::move(statusItemFactory))
    , popoverFactory_(std::move(popoverFactory))
{
    if (!statusItemFactory_)
        statusItemFactory_ = [] { return std::make_unique<TrayStatusItem>(); };
    if (!popoverFactory_)
        popoverFactory_ = [] { return std::make_unique<QmlWelcomePopover>(); };
}

MenuBarController::~MenuBarController()
{
    pendingPopoverWork_.cancel();
    if (popover_)
        popover_->setClosedHandler({});
}

QString MenuBarController::menuBarIconPath()
{
    // Registers the shell's resources, the icon among them.
    shellQmlUrl(QString());
    return QStringLiteral(":/icons/ploxen-menubar-icon.png");
}

void MenuBarController::observeNotifications()
{
    auto bind = [this](QLatin1StringView name, std::function<void(const Notification&)> handler) {
        observers_.push_back(center_.addObserver(QString(name), nullptr, std::move(handler), this));
    };
    bind(ShellNotifications::showPillComponentPreview, [this](const Notification&) { handleShowPillComponentPreview(); });
    bind(ShellNotifications::transcriptionRetryRequested,
         [this](const Notification& n) { handleTranscriptionRetryRequested(n); });
    bind(ShellNotifications::transientProcessingInfoRequested,
         [this](const Notification& n) { handleTransientProcessingInfoRequested(n); });
    bind(AppNotifications::tuskelOnboardingDidComplete, [this](const Notification&) { handleOnboardingDidComplete(); });
}

void MenuBarController::setupMenuBar()
{
    menuBarControllerLog("📍").text(QStringLiteral("setupMenuBar() called"));
    statusItem_ = statusItemFactory_();
    menuBarControllerLog("📍").text(QStringLiteral("statusItem created: %1").arg(statusItem_ ? QStringLiteral("success") : QStringLiteral("FAILED")));

    if (statusItem_ && !statusItem_->hasButton()) {
        menuBarControllerLog("❌", LogLevel::Error).text(QStringLiteral("FAILED to get status bar button!"));
    } else if (statusItem_) {
        menuBarControllerLog("📍").text(QStringLiteral("Got status bar button"));
        const QString path = menuBarIconPath();
        QImage source;
        if (QFileInfo::exists(path))
            source = QImageReader(path).read();
        if (!source.isNull()) {
            menuBarControllerLog("✅").text(QStringLiteral("Loaded menu bar icon from: %1").arg(path));
            menuBarControllerLog("✅").text(QStringLiteral("Original image size: %1 x %2").arg(source.width()).arg(source.height()));
            // Drawn at twice the size for sharp edges on dense screens; it keeps its own colours.
            QImage drawn(kMenuBarIconSize * 2, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            {
                QPainter painter(&drawn);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                painter.drawImage(QRect(QPoint(0, 0), drawn.size()), source);
            }
            drawn.setDevicePixelRatio(2);
            statusItem_->setIcon(QIcon(QPixmap::fromImage(drawn)), QString());
            menuBarControllerLog("✅").text(QStringLiteral("Set menu bar icon (size: %1 x %2 pt - max for menu bar)")
                                  .arg(kMenuBarIconSize.width())
                                  .arg(kMenuBarIconSize.height()));
        } else {
            menuBarControllerLog("⚠️", LogLevel::Warning).text(QStringLiteral("Could not load menu bar icon, using fallback"));
            statusItem_->setIcon(waveformIcon(), QStringLiteral("Ploxen"));
        }
        menuBarControllerLog("✅").text(QStringLiteral("Menu bar button configured with action"));
    }

    model_.emplace(host_.releaseMenuBarText(), host_.updateButtonTitle());
    model_->setRecording(dictationRecording_ || meetingRecording_);
    if (statusItem_) {
        QPointer<MenuBarController> self(this);
        StatusItem::Handlers handlers;
        handlers.clicked = [self] {
            if (self)
                self->menuBarClicked();
        };
        handlers.action = [self](StatusMenuAction action) {
            if (self)
                self->perform(action);
        };
        handlers.menuWillOpen = [self] {
            if (self)
                self->menuWillOpen();
        };
        statusItem_->setHandlers(std::move(handlers));
        renderMenu();
        menuBarControllerLog("✅").text(QStringLiteral("Menu created and attached to status item"));
    }

    applyWorkTimerMenuState(host_.workTimerMenuState());
    if (speechModel_)
        applySpeechModelState(*speechModel_);
    refreshUpdateMenuItems();
    tryPresentPendingMenuBarWelcomePopover(QStringLiteral("setupMenuBar"));

    QPointer<MenuBarController> self(this);
    host_.refreshUpdates(UpdateRefresh::ifNeeded, [self] {
        if (self)
            self->refreshUpdateMenuItems();
    });
}

void MenuBarController::renderMenu()
{
    if (statusItem_ && model_)
        statusItem_->setMenu(*model_);
}

void MenuBarController::menuBarClicked()
{
    host_.openSettings();
}

void MenuBarController::perform(StatusMenuAction action)
{
    // Which entry ran is what tells a menu that closed on a choice from one closed by a focus change.
    if (action != StatusMenuAction::none)
        menuBarControllerLog("🖱️").text(QStringLiteral("Menu item chosen")).kv(QStringLiteral("action"), toString(action));
    switch (action) {
    case StatusMenuAction::none: return;
    case StatusMenuAction::toggleRecording:
        // "Stop Recording" over a meeting stops the meeting, as its chord does.
        if (meetingRecording_ && !dictationRecording_)
            center_.post(QString(AppNotifications::meetingHotkeyToggleRecording));
        else
            host_.toggleRecording();
        return;
    case StatusMenuAction::togglePauseResumeWorkTimer: host_.togglePauseResumeWorkTimer(); return;
    case StatusMenuAction::stopWorkTimerFromMenu: host_.stopWorkTimerFromMenu(); return;
    case StatusMenuAction::showFinishedCountdown: host_.showFinishedCountdownFromMenu(); return;
    case StatusMenuAction::openWorkTimerFromMenu: host_.openWorkTimerFromMenu(); return;
    case StatusMenuAction::giveFeedback: host_.giveFeedback(); return;
    case StatusMenuAction::openAccount: host_.openAccount(); return;
    case StatusMenuAction::openPloxenHome: host_.openPloxenHome(); return;
    case StatusMenuAction::openSettingsAction: host_.openSettings(); return;
    case StatusMenuAction::checkForUpdates: checkForUpdates(); return;
    case StatusMenuAction::quitApp: host_.quitApp(); return;
    case StatusMenuAction::retrySpeechModelSetup: host_.retrySpeechModelSetup(); return;
    }
}

void MenuBarController::checkForUpdates()
{
    // The entry stays enabled while the check runs.
    QPointer<MenuBarController> self(this);
    host_.refreshUpdates(UpdateRefresh::forced, [self] {
        if (!self)
            return;
        self->refreshUpdateMenuItems();
        self->host_.openUpdateDestination();
    });
}

void MenuBarController::refreshUpdateMenuItems()
{
    if (!model_)
        return;
    model_->setVersionTitle(host_.releaseMenuBarText());
    model_->setUpdateTitle(host_.updateButtonTitle());
    renderMenu();
}

void MenuBarController::setRecordingMenuTitle(bool isRecording)
{
    dictationRecording_ = isRecording;
    applyRecordingTitle();
}

void MenuBarController::setMeetingRecording(bool isRecording)
{
    meetingRecording_ = isRecording;
    applyRecordingTitle();
}

void MenuBarController::applyRecordingTitle()
{
    if (!model_)
        return;
    model_->setRecording(dictationRecording_ || meetingRecording_);
    renderMenu();
}

void MenuBarController::applyWorkTimerMenuState(const WorkTimerMenuState& state)
{
    if (!model_)
        return;
    model_->applyWorkTimer(state);
    renderMenu();
}

void MenuBarController::applySpeechModelState(const SpeechModelMenuState& state)
{
    speechModel_ = state;
    if (statusItem_)
        statusItem_->setToolTip(state.toolTip);
    if (!model_)
        return;
    model_->applySpeechModel(state);
    renderMenu();
}

void MenuBarController::menuWillOpen()
{
    dismissMenuBarWelcomePopover(true);
    applyWorkTimerMenuState(host_.workTimerMenuState());
}

void MenuBarController::cancelPendingPopoverWork()
{
    pendingPopoverWork_.cancel();
    pendingPopoverWork_ = TimerHandle();
}

void MenuBarController::queueMenuBarWelcomePopover(const QString& trigger, Duration delay)
{
    if (!host_.hasCompletedOnboarding())
        return;
    if (host_.hasSeenMenuBarWelcomePopover()) {
        pendingPopover_ = false;
        cancelPendingPopoverWork();
        return;
    }
    pendingPopover_ = true;
    cancelPendingPopoverWork();
    QPointer<MenuBarController> self(this);
    pendingPopoverWork_ = scheduler_.schedule(delay, [self, trigger] {
        if (self)
            self->tryPresentPendingMenuBarWelcomePopover(trigger);
    });
}

void MenuBarController::tryPresentPendingMenuBarWelcomePopover(const QString& trigger)
{
    if (!pendingPopover_)
        return;
    if (!host_.hasCompletedOnboarding()) {
        pendingPopover_ = false;
        return;
    }
    if (host_.hasSeenMenuBarWelcomePopover()) {
        pendingPopover_ = false;
        cancelPendingPopoverWork();
        return;
    }
    if (host_.isOnboardingPromptOwnerActive()) {
        queueMenuBarWelcomePopover(trigger + QStringLiteral("_waitingForOnboarding"), kWaitingForOnboardingDelay);
        return;
    }
    if (!host_.isApplicationActive() || !statusItem_ || !statusItem_->hasButton())
        return;
    // A tray that does not say where its icon is gets the hint in the top right corner.
    const QRect anchor = statusItem_->anchorGeometry().value_or(QRect());
    WelcomePopover& popover = ensureMenuBarWelcomePopover();
    if (popover.isShown())
        return;
    pendingPopover_ = false;
    cancelPendingPopoverWork();
    popover.show(anchor, host_.isSignedIn());
    menuBarControllerLog("🧭").text(QStringLiteral("Presented menu bar welcome popover")).group().kv(QStringLiteral("trigger"), trigger);
}

WelcomePopover& MenuBarController::ensureMenuBarWelcomePopover()
{
    if (!popover_) {
        popover_ = popoverFactory_();
        QPointer<MenuBarController> self(this);
        popover_->setClosedHandler([self] {
            if (self)
                self->popoverDidClose();
        });
    }
    return *popover_;
}

void MenuBarController::dismissMenuBarWelcomePopover(bool markSeen)
{
    if (markSeen && !host_.hasSeenMenuBarWelcomePopover())
        host_.setHasSeenMenuBarWelcomePopover();
    pendingPopover_ = false;
    cancelPendingPopoverWork();
    if (popover_)
        popover_->close();
}

void MenuBarController::popoverDidClose()
{
    pendingPopover_ = false;
    cancelPendingPopoverWork();
    if (!host_.hasSeenMenuBarWelcomePopover())
        host_.setHasSeenMenuBarWelcomePopover();
}

void MenuBarController::handleOnboardingDidComplete()
{
    if (host_.hasCompletedOnboarding())
        queueMenuBarWelcomePopover(QStringLiteral("onboardingCompleted"), kOnboardingCompletedPopoverDelay);
}

void MenuBarController::handleTranscriptionRetryRequested(const Notification& notification)
{
    if (auto id = ShellNotifications::retryDictationId(notification.userInfo))
        host_.retryTranscription(*id);
}

void MenuBarController::handleTransientProcessingInfoRequested(const Notification& notification)
{
    if (auto info = ShellNotifications::TransientProcessingInfo::fromUserInfo(notification.userInfo))
        host_.showTransientProcessingInfo(info->text, info->duration, info->style);
}

void MenuBarController::showPillComponentPreview()
{
    if (host_.isPillComponentPreviewEnabled())
        host_.showPillComponentPreviewWindow();
}

void MenuBarController::hidePillComponentPreview()
{
    host_.hidePillComponentPreviewWindow();
}

void MenuBarController::handleShowPillComponentPreview()
{
    showPillComponentPreview();
}

}  // namespace ploxen
