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
    const auto onKey = [this, &alive](const X11RawEvent& raw) {
        if ((raw.type != XI_RawKeyPress && raw.type != XI_RawKeyRelease) || !state_->enabled)
            return;
        const quint32 keycode = quint32(raw.detail);
        const double now = std::chrono::duration<double>(options_.clock->now().time_since_epoch()).count();
        const double timestamp = state_->time.toMonotonicSeconds(quint32(raw.time), now);
        std::vector<MonitoredKeyEvent> translated = state_->translator.translate(
            keycode, state_->keyboard.keysym(keycode), raw.type == XI_RawKeyPress, timestamp);
        const bool synthetic = std::find(state_->xtestDevices.begin(), state_->xtestDevices.end(), raw.sourceId)
            != state_->xtestDevices.end();
        for (MonitoredKeyEvent& out : translated) {
            out.desktopTime = quint32(raw.time);
            out.synthetic = synthetic;
        }
        for (const MonitoredKeyEvent& out : translated) {
            if (state_->onEvent)
                state_->onEvent(out);
            if (alive.expired())
                return;  // the handler destroyed the listener
        }
    };
    const auto onOther = [this, &input](XEvent& event) {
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
