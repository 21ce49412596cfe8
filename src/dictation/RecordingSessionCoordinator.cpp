#include "dictation/RecordingSessionCoordinator.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

constexpr std::array<std::pair<RecordingSessionPhase, const char*>, 3> kRecordingSessionPhases{{
    {RecordingSessionPhase::idle, "idle"},
    {RecordingSessionPhase::recording, "recording"},
    {RecordingSessionPhase::processing, "processing"},
}};

}  // namespace

QString toString(RecordingSessionPhase phase)
{
    return rawValue(kRecordingSessionPhases, phase);
}

std::optional<RecordingSessionPhase> recordingSessionPhaseFromString(const QString& raw)
{
    return caseForRawValue(kRecordingSessionPhases, raw);
}

}  // namespace ploxen
