#include "assistant/AssistantNamedNotes.h"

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

// A word without the endings of its plural and verb forms, so that "keys" meets "key".
QString stemOf(QString word)
{
    for (const char* ending : {"ies", "ing", "ed", "es", "s"}) {
        const qsizetype length = qsizetype(qstrlen(ending));
        if (word.size() - length >= 3 && word.endsWith(QLatin1String(ending))) {
            word.chop(length);
            if (qstrcmp(ending, "ies") == 0)
                word.append(QLatin1Char('y'));
            break;
        }
    }
    return word;
}

bool holds(const QStringList& haystack, const QString& word)
{
    const QString stem = stemOf(word);
    return std::any_of(haystack.begin(), haystack.end(), [&](const QString& said) {
        return said == word || stemOf(said) == stem || (stem.size() >= 4 && said.startsWith(stem));
    });
}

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
    if (!name.isEmpty())
        text = destination.replace(text, QStringLiteral(" "));
    QStringList words;
    for (const QString& word : wordsOf(text)) {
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
        const QStringList haystack = wordsOf(note.text + QLatin1Char(' ') + note.drawer);
        const qsizetype held = std::count_if(words.begin(), words.end(), [&](const QString& word) { return holds(haystack, word); });
        if (held == words.size())
            whole.append(note.id);
        else if (words.size() >= 3 && held == words.size() - 1)
            allButOne.append(note.id);
    }
    return whole.isEmpty() ? allButOne : whole;
}

}  // namespace ploxen::AssistantNamedNotes
