#include "text/SpokenSymbolWordUse.h"

#include "text/NumeralNormalizer.h"
#include "text/TextTools.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace ploxen::SpokenSymbolWordUse {

namespace {

const QSet<QString>& germanDeterminers()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char16_t* word :
             {u"der",    u"die",    u"das",    u"den",    u"dem",    u"des",    u"ein",    u"eine",   u"einen",  u"einem",
              u"einer",  u"eines",  u"kein",   u"keine",  u"keinen", u"keinem", u"keiner", u"keines", u"mein",   u"meine",
              u"meinen", u"meinem", u"meiner", u"meines", u"dein",   u"deine",  u"deinen", u"deinem", u"deiner", u"deines",
              u"sein",   u"seine",  u"seinen", u"seinem", u"seiner", u"seines", u"ihr",    u"ihre",   u"ihren",  u"ihrem",
              u"ihrer",  u"ihres",  u"unser",  u"unsere", u"unseren", u"unserem", u"unserer", u"unseres", u"euer", u"eure",
              u"euren",  u"eurem",  u"eurer",  u"eures",  u"dieser", u"diese",  u"dieses", u"diesen", u"diesem", u"jeder",
              u"jede",   u"jedes",  u"jeden",  u"jedem",  u"welcher", u"welche", u"welches", u"welchen", u"welchem",
              u"zum",    u"zur",    u"im",     u"vom",    u"beim"})
            set.insert(QString::fromUtf16(word));
        return set;
    }();
    return words;
}

const QSet<QString>& englishDeterminers()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word : {"the", "a", "an", "this", "that", "these", "those", "each", "every", "any", "no", "my",
                                 "your", "his", "her", "its", "our", "their", "another", "which", "what", "whose"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// Words that make a noun of "period": "trial period", "the same period".
const QSet<QString>& periodCompounds()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word : {"trial", "grace", "time", "waiting", "notice", "billing", "reporting", "cooling", "transition",
                                 "probation", "probationary", "same", "previous", "next", "last", "first", "given", "short",
                                 "long", "extended", "initial", "holiday", "rest", "test", "testing", "payment", "warranty",
                                 "sample", "study", "review", "accounting", "fiscal", "tax", "contract", "introductory",
                                 "early", "late", "whole", "entire", "certain", "limited", "historical", "colonial",
                                 "medieval", "victorian", "summer", "winter"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == u'’' || c == u'-';
}

// The word that ends at `end` (white space before `end` skipped), on the same line and in the
// same clause; empty when a line break, a mark or the text start comes first.
QString wordBefore(const QString& text, qsizetype end, qsizetype* wordStart)
{
    qsizetype i = end;
    while (i > 0 && (text.at(i - 1) == u' ' || text.at(i - 1) == u'\t' || text.at(i - 1).category() == QChar::Separator_Space))
        --i;
    const qsizetype wordEnd = i;
    while (i > 0 && isWordCharacter(text.at(i - 1)))
        --i;
    *wordStart = i;
    return text.mid(i, wordEnd - i);
}

QString wordAfter(const QString& text, qsizetype start)
{
    qsizetype i = start;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    const qsizetype wordStart = i;
    while (i < text.size() && isWordCharacter(text.at(i)))
        ++i;
    return text.mid(wordStart, i - wordStart);
}

bool isAllLowerCaseWord(const QString& word)
{
    if (word.isEmpty() || !word.at(0).isLetter())
        return false;
    return std::none_of(word.begin(), word.end(), [](QChar c) { return c.isUpper() || c.isTitleCase(); });
}

// A declined German adjective: "wichtigste", "guten", "letzter", "neues", "kleinem".
bool hasGermanAdjectiveEnding(const QString& lower)
{
    if (lower.size() < 3)
        return false;
    for (const char* ending : {"e", "en", "er", "es", "em"}) {
        if (lower.endsWith(QLatin1String(ending)))
            return true;
    }
    return false;
}

bool isClockNumberWord(const QString& lower)
{
    static const QSet<QString> words{
        QStringLiteral("eins"), QStringLiteral("ein"),  QStringLiteral("zwei"),   QStringLiteral("drei"),
        QStringLiteral("vier"), QStringLiteral("fünf"), QStringLiteral("sechs"),  QStringLiteral("sieben"),
        QStringLiteral("acht"), QStringLiteral("neun"), QStringLiteral("zehn"),   QStringLiteral("elf"),
        QStringLiteral("zwölf"), QStringLiteral("halb"), QStringLiteral("mitternacht")};
    return !lower.isEmpty() && (lower.at(0).isDigit() || words.contains(lower));
}

bool isNumberWord(const QString& word)
{
    if (word.isEmpty())
        return false;
    if (std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit() || c == u'.' || c == u','; }))
        return word.at(0).isDigit();
    return NumeralNormalizer::parseNumberPhrase(word).has_value();
}

}  // namespace

bool isNounUse(const QString& text, qsizetype start, qsizetype end, bool needsTextBefore)
{
    if (start < 0 || end > text.size() || start >= end)
        return false;
    qsizetype previousStart = start;
    const QString previousWord = wordBefore(text, start, &previousStart);
    const QString previous = previousWord.toLower();
    if (previous.isEmpty()) {
        // Nothing before it on its line, or a mark right before it.
        qsizetype i = previousStart;
        while (i > 0 && (text.at(i - 1) == u' ' || text.at(i - 1) == u'\t'))
            --i;
        const bool lineStart = i == 0 || text.at(i - 1) == u'\n';
        return needsTextBefore && lineStart;
    }
    if (germanDeterminers().contains(previous) || englishDeterminers().contains(previous))
        return true;
    const QString symbol = text.mid(start, end - start).toLower();
    // "neunzehn Euro neunzig": the currency of an amount with its cents said after it is said
    // between two numbers, and a sign there would part them ("19 € 90").
    if ((symbol == QLatin1String("euro") || symbol == QLatin1String("dollar")) && isNumberWord(previous)
        && isNumberWord(wordAfter(text, end).toLower()))
        return true;
    // "um Punkt 12 Uhr", "um Punkt acht"
    if (previous == QLatin1String("um") && symbol == QLatin1String("punkt") && isClockNumberWord(wordAfter(text, end).toLower()))
        return true;
    // "the trial period", "a grace period"
    if (symbol == QLatin1String("period") && periodCompounds().contains(previous))
        return true;
    if (!isAllLowerCaseWord(previousWord))
        return false;
    qsizetype determinerStart = previousStart;
    const QString determiner = wordBefore(text, previousStart, &determinerStart).toLower();
    // An English determiner with one word between: "a new tab", "the next paragraph". Not for the
    // marks, which follow any noun ("the store, then"), nor for a phrase that brings its own
    // adjective: in "the sea new line" the word between is the noun the phrase comes after.
    if (!needsTextBefore && !symbol.contains(QLatin1Char(' ')) && englishDeterminers().contains(determiner))
        return true;
    // A German determiner with a declined adjective between: "der wichtigste Punkt", "ein
    // guter Punkt". A capitalised word between is the noun ("den Garten Punkt").
    return hasGermanAdjectiveEnding(previous) && germanDeterminers().contains(determiner);
}

}  // namespace ploxen::SpokenSymbolWordUse
