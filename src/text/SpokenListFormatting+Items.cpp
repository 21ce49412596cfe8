/*
 * Splits a dictated list body into items, cleans them and renders them as a bulleted or numbered
 * list. detectedListLanguage picks a language family, and that family decides which conjunctions
 * delimitedListComponents splits at and which connectors cleanExplicitListItem strips. The
 * splitter hands out raw pieces, so trimming and dropping empty ones is left to whoever takes
 * them, as looksLikeDelimitedListBody does. The text passes arrive through Environment, and
 * developer dictation mode skips some of them. The patterns sit in one constant table that is
 * built on first use.
 */
#include "text/SpokenListFormatting.h"

#include "text/RegexReplacementRule.h"
#include "text/SpokenListFormattingSupport.h"
#include "text/TextMetrics.h"
#include "text/TextTools.h"

#include <QSet>

// List bodies, items and rendering: every list the pipeline builds passes through these.

namespace ploxen::SpokenListFormatting {

namespace {

// Takes the place of a decimal comma while a body is split, so that "1,5" stays in one item. It is
// a private-use code point, outside the separator set, and is turned back into a comma in each
// piece.
constexpr QChar kProtectedDecimalComma(0xE000);

// Filled by position in itemRegexes(). Nearly all fields have the same type, so a changed field
// order would still compile but bind patterns to the wrong names; change both places together.
struct ItemRegexes {
    Regex baseConjunction;
    Regex frenchConjunction;
    // The Spanish "e" counts as a conjunction only before a letter, as in "padre e hijo".
    Regex spanishConjunction;
    Regex decimalComma;
    // A comma followed by blanks is read as a decimal comma only if a unit follows the second
    // number: "1, 5 kg" is one quantity, while "2, 3 Eier" remains two parts.
    Regex spokenDecimalBeforeUnit;
    Regex leadingConnector;
    Regex trailingConnector;
    Regex frenchLeading;
    Regex frenchTrailing;
    Regex spanishLeading;
    Regex spanishTrailing;
    // The last rule expects wording that the first and fourth rules produce ("Erstelle ...", "die
    // als Experiment dient"), so it has to stay behind them.
    RegexReplacementRules itemRewrites;
};

const ItemRegexes& itemRegexes()
{
    static const ItemRegexes r{
        makeConstantRegex(QStringLiteral("(?i:\\s+(?:and|und|sowie|plus)\\s+)")),
        makeConstantRegex(QStringLiteral("(?i:\\s+(?:and|und|sowie|plus|et)\\s+)")),
        makeConstantRegex(QStringLiteral("(?i:\\s+(?:and|und|sowie|plus|y)\\s+)|\\s+e\\s+(?=\\p{L})")),
        makeConstantRegex(QStringLiteral("(?<=\\d),(?=\\d)")),
        makeConstantRegex(QStringLiteral("\\b(\\d{1,4}),[ \\t]+(\\d{1,3})(?=[ \\t]*(?:kg|g|mg|l|ml|liter|litre|litres|kilogramm|"
                                         "kilogramme|kilograms?|gramm|gramme|grams?|meter|metre|meters?|metres?|cm|mm|km)\\b)"),
                          Regex::CaseInsensitive),
        makeConstantRegex(QString::fromUtf16(uR"re(^(?i:and|und|sowie|plus|dann|then|next|puis|ensuite|luego|despu[eé]s)\s+)re")),
        makeConstantRegex(QString::fromUtf16(uR"re(\s+(?i:and|und|sowie|plus|then|next|puis|ensuite|luego|despu[eé]s)$)re")),
        makeConstantRegex(QStringLiteral("^(?i:et)\\s+")),
        makeConstantRegex(QStringLiteral("\\s+(?i:et)$")),
        makeConstantRegex(QStringLiteral("^(?:y|e)\\s+")),
        makeConstantRegex(QStringLiteral("\\s+(?:y|e)$")),
        makeRuleTable({
            {uR"re((?i)^(?:creere|kreiere|kreire|creiere|erstelle)\s+)re", u"Erstelle "},
            {uR"re((?i)^geht\s+es\s+darum\s+eine\s+interaktive\s+Karte\s+zu\s+gestalten$)re", u"Gestalte eine interaktive Karte."},
            {uR"re((?i)^soll\s+diese\s+Karte\s+Pins\s+darstellen\s+die\s+spezifische\s+Standorte\s+abbilden\s+sollen$)re",
             u"Füge der Karte Pins hinzu, die spezifische Standorte darstellen."},
            {uR"re((?i)\bdie\s+als\s+Experiment\s+dient\s+sein\s+soll\b)re", u"die als Experiment dient"},
            {uR"re((?i)^Erstelle\s+eine\s+neue\s+Datei,\s+die\s+als\s+Experiment\s+dient$)re",
             u"Erstelle eine neue Datei, die als Experiment dient."},
        }),
    };
    return r;
}

// Finds a needle anywhere in the text, even inside a longer word. Needles must be written in
// folded form, lower case and without accents, or they can't match.
bool anyOf(const QString& folded, std::initializer_list<const char16_t*> needles)
{
    for (const char16_t* needle : needles) {
        if (TextTools::containsLiteral(folded, needle))
            return true;
    }
    return false;
}

// Compares the whole text, for words such as "liste" or "list" that are too common to decide a
// language when they merely occur in a sentence.
bool equalsAny(const QString& folded, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* word : words) {
        if (folded == QStringView(word))
            return true;
    }
    return false;
}

// Uses the same separator set as the loop in delimitedListComponents. The two must change
// together, or a body could be accepted here and then not be split.
bool containsItemSeparator(const QString& text)
{
    for (const QChar c : text) {
        if (QStringView(u",;\n•·、").contains(c))
            return true;
    }
    return false;
}

}  // namespace

