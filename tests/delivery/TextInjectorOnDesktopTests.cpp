// The text injector on a real desktop: a headless X server with a window manager, a private
// session bus with its accessibility bus, and real applications as targets: a GTK text field
// (zenity --entry), a Qt line edit, and xterm. The paste goes through XTest and the real X11
// clipboard, and is read back over AT-SPI; other clipboard clients (xclip, a clipboard manager)
// copy while it runs.
//
// The clipboard is the X server's only for a process whose Qt runs on that server, so each test
// starts the servers and goes on in a child process of this same binary on xcb.
#include "delivery/LastInsertionTracker.h"
#include "delivery/SystemTextInjectionAdapters.h"
#include "delivery/TextInjector.h"
#include "input/capture/AXTextInputDetector.h"
#include "input/capture/SelectionCapture.h"
#include "platform/AtspiAccessibility.h"
#include "platform/Clipboard.h"
#include "platform/Scheduler.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeySynthesizer.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The child is recognised by the presence of this variable alone, not by its value. runOnDesktop
// sets it in the environment it hands to the child; without it the child would take itself for the
// parent and start another desktop.
const char* const kDesktopChildMarker = "PLOXEN_DELIVERY_DESKTOP_CHILD";
constexpr Duration kDesktopReadBackWindow = std::chrono::seconds(2);

// Asked twice for each test: by SetUp, which builds nothing in the parent, and by the test body,
// which in the parent hands over to runOnDesktop before it touches a fixture member.
bool isDesktopChild() { return qEnvironmentVariableIsSet(kDesktopChildMarker); }

