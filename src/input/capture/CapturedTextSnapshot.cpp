#include "input/capture/CapturedTextSnapshot.h"

#include "input/capture/CapturedTextLength.h"
#include "input/capture/SelectionCapture.h"
#include "platform/RawValues.h"
#include "platform/Workspace.h"

#include <array>

namespace ploxen {

namespace {

constexpr std::array<std::pair<CapturedTextPath, const char*>, 3> kPaths{{
    {CapturedTextPath::selection, "selection"},
    {CapturedTextPath::focusedDocument, "focused_document"},
    {CapturedTextPath::ocrFallback, "ocr_fallback"},
}};
constexpr std::array<std::pair<CapturedTextMethod, const char*>, 5> kCapturedTextSnapshotMethods{{
    {CapturedTextMethod::accessibilitySelection, "ax_selection"},
    {CapturedTextMethod::clipboardSelection, "clipboard_selection"},
    {CapturedTextMethod::accessibilityFocusedElement, "ax_focused_element"},
    {CapturedTextMethod::accessibilityFocusedWindow, "ax_focused_window"},
    {CapturedTextMethod::screenOCR, "screen_ocr"},
}};
constexpr std::array<std::pair<CapturedTextCompleteness, const char*>, 3> kCompleteness{{
    {CapturedTextCompleteness::full, "full"},
    {CapturedTextCompleteness::partial, "partial"},
    {CapturedTextCompleteness::limited, "limited"},
}};
constexpr std::array<std::pair<CapturedTextQuality, const char*>, 3> kQualities{{
    {CapturedTextQuality::high, "high"},
    {CapturedTextQuality::medium, "medium"},
    {CapturedTextQuality::low, "low"},
}};

std::optional<QString> capturedTextSnapshotTrimmedIfPresent(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    return CapturedTextLength::trimmed(*value);
}

}  // namespace

QString toString(CapturedTextPath value) { return rawValue(kPaths, value); }
QString toString(CapturedTextMethod value) { return rawValue(kCapturedTextSnapshotMethods, value); }
QString toString(CapturedTextCompleteness value) { return rawValue(kCompleteness, value); }
QString toString(CapturedTextQuality value) { return rawValue(kQualities, value); }
std::optional<CapturedTextPath> capturedTextPathFromString(const QString& raw) { return caseForRawValue(kPaths, raw); }
std::optional<CapturedTextMethod> capturedTextMethodFromString(const QString& raw)
{
    return caseForRawValue(kCapturedTextSnapshotMethods, raw);
}
std::optional<CapturedTextCompleteness> capturedTextCompletenessFromString(const QString& raw)
{
    return caseForRawValue(kCompleteness, raw);
}
std::optional<CapturedTextQuality> capturedTextQualityFromString(const QString& raw)
{
    return caseForRawValue(kQualities, raw);
}

CapturedTextSnapshot::CapturedTextSnapshot(const QString& text, const std::optional<QString>& applicationName,
                                           const std::optional<QString>& bundleIdentifier, CapturedTextPath path,
                                           CapturedTextMethod method, bool isPloxenOwned)
    : text(CapturedTextLength::trimmed(text)),
      applicationName(capturedTextSnapshotTrimmedIfPresent(applicationName)),
      bundleIdentifier(capturedTextSnapshotTrimmedIfPresent(bundleIdentifier)),
      path(path),
      method(method),
      isPloxenOwned(isPloxenOwned)
{
}

QString CapturedTextSnapshot::normalizedText() const
{
    return CapturedTextLength::trimmed(text);
}

bool CapturedTextSnapshot::hasUsableText() const
{
    return !normalizedText().isEmpty();
}

int CapturedTextSnapshot::wordCount() const
{
    const QString t = normalizedText();
    int count = 0;
    bool inWord = false;
    for (const QChar c : t) {
        const bool separator = c.isSpace() || CapturedTextLength::isLineBreak(c);
        if (!separator && !inWord)
            ++count;
        inWord = !separator;
    }
    return count;
}

int CapturedTextSnapshot::lineCount() const
{
    const QString t = normalizedText();
    int count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= t.size(); ++i) {
        if (i == t.size() || CapturedTextLength::isLineBreak(t.at(i))) {
            if (!CapturedTextLength::trimmed(t.mid(start, i - start)).isEmpty())
                ++count;
            start = i + 1;
        }
    }
    return count;
}

std::optional<QString> CapturedTextSnapshot::contextLine() const
{
    QString label;
    switch (path) {
    case CapturedTextPath::selection: label = QStringLiteral("Selection"); break;
    case CapturedTextPath::focusedDocument: label = QStringLiteral("Focused Document"); break;
    case CapturedTextPath::ocrFallback: label = QStringLiteral("OCR Fallback"); break;
    }
    return applicationName.value_or(QStringLiteral("Current App")) + QStringLiteral(" \u00B7 ") + label;
}

CapturedTextCompleteness CapturedTextSnapshot::completeness() const
{
    return path == CapturedTextPath::ocrFallback ? CapturedTextCompleteness::limited : CapturedTextCompleteness::partial;
}

CapturedTextQuality CapturedTextSnapshot::quality() const
{
    return method == CapturedTextMethod::clipboardSelection || method == CapturedTextMethod::screenOCR
               ? CapturedTextQuality::medium
               : CapturedTextQuality::high;
}

QStringList CapturedTextSnapshot::captureLimitations() const
{
    switch (path) {
    case CapturedTextPath::selection:
        return {QStringLiteral("Only the currently selected text was captured."),
                QStringLiteral("Unselected surrounding context, sidebars, and status elements may be missing.")};
    case CapturedTextPath::focusedDocument:
        return {QStringLiteral("Capture is based on the focused document or accessibility text, not a full visual screenshot."),
                QStringLiteral("Hidden panes, menus, badges, colors, and non-text UI details may be missing.")};
    case CapturedTextPath::ocrFallback:
        return {QStringLiteral("Capture is based on OCR from the visible screen only."),
                QStringLiteral("Tables, icons, color meaning, truncated regions, and dynamic content may be incomplete or noisy.")};
    }
    return {};
}

bool CapturedTextSnapshot::prefersOCRSupplementForScreenSummary() const
{
    if (path != CapturedTextPath::focusedDocument)
        return false;
    if (!hasUsableText() || isPloxenOwned)
        return false;
    const QString t = normalizedText();
    const int n = CapturedTextLength::graphemeCount(t);
    const int w = wordCount();
    const int l = lineCount();
    if (n < 90 || w < 13)
        return true;
    if (method == CapturedTextMethod::accessibilityFocusedElement && n < 220)
        return true;
    if (applicationName && !applicationName->isEmpty() && t.toLower().contains(applicationName->toLower()) && l < 3
        && w <= 24)
        return true;
    if (method == CapturedTextMethod::accessibilityFocusedWindow && l < 3 && w <= 18)
        return true;
    return false;
}

CapturedTextSnapshot CapturedTextSnapshot::screenOCR(const QString& text,
                                                     const std::optional<RunningApplicationInfo>& application)
{
    std::optional<QString> name;
    std::optional<QString> identifier;
    if (application) {
        name = application->localizedName;
        identifier = application->bundleIdentifier;
    }
    return CapturedTextSnapshot(text, name, identifier, CapturedTextPath::ocrFallback, CapturedTextMethod::screenOCR,
                                SelectionCapture::isPloxen(identifier));
}

}  // namespace ploxen
