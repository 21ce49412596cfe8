#include "text/Diacritics.h"

namespace ploxen {

QString withoutDiacritics(const QString& text)
{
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