// The current test again, in a child of this binary whose Qt runs on a headless X server with a
// window manager, and whose session bus carries an accessibility bus.
void runOnDesktop()
{
    // Looked up in the parent before any server starts, so an absent program is reported by its
    // name and not as a window that never appears.
    for (const char* program : {"zenity", "xterm", "xclip"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << program << " is not installed (scripts/bootstrap installs it)";
    }
    // The servers are locals of the parent, declared in order of dependence: the window manager
    // needs the X display. They are destroyed in reverse order when this function returns, so they
    // have to stay in this scope while the child runs.
    test::XvfbServer xvfb;
    if (!xvfb.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "Xvfb: " << qPrintable(xvfb.whyUnavailable());
    test::OpenboxWindowManager windowManager(xvfb.display());
    if (!windowManager.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "window manager: " << qPrintable(windowManager.whyUnavailable());
    test::PrivateSessionBus bus;
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "session bus: " << qPrintable(bus.whyUnavailable());
    {
        // A trial connection under its own name, so the parent's default session bus is left
        // alone. The accessibility object made below is a temporary and is gone before the name is
        // disconnected; the braces end the connection handle before the child starts.
        QDBusConnection session = QDBusConnection::connectToBus(bus.address(), QStringLiteral("delivery-desktop-probe"));
        QString error;
        const bool accessible = session.isConnected() && AtspiAccessibility::create(session, &error) != nullptr;
        QDBusConnection::disconnectFromBus(QStringLiteral("delivery-desktop-probe"));
        if (!accessible)
            PLOXEN_MISSING_REAL_COMPONENT() << "the accessibility bus could not be started: " << qPrintable(error);
    }

    // The child starts from the parent's whole environment and only the entries below differ.
    // Applications started by the tests inherit from the child in turn, which is how they reach
    // the same X server and bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kDesktopChildMarker), QStringLiteral("1"));
    environment.insert(QStringLiteral("DISPLAY"), xvfb.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // If this were inherited, GTK applications would keep off the accessibility bus, and the
    // zenity tests would wait in vain for a focused element.
    environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    // The limit covers the child's entire run, so it has to leave room for the waits inside a
    // test, of which a single application start may take up to 30 seconds.
    test::runCurrentTestInChild(environment, 120s);
}

// --- The tests, each in its child (runOnDesktop) --------------------------------------------------

// One application started for a test, ended by its own process id.
struct DesktopApp {
    // Null until the application is started; TearDown relies on that to skip the ones a test did
    // not use.
    std::unique_ptr<QProcess> process;
    // Filled by start() from the workspace's own entry for the front window, so it is the same
    // description that the injector's adapters see. It stays at its default for a process launched
    // without start(), as the clipboard manager is.
    RunningApplicationInfo info;
};

// Real platform components at the bottom, the System adapters over them, and the injector on top,
// all borrowing raw pointers or references to members of this fixture. In the parent process the
// owning pointers stay null.
class TextInjectorOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test itself goes on in a child on the desktop (runOnDesktop).
        if (!isDesktopChild())
            return;
        // On another Qt platform the clipboard members would not be the X server's, and xclip
        // would see nothing of what the injector writes. A fatal failure here or below keeps the
        // test body from running, so the bodies use the members without checking them; TearDown
        // still runs.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QString error;
        ax = AtspiAccessibility::create(QDBusConnection::sessionBus(), &error);
        ASSERT_TRUE(ax) << qPrintable(error);
        // Switched on before any target application is launched, so a toolkit that reads the flag
        // at startup already finds it set.
        ASSERT_TRUE(enableAccessibility());
        X11Workspace::Options workspaceOptions;
        workspaceOptions.sleepBus = QDBusConnection::sessionBus();
        workspace = X11Workspace::create(workspaceOptions, &error);
        ASSERT_TRUE(workspace) << qPrintable(error);
        keys = XTestKeySynthesizer::create({}, &error);
        ASSERT_TRUE(keys) << qPrintable(error);

        SelectionCaptureServices services;
        services.accessibility = ax.get();
        services.workspace = workspace.get();
        services.clipboard = &clipboard;
        services.keySynthesizer = keys.get();
        // Returns at once, so a capture in these tests spends no time waiting for a copy to
        // arrive.
        services.waitForCopy = [](Duration) {};
        // Looked up again at each call, because the tests start their applications after SetUp and
        // a list taken here would not contain them.
        services.runningApplication = [this](qint64 process) { return runningApplication(process); };
        capture = std::make_unique<SelectionCapture>(std::move(services));

        SystemTextInjectionWorkspace::Services ws;
        ws.workspace = workspace.get();
        ws.runningApplication = [this](qint64 process) { return runningApplication(process); };
        // Evaluated when the injector's workspace asks, so it follows the window changes that the
        // tests make in the middle of a delivery.
        ws.preferredExternalApp = [this] { return workspace->frontmostApplication(); };
        // This process opens no window, so it never counts as the application in front.
        ws.isApplicationActive = [] { return false; };
        workspaceAdapter = std::make_unique<SystemTextInjectionWorkspace>(std::move(ws));
        accessibilityAdapter = std::make_unique<SystemTextInjectionAccessibilityChecker>(*ax);
        selectionAdapter = std::make_unique<SystemTextInjectionSelectionProvider>(*capture, *ax);
        keyboardAdapter = std::make_unique<SystemTextInjectionKeyboardEventSender>(keys.get());
        SystemTextInjectionDeliveryObserver::Services observing;
        // The tests read this same tracker afterwards, for the last inserted text, its application
        // and the number of characters to delete.
        observing.tracker = &tracker;
        observing.scheduler = &Scheduler::main();
        observer = std::make_unique<SystemTextInjectionDeliveryObserver>(std::move(observing));
        // The read-back window is a product budget, measured by the round-trip benchmark; here it
        // is wide, so that a loaded machine's slow clipboard hand-over does not read as a fault.
        makeInjector(TextInjector::Timing{.pasteVerificationWindow = kDesktopReadBackWindow});
    }

    // Also runs in the parent, where each pointer is null and nothing is done.
    void TearDown() override
    {
        // The injector goes first, while its adapters and the target applications still exist, so
        // that no pending step of it runs against an application being shut down.
        injector.reset();
        for (DesktopApp* app : {&zenity, &lineEdit, &terminal, &manager}) {
            if (app->process && app->process->state() != QProcess::NotRunning) {
                // Closing the input first gives a program that reads standard input its end of
                // file; then comes a polite termination, and after three seconds a kill.
                app->process->closeWriteChannel();
                app->process->terminate();
                if (!app->process->waitForFinished(3000))
                    app->process->kill();
                // Collects a process that had to be killed. For one that has already finished it
                // returns immediately.
                app->process->waitForFinished(3000);
            }
        }
    }

    // Called by SetUp, and again by tests that need other timings. The assignment destroys the
    // previous injector, so call it before a delivery starts, not during one. The adapters are
    // reused and keep their state.
    void makeInjector(TextInjector::Timing timing)
    {
        TextInjector::Adapters a;
        a.accessibility = accessibilityAdapter.get();
        a.workspace = workspaceAdapter.get();
        a.pasteboard = &clipboardAdapter;
        a.primarySelection = &primaryAdapter;
        a.keyboard = keyboardAdapter.get();
        a.selection = selectionAdapter.get();
        a.scheduler = &Scheduler::main();
        a.observer = observer.get();
        injector = std::make_unique<TextInjector>(a, timing);
    }

    // Sets the IsEnabled property of the accessibility bus launcher with a blocking call. An error
    // message or a timeout is not a ReplyMessage and yields false.
    bool enableAccessibility()
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Set"));
        message.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                              QVariant::fromValue(QDBusVariant(true))});
        return QDBusConnection::sessionBus().call(message).type() == QDBusMessage::ReplyMessage;
    }

    // Searches a fresh list from the workspace; a process without an entry there gives nullopt.
    std::optional<RunningApplicationInfo> runningApplication(qint64 process) const
    {
        for (const RunningApplicationInfo& app : workspace->runningApplications()) {
            if (app.processIdentifier == process)
                return app;
        }
        return std::nullopt;
    }

    // Starts a program and waits until its window is in front with an element focused on the
    // accessibility bus (`needsFocusedElement`) or at least listed on the desktop.
    void start(DesktopApp& app, const QString& program, const QStringList& arguments, bool needsFocusedElement = true)
    {
        app.process = std::make_unique<QProcess>();
        app.process->setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These three ask Qt and GTK to expose their widgets over AT-SPI whatever they would
        // decide by themselves.
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        environment.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("atspi"));
        app.process->setProcessEnvironment(environment);
        app.process->start(program, arguments);
        ASSERT_TRUE(app.process->waitForStarted(10000)) << qPrintable(program);
        const qint64 pid = app.process->processId();
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // The front window must belong to the very process launched here. A program that
                // hands its window to another process, such as a wrapper script that does not
                // exec, would never satisfy this.
                const auto front = workspace->frontmostApplication();
                if (!front || front->processIdentifier != pid)
                    return false;
                // Stored before the focus check and renewed at each poll, so the info is that of
                // the last poll in which the window was in front.
                app.info = *front;
                return !needsFocusedElement || ax->focusedElement(pid).has_value();
            },
            30s))
            << qPrintable(program) << " never came up in front" << (needsFocusedElement ? " with a focused element" : "");
    }

    // The text is joined to its option as one argument, so an empty string still makes a valid
    // option and opens an empty field.
    void startZenity(const QString& text = QString())
    {
        start(zenity, QStringLiteral("zenity"),
              {QStringLiteral("--entry"), QStringLiteral("--title=Zenity entry"), QStringLiteral("--text=Message"),
               QStringLiteral("--entry-text=") + text});
    }
    void startLineEdit(const QString& text = QString())
    {
        start(lineEdit, test::atspiLineEditHelperPath(), {text});
        // The window can be up before or after the helper prints this word; QProcess buffers the
        // output, so an early one is not lost. Reading it here also takes it out of the way of the
        // later dumps.
        ASSERT_TRUE(test::waitUntil([&] { return lineEdit.process->readAllStandardOutput().contains("ready"); }, 10s));
    }

    // The text of the editable field of `app`, focused or not, read over the accessibility bus.
    QString fieldText(const DesktopApp& app)
    {
        // Goes through the accessible roots and takes the first one of this process that has an
        // editable field. The two bracketed results differ from an empty string, so a test that
        // expects QString() cannot pass because the field was unreadable or not found.
        for (const AccessibleElement& root : ax->applications()) {
            if (ax->processIdentifier(root) != app.info.processIdentifier)
                continue;
            if (const auto field = AXTextInputDetector::bestEditableDescendant(*ax, root))
                return AXTextInputDetector::valueText(*ax, *field).value_or(QStringLiteral("<unreadable>"));
        }
        return QStringLiteral("<no field>");
    }
    // The Qt line edit's own view of its two fields.
    QString lineEditDump()
    {
        // Drops anything printed earlier, so that the line read below answers this request.
        lineEdit.process->readAllStandardOutput();
        lineEdit.process->write("dump\n");
        QByteArray out;
        // The answer may come in pieces, so they are added up until the line end. After five
        // seconds whatever has arrived is returned, and the comparison in the test then fails with
        // that text.
        test::waitUntil([&] { return (out += lineEdit.process->readAllStandardOutput()).contains('\n'); }, 5s);
        return QString::fromUtf8(out).trimmed();
    }

    // A selection as another client reads it, and another client's copy.
    static QString readSelection(const QString& selection)
    {
        // A new process for each read, so the answer comes through the X server as any other
        // application would get it, not from Qt's own copy inside this process.
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), selection});
        // The owner is this process: keep answering its requests while xclip waits.
        test::waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 5s);
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }
    static void copyElsewhere(const QString& text, const QString& selection = QStringLiteral("clipboard"))
    {
        // xclip serves the selection from a background process of its own until someone else
        // takes it over.
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), selection});
        xclip.write(text.toUtf8());
        // xclip reads its input to the end before it offers the selection, so without this it
        // would wait forever.
        xclip.closeWriteChannel();
        test::waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 5s);
        // The first xclip process ending does not prove that the selection has changed hands.
        // Reading it back until the text matches makes sure that a test goes on with the copy in
        // place.
        test::waitUntil([&] { return readSelection(selection) == text; }, 5s);
    }

    // Strict delivery: the text is meant for the exact element captured earlier. The wait runs the
    // event loop, which the injector's scheduler needs to make progress. If no outcome comes
    // within ten seconds the result is empty, and an empty optional is unequal to any expected
    // outcome.
    std::optional<TextInjectionOutcome> deliver(const QString& text, const ExactTextReplacementTarget& target)
    {
        std::optional<TextInjectionOutcome> outcome;
        injector->deliver(text, target, [&](const TextInjectionOutcome& o) { outcome = o; });
        test::waitUntil([&] { return outcome.has_value(); }, 10s);
        return outcome;
    }
    // The looser form, which names only an application and no element; in these tests a successful
    // paste through it is reported as pastedUnverified.
    std::optional<TextInjectionOutcome> inject(const QString& text, const RunningApplicationInfo& target)
    {
        std::optional<TextInjectionOutcome> outcome;
        injector->inject(text, target, [&](const TextInjectionOutcome& o) { outcome = o; });
        test::waitUntil([&] { return outcome.has_value(); }, 10s);
        return outcome;
    }
    // An outcome does not mean that the injector has finished its work, so the tests wait for this
    // before they check that the user's clipboard is back.
    void waitUntilIdle() { test::waitUntil([&] { return !injector->isBusy(); }, 10s); }

    // Declaration order matters from here on: members are destroyed from the bottom up, so the
    // injector goes before the observer and adapters it points to, and these before the components
    // they borrow.
    std::unique_ptr<AtspiAccessibility> ax;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<XTestKeySynthesizer> keys;
    QtClipboard clipboard;
    // The X11 primary selection, the one filled by marking text and pasted with the middle button.
    // It is separate from the clipboard, and the injector gets an adapter for each.
    QtClipboard primary{QClipboard::Selection};
    std::unique_ptr<SelectionCapture> capture;
    LastInsertionTracker tracker;
    std::unique_ptr<SystemTextInjectionWorkspace> workspaceAdapter;
    std::unique_ptr<SystemTextInjectionAccessibilityChecker> accessibilityAdapter;
    std::unique_ptr<SystemTextInjectionSelectionProvider> selectionAdapter;
    std::unique_ptr<SystemTextInjectionKeyboardEventSender> keyboardAdapter;
    SystemTextInjectionPasteboard clipboardAdapter{clipboard};
    SystemTextInjectionPasteboard primaryAdapter{primary};
    std::unique_ptr<SystemTextInjectionDeliveryObserver> observer;
    std::unique_ptr<TextInjector> injector;
    DesktopApp zenity;
    DesktopApp lineEdit;
    DesktopApp terminal;
    DesktopApp manager;
};

