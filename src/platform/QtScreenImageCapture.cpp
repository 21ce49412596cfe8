/*
 * Grabs the primary screen as an image, giving a null QImage when the platform plugin or a missing
 * screen leaves nothing to grab.
 */
#include "platform/QtScreenImageCapture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace ploxen {

QCoro::Task<bool> QtScreenImageCapture::requestScreenCaptureAccess()
{
    // Completes without suspending, and the answer is always true.
    co_return true;
}

QImage QtScreenImageCapture::captureMainDisplay()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return screen->grabWindow(0).toImage();
}

}  // namespace ploxen
