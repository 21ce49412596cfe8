#include "support/PageCheck.h"

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "support/BuildSlowdown.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/XTestKeys.h"
#include "ui/inspect/UiInspectionServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>

using namespace std::chrono_literals;

namespace ploxen::test {

struct PageCheck::Ledger {
    QElapsedTimer clock;
    QList<std::pair<QString, qint64>> spent;  // phase → milliseconds, in first-seen order
    QHash<QString, int> counts;
    void add(const QString& phase, qint64 ms)
    {
        ++counts[phase];
        for (auto& [name, total] : spent) {
            if (name == phase) {
                total += ms;
                return;
            }
        }
        spent.append({phase, ms});
    }
    QString text() const
    {
        QStringList parts;
        for (const auto& [name, total] : spent)
            parts << QStringLiteral("%1 %2 s (%3)").arg(name).arg(double(total) / 1000.0, 0, 'f', 1).arg(counts.value(name));
        return parts.join(QStringLiteral(", "));
    }
};

namespace {

// Adds the time until it goes out of scope to a phase of the ledger.
class Timed {
public:
    Timed(PageCheck::Ledger* ledger, QString phase) : ledger_(ledger), phase_(std::move(phase)) { timer_.start(); }
    ~Timed() { ledger_->add(phase_, timer_.elapsed()); }
private:
    PageCheck::Ledger* ledger_;
    QString phase_;
    QElapsedTimer timer_;
};

void pause(std::chrono::milliseconds duration)
{
    pauseFor(duration);
}

// The items Tab should reach: enabled, showing, and inside the topmost open popup when one is
// open (a popover or modal keeps the focus to itself; a tooltip takes none).
QList<const UiItem*> tabCandidates(const UiWindow& window)
{
    int topPopup = -1;
    for (const UiItem& item : window.items) {
        if (item.popup && !item.tooltip && window.shows(item))
            topPopup = item.index;
    }
    QList<const UiItem*> out;
    for (const UiItem& item : window.items) {
        if (!item.tabStop || !item.enabled || !window.shows(item))
            continue;
        if (topPopup >= 0 && !window.descends(item, window.items[topPopup]))
            continue;
        out.append(&item);
    }
    return out;
}

// The windows at the top of the screen that one layout places so that none covers another: the
// recording pill, the launch greeting, the timer pill, the note or reminder card, the command hint
// banner and a reminder's due alert.
const QStringList kTopSurfaces{QStringLiteral("Ploxen recording pill"), QStringLiteral("Ploxen intro"), QStringLiteral("Ploxen status"),
                               QStringLiteral("Ploxen preview"), QStringLiteral("Ploxen hint"), QStringLiteral("Reminder")};

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString pathOf(const UiWindow& window, const UiItem& item)
{
    const QString key = window.key(item);
    return key.left(key.indexOf(QLatin1Char('@')));
}

// A page's mark shows: something named so, or a text that reads so.
bool showsMark(const UiWindow& window, const QString& mark)
{
    if (!window.showing(mark).isEmpty())
        return true;
    return std::any_of(window.items.begin(), window.items.end(),
                       [&](const UiItem& item) {
                           // A read-only rich-text edit (a rendered answer) shows its text as a label does.
                           return (item.kind == QLatin1String("text") || item.kind == QLatin1String("edit")) && item.text == mark
                                  && window.shows(item);
                       });
}

bool namedAs(const UiItem& item, const QString& name)
{
    return matchesName(name, item.accessibleName) || matchesName(name, item.name);
}

}  // namespace

PageStep trayMenu(const QString& entry)
{
    return {PageStep::Kind::trayMenu, entry};
}

PageStep click(const QString& name)
{
    return {PageStep::Kind::click, name};
}

PageStep pointAt(const QString& name)
{
    return {PageStep::Kind::pointAt, name};
}

PageStep scrollTo(const QString& name)
{
    return {PageStep::Kind::scrollTo, name};
}

PageStep key(const QString& keys)
{
    return {PageStep::Kind::key, keys};
}

PageStep typeText(const QString& text)
{
    return {PageStep::Kind::type, text};
}

PageStep triggerKeyPress()
{
    return {PageStep::Kind::triggerKey, {}};
}

PageStep meanwhile(const QString& what, std::function<bool(PloxenOnDesktop&)> action)
{
    return {PageStep::Kind::meanwhile, what, std::move(action)};
}

bool prepareForCloudCommands(PloxenOnDesktop& desktop)
{
    return desktop.startTarget() && desktop.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
           && desktop.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud"))
           && desktop.prepareSignIn();
}

QList<PageLook> pageLooks()
{
    return {{QSize(1280, 800), false}, {QSize(1280, 800), true}, {QSize(1024, 768), false}, {QSize(1024, 768), true}};
}

QString pageLookLabel(const PageLook& look)
{
    return QStringLiteral("%1x%2-%3%4")
        .arg(look.screen.width())
        .arg(look.screen.height())
        .arg(look.light ? QStringLiteral("light") : QStringLiteral("dark"), look.openGL ? QStringLiteral("-opengl") : QString());
}

PageCheck::PageCheck(PageLook look)
    : PageCheck(look, DesktopParts{})
{
}

PageCheck::PageCheck(PageLook look, const DesktopParts& parts)
    : ledger_(std::make_unique<Ledger>())
    , look_(look)
{
    ledger_->clock.start();
    Timed timed(ledger_.get(), QStringLiteral("desktop"));
    desktop_ = std::make_unique<PloxenOnDesktop>(look.screen, parts);
}

PageCheck::~PageCheck()
{
    {
        Timed timed(ledger_.get(), QStringLiteral("teardown"));
        desktop_.reset();
    }
    std::cout << "[ page check ] " << pageLookLabel(look_).toStdString() << " took " << ledger_->clock.elapsed() / 1000.0 << " s: "
              << ledger_->text().toStdString() << std::endl;
}

namespace {

// The pictures of a test that passed (or skipped) go when it ends; a failed test's stay for a
// reader, and the program's end names the folder that keeps them, so a run of many checks leaves
// nothing behind unless something needs looking at. A folder the user named is theirs: kept whole.
class PicturesOfThisRun final : public testing::EmptyTestEventListener {
public:
    explicit PicturesOfThisRun(QString folder)
        : folder_(std::move(folder))
    {
    }

