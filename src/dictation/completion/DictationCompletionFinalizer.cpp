/*
 * Runs the bookkeeping that follows a settled dictation text as one coroutine over a set of
 * replaceable closures. finalize() hands copies of the closures and the clock to runFinalization,
 * which extracts actions, applies the updates that need persistence, notes the end of
 * post-processing and then measures the total. The closures built here reach the settings store
 * through an accessor called at each use. The order of steps matters, because the measured time
 * covers those before the clock reading.
 */
#include "dictation/completion/DictationCompletionFinalizer.h"

#include "notes/actions/ActionExtractor.h"
#include "records/DictationProcessingRecord.h"
#include "records/DictionarySuggestion.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <QMap>
#include <QPointer>

#include <cmath>
#include <exception>
#include <limits>

namespace ploxen {

namespace {

using Operations = DictationCompletionFinalizer::Operations;
using StoreAccess = std::function<SettingsStore*()>;

Date systemNow() { return Date::fromDateTime(Clock::system().wallNow()); }

// The keyword extractor: it runs on the main thread, over a text of dictation length.
QCoro::Task<ExtractedActions> extractByKeywords(QString text)
{
    co_return ActionExtractor::extract(text, systemNow());
}

// Logs the counts before looking for the memory service, so the log line appears even without a
// store. The log carries counts alone; the memory event also receives the text.
void recordActionEvent(const StoreAccess& access, const QString& text, const ExtractedActions& actions)
{
    const QString total = QString::number(actions.totalCount());
    const QString events = QString::number(actions.calendarEvents.size());
    const QString tasks = QString::number(actions.tasks.size());
    const QString reminders = QString::number(actions.reminders.size());
    const QString shopping = QString::number(actions.shoppingItems.size());
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("📋"))
        .text(QStringLiteral("Extracted %1 actions: %2 events, %3 tasks, %4 reminders, %5 shopping items")
                  .arg(total, events, tasks, reminders, shopping));
    SettingsStore* store = access();
    AssistantMemoryEvents* memory = store ? store->services().assistantMemory : nullptr;
    if (!memory)
        return;  // no assistant memory in this process
    const QMap<QString, QString> metadata{{QStringLiteral("total"), total},
                                          {QStringLiteral("events"), events},
                                          {QStringLiteral("tasks"), tasks},
                                          {QStringLiteral("reminders"), reminders},
                                          {QStringLiteral("shopping"), shopping}};
    memory->recordEvent(QStringLiteral("action_extract"), QStringLiteral("Action candidates extracted"), text, metadata);
}

// The closures that need the store look it up at each call and test it for null, so the store may
// vanish between two calls.
Operations storeOperations(StoreAccess access)
{
    Operations ops;
    ops.extractActions = extractByKeywords;
    ops.recordActionEvent = [access](const QString& text, const ExtractedActions& actions) {
        recordActionEvent(access, text, actions);
    };
    ops.updateHistoryText = [access](const QUuid& id, const QString& text) {
        if (SettingsStore* store = access())
            store->updateHistoryEntry(id, text);
    };
    ops.autoLearnDictionaryTerms = [access](const QString& text, FinalizedTextOrigin origin) {
        // Only what the user dictated as text teaches the dictionary, not command or answer text.
        if (origin != FinalizedTextOrigin::dictation)
            return;
        if (SettingsStore* store = access())
            store->autoLearnDictionaryTerms(text, DictionarySuggestionOrigin::finalizedDictation());
    };
    ops.updateLastTranscriptState = [access](const QString& text) {
        SettingsStore* store = access();
        if (!store)
            return;
        // An empty text is stored as nullopt, so readers see no transcript rather than a blank
        // one; the silent flag is cleared in both cases.
        store->lastTranscriptText = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        store->lastRecordingSilent = false;
    };
    // Without a latency recorder no attempt is open: nothing to close.
    ops.notePostProcessingCompleted = [] {};
    ops.recordPostProcessingDuration = [access](const QUuid& id, qint64 milliseconds) {
        if (SettingsStore* store = access()) {
            store->updateHistoryProcessingRecord(id, [milliseconds](const DictationProcessingRecord& record) {
                return record.recordingStageDuration(DictationCompletionFinalizer::kPostProcessingStageName,
                                                     milliseconds);
            });
        }
    };
    return ops;
}

// Calling an empty std::function throws std::bad_function_call; this check turns an unset
// operation into a no-op instead.
template <typename F, typename... Args>
void callIfSet(const F& operation, Args&&... args)
{
    if (operation)
        operation(std::forward<Args>(args)...);
}

// Owns copies of everything it uses, so it outlives the finalizer that started it safely.
QCoro::Task<DictationCompletionFinalizationResult> runFinalization(Operations ops,
                                                                   DictationCompletionFinalizer::Now now,
                                                                   DictationCompletionFinalizationRequest request)
{
    assertMainThread("DictationCompletionFinalizer::finalize");
    const bool persists = request.allowsTranscriptPersistence;
    // Refers into the coroutine's own parameter, which lives in its frame, so the reference stays
    // valid across the co_await below.
    const QString& text = request.finalText;

    DictationCompletionFinalizationResult result;
    // Extraction does not depend on persistence: a request that may not persist still gets its
    // action count in the result.
    if (request.shouldExtractActions && !text.isEmpty() && ops.extractActions) {
        std::optional<ExtractedActions> actions;
        try {
            // Both the call and the await sit inside the try: a plain closure can throw before it
            // returns a task, while a coroutine's exception arrives at the await. Either way the
            // optional stays empty and the count stays 0.
            QCoro::Task<ExtractedActions> extraction = ops.extractActions(text);
            actions = co_await std::move(extraction);
        } catch (const std::exception&) {
            // The message may quote the text; the bookkeeping below must still happen.
            LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Action extraction failed; finalizing without actions"));
        } catch (...) {
            LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Action extraction failed; finalizing without actions"));
        }
        if (actions) {
            result.extractedActionCount = actions->totalCount();
            if (persists && !actions->isEmpty())
                callIfSet(ops.recordActionEvent, text, *actions);
        }
    }

    if (persists) {
        // With equal texts the history entry is left alone; "ok" settled as "OK." updates it. The
        // dictionary and last-transcript steps run in both cases, even for an empty text.
        if (text != request.rawText)
            callIfSet(ops.updateHistoryText, request.historyEntryID, text);
        callIfSet(ops.autoLearnDictionaryTerms, text, request.finalizedTextOrigin);
        callIfSet(ops.updateLastTranscriptState, text);
    }
    // Outside the persistence check, so the latency stage is closed for non-persisting dictations
    // too.
    callIfSet(ops.notePostProcessingCompleted);

    // Read last, so the total includes the bookkeeping above.
    result.totalPostProcessingMilliseconds =
        DictationCompletionFinalizer::elapsedMilliseconds(request.postProcessingStartedAt, now());
    if (persists)
        callIfSet(ops.recordPostProcessingDuration, request.historyEntryID, result.totalPostProcessingMilliseconds);
    co_return result;
}

}  // namespace

