/*
 * Turns item names into screen points and clicks them, reading the windows through snapshots taken
 * over a socket. Each query takes a new snapshot, so two calls in a row may see different states.
 * Clicks by item name go through frameOf and centreOf, while labelled buttons are left to the
 * desktop's own lookup. The longer flows chain these with waits and stop at the first step that
 * fails.
 */
#include "support/AgentSettingsOnDesktop.h"

#include "support/EventLoop.h"
#include "support/UiSnapshot.h"

#include <algorithm>

namespace ploxen::test {

namespace {

const QStringList kSettingsButton{QStringLiteral("push button")};

}  // namespace

QString AgentSettingsOnDesktop::texts() const
{
    const auto snapshot = UiSnapshot::describe(socket_);
    QStringList shown;
    // Without a snapshot the loop runs over an empty list and the result is an empty string, so a
    // caller polling for a text just tries again.
    for (const UiWindow& window : snapshot ? snapshot->windows : QList<UiWindow>{}) {
        for (const UiItem& item : window.items) {
            if (!item.text.isEmpty() && window.shows(item))
                shown.append(item.text);
        }
    }
    return shown.join(QLatin1Char('\n'));
}

QString AgentSettingsOnDesktop::windowTitles() const
{
    const auto snapshot = UiSnapshot::describe(socket_);
    QStringList titles;
    for (const UiWindow& window : snapshot ? snapshot->windows : QList<UiWindow>{})
        titles.append(window.title);
    return QStringLiteral("windows: ") + titles.join(QStringLiteral(", "));
}

// Unlike showing(), this checks no visibility or bounds: an item still animating out counts as
// present, which closeSettings() relies on to know that a sheet is really gone.
bool AgentSettingsOnDesktop::present(const QString& name) const
{
    const auto snapshot = UiSnapshot::describe(socket_);
    const UiWindow* window = snapshot ? snapshot->window(windowTitle()) : nullptr;
    if (!window)
        return false;
    return std::any_of(window->items.cbegin(), window->items.cend(),
                       [&](const UiItem& item) { return matchesName(name, item.name) || matchesName(name, item.accessibleName); });
}

bool AgentSettingsOnDesktop::showing(const QString& name) const
{
    return centreOf(name).has_value();
}

std::optional<QRect> AgentSettingsOnDesktop::frameOf(const QString& name) const
{
    const auto snapshot = UiSnapshot::describe(socket_);
    // The window and the found items point into the snapshot, so it has to stay alive until the
    // frame is computed.
    const UiWindow* window = snapshot ? snapshot->window(windowTitle()) : nullptr;
    const QList<const UiItem*> found = window ? window->showing(name) : QList<const UiItem*>{};
    if (found.isEmpty())
        return std::nullopt;
    // Item rectangles are relative to the window's client area. An item at (10, 20) sized 100x40,
    // in a client area at (300, 200), gives a frame at (310, 220), and centreOf() then yields
    // (359, 239). With several matches the first one is used.
    return found.first()->rect.toRect().translated(window->client.topLeft());
}

std::optional<QPoint> AgentSettingsOnDesktop::centreOf(const QString& name) const
{
    const std::optional<QRect> frame = frameOf(name);
    return frame ? std::optional<QPoint>(frame->center()) : std::nullopt;
}

bool AgentSettingsOnDesktop::settled() const
{
    const auto look = [&] {
        const auto snapshot = UiSnapshot::describe(socket_);
        const UiWindow* window = snapshot ? snapshot->window(windowTitle()) : nullptr;
        return window ? window->layoutSignature() : QString();
    };
    const QString first = look();
    // The condition never holds, so this simply lets the 200 ms limit run out between the two
    // looks.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    // With no window both looks are empty and would compare equal, hence the check that the first
    // one holds something.
    return !first.isEmpty() && first == look();
}

bool AgentSettingsOnDesktop::clickItem(const QString& name)
{
    std::optional<QPoint> point;
    // The condition stores the point it finds, so the click uses the position from the last poll.
    // An item that is still moving may have left it, so callers wait for settled() first where a
    // layer is animating. If the time runs out, the point is empty and nothing is clicked.
    waitUntil([&] { return (point = centreOf(name)).has_value(); }, std::chrono::seconds(20));
    return point && desktop_.clickAt(*point);
}

bool AgentSettingsOnDesktop::openAssistantSettings()
{
    return desktop_.clickOwnElement(kSettingsButton, QStringLiteral("Settings"), std::chrono::seconds(20))
           && clickItem(QStringLiteral("settingsNav-4"));
}

::testing::AssertionResult AgentSettingsOnDesktop::turnOnAgent(std::chrono::milliseconds limit)
{
    // As a user does, once the launch's greeting has gone and the window stands still.
    if (!desktop_.waitForLaunchGreetingToGo() || !waitUntil([&] { return settled(); }, std::chrono::seconds(20)))
        return ::testing::AssertionFailure() << "the main window did not settle\n" << windowTitles().toStdString();
    // The same two clicks as openAssistantSettings(), made separately so that each failure gets
    // its own message.
    if (!desktop_.clickOwnElement(kSettingsButton, QStringLiteral("Settings"), std::chrono::seconds(20)))
        return ::testing::AssertionFailure() << "no Settings button: " << desktop_.error().toStdString() << "\n" << windowTitles().toStdString();
    if (!clickItem(QStringLiteral("settingsNav-4")))
        return ::testing::AssertionFailure() << "no Assistant in the settings\n" << windowTitles().toStdString() << "\n" << texts().toStdString();
    if (!desktop_.clickOwnElement(kSettingsButton, QStringLiteral("Turn On Agent"), std::chrono::seconds(20)))
        return ::testing::AssertionFailure() << "no Turn On Agent: " << desktop_.error().toStdString() << "\n" << texts().toStdString();
    // The limit covers only this last wait; the earlier steps have their own.
    if (!waitUntil([&] { return texts().contains(QStringLiteral("Ploxen Agent is ready.")); }, limit))
        return ::testing::AssertionFailure() << texts().toStdString() << "\n" << desktop_.logText().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult AgentSettingsOnDesktop::closeSettings()
{
    // The sheet is optional: when it is not there, closing starts with the settings.
    if (present(QStringLiteral("closeAgentSetup"))) {
        if (!clickItem(QStringLiteral("closeAgentSetup")))
            return ::testing::AssertionFailure() << "the agent set-up sheet did not close";
        // Both conditions matter: the sheet must have left the item list and the layout must stand
        // still before the next click takes its position.
        if (!waitUntil([&] { return !present(QStringLiteral("closeAgentSetup")) && settled(); }, std::chrono::seconds(20)))
            return ::testing::AssertionFailure() << texts().toStdString();
    }
    if (!clickItem(QStringLiteral("settingsClose")))
        return ::testing::AssertionFailure() << "the settings did not close";
    if (!waitUntil([&] { return !present(QStringLiteral("settingsClose")) && settled(); }, std::chrono::seconds(20)))
        return ::testing::AssertionFailure() << texts().toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace ploxen::test
