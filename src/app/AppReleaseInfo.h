#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace ploxen {

// The release information of the running build and the texts made from it. The build's
// information list ("CFBundleVersion" for the build number, "CFBundleShortVersionString" for the
// version) is an in-process map filled from the build settings.
namespace AppReleaseInfo {

// The version the build declares (the project's version in CMakeLists.txt), the one the
// application reports everywhere else.
inline const QString marketingVersion = QStringLiteral(PLOXEN_VERSION);
inline const QString channelLabel = QStringLiteral("Open Beta");

// "0.1.0 (Open Beta)" for version 0.1.0.
QString displayVersion();
// "Version 0.1.0 (Open Beta)" for version 0.1.0.
QString settingsFooterText();
QString menuBarText();

// This build's information list.
QVariantMap mainBundleInfo();

// "CFBundleVersion" trimmed when it is a non-blank text, else "1".
QString bundleVersion(const QVariantMap& info = mainBundleInfo());
// "CFBundleShortVersionString" trimmed when it is a non-blank text, else `marketingVersion`.
QString currentVersionPayload(const QVariantMap& info = mainBundleInfo());

// How the installed application is signed, for diagnostics. Packages here carry no code
// signature the application could read, so the answer is always "unknown".
QString signingContextSummary(const QString& bundlePath);

}  // namespace AppReleaseInfo

// The connector logos in the application's resources (":/images/<name>.png"), each loaded once on
// first use; a null image when the build has none.
namespace AppImageResource {

inline const QString providerGoogle = QStringLiteral("ProviderGoogle");
inline const QString providerGoogleMono = QStringLiteral("ProviderGoogleMono");
inline const QString providerNotion = QStringLiteral("ProviderNotion");
inline const QString providerNotionMono = QStringLiteral("ProviderNotionMono");
inline const QString providerOutlook = QStringLiteral("ProviderOutlook");
inline const QString providerOutlookMono = QStringLiteral("ProviderOutlookMono");

QImage image(const QString& name);
// Where a view loads the image of that name ("qrc:/images/<name>.png"); empty when the build has
// none, so the view draws its stand-in.
QUrl url(const QString& name);

}  // namespace AppImageResource

}  // namespace ploxen
