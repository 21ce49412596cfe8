/*
 * Takes a model's reasoning out of its answer and can tell whether traces of it are left. sanitize
 * removes closed tag blocks first, then an untagged reasoning section at the start, then the code
 * fence around the answer. Whether untagged reasoning is present is decided from the first line
 * that is not blank, so an ordinary text passes unchanged. containsLeak is a separate check that
 * alters nothing and is not called by sanitize.
 */
#include "llm/LLMUserFacingOutputSanitizer.h"

#include "platform/Regex.h"

#include <QStringList>

#include <array>

namespace ploxen::LLMUserFacingOutputSanitizer {

namespace {

// Compared with a whole line, so "Analysis:" alone is a header while "Analysis: sales rose" is
// not. Entries in these lists must be lower case, because lines are lowered before the comparison.
constexpr std::array kSanitizerReasoningHeaders{"thinking process:", "thought process:", "chain of thought:",
                                                "internal reasoning:", "reasoning:", "analysis:"};
constexpr std::array kSanitizerReasoningOpeners{"let me think", "let's think", "first, i need to", "first i need to"};
// Covers forms with a colon such as "Step 1: analyze", which stepPattern misses because it wants
// white space right after the number.
constexpr std::array kSanitizerStepOpeners{"step 1: analyze", "step 1: analyse", "step 1: think", "step 1: determine",
                                           "1. analyze",      "1. analyse",      "1. think",      "1. determine",
                                           "1) analyze",      "1) analyse",      "1) think",      "1) determine"};
constexpr std::array kSanitizerAnswerMarkers{"final answer:", "final:",  "answer:",  "antwort:",
                                             "result:",       "output:", "message:", "email:"};
constexpr std::array kSanitizerContinuationPrefixes{"* ", "- ", "\u2022 ", "step ", "1.", "2.", "3.", "1)", "2)", "3)"};
// Substrings that show reasoning wherever they stand.
constexpr std::array kSanitizerLeakMarkers{"<think",
                                           "<reasoning",
                                           "<analysis",
                                           "thinking process:",
                                           "thought process:",
                                           "chain of thought:",
                                           "internal reasoning:",
                                           "reasoning:",
                                           "analysis:",
                                           "let me think this through",
                                           "first, i need to",
                                           "first i need to"};
// Prompt labels: a leak only where they open a line ("Mode: formal"), not inside a sentence.
constexpr std::array kSanitizerLabelMarkers{"context profile:", "intent:", "mode:", "done:"};

const Regex& stepPattern()
{
    static const Regex pattern(QStringLiteral(
        "(?i)^(\\*+\\s*)?(step\\s*\\d+|[0-9]+[.)])\\s+(analy[sz]e|think|determin|understand|break down|inspect|review|"
        "pr\u00fcf|analys|\u00fcberleg)\\b"));
    return pattern;
}

// Lines that carry reasoning on once it has begun: numbered or "step" lines with any content, or
// lines that open with a word such as "plan" or "verify".
const Regex& continuationPattern()
{
    static const Regex pattern(QStringLiteral("(?i)^(\\*+\\s*)?(step\\s*\\d+|[0-9]+[.)])\\s+.*$|^(\\*+\\s*)?(analyze|"
                                              "analyse|analysis|reasoning|thought|plan|check|verify)\\b.*$"));
    return pattern;
}

// A numbered line: "1. ", "2) ", "Step 3: ", "**Step 1** ".
const Regex& numberedLinePattern()
{
    // The third capture is the body of the step: "2) Think about it" gives "Think about it". For
    // "**Step 1:** Check" the closing asterisks stay in the body, which is why
    // reasoningStepBodyPattern accepts asterisks at its start.
    static const Regex pattern(QStringLiteral("(?i)^(\\*+\\s*)?(step\\s*\\d+\\**\\s*[:.)]?|[0-9]+[.)])\\s*(.*)$"),
                               Regex::DotMatchesLineSeparators);
    return pattern;
}

// A step about the request itself: a reasoning verb, alone or about the request, the text, the
// user, the tone...
const Regex& reasoningStepBodyPattern()
{
    // The verb alone is enough, otherwise a word about the request must follow. "Check the tone"
    // is reasoning, but "Check the oil" is an ordinary list item.
    static const Regex pattern(QStringLiteral(
        "(?i)^\\**\\s*(analy[sz]|think|determin|understand|break down|inspect|review|pr\u00fcf|analys|\u00fcberleg|verif|"
        "check|plan|identif|consider|evaluat|assess)\\w*(\\W*$|.*\\b(request|input|text|task|user|question|prompt|"
        "instructions?|answer|output|message|transcript|context|tone|intent|anfrage|eingabe|aufgabe|nutzer|frage|"
        "antwort|nachricht)\\b)"),
        Regex::DotMatchesLineSeparators);
    return pattern;
}

const Regex& lineBreakPattern()
{
    // The pair \r\n comes first so that it counts as one break and not as two with an empty line
    // between.
    static const Regex pattern(QStringLiteral("\\r\\n|[\\n\\r\\u000B\\u000C\\u0085\\u2028\\u2029]"));
    return pattern;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (const RegexMatch& match : lineBreakPattern().allMatches(text)) {
        lines << text.mid(start, match.start() - start);
        start = match.end();
    }
    // The rest after the last break is always added: "a\r\nb\n" gives "a", "b" and "", and a text
    // without breaks gives one line.
    lines << text.mid(start);
    return lines;
}

template <typename List>
bool startsWithAny(const QString& lower, const List& prefixes)
{
    for (const char* prefix : prefixes) {
        if (lower.startsWith(QString::fromUtf8(prefix)))
            return true;
    }
    return false;
}

template <typename List>
bool equalsAny(const QString& lower, const List& values)
{
    for (const char* value : values) {
        if (lower == QString::fromUtf8(value))
            return true;
    }
    return false;
}

bool isReasoningHeaderOrOpener(const QString& lower)
{
    return equalsAny(lower, kSanitizerReasoningHeaders) || startsWithAny(lower, kSanitizerReasoningOpeners);
}

// Expects a trimmed line, since both tests look at its very start.
bool isReasoningContinuation(const QString& line)
{
    return startsWithAny(line.toLower(), kSanitizerContinuationPrefixes) || continuationPattern().matches(line);
}

// A text that opens with a numbered step is reasoning only when each of its numbered lines is a
// step about the request; otherwise it is an ordinary list.
bool numberedLinesAreAllReasoningSteps(const QStringList& lines, qsizetype from)
{
    // One ordinary item is enough to keep the whole text: "1. Analyze the request" followed by "2.
    // Buy milk" gives false. Lines without a number have no say.
    for (qsizetype i = from; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const auto numbered = numberedLinePattern().firstMatch(line);
        if (!numbered)
            continue;
        if (!reasoningStepBodyPattern().matches(numbered->captured(3).trimmed()))
            return false;
    }
    return true;
}

// Returns everything from the first answer marker on, without the marker. "Answer: Hello" followed
// by "World" gives "Hello\nWorld".
std::optional<QString> explicitAnswerMarkerResult(const QStringList& lines, qsizetype startIndex)
{
    for (qsizetype i = startIndex; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        const QString lower = trimmed.toLower();
        for (const char* marker : kSanitizerAnswerMarkers) {
            const QString markerText = QString::fromUtf8(marker);
            if (!lower.startsWith(markerText))
                continue;
            // The cut is made in the trimmed line and not in its lowered copy, so the answer keeps
            // its capitals.
            const QString rest = trimmed.mid(markerText.size()).trimmed();
            QStringList candidate;
            if (!rest.isEmpty())
                candidate << rest;
            candidate << lines.mid(i + 1);
            const QString joined = candidate.join(QLatin1Char('\n')).trimmed();
            if (!joined.isEmpty())
                return joined;
            break;
        }
    }
    return std::nullopt;
}

// Finds the first line that is neither blank nor recognised as reasoning. Later lines are not
// examined, so the answer may contain lists or headings of its own.
std::optional<qsizetype> firstAnswerLineIndex(const QStringList& lines, qsizetype startIndex)
{
    for (qsizetype i = startIndex; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.isEmpty() || isReasoningHeaderOrOpener(trimmed.toLower()) || isReasoningContinuation(trimmed))
            continue;
        return i;
    }
    return std::nullopt;
}

QString stripReasoningSections(const QString& text)
{
    const QStringList lines = splitLines(text);
    qsizetype first = 0;
    while (first < lines.size() && lines[first].trimmed().isEmpty())
        ++first;
    if (first == lines.size())
        return text;
    const QString firstLine = lines[first].trimmed();
    const QString lower = firstLine.toLower();
    const bool explicitReasoning = isReasoningHeaderOrOpener(lower);
    const bool stepReasoning = startsWithAny(lower, kSanitizerStepOpeners) || stepPattern().matches(firstLine);
    if (!explicitReasoning && !stepReasoning)
        return text;
    // A header or opener settles the matter by itself. A numbered start could be a real list, so
    // all its numbered lines have to be checked first.
    if (!explicitReasoning && !numberedLinesAreAllReasoningSteps(lines, first))
        return text;
    // Markers go before the line scan, because free prose within the reasoning would look like the
    // answer to firstAnswerLineIndex.
    if (auto marked = explicitAnswerMarkerResult(lines, first))
        return *marked;
    const auto answer = firstAnswerLineIndex(lines, first);
    // Nothing but reasoning was found, so the result is empty rather than the reasoning itself.
    if (!answer)
        return {};
    return lines.mid(*answer).join(QLatin1Char('\n')).trimmed();
}

}  // namespace