TEST_F(TextInjectorOnDesktop, AStrictPasteIntoAGtkEntryIsReadBackAndTheClipboardComesBack)
{
    if (!isDesktopChild())
        return runOnDesktop();
    // Copied before the delivery so that there is something of the user's to restore at the end.
    copyElsewhere(QStringLiteral("the user's copy"));
    startZenity();
    const auto target = capture->captureExactEditableTarget(zenity.info);
    ASSERT_TRUE(target) << "no exact target in the GTK entry";
    EXPECT_EQ(deliver(QStringLiteral("Dear Sam, "), *target), (TextInjectionOutcome{TextDeliveryResult::pastedVerified}));
    // The same captured target serves again although the field now holds the first text: a changed
    // value does not make it stale. There is also no wait for idle in between, so if the first
    // dictated text were taken for the user's copy, the clipboard check below would show it.
    EXPECT_EQ(deliver(QStringLiteral("see you at noon."), *target), (TextInjectionOutcome{TextDeliveryResult::pastedVerified}));
    EXPECT_EQ(fieldText(zenity), QStringLiteral("Dear Sam, see you at noon."));
    waitUntilIdle();
    EXPECT_EQ(readSelection(QStringLiteral("clipboard")), QStringLiteral("the user's copy"));
    // Only the latest insertion is kept, not the joined text of both deliveries.
    EXPECT_EQ(tracker.lastText(), QStringLiteral("see you at noon."));
}

