/*
 * Pins the string codes and the decisions attached to the enums that describe how text reached its
 * target. Each enum is checked through a table that pairs its cases with their raw value, latency
 * code or yes/no answer, usually in both directions. Parsing is exact and gives nullopt for
 * unknown text, except for injection modes, which fall back to append. Some of these strings are
 * stored in JSON or sent in notifications, so changing one breaks the reading of existing data.
 */
#include "records/DeliveryResults.h"

#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// One delivery result with its stored text, whether it counts as confirmed, and the code reported
// for dictation latency.
struct DeliveryResultCase {
    TextDeliveryResult result;
    const char* raw;
    bool confirmed;
    const char* latencyOutcome;
};

// Only the two confirmed results have a latency code of their own. The other four reuse their raw
// value, so renaming one of those changes the latency code as well.
constexpr DeliveryResultCase kDeliveryResultCases[] = {
    {TextDeliveryResult::insertedIntoPloxen, "insertedIntoPloxen", true, "injected_ploxen_input"},
    {TextDeliveryResult::pastedVerified, "pastedVerified", true, "injected_external_app"},
    {TextDeliveryResult::pastedUnverified, "pastedUnverified", false, "pastedUnverified"},
    {TextDeliveryResult::copiedForManualPaste, "copiedForManualPaste", false, "copiedForManualPaste"},
    {TextDeliveryResult::blocked, "blocked", false, "blocked"},
    {TextDeliveryResult::failedRecoverably, "failedRecoverably", false, "failedRecoverably"},
};

TEST(DeliveryResultsTest, TextDeliveryResultRawValuesSuccessAndLatencyCodes)
{
    for (const auto& c : kDeliveryResultCases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(toString(c.result), QString::fromUtf8(c.raw));
        EXPECT_EQ(textDeliveryResultFromString(QString::fromUtf8(c.raw)), c.result);
        EXPECT_EQ(TextDeliveryResults::isConfirmedSuccess(c.result), c.confirmed);
        EXPECT_EQ(TextDeliveryResults::dictationLatencyOutcomeValue(c.result), QString::fromUtf8(c.latencyOutcome));
    }
}

TEST(DeliveryResultsTest, TextDeliveryResultAcceptsOnlyExactRawValues)
{
    // Wrong case, a shortened name, empty text and surrounding blanks are all refused. The last
    // entry is the latency code of pastedVerified, which must not be mistaken for a raw value.
    for (const char* raw : {"PastedVerified", "pastedverified", "pasted", "", " blocked", "blocked ", "injected_external_app"}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(textDeliveryResultFromString(QString::fromUtf8(raw)), std::nullopt);
    }
}

TEST(DeliveryResultsTest, TextDeliveryResultCodesAsJsonStringInsideARecord)
{
    // Stored inside the processing record of a history entry, so it round-trips through a document.
    QJsonObject record;
    record.insert(QStringLiteral("deliveryResult"), TextDeliveryResults::toJson(TextDeliveryResult::pastedUnverified));
    // The compact form has no line breaks or indentation, which allows the comparison with a fixed
    // byte string.
    const QByteArray bytes = QJsonDocument(record).toJson(QJsonDocument::Compact);
    EXPECT_EQ(bytes, QByteArray(R"({"deliveryResult":"pastedUnverified"})"));

    const QJsonObject read = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(TextDeliveryResults::fromJson(read.value(QStringLiteral("deliveryResult"))),
              TextDeliveryResult::pastedUnverified);

    // Unknown text, a number, null and an array all give nullopt. An array is refused even when
    // its single element is a valid raw value.
    for (const QJsonValue& bad : {QJsonValue(QStringLiteral("pasted")), QJsonValue(3), QJsonValue(QJsonValue::Null),
                                  QJsonValue(QJsonArray{QStringLiteral("blocked")}), QJsonValue()}) {
        // QJsonDocument needs an array or object at the top, so the bad value is wrapped in an
        // array to print it.
        EXPECT_EQ(TextDeliveryResults::fromJson(bad), std::nullopt) << QJsonDocument(QJsonArray{bad}).toJson().toStdString();
    }
}

