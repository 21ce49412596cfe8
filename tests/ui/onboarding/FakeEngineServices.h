#pragma once

// The speech and local-model services behind the onboarding's engine steps, answering as each
// test scripts them. A preparation or a load waits until the test completes it.

#include "platform/SharedCompletion.h"
#include "ui/onboarding/setup/EngineSetupServices.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace ploxen {

constexpr LocalLLMModel kEngineKettrin = LocalLLMModel::qwen3_5_08b_4bit;
constexpr LocalLLMModel kEngineObrasel = LocalLLMModel::qwen3_5_2b_4bit;

class FakeEngineServices final : public EngineSetupServices {
public:
    LocalTranscriptionSetupSnapshot snapshot;
    bool initInFlight = false;
    std::map<LocalLLMModel, LocalLLMStatus> statuses{{kEngineKettrin, LocalLLMStatus::notLoaded()}, {kEngineObrasel, LocalLLMStatus::notLoaded()}};
    LocalLLMModel selected = kEngineObrasel;
    std::deque<SharedCompletion<SpeechOutcome>> preparations;
    std::deque<std::pair<LocalLLMModel, SharedCompletion<bool>>> loads;
    QList<LocalLLMModel> selections;

    // What a test leaves waiting ends with these services, as the real ones end theirs when the
    // application quits: every task still awaiting them runs to its end instead of staying
    // suspended for good. Each end can start another wait, which is ended in turn.
    ~FakeEngineServices() override
    {
        while (!preparations.empty() || !loads.empty()) {
            if (!preparations.empty())
                finishPreparation(SpeechOutcome(failure(SpeechError::cancelled())));
            else
                finishLoad(LocalLLMStatus::notLoaded());
        }
    }

    LocalTranscriptionSetupSnapshot transcriptionSnapshot() const override { return snapshot; }
    bool transcriptionInitInFlight() const override { return initInFlight; }
    QCoro::Task<SpeechOutcome> prepareTranscription() override
    {
        preparations.emplace_back();
        const SharedCompletion<SpeechOutcome> done = preparations.back();
        co_return co_await done.wait();
    }
    LocalLLMStatus modelStatus(LocalLLMModel model) const override { return statuses.at(model); }
    bool isModelDownloaded(LocalLLMModel) const override { return false; }
    QCoro::Task<void> loadModel(LocalLLMModel model) override
    {
        loads.emplace_back(model, SharedCompletion<bool>());
        const SharedCompletion<bool> done = loads.back().second;
        co_await done.wait();
    }
    LocalLLMModel selectedModel() const override { return selected; }
    void setSelectedModel(LocalLLMModel model) override
    {
        selected = model;
        selections << model;
        Q_EMIT selectedModelChanged();
    }

    void setTranscription(LocalTranscriptionSetupState state)
    {
        snapshot.state = std::move(state);
        Q_EMIT transcriptionChanged();
    }
    void setStatus(LocalLLMModel model, LocalLLMStatus status)
    {
        statuses[model] = std::move(status);
        Q_EMIT modelStatusChanged();
    }
    // Completes the oldest waiting preparation after setting what the snapshot then says.
    void finishPreparation(SpeechOutcome outcome, std::optional<LocalTranscriptionSetupState> then = std::nullopt)
    {
        ASSERT_FALSE(preparations.empty());
        if (then)
            snapshot.state = *then;
        const auto done = preparations.front();
        preparations.pop_front();
        done.complete(std::move(outcome));
    }
    void finishLoad(LocalLLMStatus status)
    {
        ASSERT_FALSE(loads.empty());
        const auto [model, done] = loads.front();
        loads.pop_front();
        statuses[model] = status;
        done.complete(true);
    }
};

}  // namespace ploxen
