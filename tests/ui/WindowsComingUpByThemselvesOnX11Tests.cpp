// The windows the application puts up by itself (alert cards, the answer panel, the hint, the
// timer card, the dialogs a command asks its questions in...), each shown for real on an X server
// that openbox manages while another application's window (an xterm) has the keyboard, as it
// does while the user types in it. None of them takes the keyboard from it as it comes up, so a
// dictation or keys begun at that moment go where the user was typing. An alert card or a dialog
// still takes the keyboard once the user clicks it, and Escape there puts it away. Those the user
// answers or acts in (the alert cards, the questions, the translation, the answer panel and its
// map) are in the window manager's list with our main window, so that Alt+Tab reaches them too,
// where Tab, Space, Return and Escape work.
// Escape pressed in the field while one that closes on Escape shows
// puts that one away and never reaches the field; once none shows, it does again. The agent's
// panel is no such window: the user opens it with a click in one of ours, and it comes with the
// keyboard.

#include "agent/AgentConversationManager.h"
#include "platform/Clipboard.h"
#include "platform/InMemoryKeyEventMonitor.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/SessionKeyEventMonitor.h"
#include "platform/x11/X11GlobalKeyListener.h"
#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/PanelSamples.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"
#include "support/XTestKeys.h"
#include "ui/agent/AgentResultPanelController.h"
#include "ui/alerts/QuickNativeToolConfirmation.h"
#include "ui/alerts/QuickWorkspaceExportAlert.h"
#include "ui/calendar/QuickCalendarConsentDialog.h"
#include "ui/overlay/CommandHintBanner.h"
#include "ui/overlay/TranslationResultPanel.h"
#include "ui/reminders/ReminderAuroraPopupController.h"
#include "ui/research/NotchResearchPanelController.h"
#include "ui/research/ResearchClarificationPanelController.h"
#include "ui/research/ResearchMapPreviewWindow.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/CountdownAuroraPopupController.h"
#include "ui/timers/FloatingCardWindow.h"
#include "ui/timers/NotchTimerPanelController.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

const QString kComingUpField = QStringLiteral("Field");
const QRectF kComingUpNotch(490, 0, 300, 38);

// What the test keeps of a window it put up: its owner (alive while it shows), the window, and
// how the owner hides it again; and the answers its owner heard, by the button's name.
struct ComingUpShown {
    std::shared_ptr<void> owner;
    // An answered question's window is deleted soon after it hides.
    QPointer<QWindow> window;
    std::function<void()> hide;
    std::shared_ptr<QStringList> heard = std::make_shared<QStringList>();

    bool showing() const { return window && window->isVisible(); }
};

// An owner's answer that writes down which it was.
std::function<void()> hears(const std::shared_ptr<QStringList>& heard, const QString& button)
{
    return [heard, button] { heard->append(button); };
}

