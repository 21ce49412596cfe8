#include "speech/TranscriptText.h"

namespace ploxen::TranscriptText {

namespace {

bool isRemovedCharacter(char16_t c)
{
    if (c < 0x20)
        return c != u'\t' && c != u'\n';
    if (c >= 0x7f && c <= 0x9f)
        return true;
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString withoutControls(const QString& text)
{
    const qsizetype size = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    QString out;
    bool changed = false;  // until the first removal the text is shared, not copied
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        qsizetype length = 1;
        bool keep = false;
        if (QChar::isHighSurrogate(c)) {
            keep = i + 1 < size && QChar::isLowSurrogate(in[i + 1]);
            length = keep ? 2 : 1;
        } else {
            keep = !QChar::isLowSurrogate(c) && !isRemovedCharacter(c);
        }
        if (!keep && !changed) {
            out.reserve(size);
            out.append(QStringView(in, i));
            changed = true;
        } else if (keep && changed) {
            out.append(QStringView(in + i, length));
        }
        i += length - 1;
    }
    return changed ? out : text;
}

}  // namespace ploxen::TranscriptText
