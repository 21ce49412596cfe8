/*
 * Checks the path that swaps text at the caret in another application's field: capture a target,
 * read the text in front of the caret, then replace its tail. The fixture takes the target once,
 * while the editor is in front with its field focused, and the tests then change the fake
 * accessibility tree and workspace around it to see when it is still accepted. One test covers
 * windows that offer no accessible text. Ranges are written as {location, length} in UTF-16 units,
 * so {21, 0} is a bare caret after 21 units.
 */
#include "input/capture/SelectionCaptureFixture.h"

namespace ploxen {
namespace {

// Puts 21 units of text in the field with the caret at the end, so "wrld" sits at {17, 4}. The
// members are public because the arrange lambdas in ReplacementOutcomes reach them through a
// reference to this class, which protected access would not allow from the class that TEST_F
// derives.
class SelectionCaptureExactTest : public test::SelectionCaptureTestBase {
public:
    SelectionCaptureExactTest()
    {
        ax.node(field).text = QStringLiteral("Dear team, hello wrld");
        ax.node(field).selection = {21, 0};
        // The base constructor has already put the editor in front and focused its field. value()
        // throws when no target comes back, so a broken setup fails here and not later in a test
        // body.
        target = capture.captureExactEditableTarget(editor).value();
    }

    QString fieldText() const { return *ax.node(field).text; }
    AccessibleTextRange caret() const { return ax.node(field).selection; }

