/*
 * Normalises the text around a cursor once, in the constructor, so that the queries work on values
 * already trimmed and cut. The clipping helpers differ in which end they keep and whether they
 * trim first. The fields stay public, and a later assignment to one bypasses both steps.
 */
#include "input/capture/CursorContextSnapshot.h"

#include "input/capture/CapturedTextLength.h"
#include "platform/RawValues.h"

#include <array>

namespace ploxen {

namespace {

// Both conversions below read this one table, so a method and its raw string cannot drift apart. A
// new enum value needs a row here and a larger array size.
constexpr std::array<std::pair<CursorContextCaptureMethod, const char*>, 4> kCursorContextSnapshotMethods{{
    {CursorContextCaptureMethod::accessibilityCursorRange, "ax_cursor_range"},
    {CursorContextCaptureMethod::accessibilityFocusedDocument, "ax_focused_document"},
    {CursorContextCaptureMethod::clipboardSelection, "clipboard_selection"},
    {CursorContextCaptureMethod::metadataOnly, "metadata_only"},
}};

// Keeps absent and blank apart: none stays none, while a name of spaces becomes a present, empty
// string. appLabel therefore tests for both.
std::optional<QString> cursorContextSnapshotTrimmedIfPresent(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    return CapturedTextLength::trimmed(*value);
}

}  // namespace

QString toString(CursorContextCaptureMethod value) { return rawValue(kCursorContextSnapshotMethods, value); }
std::optional<CursorContextCaptureMethod> cursorContextCaptureMethodFromString(const QString& raw)
{
    return caseForRawValue(kCursorContextSnapshotMethods, raw);
}

CursorContextSnapshot::CursorContextSnapshot(const std::optional<QString>& appName,
                                             const std::optional<QString>& bundleIdentifier,
                                             const std::optional<QString>& windowTitle,
                                             CursorContextCaptureMethod captureMethod, const QString& beforeCursor,
                                             const QString& afterCursor, const QString& selectedText,
                                             const QString& focusedTextExcerpt, bool isPloxenOwned)
    : appName(cursorContextSnapshotTrimmedIfPresent(appName)),
      bundleIdentifier(cursorContextSnapshotTrimmedIfPresent(bundleIdentifier)),
      windowTitle(cursorContextSnapshotTrimmedIfPresent(windowTitle)),
      captureMethod(captureMethod),
      beforeCursor(clippedRawSuffix(beforeCursor, beforeCursorLimit)),
      afterCursor(clippedPrefix(afterCursor, afterCursorLimit)),
      selectedText(clippedPrefix(selectedText, selectedTextLimit)),
      focusedTextExcerpt(clippedPrefix(focusedTextExcerpt, focusedTextExcerptLimit)),
      isPloxenOwned(isPloxenOwned)
{
}

// beforeCursor is not trimmed, so a single space before the cursor already counts as context,
// while a selection of spaces was trimmed to nothing and does not.
bool CursorContextSnapshot::hasTextContext() const
{
    return !beforeCursor.isEmpty() || !afterCursor.isEmpty() || !selectedText.isEmpty() || !focusedTextExcerpt.isEmpty();
}

QString CursorContextSnapshot::appLabel() const
{
    return appName && !appName->isEmpty() ? *appName : QStringLiteral("Current App");
}

// Prints lengths only, so the user's text does not end up in the summary.
QString CursorContextSnapshot::debugSummary() const
{
    using CapturedTextLength::graphemeCount;
    return QStringLiteral("method=%1 before=%2 after=%3 selected=%4 excerpt=%5")
        .arg(toString(captureMethod))
        .arg(graphemeCount(beforeCursor))
        .arg(graphemeCount(afterCursor))
        .arg(graphemeCount(selectedText))
        .arg(graphemeCount(focusedTextExcerpt));
}

// Trimming comes before the cut, so outer whitespace uses up none of the limit: "  abcd" with
// limit 3 gives "abc". The cut itself can still leave a space at the end.
QString CursorContextSnapshot::clippedPrefix(const QString& text, int limit)
{
    return CapturedTextLength::firstGraphemes(CapturedTextLength::trimmed(text), limit);
}

QString CursorContextSnapshot::clippedSuffix(const QString& text, int limit)
{
    return CapturedTextLength::lastGraphemes(CapturedTextLength::trimmed(text), limit);
}

// Without the trim, "ab " with limit 2 gives "b ", where clippedSuffix gives "ab".
QString CursorContextSnapshot::clippedRawSuffix(const QString& text, int limit)
{
    return CapturedTextLength::lastGraphemes(text, limit);
}

}  // namespace ploxen
