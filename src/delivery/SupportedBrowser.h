#pragma once

// The web browsers this desktop runs, by the application id the workspace reports for them (the
// desktop-file id where the window names one, else its window class, taken exactly). The external
// injection policy treats a browser as a target only with evidence of an editable field (its
// address bar and page chrome take a paste too), and the online-document export pastes into one.

#include <QString>

#include <optional>

namespace ploxen {

enum class SupportedBrowser { chrome, chromium, firefox, brave, edge, vivaldi, epiphany };

namespace SupportedBrowsers {

// Exact and case-sensitive, as the workspace reports ids.
std::optional<SupportedBrowser> from(const std::optional<QString>& applicationId);
QString displayName(SupportedBrowser browser);

}  // namespace SupportedBrowsers

}  // namespace ploxen
