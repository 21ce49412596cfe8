#pragma once

// The words of a request and of a note or reminder it may be about, and whether one holds a form
// of the other ("keys" meets "key", "booked" meets "booking"): the answers that find notes by
// their words share these, so a word meets its forms the same way in each.

#include <QString>
#include <QStringList>

namespace ploxen::AssistantWordForms {

// The runs of letters and digits of `text`, lower-cased.
QStringList wordsOf(const QString& text);

// `word` without the ending of its plural or verb form ("ies" gives back its "y"), when at least
// `shortestStem` characters stay; otherwise `word` as it is.
QString stemOf(QString word, qsizetype shortestStem);

// Whether `words` hold `word` itself, a word of its stem, or, for a stem of four characters or
// more, a word that starts with that stem.
bool holdsAForm(const QStringList& words, const QString& word, qsizetype shortestStem);

}  // namespace ploxen::AssistantWordForms