TEST_F(TextInjectorOnDesktop, AStrictPasteIntoAQtLineEditIsReadBack)
{
    if (!isDesktopChild())
        return runOnDesktop();
    copyElsewhere(QStringLiteral("kept"));
    startLineEdit(QStringLiteral("Hi "));
    const auto target = capture->captureExactEditableTarget(lineEdit.info);
    ASSERT_TRUE(target);
    // The emoji is one character but two UTF-16 units in a QString, so a read-back that mixed up
    // the two counts would not find the text it expects.
    EXPECT_EQ(deliver(QStringLiteral("there 😀"), *target), (TextInjectionOutcome{TextDeliveryResult::pastedVerified}));
    // The dump also shows the second field, which proves that the paste went into the first one
    // only.
    EXPECT_EQ(lineEditDump(), QStringLiteral("text=Hi there 😀|password=hunter2"));
    waitUntilIdle();
    EXPECT_EQ(readSelection(QStringLiteral("clipboard")), QStringLiteral("kept"));
}

TEST_F(TextInjectorOnDesktop, ACopyMadeWhileTheDeliveryRunsIsKeptAndNothingIsPasted)
{
    if (!isDesktopChild())
        return runOnDesktop();
    // A long pause between the clipboard write and the keystroke leaves room for the copy.
    makeInjector(TextInjector::Timing{180ms, 1500ms, 2500ms, kDesktopReadBackWindow});
    copyElsewhere(QStringLiteral("older copy"));
    startZenity();
    const auto target = capture->captureExactEditableTarget(zenity.info);
    ASSERT_TRUE(target);
    std::optional<TextInjectionOutcome> outcome;
    injector->deliver(QStringLiteral("dictated"), *target, [&](const TextInjectionOutcome& o) { outcome = o; });
    // A condition that never holds makes this a plain pause of 300 ms, but one that keeps the
    // event loop running, so the injector can write its text to the clipboard in the meantime.
    test::waitUntil([] { return false; }, 300ms);
    // Has to fall after the injector's write and before its keystroke. Any earlier, and it would
    // merely be the copy that the injector finds at the start.
    copyElsewhere(QStringLiteral("fresh copy"));
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 10s));
    // The whole outcome is compared, so the second member has to be true as well as the result
    // being blocked.
    EXPECT_EQ(*outcome, (TextInjectionOutcome{TextDeliveryResult::blocked, true}));
    waitUntilIdle();
    EXPECT_EQ(fieldText(zenity), QString());
    // Putting back "older copy" would be wrong here: the newer copy belongs to the user and takes
    // precedence over the one saved at the start.
    EXPECT_EQ(readSelection(QStringLiteral("clipboard")), QStringLiteral("fresh copy"));
}

