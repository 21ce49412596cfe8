/*
 * Checks how selected text is read from another application, first through accessibility and then,
 * if the caller allows it, by sending a copy keystroke and reading the clipboard. The fakes run on
 * virtual time: the capture's wait callback advances the clock, and that is when a scheduled copy
 * lands. Many tests therefore look at the side effects as well as the result: which keys were
 * sent, and whether the clipboard holds what it held before. The later tests cover the
 * neighbouring queries for the application, field and window in use.
 */
#include "input/capture/SelectionCaptureFixture.h"

#include <QBuffer>
#include <QImage>

namespace ploxen {
namespace {

// Adds nothing to the base; it gives these tests a suite name of their own.
class SelectionCaptureTest : public test::SelectionCaptureTestBase {};

TEST_F(SelectionCaptureTest, AccessibilitySelectionOfTheFrontmostApplication)
{
    ax.node(field).selection = {6, 5};
    // No preferred application is given, so the frontmost one is read. The clipboard fallback is
    // allowed here, which makes the empty key list below meaningful: a selection found through
    // accessibility sends no keystroke.
    const auto snapshot = capture.captureSelectionSnapshot(std::nullopt, true);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->text, QStringLiteral("brave"));
    EXPECT_EQ(snapshot->applicationName, QStringLiteral("Editor"));
    EXPECT_EQ(snapshot->bundleIdentifier, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(snapshot->path, CapturedTextPath::selection);
    EXPECT_EQ(snapshot->method, CapturedTextMethod::accessibilitySelection);
    EXPECT_FALSE(snapshot->isPloxenOwned);
    EXPECT_TRUE(keys.shortcuts().empty());
    // The log gives the length of the selection, 5 for "brave", and not its text.
    EXPECT_EQ(logs.count({QStringLiteral("[SelectionCapture] ✅ Captured selection (5 chars)")}), 1);
    EXPECT_EQ(capture.getSelectedText(), QStringLiteral("brave"));
}

// The field's one-line or multi-line state travels with the selection, so what is put back into
// it later can fit it.
TEST_F(SelectionCaptureTest, TheSelectionCarriesWhetherItsFieldHoldsOneLine)
{
    ax.node(field).selection = {6, 5};
    struct Case {
        AccessibleStates states;
        // Three answers: true, false, and nullopt when the field reports neither state, so that
        // unknown is not taken for multi-line.
        std::optional<bool> singleLine;
    };
    const QList<Case> cases = {
        {{AccessibleState::editable, AccessibleState::singleLine}, true},
        {{AccessibleState::editable, AccessibleState::multiLine}, false},
        {{AccessibleState::editable}, std::nullopt},
    };
    for (const Case& c : cases) {
        ax.node(field).states = c.states;
        const auto snapshot = capture.captureSelectionSnapshot(std::nullopt, false);
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->fieldIsSingleLine, c.singleLine) << c.states.bits();
    }
}

TEST_F(SelectionCaptureTest, WhitespaceSelectionIsNothing)
{
    ax.node(field).text = QStringLiteral("a   b");
    // Covers the three spaces between "a" and "b". With the fallback switched off, the empty
    // result comes from the accessibility reading alone.
    ax.node(field).selection = {1, 3};
    EXPECT_EQ(capture.captureSelectionSnapshot(std::nullopt, false), std::nullopt);
}

TEST_F(SelectionCaptureTest, SelectionInThisApplicationIsMarked)
{
    const AccessibleElement ownField = ax.addTextField(ownWindow, QStringLiteral("our own note"));
    ax.node(ownField).selection = {0, 3};
    ax.focus(ownField);
    // Focus alone is not enough: without a preferred application the capture follows the frontmost
    // one, which would still be the editor.
    workspace.setFrontmost(own);
    const auto snapshot = capture.captureSelectionSnapshot(std::nullopt, false);
    ASSERT_TRUE(snapshot);
    // A selection in this application is returned and flagged, not dropped, so callers have to
    // look at the flag themselves.
    EXPECT_TRUE(snapshot->isPloxenOwned);
}

TEST_F(SelectionCaptureTest, PreferredApplicationWithUnreadableFocusNeverTouchesTheClipboard)
{
    ax.node(field).unreadable = true;
    clipboard.setText(QStringLiteral("keep me"));
    // An answer to the copy key is ready, so a keystroke sent by mistake would show both in the
    // key list and on the clipboard.
    copyAnswers(QStringLiteral("copied"));
    // The fallback is allowed, yet it is not used: a focus that cannot be read might be a field
    // that must not be copied from.
    EXPECT_EQ(capture.captureSelectionSnapshot(editor, true), std::nullopt);
    EXPECT_TRUE(keys.shortcuts().empty());
    EXPECT_EQ(clipboard.text(), QStringLiteral("keep me"));
}

TEST_F(SelectionCaptureTest, PreferredApplicationWithoutFocusSearchesItsWindow)
{
    ax.clearFocus(editor.processIdentifier);
    ax.node(field).selection = {0, 5};
    // The field still has its selection but no longer the focus, so "Hello" has to be found
    // through the editor's window.
    const auto snapshot = capture.captureSelectionSnapshot(editor, false);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->text, QStringLiteral("Hello"));
}

