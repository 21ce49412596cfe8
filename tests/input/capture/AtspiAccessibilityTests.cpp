#include "input/capture/AXTextInputDetector.h"
#include "input/capture/SelectionCapture.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/Clipboard.h"
#include "platform/RecordingKeySynthesizer.h"
#include "platform/AtspiAccessibility.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/ProcessSignals.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(AtspiTextOffsets, ConvertsBetweenCodePointsAndUtf16)
{
    // "a😀b👍🏽c": 😀 is one surrogate pair, 👍🏽 two pairs (one grapheme, two code points).
    const QString text = QStringLiteral("a😀b👍🏽c");
    ASSERT_EQ(text.size(), 9);
    struct Case {
        int utf16;
        int codePoints;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {6, 4}, {8, 5}, {9, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(AtspiTextOffsets::toCodePoints(text, c.utf16), c.codePoints) << c.utf16;
        EXPECT_EQ(AtspiTextOffsets::toUtf16(text, c.codePoints), c.utf16) << c.codePoints;
    }
    EXPECT_EQ(AtspiTextOffsets::toCodePoints(text, 2), 1);  // inside 😀: its start
    EXPECT_EQ(AtspiTextOffsets::toCodePoints(text, 50), 6);
    EXPECT_EQ(AtspiTextOffsets::toUtf16(text, 50), 9);
    EXPECT_EQ(AtspiTextOffsets::toCodePoints(QString(), 3), 0);
}

// A real Qt line edit on a headless X server, read over a real accessibility bus.
class AtspiDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb.available())
            PLOXEN_MISSING_REAL_COMPONENT() << "Xvfb: " << qPrintable(xvfb.whyUnavailable());
        if (!bus.available())
            PLOXEN_MISSING_REAL_COMPONENT() << "session bus: " << qPrintable(bus.whyUnavailable());
        session = QDBusConnection::connectToBus(bus.address(), QStringLiteral("atspi-test-session"));
        ASSERT_TRUE(session.isConnected());
        QString error;
        ax = AtspiAccessibility::create(session, &error, clock);
        if (!ax)
            PLOXEN_MISSING_REAL_COMPONENT() << "accessibility bus could not be started: " << qPrintable(error);
    }

    void TearDown() override
    {
        test::stopAtspiLineEditHelper(helper);
        ax.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("atspi-test-session"));
    }

    // Starts the helper window; false when it did not come up.
    bool startHelper(const QStringList& arguments)
    {
        return test::startAtspiLineEditHelper(helper, xvfb, bus, arguments);
    }

    // Switches the session's accessibility on or off, as the desktop settings do.
    bool setEnabled(bool enabled)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Set"));
        message.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                              QVariant::fromValue(QDBusVariant(enabled))});
        return session.call(message).type() == QDBusMessage::ReplyMessage;
    }

    VirtualClock clock;
    test::XvfbServer xvfb;
    test::PrivateSessionBus bus;
    QDBusConnection session{QString()};
    std::unique_ptr<AtspiAccessibility> ax;
    QProcess helper;
};