TEST_F(TextInjectorOnDesktop, ATargetThatLostTheFocusGetsNothingAndNeitherDoesTheNewWindow)
{
    if (!isDesktopChild())
        return runOnDesktop();
    makeInjector(TextInjector::Timing{180ms, 1500ms, 2500ms, kDesktopReadBackWindow});
    copyElsewhere(QStringLiteral("user's"));
    startZenity();
    startLineEdit(QStringLiteral("other "));
    const RunningApplicationInfo gtk = zenity.info;
    // The first round goes through deliver() with an exact target, the second through inject()
    // with only the application; both have to stop when the window in front changes.
    for (const bool strict : {true, false}) {
        // The line edit is in front at this point in both rounds: first because it was started
        // last, then because the previous round switched to it. The target is therefore captured
        // anew once zenity is back in front.
        ASSERT_TRUE(workspace->activate(gtk.processIdentifier));
        ASSERT_TRUE(test::waitUntil([&] { return workspace->frontmostApplication() == gtk; }, 10s));
        const auto target = capture->captureExactEditableTarget(gtk);
        ASSERT_TRUE(target);
        std::optional<TextInjectionOutcome> outcome;
        const auto record = [&](const TextInjectionOutcome& o) { outcome = o; };
        if (strict)
            injector->deliver(QStringLiteral("for zenity"), *target, record);
        else
            injector->inject(QStringLiteral("for zenity"), gtk, record);
        // The user switches windows between the clipboard write and the keystroke.
        test::waitUntil([] { return false; }, 300ms);
        ASSERT_TRUE(workspace->activate(lineEdit.info.processIdentifier));
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 10s));
        EXPECT_EQ(outcome->result, TextDeliveryResult::blocked) << strict;
        waitUntilIdle();
        // The initial "other " must be unchanged, so the text did not follow the focus into the
        // new window either.
        EXPECT_EQ(lineEditDump(), QStringLiteral("text=other |password=hunter2")) << strict;
        EXPECT_EQ(fieldText(zenity), QString()) << strict;
        // Checked in each round, which also confirms the starting state of the clipboard for the
        // next one.
        EXPECT_EQ(readSelection(QStringLiteral("clipboard")), QStringLiteral("user's")) << strict;
    }
}