TEST(DeliveryResultsTest, TextInputCommandResultRawValues)
{
    const std::pair<TextInputCommandResult, const char*> cases[] = {
        {TextInputCommandResult::sent, "sent"},
        {TextInputCommandResult::blocked, "blocked"},
        {TextInputCommandResult::failed, "failed"},
    };
    for (const auto& [result, raw] : cases) {
        EXPECT_EQ(toString(result), QString::fromUtf8(raw));
        EXPECT_EQ(textInputCommandResultFromString(QString::fromUtf8(raw)), result);
    }
    EXPECT_EQ(textInputCommandResultFromString(QStringLiteral("Sent")), std::nullopt);
    // This is a raw value of TextDeliveryResult. The two enums share "blocked", but a name known
    // only to the other one is refused.
    EXPECT_EQ(textInputCommandResultFromString(QStringLiteral("failedRecoverably")), std::nullopt);
}

TEST(DeliveryResultsTest, ExactReplacementLatencyCodesAndSuccessLevels)
{
    // Success has two levels: succeeded means the replacement was applied, verified means it was
    // also confirmed.
    struct Case {
        ExactTextReplacementResult result;
        const char* latencyOutcome;
        bool succeeded;
        bool verified;
    };
    // appliedUnverified is the one row where the two levels differ. The full success reports
    // "injected_external_app", the same code as pastedVerified, so the latency code alone does not
    // tell these two apart.
    const Case cases[] = {
        {ExactTextReplacementResult::success, "injected_external_app", true, true},
        {ExactTextReplacementResult::appliedUnverified, "exact_replacement_applied_unverified", true, false},
        {ExactTextReplacementResult::invalidRequest, "exact_replacement_invalid_request", false, false},
        {ExactTextReplacementResult::accessibilityUnavailable, "exact_replacement_accessibility_unavailable", false, false},
        {ExactTextReplacementResult::targetUnavailable, "exact_replacement_target_unavailable", false, false},
        {ExactTextReplacementResult::activationFailed, "exact_replacement_activation_failed", false, false},
        {ExactTextReplacementResult::contextMismatch, "exact_replacement_context_mismatch", false, false},
        {ExactTextReplacementResult::inputEventFailed, "exact_replacement_input_event_failed", false, false},
        {ExactTextReplacementResult::selectionStateUnverified, "exact_replacement_selection_state_unverified", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latencyOutcome);
        EXPECT_EQ(ExactTextReplacementResults::dictationLatencyOutcomeValue(c.result), QString::fromUtf8(c.latencyOutcome));
        EXPECT_EQ(ExactTextReplacementResults::succeeded(c.result), c.succeeded);
        EXPECT_EQ(ExactTextReplacementResults::isVerifiedSuccess(c.result), c.verified);
    }
    // These flags give the unverified success and not a failure, so succeeded() holds for the
    // outcome while isVerifiedSuccess() does not.
    EXPECT_EQ(ExactTextReplacementResults::afterAppliedMutation(true, false), ExactTextReplacementResult::appliedUnverified);
}

