#pragma once

// Reads a text/event-stream body piece by piece, as the pieces arrive: lines end with LF, CR LF or
// CR; "data:" lines of one event are joined with LF; an empty line ends the event; lines starting
// with ":" are comments; "event:" and "id:" are kept with the event. One space after the colon is
// not part of the value. A line longer than the limit is dropped with the rest of its event, so a
// server that never sends a line end cannot make the reader hold an unbounded buffer.

#include <QByteArray>
#include <QList>
#include <QString>

namespace ploxen {

struct ServerSentEvent {
    QString event;  // "message" when the stream named none
    QString data;
    QString id;

    bool operator==(const ServerSentEvent&) const = default;
};

class ServerSentEventReader {
public:
    static constexpr qsizetype kDefaultMaximumLineBytes = 1024 * 1024;

    explicit ServerSentEventReader(qsizetype maximumLineBytes = kDefaultMaximumLineBytes);

    // The events that `piece` completes, in order.
    QList<ServerSentEvent> feed(const QByteArray& piece);
    // The stream ended: an event still open is dropped, as the format says.
    void finish();
    // Lines dropped because they were too long.
    int droppedLineCount() const { return droppedLines_; }

private:
    void takeLine(const QByteArray& line, QList<ServerSentEvent>& out);

    qsizetype maximumLineBytes_;
    QByteArray pending_;
    bool lastWasCarriageReturn_ = false;
    bool skippingLongLine_ = false;
    bool discardEvent_ = false;
    QString event_;
    QString data_;
    bool hasData_ = false;
    QString id_;
    int droppedLines_ = 0;
};

}  // namespace ploxen