TEST_F(SelectionCaptureTest, ClipboardFallbackRestoresTheWholeClipboard)
{
    // The user had copied an image with a text alternative and some rich text.
    QByteArray png;
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Three formats, so that putting back the plain text alone would fail the comparison at the
    // end.
    const ClipboardSnapshot before{{{QStringLiteral("image/png"), png},
                                    {QStringLiteral("text/html"), QByteArrayLiteral("<b>bold</b>")},
                                    {QStringLiteral("text/plain"), QByteArrayLiteral("bold")}}};
    clipboard.restore(before);
    // The caret goes to the end of the text with length 0, which leaves accessibility with nothing
    // to return and forces the fallback.
    ax.node(field).selection = {int(ax.node(field).text->size()), 0};  // nothing selected through the interface
    copyAnswers(QStringLiteral("  copied words \n"));

    const auto snapshot = capture.captureSelectionSnapshot(std::nullopt, true);
    ASSERT_TRUE(snapshot);
    // The surrounding spaces and the line break are trimmed, which leaves the 12 characters that
    // the log line counts.
    EXPECT_EQ(snapshot->text, QStringLiteral("copied words"));
    EXPECT_EQ(snapshot->method, CapturedTextMethod::clipboardSelection);
    EXPECT_EQ(snapshot->applicationName, QStringLiteral("Editor"));
    EXPECT_EQ(keys.shortcuts(), std::vector<KeySynthesizer::Shortcut>{KeySynthesizer::Shortcut::copy});
    // One wait of fixed length and no polling: the copy lands after 10 ms, inside it.
    EXPECT_EQ(waits, QList<Duration>{SelectionCapture::clipboardCopyWait});
    EXPECT_EQ(clipboard.snapshot(), before);
    EXPECT_EQ(logs.count({QStringLiteral("AX API failed, trying clipboard fallback...")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("Captured via clipboard chars=12")}), 1);
}