TEST_F(TextInjectorOnDesktop, APasswordFieldNeverReceivesDictation)
{
    if (!isDesktopChild())
        return runOnDesktop();
    // A GTK form with a name and a password field; the name field has the focus first. (A Qt
    // password field says what it is only by its role number, which AtspiAccessibilityTests
    // reads.)
    start(zenity, QStringLiteral("zenity"),
          {QStringLiteral("--forms"), QStringLiteral("--title=Sign in"), QStringLiteral("--add-entry=Name"),
           QStringLiteral("--add-password=Password")});
    // Taken while the name field has the focus. After the Tab below, deliver() holds a target that
    // is no longer focused, while inject() meets the password field itself; the two calls test
    // different refusals.
    const auto target = capture->captureExactEditableTarget(zenity.info);
    ASSERT_TRUE(target);
    ASSERT_TRUE(keys->sendKey(0x30, 0));  // Tab: the focus moves to the password field
    std::optional<AccessibleElement> password;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Kept outside the lambda because the element is needed again at the end, when its
            // length is read.
            password = ax->focusedElement(zenity.info.processIdentifier);
            return password && AXTextInputDetector::isSecureTextElement(*ax, *password);
        },
        10s));
    EXPECT_EQ(deliver(QStringLiteral("secret"), *target)->result, TextDeliveryResult::blocked);
    EXPECT_EQ(inject(QStringLiteral("secret"), zenity.info)->result, TextDeliveryResult::blocked);
    waitUntilIdle();
    // Gives a keystroke that was sent after all time to take effect before the fields are found
    // empty.
    test::waitUntil([] { return false; }, 300ms);
    // Only its length is asked: still nothing in it, and nothing in the name field either.
    EXPECT_EQ(ax->characterCount(*password), 0);
    EXPECT_EQ(fieldText(zenity), QString());
}

