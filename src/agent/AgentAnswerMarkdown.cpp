/*
 * Turns the text and payloads of an agent answer into cleaned Markdown. Text is cut at blank lines
 * into trimmed sections, and small tests on a section or line decide whether it is kept, dropped
 * or set aside as commentary. Structured payloads take their own path and are built up from a
 * summary and headed lists. compactMarkdownIfNeeded goes furthest: it replaces the text with one
 * sentence made from a receipt, plan, count or folder, or shortens it. No state survives a call
 * except compiled patterns, so the functions have no required order among themselves.
 */
#include "agent/AgentAnswerMarkdown.h"

#include "agent/AgentFileResults.h"
#include "text/TextTools.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>

namespace ploxen {

namespace {

// Used both to split and to join, so cleaned text can be split again into the same sections. Only
// two adjacent newlines count: a line holding just spaces does not end a section.
const QString kAnswerSectionBreak = QStringLiteral("\n\n");
// Counted in graphemes, not in QChars, so a cut cannot fall inside an accented letter or an emoji.
constexpr qsizetype kAnswerSummaryLimit = 140;

// The comparison is case-sensitive, so callers pass lower-cased text and every phrase must be
// written in lower case. The phrases are read as UTF-8 because some contain umlauts.
bool answerContainsAny(const QString& text, std::initializer_list<const char*> phrases)
{
    for (const char* phrase : phrases)
        if (text.contains(QString::fromUtf8(phrase)))
            return true;
    return false;
}

// Lines come back trimmed as well as non-empty. isListSection relies on that: its pattern is
// anchored at the line start and allows no indentation, so an indented sub-item matches only
// because its blanks are already gone.
QStringList answerNonEmptyLines(const QString& text)
{
    static const QRegularExpression kNewline(QStringLiteral("\\R"));
    QStringList lines;
    for (const QString& line : text.split(kNewline))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines.append(trimmed);
    return lines;
}

// Extra blank lines do no harm: "a\n\n\n\nb" splits into "a", "" and "b", and the empty block is
// skipped. A blank part gives an empty list.
QStringList answerSections(const QString& part)
{
    QStringList sections;
    for (const QString& block : part.split(kAnswerSectionBreak))
        if (const QString trimmed = block.trimmed(); !trimmed.isEmpty())
            sections.append(trimmed);
    return sections;
}

// The pattern is anchored, so one marker at the start goes and hyphens further along stay: "-
// a-b.txt" becomes "a-b.txt". The copy is needed because remove() edits the string in place.
QString answerWithoutListMarker(const QString& line)
{
    static const QRegularExpression kListMarker(QStringLiteral("^\\s*(?:[-*•]|\\d+[.)])\\s*"));
    QString stripped = line;
    return stripped.remove(kListMarker);
}

// Zero takes the plural too, as in "0 items".
QString answerPlural(qint64 count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

}  // namespace

bool AgentResultParser::isFileListHeadingLine(const QString& line)
{
    QString text = line.trimmed().toLower();
    // Emphasis has to go before the colon test. "**Files found:**" ends in asterisks, and only
    // once they are removed does it end in the colon that marks a heading.
    text.remove(QLatin1Char('*')).remove(QLatin1Char('_'));
    if (text == QLatin1String("key points"))
        return true;
    if (!text.endsWith(QLatin1Char(':')))
        return false;
    text.chop(1);
    text = text.trimmed();
    // At most six words and no full stop keep sentences and file names out: "Files found:" passes,
    // "report.pdf:" does not. A lone ":" leaves nothing and fails.
    return !text.isEmpty() && text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size() <= 6 &&
           !text.contains(QLatin1Char('.'));
}

// Takes every known name out of the line and accepts it if only punctuation and blanks remain. "-
// report.pdf (notes.txt)" shrinks to brackets and passes when both names are known, while
// "report.pdf is new" keeps two words and fails. The names must already be lower case, since the
// line is lower-cased before the search.
bool AgentResultParser::isFilenameOnlyLine(const QString& line, const QSet<QString>& knownFileNames)
{
    QString text = line.trimmed();
    if (text.isEmpty())
        return false;
    text = answerWithoutListMarker(text);
    text.remove(QLatin1Char('`')).remove(QStringLiteral("[FILE]"), Qt::CaseInsensitive);
    text = text.toLower();
    QStringList names(knownFileNames.cbegin(), knownFileNames.cend());
    // Longer names go first because one may contain another. With "a.txt" and "data.txt" known,
    // removing "a.txt" first would leave "dat" of the other name and fail the line. The second
    // criterion fixes an order between equal lengths, which a QSet does not give.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    int replaced = 0;
    for (const QString& name : names) {
        if (!name.isEmpty() && text.contains(name)) {
            text.replace(name, QStringLiteral(" "));
            ++replaced;
        }
    }
    // Without a match the line may still be pure punctuation, such as a "---" rule, which must not
    // pass for a file list.
    if (replaced == 0)
        return false;
    static const QRegularExpression kSeparators(QStringLiteral("[,\\|\\(\\)\\[\\]\\{\\}/\\\\:;._+\\-–—]"));
    static const QRegularExpression kWhiteSpaceRun(QStringLiteral("\\s+"));
    text.replace(kSeparators, QStringLiteral(" ")).replace(kWhiteSpaceRun, QStringLiteral(" "));
    return text.trimmed().isEmpty();
}

// Skips headings at the top, then needs every remaining line to consist of known names; a single
// line with other words keeps the whole section. An empty set of names gives false, since no line
// can then match.
bool AgentResultParser::isRedundantFileListSection(const QString& section, const QSet<QString>& knownFileNames)
{
    QStringList lines = answerNonEmptyLines(section);
    while (!lines.isEmpty() && isFileListHeadingLine(lines.constFirst()))
        lines.removeFirst();
    // A section of headings alone is not a list. sanitizedMarkdownParts drops it only when the
    // section after it is one.
    if (lines.isEmpty())
        return false;
    bool namesKnown = false;
    for (const QString& line : lines) {
        if (!isFilenameOnlyLine(line, knownFileNames))
            return false;
        const QString lower = line.toLower();
        for (const QString& name : knownFileNames)
            namesKnown = namesKnown || (!name.isEmpty() && lower.contains(name));
    }
    return namesKnown;
}

bool AgentResultParser::isFileListHeadingSection(const QString& section)
{
    const QStringList lines = answerNonEmptyLines(section);
    return lines.size() == 1 && isFileListHeadingLine(lines.constFirst());
}

// Without file results the parts come back exactly as given, untrimmed. Otherwise each part is
// rebuilt from its kept sections, and a part left with none disappears, so the result can be
// shorter than the input and its indexes need not match.
QStringList AgentResultParser::sanitizedMarkdownParts(const QStringList& parts, const QList<AssistantAgentFileResultPayload>& fileResults)
{
    if (fileResults.isEmpty())
        return parts;
    QSet<QString> known;
    // Lower-cased here because isFilenameOnlyLine and isRedundantFileListSection compare against
    // lower-cased text.
    for (const AssistantAgentFileResultPayload& result : fileResults)
        known.insert(result.name.toLower());
    QStringList cleaned;
    for (const QString& part : parts) {
        const QStringList sections = answerSections(part);
        // Sections are marked first and collected afterwards, since a list can also condemn the
        // section before it and removal during the loop would shift the indexes. With "a.txt"
        // known, "Files:", "- a.txt", "Done." marks the first two and keeps "Done.".
        QList<bool> marked(sections.size(), false);
        for (qsizetype j = 0; j < sections.size(); ++j) {
            if (!isRedundantFileListSection(sections.at(j), known))
                continue;
            marked[j] = true;
            if (j > 0 && isFileListHeadingSection(sections.at(j - 1)))
                marked[j - 1] = true;
        }
        QStringList kept;
        for (qsizetype j = 0; j < sections.size(); ++j)
            if (!marked.at(j))
                kept.append(sections.at(j));
        if (!kept.isEmpty())
            cleaned.append(kept.join(kAnswerSectionBreak));
    }
    return cleaned;
}

// True when every line opens with a bullet or number followed by a blank. The blank matters:
// "**Note** text" starts with an asterisk but is no list item. One wrapped continuation line is
// enough to make the answer false.
bool AgentResultParser::isListSection(const QString& section)
{
    static const QRegularExpression kListLine(QStringLiteral("^(?:[-*•]|\\d+[.)])\\s+"));
    const QStringList lines = answerNonEmptyLines(section);
    if (lines.isEmpty())
        return false;
    return std::all_of(lines.cbegin(), lines.cend(), [](const QString& line) { return kListLine.match(line).hasMatch(); });
}

// One of the phrases is enough by itself, whatever the length. Without one, the section must have
// at least 181 graphemes, mention "search" and fall into three or more pieces at full stops or at
// colons, so a short remark about a search stays in the answer.
bool AgentResultParser::isReasoningDetailsSection(const QString& section)
{
    const QString lower = section.toLower();
    if (answerContainsAny(lower, {"let me ", "i'll ", "i will ", "the search across", "broader search", "searching in", "inspect mode",
                                  "write mode", "let me try", "however, i found"}))
        return true;
    if (!TextTools::hasAtLeastGraphemes(section, 181) || !lower.contains(QLatin1String("search")))
        return false;
    return section.split(QLatin1Char('.'), Qt::SkipEmptyParts).size() >= 3 || section.split(QLatin1Char(':'), Qt::SkipEmptyParts).size() >= 3;
}

// Without a file operation or structured file context an offer is left alone, as the question may
// be the real answer. With one, a single phrase anywhere in the section, English or German, is
// enough to drop all of it.
bool AgentResultParser::shouldSuppressActionOptions(const QString& section, const std::optional<AssistantFileOperationContext>& fileOperation,
                                                    bool hasStructuredFileContext)
{
    if (!fileOperation && !hasStructuredFileContext)
        return false;
    return answerContainsAny(section.toLower(),
                             {"to complete", "you would need to either", "would you like me", "would you prefer", "use finder", "through finder",
                              "terminal command", "show terminal", "do it automatically", "optionen", "wie soll ich weiterverfahren",
                              "wie soll ich weiter verfahren", "soll ich", "mochtest du", "möchtest du", "mit finder", "terminalbefehle",
                              "im terminal", "automatisch machen"});
}

AgentSeparatedMarkdown AgentResultParser::separatedMarkdownContent(const QStringList& parts,
                                                                   const std::optional<AssistantFileOperationContext>& fileOperation,
                                                                   bool hasStructuredFileContext, bool hasOperationalTrace)
{
    QStringList sections;
    // Parts are flattened into one list so that choices are still recognised when the offer ends
    // one part and its list starts the next.
    for (const QString& part : parts)
        sections.append(answerSections(part));
    if (sections.isEmpty())
        return {};
    const bool suppressOptions = fileOperation.has_value() || hasStructuredFileContext;
    const bool reasoningAllowed = suppressOptions || hasOperationalTrace;
    QStringList content;
    QStringList reasoning;
    bool contentStarted = false;
    bool afterSuppressed = false;
    for (const QString& section : sections) {
        // A list straight after a dropped offer holds its choices and would make no sense alone.
        // The flag is cleared here, so a second list in a row is judged like any other section.
        if (afterSuppressed && isListSection(section)) {
            afterSuppressed = false;
            continue;
        }
        if (suppressOptions && shouldSuppressActionOptions(section, fileOperation, hasStructuredFileContext)) {
            afterSuppressed = true;
            continue;
        }
        afterSuppressed = false;
        // Commentary is moved only while no content has been kept. Once the answer has begun, a
        // later "let me ..." stays where it stands, so the text is not torn apart.
        if (reasoningAllowed && !contentStarted && isReasoningDetailsSection(section)) {
            reasoning.append(section);
            continue;
        }
        content.append(section);
        contentStarted = true;
    }
    AgentSeparatedMarkdown separated;
    separated.markdown = content.join(kAnswerSectionBreak);
    if (!reasoning.isEmpty())
        separated.reasoningDetails = reasoning.join(kAnswerSectionBreak);
    return separated;
}

// Blank items are dropped before anything else, and a section left without items gives nullopt
// even if it has a title, so no bare heading is written. A blank title falls back to one chosen by
// kind.
std::optional<QString> AgentResultParser::formattedStructuredSection(const AssistantAgentStructuredSectionPayload& section)
{
    using Kind = AssistantAgentStructuredSectionKind;
    QStringList items;
    for (const QString& item : section.items)
        if (const QString trimmed = item.trimmed(); !trimmed.isEmpty())
            items.append(trimmed);
    if (items.isEmpty())
        return std::nullopt;
    QString heading;
    if (section.title && !section.title->trimmed().isEmpty()) {
        heading = *section.title;
    } else {
        switch (section.kind) {
        case Kind::steps: heading = QStringLiteral("Steps"); break;
        case Kind::keyPoints: heading = QStringLiteral("Key points"); break;
        case Kind::options: heading = QStringLiteral("Options"); break;
        case Kind::sources: heading = QStringLiteral("Sources"); break;
        }
    }
    QStringList lines;
    // Numbers follow the filtered list and so have no gaps: "Open", " ", "Save" as steps becomes
    // "1. Open" and "2. Save".
    for (qsizetype i = 0; i < items.size(); ++i)
        lines.append(section.kind == Kind::steps ? QString::number(i + 1) + QStringLiteral(". ") + items.at(i)
                                                 : QStringLiteral("- ") + items.at(i));
    return heading + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

// Joins the summary and each section that has items with blank lines. Nullopt, rather than an
// empty string, tells the caller that the payload held no text to show.
std::optional<QString> AgentResultParser::markdownFromStructuredPayload(const AssistantAgentStructuredPayload& payload, bool includeOptions)
{
    QStringList blocks;
    if (const QString summary = payload.summary.trimmed(); !summary.isEmpty())
        blocks.append(summary);
    for (const AssistantAgentStructuredSectionPayload& section : payload.sections) {
        if (!includeOptions && section.kind == AssistantAgentStructuredSectionKind::options)
            continue;
        if (const std::optional<QString> formatted = formattedStructuredSection(section))
            blocks.append(*formatted);
    }
    if (blocks.isEmpty())
        return std::nullopt;
    return blocks.join(kAnswerSectionBreak);
}

// Line breaks collapse to blanks, so the result is a single line. A text of up to 140 graphemes is
// returned whole, even with several sentences. The limit applies only to the cut at the end: a
// first sentence longer than 140 is returned in full.
QString AgentResultParser::shortenedSummary(const QString& text)
{
    static const QRegularExpression kWhiteSpaceRun(QStringLiteral("\\s+"));
    const QString collapsed = QString(text).replace(kWhiteSpaceRun, QStringLiteral(" ")).trimmed();
    if (!TextTools::hasAtLeastGraphemes(collapsed, kAnswerSummaryLimit + 1))
        return collapsed;
    // The first sentence: up to the first ".", "!" or "?" after the first character that ends the
    // text or stands before a blank. One pass; a text without one is cut instead.
    for (qsizetype i = 1; i < collapsed.size(); ++i) {
        const QChar c = collapsed.at(i);
        // The blank after the mark keeps "1.5" or "report.pdf" from ending the sentence. Testing
        // for the end of the text first keeps at(i + 1) in range.
        if ((c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) &&
            (i + 1 == collapsed.size() || collapsed.at(i + 1).isSpace())) {
            if (const QString sentence = collapsed.left(i + 1).trimmed(); !sentence.isEmpty())
                return sentence;
            break;
        }
    }
    return TextTools::leadingGraphemes(collapsed, kAnswerSummaryLimit).trimmed() + QStringLiteral("…");
}

bool AgentResultParser::isFailureLikeSummary(const QString& text)
{
    return answerContainsAny(text.toLower(), {"could not", "did not trigger the right tool call", "failed", "not ready", "unavailable",
                                              "runtime blocked", "tool error", "permission denied", "hit a problem"});
}

// The first candidate that is not blank wins, and the fallback is not tried again if that path has
// no last component; the result is then "the folder". The three well-known names match in any
// case, while other names keep their own spelling.
QString AgentResultParser::humanFolderLabel(const std::optional<QString>& path, const std::optional<QString>& fallback)
{
    QString chosen;
    for (const std::optional<QString>& candidate : {path, fallback})
        if (candidate && !candidate->trimmed().isEmpty()) {
            chosen = candidate->trimmed();
            break;
        }
    const QString component = chosen.isEmpty() ? QString() : AgentResultPaths::lastComponent(chosen);
    if (component.isEmpty())
        return QStringLiteral("the folder");
    const QString lower = component.toLower();
    if (lower == QLatin1String("desktop"))
        return QStringLiteral("your Desktop");
    if (lower == QLatin1String("documents"))
        return QStringLiteral("your Documents folder");
    if (lower == QLatin1String("downloads"))
        return QStringLiteral("your Downloads folder");
    return QStringLiteral("“") + component + QStringLiteral("”");
}

// Gives a folder only if all results share one parent, compared as exact strings. No results, or
// results from two folders, give nullopt, so no single folder is named for a mixed list.
std::optional<QString> AgentResultParser::inferredFolderPath(const QList<AssistantAgentFileResultPayload>& fileResults)
{
    QSet<QString> folders;
    for (const AssistantAgentFileResultPayload& result : fileResults)
        folders.insert(AgentResultPaths::parentPath(result.path));
    if (folders.size() != 1)
        return std::nullopt;
    return *folders.cbegin();
}

// The order of the checks is the rule here: failures first, then what was done, what is planned,
// what was found, and last what was asked for. Each branch returns, so a receipt hides a plan and
// a plan hides a count.
QString AgentResultParser::compactMarkdownIfNeeded(const QString& markdown, const std::optional<AssistantFileOperationContext>& fileOperation,
                                                   const QList<AssistantAgentFileResultPayload>& fileResults,
                                                   const QList<AssistantAgentFileGroupPayload>& fileGroups,
                                                   const std::optional<AssistantAgentFilePlanPayload>& filePlan,
                                                   const std::optional<AssistantAgentFileExecutionReceiptPayload>& fileExecutionReceipt,
                                                   bool hasErrors)
{
    const QString text = markdown.trimmed();
    qint64 count = fileResults.size();
    // Group totals replace the number of listed results instead of adding to it: groups of 12 and
    // 3 give 15, however many results were passed.
    if (!fileGroups.isEmpty()) {
        count = 0;
        for (const AssistantAgentFileGroupPayload& group : fileGroups)
            count += group.totalCount;
    }
    const std::optional<QString> root = fileOperation ? fileOperation->targetRootPath : std::nullopt;
    // With no files, plan, receipt or operation there is nothing that could stand in for the text,
    // so it is returned at full length.
    if (count < 1 && !filePlan && !fileExecutionReceipt && !fileOperation)
        return text;
    // Must come before the success sentences, or "Finished organizing ..." could cover an error.
    // With errors and no text the result is empty.
    if (hasErrors || (!text.isEmpty() && isFailureLikeSummary(text)))
        return shortenedSummary(text);
    if (fileExecutionReceipt) {
        const QString label = humanFolderLabel(fileExecutionReceipt->targetRootPath, root);
        const qint64 moved = fileExecutionReceipt->movedCount;
        const qint64 renamed = fileExecutionReceipt->renamedCount.value_or(0);
        // All values go into one arg() call, which fills the places in a single pass. A folder
        // name that itself contains "%2" is therefore not taken for a placeholder, as it could be
        // with chained calls.
        if (moved > 0 && renamed > 0)
            return QStringLiteral("Finished organizing %1, moved %2 item%3 and renamed %4 item%5.")
                .arg(label, QString::number(moved), answerPlural(moved), QString::number(renamed), answerPlural(renamed));
        if (moved > 0)
            return QStringLiteral("Finished organizing %1 and moved %2 item%3.").arg(label, QString::number(moved), answerPlural(moved));
        // A rename is no move: it says what it did.
        if (renamed > 0)
            return QStringLiteral("Renamed %1 item%2 in %3.").arg(QString::number(renamed), answerPlural(renamed), label);
        // A change that made folders and moved nothing did change something: it says what.
        const QStringList& made = fileExecutionReceipt->createdFolders;
        if (made.size() == 1)
            return QStringLiteral("Created the folder %1 in %2.").arg(made.constFirst(), label);
        if (!made.isEmpty())
            return QStringLiteral("Created %1 folders in %2.").arg(QString::number(made.size()), label);
        return QStringLiteral("No files moved in %1.").arg(label);
    }
    if (filePlan)
        return QStringLiteral("Prepared an organization plan for %1 item%2 in %3.")
            .arg(QString::number(filePlan->itemCount), answerPlural(filePlan->itemCount), humanFolderLabel(filePlan->targetRootPath, root));
    // Such a text tells what was done with the file, which "Found 1 item in ..." would lose, so it
    // is tested before the count.
    const QString lower = text.toLower();
    if (!text.isEmpty() && (lower.contains(QLatin1String("found and opened")) || lower.contains(QLatin1String("revealed it in finder"))))
        return shortenedSummary(text);
    if (count >= 1) {
        QString noun = QStringLiteral("item");
        // Only a single group titled as files or folders gives a precise noun; several groups may
        // mix kinds and stay "item". Either form of the title maps to the singular, because
        // answerPlural adds the "s".
        if (fileGroups.size() == 1) {
            const QString title = fileGroups.constFirst().title.trimmed().toLower();
            if (title == QLatin1String("folder") || title == QLatin1String("folders"))
                noun = QStringLiteral("folder");
            else if (title == QLatin1String("file") || title == QLatin1String("files"))
                noun = QStringLiteral("file");
        }
        // Files that all lie outside the operation's folder (a move's destination) were found
        // where they lie: the sentence names their folder, not the target.
        const std::optional<QString> lyingIn = inferredFolderPath(fileResults);
        // With a target of Downloads and two results that both lie in Taxes, filterFileResults
        // leaves none, and the sentence reads "Found 2 items in “Taxes”." If the outside files
        // have different parents, lyingIn is empty and the label becomes "the folder".
        const bool allOutsideRoot = root && !fileResults.isEmpty() && filterFileResults(fileResults, fileOperation).isEmpty();
        return QStringLiteral("Found %1 %2%3 in %4.")
            .arg(QString::number(count), noun, answerPlural(count),
                 allOutsideRoot ? humanFolderLabel(lyingIn, std::nullopt) : humanFolderLabel(root, lyingIn));
    }
    if (!fileOperation)
        return shortenedSummary(text);
    const QString label = humanFolderLabel(root, std::nullopt);
    // The stock sentence by mode steps in when there is no text, or when an inspection left only
    // commentary. In the other modes an existing text is kept and shortened.
    if (text.isEmpty() || (fileOperation->mode == AssistantFileOperationMode::inspect && isReasoningDetailsSection(text))) {
        switch (fileOperation->mode) {
        case AssistantFileOperationMode::inspect: return QStringLiteral("Scanned %1.").arg(label);
        case AssistantFileOperationMode::plan: return QStringLiteral("Prepared the next organization step for %1.").arg(label);
        case AssistantFileOperationMode::execute: return QStringLiteral("Finished the requested file changes in %1.").arg(label);
        }
    }
    return shortenedSummary(text);
}

// Gives one error however many results were hidden, and an empty list when none were. Without an
// operation or target the message says "the folder".
QList<AssistantAgentErrorPayload> AgentResultParser::errorsForHiddenOutOfScopeResults(
    bool hidOutOfScopeFileResults, const std::optional<AssistantFileOperationContext>& fileOperation)
{
    if (!hidOutOfScopeFileResults)
        return {};
    AssistantAgentErrorPayload error;
    error.message = QStringLiteral("Some returned file results were outside %1 and were hidden.")
                        .arg(humanFolderLabel(fileOperation ? fileOperation->targetRootPath : std::nullopt, std::nullopt));
    error.canRetry = true;
    return {error};
}

}  // namespace ploxen
