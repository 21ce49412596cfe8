/*
 * Builds the capture's plain value records by hand and checks what they normalise, count, clip and
 * refuse, with no desktop, worker or clock behind them. The rules run from the text snapshot and
 * its OCR preference, through cursor context limits and application usability, to the exact
 * replacement target and its trailing text match. Two small helpers supply snapshots and runs of
 * words; several tests walk a table of cases through one loop. The tests share no state, so they
 * can run in any order.
 */
#include "input/capture/ActiveApplicationSnapshot.h"
#include "input/capture/CapturedTextSnapshot.h"
#include "input/capture/CursorContextSnapshot.h"
#include "records/ExactTextReplacementResult.h"
#include "input/capture/ExactTextReplacementTarget.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Workspace.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The defaults describe text read from a focused element of an application called "Editor" that is
// not Ploxen. The OCR preference cases rely on them: a case that passes only a text is judged by
// the focused element rules.
CapturedTextSnapshot snapshot(const QString& text, CapturedTextPath path = CapturedTextPath::focusedDocument,
                              CapturedTextMethod method = CapturedTextMethod::accessibilityFocusedElement,
                              std::optional<QString> appName = QStringLiteral("Editor"), bool own = false)
{
    return CapturedTextSnapshot(text, appName, QStringLiteral("org.example.Editor"), path, method, own);
}

// Joins n copies with single spaces and no trailing one, so the length is n times the word's
// length plus n - 1. Twenty words of 9 letters make 180 + 19 = 199 characters. Changing a count or
// a word moves cases across the length limits below.
QString words(int n, const QString& word = QStringLiteral("word"))
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << word;
    return list.join(QLatin1Char(' '));
}

TEST(CapturedContextRecords, SnapshotTrimsAndCounts)
{
    const CapturedTextSnapshot s(QStringLiteral("  hello world\n"), QStringLiteral(" Notes "), QStringLiteral(" a.b "),
                                 CapturedTextPath::selection, CapturedTextMethod::accessibilitySelection, false);
    EXPECT_EQ(s.text, QStringLiteral("hello world"));
    EXPECT_EQ(s.applicationName, QStringLiteral("Notes"));
    EXPECT_EQ(s.bundleIdentifier, QStringLiteral("a.b"));
    EXPECT_EQ(s.wordCount(), 2);
    EXPECT_EQ(s.lineCount(), 1);
    EXPECT_TRUE(s.hasUsableText());

    // Four pieces lie between the newlines, but the empty one and the one of three spaces do not
    // count, which leaves 2 lines. The tab separates words as a space does, giving 4.
    const auto lines = snapshot(QStringLiteral("first line\n\n   \nsecond\tline"));
    EXPECT_EQ(lines.lineCount(), 2);
    EXPECT_EQ(lines.wordCount(), 4);

    // A name of spaces trims to an empty string that is still present; it does not turn into
    // nullopt. The difference shows in contextLine(), which treats the two differently.
    const auto blankName = snapshot(QStringLiteral("x"), CapturedTextPath::selection,
                                    CapturedTextMethod::accessibilitySelection, QStringLiteral("   "));
    ASSERT_TRUE(blankName.applicationName.has_value());
    EXPECT_EQ(*blankName.applicationName, QString());
}

TEST(CapturedContextRecords, ContextLineCompletenessQualityAndLimitations)
{
    struct Case {
        CapturedTextPath path;
        CapturedTextMethod method;
        std::optional<QString> name;
        QString contextLine;
        CapturedTextCompleteness completeness;
        CapturedTextQuality quality;
        QString firstLimitation;
    };
    // With no name the context line says "Current App", while an empty name that is present stays
    // empty and leaves the line starting with the separator. The first two cases share a path and
    // differ in quality, high against medium, so quality depends on the method.
    const Case cases[] = {
        {CapturedTextPath::selection, CapturedTextMethod::accessibilitySelection, std::nullopt,
         QStringLiteral("Current App \u00B7 Selection"), CapturedTextCompleteness::partial, CapturedTextQuality::high,
         QStringLiteral("Only the currently selected text was captured.")},
        {CapturedTextPath::selection, CapturedTextMethod::clipboardSelection, QString(), QStringLiteral(" \u00B7 Selection"),
         CapturedTextCompleteness::partial, CapturedTextQuality::medium,
         QStringLiteral("Only the currently selected text was captured.")},
        {CapturedTextPath::focusedDocument, CapturedTextMethod::accessibilityFocusedWindow, QStringLiteral("Mail"),
         QStringLiteral("Mail \u00B7 Focused Document"), CapturedTextCompleteness::partial, CapturedTextQuality::high,
         QStringLiteral("Capture is based on the focused document or accessibility text, not a full visual screenshot.")},
        {CapturedTextPath::ocrFallback, CapturedTextMethod::screenOCR, QStringLiteral("Viewer"),
         QStringLiteral("Viewer \u00B7 OCR Fallback"), CapturedTextCompleteness::limited, CapturedTextQuality::medium,
         QStringLiteral("Capture is based on OCR from the visible screen only.")},
    };
    for (const Case& c : cases) {
        const auto s = snapshot(QStringLiteral("text"), c.path, c.method, c.name);
        EXPECT_EQ(s.contextLine(), c.contextLine);
        EXPECT_EQ(s.completeness(), c.completeness);
        EXPECT_EQ(s.quality(), c.quality);
        // first() needs a list that is not empty, so a wrong size must end the test here instead
        // of letting the next line run.
        ASSERT_EQ(s.captureLimitations().size(), 2);
        EXPECT_EQ(s.captureLimitations().first(), c.firstLimitation);
    }
}

