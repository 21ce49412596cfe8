#pragma once

// Where the notch is. Screens here have none, so the notch area is a strip at the top centre of
// the available area of the primary screen (below a top panel, if the desktop has one), as wide
// and as high as a notch; panels that hang under a notch hang under that strip. Screen
// coordinates grow downwards.

#include <QRectF>

namespace ploxen::NotchGeometry {

inline constexpr double kVirtualNotchWidth = 200;
inline constexpr double kVirtualNotchHeight = 32;

// The notch area of a screen whose available area is `available`.
QRectF notchDeadspaceRect(const QRectF& available);
// The same for the primary screen now; a 1512 by 982 screen when there is none.
QRectF notchDeadspaceRect();
// A rectangle at the notch area, as high as it and as wide as the larger of its width and
// `contentWidth`, centred on it.
QRectF notchPanelFrame(const QRectF& notchArea, double contentWidth);
QRectF notchPanelFrame(double contentWidth);

}  // namespace ploxen::NotchGeometry