    void wrote(const QString& path) { thisTest_.append(path); }

    void OnTestEnd(const testing::TestInfo& info) override
    {
        if (info.result()->Failed())
            kept_ += thisTest_.size();
        else
            for (const QString& path : std::as_const(thisTest_))
                QFile::remove(path);
        thisTest_.clear();
    }

    void OnTestProgramEnd(const testing::UnitTest&) override
    {
        if (kept_ == 0) {
            QDir(folder_).removeRecursively();
            return;
        }
        std::cout << "[ page check ] pictures of failed checks kept in " << folder_.toStdString() << std::endl;
    }

private:
    QString folder_;
    QStringList thisTest_;
    qsizetype kept_ = 0;
};

PicturesOfThisRun* picturesOfThisRun = nullptr;

}  // namespace

QString PageCheck::picturesFolder()
{
    static const QString folder = [] {
        QString path = qEnvironmentVariable("PLOXEN_TEST_SCREENSHOTS");
        if (path.isEmpty()) {
            path = QDir::temp().filePath(QStringLiteral("ploxen-pages-%1-%2")
                                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")))
                                             .arg(QCoreApplication::applicationPid()));
            // gtest owns the listener once appended.
            picturesOfThisRun = new PicturesOfThisRun(path);
            testing::UnitTest::GetInstance()->listeners().Append(picturesOfThisRun);
        }
        QDir().mkpath(path);
        std::cout << "[ page check ] pictures in " << path.toStdString() << std::endl;
        return path;
    }();
    return folder;
}

QString PageCheck::picturePath(const QString& name)
{
    const QString path = QDir(picturesFolder()).filePath(name);
    if (picturesOfThisRun)
        picturesOfThisRun->wrote(path);
    return path;
}

std::optional<UiSnapshot> PageCheck::inspect() const
{
    Timed timed(ledger_.get(), QStringLiteral("(describe)"));
    return UiSnapshot::describe(socket_);
}

std::optional<UiSnapshot> PageCheck::settled(const QString& window, std::chrono::milliseconds limit, const QString& mark) const
{
    // Still once every look for 200 ms has shown the same: looked at every 50 ms, so the wait
    // ends soon after the moment has passed instead of up to a whole moment later.
    constexpr auto kStill = 200ms;
    const auto began = std::chrono::steady_clock::now();
    const auto deadline = began + limit;
    std::optional<UiSnapshot> last;
    QString previous;
    std::chrono::steady_clock::time_point since = began;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto now = std::chrono::steady_clock::now();
        last = inspect();
        const UiWindow* shown = last ? last->window(window) : nullptr;
        const QString signature = shown ? shown->layoutSignature() : QString();
        if (!shown || signature != previous) {
            previous = signature;
            since = now;
        } else if (now - since >= kStill && (mark.isEmpty() || showsMark(*shown, mark))) {
            return last;
        }
        pause(50ms);
    }
    return last;
}

