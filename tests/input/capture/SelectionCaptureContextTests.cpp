/*
 * Checks what SelectionCapture reads around the focus when more than a plain selection is wanted:
 * the focused text, the context of the cursor, the active application and the text of one element.
 * Focused text comes from the element itself or, failing that, from a bounded walk over its
 * window. Cursor context prefers the ranges around the caret and then falls back on a selection,
 * the clipboard or the document, as the caller's two switches allow. The tests arrange an
 * in-memory accessibility tree and also look at which texts were read, since password text must
 * not be read at all.
 */
#include "input/capture/SelectionCaptureFixture.h"

namespace ploxen {
namespace {

class SelectionCaptureContextTest : public test::SelectionCaptureTestBase {};

TEST_F(SelectionCaptureContextTest, FocusedFieldTextBecomesOneLine)
{
    // Line breaks and runs of blanks shrink to one space and the ends are trimmed: 10 characters,
    // a space and 11 more make the 22 in the log line.
    ax.node(field).text = QStringLiteral("first line\n\n  second line ");
    const auto snapshot = capture.captureFocusedTextSnapshot(std::nullopt);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->text, QStringLiteral("first line second line"));
    EXPECT_EQ(snapshot->method, CapturedTextMethod::accessibilityFocusedElement);
    EXPECT_EQ(snapshot->path, CapturedTextPath::focusedDocument);
    EXPECT_EQ(logs.count({QStringLiteral("[SelectionCapture] ✅ Captured focused element text (22 chars)")}), 1);
}

TEST_F(SelectionCaptureContextTest, ShortValuePassedOverForDescriptionThenWindowWalk)
{
    // Two characters are too little to be useful as the text of the element, so its description is
    // tried next.
    ax.node(field).text = QStringLiteral("ab");
    ax.node(field).description = QStringLiteral("Message body");
    auto snapshot = capture.captureFocusedTextSnapshot(editor);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->text, QStringLiteral("Message body"));

    // Without the description the focused element offers nothing usable, and the capture moves on
    // to the window around it.
    ax.node(field).description.reset();
    const AccessibleElement label = ax.addElement(editorWindow, QStringLiteral("label"));
    ax.node(label).name = QStringLiteral("Draft.txt");  // same as the window title: read once
    const AccessibleElement status = ax.addElement(editorWindow, QStringLiteral("label"));
    ax.node(status).name = QStringLiteral("Saved\n2 minutes ago");
    snapshot = capture.captureFocusedTextSnapshot(editor);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->method, CapturedTextMethod::accessibilityFocusedWindow);
    // Each element gives one line, so the break inside the status text turns into a space. The
    // title and the equal label give a single line, and the short "ab" is left out here too.
    EXPECT_EQ(snapshot->text, QStringLiteral("Draft.txt\nSaved 2 minutes ago"));
}

TEST_F(SelectionCaptureContextTest, WindowWalkLimits)
{
    // Too short to be taken as the focused text, which forces the walk over the window in the
    // captures below.
    ax.node(field).text = QStringLiteral("x");
    ax.node(editorWindow).name.reset();
    // Depth: texts at depth 4 are read, depth 5 is not.
    AccessibleElement top = editorWindow;
    // Each label becomes the child of the one before it, so with the window at depth 0 the number
    // in the name is the depth.
    for (int depth = 1; depth <= 5; ++depth) {
        top = ax.addElement(top, QStringLiteral("label"));
        ax.node(top).name = QStringLiteral("level %1").arg(depth);
    }
    auto snapshot = capture.captureFocusedTextSnapshot(editor);
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->text.contains(QStringLiteral("level 4")));
    EXPECT_FALSE(snapshot->text.contains(QStringLiteral("level 5")));

    // Budget: 220 elements are visited (the window, the field, four levels, then 214 more).
    QList<AccessibleElement> labels;
    // The window, the field and four levels use 6 of the 220 visits, leaving 214 for items 0 to
    // 213. The label at depth 5 lies beyond the depth limit and uses none.
    for (int i = 0; i < 215; ++i) {
        labels << ax.addElement(editorWindow, QStringLiteral("label"));
        ax.node(labels.last()).name = QStringLiteral("item %1").arg(i);
    }
    ax.resetReadCounts();
    snapshot = capture.captureFocusedTextSnapshot(editor);
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->text.contains(QStringLiteral("item 213")));
    EXPECT_FALSE(snapshot->text.contains(QStringLiteral("item 214")));
    EXPECT_GT(ax.readCount(labels.at(213)), 0);
    EXPECT_EQ(ax.readCount(labels.at(214)), 0);  // the 221st element is not read

    // Length: at most 6000 characters.
    for (const AccessibleElement& label : labels)
        ax.node(label).name = QString(100, QLatin1Char('a' + labels.indexOf(label) % 26)) + QString::number(labels.indexOf(label));
    // The names are now over 100 characters each, so the 214 visited labels offer more than 21,400
    // and the length limit is what ends the text. The number at the end keeps names with the same
    // letter distinct; equal texts would be read only once.
    snapshot = capture.captureFocusedTextSnapshot(editor);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->text.size(), 6000);
}

