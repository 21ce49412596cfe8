// The polisher's model roads over the real clients: every failure a client reports reaches the
// polisher as the failure it must act on (a time-out as a time-out, a cancel as a cancel, a
// rejected key as an authentication failure), and a local request keeps its task and reasoning.

#include "llm/GroqPolishChatCompletionClient.h"
#include "llm/LocalLLMProcessorPolishRuntime.h"
#include "llm/ProxyManagedChatCompletionService.h"
#include "text/TextPolishingBackendError.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

QString polishAdapterCode(const CloudCallFailure& failure)
{
    return TextPolishingBackendErrorClassifier::classify(failure).diagnosticCode;
}

TEST(PolishModelAdapters, ChatClientFailuresTable)
{
    using E = GroqChatClient::Error;
    struct Row {
        E error;
        QString code;
    };
    const Row rows[] = {
        {E{E::Kind::client, 401, QStringLiteral("bad key"), {}}, QStringLiteral("http_auth")},
        {E{E::Kind::client, 429, {}, {}}, QStringLiteral("http_rate_limited")},
        {E{E::Kind::client, 503, {}, {}}, QStringLiteral("http_server")},
        {E{E::Kind::transport, -1, {}, HttpError{HttpError::Kind::timedOut, {}}}, QStringLiteral("transport_timeout")},
        {E{E::Kind::transport, -1, {}, HttpError{HttpError::Kind::transport, QStringLiteral("ConnectionRefusedError")}},
         QStringLiteral("transport_failure_1")},
        {E{E::Kind::transport, -1, {}, HttpError{HttpError::Kind::cancelled, {}}}, TextPolishingBackendError::cancelled().diagnosticCode},
        {E{E::Kind::cancelled, -1, {}, {}}, TextPolishingBackendError::cancelled().diagnosticCode},
    };
    for (const Row& row : rows)
        EXPECT_EQ(polishAdapterCode(GroqPolishChatCompletionClient::callFailure(row.error)), row.code) << row.code.toStdString();
    // Refused before sending (an unusable address) is the client's own error, never a retryable one.
    const auto refused = TextPolishingBackendErrorClassifier::classify(GroqPolishChatCompletionClient::callFailure(
        E{E::Kind::transport, -1, {}, HttpError{HttpError::Kind::invalidRequest, QStringLiteral("url")}}));
    EXPECT_FALSE(refused.isRetryable);
}

TEST(PolishModelAdapters, ManagedBackendFailuresTable)
{
    struct Row {
        ManagedCallError error;
        QString code;
    };
    const Row rows[] = {
        {ManagedCallError::fromProxy(ProxyError::notAuthenticated(ProxyAuthCode::deviceTokenExpired, std::nullopt)),
         QStringLiteral("proxy_auth")},
        {ManagedCallError::fromProxy(ProxyError::httpFailure(502)), QStringLiteral("http_server")},
        {ManagedCallError::fromProxy(ProxyError::notConfigured()), TextPolishingBackendError::invalidConfiguration().diagnosticCode},
        {ManagedCallError::fromTransport(HttpError{HttpError::Kind::timedOut, {}}), QStringLiteral("transport_timeout")},
        {ManagedCallError::cancelledError(), TextPolishingBackendError::cancelled().diagnosticCode},
        {ManagedCallError::decodingError(QStringLiteral("no choices")), TextPolishingBackendError::malformedResponse().diagnosticCode},
    };
    for (const Row& row : rows)
        EXPECT_EQ(polishAdapterCode(ProxyManagedChatCompletionService::callFailure(row.error)), row.code) << row.code.toStdString();
}

TEST(PolishModelAdapters, LocalRequestAndFailures)
{
    LocalModelPolishRequest request;
    request.text = QStringLiteral("hello");
    request.task = LocalModelPolishTask::rewrite;
    request.reasoningMode = LocalModelReasoningMode::thinking;
    request.preferredTokenBudget = 96;
    request.customInstructions = QStringLiteral("formal");
    const LocalLLMPolishRequest runtime = LocalLLMProcessorPolishRuntime::runtimeRequest(request);
    EXPECT_EQ(runtime.task, LLMTaskType::rewrite);
    EXPECT_EQ(runtime.reasoningMode, LocalLLMReasoningMode::thinking);
    EXPECT_EQ(runtime.preferredTokenBudget, 96);
    EXPECT_EQ(runtime.customInstructions, QStringLiteral("formal"));
    request.task = std::nullopt;
    EXPECT_FALSE(LocalLLMProcessorPolishRuntime::runtimeRequest(request).task.has_value()) << "the runtime detects it";

    using K = LocalModelPolishFailure::Kind;
    EXPECT_EQ(LocalLLMProcessorPolishRuntime::polishFailure({LocalLLMError::Kind::cancelled, {}}).kind, K::cancelled);
    EXPECT_EQ(LocalLLMProcessorPolishRuntime::polishFailure({LocalLLMError::Kind::modelNotLoaded, {}}).kind, K::modelNotReady);
    EXPECT_EQ(LocalLLMProcessorPolishRuntime::polishFailure({LocalLLMError::Kind::selectionRequiresReselection, {}}).kind,
              K::modelNotReady);
    EXPECT_EQ(LocalLLMProcessorPolishRuntime::polishFailure({LocalLLMError::Kind::inferenceError, QStringLiteral("x")}).kind,
              K::generationFailed);
}

}  // namespace
}  // namespace ploxen