QString sanitize(const QString& text)
{
    QString result = text.trimmed();
    if (result.isEmpty())
        return {};
    // The shortest match is taken, so text between two blocks survives. A block without its
    // closing tag is left in place, and containsLeak still reports the opening tag.
    static const Regex thinkBlock(QStringLiteral("<think>[\\s\\S]*?</think>"));
    static const Regex reasoningBlock(QStringLiteral("(?is)<reasoning\\b[^>]*>[\\s\\S]*?</reasoning>"));
    static const Regex analysisBlock(QStringLiteral("(?is)<analysis\\b[^>]*>[\\s\\S]*?</analysis>"));
    for (const Regex* block : {&thinkBlock, &reasoningBlock, &analysisBlock})
        result = block->replace(result, QString());
    // Runs before the fences are handled, because the opening fence is matched only at the very
    // start and reasoning may stand ahead of it.
    result = stripReasoningSections(result.trimmed());
    // The language name is optional: "```json\n{}\n```" loses its first line here and its last one
    // below, leaving "{}". Fences further inside the text stay.
    static const Regex openingFence(QStringLiteral("^```(?:[a-zA-Z]+)?\\n"));
    static const Regex closingFence(QStringLiteral("\\n```$"));
    result = openingFence.replaceFirst(result, QString());
    result = closingFence.replaceFirst(result, QString());
    return result.trimmed();
}

// Looks for the label at the start of any line, after spaces or tabs at most. The label is
// escaped, so its characters are matched literally, and case is ignored.
bool hasLabelLine(const QString& text, const QString& lowerCaseLabel)
{
    const Regex pattern(QStringLiteral("^[ \\t]*") + Regex::escapedPattern(lowerCaseLabel),
                        Regex::CaseInsensitive | Regex::AnchorsMatchLines);
    return pattern.matches(text);
}

bool containsLeak(const QString& text)
{
    const QString lower = text.toLower();
    for (const char* marker : kSanitizerLeakMarkers) {
        if (lower.contains(QString::fromUtf8(marker)))
            return true;
    }
    // These labels are common words, so they are tested by line and not as substrings: "Mode:
    // formal" on its own line counts, "switch the mode: formal" does not.
    for (const char* label : kSanitizerLabelMarkers) {
        if (hasLabelLine(text, QString::fromUtf8(label)))
            return true;
    }
    return false;
}

}  // namespace ploxen::LLMUserFacingOutputSanitizer
