#pragma once

// Where an own-key chat-completions request may go, and how its answer is read. A configured base
// address must be HTTPS (plain HTTP only to a loopback host, and only when the caller allows it),
// without credentials, query or fragment; the endpoint path is derived from it. The decoder takes
// the first choice's content from a chat-completions body. Pure.

#include "platform/Result.h"
#include "text/TextPolishingBackendError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace ploxen {

namespace TextPolishingEndpointPolicy {

// Fails with `invalidConfiguration`.
Result<QUrl, TextPolishingBackendError> chatCompletionsURL(const QString& base, bool allowInsecureLoopbackHTTP);
Result<QUrl, TextPolishingBackendError> modelsURL(const QString& base, bool allowInsecureLoopbackHTTP);
Result<QUrl, TextPolishingBackendError> endpointURL(const QString& base, const QString& suffix, bool allowInsecureLoopbackHTTP);

}  // namespace TextPolishingEndpointPolicy

namespace TextPolishingChatResponseDecoder {

// The first choice's content, trimmed. Not a chat-completions body, or no choice: malformed;
// nothing left after trimming: empty.
Result<QString, TextPolishingBackendError> text(const QByteArray& body);

}  // namespace TextPolishingChatResponseDecoder

}  // namespace ploxen
