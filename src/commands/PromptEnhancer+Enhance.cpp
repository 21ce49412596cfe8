/*
 * Turns a raw request into a brief. The source is trimmed and cleaned once, and that cleaned text
 * alone feeds the structure scan, the language choice, the system prompt and whichever rung
 * answers. Rungs run strictly one after another: a result ends the run, an empty optional lets the
 * next rung start. Picking the source with `preferredPromptSource` is a separate step that
 * `enhance` does not take itself, so callers do it beforehand. The trigger helpers only forward to
 * the detector and touch no enhancer state.
 */
#include "commands/PromptEnhancer.h"

#include "commands/PromptEnhanceIntentDetector.h"
#include "commands/promptenhance/PromptEnhanceFallbacks.h"
#include "platform/Log.h"
#include "text/TextTools.h"

#include <QStringList>

#include <algorithm>

namespace ploxen {

namespace {

// Borrowed, not owned: nothing here deletes it or resets it when the enhancer dies, so whoever
// installs one must pass null to `setShared` before destroying it.
PromptEnhancer* sharedEnhancer = nullptr;

// Spaces, tabs and line breaks only: the text's own punctuation stays.
QString trimmedBlanks(const QString& text)
{
    return TextTools::trimmedOf(text, u" \t\n\r");
}

// Folds "absent" and "blank" into one empty optional, so callers test a candidate once and never
// weigh an empty string.
std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = TextTools::trimmed(*text);
    return trimmed.isEmpty() ? std::nullopt : std::optional(std::move(trimmed));
}

// Plain, case-sensitive substring search: the text must already be lowercased and the needles
// written in lower case. A needle that must stand as a word of its own carries its spaces, as " it
// " does, so "item" does not count. Needles are read as Latin-1.
bool containsAny(const QString& lowered, std::initializer_list<const char*> needles)
{
    return std::any_of(needles.begin(), needles.end(), [&lowered](const char* needle) { return lowered.contains(QLatin1String(needle)); });
}

}  // namespace

QString PromptEnhancer::emptyInputMessage()
{
    return QStringLiteral("No prompt text to enhance");
}

void PromptEnhancer::setFallbackServices(std::shared_ptr<const PromptEnhanceFallbacks::Services> services)
{
    fallbacks_ = std::move(services);
}

PromptEnhancer* PromptEnhancer::shared()
{
    return sharedEnhancer;
}

void PromptEnhancer::setShared(PromptEnhancer* enhancer)
{
    sharedEnhancer = enhancer;
}

bool PromptEnhancer::containsEnhanceTrigger(const QString& text)
{
    return PromptEnhanceIntentDetector::shared().containsIntent(text);
}

// Empty both when nothing matched and when a trigger came without a body; `containsEnhanceTrigger`
// tells the two apart. Each of these helpers runs the whole detection again, so a caller needing
// both answers does better to keep one `detect` result.
std::optional<QString> PromptEnhancer::extractBodyFromCommand(const QString& text)
{
    return PromptEnhanceIntentDetector::shared().extractBody(text);
}

std::optional<QString> PromptEnhancer::extractBodyFromKeywordInvocation(const QString& text)
{
    return extractBodyFromCommand(text);
}

// Still a coroutine although it has nothing to wait for, so that `enhance` can await the base and
// an override alike. The empty result means "go on to the next rung", not an error.
QCoro::Task<std::optional<PromptEnhancementResult>> PromptEnhancer::rewriteViaConfiguredCloud(QString, QString, CancellationToken)
{
    co_return std::nullopt;
}

std::optional<QString> PromptEnhancer::preferredPromptSource(const QList<std::optional<QString>>& explicitBodyCandidates,
                                                             const std::optional<QString>& selectedText,
                                                             const std::optional<QString>& capturedSelection)
{
    std::optional<QString> body;
    qsizetype bodyLength = 0;
    // Lengths are counted in graphemes after trimming, so padding cannot make a candidate win.
    // Blank candidates drop out here.
    for (const std::optional<QString>& candidate : explicitBodyCandidates) {
        const std::optional<QString> trimmed = nonEmptyTrimmed(candidate);
        if (!trimmed)
            continue;
        const qsizetype length = TextTools::graphemeCount(*trimmed);
        // Among bodies of equal length the earliest stays.
        if (!body || length > bodyLength) {
            body = trimmed;
            bodyLength = length;
        }
    }
    const std::optional<QString> selection = nonEmptyTrimmed(selectedText);
    if (!body)
        return selection ? selection : nonEmptyTrimmed(capturedSelection);
    if (!selection)
        return body;
    const qsizetype selectionLength = TextTools::graphemeCount(*selection);
    // The spoken body has to be substantial to beat a selection: at least 48 graphemes and at
    // least 72 percent of the selection, rounded down. For a selection of 101 the bar is 72, so a
    // body of 80 passes and one of 60 loses. For a selection of 10 the bar is still 48, so a body
    // of 30 loses to it.
    const qsizetype threshold = std::max<qsizetype>(48, qsizetype(double(selectionLength) * 0.72));
    // A body the selection contains, much shorter than it, is a fragment of the selection.
    const bool fragmentOfSelection = selectionLength - bodyLength > 48 && selection->contains(*body, Qt::CaseInsensitive);
    // The fragment test can only change the outcome for selections of 172 graphemes or more; below
    // that, a body over the bar is never more than 48 shorter. With a selection of 300, a body of
    // 240 found inside it gives way to the selection, while 240 graphemes of other words win.
    return bodyLength >= threshold && !fragmentOfSelection ? body : selection;
}