TEST_F(SelectionCaptureContextTest, PasswordFieldsAreLeftOutOfFocusedText)
{
    const AccessibleElement password = ax.addTextField(editorWindow, QStringLiteral("hunter2"), passwordTextRole());
    // The whole password is selected and focused, so the focused text, the selection and the
    // cursor ranges would each lead to it.
    ax.node(password).selection = {0, 7};
    ax.node(field).text = QStringLiteral("x");
    ax.focus(password);
    const auto snapshot = capture.captureFocusedTextSnapshot(editor);
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(snapshot->text.contains(QStringLiteral("hunter2")));
    // Both fallbacks are allowed, yet no copy shortcut may be sent: copying from a focused
    // password field could put its content on the clipboard.
    const auto context = capture.captureCursorContextSnapshot(std::nullopt, true, true);
    ASSERT_TRUE(context);
    EXPECT_FALSE(context->beforeCursor.contains(QStringLiteral("hunter2")));
    EXPECT_FALSE(context->focusedTextExcerpt.contains(QStringLiteral("hunter2")));
    EXPECT_TRUE(keys.shortcuts().empty());
    // Stricter than leaving the text out of the result: it is never requested from the element in
    // the first place.
    EXPECT_FALSE(ax.textsRead.contains(QStringLiteral("hunter2")));
    for (const QString& line : logs.texts())
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << qPrintable(line);
}

TEST_F(SelectionCaptureContextTest, CursorRangesTable)
{
    // Letters without blanks, so trimming can't alter the expected pieces.
    QString longText;
    for (int i = 0; i < 2000; ++i)
        longText += QChar(QLatin1Char('a' + i % 26));
    struct Case {
        const char* name;
        QString text;
        AccessibleTextRange selection;
        QString before;
        QString selected;
        QString after;
    };
    // At most 900 characters before the cursor and 600 after it are kept: with the cursor at 1000
    // they are 100 to 999 and 1000 to 1599. A selection {4, 3} ends at 7, so the text after it
    // begins with a blank, which is dropped, while the blank at the end of "one " stays.
    const Case cases[] = {
        {"cursor at 1000", longText, {1000, 0}, longText.mid(100, 900), QString(), longText.mid(1000, 600)},
        {"cursor at the end", QStringLiteral("abc def"), {7, 0}, QStringLiteral("abc def"), QString(), QString()},
        {"selection in the middle", QStringLiteral("one two three"), {4, 3}, QStringLiteral("one "), QStringLiteral("two"),
         QStringLiteral("three")},
        {"cursor at the start", QStringLiteral("  hello"), {0, 0}, QString(), QString(), QStringLiteral("hello")},
    };
    for (const Case& c : cases) {
        ax.node(field).text = c.text;
        ax.node(field).selection = c.selection;
        const auto snapshot = capture.captureCursorContextSnapshot(std::nullopt, false, false);
        ASSERT_TRUE(snapshot) << c.name;
        EXPECT_EQ(snapshot->captureMethod, CursorContextCaptureMethod::accessibilityCursorRange) << c.name;
        EXPECT_EQ(snapshot->beforeCursor, c.before) << c.name;
        EXPECT_EQ(snapshot->selectedText, c.selected) << c.name;
        EXPECT_EQ(snapshot->afterCursor, c.after) << c.name;
        EXPECT_EQ(snapshot->windowTitle, QStringLiteral("Draft.txt")) << c.name;
        EXPECT_EQ(snapshot->focusedTextExcerpt, QString()) << c.name;
    }
    // Only the ranges needed are read, never the whole field.
    ax.node(field).text = longText;
    ax.node(field).selection = {1000, 0};
    // Forgets the reads of the table above. The exact list then shows two reads, before and after
    // the cursor, and none for the empty selection.
    ax.textsRead.clear();
    capture.captureCursorContextSnapshot(std::nullopt, false, false);
    EXPECT_EQ(ax.textsRead, (QStringList{longText.mid(100, 900), longText.mid(1000, 600)}));
}

