/*
 * Decides from the wording of a command whether it is about what the screen shows. The text is
 * first brought to one plain form, then tried against pointing phrases, fixed phrases and regular
 * expressions, and the first hit settles the answer. The result is handed by the caller to the
 * second function, which also asks for a translation, summary or analysis. The word lists and
 * patterns are function statics, built once and then only read.
 */
#include "commands/TextTransformRequestAssembly.h"

#include "platform/Regex.h"
#include "text/TextTools.h"

#include <vector>

namespace ploxen::TextTransformRequestAssembly {

namespace {

// `phrase` stands in `text` as whole words: "the screen" is in "summarize the screen", not in
// "the screenplay".
bool containsPhrase(const QString& text, const QString& phrase)
{
    // The search goes on one character after a rejected hit, so a later occurrence still counts:
    // in "the screenplay, the screen" the hit at 0 ends before the "p" and fails, while the one at
    // 16 ends with the text and passes. The comparison is case-sensitive, so both strings must
    // already be in lower case.
    for (qsizetype at = text.indexOf(phrase); at >= 0; at = text.indexOf(phrase, at + 1)) {
        const qsizetype end = at + phrase.size();
        const bool startsWord = at == 0 || !text[at - 1].isLetterOrNumber();
        const bool endsWord = end == text.size() || !text[end].isLetterOrNumber();
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

}  // namespace

bool mentionsVisibleContent(const QString& text, bool hasSelection)
{
    static const Regex spaces(QStringLiteral("\\s+"));
    QString normalized = text.toLower();
    // Dashes and underscores become spaces before runs of whitespace are collapsed, since "the -
    // screen" turns into three spaces that would otherwise defeat the phrase "the screen". Entries
    // in the lists below must therefore be lower case, with single spaces and no hyphens, or they
    // can't match.
    normalized.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QChar(0x2013), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    normalized = TextTools::trimmed(spaces.replace(normalized, QStringLiteral(" ")));
    // What "this" points at: the selection when there is one, else what is on screen.
    static const char* const pointingPhrases[] = {"summarize this", "summarise this", "sum up this", "summarize that", "summarise that",
                                                  "sum up that",    "summarize it",   "summarise it", "sum it up",      "sum this up",
                                                  "sum that up"};
    // With a selection these phrases are skipped, but the lists below still run, so "summarize
    // this page" counts through "this page" either way.
    if (!hasSelection) {
        for (const char* phrase : pointingPhrases) {
            if (containsPhrase(normalized, QString::fromUtf8(phrase)))
                return true;
        }
    }
    // Normalizing leaves apostrophes alone, which is why "i'm" is listed with the straight and the
    // curly one. The entries are decoded as UTF-8 because of such characters.
    static const char* const phrases[] = {
        "on screen", "onscreen", "on my screen", "on this screen", "current screen", "in front of me", "in front of us", "what you see",
        "what i'm looking at", "what i’m looking at", "what im looking at", "what i am looking at", "summarize what you see",
        "summarise what you see", "this screen", "the screen", "my screen", "this page", "current page",
        "this window", "current window", "this message on screen", "from the screen", "what is on the screen", "what's on the screen",
        "what is on my screen", "what's on my screen", "screen summary", "summary of this screen", "summary of the screen", "was steht hier",
        "auf dem bildschirm", "auf diesem bildschirm", "vom bildschirm", "vor mir", "auf meinem bildschirm", "auf dem screen",
        "auf diesem screen", "auf meinem screen", "diesen bildschirm", "diesen screen", "was siehst du auf dem screen",
        "was ist auf dem screen", "was ist auf diesem screen", "was du auf diesem bildschirm siehst",
        "was du gerade auf diesem bildschirm siehst", "was auf dem bildschirm ist", "zusammenfassung vom bildschirm",
        "zusammenfassung vom aktuellen bildschirm", "zusammenfassung des bildschirms", "bildschirm zusammenfassen",
        "fasse den bildschirm zusammen", "diese seite", "fasse diese seite zusammen", "fasse dieses fenster zusammen", "this document",
        "current document", "open document", "the open document", "summarize this document", "summarise this document",
        "summarize this page", "summarize this window", "summarize my screen", "summarize the screen", "give me a summary of this screen",
        "give me a summary of what's on my screen", "analyze this document", "dieses dokument", "aktuelles dokument", "offenes dokument",
        "dieses offene dokument"};
    for (const char* phrase : phrases) {
        if (containsPhrase(normalized, QString::fromUtf8(phrase)))
            return true;
    }
    // The patterns cover wordings with optional words in between that the fixed list lacks, such
    // as "analyse document" or "fass bitte das fenster zusammen". The lambda compiles them on the
    // first call that gets this far.
    static const std::vector<Regex> patterns = [] {
        std::vector<Regex> out;
        for (const char16_t* pattern : {
                 uR"((?i)\b(?:summari[sz]e|summarise|analy[sz]e|analyse)\s+(?:what(?:'s| is)\s+on\s+)?(?:my\s+|the\s+|this\s+|current\s+)?(?:screen|page|window|document)\b)",
                 uR"((?i)\b(?:give|show|make|create|draft)\s+me\s+(?:a\s+)?(?:quick\s+|brief\s+|short\s+)?(?:summary|analysis)\s+(?:of\s+)?(?:what(?:'s| is)\s+on\s+)?(?:my\s+|the\s+|this\s+|current\s+)?(?:screen|page|window|document)\b)",
                 uR"((?i)\b(?:fass(?:e)?|zusammenfass(?:e|en)?|analysier(?:e|en)?)\s+(?:mir\s+|bitte\s+)?(?:den\s+|das\s+|diesen?\s+|dieses\s+|aktuellen?\s+)?(?:bildschirm|screen|seite|fenster|dokument)\s+zusammen\b)",
                 uR"((?i)\b(?:gib|mach|erstell(?:e)?)\s+mir\s+(?:bitte\s+)?(?:eine?\s+)?(?:kurze?\s+|knappe?\s+)?(?:zusammenfassung|analyse)\s+(?:vom|von|über)\s+(?:aktuellen?\s+|diesem\s+)?(?:bildschirm|screen|seite|fenster|dokument)\b)",
             })
            out.emplace_back(QString::fromUtf16(pattern));
        return out;
    }();
    for (const Regex& regex : patterns) {
        if (regex.matches(normalized))
            return true;
    }
    return false;
}

bool shouldCaptureVisibleContent(const ComposedTextCommandIntent& intent, bool mentionsVisibleContent)
{
    // The parameter hides the function of the same name, so this reads the caller's finished
    // answer and doesn't look at the text again.
    return mentionsVisibleContent && (intent.wantsTranslate || intent.wantsSummarize || intent.wantsAnalyze);
}

}  // namespace ploxen::TextTransformRequestAssembly