TEST(DeliveryResultsTest, InjectionModesFeedLearningAndDecodeLeniently)
{
    // Text that stays in the field feeds dictionary learning: append, replaceSelection and
    // previewCommit. Updating or clearing a preview does not, since that text is still provisional
    // or is being removed.
    const std::pair<PloxenTextInjectionMode, bool> learning[] = {
        {PloxenTextInjectionMode::append, true},
        {PloxenTextInjectionMode::replaceSelection, true},
        {PloxenTextInjectionMode::previewUpdate, false},
        {PloxenTextInjectionMode::previewCommit, true},
        {PloxenTextInjectionMode::previewClear, false},
    };
    for (const auto& [mode, feeds] : learning) {
        SCOPED_TRACE(toString(mode).toStdString());
        EXPECT_EQ(PloxenTextInjectionModes::shouldTrackDictionaryLearningAfterInjection(mode), feeds);
        // Every mode survives the notification's string form.
        EXPECT_EQ(PloxenTextInjectionModes::from(toString(mode)), mode);
    }

    // An absent value, a null string, wrong case and a trailing blank all become append instead of
    // an error. Only the exact spelling in the last row selects another mode, so a misspelt mode
    // goes unnoticed here.
    const std::pair<std::optional<QString>, PloxenTextInjectionMode> decoding[] = {
        {std::nullopt, PloxenTextInjectionMode::append},
        {QString(), PloxenTextInjectionMode::append},
        {QStringLiteral("PreviewClear"), PloxenTextInjectionMode::append},
        {QStringLiteral("previewClear "), PloxenTextInjectionMode::append},
        {QStringLiteral("previewClear"), PloxenTextInjectionMode::previewClear},
    };
    for (const auto& [raw, mode] : decoding) {
        // The absent case has no text to show, so a placeholder labels it in the failure trace.
        SCOPED_TRACE(raw.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(PloxenTextInjectionModes::from(raw), mode);
    }
}

TEST(DeliveryResultsTest, DispositionReachedItsTargetOnlyWhenWrittenOrUnderWay)
{
    // A pending external delivery already counts as having reached its target, although its
    // outcome is not known yet. Text shown in the panel does not count, whether the panel was
    // presented directly or used as a fallback.
    const std::pair<TextDeliveryDisposition, bool> cases[] = {
        {TextDeliveryDisposition::injectedIntoPloxenInput, true}, {TextDeliveryDisposition::injectedIntoExternalApp, true},
        {TextDeliveryDisposition::externalDeliveryPending, true}, {TextDeliveryDisposition::panelPresented, false},
        {TextDeliveryDisposition::fallbackToPanel, false},        {TextDeliveryDisposition::failed, false},
    };
    for (const auto& [disposition, reached] : cases)
        EXPECT_EQ(TextDeliveryDispositions::reachedTarget(disposition), reached) << toString(disposition).toStdString();
}

TEST(DeliveryResultsTest, DispositionRawValuesAndCompletionOwner)
{
    struct Case {
        TextDeliveryDisposition disposition;
        const char* raw;
        TextDeliveryCompletionOwner owner;
    };
    // Only a pending external delivery is completed by its callback; the other five finish in the
    // shared tail. A new disposition needs a row here to pin its owner.
    const Case cases[] = {
        {TextDeliveryDisposition::injectedIntoPloxenInput, "injected_ploxen_input", TextDeliveryCompletionOwner::sharedTail},
        {TextDeliveryDisposition::injectedIntoExternalApp, "injected_external_app", TextDeliveryCompletionOwner::sharedTail},
        {TextDeliveryDisposition::externalDeliveryPending, "external_delivery_pending",
         TextDeliveryCompletionOwner::externalDeliveryCallback},
        {TextDeliveryDisposition::panelPresented, "panel_presented", TextDeliveryCompletionOwner::sharedTail},
        {TextDeliveryDisposition::fallbackToPanel, "fallback_to_panel", TextDeliveryCompletionOwner::sharedTail},
        {TextDeliveryDisposition::failed, "failed", TextDeliveryCompletionOwner::sharedTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(toString(c.disposition), QString::fromUtf8(c.raw));
        EXPECT_EQ(textDeliveryDispositionFromString(QString::fromUtf8(c.raw)), c.disposition);
        EXPECT_EQ(TextDeliveryCompletionPolicy::owner(c.disposition), c.owner);
    }
    // The case names are not the raw values.
    EXPECT_EQ(textDeliveryDispositionFromString(QStringLiteral("injectedIntoPloxenInput")), std::nullopt);
    // Raw values are case-sensitive, so "Failed" does not match "failed".
    EXPECT_EQ(textDeliveryDispositionFromString(QStringLiteral("Failed")), std::nullopt);
}

TEST(DeliveryResultsTest, ExternalDeliveryPolicyLogNames)
{
    // A provisional preview has no log name, so callers must handle the empty result.
    EXPECT_EQ(ExternalDeliveryPolicies::logName(ExternalDeliveryPolicy::provisionalPreview), std::nullopt);
    EXPECT_EQ(ExternalDeliveryPolicies::logName(ExternalDeliveryPolicy::bestEffortTracked), QStringLiteral("best_effort_tracked"));
    EXPECT_EQ(ExternalDeliveryPolicies::logName(ExternalDeliveryPolicy::terminalResultRequired),
              QStringLiteral("terminal_result_required"));
    EXPECT_EQ(ExternalDeliveryPolicies::fromLogName(QStringLiteral("terminal_result_required")),
              ExternalDeliveryPolicy::terminalResultRequired);
    EXPECT_EQ(ExternalDeliveryPolicies::fromLogName(QStringLiteral("best_effort_tracked")), ExternalDeliveryPolicy::bestEffortTracked);
    // The case name is not accepted in place of a log name. As provisionalPreview has no log name
    // either, the round trip works for the other two policies only.
    EXPECT_EQ(ExternalDeliveryPolicies::fromLogName(QStringLiteral("provisionalPreview")), std::nullopt);
    EXPECT_EQ(ExternalDeliveryPolicies::fromLogName(QString()), std::nullopt);
}

}  // namespace
}  // namespace ploxen
