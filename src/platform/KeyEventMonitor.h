#pragma once

// Key monitors: observers of key down, key up and modifier changes in the application's own
// windows or in other applications, and filters that may keep a key from the application's own
// window. The fallback source of key events when the session-wide listener cannot be installed,
// and the Escape and text-editing shortcut watch. Events carry the modifier bits of the input
// layer (shift 0x20000, control 0x40000, option 0x80000, command 0x100000, fn 0x800000), the
// key codes it uses (Escape is 53, the Fn key 63), and seconds on the monotonic clock.

#include <QtGlobal>

#include <functional>
#include <optional>

class QObject;

namespace ploxen {

struct MonitoredKeyEvent {
    enum class Type { keyDown, keyUp, flagsChanged, other };

    Type type = Type::other;
    quint64 modifierFlags = 0;
    std::optional<qint64> keyCode;
    double timestamp = 0;  // 0 or less when the source gave none
    // The same moment on the desktop's own event clock (the display server's milliseconds), where
    // the source gives it: it orders the key against the desktop's changes of the active window.
    std::optional<quint32> desktopTime;
    // Sent by a program (XTest, as input automation does), not typed on a keyboard.
    bool synthetic = false;
    // Addressed to one of the application's own windows that answers Escape itself (a due alert):
    // such an Escape is that window's alone.
    bool windowKeepsEscape = false;
    // Addressed to a window of ours whose keyboard is in one of its popups, menus, lists or sheets,
    // or to a popup window of ours (a menu): such a key is that popup's alone, and no monitor
    // beside the focus acts on it.
    bool popupHasTheKeys = false;
    // The window of ours it was addressed to (application and unclaimed scopes); null for keys of
    // other applications. An identity to compare, never to reach the window by.
    QObject* window = nullptr;
    // An Escape the session listener kept from the application it was pressed in (see
    // GlobalKeyListener::setKeepsEscape): that application never had it.
    bool keptFromOtherApplications = false;
};

// The window property (a bool) by which an application window says it answers Escape itself.
inline constexpr char kWindowKeepsEscapeProperty[] = "ploxenKeepsEscape";

class KeyEventMonitor {
public:
    // `application`: events addressed to this application's own windows, before the window has
    // them; `global`: events of other applications, as far as the platform lets an ordinary
    // program see them; `unclaimed`: key downs of this application's own windows that nothing in
    // the window took (no control, popup, sheet or page answered them), once the window is done.
    enum class Scope { application, global, unclaimed };
    using Handler = std::function<void(const MonitoredKeyEvent&)>;
    // True keeps the event from the window it was addressed to.
    using Filter = std::function<bool(const MonitoredKeyEvent&)>;
    using Token = quint64;

    virtual ~KeyEventMonitor() = default;

    // Starts reporting key down, key up and modifier changes of `scope` to `handler` on the main
    // thread; the token removes the monitor.
    virtual Token addMonitor(Scope scope, Handler handler) = 0;
    // Like an application-scope monitor, but the filter decides, before the window sees the key,
    // whether it goes on. Removed by removeMonitor.
    virtual Token addApplicationFilter(Filter filter) = 0;
    virtual void removeMonitor(Token token) = 0;
    // While `taker` is set, Escape pressed in another application is kept from it: neither that
    // application nor the global monitors have it, `taker` does and hands it on to the window of
    // ours it was kept for (answering false when there is none, and the global monitors then hear
    // it after all). An empty taker lets Escape go again. False when Escape cannot be kept here.
    virtual bool keepEscapeFromOtherApplications(Filter /*taker*/) { return false; }
};

}  // namespace ploxen
