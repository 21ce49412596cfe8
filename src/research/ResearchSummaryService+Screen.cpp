// Summaries of text captured from the screen: the managed backend's deep analysis, laid out in the
// structure the user asked for (and an explicit failure document when that backend fails), or a
// summary built by fixed rules from the captured lines; and the one short paragraph a saved screen
// capture keeps, written by a model and built by the same rules when the model's is unusable.

#include "research/ResearchSummaryService.h"

#include "research/ResearchSummaryText.h"

#include "llm/LLMUserFacingOutputSanitizer.h"
#include "platform/Log.h"
#include "platform/Regex.h"
#include "records/DictationProcessingRecord.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace ploxen {

namespace {

// Takes the place of the capture limitations wherever no snapshot was given, so that a summary
// without metadata still says what it rests on.
const QString missingMetadataNote = QStringLiteral("Capture metadata is missing; the analysis is based only on extracted text.");
// Contains the word "fullscreen", which mergedTechnicalCaptureNotes searches for, so notes that
// already hold this advice do not get it a second time. Keep that word when rewording.
const QString fullscreenAdvice = QStringLiteral("Please capture a fullscreen screenshot and send it again.");

QString screenCollapsed(const QString& text) { return ResearchSummaryText::collapsed(text).trimmed(); }


// Lengths are asked of the same helper that makes the cuts, and not of QString::size(), which
// counts UTF-16 units and so counts many emoji as two.
int screenCharacters(const QString& text) { return ResearchSummaryText::characterCount(text); }

// Returns the cleaned items in order, or the fallback as the single item when none survives
// cleaning, so the section built from the list has at least one bullet.
QStringList screenSanitizedList(const QStringList& items, const QString& fallback)
{
    QStringList kept;
    for (const QString& item : items) {
        const QString clean = ResearchSummaryText::sanitizeAnalysisField(item);
        if (!clean.isEmpty())
            kept << clean;
    }
    return kept.isEmpty() ? QStringList{fallback} : kept;
}

// The non-blank lines in screen order, trimmed: "  - Fix", "" and " Run " give "- Fix" and "Run".
// The prefix tests further down, such as the one for a leading dash, rely on this trim.
QStringList sanitizedScreenLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

// Compares lines trimmed and in lower case and keeps the first spelling: "Run tests" followed by
// "run tests" leaves "Run tests". It does no clipping itself. Callers pass clipped lines, so two
// long lines that differ only after the cut become one.
QStringList dedupedClippedScreenLines(const QStringList& lines)
{
    QStringList kept;
    QSet<QString> keys;
    for (const QString& line : lines) {
        const QString key = line.trimmed().toLower();
        if (key.isEmpty() || keys.contains(key))
            continue;
        keys.insert(key);
        kept << line;
    }
    return kept;
}

// Each full stop, exclamation mark or question mark ends a sentence, and each sentence comes back
// with a full stop: "Build ok! Ready?" gives "Build ok." and "Ready." Text without a mark is one
// sentence. Empty pieces are skipped, so "Wait... done" gives two sentences and no stray stops.
QStringList splitScreenSummarySentences(const QString& text)
{
    static const Regex marks(QStringLiteral("[.!?]"));
    QStringList sentences;
    for (const QString& piece : marks.replace(screenCollapsed(text), QStringLiteral("\n")).split(QLatin1Char('\n'))) {
        const QString sentence = piece.trimmed();
        if (!sentence.isEmpty())
            sentences << sentence + QLatin1Char('.');
    }
    return sentences;
}

// Lets a caller clip a sentence and then add its own full stop without doubling it: "Done?!"
// becomes "Done". The second trim removes a space that stood before the marks.
QString stripTrailingSentencePunctuation(const QString& text)
{
    QString stripped = text.trimmed();
    while (!stripped.isEmpty() && QStringLiteral(".!?…").contains(stripped.back()))
        stripped.chop(1);
    return stripped.trimmed();
}

// Kept in lower case because they are compared with lowered text. They serve two tests:
// isAbstractTaxonomyLine uses them as whole lines and prefixes, looksLikeAbstractScreenTaxonomy
// counts them anywhere in a reply. A new term therefore affects both which screen lines are used
// and which model replies are rejected.
const QStringList categoryTerms{"definition", "purpose", "content", "comprehensive document", "structured and organized manner", "explore codex content"};
// Compared with the whole lowered line, so "Plan" is skipped as a label while "Plan the release"
// stays a candidate.
const QStringList navigationLabels{"new session", "pinned", "more", "projects", "automations", "plugins", "search", "plan", "code", "accept edits"};

bool screenIsShortLabel(const QString& lower)
{
    return screenCharacters(lower) <= 12 && (lower == QLatin1String("home") || lower == QLatin1String("history") || lower == QLatin1String("assistant"));
}

// True for lines that name a category without saying anything. "Purpose:" matches the bare
// pattern, and "Content overview", at 16 characters, falls under the prefix rule; "Content was
// moved to the archive", at 32, does not. A blank line counts as abstract too, so callers need no
// test of their own for it.
bool isAbstractTaxonomyLine(const QString& line)
{
    static const Regex bare(QStringLiteral("^(definition|purpose|content)\\s*[:\\-]?\\s*$"));
    const QString key = line.trimmed().toLower();
    if (key.isEmpty() || categoryTerms.contains(key) || bare.matches(key))
        return true;
    return screenCharacters(key) <= 18 && std::any_of(categoryTerms.begin(), categoryTerms.end(), [&key](const QString& term) { return key.startsWith(term); });
}

// A case-sensitive substring search, so callers lower the text first where case should not matter.
// The words are converted from UTF-8 because some contain umlauts, which a Latin-1 reading would
// garble.
bool screenContainsAny(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&text](const char* word) { return text.contains(QString::fromUtf8(word)); });
}

