/*
 * Cuts text into lower-cased words, takes one ending off each, and counts two words as matching
 * when they are equal or their stems agree.
 */
#include "assistant/AssistantWordForms.h"

#include <algorithm>

namespace ploxen::AssistantWordForms {

QStringList wordsOf(const QString& text)
{
    QStringList words;
    QString piece;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            piece.append(c.toLower());
        } else if (!piece.isEmpty()) {
            words.append(piece);
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        words.append(piece);
    return words;
}

QString stemOf(QString word, qsizetype shortestStem)
{
    // Order matters: "ies" precedes "es" and "s", so "cities" gives "city". An ending that leaves
    // too little is passed over for a shorter one: with shortestStem 3, "ties" loses only its "s"
    // and gives "tie".
    for (const char* ending : {"ies", "ing", "ed", "es", "s"}) {
        const qsizetype length = qsizetype(qstrlen(ending));
        if (word.size() - length >= shortestStem && word.endsWith(QLatin1String(ending))) {
            word.chop(length);
            if (qstrcmp(ending, "ies") == 0)
                word.append(QLatin1Char('y'));
            break;
        }
    }
    return word;
}

bool holdsAForm(const QStringList& words, const QString& word, qsizetype shortestStem)
{
    const QString stem = stemOf(word, shortestStem);
    return std::any_of(words.begin(), words.end(), [&](const QString& said) {
        return said == word || stemOf(said, shortestStem) == stem || (stem.size() >= 4 && said.startsWith(stem));
    });
}

}  // namespace ploxen::AssistantWordForms
