/*
 * Trims the text, asks the recognizer for its language and the tagger for the name ranges in it,
 * then rewrites those ranges from the last to the first.
 */
#include "text/ProperNounRecognizer.h"

#include "text/TextTools.h"

#include <QStringList>

#include <algorithm>

namespace ploxen::ProperNounRecognizer {

QString normalize(const QString& text, const LanguageRecognizer& recognizer, const NameTagger& tagger)
{
    const QString trimmed = TextTools::trimmed(text);
    if (trimmed.isEmpty())
        return text;
    const std::optional<QString> language = recognizer.dominantLanguage(trimmed);
    QList<NameTagger::TaggedName> names = tagger.taggedNames(trimmed, language);
    // Descending starts keep the offsets valid: they index the trimmed text, and a replacement
    // that changes the length shifts only what lies behind it.
    std::sort(names.begin(), names.end(),
              [](const NameTagger::TaggedName& a, const NameTagger::TaggedName& b) { return a.start > b.start; });
    QString result = trimmed;
    qsizetype limit = result.size();
    for (const NameTagger::TaggedName& name : names) {
        // Skips empty or out-of-range names, and any that reaches into a name already handled;
        // `limit` is the start of that one.
        if (name.start < 0 || name.end > limit || name.start >= name.end)
            continue;
        const QString token = result.mid(name.start, name.end - name.start);
        QStringList pieces = token.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& piece : pieces)
            piece = TextTools::withUppercasedFirst(piece);
        const QString capitalized = pieces.join(QLatin1Char(' '));
        if (capitalized != token)
            result.replace(name.start, name.end - name.start, capitalized);
        limit = name.start;
    }
    return result;
}

}  // namespace ploxen::ProperNounRecognizer