// Virtual time that the cards' frame clock runs on too.
struct ComingUpDesk {
    test::VirtualTime time;
    InMemoryClipboard clipboard;
    AccountDataLease lease{QUuid::createUuid(), QUuid::createUuid()};
    std::unique_ptr<AgentConversationManager> conversation;
    ComingUpDesk() { setUiFrameSchedulerForTesting(&time.scheduler()); }
    ~ComingUpDesk()
    {
        conversation.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    QRectF screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// The application the user types in: a terminal in front with the keyboard, running `program`
// (its shell without one); `area` is where it shows, none if it never did.
struct ComingUpField {
    QProcess process;
    std::optional<QRect> area;
    ComingUpField(const QString& display, const QString& program = {})
    {
        QStringList arguments{QStringLiteral("-T"), kComingUpField, QStringLiteral("-geometry"), QStringLiteral("80x20+40+420")};
        if (!program.isEmpty())
            arguments << QStringLiteral("-e") << QStringLiteral("sh") << QStringLiteral("-c") << program;
        process.start(QStringLiteral("xterm"), arguments);
        if (process.waitForStarted()
            && test::waitUntil([&] { return test::findScreenWindow(display, kComingUpField).has_value(); }, 20s))
            area = test::findScreenWindow(display, kComingUpField)->client;
    }
    ~ComingUpField()
    {
        process.kill();
        process.waitForFinished(3000);
    }
};

// `title` is on the screen as drawn, faded in, and everything its showing asked of the window
// manager is done.
bool cameUp(ComingUpDesk& d, const QString& display, const QString& title)
{
    return test::waitUntil([&] {
        d.time.advance(50ms);
        const std::optional<QRegion> drawn = test::shownRegion(display, title);
        return drawn && !drawn->isEmpty();
    }, 20s) && test::windowManagerCaughtUp(display);
}

// `shown` is off the screen, its fading out run on the desk's clock.
bool wentAway(ComingUpDesk& d, const ComingUpShown& shown)
{
    return test::waitUntil([&] {
        d.time.advance(50ms);
        return !shown.showing();
    }, 10s);
}

struct ComingUp {
    const char* kind;
    QString title;
    std::function<ComingUpShown(ComingUpDesk&)> show;
    // Where the user clicks to turn to it, in window coordinates (a part of it no button covers);
    // none: a window whose keys the user has no use for.
    std::optional<QPoint> turnTo;
    // Escape puts it away.
    bool closesOnEscape = true;
    // The window manager lists it with our windows (Alt+Tab) even while another application has
    // the keyboard, so that the keyboard reaches it: a window the user answers or acts in and may
    // turn to (an alert card, a question, the translation, the answer panel and its map). The hint
    // and the timer card are panels of the notch, which the window manager lists only while no
    // other window of ours could take the keyboard.
    bool listed = false;
    // Once it has the keyboard, Tab reaches this button (by its object name) and `press` presses
    // it, which its owner hears as `heard`; none: no button of its own tried.
    QString button = {};
    QString press = {};
    QString heard = {};
};

const ComingUp kComingUp[] = {
    {"a due reminder's card", QStringLiteral("Reminder"),
     [](ComingUpDesk& d) {
         auto heard = std::make_shared<QStringList>();
         auto popup = std::make_shared<ReminderAuroraPopupController>(ReminderAuroraPopupController::Services{
             {}, hears(heard, QStringLiteral("stop sound")), nullptr, [&d] { return std::optional<QRectF>(d.screen()); }, QLocale::c(),
             nullptr});
         popup->showDueAlert(QStringLiteral("Stretch"), Date::fromDateTime(QDateTime::currentDateTime()), true, {}, {}, {}, {});
         return ComingUpShown{popup, popup->window()->window(), [popup] { popup->hide(); }, heard};
     },
     QPoint(260, 30), true, true, QStringLiteral("reminderAlert_stop"), QStringLiteral("space"), QStringLiteral("stop sound")},
    {"a finished countdown's card", QStringLiteral("Countdown Finished"),
     [](ComingUpDesk& d) {
         auto popup = std::make_shared<CountdownAuroraPopupController>(
             CountdownAuroraPopupController::Services{{}, {}, nullptr, [&d] { return std::optional<QRectF>(d.screen()); }});
         auto heard = std::make_shared<QStringList>();
         popup->showDueAlert(QStringLiteral("Tea"), false, DueAlertOpening::byItself, hears(heard, QStringLiteral("stop sound")), hears(heard, QStringLiteral("done")), {});
         return ComingUpShown{popup, popup->window()->window(), [popup] { popup->hide(); }, heard};
     },
     QPoint(260, 34), true, true, QStringLiteral("doneButton"), QStringLiteral("Return"), QStringLiteral("done")},
    {"the answer panel", QString::fromLatin1(NotchResearchPanelController::windowTitle),
     [](ComingUpDesk&) {
         NotchResearchPanelController::Services services;
         services.notchArea = [] { return kComingUpNotch; };
         services.openLink = [](const QUrl&) {};
         services.clearConversationContext = [] {};
         auto panel = std::make_shared<NotchResearchPanelController>(std::move(services));
         auto heard = std::make_shared<QStringList>();
         NotchResearchPanelController::Request request;
         request.topic = QStringLiteral("a 12 percent tip on 75 dollars");
         request.displayMode = ResearchDisplayMode::factualAnswer;
         request.factualAnswer = FactualAnswer{request.topic, QStringLiteral("$9.00"), {}, FactualAnswer::Style::standard};
         request.onOpenSearch = hears(heard, QStringLiteral("open search"));
         request.onOpenDocument = hears(heard, QStringLiteral("open in workspace"));
         panel->show(std::move(request));
         return ComingUpShown{panel, panel->window()->window(), [panel] { panel->close(false); }, heard};
     },
     std::nullopt, true, true, QStringLiteral("researchPanelOpenSearch"), QStringLiteral("Return"), QStringLiteral("open search")},
    {"the answer panel, to its workspace", QString::fromLatin1(NotchResearchPanelController::windowTitle),
     [](ComingUpDesk&) {
         NotchResearchPanelController::Services services;
         services.notchArea = [] { return kComingUpNotch; };
         services.openLink = [](const QUrl&) {};
         services.clearConversationContext = [] {};
         auto panel = std::make_shared<NotchResearchPanelController>(std::move(services));
         auto heard = std::make_shared<QStringList>();
         NotchResearchPanelController::Request request;
         request.topic = QStringLiteral("heat pumps in cold climates");
         request.results.append(PaperResult{});
         request.results.first().title = QStringLiteral("Heat pumps at minus twenty");
         request.results.first().url = QUrl(QStringLiteral("https://example.org/heat-pumps"));
         request.onOpenDocument = hears(heard, QStringLiteral("open in workspace"));
         panel->show(std::move(request));
         return ComingUpShown{panel, panel->window()->window(), [panel] { panel->close(false); }, heard};
     },
     std::nullopt, true, true, QStringLiteral("researchPanelOpenDocument"), QStringLiteral("space"), QStringLiteral("open in workspace")},
    {"the clarification panel", QString::fromLatin1(ResearchClarificationPanelController::windowTitle),
     [](ComingUpDesk& d) {
         auto panel = std::make_shared<ResearchClarificationPanelController>(ResearchClarificationPanelController::Services{
             [] { return kComingUpNotch; }, [&d] { return d.screen(); }, &d.time.scheduler()});
         auto answer = std::make_shared<std::optional<std::optional<QString>>>();
         auto asking = std::make_shared<QCoro::Task<void>>(test::storeResult(
             panel->resolve(ClarificationPrompt{QStringLiteral("Quick clarification for \"bread\"?"), {"buy bread", "bake bread"}}),
             answer.get()));
         d.time.settle();
         return ComingUpShown{panel, panel->window()->window(), [panel, asking, answer] { panel->cancelPending(QStringLiteral("test")); }};
     },
     std::nullopt, true, true},
    {"the map preview", QStringLiteral("Ploxen map preview"),
     [](ComingUpDesk&) {
         auto heard = std::make_shared<QStringList>();
         auto preview = std::make_shared<ResearchMapPreviewWindow>([heard](const QUrl&) { heard->append(QStringLiteral("open map")); });
         preview->show({QStringLiteral("the Eiffel Tower")});
         return ComingUpShown{preview, preview->window(), [preview] { preview->close(); }, heard};
     },
     std::nullopt, true, true, QStringLiteral("research-map-open-link"), QStringLiteral("Return"), QStringLiteral("open map")},
    {"the translation panel", QStringLiteral("Ploxen translation"),
     [](ComingUpDesk& d) {
         TranslationResultPanel::Services services;
         services.clipboard = &d.clipboard;
         services.screenArea = [&d] { return std::optional<QRect>(d.screen().toRect()); };
         auto panel = std::make_shared<TranslationResultPanel>(std::move(services));
         panel->show(QStringLiteral("Guten Morgen"), QStringLiteral("de"));
         return ComingUpShown{panel, panel->window(), [panel] { panel->close(); }};
     },
     std::nullopt, true, true},
    {"the hint", QStringLiteral("Ploxen hint"),
     [](ComingUpDesk& d) {
         auto banner = std::make_shared<CommandHintBanner>(d.time.scheduler());
         banner->show(QStringLiteral("Copied. Ready to paste."), 60);
         // It goes by itself once its time is up.
         return ComingUpShown{banner, banner->window(), [&d] { d.time.advance(61s); }};
     },
     std::nullopt, false},
    {"the confirmation of a file action", QStringLiteral("Ploxen"),
     [](ComingUpDesk&) {
         auto alerts = std::make_shared<QuickNativeToolConfirmation>(QuickNativeToolConfirmation::Environment{true, false});
         auto answer = std::make_shared<std::optional<bool>>();
         auto asking = std::make_shared<QCoro::Task<void>>(
             test::storeResult(alerts->confirmNativeToolAction(QStringLiteral("Move budget.txt to Documents?")), answer.get()));
         return ComingUpShown{alerts, alerts->openAlerts().value(0), [alerts, asking, answer] { alerts->declineWaiting(); }};
     },
     QPoint(210, 16), true, true},
    {"the question of an export", QStringLiteral("Export to Notion?"),
     [](ComingUpDesk&) {
         auto alert = std::make_shared<QuickWorkspaceExportAlert>(true);
         SummaryWorkspaceAlert question;
         question.message = QStringLiteral("Export to Notion?");
         question.informativeText = QStringLiteral("The summary goes to your Notion workspace.");
         question.buttons = {QStringLiteral("Export"), QStringLiteral("Cancel")};
         const CancellationToken token;
         auto answer = std::make_shared<std::optional<int>>();
         auto asking = std::make_shared<QCoro::Task<void>>(test::storeResult(alert->run(question, token), answer.get()));
         return ComingUpShown{alert, alert->openAlert(), [token, asking, answer] { token.cancel(); }};
     },
     QPoint(210, 16), true, true},
    {"the calendar access question", QStringLiteral("Calendar Access"),
     [](ComingUpDesk&) {
         auto dialog = std::make_shared<QuickCalendarConsentDialog>();
         auto answer = std::make_shared<std::optional<std::optional<bool>>>();
         auto asking = std::make_shared<QCoro::Task<void>>(test::storeResult(dialog->ask(), answer.get()));
         return ComingUpShown{dialog, dialog->window(), [dialog, asking, answer] {
                                  if (QQuickWindow* window = dialog->window())
                                      QMetaObject::invokeMethod(window, "dismissed");
                              }};
     },
     QPoint(220, 12), true, true},
    {"the timer card under the notch", QStringLiteral("Ploxen timer panel"),
     [](ComingUpDesk&) {
         auto card = std::make_shared<NotchTimerPanelController>(NotchTimerPanelController::Services{nullptr, [] { return kComingUpNotch; }});
         card->showIfNeeded(QStringLiteral("Tea"), NotchTimerMode::countdown, WorkTimerState::running, 30, std::nullopt, {}, {}, {}, {});
         return ComingUpShown{card, card->window()->window(), [card] { card->close(false); }};
     },
     std::nullopt},
};

TEST(WindowsComingUpByThemselvesOnX11, NoneTakesTheKeyboardFromTheFieldTheUserIsInAndAnAlertCardTakesItWhenClicked)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb(true);
    const QString display = qEnvironmentVariable("DISPLAY");
    ComingUpDesk d;

    const ComingUpField field(display);
    ASSERT_TRUE(field.area.has_value()) << "the field never showed";
    const QRect fieldArea = *field.area;
    const auto typingInTheField = [&] {
        if (!test::sendXTestClick(display, fieldArea.center(), 1))
            return false;
        return test::waitUntil([&] { return test::activeWindowTitle(display) == kComingUpField; }, 10s);
    };

    for (const ComingUp& row : kComingUp) {
        SCOPED_TRACE(row.kind);
        ASSERT_TRUE(typingInTheField()) << "in front: " << test::activeWindowTitle(display).toStdString();
        const ComingUpShown shown = row.show(d);
        ASSERT_TRUE(shown.window);
        ASSERT_TRUE(cameUp(d, display, row.title)) << "never came up";
        EXPECT_EQ(test::activeWindowTitle(display), kComingUpField) << "took the keyboard as it came up";

        if (row.turnTo) {
            // The user turns to it: a click on it gives it the keyboard, and Escape there puts it away.
            ASSERT_TRUE(test::sendXTestClick(display, shown.window->geometry().topLeft() + *row.turnTo, 1));
            EXPECT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == row.title; }, 10s))
                << "a click did not give it the keyboard: " << test::activeWindowTitle(display).toStdString();
            ASSERT_TRUE(test::waitUntil([&] { return shown.window->isActive(); }, 10s));
            ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Escape"), true, true));
            EXPECT_TRUE(wentAway(d, shown)) << "Escape did not put it away";
        }
        shown.hide();
        wentAway(d, shown);
    }
}

