#pragma once

// Where the notch panels go: the display they use, the notch dead space on it and every frame,
// margin and radius derived from it. A screen here has no camera housing, so every screen takes
// the strip a notchless display uses: 300 wide, as high as the top panel's band but at least 38,
// centred on the screen and hung from the top of its available area, so that nothing covers a
// top panel. The active screen is the remembered one (by name), else the one under the pointer,
// else the primary. Nothing is cached: every call reads the screens again. Screen coordinates
// grow downwards. Main thread only.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace ploxen::NotchGeometry {

struct DeadspaceConfig {
    double width = 208;
    double height = 38;
    double topOffset = 0;
    double sideGap = 10;
    friend bool operator==(const DeadspaceConfig&, const DeadspaceConfig&) = default;
};

struct Screen {
    QString name;
    QRectF frame;
    QRectF available;
};

// What the lookups read: the screens in the platform's order, the pointer and the primary screen.
struct Screens {
    QList<Screen> list;
    std::optional<QPointF> pointer;
    int primary = 0;
};

// Widths of the compact segments beside the notch (the base widths scaled by 0.5).
inline constexpr double sideSegmentScale = 0.5;
inline constexpr double compactLeftWidth = 66 * sideSegmentScale;
inline constexpr double compactMinWidth = 176 * sideSegmentScale;
inline constexpr double compactMaxWidth = 232 * sideSegmentScale;
inline constexpr double retractRequestedWidth = 190;

// The metrics of a display without a hardware notch, the only kind here.
inline constexpr double notchPanelPadding = 14;
inline constexpr double notchTopInset = 18;
inline constexpr double notchTopCornerRadius = 7;
inline constexpr double notchBottomRadius = 16;

// The dead space of a screen without a notch.
DeadspaceConfig resolvedDeadspace(const Screen& screen);
// The first screen whose frame holds `point` (left and top edges inside, right and bottom outside).
std::optional<Screen> screenContaining(const Screens& screens, const QPointF& point);
// The preferred screen by name, else the one under the pointer, else the primary, else the first;
// none without screens.
std::optional<Screen> activeScreen(const Screens& screens, const std::optional<QString>& preferred);
// The dead-space rectangle on `screen`.
QRectF notchDeadspaceRect(const Screen& screen);
double compactHeight(const DeadspaceConfig& deadspace);
// At least as wide as the notch and centred on it, flush with its top; `extraHeightBelow` grows it
// downwards.
QRectF notchPanelFrame(const QRectF& notchArea, double contentWidth, double extraHeightBelow = 0);
// The compact segments left and right of the notch area, vertically centred on it.
QRectF leftCompactFrame(const QRectF& notchArea, const DeadspaceConfig& deadspace, double width);
QRectF compactFrame(const QRectF& notchArea, const DeadspaceConfig& deadspace, double width);

// --- The screens now ------------------------------------------------------------------------------
Screens currentScreens();
// The remembered screen: panels keep the display they first appeared on while they are up.
void setPreferredScreen(const std::optional<QString>& name);
void clearPreferredScreen();
std::optional<QString> preferredScreen();
// The active screen now; a 1512 by 982 screen when the platform reports none.
Screen activeScreen();
DeadspaceConfig deadspace();
QRectF notchDeadspaceRect();
double compactHeight();
QRectF notchPanelFrame(double contentWidth, double extraHeightBelow = 0);
QRectF leftCompactFrame(double width);
QRectF compactFrame(double width);
QRectF retractFrame();
// The name of the screen holding `point` now, if one does.
std::optional<QString> screenNameContaining(const QPointF& point);

}  // namespace ploxen::NotchGeometry