// The first pass looks through the whole list for an action word, and only then does the second
// settle for a question. With "Ready?" above "Run tests", the result is "Run tests" although the
// question comes first on screen.
std::optional<QString> preferredNextRelevantLine(const QStringList& lines, const QStringList& excluding)
{
    // The excluded lines are stored in the same trimmed, lower-case form that the candidates are
    // looked up in; otherwise a difference in case would let one through.
    QSet<QString> excluded;
    for (const QString& line : excluding)
        excluded.insert(line.trimmed().toLower());
    for (const QString& line : lines) {
        const QString lower = line.toLower();
        if (!isAbstractTaxonomyLine(line) && !excluded.contains(lower.trimmed())
            && screenContainsAny(lower, {"next", "should", "test", "open", "click", "run", "review", "fix", "check", "verify", "prüf", "nächste", "sollte"}))
            return ResearchSummaryService::clippedScreenDetail(line, 100);
    }
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('?')))
            return ResearchSummaryService::clippedScreenDetail(line, 100);
    }
    return std::nullopt;
}

// Takes the first sentence longer than 18 characters, counting its full stop. From "Build ok.
// Deployment to staging finished", the first sentence has 9 characters and is passed over, which
// gives "Current status: Deployment to staging finished."
std::optional<QString> preferredStateSentence(const QString& text)
{
    for (const QString& sentence : splitScreenSummarySentences(text)) {
        if (screenCharacters(sentence) > 18)
            return QStringLiteral("Current status: ") + ResearchSummaryService::clippedScreenDetail(stripTrailingSentencePunctuation(sentence), 170)
                   + QLatin1Char('.');
    }
    return std::nullopt;
}

// Picks the line the screen seems to be about, in falling order of preference: a line of more than
// 12 characters that is no list item, then any line that is not a bare category, then the start of
// the fallback text. For "1. Run tests", "Notes" and "Release checklist", the first pass returns
// "Release checklist".
QString preferredAnchorScreenLine(const QStringList& lines, const QString& fallback)
{
    static const Regex numbered(QStringLiteral("^\\d+\\."));
    for (const QString& line : lines) {
        if (!isAbstractTaxonomyLine(line) && screenCharacters(line) > 12 && !line.startsWith(QLatin1Char('-')) && !line.startsWith(QLatin1Char('*'))
            && !numbered.matches(line))
            return ResearchSummaryService::clippedScreenDetail(line, 120);
    }
    for (const QString& line : lines) {
        if (!isAbstractTaxonomyLine(line))
            return ResearchSummaryService::clippedScreenDetail(line, 120);
    }
    return ResearchSummaryService::clippedScreenDetail(ResearchSummaryText::firstCharacters(fallback, 140), 120);
}

// Three details a, b and c become "a, b and c", or "a, b und c" when the language hint starts with
// "de". Each is clipped before joining, so one long line cannot crowd out the others.
QString localizedJoinedDetailList(const QStringList& details, const QString& languageHint)
{
    QStringList clipped;
    for (const QString& detail : details)
        clipped << ResearchSummaryService::clippedScreenDetail(detail, 82);
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    if (clipped.size() <= 1)
        return clipped.value(0);
    const QString last = clipped.takeLast();
    return clipped.join(QStringLiteral(", ")) + (languageHint.startsWith(QLatin1String("de")) ? QStringLiteral(" und ") : QStringLiteral(" and ")) + last;
}

// The order matters because callers cut the result from the front: with four observed items, three
// interpretations and a limit of five, the bullets are the four observed items and one
// interpretation. Duplicates are looked for after clipping, so lines that end up the same are
// listed once.
QStringList screenSummaryBulletCandidates(const QStringList& recognized, const QStringList& interpretation,
                                          const QList<DeepScreenAnalysisActionPoint>& actions)
{
    QStringList lines = recognized + interpretation;
    for (const DeepScreenAnalysisActionPoint& point : actions)
        lines << point.action + QStringLiteral(" because ") + point.reason;
    QStringList kept;
    for (const QString& line : lines) {
        const QString clipped = ResearchSummaryService::clippedScreenDetail(line, 120);
        if (!clipped.isEmpty() && !kept.contains(clipped))
            kept << clipped;
    }
    return kept;
}

// Returns at least one point. Priorities are limited to three words: " high " becomes HIGH, while
// "urgent" is none of them and becomes MEDIUM.
QList<DeepScreenAnalysisActionPoint> sanitizedActionPoints(const QList<DeepScreenAnalysisActionPoint>& points)
{
    QList<DeepScreenAnalysisActionPoint> kept;
    for (const DeepScreenAnalysisActionPoint& point : points) {
        const QString action = ResearchSummaryText::sanitizeAnalysisField(point.action);
        const QString reason = ResearchSummaryText::sanitizeAnalysisField(point.reason);
        // Both halves are needed, because every point is later written as "action because reason".
        if (action.isEmpty() || reason.isEmpty())
            continue;
        QString priority = point.priority.trimmed().toUpper();
        if (priority != QLatin1String("HIGH") && priority != QLatin1String("MEDIUM") && priority != QLatin1String("LOW"))
            priority = QStringLiteral("MEDIUM");
        kept.append({priority, action, reason});
    }
    // An empty list would leave the action section with a heading and nothing below it, so the
    // advice to capture again is put there.
    if (kept.isEmpty())
        kept.append({QStringLiteral("HIGH"), fullscreenAdvice, QStringLiteral("the current capture is incomplete and could miss important visible content")});
    return kept;
}

// Puts the response's own notes first and the snapshot's limitations after them. Unless a snapshot
// reports a full capture, the result also tells the user how to get a better one.
QStringList mergedTechnicalCaptureNotes(const QStringList& notes, const std::optional<CapturedTextSnapshot>& snapshot)
{
    QStringList merged;
    for (const QString& note : notes) {
        const QString clean = ResearchSummaryText::sanitizeAnalysisField(note);
        if (!clean.isEmpty())
            merged << clean;
    }
    // A limitation already among the notes is skipped. managedDeepScreenAnalysisFailureDocument
    // and incompleteScreenCaptureDocument depend on this, since they put the same limitations into
    // the response beforehand.
    for (const QString& limitation : snapshot ? snapshot->captureLimitations() : QStringList{missingMetadataNote}) {
        const QString clean = ResearchSummaryText::sanitizeAnalysisField(limitation);
        if (!clean.isEmpty() && !merged.contains(clean))
            merged << clean;
    }
    // Without a snapshot the capture cannot be taken as full, so that case goes on to the advice
    // as well.
    if (snapshot && snapshot->completeness() == CapturedTextCompleteness::full)
        return merged;
    // Any note that mentions fullscreen, in English or German and in any case, counts as the
    // advice having been given.
    if (!std::any_of(merged.begin(), merged.end(), [](const QString& note) {
            return note.contains(QLatin1String("fullscreen"), Qt::CaseInsensitive) || note.contains(QLatin1String("Vollbildmodus"), Qt::CaseInsensitive);
        }))
        merged << fullscreenAdvice;
    return merged;
}

