/*
 * Turns a recording state into the loosely typed map a notification carries, and back. Writing
 * leaves out optional values that equal the reader's default, so a state survives the trip except
 * for spaces around the name and an icon that has no name. Both directions share the keys and must
 * change together.
 */
#include "records/RecordingStateChange.h"

namespace ploxen::AppNotifications {

std::optional<QImage> imageValue(const QVariantMap& userInfo, QLatin1StringView key)
{
    const auto it = userInfo.constFind(QString(key));
    // The type must be exactly QImage: value<QImage>() on another type could yield a null image,
    // which would pass for one that was sent.
    if (it == userInfo.constEnd() || !it->isValid() || it->metaType().id() != QMetaType::QImage)
        return std::nullopt;
    return it->value<QImage>();
}

QVariantMap RecordingStateChange::userInfo() const
{
    QVariantMap info{{QString(Key::isRecording), isRecording}, {QString(Key::isLocked), isLocked}};
    if (cancelled)
        info.insert(QString(Key::cancelled), true);
    const QString name = badgeAppName.trimmed();
    if (!name.isEmpty()) {
        info.insert(QString(Key::badgeAppName), name);
        if (!badgeAppIcon.isNull())
            info.insert(QString(Key::badgeAppIcon), badgeAppIcon);
    }
    return info;
}

std::optional<RecordingStateChange> RecordingStateChange::fromUserInfo(const QVariantMap& userInfo)
{
    const auto recording = boolValue(userInfo, Key::isRecording);
    const auto locked = boolValue(userInfo, Key::isLocked);
    if (!recording || !locked)
        return std::nullopt;
    RecordingStateChange change;
    change.isRecording = *recording;
    change.isLocked = *locked;
    // Written only when true, so a missing key means false.
    change.cancelled = boolValue(userInfo, Key::cancelled).value_or(false);
    change.badgeAppName = stringValue(userInfo, Key::badgeAppName).value_or(QString()).trimmed();
    if (!change.badgeAppName.isEmpty())
        change.badgeAppIcon = imageValue(userInfo, Key::badgeAppIcon).value_or(QImage());
    return change;
}

}  // namespace ploxen::AppNotifications
