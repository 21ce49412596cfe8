#include "ui/overlay/OverlayHintPillStyle.h"

namespace ploxen {

QString toString(OverlayHintPillStyle style)
{
    switch (style) {
    case OverlayHintPillStyle::processing: return QStringLiteral("processing");
    case OverlayHintPillStyle::notice: return QStringLiteral("notice");
    case OverlayHintPillStyle::failure: return QStringLiteral("failure");
    case OverlayHintPillStyle::success: return QStringLiteral("success");
    }
    return QStringLiteral("processing");
}

std::optional<OverlayHintPillStyle> overlayHintPillStyleFromString(const QString& raw)
{
    for (auto style : {OverlayHintPillStyle::processing, OverlayHintPillStyle::notice, OverlayHintPillStyle::failure,
                       OverlayHintPillStyle::success}) {
        if (toString(style) == raw)
            return style;
    }
    return std::nullopt;
}

}  // namespace ploxen