TEST_F(TextInjectorOnDesktop, XtermGetsThePrimarySelectionPastedAndTheClipboardIsLeftAlone)
{
    if (!isDesktopChild())
        return runOnDesktop();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString output = folder.filePath(QStringLiteral("typed"));
    // The two selections get different texts, so a paste from the wrong one, or one restored with
    // the other's content, can be told apart below.
    copyElsewhere(QStringLiteral("clipboard stays"));
    copyElsewhere(QStringLiteral("selection comes back"), QStringLiteral("primary"));
    // The terminal need not show a focused element. Its shell turns off line buffering, because
    // the pasted "echo ok" has no line end and cat would otherwise not receive it; exec then
    // leaves cat in the shell's place, writing the bytes to the file.
    start(terminal, QStringLiteral("xterm"),
          {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
           QStringLiteral("stty -icanon -echo; exec cat > '%1'").arg(output)},
          false);
    EXPECT_EQ(terminal.info.bundleIdentifier, QStringLiteral("XTerm"));
    EXPECT_EQ(inject(QStringLiteral("echo ok"), terminal.info)->result, TextDeliveryResult::pastedUnverified);
    waitUntilIdle();
    QByteArray typed;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            // Opened again at each poll, as the file may not exist yet or hold only a part. The
            // content must match exactly, so an added line end would fail too, and the last
            // content read is kept for the message.
            QFile file(output);
            return file.open(QIODevice::ReadOnly) && (typed = file.readAll()) == "echo ok";
        },
        5s))
        << typed.constData();
    EXPECT_EQ(readSelection(QStringLiteral("clipboard")), QStringLiteral("clipboard stays"));
    EXPECT_EQ(readSelection(QStringLiteral("primary")), QStringLiteral("selection comes back"));
}

