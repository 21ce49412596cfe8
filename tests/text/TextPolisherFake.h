/*
 * Drives a text polisher without a network, a model or a real clock. A call to a model fake is
 * recorded first, then takes the next reply from that fake's script; the local and managed fakes
 * also wait out the reply's delay, so a test has to advance the shared virtual time before a
 * delayed answer arrives. The policy fake answers from plain members that may be changed between
 * calls. The fixture owns the clock, the fakes and the polisher and hands the polisher pointers to
 * them, so it has to stay in place while a call is running.
 */
#pragma once

// Scripted neighbours of the text polisher for its tests: an on-device runtime, a chat-completions
// client and a managed backend whose answers, failures and delays (on virtual time) the test
// scripts and which record every request; policies whose judgement the test sets; and a fixture
// that builds a polisher over them and collects its development steps.

#include "text/PolishChatCompletionClient.h"
#include "text/LocalModelPolishRuntime.h"
#include "text/ManagedChatCompletionService.h"
#include "platform/Async.h"
#include "text/PolishPolicyServices.h"
#include "text/SentenceStreamPolisher.h"
#include "text/TextPolisher.h"

#include "support/EventLoop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace ploxen::test {

// One scripted reply: an answer text, or a failure; after `delay` of virtual time.
template <typename Failure>
struct ScriptedReply {
    // Holds either the answer text or the failure, and the fakes branch on which of the two is
    // present.
    std::variant<QString, Failure> outcome;
    Duration delay{0};
};

// Pops the next scripted reply; the last one repeats.
template <typename Reply>
Reply nextScripted(std::deque<Reply>& script, const Reply& fallback)
{
    // An empty script isn't an error: the fake's stock answer is used, so a test that doesn't care
    // about the wording needs no script.
    if (script.empty())
        return fallback;
    // Copied before the pop, which destroys the front element.
    Reply reply = script.front();
    // The last reply is never removed. A script of A, B answers A, B, B and so on.
    if (script.size() > 1)
        script.pop_front();
    return reply;
}

// Stands in for the on-device model. The clock is held by reference and must outlive it.
class FakeLocalRuntime final : public LocalModelPolishRuntime {
public:
    using Reply = ScriptedReply<LocalModelPolishFailure>;

    explicit FakeLocalRuntime(VirtualTime& time) : time_(time) {}

    // The asked model is ignored, so one flag speaks for whichever model the request selects.
    bool isModelReady(LocalLLMModel) const override { return ready; }
    LocalModelReasoningMode detectReasoningMode(const QString&, const std::optional<QString>&) const override { return reasoning; }
    // Just counts. It doesn't end a waiting call; that is left to the token passed to polish.
    void cancelActiveInferenceForDeadline() override { ++deadlineCancellations; }

    QCoro::Task<Result<QString, LocalModelPolishFailure>> polish(LocalModelPolishRequest request, CancellationToken token) override
    {
        // Recorded before the wait, so a call that times out still shows up here.
        requests.push_back(request);
        // The reply is copied out of the script, so a test may replace the script while this call
        // is still waiting.
        const Reply reply = nextScripted(script, Reply{QStringLiteral("local answer"), Duration(0)});
        // Without a delay the call doesn't suspend here and finishes without the clock being
        // moved.
        if (reply.delay.count() > 0)
            co_await sleepFor(time_.scheduler(), reply.delay, token);
        // Counts calls that got past the wait, scripted failures included. The difference to the
        // size of requests is the number still waiting.
        ++finished;
        if (const auto* text = std::get_if<QString>(&reply.outcome))
            co_return Result<QString, LocalModelPolishFailure>(*text);
        co_return Result<QString, LocalModelPolishFailure>(failure(std::get<LocalModelPolishFailure>(reply.outcome)));
    }

    bool ready = true;
    LocalModelReasoningMode reasoning = LocalModelReasoningMode::fast;
    std::deque<Reply> script;
    std::vector<LocalModelPolishRequest> requests;
    int deadlineCancellations = 0;
    int finished = 0;

private:
    VirtualTime& time_;
};

// A chat-completions body whose first choice says `text`.
inline QByteArray chatCompletionBody(const QString& text)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), text}};
    const QJsonObject choice{{QStringLiteral("message"), message}};
    // The body carries just the path choices, message, content, plus the role. Metadata such as an
    // id or token usage is absent.
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
}