QString screenBulletLines(const QStringList& items)
{
    QStringList lines;
    for (const QString& item : items)
        lines << QStringLiteral("- ") + item;
    return lines.join(QLatin1Char('\n'));
}

// Numbers start at one and follow the order of the list, for example "1. [HIGH] Run tests because
// the build is red".
QString screenActionLines(const QList<DeepScreenAnalysisActionPoint>& actions)
{
    QStringList lines;
    for (qsizetype i = 0; i < actions.size(); ++i)
        lines << QStringLiteral("%1. [").arg(i + 1) + actions[i].priority + QStringLiteral("] ") + actions[i].action + QStringLiteral(" because ")
                     + actions[i].reason;
    return lines.join(QLatin1Char('\n'));
}

// Both the backend's own Markdown and the text built here pass through this, so the two kinds of
// document are sanitized and normalized in the same way.
QString screenFinishedMarkdown(const QString& markdown)
{
    return ResearchSummaryService::normalizedMarkdownForSummary(LLMUserFacingOutputSanitizer::sanitize(markdown));
}

// Cleans every part of the response first, with fallbacks for empty ones, and then picks a layout
// by structure. All layouts start with the concise summary and end with the technical notes. A
// structure other than the three named ones gets the full layout.
QString buildDeepScreenAnalysisMarkdown(const DeepScreenAnalysisResponsePayload& response, const QString& structure, const QString& detailLevel,
                                        const std::optional<CapturedTextSnapshot>& snapshot)
{
    const QStringList observed = screenSanitizedList(response.recognizedContent, QStringLiteral("No reliable content was recognized."));
    const QStringList interpretation = screenSanitizedList(response.contextualInterpretation, QStringLiteral("No reliable interpretation was possible."));
    const QStringList notes = mergedTechnicalCaptureNotes(response.technicalCaptureNotes, snapshot);
    const QList<DeepScreenAnalysisActionPoint> actions = sanitizedActionPoints(response.actionPoints);
    const QString cleanedSummary = ResearchSummaryText::sanitizeAnalysisField(response.conciseSummary);
    const QStringList sentences = splitScreenSummarySentences(cleanedSummary);
    // At most five sentences are kept. The cleaned text is used as it is only when splitting
    // leaves nothing, as with "...", and the fixed sentence stands in when the field is empty.
    const QString concise = !sentences.isEmpty() ? sentences.mid(0, 5).join(QLatin1Char(' '))
                            : !cleanedSummary.isEmpty()
                                ? cleanedSummary
                                : QStringLiteral("The visible screen content could only be analyzed partially and from extracted text.");
    const QStringList bullets = screenSummaryBulletCandidates(observed, interpretation, actions);
    const bool detailed = detailLevel == QLatin1String("detailed");
    // These limits apply to the bullets and actionPoints layouts. The top-three layout has its own
    // of three bullets and two actions, and the full layout lists everything.
    const int keyLimit = detailed ? 6 : 5;
    const int actionLimit = detailed ? 4 : 3;
    const QString notesSection = QStringLiteral("\n\n### 🛠️ Technical Capture Notes\n") + screenBulletLines(notes);
    const QString head = QStringLiteral("## CONCISE SUMMARY\n\n") + concise;
    if (structure == QLatin1String("bullets"))
        return screenFinishedMarkdown(head + QStringLiteral("\n\n## KEY POINTS\n\n") + screenBulletLines(bullets.mid(0, keyLimit)) + QStringLiteral("\n\n## ACTION POINTS\n\n")
                                + screenActionLines(actions.mid(0, actionLimit)) + notesSection);
    if (structure == QLatin1String("topThree"))
        return screenFinishedMarkdown(head + QStringLiteral("\n\n## TOP 3 POINTS\n\n") + screenBulletLines(bullets.mid(0, 3)) + QStringLiteral("\n\n## ACTION ITEMS\n\n")
                                + screenActionLines(actions.mid(0, 2)) + notesSection);
    if (structure == QLatin1String("actionPoints"))
        return screenFinishedMarkdown(head + QStringLiteral("\n\n## ACTION ITEMS\n\n") + screenActionLines(actions.mid(0, actionLimit)) + QStringLiteral("\n\n### KEY POINTS\n")
                                + screenBulletLines(bullets.mid(0, 4)) + notesSection);
    return screenFinishedMarkdown(head + QStringLiteral("\n\n## DETAILED ACTION POINTS\n\n### 🔍 Observed Content\n") + screenBulletLines(observed)
                            + QStringLiteral("\n\n### 🧠 Contextual Interpretation\n") + screenBulletLines(interpretation)
                            + QStringLiteral("\n\n### ✅ Recommended Actions\n") + screenActionLines(actions) + notesSection);
}

QString screenKindPhrase(const QString& joined, ScreenSummaryMode mode)
{
    if (joined.contains(QLatin1String("status")) || screenContainsAny(joined, {"build", "deploy", "smoke test", "läuft"}))
        return QStringLiteral("a status update");
    if (screenContainsAny(joined, {"bug", "error", "issue", "regression", "blocker"}))
        return QStringLiteral("a bug or issue report");
    if (screenContainsAny(joined, {"next steps", "nächste schritte", "plan", "todo"}))
        return QStringLiteral("a planning or working note");
    if (screenContainsAny(joined, {"review", "feedback", "comment"}))
        return QStringLiteral("a review or feedback note");
    return mode == ScreenSummaryMode::analyze ? QStringLiteral("an analytical screen") : QStringLiteral("a content summary screen");
}