TEST(WindowsComingUpByThemselvesOnX11, EscapePressedInTheFieldPutsAwayOursThatCameUpAndNeverReachesTheField)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb(true);
    const QString display = qEnvironmentVariable("DISPLAY");
    ComingUpDesk d;
    // Escape kept as the application keeps it: by the session's key listener.
    InMemoryKeyEventMonitor ownWindows;
    InMemoryWorkspace workspace;
    SessionKeyEventMonitor keys(ownWindows, std::make_unique<X11GlobalKeyListener>(X11GlobalKeyListener::Options{display, {}, nullptr}),
                                workspace, QCoreApplication::applicationPid());
    EscapeWithoutTheKeyboard& escape = EscapeWithoutTheKeyboard::shared();
    escape.bind(&keys);

    // The application the user types in: a terminal whose program writes down each byte it is
    // given, Escape's among them.
    QTemporaryDir folder;
    const QString typedPath = folder.filePath(QStringLiteral("typed"));
    const ComingUpField field(display, QStringLiteral("stty raw -echo; exec dd bs=1 of='%1' 2>/dev/null").arg(typedPath));
    ASSERT_TRUE(field.area.has_value()) << "the field never showed";
    const QRect fieldArea = *field.area;
    const auto typed = [&] {
        QFile file(typedPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QByteArray given;
    // A key typed into the field, once it has all it was given: what it has then tells every key
    // before it too.
    const auto fieldGets = [&](const QString& keysym, char byte) {
        given += byte;
        return test::sendXTestChord(display, keysym, true, true) && test::waitUntil([&] { return typed() == given; }, 10s);
    };

    for (const ComingUp& row : kComingUp) {
        if (!row.closesOnEscape)
            continue;
        SCOPED_TRACE(row.kind);
        given = typed();
        ASSERT_TRUE(test::sendXTestClick(display, fieldArea.center(), 1));
        ASSERT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == kComingUpField; }, 10s));
        const ComingUpShown shown = row.show(d);
        ASSERT_TRUE(shown.window);
        ASSERT_TRUE(cameUp(d, display, row.title)) << "never came up";
        ASSERT_EQ(test::activeWindowTitle(display), kComingUpField);
        // The user sees it at rest, its coming up over.
        d.time.advance(500ms);

        ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Escape"), true, true));
        EXPECT_TRUE(wentAway(d, shown)) << "Escape did not put it away";
        EXPECT_TRUE(fieldGets(QStringLiteral("x"), 'x')) << "the field has " << typed().toHex().toStdString();
        EXPECT_FALSE(escape.keepsEscape()) << "Escape still kept with nothing of ours up";
        // Nothing of ours up: Escape is the field's again.
        EXPECT_TRUE(fieldGets(QStringLiteral("Escape"), '\x1b')) << "the field has " << typed().toHex().toStdString();
        shown.hide();
        wentAway(d, shown);
    }
    escape.bind(nullptr);
}

