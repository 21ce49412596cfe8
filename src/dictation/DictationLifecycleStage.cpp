/*
 * Converts lifecycle stages to and from their raw text, builds the log and trigger strings from
 * that text, and limits how often a hint appears. Both conversions read one table, so the two
 * directions cannot drift apart. Only the throttle keeps state between calls.
 */
#include "dictation/DictationLifecycleStage.h"

#include "dictation/DictationFailure.h"
#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

// A new stage needs a row here and a larger array size, or neither conversion can find it.
constexpr std::array<std::pair<DictationLifecycleStage, const char*>, 6> kStages{
    {{DictationLifecycleStage::idle, "idle"},
     {DictationLifecycleStage::waitingForProvider, "waitingForProvider"},
     {DictationLifecycleStage::transcribing, "transcribing"},
     {DictationLifecycleStage::postProcessing, "postProcessing"},
     {DictationLifecycleStage::retrying, "retrying"},
     {DictationLifecycleStage::failed, "failed"}}};

}  // namespace

QString toString(DictationLifecycleStage stage) { return rawValue(kStages, stage); }

std::optional<DictationLifecycleStage> dictationLifecycleStageFromString(const QString& raw)
{
    return caseForRawValue(kStages, raw);
}

namespace DictationLifecycleStages {

QString stageChangeLogText(DictationLifecycleStage stage, const std::optional<DictationFailureReason>& reason)
{
    return QStringLiteral("Dictation stage=%1 reason=%2")
        .arg(toString(stage), reason ? toString(*reason) : QStringLiteral("none"));
}

QString healthFileTrigger(DictationLifecycleStage stage) { return QStringLiteral("dictationStage:") + toString(stage); }

}  // namespace DictationLifecycleStages

bool StillProcessingHintThrottle::shouldShow(SteadyTime now)
{
    // A refused call leaves the stored time alone, so repeated attempts do not push the next hint
    // back: after a hint at 10.0 s, 10.5 s gives false and 11.0 s gives true.
    if (lastShownAt_ && now - *lastShownAt_ < secondsToDuration(kThrottleSeconds))
        return false;
    lastShownAt_ = now;
    return true;
}

QString StillProcessingHintThrottle::blockedLogText(const QString& source)
{
    return QStringLiteral("Recording start blocked - transcription pipeline busy (source=") + source + QLatin1Char(')');
}

}  // namespace ploxen
