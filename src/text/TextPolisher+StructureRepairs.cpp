/*
 * Two separate passes work here, both stateless apart from one set of compiled tables that is
 * built on first use and then only read. The section pass rewrites text whose headings and label
 * lines are already in place: one rule table, the English and then the German slot repairs, and a
 * second table that tidies the line breaks left behind. The glue pass cuts text into tokens and
 * adds a blank after a mark only where the token cannot easily be a file name, a domain or an
 * identifier.
 */
#include "text/TextPolisher.h"

#include "text/SelfCorrectionResolver.h"
#include "text/TextTools.h"

#include <QSet>
#include <QStringList>

// Repairs of dictated forms and release notes (version numbers, clock times, web and e-mail
// addresses, form labels that the recogniser split or misheard) and of sentences glued at their
// mark ("Hallo.Wie geht es").

namespace ploxen {

namespace {

struct StructureRepairTables {
    // A row may leave work for a later one, so a new row's place matters: "Eckversion 1 2 3"
    // becomes "App Version 1 2 3", which the "App Version" row further down turns into "App
    // Version 1.2.3".
    RegexReplacementRules sectionArtifactsBeforeSlotRepairs;
    // Removes blanks at line ends first, since a blank between two line breaks would hide the run
    // of three that the second row shortens. The "Name" row can create such a run: after an empty
    // line its added break makes three, and this brings them back to two.
    RegexReplacementRules sectionArtifactsAfterSlotRepairs;
    // A mark with a letter on both sides. Every token that gluedCandidate accepts contains one, so
    // a text without a hit can be returned at once.
    Regex gluedLooseProbe;
    Regex gluedCandidate;
    // Entries must be lower case, because the lookup lowers the word after the dot first. Endings
    // of one or two letters need no entry; the length test already keeps those tokens.
    QSet<QString> protectedSuffixes;
};

const StructureRepairTables& structureRepairTables()
{
    // The initialisers follow the member order of the struct. The two rule tables share a type, as
    // do the two expressions, so swapping a pair would still compile.
    static const StructureRepairTables t{
        makeRuleTable({
            {uR"re((?im)^(Version:\s*)(\d+)(?:[.,]\s*|\s+)(\d+)\s*[, ]\s*(\d+)(\b))re", u"$1$2.$3.$4$5"},
            {uR"re((?i)\b((?:API|App|SDK|Software|Model|Version|Vision)\s+(?:Version|Vision)?\s*)(\d+)\s*[, ]\s*(\d+)\s*[, ]\s*(\d+)(\b))re", u"$1$2.$3.$4$5"},
            {uR"re((?i)\b(?:Eck[- ]?ersVion|Eck[- ]?ersVersion|Eckversion|EDV\s+Version)\s+(\d+(?:[.,]\d+)?(?:\.\d+)?(?:\s*[, ]\s*\d+){0,2})\b)re", u"App Version $1"},
            {uR"re((?i)\b(?:Ed-?version|Edersion|Ad-?version|Adversion)\s+(\d+(?:[.,]\d+)?(?:\.\d+)?(?:\s*[, ]\s*\d+){0,2}))re", u"App Version $1"},
            {uR"re((?i)\b(App\s+Version)\s+(\d+)\s*[, ]\s*(\d+)\s*[, ]\s*(\d+)(\b))re", u"$1 $2.$3.$4$5"},
            {uR"re((?i)\b((?:API|App|SDK|Software|Model|Version|Vision)\s+(?:Version|Vision)?\s*)(\d+)\s*[, ]\s*(\d+)\.(\d+)(\b))re", u"$1$2.$3.$4$5"},
            {uR"re((?i)\b(\d{1,2})\s*,\s*(\d{2})\s+Uhr(?:\s+(?:am|a\.m\.))?\b)re", u"$1:$2 Uhr"},
            {uR"re((?i)\b(URLs?\s+wie\s+)(?:(?:also|ols)\s+)?w?h?t+p?s?\S*\s*/\s*([a-z0-9.-]+\.[a-z]{2,}))re", u"$1https://$2"},
            {uR"re((?i)\burl\s*h?t+p?s?elpunkt\s*/+\s*([a-z0-9.-]+\.[a-z]{2,})\b)re", u"url https://$1"},
            {uR"re((?i)\bh?t+p?s?elpunkt\s*/+\s*([a-z0-9.-]+\.[a-z]{2,})\b)re", u"https://$1"},
            {uR"re((?i)\b(?:also|ols)?w?h?t+p?s?[a-z]*\s*/{1,2}\s*([a-z0-9.-]+\.[a-z]{2,}))re", u"https://$1"},
            {uR"re((?i)\b(url\s+)?https?\s*[\.:]\s*/\s*([a-z0-9-]+)\s+([a-z0-9-]+\.[a-z]{2,})\b)re", u"$1https://$2.$3"},
            {uR"re((?i)\b(url\s+)?https?\s*:\s*([a-z0-9-]+)\s+([a-z0-9-]+)\s+punkt\s*([a-z]{2,})\b)re", u"$1https://$2.$3.$4"},
            {uR"re((?i)\b(url\s+)?https?\s*:\s*([a-z0-9-]+)\s+([a-z0-9-]+\.[a-z]{2,})\b)re", u"$1https://$2.$3"},
            {uR"re((?i)\b(url\s+)?https://([a-z0-9-]+)\s+([a-z0-9-]+\.[a-z]{2,})\b)re", u"$1https://$2.$3"},
            {uR"re((?i)\b(url\s+)?https://([a-z0-9-]+)\s+([a-z0-9-]+)\s+dot\s+([a-z]{2,})\b)re", u"$1https://$2.$3.$4"},
            {uR"re((?i)\b(url\s+)?https://([a-z0-9-]+)\s+dot\s+([a-z]{2,})\b)re", u"$1https://$2.$3"},
            {uR"re((?i)\burl\s*h?t+p?s?elpunkt\s+([a-z0-9.-]+\.[a-z]{2,})\b)re", u"url https://$1"},
            {uR"re((?i)\burl\s*h?t\s*s?[\.:]?\s+([a-z0-9-]+)\s+([a-z0-9-]+\.[a-z]{2,})\b)re", u"url https://$1.$2"},
            {uR"re((?i)\burl\s*h?t\s*s[\.:]\s*([a-z0-9.-]+\.[a-z]{2,})\b)re", u"url https://$1"},
            {uR"re((?i)\burl\s*h?t+p?s?\s*:\s*/+\s*([a-z0-9-]+)\s+([a-z0-9-]+\.[a-z]{2,})\b)re", u"url https://$1.$2"},
            {uR"re((?i)\bhttps\.([a-z0-9.-]+\.[a-z]{2,})\b)re", u"https://$1"},
            {uR"re((?i)\b(E-?Mail(?:-Adressen)?\s+(?:wie\s+)?)([a-z0-9]{2,})\s+([a-z0-9._%+-]+)\.([a-z0-9.-]+\.[a-z]{2,})\b)re", u"$1$2.$3@$4"},
            {uR"re((?i)\b((?:E-?Mail(?:-Adressen)?|email)\s+)([a-z0-9]+)[, ]+\s*([a-z0-9]+)@([a-z0-9.-]+\.[a-z]{2,})\b)re", u"$1$2.$3@$4"},
            {uR"re((?i)\b(Support)[,\.]\s*(Team)\.([a-z0-9.-]+\.[a-z]{2,})\b)re", u"support.team@$3"},
            {uR"re((?i)\b((?:Kontaktadresse\s+(?:ist|:)|contact\s+address\s+(?:is|:))\s+)[a-z0-9._%+-]+\.[a-z0-9.-]+\.[a-z]{2,}\s*,\s*(?:e\s+falsch|falsch|wrong|correction|corrected)\s*,?\s*([a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,})\b)re", u"$1$2"},
            {uR"re((?i)\b(E-?Mail(?:-Adressen)?\s+)qua\.([a-z0-9._%+-]+)@([a-z0-9.-]+\.[a-z]{2,})\b)re", u"$1$2@$3"},
            {uR"re((?i)\b(E-?Mail(?:-Adressen)?\s+)(?:qua\s+)([a-z0-9._%+-]+)@([a-z0-9.-]+\.[a-z]{2,})\b)re", u"$1$2@$3"},
            {uR"re((?i)\b(E-?Mail(?:-Adressen)?\s+)(?:qua\s+)([a-z0-9._%+-]+)\.([a-z0-9.-]+\.[a-z]{2,})\b)re", u"$1$2@$3"},
            {uR"re((?im)^(Version:\s*)(\d+\.\d+\.\d+)[- ]?Beta[- ]?Status[,;:]?\s*)re", u"$1$2 Beta\nStatus: "},
            {uR"re((?im)^(Status:\s*)([[:alpha:]]+)-([[:alpha:]]+)\b)re", u"$1$2 $3"},
            {uR"re((?i)\bApp\s*\nVersion:\s*(\d+(?:\.\d+){1,2})\b)re", u"App Version $1"},
            {uR"re((?i)\bat\s*\nVersion:\s*(\d+(?:\.\d+){1,2})\b)re", u"App Version $1"},
            {uR"re((?i)\b(responsibility\s+list)\s+pain\s+([a-z][a-z.-]*(?:\s+[a-z][a-z.-]*){0,3})(?=\s+Location:))re", u"$1\nName: $2"},
            {uR"re((?i)\b(Ready\s+for\s+)Quo\b)re", u"$1QA"},
            {uR"re((?i)\b(für\s+die\s+)Quo(\s+(?:Bewertung|Freigabe|Prüfung))\b)re", u"$1QA$2"},
            {uR"re((?im)\b(Name)\s+([^:\n]{1,80}?)(?=\n(?:Ort|Location|Produkt|Product|Version|Status):))re", u"\n$1: $2"},
        }),
        makeRuleTable({
            {uR"re([ \t]+\n)re", u"\n"},
            {uR"re(\n{3,})re", u"\n\n"},
        }),
        makeConstantRegex(QStringLiteral("(?<=\\p{L})[.!?](?=\\p{L})")),
        makeConstantRegex(QStringLiteral("^(\\p{L}{3,})([.!?])(\\p{L}{2,})([.,!?;:]?)$")),
        [] {
            QSet<QString> set;
            for (const char* suffix : {"com", "net", "org", "dev", "app", "info", "online", "shop", "store", "blog", "cloud",
                                       "mail", "email", "html", "css", "json", "swift", "txt", "yaml", "yml", "xml", "csv",
                                       "doc", "docx", "xls", "xlsx", "ppt", "pptx", "pdf", "png", "jpeg", "jpg", "gif",
                                       "svg", "mp3", "mp4", "mov", "wav", "zip", "dmg", "pkg", "exe"})
                set.insert(QString::fromLatin1(suffix));
            return set;
        }(),
    };
    return t;
}

// The first letter is left out because a capital there is ordinary: "Hallo" gives false, "iPhone"
// and "QString" give true. An empty or one-letter word gives false.
bool hasUppercaseAfterFirst(const QString& word)
{
    for (qsizetype i = 1; i < word.size(); ++i) {
        if (word.at(i).isUpper())
            return true;
    }
    return false;
}

QString repairGluedPunctuationToken(const QString& token)
{
    if (!token.contains(QLatin1Char('.')) && !token.contains(QLatin1Char('!')) && !token.contains(QLatin1Char('?')))
        return token;
    // The pattern below admits only letters and marks, so it would refuse these tokens too; this
    // spares the match for paths, addresses and version numbers.
    if (token.contains(QLatin1Char('/')) || token.contains(QLatin1Char('@'))
        || std::any_of(token.begin(), token.end(), [](QChar c) { return c.isNumber(); }))
        return token;
    const auto match = structureRepairTables().gluedCandidate.firstMatch(token);
    if (!match)
        return token;
    const QString left = match->captured(1);
    const QString mark = match->captured(2);
    const QString right = match->captured(3);
    // A capital inside either word suggests an identifier, as in "QString.Size", so the token
    // stays whole.
    if (hasUppercaseAfterFirst(left) || hasUppercaseAfterFirst(right))
        return token;
    const QString repaired = left + mark + QLatin1Char(' ') + right + match->captured(4);
    // "!" and "?" need no further test: "super!danke" becomes "super! danke". A dot also joins
    // file names and domains, hence the stricter conditions below.
    if (mark != QLatin1String("."))
        return repaired;
    // After a dot the right word needs three graphemes, a capital and no listed ending:
    // "Hallo.Wie" is split, while "Gut.Ja", "hallo.wie" and "Bericht.Pdf" stay. The pattern
    // guarantees at least two letters, so at(0) exists.
    if (TextTools::graphemeCount(right) < 3 || structureRepairTables().protectedSuffixes.contains(right.toLower())
        || !right.at(0).isUpper())
        return token;
    return repaired;
}

}  // namespace

QString TextPolisher::repairSectionStructuredDictationArtifacts(const QString& text)
{
    const StructureRepairTables& t = structureRepairTables();
    // Runs on the whole text, before the split into lines, because some rows match across a line
    // break: "App", a break and "Version: 1.2" become "App Version 1.2".
    QString result = applyRuleTable(text, t.sectionArtifactsBeforeSlotRepairs);
    result = SelfCorrectionResolver::applyEnglishMarkerlessIntentSlotRepairs(result);
    // The German repairs collapse white space; line by line, the section layout built just before
    // keeps its headings, label lines and blank lines.
    QStringList lines = result.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Blank lines skip the repair but stay in the list, so the join below puts each one back
        // in its place.
        if (!TextTools::trimmed(line).isEmpty())
            line = SelfCorrectionResolver::applyGermanMarkerlessIntentSlotRepairs(line, &TextPolisher::looksLikeGermanWorkDictation);
    }
    result = applyRuleTable(lines.join(QLatin1Char('\n')), t.sectionArtifactsAfterSlotRepairs);
    return TextTools::trimmed(result);
}

QString TextPolisher::repairGluedSentencePunctuation(const QString& text)
{
    const StructureRepairTables& t = structureRepairTables();
    if (!t.gluedLooseProbe.matches(text))
        return text;
    // Every run of non-white-space is a token; the white space between tokens is copied as it is.
    QString result;
    // Each repaired token grows by one character. The spare eight cover a few repairs; more of
    // them cost only a reallocation.
    result.reserve(text.size() + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        if (TextTools::isWhitespace(text.at(i).unicode())) {
            result += text.at(i++);
            continue;
        }
        // The character at i is not white space here, so end moves at least one step and the outer
        // loop always advances.
        qsizetype end = i;
        while (end < text.size() && !TextTools::isWhitespace(text.at(end).unicode()))
            ++end;
        // A token gains at most one blank. "Hallo.Wie geht es" yields "Hallo. Wie geht es", but
        // "Hallo.Wie.Geht" is a single token with two inner marks and is copied unchanged.
        result += repairGluedPunctuationToken(text.mid(i, end - i));
        i = end;
    }
    return result;
}

}  // namespace ploxen
