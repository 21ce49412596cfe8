#pragma once

// A request in the chat to forget something the user asked the assistant to remember ("forget
// that my sister is called Marta", "please stop remembering that I'm vegetarian", "can you forget
// about my sister's name"), and which remembered facts it names; the chat without such requests
// and their replies. Pure.

#include "assistant/AssistantMemoryRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen::AssistantForgetRequests {

struct Request {
    // What to forget in the user's words; empty for "forget that" or "forget what I just said",
    // which name what was remembered last.
    QString subject;
    // The words say it is something remembered ("forget that …", "stop remembering …"); a bare
    // "forget about …" is one only when it names a remembered fact.
    bool namesMemory = false;
};

std::optional<Request> request(const QString& text);
// Whether `subject` names `fact`: every word of it that says what the fact is about is in the
// fact ("my sister's name" names "my sister is called Marta"), or it holds the whole fact.
bool names(const QString& fact, const QString& subject);

// Whether `text` says what `fact` holds, as an answer that quoted it does ("Your locker code is
// 4711." quotes "my locker code is 4711"): it has the fact's numbers and names, else the words
// after what links the fact to its subject ("teal" of "my favourite colour is teal"), else every
// word the fact is about.
bool quotes(const QString& fact, const QString& text);

// The replies to a forget request: it forgot one fact, several, or found none to forget. None
// repeats the fact.
QString forgotReply(qsizetype forgotten);
extern const QString nothingToForgetReply;
bool isReply(const QString& text);

// The chat without its forget requests and their replies: what a model, a summary or an index
// may read of it. The request stays in the chat where the user typed it, but it repeats what it
// forgets. Told by their words alone, so a chat written back by an older build still reads so.
QList<AssistantChatMessage> withoutForgetTurns(const QList<AssistantChatMessage>& messages);

}  // namespace ploxen::AssistantForgetRequests
