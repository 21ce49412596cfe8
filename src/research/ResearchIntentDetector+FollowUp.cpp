/*
 * Maps a command to at most one follow-up intent in two stages. The strict pattern tables are
 * tried in a fixed order; if none matches and the caller allows it, a loose keyword reading that
 * tolerates misheard words has the last say. Both stages leave the reading of numbers to
 * NumberWordParser. The clarification prompt is separate and works on an intent that was already
 * detected. Nothing is remembered between calls except the compiled patterns.
 */
#include "research/ResearchIntentDetector.h"

// Follow-up commands about the last result list or the selection, and the clarification offered
// before a vague how-to request.

#include "dictation/completion/UserPerceivedCharacters.h"
#include "platform/BoundedText.h"

#include <QStringList>

#include <algorithm>

namespace ploxen {

namespace {

constexpr int kMaxFollowUpCount = 10;

// Brings a number into the range 1 to 10: 0 becomes 1 and 25 becomes 10.
int clampedCount(int value)
{
    return std::clamp(value, 1, kMaxFollowUpCount);
}

// Finds the words anywhere in the text, also inside longer words, and minds the case, so callers
// pass lower-case text. The words have to be plain ASCII: they are read as Latin-1, where an
// umlaut from a UTF-8 source would turn into two wrong characters.
bool researchIntentDetectorFollowUpContainsAny(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return text.contains(QLatin1String(word)); });
}

// Whether a command asks to keep the results: "save" or "safe" (as it is often heard) as words of
// their own, "notes", or a word beginning "speicher" or "notiz". Matched by word, not anywhere in the
// text, so that "research safety standards" does not write the last results into the notes.
bool namesSaving(const QString& lowerWords)
{
    // Splitting at blanks is enough because the heuristic has already turned punctuation into
    // blanks: "save!" arrives as "save".
    const QStringList words = lowerWords.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::any_of(words.begin(), words.end(), [](const QString& word) {
        return word == QLatin1String("save") || word == QLatin1String("safe") || word == QLatin1String("notes")
               || word.startsWith(QLatin1String("speicher")) || word.startsWith(QLatin1String("notiz"));
    });
}

std::optional<ResearchFollowUpIntent> followUp(ResearchFollowUpAction action)
{
    return ResearchFollowUpIntent{action};
}

}  // namespace

// The order of the checks is the priority among the tables, and the first table that matches
// settles the result, even when that result is none.
std::optional<ResearchFollowUpIntent> ResearchIntentDetector::parseFollowUp(const QString& text,
                                                                            bool allowHeuristic) const
{
    const QString normalized = normalizeForParsing(text);
    if (normalized.isEmpty())
        return std::nullopt;
    const Patterns& p = patterns();

    const auto anyMatches = [&](const std::vector<Regex>& list) {
        return std::any_of(list.begin(), list.end(), [&](const Regex& r) { return r.matches(normalized); });
    };
    const auto firstMatch = [&](const std::vector<Regex>& list) -> std::optional<RegexMatch> {
        for (const Regex& r : list) {
            if (auto match = r.firstMatch(normalized))
                return match;
        }
        return std::nullopt;
    };
    // None has two causes: the pattern captured no number, or the captured word is not a readable
    // one. Callers that need a result number give up on both, while the summarize-all branch takes
    // both as "all".
    const auto numberIn = [](const RegexMatch& match) -> std::optional<int> {
        if (!match.hasGroup(1))
            return std::nullopt;
        return NumberWordParser::parseOneBasedIndex(match.captured(1).trimmed());
    };

    if (anyMatches(p.summarizeSelectionPatterns))
        return followUp(ResearchFollowUpAction::summarizeSelection());

    // A table that names a result but no readable number ends here: guessing another action for
    // "summarize result foo" would act on results the user did not name.
    if (const auto match = firstMatch(p.howToFromResultPatterns)) {
        const auto index = numberIn(*match);
        if (!index)
            return std::nullopt;
        return followUp(ResearchFollowUpAction::howToFromResult(*index));
    }

    if (anyMatches(p.augmentSelectionPatterns))
        return followUp(ResearchFollowUpAction::augmentSelectionWithResearch());

    if (const auto match = firstMatch(p.summarizeAllPatterns)) {
        const auto count = numberIn(*match);
        if (!count)
            return followUp(ResearchFollowUpAction::summarizeAll());
        // Only the upper end needs a cap here: a parsed count of 25 becomes 10.
        return followUp(ResearchFollowUpAction::summarizeFirst(std::min(*count, kMaxFollowUpCount)));
    }

    if (const auto match = firstMatch(p.summarizeResultPatterns)) {
        const auto index = numberIn(*match);
        if (!index)
            return std::nullopt;
        return followUp(ResearchFollowUpAction::summarizeResult(*index));
    }

    if (anyMatches(p.saveAllPatterns))
        return followUp(ResearchFollowUpAction::saveAllToNotes());

    // Without the prefix test, ordinary text that merely mentions results could be taken for a
    // command.
    if (allowHeuristic && startsWithExplicitFollowUpPrefix(normalized))
        return parseFollowUpHeuristic(normalized);
    return std::nullopt;
}

