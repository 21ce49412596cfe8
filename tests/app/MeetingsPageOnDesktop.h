#pragma once

// The main window's Meetings page as the desktop tests open it, the user's way (see
// support/PloxenOnDesktop.h).

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

namespace ploxen::test {

using namespace std::chrono_literals;

// The roles the main window's sidebar entries and the page's tabs have on the accessibility bus.
inline const QStringList kMeetingsPageTab{QStringLiteral("page tab"), QStringLiteral("push button")};

// The main window's Meetings page, opened as the user opens it: "Settings..." from the tray; once
// the window has come to rest where the window manager put it and its sidebar is drawn in it (a
// click aimed while the window is still being placed lands beside its target), the sidebar's
// Meetings; done once the page shows its tabs. Each step waits for its state, as long as a loaded
// two-core machine takes.
inline ::testing::AssertionResult openMeetingsPage(test::PloxenOnDesktop& desktop)
{
    if (!desktop.chooseTrayMenuItem(QStringLiteral("Settings...")))
        return ::testing::AssertionFailure() << desktop.error().toStdString();
    const std::optional<QRect> window = desktop.settledWindowFrame(QStringLiteral("Ploxen"));
    if (!window)
        return ::testing::AssertionFailure() << "the main window did not come to rest";
    const auto tabInWindow = [&](const QString& name) -> std::optional<QRect> {
        const std::optional<QRect> frame = desktop.ownElementFrame(kMeetingsPageTab, name);
        const std::optional<QRect> now = desktop.windowFrame(QStringLiteral("Ploxen"));
        return frame && now && now->contains(*frame) ? frame : std::nullopt;
    };
    if (!test::waitUntilSettled<QRect>([&] { return tabInWindow(QStringLiteral("Meetings")); }, 400ms, 30s))
        return ::testing::AssertionFailure() << "the sidebar's Meetings never showed in the window: "
                                             << desktop.ownElementNames(kMeetingsPageTab).join(QStringLiteral(", ")).toStdString();
    if (!desktop.clickOwnElement(kMeetingsPageTab, QStringLiteral("Meetings")))
        return ::testing::AssertionFailure() << desktop.error().toStdString();
    if (!test::waitUntilSettled<QRect>([&] { return tabInWindow(QStringLiteral("Recent")); }, 400ms, 30s))
        return ::testing::AssertionFailure() << "the Meetings page did not show its tabs: "
                                             << desktop.ownElementNames(kMeetingsPageTab).join(QStringLiteral(", ")).toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace ploxen::test
