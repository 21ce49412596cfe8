#include "input/FnComboKind.h"

#include "platform/RawValues.h"

namespace ploxen {
namespace {

constexpr std::array<std::pair<FnComboKind, const char*>, 4> kRawValues{{
    {FnComboKind::control, "control"},
    {FnComboKind::command, "command"},
    {FnComboKind::option, "option"},
    {FnComboKind::shift, "shift"},
}};

}  // namespace

QString toString(FnComboKind value) { return rawValue(kRawValues, value); }

std::optional<FnComboKind> fnComboKindFromString(const QString& raw) { return caseForRawValue(kRawValues, raw); }

}  // namespace ploxen