bool PageCheck::launch(QStringList& faults)
{
    PloxenOnDesktop& desktop = *desktop_;
    const auto failed = [&](const QString& what) {
        faults << what + QStringLiteral(": ") + desktop.error();
        return false;
    };
    if (!desktop.available())
        return failed(QStringLiteral("the desktop could not be made"));
    std::optional<Timed> timed(std::in_place, ledger_.get(), QStringLiteral("prepare"));
    socket_ = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket_);
    if ((!firstLaunch && !desktop.completeOnboarding())
        || !desktop.setPreference(QStringLiteral("ploxenLightModeEnabled"), QStringLiteral("bool"), look_.light))
        return failed(QStringLiteral("the preferences could not be written"));
    // The desktop asks for less motion, so the recorder orb holds its still pose: its frames are
    // about a third of a check's processor time and nothing a check looks at (the layout, the
    // keyboard, the log) moves with them. The moving orb stays covered by the desktop tests.
    if (!desktop.setDesktopSetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), QStringLiteral("false")))
        return failed(QStringLiteral("the desktop's motion setting could not be written"));
    if (prepare && !prepare(desktop))
        return failed(QStringLiteral("the home could not be prepared"));
    // Only the look itself draws through OpenGL: a launch that prepares the home (a first sign-in)
    // waits on nothing it draws, and software OpenGL's first frames on a busy machine held its
    // event loop long enough that the sign-in did not finish in time.
    if (look_.openGL) {
        desktop.environment().insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
        // Xvfb's OpenGL is Mesa's software rasterizer, which splits every frame across a thread per
        // core; the pixels come out the same on one thread. Paired runs of the OpenGL look: 79.9
        // processor-seconds on every core, 59.2 on one thread (10 seconds more on the clock).
        desktop.environment().insert(QStringLiteral("LP_NUM_THREADS"), QStringLiteral("1"));
    }
    timed.emplace(ledger_.get(), QStringLiteral("start"));
    if (!desktop.startTray() || !desktop.startPloxen())
        return failed(QStringLiteral("ploxen did not start on the desktop"));
    timed.emplace(ledger_.get(), QStringLiteral("open"));
    if (!firstLaunch && !desktop.chooseTrayMenuItem(QStringLiteral("Settings...")))
        return failed(QStringLiteral("the tray menu did not open the window"));
    // These waits need only which windows show, not what is in them.
    const bool shown = waitUntil(
        [&] {
            const auto windows = UiSnapshot::listWindows(socket_);
            return windows && windows->window(QStringLiteral("Ploxen"));
        },
        20s);
    if (!shown) {
        // What went wrong is in the log's errors, or near its end.
        QStringList lines = desktop.logText().split(QLatin1Char('\n'));
        QStringList errors = lines.filter(QStringLiteral("❌")) + qmlWarnings(desktop.logText());
        if (errors.isEmpty())
            errors = lines.mid(std::max<qsizetype>(0, lines.size() - 30));
        faults << (firstLaunch ? QStringLiteral("the main window did not show at the first launch:\n")
                               : QStringLiteral("the main window did not show after \"Settings...\":\n"))
                + errors.join(QLatin1Char('\n'));
        return false;
    }
    // After the first-run setup a launch greets the user at the top of the screen for a few seconds,
    // and the greeting then gives the top back to the pill; a user reaches the pages after that.
    timed.emplace(ledger_.get(), QStringLiteral("greeting"));
    if (desktop.logText().contains(QStringLiteral("introExpected=1"))) {
        // The log, not a look at the windows, tells whether it came: under load the greeting can
        // come and go before the main window shows.
        const bool gone = waitUntil(
            [&] {
                if (!desktop.ploxenRunning())
                    return true;
                if (!desktop.logText().contains(QStringLiteral("Launch greeting gone")))
                    return false;
                const auto windows = UiSnapshot::listWindows(socket_);
                return windows && !windows->window(QStringLiteral("Ploxen intro"));
            },
            15s);
        // A crash while it showed is told as one, not as a greeting that stayed.
        if (!desktop.ploxenRunning()) {
            const QStringList lines = desktop.logText().split(QLatin1Char('\n'));
            faults << QStringLiteral("ploxen %1 while the launch greeting showed; the end of its log:\n%2")
                          .arg(desktop.ploxenEnding(), lines.mid(std::max<qsizetype>(0, lines.size() - 30)).join(QLatin1Char('\n')));
            return false;
        }
        if (!gone) {
            // What the launch said of its start-up visuals tells a greeting held back from one
            // that never came.
            const QStringList said = desktop.logText().split(QLatin1Char('\n')).filter(
                QRegularExpression(QStringLiteral("NOTCH|introExpected|startup visuals|Started successfully|Settings window shown")));
            faults << (desktop.logText().contains(QStringLiteral("Launch greeting shown"))
                           ? QStringLiteral("the launch greeting did not go by itself")
                           : QStringLiteral("the launch greeting did not show"))
                          + QStringLiteral(":\n") + said.join(QLatin1Char('\n'));
            return false;
        }
    }
    return true;
}