TEST_F(AtspiDesktopTest, ReadsTextCaretAndSelectionOfALineEdit)
{
    // Selects UTF-16 3..5 in the helper: the emoji.
    ASSERT_TRUE(startHelper({QStringLiteral("Hi 😀 there"), QStringLiteral("3"), QStringLiteral("5")}))
        << helper.readAllStandardError().constData();
    const qint64 pid = helper.processId();

    std::optional<AccessibleElement> field;
    ASSERT_TRUE(test::waitUntil([&] { return (field = ax->focusedElement(pid)).has_value(); }, std::chrono::seconds(15)))
        << "the line edit never showed up focused on the accessibility bus";
    EXPECT_EQ(ax->focusedElement(std::nullopt), field);
    EXPECT_EQ(ax->processIdentifier(*field), pid);
    EXPECT_EQ(ax->role(*field), QStringLiteral("text"));
    EXPECT_TRUE(ax->states(*field)->has(AccessibleState::focused));
    EXPECT_TRUE(ax->hasText(*field));
    EXPECT_TRUE(ax->hasEditableText(*field));
    EXPECT_EQ(ax->name(*field), QStringLiteral("Message"));
    const auto window = ax->focusedWindow(pid);
    ASSERT_TRUE(window);
    EXPECT_EQ(ax->name(*window), QStringLiteral("Accessibility helper"));

    EXPECT_EQ(ax->characterCount(*field), 11);
    EXPECT_EQ(ax->text(*field, {0, 11}), QStringLiteral("Hi 😀 there"));
    EXPECT_EQ(ax->text(*field, {6, 5}), QStringLiteral("there"));
    EXPECT_EQ(ax->selection(*field), (AccessibleTextRange{3, 2}));
    EXPECT_EQ(ax->text(*field, *ax->selection(*field)), QStringLiteral("😀"));

    EXPECT_TRUE(ax->setSelection(*field, {6, 5}));
    EXPECT_EQ(ax->selection(*field), (AccessibleTextRange{6, 5}));
    EXPECT_TRUE(ax->setSelection(*field, {11, 0}));
    EXPECT_EQ(ax->selection(*field), (AccessibleTextRange{11, 0}));
    EXPECT_TRUE(ax->setSelection(*field, {5, 0}));
    EXPECT_EQ(ax->selection(*field), (AccessibleTextRange{5, 0}));

    EXPECT_TRUE(ax->replaceText(*field, {6, 5}, QStringLiteral("wörld 👋")));
    EXPECT_EQ(ax->text(*field, {0, 100}), QStringLiteral("Hi 😀 wörld 👋"));

    EXPECT_TRUE(ax->setSelection(*field, {3, 2}));
    EXPECT_EQ(ax->text(*field, *ax->selection(*field)), QStringLiteral("😀"));

    // The password field: Qt names it a text and gives it no text, but its role says password
    // field; nothing we read holds it.
    std::optional<AccessibleElement> password;
    for (const AccessibleElement& child : ax->children(*ax->parent(*field)).value_or(QList<AccessibleElement>{})) {
        if (ax->name(child) == QStringLiteral("Password"))
            password = child;
    }
    ASSERT_TRUE(password);
    EXPECT_EQ(ax->role(*password), passwordTextRole());
    EXPECT_TRUE(AXTextInputDetector::isSecureTextElement(*ax, *password));
    EXPECT_NE(AXTextInputDetector::valueText(*ax, *password).value_or(QString()), QStringLiteral("hunter2"));
}

TEST_F(AtspiDesktopTest, CaptureAndExactReplacementOverTheRealLayer)
{
    ASSERT_TRUE(startHelper({QStringLiteral("Hi 😀 thre"), QStringLiteral("6"), QStringLiteral("10")}))
        << helper.readAllStandardError().constData();
    const RunningApplicationInfo helperApp{QStringLiteral("ploxen-atspi-helper"), QStringLiteral("Helper"), helper.processId()};
    ASSERT_TRUE(test::waitUntil([&] { return ax->focusedElement(helperApp.processIdentifier).has_value(); },
                                std::chrono::seconds(15)));
    ASSERT_TRUE(setEnabled(true));
    // The helper window is frontmost.
    InMemoryWorkspace workspace;
    workspace.setRunningApplications({helperApp});
    workspace.setFrontmost(helperApp);
    InMemoryClipboard clipboard;
    RecordingKeySynthesizer keys;
    keys.setFailing(true);
    SelectionCapture capture(SelectionCaptureServices{
        ax.get(), &workspace, &clipboard, &keys, [](Duration) {},
        [&](qint64 pid) { return pid == helperApp.processIdentifier ? std::optional(helperApp) : std::nullopt; }, {}});

    const auto selection = capture.captureSelectionSnapshot(std::nullopt, false);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->text, QStringLiteral("thre"));
    EXPECT_EQ(selection->applicationName, QStringLiteral("Helper"));

    const auto context = capture.captureCursorContextSnapshot(std::nullopt, false, false);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->beforeCursor, QStringLiteral("Hi 😀 "));
    EXPECT_EQ(context->selectedText, QStringLiteral("thre"));
    EXPECT_EQ(context->windowTitle, QStringLiteral("Accessibility helper"));

    const auto target = capture.captureExactEditableTarget(helperApp);
    ASSERT_TRUE(target);
    const auto field = ax->focusedElement(helperApp.processIdentifier);
    ASSERT_TRUE(ax->setSelection(*field, {10, 0}));
    EXPECT_TRUE(capture.captureExactTrailingTextSnapshot(*target, 7)->matches(*target, QStringLiteral("😀 thre")));
    EXPECT_EQ(capture.replaceExactTrailingText(*target, QStringLiteral("thre"), QStringLiteral("there 👋")),
              ExactTextReplacementResult::success);
    EXPECT_EQ(ax->text(*field, {0, 100}), QStringLiteral("Hi 😀 there 👋"));
    EXPECT_EQ(ax->selection(*field), (AccessibleTextRange{14, 0}));
}

