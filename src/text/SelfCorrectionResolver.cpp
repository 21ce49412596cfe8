#include "text/SelfCorrectionResolver.h"

#include "text/DictationRepairMarkerPolicy.h"
#include "text/NumeralNormalizer.h"
#include "text/SelfCorrectionResolverTables.h"
#include "text/TextTools.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace ploxen::SelfCorrectionResolver {

namespace {

QString resolverLiteral(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

bool isPunctuationOrSymbol(char32_t c)
{
    if (TextTools::isPunctuation(c))
        return true;
    switch (QChar::category(c)) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

// A word with punctuation and symbols trimmed from its ends, folded and lower-cased.
QString falseStartToken(const QString& word)
{
    qsizetype start = 0;
    qsizetype end = word.size();
    while (start < end) {
        const char32_t c = TextTools::codePointAt(word, start);
        if (!isPunctuationOrSymbol(c))
            break;
        start += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    while (end > start) {
        const char32_t c = TextTools::codePointBefore(word, end);
        if (!isPunctuationOrSymbol(c))
            break;
        end -= QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return TextTools::folded(word.mid(start, end - start));
}

QStringList correctionTokens(const QString& fragment)
{
    QStringList tokens;
    for (const QString& word : TextTools::words(fragment)) {
        const QString token = falseStartToken(word);
        if (!token.isEmpty())
            tokens << token;
    }
    return tokens;
}

bool isWeakMarker(const QString& marker)
{
    static const QSet<QString> weak = [] {
        QSet<QString> folded;
        for (const QString& w : DictationRepairMarkerPolicy::weakStandaloneMarkers())
            folded.insert(TextTools::folded(w));
        return folded;
    }();
    // "or no" is as weak as "no".
    static const Regex lead = makeConstantRegex(QStringLiteral("^") + markerRunLead(), Regex::CaseInsensitive);
    return weak.contains(TextTools::folded(lead.replace(marker, QString())));
}

const QSet<QString>& fillerTokens()
{
    static const QSet<QString> set{QStringLiteral("ah"),  QStringLiteral("ahm"), QStringLiteral("eh"),
                                   QStringLiteral("ehm"), QStringLiteral("ohm"), QStringLiteral("uh"),
                                   QStringLiteral("uhm"), QStringLiteral("hmm"), QStringLiteral("mhm")};
    return set;
}

// Words that open a phrase of their own rather than name the unit of a value before them.
bool isPhraseWord(const QString& token)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w : {"to", "at", "in", "on", "for", "with", "by", "from", "of", "about", "and", "or", "but", "so", "then", "the",
                              "a", "an", "that", "this", "because", "please", "as", "if", "when", "before", "after", "um", "am", "zu",
                              "fur", "mit", "und", "oder", "im", "der", "die", "das", "den", "dem", "bei", "nach", "vor"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words.contains(token);
}

// Words that qualify the words after them and name nothing of their own: a correction that
// opens with one never restates the word said in its place ("closed on Monday, sorry, only on
// Monday" has no word for "closed"). A narrowing one picks out part of what was said ("only",
// "just"); an adding one puts something beside it ("also", "even"), which corrects nothing.
enum class Focus { none, narrowing, adding };

Focus focusOf(const QString& token)
{
    static const QHash<QString, Focus> words = [] {
        QHash<QString, Focus> map;
        for (const char* w : {"only", "just", "merely", "simply", "solely", "nur", "bloss", "bloß", "lediglich", "seulement", "juste",
                              "solo", "solamente", "soltanto", "apenas", "alleen"})
            map.insert(QString::fromUtf8(w), Focus::narrowing);
        for (const char* w : {"also", "too", "even", "auch", "sogar", "ebenfalls", "aussi", "meme", "tambien", "anche", "ook", "zelfs"})
            map.insert(QString::fromUtf8(w), Focus::adding);
        return map;
    }();
    return words.value(token, Focus::none);
}

// Words that join the members of a list or a choice ("Monday and Tuesday").
bool isCoordinator(const QString& token)
{
    static const QSet<QString> words{QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("und"), QStringLiteral("oder"),
                                     QStringLiteral("et"),  QStringLiteral("ou"), QStringLiteral("y"),   QStringLiteral("e"),
                                     QStringLiteral("o"),   QStringLiteral("en")};
    return words.contains(token);
}

// Pronouns and the verbs that carry tense: words of the sentence's frame, which a correction
// restates only by saying them again ("is closed, sorry, it is open" corrects no "is" by an "it").
bool isFrameWord(const QString& token)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w : {"i", "you", "he", "she", "it", "we", "they", "me", "him", "us", "them", "is", "are", "was", "were", "be",
                              "been", "do", "does", "did", "will", "would", "can", "could", "should", "shall", "may", "might", "must",
                              "has", "have", "had", "not", "ist", "sind", "war", "hat", "haben", "wird", "ich", "du", "er", "sie", "es",
                              "wir", "ihr"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words.contains(token);
}

// What kind of slot value a word is: a number (a count, a clock time, a date: it holds a digit) or
// a day (a weekday or a relative day). A date said in words ("twenty-second of March") is one
// only with its month, which no single word tells.
enum class ValueKind { none, number, day, dateInWords };

ValueKind valueKind(const QString& token)
{
    static const QSet<QString> days{QStringLiteral("monday"),   QStringLiteral("tuesday"),  QStringLiteral("wednesday"),
                                    QStringLiteral("thursday"), QStringLiteral("friday"),   QStringLiteral("saturday"),
                                    QStringLiteral("sunday"),   QStringLiteral("montag"),   QStringLiteral("dienstag"),
                                    QStringLiteral("mittwoch"), QStringLiteral("donnerstag"), QStringLiteral("freitag"),
                                    QStringLiteral("samstag"),  QStringLiteral("sonntag"),  QStringLiteral("today"),
                                    QStringLiteral("tomorrow"), QStringLiteral("tonight"),  QStringLiteral("heute"),
                                    QStringLiteral("morgen"),   QStringLiteral("ubermorgen")};
    if (std::any_of(token.begin(), token.end(), [](QChar c) { return c.isDigit(); }))
        return ValueKind::number;
    return days.contains(token) ? ValueKind::day : ValueKind::none;
}

// Words that name the currency of the amount before them.
bool isCurrencyWord(const QString& token)
{
    static const QSet<QString> words{QStringLiteral("dollar"), QStringLiteral("dollars"), QStringLiteral("euro"),
                                     QStringLiteral("euros"),  QStringLiteral("buck"),    QStringLiteral("bucks"),
                                     QStringLiteral("pound"),  QStringLiteral("pounds"),  QStringLiteral("yen"),
                                     QStringLiteral("franc"),  QStringLiteral("francs"),  QStringLiteral("cent"),
                                     QStringLiteral("cents"),  QStringLiteral("pfund"),   QStringLiteral("franken")};
    return words.contains(token);
}

QList<std::pair<qsizetype, qsizetype>> valueRanges(const QString& fragment, ValueKind kind);

// Where the corrected value of a correction ends: after the whole value (a clock time, a date, an
// amount said in several words) that opens with its first word (of the first three) holding a
// digit or naming a day; -1 when it names none.
qsizetype correctedValueEnd(const QString& newFragment)
{
    static const Regex word(QStringLiteral("\\S+"));
    int seen = 0;
    for (const RegexMatch& match : word.allMatches(newFragment)) {
        if (++seen > 3)
            break;
        const ValueKind kind = valueKind(falseStartToken(match.captured(0)));
        if (kind == ValueKind::none)
            continue;
        qsizetype end = match.end();
        for (const auto& [start, valueEnd] : valueRanges(newFragment, kind)) {
            if (start >= match.start() && start < match.end())
                end = std::max(end, valueEnd);
        }
        return end;
    }
    return -1;
}

// What takes the place of the corrected value and of the words said after it before the marker
// (`oldTail`, the "pm" of "at 4 pm"). Those words go right after the corrected value when they
// are its unit and the correction names none of its own ("4 chairs, no, 6 for the party" is "6
// chairs for the party"), never after the whole correction; a correction that goes on past its
// value restates what followed it ("on Monday at 9, no, Tuesday at 10").
QString correctedFromTarget(const QString& oldTail, const QString& newFragment)
{
    const QStringList tailTokens = correctionTokens(oldTail);
    const qsizetype valueEnd = tailTokens.isEmpty() ? -1 : correctedValueEnd(newFragment);
    if (valueEnd < 0)
        return newFragment + oldTail;
    const QString newRest = newFragment.mid(valueEnd);
    const QStringList restTokens = correctionTokens(newRest);
    if (restTokens.isEmpty())
        return newFragment + oldTail;
    // A currency stays the unit of a correction that names none ("50 dollars, no wait, 60 per
    // month"); one that names its own keeps it ("60 pounds").
    const bool unitStays = isPhraseWord(restTokens.first())
                           || (isCurrencyWord(tailTokens.first()) && !isCurrencyWord(restTokens.first()));
    if (tailTokens.size() == 1 && !isPhraseWord(tailTokens.first()) && valueKind(tailTokens.first()) == ValueKind::none && unitStays)
        return newFragment.left(valueEnd) + QLatin1Char(' ') + TextTools::trimmed(oldTail) + newRest;
    return newFragment;
}

// One word of a fragment: where it stands and its token.
struct FragmentWord {
    qsizetype start = 0;
    qsizetype end = 0;
    QString token;
};

QList<FragmentWord> fragmentWords(const QString& fragment)
{
    static const Regex word(QStringLiteral("\\S+"));
    QList<FragmentWord> words;
    for (const RegexMatch& match : word.allMatches(fragment)) {
        QString token = falseStartToken(match.captured(0));
        if (!token.isEmpty())
            words.push_back({match.start(), match.end(), std::move(token)});
    }
    return words;
}

// Words that open a place, a time or a recipient after the thing named ("the keys in the car").
bool isPrepositionToken(const QString& token)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w : {"to", "at", "in", "on", "into", "onto", "for", "with", "by", "from", "near", "under", "behind", "over",
                              "about", "an", "auf", "mit", "fur", "zu", "zum", "zur", "bei", "nach", "vor", "unter", "uber", "im",
                              "am", "ins"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words.contains(token);
}

// Words that open a noun phrase: what a corrected head word's own words come after.
bool opensNounPhrase(const QString& token)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w : {"the", "a", "an", "my", "your", "his", "her", "its", "our", "their", "this", "that", "these", "those",
                              "some", "der", "die", "das", "den", "dem", "des", "ein", "eine", "einen", "einem", "einer", "mein",
                              "meine", "meinen", "dein", "deine", "unser", "unsere"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words.contains(token) || isPrepositionToken(token);
}

struct ResolverRegexes {
    Regex verbatimLead;
    Regex falseStartSentence;
    Regex genericChain;
    Regex clockChain;
    Regex ubermorgenChain;
    Regex horizontalRuns;
    Regex spaceBeforePunctuation;
    std::vector<Regex> categoryTests;
    std::vector<Regex> targetPatterns;
};

const ResolverRegexes& resolverRegexes()
{
    static const ResolverRegexes r = [] {
        const QString m = canonicalMarkerPattern();
        ResolverRegexes x{
            makeConstantRegex(resolverLiteral(uR"re((?i)\b(?:wörtlich|verbatim)\s*:)re")),
            makeConstantRegex(resolverLiteral(uR"re(([^\n.!?]+)([.!?\n]*))re")),
            // Groups: old fragment, separator, marker, separator, new fragment; the comma that
            // closes the correction goes with it.
            makeConstantRegex(resolverLiteral(uR"re(([^,.;:!?\n]{2,120})(\s*,?\s*)()re") + m
                                  + resolverLiteral(uR"re()(\s*,?\s*)([^,.;:!?\n]{1,100}))re") + closingCommaOfCorrection(),
                              Regex::CaseInsensitive),
            makeConstantRegex(resolverLiteral(uR"re(([^\n.!?]*?\b((?:[01]?\d|2[0-3])(?:[\.:]\d{1,2}|\s*uhr\s+[0-5]?\d)?\s*uhr))\.\s*)re") + m
                                  + resolverLiteral(uR"re(\s*,?\s*((?:[01]?\d|2[0-3])(?:[\.:]\d{1,2}|\s+[0-5]?\d)?\s*uhr)\s+([^.!?\n]+)([.!?]?))re"),
                              Regex::CaseInsensitive),
            makeConstantRegex(resolverLiteral(uR"re((?i)\b(übermorgen)\s+\d{1,2}\s*uhr\.\s*(?:)re") + m
                              + resolverLiteral(uR"re(\s*,?\s*)?(?:es|it|that)\s+(?:war|was)\s+([01]?\d|2[0-3])(?:[\.:]|\s+)([0-5]\d)\s*uhr\s+([^.!?\n]+)([.!?]?))re")),
            // Horizontal white space only: the lines and paragraphs the speaker dictated stay.
            makeConstantRegex(QStringLiteral("[ \\t]{2,}")),
            makeConstantRegex(QStringLiteral("[ \\t]+([,.!?;:])")),
            {},
            {},
        };
        for (const char16_t* pattern : {
                 uR"re(\b([01]?\d|2[0-3])(?:[\.:]\d{1,2}|\s+[0-5]?\d)?\s*uhr\b|\b([0]?\d|1[0-2]):[0-5]\d\s*(a\.?\s*m\.?|p\.?\s*m\.?|am|pm)\b)re",
                 uR"re(\b\d{1,2}\.\s*[a-zäöü]+\b|\b(?:january|february|march|april|may|june|july|august|september|october|november|december)\b|\b(?:januar|februar|märz|april|mai|juni|juli|august|september|oktober|november|dezember)\b)re",
                 uR"re(\b(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday|montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)\b)re",
                 uR"re((?i)\b(?:heute|morgen|übermorgen|uebermorgen)\b)re",
                 uR"re(\b\d+\b)re",
             })
            x.categoryTests.push_back(makeConstantRegex(resolverLiteral(pattern)));
        for (const char16_t* pattern : {
                 uR"re(\b([01]?\d|2[0-3])(?:[\.:]\d{1,2}|\s*uhr\s+[0-5]?\d|\s+[0-5]?\d)?\s*uhr\b|\b([0]?\d|1[0-2])(?::[0-5]\d)?\s*(?:a\.?\s*m\.?|p\.?\s*m\.?|am|pm)\b)re",
                 uR"re(\b(?:(?:den|dem)\s+)?\d{1,2}\.\s*[A-Za-zÄÖÜäöü]+\b|\b(?:january|february|march|april|may|june|july|august|september|october|november|december)\s+\d{1,2}\b)re",
                 uR"re(\b(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday|montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)\b)re",
                 uR"re(\b(?:heute|morgen|übermorgen|uebermorgen)\b)re",
                 uR"re(\b\d+\b)re",
             })
            x.targetPatterns.push_back(makeConstantRegex(resolverLiteral(pattern), Regex::CaseInsensitive));
        return x;
    }();
    return r;
}

// The words of a phrase that a spoken correction replaces ("bring the red folder, sorry, the blue
// one" corrects "the red folder"): a correction restates the wrong phrase from its first word, so
// it lines up with the place that word was said (the one sharing most words with it when there
// are several, the later one of equals), and reaches to the end of what was said before the
// marker; a place, time or recipient said after the wrong phrase stays when the correction names
// none of its own ("my keys in the car, sorry, my wallet"). None when the fragment never said the
// correction's first word.
std::optional<std::pair<qsizetype, qsizetype>> anchoredPhraseRange(const QList<FragmentWord>& old, const QStringList& fresh)
{
    if (old.isEmpty() || fresh.isEmpty() || valueKind(fresh.first()) != ValueKind::none)
        return std::nullopt;
    const qsizetype n = fresh.size();
    qsizetype anchor = -1;
    int bestShared = -1;
    for (qsizetype i = 0; i < old.size(); ++i) {
        if (old[i].token != fresh.first())
            continue;
        int shared = 0;
        for (qsizetype k = 1; k < n && i + k < old.size(); ++k)
            shared += old[i + k].token == fresh[k] ? 1 : 0;
        if (shared >= bestShared) {
            bestShared = shared;
            anchor = i;
        }
    }
    if (anchor < 0)
        return std::nullopt;
    qsizetype last = old.size() - 1;
    const bool freshNamesItsPlace = std::any_of(fresh.begin() + 1, fresh.end(), isPrepositionToken);
    if (!freshNamesItsPlace) {
        for (qsizetype p = anchor + 1; p <= last; ++p) {
            if (isPrepositionToken(old[p].token)) {
                last = p - 1;
                break;
            }
        }
    }
    return std::make_pair(old[anchor].start, old[last].end);
}

// A correction that opens with another word but ends on a word said before replaces that word
// with its own words in front of it ("the green jacket, sorry, black jacket").
std::optional<std::pair<qsizetype, qsizetype>> headWordPhraseRange(const QList<FragmentWord>& old, const QStringList& fresh)
{
    if (old.isEmpty() || fresh.isEmpty())
        return std::nullopt;
    const qsizetype n = fresh.size();
    for (qsizetype j = old.size() - 1; j >= 0; --j) {
        if (old[j].token != fresh.last())
            continue;
        qsizetype first = j;
        for (qsizetype p = j - 1; p >= 0 && p >= j - n; --p) {
            if (opensNounPhrase(old[p].token)) {
                first = p + 1;
                break;
            }
        }
        return std::make_pair(old[first].start, old[j].end);
    }
    return std::nullopt;
}

// An amount of money as the text writes it ("$60", "$5.99", "60 €", "50 dollars", "19 Euro 90"):
// its sign or word, the cents said after it and the "a" of "a 100 dollars" are part of the value,
// so that a correction puts one amount in the place of one.
const Regex& moneyAmount()
{
    static const Regex amount = makeConstantRegex(QString::fromUtf16(
        uR"re((?i)(?<![\p{L}\p{N}])\$[ \t]?\d+(?:[.,]\d+)*|(?:\ban?[ \t]+(?=10{2,}(?!\d)))?\b\d+(?:[.,]\d+)*(?:[ \t]?€|[ \t]+(?:dollars?|euros?)(?![\p{L}\p{M}\p{N}]))(?:[ \t]+\d{2}\b)?)re"));
    return amount;
}

bool holdsCurrencySymbol(const QString& text)
{
    return text.contains(QLatin1Char('$')) || text.contains(QChar(0x20AC));
}

// An amount of dollars or euros and how it is written: the sign before it ("$60"), the sign after
// it ("60 €") or the word after it ("60 dollars", "60 Euro"), with the cents said after that.
struct WrittenMoney {
    bool euro = false;
    QString before;  // "$" or nothing
    QString after;   // " €", " dollars", " Euro" or nothing
    QString amount;
    QString cents;
};

std::optional<WrittenMoney> writtenMoney(const QString& value)
{
    static const Regex parts = makeConstantRegex(QString::fromUtf16(
        uR"re((?i)^(?:(\$)[ \t]?(\d+(?:[.,]\d+)*)|(?:an?[ \t]+)?(\d+(?:[.,]\d+)*)([ \t]?€|[ \t]+(?:dollars?|euros?)))(?:[ \t]+(\d{2}))?$)re"));
    const std::optional<RegexMatch> m = parts.firstMatch(TextTools::trimmed(value));
    if (!m)
        return std::nullopt;
    WrittenMoney money;
    if (m->hasGroup(1)) {
        money.before = QStringLiteral("$");
        money.amount = m->captured(2);
    } else {
        money.amount = m->captured(3);
        money.after = m->captured(4).contains(QChar(0x20AC)) ? QStringLiteral(" €") : QLatin1Char(' ') + TextTools::trimmed(m->captured(4));
        money.euro = money.after.contains(QChar(0x20AC)) || money.after.contains(QLatin1String("euro"), Qt::CaseInsensitive);
    }
    money.cents = m->captured(5);
    return money;
}

QString inTheFormOf(const WrittenMoney& form, const QString& amount, const QString& cents)
{
    return form.before + amount + form.after + (cents.isEmpty() ? QString() : QLatin1Char(' ') + cents);
}

// The correction's amount written as the amount it corrects was: in its currency when it names
// none ("$50, no wait, 60" is "$60"), and in its form when it names the same one, so that an amount
// corrected is typed as it is when said without the correction ("50 dollars, no wait, $60" is "60
// dollars"); one in a currency of its own ("60 pounds", "60 €" for dollars) is kept as said.
QString inCurrencyOf(const QString& oldValue, const QString& newFragment, qsizetype lead)
{
    const std::optional<WrittenMoney> old = writtenMoney(oldValue);
    if (!old)
        return newFragment;
    const QList<FragmentWord> words = fragmentWords(newFragment);
    if (lead >= words.size())
        return newFragment;
    const FragmentWord& value = words[lead];
    qsizetype valueEnd = value.end;
    for (const auto& [start, end] : valueRanges(newFragment, ValueKind::number)) {
        if (start >= value.start && start < value.end)
            valueEnd = std::max(valueEnd, end);
    }
    const QString written = newFragment.mid(value.start, valueEnd - value.start);
    QString rendered;
    if (const std::optional<WrittenMoney> fresh = writtenMoney(written)) {
        if (fresh->euro != old->euro)
            return newFragment;
        rendered = inTheFormOf(*old, fresh->amount, fresh->cents);
    } else {
        const bool bareNumber = std::all_of(written.begin(), written.end(), [](QChar c) {
            return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',');
        });
        if (!bareNumber)
            return newFragment;
        qsizetype after = valueEnd;
        while (after < newFragment.size() && TextTools::isWhitespace(newFragment.at(after).unicode()))
            ++after;
        // A unit of its own after the number ("60 pounds", "6 percent") is kept as said.
        static const QSet<QString> ownUnits{QStringLiteral("percent"), QStringLiteral("prozent")};
        if ((after < newFragment.size() && (newFragment.at(after) == QChar(0x20AC) || newFragment.at(after) == QLatin1Char('%')))
            || (lead + 1 < words.size() && (isCurrencyWord(words[lead + 1].token) || ownUnits.contains(words[lead + 1].token))))
            return newFragment;
        rendered = inTheFormOf(*old, written, QString());
    }
    return newFragment.left(value.start) + rendered + newFragment.mid(valueEnd);
}

// The slot values of a kind said in a fragment, each as the range of its whole value ("4 pm",
// "the 5th", "Friday"), the longest one where several begin at the same place.
QList<std::pair<qsizetype, qsizetype>> valueRanges(const QString& fragment, ValueKind kind)
{
    using C = CorrectionFragmentCategory;
    static const Regex englishRelativeDay = makeConstantRegex(QStringLiteral("\\b(?:today|tonight|tomorrow)\\b"), Regex::CaseInsensitive);
    // "5.99" or "1,200" is one value, not two numbers.
    static const Regex decimal = makeConstantRegex(QStringLiteral("\\b\\d+(?:[.,]\\d+)+\\b"));
    // Numbers said one after another are one value: a clock time ("9 15"), a room or flight
    // number ("4 12", "4 5 6"), with the part of the day after it.
    static const Regex numberRun = makeConstantRegex(
        QStringLiteral("\\b\\d+(?:[.,]\\d+)?(?:[ \\t]+\\d+(?:[.,]\\d+)?)+(?:[ \\t]*(?:a\\.?[ \\t]?m\\.?|p\\.?[ \\t]?m\\.?|uhr)(?![\\p{L}\\p{N}]))?"),
        Regex::CaseInsensitive);
    // A German clock time with its minutes after "Uhr" ("9 Uhr 15").
    static const Regex hourWithMinutes =
        makeConstantRegex(QStringLiteral("\\b(?:[01]?\\d|2[0-3])[ \\t]*uhr[ \\t]+[0-5]?\\d\\b"), Regex::CaseInsensitive);
    const auto& targets = resolverRegexes().targetPatterns;
    std::vector<const Regex*> patterns;
    // A day of the month said as an ordinal word, with its month ("twenty-second of March", "March
    // twenty-second", "einundzwanzigsten März"); the "the" before it is the sentence's.
    static const Regex dateInWords = [] {
        const QString english = QStringLiteral(
            "(?:(?:twenty|thirty)[- ](?:first|second|third|fourth|fifth|sixth|seventh|eighth|ninth)|first|second|third|fourth|fifth|"
            "sixth|seventh|eighth|ninth|tenth|eleventh|twelfth|thirteenth|fourteenth|fifteenth|sixteenth|seventeenth|eighteenth|"
            "nineteenth|twentieth|thirtieth)");
        const QString englishMonth = QStringLiteral("(?:january|february|march|april|may|june|july|august|september|october|november|december)");
        const QString german = resolverLiteral(
            u"(?:(?:erst|zweit|dritt|viert|fünft|fuenft|sechst|siebt|acht|neunt|zehnt|elft|zwölft|zwoelft|(?:drei|vier|fünf|fuenf|sech|sieb|acht|neun)zehnt|"
            u"(?:(?:ein|zwei|drei|vier|fünf|fuenf|sechs|sieben|acht|neun)und)?zwanzigst|dreißigst|dreissigst|einunddreißigst|einunddreissigst)e[nrs]?)");
        const QString germanMonth = resolverLiteral(u"(?:januar|februar|märz|maerz|april|mai|juni|juli|august|september|oktober|november|dezember)");
        return makeConstantRegex(QStringLiteral("(?<![\\p{L}\\p{N}-])(?:") + english + QStringLiteral("(?:\\s+of)?\\s+") + englishMonth + QLatin1Char('|')
                                     + englishMonth + QStringLiteral("\\s+(?:the\\s+)?") + english + QLatin1Char('|') + german + QStringLiteral("\\s+")
                                     + germanMonth + QStringLiteral(")(?![\\p{L}\\p{N}-])"),
                                 Regex::CaseInsensitive);
    }();
    if (kind == ValueKind::number)
        patterns = {&targets[std::size_t(C::time)], &targets[std::size_t(C::date)], &targets[std::size_t(C::number)], &decimal,
                    &moneyAmount(), &numberRun, &hourWithMinutes};
    else if (kind == ValueKind::dateInWords)
        patterns = {&dateInWords};
    else
        patterns = {&targets[std::size_t(C::weekday)], &targets[std::size_t(C::relativeDay)], &englishRelativeDay};
    QMap<qsizetype, qsizetype> longest;
    for (const Regex* pattern : patterns) {
        for (const RegexMatch& match : pattern->allMatches(fragment))
            longest[match.start()] = std::max(longest.value(match.start(), 0), match.end());
    }
    QList<std::pair<qsizetype, qsizetype>> ranges;
    qsizetype coveredTo = -1;
    for (auto it = longest.cbegin(); it != longest.cend(); ++it) {
        if (it.key() < coveredTo)
            continue;
        ranges.push_back({it.key(), it.value()});
        coveredTo = it.value();
    }
    return ranges;
}

// A correction that opens with a slot value ("5 people on Sunday", "Dave at 4"): it lines up with
// the value of the same kind said before the marker that shares most of the words around it (the
// later one of equals: "2 pizzas for 7 o'clock, no, 3 pizzas for 8 o'clock" corrects the count).
// Words the correction says before its value take the place of as many words before the old
// value when they are alike (a name for a name: "Mike at 3, sorry, Dave at 4"); otherwise the
// correction stands at the old value. What follows the old value goes when the correction goes on
// past its own value, and stays after it as its unit when the correction names none. None when
// the fragment says no value of that kind.
std::optional<QString> valueAnchoredCorrection(const QString& oldFragment, const QList<FragmentWord>& old,
                                               const QString& newFragment, const QStringList& fresh)
{
    qsizetype lead = -1;
    ValueKind kind = ValueKind::none;
    for (qsizetype k = 0; k < std::min<qsizetype>(3, fresh.size()); ++k) {
        if (valueKind(fresh[k]) != ValueKind::none) {
            lead = k;
            kind = valueKind(fresh[k]);
            break;
        }
    }
    // "on twenty-first of March, no, twenty-second of March at 9": a date in words that opens the
    // correction lines up with the one said before, with or without "the".
    if (const QList<std::pair<qsizetype, qsizetype>> dates = valueRanges(newFragment, ValueKind::dateInWords); !dates.isEmpty()) {
        const QList<FragmentWord> words = fragmentWords(newFragment);
        for (qsizetype k = 0; k < std::min<qsizetype>(3, words.size()) && (lead < 0 || k < lead); ++k) {
            if (words[k].start == dates.first().first) {
                lead = k;
                kind = ValueKind::dateInWords;
                break;
            }
        }
    }
    if (lead < 0)
        return std::nullopt;
    const auto nameLike = [](const QString& t) {
        return !isPhraseWord(t) && !isPrepositionToken(t) && focusOf(t) == Focus::none && !isFrameWord(t)
               && valueKind(t) == ValueKind::none;
    };
    const auto alike = [&](const QString& a, const QString& b) { return a == b || (nameLike(a) && nameLike(b)); };
    int bestScore = -1;
    qsizetype bestStart = -1;
    qsizetype bestValueStart = -1;
    qsizetype bestValueEnd = -1;
    for (const auto& [start, end] : valueRanges(oldFragment, kind)) {
        qsizetype first = 0;  // the first word of the value
        while (first < old.size() && old[first].end <= start)
            ++first;
        qsizetype after = first;  // the first word after it
        while (after < old.size() && old[after].start < end)
            ++after;
        int score = 0;
        for (qsizetype k = lead + 1, p = after; k < fresh.size() && p < old.size(); ++k, ++p)
            score += old[p].token == fresh[k] ? 1 : 0;
        qsizetype replacedFrom = start;
        if (lead > 0 && first - lead >= 0) {
            bool paired = true;
            for (qsizetype k = 0; k < lead && paired; ++k)
                paired = alike(fresh[k], old[first - lead + k].token);
            if (paired) {
                replacedFrom = old[first - lead].start;
                for (qsizetype k = 0; k < lead; ++k)
                    score += fresh[k] == old[first - lead + k].token ? 1 : 0;
            }
        }
        if (score >= bestScore) {
            bestScore = score;
            bestStart = replacedFrom;
            bestValueStart = start;
            bestValueEnd = end;
        }
    }
    if (bestStart < 0)
        return std::nullopt;
    const QString corrected = inCurrencyOf(oldFragment.mid(bestValueStart, bestValueEnd - bestValueStart), newFragment, lead);
    QString oldTail = oldFragment.mid(bestValueEnd);
    // "50 dollars, no wait, $60": the symbol names the currency the word after the old value did.
    if (holdsCurrencySymbol(corrected)) {
        const QList<FragmentWord> tail = fragmentWords(oldTail);
        if (!tail.isEmpty() && isCurrencyWord(tail.first().token))
            oldTail = oldTail.mid(tail.first().end);
    }
    return oldFragment.left(bestStart) + correctedFromTarget(oldTail, corrected);
}

// Whether a merge says a phrase twice that was said once (two words in a row, or a word that is
// no preposition, article or number, more often in the merge than in either fragment): the
// correction was lined up with the wrong words, and both the old and the new words of one part
// were kept.
bool repeatsAPhrase(const QString& merged, const QString& oldFragment, const QString& newFragment)
{
    const auto phraseCounts = [](const QString& text) {
        const QStringList tokens = correctionTokens(text);
        QHash<QString, int> counts;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            if (!isPhraseWord(tokens[i]) && !isPrepositionToken(tokens[i]) && valueKind(tokens[i]) != ValueKind::number)
                ++counts[tokens[i]];
            if (i + 1 < tokens.size())
                ++counts[tokens[i] + QLatin1Char(' ') + tokens[i + 1]];
        }
        return counts;
    };
    const QHash<QString, int> before = phraseCounts(oldFragment);
    const QHash<QString, int> after = phraseCounts(newFragment);
    const QHash<QString, int> result = phraseCounts(merged);
    for (auto it = result.cbegin(); it != result.cend(); ++it) {
        if (it.value() > std::max({1, before.value(it.key()), after.value(it.key())}))
            return true;
    }
    return false;
}

// A correction that narrows what was said ("on Monday and Tuesday, actually only on Monday",
// "the tent and the stove, I mean just the tent") takes back the rest of it: it replaces the words
// from where the words it keeps were said to the end of what came before the marker, and the
// whole list when it keeps a later member of one ("Leo and Mia, sorry, only Mia"). `kept` is the
// correction without its narrowing word. None when what it keeps was not said in that order, or
// when it takes nothing back.
std::optional<QString> narrowedCorrection(const QString& oldFragment, const QList<FragmentWord>& old, const QString& newFragment,
                                          const QStringList& kept)
{
    if (kept.isEmpty())
        return std::nullopt;
    for (qsizetype p = old.size() - 1; p >= 0; --p) {
        if (old[p].token != kept.first())
            continue;
        qsizetype found = 1;
        for (qsizetype q = p + 1; q < old.size() && found < kept.size(); ++q)
            found += old[q].token == kept[found] ? 1 : 0;
        // What the correction says after the words it keeps goes on with the sentence ("only Mia
        // after school") when it opens a phrase of its own; a word in the place of one said is no
        // narrowing ("on Monday, sorry, only on Tuesday").
        if (found < kept.size() && !opensOwnPhrase(kept[found]))
            continue;
        qsizetype from = p;
        if (from > 0 && isCoordinator(old[from - 1].token)) {
            // The member before the joining word is as long as the one after it.
            const qsizetype member = old.size() - from;
            if (from - 1 - member < 0)
                return std::nullopt;
            from -= 1 + member;
        }
        if (old.size() - from <= found)
            return std::nullopt;
        return oldFragment.left(old[from].start) + newFragment;
    }
    return std::nullopt;
}

// The fragment with its corrected part replaced, or none when no part of it can be told to be
// the one corrected.
std::optional<QString> mergedCorrection(const QString& oldFragment, const QString& newFragment)
{
    const QStringList oldTokens = correctionTokens(oldFragment);
    const QStringList newTokens = correctionTokens(newFragment);
    if (oldTokens.size() >= 3 && newTokens.size() >= 3 && oldTokens.mid(0, 3) == newTokens.mid(0, 3))
        return newFragment;
    const QList<FragmentWord> old = fragmentWords(oldFragment);
    const CorrectionFragmentCategory category = correctionFragmentCategory(oldFragment);
    const bool phrase = category == CorrectionFragmentCategory::shortPhrase || category == CorrectionFragmentCategory::unknown;
    std::optional<QString> merged;
    const auto replacing = [&](const std::optional<std::pair<qsizetype, qsizetype>>& range) -> std::optional<QString> {
        if (!range)
            return std::nullopt;
        return oldFragment.left(range->first) + newFragment + oldFragment.mid(range->second);
    };
    // A correction that opens with "only" narrows what was said, or corrects nothing that can be
    // told; one that opens with "also" adds to it: any other reading would put the qualifying word
    // in the place of a word the speaker never took back.
    const Focus focus = newTokens.isEmpty() ? Focus::none : focusOf(newTokens.first());
    if (focus == Focus::adding)
        return std::nullopt;
    if (focus == Focus::narrowing)
        merged = narrowedCorrection(oldFragment, old, newFragment, newTokens.mid(1));
    else
        merged = replacing(anchoredPhraseRange(old, newTokens));
    if (!merged && focus == Focus::none)
        merged = valueAnchoredCorrection(oldFragment, old, newFragment, newTokens);
    if (!merged && focus != Focus::none)
        return std::nullopt;
    if (!merged && phrase) {
        merged = replacing(headWordPhraseRange(old, newTokens));
        if (!merged && category == CorrectionFragmentCategory::shortPhrase)
            merged = replacing(correctionTargetRange(oldFragment, category));
    }
    if (!merged && !phrase) {
        if (const auto range = correctionTargetRange(oldFragment, category))
            merged = oldFragment.left(range->first) + correctedFromTarget(oldFragment.mid(range->second), newFragment);
    }
    if (!merged)
        return std::nullopt;
    static const Regex runs = makeConstantRegex(QStringLiteral("\\s{2,}"));
    static const Regex beforeMark = makeConstantRegex(QStringLiteral("\\s+([,.!?;:])"));
    QString tidy = runs.replace(*merged, QStringLiteral(" "));
    tidy = beforeMark.replace(tidy, QStringLiteral("$1"));
    tidy = TextTools::trimmed(tidy);
    if (repeatsAPhrase(tidy, oldFragment, newFragment))
        return std::nullopt;
    return tidy;
}

QString resolveImplicitFalseStartRestartInSentence(const QString& sentence)
{
    qsizetype start = 0;
    qsizetype end = sentence.size();
    while (start < end && TextTools::isWhitespace(sentence.at(start).unicode()))
        ++start;
    while (end > start && TextTools::isWhitespace(sentence.at(end - 1).unicode()))
        --end;
    const QStringList words = TextTools::words(sentence.mid(start, end - start));
    const qsizetype n = words.size();
    if (n <= 6)
        return sentence;
    QStringList tokens;
    tokens.reserve(n);
    for (const QString& word : words)
        tokens << falseStartToken(word);
    if (tokens.first().isEmpty())
        return sentence;
    const qsizetype last = n < 10 ? n - 4 : 6;
    for (qsizetype i = 2; i <= last; ++i) {
        if (tokens[i] != tokens[0])
            continue;
        const qsizetype restartCount = n - i;
        if (i < 3 || restartCount < 4)
            continue;
        for (const qsizetype f : {qsizetype(3), qsizetype(2)}) {
            const QStringList tail = tokens.mid(i - f, f);
            for (qsizetype j = 1; j <= restartCount - f; ++j) {
                if (tokens.mid(i + j, f) == tail)
                    return sentence.left(start) + words.mid(i).join(QLatin1Char(' ')) + sentence.mid(end);
            }
        }
    }
    return sentence;
}

// Whether the generic chain takes this correction. Slot shapes (a time, a date, a weekday, a
// relative day, a number on both sides) or a restarted phrase always do; a loose pair of short
// fragments only when the marker is set off by a comma, so that "I would rather go home" or
// "Please wait here" keep their words.
bool acceptsGenericCorrection(const QString& oldFragment, const QString& newFragment, bool markerSetOff)
{
    if (sharesCorrectionAnchor(oldFragment, newFragment))
        return true;
    const CorrectionFragmentCategory oldCategory = correctionFragmentCategory(oldFragment);
    const CorrectionFragmentCategory newCategory = correctionFragmentCategory(newFragment);
    if (oldCategory == newCategory && oldCategory != CorrectionFragmentCategory::unknown
        && oldCategory != CorrectionFragmentCategory::shortPhrase)
        return true;
    if (!markerSetOff)
        return false;
    if (oldCategory == newCategory && oldCategory == CorrectionFragmentCategory::shortPhrase)
        return true;
    return TextTools::words(oldFragment).size() <= 6 && TextTools::words(newFragment).size() <= 10;
}

// The full stop or colon inside a number ("9:15", "10.30") ends no fragment: while the chain looks
// for fragments it stands as a character that is no punctuation, and comes back after.
constexpr QChar kMaskedColon(0xE000);
constexpr QChar kMaskedFullStop(0xE001);
constexpr QChar kMaskedComma(0xE002);

bool separatesDigits(const QString& text, qsizetype i)
{
    return (text.at(i) == QLatin1Char(':') || text.at(i) == QLatin1Char('.')) && i > 0 && i + 1 < text.size() && text.at(i - 1).isDigit()
           && text.at(i + 1).isDigit();
}

// Nor does the full stop of a day before its month ("am 3. März").
bool endsDayOfDate(const QString& text, qsizetype i)
{
    if (text.at(i) != QLatin1Char('.') || i == 0 || !text.at(i - 1).isDigit()
        || (i > 2 && text.at(i - 2).isDigit() && text.at(i - 3).isDigit()))
        return false;
    qsizetype start = i + 1;
    while (start < text.size() && (text.at(start) == QLatin1Char(' ') || text.at(start) == QLatin1Char('\t')))
        ++start;
    if (start == i + 1)
        return false;
    qsizetype end = start;
    while (end < text.size() && text.at(end).isLetter())
        ++end;
    static const QSet<QString> months = [] {
        QSet<QString> set;
        for (const char* m : {"januar", "februar", "märz", "maerz", "april", "mai", "juni", "juli", "august", "september", "oktober",
                              "november", "dezember"})
            set.insert(QString::fromUtf8(m));
        return set;
    }();
    return months.contains(TextTools::lowered(text.mid(start, end - start)));
}

// The comma of "$1,200" or "3,50 €" ends no fragment either.
bool groupsDigits(const QString& text, qsizetype i)
{
    return text.at(i) == QLatin1Char(',') && i > 0 && i + 1 < text.size() && text.at(i - 1).isDigit() && text.at(i + 1).isDigit();
}

QString maskedNumberSeparators(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (separatesDigits(text, i) || endsDayOfDate(text, i))
            text[i] = text.at(i) == QLatin1Char(':') ? kMaskedColon : kMaskedFullStop;
        else if (groupsDigits(text, i))
            text[i] = kMaskedComma;
    }
    return text;
}

QString unmaskedNumberSeparators(QString text)
{
    text.replace(kMaskedColon, QLatin1Char(':'));
    text.replace(kMaskedFullStop, QLatin1Char('.'));
    text.replace(kMaskedComma, QLatin1Char(','));
    return text;
}

QString applyGenericChainToClause(const QString& said)
{
    if (DictationRepairMarkerPolicy::findMarkers(said, DictationRepairMarkerPolicy::MarkerStrength::any).isEmpty()
        || holdsTimeCorrectionLeftAsSaid(said))
        return said;
    // Spelled counts are values as much as digits are ("four people, sorry, five people"); the
    // chain spells every number in digits after this step anyway. An amount with its cents is one
    // value ("19 Euro und 50 Cent" is "19,50 €").
    const QString clause =
        maskedNumberSeparators(NumeralNormalizer::joinAmountsWithTheirCents(NumeralNormalizer::normalizeSpelledNumberWords(said)));
    const auto correction = [](const RegexMatch& masked) -> std::optional<QString> {
        RegexMatch match = masked;
        match.subject = unmaskedNumberSeparators(match.subject);
        QString rawOld = match.captured(1);
        // The greedy old fragment can end in the first words of a longer marker ("meet at 5 no" +
        // "wait" of "no wait"): those words belong to the marker, not to what is corrected.
        const QString withMarker = rawOld + match.captured(2) + match.captured(3);
        for (const auto& [start, end] : DictationRepairMarkerPolicy::findMarkers(withMarker, DictationRepairMarkerPolicy::MarkerStrength::any)) {
            if (end == withMarker.size() && start < rawOld.size()) {
                rawOld = rawOld.left(start);
                break;
            }
        }
        // A bare "no" right before the marker ("at 3 no sorry 4") opens the correction too.
        // So does the "or" of "or rather" said without commas.
        static const Regex bareNo = makeConstantRegex(QStringLiteral("(?i)\\s+(?:no|nein|or|oder|ou|o)\\s*$"));
        if (match.captured(2).trimmed().isEmpty()) {
            if (const std::optional<RegexMatch> no = bareNo.firstMatch(rawOld); no && no->start() > 0)
                rawOld = rawOld.left(no->start());
        }
        const QString oldFragment = TextTools::trimmed(rawOld);
        const QString newFragment = TextTools::trimmed(match.captured(5));
        const QStringList tokens = correctionTokens(oldFragment);
        if (tokens.isEmpty()
            || std::all_of(tokens.begin(), tokens.end(), [](const QString& t) { return fillerTokens().contains(t); }))
            return std::nullopt;
        // A strong marker is set off by a comma on one side; a weak one, also an ordinary word
        // ("doch", "no"), on both.
        const bool commaBefore = match.captured(2).contains(QLatin1Char(','));
        const bool commaAfter = match.captured(4).contains(QLatin1Char(','));
        const bool setOff = isWeakMarker(match.captured(3)) ? commaBefore && commaAfter : commaBefore || commaAfter;
        if (!acceptsGenericCorrection(oldFragment, newFragment, setOff))
            return std::nullopt;
        const std::optional<QString> merged = mergedCorrection(oldFragment, newFragment);
        if (!merged)
            return std::nullopt;
        // The blank that opened the old fragment (after a comma) stays: "Hallo, ich …" keeps its space.
        qsizetype lead = 0;
        while (lead < rawOld.size() && TextTools::isWhitespace(rawOld.at(lead).unicode()))
            ++lead;
        return rawOld.left(lead) + *merged;
    };
    return unmaskedNumberSeparators(TextTools::replaceEachMatch(resolverRegexes().genericChain, clause, correction));
}

// No match can cross a full stop, semicolon, colon, exclamation or question mark or line break,
// so the chain runs clause by clause: only clauses with a marker pay for the search.
QString applyGenericFragmentChain(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool boundary = i == text.size()
                              || (QStringView(u".;:!?\n").contains(text.at(i)) && !separatesDigits(text, i) && !endsDayOfDate(text, i));
        if (!boundary)
            continue;
        out += applyGenericChainToClause(text.mid(start, i - start));
        if (i < text.size())
            out += text.at(i);
        start = i + 1;
    }
    return out;
}

QString applyClockTimeChain(const QString& text)
{
    if (!text.contains(QLatin1String("uhr"), Qt::CaseInsensitive))
        return text;
    return TextTools::replaceEachMatch(resolverRegexes().clockChain, text, [](const RegexMatch& match) -> std::optional<QString> {
        QString clause = match.captured(1);
        const QString oldTime = match.captured(2);
        const qsizetype at = clause.lastIndexOf(oldTime, -1, Qt::CaseInsensitive);
        if (at >= 0)
            clause.replace(at, oldTime.size(), TextTools::trimmed(match.captured(3)));
        return clause + QLatin1Char(' ') + TextTools::trimmed(match.captured(4)) + match.captured(5);
    });
}

}  // namespace

