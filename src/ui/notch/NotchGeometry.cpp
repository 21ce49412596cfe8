/*
 * Works out notch frames in two layers: functions that depend only on the screens and rectangles
 * passed in, and overloads that read the desktop and hand the result to them. One screen is chosen
 * first, its dead-space strip follows from it, and the panel and segment frames hang on that
 * strip. The one thing kept between calls is the remembered screen name, which the next lookup of
 * the active screen reads.
 */
#include "ui/notch/NotchGeometry.h"

#include "ui/overlay/TopOfScreenLayout.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace ploxen::NotchGeometry {

namespace {

// Returns a reference to the single stored name, so assigning or resetting through it changes what
// later lookups see.
std::optional<QString>& preferred()
{
    static std::optional<QString> name;
    return name;
}

// Half-open on purpose: with screens at 0 to 1920 and 1920 to 3840, x = 1920 belongs to the second
// alone. QRectF::contains would accept it in both.
bool holds(const QRectF& frame, const QPointF& point)
{
    return point.x() >= frame.left() && point.x() < frame.left() + frame.width() && point.y() >= frame.top()
           && point.y() < frame.top() + frame.height();
}

}  // namespace

DeadspaceConfig resolvedDeadspace(const Screen& screen)
{
    // The top panel's band, if the desktop has one.
    const double band = std::max(0.0, screen.available.top() - screen.frame.top());
    // A band of 30 gives a height of 38, one of 44 gives 44. The width and side gap here replace
    // the struct's defaults.
    return DeadspaceConfig{300, std::max(band, 38.0), 0, 12};
}

std::optional<Screen> screenContaining(const Screens& screens, const QPointF& point)
{
    for (const Screen& screen : screens.list) {
        if (holds(screen.frame, point))
            return screen;
    }
    return std::nullopt;
}

std::optional<Screen> activeScreen(const Screens& screens, const std::optional<QString>& preferredName)
{
    // A remembered name that matches no screen falls through to the pointer but stays stored, so
    // it counts again once a screen of that name is back.
    if (preferredName) {
        for (const Screen& screen : screens.list) {
            if (screen.name == *preferredName)
                return screen;
        }
    }
    if (screens.pointer) {
        if (std::optional<Screen> under = screenContaining(screens, *screens.pointer))
            return under;
    }
    // The index is checked because it defaults to 0 even when the list is empty.
    if (screens.primary >= 0 && screens.primary < screens.list.size())
        return screens.list.at(screens.primary);
    if (!screens.list.isEmpty())
        return screens.list.first();
    return std::nullopt;
}

QRectF notchDeadspaceRect(const Screen& screen)
{
    const DeadspaceConfig d = resolvedDeadspace(screen);
    // Centred on the full frame but hung from the available area: a frame 1512 wide from x = 0
    // with 32 taken at the top gives x = 606, y = 32.
    return QRectF(screen.frame.center().x() - d.width / 2, screen.available.top() + d.topOffset, d.width, d.height);
}

double compactHeight(const DeadspaceConfig& deadspace)
{
    // A strip 38 high gives 30, one of 44 gives 36.
    return std::max(deadspace.height - 8, 30.0);
}

QRectF notchPanelFrame(const QRectF& notchArea, double contentWidth, double extraHeightBelow)
{
    // A content width of 400 over a strip from 606 to 906 starts at 556, keeping the centre at
    // 756.
    const double width = std::max(contentWidth, notchArea.width());
    return QRectF(notchArea.center().x() - width / 2, notchArea.top(), width, notchArea.height() + extraHeightBelow);
}

QRectF leftCompactFrame(const QRectF& notchArea, const DeadspaceConfig& deadspace, double width)
{
    // The width has a floor of 33 but no ceiling, and grows leftwards since the right edge stays
    // one side gap from the notch.
    const double w = std::max(width, compactLeftWidth);
    const double h = compactHeight(deadspace);
    return QRectF(notchArea.left() - deadspace.sideGap - w, notchArea.center().y() - h / 2, w, h);
}

QRectF compactFrame(const QRectF& notchArea, const DeadspaceConfig& deadspace, double width)
{
    // Held within 88 to 116, with the left edge fixed one side gap right of the notch.
    const double w = std::clamp(width, compactMinWidth, compactMaxWidth);
    const double h = compactHeight(deadspace);
    return QRectF(notchArea.left() + notchArea.width() + deadspace.sideGap, notchArea.center().y() - h / 2, w, h);
}

// --- The screens now ------------------------------------------------------------------------------

Screens currentScreens()
{
    Screens screens;
    const QList<QScreen*> all = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (int i = 0; i < all.size(); ++i) {
        const QScreen* screen = all.at(i);
        // The pill's own strip is no panel band: the notch hangs from the top the panels leave.
        const QRect available = TopOfScreenLayout::shared().usableArea(screen->availableGeometry());
        screens.list.append(Screen{screen->name(), QRectF(screen->geometry()), QRectF(available)});
        if (screen == primary)
            screens.primary = i;
    }
    // Without screens the pointer stays unset.
    if (!all.isEmpty())
        screens.pointer = QPointF(QCursor::pos());
    return screens;
}

// An empty name forgets the remembered screen, as when the launch greeting's centre lies on no
// screen.
void setPreferredScreen(const std::optional<QString>& name)
{
    preferred() = name;
}

void clearPreferredScreen()
{
    preferred().reset();
}

std::optional<QString> preferredScreen()
{
    return preferred();
}

Screen activeScreen()
{
    if (std::optional<Screen> screen = activeScreen(currentScreens(), preferred()))
        return *screen;
    // Available area and frame are equal here, so there is no band and the strip is 38 high.
    return Screen{QString(), QRectF(0, 0, 1512, 982), QRectF(0, 0, 1512, 982)};
}

DeadspaceConfig deadspace()
{
    return resolvedDeadspace(activeScreen());
}

QRectF notchDeadspaceRect()
{
    return notchDeadspaceRect(activeScreen());
}

double compactHeight()
{
    return compactHeight(deadspace());
}

QRectF notchPanelFrame(double contentWidth, double extraHeightBelow)
{
    return notchPanelFrame(notchDeadspaceRect(), contentWidth, extraHeightBelow);
}

QRectF leftCompactFrame(double width)
{
    // Read once for both values: two lookups could land on different screens if the pointer moved
    // between them.
    const Screen screen = activeScreen();
    return leftCompactFrame(notchDeadspaceRect(screen), resolvedDeadspace(screen), width);
}

QRectF compactFrame(double width)
{
    const Screen screen = activeScreen();
    return compactFrame(notchDeadspaceRect(screen), resolvedDeadspace(screen), width);
}

QRectF retractFrame()
{
    // The requested 190 exceeds the ceiling, so this is the widest segment, 116.
    return compactFrame(retractRequestedWidth);
}

std::optional<QString> screenNameContaining(const QPointF& point)
{
    if (std::optional<Screen> screen = screenContaining(currentScreens(), point))
        return screen->name;
    return std::nullopt;
}

}  // namespace ploxen::NotchGeometry
