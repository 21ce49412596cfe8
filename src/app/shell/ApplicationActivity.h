#pragma once

#include "ui/theme/PlatformVisuals.h"

#include <QGuiApplication>
#include <QWindow>

namespace ploxen {

// The keyboard focus is in a menu, tooltip or floating panel of ours (the tray's menu, the account
// popover or feedback form at the tray, a timer card, an alert card the user turned to). X11 gives
// them the focus and Qt then reports the application active, but like a status menu or a panel
// they are no activation of the application, nor a resignation: before onboarding each activation
// brings the main window up and gives it the focus, away from the menu or the popover the user is
// typing into.
inline bool focusIsOnAPanel()
{
    const QWindow* focus = QGuiApplication::focusWindow();
    if (!focus)
        return false;
    const Qt::WindowType type = focus->type();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Tool || isFloatingPanel(*focus);
}

// Active as the user makes an application active: one of its own windows, not a panel, has the
// keyboard.
inline bool applicationActiveOutsidePanels()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive && !focusIsOnAPanel();
}

}  // namespace ploxen