TEST_F(SelectionCaptureTest, ClipboardOutcomesTable)
{
    struct Case {
        const char* name;
        ClipboardSnapshot before;
        // With nullopt no answer is installed, so the keystroke is sent but the clipboard stays as
        // it is. Text that was there earlier must then not be returned as the selection.
        std::optional<QString> copied;  // nullopt: the application copies nothing
        Duration copyDelay;
        bool keysWork;
        std::optional<QString> expected;
    };
    const ClipboardSnapshot text{{{QStringLiteral("text/plain"), QByteArrayLiteral("earlier")}}};
    const ClipboardSnapshot image{{{QStringLiteral("image/png"), QByteArrayLiteral("\x89PNG...")}}};
    // The 50 ms and 80 ms rows mark the edge of the wait: a copy due exactly at its end still
    // counts, and a later one does not.
    const Case cases[] = {
        {"nothing copied, earlier text back", text, std::nullopt, {}, true, std::nullopt},
        {"only an image before", image, QStringLiteral("sel"), std::chrono::milliseconds(10), true, QStringLiteral("sel")},
        {"empty before stays empty", {}, QStringLiteral("sel"), std::chrono::milliseconds(10), true, QStringLiteral("sel")},
        {"copy lands after the 50 ms wait", text, QStringLiteral("late"), std::chrono::milliseconds(80), true, std::nullopt},
        {"copy lands at 50 ms", text, QStringLiteral("just"), std::chrono::milliseconds(50), true, QStringLiteral("just")},
        {"whitespace copied", text, QStringLiteral("  \n "), std::chrono::milliseconds(10), true, std::nullopt},
        {"keystroke cannot be sent", image, QStringLiteral("sel"), std::chrono::milliseconds(10), false, std::nullopt},
    };
    for (const Case& c : cases) {
        clipboard.restore(c.before);
        keys.setFailing(!c.keysWork);
        // Removes the answer of the row before, which would otherwise still copy in a row that
        // expects nothing to be copied.
        keys.setOnSend({});
        if (c.copied)
            copyAnswers(*c.copied, c.copyDelay);
        EXPECT_EQ(capture.getSelectedTextViaClipboard(), c.expected) << c.name;
        time.advance(std::chrono::milliseconds(100));  // let a late copy land, then restore again below
        // The 80 ms row is left out, because its copy lands after the wait is over and changes the
        // clipboard again.
        if (c.copyDelay <= SelectionCapture::clipboardCopyWait) {
            EXPECT_EQ(clipboard.snapshot(), c.before) << c.name;
        }
    }
}

// What the user had copied is read before a copy keystroke is sent over it: when the application
// holding it does not answer in time, it could not be put back, so no keystroke is sent and it
// stays as it was.
TEST_F(SelectionCaptureTest, NoCopyGoesOverAClipboardWhoseApplicationDoesNotAnswerInTime)
{
    InMemoryClipboard held(&time.scheduler());
    // Uses the fixture's services except for the clipboard, so keystrokes still end up in keys and
    // the same clock drives the wait.
    SelectionCapture over(SelectionCaptureServices{&ax, &workspace, &held, &keys, [this](Duration d) { time.advance(d); },
                                                   [this](qint64 pid) { return workspace.runningApplication(pid); }, {}});
    held.copyFromOtherApplication(QStringLiteral("the user's own words"));
    // Frozen after the copy was made, so the clipboard has an owner with contents that cannot be
    // read for the moment.
    held.setOwnerFrozen(true);
    ax.node(field).selection = {0, 0};
    copyAnswers(QStringLiteral("copied"));
    EXPECT_EQ(over.getSelectedTextViaClipboard(), std::nullopt);
    EXPECT_TRUE(keys.shortcuts().empty());
    // The owner has to answer again before the text can be read for the check.
    held.setOwnerFrozen(false);
    EXPECT_EQ(held.text(), QStringLiteral("the user's own words"));
}

// The accessibility selection alone tells an application that leaves its reads unanswered from
// one with nothing selected.
TEST_F(SelectionCaptureTest, ASelectionReadTellsAnApplicationThatDidNotAnswerFromNothingSelected)
{
    ax.node(field).selection = {6, 5};
    // The reading has three outcomes: a snapshot, neither a snapshot nor the unanswered flag when
    // nothing is selected, and the flag alone when the application does not reply.
    const CapturedSelectionReading found = capture.readSelectionThroughAccessibility(editor);
    ASSERT_TRUE(found.snapshot);
    EXPECT_EQ(found.snapshot->text, QStringLiteral("brave"));
    EXPECT_FALSE(found.unanswered);
    ax.node(field).selection = {6, 0};
    const CapturedSelectionReading none = capture.readSelectionThroughAccessibility(editor);
    EXPECT_FALSE(none.snapshot || none.unanswered);
    // The bare caret from the step before is still set, so the flag is the one thing that
    // separates this reading from the previous one.
    ax.setUnanswering(editor.processIdentifier);
    const CapturedSelectionReading hung = capture.readSelectionThroughAccessibility(editor);
    EXPECT_FALSE(hung.snapshot);
    EXPECT_TRUE(hung.unanswered);
    EXPECT_TRUE(keys.shortcuts().empty()) << "the clipboard is never touched for it";
}