// Builds sentences in order of importance: focus, status, visible details, next action. For
// "Release checklist" above "Run smoke test 3" in an application named Editor, the brief form is
// "The screen is in Editor, focused on Release checklist. Current status: Release checklist Run
// smoke test 3."
QString deterministicScreenSummaryParagraph(const QString& text, const QString& languageHint, ScreenSummaryMode mode,
                                            const std::optional<CapturedTextSnapshot>& snapshot, bool brief)
{
    const QString compact = screenCollapsed(text);
    const QStringList lines = sanitizedScreenLines(text);
    const QString application = snapshot && snapshot->applicationName ? snapshot->applicationName->trimmed() : QString();
    const QString anchor = preferredAnchorScreenLine(lines, compact);
    const QStringList details = ResearchSummaryService::extractConcreteScreenDetails(lines).mid(0, brief ? 2 : 4);
    // The details are passed as exclusions, so that the next action does not repeat a point
    // already listed among them.
    const std::optional<QString> next = preferredNextRelevantLine(lines, details);
    QStringList sentences;
    if (!application.isEmpty() && !anchor.isEmpty())
        sentences << QStringLiteral("The screen is in ") + application + QStringLiteral(", focused on ") + anchor + QLatin1Char('.');
    else if (anchor.isEmpty())
        sentences << QStringLiteral("The screen shows a concrete work context (") + screenKindPhrase(lines.join(QLatin1Char(' ')).toLower(), mode) + QStringLiteral(").");
    else
        sentences << QStringLiteral("The screen is focused on ") + anchor + QLatin1Char('.');
    if (const auto state = preferredStateSentence(compact))
        sentences << *state;
    if (!details.isEmpty())
        sentences << QStringLiteral("Concrete visible points: ") + localizedJoinedDetailList(details, languageHint) + QLatin1Char('.');
    if (next && !next->isEmpty())
        sentences << QStringLiteral("Next practical action: ") + *next + QLatin1Char('.');
    QStringList kept;
    for (const QString& sentence : sentences) {
        const QString clean = screenCollapsed(sentence);
        if (!clean.isEmpty())
            kept << clean;
    }
    // The cut is made from the front, so the brief form usually holds focus and status. The
    // details move up when there is no status sentence, and a next action can only follow if both
    // of those are absent.
    return kept.mid(0, brief ? 2 : 4).join(QLatin1Char(' '));
}

}  // namespace

// The limit includes the ellipsis: with a limit of 5, "abcdefgh" becomes "abcd…". Trimming after
// the cut avoids a space before the ellipsis, so the result may be shorter than the limit. Text
// that fits comes back with its whitespace collapsed.
QString ResearchSummaryService::clippedScreenDetail(const QString& text, int limit)
{
    const QString clean = screenCollapsed(text);
    if (screenCharacters(clean) <= limit)
        return clean;
    return ResearchSummaryText::firstCharacters(clean, limit - 1).trimmed() + QStringLiteral("…");
}

// Ranks lines by how concrete they look and returns them best first, clipped and without
// duplicates. "Fix build.sh" scores 12: 5 as a short line with a file ending, 4 for "build" and 3
// for "fix". "Meeting notes from Monday" scores 1 for its length alone, and "Hello world" scores 0
// and is left out.
QStringList ResearchSummaryService::extractConcreteScreenDetails(const QStringList& lines)
{
    static const Regex digit(QStringLiteral("\\d"));
    QList<std::pair<QString, int>> scored;
    // Joining and splitting again means an entry that itself contains line breaks is scored line
    // by line, and blank entries disappear.
    for (const QString& line : sanitizedScreenLines(lines.join(QLatin1Char('\n')))) {
        const QString lower = line.toLower();
        if (isAbstractTaxonomyLine(line) || navigationLabels.contains(lower) || screenIsShortLabel(lower))
            continue;
        const bool file = screenContainsAny(line, {"/", ".md", ".swift", ".sh", ".json"});
        const int length = screenCharacters(line);
        // A path or file ending outweighs any single word group below. Each group adds its points
        // once, however many of its words occur: "smoke test" gains 4, not 8.
        int score = file ? (length < 18 ? 5 : 6) : (length >= 18 ? 1 : 0);
        if (screenContainsAny(lower, {"read ", "searched for", "search", "branch", "workspace"}))
            score += 4;
        if (screenContainsAny(lower, {"fn", "cmd", "smoke", "test", "build", "deploy"}))
            score += 4;
        if (screenContainsAny(lower, {"fix", "implement", "review", "open", "check", "verify", "update"}))
            score += 3;
        if (screenContainsAny(lower, {"handoff", "worklog", "assistant", "notch", "history", "summary"}))
            score += 2;
        if (screenContainsAny(lower, {"todo", "next", "nächste", "action point", "priorit"}))
            score += 3;
        if (line.contains(QLatin1Char('?')) || screenContainsAny(lower, {"should", "sollte"}))
            score += 1;
        if (digit.matches(line))
            score += 1;
        if (score > 0)
            scored.append({line, score});
    }
    // The sort has to be stable so that lines with equal scores stay in screen order; callers take
    // only the first few, so the order decides what is shown.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList details;
    for (const auto& [line, score] : scored)
        details << clippedScreenDetail(line, 92);
    // Done last, because clipping can make two different long lines equal.
    return dedupedClippedScreenLines(details);
}

// An application named Editor gives "Editor Analysis" or "Editor Summary", depending on the mode.
// Without a name, the mode's general title is used.
QString ResearchSummaryService::preferredScreenSummaryTitle(ScreenSummaryMode mode, const std::optional<CapturedTextSnapshot>& captureMetadata)
{
    if (captureMetadata && captureMetadata->applicationName && !captureMetadata->applicationName->isEmpty())
        return *captureMetadata->applicationName + (mode == ScreenSummaryMode::analyze ? QStringLiteral(" Analysis") : QStringLiteral(" Summary"));
    return ScreenSummaryModes::documentTitle(mode);
}

