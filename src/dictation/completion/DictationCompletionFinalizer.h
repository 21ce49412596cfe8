#pragma once

// The bookkeeping after a dictation's final text is settled: actions extracted from it (and an
// assistant memory event for them), the history entry's visible text, dictionary suggestions, the
// last transcript, the end of the post-processing stage in the latency telemetry, and the total
// post-processing time in the history entry's processing record.
//
// A value type: it holds its operations and its clock and nothing else, so its ordering and
// persistence rules run against recording operations in tests. Main thread only.

#include "notes/actions/ExtractedActions.h"
#include "records/DictationProcessingRoute.h"
#include "platform/Date.h"

#include <QString>
#include <QUuid>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class DictationLatencyTelemetry;
class SettingsStore;

struct DictationCompletionFinalizationRequest {
    QString rawText {};    // the recognised transcript
    QString finalText {};  // the text settled for delivery
    QUuid historyEntryID {};
    FinalizedTextOrigin finalizedTextOrigin = FinalizedTextOrigin::dictation;
    bool shouldExtractActions = false;  // the user's "extract actions" setting
    Date postProcessingStartedAt {};
    // False for a dictation the automation trigger started: it then changes neither history, nor
    // the dictionary suggestions, nor the last transcript, nor the assistant memory.
    bool allowsTranscriptPersistence = false;
};

struct DictationCompletionFinalizationResult {
    qint64 extractedActionCount = 0;  // 0 when extraction did not run
    qint64 totalPostProcessingMilliseconds = 0;

    friend bool operator==(const DictationCompletionFinalizationResult&,
                           const DictationCompletionFinalizationResult&) = default;
};

class DictationCompletionFinalizer {
public:
    // Every closure runs on the main thread. An empty closure counts as its operation finding
    // nothing (extraction) or doing nothing (the others).
    struct Operations {
        std::function<QCoro::Task<ExtractedActions>(QString text)> extractActions;
        std::function<void(const QString& text, const ExtractedActions& actions)> recordActionEvent;
        std::function<void(const QUuid& historyEntryID, const QString& text)> updateHistoryText;
        std::function<void(const QString& text, FinalizedTextOrigin origin)> autoLearnDictionaryTerms;
        std::function<void(const QString& text)> updateLastTranscriptState;
        std::function<void()> notePostProcessingCompleted;
        std::function<void(const QUuid& historyEntryID, qint64 milliseconds)> recordPostProcessingDuration;

        // Bound to SettingsStore::shared(), looked up at each call.
        static Operations live();
        // Bound to `store` while it exists; calls after it is gone do nothing. Extraction has the
        // same form as in `live()`; the telemetry note goes to `telemetry` (none: nothing noted).
        static Operations boundTo(SettingsStore& store, DictationLatencyTelemetry* telemetry = nullptr);
    };

    using Now = std::function<Date()>;

    // Absent operations mean `Operations::live()`; an empty `now` means the system wall clock.
    explicit DictationCompletionFinalizer(std::optional<Operations> operations = std::nullopt, Now now = {});

    // Never throws: an extraction that fails counts as one that found nothing. The finalizer may
    // be destroyed while this runs: the task keeps its own copy of the operations and clock.
    QCoro::Task<DictationCompletionFinalizationResult> finalize(DictationCompletionFinalizationRequest request) const;

    const Operations& operations() const { return operations_; }

    // The whole milliseconds from `startedAt` to `now`, truncated; a negative or unmeasurable
    // (non-finite) span is 0.
    static qint64 elapsedMilliseconds(Date startedAt, Date now);

    static inline const QString kPostProcessingStageName = QStringLiteral("post_processing_total");

private:
    Operations operations_;
    Now now_;
};

}  // namespace ploxen
