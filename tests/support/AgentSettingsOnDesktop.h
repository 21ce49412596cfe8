#pragma once

// The main window of a `ploxen` run by a desktop test as the agent's desktop tests use it, read
// through the application's UI inspection socket (see ui/inspect/UiInspectionServer.h) and used
// with the pointer as a user does: its items by name, whether it stands still, Settings →
// Assistant, and "Turn On Agent" there.

#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QString>

#include <chrono>
#include <optional>

namespace ploxen::test {

class AgentSettingsOnDesktop {
public:
    // The main window's title.
    static QString windowTitle() { return QStringLiteral("Ploxen"); }

    AgentSettingsOnDesktop(PloxenOnDesktop& desktop, QString socket) : desktop_(desktop), socket_(std::move(socket)) {}

    // Every text the application's windows show, one per line.
    QString texts() const;
    // The titles of the windows the application shows, for failure messages.
    QString windowTitles() const;
    // Whether the main window holds an item named `name` (object or accessible name; a name ending
    // in "*" is a beginning), shown or on its way in or out.
    bool present(const QString& name) const;
    // Whether the main window shows an item named `name` now, within its bounds.
    bool showing(const QString& name) const;
    // Where on the screen that item is, and its middle; none while it does not show.
    std::optional<QRect> frameOf(const QString& name) const;
    std::optional<QPoint> centreOf(const QString& name) const;
    // The main window's layers have stopped moving: two looks a moment apart lay out the same.
    bool settled() const;
    // Clicks the main window's item named `name` where it shows.
    bool clickItem(const QString& name);
    // Settings → Assistant, from the main window's title bar.
    bool openAssistantSettings();
    // Opens Settings → Assistant and clicks "Turn On Agent", as a new user does, then waits until
    // the page says the agent is ready (the first turn on installs the runtime with npm).
    ::testing::AssertionResult turnOnAgent(std::chrono::milliseconds limit = std::chrono::seconds(120));
    // Closes the agent set-up sheet and the settings, each once it stands still.
    ::testing::AssertionResult closeSettings();

private:
    PloxenOnDesktop& desktop_;
    QString socket_;
};

}  // namespace ploxen::test