PromptEnhancer::StructureInfo PromptEnhancer::detectStructure(const QString& text)
{
    StructureInfo info;
    const QString lowered = text.toLower();
    // The order is the priority, since the first group with a hit decides: "implement a fix for
    // the bug" is a bug fix request, although "implement" would match further down.
    if (containsAny(lowered, {"bug", "fehler", "regression"}))
        info.purpose = QStringLiteral("bug fix request");
    else if (containsAny(lowered, {"refactor", "cleanup"}))
        info.purpose = QStringLiteral("refactor request");
    else if (containsAny(lowered, {"build", "implement", "ship"}))
        info.purpose = QStringLiteral("implementation request");
    else if (containsAny(lowered, {"how", "wie"}))
        info.purpose = QStringLiteral("question");
    else
        info.purpose = QStringLiteral("mixed product request");

    QString piece;
    // Ends the current piece. Blank pieces, such as those between the dots of "...", use up none
    // of the five places, and the buffer is cleared even when the list is full, so pieces never
    // run together.
    const auto flush = [&] {
        const QString trimmed = trimmedBlanks(piece);
        if (!trimmed.isEmpty() && info.topics.size() < 5)
            info.topics << trimmed;
        piece.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') || c == QLatin1Char('\n'))
            flush();
        else
            piece += c;
    }
    // Text after the last sentence mark has no terminator to flush it: "Fix login. Add tests"
    // would otherwise lose "Add tests".
    flush();
    info.hasAmbiguousRefs = containsAny(lowered, {" this ", " that ", " it ", " das ", " dies ", " es "});
    return info;
}

QString PromptEnhancer::resolveOutputLanguage(const QString& text, const std::optional<QString>& hint)
{
    // A hint counts only if it equals a table key once trimmed and lowercased: " DE-de " gives
    // German. An unlisted one such as "nl" is not an error; the text then decides.
    if (hint) {
        const QString code = TextTools::trimmedOf(*hint, u" \t\n\r").toLower();
        static const std::pair<const char*, const char*> table[] = {
            {"de", "German"},  {"de-de", "German"},   {"german", "German"},     {"en", "English"},   {"en-us", "English"},
            {"en-gb", "English"}, {"english", "English"}, {"fr", "French"},     {"french", "French"}, {"es", "Spanish"},
            {"spanish", "Spanish"}, {"it", "Italian"}, {"italian", "Italian"}, {"pt", "Portuguese"}, {"portuguese", "Portuguese"},
        };
        for (const auto& [key, language] : table) {
            if (code == QLatin1String(key))
                return QString::fromLatin1(language);
        }
    }
    // Guesses from common words with a space on both sides, and the first group with a hit wins.
    // Italian and Portuguese can come only from the hint, and text without a hit becomes English.
    const QString lowered = text.toLower();
    if (containsAny(lowered, {" der ", " die ", " und ", " nicht "}))
        return QStringLiteral("German");
    if (containsAny(lowered, {" the ", " and ", " should ", " please "}))
        return QStringLiteral("English");
    if (containsAny(lowered, {" el ", " la ", " para "}))
        return QStringLiteral("Spanish");
    if (containsAny(lowered, {" le ", " pour "}))
        return QStringLiteral("French");
    return QStringLiteral("English");
}

