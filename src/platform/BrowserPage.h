#pragma once

// What the front tab of a browser's window shows, read over the accessibility interface: the
// address of its page and the page's title. Firefox and the Chromium family expose a page as a
// "document web" element whose document attributes hold its address ("DocURL" in Firefox, "URI"
// in Chromium); of a window's tabs only the front one's document is showing. Nothing is clicked,
// focused or changed. Main thread, like the accessibility interface it reads.

#include "platform/Accessibility.h"

#include <QString>

#include <optional>

namespace ploxen {

struct BrowserPage {
    QString address;  // as the browser gives it; may be any scheme ("about:blank")
    QString title;    // may be empty

    friend bool operator==(const BrowserPage&, const BrowserPage&) = default;
};

// At most this many elements of a window are looked at: a browser's own controls, never a page's
// content (a document is not walked into).
inline constexpr int browserPageElementBudget = 1500;

// The page in front in the browser with this process id: in its active window, else the window
// titled `windowTitle` (the desktop's title of the window in front: Chromium marks none active),
// else its first showing window. Chromium builds the tree below a window only once an assistive
// technology has asked for the window's attributes, which this does first. None when no window or
// no showing document with an address is found.
std::optional<BrowserPage> frontBrowserPage(const Accessibility& accessibility, qint64 processIdentifier,
                                            const std::optional<QString>& windowTitle);

}  // namespace ploxen
