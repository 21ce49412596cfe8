/*
 * Turns research records into plain text and into a how-to guide by string work alone. The notes
 * and the one-record summary build their text from a record's fields and share the link encoding.
 * The guide first sifts the records with isUsefulHowToSeed, takes its preparation text, steps and
 * sources from those left, and uses fixed wording, chosen by isGermanTopic, when none is. Nothing
 * is kept between calls except the compiled patterns.
 */
#include "research/ResearchNoteFormatter.h"

#include "platform/Regex.h"
#include "text/TextTools.h"

#include <array>

namespace ploxen::ResearchNoteFormatter {

namespace {

// Matched as substrings of a lower-cased topic, so entries must be lower case. The spaces around a
// short word keep it from matching inside a longer one: " die " does not hit "diesel engine".
// Entries without spaces also match inside compounds, as "kuchen" does in "apfelkuchen".
constexpr std::array<const char*, 12> kGermanMarkers{" wie ", " und ", " mit ", " für ", " beim ", " der ", " die ", " das ",
                                                     " richtig", "brot", "kuchen", "schwimmen"};
// Compared with a lower-cased title and snippet, so a phrase with a capital letter would never
// match.
constexpr std::array<const char*, 4> kPlaceholderPhrases{"duckduckgo returned no instant answers", "click to search google",
                                                         "search google for:", "open search in browser"};
// A general web search engine's host, then the instant-answer service's.
constexpr std::array<const char*, 2> kSearchEngineHostFragments{"google.com", "duckduckgo.com"};

QString absoluteText(const QUrl& url)
{
    // FullyEncoded percent-encodes spaces and non-ASCII letters in the path, so a link stays one
    // unbroken token in the text.
    return url.toString(QUrl::FullyEncoded);
}

// Runs of white space as one space, the ends trimmed.
QString singleSpaced(const QString& text)
{
    static const Regex whiteSpace(QStringLiteral("\\s+"));
    // Text of nothing but white space comes out empty; summarize and buildHowToGuide rely on this
    // when they test for a missing snippet.
    return whiteSpace.replace(text, QStringLiteral(" ")).trimmed();
}

bool containsAny(const QString& text, const auto& needles)
{
    for (const char* needle : needles) {
        // The tables hold UTF-8 bytes, some of them non-ASCII, so each needle is decoded before
        // the comparison.
        if (text.contains(QString::fromUtf8(needle)))
            return true;
    }
    return false;
}

// The flag changes only the wording of steps three to five; the count, the order and the numbers
// written into the texts stay the same.
QList<HowToStep> fixedSteps(const QString& t, bool german)
{
    return {
        HowToStep(QStringLiteral("1. Define your goal for %1 and the available time/tools.").arg(t)),
        HowToStep(QStringLiteral("2. Prepare only the essentials needed for %1.").arg(t)),
        HowToStep(german ? QStringLiteral("3. Execute %1 step-by-step and verify each milestone.").arg(t)
                         : QStringLiteral("3. Execute %1 step-by-step and verify each step.").arg(t)),
        HowToStep(german ? QStringLiteral("4. Make targeted adjustments after first results.")
                         : QStringLiteral("4. Adjust based on the first result and repeat once.")),
        HowToStep(german ? QStringLiteral("5. End with a short reusable checklist for %1.").arg(t)
                         : QStringLiteral("5. Save your final %1 checklist.").arg(t)),
    };
}

}  // namespace

QString format(const QString& topic, const QList<PaperResult>& results)
{
    QStringList lines{QStringLiteral("Research Notes: ") + topic};
    int number = 0;
    for (const PaperResult& result : results) {
        lines << QStringLiteral("%1. %2").arg(++number).arg(result.title);
        lines << QStringLiteral("   Source: ") + result.venue;
        if (!result.snippet.isEmpty())
            lines << QStringLiteral("   Summary: ") + result.snippet;
        lines << QStringLiteral("   Link: ") + absoluteText(result.url);
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

QString summarize(const PaperResult& result)
{
    QString text = singleSpaced(QString(result.snippet).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (text.isEmpty())
        text = result.title;
    // Asking for 421 leaves a text of exactly 420 whole; one of 421 loses its last character and
    // gains the dots.
    if (TextTools::hasAtLeastGraphemes(text, kSummaryCharacters + 1))
        text = TextTools::leadingGraphemes(text, kSummaryCharacters) + QStringLiteral("...");
    return QStringLiteral("Summary:\n") + text + QStringLiteral("\n\nSource: ") + result.venue + QStringLiteral("\nLink: ")
           + absoluteText(result.url);
}

bool isGermanTopic(const QString& topic)
{
    const QString lower = topic.toLower();
    // The code points of ä, ö, ü and ß. The topic is already in lower case, so capital umlauts are
    // covered too, and one such letter settles it without a marker word.
    for (const QChar letter : {QChar(0x00E4), QChar(0x00F6), QChar(0x00FC), QChar(0x00DF)}) {
        if (lower.contains(letter))
            return true;
    }
    return containsAny(lower, kGermanMarkers);
}

bool isUsefulHowToSeed(const PaperResult& result)
{
    if (isSearchResultsPage(result))
        return false;
    const QString title = result.title.toLower();
    const QString snippet = result.snippet.toLower();
    if (containsAny(title, kPlaceholderPhrases) || containsAny(snippet, kPlaceholderPhrases))
        return false;
    const QString host = result.url.host().toLower();
    if (containsAny(host, kSearchEngineHostFragments) && !TextTools::hasAtLeastGraphemes(result.snippet, kSearchEngineSeedSnippetCharacters))
        return false;
    return !result.title.trimmed().isEmpty();
}

HowToGuide buildHowToGuide(const QString& topic, const QList<PaperResult>& results)
{
    static const Regex listNumber(QStringLiteral("^\\s*\\d+\\.\\s*"));
    const QString t = topic.trimmed();
    const bool german = isGermanTopic(t);
    // Keeps the order of the results, so the first useful record supplies both the preparation
    // text and step one.
    QList<PaperResult> seeds;
    for (const PaperResult& result : results) {
        if (isUsefulHowToSeed(result))
            seeds.append(result);
    }

    HowToGuide guide;
    guide.title = QStringLiteral("How to ") + t;
    if (!seeds.isEmpty()) {
        guide.prep = TextTools::leadingGraphemes(singleSpaced(seeds.first().snippet), kPrepCharacters);
    } else {
        guide.prep = german ? QStringLiteral("Prepare the key ingredients, tools, and constraints before starting.")
                            : QStringLiteral("Prepare the key ingredients/tools before starting.");
    }
    const QList<PaperResult> used = seeds.mid(0, kMaximumSteps);
    int number = 0;
    for (const PaperResult& seed : used) {
        // A title's own list number goes before the guide adds its own: "3. Knead the dough" as
        // the first seed becomes "1. Knead the dough".
        const QString title = listNumber.replace(seed.title, QString()).trimmed();
        const QString snippet = singleSpaced(seed.snippet);
        const QString detail = snippet.isEmpty() ? QString() : QString::fromUtf8(" — ") + TextTools::leadingGraphemes(snippet, kStepDetailCharacters);
        guide.steps.append(HowToStep(QStringLiteral("%1. ").arg(++number) + title + detail));
        // Added together with the step, so source and step share an index; the fixed steps add no
        // sources.
        guide.sources.append(absoluteText(seed.url));
    }
    if (seeds.isEmpty())
        guide.steps = fixedSteps(t, german);
    guide.caveats = german ? QStringLiteral("Verify safety, local availability, and source freshness before starting.")
                           : QStringLiteral("Verify safety, local availability, and source dates before executing.");
    return guide;
}

}  // namespace ploxen::ResearchNoteFormatter