QString PromptEnhancer::instructionText(const StructureInfo& structure, const QString& outputLanguage)
{
    QStringList lines{
        QStringLiteral("You are an expert prompt engineer for software-development execution workflows."),
        QString(),
        QStringLiteral("Your job is to convert messy user input into a production-ready implementation brief for an existing real product, "
                       "not a generic startup concept."),
        QString(),
        QStringLiteral("Rules:"),
        QStringLiteral("- Preserve concrete facts, names, commands, file paths, validation steps, UI expectations, constraints, and edge-case "
                       "details from the source."),
        QStringLiteral("- Remove filler and repetition without losing intent."),
        QStringLiteral("- Expand short requests into a usable implementation brief when necessary."),
        QStringLiteral("- Write in ") + outputLanguage + QLatin1Char('.'),
        QStringLiteral("- Output only markdown."),
        QStringLiteral("- Use this exact section order and heading text:"),
    };
    // The heading text and its order are part of the instruction, which calls them exact, so a
    // change here changes the brief the models are asked for.
    for (const char* heading : {"Role", "Goal", "Current Context", "Requested Changes", "Behavioral Rules", "UI / UX Direction",
                                "Technical Constraints", "Validation", "Done Criteria", "Assumptions"})
        lines << QStringLiteral("  ## ") + QString::fromLatin1(heading);
    lines << QStringLiteral("- Never omit a section.")
          << QStringLiteral("- If a section is light, keep the heading and write the shortest truthful content.")
          << QStringLiteral("- Put unknowns or inferred details in Assumptions instead of pretending certainty.")
          << QStringLiteral("- Do not add model chatter, reasoning traces, or preamble.") << QStringLiteral("- Do not truncate the tail sections.")
          << QString() << QStringLiteral("Detected purpose:") << QStringLiteral("- ") + structure.purpose << QString()
          << QStringLiteral("Top source topics:");
    if (structure.topics.isEmpty())
        lines << QStringLiteral("- No short topic summary available.");
    for (const QString& topic : structure.topics)
        lines << QStringLiteral("- ") + topic;
    lines << QString() << QStringLiteral("Ambiguous references:")
          << (structure.hasAmbiguousRefs ? QStringLiteral("- Yes. Resolve pronouns into concrete references when the source makes that possible.")
                                         : QStringLiteral("- No major ambiguous references detected."));
    return lines.join(QLatin1Char('\n'));
}

// The parameters are taken by value because the coroutine may suspend: its frame then owns them,
// and a caller's temporaries may be gone by the time it resumes.
QCoro::Task<Result<PromptEnhancementResult, QString>> PromptEnhancer::enhance(QString source, std::optional<QString> outputLanguageHint,
                                                                              ExecutionPolicy policy, CancellationToken token)
{
    using Answer = Result<PromptEnhancementResult, QString>;
    const QString trimmed = trimmedBlanks(source);
    if (trimmed.isEmpty())
        co_return Answer(failure(emptyInputMessage()));
    const QString cleaned = TextPolisher::shared().applyDeterministicCleanup(trimmed, false, false);
    const StructureInfo structure = detectStructure(cleaned);
    const QString language = resolveOutputLanguage(cleaned, outputLanguageHint);
    const QString systemPrompt = instructionText(structure, language);
    LogLine("[PromptEnhancer]", QStringLiteral("🪄"))
        .text(QStringLiteral("enhance started"))
        .kv(QStringLiteral("chars"), QString::number(TextTools::graphemeCount(cleaned)))
        .kv(QStringLiteral("purpose"), structure.purpose)
        .kv(QStringLiteral("language"), language);

    // A caller that has given up gets the template rather than another model call.
    if (policy.preferConfiguredProModeCloud && !token.isCancelled()) {
        // A result that arrives is returned even if the token was cancelled meanwhile;
        // cancellation is looked at only before a rung starts.
        std::optional<PromptEnhancementResult> configured = co_await rewriteViaConfiguredCloud(cleaned, systemPrompt, token);
        if (configured)
            co_return Answer(std::move(*configured));
    }
    // The local copy keeps the services alive across both awaits below, which receive them by
    // reference. Without it, a `setFallbackServices` call during a suspension could destroy them
    // in mid-use.
    const std::shared_ptr<const PromptEnhanceFallbacks::Services> fallbacks = fallbacks_;
    if (policy.allowManagedCloudFallback && fallbacks && !token.isCancelled()) {
        // The token is not handed to the fallback rungs, so a cancellation during this call takes
        // effect at the check before the next one.
        std::optional<PromptEnhancementResult> managed =
            co_await PromptEnhanceFallbacks::rewriteViaManagedCloudFallback(*fallbacks, cleaned, systemPrompt);
        if (managed)
            co_return Answer(std::move(*managed));
    }
    if (policy.allowLocalFallback && fallbacks && !token.isCancelled()) {
        std::optional<PromptEnhancementResult> local = co_await PromptEnhanceFallbacks::rewriteViaLocalFallback(*fallbacks, cleaned, systemPrompt);
        if (local)
            co_return Answer(std::move(*local));
    }
    // Reached when each rung was disallowed, skipped or empty-handed. It awaits nothing, so a
    // cancelled run still ends with a brief.
    co_return Answer(PromptEnhanceFallbacks::templateResult(cleaned, language));
}

}  // namespace ploxen
