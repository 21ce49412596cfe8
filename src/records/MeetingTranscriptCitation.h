#pragma once

// A pointer from a summary point to the transcript sentence it rests on, and the resolver that
// finds that sentence for points that came without one.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ploxen {

struct MeetingTranscriptCitation {
    qint64 sentenceIndex = 0;  // zero-based; shown as "S" + index + 1
    QString quote {};

    // The cleaned citation: a negative index becomes 0; the quote is trimmed and cut to its first
    // 180 user-perceived characters.
    static MeetingTranscriptCitation make(qint64 sentenceIndex, const QString& quote);

    // "sentenceIndex" first, then "quote"; both required on reading and stored as read.
    QJsonObject toJson() const;
    static std::optional<MeetingTranscriptCitation> fromJson(const QJsonValue& value);

    friend bool operator==(const MeetingTranscriptCitation&, const MeetingTranscriptCitation&) = default;
};

namespace MeetingTranscriptCitationResolver {

struct SentenceCandidate {
    qint64 index = 0;
    QString sentence;  // at most 220 user-perceived characters
    friend bool operator==(const SentenceCandidate&, const SentenceCandidate&) = default;
};

// The transcript sentences, numbered from 0: white space runs made one blank, split at ".", "!"
// and "?", pieces trimmed, empty ones dropped. The same numbering the summaries cite by.
QStringList sentences(const QString& transcript);
QList<SentenceCandidate> sentenceCandidates(const QString& transcript);
// Lower-cased runs of letters and numbers of at least 3 characters, stop words left out.
QSet<QString> meaningfulTokens(const QString& text);
// The sentence sharing the most meaningful tokens (at least 2) with the point; the earliest wins a tie.
std::optional<MeetingTranscriptCitation> bestCitation(const QString& pointText, const QString& transcript);

}  // namespace MeetingTranscriptCitationResolver

namespace MeetingText {

// Control characters (but tab and line feed) removed, then whitespace and line breaks at both ends.
QString trimmed(const QString& text);
// The first `count` user-perceived characters.
QString leadingGraphemes(const QString& text, qsizetype count);
qsizetype graphemeCount(const QString& text);
// Every run of white space made one blank, then trimmed.
QString collapsedWhitespace(const QString& text);

}  // namespace MeetingText

}  // namespace ploxen
