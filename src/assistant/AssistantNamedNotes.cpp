#include "assistant/AssistantNamedNotes.h"

#include "assistant/AssistantWordForms.h"
#include "platform/Regex.h"
#include "text/TextTools.h"

#include <QSet>

#include <algorithm>

namespace ploxen::AssistantNamedNotes {

namespace {

// The words a move request asks with, names the note with ("my note about ...") or says where it
// goes with: none of them names a note.
const QSet<QString>& askingWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"move", "moving", "moved", "put", "shift", "file", "please", "thanks", "thank", "can", "could", "would", "will", "you", "me",
              "i", "my", "mine", "the", "a", "an", "this", "that", "these", "those", "it", "its", "note", "notes", "about", "on", "regarding",
              "concerning", "re", "called", "titled", "named", "with", "which", "says", "say", "saying", "said", "reads", "of", "for", "from",
              "to", "into", "in", "inside", "over", "drawer", "category", "one", "just", "also", "now", "and", "or", "is", "was", "where",
              "there", "here", "hey", "ploxen", "ok", "okay", "um", "uh", "so", "want", "like", "need", "id", "let", "lets", "us", "our",
              "your", "some", "again", "too", "back", "s", "d", "ll",
              // Words that point at a note the chat spoke of, not at its words.
              "just", "made", "created", "wrote", "written", "saved", "added", "took", "taken", "last", "latest", "recent",
              "recently", "newest", "previous", "earlier", "other", "same", "first", "mentioned", "cited", "showed", "shown",
              "found", "above", "before", "got", "have", "had", "did", "do"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// A note's words meet a request's in their plural and verb forms from three letters of stem on.
constexpr qsizetype kShortestStem = 3;

}  // namespace

QStringList namingWords(const QString& request, const QString& drawer)
{
    static const Regex whiteSpace(QStringLiteral("\\s+"));
    QString text = whiteSpace.replace(request, QStringLiteral(" ")).trimmed();
    // Where it goes: "into the Work drawer", "to my drawer Work", "to the Work category".
    const QString name = Regex::escapedPattern(drawer.trimmed());
    const Regex destination(QStringLiteral(R"((?:\b(?:to|into|in|inside)\s+)?(?:(?:the|my|our)\s+)?(?:)") + name
                                + QStringLiteral(R"(\s+(?:drawer|category)|(?:drawer|category)\s+)") + name + QStringLiteral(R"()(?![\p{L}\p{N}]))"),
                            Regex::CaseInsensitive);
    // Or named alone at the end: "... to Work", "... into my Ideas, please".
    const Regex alone(QStringLiteral(R"(\b(?:to|into|inside)\s+(?:(?:the|my|our)\s+)?)") + name
                          + QStringLiteral(R"((?![\p{L}\p{N}])(?=(?:[\s,]+(?:please|thanks|thank\s+you|for\s+me|too))*[\s.!?]*$))"),
                      Regex::CaseInsensitive);
    if (!name.isEmpty())
        text = alone.replace(destination.replace(text, QStringLiteral(" ")), QStringLiteral(" "));
    QStringList words;
    for (const QString& word : AssistantWordForms::wordsOf(text)) {
        if (!askingWords().contains(word) && !words.contains(word))
            words.append(word);
    }
    return words;
}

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
