#pragma once

// Where a decorated window goes: its whole frame (the client area and the window manager's title
// bar and borders around it) inside the screen's available area, centred there, the client shrunk
// (and its minimum with it) where the frame would not fit. On X11 the frame is known once the
// window manager has framed the window (_NET_FRAME_EXTENTS, which Qt reads as the frame margins);
// before that the last frame seen stands in for it.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWindow;

namespace ploxen {

struct WindowPlacement {
    QRect client;         // the client area, in screen coordinates
    QSize minimumSize;    // the window's minimum, no larger than the room for the client

    // The placement of a client of `size` (at least `minimum`) framed by `frame` in `available`.
    static WindowPlacement centred(const QRect& available, const QSize& size, const QSize& minimum, const QMargins& frame);

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

}  // namespace ploxen
