#include "records/ExactTextReplacementResult.h"

#include "platform/RawValues.h"

#include <array>

namespace ploxen {

namespace {

constexpr std::array<std::pair<ExactTextReplacementResult, const char*>, 9> kResults{{
    {ExactTextReplacementResult::success, "success"},
    {ExactTextReplacementResult::appliedUnverified, "appliedUnverified"},
    {ExactTextReplacementResult::invalidRequest, "invalidRequest"},
    {ExactTextReplacementResult::accessibilityUnavailable, "accessibilityUnavailable"},
    {ExactTextReplacementResult::targetUnavailable, "targetUnavailable"},
    {ExactTextReplacementResult::activationFailed, "activationFailed"},
    {ExactTextReplacementResult::contextMismatch, "contextMismatch"},
    {ExactTextReplacementResult::inputEventFailed, "inputEventFailed"},
    {ExactTextReplacementResult::selectionStateUnverified, "selectionStateUnverified"},
}};

}  // namespace

QString toString(ExactTextReplacementResult value) { return rawValue(kResults, value); }
std::optional<ExactTextReplacementResult> exactTextReplacementResultFromString(const QString& raw)
{
    return caseForRawValue(kResults, raw);
}

namespace ExactTextReplacementResults {

bool succeeded(ExactTextReplacementResult result)
{
    return result == ExactTextReplacementResult::success || result == ExactTextReplacementResult::appliedUnverified;
}

bool isVerifiedSuccess(ExactTextReplacementResult result)
{
    return result == ExactTextReplacementResult::success;
}

ExactTextReplacementResult afterAppliedMutation(bool contentVerified, bool cursorRestored)
{
    return contentVerified && cursorRestored ? ExactTextReplacementResult::success
                                             : ExactTextReplacementResult::appliedUnverified;
}

}  // namespace ExactTextReplacementResults

}  // namespace ploxen
