#include "input/HotkeyCaptureMode.h"

#include "platform/RawValues.h"

namespace ploxen {
namespace {

constexpr std::array<std::pair<HotkeyCaptureMode, const char*>, 2> kHotkeyCaptureModeRawValues{{
    {HotkeyCaptureMode::passiveObserve, "passive_observe"},
    {HotkeyCaptureMode::activeConsumeExperimental, "active_consume_experimental"},
}};

}  // namespace

QString toString(HotkeyCaptureMode value) { return rawValue(kHotkeyCaptureModeRawValues, value); }

std::optional<HotkeyCaptureMode> hotkeyCaptureModeFromString(const QString& raw) { return caseForRawValue(kHotkeyCaptureModeRawValues, raw); }

}  // namespace ploxen