// Our main window with the keyboard (the Meetings page a meeting records from): an Escape there
// while a window of ours that came up by itself shows is that window's. It goes, and the main
// window's own handling of an Escape nothing took (the meeting's, which it stops) never has it: the
// application hands such an Escape to the newest of them, and a panel or dialog that takes every
// Escape of ours, or took the keyboard as it came up over our active window, keeps it itself. Once
// none shows, the next Escape is the main window's own.
class UnclaimedEscapeInOurWindow : public QObject {
public:
    int handedOver = 0;
    int leftToTheWindow = 0;
    int clicks = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // What the application does with an Escape nothing in its window took.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++(EscapeWithoutTheKeyboard::shared().handOverUnclaimed(watched) ? handedOver : leftToTheWindow);
        if (event->type() == QEvent::MouseButtonRelease)
            ++clicks;
        return QObject::eventFilter(watched, event);
    }
};

TEST(WindowsComingUpByThemselvesOnX11, AnEscapeInOurWindowWithTheKeyboardPutsAwayOursThatCameUpOverItAndNothingBehindIt)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb(true);
    const QString display = qEnvironmentVariable("DISPLAY");
    ComingUpDesk d;
    const QString mainTitle = QStringLiteral("Ploxen main window");
    QWindow main;
    main.setTitle(mainTitle);
    main.setGeometry(40, 420, 400, 200);
    UnclaimedEscapeInOurWindow escapes;
    main.installEventFilter(&escapes);
    main.show();
    ASSERT_TRUE(test::waitUntil([&] { return test::findScreenWindow(display, mainTitle).has_value(); }, 20s)) << "the main window never showed";
    ASSERT_TRUE(test::windowManagerCaughtUp(display));
    const auto mainHasTheKeyboard = [&] {
        return test::activeWindowTitle(display) == mainTitle && QGuiApplication::focusWindow() == &main;
    };
    // The user clicks the main window, and it has had the click (a press that came in later would
    // close a panel that closes on a press elsewhere).
    const auto turnToMain = [&] {
        const int clicked = escapes.clicks;
        return test::sendXTestClick(display, test::findScreenWindow(display, mainTitle)->client.center(), 1)
               && test::waitUntil([&] { return escapes.clicks > clicked && mainHasTheKeyboard(); }, 10s);
    };

    for (const ComingUp& row : kComingUp) {
        if (!row.closesOnEscape)
            continue;
        SCOPED_TRACE(row.kind);
        ASSERT_TRUE(turnToMain()) << "in front: " << test::activeWindowTitle(display).toStdString();
        const ComingUpShown shown = row.show(d);
        ASSERT_TRUE(shown.window);
        ASSERT_TRUE(cameUp(d, display, row.title)) << "never came up";
        d.time.advance(500ms);
        const bool mainHadIt = mainHasTheKeyboard();

        const int left = escapes.leftToTheWindow;
        ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Escape"), true, true));
        EXPECT_TRUE(wentAway(d, shown)) << "Escape did not put it away";
        EXPECT_EQ(escapes.leftToTheWindow, left) << "the main window's own Escape handling had it";
        if (mainHadIt)
            EXPECT_TRUE(mainHasTheKeyboard()) << "the keyboard left the main window";
        shown.hide();
        wentAway(d, shown);

        ASSERT_TRUE(turnToMain());
        ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Escape"), true, true));
        EXPECT_TRUE(test::waitUntil([&] { return escapes.leftToTheWindow == left + 1; }, 10s)) << "an Escape with nothing up was not the main window's";
    }
    EXPECT_GT(escapes.handedOver, 0);
}

