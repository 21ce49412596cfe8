#pragma once

// The application delegate's vocabulary: the states of its AI command, research and overlay
// presentation (the mode and trigger of a recording are the dictation cycle's).

#include "dictation/InputMode.h"
#include "ui/notch/AIUIOwner.h"
#include "ui/overlay/LoadingPillContext.h"

#include <QString>

#include <optional>

namespace ploxen {

enum class ResearchUIState { idle, clarifying, searching, synthesizing, presenting, failed };
enum class AICommandPresentationState { idle, running, presenting, completed, failed };
enum class PloxenTextInputTarget { assistantComposer, noteEditor };
enum class OverlayCompletionState { pending, injectedCollapsed, finished };

// Raw values, equal to the case names; parsing accepts exactly those.
QString toString(ResearchUIState value);
std::optional<ResearchUIState> researchUIStateFromString(const QString& raw);
QString toString(AICommandPresentationState value);
std::optional<AICommandPresentationState> aiCommandPresentationStateFromString(const QString& raw);
QString toString(PloxenTextInputTarget value);
std::optional<PloxenTextInputTarget> ploxenTextInputTargetFromString(const QString& raw);

}  // namespace ploxen
