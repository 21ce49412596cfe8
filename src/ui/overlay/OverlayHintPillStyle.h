#pragma once

// How a short hint borrows the recording pill: as a processing status, a notice (same look), a
// failure (the error look, no text) or a success.

#include <QString>

#include <optional>

namespace ploxen {

enum class OverlayHintPillStyle { processing, notice, failure, success };

QString toString(OverlayHintPillStyle style);
std::optional<OverlayHintPillStyle> overlayHintPillStyleFromString(const QString& raw);

}  // namespace ploxen