// The keyboard user in the field: Alt+Tab reaches each window of ours the user may turn to, as it
// reaches our other windows, without that window having taken the keyboard as it came up; there
// Tab reaches its buttons, Space or Return presses them, and Escape is its own.
TEST(WindowsComingUpByThemselvesOnX11, AltTabReachesEachTheUserMayTurnToAndItsKeysAreItsOwn)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb(true);
    const QString display = qEnvironmentVariable("DISPLAY");
    ComingUpDesk d;
    // Our main window is open too, as the application's usually is: the list holds it.
    QWindow main;
    main.setTitle(QStringLiteral("Ploxen"));
    main.setGeometry(760, 420, 400, 200);
    main.show();
    ASSERT_TRUE(test::waitUntil([&] { return test::findScreenWindow(display, main.title()).has_value(); }, 20s));
    const ComingUpField field(display);
    ASSERT_TRUE(field.area.has_value()) << "the field never showed";
    const QRect fieldArea = *field.area;
    // The first key of the session comes from the test's keyboard: the server switches to its
    // keymap, and the window manager takes its key bindings anew before its Alt+Tab works.
    ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Shift_L"), true, true));
    ASSERT_TRUE(test::windowManagerCaughtUp(display));

    for (const ComingUp& row : kComingUp) {
        if (!row.listed)
            continue;
        SCOPED_TRACE(row.kind);
        ASSERT_TRUE(test::sendXTestClick(display, fieldArea.center(), 1));
        ASSERT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == kComingUpField; }, 10s));
        const ComingUpShown shown = row.show(d);
        ASSERT_TRUE(shown.window);
        ASSERT_TRUE(cameUp(d, display, row.title)) << "never came up";
        ASSERT_EQ(test::activeWindowTitle(display), kComingUpField) << "took the keyboard as it came up";
        // The user turns to it once it has come to rest (the answer panel opens out of the notch).
        d.time.advance(2s);

        ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("alt+Tab"), true, true));
        EXPECT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == row.title && shown.window->isActive(); }, 10s))
            << "Alt+Tab went to " << test::activeWindowTitle(display).toStdString();
        if (!row.button.isEmpty()) {
            const auto* quick = qobject_cast<QQuickWindow*>(shown.window.data());
            ASSERT_TRUE(quick);
            const auto focused = [&] { return quick->activeFocusItem() ? quick->activeFocusItem()->objectName() : QString(); };
            for (int tab = 0; tab < 8 && focused() != row.button; ++tab) {
                const QString before = focused();
                ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Tab"), true, true));
                test::waitUntil([&] { return focused() != before; }, 2s);
            }
            ASSERT_EQ(focused(), row.button) << "Tab never reached it";
            ASSERT_TRUE(test::sendXTestChord(display, row.press, true, true));
            EXPECT_TRUE(test::waitUntil([&] { return shown.heard->contains(row.heard); }, 10s))
                << row.press.toStdString() << " did not press it: " << shown.heard->join(',').toStdString();
        }
        // Still up (its button left it there): Escape on it puts it away.
        if (row.closesOnEscape && shown.showing()) {
            ASSERT_TRUE(shown.window->isActive());
            ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Escape"), true, true));
            EXPECT_TRUE(wentAway(d, shown)) << "Escape did not put it away";
        }
        shown.hide();
        wentAway(d, shown);
    }
}

