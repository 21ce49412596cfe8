#pragma once

#include <QString>

namespace ploxen {

// What the diagnostics records say of the running build and system. The application sets it once
// at start-up from its own release information; until then every value is "unknown" (the bundle
// version "1").
struct DiagnosticsBuildInfo {
    QString releaseChannel = QStringLiteral("unknown");
    QString appVersion = QStringLiteral("unknown");   // the marketing version
    QString bundleVersion = QStringLiteral("1");      // the build number
    QString osVersion = QStringLiteral("unknown");

    static DiagnosticsBuildInfo current();
    static void setCurrent(const DiagnosticsBuildInfo& info);
};

}  // namespace ploxen