QString correctionToken(const QString& word)
{
    return falseStartToken(word);
}

bool opensOwnPhrase(const QString& token)
{
    return isPhraseWord(token) || isPrepositionToken(token);
}

QString applyNearCorrectionMarkers(const QString& text, const std::function<QString(const QString&)>& rules)
{
    const auto markers = DictationRepairMarkerPolicy::findMarkers(text, DictationRepairMarkerPolicy::MarkerStrength::any);
    if (markers.isEmpty())
        return text;
    // Sentences end after . ! ? followed by white space, and at every line break; a full stop after
    // a digit ("am 5. Mai", "1. Brot") ends none.
    std::vector<std::pair<qsizetype, qsizetype>> sentences;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool afterDigit = c == QLatin1Char('.') && i > 0 && text.at(i - 1).isDigit();
        const bool end = c == QLatin1Char('\n')
            || (QStringView(u".!?").contains(c) && !afterDigit
                && (i + 1 == text.size() || TextTools::isWhitespace(text.at(i + 1).unicode())));
        if (end) {
            sentences.emplace_back(start, i + 1);
            start = i + 1;
        }
    }
    if (start < text.size())
        sentences.emplace_back(start, text.size());
    std::vector<std::pair<qsizetype, qsizetype>> windows;
    std::size_t sentence = 0;
    for (const auto& marker : markers) {
        while (sentence + 1 < sentences.size() && sentences[sentence].second <= marker.first)
            ++sentence;
        const qsizetype windowStart = sentences[sentence > 0 ? sentence - 1 : 0].first;
        const qsizetype windowEnd = sentences[std::min(sentence + 1, sentences.size() - 1)].second;
        if (!windows.empty() && windowStart <= windows.back().second)
            windows.back().second = std::max(windows.back().second, windowEnd);
        else
            windows.emplace_back(windowStart, windowEnd);
    }
    // Built front to back: replacing in place would move the rest of a long text once per window.
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    for (const auto& [from, to] : windows) {
        result += QStringView(text).mid(copied, from - copied);
        result += rules(text.mid(from, to - from));
        copied = to;
    }
    result += QStringView(text).mid(copied);
    return result;
}