// Both entry points share one script and one list of completions, so replies are used up in call
// order whichever route is taken. The routes list tells them apart.
class FakeManagedChat final : public ManagedChatCompletionService {
public:
    using Reply = ScriptedReply<CloudCallFailure>;

    explicit FakeManagedChat(VirtualTime& time) : time_(time) {}

    QCoro::Task<Result<QByteArray, CloudCallFailure>> chatCompletion(Completion completion, CancellationToken token) override
    {
        // Noted together with the completion, so with calls made one after another, entry i of
        // routes belongs to entry i of completions.
        routes.push_back(QStringLiteral("chat"));
        return answer(std::move(completion), std::move(token));
    }
    QCoro::Task<Result<QByteArray, CloudCallFailure>> openAIChatCompletion(Completion completion, CancellationToken token) override
    {
        routes.push_back(QStringLiteral("openai"));
        return answer(std::move(completion), std::move(token));
    }

    std::deque<Reply> script;
    std::vector<Completion> completions;
    QStringList routes;

private:
    QCoro::Task<Result<QByteArray, CloudCallFailure>> answer(Completion completion, CancellationToken token)
    {
        completions.push_back(completion);
        const Reply reply = nextScripted(script, Reply{QStringLiteral("cloud answer"), Duration(0)});
        if (reply.delay.count() > 0)
            co_await sleepFor(time_.scheduler(), reply.delay, token);
        // Checked after the wait, so a call cancelled in the meantime reports the cancellation
        // whatever its script says. A token that was already cancelled has the same effect with no
        // delay.
        if (token.isCancelled())
            co_return Result<QByteArray, CloudCallFailure>(failure(CloudCallFailure(CallCancelled{})));
        // This service returns raw response bytes, so the scripted text is wrapped as JSON and the
        // polisher's own parsing runs as well.
        if (const auto* text = std::get_if<QString>(&reply.outcome))
            co_return Result<QByteArray, CloudCallFailure>(chatCompletionBody(*text));
        co_return Result<QByteArray, CloudCallFailure>(failure(std::get<CloudCallFailure>(reply.outcome)));
    }

    VirtualTime& time_;
};

// Has no clock: a scripted delay is ignored and the answer comes at once. The token is ignored
// too.
class FakeGroqClient final : public PolishChatCompletionClient {
public:
    using Reply = ScriptedReply<CloudCallFailure>;

    QCoro::Task<Result<Payload, CloudCallFailure>> completeDetailed(Completion completion, CancellationToken) override
    {
        completions.push_back(completion);
        const Reply reply = nextScripted(script, Reply{QStringLiteral("groq answer"), Duration(0)});
        // Echoes the requested model name, so a test can see which model was asked.
        if (const auto* text = std::get_if<QString>(&reply.outcome))
            co_return Result<Payload, CloudCallFailure>(Payload{*text, QStringLiteral("groq"), completion.modelName, QStringLiteral("direct")});
        co_return Result<Payload, CloudCallFailure>(failure(std::get<CloudCallFailure>(reply.outcome)));
    }

    std::deque<Reply> script;
    std::vector<Completion> completions;
};

// Policies whose judgement each test sets; unset members judge as the real defaults do.
class FakePolicies final : public PolishPolicyServices {
public:
    // The mode is ignored, so exact and near-miss modes behave alike here. A key is replaced
    // wherever it occurs, even inside a longer word.
    QString applyPersonalDictionary(const QString& text, const PersonalVocabulary& dictionary, DictionaryMode,
                                    const TimingCallback& onTiming) const override
    {
        // Reported before the dictionary is examined, so the step is seen even when there is none.
        if (onTiming)
            onTiming(QStringLiteral("dictionary_apply"), QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc());
        QString result = text;
        if (dictionary) {
            // Runs in key order, and later keys see earlier replacements: with a to b and b to c,
            // the text "a" ends as "c".
            for (auto it = dictionary->cbegin(); it != dictionary->cend(); ++it)
                result.replace(it.key(), it.value(), Qt::CaseInsensitive);
        }
        return result;
    }
    ThoughtAwareDictationAnalysis analyzeThoughtAware(const QString& text) const override
    {
        ThoughtAwareDictationAnalysis analysis;
        // A phrase counts wherever it occurs in the text, whatever its case. With no phrases set,
        // this adds no signal.
        for (auto it = signalPhrases.cbegin(); it != signalPhrases.cend(); ++it) {
            if (text.contains(it.key(), Qt::CaseInsensitive))
                analysis.signalSet.insert(it.value());
        }
        return analysis;
    }
    std::optional<QString> projectedDeliverableText(const QString& text, const PersonalVocabulary&, const QStringList&) const override
    {
        if (projection)
            return projection(text);
        // No projection means the deliverable couldn't be worked out, which the smart road may
        // answer with a refusal.
        return std::nullopt;
    }
    bool shouldRejectMeaningLossCleanupCandidate(const QString& original, const QString& candidate) const override
    {
        // Calling an unset std::function throws, so it is tested first. Unset means the candidate
        // is not rejected.
        return meaningLoss ? meaningLoss(original, candidate) : false;
    }
    bool shouldRejectStructuredCleanupCandidate(const QString& original, const QString& candidate) const override
    {
        return structured ? structured(original, candidate) : false;
    }
    bool shouldPreferDeterministicCleanup(const QString& raw, const QString& deterministic, const QString& candidate) const override
    {
        return preferDeterministic ? preferDeterministic(raw, deterministic, candidate) : false;
    }
    QStringList trustedNameCandidates(const PersonalVocabulary&, int) const override { return trustedNames; }
    QStringList resolvedGroundedNameCandidates(const QString&, const PersonalVocabulary&, const QStringList&) const override
    {
        return resolvedNames;
    }

