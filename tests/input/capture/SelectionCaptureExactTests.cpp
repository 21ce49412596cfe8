#include "input/capture/SelectionCaptureFixture.h"

namespace ploxen {
namespace {

class SelectionCaptureExactTest : public test::SelectionCaptureTestBase {
public:
    SelectionCaptureExactTest()
    {
        ax.node(field).text = QStringLiteral("Dear team, hello wrld");
        ax.node(field).selection = {21, 0};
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
    ax.node(editorWindow).name = QStringLiteral("  ");
    EXPECT_EQ(capture.captureExactEditableTarget(editor), std::nullopt);
    ax.node(editorWindow).name = QStringLiteral("Draft.txt");
    ax.setTrusted(false);
    EXPECT_EQ(capture.captureExactEditableTarget(editor), std::nullopt);
    EXPECT_FALSE(capture.isExactEditableTargetReady(target, false));
    ax.setTrusted(true);
    EXPECT_TRUE(capture.isExactEditableTargetReady(target, true));
    workspace.setFrontmost(own);
    EXPECT_FALSE(capture.isExactEditableTargetReady(target, true));
    EXPECT_TRUE(capture.isExactEditableTargetReady(target, false));
    workspace.setRunningApplications({own});  // the editor quit
    EXPECT_FALSE(capture.isExactEditableTargetReady(target, false));
}

TEST_F(SelectionCaptureExactTest, TrailingSnapshotAndEvidence)
{
    const auto snapshot = capture.captureExactTrailingTextSnapshot(target, 10);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->trailingText, QStringLiteral("hello wrld"));
    EXPECT_EQ(snapshot->insertionUTF16Location, 21);
    EXPECT_TRUE(snapshot->matches(target, QStringLiteral("hello wrld")));
    EXPECT_EQ(capture.captureExactTrailingTextSnapshot(target, 0), std::nullopt);
    EXPECT_EQ(capture.captureExactTrailingTextSnapshot(target, 22), std::nullopt);

    ax.node(field).selection = {17, 4};
    const auto selected = capture.captureExactTrailingTextSnapshot(target, 5);
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->selectedUTF16Length, 4);
    EXPECT_FALSE(selected->matches(target, selected->trailingText));

    // Evidence survives an unreadable cursor; a lost target gives none.
    ax.node(field).selection = {2, 0};
    const auto evidence = capture.captureExactPrePasteEvidence(target, 5);
    ASSERT_TRUE(evidence);
    EXPECT_EQ(evidence->trailingSnapshot, std::nullopt);
    ax.node(editorWindow).name = QStringLiteral("Other.txt");
    EXPECT_EQ(capture.captureExactPrePasteEvidence(target, 5), std::nullopt);
}

TEST_F(SelectionCaptureExactTest, ReplacementWithEmojiCountsUTF16)
{
    ax.node(field).text = QStringLiteral("Hi 😀 thre");
    ax.node(field).selection = {10, 0};  // 😀 is two UTF-16 units
    ASSERT_EQ(QStringLiteral("Hi 😀 thre").size(), 10);
    EXPECT_EQ(capture.replaceExactTrailingText(target, QStringLiteral("😀 thre"), QStringLiteral("😀 there")),
              ExactTextReplacementResult::success);
    EXPECT_EQ(fieldText(), QStringLiteral("Hi 😀 there"));
    EXPECT_EQ(caret(), (AccessibleTextRange{11, 0}));
}

TEST_F(SelectionCaptureExactTest, ReplacementOutcomes)
{
    struct Case {
        const char* name;
        std::function<void(SelectionCaptureExactTest&)> arrange;
        QString expected;
        ExactTextReplacementResult result;
        QString textAfter;
        AccessibleTextRange caretAfter;
    };
    const QString original = QStringLiteral("Dear team, hello wrld");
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
        EXPECT_EQ(caret(), c.caretAfter) << c.name;
    }
}

TEST_F(SelectionCaptureExactTest, SelectsThenPlacesTheCursorAfterTheNewText)
{
    ax.selectionsSet.clear();
    EXPECT_EQ(capture.replaceExactTrailingText(target, QStringLiteral("wrld"), QStringLiteral("world")),
              ExactTextReplacementResult::success);
    EXPECT_EQ(ax.selectionsSet, (QList<AccessibleTextRange>{{17, 4}, {22, 0}}));

    // A field that ignores selections: three attempts, then the cursor is checked back in place.
    ax.node(field).text = QStringLiteral("Dear team, hello wrld");
    ax.node(field).selection = {21, 0};
    ax.node(field).ignoresSelection = true;
    ax.selectionsSet.clear();
    EXPECT_EQ(capture.replaceExactTrailingText(target, QStringLiteral("wrld"), QStringLiteral("world")),
              ExactTextReplacementResult::inputEventFailed);
    EXPECT_EQ(ax.selectionsSet, (QList<AccessibleTextRange>{{17, 4}, {17, 4}, {17, 4}, {21, 0}}));
}

}  // namespace
}  // namespace ploxen