bool PageCheck::perform(const PageStep& step, const QString& window, QString& error)
{
    PloxenOnDesktop& desktop = *desktop_;
    static const char* const kStepNames[] = {"step:tray", "step:click", "step:point", "step:key", "step:type", "step:trigger", "step:meanwhile",
                                             "step:scroll"};
    std::optional<Timed> timed(std::in_place, ledger_.get(), QString::fromLatin1(kStepNames[int(step.kind)]));
    switch (step.kind) {
    case PageStep::Kind::trayMenu:
        if (desktop.chooseTrayMenuItem(step.text))
            return true;
        break;
    case PageStep::Kind::key:
        if (desktop.pressKey(step.text))
            return true;
        break;
    case PageStep::Kind::type:
        if (desktop.typeText(step.text))
            return true;
        break;
    case PageStep::Kind::triggerKey:
        if (desktop.triggerKey(true) && desktop.triggerKey(false))
            return true;
        break;
    case PageStep::Kind::meanwhile:
        if (step.action && step.action(desktop))
            return true;
        // The desktop's own reason, when it gave one, says which part of the action failed.
        error = step.text + QStringLiteral(": did not happen")
                + (desktop.error().isEmpty() ? QString() : QStringLiteral(" (") + desktop.error() + QLatin1Char(')'));
        return false;
    case PageStep::Kind::scrollTo: {
        const QString display = desktop.environment().value(QStringLiteral("DISPLAY"));
        std::optional<QString> lastLook;
        for (int turn = 0; turn < 24; ++turn) {
            // A turn is over once the page stands still.
            const auto snapshot = settled(window, 3s);
            const UiWindow* w = snapshot ? snapshot->window(window) : nullptr;
            if (!w)
                break;
            const UiItem* item = nullptr;
            for (const UiItem& candidate : w->items) {
                if (candidate.name == step.text || candidate.accessibleName == step.text)
                    item = &candidate;
            }
            if (!item) {
                error = QStringLiteral("nothing named \"%1\" is on the page to scroll to").arg(step.text);
                return false;
            }
            const QRectF shown = w->visibleRect(*item);
            if (!shown.isEmpty() && shown.size() == item->rect.size())
                return true;
            // Cut off at its top, or wholly above the middle: the page goes back up.
            const bool up = shown.isEmpty() ? item->rect.center().y() < w->client.height() / 2.0 : shown.top() > item->rect.top();
            const QString look = w->layoutSignature();
            if (lastLook && *lastLook == look)
                break;  // the wheel moves nothing any more
            lastLook = look;
            if (!sendXTestClick(display, w->client.center(), up ? 4 : 5)) {
                error = desktop.error();
                return false;
            }
        }
        error = QStringLiteral("the wheel did not bring \"%1\" into view").arg(step.text);
        return false;
    }
    case PageStep::Kind::click:
    case PageStep::Kind::pointAt: {
        // Clicked once it stands still (a sliding or growing control would take the click
        // elsewhere): the same place in two looks in a row, with no popup layer over it (a modal
        // closing a moment ago still dims the window and takes clicks while it fades out), and
        // enabled: a control waiting on the application's own work (Continue until a check has
        // passed) ignores a click before that, as it would the user's.
        std::optional<QPoint> target;
        std::optional<QPoint> previous;
        bool covered = false;
        bool enabled = false;
        // A page that opens with the click before (the settings sheet compiling its QML, the main
        // window built again from the tray) can take twenty seconds and more on two cores with a
        // CPU-bound load beside it; a control that shows ends the wait at once. The
        // moment between two looks at a control that shows is 100 ms, counted from the end of the
        // first look; one that does not show yet is looked for again after as long as a look took.
        const auto deadline = std::chrono::steady_clock::now() + 45s;
        for (;;) {
            previous = target;
            target.reset();
            covered = false;
            enabled = false;
            const auto lookStarted = std::chrono::steady_clock::now();
            const auto snapshot = inspect();
            if (snapshot) {
                // The page's own window first, then any other (a window of its own).
                QList<const UiWindow*> windows;
                if (const UiWindow* own = snapshot->window(window))
                    windows << own;
                for (const UiWindow& other : snapshot->windows) {
                    if (other.title != window)
                        windows << &other;
                }
                for (const UiWindow* w : windows) {
                    const auto found = w->showing(step.text);
                    if (!found.isEmpty()) {
                        // The topmost match: the last in painting order.
                        const QPointF inWindow = w->visibleRect(*found.last()).center();
                        target = w->client.topLeft() + inWindow.toPoint();
                        covered = w->coveredAt(*found.last(), inWindow);
                        enabled = found.last()->enabled;
                        break;
                    }
                }
            }
            if (target && target == previous && !covered && (enabled || step.kind == PageStep::Kind::pointAt))
                break;
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            const auto look = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lookStarted);
            pause(target ? 100ms : std::clamp(look, std::chrono::milliseconds(10), std::chrono::milliseconds(200)));
        }
        timed.emplace(ledger_.get(), QStringLiteral("step:send"));
        if (!target) {
            error = QStringLiteral("nothing named \"%1\" shows to %2")
                        .arg(step.text, step.kind == PageStep::Kind::click ? QStringLiteral("click") : QStringLiteral("point at"));
            return false;
        }
        if (covered) {
            error = QStringLiteral("\"%1\" stays under a popup layer that would take the click").arg(step.text);
            return false;
        }
        if (!enabled && step.kind == PageStep::Kind::click) {
            error = QStringLiteral("\"%1\" stays disabled").arg(step.text);
            return false;
        }
        // Sent from here: starting xdotool for each took about a tenth of a second.
        const QString display = desktop.environment().value(QStringLiteral("DISPLAY"));
        if (step.kind == PageStep::Kind::pointAt ? sendXTestPointer(display, *target, false) : sendXTestClick(display, *target, 1))
            return true;
        if (step.kind == PageStep::Kind::pointAt ? desktop.movePointer(*target) : desktop.clickAt(*target))
            return true;
        break;
    }
    }
    error = desktop.error();
    return false;
}

void PageCheck::checkNewLogLines(const QString& page, QStringList& faults)
{
    const QString log = desktop_->logText();
    for (const QString& warning : qmlWarnings(log.mid(logChecked_)))
        faults << page + QStringLiteral(": QML warning: ") + warning;
    logChecked_ = log.size();
}

