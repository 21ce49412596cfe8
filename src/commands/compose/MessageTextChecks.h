#pragma once

// The message composer's deterministic text work: the message content cut out of the spoken
// command before the model sees it, command wording the model echoed removed from its answer, the
// checks that an answer is a finished message of the expected shape, and the sender's sign-off
// under an e-mail. Pure; the patterns run on the ICU engine with its time limit.

#include <QString>

#include <optional>

namespace ploxen {

enum class MessageOutputContext { email, message };

namespace MessageTextChecks {

QString normalizeBodyText(const QString& body, const QString& rawInput, const std::optional<QString>& recipient);
QString stripCommandLeadFromFinalOutput(const QString& text);
// A last line ending mid-sentence, or a long answer whose last line is neither a sentence's end, a
// closing nor a signature.
bool looksTruncatedOutput(const QString& text, MessageOutputContext context);
bool looksLikeMessageOutput(const QString& text, MessageOutputContext context);
QString appendSenderSignoffIfNeeded(const QString& text, MessageOutputContext context, const std::optional<QString>& senderDisplayName);

}  // namespace MessageTextChecks
}  // namespace ploxen
