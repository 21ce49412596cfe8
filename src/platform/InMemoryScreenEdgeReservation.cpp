#include "platform/InMemoryScreenEdgeReservation.h"

#include <algorithm>

namespace ploxen {

void InMemoryScreenEdgeReservation::reserveTop(const TopStrip& strip)
{
    if (strip_ == strip)
        return;
    strip_ = strip;
    ++reserveCount_;
}

void InMemoryScreenEdgeReservation::release()
{
    if (!strip_)
        return;
    last_ = strip_;
    strip_.reset();
    ++releaseCount_;
}

std::optional<int> InMemoryScreenEdgeReservation::othersTopEdge(const QRect& area) const
{
    std::optional<int> edge;
    for (const Edge& other : others_) {
        if (other.right >= area.left() && other.left <= area.right())
            edge = std::max(edge.value_or(other.bottom), other.bottom);
    }
    return edge;
}

void InMemoryScreenEdgeReservation::addOthersTopEdge(int bottom, int left, int right)
{
    others_.append(Edge{bottom, left, right});
}

QRect InMemoryScreenEdgeReservation::availableArea(const QRect& screen) const
{
    int top = std::max(othersTopEdge(screen).value_or(screen.top()), screen.top());
    if (strip_ && strip_->right >= screen.left() && strip_->left <= screen.right())
        top = std::max(top, strip_->area.top() + strip_->height);
    QRect area = screen;
    area.setTop(top);
    return area;
}

}  // namespace ploxen
