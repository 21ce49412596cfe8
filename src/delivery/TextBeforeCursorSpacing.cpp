#include "delivery/TextBeforeCursorSpacing.h"

namespace ploxen::TextBeforeCursorSpacing {

namespace {

bool isWrittenWithoutSpaces(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        return false;
    }
}

bool isLetterDigitOrMark(QChar c) { return c.isLetterOrNumber() || c.isMark() || c.isSurrogate(); }

// A word or a sentence is over: a letter or digit, a sentence or clause mark, a closing bracket
// or quote. A straight quote may as well open what the user goes on to say, and full-width marks
// ("。", "、") belong to scripts without spaces: neither is followed by one.
bool endsWordOrSentence(QChar c)
{
    if (isLetterDigitOrMark(c))
        return true;
    if (c.category() == QChar::Punctuation_Close || c.category() == QChar::Punctuation_FinalQuote)
        return true;
    return QStringView(u".,;:!?\u2026%").contains(c);
}

// The text begins a word of its own: a letter or digit, an opening bracket or quote, a currency.
bool startsWord(QChar c)
{
    if (isLetterDigitOrMark(c) && !c.isMark())
        return true;
    return c.category() == QChar::Punctuation_Open || c.category() == QChar::Punctuation_InitialQuote
           || c.category() == QChar::Symbol_Currency || c == QLatin1Char('"');
}

}  // namespace

bool needsSeparatingSpace(std::optional<QChar> previous, const QString& text)
{
    if (!previous || text.isEmpty())
        return false;
    const QChar first = text.front();
    if (!endsWordOrSentence(*previous) || !startsWord(first))
        return false;
    return !isWrittenWithoutSpaces(*previous) && !isWrittenWithoutSpaces(first);
}

QString setOff(std::optional<QChar> previous, const QString& text)
{
    return needsSeparatingSpace(previous, text) ? QLatin1Char(' ') + text : text;
}

}  // namespace ploxen::TextBeforeCursorSpacing
