#pragma once

// A plain window under the one a desktop test looks at, and the pixels where the screen fails to
// show it: without a compositor a window hides what lies beneath wherever its shape reaches, even
// where its own picture is clear, and those pixels show black instead.

#include <QColor>
#include <QPoint>

class QImage;
class QQuickWindow;

namespace ploxen::test {

// The colour the window beneath is filled with.
inline const QColor kWindowBeneathColour(200, 40, 40);

// Shows `beneath` over the whole primary screen, frameless and outside the window manager.
void showWindowBeneath(QQuickWindow& beneath);

struct HiddenBeneath {
    int count = 0;
    QPoint first;  // in the window's coordinates
};

// Over `window` as `screen` shows it: the pixels where the screen does not show the window beneath
// though the window's own picture has an alpha under `leastPaintedAlpha` there (1: only where it
// is fully clear; higher also counts antialiased edges).
HiddenBeneath pixelsHidingTheWindowBeneath(QQuickWindow& window, const QImage& screen, int leastPaintedAlpha = 1);

}  // namespace ploxen::test
