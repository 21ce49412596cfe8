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

    // Once the panel has faded in it holds the keyboard; the next question is asked after that,
    // as a user asks it, since a question asked while the panel is still coming would have its
    // field taken from it when the panel takes the keyboard. The window manager makes the panel
    // active as it maps it, before a busy application has read that map: the activation the
    // application asked for then follows when it does, and would take the keyboard back from the
    // field the user went on to. So the panel holds the keyboard once the application itself
    // takes it for its active window too.
    bool holdsTheKeyboard(std::chrono::milliseconds limit = std::chrono::seconds(60)) const
    {
        return waitUntil([&] { return desktop_.activeWindowTitle() == title() && desktop_.ownActiveWindows().contains(title()); },
                         limit);
    }

    static QString title() { return QStringLiteral("Ploxen research panel"); }

private:
    PloxenOnDesktop& desktop_;
    QString socket_;
};

}  // namespace ploxen::test
