#pragma once

// Hands the clipboard this process holds to the desktop's clipboard manager before the process
// ends (the SAVE_TARGETS request of the freedesktop clipboard-manager convention), so what it
// holds outlives it. The manager fetches the contents from this process, so this process's own
// clipboard requests must be served meanwhile: `serve` runs between checks for the answer.
// Qt's own hand-over at exit serves one request per wake-up, and misses a manager's request that
// arrives together with an application's late paste. Main thread only.

#include "platform/Clock.h"

#include <QString>

#include <functional>

namespace ploxen::X11ClipboardHandOver {

enum class Outcome {
    kept,         // the manager took the contents over
    refused,      // the manager answered without taking them
    noManager,    // no clipboard manager runs
    timedOut,     // no answer within the limit
    unavailable,  // no X server answered our connection
};

// Over `displayName` (empty: DISPLAY).
Outcome handOver(const QString& displayName, Duration limit, const std::function<void()>& serve);

}  // namespace ploxen::X11ClipboardHandOver