// All four conditions must hold. If any one fails, summarizeScreenText builds the summary by fixed
// rules and sends nothing to the analysis backend.
bool ResearchSummaryService::shouldUseManagedDeepScreenAnalysis(const QString& text, const std::optional<CapturedTextSnapshot>& captureMetadata,
                                                                bool hasManagedCredentials)
{
    return !text.trimmed().isEmpty() && captureMetadata && hasManagedCredentials && !captureMetadata->isPloxenOwned;
}

DeepScreenAnalysisRequestPayload ResearchSummaryService::deepScreenAnalysisRequest(const QString& text, const std::optional<QString>& languageHint,
                                                                                   ScreenSummaryMode mode, const QString& structure,
                                                                                   const QString& detailLevel,
                                                                                   const std::optional<CapturedTextSnapshot>& captureMetadata)
{
    DeepScreenAnalysisRequestPayload request;
    request.text = text.trimmed();
    request.languageHint = languageHint;
    // Without metadata the capture fields keep their defaults, while the text, the mode and the
    // layout wishes are still sent.
    if (captureMetadata) {
        request.appName = captureMetadata->applicationName;
        request.captureContext = captureMetadata->contextLine();
        request.capturePath = toString(captureMetadata->path);
        request.captureMethod = toString(captureMetadata->method);
        request.captureCompleteness = toString(captureMetadata->completeness());
        request.captureQuality = toString(captureMetadata->quality());
        request.captureWarnings = captureMetadata->captureLimitations();
    }
    request.commandMode = ScreenSummaryModes::rawValue(mode);
    request.summaryStructure = structure;
    request.summaryDetailLevel = detailLevel;
    return request;
}

// Uses the backend's finished Markdown only when the user left both structure and detail level on
// automatic. Any explicit choice is laid out here from the separate fields, since the finished
// text may not follow it.
ResearchSummaryDocument ResearchSummaryService::makeDeepScreenAnalysisDocument(const DeepScreenAnalysisResponsePayload& response, ScreenSummaryMode mode,
                                                                               const QString& structure, const QString& detailLevel,
                                                                               const std::optional<CapturedTextSnapshot>& captureMetadata)
{
    QString body;
    if (structure == QLatin1String("automatic") && detailLevel == QLatin1String("automatic")) {
        const QString own = screenFinishedMarkdown(response.finalMarkdown.value_or(QString()));
        // Both headings must still be there after sanitizing and normalizing. If either is absent,
        // the text is not taken as a complete document and the body is built from the fields.
        body = own.contains(QLatin1String("## CONCISE SUMMARY")) && own.contains(QLatin1String("## DETAILED ACTION POINTS"))
                   ? own
                   : buildDeepScreenAnalysisMarkdown(response, QStringLiteral("automatic"), QStringLiteral("detailed"), captureMetadata);
    } else {
        body = buildDeepScreenAnalysisMarkdown(response, structure, detailLevel, captureMetadata);
    }
    return ResearchSummaryDocument{preferredScreenSummaryTitle(mode, captureMetadata), body, 1, std::nullopt, captureMetadata};
}

// Describes the failure in the form of an ordinary response, so it goes through the same layout as
// a success and respects the chosen structure. finalMarkdown is left unset, so the body is always
// built from the fields filled in here.
ResearchSummaryDocument ResearchSummaryService::managedDeepScreenAnalysisFailureDocument(ScreenSummaryMode mode, const QString& structure,
                                                                                         const QString& detailLevel,
                                                                                         const std::optional<CapturedTextSnapshot>& captureMetadata,
                                                                                         const QString& errorDescription)
{
    DeepScreenAnalysisResponsePayload response;
    response.conciseSummary = mode == ScreenSummaryMode::analyze
                                  ? QStringLiteral("Deep screen analysis was eligible for this request, but the managed backend did not complete successfully.")
                                  : QStringLiteral("Deep screen summary was eligible for this request, but the managed backend did not complete successfully.");
    response.recognizedContent = {QStringLiteral(
        "This request qualified for the managed deep path, but no reliable result came back from the screen-analysis backend.")};
    response.contextualInterpretation = {
        QStringLiteral("A silent fallback to a generic short summary would be misleading, so the managed-backend failure is shown explicitly.")};
    response.actionPoints = {
        {QStringLiteral("HIGH"), QStringLiteral("Retry deep screen summary after the backend issue is fixed."),
         QStringLiteral("the managed path should have been active for this request, but it did not return a valid result")},
        {QStringLiteral("MEDIUM"), QStringLiteral("Check endpoint status, secrets, and upstream logs."),
         QStringLiteral("it needs to be immediately visible whether the failure is in the live endpoint, authentication, or the model provider")},
    };
    // The error text ends up in the visible document, so it is cleaned like any other field, and
    // "unknown error" is written when nothing remains of it.
    const QString cleaned = ResearchSummaryText::sanitizeAnalysisField(errorDescription);
    response.technicalCaptureNotes = {QStringLiteral("Managed screen-analysis endpoint failed: ") + (cleaned.isEmpty() ? QStringLiteral("unknown error") : cleaned)};
    response.technicalCaptureNotes += captureMetadata ? captureMetadata->captureLimitations() : QStringList{missingMetadataNote};
    return makeDeepScreenAnalysisDocument(response, mode, structure, detailLevel, captureMetadata);
}

