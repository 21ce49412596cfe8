/*
 * Two filters for text that is about to be shown or kept share one test for characters that act
 * instead of showing. One drops them, the other spells them out as escapes. Both walk UTF-16 units
 * and treat a valid surrogate pair as one character.
 */
#include "platform/ControlCharacters.h"

namespace ploxen {

namespace {

bool isRemovedCharacter(char16_t c)
{
    if (c < 0x20)
        return c != u'\t' && c != u'\n';
    if (c >= 0x7f && c <= 0x9f)
        return true;
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

bool isLineBreakOrTab(char16_t c)
{
    // Carriage return is absent because isRemovedCharacter drops it, so a joined CR LF gives one
    // space, not two.
    return c == u'\n' || c == u'\t' || c == 0x2028 || c == 0x2029;
}

}  // namespace

QString withoutControlCharacters(const QString& text, ControlCharacterLines lines)
{
    const bool joined = lines == ControlCharacterLines::joined;
    const qsizetype size = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    QString out;
    bool changed = false;  // until the first change the text is shared, not copied
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        qsizetype length = 1;
        bool keep = false;
        if (QChar::isHighSurrogate(c)) {
            // A high surrogate without its partner is dropped alone, with length 1, so the unit
            // after it is still judged by itself.
            keep = i + 1 < size && QChar::isLowSurrogate(in[i + 1]);
            length = keep ? 2 : 1;
        } else {
            keep = !QChar::isLowSurrogate(c) && !isRemovedCharacter(c);
        }
        const bool spaced = keep && joined && isLineBreakOrTab(c);
        // The first difference copies the untouched start: with an escape character at index 2 of
        // "ab?c", "ab" is copied, the escape skipped and "c" appended later.
        if ((!keep || spaced) && !changed) {
            out.reserve(size);
            out.append(QStringView(in, i));
            changed = true;
        }
        if (spaced)
            out.append(QLatin1Char(' '));
        else if (keep && changed)
            out.append(QStringView(in + i, length));
        // The loop adds one more, so a pair advances by two.
        i += length - 1;
    }
    return changed ? out : text;
}

QString withControlCharactersShown(const QString& text)
{
    const qsizetype size = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            out.append(QStringView(in + i, 2));
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c) || isRemovedCharacter(c) || isLineBreakOrTab(c))
            out.append(QLatin1String("\\u") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            out.append(QChar(c));
    }
    return out;
}

}  // namespace ploxen
