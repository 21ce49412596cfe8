// Focused text, cursor context and active application captures of SelectionCapture.

#include "input/capture/AXTextInputDetector.h"
#include "input/capture/CapturedTextLength.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Log.h"

#include <QSet>

namespace ploxen {

namespace {

const QString kSelectionCaptureContextTag = QStringLiteral("[SelectionCapture]");

// The window itself is depth 0, so a limit of 4 lets the walk read five levels.
constexpr int kWindowWalkMaxDepth = 4;
// Shared by the whole walk, not per level: it bounds the requests made for a window with very many
// elements.
constexpr int kWindowWalkNodeBudget = 220;
constexpr int kWindowTextLimit = 6000;
// Counted in graphemes after cleaning: "ok" is dropped, "yes" is kept.
constexpr int kMinimumUsableLength = 3;

// Every run of whitespace becomes one space; the result is trimmed.
QString cleaned(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inSpace = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!inSpace)
                out += QLatin1Char(' ');
            inSpace = true;
        } else {
            out += c;
            inSpace = false;
        }
    }
    return out.trimmed();
}

bool isUsable(const QString& cleanedText)
{
    return CapturedTextLength::graphemeCount(cleanedText) >= kMinimumUsableLength;
}

// The order of the candidates is their priority. One that is absent or too short does not end the
// search, it only passes the turn to the next. The text returned is the cleaned form, so line
// breaks inside it have become spaces.
std::optional<QString> firstUsableText(const QList<std::optional<QString>>& candidates)
{
    for (const auto& candidate : candidates) {
        if (!candidate)
            continue;
        const QString text = cleaned(*candidate);
        if (isUsable(text))
            return text;
    }
    return std::nullopt;
}

std::optional<QString> selectionCaptureContextTrimmedNonEmpty(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString t = value->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Duplicates are compared in cleaned form, so two values that differ only in whitespace are kept
// once. This matters because an element's name, value and description often repeat one another or
// those of its parent.
void appendCandidate(const QString& text, QSet<QString>& seen, QStringList& results)
{
    const QString c = cleaned(text);
    if (!isUsable(c) || seen.contains(c))
        return;
    seen.insert(c);
    results << c;
}

// Walks depth first: an element's own texts come before those of its children, which keeps the
// results in tree order. `nodeBudget`, `seen` and `results` are references shared by all the
// recursive calls, so elements visited in one branch leave fewer for the next.
void collectText(const Accessibility& ax, const AccessibleElement& element, int depth, int maxDepth, int& nodeBudget,
                 QSet<QString>& seen, QStringList& results)
{
    if (nodeBudget < 1 || depth > maxDepth)
        return;
    // Paid for the visit, also when the element turns out to hold no text.
    --nodeBudget;
    const std::optional<QString> values[] = {
        ax.name(element),
        AXTextInputDetector::valueText(ax, element),
        ax.description(element),
        AXTextInputDetector::selectedText(ax, element),
    };
    for (const auto& value : values) {
        if (const auto text = selectionCaptureContextTrimmedNonEmpty(value))
            appendCandidate(*text, seen, results);
    }
    for (const AccessibleElement& child : AXTextInputDetector::axChildren(ax, element))
        collectText(ax, child, depth + 1, maxDepth, nodeBudget, seen, results);
}

}  // namespace

