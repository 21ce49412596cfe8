#include "input/HotkeyEventSource.h"

#include "platform/RawValues.h"

namespace ploxen {
namespace {

constexpr std::array<std::pair<HotkeyEventSource, const char*>, 4> kHotkeyEventSourceRawValues{{
    {HotkeyEventSource::eventTap, "event_tap"},
    {HotkeyEventSource::fallbackMonitor, "fallback_monitor"},
    {HotkeyEventSource::modifierPoll, "modifier_poll"},
    {HotkeyEventSource::hidMonitor, "hid_monitor"},
}};

}  // namespace

QString toString(HotkeyEventSource value) { return rawValue(kHotkeyEventSourceRawValues, value); }

std::optional<HotkeyEventSource> hotkeyEventSourceFromString(const QString& raw) { return caseForRawValue(kHotkeyEventSourceRawValues, raw); }

}  // namespace ploxen
