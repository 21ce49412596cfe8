#include "platform/x11/X11GlobalKeyListener.h"

#include "platform/KeyCaptions.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyEventTranslator.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11RawInput.h"
#include "platform/x11/X11ServerTimeConverter.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace ploxen {
namespace {

const QString kX11GlobalKeyListenerTag = QStringLiteral("[X11KeyListener]");

// The X server names the slave keyboard of each master through which XTest sends keys
// "<master> XTEST keyboard"; a raw event's source device tells whether a key came that way.
std::vector<int> xtestKeyboards(Display* display)
{
    std::vector<int> ids;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        if (devices[i].use == XISlaveKeyboard && devices[i].name && std::strstr(devices[i].name, "XTEST"))
            ids.push_back(devices[i].deviceid);
    }
    if (devices)
        XIFreeDeviceInfo(devices);
    return ids;
}

// The modifier bit the keyboard gives Num Lock (Mod2 on nearly every keymap).
unsigned int numLockMask(Display* display)
{
    unsigned int mask = Mod2Mask;
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return mask;
    for (int modifier = 0; numLock && modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

// The modifier bits under which a kept Escape is still Escape alone.
constexpr quint64 kKeptEscapeBlockingFlags = 0x20000 | 0x40000 | 0x80000 | 0x100000 | 0x800000;
constexpr qint64 kEscapeMacKeyCode = 53;

}  // namespace

struct X11GlobalKeyListener::State {
    std::unique_ptr<X11RawInput> input;
    // The devices through which programs send keys (each master keyboard has one).
    std::vector<int> xtestDevices;
    X11Keyboard keyboard;
    X11KeyEventTranslator translator;
    X11ServerTimeConverter time;
    EventHandler onEvent;
    DisabledHandler onDisabled;
    bool enabled = false;
    // Escape's keycode while it is grabbed (setKeepsEscape); none otherwise.
    std::optional<quint32> grabbedEscape;
    // The lock-key combinations it is grabbed under.
    std::vector<unsigned int> escapeLocks;
    // A kept Escape is down (whether a program sent it): its release is heard from the grab.
    std::optional<bool> keptEscapeDown;
    quint32 keptEscapeKeycode = 0;
    // Expires when this state goes, so that a handler that destroys the listener mid-delivery
    // stops the delivery loop instead of reading freed state.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

X11GlobalKeyListener::X11GlobalKeyListener()
    : X11GlobalKeyListener(Options{})
{
}

X11GlobalKeyListener::X11GlobalKeyListener(Options options)
    : options_(std::move(options))
{
    if (!options_.clock)
        options_.clock = &Clock::system();
}

X11GlobalKeyListener::~X11GlobalKeyListener()
{
    destroy();
}

bool X11GlobalKeyListener::create(EventHandler onEvent, DisabledHandler onDisabled, QString* error)
{
    assertMainThread("X11GlobalKeyListener::create");
    destroy();
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        LogLine(kX11GlobalKeyListenerTag, QStringLiteral("❌"), LogLevel::Warning).text(QStringLiteral("Key listener unavailable")).kv(QStringLiteral("reason"), reason);
        return false;
    };

    QString reason;
    auto input = X11RawInput::open(options_.displayName, &reason);
    if (!input)
        return fail(reason);
    Display* display = input->display();

    auto state = std::make_unique<State>();
    if (!state->keyboard.load(display, options_.fnKeysymName, &reason))
        return fail(reason);
    state->xtestDevices = xtestKeyboards(display);
    if (!state->keyboard.fnKeycode())
        LogLine(kX11GlobalKeyListenerTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("No key carries the Fn key's keysym; Fn will not be heard"))
            .kv(QStringLiteral("keysym"), options_.fnKeysymName.isEmpty() ? QStringLiteral("default") : options_.fnKeysymName);
    state->translator.setFnKeycode(state->keyboard.fnKeycode());
    // The texts that name the fn key name the key chosen for it.
    KeyCaptions::setFnKeysymName(state->keyboard.fnKeysymName());
    state->onEvent = std::move(onEvent);
    state->onDisabled = std::move(onDisabled);
    state->input = std::move(input);
    state_ = std::move(state);

    if (!selectRawKeys(true)) {
        const QString name = state_->input->connection().name();
        state_.reset();
        return fail(QStringLiteral("raw key events cannot be selected on \"%1\"").arg(name));
    }
    state_->enabled = true;
    // After the selection: a key that goes up from here on is heard either way.
    takeKeysHeldNow();
    if (keepEscape_)
        grabEscape(true);
    state_->input->startReading([this] { readEvents(); });
    LogLine(kX11GlobalKeyListenerTag, QStringLiteral("✅"))
        .text(QStringLiteral("Listening to raw key events"))
        .kv(QStringLiteral("display"), state_->input->connection().name())
        .kv(QStringLiteral("fnKey"), state_->keyboard.fnKeysymName().isEmpty() ? QStringLiteral("none") : state_->keyboard.fnKeysymName());
    return true;
}

void X11GlobalKeyListener::destroy()
{
    if (!state_)
        return;
    state_->input->stopReading();
    grabEscape(false);
    selectRawKeys(false);
    state_.reset();
}

bool X11GlobalKeyListener::isCreated() const
{
    return state_ != nullptr;
}

bool X11GlobalKeyListener::isEnabled() const
{
    return state_ && state_->enabled && !state_->input->connection().isBroken();
}

void X11GlobalKeyListener::setEnabled(bool enabled)
{
    assertMainThread("X11GlobalKeyListener::setEnabled");
    if (!state_ || state_->input->connection().isBroken() || state_->enabled == enabled)
        return;
    if (!selectRawKeys(enabled))
        return;
    state_->enabled = enabled;
    // Keys pressed or released while deaf are read from the keyboard.
    takeKeysHeldNow();
}

std::optional<quint32> X11GlobalKeyListener::fnKeycode() const
{
    return state_ ? state_->keyboard.fnKeycode() : std::nullopt;
}

void X11GlobalKeyListener::setFnKeysymName(const QString& name)
{
    assertMainThread("X11GlobalKeyListener::setFnKeysymName");
    options_.fnKeysymName = name;
    if (!state_ || state_->input->connection().isBroken())
        return;
    QString error;
    if (!state_->keyboard.load(state_->input->display(), name, &error))
        return;
    state_->translator.setFnKeycode(state_->keyboard.fnKeycode());
    KeyCaptions::setFnKeysymName(state_->keyboard.fnKeysymName());
    takeKeysHeldNow();
    LogLine(kX11GlobalKeyListenerTag).text(QStringLiteral("Fn key chosen")).kv(QStringLiteral("keysym"), state_->keyboard.fnKeysymName().isEmpty() ? QStringLiteral("none") : state_->keyboard.fnKeysymName());
}

bool X11GlobalKeyListener::setKeepsEscape(bool keep)
{
    assertMainThread("X11GlobalKeyListener::setKeepsEscape");
    keepEscape_ = keep;
    return grabEscape(keep);
}

bool X11GlobalKeyListener::grabEscape(bool on)
{
    if (!state_ || state_->input->connection().isBroken())
        return false;
    if (state_->grabbedEscape.has_value() == on)
        return on;
    X11Connection& connection = state_->input->connection();
    Display* display = connection.display();
    const Window root = DefaultRootWindow(display);
    if (!on) {
        for (const unsigned int locks : state_->escapeLocks)
            XUngrabKey(display, int(*state_->grabbedEscape), locks, root);
        connection.syncAndTakeError();
        state_->grabbedEscape.reset();
        state_->escapeLocks.clear();
        LogLine(kX11GlobalKeyListenerTag).text(QStringLiteral("Escape let go"));
        return false;
    }
    const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
    if (!escape)
        return false;
    const unsigned int numLock = numLockMask(display);
    const std::vector<unsigned int> locks{0, LockMask, numLock, LockMask | numLock};
    connection.takeError();
    for (const unsigned int lock : locks)
        XGrabKey(display, escape, lock, root, False, GrabModeAsync, GrabModeAsync);
    const int error = connection.syncAndTakeError();
    if (error != 0) {
        // Another program holds Escape (BadAccess): what was grabbed goes back, nothing is kept.
        for (const unsigned int lock : locks)
            XUngrabKey(display, escape, lock, root);
        connection.syncAndTakeError();
        LogLine(kX11GlobalKeyListenerTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Escape cannot be kept from other applications"))
            .kv(QStringLiteral("error"), error == BadAccess ? QStringLiteral("another program holds it") : QString::number(error));
        return false;
    }
    state_->grabbedEscape = escape;
    state_->keptEscapeKeycode = escape;
    state_->escapeLocks = locks;
    LogLine(kX11GlobalKeyListenerTag).text(QStringLiteral("Escape kept from other applications"));
    return true;
}

bool X11GlobalKeyListener::selectRawKeys(bool on)
{
    return on ? state_->input->select({XI_RawKeyPress, XI_RawKeyRelease}) : state_->input->select({});
}

void X11GlobalKeyListener::takeKeysHeldNow()
{
    X11Connection& connection = state_->input->connection();
    std::vector<std::pair<quint32, quint64>> held;
    char keys[32] = {};
    if (!connection.isBroken()) {
        XQueryKeymap(connection.display(), keys);
        for (quint32 keycode = 8; keycode < 256 && !connection.isBroken(); ++keycode) {
            if (keys[keycode / 8] & (1 << (keycode % 8)))
                held.emplace_back(keycode, state_->keyboard.keysym(keycode));
        }
    }
    state_->translator.setHeldKeys(held);
}

void X11GlobalKeyListener::readEvents()
{
    if (!state_)
        return;
    std::weak_ptr<int> alive = state_->alive;
    X11RawInput& input = *state_->input;
    // One edge of a key.
    const auto onEdge = [this, &alive](quint32 keycode, bool pressed, quint32 serverTime, bool synthetic) {
        const double now = std::chrono::duration<double>(options_.clock->now().time_since_epoch()).count();
        const double timestamp = state_->time.toMonotonicSeconds(serverTime, now);
        std::vector<MonitoredKeyEvent> translated =
            state_->translator.translate(keycode, state_->keyboard.keysym(keycode), pressed, timestamp);
        // An Escape pressed alone while it is grabbed went to this connection, not to the window
        // with the keyboard; its release with it.
        const bool escape = state_->grabbedEscape == keycode
                            || (!pressed && state_->keptEscapeDown && keycode == state_->keptEscapeKeycode);
        bool kept = false;
        for (MonitoredKeyEvent& out : translated) {
            out.desktopTime = serverTime;
            out.synthetic = synthetic;
            out.keptFromOtherApplications =
                escape && out.keyCode == kEscapeMacKeyCode && (!pressed || !(out.modifierFlags & kKeptEscapeBlockingFlags));
            kept = kept || out.keptFromOtherApplications;
        }
        if (pressed && kept)
            state_->keptEscapeDown = synthetic;
        else if (!pressed && state_->keptEscapeDown && keycode == state_->keptEscapeKeycode)
            state_->keptEscapeDown.reset();
        for (const MonitoredKeyEvent& out : translated) {
            if (state_->onEvent)
                state_->onEvent(out);
            if (alive.expired())
                return;  // the handler destroyed the listener
        }
    };
    const auto onKey = [this, &onEdge](const X11RawEvent& raw) {
        if ((raw.type != XI_RawKeyPress && raw.type != XI_RawKeyRelease) || !state_->enabled)
            return;
        const bool synthetic = std::find(state_->xtestDevices.begin(), state_->xtestDevices.end(), raw.sourceId)
            != state_->xtestDevices.end();
        onEdge(quint32(raw.detail), raw.type == XI_RawKeyPress, quint32(raw.time), synthetic);
    };
    const auto onOther = [this, &input, &onEdge](XEvent& event) {
        // The server sends no raw release of a key its grab holds: the grab's own release says
        // when the kept Escape went up.
        if (event.type == KeyRelease && state_->enabled && state_->keptEscapeDown
            && event.xkey.keycode == state_->keptEscapeKeycode) {
            onEdge(event.xkey.keycode, false, quint32(event.xkey.time), *state_->keptEscapeDown);
            return;
        }
        if (event.type != MappingNotify)
            return;
        XRefreshKeyboardMapping(&event.xmapping);
        QString ignored;
        if (state_->keyboard.load(input.display(), options_.fnKeysymName, &ignored)) {
            state_->translator.setFnKeycode(state_->keyboard.fnKeycode());
            takeKeysHeldNow();
        }
    };
    input.readPending(onKey, onOther);
    if (!alive.expired() && input.connection().isBroken())
        handleBreak();
}

void X11GlobalKeyListener::handleBreak()
{
    if (!state_->enabled && !state_->input->isReading())
        return;
    LogLine(kX11GlobalKeyListenerTag, QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("X connection lost; key listener disabled"))
        .kv(QStringLiteral("display"), state_->input->connection().name());
    state_->enabled = false;
    state_->input->stopReading();
    // Told from the event loop, not from inside the read: the handler typically restarts us.
    std::weak_ptr<int> alive = state_->alive;
    DisabledHandler handler = state_->onDisabled;
    postToMainThread([alive, handler] {
        if (!alive.expired() && handler)
            handler(DisabledReason::timeout);
    });
}

}  // namespace ploxen