// A window of ours that a click opens the agent's panel from, as the chat's "Open in panel" does.
class OpensThePanelOnClick : public QObject {
public:
    explicit OpensThePanelOnClick(std::function<void()> open) : open_(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            open_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> open_;
};

TEST(WindowsComingUpByThemselvesOnX11, TheAgentsPanelOpenedWithAClickInOurWindowTakesTheKeyboardAndEscapeThereHidesIt)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb(true);
    const QString display = qEnvironmentVariable("DISPLAY");
    ComingUpDesk d;
    AgentConversationManager::Operations operations;
    operations.currentLease = [&d] { return d.lease; };
    operations.isCurrent = [&d](const AccountDataLease& l) { return l == d.lease; };
    d.conversation = std::make_unique<AgentConversationManager>(operations, d.time.clock());
    AgentResultPanelController panel(AgentResultPanelController::Services{*d.conversation, &d.clipboard, {},
                                                                          [&d] { return std::optional<QRect>(d.screen().toRect()); }});

    const QString chatTitle = QStringLiteral("Ploxen");
    QWindow chat;
    chat.setTitle(chatTitle);
    chat.setGeometry(40, 420, 400, 200);
    OpensThePanelOnClick opens([&] { panel.show(test::sampleAgentAnswer(), std::nullopt, {}); });
    chat.installEventFilter(&opens);
    chat.show();
    ASSERT_TRUE(test::waitUntil([&] { return test::findScreenWindow(display, chatTitle).has_value(); }, 20s)) << "the chat never showed";
    ASSERT_TRUE(test::windowManagerCaughtUp(display));