Operations DictationCompletionFinalizer::Operations::live()
{
    return storeOperations([] { return &SettingsStore::shared(); });
}

Operations DictationCompletionFinalizer::Operations::boundTo(SettingsStore& store, DictationLatencyTelemetry* telemetry)
{
    // QPointer becomes null when the store is destroyed, and the closures then skip their work.
    // The telemetry pointer below has no such guard, so telemetry must outlive every copy of these
    // operations, including one held by a running finalization.
    Operations ops = storeOperations([guard = QPointer<SettingsStore>(&store)] { return guard.data(); });
    if (telemetry)
        ops.notePostProcessingCompleted = [telemetry] { telemetry->notePostProcessingCompleted(); };
    return ops;
}

// A supplied set of operations is taken as it is: closures left empty in it stay empty and are not
// filled in from live().
DictationCompletionFinalizer::DictationCompletionFinalizer(std::optional<Operations> operations, Now now)
    : operations_(operations ? std::move(*operations) : Operations::live())
    , now_(now ? std::move(now) : Now(systemNow))
{
}

QCoro::Task<DictationCompletionFinalizationResult> DictationCompletionFinalizer::finalize(
    DictationCompletionFinalizationRequest request) const
{
    return runFinalization(operations_, now_, std::move(request));
}

qint64 DictationCompletionFinalizer::elapsedMilliseconds(Date startedAt, Date now)
{
    // A span of 1.2345 s becomes 1234.5 and returns 1234. A wall clock can be set back, which
    // gives a negative span; NaN and infinity must be caught before the cast, whose result would
    // be undefined for them.
    const double milliseconds = now.secondsSince(startedAt) * 1000.0;
    if (!std::isfinite(milliseconds) || milliseconds <= 0)
        return 0;
    // The largest qint64, 2^63 - 1, has no exact double and rounds up to 2^63. Comparing with >=
    // therefore stops the first value that would overflow the cast, and the positive values below
    // it fit.
    constexpr double kLargest = static_cast<double>(std::numeric_limits<qint64>::max());
    if (milliseconds >= kLargest)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(milliseconds);  // truncates toward zero
}

}  // namespace ploxen
