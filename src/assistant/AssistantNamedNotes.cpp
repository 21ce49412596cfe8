#include "assistant/AssistantNamedNotes.h"

#include "assistant/AssistantWordForms.h"


#include <algorithm>

namespace ploxen::AssistantNamedNotes {

namespace {

// A note's words meet a request's in their plural and verb forms from three letters of stem on.
constexpr qsizetype kShortestStem = 3;

}  // namespace

QList<QUuid> notesNamed(const QStringList& words, const QList<Note>& notes)
{
    if (words.isEmpty())
        return {};
    QList<QUuid> whole;
    QList<QUuid> allButOne;
    for (const Note& note : notes) {
        const QStringList haystack = AssistantWordForms::wordsOf(note.text + QLatin1Char(' ') + note.drawer);
        const qsizetype held = std::count_if(words.begin(), words.end(),
                                             [&](const QString& word) { return AssistantWordForms::holdsAForm(haystack, word, kShortestStem); });
        if (held == words.size())
            whole.append(note.id);
        else if (words.size() >= 3 && held == words.size() - 1)
            allButOne.append(note.id);
    }
    return whole.isEmpty() ? allButOne : whole;
}

}  // namespace ploxen::AssistantNamedNotes