const Regex& conjunctionRegex(ListLanguageFamily language)
{
    switch (language) {
    case ListLanguageFamily::french:
        return itemRegexes().frenchConjunction;
    case ListLanguageFamily::spanish:
        return itemRegexes().spanishConjunction;
    // German, English and unknown share the base pattern, so " et " and " y " do not split there.
    default:
        return itemRegexes().baseConjunction;
    }
}

QString linePolish(const QString& text, const Environment& env)
{
    QString result = TextTools::trimmed(text);
    // Developer dictation keeps its wording: the repairs are left out, while the layout,
    // punctuation and capital passes still run.
    if (!env.developerDictationModeEnabled)
        result = applyPass(env.applyQuibboStyleDictationRepairs, result);
    result = applyPass(env.normalizeWhitespacePreservingLayout, result);
    result = applyPass(env.ensureTerminalSentencePunctuation, result);
    return applyPass(env.capitalizeLeadingNaturalSentenceIfNeeded, result);
}

// Returns pieces untrimmed and possibly empty: "a, und b" first becomes "a,, b" and then gives
// "a", "" and " b".
QStringList delimitedListComponents(const QString& text, ListLanguageFamily language)
{
    const ItemRegexes& r = itemRegexes();
    QString body = TextTools::trimmed(text);
    // Both decimal rules have to run before the split, because afterwards a decimal comma can't be
    // told from a separator.
    body = r.decimalComma.replace(body, QString(kProtectedDecimalComma));
    body = r.spokenDecimalBeforeUnit.replace(body, QStringLiteral("$1") + kProtectedDecimalComma + QStringLiteral("$2"));
    if (body.isEmpty())
        return {};
    // Conjunctions become commas, so one loop handles both kinds of boundary: "Milch und Eier"
    // turns into "Milch, Eier".
    body = conjunctionRegex(language).replace(body, QStringLiteral(", "));
    QStringList pieces;
    qsizetype start = 0;
    // Runs one step past the last character so that the final piece, which has no separator after
    // it, is also added.
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i == body.size() || QStringView(u",;\n•·、").contains(body.at(i))) {
            QString piece = body.mid(start, i - start);
            piece.replace(kProtectedDecimalComma, QLatin1Char(','));
            pieces << piece;
            start = i + 1;
        }
    }
    return pieces;
}

// The strict form: the body must split into 2 to maxItemCount non-empty items, and one item that
// is too long, or has no countable word, rejects the whole body.
bool looksLikeDelimitedListBody(const QString& text, ListLanguageFamily language, int maxItemCount, int maxTotalWords,
                                int maxWordsPerItem)
{
    const QString trimmed = TextTools::trimmed(text);
    if (TextMetrics::wordCount(trimmed) > maxTotalWords)
        return false;
    QStringList items;
    for (const QString& component : delimitedListComponents(trimmed, language)) {
        const QString item = TextTools::trimmedOf(component, kItemTrimSet);
        if (!item.isEmpty())
            items << item;
    }
    if (items.size() < 2 || items.size() > maxItemCount)
        return false;
    return std::all_of(items.begin(), items.end(), [&](const QString& item) {
        const int words = TextMetrics::wordCount(item);
        return words >= 1 && words <= maxWordsPerItem;
    });
}

// The loose form: a single separator or conjunction is enough, without counting items. Reported
// speech is ruled out first, since its commas would otherwise pass for separators.
bool looksLikeDelimitedListBody(const QString& text, ListLanguageFamily language)
{
    const QString trimmed = TextTools::trimmed(text);
    if (TextMetrics::wordCount(trimmed) > 32)
        return false;
    if (reportedSpeechLeadRegex().matches(trimmed))
        return false;
    if (containsItemSeparator(trimmed))
        return true;
    return conjunctionRegex(language).matches(trimmed);
}

