/*
 * Sends keys to a desktop application and follows where its focus goes. Every press goes through
 * one paced helper; above it, one step reads the focus, presses, then polls until the focus
 * differs. The searches and the Tab walk repeat that step, so they share its rule for what counts
 * as the same control.
 */
#include "support/KeyboardWalk.h"

#include "support/EventLoop.h"

#include <QElapsedTimer>

namespace ploxen::test {

namespace {

// Two looks at the focus name the same control.
bool sameControl(const std::optional<FocusedControl>& a, const std::optional<FocusedControl>& b)
{
    // Two looks without focus are the same; gaining or losing focus is a move.
    if (!a || !b)
        return !a && !b;
    // Description and states are left out, so a control that merely changes state has not moved
    // the focus.
    return a->role == b->role && a->name == b->name && a->frame == b->frame;
}

}  // namespace

bool pressAtAPersonsPace(PloxenOnDesktop& desktop, const QString& key)
{
    QElapsedTimer since;
    since.start();
    if (!desktop.tapKey(key))
        return false;
    // The press itself counts towards the pace: after 50 ms in tapKey, 130 ms remain; after 200 ms
    // there is no wait.
    if (const auto left = kKeyPace - std::chrono::milliseconds(since.elapsed()); left > std::chrono::milliseconds(0))
        pauseFor(left);
    return true;
}

std::optional<FocusedControl> pressAndFollowTheFocus(PloxenOnDesktop& desktop, const QString& key, std::chrono::milliseconds limit)
{
    // Read before the press, or a quick move would already be the starting point and go unnoticed.
    const std::optional<FocusedControl> before = desktop.ownFocus();
    if (!pressAtAPersonsPace(desktop, key))
        return std::nullopt;
    std::optional<FocusedControl> now;
    // The result is ignored: on a timeout the last look is returned, which may be the control the
    // focus started on.
    waitUntil([&] {
        now = desktop.ownFocus();
        return !sameControl(now, before);
    }, limit);
    return now;
}

std::optional<FocusedControl> settledFocus(const PloxenOnDesktop& desktop, std::chrono::milliseconds limit)
{
    return waitUntilSettled<FocusedControl>([&] { return desktop.ownFocus(); }, std::chrono::milliseconds(300), limit);
}

std::optional<FocusedControl> pressUntilFocused(PloxenOnDesktop& desktop, const QString& key, const QString& name, const QStringList& roles,
                                                int presses)
{
    const auto wanted = [&](const std::optional<FocusedControl>& at) {
        return at && at->name == name && (roles.isEmpty() || roles.contains(at->role));
    };
    // A control that already has the focus is found without a press.
    std::optional<FocusedControl> at = desktop.ownFocus();
    for (int i = 0; i < presses && !wanted(at); ++i)
        at = pressAndFollowTheFocus(desktop, key);
    return wanted(at) ? at : std::nullopt;
}

std::optional<FocusedControl> tabTo(PloxenOnDesktop& desktop, const QString& name, const QStringList& roles, int presses, bool backwards)
{
    return pressUntilFocused(desktop, backwards ? QStringLiteral("shift+Tab") : QStringLiteral("Tab"), name, roles, presses);
}

QList<FocusedControl> walkTabChain(PloxenOnDesktop& desktop, int presses)
{
    QList<FocusedControl> stops;
    for (int i = 0; i < presses; ++i) {
        const std::optional<FocusedControl> at = pressAndFollowTheFocus(desktop, QStringLiteral("Tab"));
        // The starting control is not recorded before the first Tab. From A in a ring A, B, C the
        // stops are B, C, A, and the return to B ends the walk. A stop without focus never matches
        // here, because it is stored as an empty control, not as none.
        if (!stops.isEmpty() && sameControl(at, stops.first()))
            break;
        stops.append(at.value_or(FocusedControl{}));
        // The only control keeps the focus.
        if (stops.size() > 1 && sameControl(at, stops[stops.size() - 2]))
            break;
    }
    return stops;
}

QString describeStops(const QList<FocusedControl>& stops)
{
    QStringList out;
    for (const FocusedControl& stop : stops)
        out << (stop.role.isEmpty() ? QStringLiteral("(nothing)") : stop.describe());
    return out.join(QStringLiteral(" | "));
}

}  // namespace ploxen::test
