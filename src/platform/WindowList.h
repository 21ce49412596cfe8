#pragma once

// The desktop's window list and window pictures: the on-screen windows from front to back with
// their owner, layer, size, opacity and title, and the picture of one window alone.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace ploxen {

struct WindowListEntry {
    quint32 windowNumber = 0;
    qint64 ownerProcessIdentifier = 0;  // 0 when the window names no process
    // 0 for normal application windows; other values for panels, docks, menus and the like.
    int layer = 0;
    double width = 0;  // pixels
    double height = 0;
    std::optional<double> alpha;  // 0 to 1; none when the window declares no opacity
    std::optional<QString> name;  // the title, untrimmed

    friend bool operator==(const WindowListEntry&, const WindowListEntry&) = default;
};

class WindowList {
public:
    virtual ~WindowList() = default;
    // On-screen windows without desktop elements, front to back; none when the list cannot be read.
    virtual std::optional<std::vector<WindowListEntry>> onScreenWindows() const = 0;
    // The window's own picture at full resolution; a null image when it cannot be taken.
    virtual QImage windowImage(quint32 windowNumber) const = 0;
};

}  // namespace ploxen
