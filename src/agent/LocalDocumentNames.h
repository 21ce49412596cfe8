#pragma once

// The documents the user keeps in Desktop, Documents and Downloads (three folders down, hidden
// ones left out) and the names each goes by: its file name, and the title and subject it gives
// itself (a PDF's information dictionary; a text's heading, "Title:" or "Subject:" line, a web
// page's title). A question whose words name one of them is about that document, whatever words
// the routing's vocabulary knows ("what's the guest network called in the wifi setup I
// downloaded" with wifi-setup.pdf in Downloads). A listing stands a few seconds at most, and only
// while the three folders and those right in them are unchanged; a file's own names are read again
// once it changes. Thread-safe.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::LocalDocumentNames {

struct Document {
    QString path;
    // The file's name without its extension, then its title and subject when it gives them.
    QStringList names;
};

// The user's documents below `home`, at most a few thousand, in the order the folders are walked.
QList<Document> documents(const QString& home);

// The words of a text that can name a document: lower-cased, diacritics folded, a plural made
// singular, without the words every question has ("what", "the", "say", "downloaded") and the
// words every document could be called ("file", "pdf", "final").
QStringList namingWords(const QString& text);

// The path of the first document one of whose names `text` names: two of the name's words, or
// the one word of a name that is a single word of five letters or more. Words said of any thing of
// their kind name no document ("what should a resume include", "what do resumes usually say",
// with Resume.pdf there). None when no document is named so.
std::optional<QString> namedDocument(const QString& text, const QString& home);

}  // namespace ploxen::LocalDocumentNames
