/*
 * Recognises a request to improve a prompt and separates the prompt text from the request around
 * it. detect trims the input and then weighs three kinds of evidence with falling confidence: a
 * known phrase at the start with text after it (0.95), such a phrase anywhere (0.92), and a
 * rewrite verb together with a prompt signal (0.82). The first to match decides, and its body is
 * cleaned by normalizeBody.
 */
#include "commands/PromptEnhanceIntentDetector.h"

#include "platform/Regex.h"
#include "text/TextTools.h"

#include <vector>

namespace ploxen {

namespace {

std::vector<Regex> promptCompiled(std::initializer_list<const char16_t*> promptPatterns, Regex::Options options = {})
{
    std::vector<Regex> out;
    for (const char16_t* pattern : promptPatterns)
        out.emplace_back(QString::fromUtf16(pattern), options);
    return out;
}

struct PromptEnhancePatterns {
    // Each needs at least one character after the phrase, so a bare "improve prompt" falls through
    // to trigger. The dot must match line breaks, or a body of several lines would not reach the
    // closing $.
    std::vector<Regex> bodyCapture = promptCompiled(
        {
            uR"((?i)^\s*prompt\s+enhancer(?:\s+detailed)?\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*prompt\s+enhance(?:\s+detailed)?\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*enhance\s+prompt(?:\s+detailed)?\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*enhancer\s+prompt(?:\s+detailed)?\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*vibe\s+coding\s+prompt\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*vibe\s+prompt\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*improve\s+(?:this\s+)?prompt\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*optimi[sz]e\s+(?:this\s+)?prompt\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*rewrite\s+(?:this\s+)?prompt\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*prompt\s+verbessern(?:\s+detailliert)?\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*verbessere\s+(?:diesen\s+)?prompt(?:\s+detailliert)?\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*optimier(?:e)?\s+(?:diesen\s+)?prompt\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*améliore(?:r)?\s+(?:ce\s+)?prompt\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*mejora(?:r)?\s+(?:este\s+)?prompt\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*migliora(?:re)?\s+(?:questo\s+)?prompt\b\s*[:\-\.,]?\s*(.+)$)",
            uR"((?i)^\s*melhorar?\s+(?:este\s+)?prompt\b\s*[:\-\.,]?\s*(.+)$)",
        },
        Regex::DotMatchesLineSeparators);
    std::vector<Regex> trigger = promptCompiled({
        uR"((?i)\bprompt\s+enhance(?:r)?(?:\s+detailed)?\b)",
        uR"((?i)\benhance(?:r)?\s+prompt(?:\s+detailed)?\b)",
        uR"((?i)\bvibe\s+coding\s+prompt\b)",
        uR"((?i)\bvibe\s+prompt\b)",
        uR"((?i)\bimprove\s+(?:this\s+)?prompt\b)",
        uR"((?i)\boptimi[sz]e\s+(?:this\s+)?prompt\b)",
        uR"((?i)\brewrite\s+(?:this\s+)?prompt\b)",
        uR"((?i)\bprompt\s+verbessern(?:\s+detailliert)?\b)",
        uR"((?i)\bverbessere\s+(?:diesen\s+)?prompt(?:\s+detailliert)?\b)",
        uR"((?i)\boptimier(?:e)?\s+(?:diesen\s+)?prompt\b)",
        uR"((?i)\baméliore(?:r)?\s+(?:ce\s+)?prompt\b)",
        uR"((?i)\bmejora(?:r)?\s+(?:este\s+)?prompt\b)",
        uR"((?i)\bmigliora(?:re)?\s+(?:questo\s+)?prompt\b)",
        uR"((?i)\bmelhorar?\s+(?:este\s+)?prompt\b)",
    });
    // Counts only together with promptSignals: "make it shorter" has a verb but no signal, "my
    // coding prompt" a signal but no verb, and neither is a match.
    std::vector<Regex> rewriteVerbs = promptCompiled({
        uR"((?i)\b(make|rewrite|rephrase|improve|optimi[sz]e|convert|turn)\b)",
        uR"((?i)\b(mach|mache|mach\s+mal|formuliere|verbessere|optimiere|schreib(?:e)?)\b)",
        uR"((?i)\b(mejora|reescribe|convierte|migliora|riscrivi|améliore|réécris)\b)",
    });
    std::vector<Regex> promptSignals = promptCompiled({
        uR"((?i)\b(dev(?:eloper)?\s+prompt|engineer\s+prompt|technical\s+prompt|coding\s+prompt|codex\s+prompt)\b)",
        uR"((?i)\b(als\s+(?:dev|developer|engineer|technischen?)\s+prompt)\b)",
        uR"((?i)\b(engineer\s+version|technical\s+version|dev\s+version|developer\s+version)\b)",
        uR"((?i)\b(prompt\s+for\s+(?:dev(?:eloper)?|engineer|implementation|agent))\b)",
        uR"((?i)\b(prompt\s+(?:version|rewrite|enhancement))\b)",
    });
    // Applied one after the other, in the order of a sentence: courtesy, question, verb, object,
    // target. Each allows leading whitespace, since the step before leaves a space in place of
    // what it removed.
    std::vector<Regex> leadIns = promptCompiled({
        uR"((?i)^\s*(?:please|bitte|hey|yo)\s+)",
        uR"((?i)^\s*(?:can\s+you|kannst\s+du)\s+)",
        uR"((?i)^\s*(?:make|rewrite|rephrase|improve|optimi[sz]e|convert|turn|mach(?:e)?|formuliere|verbessere|optimiere)\s+)",
        uR"((?i)^\s*(?:this|that|das|dies|den|diesen|diese|es)\s+)",
        uR"((?i)^\s*(?:as|into|in|als)\s+(?:a\s+|an\s+|einen\s+|eine\s+)?(?:dev(?:eloper)?|engineer|technical|technischen?|coding|codex)\s+(?:prompt|version)\s+)",
        uR"((?i)^\s*(?:dev(?:eloper)?|engineer|technical|coding|codex)\s+prompt\s+)",
    });
    Regex whitespaceRuns{QStringLiteral(R"(\s+)")};
};

const PromptEnhancePatterns& promptPatterns()
{
    static const PromptEnhancePatterns instance;
    return instance;
}

bool promptAnyMatches(const std::vector<Regex>& list, const QString& text)
{
    for (const Regex& regex : list) {
        if (regex.matches(text))
            return true;
    }
    return false;
}

// Turns an empty body into no body: "improve prompt:" captures just ":", which normalizeBody
// strips to nothing.
std::optional<QString> promptNonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

}  // namespace

const PromptEnhanceIntentDetector& PromptEnhanceIntentDetector::shared()
{
    static const PromptEnhanceIntentDetector instance;
    return instance;
}

QString PromptEnhanceIntentDetector::normalizeBody(const QString& text)
{
    // A question mark is not among the edge characters, so it survives while a closing "!" or "."
    // goes. The next step folds line breaks too, so a body of several lines comes back as one.
    const QString edged = TextTools::trimmedOf(text, u" \t\n\r:;,.!-");
    return TextTools::trimmed(promptPatterns().whitespaceRuns.replace(edged, QStringLiteral(" ")));
}

PromptEnhanceIntentMatch PromptEnhanceIntentDetector::detect(const QString& input) const
{
    const QString text = TextTools::trimmed(input);
    if (text.isEmpty())
        return PromptEnhanceIntentMatch::none();
    // Every trigger and prompt signal names a prompt or a version.
    const QString lowered = text.toLower();
    // A new pattern must contain one of these two words as well, or input that matches it can be
    // turned away here.
    if (!lowered.contains(QLatin1String("prompt")) && !lowered.contains(QLatin1String("version")))
        return PromptEnhanceIntentMatch::none();
    const PromptEnhancePatterns& p = promptPatterns();

    for (const Regex& regex : p.bodyCapture) {
        const std::optional<RegexMatch> match = regex.firstMatch(text);
        if (!match)
            continue;
        return PromptEnhanceIntentMatch{true, 0.95, promptNonEmpty(normalizeBody(match->captured(1)))};
    }
    for (const Regex& regex : p.trigger) {
        const std::optional<RegexMatch> match = regex.firstMatch(text);
        if (!match)
            continue;
        // Keeps the text on both sides of the phrase: "Write a poem about rain, improve this
        // prompt" leaves "Write a poem about rain, ", and normalizeBody drops the comma. The
        // double space around a phrase in the middle collapses there as well.
        const QString rest = text.left(match->start()) + text.mid(match->end());
        return PromptEnhanceIntentMatch{true, 0.92, promptNonEmpty(normalizeBody(rest))};
    }
    if (!promptAnyMatches(p.rewriteVerbs, text) || !promptAnyMatches(p.promptSignals, text))
        return PromptEnhanceIntentMatch::none();

    const QString body = normalizeBody(text);
    if (body.isEmpty())
        return PromptEnhanceIntentMatch{true, 0.82, std::nullopt};
    QString cleaned = body;
    // "Please turn this into a coding prompt sort a list by date" loses "Please", "turn", "this"
    // and "into a coding prompt" in turn and ends as "sort a list by date".
    for (const Regex& leadIn : p.leadIns)
        cleaned = leadIn.replace(cleaned, QStringLiteral(" "));
    cleaned = normalizeBody(cleaned);
    const qsizetype bodyLength = TextTools::graphemeCount(body);
    const qsizetype cleanedLength = TextTools::graphemeCount(cleaned);
    // When stripping leaves too little, the whole body is used. Below 36 graphemes at least 12
    // must remain: "turn this into a dev prompt login" has 33 and leaves 5, so all of it is kept.
    // From 36 on a third must remain: the example above has 57 and leaves 19, which is exactly 57
    // / 3, so the cleaned text stands.
    const bool tooShort = bodyLength < 36 ? cleanedLength < 12 : cleanedLength < bodyLength / 3;
    const QString chosen = cleaned.isEmpty() || tooShort ? body : cleaned;
    return PromptEnhanceIntentMatch{true, 0.82, chosen};
}

}  // namespace ploxen
