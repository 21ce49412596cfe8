/*
 * Converts text input targets to and from their names through one table, so both directions agree.
 */
#include "app/AppDelegateTypes.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

// The array size is explicit, so a new case needs its entry and a larger count.
constexpr std::array<std::pair<PloxenTextInputTarget, const char*>, 2> kInputTargets{
    {{PloxenTextInputTarget::assistantComposer, "assistantComposer"}, {PloxenTextInputTarget::noteEditor, "noteEditor"}}};

}  // namespace

QString toString(PloxenTextInputTarget value) { return rawValue(kInputTargets, value); }
std::optional<PloxenTextInputTarget> ploxenTextInputTargetFromString(const QString& raw)
{
    return caseForRawValue(kInputTargets, raw);
}

}  // namespace ploxen
