#pragma once

// The shared look-and-feel check of the application's pages, popovers and modal layers: the real
// `ploxen` on a desktop of its own (Xvfb, openbox, a tray, a private bus, a temporary home; see
// PloxenOnDesktop), opened from the tray's "Settings..." as a user opens it, each page reached by
// clicks and keys, on a screen of 1280x800 or 1024x768, in the light or the dark look, on a desktop
// that asks for less motion (the recorder orb stands still). On every
// page it fails on text cut off or cut short where nobody planned it, text over text, anything
// outside the window, a QML warning in the log, surfaces at the top of the screen covering one
// another on arrival or once settled (the pill, the timer pill, the cards, the hint banner, a due
// alert, as the screen shows them, cut to their shapes), and a control a screen reader finds to
// press that Tab never reaches; it walks the controls with Tab (each
// visible, all reached, in the order the page names, back to the first), checks that Escape closes
// what should close (in a window that comes up by itself, once the user has clicked it; that it
// came up without the keyboard is checked too), that the buttons a page names clicked with the
// mouse leave no focus ring, and keeps a picture
// `page-<name>-<size>-<look>.png` in the folder it prints (and `...-arrival.png` of top surfaces
// covering one another on arrival).
//
// A page is one row of a table:
//
//     const QList<test::PageSpec> pages{
//         {.name = "history", .reach = {test::click("History")}, .mustShow = {"historySearchField"},
//          .mayElide = {"historyRowText*"}, .tabOrder = {"Search history", "All"}},
//         {.name = "help", .reach = {test::click("Help")}, .mustShow = {"helpPopover"},
//          .closesOnEscape = true},
//     };
//     TEST_P(MyPages, LookRight) { test::PageCheck check(GetParam()); EXPECT_EQ(check.run(pages), QStringList()); }
//     INSTANTIATE_TEST_SUITE_P(Looks, MyPages, ::testing::ValuesIn(test::pageLooks()), test::pageLookName);

#include "support/UiSnapshot.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace ploxen::test {

class PloxenOnDesktop;
struct DesktopParts;

// One way a user moves: a tray menu entry, a click on what shows under a name (accessible name
// or object name) or the pointer coming to rest on it, a key (an xdotool key name such as "Escape" or "ctrl+f"), typed text, a press
// and release of the trigger key; or what the world does meanwhile (a server stops answering),
// named by `text`.
struct PageStep {
    enum class Kind { trayMenu, click, pointAt, key, type, triggerKey, meanwhile, scrollTo } kind = Kind::click;
    QString text;
    std::function<bool(PloxenOnDesktop&)> action = {};
};
PageStep trayMenu(const QString& entry);
PageStep click(const QString& name);
// The pointer comes to rest on what shows under `name`, as a user's hover before a click.
PageStep pointAt(const QString& name);
// The mouse wheel turned over the middle of the window until what is named `name` shows whole, as
// a user scrolls a page to a row below (or above) what shows.
PageStep scrollTo(const QString& name);
PageStep key(const QString& keys);
PageStep typeText(const QString& text);
PageStep triggerKeyPress();
// `what` happens on the desktop: `action` does it and says whether it could.
PageStep meanwhile(const QString& what, std::function<bool(PloxenOnDesktop&)> action);

// A button the check clicks with the mouse, and what brings the page back after it (a click on
// the Cancel of the sheet it opened; none when the click leaves the page as it was).
struct PageMouseClick {
    QString button;
    QList<PageStep> back = {};
};

struct PageSpec {
    QString name;                // in the picture's file name: page-<name>-...
    QList<PageStep> reach;       // from the main window as the previous page left it
    QStringList mustShow;        // names (or whole texts) that must show once there (the first one also says it arrived)
    QStringList mayElide;        // object names of texts cut short by design (trailing '*': a prefix)
    QStringList tabOrder;        // names Tab must reach in this order (others may come between)
    bool closesOnEscape = false;  // a popover or modal layer: Escape must close it
    bool checkTab = true;
    QString window = QStringLiteral("Ploxen");  // the window title the page lives in
    // A window that comes up by itself (an alert card, an answer panel) leaves the keyboard with
    // the field the user is in: the check finds it did, and then the user turns to it with a click
    // on what shows under this name before its keys are tried. Empty: the window takes the
    // keyboard as it shows.
    QString turnTo;
    // How long the first of `mustShow` may take to show (a page that waits on real work).
    std::chrono::milliseconds arrivalLimit = std::chrono::seconds(8);
    // Clicked in turn once the page's other checks are done: after each (and its way back) the
    // control that has the focus shows no keyboard's look (a focus ring, an outline), which
    // shows only for the focus the keyboard brought. Told apart by the screen: the control as it
    // shows while its window keeps the keyboard, and once the window has lost it.
    QList<PageMouseClick> mouseClicks = {};
};