TEST_F(SelectionCaptureContextTest, FallbackMethods)
{
    // A focused element without a readable cursor: a label.
    const AccessibleElement label = ax.addElement(editorWindow, QStringLiteral("label"), {AccessibleState::focusable});
    ax.node(label).name = QStringLiteral("Readable document text");
    // Keeps the editor's field from supplying a cursor or text in place of the focused label.
    ax.node(field).unreadable = true;
    ax.focus(label);
    struct Case {
        const char* name;
        bool clipboard;
        bool document;
        std::optional<QString> copied;
        CursorContextCaptureMethod method;
        QString selected;
        QString excerpt;
    };
    // The method names the source that ranks highest, not the only one used: with clipboard and
    // document both giving text it is the clipboard, and the excerpt is filled all the same. With
    // no text at all there is still a snapshot, holding metadata only.
    const Case cases[] = {
        {"both off", false, false, std::nullopt, CursorContextCaptureMethod::metadataOnly, QString(), QString()},
        {"document only", false, true, std::nullopt, CursorContextCaptureMethod::accessibilityFocusedDocument, QString(),
         QStringLiteral("Readable document text")},
        {"clipboard and document", true, true, QStringLiteral("picked"), CursorContextCaptureMethod::clipboardSelection,
         QStringLiteral("picked"), QStringLiteral("Readable document text")},
        {"clipboard gives nothing", true, false, std::nullopt, CursorContextCaptureMethod::metadataOnly, QString(), QString()},
    };
    for (const Case& c : cases) {
        // Removes the copy answer of the previous row; otherwise the last row would receive
        // "picked" and not the silence it is about.
        keys.setOnSend({});
        if (c.copied)
            copyAnswers(*c.copied);
        const auto snapshot = capture.captureCursorContextSnapshot(std::nullopt, c.clipboard, c.document);
        ASSERT_TRUE(snapshot) << c.name;
        EXPECT_EQ(snapshot->captureMethod, c.method) << c.name;
        EXPECT_EQ(snapshot->selectedText, c.selected) << c.name;
        EXPECT_EQ(snapshot->focusedTextExcerpt, c.excerpt) << c.name;
        EXPECT_EQ(snapshot->beforeCursor, QString()) << c.name;
        EXPECT_EQ(snapshot->hasTextContext(), !c.selected.isEmpty() || !c.excerpt.isEmpty()) << c.name;
    }
    // Two rows end without text: the one with both switches off and the one whose copy gives
    // nothing.
    EXPECT_EQ(logs.count({QStringLiteral("[SelectionCapture] ✅ Cursor context fallback method=metadata_only")}), 2);
}

TEST_F(SelectionCaptureContextTest, FallbackSelectionThroughTheInterfaceKeepsCursorRangeMethod)
{
    // The editor's field has no caret to offer, but another application's focus has a selection.
    ax.node(field).unreadable = true;
    const AccessibleElement label = ax.addElement(editorWindow, QStringLiteral("label"));
    ax.node(label).name = QStringLiteral("Document words");
    ax.focus(label);
    const RunningApplicationInfo other = test::app(QStringLiteral("org.other"), QStringLiteral("Other"), 200);
    const AccessibleElement otherField = ax.addTextField(ax.addApplicationWindow(200, QStringLiteral("O")), QStringLiteral("chosen text"));
    ax.node(otherField).selection = {0, 6};
    ax.focus(otherField);
    // The focus of the desktop now lies in process 200, while the capture below is asked about the
    // editor.
    ax.setDesktopFocusProcess(200);
    const auto snapshot = capture.captureCursorContextSnapshot(editor, true, true);
    ASSERT_TRUE(snapshot);
    // The clipboard was allowed but not needed, since the selection was found through
    // accessibility; the method says so even though no range around a caret was read.
    EXPECT_EQ(snapshot->captureMethod, CursorContextCaptureMethod::accessibilityCursorRange);
    EXPECT_EQ(snapshot->selectedText, QStringLiteral("chosen"));
    // The excerpt comes from the label focused in the editor, independently of where the selection
    // was found.
    EXPECT_EQ(snapshot->focusedTextExcerpt, QStringLiteral("Document words"));
    Q_UNUSED(other);
}

TEST_F(SelectionCaptureContextTest, ThisApplicationGivesNoCursorContextOrActiveApplication)
{
    workspace.setFrontmost(own);
    EXPECT_EQ(capture.captureCursorContextSnapshot(std::nullopt, true, true), std::nullopt);
    EXPECT_EQ(logs.count({QStringLiteral("[SelectionCapture] ⚠️ Skipping Ploxen-owned cursor context")}), 1);
    EXPECT_EQ(capture.captureActiveApplicationSnapshot(std::nullopt), std::nullopt);
    // Naming this application explicitly gives no more than finding it in front.
    EXPECT_EQ(capture.captureActiveApplicationSnapshot(own), std::nullopt);

    // An external application that is named is described even while this one is in front, and the
    // last field of the result records that it was chosen by preference.
    const auto active = capture.captureActiveApplicationSnapshot(editor);
    ASSERT_TRUE(active);
    EXPECT_EQ(*active, (ActiveApplicationSnapshot{QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), 100,
                                                  QStringLiteral("Draft.txt"), false,
                                                  QStringLiteral("preferred_external_app")}));
}

TEST_F(SelectionCaptureContextTest, TextValueOfAnElement)
{
    EXPECT_EQ(capture.textValue(field), QStringLiteral("Hello brave new world"));
    // The paragraph has no text of its own, so the value is that of the field around it.
    const AccessibleElement inner = ax.addElement(field, QStringLiteral("paragraph"));
    EXPECT_EQ(capture.textValue(inner), QStringLiteral("Hello brave new world"));
    const AccessibleElement password = ax.addTextField(editorWindow, QStringLiteral("hunter2"), passwordTextRole());
    // No value at all rather than an empty one, so a caller can't mistake the password field for
    // an empty field.
    EXPECT_EQ(capture.textValue(password), std::nullopt);
}

}  // namespace
}  // namespace ploxen
