#pragma once

// Application-wide notifications the menu-bar code observes, with their information keys and
// typed readers. Posted through NotificationCenter with no sender; each name equals its string.

#include "ui/overlay/OverlayHintPillStyle.h"

#include <QLatin1StringView>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <optional>

namespace ploxen {

namespace ShellNotifications {

inline constexpr QLatin1StringView showPillComponentPreview("showPillComponentPreview");
inline constexpr QLatin1StringView transcriptionRetryRequested("transcriptionRetryRequested");
inline constexpr QLatin1StringView transientProcessingInfoRequested("transientProcessingInfoRequested");

namespace Key {
// transcriptionRetryRequested: the dictation to retry, as a QUuid value (not its text).
inline constexpr QLatin1StringView object("object");
// transientProcessingInfoRequested
inline constexpr QLatin1StringView text("text");
inline constexpr QLatin1StringView duration("duration");
inline constexpr QLatin1StringView style("style");
}  // namespace Key

inline constexpr double kDefaultTransientInfoSeconds = 2.4;

QVariantMap retryInfo(const QUuid& dictationId);
// The id only when the value is a QUuid; text or anything else is not one.
std::optional<QUuid> retryDictationId(const QVariantMap& userInfo);

struct TransientProcessingInfo {
    QString text;
    double duration = kDefaultTransientInfoSeconds;
    OverlayHintPillStyle style = OverlayHintPillStyle::processing;

    QVariantMap userInfo() const;
    // Nothing when "text" is missing, not a string or empty. A "duration" that is not a finite
    // number and a "style" that is not a known style name fall back to their defaults.
    static std::optional<TransientProcessingInfo> fromUserInfo(const QVariantMap& userInfo);
};

}  // namespace ShellNotifications

}  // namespace ploxen
