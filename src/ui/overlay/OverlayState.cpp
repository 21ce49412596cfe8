/*
 * Turns the pill's states into text and back, both ways through one shared table, so the two
 * cannot drift apart.
 */
#include "ui/overlay/OverlayState.h"

#include "platform/RawValues.h"

#include <array>

namespace ploxen {

namespace {

// A new state needs its row here and a larger array size, else neither direction knows it.
constexpr std::array<std::pair<OverlayState, const char*>, 9> kOverlayStateRawValues{{
    {OverlayState::mini, "mini"},
    {OverlayState::idle, "idle"},
    {OverlayState::loading, "loading"},
    {OverlayState::listening, "listening"},
    {OverlayState::locked, "locked"},
    {OverlayState::processing, "processing"},
    {OverlayState::success, "success"},
    {OverlayState::recoverable, "recoverable"},
    {OverlayState::error, "error"},
}};

}  // namespace

QString toString(OverlayState state)
{
    return rawValue(kOverlayStateRawValues, state);
}

std::optional<OverlayState> overlayStateFromString(const QString& raw)
{
    return caseForRawValue(kOverlayStateRawValues, raw);
}

}  // namespace ploxen
