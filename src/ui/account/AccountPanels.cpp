/*
 * Opens and closes the account popover at the tray, the central sign-in window and the feedback
 * form. Three app notifications drive the account windows: two ask for one of them, unless the
 * main window already shows the account, and the third closes them once sign-in completes. Each
 * window is created from QML around a model owned here, and is destroyed before that model is
 * replaced or dropped. Closing an account window hides it, and a queued step then frees it with
 * its model.
 */
#include "ui/account/AccountPanels.h"

#include "account/AuthManager.h"
#include "account/FeedbackManager.h"
#include "platform/Log.h"
#include "records/AppNotifications.h"
#include "ui/account/AccountPopoverModel.h"
#include "ui/account/AccountViews.h"
#include "ui/account/FeedbackFormModel.h"
#include "ui/theme/PloxenQml.h"

#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>

namespace ploxen {

namespace {

void logAccountPanels(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine("[Ploxen]", level == LogLevel::Error ? QStringLiteral("❌") : QString(), level).text(text);
}

// Without a compositor a transparent window shows black where nothing is drawn: the window keeps
// only the bubble (rounded) and its tail. The shape follows the items, which get their final size
// only once the window has been laid out and shown.
void maskToBubbleAndTail(QQuickWindow& window)
{
    // Both items are found by objectName: renaming "bubble" in the QML leaves the mask unset, and
    // renaming "anchorTail" cuts the tail out of it.
    auto* bubble = window.findChild<QQuickItem*>(QStringLiteral("bubble"));
    auto* tail = window.findChild<QQuickItem*>(QStringLiteral("anchorTail"));
    if (!bubble)
        return;
    // Scene coordinates start at the window's top left corner, which is also the origin of the
    // mask.
    const QRectF bubbleRect = bubble->mapRectToScene(QRectF(0, 0, bubble->width(), bubble->height()));
    QPainterPath shape;
    shape.addRoundedRect(bubbleRect, 14, 14);
    QRegion region(shape.toFillPolygon().toPolygon());
    if (tail && tail->isVisible()) {
        // The tail's triangle, its tip towards the anchor.
        const QRectF r = tail->mapRectToScene(QRectF(0, 0, tail->width(), tail->height()));
        const bool onTop = window.property("tailOnTop").toBool();
        // A tail 20 wide and 10 high at (140, 0) gives (140, 10), (150, 0), (160, 10) when on top;
        // otherwise the tip is the middle of the bottom edge.
        const QPolygonF triangle = onTop ? QPolygonF({r.bottomLeft(), QPointF(r.center().x(), r.top()), r.bottomRight()})
                                         : QPolygonF({r.topLeft(), QPointF(r.center().x(), r.bottom()), r.topRight()});
        region += QRegion(triangle.toPolygon());
    }
    // One layout pass can change several of the watched properties, so an unchanged region is not
    // set again.
    if (region != window.mask())
        window.setMask(region);
}

void keepMaskedToBubbleAndTail(QQuickWindow& window)
{
    QQuickWindow* target = &window;
    const auto remask = [target] { maskToBubbleAndTail(*target); };
    for (const char* name : {"bubble", "anchorTail"}) {
        auto* item = window.findChild<QQuickItem*>(QString::fromLatin1(name));
        if (!item)
            continue;
        // The signals in the braces must share one type, here members without arguments. With the
        // window as context the connections end when it is destroyed, so remask does not run on a
        // dead pointer.
        for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged,
                            &QQuickItem::visibleChanged})
            QObject::connect(item, signal, target, remask);
    }
    remask();
}

}  // namespace

AccountPanels::AccountPanels(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
{
    showToken_ = d_.notifications.addObserver(
        QString(AppNotifications::tuskelShowAccountAuth), nullptr,
        [this](const Notification&) {
            if (!d_.mainWindowShowsAccount())
                showAccountPopover();
        },
        this);
    centralToken_ = d_.notifications.addObserver(
        QString(AppNotifications::tuskelShowCentralAccountAuth), nullptr,
        [this](const Notification& notification) {
            // The request is left to the main window, and panels still open are closed so that the
            // account is not shown twice.
            if (d_.mainWindowShowsAccount()) {
                closeAccountSurfaces();
                return;
            }
            const auto intent = AccountAuthLaunchIntent::fromUserInfo(
                notification.userInfo.isEmpty() ? std::nullopt : std::optional<QVariantMap>(notification.userInfo));
            showCentralSignIn(intent);
        },
        this);
    completeToken_ = d_.notifications.addObserver(
        QString(AppNotifications::tuskelAuthDidComplete), nullptr, [this](const Notification&) { closeAccountSurfaces(); }, this);
}

AccountPanels::~AccountPanels()
{
    // Windows go before the models their views read.
    popover_.reset();
    central_.reset();
    feedbackWindow_.reset();
}

// Returns null, after logging, when the QML does not load or its root is not a window; the callers
// then stop. The model is handed over during creation, so that bindings find it on their first
// evaluation, and it must outlive the window.
std::unique_ptr<QQuickWindow> AccountPanels::makeWindow(const QUrl& url, const char* property, QObject* model)
{
    if (!engine_) {
        engine_ = std::make_unique<QQmlEngine>();
        // The feedback form uses the shared theme and controls.
        PloxenQml::prepareEngine(*engine_);
    }
    QQmlComponent component(engine_.get(), url, QQmlComponent::PreferSynchronous);
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QString::fromLatin1(property), QVariant::fromValue<QObject*>(model)}}));
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window) {
        logAccountPanels(QStringLiteral("Account window could not be created: ") + component.errorString().trimmed(), LogLevel::Error);
        return nullptr;
    }
    // Ownership moves to the window pointer below; without the release both pointers would delete
    // the same object.
    object.release();
    return std::unique_ptr<QQuickWindow>(window);
}

