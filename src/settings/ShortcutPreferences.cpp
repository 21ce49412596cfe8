/*
 * Loads the trigger key and the shortcut bindings in separate construction steps, then installs
 * handlers that save each change, pass it to the hotkey manager when there is one, and carry it
 * over to the other value. The key has to load first, because the bindings step uses it to fill in
 * what is missing. Handlers come last, so the manager gets the loaded values from the
 * SyncToManagers step instead.
 */
#include "settings/ShortcutPreferences.h"

#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "settings/ShortcutBindingsPolicy.h"
#include "platform/UserDefaults.h"

namespace ploxen {

ShortcutPreferences::ShortcutPreferences(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    store.registerStep(Seq::Construction, 6, [this] { loadHotkey(); });
    store.registerStep(Seq::Construction, 27, [this] { loadShortcutBindings(); });
    store.registerStep(Seq::Construction, 30, [this] { installChangeHandling(); });
    store.registerStep(Seq::SyncToManagers, 2, [this] {
        if (auto* hotkeys = store_.services().hotkeys) {
            hotkeys->setHotkey(hotkey());
            hotkeys->setShortcutBindings(shortcutBindings());
        }
    });
}

void ShortcutPreferences::resetShortcutBindingsToDefaults()
{
    // A plain assignment, so the change handler saves and pushes the defaults. Default
    // push-to-talk sits on fn, so a trigger key of control also returns to fn.
    shortcutBindings = ShortcutBindingsPolicy::defaultShortcutBindings();
}

void ShortcutPreferences::loadHotkey()
{
    hotkey.load(ShortcutBindingsPolicy::loadedHotkey(store_.defaults().stringValue(hotkey.name())));
    // A stored name of nothing but spaces loads as empty, which leaves the choice to the key
    // listener.
    fnKeysymName.load(store_.defaults().stringValue(fnKeysymName.name()).value_or(QString()).trimmed());
}

void ShortcutPreferences::loadShortcutBindings()
{
    auto loaded = ShortcutBindingsPolicy::loadedShortcutBindings(store_.defaults().dataValue(shortcutBindings.name()),
                                                                 hotkey());
    if (loaded.decodeError)
        LogLine("[SettingsStore]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Failed decoding shortcutBindings, using defaults: ") + *loaded.decodeError);
    shortcutBindings.load(std::move(loaded.bindings));
}

void ShortcutPreferences::installChangeHandling()
{
    fnKeysymName.setDidSet([this](const QString&) { store_.debouncedSave(fnKeysymName.name(), fnKeysymName()); });
    shortcutBindings.setDidSet([this](const ShortcutBindings&) {
        // Written at once, not debounced: the hotkey manager and the stored map must agree.
        store_.defaults().setData(shortcutBindings.name(), ShortcutBindingsPolicy::encodeStoredForm(shortcutBindings()));
        if (auto* hotkeys = store_.services().hotkeys)
            hotkeys->setShortcutBindings(shortcutBindings());
        if (syncingShortcutAndHotkey_)
            return;
        // With the trigger key on fn, moving push-to-talk to option gives option here. The nested
        // hotkey handler still saves and pushes it, then stops at the flag.
        if (const auto key = ShortcutBindingsPolicy::hotkeyFollowingBindings(shortcutBindings(), hotkey())) {
            syncingShortcutAndHotkey_ = true;
            hotkey = *key;
            syncingShortcutAndHotkey_ = false;
        }
    });
    hotkey.setDidSet([this](const HotkeyType&) {
        store_.debouncedSave(hotkey.name(), toString(hotkey()));
        if (auto* hotkeys = store_.services().hotkeys)
            hotkeys->setHotkey(hotkey());
        if (syncingShortcutAndHotkey_)
            return;
        syncingShortcutAndHotkey_ = true;
        // Only push-to-talk moves; the other actions keep their trigger keys. The nested bindings
        // handler writes and pushes the new map before it stops at the flag.
        if (auto moved = ShortcutBindingsPolicy::bindingsFollowingHotkey(shortcutBindings(), hotkey()))
            shortcutBindings = std::move(*moved);
        syncingShortcutAndHotkey_ = false;
    });
}

}  // namespace ploxen
