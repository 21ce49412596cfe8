#pragma once

// The platform switches the theme, the controls, the visuals and the pill consult. This platform
// is never "macOS 26 or later", so every switch that hangs on that reads false here; tests force it
// to reach the other branch. The reduced-compositor-effects look is this platform's own: X11 has no
// translucent materials or backdrop blur, so `prefersReducedCompositorEffects` reads true and every
// view that asks it draws its flat look (tests force the other). Decorative animations that would
// repeat forever stay at rest (`allowsIdleRepeatAnimations` is always false). Facts of the running
// desktop complete them:
// whether shader effects render (not under the software renderer), whether a compositor draws
// translucent windows, and which OpenGL renderer draws.

#include <QObject>
#include <QRegion>
#include <QSurfaceFormat>

#include <optional>

class QWindow;

namespace ploxen {

namespace PlatformVisuals {

bool isTahoeOrLater();
bool suppressChromeButtonFocus();
bool prefersReducedCompositorEffects();
bool allowsIdleRepeatAnimations();
// Blur and drop shadows (Qt5Compat graphical effects) render: not offscreen, not on the software
// scene graph.
bool shaderEffectsAvailable();
// A compositing manager runs (X11: the _NET_WM_CM_S<n> selection has an owner), so transparent
// window pixels show what lies beneath. Without one they show black.
bool hasCompositor();
// Mesa's software rasterizers (llvmpipe, softpipe, the classic one), by their OpenGL renderer name.
bool isSoftwareRasterizer(const QByteArray& renderer);
// The name of the OpenGL renderer this display draws with, asked of a context made for the
// question; empty where no OpenGL context can be made.
QByteArray openGLRendererName();

// Test hooks; none restores the real answer.
void setTahoeOrLaterForTesting(std::optional<bool> value);
void setReducedCompositorEffectsForTesting(std::optional<bool> value);
void setCompositorForTesting(std::optional<bool> value);

}  // namespace PlatformVisuals

// The surface format of a window whose clear pixels show what lies beneath (an alpha channel).
QSurfaceFormat translucentWindowFormat();

// Asks an X11 window manager to show `window` on every desktop, as a panel that accompanies the
// user wherever they work. It acts on a hidden window only: call it before each showing (the
// window manager forgets it when the window is hidden). Other platforms (and offscreen tests)
// have no desktops to join.
void showOnAllDesktops(QWindow& window);

// Makes `window` one that comes up without taking the keyboard: every later showing leaves the
// keyboard with the window that has it (another application's field), as a window the
// application puts up by itself must (an alert card, an answer panel). The user still gives it
// the keyboard by clicking it, and its keys work from then on. X11: the window is mapped with a
// user time of 0 (_NET_WM_USER_TIME), which tells the window manager not to focus it on map; the
// caller must not ask for activation (requestActivate) either.
void comesUpWithoutTheKeyboard(QWindow& window);

// Makes `window` a panel of ours that floats over the others (an alert card, a panel at the notch):
// the keyboard in it is no activation of the application, as in a menu (focusIsOnAPanel).
// `listed`: one the user may turn to from the keyboard, which the window manager lists with the
// application's other windows (Alt+Tab) even while another application has the keyboard; on X11 a
// dialog, as a utility window is listed only while one of ours has the keyboard. Unlisted panels
// are utilities. Set before the window is first shown; it keeps the window's other flags.
void makeFloatingPanel(QWindow& window, bool listed);
bool isFloatingPanel(const QWindow& window);
// Whether the window manager lists `window` with the application's windows (Alt+Tab): a normal or
// dialog window that takes the keyboard and that the window manager manages.
bool listedByTheWindowManager(const QWindow& window);

// Whether a window the application brings up now may take the keyboard: one of its own windows
// has it (the user clicked or types in one of ours). While another application's field has it,
// a window that a command or a timer brings up leaves it there.
bool ourWindowHasTheKeyboard();
// A window of another process of the application's own (the summary workspace's view) has the
// keyboard, or has it no more: ourWindowHasTheKeyboard() counts it as one of ours.
void setKeyboardInOurOtherProcess(bool inIt);

// Shows `window` in front of the others, with the keyboard when ourWindowHasTheKeyboard() (a
// dialog the user's own click asked for), else without it (comesUpWithoutTheKeyboard for this
// showing, and modal only when it takes the keyboard): a click on it gives it the keyboard then,
// and its keys work from there.
void showInFront(QWindow& window);
// The same, the choice made elsewhere (by the application, for a window of a process of its own).
void showInFront(QWindow& window, bool takesTheKeyboard);

// Where an X11 window takes the pointer (its X input shape), in window coordinates: clicks
// elsewhere reach the windows beneath; an empty region passes every click through. A no-op off
// X11 and for a window not created yet.
void setInputRegion(QWindow& window, const QRegion& region);
// The X input shape back to the window's whole shape, following it as the window resizes.
void resetInputRegion(QWindow& window);

// Keeps the Tab key from walking focus through a window except inside text, as onboarding wants
// on systems where the switch says so; a no-op elsewhere (so on this platform). Install it on the
// window; it holds the window weakly and restores nothing because it changes nothing but the keys
// it swallows.
class TabTraversalSuppressor final : public QObject {
    Q_OBJECT
public:
    explicit TabTraversalSuppressor(QWindow* window, QObject* parent = nullptr);
    ~TabTraversalSuppressor() override;

    // Tab presses swallowed so far.
    int swallowedCount() const { return swallowed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWindow* window_;
    int swallowed_ = 0;
};

}  // namespace ploxen