TEST(CapturedContextRecords, RawValuesRoundTripAndRejectOthers)
{
    EXPECT_EQ(toString(CapturedTextPath::focusedDocument), QStringLiteral("focused_document"));
    EXPECT_EQ(toString(CapturedTextMethod::accessibilitySelection), QStringLiteral("ax_selection"));
    EXPECT_EQ(toString(CursorContextCaptureMethod::metadataOnly), QStringLiteral("metadata_only"));
    EXPECT_EQ(capturedTextMethodFromString(QStringLiteral("screen_ocr")), CapturedTextMethod::screenOCR);
    // The enumerator's C++ name is not its raw value: the path is written "focused_document", so
    // "focusedDocument" gives nullopt. The match is also strict about case, as "High" shows.
    EXPECT_EQ(capturedTextPathFromString(QStringLiteral("focusedDocument")), std::nullopt);
    EXPECT_EQ(capturedTextQualityFromString(QStringLiteral("High")), std::nullopt);
    EXPECT_EQ(exactTextReplacementResultFromString(QStringLiteral("inputEventFailed")),
              ExactTextReplacementResult::inputEventFailed);
}

TEST(CapturedContextRecords, PrefersOCRSupplementRules)
{
    struct Case {
        const char* name;
        CapturedTextSnapshot snapshot;
        bool prefers;
    };
    // Lengths sit close to the limits. The five-line text has 199 + 23 = 222 characters and needs
    // no OCR, while 20 words of 9 letters stop at 199 and do. For window text, 18 words of 11
    // letters make 215 characters and 19 make 227, which flips the answer. The case naming its
    // application has 21 words and 246 characters, yet still prefers OCR, because "Editor" in the
    // text matches "editor" regardless of case. The last three use a single "x", which is short
    // enough that only their path or ownership can refuse it.
    const Case cases[] = {
        {"89 characters", snapshot(QString(89, QLatin1Char('x'))), true},
        {"long element text, 5 lines", snapshot(words(40) + QStringLiteral("\nalpha\nbeta\ngamma\ndelta")), false},
        {"few words", snapshot(words(12, QStringLiteral("abcdefghij"))), true},
        {"element text under 220", snapshot(words(20, QStringLiteral("abcdefghi"))), true},
        {"window text, 2 lines, 18 words",
         snapshot(words(18, QStringLiteral("abcdefghijk")), CapturedTextPath::focusedDocument,
                  CapturedTextMethod::accessibilityFocusedWindow),
         true},
        {"window text, 19 words",
         snapshot(words(19, QStringLiteral("abcdefghijk")), CapturedTextPath::focusedDocument,
                  CapturedTextMethod::accessibilityFocusedWindow),
         false},
        {"names its own application",
         snapshot(QStringLiteral("Editor ") + words(20, QStringLiteral("abcdefghijk")), CapturedTextPath::focusedDocument,
                  CapturedTextMethod::accessibilityFocusedWindow, QStringLiteral("editor")),
         true},
        {"selection never", snapshot(QStringLiteral("x"), CapturedTextPath::selection), false},
        {"ocr never", snapshot(QStringLiteral("x"), CapturedTextPath::ocrFallback, CapturedTextMethod::screenOCR), false},
        {"own application never",
         snapshot(QStringLiteral("x"), CapturedTextPath::focusedDocument, CapturedTextMethod::accessibilityFocusedElement,
                  QStringLiteral("Editor"), true),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.snapshot.prefersOCRSupplementForScreenSummary(), c.prefers) << c.name;
}

TEST(CapturedContextRecords, ScreenOCRTakesTheApplication)
{
    const auto s = CapturedTextSnapshot::screenOCR(QStringLiteral(" seen "), RunningApplicationInfo{QStringLiteral("org.x.Viewer"), QStringLiteral("Viewer"), 4});
    EXPECT_EQ(s.text, QStringLiteral("seen"));
    EXPECT_EQ(s.applicationName, QStringLiteral("Viewer"));
    EXPECT_EQ(s.path, CapturedTextPath::ocrFallback);
    EXPECT_EQ(s.method, CapturedTextMethod::screenOCR);
    EXPECT_FALSE(s.isPloxenOwned);
    // Without an application the name and id stay nullopt and do not become empty strings.
    const auto none = CapturedTextSnapshot::screenOCR(QStringLiteral("seen"), std::nullopt);
    EXPECT_EQ(none.applicationName, std::nullopt);
    EXPECT_EQ(none.bundleIdentifier, std::nullopt);
}

TEST(CapturedContextRecords, CursorContextLimitsInGraphemes)
{
    // A family emoji is one character of 11 UTF-16 units: limits count characters.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    // 950 emoji exceed the 900 character limit, so the front is cut: "end " takes 4 characters and
    // 896 whole emoji fill the rest. Counting UTF-16 units instead would keep far fewer and could
    // split one.
    QString before;
    for (int i = 0; i < 950; ++i)
        before += family;
    before += QStringLiteral("end ");
    const CursorContextSnapshot s(QStringLiteral(" App "), std::nullopt, QStringLiteral(" Title "),
                                  CursorContextCaptureMethod::accessibilityCursorRange, before,
                                  QStringLiteral("  ") + QString(1000, QLatin1Char('a')), QString(900, QLatin1Char('s')),
                                  QString(2000, QLatin1Char('e')), false);
    EXPECT_TRUE(s.beforeCursor.endsWith(QStringLiteral("end ")));  // trailing space kept
    EXPECT_EQ(s.beforeCursor.size(), 896 * family.size() + 4);     // last 900 characters
    // The two leading spaces go before the clip; clipping first would leave 598 letters.
    EXPECT_EQ(s.afterCursor, QString(600, QLatin1Char('a')));
    EXPECT_EQ(s.selectedText.size(), 800);
    EXPECT_EQ(s.focusedTextExcerpt.size(), 1600);
    EXPECT_EQ(s.appName, QStringLiteral("App"));
    EXPECT_EQ(s.windowTitle, QStringLiteral("Title"));
    // The summary counts characters as well: before=900 stands for 896 * 11 + 4 = 9860 UTF-16
    // units.
    EXPECT_EQ(s.debugSummary(), QStringLiteral("method=ax_cursor_range before=900 after=600 selected=800 excerpt=1600"));
    EXPECT_TRUE(s.hasTextContext());
    EXPECT_EQ(s.appLabel(), QStringLiteral("App"));

    const CursorContextSnapshot empty(QString(), std::nullopt, std::nullopt, CursorContextCaptureMethod::metadataOnly, {}, {},
                                      {}, {}, false);
    EXPECT_FALSE(empty.hasTextContext());
    EXPECT_EQ(empty.appLabel(), QStringLiteral("Current App"));
    // Trimming comes before clipping here: " abcdef " becomes "abcdef", then "def". The raw form
    // keeps outer spaces, which matters for text before the cursor, where a trailing space shows
    // that a word has ended.
    EXPECT_EQ(CursorContextSnapshot::clippedSuffix(QStringLiteral(" abcdef "), 3), QStringLiteral("def"));
    EXPECT_EQ(CursorContextSnapshot::clippedRawSuffix(QStringLiteral("abc  "), 3), QStringLiteral("c  "));
}

TEST(CapturedContextRecords, ActiveApplicationUsability)
{
    ActiveApplicationSnapshot s{QStringLiteral("Mail"), QStringLiteral("org.mail"), 12, std::nullopt, false,
                                QStringLiteral("preferred_external_app")};
    EXPECT_TRUE(s.hasUsableApplication());
    // Ownership alone makes an otherwise complete snapshot unusable.
    s.isPloxenOwned = true;
    EXPECT_FALSE(s.hasUsableApplication());
    // The whole record is replaced, so the ownership flag is false again and the refusal comes
    // from the blank name and missing id.
    s = {QStringLiteral("  "), std::nullopt, std::nullopt, std::nullopt, false, {}};
    EXPECT_FALSE(s.hasUsableApplication());
}

TEST(CapturedContextRecords, ExactTargetRefusals)
{
    const QString own = SelectionCapture::ownApplicationId();
    struct Case {
        const char* name;
        std::optional<QString> id;
        std::optional<qint32> pid;
        std::optional<QString> title;
        bool made;
    };
    // Each refused case spoils one field of an otherwise valid target. The upper-case own id shows
    // that the check for this application ignores case.
    const Case cases[] = {
        {"valid", QStringLiteral(" org.editor "), 42, QStringLiteral(" Doc "), true},
        {"pid 0", QStringLiteral("org.editor"), 0, QStringLiteral("Doc"), false},
        {"no pid", QStringLiteral("org.editor"), std::nullopt, QStringLiteral("Doc"), false},
        {"blank title", QStringLiteral("org.editor"), 42, QStringLiteral("  "), false},
        {"no id", std::nullopt, 42, QStringLiteral("Doc"), false},
        {"own application", own.toUpper(), 42, QStringLiteral("Doc"), false},
        // Only the exact id is this application: names that merely contain it are other people's.
        {"contains tuskel", QStringLiteral("com.example.TuskelNotes"), 42, QStringLiteral("Doc"), true},
        {"contains own id", QStringLiteral("org.") + own + QStringLiteral("-fan.viewer"), 42, QStringLiteral("Doc"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExactTextReplacementTarget::make(c.id, c.pid, c.title).has_value(), c.made) << c.name;
    // The stored id and title are the trimmed ones, so later comparisons do not depend on outer
    // spaces.
    const auto target = ExactTextReplacementTarget::make(QStringLiteral(" org.editor "), 42, QStringLiteral(" Doc "));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->bundleIdentifier, QStringLiteral("org.editor"));
    EXPECT_EQ(target->windowTitle, QStringLiteral("Doc"));
}

TEST(CapturedContextRecords, IsPloxenIsExact)
{
    const QString own = SelectionCapture::ownApplicationId();
    EXPECT_FALSE(SelectionCapture::isPloxen(std::nullopt));
    EXPECT_TRUE(SelectionCapture::isPloxen(own));
    // Exact means the whole id, not its case: lower case still matches, but an added "-helper"
    // does not.
    EXPECT_TRUE(SelectionCapture::isPloxen(own.toLower()));
    EXPECT_FALSE(SelectionCapture::isPloxen(own + QStringLiteral("-helper")));
    EXPECT_FALSE(SelectionCapture::isPloxen(QStringLiteral("org.tuskel.viewer")));
}

TEST(CapturedContextRecords, TrailingSnapshotMatches)
{
    const auto target = *ExactTextReplacementTarget::make(QStringLiteral("org.editor"), 42, QStringLiteral("Doc"));
    // Differs from target in the pid alone, which is enough to stop a match even with the same id,
    // title and text.
    const auto other = *ExactTextReplacementTarget::make(QStringLiteral("org.editor"), 43, QStringLiteral("Doc"));
    const ExactTrailingTextSnapshot plain{target, QStringLiteral("Hello "), 0, 6};
    EXPECT_TRUE(plain.matches(target, QStringLiteral("Hello ")));
    // The text is compared character for character: a missing trailing space or a different case
    // is a mismatch.
    EXPECT_FALSE(plain.matches(target, QStringLiteral("Hello")));
    EXPECT_FALSE(plain.matches(target, QStringLiteral("hello ")));
    EXPECT_FALSE(plain.matches(other, QStringLiteral("Hello ")));
    // Only the third value differs from plain, 4 instead of 0, and it refuses a match although
    // target and text are equal.
    const ExactTrailingTextSnapshot selected{target, QStringLiteral("Hello "), 4, 6};
    EXPECT_FALSE(selected.matches(target, QStringLiteral("Hello ")));
    EXPECT_EQ(ExactTextReplacementResults::afterAppliedMutation(true, true), ExactTextReplacementResult::success);
    // A change that was applied but not confirmed counts as succeeded, yet not as a verified
    // success, so callers must choose the question they mean.
    EXPECT_EQ(ExactTextReplacementResults::afterAppliedMutation(true, false), ExactTextReplacementResult::appliedUnverified);
    EXPECT_TRUE(ExactTextReplacementResults::succeeded(ExactTextReplacementResult::appliedUnverified));
    EXPECT_FALSE(ExactTextReplacementResults::isVerifiedSuccess(ExactTextReplacementResult::appliedUnverified));
}

}  // namespace
}  // namespace ploxen
