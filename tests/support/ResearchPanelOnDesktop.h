#pragma once

// The research panel of a `ploxen` run by a desktop test, read through the application's UI
// inspection socket: what it shows, and the large figure of its value card.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <QString>

#include <chrono>

namespace ploxen::test {

class ResearchPanelOnDesktop {
public:
    // Before the application starts: it is given the socket to describe its windows on.
    explicit ResearchPanelOnDesktop(PloxenOnDesktop& desktop) : desktop_(desktop), socket_(desktop.workPath(QStringLiteral("ui.sock")))
    {
        desktop.environment().insert(kUiInspectionSocketVariable, socket_);
    }

    const QString& socket() const { return socket_; }

    // Every text the panel shows; empty while it does not show.
    QString text() const { return UiSnapshot::windowText(socket_, title()); }

    // The value card's large figure as it shows; empty without one.
    QString figure() const
    {
        const auto snapshot = UiSnapshot::describe(socket_);
        const UiWindow* window = snapshot ? snapshot->window(title()) : nullptr;
        const QList<const UiItem*> shown = window ? window->showing(QStringLiteral("researchPrimaryValueText")) : QList<const UiItem*>{};
        return shown.isEmpty() ? QString() : shown.first()->text;
    }

    bool shows(const QString& wanted, std::chrono::milliseconds limit = std::chrono::seconds(60)) const
    {
        return waitUntil([&] { return text().contains(wanted); }, limit);
    }

    bool figureIs(const QString& value, std::chrono::milliseconds limit = std::chrono::seconds(60)) const
    {
        return waitUntil([&] { return figure() == value; }, limit);
    }

    // Once the panel has come to rest on the screen, the next question is asked, as a user asks
    // it. The panel leaves the keyboard with the window the user is in (the field): true once it
    // stands still with another window than any of ours active.
    bool cameUpBesideTheField(std::chrono::milliseconds limit = std::chrono::seconds(60)) const
    {
        return desktop_.settledWindowFrame(title(), std::chrono::milliseconds(400), limit).has_value()
               && waitUntil([&] {
                      const QString active = desktop_.activeWindowTitle();
                      return !active.isEmpty() && active != title() && !desktop_.ownActiveWindows().contains(active);
                  }, std::chrono::seconds(10));
    }

    // The user turns to the panel once it stands still: a click on its title gives it the keyboard
    // (its Escape then closes it). A click that landed while the panel still grew or the window
    // manager was busy is made again, as the user would. True once the panel is the active window.
    bool turnTo() const
    {
        if (!desktop_.settledWindowFrame(title(), std::chrono::milliseconds(400), std::chrono::seconds(30)).has_value())
            return false;
        for (int click = 0; click < 3; ++click) {
            const auto snapshot = UiSnapshot::describe(socket_);
            const UiWindow* window = snapshot ? snapshot->window(title()) : nullptr;
            const std::optional<QRect> client = desktop_.windowClientArea(title());
            const QList<const UiItem*> parts = window ? window->showing(QStringLiteral("researchPanelTitle")) : QList<const UiItem*>{};
            if (!client || parts.isEmpty())
                return false;
            if (desktop_.clickAt(client->topLeft() + parts.first()->rect.center().toPoint())
                && waitUntil([&] { return desktop_.activeWindowTitle() == title() && desktop_.ownActiveWindows().contains(title()); },
                             std::chrono::seconds(5)))
                return true;
        }
        return false;
    }

    static QString title() { return QStringLiteral("Ploxen research panel"); }

private:
    PloxenOnDesktop& desktop_;
    QString socket_;
};

}  // namespace ploxen::test
