#include "text/Diacritics.h"

#include <algorithm>

namespace ploxen {

QString withoutDiacritics(const QString& text)
{
    // Plain ASCII has nothing to take off; most dictated words are.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Spacing marks are vowel signs in several scripts, not accents: they stay.
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            bare.append(c);
    }
    return bare.normalized(QString::NormalizationForm_C);
}

}  // namespace ploxen
