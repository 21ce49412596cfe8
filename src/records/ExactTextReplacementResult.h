#pragma once

// How far an in-place replacement of just-delivered text got. Text delivery owns the cases
// before the replacement; the replacement itself produces success, appliedUnverified,
// contextMismatch, inputEventFailed and selectionStateUnverified.

#include <QString>

#include <optional>

namespace ploxen {

enum class ExactTextReplacementResult {
    success,
    appliedUnverified,
    invalidRequest,
    accessibilityUnavailable,
    targetUnavailable,
    activationFailed,
    contextMismatch,
    inputEventFailed,
    selectionStateUnverified
};

QString toString(ExactTextReplacementResult value);
std::optional<ExactTextReplacementResult> exactTextReplacementResultFromString(const QString& raw);

namespace ExactTextReplacementResults {
// The text was changed: success, or appliedUnverified.
bool succeeded(ExactTextReplacementResult result);
bool isVerifiedSuccess(ExactTextReplacementResult result);
ExactTextReplacementResult afterAppliedMutation(bool contentVerified, bool cursorRestored);
}  // namespace ExactTextReplacementResults

}  // namespace ploxen
