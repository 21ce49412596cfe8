/*
 * Maps an application id to a known browser through a constant table, and a browser to the name
 * shown for it. Several ids lead to one browser because desktop-file ids and window classes are
 * listed side by side, each in its own spelling. The two functions share no state, and an id
 * outside the table gives no browser.
 */
#include "delivery/SupportedBrowser.h"

#include <array>
#include <utility>

namespace ploxen::SupportedBrowsers {

namespace {

// Desktop-file ids and window classes as the browsers of this desktop set them.
constexpr std::array<std::pair<const char*, SupportedBrowser>, 19> kSupportedBrowserIds{{
    {"google-chrome", SupportedBrowser::chrome},
    {"Google-chrome", SupportedBrowser::chrome},
    {"com.google.Chrome", SupportedBrowser::chrome},
    {"chromium", SupportedBrowser::chromium},
    {"Chromium", SupportedBrowser::chromium},
    {"org.chromium.Chromium", SupportedBrowser::chromium},
    {"firefox", SupportedBrowser::firefox},
    {"firefox-esr", SupportedBrowser::firefox},
    {"Firefox", SupportedBrowser::firefox},
    {"Firefox-esr", SupportedBrowser::firefox},
    {"org.mozilla.firefox", SupportedBrowser::firefox},
    {"brave-browser", SupportedBrowser::brave},
    {"Brave-browser", SupportedBrowser::brave},
    {"microsoft-edge", SupportedBrowser::edge},
    {"Microsoft-edge", SupportedBrowser::edge},
    {"vivaldi-stable", SupportedBrowser::vivaldi},
    {"Vivaldi-stable", SupportedBrowser::vivaldi},
    {"org.gnome.Epiphany", SupportedBrowser::epiphany},
    {"Epiphany", SupportedBrowser::epiphany},
}};

}  // namespace

std::optional<SupportedBrowser> from(const std::optional<QString>& applicationId)
{
    if (!applicationId)
        return std::nullopt;
    // The ids are all different, so their order does not affect the result. A new spelling needs
    // its own row: "firefox" and "Firefox" are both listed, while "FIREFOX" finds nothing.
    for (const auto& [id, browser] : kSupportedBrowserIds) {
        if (*applicationId == QLatin1String(id))
            return browser;
    }
    return std::nullopt;
}

QString displayName(SupportedBrowser browser)
{
    // Without a default case, compilers can warn when a new enumerator has no name here.
    switch (browser) {
    case SupportedBrowser::chrome:
        return QStringLiteral("Chrome");
    case SupportedBrowser::chromium:
        return QStringLiteral("Chromium");
    case SupportedBrowser::firefox:
        return QStringLiteral("Firefox");
    case SupportedBrowser::brave:
        return QStringLiteral("Brave");
    case SupportedBrowser::edge:
        return QStringLiteral("Edge");
    case SupportedBrowser::vivaldi:
        return QStringLiteral("Vivaldi");
    case SupportedBrowser::epiphany:
        // GNOME presents Epiphany to its users as Web.
        return QStringLiteral("Web");
    }
    // Reached only by a value that is none of the enumerators.
    return QString();
}

}  // namespace ploxen::SupportedBrowsers