void PageCheck::walkTab(const PageSpec& page, QStringList& faults)
{
    std::optional<Timed> timed(std::in_place, ledger_.get(), QStringLiteral("tab:settle"));
    const auto start = settled(page.window, 3s);
    timed.reset();
    const UiWindow* window = start ? start->window(page.window) : nullptr;
    if (!window)
        return;
    const QList<const UiItem*> candidates = tabCandidates(*window);
    if (candidates.isEmpty()) {
        if (!page.tabOrder.isEmpty())
            faults << page.name + QStringLiteral(": Tab has no control to reach");
        return;
    }
    QHash<QString, int> expected;  // path → how many controls share it
    for (const UiItem* item : candidates)
        ++expected[pathOf(*window, *item)];

    struct Stop {
        QString key;
        QString path;
        QString text;
        QString accessibleName;
        QString name;
    };
    QList<Stop> stops;
    const int limit = std::min(int(candidates.size()) * 2 + 6, 90);
    bool closed = false;
    QString previousKey = window->focusItem() ? window->key(*window->focusItem()) : QString();
    const auto focusMark = [&] {
        const auto look = UiSnapshot::lookAtFocus(socket_);
        const UiWindow* seen = look ? look->window(page.window) : nullptr;
        return seen ? seen->focusMark : QString();
    };
    QString previousMark = focusMark();
    for (int press = 0; press < limit && !closed; ++press) {
        timed.emplace(ledger_.get(), QStringLiteral("tab:focus-wait"));
        if (!desktop_->tapKey(QStringLiteral("Tab"))) {
            faults << page.name + QStringLiteral(": Tab could not be pressed: ") + desktop_->error();
            return;
        }
        // The focus moves within a frame or two; a control below or above the visible part then
        // scrolls into view on a later turn of the application's event loop. A look taken between
        // the two would record the control where it stood before the scroll (so Shift+Tab could not
        // find it again) and as not showing. So the focus alone (a small look) is watched, a moment
        // apart, until it has moved and stands still in two looks in a row; only then is the whole
        // window described, once.
        // Where one control alone takes Tab the focus should stay: that shows only as a wait in
        // which it does not move, as long as several of the slowest moves seen (at least 300 ms).
        QString mark;
        QString lastMark;
        const auto pressed = std::chrono::steady_clock::now();
        // Where it should move, a busy application may take seconds over it; the wait ends as soon
        // as it has.
        const auto wait = candidates.size() == 1 ? std::clamp(slowestFocusMove_ * 8, std::chrono::milliseconds(300), std::chrono::milliseconds(1500))
                                                  : std::chrono::milliseconds(10000);
        const auto deadline = pressed + wait;
        std::optional<std::chrono::steady_clock::time_point> moved;
        for (;;) {
            mark = focusMark();
            if (!moved && !mark.isEmpty() && mark != previousMark)
                moved = std::chrono::steady_clock::now();
            if (!mark.isEmpty() && mark == lastMark && mark != previousMark)
                break;
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            lastMark = mark;
            // Each look is answered on a turn of the application's event loop of its own, and the
            // page scrolls to the focus on the turn after the move: two looks in a row that agree
            // have seen both.
            pause(10ms);
        }
        if (moved)
            slowestFocusMove_ = std::max(slowestFocusMove_, std::chrono::duration_cast<std::chrono::milliseconds>(*moved - pressed));
        previousMark = mark;
        timed.emplace(ledger_.get(), QStringLiteral("tab:look"));
        const std::optional<UiSnapshot> now = inspect();
        const UiWindow* seen = now ? now->window(page.window) : nullptr;
        const UiItem* focused = seen ? seen->focusItem() : nullptr;
        if (!focused) {
            faults << page.name + QStringLiteral(": after Tab nothing in the window has the keyboard focus");
            return;
        }
        const QString key = seen->key(*focused);
        if (key == previousKey && candidates.size() == 1)
            return;  // the only control keeps the focus, as it should
        if (key == previousKey) {
            faults << page.name + QStringLiteral(": Tab stays on ") + seen->describe(*focused);
            return;
        }
        previousKey = key;
        if (!stops.isEmpty() && key == stops.first().key) {
            closed = true;
            break;
        }
        if (std::any_of(stops.begin(), stops.end(), [&](const Stop& s) { return s.key == key; })) {
            faults << page.name + QStringLiteral(": Tab circles back to ") + seen->describe(*focused)
                          + QStringLiteral(" without passing the first control again");
            return;
        }
        // A page scrolls the focused control into view on its next turn: give it that time.
        timed.emplace(ledger_.get(), QStringLiteral("tab:scroll"));
        if (!seen->shows(*focused)) {
            const bool shown = waitUntil(
                [&] {
                    const auto later = inspect();
                    const UiWindow* w = later ? later->window(page.window) : nullptr;
                    const UiItem* f = w ? w->focusItem() : nullptr;
                    return f && w->key(*f) == key && w->shows(*f);
                },
                10s);
            if (!shown)
                faults << page.name + QStringLiteral(": Tab reaches ") + seen->describe(*focused) + QStringLiteral(", which does not show");
        }
        stops.append({key, pathOf(*seen, *focused), seen->describe(*focused), focused->accessibleName, focused->name});
    }
    timed.reset();
    if (!closed) {
        faults << page.name + QStringLiteral(": Tab does not come back to the first control within %1 presses").arg(limit);
        return;
    }
    QHash<QString, int> reached;
    for (const Stop& stop : stops)
        ++reached[stop.path];
    QStringList missed;
    for (const UiItem* item : candidates) {
        const QString path = pathOf(*window, *item);
        if (reached.value(path) < expected.value(path) && missed.size() < 5)
            missed << window->describe(*item);
        reached[path] = expected.value(path);  // name each group once
    }
    if (!missed.isEmpty()) {
        QStringList walked;
        for (const Stop& stop : stops)
            walked << stop.text;
        faults << page.name + QStringLiteral(": Tab never reaches ") + missed.join(QStringLiteral("; "))
                      + QStringLiteral("\n    Tab went: ") + walked.join(QStringLiteral("\n              "));
    }

    // The named controls in their order, counted from the first of them.
    QList<int> positions;
    for (const QString& name : page.tabOrder) {
        int at = -1;
        for (int i = 0; i < stops.size(); ++i) {
            const UiItem probe{.name = stops[i].name, .accessibleName = stops[i].accessibleName};
            if (namedAs(probe, name)) {
                at = i;
                break;
            }
        }
        if (at < 0) {
            faults << page.name + QStringLiteral(": Tab never reaches \"%1\"").arg(name);
            return;
        }
        positions << at;
    }
    for (int i = 1; i < positions.size(); ++i) {
        const int before = (positions[i - 1] - positions[0] + int(stops.size())) % int(stops.size());
        const int after = (positions[i] - positions[0] + int(stops.size())) % int(stops.size());
        if (after <= before) {
            QStringList walked;
            for (const Stop& stop : stops)
                walked << stop.text;
            faults << page.name + QStringLiteral(": Tab reaches \"%1\" before \"%2\"").arg(page.tabOrder[i], page.tabOrder[i - 1])
                          + QStringLiteral("\n    Tab went: ") + walked.join(QStringLiteral("\n              "));
        }
    }

    // Shift+Tab goes back the same way: from the first stop to the last.
    timed.emplace(ledger_.get(), QStringLiteral("tab:back"));
    if (stops.size() >= 2) {
        desktop_->tapKey(QStringLiteral("shift+Tab"));
        QString back;
        waitUntil(
            [&] {
                const auto now = inspect();
                const UiWindow* seen = now ? now->window(page.window) : nullptr;
                back = seen && seen->focusItem() ? seen->key(*seen->focusItem()) : QString();
                return back == stops.last().key;
            },
            10s);
        if (back != stops.last().key)
            faults << page.name + QStringLiteral(": Shift+Tab from ") + stops.first().text + QStringLiteral(" does not go back to ")
                          + stops.last().text;
    }
}

