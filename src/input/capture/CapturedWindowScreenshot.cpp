/*
 * Builds two strings on demand from a stored window image, an inline data URL and a one-line
 * caption; nothing is cached, so each dataURL call encodes the JPEG again.
 */
#include "input/capture/CapturedWindowScreenshot.h"

namespace ploxen {

QString CapturedWindowScreenshot::dataURL() const
{
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpegData.toBase64());
}

QString CapturedWindowScreenshot::contextLine() const
{
    const QString application = applicationName.value_or(QStringLiteral("Current App"));
    const QString title = windowTitle ? windowTitle->trimmed() : QString();
    return application + QStringLiteral(" · ") + (title.isEmpty() ? QStringLiteral("Current Window") : title);
}

}  // namespace ploxen