// Like the failure document, but for a capture that was itself incomplete. It calls the layout
// directly, as there is no finished Markdown from a backend to consider.
ResearchSummaryDocument ResearchSummaryService::incompleteScreenCaptureDocument(ScreenSummaryMode mode, const QString& structure,
                                                                                const QString& detailLevel,
                                                                                const std::optional<CapturedTextSnapshot>& captureMetadata,
                                                                                const std::optional<QString>& failureMessage)
{
    DeepScreenAnalysisResponsePayload response;
    response.conciseSummary =
        mode == ScreenSummaryMode::analyze
            ? QStringLiteral("The screen content could not be captured completely, so only a limited text-grounded analysis is possible.")
            : QStringLiteral("The screen content could not be captured completely, so only a limited summary is possible.");
    response.recognizedContent = {QStringLiteral("A complete screen capture was not available, so the visible content could not be extracted reliably.")};
    response.contextualInterpretation = {QStringLiteral("Without a complete capture, any detailed interpretation would be speculative and unreliable.")};
    response.actionPoints = {{QStringLiteral("HIGH"), fullscreenAdvice,
                              QStringLiteral("the current capture is incomplete and could miss important visible content")}};
    response.technicalCaptureNotes = captureMetadata ? captureMetadata->captureLimitations() : QStringList{missingMetadataNote};
    const QString message = failureMessage ? ResearchSummaryText::sanitizeAnalysisField(*failureMessage) : QString();
    // Put in front so that the specific reason is read before the general limitations. A message
    // that is empty after cleaning adds no bullet.
    if (!message.isEmpty())
        response.technicalCaptureNotes.prepend(message);
    const bool automatic = structure == QLatin1String("automatic") && detailLevel == QLatin1String("automatic");
    const QString body = buildDeepScreenAnalysisMarkdown(response, structure, automatic ? QStringLiteral("detailed") : detailLevel, captureMetadata);
    return ResearchSummaryDocument{preferredScreenSummaryTitle(mode, captureMetadata), body, 1, std::nullopt, captureMetadata};
}

// Derives an overview, key items and actions from the captured lines alone, then chooses sections
// by structure and writes the Markdown. The steps build on each other: details feed the bullets
// and the exclusions for the next action, and the actions depend on both.
ResearchSummaryDocument ResearchSummaryService::deterministicScreenSummaryDocument(const QString& text, const QString& languageHint, ScreenSummaryMode mode,
                                                                                   const std::optional<CapturedTextSnapshot>& captureMetadata,
                                                                                   const QString& structure, const QString& detailLevel)
{
    const bool detailed = detailLevel == QLatin1String("detailed");
    const bool topThree = structure == QLatin1String("topThree");
    const QString compact = screenCollapsed(text);
    const QStringList lines = sanitizedScreenLines(text);
    // A concise detail level or the top-three structure asks for the two-sentence overview; other
    // choices allow up to four sentences.
    QString overview = deterministicScreenSummaryParagraph(text, languageHint, mode, captureMetadata, detailLevel == QLatin1String("concise") || topThree);
    const QStringList details = extractConcreteScreenDetails(lines).mid(0, detailed ? 5 : 3);
    const std::optional<QString> state = preferredStateSentence(compact);
    // When no line scores as a detail, the first five lines stand in. The status sentence comes
    // after them, so it is the first to fall to a limit.
    const QStringList bullets = screenSummaryBulletCandidates(details.isEmpty() ? lines.mid(0, 5) : details, state ? QStringList{*state} : QStringList{}, {});
    const std::optional<QString> next = preferredNextRelevantLine(lines, details);

    QStringList focus;
    // Collects every line that reads like something to do or a question, in screen order and
    // without a score, skipping the same category lines and interface labels as the detail search.
    for (const QString& line : lines) {
        const QString lower = line.toLower();
        if (isAbstractTaxonomyLine(line) || navigationLabels.contains(lower) || screenIsShortLabel(lower))
            continue;
        if (screenContainsAny(lower, {"fix", "implement", "review", "run", "test", "open", "check", "verify", "update", "commit", "deploy", "retry", "search",
                                "read", "next", "prüf", "testen", "öffne", "aktualisier", "nächste", "sollte"})
            || line.contains(QLatin1Char('?')))
            focus << clippedScreenDetail(line, 118);
    }
    QStringList actions = focus;
    // With no such line, up to three details are turned into things to verify, for example
    // "Verify: Release 3".
    if (actions.isEmpty()) {
        for (const QString& detail : details.mid(0, 3))
            actions << QStringLiteral("Verify: ") + detail;
    }
    actions = dedupedClippedScreenLines(actions);
    // The next action goes in front because position decides priority further down: the first
    // entry becomes the High item.
    if (next)
        actions.prepend(*next);
    // Guarantees one entry, so the Action Items section is present even for a screen with nothing
    // to act on.
    if (actions.isEmpty())
        actions << QStringLiteral("Review the visible context and open the next relevant area.");
    // Needed a second time because the prepended line may also be among the collected ones. The
    // first occurrence is kept, so it stays in front.
    actions = dedupedClippedScreenLines(actions);

    QStringList context;
    for (const QString& line : lines.mid(0, detailed ? 8 : 5))
        context << clippedScreenDetail(line, 120);
    const QStringList keyItems = bullets.mid(0, topThree ? 3 : (detailed ? 6 : 5));
    const QStringList nextSteps = actions.mid(0, 2);

    // At most one structure applies, and only the automatic one can add two sections. A named
    // structure without key items gets no section, which avoids a heading with nothing under it.
    QList<std::pair<QString, QStringList>> sections;
    if (structure == QLatin1String("bullets") && !keyItems.isEmpty())
        sections.append({QStringLiteral("Key Points"), keyItems});
    else if (topThree && !keyItems.isEmpty())
        sections.append({QStringLiteral("Top 3 Points"), keyItems});
    else if (structure == QLatin1String("actionPoints") && !keyItems.isEmpty())
        sections.append({QStringLiteral("Context"), keyItems.mid(0, 3)});
    else if (structure == QLatin1String("automatic")) {
        if (!context.isEmpty())
            sections.append({QStringLiteral("Context Snapshot"), context});
        if (!details.isEmpty())
            sections.append({QStringLiteral("Specific Signals"), details});
    }
    QList<std::pair<QString, QString>> actionItems;  // priority, headline
    // Four actions A to D give A as High and B and C as Medium, and D is dropped. The other
    // structures show two at most, A as High and B as Medium.
    if (structure == QLatin1String("actionPoints")) {
        for (qsizetype i = 0; i < actions.size() && i < 3; ++i)
            actionItems.append({i == 0 ? QStringLiteral("High") : QStringLiteral("Medium"), actions[i] + (i == 0 ? QStringLiteral(" — Primary visual anchor") : QString())});
    } else {
        for (qsizetype i = 0; i < nextSteps.size(); ++i)
            actionItems.append({i == 0 ? QStringLiteral("High") : QStringLiteral("Medium"), nextSteps[i]});
    }
    overview = overview.trimmed();
    if (overview.isEmpty())
        overview = mode == ScreenSummaryMode::analyze ? QStringLiteral("Visible content was analyzed and condensed into a structured view.")
                                                      : QStringLiteral("Visible content was condensed into a structured summary.");
    const QString title = preferredScreenSummaryTitle(mode, captureMetadata);
    const QString contextLine = captureMetadata ? captureMetadata->contextLine().value_or(QStringLiteral("Focused Content · Structured Summary"))
                                                : QStringLiteral("Focused Content · Structured Summary");
    // The structured summary's Markdown form: title, context line, overview, the sections, then the
    // action items by priority.
    QString body = QStringLiteral("# ") + title + QStringLiteral("\n\n_") + contextLine + QStringLiteral("_\n\n## Overview\n") + overview;
    if (!sections.isEmpty()) {
        body += QStringLiteral("\n\n## Key Discussion Points");
        for (const auto& [heading, items] : sections)
            body += QStringLiteral("\n\n### ") + heading + QLatin1Char('\n') + screenBulletLines(items);
    }
    if (!actionItems.isEmpty()) {
        body += QStringLiteral("\n\n## Action Items");
        // High is written before Medium whatever the order of the items, and a priority without
        // items gets no heading.
        for (const QString priority : {QStringLiteral("High"), QStringLiteral("Medium")}) {
            QStringList items;
            for (const auto& [itemPriority, headline] : actionItems) {
                if (itemPriority == priority)
                    items << QStringLiteral("- [ ] ") + headline;
            }
            if (!items.isEmpty())
                body += QStringLiteral("\n\n### ") + priority + QStringLiteral(" Priority\n") + items.join(QLatin1Char('\n'));
        }
    }
    return ResearchSummaryDocument{title, body, 1, std::nullopt, captureMetadata};
}

