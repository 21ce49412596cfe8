#include "ui/theme/PlatformVisuals.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <vector>

// Xlib last: its macros clash with the Qt headers above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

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

std::optional<bool>& reducedEffectsOverride()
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
    // No translucent material or backdrop blur exists on X11: the flat look is the one there is.
    return reducedEffectsOverride().value_or(true);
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

bool isSoftwareRasterizer(const QByteArray& renderer)
{
    // "llvmpipe (LLVM 15.0.6, 256 bits)", "Gallium 0.4 on softpipe", "Software Rasterizer"; a GPU's
    // name may name LLVM too (radeonsi's does), so the match is on the rasterizer's own name.
    const QByteArray name = renderer.toLower();
    return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("software rasterizer");
}

QByteArray openGLRendererName()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

void setTahoeOrLaterForTesting(std::optional<bool> value)
{
    tahoeOverride() = value;
}

void setCompositorForTesting(std::optional<bool> value)
{
    compositorOverride() = value;
}

void setReducedCompositorEffectsForTesting(std::optional<bool> value)
{
    reducedEffectsOverride() = value;
}

}  // namespace PlatformVisuals

void showOnAllDesktops(QWindow& window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display || window.isVisible())
        return;
    window.create();
    const auto handle = static_cast<::Window>(window.winId());
    // Set before mapping, where the window manager reads them; Qt adds its own states to these.
    const long allDesktops = 0xFFFFFFFF;
    XChangeProperty(display, handle, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&allDesktops), 1);
    const Atom sticky = XInternAtom(display, "_NET_WM_STATE_STICKY", False);
    XChangeProperty(display, handle, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&sticky), 1);
    XFlush(display);
}

namespace {
constexpr char kFloatingPanelProperty[] = "_ploxen_floatingPanel";
}  // namespace

void makeFloatingPanel(QWindow& window, bool listed)
{
    window.setProperty(kFloatingPanelProperty, true);
    const Qt::WindowFlags others = window.flags() & ~Qt::WindowType_Mask;
    window.setFlags(others | (listed ? Qt::Dialog : Qt::Tool));
}

bool isFloatingPanel(const QWindow& window)
{
    return window.property(kFloatingPanelProperty).toBool();
}

bool listedByTheWindowManager(const QWindow& window)
{
    const Qt::WindowType type = window.type();
    const Qt::WindowFlags flags = window.flags();
    return (type == Qt::Window || type == Qt::Dialog) && !flags.testFlag(Qt::WindowDoesNotAcceptFocus)
           && !flags.testFlag(Qt::X11BypassWindowManagerHint);
}

void comesUpWithoutTheKeyboard(QWindow& window)
{
    // Read by Qt's X11 window at each map: it then sets the window's user time to 0.
    window.setProperty("_q_showWithoutActivating", true);
}

namespace {
bool& keyboardInOurOtherProcess()
{
    static bool inIt = false;
    return inIt;
}
}  // namespace

void setKeyboardInOurOtherProcess(bool inIt)
{
    keyboardInOurOtherProcess() = inIt;
}

bool ourWindowHasTheKeyboard()
{
    return QGuiApplication::focusWindow() != nullptr || keyboardInOurOtherProcess();
}

void showInFront(QWindow& window)
{
    showInFront(window, ourWindowHasTheKeyboard());
}

void showInFront(QWindow& window, bool takesTheKeyboard)
{
    // Read at each map: set for this showing either way.
    window.setProperty("_q_showWithoutActivating", !takesTheKeyboard);
    // Qt activates a modal window as it maps it: one that leaves the keyboard where it is blocks
    // none of ours either. The modality it was made with is kept for its later showings.
    static const char* const kModality = "_ploxen_modalityAsMade";
    if (!window.property(kModality).isValid())
        window.setProperty(kModality, int(window.modality()));
    window.setModality(takesTheKeyboard ? Qt::WindowModality(window.property(kModality).toInt()) : Qt::NonModal);
    window.show();
    window.raise();
    if (takesTheKeyboard)
        window.requestActivate();
}

void setInputRegion(QWindow& window, const QRegion& region)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display || !window.handle())
        return;
    const qreal ratio = window.devicePixelRatio();
    std::vector<XRectangle> rectangles;
    for (const QRect& rect : region) {
        rectangles.push_back({static_cast<short>(rect.x() * ratio), static_cast<short>(rect.y() * ratio),
                              static_cast<unsigned short>(rect.width() * ratio), static_cast<unsigned short>(rect.height() * ratio)});
    }
    XShapeCombineRectangles(display, static_cast<::Window>(window.winId()), ShapeInput, 0, 0, rectangles.data(),
                            static_cast<int>(rectangles.size()), ShapeSet, Unsorted);
    XFlush(display);
}

void resetInputRegion(QWindow& window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display || !window.handle())
        return;
    XShapeCombineMask(display, static_cast<::Window>(window.winId()), ShapeInput, 0, 0, None, ShapeSet);
    XFlush(display);
}

}  // namespace ploxen