const QString& markerRunTail()
{
    // Markers said one after another ("sorry, I mean", "no, wait") make one correction, and the
    // words that restate it ("actually, make that ...") are the marker's too: a rule that takes the
    // correction takes all of them, or none.
    static const QString tail = [] {
        const QString one =
            DictationRepairMarkerPolicy::markerBoundaryPattern(DictationRepairMarkerPolicy::selfCorrectionMarkerAlternationPattern());
        return QStringLiteral("(?:\\s*,?\\s*(?:") + one
               + QStringLiteral("))*(?:\\s*,?\\s*(?:make\\s+(?:that|it)|change\\s+(?:that|it)\\s+to|(?:it|that)\\s+should\\s+be)\\b)?");
    }();
    return tail;
}

const QString& closingCommaOfCorrection()
{
    // "Ask Sophie, I mean Clara, to bring the projector": the comma after the correction closes the
    // aside the marker opened, and goes with it when the sentence goes on with a preposition or a
    // question put to the one named ("if", "whether"); a comma before a name or a clause may be the
    // speaker's own ("Ben, Carl and Dana", "on Saturday, we stay home"), as is the German comma
    // before a clause ("Frag Clara, ob sie kommt").
    static const QString comma = QStringLiteral(
        "(?:[ \\t]*,(?=[ \\t]+(?:to|for|by|at|on|in|into|with|about|before|after|from|until|till|near|during|if|whether|"
        "im|ins|am|an|auf|aus|bei|mit|nach|vor|von|vom|zum|zur|für|um|bis|ab|gegen)(?![\\p{L}\\p{M}\\p{N}'-])))?");
    return comma;
}

