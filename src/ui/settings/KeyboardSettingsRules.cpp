/*
 * Turns shortcut bindings into menu choices and back, and decides whether a new binding may join
 * the table. Lookups by id and by binding scan the same fixed list, so the two directions agree.
 * The conflict check works on a copy of the bindings it is given and returns either the complete
 * new table or a message; writing the result to the settings is left to the caller.
 */
#include "ui/settings/KeyboardSettingsRules.h"

#include "settings/ShortcutBindingsPolicy.h"
#include "settings/ShortcutCaptions.h"

#include <QHash>

namespace ploxen::KeyboardSettingsRules {

namespace {

ShortcutBinding make(HotkeyType key, bool shift = false, bool control = false, bool option = false, bool command = false)
{
    return ShortcutBinding{key, shift, control, option, command};
}

// Tries both orders, because the caller passes the actions in the order it met them.
bool isPressAndHoldPair(ShortcutAction a, ShortcutAction b)
{
    const auto isPair = [](ShortcutAction x, ShortcutAction y) {
        return x == ShortcutAction::pushToTalk && y == ShortcutAction::lockRecording;
    };
    return isPair(a, b) || isPair(b, a);
}

}  // namespace

const QList<Choice>& choices()
{
    using H = HotkeyType;
    static const QList<Choice> list{
        {QStringLiteral("fn"), make(H::fn)},
        {QStringLiteral("control"), make(H::control)},
        {QStringLiteral("option"), make(H::option)},
        {QStringLiteral("command"), make(H::command)},
        {QStringLiteral("shift"), make(H::shift)},
        {QStringLiteral("fn+shift"), make(H::fn, true)},
        {QStringLiteral("fn+control"), make(H::fn, false, true)},
        {QStringLiteral("fn+option"), make(H::fn, false, false, true)},
        {QStringLiteral("fn+command"), make(H::fn, false, false, false, true)},
        {QStringLiteral("command+shift"), make(H::command, true)},
        {QStringLiteral("option+shift"), make(H::option, true)},
        {QStringLiteral("control+shift"), make(H::control, true)},
    };
    return list;
}

std::optional<Choice> choice(const QString& id)
{
    for (const Choice& candidate : choices()) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

QString choiceTitle(const Choice& choice)
{
    return keyCaps(choice.binding).join(QStringLiteral(" + "));
}

// A binding outside the list, such as option with both shift and control, also gives "fn", so this
// id alone does not prove what is bound.
QString choiceIdFor(const ShortcutBinding& binding)
{
    for (const Choice& candidate : choices()) {
        if (candidate.binding == binding)
            return candidate.id;
    }
    return QStringLiteral("fn");
}

QStringList keyCaps(const ShortcutBinding& binding)
{
    return ShortcutCaptions::binding(binding).split(QLatin1Char('+'));
}

ShortcutBindings activeBindings(const ShortcutBindings& stored)
{
    ShortcutBindings active = ShortcutBindingsPolicy::defaultShortcutBindings();
    // Inserting over the defaults lets a stored entry replace the factory one for the same action;
    // an action the store lacks keeps its default.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        active.insert(it.key(), it.value());
    return active;
}

Pick pick(const ShortcutBindings& active, ShortcutAction action, const ShortcutBinding& binding)
{
    ShortcutBindings candidate = active;
    // The action's old combination is replaced before the check, so picking the one it already has
    // is no clash with itself.
    candidate.insert(action, binding);
    QHash<ShortcutBinding, QList<ShortcutAction>> holders;
    // The order here fixes the wording: with pushToTalk and meetingMode both on fn, the message
    // names meetingMode first, whichever of them was picked. The whole table is checked, so a
    // clash already present between two other actions also refuses the pick.
    for (const ShortcutAction compared : {ShortcutAction::pushToTalk, ShortcutAction::lockRecording, ShortcutAction::meetingMode,
                                          ShortcutAction::translateMode, ShortcutAction::aiCommandMode, ShortcutAction::agentMode}) {
        if (!candidate.contains(compared))
            continue;
        // A combination keeps a list of holders because pushToTalk and lockRecording may share
        // one; a third action on it is then refused against the first holder.
        QList<ShortcutAction>& seen = holders[candidate.value(compared)];
        for (const ShortcutAction first : seen) {
            if (!isPressAndHoldPair(first, compared))
                return {std::nullopt, QStringLiteral("\"%1\" conflicts with \"%2\". Choose a different combination.")
                                          .arg(ShortcutActions::title(compared), ShortcutActions::title(first))};
        }
        seen << compared;
    }
    return {candidate, QString()};
}

}  // namespace ploxen::KeyboardSettingsRules
