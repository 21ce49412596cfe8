/*
 * Converts the research and AI command presentation states to and from their text names. Each enum
 * has one table that serves both directions, so a name that is written can also be read back.
 */
#include "dictation/DictationCycleState.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

// The size is fixed by hand. A surplus entry fails to compile, but a missing one leaves a
// zero-initialised pair, idle with a null name, so the size and the entries must change together
// with the enum.
constexpr std::array<std::pair<ResearchUIState, const char*>, 6> kDictationCycleResearchStates{
    {{ResearchUIState::idle, "idle"},
     {ResearchUIState::clarifying, "clarifying"},
     {ResearchUIState::searching, "searching"},
     {ResearchUIState::synthesizing, "synthesizing"},
     {ResearchUIState::presenting, "presenting"},
     {ResearchUIState::failed, "failed"}}};
constexpr std::array<std::pair<AICommandPresentationState, const char*>, 5> kDictationCyclePresentationStates{
    {{AICommandPresentationState::idle, "idle"},
     {AICommandPresentationState::running, "running"},
     {AICommandPresentationState::presenting, "presenting"},
     {AICommandPresentationState::completed, "completed"},
     {AICommandPresentationState::failed, "failed"}}};

}  // namespace

QString toString(ResearchUIState value) { return rawValue(kDictationCycleResearchStates, value); }
std::optional<ResearchUIState> researchUIStateFromString(const QString& raw)
{
    return caseForRawValue(kDictationCycleResearchStates, raw);
}

QString toString(AICommandPresentationState value) { return rawValue(kDictationCyclePresentationStates, value); }
std::optional<AICommandPresentationState> aiCommandPresentationStateFromString(const QString& raw)
{
    return caseForRawValue(kDictationCyclePresentationStates, raw);
}

}  // namespace ploxen