const QString& markerRunLead()
{
    // "or rather", "oder nein", "ou plutôt", "o mejor dicho": the "or" said before a marker opens
    // the correction with it, and goes with it.
    static const QString lead = QStringLiteral("(?:(?<![\\p{L}\\p{M}\\p{N}-])(?:or|oder|ou|o)\\s+)?");
    return lead;
}

const QString& canonicalMarkerPattern()
{
    static const QString pattern =
        QStringLiteral("(?:") + markerRunLead()
        + DictationRepairMarkerPolicy::markerBoundaryPattern(DictationRepairMarkerPolicy::selfCorrectionMarkerAlternationPattern())
        + QStringLiteral(")") + markerRunTail();
    return pattern;
}

bool containsSelfCorrectionMarker(const QString& text)
{
    return DictationRepairMarkerPolicy::containsSelfCorrectionMarker(text);
}

QString resolveSelfCorrections(const QString& text)
{
    const QString restarted = resolveImplicitFalseStartRestart(text);
    if (DictationRepairMarkerPolicy::containsSelfCorrectionMarker(restarted))
        return resolveDictationCorrectionChains(restarted);
    return restarted;
}

QString resolveImplicitFalseStartRestart(const QString& text)
{
    const QList<RegexMatch> matches = resolverRegexes().falseStartSentence.allMatches(text);
    if (matches.isEmpty())
        return text;
    QString out = text.left(matches.first().start());
    bool changed = false;
    for (const RegexMatch& match : matches) {
        const QString body = match.captured(1);
        const QString resolved = resolveImplicitFalseStartRestartInSentence(body);
        changed = changed || resolved != body;
        out += resolved + match.captured(2);
    }
    return changed ? out : text;
}

