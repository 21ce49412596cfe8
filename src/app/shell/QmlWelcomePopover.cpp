#include "app/shell/QmlWelcomePopover.h"

#include "app/shell/QmlWindowLoader.h"
#include "platform/KeyCaptions.h"
#include "platform/Log.h"
#include "settings/ShortcutCaptions.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/PloxenQml.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

namespace ploxen {

namespace {
constexpr int kGap = 6;
}

QmlWelcomePopover::QmlWelcomePopover(QObject* parent)
    : QObject(parent)
    , engine_(std::make_unique<QQmlEngine>())
{
    PloxenQml::prepareEngine(*engine_);
    // The hint names the key standing for fn as this keyboard has it.
    const QString trigger = KeyCaptions::fnKey();
    engine_->rootContext()->setContextProperty(QStringLiteral("triggerKeyName"), trigger);
    // Beside Right Ctrl the command key is the other Ctrl, named as the setup's last page names it.
    engine_->rootContext()->setContextProperty(QStringLiteral("commandKeyName"),
                                               ShortcutCaptions::chordModifier(trigger, HotkeyType::control));
    auto loaded = loadQmlWindow(*engine_, shellQmlUrl(QStringLiteral("OnboardingPopupView.qml")));
    if (!loaded) {
        LogLine("[Ploxen]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Welcome popover could not be made"))
            .kv(QStringLiteral("error"), loaded.error());
        return;
    }
    window_ = std::move(loaded).value();
    connect(window_.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible && closed_)
            closed_();
    });
}

QmlWelcomePopover::~QmlWelcomePopover()
{
    // No close notice while the object itself goes away.
    closed_ = nullptr;
    window_.reset();
}

bool QmlWelcomePopover::isShown() const
{
    return window_ && window_->isVisible();
}

QPoint QmlWelcomePopover::placement(const QRect& anchor, const QSize& size, const QRect& screen)
{
    // A tray that cannot say where its icon is: the top right corner, where trays mostly sit.
    if (!anchor.isValid() && screen.isValid())
        return {screen.right() + 1 - kGap - size.width(), screen.top() + kGap};
    int x = anchor.center().x() - size.width() / 2;
    int y = anchor.bottom() + 1 + kGap;
    if (screen.isValid()) {
        if (y + size.height() > screen.bottom() + 1)
            y = anchor.top() - kGap - size.height();
        x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
        y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    }
    return {x, y};
}

void QmlWelcomePopover::show(const QRect& anchor, bool signedIn)
{
    if (!window_)
        return;
    window_->setProperty("signedIn", signedIn);
    QScreen* screen = anchor.isValid() ? QGuiApplication::screenAt(anchor.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    window_->setPosition(placement(anchor, window_->size(), available));
    // It comes up by itself (setup finished, the application became active): with the keyboard
    // only from a window of ours, and Escape puts it away as the other such windows.
    QQuickWindow* window = window_.get();
    EscapeWithoutTheKeyboard::shared().closesOnEscape(*window, [window] { window->hide(); });
    showInFront(*window);
}

void QmlWelcomePopover::close()
{
    if (window_ && window_->isVisible())
        window_->hide();
}

void QmlWelcomePopover::setClosedHandler(std::function<void()> handler)
{
    closed_ = std::move(handler);
}

}  // namespace ploxen
