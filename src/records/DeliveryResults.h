#pragma once

// The outcome vocabulary of text delivery: how one attempt to put text where the user works
// ended, how an undo or delete command ended, where a piece of output ended up, and who finishes
// the dictation after it. Flows, telemetry and the stored processing record all speak these
// values, so their cases, order and raw strings live here once.
//
// ExactTextReplacementResult (capture/) and PloxenTextInjectionMode (app/delivery/) are defined
// beside their producers; this header adds the derived values delivery needs of them.

#include "records/PloxenTextInjectionMode.h"
#include "records/ExactTextReplacementResult.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace ploxen {

// The outcome of one attempt to put text into one of our own inputs or into another application.
// The raw value is the case name; it is also the stored (JSON string) form.
enum class TextDeliveryResult {
    insertedIntoPloxen,    // went into one of the application's own inputs
    pastedVerified,        // pasted into the exact recording-time target and read back there
    pastedUnverified,      // paste keystroke sent, text not read back
    copiedForManualPaste,  // left on the pasteboard for the user to paste
    blocked,               // refused before the target was touched
    failedRecoverably,     // nothing reached the target
};

QString toString(TextDeliveryResult result);
std::optional<TextDeliveryResult> textDeliveryResultFromString(const QString& raw);

namespace TextDeliveryResults {
// Only text that demonstrably arrived counts: insertedIntoPloxen and pastedVerified.
bool isConfirmedSuccess(TextDeliveryResult result);
// The outcome code for the latency telemetry: the two confirmed successes report the raw value of
// the matching TextDeliveryDisposition, the rest their own raw value.
QString dictationLatencyOutcomeValue(TextDeliveryResult result);
QJsonValue toJson(TextDeliveryResult result);
// Only a JSON string holding one of the raw values decodes.
std::optional<TextDeliveryResult> fromJson(const QJsonValue& value);
}  // namespace TextDeliveryResults

// The outcome of an undo or delete command sent to another application as key events.
enum class TextInputCommandResult {
    sent,     // every requested key event was posted
    blocked,  // accessibility permission missing; nothing posted
    failed,   // nothing or not everything posted
};

QString toString(TextInputCommandResult result);
std::optional<TextInputCommandResult> textInputCommandResultFromString(const QString& raw);

namespace ExactTextReplacementResults {
// success reports "injected_external_app"; every other case its own "exact_replacement_..." code.
QString dictationLatencyOutcomeValue(ExactTextReplacementResult result);
}  // namespace ExactTextReplacementResults

namespace PloxenTextInjectionModes {
// Live-preview updates and clears are not the user's final words, so they never feed learning.
bool shouldTrackDictionaryLearningAfterInjection(PloxenTextInjectionMode mode);
// The mode a text-injection notification carries: the exact raw value, and append for an absent
// or unknown string.
PloxenTextInjectionMode from(const std::optional<QString>& raw);
}  // namespace PloxenTextInjectionModes

// Where a piece of output ended up, as the delivery entry reports it at once.
enum class TextDeliveryDisposition {
    injectedIntoPloxenInput,  // "injected_ploxen_input"
    injectedIntoExternalApp,  // "injected_external_app"
    externalDeliveryPending,  // "external_delivery_pending": reports later through its callback
    panelPresented,           // "panel_presented"
    fallbackToPanel,          // "fallback_to_panel"
    failed,                   // "failed"
};

QString toString(TextDeliveryDisposition disposition);
std::optional<TextDeliveryDisposition> textDeliveryDispositionFromString(const QString& raw);

namespace TextDeliveryDispositions {
// Whether the text went where it was sent: into one of the application's inputs, into an external
// application, or on its way there. A panel or a failure is not delivered.
bool reachedTarget(TextDeliveryDisposition disposition);
}  // namespace TextDeliveryDispositions

// Who finishes a dictation after a delivery: the caller right after delivery returns, or the
// pending external delivery's completion callback later.
enum class TextDeliveryCompletionOwner {
    sharedTail,
    externalDeliveryCallback,
};

namespace TextDeliveryCompletionPolicy {
// externalDeliveryCallback exactly for externalDeliveryPending.
TextDeliveryCompletionOwner owner(TextDeliveryDisposition after);
}  // namespace TextDeliveryCompletionPolicy

// How the delivery entry carries out and finishes an external delivery.
enum class ExternalDeliveryPolicy {
    provisionalPreview,      // live preview: paste only, no finishing step, never logged
    bestEffortTracked,       // "best_effort_tracked": transforms, translation, assistant answers
    terminalResultRequired,  // "terminal_result_required": the dictation completion driver
};

namespace ExternalDeliveryPolicies {
// The name the delivery log prints; the preview policy has none.
std::optional<QString> logName(ExternalDeliveryPolicy policy);
// The policy a log name stands for; nothing for any other string.
std::optional<ExternalDeliveryPolicy> fromLogName(const QString& name);
}  // namespace ExternalDeliveryPolicies

}  // namespace ploxen