std::unique_ptr<AccountPopoverModel> AccountPanels::makePopoverModel(bool atTray, const std::optional<AccountAuthLaunchIntent>& intent)
{
    AccountPopoverModel::Options options;
    options.showsAnchorTail = atTray;
    options.showsBrandLogo = !atTray;
    options.launchIntent = intent;
    options.startsLaunchProviderAtOnce = d_.automationEnabled();
    options.bringToFront = [this] { bringToFront(); };
    options.backendConfigFile = d_.backendConfigFile;
    return std::make_unique<AccountPopoverModel>(d_.manager, d_.notifications, std::move(options));
}

// Works from the window's current size, so it has to run again whenever that size changes.
TrayPopoverPlacement AccountPanels::placeAtTray(QQuickWindow& window)
{
    const std::optional<QRect> icon = d_.trayIcon();
    const QPoint pointer = d_.pointer ? d_.pointer() : QPoint();
    // The probe picks the screen area: the icon's centre when its rectangle is valid, the pointer
    // otherwise.
    const QPoint probe = icon && icon->isValid() ? icon->center() : pointer;
    const QRect screen = d_.screenArea ? d_.screenArea(probe) : QRect();
    const TrayPopoverPlacement placed = TrayPopoverPlacement::place(icon, pointer, window.size(), screen);
    window.setPosition(placed.topLeft);
    lastPlacement_ = placed;
    return placed;
}

void AccountPanels::showAccountPopover()
{
    // A fresh form each time, as a newly opened popover has.
    popover_.reset();
    popoverModel_ = makePopoverModel(true, std::nullopt);
    popover_ = makeWindow(AccountViews::popoverWindowUrl(), "popover", popoverModel_.get());
    if (!popover_)
        return;
    // The height follows the content (an error line, the signed-in view): placed again each time.
    QQuickWindow* window = popover_.get();
    // The check drops a height change that arrives once popover_ no longer holds this window.
    const auto replace = [this, window] {
        if (popover_.get() != window)
            return;
        const TrayPopoverPlacement placed = placeAtTray(*window);
        window->setProperty("tailOnTop", placed.tailOnTop);
        window->setProperty("tailX", placed.tailX);
    };
    // Placed before the first mask, which reads tailOnTop, and again after show(), when the layout
    // may have given the window another size.
    replace();
    connect(window, &QWindow::heightChanged, window, replace);
    keepMaskedToBubbleAndTail(*window);
    letGoOnceClosed(window);
    popover_->show();
    replace();
    popover_->requestActivate();
    logAccountPanels(QStringLiteral("Account popover shown at the %1").arg(d_.trayIcon() ? QStringLiteral("tray icon") : QStringLiteral("pointer")));
}

void AccountPanels::showCentralSignIn(const std::optional<AccountAuthLaunchIntent>& intent)
{
    // This hides the popover at once; letGoOnceClosed() has it freed later from the event loop.
    if (popover_)
        popover_->close();
    central_.reset();
    centralModel_ = makePopoverModel(false, intent);
    central_ = makeWindow(AccountViews::windowUrl(), "popover", centralModel_.get());
    if (!central_)
        return;
    letGoOnceClosed(central_.get());
    central_->show();
    bringToFront();
}

// A closed panel is dropped, with its form: the next opening builds a fresh one anyway, and a
// hidden window kept for nothing holds its memory and, with a field focused, blinks that field's
// cursor on a timer for as long as the process runs.
void AccountPanels::letGoOnceClosed(QQuickWindow* window)
{
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        // Later: the window may be closing from one of its own handlers.
        if (!visible)
            QMetaObject::invokeMethod(this, [this, window] { letGoIfClosed(window); }, Qt::QueuedConnection);
    });
}

// The window may be gone by the time this queued call runs, so the argument is an address to
// compare and is not dereferenced. The visibility test spares a panel that has been shown again in
// the meantime.
void AccountPanels::letGoIfClosed(QQuickWindow* window)
{
    // Compared before any use: a newer window may have replaced it already.
    if (popover_.get() == window && !popover_->isVisible()) {
        popover_.reset();
        popoverModel_.reset();
    } else if (central_.get() == window && !central_->isVisible()) {
        central_.reset();
        centralModel_.reset();
    }
}

void AccountPanels::showFeedbackForm()
{
    feedbackWindow_.reset();
    feedbackModel_ = std::make_unique<FeedbackFormModel>(d_.feedback, d_.lastTranscript());
    feedbackWindow_ = makeWindow(AccountViews::feedbackWindowUrl(), "feedback", feedbackModel_.get());
    if (!feedbackWindow_)
        return;
    QQuickWindow* window = feedbackWindow_.get();
    const auto replace = [this, window] {
        if (feedbackWindow_.get() == window)
            placeAtTray(*window);
    };
    replace();
    connect(window, &QWindow::heightChanged, window, replace);
    feedbackWindow_->show();
    feedbackWindow_->requestActivate();
    logAccountPanels(QStringLiteral("Feedback form shown"));
}

// Leaves the feedback form open. The closed panels are freed by the queued letGoIfClosed(), so
// their pointers can still be set when this returns.
void AccountPanels::closeAccountSurfaces()
{
    if (popover_)
        popover_->close();
    if (central_)
        central_->close();
}

void AccountPanels::bringToFront()
{
    // The central window comes first, and the return after one hit keeps the popover from taking
    // the focus from it.
    for (QQuickWindow* window : {central_.get(), popover_.get()}) {
        if (window && window->isVisible()) {
            window->raise();
            window->requestActivate();
            return;
        }
    }
}

}  // namespace ploxen