namespace {

// How many pixels of `a` and `b` (of one size) differ by more than antialiasing does.
int differingPixels(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < left.height() && y < right.height(); ++y) {
        for (int x = 0; x < left.width() && x < right.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 40)
                ++differing;
        }
    }
    return differing;
}

}  // namespace

void PageCheck::clickWithTheMouse(const PageSpec& page, QStringList& faults)
{
    PloxenOnDesktop& desktop = *desktop_;
    const QString display = desktop.environment().value(QStringLiteral("DISPLAY"));
    const QString label = pageLookLabel(look_);
    const QString prefix = page.name + QLatin1Char(' ') + label + QStringLiteral(": ");
    const auto windowActive = [&](bool active) {
        return waitUntil(
            [&] {
                const auto windows = UiSnapshot::listWindows(socket_);
                const UiWindow* shown = windows ? windows->window(page.window) : nullptr;
                return shown && shown->active == active;
            },
            10s);
    };
    for (qsizetype at = 0; at < page.mouseClicks.size(); ++at) {
        const PageMouseClick& mouse = page.mouseClicks[at];
        Timed timed(ledger_.get(), QStringLiteral("mouse"));
        QString error;
        bool done = perform(click(mouse.button), page.window, error);
        for (const PageStep& step : mouse.back) {
            if (done)
                done = perform(step, page.window, error);
        }
        if (!done) {
            faults << prefix + QStringLiteral("a click on \"%1\" cannot be made: ").arg(mouse.button) + error;
            return;
        }
        // The pointer off every control: what shows under it is no focus of the keyboard's.
        sendXTestPointer(display, QPoint(desktop.screenSize().width() - 1, desktop.screenSize().height() - 1), false);
        const auto shot = settled(page.window, 6s);
        const UiWindow* window = shot ? shot->window(page.window) : nullptr;
        const UiItem* focused = window ? window->focusItem() : nullptr;
        // A field shows its caret where it has the focus, from a click as from the keyboard.
        if (!focused || focused->kind == QLatin1String("input") || focused->kind == QLatin1String("edit") || !window->shows(*focused))
            continue;
        const QRect area = window->visibleRect(*focused).toAlignedRect().adjusted(-6, -6, 6, 6).translated(window->client.topLeft())
                               .intersected(window->client);
        const QImage withTheKeyboard = desktop.screenshot().copy(area);
        QImage withoutIt;
        {
            const KeyboardElsewhere elsewhere(display, QPoint(desktop.screenSize().width() - 1, desktop.screenSize().height() - 1));
            if (!elsewhere.holds() || !windowActive(false)) {
                faults << prefix + QStringLiteral("the keyboard could not be taken from the window");
                return;
            }
            settled(page.window, 3s);
            withoutIt = desktop.screenshot().copy(area);
        }
        const int differing = differingPixels(withTheKeyboard, withoutIt);
        if (differing > 20) {
            faults << prefix + QStringLiteral("after a click on \"%1\" %2 shows the keyboard's look (%3 pixels differ once the window has no keyboard)")
                                   .arg(mouse.button, window->describe(*focused))
                                   .arg(differing);
            withTheKeyboard.save(picturePath(QStringLiteral("page-%1-%2-click-%3-focused.png").arg(page.name, label).arg(at)), "PNG", 80);
            withoutIt.save(picturePath(QStringLiteral("page-%1-%2-click-%3-unfocused.png").arg(page.name, label).arg(at)), "PNG", 80);
        }
        // The keyboard back, as the user's turning to the window again gives it.
        if (!desktop.focusWindow(page.window) || !windowActive(true)) {
            faults << prefix + QStringLiteral("the keyboard did not come back to the window");
            return;
        }
    }
}