    // A phrase in a text gives its signal.
    QHash<QString, ThoughtAwareDictationSignal> signalPhrases;
    std::function<std::optional<QString>(const QString&)> projection;
    std::function<bool(const QString&, const QString&)> meaningLoss;
    std::function<bool(const QString&, const QString&)> structured;
    std::function<bool(const QString&, const QString&, const QString&)> preferDeterministic;
    QStringList trustedNames;
    QStringList resolvedNames;
};

// A polisher over the fakes on virtual time, with its development steps collected.
struct PolisherFixture {
    // Declared first because the members below take references to it. Members are destroyed in
    // reverse order, so the clock outlives them and the polisher, declared last, goes before the
    // services it points to.
    VirtualTime time;
    FakeLocalRuntime local{time};
    FakeManagedChat managed{time};
    FakeGroqClient groq;
    // Shared with the polisher, so a test can change the judgement after construction and the next
    // call sees it.
    std::shared_ptr<FakePolicies> policies = std::make_shared<FakePolicies>();
    NoLocalFormattingModel formattingModel;
    // The live sentence pipeline on virtual time; no formatting model is ready.
    SentenceStreamPolisher pipeline{SentenceStreamPolisher::Dependencies{
        &time.scheduler(), &formattingModel, [](const QString& sentence, bool) { return sentence; }, {},
        [](const char*) { return QString(); }}};
    // Grows across calls; clear it before checking the steps of a single one.
    std::vector<TextPolisher::DevelopmentStep> steps;
    std::unique_ptr<TextPolisher> polisher;

    PolisherFixture()
    {
        TextPolisher::Services services;
        services.scheduler = &time.scheduler();
        services.policies = policies;
        services.localRuntime = &local;
        services.chatClient = &groq;
        services.managedChat = &managed;
        services.sentencePipeline = &pipeline;
        polisher = std::make_unique<TextPolisher>(services);
        // The sink captures this, so a fixture that was moved would leave it pointing at the old
        // object.
        polisher->setDevelopmentStepSink([this](const std::vector<TextPolisher::DevelopmentStep>& reported) {
            steps.insert(steps.end(), reported.begin(), reported.end());
        });
    }

    QStringList stepNames() const
    {
        QStringList names;
        for (const auto& step : steps)
            names << step.name;
        return names;
    }

    // The provider appears twice, as itself and as a prefix: "openai" gives
    // "openai-managed-proxy". No key or base address is set in this mode.
    static CloudTextChatConfiguration managedConfiguration(const QString& provider = QStringLiteral("openai"))
    {
        return {provider, {}, {}, QStringLiteral("model-m"), provider + QStringLiteral("-managed-proxy"),
                CloudTextCredentialMode::managedProxy};
    }
    // The direct counterpart, which brings its own key and base address.
    static CloudTextChatConfiguration groqConfiguration(const QString& key = QStringLiteral("gsk_test_key_123456"))
    {
        return {QStringLiteral("groq"), key, QStringLiteral("https://api.groq.example/openai/v1"), QStringLiteral("model-g"),
                QStringLiteral("groq-byok-direct"), CloudTextCredentialMode::directBYOK};
    }
};

}  // namespace ploxen::test
