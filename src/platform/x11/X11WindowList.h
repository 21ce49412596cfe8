#pragma once

// The window list over X11: the window manager's _NET_CLIENT_LIST_STACKING (bottom to top,
// turned front to back), or the root's mapped children when no manager runs. A window's layer
// is 0 for normal and dialog windows and 25 for docks, panels, menus and notifications; desktop
// windows are left out. Pictures come from XGetImage of the window's on-screen part.

#include "platform/WindowList.h"

#include <memory>

namespace ploxen {

class X11Connection;

class X11WindowList final : public WindowList {
public:
    // Null with the reason in `error` when no X display is reachable.
    static std::unique_ptr<X11WindowList> create(const QString& displayName, QString* error);
    ~X11WindowList() override;

    std::optional<std::vector<WindowListEntry>> onScreenWindows() const override;
    QImage windowImage(quint32 windowNumber) const override;

    static constexpr int kPanelLayer = 25;

private:
    explicit X11WindowList(std::unique_ptr<X11Connection> connection);
    std::unique_ptr<X11Connection> connection_;
};

}  // namespace ploxen
