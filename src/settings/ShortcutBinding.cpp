/*
 * Converts a shortcut binding to and from JSON, copies it onto another trigger key and hashes it.
 * Reading is all or nothing, so a partly valid object never yields a binding.
 */
#include "settings/ShortcutBinding.h"

#include "records/JsonCoding.h"

#include <QHashFunctions>
#include <QJsonObject>

namespace ploxen {

ShortcutBinding ShortcutBinding::withTriggerKey(HotkeyType key) const
{
    ShortcutBinding binding = *this;
    binding.hotkey = key;
    return binding;
}

QJsonValue ShortcutBinding::toJson() const
{
    return QJsonObject{
        {QStringLiteral("hotkey"), toString(hotkey)},
        {QStringLiteral("withShift"), withShift},
        {QStringLiteral("withControl"), withControl},
        {QStringLiteral("withOption"), withOption},
        {QStringLiteral("withCommand"), withCommand},
    };
}

std::optional<ShortcutBinding> ShortcutBinding::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    // The five reads run without a check in between; ok() then rejects the object if one of them
    // failed, before the half-filled binding can be returned.
    const QString hotkey = reader.requiredString(QStringLiteral("hotkey"));
    ShortcutBinding binding;
    binding.withShift = reader.requiredBool(QStringLiteral("withShift"));
    binding.withControl = reader.requiredBool(QStringLiteral("withControl"));
    binding.withOption = reader.requiredBool(QStringLiteral("withOption"));
    binding.withCommand = reader.requiredBool(QStringLiteral("withCommand"));
    if (!reader.ok())
        return std::nullopt;
    const auto key = hotkeyTypeFromString(hotkey);
    if (!key)
        return std::nullopt;
    binding.hotkey = *key;
    return binding;
}

// Covers the same five fields as operator==, so equal bindings hash alike for one seed. A field
// added to the struct belongs here too.
size_t qHash(const ShortcutBinding& binding, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(binding.hotkey), binding.withShift, binding.withControl,
                      binding.withOption, binding.withCommand);
}

}  // namespace ploxen
