#pragma once

// The rules around the shortcut bindings and the push-to-talk trigger key: the defaults, the
// stored form, loading with defaults for what is missing, and keeping the trigger key and the
// push-to-talk binding in agreement. The settings store owns the values and their persistence;
// this only decides.

#include "settings/HotkeyType.h"
#include "settings/ShortcutBinding.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ploxen {

class ShortcutBindingsPolicy {
public:
    // Every action bound to fn with one modifier each (push-to-talk and lock share the bare key,
    // telling hold from press apart is the hotkey manager's); cancel is the Command key alone.
    static ShortcutBindings defaultShortcutBindings();

    // The defaults with every trigger key but cancel's replaced by `hotkey`, modifiers unchanged.
    static ShortcutBindings loadTimeDefaults(HotkeyType hotkey);

    // The stored "hotkey" text: fn when nothing is stored or the text is not a trigger key.
    static HotkeyType loadedHotkey(const std::optional<QString>& stored);

    struct LoadedBindings {
        ShortcutBindings bindings;           // always all seven actions
        std::optional<QString> decodeError;  // set when stored data was there and was discarded
    };
    // Stored bindings over the load-time defaults: each action the stored map holds keeps its
    // stored binding, the others take their default. Data that does not decode is discarded as a
    // whole, and the error says why.
    static LoadedBindings loadedShortcutBindings(const std::optional<QByteArray>& stored, HotkeyType hotkey);

    // The stored form: compact JSON text of an array that alternates an action's raw value and
    // that action's binding object.
    static QByteArray encodeStoredForm(const ShortcutBindings& bindings);
    // Fails on text that is not JSON, a non-array, an odd length, an element that is not an
    // action's raw value or a malformed binding. A repeated action keeps its last binding.
    static Result<ShortcutBindings, QString> decodeStoredForm(const QByteArray& data);

    // Agreement between the trigger key and push-to-talk (only push-to-talk is tied to it):
    // the trigger key `bindings` asks for, when its push-to-talk binding uses another one than
    // `hotkey`; nothing when there is no push-to-talk binding or it already agrees.
    static std::optional<HotkeyType> hotkeyFollowingBindings(const ShortcutBindings& bindings, HotkeyType hotkey);
    // `bindings` with push-to-talk moved onto `hotkey` (same modifiers), when it has a
    // push-to-talk binding on another key; nothing otherwise.
    static std::optional<ShortcutBindings> bindingsFollowingHotkey(const ShortcutBindings& bindings, HotkeyType hotkey);
};

}  // namespace ploxen