QStringList PageCheck::topSurfaceFaults(const UiWindow& window, bool texts) const
{
    QList<std::pair<QString, QRegion>> shown;
    for (const QString& title : kTopSurfaces) {
        const std::optional<QRegion> region = desktop_->windowShape(title);
        if (region && !region->isEmpty())
            shown.append({title, *region});
    }
    QStringList faults;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const QRegion both = shown[i].second.intersected(shown[j].second);
            if (!both.isEmpty())
                faults << QStringLiteral("\"%1\" and \"%2\" cover each other at %3").arg(shown[i].first, shown[j].first, rectText(both.boundingRect()));
        }
    }
    const auto own = std::find_if(shown.begin(), shown.end(), [&](const auto& s) { return s.first == window.title; });
    if (!texts || own == shown.end())
        return faults;
    for (const UiItem& item : window.items) {
        if (item.kind != QLatin1String("text") || item.text.trimmed().isEmpty() || !window.shows(item))
            continue;
        // The painted extent less a pixel of antialiasing all round.
        const QRect text = window.visibleRect(item, true).toAlignedRect().translated(window.client.topLeft()).adjusted(1, 1, -1, -1);
        if (text.isEmpty())
            continue;
        if (!QRegion(text).subtracted(own->second).isEmpty())
            faults << window.describe(item) + QStringLiteral(" is cut by its window's shape (%1)").arg(rectText(text));
        for (const auto& [title, region] : std::as_const(shown)) {
            if (title != window.title && region.intersects(text))
                faults << window.describe(item) + QStringLiteral(" lies under \"%1\" at %2").arg(title, rectText(region.intersected(text).boundingRect()));
        }
    }
    return faults;
}

