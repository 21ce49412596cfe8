/*
 * Packs notification payloads into QVariantMaps and reads them back with strict type checks.
 * Writer and reader share the Key constants, so a changed key or value type must change on both
 * sides. An unusable id or text makes the reader return nullopt, while an unusable duration or
 * style only leaves the struct's default.
 */
#include "app/shell/ShellNotifications.h"

#include <cmath>

namespace ploxen {

namespace ShellNotifications {

QVariantMap retryInfo(const QUuid& dictationId)
{
    return {{QString(Key::object), QVariant::fromValue(dictationId)}};
}

std::optional<QUuid> retryDictationId(const QVariantMap& userInfo)
{
    const QVariant value = userInfo.value(QString(Key::object));
    // Compares the stored type itself, because value<QUuid>() would also convert a string. A
    // missing key gives an invalid variant, which fails here too.
    if (value.metaType() != QMetaType::fromType<QUuid>())
        return std::nullopt;
    return value.value<QUuid>();
}

QVariantMap TransientProcessingInfo::userInfo() const
{
    return {{QString(Key::text), text}, {QString(Key::duration), duration}, {QString(Key::style), toString(style)}};
}

std::optional<TransientProcessingInfo> TransientProcessingInfo::fromUserInfo(const QVariantMap& userInfo)
{
    const QVariant text = userInfo.value(QString(Key::text));
    if (text.metaType() != QMetaType::fromType<QString>() || text.toString().isEmpty())
        return std::nullopt;
    TransientProcessingInfo info;
    info.text = text.toString();
    const QVariant duration = userInfo.value(QString(Key::duration));
    const int durationType = duration.metaType().id();
    // Whole numbers count too: 3 reads as 3.0, while the string "3" leaves the default 2.4.
    if (durationType == QMetaType::Double || durationType == QMetaType::Float || durationType == QMetaType::Int
        || durationType == QMetaType::LongLong) {
        const double seconds = duration.toDouble();
        if (std::isfinite(seconds))
            info.duration = seconds;
    }
    const QVariant style = userInfo.value(QString(Key::style));
    if (style.metaType() == QMetaType::fromType<QString>()) {
        if (auto parsed = overlayHintPillStyleFromString(style.toString()))
            info.style = *parsed;
    }
    return info;
}

}  // namespace ShellNotifications

}  // namespace ploxen
