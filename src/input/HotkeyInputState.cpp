/*
 * Converts hotkey input states to their raw text and back through one shared table, so both
 * directions stay in step.
 */
#include "input/HotkeyInputState.h"

#include "platform/RawValues.h"

namespace ploxen {
namespace {

// The size is written out, so a fifth row does not compile until the 4 grows too.
constexpr std::array<std::pair<HotkeyInputState, const char*>, 4> kHotkeyInputStateRawValues{{
    {HotkeyInputState::readyEventTap, "readyEventTap"},
    {HotkeyInputState::fallbackLocalOnly, "fallbackLocalOnly"},
    {HotkeyInputState::fnConflictDegraded, "fnConflictDegraded"},
    {HotkeyInputState::missingAccessibility, "missingAccessibility"},
}};

}  // namespace

QString toString(HotkeyInputState value) { return rawValue(kHotkeyInputStateRawValues, value); }

std::optional<HotkeyInputState> hotkeyInputStateFromString(const QString& raw) { return caseForRawValue(kHotkeyInputStateRawValues, raw); }

}  // namespace ploxen
