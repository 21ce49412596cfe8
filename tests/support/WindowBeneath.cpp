#include "support/WindowBeneath.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QScreen>

namespace ploxen::test {

void showWindowBeneath(QQuickWindow& beneath)
{
    beneath.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    beneath.setColor(kWindowBeneathColour);
    beneath.setGeometry(QGuiApplication::primaryScreen()->geometry());
    beneath.show();
}

HiddenBeneath pixelsHidingTheWindowBeneath(QQuickWindow& window, const QImage& screen, int leastPaintedAlpha)
{
    const QImage drawn = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
    const QRect onScreen = window.geometry().intersected(screen.rect());
    HiddenBeneath hidden;
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y) {
        for (int x = onScreen.left(); x <= onScreen.right(); ++x) {
            const QPoint inWindow = QPoint(x, y) - window.geometry().topLeft();
            if (screen.pixelColor(x, y) == kWindowBeneathColour || !drawn.rect().contains(inWindow)
                || qAlpha(drawn.pixel(inWindow)) >= leastPaintedAlpha)
                continue;
            if (hidden.count++ == 0)
                hidden.first = inWindow;
        }
    }
    return hidden;
}

}  // namespace ploxen::test