// A terminal hands Ctrl+C to the program running in it, which it interrupts: the copy takes the
// terminal's own shortcut, and a terminal without one is sent nothing.
TEST_F(SelectionCaptureTest, ATerminalGetsItsOwnCopyShortcutOrNone)
{
    using Key = KeySynthesizer::Shortcut;
    struct TerminalCopyCase {
        QString applicationId;
        Key copiesOn;  // the key the application copies on
        std::vector<KeySynthesizer::Shortcut> sent;
        std::optional<QString> captured;
    };
    // The application id decides the shortcut. The last two rows would answer the terminal
    // shortcut if it came, so their empty key lists show that it was not tried.
    const TerminalCopyCase cases[] = {
        {QStringLiteral("org.example.Editor"), Key::copy, {Key::copy}, QStringLiteral("ls -la")},
        {QStringLiteral("org.gnome.Terminal"), Key::copyInTerminal, {Key::copyInTerminal}, QStringLiteral("ls -la")},
        {QStringLiteral("kitty"), Key::copyInTerminal, {Key::copyInTerminal}, QStringLiteral("ls -la")},
        // Selecting copies to the primary selection; no key puts it on the clipboard.
        {QStringLiteral("XTerm"), Key::copyInTerminal, {}, std::nullopt},
        {QStringLiteral("URxvt"), Key::copyInTerminal, {}, std::nullopt},
    };
    ax.node(field).selection = {0, 0};  // nothing selected through the interface
    for (const TerminalCopyCase& c : cases) {
        // Process 300 has no window in the accessibility tree, so the selection can come from the
        // clipboard alone.
        const RunningApplicationInfo front = test::app(c.applicationId, c.applicationId, 300);
        workspace.setRunningApplications({front, own});
        workspace.setFrontmost(front);
        // The recorder keeps what it was sent, so without this the keys of earlier rows would be
        // compared as well.
        keys.clear();
        clipboard.setText(QStringLiteral("mine"));
        // copyAnswers replies to the ordinary copy key alone, so this handler takes the key from
        // the row. It is captured by value because the handler stays in keys after the row has
        // ended.
        keys.setOnSend([this, copiesOn = c.copiesOn](const RecordingKeySynthesizer::Sent& sent) {
            if (sent == RecordingKeySynthesizer::Sent{copiesOn})
                time.scheduler().schedule(std::chrono::milliseconds(10), [this] { clipboard.setText(QStringLiteral("ls -la")); });
        });
        const auto snapshot = capture.captureSelectionSnapshot(std::nullopt, true);
        EXPECT_EQ(keys.shortcuts(), c.sent) << qPrintable(c.applicationId);
        EXPECT_EQ(snapshot ? std::optional<QString>(snapshot->text) : std::nullopt, c.captured) << qPrintable(c.applicationId);
        // Holds in each row: the text is put back after a copy, and is not touched where no key is
        // sent.
        EXPECT_EQ(clipboard.text(), QStringLiteral("mine")) << qPrintable(c.applicationId);
    }
}

