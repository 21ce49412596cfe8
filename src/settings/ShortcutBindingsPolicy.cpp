/*
 * Supplies the default shortcut bindings, reads and writes their stored form, and keeps the
 * separate hotkey setting in step with the push-to-talk binding. Loading starts from defaults
 * built on the loaded hotkey and lays the decoded bindings over them, so the result covers every
 * action. The stored form is a flat JSON array in which an action's raw value is followed by its
 * binding.
 */
#include "settings/ShortcutBindingsPolicy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace ploxen {

// The flags stand in the order shift, control, option, command, so meeting mode is fn with Shift
// and translate mode is fn with Command.
ShortcutBindings ShortcutBindingsPolicy::defaultShortcutBindings()
{
    return {
        {ShortcutAction::pushToTalk, ShortcutBinding{HotkeyType::fn, false, false, false, false}},
        {ShortcutAction::lockRecording, ShortcutBinding{HotkeyType::fn, false, false, false, false}},
        {ShortcutAction::meetingMode, ShortcutBinding{HotkeyType::fn, true, false, false, false}},
        {ShortcutAction::translateMode, ShortcutBinding{HotkeyType::fn, false, false, false, true}},
        {ShortcutAction::aiCommandMode, ShortcutBinding{HotkeyType::fn, false, true, false, false}},
        {ShortcutAction::agentMode, ShortcutBinding{HotkeyType::fn, false, false, true, false}},
        {ShortcutAction::cancel, ShortcutBinding{HotkeyType::command, false, false, false, false}},
    };
}

// Cancel keeps its own trigger key; the other six actions move to the given hotkey with their
// default modifiers.
ShortcutBindings ShortcutBindingsPolicy::loadTimeDefaults(HotkeyType hotkey)
{
    ShortcutBindings bindings = defaultShortcutBindings();
    for (auto it = bindings.begin(); it != bindings.end(); ++it) {
        if (it.key() != ShortcutAction::cancel)
            it.value().hotkey = hotkey;
    }
    return bindings;
}

// An absent value and an unknown one both end as fn.
HotkeyType ShortcutBindingsPolicy::loadedHotkey(const std::optional<QString>& stored)
{
    return hotkeyTypeFromString(stored.value_or(QStringLiteral("fn"))).value_or(HotkeyType::fn);
}

ShortcutBindingsPolicy::LoadedBindings ShortcutBindingsPolicy::loadedShortcutBindings(const std::optional<QByteArray>& stored,
                                                                                      HotkeyType hotkey)
{
    LoadedBindings loaded{loadTimeDefaults(hotkey), std::nullopt};
    if (!stored)
        return loaded;
    const auto decoded = decodeStoredForm(*stored);
    if (!decoded) {
        // The error travels with the defaults, so the caller gets usable bindings and can still
        // tell that the stored ones were rejected.
        loaded.decodeError = decoded.error();
        return loaded;
    }
    // An action missing from the stored array keeps its default, for example when only
    // "agent_mode" was saved.
    for (ShortcutAction action : ShortcutActions::allCases()) {
        const auto it = decoded.value().constFind(action);
        if (it != decoded.value().constEnd())
            loaded.bindings[action] = *it;
    }
    return loaded;
}

QByteArray ShortcutBindingsPolicy::encodeStoredForm(const ShortcutBindings& bindings)
{
    QJsonArray array;
    // QMap iterates in key order, so push-to-talk is written first and cancel last.
    for (auto it = bindings.constBegin(); it != bindings.constEnd(); ++it) {
        array.append(toString(it.key()));
        array.append(it.value().toJson());
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

Result<ShortcutBindings, QString> ShortcutBindingsPolicy::decodeStoredForm(const QByteArray& data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(QStringLiteral("not valid JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isArray())
        return failure(QStringLiteral("expected an array alternating actions and bindings"));
    const QJsonArray array = document.array();
    // Each action needs a partner: seven bindings make 14 elements, and 13 would leave one without
    // its binding.
    if (array.size() % 2 != 0)
        return failure(QStringLiteral("expected an even number of elements, found %1").arg(array.size()));
    ShortcutBindings bindings;
    // Actions sit at even indexes and bindings right after them, so a bad second binding is
    // reported as element 3. One bad element rejects the whole array.
    for (qsizetype i = 0; i < array.size(); i += 2) {
        const QJsonValue actionValue = array.at(i);
        const auto action = actionValue.isString() ? shortcutActionFromString(actionValue.toString()) : std::nullopt;
        if (!action)
            return failure(QStringLiteral("element %1 is not a shortcut action").arg(i));
        const auto binding = ShortcutBinding::fromJson(array.at(i + 1));
        if (!binding)
            return failure(QStringLiteral("element %1 is not a valid binding for %2").arg(i + 1).arg(toString(*action)));
        // If an action appears twice, the later binding replaces the earlier one.
        bindings.insert(*action, *binding);
    }
    return bindings;
}

std::optional<HotkeyType> ShortcutBindingsPolicy::hotkeyFollowingBindings(const ShortcutBindings& bindings, HotkeyType hotkey)
{
    const auto it = bindings.constFind(ShortcutAction::pushToTalk);
    if (it == bindings.constEnd() || it->hotkey == hotkey)
        return std::nullopt;
    return it->hotkey;
}

// The counterpart of hotkeyFollowingBindings. Both return nothing once the keys agree, so two
// settings that update each other come to rest: with push-to-talk on fn and the hotkey set to
// command, this returns a changed map, and asking either function again gives nothing.
std::optional<ShortcutBindings> ShortcutBindingsPolicy::bindingsFollowingHotkey(const ShortcutBindings& bindings, HotkeyType hotkey)
{
    const auto it = bindings.constFind(ShortcutAction::pushToTalk);
    if (it == bindings.constEnd() || it->hotkey == hotkey)
        return std::nullopt;
    ShortcutBindings aligned = bindings;
    aligned[ShortcutAction::pushToTalk] = it->withTriggerKey(hotkey);
    return aligned;
}

}  // namespace ploxen
