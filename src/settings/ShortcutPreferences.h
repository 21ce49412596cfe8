#pragma once

#include "settings/HotkeyType.h"
#include "settings/Published.h"
#include "settings/ShortcutBinding.h"

namespace ploxen {

class SettingsStore;

// The trigger key of push-to-talk and the bindings of the seven shortcut actions, kept in
// agreement: changing either moves the push-to-talk binding and the trigger key together.
class ShortcutPreferences {
public:
    Published<HotkeyType> hotkey{QStringLiteral("hotkey"), HotkeyType::fn};
    Published<ShortcutBindings> shortcutBindings{QStringLiteral("shortcutBindings"), ShortcutBindings()};
    // The X keysym name of the key that stands for fn ("Control_R"); empty: chosen by the key
    // listener (the keyboard's Fn key, else Right Ctrl).
    Published<QString> fnKeysymName{QStringLiteral("fnKeysymName"), QString()};

    void resetShortcutBindingsToDefaults();

protected:
    explicit ShortcutPreferences(SettingsStore& store);

private:
    void loadHotkey();
    void loadShortcutBindings();
    void installChangeHandling();

    SettingsStore& store_;
    // Stops the two change handlers from calling each other without end.
    bool syncingShortcutAndHotkey_ = false;
};

}  // namespace ploxen
