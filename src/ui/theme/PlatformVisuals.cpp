#include "ui/theme/PlatformVisuals.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

// Xlib last: its macros clash with the Qt headers above.
#include <X11/Xlib.h>

namespace ploxen {

namespace {

std::optional<bool>& tahoeOverride()
{
    static std::optional<bool> value;
    return value;
}

std::optional<bool>& compositorOverride()
{
    static std::optional<bool> value;
    return value;
}

}  // namespace

namespace PlatformVisuals {

bool isTahoeOrLater()
{
    // The major-version test of the platform this design was drawn for never holds here.
    return tahoeOverride().value_or(false);
}

bool suppressChromeButtonFocus()
{
    return isTahoeOrLater();
}

bool prefersReducedCompositorEffects()
{
    return isTahoeOrLater();
}

bool allowsIdleRepeatAnimations()
{
    return false;
}

bool shaderEffectsAvailable()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    if (QQuickWindow::graphicsApi() == QSGRendererInterface::Software)
        return false;
    return QQuickWindow::sceneGraphBackend() != QLatin1String("software");
}

bool hasCompositor()
{
    if (compositorOverride())
        return *compositorOverride();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, selection) != 0;
}

void setTahoeOrLaterForTesting(std::optional<bool> value)
{
    tahoeOverride() = value;
}

void setCompositorForTesting(std::optional<bool> value)
{
    compositorOverride() = value;
}

}  // namespace PlatformVisuals

}  // namespace ploxen
