#pragma once

// The on-device model's light formatting path as the live sentence pipeline uses it: whether a
// model is loaded, and one short completion. The local model runtime implements it.

#include "platform/CancellationToken.h"
#include "records/LocalLLMModel.h"

#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

#include <optional>

namespace ploxen {

class LocalFormattingModel {
public:
    struct Request {
        QString text;
        LocalLLMModel model = LocalLLMModel::qwen3_5_08b_4bit;
        QString systemPrompt;
        int preferredTokenBudget = 0;
    };

    virtual ~LocalFormattingModel() = default;
    virtual bool isModelReady(LocalLLMModel model) const = 0;
    // The model's answer, or nothing when the request failed. Stops early when the token is
    // cancelled.
    virtual QCoro::Task<std::optional<QString>> complete(Request request, CancellationToken token) = 0;
};

// No on-device runtime is part of this build yet, so no model is ever ready and the pipeline
// keeps to its deterministic paths.
class NoLocalFormattingModel final : public LocalFormattingModel {
public:
    bool isModelReady(LocalLLMModel) const override { return false; }
    QCoro::Task<std::optional<QString>> complete(Request, CancellationToken) override { co_return std::nullopt; }
};

}  // namespace ploxen
