#pragma once

// Draws one frame of the recording pill from its view into a 400 × 92 area: the surface with its
// two glows, the inner aurora of the recording looks, the hairline border or the teal gradient
// ring (fading and growing while the release dissolves), the per-state content (hover hint, idle
// and loading dots, the locked pill's stop button and time, status texts with their shimmer, the
// bars, streaming text with its cross-fade), a toast in place of all of it, and the mode badge
// under a recording pill. It writes back where the stop button and the badge were drawn, so hit
// tests match the screen. The pill's colours are its own fixed dark palette: it floats over any
// desktop and reads the same in the light and the dark appearance.

#include <QStringList>
#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;

namespace ploxen {

class OverlayPillView;

namespace OverlayPillPalette {
inline const QColor waveColor{216, 208, 240};
inline const QColor processingColor{148, 163, 184};
inline const QColor successColor{51, 204, 102};
inline const QColor errorColor{248, 113, 113};
inline const QColor recordingTealColor{22, 165, 154};
inline const QColor recordingTealGlowColor{45, 212, 191};
inline const QColor idleColor = QColor::fromRgbF(5 / 255.0, 5 / 255.0, 5 / 255.0, 0.98);
inline const QColor bgColor = QColor::fromRgbF(8 / 255.0, 8 / 255.0, 9 / 255.0, 0.98);
inline const QColor borderColor = QColor::fromRgbF(70 / 255.0, 84 / 255.0, 92 / 255.0, 0.34);
inline const QColor textColor = QColor::fromRgbF(250 / 255.0, 250 / 255.0, 250 / 255.0, 0.9);
inline const QColor hintColor = QColor::fromRgbF(161 / 255.0, 161 / 255.0, 170 / 255.0, 0.8);
inline const QColor partialTextColor = QColor::fromRgbF(250 / 255.0, 250 / 255.0, 250 / 255.0, 0.7);
inline const QColor pillSurfaceTeal{16, 66, 62};
inline const QColor pillSurfacePurple{63, 59, 106};
inline const QColor auroraMint{98, 238, 222};
inline const QColor auroraLavender{144, 126, 226};
inline const QColor idleDotColor = QColor::fromRgbF(180 / 255.0, 160 / 255.0, 255 / 255.0, 0.68);

// Component-wise mix of two colours (alpha included); strength clamped to 0…1.
QColor blend(const QColor& base, const QColor& tint, double tintStrength);
}  // namespace OverlayPillPalette

namespace OverlayPillPainter {

struct Options {
    // The compact waveform is a hosted view of its own (the live pill); without it (a bare image)
    // the painter leaves the recording looks' bar area to the hosted view all the same.
    bool hostedWaveformPresent = true;
    // The logo drawn under the processing pill, if the application has one.
    bool drawProcessingLogo = false;
};

void paint(QPainter& painter, OverlayPillView& view, const Options& options = {});
QPainterPath capsulePath(const QRectF& rect);
// Where the mode badge shows under a recording pill now (none while it does not): the window's
// shape follows this, not the last frame drawn, so a badge gone leaves no box behind.
std::optional<QRectF> modeBadgeRect(const OverlayPillView& view);
// The badge's corner radius.
inline constexpr double modeBadgeRadius = 10.5;
// The toast's text as shown: the whole of it, trimmed (a long toast wraps, see fittedLines).
QString toastDisplayText(const QString& text);
// `text` in at most two lines of `width` in `font`: one line where it fits; else broken after the
// last space that fits (anywhere where no space does), the rest on a second line cut at its tail
// where it is still too long.
QStringList fittedLines(const QString& text, const QFont& font, double width);
QString hoverHintText();

}  // namespace OverlayPillPainter

}  // namespace ploxen