// Tries the focused element first and walks the focused window only when that gives no usable
// text. The two outcomes differ in `method`, and only the first fills `fieldIsSingleLine`. Returns
// nothing when neither source has text of the minimum length.
std::optional<CapturedTextSnapshot> SelectionCapture::captureFocusedTextSnapshot(const App& preferredApp)
{
    const Accessibility& ax = *services_.accessibility;
    const App app = preferredApp ? preferredApp : services_.workspace->frontmostApplication();
    const AppMetadata metadata = appMetadata(app);

    std::optional<AccessibleElement> element = focusedEditableElement(app);
    // No editable element was found, so whatever has the focus is taken, such as a read-only view.
    // Without an application the question is asked without a process id.
    if (!element)
        element = ax.focusedElement(app ? std::optional<qint64>(app->processIdentifier) : std::nullopt);
    if (element) {
        // The value stands before the selection, so a field with both yields its whole content.
        // Description and name come last, since they usually label the element and do not hold its
        // text.
        const std::optional<QString> text = firstUsableText({
            selectionCaptureContextTrimmedNonEmpty(AXTextInputDetector::valueText(ax, *element)),
            selectionCaptureContextTrimmedNonEmpty(AXTextInputDetector::selectedText(ax, *element)),
            selectionCaptureContextTrimmedNonEmpty(ax.description(*element)),
            selectionCaptureContextTrimmedNonEmpty(ax.name(*element)),
        });
        if (text) {
            LogLine(kSelectionCaptureContextTag)
                .text(QStringLiteral("✅ Captured focused element text (%1 chars)").arg(CapturedTextLength::graphemeCount(*text)));
            CapturedTextSnapshot snapshot(*text, metadata.localizedName, metadata.bundleIdentifier, CapturedTextPath::focusedDocument,
                                          CapturedTextMethod::accessibilityFocusedElement, metadata.isPloxenOwned);
            snapshot.fieldIsSingleLine = AXTextInputDetector::isSingleLineField(ax, *element);
            return snapshot;
        }
    }

    if (!app)
        return std::nullopt;
    const std::optional<AccessibleElement> window = ax.focusedWindow(app->processIdentifier);
    if (!window)
        return std::nullopt;
    QSet<QString> seen;
    QStringList results;
    int budget = kWindowWalkNodeBudget;
    collectText(ax, *window, 0, kWindowWalkMaxDepth, budget, seen, results);
    // Cleaning removed the line breaks inside each text, so here one line is one collected text.
    // The limit counts graphemes, separators included, and keeps the beginning.
    const QString joined = CapturedTextLength::firstGraphemes(results.join(QLatin1Char('\n')), kWindowTextLimit);
    if (joined.isEmpty())
        return std::nullopt;
    LogLine(kSelectionCaptureContextTag)
        .text(QStringLiteral("✅ Captured focused window text (%1 chars)").arg(CapturedTextLength::graphemeCount(joined)));
    return CapturedTextSnapshot(joined, metadata.localizedName, metadata.bundleIdentifier, CapturedTextPath::focusedDocument,
                                CapturedTextMethod::accessibilityFocusedWindow, metadata.isPloxenOwned);
}

// Prefers the text around the cursor, read by range from the focused element. When no range can be
// had, it builds a snapshot from the fallbacks the caller allowed, and with none of them, or none
// successful, still returns the application and window title as `metadataOnly`. Nothing is
// returned only for a Ploxen-owned application.
std::optional<CursorContextSnapshot> SelectionCapture::captureCursorContextSnapshot(const App& preferredApp,
                                                                                    bool includeClipboardFallback,
                                                                                    bool includeFullDocumentFallback)
{
    const Accessibility& ax = *services_.accessibility;
    const App app = preferredNonPloxenApp(preferredApp);
    const AppMetadata metadata = appMetadata(app);
    // Decided before any title or text is read from the application.
    if (metadata.isPloxenOwned) {
        LogLine(kSelectionCaptureContextTag).text(QStringLiteral("⚠️ Skipping Ploxen-owned cursor context"));
        return std::nullopt;
    }
    const std::optional<QString> windowTitle = focusedWindowTitle(app);

    std::optional<AccessibleElement> element = focusedEditableElement(app);
    if (!element)
        element = ax.focusedElement(app ? std::optional<qint64>(app->processIdentifier) : std::nullopt);
    const std::optional<AccessibleTextRange> range =
        element ? AXTextInputDetector::selectedTextRange(ax, *element) : std::nullopt;

    // A negative location names no cursor position and goes to the fallbacks, like a missing
    // range.
    if (element && range && range->location >= 0) {
        const int location = range->location;
        const int selectedLength = std::max(range->length, 0);
        const int end = std::max(location + selectedLength, 0);
        const std::optional<int> count = AXTextInputDetector::numberOfCharacters(ax, *element);
        const int afterLimit = CursorContextSnapshot::afterCursorLimit;
        // With 100 characters and a selection ending at 90, at most 10 are asked for. An unknown
        // count, or one not beyond `end`, is not taken as proof that nothing follows: the full
        // limit is requested instead.
        const int afterLength = (!count || *count - end <= 0) ? afterLimit : std::min(*count - end, afterLimit);

        QString before;
        const int beforeStart = location > CursorContextSnapshot::beforeCursorLimit
                                    ? location - CursorContextSnapshot::beforeCursorLimit
                                    : 0;
        // A cursor at 0 has nothing before it and makes no request. `before` is kept untrimmed,
        // unlike the other parts, so a space just typed before the cursor survives.
        if (location - beforeStart >= 1)
            before = AXTextInputDetector::stringForRange(ax, *element, {beforeStart, location - beforeStart}).value_or(QString());

        std::optional<QString> selected;
        if (selectedLength >= 1)
            selected = selectionCaptureContextTrimmedNonEmpty(AXTextInputDetector::stringForRange(ax, *element, {location, selectedLength}));
        // Also reached with an empty range, so a selection the element reports only as text is
        // still picked up.
        if (!selected)
            selected = selectionCaptureContextTrimmedNonEmpty(AXTextInputDetector::selectedText(ax, *element));

        std::optional<QString> after;
        if (afterLength >= 1)
            after = selectionCaptureContextTrimmedNonEmpty(AXTextInputDetector::stringForRange(ax, *element, {end, afterLength}));

        CursorContextSnapshot snapshot(metadata.localizedName, metadata.bundleIdentifier, windowTitle,
                                       CursorContextCaptureMethod::accessibilityCursorRange, before,
                                       after.value_or(QString()), selected.value_or(QString()), QString(), false);
        LogLine(kSelectionCaptureContextTag).text(QStringLiteral("✅ Cursor context captured ") + snapshot.debugSummary());
        return snapshot;
    }

    QString selectedText;
    CursorContextCaptureMethod method = CursorContextCaptureMethod::metadataOnly;
    if (includeClipboardFallback) {
        // Asked without naming `app`, so the snapshot's own ownership flag is checked before its
        // text is used.
        const auto selection = captureSelectionSnapshot(std::nullopt, true);
        if (selection && !selection->isPloxenOwned) {
            selectedText = selection->text.trimmed();
            // Only the clipboard is told apart; a selection obtained by another method is reported
            // as `accessibilityCursorRange`.
            method = selection->method == CapturedTextMethod::clipboardSelection
                         ? CursorContextCaptureMethod::clipboardSelection
                         : CursorContextCaptureMethod::accessibilityCursorRange;
        }
    }
    QString excerpt;
    if (includeFullDocumentFallback) {
        const auto document = captureFocusedTextSnapshot(app);
        if (document && !document->isPloxenOwned) {
            excerpt = document->text.trimmed();
            // The excerpt is added beside a selection, but the method already set by that
            // selection stays.
            if (method == CursorContextCaptureMethod::metadataOnly)
                method = CursorContextCaptureMethod::accessibilityFocusedDocument;
        }
    }
    CursorContextSnapshot snapshot(metadata.localizedName, metadata.bundleIdentifier, windowTitle, method, QString(),
                                   QString(), selectedText, excerpt, false);
    LogLine(kSelectionCaptureContextTag).text(QStringLiteral("✅ Cursor context fallback ") + snapshot.debugSummary());
    return snapshot;
}