    ASSERT_TRUE(test::sendXTestClick(display, test::findScreenWindow(display, chatTitle)->client.center(), 1));
    ASSERT_TRUE(test::waitUntil([&] { return panel.isVisible(); }, 10s)) << "the click opened no panel";
    EXPECT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == QStringLiteral("Ploxen Agent"); }, 10s))
        << "the keyboard stayed on " << test::activeWindowTitle(display).toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return panel.window()->isActive(); }, 10s));
    ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Escape"), true, true));
    EXPECT_TRUE(test::waitUntil([&] { return !panel.isVisible(); }, 10s)) << "Escape did not hide it";
}

// The keyboard user meets the same card again: reached with Alt+Tab, one of its buttons reached
// with Tab and pressed with Space answers it; when the card comes up next (the same window of the
// same owner), Alt+Tab finds it as it first did, with no button already holding the focus, so that
// a Return or Space at once presses nothing the user did not reach.
TEST(WindowsComingUpByThemselvesOnX11, AnAlertCardComingUpAgainOpensAsItFirstDidWithNoButtonFocused)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb(true);
    const QString display = qEnvironmentVariable("DISPLAY");
    ComingUpDesk d;
    QWindow main;
    main.setTitle(QStringLiteral("Ploxen"));
    main.setGeometry(760, 420, 400, 200);
    main.show();
    ASSERT_TRUE(test::waitUntil([&] { return test::findScreenWindow(display, main.title()).has_value(); }, 20s));
    const ComingUpField field(display);
    ASSERT_TRUE(field.area.has_value()) << "the field never showed";
    ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Shift_L"), true, true));
    ASSERT_TRUE(test::windowManagerCaughtUp(display));

    auto reminder = std::make_shared<ReminderAuroraPopupController>(ReminderAuroraPopupController::Services{
        {}, {}, nullptr, [&d] { return std::optional<QRectF>(d.screen()); }, QLocale::c(), nullptr});
    auto countdown = std::make_shared<CountdownAuroraPopupController>(
        CountdownAuroraPopupController::Services{{}, {}, nullptr, [&d] { return std::optional<QRectF>(d.screen()); }});
    struct Card {
        const char* kind;
        QString title;
        // Brings the card up by itself (its owner puts it away once answered).
        std::function<void()> comeUp;
        std::function<QQuickWindow*()> window;
        QString button;
    };
    const Card cards[] = {
        {"a due reminder's card", QStringLiteral("Reminder"),
         [&] { reminder->showDueAlert(QStringLiteral("Stretch"), Date::fromDateTime(QDateTime::currentDateTime()), false, {}, {}, {}, {}); },
         [&] { return reminder->window()->window(); }, QStringLiteral("reminderAlert_snooze")},
        {"a finished countdown's card", QStringLiteral("Countdown Finished"),
         [&] {
             countdown->showDueAlert(QStringLiteral("Tea"), false, DueAlertOpening::byItself, {}, [&] { countdown->hide(); }, {});
         },
         [&] { return countdown->window()->window(); }, QStringLiteral("doneButton")},
    };
    const auto focused = [](QQuickWindow* window) { return window->activeFocusItem(); };
    for (const Card& card : cards) {
        SCOPED_TRACE(card.kind);
        std::optional<QString> openedOn;
        for (int showing = 1; showing <= 2; ++showing) {
            SCOPED_TRACE(showing == 1 ? "the first showing" : "the next showing");
            ASSERT_TRUE(test::sendXTestClick(display, field.area->center(), 1));
            ASSERT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == kComingUpField; }, 10s));
            card.comeUp();
            ASSERT_TRUE(cameUp(d, display, card.title)) << "never came up";
            ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("alt+Tab"), true, true));
            QQuickWindow* window = card.window();
            ASSERT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == card.title && window->isActive(); }, 10s))
                << "Alt+Tab went to " << test::activeWindowTitle(display).toStdString();
            const QQuickItem* first = focused(window);
            const QString on = first ? first->objectName() : QString();
            EXPECT_FALSE(first && first->inherits("QQuickAbstractButton")) << "it opened on the button " << on.toStdString();
            if (openedOn)
                EXPECT_EQ(on, *openedOn) << "it opened otherwise than the first time";
            openedOn = on;

            // Tab to the button, Space presses it, and the card goes.
            for (int tab = 0; tab < 8 && (!focused(window) || focused(window)->objectName() != card.button); ++tab) {
                const QQuickItem* before = focused(window);
                ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Tab"), true, true));
                test::waitUntil([&] { return focused(window) != before; }, 2s);
            }
            ASSERT_TRUE(focused(window) && focused(window)->objectName() == card.button) << "Tab never reached it";
            ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("space"), true, true));
            ASSERT_TRUE(test::waitUntil([&] {
                d.time.advance(50ms);
                return !window->isVisible();
            }, 10s)) << "Space did not answer it";
        }
    }
}

