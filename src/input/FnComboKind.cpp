/*
 * Converts chord kinds to text and back through one shared table, so both directions agree.
 */
#include "input/FnComboKind.h"

#include "platform/RawValues.h"

namespace ploxen {
namespace {

// A new kind needs a row here and a larger array size.
constexpr std::array<std::pair<FnComboKind, const char*>, 4> kFnComboKindRawValues{{
    {FnComboKind::control, "control"},
    {FnComboKind::command, "command"},
    {FnComboKind::option, "option"},
    {FnComboKind::shift, "shift"},
}};

}  // namespace

QString toString(FnComboKind value) { return rawValue(kFnComboKindRawValues, value); }

std::optional<FnComboKind> fnComboKindFromString(const QString& raw) { return caseForRawValue(kFnComboKindRawValues, raw); }

}  // namespace ploxen
