#pragma once

// Space one of our windows keeps for itself along the top edge of a screen, as a top panel does:
// the window manager then maximises and places other windows below it. Only one strip is held at
// a time; reserving again moves it. The usable area the desktop reports afterwards counts the
// strip too, so whoever places things by that area asks here for it without the strip, or the
// strip would push its own owner down each time. Coordinates are global desktop points, y grows
// downwards. Main thread only.

#include <QRect>

#include <optional>

namespace ploxen {

class ScreenEdgeReservation {
public:
    struct TopStrip {
        // The usable area the strip was measured from (without the strip itself).
        QRect area;
        // From the area's top down.
        int height = 0;
        // The columns it covers, inclusive.
        int left = 0;
        int right = 0;

        // The strip's rectangle on the screen.
        QRect rect() const { return QRect(left, area.top(), right - left + 1, height); }
        friend bool operator==(const TopStrip&, const TopStrip&) = default;
    };

    virtual ~ScreenEdgeReservation() = default;

    virtual void reserveTop(const TopStrip& strip) = 0;
    virtual void release() = 0;
    virtual std::optional<TopStrip> reserved() const = 0;
    // The strip held now, or the last one held before it was given back: a pill hidden for a
    // while gives the screen back, and takes the strip again when it shows.
    virtual std::optional<TopStrip> lastReserved() const = 0;
    // The lowest edge other windows keep along the top of `area`'s columns (a panel's bottom);
    // none when they keep nothing there.
    virtual std::optional<int> othersTopEdge(const QRect& area) const = 0;

    // `available`, a screen's usable area as the desktop reports it now, as it would be without
    // our strip. Where the strip ends it at the top, its top is the lowest of the other windows'
    // top edges and the top the strip was measured from (a desktop whose own top bar is no
    // window); otherwise the reported area is already the one without the strip.
    QRect withoutOwnStrip(const QRect& available) const;
};

}  // namespace ploxen
