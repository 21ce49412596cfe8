#pragma once

// The chat-completions answer of the managed and own-key lanes turned into an attempt output: the
// first choice's text and finish reason, and, when the model stopped at its length limit and the
// request allows it, continuation requests to the same model whose pieces are stitched on.

#include "commands/TextCommandRunner.h"
#include "llm/GroqChatWire.h"

#include <QByteArray>

#include <functional>

namespace ploxen::TextCommandCloudOutput {

// Sends a continuation's messages the way the lane sent the first request; the next body.
using Retry = std::function<QCoro::Task<Result<QByteArray, TextCommandError>>(QList<GroqChat::Message> messages)>;

QCoro::Task<TextCommandRunner::AttemptResult> parseGroqAttemptOutput(QByteArray body, QString modelName,
                                                                     TextCommandRequest request, int timeoutMs, Retry retry);

// System, user, the text so far as the assistant, and the request to go on.
QList<GroqChat::Message> continuationMessages(const TextCommandRequest& request, const QString& gathered);

// Joins a continuation piece onto the text so far. A cut inside a sentence or a word is joined with
// a single space, a cut after a finished sentence with a line break; a piece that only repeats the
// end of the text is dropped.
QString stitch(const QString& gathered, const QString& continuation);

// The decoding failure of an answer that is not the chat-completions record.
TextCommandError undecodableAnswer();

}  // namespace ploxen::TextCommandCloudOutput