std::optional<ActiveApplicationSnapshot> SelectionCapture::captureActiveApplicationSnapshot(const App& preferredApp)
{
    // A preferred application is taken as it is, so the ownership check below is what turns away
    // one of Ploxen's own.
    const App app = preferredApp ? preferredApp : preferredNonPloxenApp(std::nullopt);
    if (!app)
        return std::nullopt;
    const AppMetadata metadata = appMetadata(app);
    if (metadata.isPloxenOwned)
        return std::nullopt;
    ActiveApplicationSnapshot snapshot;
    snapshot.appName = metadata.localizedName;
    snapshot.bundleIdentifier = metadata.bundleIdentifier;
    snapshot.processIdentifier = qint32(app->processIdentifier);
    snapshot.windowTitle = focusedWindowTitle(app);
    snapshot.isPloxenOwned = false;
    snapshot.source = QStringLiteral("preferred_external_app");
    return snapshot;
}

// Tries the element itself and then, if it is editable, the editable element found for it. All
// three sources of the first are used up before the second is asked. The result is only trimmed:
// line breaks and repeated spaces inside it remain, unlike in the focused text capture.
std::optional<QString> SelectionCapture::textValue(const AccessibleElement& element)
{
    const Accessibility& ax = *services_.accessibility;
    QList<AccessibleElement> candidates{element};
    if (isEditable(element)) {
        // The lookup may answer with the same element, which would only repeat the failed
        // requests.
        if (const auto editable = AXTextInputDetector::editableElement(ax, element); editable && !(*editable == element))
            candidates << *editable;
    }
    for (const AccessibleElement& candidate : candidates) {
        if (const auto value = selectionCaptureContextTrimmedNonEmpty(AXTextInputDetector::valueText(ax, candidate)))
            return value;
        // Serves elements that give no value but do give characters by range; a count of 0 makes
        // no request.
        if (const auto count = AXTextInputDetector::numberOfCharacters(ax, candidate); count && *count > 0) {
            if (const auto text = selectionCaptureContextTrimmedNonEmpty(AXTextInputDetector::stringForRange(ax, candidate, {0, *count})))
                return text;
        }
        if (const auto selected = selectionCaptureContextTrimmedNonEmpty(AXTextInputDetector::selectedText(ax, candidate)))
            return selected;
    }
    return std::nullopt;
}

}  // namespace ploxen