QString resolveDictationCorrectionChains(const QString& text)
{
    if (!DictationRepairMarkerPolicy::containsSelfCorrectionMarker(text))
        return text;
    const ResolverRegexes& r = resolverRegexes();
    if (const auto lead = r.verbatimLead.firstMatch(text)) {
        const QString prefix = text.left(lead->start());
        const QString suffix = text.mid(lead->start());
        const QString resolved = resolveDictationCorrectionChains(prefix);
        const bool prefixEndsBlank = !prefix.isEmpty() && TextTools::isWhitespace(prefix.back().unicode());
        const bool resolvedEndsBlank = !resolved.isEmpty() && TextTools::isWhitespace(resolved.back().unicode());
        return resolved + (prefixEndsBlank && !resolvedEndsBlank ? QStringLiteral(" ") : QString()) + suffix;
    }
    const SlotRuleTables& tables = slotRuleTables();
    // A date corrected by its day alone first: the rows would take the whole date for the day.
    QString result = applyNearCorrectionMarkers(text, [&](const QString& window) {
        return applyRuleTable(applySpokenDateCorrections(moveWordsBetweenAfterCorrection(window)), tables.canonicalEnglishIntentSlotRules);
    });
    const QString beforeMarkerless = result;
    result = applyRuleTable(result, tables.englishMarkerlessIntentSlotRules);
    const QString afterMarkerless = result;
    // Times and lengths before the chain rows, in the same window: the rows know clock times only
    // in part and no lengths, and would leave the first time's unit behind ("at 4 pm, no, half
    // past 4" kept its "pm" at the end of the sentence); the rows that fold "in the morning" into
    // "am" still see what the correction left.
    result = applyNearCorrectionMarkers(result, [&](const QString& window) {
        return applyRuleTable(applySpokenTimeCorrections(window), tables.chainSlotRules);
    });
    result = applyGenericFragmentChain(result);
    result = NumeralNormalizer::joinAmountsWithTheirCents(NumeralNormalizer::normalizeSpelledNumberWords(result));
    result = NumeralNormalizer::normalizeGermanClockFragments(result);
    result = applyNearCorrectionMarkers(result, [&](const QString& window) {
        const QString ubermorgen = r.ubermorgenChain.replace(window, QStringLiteral("$1 um $2:$3 Uhr $4$5"));
        return applyClockTimeChain(ubermorgen);
    });
    // The table is a pure function of its text: a text it saw before gets the same answer.
    result = result == beforeMarkerless ? afterMarkerless : applyRuleTable(result, tables.englishMarkerlessIntentSlotRules);
    result = r.horizontalRuns.replace(result, QStringLiteral(" "));
    result = r.spaceBeforePunctuation.replace(result, QStringLiteral("$1"));
    return TextTools::trimmed(result);
}

