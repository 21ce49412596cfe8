#pragma once

// The application delegate's vocabulary: the mode and trigger of a recording and the states of
// its AI command, research and overlay presentation.

#include "audio/AudioEngine.h"

#include <QString>

#include <optional>

namespace ploxen {

enum class InputMode { dictation, translate, aiCommand, agentCommand, meeting };
enum class RecordingTriggerSource { hotkey, wakeWord, qaAutomation };
enum class ResearchUIState { idle, clarifying, searching, synthesizing, presenting, failed };
enum class AICommandPresentationState { idle, running, presenting, completed, failed };
enum class PloxenTextInputTarget { assistantComposer, noteEditor };
enum class LoadingPillContext { aiResearch, assistant, translation, injection, general };
enum class OverlayCompletionState { pending, injectedCollapsed, finished };
enum class AIUIOwner { overlay, notch };

// Case names, for logs (InputMode and RecordingTriggerSource have no stored raw value).
QString toString(InputMode value);
QString toString(RecordingTriggerSource value);

// Raw values, equal to the case names; parsing accepts exactly those.
QString toString(ResearchUIState value);
std::optional<ResearchUIState> researchUIStateFromString(const QString& raw);
QString toString(AICommandPresentationState value);
std::optional<AICommandPresentationState> aiCommandPresentationStateFromString(const QString& raw);
QString toString(PloxenTextInputTarget value);
std::optional<PloxenTextInputTarget> ploxenTextInputTargetFromString(const QString& raw);
QString toString(AIUIOwner value);
std::optional<AIUIOwner> aiUIOwnerFromString(const QString& raw);

// The capture profile a recording of `mode` starts with: the command profile for AI and agent
// commands, the dictation profile otherwise.
AudioEngine::CaptureProfile captureProfile(InputMode mode);

}  // namespace ploxen