TEST_F(TextInjectorOnDesktop, AClipboardManagerTakingEveryWriteOverDoesNotBlockThePaste)
{
    if (!isDesktopChild())
        return runOnDesktop();
    // Launched directly and not with start(), which waits for a window in front. The member still
    // lets TearDown end it.
    manager.process = std::make_unique<QProcess>();
    manager.process->start(test::atspiLineEditHelperPath(), {QStringLiteral("--clipboard-manager")});
    // The manager has to be running before the first copy, so that it takes part in the user's
    // copy as well as in the injector's writes.
    ASSERT_TRUE(test::waitUntil([&] { return manager.process->readAllStandardOutput().contains("ready"); }, 10s));
    copyElsewhere(QStringLiteral("the user's copy"));
    startZenity();
    const auto target = capture->captureExactEditableTarget(zenity.info);
    ASSERT_TRUE(target);
    EXPECT_EQ(deliver(QStringLiteral("managed paste"), *target)->result, TextDeliveryResult::pastedVerified);
    EXPECT_EQ(fieldText(zenity), QStringLiteral("managed paste"));
    waitUntilIdle();
    // Polled, unlike in the other tests: the manager takes the selection over after the injector
    // has restored it, and a single read could fall into that change.
    EXPECT_TRUE(test::waitUntil([&] { return readSelection(QStringLiteral("clipboard")) == QStringLiteral("the user's copy"); }, 5s));
}

TEST_F(TextInjectorOnDesktop, UndoAndBackspacesReachOnlyTheApplicationThatGotThePaste)
{
    if (!isDesktopChild())
        return runOnDesktop();
    startZenity();
    startLineEdit(QStringLiteral("typed by hand "));
    EXPECT_EQ(inject(QStringLiteral("pasted"), lineEdit.info)->result, TextDeliveryResult::pastedUnverified);
    waitUntilIdle();
    // The starting point for the deletions; going on from any other text would make the later
    // comparisons meaningless.
    ASSERT_EQ(lineEditDump(), QStringLiteral("text=typed by hand pasted|password=hunter2"));

    // The user moves to the GTK window; a repeated "delete that" erases the paste once, there.
    ASSERT_TRUE(workspace->activate(zenity.process->processId()));
    ASSERT_TRUE(test::waitUntil([&] { return workspace->frontmostApplication()->processIdentifier == zenity.process->processId(); }, 10s));
    // The first round deletes the six characters of "pasted". The second must find a count of zero
    // and stop; if it did not, it would eat into "typed by hand ".
    for (int repeat = 0; repeat < 2; ++repeat) {
        const int count = tracker.deletionCountForLastInsertion();
        if (count == 0)
            break;
        std::optional<TextInputCommandResult> result;
        // The application comes from the tracker, not from the workspace, since zenity is in front
        // by now.
        injector->deleteLastCharacters(count, tracker.lastApplication(), [&](TextInputCommandResult r) { result = r; });
        ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 10s));
        EXPECT_EQ(*result, TextInputCommandResult::sent);
        // The test reports the deletion to the tracker itself; this is what brings the count to
        // zero for the next round.
        tracker.noteErased(count);
    }
    // The result "sent" speaks of the keystrokes only, so the line edit gets a moment to act on
    // them before it is asked for its text.
    test::waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(lineEditDump(), QStringLiteral("text=typed by hand |password=hunter2"));
    EXPECT_EQ(fieldText(zenity), QString());

    // Undo of the paste goes to the line edit too, not to the window in front.
    EXPECT_EQ(inject(QStringLiteral("again"), lineEdit.info)->result, TextDeliveryResult::pastedUnverified);
    waitUntilIdle();
    ASSERT_TRUE(workspace->activate(zenity.process->processId()));
    ASSERT_TRUE(test::waitUntil([&] { return workspace->frontmostApplication()->processIdentifier == zenity.process->processId(); }, 10s));
    std::optional<TextInputCommandResult> undone;
    injector->undoLastInjection([&](TextInputCommandResult r) { undone = r; });
    ASSERT_TRUE(test::waitUntil([&] { return undone.has_value(); }, 10s));
    EXPECT_EQ(*undone, TextInputCommandResult::sent);
    test::waitUntil([] { return false; }, 300ms);
    // Undo takes back "again" and nothing before it: the earlier deletion is not undone, so
    // "pasted" does not return.
    EXPECT_EQ(lineEditDump(), QStringLiteral("text=typed by hand |password=hunter2"));
    EXPECT_EQ(fieldText(zenity), QString());
}

}  // namespace