bool PageCheck::checkPage(const PageSpec& page, QStringList& faults)
{
    const QString label = pageLookLabel(look_);
    const QString prefix = page.name + QLatin1Char(' ') + label + QStringLiteral(": ");
    for (const PageStep& step : page.reach) {
        QString error;
        if (!perform(step, page.window, error)) {
            faults << prefix + QStringLiteral("cannot be reached: ") + error;
            return false;
        }
    }
    // Arrived when its first mark shows; then the screen settles.
    std::optional<Timed> timed(std::in_place, ledger_.get(), QStringLiteral("arrive"));
    if (!page.mustShow.isEmpty()) {
        waitUntil(
            [&] {
                const auto now = inspect();
                const UiWindow* seen = now ? now->window(page.window) : nullptr;
                return seen && showsMark(*seen, page.mustShow.first());
            },
            forThisBuild(page.arrivalLimit));
    }
    // The top surfaces are looked at on arrival too: what shows for a moment (a toast that widens
    // the pill) may be gone once the screen settles. Only their shapes then, all read from the X
    // server at one moment: a window still growing has laid its texts out for its new size before
    // its shape follows the frame it draws, so texts against shapes are judged once settled.
    timed.emplace(ledger_.get(), QStringLiteral("arrival-shapes"));
    QStringList arrivalFaults;
    if (const auto arrived = inspect(); arrived && arrived->window(page.window))
        arrivalFaults = topSurfaceFaults(*arrived->window(page.window), false);
    if (!arrivalFaults.isEmpty())
        desktop_->screenshot().save(picturePath(QStringLiteral("page-%1-%2-arrival.png").arg(page.name, label)), "PNG", 80);
    timed.emplace(ledger_.get(), QStringLiteral("settle"));
    const auto snapshot = settled(page.window, 6s, page.mustShow.isEmpty() ? QString() : page.mustShow.first());
    timed.emplace(ledger_.get(), QStringLiteral("picture"));
    const UiWindow* window = snapshot ? snapshot->window(page.window) : nullptr;
    const QString picture = picturePath(QStringLiteral("page-%1-%2.png").arg(page.name, label));
    // zlib's quickest level: a picture a third larger, written in a fraction of the time.
    desktop_->screenshot().save(picture, "PNG", 80);
    if (!window) {
        faults << prefix + QStringLiteral("the window \"%1\" does not show").arg(page.window);
        return false;
    }
    // Its first mark says it came; without it the page's own checks still run.
    const bool arrived = page.mustShow.isEmpty() || showsMark(*window, page.mustShow.first());
    timed.emplace(ledger_.get(), QStringLiteral("layout"));
    for (const QString& name : page.mustShow) {
        if (!showsMark(*window, name))
            faults << prefix + QStringLiteral("\"%1\" does not show").arg(name);
    }
    if (!window->screen.isEmpty() && !window->frame.isEmpty() && !window->screen.contains(window->frame))
        faults << prefix + QStringLiteral("the window with its frame (%1,%2 %3x%4) reaches off the screen")
                              .arg(window->frame.x())
                              .arg(window->frame.y())
                              .arg(window->frame.width())
                              .arg(window->frame.height());
    for (const QString& fault : layoutFaults(*window, LayoutRules{page.mayElide}))
        faults << prefix + fault;
    for (const QString& fault : std::as_const(arrivalFaults))
        faults << prefix + QStringLiteral("on arrival, ") + fault;
    for (const QString& fault : topSurfaceFaults(*window, true))
        faults << prefix + fault;
    // What a screen reader finds to press, the keyboard reaches: in every window that takes the
    // keyboard (the surfaces at the top of the screen never do).
    if (!kTopSurfaces.contains(page.window)) {
        for (const QString& fault : controlsTabNeverReaches(*window))
            faults << prefix + fault;
    }
    checkNewLogLines(page.name + QLatin1Char(' ') + label, faults);
    // The keys below go to the window that has the keyboard: the page's window takes it when it
    // shows, once the window manager has given it (late on a busy machine), or, when it comes up
    // by itself, once the user has clicked it. A key pressed before that would reach the
    // application behind and act there (the GTK field's dialog ends on Escape), as the user's own
    // key would; the keys then wait for it.
    timed.emplace(ledger_.get(), QStringLiteral("keyboard"));
    const bool needsKeyboard = page.checkTab || (page.closesOnEscape && !page.mustShow.isEmpty());
    if (!page.turnTo.isEmpty()) {
        // Settled on the screen by now, so a window manager's late focus has come too.
        if (desktop_->activeWindowTitle() == page.window)
            faults << prefix + QStringLiteral("it takes the keyboard as it comes up");
        QString error;
        if (!perform(click(page.turnTo), page.window, error)) {
            faults << prefix + QStringLiteral("the user cannot turn to it: ") + error;
            return arrived;
        }
    }
    if (needsKeyboard && !waitUntil([&] { return desktop_->activeWindowTitle() == page.window; }, 10s)) {
        const QString how = page.turnTo.isEmpty() ? QStringLiteral("the keyboard does not come to it")
                                                  : QStringLiteral("a click on \"%1\" does not give it the keyboard").arg(page.turnTo);
        faults << prefix + how + QStringLiteral(" (it stays on \"%1\")").arg(desktop_->activeWindowTitle());
        checkNewLogLines(page.name + QLatin1Char(' ') + label, faults);
        return arrived;
    }
    timed.emplace(ledger_.get(), QStringLiteral("tab"));
    if (page.checkTab) {
        QStringList tabFaults;
        walkTab(PageSpec{page.name + QLatin1Char(' ') + label, {}, {}, {}, page.tabOrder, false, true, page.window}, tabFaults);
        faults << tabFaults;
    }
    if (!page.mouseClicks.isEmpty()) {
        timed.reset();
        clickWithTheMouse(page, faults);
    }
    timed.emplace(ledger_.get(), QStringLiteral("escape"));
    if (page.closesOnEscape && !page.mustShow.isEmpty()) {
        desktop_->pressKey(QStringLiteral("Escape"));
        const bool closed = waitUntil(
            [&] {
                const auto now = inspect();
                const UiWindow* seen = now ? now->window(page.window) : nullptr;
                // A window of its own (a panel) closes by going away; the main window stays.
                if (!seen)
                    return now && page.window != PageSpec().window;
                return !showsMark(*seen, page.mustShow.first());
            },
            10s);
        if (!closed)
            faults << prefix + QStringLiteral("Escape does not close it");
    }
    checkNewLogLines(page.name + QLatin1Char(' ') + label, faults);
    return arrived;
}

QStringList PageCheck::run(const QList<PageSpec>& pages)
{
    QStringList faults;
    if (!launch(faults))
        return faults;
    checkNewLogLines(QStringLiteral("start-up"), faults);
    for (qsizetype at = 0; at < pages.size(); ++at) {
        const PageSpec& page = pages[at];
        // After a crash every later page would only wait out its limits: the run stops with how
        // the application ended and the end of its log.
        if (!desktop_->ploxenRunning()) {
            const QStringList lines = desktop_->logText().split(QLatin1Char('\n'));
            faults << QStringLiteral("ploxen %1 before the page \"%2\"; the end of its log:\n%3")
                          .arg(desktop_->ploxenEnding(), page.name, lines.mid(std::max<qsizetype>(0, lines.size() - 30)).join(QLatin1Char('\n')));
            break;
        }
        // The next page is reached from where this one left the application: after one that
        // never came, its steps would act on another page, and every later page would wait out its
        // limits only to miss as well.
        if (!checkPage(page, faults)) {
            QStringList left;
            for (qsizetype later = at + 1; later < pages.size(); ++later)
                left << pages[later].name;
            if (!left.isEmpty())
                faults << QStringLiteral("not checked, as they are reached through \"%1\": %2").arg(page.name, left.join(QStringLiteral(", ")));
            break;
        }
    }
    return faults;
}

}  // namespace ploxen::test
