#pragma once

// The fast path of plain dictation: the polisher's rule-based finalisation builds the draft, its
// egress guard checks the candidate against the raw transcript, and both steps are timed for the
// processing record. No model, nothing asynchronous: both steps run back to back on the caller's
// thread, and the guard reuses the finalised draft instead of computing the deterministic text
// again.

#include "platform/Clock.h"
#include "records/PolishRequest.h"
#include "records/TranscriptDraft.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class TextPolisher;

struct PlainDictationOutputGuardResult;

struct DictationFastPathRequest {
    QString rawText;
    std::optional<QMap<QString, QString>> corrections;  // absent when none apply
    std::optional<QMap<QString, QString>> dictionary;   // absent when none apply
    DictionaryMode dictionaryMode = DictionaryMode::preserveExactOnly;
    bool allowSelfCorrectionCut = false;
    bool developerDictationModeEnabled = false;

    friend bool operator==(const DictationFastPathRequest&, const DictationFastPathRequest&) = default;
};

struct DictationFastPathOutcome {
    TranscriptDraft draft;  // final text = the guarded text
    QString candidateText;  // the finalised text before the guard ran
    int deterministicPreparationMilliseconds = 0;
    int egressGuardMilliseconds = 0;
    int deterministicStageMilliseconds = 0;  // finalisation and guard, truncated on its own
    std::optional<QString> fallbackReason;   // the guard's code when it replaced the candidate

    friend bool operator==(const DictationFastPathOutcome&, const DictationFastPathOutcome&) = default;
};

class DictationFastPathCoordinator {
public:
    struct Operations {
        std::function<TranscriptDraft(const DictationFastPathRequest&)> finalize;
        std::function<PlainDictationOutputGuardResult(const DictationFastPathRequest&, const TranscriptDraft&)> guardOutput;
        std::function<SteadyTime()> now;

        // The process-wide text polisher (with development telemetry on) and the system clock.
        static Operations live();
        // The same steps over a given polisher and clock (both outlive the operations).
        static Operations over(TextPolisher& polisher, const Clock& clock);
    };

    explicit DictationFastPathCoordinator(Operations operations = Operations::live());

    // Never fails; logs one timing line. Main thread in the application, but nothing here needs it.
    DictationFastPathOutcome process(const DictationFastPathRequest& request) const;

private:
    Operations operations_;
};

namespace DictationFastPathHistoryPolicy {

// The guarded text, unchanged, unless it is absent or blank; then the raw transcript.
QString visibleText(const QString& rawText, const std::optional<QString>& guardedFinalText);

}  // namespace DictationFastPathHistoryPolicy

}  // namespace ploxen