// The user's click on the notch brings back a finished countdown's card waiting for its answer: a
// window the user opened, it comes with the keyboard, and Escape there answers it (the card's
// Escape with the keyboard), never reaching the field the user came from.
TEST(WindowsComingUpByThemselvesOnX11, ACardTheUserBringsBackWithAClickAtTheNotchComesWithTheKeyboard)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb(true);
    const QString display = qEnvironmentVariable("DISPLAY");
    ComingUpDesk d;
    const ComingUpField field(display);
    ASSERT_TRUE(field.area.has_value()) << "the field never showed";
    ASSERT_TRUE(test::sendXTestClick(display, field.area->center(), 1));
    ASSERT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == kComingUpField; }, 10s));

    CountdownAuroraPopupController popup(
        CountdownAuroraPopupController::Services{{}, {}, nullptr, [&d] { return std::optional<QRectF>(d.screen()); }});
    QStringList heard;
    const auto bringBack = [&] {
        popup.showDueAlert(QStringLiteral("Tea"), false, DueAlertOpening::byTheUser, {}, [&] { heard << QStringLiteral("done"); },
                           [&](AlertCardDeparture way) { heard << toString(way); });
    };
    // The notch: a window of ours that never takes the keyboard, which a click opens the card from.
    QWindow notch;
    notch.setTitle(QStringLiteral("Ploxen status"));
    notch.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    makeFloatingPanel(notch, false);
    comesUpWithoutTheKeyboard(notch);
    notch.setGeometry(kComingUpNotch.toRect());
    OpensThePanelOnClick opens(bringBack);
    notch.installEventFilter(&opens);
    notch.show();
    ASSERT_TRUE(test::waitUntil([&] { return test::findScreenWindow(display, notch.title()).has_value(); }, 20s)) << "no notch";
    ASSERT_TRUE(test::windowManagerCaughtUp(display));
    ASSERT_EQ(test::activeWindowTitle(display), kComingUpField);

    ASSERT_TRUE(test::sendXTestClick(display, kComingUpNotch.center().toPoint(), 1));
    ASSERT_TRUE(cameUp(d, display, QStringLiteral("Countdown Finished"))) << "the click brought no card";
    EXPECT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == QStringLiteral("Countdown Finished"); }, 10s))
        << "the keyboard stayed on " << test::activeWindowTitle(display).toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return popup.window()->window()->isActive(); }, 10s));
    ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Escape"), true, true));
    EXPECT_TRUE(test::waitUntil([&] {
        d.time.advance(50ms);
        return heard.contains(QStringLiteral("escape"));
    }, 10s)) << "Escape there was no answer: " << heard.join(',').toStdString();
    popup.hide();
}

}  // namespace
}  // namespace ploxen
