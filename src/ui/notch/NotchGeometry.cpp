#include "ui/notch/NotchGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace ploxen::NotchGeometry {

QRectF notchDeadspaceRect(const QRectF& available)
{
    return QRectF(available.center().x() - kVirtualNotchWidth / 2, available.top(), kVirtualNotchWidth, kVirtualNotchHeight);
}

QRectF notchDeadspaceRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return notchDeadspaceRect(screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1512, 982));
}

QRectF notchPanelFrame(const QRectF& notchArea, double contentWidth)
{
    const double width = std::max(notchArea.width(), contentWidth);
    return QRectF(notchArea.center().x() - width / 2, notchArea.top(), width, notchArea.height());
}

QRectF notchPanelFrame(double contentWidth)
{
    return notchPanelFrame(notchDeadspaceRect(), contentWidth);
}

}  // namespace ploxen::NotchGeometry
