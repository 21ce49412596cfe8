#pragma once

// The seven lanes of the text command runner as attempts: which credentials and models each one
// uses, its time limit, its availability test and its run.
//  - "local" takes the selected on-device model only when it is already warm; "local-fallback"
//    prepares it first. Both run under the runner's time limit, which covers the preparation.
//  - "openai-managed" and "groq-managed" go through the managed backend with the device
//    credentials (refreshed once when the backend rejects them).
//  - "groq-byok" and "openai-byok" post to the configured chat-completions endpoint with the
//    user's own key ("groq-byok" only while the own-key switch is on).
//  - "claude-agent" posts to Anthropic's messages endpoint with the agent's key.
// Keys only go to https addresses (or http on this computer) and never reach a log line.

#include "commands/TextCommandRunner.h"
#include "llm/GroqChatWire.h"
#include "platform/HttpClient.h"

#include <QUrl>

#include <memory>
#include <optional>

namespace ploxen {

struct TextCommandServices;

namespace TextCommandLanes {

using Services = std::shared_ptr<const TextCommandServices>;

TextCommandRunner::AttemptSpec attempt(TextCommandRunner::AttemptLane lane, const Services& services,
                                       const TextCommandRequest& request, const TextCommandRunner::LaneSettings& settings);

// The own-key configuration of `requiredProvider` for `profile`: the stored preset's, when it is
// that provider's and uses an own key (for Groq only while the own-key switch is on).
std::optional<CloudTextChatConfiguration> resolveCloudTextDirectConfiguration(const Services& services,
                                                                              const QString& requiredProvider,
                                                                              CloudTextTaskProfile profile);

// The chat-completions address of an own-key base: trimmed, one trailing "/" removed, and
// "/chat/completions" appended unless it already ends so. None when no valid URL results.
std::optional<QUrl> directGroqChatURL(const QString& baseURL);

// The own-key request of one attempt or continuation, and the Anthropic request.
HttpRequest directChatRequest(const CloudTextChatConfiguration& configuration, const QUrl& url, const QString& model,
                              const QList<GroqChat::Message>& messages, const TextCommandRequest& request, int timeoutMs);
HttpRequest claudeRequest(const QUrl& url, const QString& apiKey, const QString& model, const TextCommandRequest& request,
                          int timeoutMs);
// The text of an Anthropic answer's blocks; none when the body is not an answer.
std::optional<TextCommandRunner::AttemptOutput> claudeOutput(const QByteArray& body, int status);

// The request time limit of a cloud call: max(timeoutMs, 2000) ms.
std::chrono::milliseconds requestTimeLimit(int timeoutMs);

// The instruction a rephrase gives for its tone.
QString tonalityInstruction(RephraseTonality tonality);

}  // namespace TextCommandLanes
}  // namespace ploxen
