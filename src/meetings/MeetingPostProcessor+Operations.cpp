// The summary ladder's calls bound to the running services: the settings store's switches, the
// selected on-device model in thinking mode and the chat client's JSON-mode completions.

#include "meetings/MeetingPostProcessor.h"

#include "llm/GroqChatClient.h"
#include "llm/LocalLLMProcessor.h"
#include "settings/SettingsStore.h"

namespace ploxen {

// Binds each operation to the services by reference, so settings, models and chat must outlive the
// returned object. The lambdas that are coroutines reach their captures through the stored closure
// after a suspension, so the Operations object must also stay alive until a running call ends.
MeetingPostProcessor::Operations MeetingPostProcessor::Operations::over(SettingsStore& settings, LocalLLMProcessor& models,
                                                                        GroqChatClient& chat)
{
    Operations operations;
    // Both switches are read at each call, so a change in the settings applies to the next
    // question asked and not only to a new processor.
    operations.useLocalLLM = [&settings] { return settings.useLocalLLM(); };
    operations.useOwnApiKey = [&settings] { return settings.useOwnApiKey(); };
    // The client sends a key of its own only to Groq's endpoint: what counts is the key it would
    // send there, never a key of another provider.
    operations.hasUsableOwnKey = [&chat] { return !chat.resolvedApiKey(std::nullopt).isEmpty(); };
    operations.localModel = [&models](QString text, QString systemPrompt, bool summarizeTask,
                                      CancellationToken token) -> QCoro::Task<Result<QString, QString>> {
        LocalLLMPolishRequest request;
        request.text = text;
        // The flag picks the task type only: the short overview text runs as summarize, the JSON
        // draft and its refinement as complex. Both use thinking mode.
        request.task = summarizeTask ? LLMTaskType::summarize : LLMTaskType::complex;
        request.systemPrompt = systemPrompt;
        request.reasoningMode = LocalLLMReasoningMode::thinking;
        const Result<QString, LocalLLMError> reply = co_await models.polishUsingSelectedModel(request, token);
        if (!reply.ok())
            co_return Result<QString, QString>(failure(reply.error().description()));
        co_return Result<QString, QString>(reply.value());
    };
    operations.cloud = [&chat](QString model, QString systemMessage, QString userMessage,
                               CancellationToken) -> QCoro::Task<Result<QString, QString>> {
        const QList<GroqChatClient::Message> messages{{GroqChatClient::Role::system, systemMessage},
                                                      {GroqChatClient::Role::user, userMessage}};
        const GroqChatClient::ChatResult<QString> reply = co_await chat.completeRawModel(model, messages, 0.18, 2200, true, std::nullopt, 22000);
        // The error is reduced to its text. MeetingPostProcessor::mapMeetingAvailabilityError
        // searches that text for known phrases, so it has to be passed on unaltered.
        if (!reply.ok())
            co_return Result<QString, QString>(failure(reply.error().description));
        co_return Result<QString, QString>(reply.value());
    };
    operations.managedReadiness = [&chat]() -> QCoro::Task<ManagedReadiness> {
        const GroqChatClient::ManagedCloudReadiness readiness = co_await chat.ensureManagedCloudReadyIfNeeded(false);
        // Six client reasons become five: an unavailable and an unconfigured managed cloud lead to
        // the same message, so they share one value.
        switch (readiness.reason) {
        case GroqChatClient::ManagedCloudReadinessReason::ok: co_return ManagedReadiness::ok;
        case GroqChatClient::ManagedCloudReadinessReason::missingByokAndProxy: co_return ManagedReadiness::missingByokAndProxy;
        case GroqChatClient::ManagedCloudReadinessReason::proxyAuthExpired: co_return ManagedReadiness::proxyAuthExpired;
        case GroqChatClient::ManagedCloudReadinessReason::signInRequired: co_return ManagedReadiness::signInRequired;
        case GroqChatClient::ManagedCloudReadinessReason::managedCloudUnavailable:
        case GroqChatClient::ManagedCloudReadinessReason::managedCloudNotConfigured: co_return ManagedReadiness::managedCloudUnavailable;
        }
        // Reached only by a value outside the listed reasons; it counts as unavailable, so an
        // unknown state never passes as ready.
        co_return ManagedReadiness::managedCloudUnavailable;
    };
    return operations;
}

}  // namespace ploxen