// A failed analysis still returns a document, one that explains the failure; the error result is
// kept for a changed account. The arguments are held by value because the coroutine can outlast
// the caller's variables, and the service must live until the task ends.
ResearchTask<ResearchSummaryDocument> ResearchSummaryService::summarizeScreenText(QString text, std::optional<QString> languageHint,
                                                                                 ScreenSummaryMode mode, QString structure, QString detailLevel,
                                                                                 std::optional<CapturedTextSnapshot> captureMetadata) const
{
    using Outcome = Result<ResearchSummaryDocument, ResearchError>;
    // Taken before anything else, so that every later check compares with the account the text was
    // captured for.
    const AccountDataLease lease = operations_.accountScope->current();
    // The order of the tests matters: both operations are checked for being set before the
    // credentials are asked for, and the text and metadata are judged last.
    const bool managed = operations_.deepScreenAnalysis && operations_.hasManagedCredentials
                         && shouldUseManagedDeepScreenAnalysis(text, captureMetadata, operations_.hasManagedCredentials());
    if (!operations_.accountScope->isCurrent(lease))
        co_return Outcome(failure(ResearchError::cancellation()));
    // What wrote each document: the fixed rules, or the backend's analysis, which names no model.
    const auto from = [](ResearchSummaryDocument document, const QString& source) {
        document.textSource = source;
        return document;
    };
    if (!managed)
        co_return from(deterministicScreenSummaryDocument(text, languageHint.value_or(QStringLiteral("auto")), mode, captureMetadata, structure,
                                                          detailLevel),
                       DictationProcessingTrace::kWrittenByRules);
    DeepScreenAnalysisRequestPayload request = deepScreenAnalysisRequest(text, languageHint, mode, structure, detailLevel, captureMetadata);
    const auto response = co_await operations_.deepScreenAnalysis(std::move(request));
    // Comes before success and failure are told apart, so an outdated reply produces neither a
    // document nor a log line.
    if (!operations_.accountScope->isCurrent(lease))
        co_return Outcome(failure(ResearchError::cancellation()));
    if (response.ok())
        co_return from(makeDeepScreenAnalysisDocument(response.value(), mode, structure, detailLevel, captureMetadata),
                       DictationProcessingTrace::kAnsweredByWebService);
    LogLine(QStringLiteral("[ResearchSummaryService]"), QStringLiteral("⚠️")).text(QStringLiteral("Managed deep screen analysis fallback: ") + response.error());
    // Credited to the fixed rules, because the wording of this document comes from here and not
    // from the web service.
    co_return from(managedDeepScreenAnalysisFailureDocument(mode, structure, detailLevel, captureMetadata, response.error()),
                   DictationProcessingTrace::kWrittenByRules);
}

// --- Screen snippets -------------------------------------------------------------------------------

namespace {

// Asks for plain prose because normalizedScreenSummaryParagraph strips heading and list marks and
// joins all lines into one paragraph. The limit of two sentences agrees with the cut made there
// for the brief form, so the two should change together.
const QString screenSnippetSystemPrompt = QStringLiteral(
    "You summarize what is actually visible on screen as a short, context-rich paragraph.\n\n"
    "Rules:\n"
    "- Write 1 to 2 sentences.\n"
    "- Focus on the real visible substance of the screen, not on generic document categories.\n"
    "- Identify the visible content precisely, for example status update, bug report, plan, review, changelog, implementation note, or "
    "instructions.\n"
    "- State the main point or the current status.\n"
    "- Include the most meaningful concrete details when present: filenames, blockers, commands, test steps, hotkeys, UI elements, "
    "dates, next steps.\n"
    "- Prefer specificity over abstraction.\n"
    "- Keep technical terms exactly when useful.\n"
    "- Do not output headings, bullets, labels, field names, JSON, or markdown.\n"
    "- Do not reduce the answer to taxonomy like Definition, Purpose, Content, comprehensive document, or structured knowledge unless "
    "that is literally the main visible information.\n"
    "- Do not invent context that is not visible.\n\n"
    "Before finalizing, check:\n"
    "1. Does it explain what this specific screen is about?\n"
    "2. Does it mention the main status, action, or issue?\n"
    "3. Does it include 1 to 3 concrete details when they exist?\n"
    "4. Would it be useful without the screenshot?\n"
    "If not, rewrite it to be more specific.\n\n"
    "Respond in English.");

// In lower case, because the text is lowered before the search, and found anywhere in it,
// including inside longer words.
const QStringList concreteScreenSignals{"/", ".md", ".swift", ".sh", "fn", "cmd", "build", "deploy", "smoke", "test", "handoff",
                                        "worklog", "applications", "assistant", "notch", "open", "click", "retry", "timeout", "upgrade",
                                        "summary", "?"};

// A single digit is enough, so version numbers, dates and counts all make a text concrete.
bool containsConcreteScreenSignals(const QString& text)
{
    const QString lower = text.toLower();
    return std::any_of(lower.begin(), lower.end(), [](QChar c) { return c.isDigit(); })
           || std::any_of(concreteScreenSignals.begin(), concreteScreenSignals.end(), [&lower](const QString& signal) { return lower.contains(signal); });
}

}  // namespace

