/*
 * Converts delivery outcomes to and from their fixed strings and answers the questions that follow
 * from an outcome, such as whether text arrived and who finishes the dictation. The string
 * conversions look a value up in the table of its enum, in one direction or the other. Two tables
 * leave out a case, and the function that reads them for output deals with that case before the
 * lookup. The latency codes of plain delivery and of exact replacement borrow a disposition's
 * string for success, so both report the same code for text confirmed in an external application.
 * No function keeps state, so calls can come in any order.
 */
#include "records/DeliveryResults.h"

#include "platform/RawValues.h"

#include <array>

namespace ploxen {

namespace {

// The length is written by hand and has to match the rows: an extra row fails to compile, but a
// forgotten one leaves a zeroed pair with a null string at the end. These strings are also the
// stored form, so a renamed one no longer matches values saved earlier.
constexpr std::array<std::pair<TextDeliveryResult, const char*>, 6> kDeliveryResults{{
    {TextDeliveryResult::insertedIntoPloxen, "insertedIntoPloxen"},
    {TextDeliveryResult::pastedVerified, "pastedVerified"},
    {TextDeliveryResult::pastedUnverified, "pastedUnverified"},
    {TextDeliveryResult::copiedForManualPaste, "copiedForManualPaste"},
    {TextDeliveryResult::blocked, "blocked"},
    {TextDeliveryResult::failedRecoverably, "failedRecoverably"},
}};

constexpr std::array<std::pair<TextInputCommandResult, const char*>, 3> kCommandResults{{
    {TextInputCommandResult::sent, "sent"},
    {TextInputCommandResult::blocked, "blocked"},
    {TextInputCommandResult::failed, "failed"},
}};

// "failed" is a command result as well, so the bare string does not tell which enum it belongs to;
// parse it with the function of the right enum.
constexpr std::array<std::pair<TextDeliveryDisposition, const char*>, 6> kDispositions{{
    {TextDeliveryDisposition::injectedIntoPloxenInput, "injected_ploxen_input"},
    {TextDeliveryDisposition::injectedIntoExternalApp, "injected_external_app"},
    {TextDeliveryDisposition::externalDeliveryPending, "external_delivery_pending"},
    {TextDeliveryDisposition::panelPresented, "panel_presented"},
    {TextDeliveryDisposition::fallbackToPanel, "fallback_to_panel"},
    {TextDeliveryDisposition::failed, "failed"},
}};

// appliedUnverified is listed with the failures and so keeps a code of its own, apart from
// success.
constexpr std::array<std::pair<ExactTextReplacementResult, const char*>, 8> kReplacementFailureOutcomes{{
    {ExactTextReplacementResult::appliedUnverified, "exact_replacement_applied_unverified"},
    {ExactTextReplacementResult::invalidRequest, "exact_replacement_invalid_request"},
    {ExactTextReplacementResult::accessibilityUnavailable, "exact_replacement_accessibility_unavailable"},
    {ExactTextReplacementResult::targetUnavailable, "exact_replacement_target_unavailable"},
    {ExactTextReplacementResult::activationFailed, "exact_replacement_activation_failed"},
    {ExactTextReplacementResult::contextMismatch, "exact_replacement_context_mismatch"},
    {ExactTextReplacementResult::inputEventFailed, "exact_replacement_input_event_failed"},
    {ExactTextReplacementResult::selectionStateUnverified, "exact_replacement_selection_state_unverified"},
}};

constexpr std::array<std::pair<ExternalDeliveryPolicy, const char*>, 2> kPolicyLogNames{{
    {ExternalDeliveryPolicy::bestEffortTracked, "best_effort_tracked"},
    {ExternalDeliveryPolicy::terminalResultRequired, "terminal_result_required"},
}};

}  // namespace

QString toString(TextDeliveryResult result) { return rawValue(kDeliveryResults, result); }
std::optional<TextDeliveryResult> textDeliveryResultFromString(const QString& raw)
{
    return caseForRawValue(kDeliveryResults, raw);
}

namespace TextDeliveryResults {

// False does not prove that the text is missing: pastedUnverified also gives false, because nobody
// read the text back.
bool isConfirmedSuccess(TextDeliveryResult result)
{
    return result == TextDeliveryResult::insertedIntoPloxen || result == TextDeliveryResult::pastedVerified;
}

// The codes mix two spellings: pastedVerified gives "injected_external_app" from the dispositions,
// while pastedUnverified gives its own "pastedUnverified".
QString dictationLatencyOutcomeValue(TextDeliveryResult result)
{
    switch (result) {
    case TextDeliveryResult::insertedIntoPloxen:
        return toString(TextDeliveryDisposition::injectedIntoPloxenInput);
    case TextDeliveryResult::pastedVerified:
        return toString(TextDeliveryDisposition::injectedIntoExternalApp);
    // A case added to the enum lands here without a compiler warning and reports its raw value.
    default:
        return toString(result);
    }
}

QJsonValue toJson(TextDeliveryResult result) { return toString(result); }

std::optional<TextDeliveryResult> fromJson(const QJsonValue& value)
{
    // toString() on a JSON number or null gives an empty string, so without this check a wrong
    // type would be looked up as if it were text.
    if (!value.isString())
        return std::nullopt;
    return textDeliveryResultFromString(value.toString());
}

}  // namespace TextDeliveryResults

QString toString(TextInputCommandResult result) { return rawValue(kCommandResults, result); }
std::optional<TextInputCommandResult> textInputCommandResultFromString(const QString& raw)
{
    return caseForRawValue(kCommandResults, raw);
}

namespace ExactTextReplacementResults {

QString dictationLatencyOutcomeValue(ExactTextReplacementResult result)
{
    // success has no row in the table, so it has to be answered before the lookup.
    if (result == ExactTextReplacementResult::success)
        return toString(TextDeliveryDisposition::injectedIntoExternalApp);
    return rawValue(kReplacementFailureOutcomes, result);
}

}  // namespace ExactTextReplacementResults

namespace PloxenTextInjectionModes {

bool shouldTrackDictionaryLearningAfterInjection(PloxenTextInjectionMode mode)
{
    switch (mode) {
    case PloxenTextInjectionMode::append:
    case PloxenTextInjectionMode::replaceSelection:
    case PloxenTextInjectionMode::previewCommit:
        return true;
    case PloxenTextInjectionMode::previewUpdate:
    case PloxenTextInjectionMode::previewClear:
        return false;
    }
    // Reached only by a value outside the enum. With no default label above, compilers that check
    // switches can point out a newly added case.
    return false;
}

PloxenTextInjectionMode from(const std::optional<QString>& raw)
{
    if (!raw)
        return PloxenTextInjectionMode::append;
    // An unknown string is not reported to the caller; it becomes append just as an absent one
    // does.
    return ploxenTextInjectionModeFromString(*raw).value_or(PloxenTextInjectionMode::append);
}

}  // namespace PloxenTextInjectionModes

QString toString(TextDeliveryDisposition disposition) { return rawValue(kDispositions, disposition); }
std::optional<TextDeliveryDisposition> textDeliveryDispositionFromString(const QString& raw)
{
    return caseForRawValue(kDispositions, raw);
}

namespace TextDeliveryDispositions {

// A pending delivery counts as reached although its outcome is still open, so true is weaker than
// isConfirmedSuccess, which needs a finished and verified result.
bool reachedTarget(TextDeliveryDisposition disposition)
{
    switch (disposition) {
    case TextDeliveryDisposition::injectedIntoPloxenInput:
    case TextDeliveryDisposition::injectedIntoExternalApp:
    case TextDeliveryDisposition::externalDeliveryPending:
        return true;
    case TextDeliveryDisposition::panelPresented:
    case TextDeliveryDisposition::fallbackToPanel:
    case TextDeliveryDisposition::failed:
        return false;
    }
    return false;
}

}  // namespace TextDeliveryDispositions

namespace TextDeliveryCompletionPolicy {

// The other five dispositions, failed and the two panel cases included, leave the finishing to the
// caller. Finishing in the caller after a pending delivery as well would end the same dictation
// twice.
TextDeliveryCompletionOwner owner(TextDeliveryDisposition after)
{
    return after == TextDeliveryDisposition::externalDeliveryPending ? TextDeliveryCompletionOwner::externalDeliveryCallback
                                                                     : TextDeliveryCompletionOwner::sharedTail;
}

}  // namespace TextDeliveryCompletionPolicy

namespace ExternalDeliveryPolicies {

std::optional<QString> logName(ExternalDeliveryPolicy policy)
{
    // The preview policy has no row in the table, so it must leave before the lookup.
    if (policy == ExternalDeliveryPolicy::provisionalPreview)
        return std::nullopt;
    return rawValue(kPolicyLogNames, policy);
}

// Can never give provisionalPreview, since no log name stands for it.
std::optional<ExternalDeliveryPolicy> fromLogName(const QString& name) { return caseForRawValue(kPolicyLogNames, name); }

}  // namespace ExternalDeliveryPolicies

}  // namespace ploxen
