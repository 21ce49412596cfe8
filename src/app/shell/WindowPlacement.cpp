#include "app/shell/WindowPlacement.h"

#include <algorithm>

namespace ploxen {

WindowPlacement WindowPlacement::centred(const QRect& available, const QSize& size, const QSize& minimum, const QMargins& frame)
{
    WindowPlacement placed;
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    placed.minimumSize = minimum.boundedTo(room);
    const QSize client = size.boundedTo(room).expandedTo(placed.minimumSize);
    QRect outer(QPoint(), client.grownBy(frame));
    outer.moveCenter(available.center());
    // An odd leftover puts the extra pixel below and to the right, never the frame off the area.
    outer.moveTopLeft(QPoint(std::max(outer.left(), available.left()), std::max(outer.top(), available.top())));
    placed.client = QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), client);
    return placed;
}

}  // namespace ploxen
