/*
 * Gives each message role the lowercase name OpenAI-compatible chat APIs expect in a message; a
 * value outside the enum gives a null string.
 */
#include "text/PolishChatCompletionClient.h"

namespace ploxen {

QString toString(PolishChatCompletionClient::Message::Role role)
{
    switch (role) {
    case PolishChatCompletionClient::Message::Role::system: return QStringLiteral("system");
    case PolishChatCompletionClient::Message::Role::user: return QStringLiteral("user");
    case PolishChatCompletionClient::Message::Role::assistant: return QStringLiteral("assistant");
    }
    return {};
}

}  // namespace ploxen