    ExactTextReplacementTarget target;
};

TEST_F(SelectionCaptureExactTest, TargetCapture)
{
    EXPECT_EQ(target, (ExactTextReplacementTarget{QStringLiteral("org.example.Editor"), 100, QStringLiteral("Draft.txt")}));
    EXPECT_EQ(capture.captureExactEditableTarget(own), std::nullopt);
    EXPECT_EQ(capture.captureExactEditableTarget(std::nullopt), std::nullopt);
    // A title made of spaces does not identify a window, so no target is given although the field
    // is still focused.
    ax.node(editorWindow).name = QStringLiteral("  ");
    EXPECT_EQ(capture.captureExactEditableTarget(editor), std::nullopt);
    // The title goes back first, so that the missing permission is the one reason left for the
    // next refusal.
    ax.node(editorWindow).name = QStringLiteral("Draft.txt");
    ax.setTrusted(false);
    EXPECT_EQ(capture.captureExactEditableTarget(editor), std::nullopt);
    EXPECT_FALSE(capture.isExactEditableTargetReady(target, false));
    ax.setTrusted(true);
    EXPECT_TRUE(capture.isExactEditableTargetReady(target, true));
    // The second argument says whether the application must also be in front: with own in front,
    // true is refused while false still passes.
    workspace.setFrontmost(own);
    EXPECT_FALSE(capture.isExactEditableTargetReady(target, true));
    EXPECT_TRUE(capture.isExactEditableTargetReady(target, false));
    workspace.setRunningApplications({own});  // the editor quit
    EXPECT_FALSE(capture.isExactEditableTargetReady(target, false));
}

// Where no field takes a paste, the window the press was made over is the place to paste into
// only when it offers no accessible text at all: a terminal's own view counts as none, and
// anything else shown focused (a button, a password prompt) rules the window out.
TEST_F(SelectionCaptureExactTest, AWindowWithoutAccessibleTextIsTheTargetOnlyWhereNothingElseShowsFocused)
{
    const auto windowOf = [](const RunningApplicationInfo& application, quint64 id) {
        return DesktopWindow{id, application, QStringLiteral("Terminal")};
    };
    const RunningApplicationInfo xterm = test::app(QStringLiteral("XTerm"), QStringLiteral("XTerm"), 300);
    const RunningApplicationInfo gnomeTerminal = test::app(QStringLiteral("gnome-terminal-server"), QStringLiteral("Terminal"), 301);
    const RunningApplicationInfo player = test::app(QStringLiteral("org.example.Player"), QStringLiteral("Player"), 302);
    const RunningApplicationInfo silent = test::app(QStringLiteral("org.example.Legacy"), QStringLiteral("Legacy"), 303);
    for (const RunningApplicationInfo& application : {xterm, gnomeTerminal, player, silent})
        workspace.addRunningApplication(application);
    // xterm and the legacy application are not on the accessibility bus at all.
    ax.focus(ax.addElement(ax.addApplicationWindow(gnomeTerminal.processIdentifier, QStringLiteral("Terminal")), QStringLiteral("terminal")));
    // The player does expose a focused control that is not a terminal view, so it is refused below
    // even though a push button takes no text.
    const AccessibleElement playerWindow = ax.addApplicationWindow(player.processIdentifier, QStringLiteral("Player"));
    ax.focus(ax.addElement(playerWindow, QStringLiteral("push button")));

    EXPECT_EQ(capture.captureTextlessWindowTarget(xterm, windowOf(xterm, 7)), windowOf(xterm, 7));
    EXPECT_EQ(capture.captureTextlessWindowTarget(gnomeTerminal, windowOf(gnomeTerminal, 8)), windowOf(gnomeTerminal, 8));
    // Being a terminal is not required: an application with nothing on the accessibility bus
    // qualifies too.
    EXPECT_EQ(capture.captureTextlessWindowTarget(silent, windowOf(silent, 9)), windowOf(silent, 9));
    EXPECT_EQ(capture.captureTextlessWindowTarget(player, windowOf(player, 10)), std::nullopt);
    // A window that is not the application's, none at all, this application's own.
    EXPECT_EQ(capture.captureTextlessWindowTarget(xterm, windowOf(silent, 9)), std::nullopt);
    EXPECT_EQ(capture.captureTextlessWindowTarget(xterm, std::nullopt), std::nullopt);
    EXPECT_EQ(capture.captureTextlessWindowTarget(own, windowOf(own, 11)), std::nullopt);
    // A password prompt with the focus, even in a terminal.
    ax.focus(ax.addElement(ax.focusedWindow(gnomeTerminal.processIdentifier).value(), passwordTextRole()));
    EXPECT_EQ(capture.captureTextlessWindowTarget(gnomeTerminal, windowOf(gnomeTerminal, 8)), std::nullopt);
    // Without the permission, or once the application has quit.
    ax.setTrusted(false);
    EXPECT_EQ(capture.captureTextlessWindowTarget(xterm, windowOf(xterm, 7)), std::nullopt);
    // Permission returns before xterm is removed, so the last refusal can come from nothing but
    // the application having quit.
    ax.setTrusted(true);
    workspace.removeRunningApplication(xterm.processIdentifier);
    EXPECT_EQ(capture.captureTextlessWindowTarget(xterm, windowOf(xterm, 7)), std::nullopt);
}

TEST_F(SelectionCaptureExactTest, TrailingSnapshotAndEvidence)
{
    // The ten units before caret 21 start at 21 - 10 = 11, which is the "h" of "hello".
    const auto snapshot = capture.captureExactTrailingTextSnapshot(target, 10);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->trailingText, QStringLiteral("hello wrld"));
    EXPECT_EQ(snapshot->insertionUTF16Location, 21);
    EXPECT_TRUE(snapshot->matches(target, QStringLiteral("hello wrld")));
    // Both ends of the accepted length: 0 asks for no text, and 22 is one more than the 21 units
    // in front of the caret.
    EXPECT_EQ(capture.captureExactTrailingTextSnapshot(target, 0), std::nullopt);
    EXPECT_EQ(capture.captureExactTrailingTextSnapshot(target, 22), std::nullopt);

    ax.node(field).selection = {17, 4};
    const auto selected = capture.captureExactTrailingTextSnapshot(target, 5);
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->selectedUTF16Length, 4);
    // The snapshot is compared with its own text, so it is the four selected units that make the
    // match fail. A replacement must start from a bare caret.
    EXPECT_FALSE(selected->matches(target, selected->trailingText));