// The first family with a hit wins, in the order French, Spanish, German, English. A text with
// both "einkaufsliste" and "i need" is therefore German. Moving a block changes the result for
// mixed texts.
ListLanguageFamily detectedListLanguage(const QString& text)
{
    const QString f = TextTools::folded(text);
    if (equalsAny(f, {u"liste", u"taches"})
        || anyOf(f, {u"liste de courses", u"liste de taches", u"liste de choses", u"liste de points", u"liste d'idees",
                     u"liste d’idees", u"liste a puces", u"liste numerotee", u"sous forme de liste", u"comme liste",
                     u"points cles", u"points principaux", u"choses suivantes", u"elements suivants", u"points suivants",
                     u"cree une liste", u"creez une liste", u"mets ceci", u"mettez ceci", u"j'ai besoin", u"j’ai besoin",
                     u"besoin", u"nous avons besoin", u"encore acheter", u"plusieurs points", u"premierement",
                     u"deuxiemement", u"troisiemement", u"je veux", u"nous voulons"}))
        return ListLanguageFamily::french;
    if (equalsAny(f, {u"tareas"})
        || anyOf(f, {u"lista de la compra", u"lista de tareas", u"lista de cosas", u"lista de puntos", u"lista de ideas",
                     u"lista con vinetas", u"en lista numerada", u"en forma de lista", u"puntos clave", u"puntos principales",
                     u"siguientes cosas", u"siguientes elementos", u"siguientes puntos", u"pon esto", u"ponga esto",
                     u"formatea esto", u"haz una lista", u"haga una lista", u"escribe una lista", u"necesito",
                     u"necesitamos", u"que comprar", u"varios puntos", u"primero", u"segundo", u"tercero", u"yo quiero",
                     u"quiero", u"queremos"}))
        return ListLanguageFamily::spanish;
    if (equalsAny(f, {u"aufgaben"})
        || anyOf(f, {u"einkaufsliste", u"aufgabenliste", u"stichpunkt", u"auflistung", u"aufzahlung", u"einkaufen muss",
                     u"einkaufen mussen", u"erstens", u"zweitens", u"drittens", u"ich mochte", u"wir mochten", u"ich will",
                     u"wir wollen"}))
        return ListLanguageFamily::german;
    if (equalsAny(f, {u"tasks", u"list"})
        || anyOf(f, {u"shopping list", u"grocery list", u"bullet list", u"numbered list", u"the following", u"i need",
                     u"we need", u"still need to buy", u"first", u"second", u"third", u"i want", u"we want"}))
        return ListLanguageFamily::english;
    return ListLanguageFamily::unknown;
}

QString cleanExplicitListItem(const QString& item, ListLanguageFamily language, const Environment& env)
{
    const ItemRegexes& r = itemRegexes();
    QString result = TextTools::trimmedOf(item, kItemTrimSet);
    // The connector rules look at the first and the last word only; most items have none.
    static const QSet<QString> connectors{QStringLiteral("and"),   QStringLiteral("und"),   QStringLiteral("sowie"),
                                          QStringLiteral("plus"),  QStringLiteral("dann"),  QStringLiteral("then"),
                                          QStringLiteral("next"),  QStringLiteral("puis"),  QStringLiteral("ensuite"),
                                          QStringLiteral("luego"), QStringLiteral("despues"), QString::fromUtf16(u"después")};
    // The set is checked before a regex runs. Words are lowercased but not folded here, which is
    // why "despues" and "después" are both listed.
    QStringList words = TextTools::words(result);
    if (!words.isEmpty() && connectors.contains(words.first().toLower())) {
        result = r.leadingConnector.replaceFirst(result, QString());
        // Split again because the first word is gone: "dann Milch kaufen und" loses "dann" here
        // and "und" in the next step, leaving "Milch kaufen".
        words = TextTools::words(result);
    }
    if (!words.isEmpty() && connectors.contains(words.last().toLower()))
        result = r.trailingConnector.replaceFirst(result, QString());
    result = TextTools::trimmed(result);
    // "et", "y" and "e" are stripped only for their own language, as they may be ordinary text in
    // another.
    if (language == ListLanguageFamily::french) {
        result = r.frenchTrailing.replaceFirst(r.frenchLeading.replaceFirst(result, QString()), QString());
        result = TextTools::trimmed(result);
    } else if (language == ListLanguageFamily::spanish) {
        result = r.spanishTrailing.replaceFirst(r.spanishLeading.replaceFirst(result, QString()), QString());
        result = TextTools::trimmed(result);
    }
    if (env.developerDictationModeEnabled)
        return result;
    result = applyPass(env.applyQuibboStyleDictationRepairs, result);
    result = applyRuleTable(result, r.itemRewrites);
    return applyPass(env.normalizeWhitespacePreservingLayout, result);
}

QString capitalizeLeadingLetter(const QString& text)
{
    return TextTools::startsWithLowercaseLetter(text) ? TextTools::withUppercasedFirst(text) : text;
}

// An empty title counts as no title. The heading gets a colon unless it has one, so "einkauf"
// becomes "Einkauf:". Items are written as given, numbered from 1 in list order, so empty ones
// must be gone beforehand.
QString renderExplicitList(const std::optional<QString>& title, const QStringList& items, ExplicitDictationListStyle style)
{
    QStringList lines;
    if (title && !title->isEmpty()) {
        QString heading = capitalizeLeadingLetter(*title);
        if (!heading.endsWith(QLatin1Char(':')))
            heading += QLatin1Char(':');
        lines << heading;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (style == ExplicitDictationListStyle::bulleted)
            lines << QStringLiteral("- ") + items[i];
        else
            lines << QString::number(i + 1) + QStringLiteral(". ") + items[i];
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ploxen::SpokenListFormatting
