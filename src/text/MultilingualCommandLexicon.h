#pragma once

// Three constant phrase lists in English, German, French and Spanish by which requests are
// recognised as research, a search for local files, or a request to fetch or browse a web page.
// The lists are vocabulary only; callers prepare the text (lower-cased, for some folded and
// trimmed) before testing it. Kept with the text helpers so that every subsystem that reads
// requests (the command parser and the agent's router alike) can share one vocabulary.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::MultilingualCommandLexicon {

const QStringList& researchPhrases();
const QStringList& fileSearchPhrases();
const QStringList& fetchPhrases();

// Any phrase occurs in the text; false for an empty text or list.
bool containsAny(const QString& text, const QStringList& phrases);

// The words that introduce what a note says, said after the request that names the note: "take a
// note that says ...", "add a note saying ...", "a note which reads ...", "with the words ...".
// Lower case, longest first.
const QStringList& noteWordingLeads();
// What a note says: `words` (the text after the request that names the note) without the words
// that introduce it, and the marks after them; `words` as it stands when none do, or when nothing
// would be left.
QString noteWording(const QString& words);

// A message to someone named, however it is opened: "text Jonas thanks for the lift", "message the
// whole team ...", "tell Anna that ...", "send Jonas a text saying ...", "send a message to Mia:
// ...". The recipient as said; the message's words without the word that introduces them, none
// when nothing follows the name.
struct MessageToName {
    QString recipient;
    std::optional<QString> body;
};
// Reads the command text (its padding already taken off); none when it opens no message to a name.
std::optional<MessageToName> messageToName(const QString& command);

}  // namespace ploxen::MultilingualCommandLexicon
