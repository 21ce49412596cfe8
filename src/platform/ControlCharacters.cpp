#include "platform/ControlCharacters.h"

namespace ploxen {

namespace {

bool isReordering(char16_t unit)
{
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

bool isControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

}  // namespace

QString withoutControlCharacters(const QString& text, ControlCharacterLines lines)
{
    const bool joined = lines == ControlCharacterLines::joined;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                out += text.at(i);
                out += text.at(++i);
            }
            continue;
        }
        if (QChar::isLowSurrogate(unit) || isReordering(unit))
            continue;
        if (unit == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += joined ? u' ' : u'\n';
            continue;
        }
        if (unit == u'\n' || unit == u'\t' || unit == 0x2028 || unit == 0x2029) {
            out += joined ? QChar(u' ') : QChar(unit);
            continue;
        }
        if (isControl(unit))
            continue;
        out += QChar(unit);
    }
    return out;
}

}  // namespace ploxen