// Judges whether a reply only names categories instead of describing the screen. No category term
// means it is fine, and two or more mean it is abstract. "explore codex content" counts as two,
// since it also contains "content".
bool ResearchSummaryService::looksLikeAbstractScreenTaxonomy(const QString& text)
{
    const QString lower = text.toLower();
    const auto terms = std::count_if(categoryTerms.begin(), categoryTerms.end(), [&lower](const QString& term) { return lower.contains(term); });
    if (terms == 0)
        return false;
    // A single term next to something concrete is decided by length and position. "Purpose: run
    // the build on branch 2" has 7 words and starts with the term, so it is rejected; the same
    // term later in a short text is accepted. From 25 words on, the text passes even if it starts
    // with one.
    if (terms == 1 && containsConcreteScreenSignals(text)) {
        static const Regex leading(QStringLiteral("^(definition|purpose|content)\\b"));
        if (text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size() < 25)
            return leading.matches(lower);
        return false;
    }
    return true;
}

// Turns a reply into one paragraph, or none when nothing usable is left, which tells the caller to
// fall back. "# Status", "- Build passed!" and "- Deploy next" on three lines become "Status Build
// passed. Deploy next."
std::optional<QString> ResearchSummaryService::normalizedScreenSummaryParagraph(const QString& reply, const QString& languageHint, bool brief)
{
    static const Regex heading(QStringLiteral("^#{1,6}\\s*"));
    static const Regex listMark(QStringLiteral("^([-*\u2022]\\s+|\\d+\\.\\s+)"));
    QString text = reply;
    text.remove(QStringLiteral("```"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // The heading mark goes first, so a list mark behind it is found too. Numbers such as "1."
        // have to be gone before the text is split, since their full stop would end a sentence and
        // use up one of the few allowed.
        if (!line.isEmpty())
            lines << listMark.replace(heading.replace(line, QString()), QString());
    }
    const QString joined = screenCollapsed(lines.join(QLatin1Char(' ')));
    // Checked on the whole reply before it is cut, so category words in a later sentence count as
    // well.
    if (joined.isEmpty() || looksLikeAbstractScreenTaxonomy(joined))
        return std::nullopt;
    QString paragraph = splitScreenSummarySentences(joined).mid(0, brief ? 2 : 4).join(QLatin1Char(' '));
    // Reached when the reply held nothing but sentence marks, which leaves no sentence to return.
    if (paragraph.isEmpty())
        return std::nullopt;
    // The request's default context line contains this English phrase, so a reply may repeat it
    // inside a German paragraph.
    if (languageHint.startsWith(QLatin1String("de")))
        paragraph.replace(QStringLiteral("Focused Content"), QStringLiteral("Fokussierter Inhalt"));
    return paragraph;
}

// Asks the model once and falls back to the fixed rules for a missing chat operation, a failed
// request or an unusable reply. It therefore fails only on blank text or when the account has
// changed.
ResearchTask<QString> ResearchSummaryService::summarizeScreenSnippet(QString text, std::optional<QString> languageHint, ScreenSummaryMode mode,
                                                                     std::optional<CapturedTextSnapshot> captureMetadata) const
{
    using Outcome = Result<QString, ResearchError>;
    const AccountDataLease lease = operations_.accountScope->current();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return Outcome(failure(ResearchError::other(description(ResearchSummaryError::emptyInput))));
    // Lowered because the later tests for "de" are case-sensitive: "DE-AT" becomes "de-at" and is
    // treated as German.
    const QString hint = languageHint.value_or(QStringLiteral("auto")).toLower();
    const std::optional<QString> context = captureMetadata ? captureMetadata->contextLine() : std::nullopt;
    ChatRequest request{model, screenSnippetSystemPrompt,
                        QStringLiteral("Task: ") + ScreenSummaryModes::sectionLead(mode) + QStringLiteral("\nCapture context: ")
                            + context.value_or(QStringLiteral("Current App \u00b7 Focused Content")) + QStringLiteral("\n\nExtracted text:\n") + trimmed,
                        0.2, 420, 7500, 0};
    std::optional<QString> paragraph;
    // Holds the reason for the log line below. This first value stands when there is no chat
    // operation to call.
    QString why = description(ResearchSummaryError::missingAPIKey);
    if (operations_.chat) {
        const Reply reply = co_await operations_.chat(std::move(request));
        if (reply.ok()) {
            paragraph = normalizedScreenSummaryParagraph(reply.value(), hint, true);
            // Set for every answered request, but read only if normalizing returned none.
            why = description(ResearchSummaryError::invalidResponse);
        } else {
            why = reply.error();
        }
    }
    // The rules get the same trimmed text and hint and are asked for the brief form, so the
    // fallback is also two sentences at most.
    if (!paragraph) {
        LogLine(QStringLiteral("[ResearchSummaryService]"), QStringLiteral("⚠️")).text(QStringLiteral("Screen summary fallback: ") + why);
        paragraph = deterministicScreenSummaryParagraph(trimmed, hint, mode, captureMetadata, true);
    }
    // Placed after the fallback so that one check covers all ways to a paragraph, whether written
    // by the model or by the rules.
    if (!operations_.accountScope->isCurrent(lease))
        co_return Outcome(failure(ResearchError::cancellation()));
    co_return *paragraph;
}

}  // namespace ploxen