CorrectionFragmentCategory correctionFragmentCategory(const QString& fragment)
{
    const QString lower = TextTools::trimmed(fragment).toLower();
    static constexpr CorrectionFragmentCategory kOrder[] = {
        CorrectionFragmentCategory::time, CorrectionFragmentCategory::date, CorrectionFragmentCategory::weekday,
        CorrectionFragmentCategory::relativeDay, CorrectionFragmentCategory::number};
    const auto& tests = resolverRegexes().categoryTests;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        if (tests[i].matches(lower))
            return kOrder[i];
    }
    const qsizetype words = TextTools::words(lower).size();
    return words >= 1 && words <= 5 ? CorrectionFragmentCategory::shortPhrase : CorrectionFragmentCategory::unknown;
}

std::optional<std::pair<qsizetype, qsizetype>> correctionTargetRange(const QString& fragment,
                                                                     CorrectionFragmentCategory category)
{
    switch (category) {
    case CorrectionFragmentCategory::unknown:
        return std::nullopt;
    case CorrectionFragmentCategory::shortPhrase: {
        const QStringList words = TextTools::words(fragment);
        if (words.isEmpty())
            return std::nullopt;
        const qsizetype at = fragment.lastIndexOf(words.last(), -1, Qt::CaseInsensitive);
        if (at < 0)
            return std::nullopt;
        return std::make_pair(at, at + words.last().size());
    }
    default: {
        const auto index = static_cast<std::size_t>(category);
        const QList<RegexMatch> matches = resolverRegexes().targetPatterns[index].allMatches(fragment);
        if (matches.isEmpty())
            return std::nullopt;
        return std::make_pair(matches.last().start(), matches.last().end());
    }
    }
}

bool sharesCorrectionAnchor(const QString& oldFragment, const QString& newFragment)
{
    const QStringList oldTokens = correctionTokens(oldFragment);
    const QStringList newTokens = correctionTokens(newFragment);
    if (oldTokens.size() < 3 || newTokens.size() < 3)
        return false;
    if (oldTokens.mid(0, 3) == newTokens.mid(0, 3))
        return true;
    return oldTokens.mid(oldTokens.size() - 2) == newTokens.mid(0, 2);
}

QString mergedInlineCorrectionFragment(const QString& oldFragment, const QString& newFragment)
{
    return mergedCorrection(oldFragment, newFragment).value_or(newFragment);
}

}  // namespace ploxen::SelfCorrectionResolver