    // Evidence survives an unreadable cursor; a lost target gives none.
    ax.node(field).selection = {2, 0};
    const auto evidence = capture.captureExactPrePasteEvidence(target, 5);
    ASSERT_TRUE(evidence);
    // Five units do not fit in front of a caret at 2, so the snapshot is missing while the
    // evidence for the target itself is still returned.
    EXPECT_EQ(evidence->trailingSnapshot, std::nullopt);
    // The target remembers the title "Draft.txt", so renaming the window is enough to lose it.
    ax.node(editorWindow).name = QStringLiteral("Other.txt");
    EXPECT_EQ(capture.captureExactPrePasteEvidence(target, 5), std::nullopt);
}

TEST_F(SelectionCaptureExactTest, ReplacementWithEmojiCountsUTF16)
{
    ax.node(field).text = QStringLiteral("Hi 😀 thre");
    ax.node(field).selection = {10, 0};  // 😀 is two UTF-16 units
    // Guards the caret set above: counted in code points the text would be 9 long, and {10, 0}
    // would not be its end.
    ASSERT_EQ(QStringLiteral("Hi 😀 thre").size(), 10);
    EXPECT_EQ(capture.replaceExactTrailingText(target, QStringLiteral("😀 thre"), QStringLiteral("😀 there")),
              ExactTextReplacementResult::success);
    EXPECT_EQ(fieldText(), QStringLiteral("Hi 😀 there"));
    // The seven expected units start at 10 - 7 = 3, and the eight new ones end at 3 + 8 = 11.
    // Counting the emoji as one would start the selection at 4, in the middle of its surrogate
    // pair.
    EXPECT_EQ(caret(), (AccessibleTextRange{11, 0}));
}