// Compares beginnings, not whole words, so "fass" also admits "fasse". Passing this test only
// opens the heuristic, which then looks for further evidence.
bool ResearchIntentDetector::startsWithExplicitFollowUpPrefix(const QString& text)
{
    static const char* const prefixes[] = {
        "summarize", "summarise", "summary", "save", "safe", "research",
        "find",      "translate", "write",   "fass", "speicher",
    };
    const QString lower = text.toLower().trimmed();
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&](const char* prefix) { return lower.startsWith(QLatin1String(prefix)); });
}

// Checks run from saving over "all" and "first n" to a single result; an earlier hit hides the
// later ones.
std::optional<ResearchFollowUpIntent> ResearchIntentDetector::parseFollowUpHeuristic(const QString& text)
{
    static const Regex nonWordCharacters(QStringLiteral(R"([^a-z0-9äöüß\s])"));
    static const Regex whitespace(QStringLiteral(R"(\s+)"));
    // Summary words as speech recognition tends to hear them.
    static const Regex summaryWord(
        QStringLiteral(R"((summar|semar|summa|samar|some\s*(rise|rice|race)|summer\s*(rise|race)|samurai))"));

    // Lower-casing must come first, since the pattern keeps only lower-case letters and would
    // blank out capitals. "Step-by-step" becomes "step by step".
    QString lower = nonWordCharacters.replace(text.toLower(), QStringLiteral(" "));
    lower = whitespace.replace(lower, QStringLiteral(" ")).trimmed();
    if (lower.isEmpty())
        return std::nullopt;

    // Saving outranks summarising: "save the top results" also contains "top" and "results", yet
    // it saves.
    if (namesSaving(lower))
        return followUp(ResearchFollowUpAction::saveAllToNotes());

    const bool hasSummaryWord = summaryWord.matches(lower);
    const bool namesResults = researchIntentDetectorFollowUpContainsAny(lower, {"result", "results", "resort", "resorts", "item", "top"});
    // A command needs some sign of results or of a summary. "research quantum computing" passes
    // the prefix test but has neither, so it is left for other readings.
    if (!namesResults && !hasSummaryWord && !lower.contains(QLatin1String("other")))
        return std::nullopt;

    // Tested before any number is read, so "summarize all 5 results" means all results and the 5
    // is ignored.
    if (researchIntentDetectorFollowUpContainsAny(lower, {"all", "others", "alle"}))
        return followUp(ResearchFollowUpAction::summarizeAll());

    // "summarize top 3 results" asks for the first three, not for result 3. With no readable
    // number, control falls through to the end and yields "all".
    if (researchIntentDetectorFollowUpContainsAny(lower, {"first", "top", "ersten"})) {
        if (const auto count = NumberWordParser::parseFirstNumber(lower))
            return followUp(ResearchFollowUpAction::summarizeFirst(clampedCount(*count)));
    }

    // "summarise resort 2" ends here as result 2; with no number the command is taken to mean all
    // results.
    const auto number = NumberWordParser::parseFirstNumber(lower);
    if (!number)
        return followUp(ResearchFollowUpAction::summarizeAll());
    return followUp(ResearchFollowUpAction::summarizeResult(clampedCount(*number)));
}

// None means there is no need to ask: the intent is not a how-to, or its topic is specific enough.
std::optional<ClarificationPrompt> ResearchIntentDetector::clarificationPrompt(const ResearchIntent& intent)
{
    constexpr int kSpecificLength = 8;
    constexpr int kMaxOptions = 3;
    if (intent.intentKind != ResearchIntentKind::howTo)
        return std::nullopt;
    const QString topic = intent.topic.trimmed();
    // Both conditions must hold. "bake bread" has two words and ten characters and passes; "fix
    // tap" has only seven characters and is asked about, as is a single long word such as
    // "photosynthesis".
    if (BoundedText::wordCount(topic) > 1 && UserPerceivedCharacters::count(topic) > kSpecificLength)
        return std::nullopt;

    const QString lower = topic.toLower();
    QStringList options;
    // The fixed suggestions replace the topic's own wording, while the general branch below builds
    // on it: "fix tap" offers "fix tap for beginners".
    if (researchIntentDetectorFollowUpContainsAny(lower, {"bread", "brot"})) {
        options = {QStringLiteral("simple white bread"), QStringLiteral("sourdough bread"),
                   QStringLiteral("quick no-knead bread")};
    } else if (researchIntentDetectorFollowUpContainsAny(lower, {"cinema", "movie"})) {
        options = {QStringLiteral("nearest cinema near me"), QStringLiteral("best rated cinema nearby"),
                   QStringLiteral("cinema showtimes tonight")};
    } else {
        options = {topic + QStringLiteral(" for beginners"), topic + QStringLiteral(" step by step"),
                   topic + QStringLiteral(" quick version")};
    }
    // The title and the general options use the topic in its original case; the lower-case copy
    // serves only the keyword tests.
    return ClarificationPrompt{QStringLiteral("Quick clarification for \"") + topic + QStringLiteral("\"?"),
                               options.mid(0, kMaxOptions)};
}

}  // namespace ploxen
