#pragma once

// The application the user is working in, as the capture saw it.

#include <QString>

#include <optional>

namespace ploxen {

struct ActiveApplicationSnapshot {
    std::optional<QString> appName;
    std::optional<QString> bundleIdentifier;
    std::optional<qint32> processIdentifier;
    std::optional<QString> windowTitle;
    bool isPloxenOwned = false;
    // Where the snapshot came from ("preferred_external_app").
    QString source;

    // A named application other than this one.
    bool hasUsableApplication() const { return appName && !appName->trimmed().isEmpty() && !isPloxenOwned; }

    friend bool operator==(const ActiveApplicationSnapshot&, const ActiveApplicationSnapshot&) = default;
};

}  // namespace ploxen
