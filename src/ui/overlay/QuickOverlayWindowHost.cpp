/*
 * Puts the pill and its release poof on screen in two Qt Quick windows. The pill's window lives as
 * long as the host; the poof's is made by the first startPoof(), hidden by stopPoof() and reused
 * until destroyPoof(). attach() supplies the view and the event receiver, and until then clipping
 * and activity forwarding do nothing. The input region is remembered and applied again when the
 * pill window is shown, while the clip is worked out afresh from the view.
 */
#include "ui/overlay/QuickOverlayWindowHost.h"

#include "ui/overlay/OverlayPillItem.h"
#include "ui/overlay/OverlayPillPainter.h"
#include "ui/overlay/OverlayPillView.h"
#include "ui/overlay/OverlayPoofView.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/WindowShapeClip.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QQuickWindow>
#include <QScreen>

namespace ploxen {

namespace {

// Shared by both windows. With the window manager bypassed, stacking rests on the raise() calls
// below.
constexpr Qt::WindowFlags kOverlayWindowFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                                | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint
                                                | Qt::NoDropShadowWindowHint;

}  // namespace

QuickOverlayWindowHost::QuickOverlayWindowHost(bool hasCompositor, QObject* parent)
    : QObject(parent)
    , window_(std::make_unique<QQuickWindow>())
{
    clip_ = new WindowShapeClip(*window_, hasCompositor);
    window_->setFlags(kOverlayWindowFlags);
    // A surface format counts only when the native window is created, so it is set before the
    // first show.
    window_->setFormat(translucentWindowFormat());
    window_->setColor(Qt::transparent);
    window_->setTitle(QStringLiteral("Ploxen recording pill"));
    window_->resize(static_cast<int>(OverlayPillView::viewWidth), static_cast<int>(OverlayPillView::viewHeight));
    pillItem_ = new OverlayPillItem(window_->contentItem());
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The application can change state before attach() has supplied a receiver.
        if (events_)
            events_->handleApplicationActivityChanged(state == Qt::ApplicationActive);
    });
}

QuickOverlayWindowHost::~QuickOverlayWindowHost()
{
    destroyPoof();
}

void QuickOverlayWindowHost::attach(OverlayPillView& view, OverlayWindowHostEvents& events)
{
    // Both are borrowed, not owned, and have to stay alive while the host can still use them.
    view_ = &view;
    events_ = &events;
    pillItem_->setView(&view);
    pillItem_->setEvents(&events);
}

std::optional<QRect> QuickOverlayWindowHost::screenAvailableGeometry() const
{
    // The pointer's screen comes first. screenAt() gives null for a point on no screen, so the
    // primary screen stands in; with no screen at all the answer is empty.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

QRect QuickOverlayWindowHost::frame() const
{
    return window_->geometry();
}

void QuickOverlayWindowHost::setPosition(QPoint topLeft)
{
    window_->setPosition(topLeft);
}

void QuickOverlayWindowHost::orderFront()
{
    if (!window_->isVisible()) {
        // Shape and clip follow the show, when the native window exists; the region may have been
        // set while the window was hidden.
        window_->show();
        applyInputShape();
        updateClipMask();
    }
    window_->raise();
}

void QuickOverlayWindowHost::orderOut()
{
    window_->hide();
}

bool QuickOverlayWindowHost::isVisible() const
{
    return window_->isVisible();
}

void QuickOverlayWindowHost::displayNow()
{
    // Nothing is painted before this returns: both calls schedule a coming frame.
    pillItem_->update();
    window_->requestUpdate();
}

void QuickOverlayWindowHost::requestUpdate()
{
    updateClipMask();
}

QPointF QuickOverlayWindowHost::cursorPosition() const
{
    return QCursor::pos();
}

void QuickOverlayWindowHost::setInputRegion(const QRegion& region)
{
    inputRegion_ = region;
    applyInputShape();
}

void QuickOverlayWindowHost::applyInputShape()
{
    // The qualification matters: unqualified, the name would find the member function, which calls
    // this one.
    ploxen::setInputRegion(*window_, inputRegion_);
}

void QuickOverlayWindowHost::updateClipMask()
{
    // Without a compositor the window is cut to the pill and its badge.
    if (!clip_->clips() || !view_)
        return;
    QList<QPainterPath> outlines{OverlayPillPainter::capsulePath(view_->pillRect())};
    if (const std::optional<QRectF> badge = OverlayPillPainter::modeBadgeRect(*view_)) {
        QPainterPath rounded;
        rounded.addRoundedRect(*badge, OverlayPillPainter::modeBadgeRadius, OverlayPillPainter::modeBadgeRadius);
        outlines << rounded;
    }
    clip_->setOutlines(outlines);
}

void QuickOverlayWindowHost::popUpMenu(const QList<MenuItem>& items, QPoint global, std::function<void(const QString&)> chosen)
{
    auto* menu = new QMenu();
    // The menu has no parent and deletes itself on closing, taking its actions along.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : items) {
        QAction* action = menu->addAction(item.title);
        action->setCheckable(true);
        action->setChecked(item.checked);
        const QString code = item.code;
        // popup() returns at once, so the callback and the code are captured by value; the
        // arguments of this call are gone by the time an entry is picked.
        QObject::connect(action, &QAction::triggered, menu, [chosen, code] {
            if (chosen)
                chosen(code);
        });
    }
    menu->popup(global);
}

void QuickOverlayWindowHost::startPoof(PoofRun run)
{
    if (!poofWindow_) {
        poofWindow_ = std::make_unique<QQuickWindow>();
        poofWindow_->setFlags(kOverlayWindowFlags | Qt::WindowTransparentForInput);
        poofWindow_->setFormat(translucentWindowFormat());
        poofWindow_->setColor(Qt::transparent);
        poofWindow_->setTitle(QStringLiteral("Ploxen release poof"));
        poofView_ = new OverlayPoofView(poofWindow_->contentItem());
    }
    poofWindow_->setGeometry(run.frame);
    // The view is reused from run to run, so its size, pill, duration and callback are all
    // replaced before start().
    poofView_->setSize(run.frame.size());
    poofView_->pillRect = run.pillRect;
    poofView_->duration = run.duration;
    poofView_->onComplete = std::move(run.onComplete);
    poofWindow_->show();
    poofWindow_->raise();
    // Directly below the pill.
    window_->raise();
    poofView_->start();
}

void QuickOverlayWindowHost::stopPoof()
{
    if (!poofView_)
        return;
    poofView_->stop();
    poofWindow_->hide();
}

void QuickOverlayWindowHost::destroyPoof()
{
    if (!poofWindow_)
        return;
    // The run is stopped while its window still exists. The destructor comes through here too, and
    // a second call finds no window and returns.
    poofView_->stop();
    poofWindow_->hide();
    poofWindow_.reset();
    // stopPoof() tests this pointer, so it has to be cleared together with the window.
    poofView_ = nullptr;
}

}  // namespace ploxen
