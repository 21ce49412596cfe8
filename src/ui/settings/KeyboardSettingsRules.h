#pragma once

// The Keyboard page's choices and its conflict check. Pure decisions over the store's bindings.

#include "settings/ShortcutAction.h"
#include "settings/ShortcutBinding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::KeyboardSettingsRules {

struct Choice {
    QString id;  // "fn", "fn+shift", ...
    ShortcutBinding binding;
};
// The twelve combinations every action can take, in menu order.
const QList<Choice>& choices();
std::optional<Choice> choice(const QString& id);
// What the menu shows for a choice: the keys as this keyboard names them ("Right Ctrl + Shift").
QString choiceTitle(const Choice& choice);
// The id of the choice equal to `binding`; "fn" when none is.
QString choiceIdFor(const ShortcutBinding& binding);
// The key caps of a binding as this keyboard names them: the trigger key, then its modifiers.
QStringList keyCaps(const ShortcutBinding& binding);

// The factory table overlaid with the stored entries: every action has a binding.
ShortcutBindings activeBindings(const ShortcutBindings& stored);

// `bindings` with `action` on `binding`, or the message of the clash it would make: two of the
// six special and recording actions on one combination (cancel takes no part, and push-to-talk
// and lock recording share a key by design: hold for one, press for the other).
struct Pick {
    std::optional<ShortcutBindings> accepted;
    QString conflictMessage;
};
Pick pick(const ShortcutBindings& active, ShortcutAction action, const ShortcutBinding& binding);

}  // namespace ploxen::KeyboardSettingsRules
