#pragma once

// A screen edge for tests: it keeps the strip it was given and the top edges the desktop's other
// panels keep, and answers the usable area a window manager would report with all of them.

#include "platform/ScreenEdgeReservation.h"

#include <QList>

namespace ploxen {

class InMemoryScreenEdgeReservation final : public ScreenEdgeReservation {
public:
    void reserveTop(const TopStrip& strip) override;
    void release() override;
    std::optional<TopStrip> reserved() const override { return strip_; }
    std::optional<TopStrip> lastReserved() const override { return strip_ ? strip_ : last_; }
    std::optional<int> othersTopEdge(const QRect& area) const override;

    // Another window keeps the rows above `bottom` over `columns` (its left and right x).
    void addOthersTopEdge(int bottom, int left, int right);
    // `screen` less every strip kept along its top, ours included.
    QRect availableArea(const QRect& screen) const;
    int reserveCount() const { return reserveCount_; }
    int releaseCount() const { return releaseCount_; }

private:
    struct Edge {
        int bottom;
        int left;
        int right;
    };
    std::optional<TopStrip> strip_;
    std::optional<TopStrip> last_;
    QList<Edge> others_;
    int reserveCount_ = 0;
    int releaseCount_ = 0;
};

}  // namespace ploxen
