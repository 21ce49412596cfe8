#include "dictation/InputMode.h"

#include "dictation/InputModeCaptureProfile.h"
#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

constexpr std::array<std::pair<InputMode, const char*>, 5> kInputModeRawValues{{{InputMode::dictation, "dictation"},
                                                                         {InputMode::translate, "translate"},
                                                                         {InputMode::aiCommand, "aiCommand"},
                                                                         {InputMode::agentCommand, "agentCommand"},
                                                                         {InputMode::meeting, "meeting"}}};
constexpr std::array<std::pair<RecordingTriggerSource, const char*>, 3> kTriggers{
    {{RecordingTriggerSource::hotkey, "hotkey"},
     {RecordingTriggerSource::wakeWord, "wakeWord"},
     {RecordingTriggerSource::qaAutomation, "qaAutomation"}}};

}  // namespace

QString toString(InputMode value) { return rawValue(kInputModeRawValues, value); }
QString toString(RecordingTriggerSource value) { return rawValue(kTriggers, value); }

AudioEngine::CaptureProfile captureProfile(InputMode mode)
{
    switch (mode) {
    case InputMode::aiCommand:
    case InputMode::agentCommand:
        return AudioEngine::CaptureProfile::aiCommand;
    case InputMode::dictation:
    case InputMode::translate:
    case InputMode::meeting:
        break;
    }
    return AudioEngine::CaptureProfile::dictation;
}

}  // namespace ploxen