struct PageLook {
    QSize screen;
    bool light = false;
    // Drawn with OpenGL (QSG_RHI_BACKEND=opengl, which a user with a graphics card may choose)
    // instead of the software renderer: shader effects render, and their QML must run clean too.
    bool openGL = false;
};
// 1280x800 and 1024x768, each dark and light, on the software renderer.
QList<PageLook> pageLooks();
// Before the launch, for pages reached by a spoken command: the field to work in, cloud
// transcription chosen as after the first launch's quality profile, and the loopback backend
// ready to sign in (a row's first step then signs in).
bool prepareForCloudCommands(PloxenOnDesktop& desktop);
// "1280x800-dark" ("1280x800-dark-opengl" under OpenGL): for test names and picture names.
QString pageLookLabel(const PageLook& look);
// For INSTANTIATE_TEST_SUITE_P's name generator.
template <typename Info>
std::string pageLookName(const Info& info)
{
    return pageLookLabel(info.param).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
}

class PageCheck {
public:
    explicit PageCheck(PageLook look);
    // On a desktop that offers only `parts` (a bare one, see PloxenOnDesktop).
    PageCheck(PageLook look, const DesktopParts& parts);
    ~PageCheck();

    // Runs before the launch, e.g. to store the history the pages show.
    std::function<bool(PloxenOnDesktop&)> prepare;
    // A new user's first launch: the home has not been through onboarding, so the main window
    // shows by itself with the first-run setup over it (instead of being opened from the tray).
    bool firstLaunch = false;

    // Launches, opens the main window from the tray and checks each page in order; every fault
    // found, one readable line each, prefixed with the page's name; empty when all look right. A
    // page that cannot be reached or never comes ends the run: the later ones are reached from it.
    QStringList run(const QList<PageSpec>& pages);

    // Where the pictures go: $PLOXEN_TEST_SCREENSHOTS when set (all kept), else a folder under the
    // system's temporary folder named in the test's output, which keeps only the pictures of the
    // tests that failed and goes at the program's end when none did.
    static QString picturesFolder();
    // The path of a new picture `name` in that folder, counted as the running test's.
    static QString picturePath(const QString& name);

    // What the application's windows show now; none when it did not answer.
    std::optional<UiSnapshot> inspect() const;
    PloxenOnDesktop* desktop() const { return desktop_.get(); }

    // Where a check's time goes, by phase (printed at the end of `run` and of the check).
    struct Ledger;

private:
    bool launch(QStringList& faults);
    bool perform(const PageStep& step, const QString& window, QString& error);
    // The screen once nothing has moved for a moment (animations ended), or the last seen. With a
    // `mark`, only a still moment that shows it: a demo that loops rests empty between its rounds.
    std::optional<UiSnapshot> settled(const QString& window, std::chrono::milliseconds limit = std::chrono::seconds(6),
                                      const QString& mark = {}) const;
    // False when the page could not be reached or never came (its first mark did not show).
    bool checkPage(const PageSpec& page, QStringList& faults);
    // The surfaces at the top of the screen that cover one another, and, with `texts`, the texts of
    // `window`, when it is one of them, that another covers or its own shape cuts.
    QStringList topSurfaceFaults(const UiWindow& window, bool texts) const;
    void walkTab(const PageSpec& page, QStringList& faults);
    void clickWithTheMouse(const PageSpec& page, QStringList& faults);
    void checkNewLogLines(const QString& page, QStringList& faults);

    std::unique_ptr<Ledger> ledger_;
    PageLook look_;
    std::unique_ptr<PloxenOnDesktop> desktop_;
    QString socket_;
    qsizetype logChecked_ = 0;
    // The longest the focus took to move after a Tab, so far: a Tab that should leave it where it
    // is, is given several times as long to show it stays.
    std::chrono::milliseconds slowestFocusMove_{0};
};

}  // namespace ploxen::test
