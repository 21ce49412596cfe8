#pragma once

// The information of the "recordingStateChanged" notification. It carries the front
// application's icon, so it lives apart from the other notification records, which need no
// graphics types.

#include "records/AppNotifications.h"

#include <QImage>

namespace ploxen::AppNotifications {

std::optional<QImage> imageValue(const QVariantMap& userInfo, QLatin1StringView key);

// recordingStateChanged
struct RecordingStateChange {
    bool isRecording = false;
    bool isLocked = false;
    bool cancelled = false;      // ended without being processed
    QString badgeAppName;        // the front application at a start; empty for none
    QImage badgeAppIcon;         // that application's icon; travels only with the name

    // The name is trimmed and sent only when not empty, the icon only with it.
    QVariantMap userInfo() const;
    // Nothing when "isRecording" or "isLocked" is missing.
    static std::optional<RecordingStateChange> fromUserInfo(const QVariantMap& userInfo);
};

}  // namespace ploxen::AppNotifications