TEST_F(SelectionCaptureExactTest, ReplacementOutcomes)
{
    struct Case {
        const char* name;
        // Runs after the defaults are restored and changes the one thing that the row is about.
        std::function<void(SelectionCaptureExactTest&)> arrange;
        QString expected;
        ExactTextReplacementResult result;
        QString textAfter;
        AccessibleTextRange caretAfter;
    };
    const QString original = QStringLiteral("Dear team, hello wrld");
    // The results fall into groups. contextMismatch means that the target, caret or text did not
    // fit and nothing was touched. inputEventFailed means that the edit did not go through but the
    // caret is known to be at 21. selectionStateUnverified means that the caret could not be
    // confirmed either. appliedUnverified means that the field changed, but to something other
    // than the requested text, as when "world" arrives as "WORLD".
    const Case cases[] = {
        {"success", [](auto&) {}, QStringLiteral("wrld"), ExactTextReplacementResult::success,
         QStringLiteral("Dear team, hello world"), {22, 0}},
        {"empty expected text", [](auto&) {}, QString(), ExactTextReplacementResult::contextMismatch, original, {21, 0}},
        {"selection present", [](auto& t) { t.ax.node(t.field).selection = {17, 4}; }, QStringLiteral("wrld"),
         ExactTextReplacementResult::contextMismatch, original, {17, 4}},
        {"cursor too early", [](auto& t) { t.ax.node(t.field).selection = {3, 0}; }, QStringLiteral("wrld!"),
         ExactTextReplacementResult::contextMismatch, original, {3, 0}},
        {"letter case differs", [](auto&) {}, QStringLiteral("WRLD"), ExactTextReplacementResult::contextMismatch, original,
         {21, 0}},
        {"trailing space differs", [](auto&) {}, QStringLiteral("wrld "), ExactTextReplacementResult::contextMismatch,
         original, {21, 0}},
        {"other window", [](auto& t) { t.ax.node(t.editorWindow).name = QStringLiteral("Other"); }, QStringLiteral("wrld"),
         ExactTextReplacementResult::contextMismatch, original, {21, 0}},
        {"other application in front", [](auto& t) { t.workspace.setFrontmost(t.own); }, QStringLiteral("wrld"),
         ExactTextReplacementResult::contextMismatch, original, {21, 0}},
        {"text not settable", [](auto& t) { t.ax.node(t.field).editableText = false; }, QStringLiteral("wrld"),
         ExactTextReplacementResult::inputEventFailed, original, {21, 0}},
        {"selection ignored", [](auto& t) { t.ax.node(t.field).ignoresSelection = true; }, QStringLiteral("wrld"),
         ExactTextReplacementResult::inputEventFailed, original, {21, 0}},
        {"selection refused, cursor unverified", [](auto& t) { t.ax.node(t.field).refusesSelection = true; },
         QStringLiteral("wrld"), ExactTextReplacementResult::selectionStateUnverified, original, {21, 0}},
        {"replacement refused", [](auto& t) { t.ax.node(t.field).refusesReplacement = true; }, QStringLiteral("wrld"),
         ExactTextReplacementResult::inputEventFailed, original, {21, 0}},
        {"application reformats",
         [](auto& t) { t.ax.node(t.field).rewriteInsertedText = [](const QString& s) { return s.toUpper(); }; },
         QStringLiteral("wrld"), ExactTextReplacementResult::appliedUnverified, QStringLiteral("Dear team, hello WORLD"),
         {22, 0}},
    };
    for (const Case& c : cases) {
        // The rows share one field, so whatever an earlier row may have changed is reset here,
        // before arrange. A new switch used by a row needs its own reset in this block, or it
        // leaks into the rows after it.
        ax.node(field).text = original;
        ax.node(field).selection = {21, 0};
        ax.node(field).editableText = true;
        ax.node(field).refusesReplacement = false;
        ax.node(field).ignoresSelection = false;
        ax.node(field).refusesSelection = false;
        ax.node(field).rewriteInsertedText = {};
        ax.node(editorWindow).name = QStringLiteral("Draft.txt");
        workspace.setFrontmost(editor);
        c.arrange(*this);
        EXPECT_EQ(capture.replaceExactTrailingText(target, c.expected, QStringLiteral("world")), c.result) << c.name;
        EXPECT_EQ(fieldText(), c.textAfter) << c.name;
        // The caret is checked on failures too: a refused replacement comes after "wrld" was
        // selected, and must leave {21, 0} and not {17, 4}.
        EXPECT_EQ(caret(), c.caretAfter) << c.name;
    }
}

TEST_F(SelectionCaptureExactTest, SelectsThenPlacesTheCursorAfterTheNewText)
{
    // Drops earlier entries, so that the list holds just the calls made by the next replacement.
    ax.selectionsSet.clear();
    EXPECT_EQ(capture.replaceExactTrailingText(target, QStringLiteral("wrld"), QStringLiteral("world")),
              ExactTextReplacementResult::success);
    // First "wrld" is selected at 21 - 4 = 17, then the caret goes behind the five new units at 17
    // + 5 = 22.
    EXPECT_EQ(ax.selectionsSet, (QList<AccessibleTextRange>{{17, 4}, {22, 0}}));

    // A field that ignores selections: three attempts, then the cursor is checked back in place.
    ax.node(field).text = QStringLiteral("Dear team, hello wrld");
    // The first half left "world" with the caret at 22, so text and caret are both put back before
    // the failing run.
    ax.node(field).selection = {21, 0};
    ax.node(field).ignoresSelection = true;
    ax.selectionsSet.clear();
    EXPECT_EQ(capture.replaceExactTrailingText(target, QStringLiteral("wrld"), QStringLiteral("world")),
              ExactTextReplacementResult::inputEventFailed);
    EXPECT_EQ(ax.selectionsSet, (QList<AccessibleTextRange>{{17, 4}, {17, 4}, {17, 4}, {21, 0}}));
}

}  // namespace
}  // namespace ploxen
