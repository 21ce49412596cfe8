#include "app/AppDelegateTypes.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

constexpr std::array<std::pair<ResearchUIState, const char*>, 6> kResearchStates{
    {{ResearchUIState::idle, "idle"},
     {ResearchUIState::clarifying, "clarifying"},
     {ResearchUIState::searching, "searching"},
     {ResearchUIState::synthesizing, "synthesizing"},
     {ResearchUIState::presenting, "presenting"},
     {ResearchUIState::failed, "failed"}}};
constexpr std::array<std::pair<AICommandPresentationState, const char*>, 5> kPresentationStates{
    {{AICommandPresentationState::idle, "idle"},
     {AICommandPresentationState::running, "running"},
     {AICommandPresentationState::presenting, "presenting"},
     {AICommandPresentationState::completed, "completed"},
     {AICommandPresentationState::failed, "failed"}}};
constexpr std::array<std::pair<PloxenTextInputTarget, const char*>, 2> kInputTargets{
    {{PloxenTextInputTarget::assistantComposer, "assistantComposer"}, {PloxenTextInputTarget::noteEditor, "noteEditor"}}};

}  // namespace

QString toString(ResearchUIState value) { return rawValue(kResearchStates, value); }
std::optional<ResearchUIState> researchUIStateFromString(const QString& raw) { return caseForRawValue(kResearchStates, raw); }

QString toString(AICommandPresentationState value) { return rawValue(kPresentationStates, value); }
std::optional<AICommandPresentationState> aiCommandPresentationStateFromString(const QString& raw)
{
    return caseForRawValue(kPresentationStates, raw);
}

QString toString(PloxenTextInputTarget value) { return rawValue(kInputTargets, value); }
std::optional<PloxenTextInputTarget> ploxenTextInputTargetFromString(const QString& raw)
{
    return caseForRawValue(kInputTargets, raw);
}

}  // namespace ploxen
