#pragma once

#include "app/shell/StatusMenuModel.h"

#include <QIcon>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

// The application's item in the desktop's tray: its icon, its menu (drawn from a StatusMenuModel)
// and the place a popover can point at.
class StatusItem {
public:
    struct Handlers {
        std::function<void()> clicked;                   // the icon itself was activated
        std::function<void(StatusMenuAction)> action;    // a menu entry was chosen
        std::function<void()> menuWillOpen;
    };

    virtual ~StatusItem() = default;

    // Whether there is a tray to show the icon in (the item's "button").
    virtual bool hasButton() const = 0;
    virtual void setIcon(const QIcon& icon, const QString& accessibleDescription) = 0;
    // Draws the menu from `model`; a later call with the same structure retitles in place.
    virtual void setMenu(const StatusMenuModel& model) = 0;
    // The icon's place on screen; none while the item is not shown anywhere.
    virtual std::optional<QRect> anchorGeometry() const = 0;
    virtual void setHandlers(Handlers handlers) = 0;
    // A short message from the item (the desktop shows it as a notification or a balloon).
    virtual void showMessage(const QString& title, const QString& text) = 0;
    // What the icon says when the pointer rests on it.
    virtual void setToolTip(const QString& text) = 0;
};

// The one-time welcome popover shown under the status item after onboarding.
class WelcomePopover {
public:
    virtual ~WelcomePopover() = default;
    virtual bool isShown() const = 0;
    // Shows it below `anchor` (screen coordinates). Signed out, nothing is recorded yet, so its
    // instruction says the sign-in comes first.
    virtual void show(const QRect& anchor, bool signedIn) = 0;
    virtual void close() = 0;
    // Called whenever it closes, by `close` or on its own (it is transient: it goes when the
    // user turns elsewhere).
    virtual void setClosedHandler(std::function<void()> handler) = 0;
};

}  // namespace ploxen
