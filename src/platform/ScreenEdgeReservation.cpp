#include "platform/ScreenEdgeReservation.h"

#include <algorithm>

namespace ploxen {

QRect ScreenEdgeReservation::withoutOwnStrip(const QRect& available) const
{
    const std::optional<TopStrip> strip = reserved();
    // A strip on another screen takes nothing from this one.
    if (!strip || !strip->area.intersects(available))
        return available;
    // Unless the strip is what ends the area at the top, the desktop reports the area as it is:
    // the window manager has not taken the strip in yet, or another panel reaches lower.
    if (available.top() != strip->area.top() + strip->height)
        return available;
    const int top = std::max(othersTopEdge(available).value_or(strip->area.top()), strip->area.top());
    QRect area = available;
    area.setTop(std::min(available.top(), top));
    return area;
}

}  // namespace ploxen
