#pragma once

// What the text polisher's model roads give back: the failure of a model pass (a backend error,
// the polisher's own error, or a missed clean-up time limit), the outcome of the long and short
// clean-ups with their mode and fallback reason, and the verdict of the plain-dictation output
// guard.

#include "platform/Result.h"
#include "records/TextModelRun.h"
#include "records/TranscriptDraft.h"
#include "text/TextPolishingBackendError.h"

#include <QString>

#include <optional>
#include <variant>

namespace ploxen {

// The polisher's own error.
enum class PolishError { apiError, invalidResponse, noApiKey, invalidConfiguration };
QString toString(PolishError error);

// A model pass did not answer within a clean-up's time limit.
struct LongDictationCleanupTimeoutError {
    friend bool operator==(const LongDictationCleanupTimeoutError&, const LongDictationCleanupTimeoutError&) = default;
};

using PolishFailure = std::variant<TextPolishingBackendError, PolishError, LongDictationCleanupTimeoutError>;
using PolishOutcome = Result<QString, PolishFailure>;

// For log lines: what failed, without any of the text.
QString describe(const PolishFailure& failure);

enum class LongDictationCleanupMode {
    shortCleanup,             // "short"
    shortCloudLLM,            // "short_cloud_llm"
    shortCloudTimeout,        // "short_cloud_timeout"
    shortCloudDeterministic,  // "short_cloud_deterministic"
    longLLM,                  // "long_llm"
    longTimeout,              // "long_timeout"
    longDeterministic,        // "long_deterministic"
    repairLLM,                // "repair_llm"
    repairTimeout,            // "repair_timeout"
    repairDeterministic,      // "repair_deterministic"
};
QString toString(LongDictationCleanupMode mode);

struct LongDictationCleanupResult {
    TranscriptDraft draft;
    LongDictationCleanupMode mode = LongDictationCleanupMode::shortCleanup;
    std::optional<QString> fallbackReason;
    // The model whose answer became the final text; none where the deterministic text stands.
    std::optional<TextModelRun> textModel = std::nullopt;

    friend bool operator==(const LongDictationCleanupResult&, const LongDictationCleanupResult&) = default;
};

// The candidate in its final form and no reason when every guard passed; else the deterministic
// text and the code of the guard that refused the candidate.
struct PlainDictationOutputGuardResult {
    QString text;
    std::optional<QString> fallbackReason;

    friend bool operator==(const PlainDictationOutputGuardResult&, const PlainDictationOutputGuardResult&) = default;
};

}  // namespace ploxen