TEST_F(SelectionCaptureTest, PasswordFieldIsNeverCaptured)
{
    // The role is what marks the field as a password. Its text is selected, focused and ready to
    // be copied, so either route would find something if it were tried.
    const AccessibleElement password = ax.addTextField(editorWindow, QStringLiteral("hunter2"), passwordTextRole());
    ax.node(password).selection = {0, 7};
    ax.focus(password);
    copyAnswers(QStringLiteral("hunter2"));
    clipboard.setText(QStringLiteral("mine"));

    EXPECT_EQ(capture.captureSelectionSnapshot(std::nullopt, true), std::nullopt);
    // The clipboard route is also called directly, since it has to refuse by itself and not rely
    // on the caller having checked the focus.
    EXPECT_EQ(capture.getSelectedTextViaClipboard(), std::nullopt);
    EXPECT_TRUE(keys.shortcuts().empty());
    EXPECT_EQ(clipboard.text(), QStringLiteral("mine"));
    // The text must not even be requested; reading it and then throwing it away would fail here.
    EXPECT_TRUE(ax.textsRead.isEmpty());
    for (const QString& line : logs.texts())
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << qPrintable(line);
}

TEST_F(SelectionCaptureTest, PreferredNonPloxenApp)
{
    workspace.setFrontmost(own);
    EXPECT_EQ(capture.preferredNonPloxenApp(own), std::nullopt);
    workspace.setFrontmost(editor);
    // The application passed in is this one, so the frontmost application takes its place. With
    // own in front as well, as above, there is none to offer.
    EXPECT_EQ(capture.preferredNonPloxenApp(own), editor);
    const RunningApplicationInfo noId = test::app(QString(), QStringLiteral("Tool"), 5);
    // The editor is still in front, so this also shows that an application passed in wins over the
    // frontmost one.
    EXPECT_EQ(capture.preferredNonPloxenApp(noId), noId);
    const auto metadata = capture.appMetadata(std::nullopt);
    EXPECT_EQ(metadata.localizedName, QStringLiteral("Editor"));
    EXPECT_FALSE(metadata.isPloxenOwned);
    EXPECT_TRUE(capture.appMetadata(own).isPloxenOwned);
}

TEST_F(SelectionCaptureTest, FocusedEditableElementFallsBackToTheWindow)
{
    const AccessibleElement button = ax.addElement(editorWindow, QStringLiteral("push button"), {AccessibleState::focusable});
    ax.focus(button);
    // The button takes no text, so the search moves on to its window and finds the field there.
    // The log line below tells this route from a direct hit.
    EXPECT_EQ(capture.focusedEditableElement(std::nullopt), field);
    EXPECT_EQ(logs.count({QStringLiteral("[SelectionCapture] Using focused-window editable fallback for Editor")}), 1);

    // A focused child of a field resolves to the field.
    const AccessibleElement inner = ax.addElement(field, QStringLiteral("paragraph"));
    ax.focus(inner);
    EXPECT_EQ(capture.focusedEditableElement(editor), field);
    EXPECT_EQ(capture.focusedWindowTitle(editor), QStringLiteral("Draft.txt"));
    // The title lookup needs an application: unlike the field lookup above, it does not turn to
    // the frontmost one when given none.
    EXPECT_EQ(capture.focusedWindowTitle(std::nullopt), std::nullopt);
}

// Where a text command's result goes is asked on the main thread: over an application slow on the
// accessibility bus, the bounded read gives up at its budget and answers that no field is known to
// take text, and it leaves the connection unbounded for the reads after it.
TEST_F(SelectionCaptureTest, TheBoundedFocusedFieldReadGivesUpAtItsBudgetAndLeavesNoDeadlineBehind)
{
    EXPECT_TRUE(capture.isFocusedElementEditableWithin(editor, SelectionCapture::focusedFieldBudget));
    // An answer that takes 150 ms cannot fit in the 100 ms budget below, though the field itself
    // is as editable as before.
    ax.setAnswerDelay(std::chrono::milliseconds(150));
    EXPECT_FALSE(capture.isFocusedElementEditableWithin(editor, std::chrono::milliseconds(100)));
    // Has to follow the bounded read: it waits out the same slow answers, and would fail if that
    // deadline were still in force.
    EXPECT_TRUE(capture.isFocusedElementEditable(editor)) << "the budget outlived its read";
}

}  // namespace
}  // namespace ploxen
