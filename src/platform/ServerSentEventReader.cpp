#include "platform/ServerSentEventReader.h"

namespace ploxen {

ServerSentEventReader::ServerSentEventReader(qsizetype maximumLineBytes)
    : maximumLineBytes_(maximumLineBytes)
{
}

QList<ServerSentEvent> ServerSentEventReader::feed(const QByteArray& piece)
{
    QList<ServerSentEvent> out;
    for (const char c : piece) {
        if (c == '\n' && lastWasCarriageReturn_) {
            // The LF of a CR LF pair: the line already ended at the CR.
            lastWasCarriageReturn_ = false;
            continue;
        }
        lastWasCarriageReturn_ = c == '\r';
        if (c == '\n' || c == '\r') {
            if (skippingLongLine_) {
                skippingLongLine_ = false;
                pending_.clear();
                continue;
            }
            takeLine(pending_, out);
            pending_.clear();
            continue;
        }
        if (skippingLongLine_)
            continue;
        pending_.append(c);
        if (pending_.size() > maximumLineBytes_) {
            ++droppedLines_;
            skippingLongLine_ = true;
            discardEvent_ = true;
            pending_.clear();
        }
    }
    return out;
}

void ServerSentEventReader::finish()
{
    pending_.clear();
    skippingLongLine_ = false;
    discardEvent_ = false;
    lastWasCarriageReturn_ = false;
    event_.clear();
    data_.clear();
    hasData_ = false;
}

void ServerSentEventReader::takeLine(const QByteArray& line, QList<ServerSentEvent>& out)
{
    if (line.isEmpty()) {
        // The event ends. One without data is not dispatched.
        if (hasData_ && !discardEvent_)
            out.append({event_.isEmpty() ? QStringLiteral("message") : event_, data_, id_});
        event_.clear();
        data_.clear();
        hasData_ = false;
        discardEvent_ = false;
        return;
    }
    if (line.startsWith(':'))
        return;
    const qsizetype colon = line.indexOf(':');
    const QByteArray field = colon < 0 ? line : line.left(colon);
    QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
    if (value.startsWith(' '))
        value.remove(0, 1);
    const QString text = QString::fromUtf8(value);
    if (field == "data") {
        if (hasData_)
            data_.append(QLatin1Char('\n'));
        data_.append(text);
        hasData_ = true;
    } else if (field == "event") {
        event_ = text;
    } else if (field == "id") {
        if (!text.contains(QChar(0)))
            id_ = text;
    }
}

}  // namespace ploxen
