#pragma once

// One screenshot of a window, as a compact JPEG, with what it shows.

#include <QByteArray>
#include <QString>

#include <optional>

namespace ploxen {

struct CapturedWindowScreenshot {
    QByteArray jpegData;  // at most 220,000 bytes
    std::optional<QString> applicationName;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> windowTitle;  // as the window list reports it
    int pixelWidth = 0;  // of the captured image, before scaling for the JPEG
    int pixelHeight = 0;
    bool isPloxenOwned = false;  // always false in captured screenshots

    QString mimeType() const { return QStringLiteral("image/jpeg"); }
    // "data:image/jpeg;base64," and the standard Base64 of the JPEG, no line breaks.
    QString dataURL() const;
    // The application name (or "Current App"), " · ", and the trimmed title or "Current Window".
    QString contextLine() const;

    friend bool operator==(const CapturedWindowScreenshot&, const CapturedWindowScreenshot&) = default;
};

}  // namespace ploxen