TEST_F(AtspiDesktopTest, ReportsFocusChanges)
{
    ASSERT_TRUE(startHelper({QStringLiteral("text")})) << helper.readAllStandardError().constData();
    const qint64 pid = helper.processId();
    std::optional<AccessibleElement> field;
    ASSERT_TRUE(test::waitUntil([&] { return (field = ax->focusedElement(pid)).has_value(); }, std::chrono::seconds(15)));

    QList<QPair<qint64, AccessibleElement>> focusChanges;
    const auto token = ax->onFocusChanged([&](qint64 processIdentifier, const AccessibleElement& element) {
        focusChanges.append({processIdentifier, element});
    });
    // The registration reaches the application asynchronously, and the window's own first focus
    // may be reported late: ask again until the move to the password field is reported (each
    // request moves the focus there anew), no oftener than events take to come back.
    const auto passwordLast = [&] {
        return !focusChanges.isEmpty() && ax->name(focusChanges.last().second) == QStringLiteral("Password");
    };
    QElapsedTimer sinceAsked;
    const bool reported = test::waitUntil(
        [&] {
            if (passwordLast())
                return true;
            if (!sinceAsked.isValid() || sinceAsked.elapsed() > 500) {
                helper.write("password\n");
                sinceAsked.start();
            }
            return false;
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(reported) << "no focus event of the password field arrived";
    EXPECT_EQ(focusChanges.last().first, pid);
    EXPECT_EQ(ax->name(focusChanges.last().second), QStringLiteral("Password"));
    EXPECT_EQ(ax->focusedElement(pid), focusChanges.last().second);
    ax->removeObserver(token);
}

TEST_F(AtspiDesktopTest, HungApplicationIsNotAskedAgainForAWhile)
{
    ASSERT_TRUE(startHelper({QStringLiteral("text")})) << helper.readAllStandardError().constData();
    const qint64 pid = helper.processId();
    std::optional<AccessibleElement> field;
    ASSERT_TRUE(test::waitUntil([&] { return (field = ax->focusedElement(pid)).has_value(); }, std::chrono::seconds(15)));

    // Each read that got nothing for want of an answer is counted as such, for whoever must tell
    // it from an element with nothing to say.
    const quint64 unanswered = ax->unansweredReads();
    ASSERT_TRUE(test::signalProcess(pid, SIGSTOP));
    EXPECT_EQ(ax->role(*field), std::nullopt);  // one timeout
    EXPECT_TRUE(ax->isUnresponsive(*field));
    EXPECT_EQ(ax->unansweredReads(), unanswered + 1);
    ASSERT_TRUE(test::signalProcess(pid, SIGCONT));
    EXPECT_EQ(ax->role(*field), std::nullopt);  // not asked, although it answers again
    EXPECT_EQ(ax->unansweredReads(), unanswered + 2);
    clock.advance(AtspiAccessibility::unresponsiveBackoff);
    EXPECT_FALSE(ax->isUnresponsive(*field));
    EXPECT_EQ(ax->role(*field), QStringLiteral("text"));
    EXPECT_EQ(ax->unansweredReads(), unanswered + 2);
}

// A reader standing in for the user's eyes sees a slow application again as soon as it answers:
// the tests' own reader of Ploxen's windows, which saw nothing of a sanitized Ploxen for five
// seconds after one slow answer and gave up on a page that was there.
TEST_F(AtspiDesktopTest, AReaderThatDoesNotBackOffAsksASlowApplicationAgainAtOnce)
{
    ASSERT_TRUE(startHelper({QStringLiteral("text")})) << helper.readAllStandardError().constData();
    const qint64 pid = helper.processId();
    std::optional<AccessibleElement> field;
    ASSERT_TRUE(test::waitUntil([&] { return (field = ax->focusedElement(pid)).has_value(); }, std::chrono::seconds(15)));
    ax->setBacksOffFromSlowApplications(false);

    ASSERT_TRUE(test::signalProcess(pid, SIGSTOP));
    EXPECT_EQ(ax->role(*field), std::nullopt);  // one timeout
    EXPECT_FALSE(ax->isUnresponsive(*field));
    ASSERT_TRUE(test::signalProcess(pid, SIGCONT));
    EXPECT_EQ(ax->role(*field), QStringLiteral("text"));  // at once, on the same clock
}

// A call under a read deadline waits no longer than the deadline leaves, and an application that
// did not answer within so short a wait is not taken for hung; a deadline already past asks
// nothing.
TEST_F(AtspiDesktopTest, ACallUnderADeadlineEndsWithItAndCountsNoHang)
{
    ASSERT_TRUE(startHelper({QStringLiteral("text")})) << helper.readAllStandardError().constData();
    const qint64 pid = helper.processId();
    std::optional<AccessibleElement> field;
    ASSERT_TRUE(test::waitUntil([&] { return (field = ax->focusedElement(pid)).has_value(); }, std::chrono::seconds(15)));

    const quint64 unanswered = ax->unansweredReads();
    ASSERT_TRUE(test::signalProcess(pid, SIGSTOP));
    ax->setReadDeadline(clock.now() + std::chrono::milliseconds(200));
    EXPECT_EQ(ax->role(*field), std::nullopt);
    EXPECT_FALSE(ax->isUnresponsive(*field)) << "cut short by the deadline, not hung";
    clock.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(ax->role(*field), std::nullopt);
    EXPECT_FALSE(ax->isUnresponsive(*field));
    EXPECT_EQ(ax->unansweredReads(), unanswered + 2) << "cut short, and not asked past the deadline: unanswered either way";
    ax->setReadDeadline(std::nullopt);
    EXPECT_EQ(ax->role(*field), std::nullopt);  // the whole timeout
    EXPECT_TRUE(ax->isUnresponsive(*field));
    ASSERT_TRUE(test::signalProcess(pid, SIGCONT));
}

// This process as an application on the accessibility bus, as Qt's bridge makes it for our own
// windows: its tree answers on the main thread, and it counts what it was asked.
class OwnAccessibleApplication final : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        ++asked;
        QDBusMessage reply = message.createReply();
        if (message.member() == QLatin1String("GetChildren")) {
            QDBusArgument none;
            none.beginArray(QMetaType::fromType<QDBusObjectPath>());
            none.endArray();
            reply << QVariant::fromValue(none);
        }
        connection.send(reply);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    int asked = 0;
};

// Our own windows are not looked for over the bus from the thread that answers for them: the
// call would wait for itself until the read deadline is spent, and the field that has the focus
// in the user's application, asked for next, would be missed. Registered before that application,
// ours is skipped, never asked, and the field is found within the deadline.
TEST_F(AtspiDesktopTest, TheFocusedFieldIsFoundBesideOurOwnWindowsWithoutAskingOurselves)
{
    QDBusMessage request = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage address = session.call(request);
    ASSERT_EQ(address.type(), QDBusMessage::ReplyMessage) << address.errorMessage().toStdString();
    QDBusConnection own = QDBusConnection::connectToBus(address.arguments().first().toString(), QStringLiteral("atspi-test-own"));
    ASSERT_TRUE(own.isConnected());
    OwnAccessibleApplication application;
    ASSERT_TRUE(own.registerVirtualObject(QStringLiteral("/org/a11y/atspi/accessible/root"), &application));
    QDBusMessage embed = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
                                                        QStringLiteral("org.a11y.atspi.Socket"), QStringLiteral("Embed"));
    QDBusArgument plug;
    plug.beginStructure();
    plug << own.baseService() << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"));
    plug.endStructure();
    embed << QVariant::fromValue(plug);
    const QDBusPendingCall pending = own.asyncCall(embed);
    ASSERT_TRUE(test::waitUntil([&] { return pending.isFinished(); }, std::chrono::seconds(10)));
    ASSERT_FALSE(pending.isError()) << pending.error().message().toStdString();

    ASSERT_TRUE(startHelper({QStringLiteral("text")})) << helper.readAllStandardError().constData();
    const qint64 pid = helper.processId();
    std::optional<AccessibleElement> field;
    ASSERT_TRUE(test::waitUntil([&] { return (field = ax->focusedElement(pid)).has_value(); }, std::chrono::seconds(15)));
    bool oursListedFirst = false;
    for (const AccessibleElement& app : ax->applications()) {
        const auto appPid = ax->processIdentifier(app);
        if (appPid == pid)
            break;
        oursListedFirst = oursListedFirst || appPid == QCoreApplication::applicationPid();
    }
    ASSERT_TRUE(oursListedFirst) << "our own application is not ahead of the helper's";

    // On the real clock, with a deadline shorter than a call's own time limit: a call to
    // ourselves would spend all of it.
    const std::unique_ptr<AtspiAccessibility> timed = AtspiAccessibility::create(session, nullptr, Clock::system(), false);
    ASSERT_TRUE(timed);
    test::processEvents();
    const int askedBefore = application.asked;
    timed->setReadDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(700));
    EXPECT_EQ(timed->focusedElement(std::nullopt), field);
    timed->setReadDeadline(std::nullopt);
    test::processEvents();
    EXPECT_EQ(application.asked, askedBefore) << "our own application was asked from the thread that answers for it";
    own.unregisterObject(QStringLiteral("/org/a11y/atspi/accessible/root"));
    QDBusConnection::disconnectFromBus(QStringLiteral("atspi-test-own"));
}

TEST_F(AtspiDesktopTest, TrustedFollowsTheAccessibilityStatus)
{
    ASSERT_TRUE(setEnabled(true));
    EXPECT_TRUE(ax->isTrusted());
    ASSERT_TRUE(setEnabled(false));
    EXPECT_FALSE(ax->isTrusted());
}

}  // namespace
}  // namespace ploxen
