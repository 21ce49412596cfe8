// The page in front in a browser window, over accessibility trees shaped as Debian's Firefox ESR and
// Chromium show theirs on the bus: Firefox names the page only on its tab and keeps its other tabs'
// documents merely visible; Chromium marks no window active, names the page in its document, and
// lists a window's children only once its attributes were asked for.

#include "platform/BrowserPage.h"

#include "platform/InMemoryAccessibility.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

constexpr qint64 kBrowserPid = 4242;

const AccessibleStates kShown{AccessibleState::showing, AccessibleState::visible};

AccessibleElement addDocument(InMemoryAccessibility& ax, const AccessibleElement& parent, QHash<QString, QString> attributes,
                              AccessibleStates states, const QString& name = {})
{
    const AccessibleElement document = ax.addElement(parent, QStringLiteral("document web"), states);
    ax.node(document).documentAttributes = std::move(attributes);
    ax.node(document).name = name;
    return document;
}

// A Firefox window: its own chrome document, a tab strip, and three tabs' documents of which the
// second tab's shows.
void firefoxWindow(InMemoryAccessibility& ax)
{
    const AccessibleElement window = ax.addApplicationWindow(kBrowserPid, QStringLiteral("Harbour Tides Today — Mozilla Firefox"));
    ax.node(window).documentAttributes = QHash<QString, QString>{{QStringLiteral("DocURL"), QStringLiteral("chrome://browser/content/browser.xhtml")}};
    const AccessibleElement strip = ax.addElement(window, QStringLiteral("page tab list"), kShown);
    ax.node(ax.addElement(strip, QStringLiteral("page tab"), kShown)).name = QStringLiteral("New Tab");
    AccessibleStates selected = kShown;
    selected.set(AccessibleState::selected);
    ax.node(ax.addElement(strip, QStringLiteral("page tab"), selected)).name = QStringLiteral("Harbour Tides Today");
    const AccessibleElement browsers = ax.addElement(window, QStringLiteral("panel"), kShown);
    addDocument(ax, ax.addElement(browsers, QStringLiteral("internal frame"), {AccessibleState::visible}),
                {{QStringLiteral("DocURL"), QStringLiteral("about:newtab")}}, {AccessibleState::visible}, QStringLiteral("New Tab"));
    AccessibleStates front = kShown;
    front.set(AccessibleState::focused);
    const AccessibleElement shown = addDocument(ax, ax.addElement(browsers, QStringLiteral("internal frame"), kShown),
                                                {{QStringLiteral("DocURL"), QStringLiteral("http://127.0.0.1:8765/tides.html")},
                                                 {QStringLiteral("MimeType"), QStringLiteral("text/html")}},
                                                front);
    // The page's own content is never walked.
    ax.node(ax.addElement(shown, QStringLiteral("heading"), kShown)).name = QStringLiteral("Tides");
}

// A Chromium window: two frames, none active; the browser's own empty documents beside the page's.
AccessibleElement chromiumWindow(InMemoryAccessibility& ax)
{
    const AccessibleElement popup = ax.addApplicationWindow(kBrowserPid, QString());
    const AccessibleElement window = ax.addApplicationWindow(kBrowserPid, QStringLiteral("Harbour Tides Today - Chromium"));
    for (const AccessibleElement& frame : {popup, window}) {
        ax.node(frame).states = kShown;
        ax.node(frame).childrenAfterAttributes = true;
        ax.node(frame).attributes = {{QStringLiteral("class"), QStringLiteral("BrowserRootView")}};
    }
    ax.setFocusedWindow(kBrowserPid, std::nullopt);
    const AccessibleElement view = ax.addElement(window, QStringLiteral("panel"), kShown);
    AccessibleStates focused = kShown;
    focused.set(AccessibleState::focused);
    addDocument(ax, view, {{QStringLiteral("URI"), QString()}, {QStringLiteral("Title"), QString()}}, focused);
    const AccessibleElement contents = ax.addElement(ax.addElement(view, QStringLiteral("panel"), kShown), QStringLiteral("panel"), kShown);
    addDocument(ax, contents,
                {{QStringLiteral("URI"), QStringLiteral("https://tides.example/harbour")}, {QStringLiteral("Title"), QStringLiteral("Harbour Tides Today")},
                 {QStringLiteral("DocType"), QStringLiteral("html")}},
                focused, QStringLiteral("Harbour Tides Today"));
    return window;
}

TEST(BrowserPage, FirefoxGivesTheShowingTabsAddressAndTheSelectedTabsTitle)
{
    InMemoryAccessibility ax;
    firefoxWindow(ax);
    EXPECT_EQ(frontBrowserPage(ax, kBrowserPid, std::nullopt),
              std::optional(BrowserPage{QStringLiteral("http://127.0.0.1:8765/tides.html"), QStringLiteral("Harbour Tides Today")}));
}

TEST(BrowserPage, ChromiumIsAskedForItsWindowsAttributesFirstAndItsWindowIsFoundByTitle)
{
    InMemoryAccessibility ax;
    chromiumWindow(ax);
    const BrowserPage page{QStringLiteral("https://tides.example/harbour"), QStringLiteral("Harbour Tides Today")};
    EXPECT_EQ(frontBrowserPage(ax, kBrowserPid, QStringLiteral("Harbour Tides Today - Chromium")), std::optional(page));
    // The desktop said nothing of the window in front: the first showing one is read, and holds
    // no page.
    InMemoryAccessibility untitled;
    chromiumWindow(untitled);
    EXPECT_EQ(frontBrowserPage(untitled, kBrowserPid, std::nullopt), std::nullopt);
}

TEST(BrowserPage, NoWindowNoShowingPageOrAnotherProcessGivesNone)
{
    InMemoryAccessibility ax;
    EXPECT_EQ(frontBrowserPage(ax, kBrowserPid, std::nullopt), std::nullopt);
    firefoxWindow(ax);
    EXPECT_EQ(frontBrowserPage(ax, kBrowserPid + 1, std::nullopt), std::nullopt);

    // Only background tabs' documents, and one without an address.
    InMemoryAccessibility background;
    const AccessibleElement window = background.addApplicationWindow(kBrowserPid, QStringLiteral("Browser"));
    addDocument(background, window, {{QStringLiteral("DocURL"), QStringLiteral("https://a.example/")}}, {AccessibleState::visible});
    addDocument(background, window, {{QStringLiteral("DocURL"), QString()}}, kShown);
    EXPECT_EQ(frontBrowserPage(background, kBrowserPid, std::nullopt), std::nullopt);
}

TEST(BrowserPage, AWindowOfThousandsOfControlsIsWalkedNoFurtherThanTheBudget)
{
    InMemoryAccessibility ax;
    const AccessibleElement window = ax.addApplicationWindow(kBrowserPid, QStringLiteral("Browser"));
    const AccessibleElement toolbar = ax.addElement(window, QStringLiteral("tool bar"), kShown);
    for (int i = 0; i < browserPageElementBudget + 500; ++i)
        ax.addElement(toolbar, QStringLiteral("push button"), kShown);
    // One level below the buttons, so a walk in breadth meets them all first.
    addDocument(ax, ax.addElement(window, QStringLiteral("panel"), kShown), {{QStringLiteral("DocURL"), QStringLiteral("https://a.example/")}},
                kShown);
    ax.resetReadCounts();
    EXPECT_EQ(frontBrowserPage(ax, kBrowserPid, std::nullopt), std::nullopt);
    EXPECT_LE(ax.totalReads(), 3 * browserPageElementBudget);
}

}  // namespace
