#pragma once

// The badge icon of the application the user works in, read from the window manager: the icon
// (_NET_WM_ICON) of the active window (_NET_WM_ACTIVE_WINDOW) when that window belongs to the
// application's process. The icon data comes from another program, so every size is checked
// before a pixel is read.

#include <QImage>

#include <vector>

namespace ploxen {

struct RunningApplicationInfo;

namespace PillPreviewApplicationIcon {

// Icons larger than this on either side are ignored.
inline constexpr unsigned long maxIconSide = 1024;

// The image from _NET_WM_ICON items (width, height, then width × height ARGB pixels, repeated
// for each size; each item one 32-bit value): the smallest size at least `preferredSide` wide,
// else the largest. A null image when no complete entry is there.
QImage fromNetWmIcon(const std::vector<unsigned long>& items, int preferredSide = 32);

// The icon of `application`'s active window on the X display the application runs on; a null
// image without an X11 display, without an active window of that process, or without an icon.
QImage ofActiveWindow(const RunningApplicationInfo& application);

}  // namespace PillPreviewApplicationIcon

}  // namespace ploxen
