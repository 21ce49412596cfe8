#pragma once

// Where a popover opened from the tray goes. Its pointing tail sits 34 points in from the leading
// edge, as the account popover draws it, and points at the tray icon, or at the pointer when the
// tray gives no place (no tray on this desktop). Near the bottom of the screen the popover stands
// above its anchor with the tail below it; otherwise it hangs below with the tail on top. It is
// always kept inside the screen's available area.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace ploxen {

struct TrayPopoverPlacement {
    static constexpr int kTailInset = 34;  // from the leading edge to the tail's left side
    static constexpr int kTailWidth = 20;
    static constexpr int kGap = 2;         // between the tail's tip and the anchor

    QPoint topLeft;
    bool tailOnTop = false;
    // The tail's horizontal offset from the popover's leading edge: 34 unless the popover had to
    // move along the screen's edge, when the tail still points at the anchor where it can.
    int tailX = kTailInset;

    static TrayPopoverPlacement place(const std::optional<QRect>& trayIcon, const QPoint& pointer, const QSize& size,
                                      const QRect& screen);

    friend bool operator==(const TrayPopoverPlacement&, const TrayPopoverPlacement&) = default;
};

}  // namespace ploxen
