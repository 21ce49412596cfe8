#pragma once

// What the application's readers make of one spoken command, as one line ("countdown: 600 s",
// "reminder: call mom at 17:00 (in 32400 s)", "reminder: call mom at 07:00, already passed",
// "voice command: open_app", "nothing"), for the tables of wordings the commands' tests hold.

#include "commands/TranscriptionCommandRouting.h"
#include "dictation/PendingTranscriptionJob.h"
#include "platform/Date.h"

#include <QString>

#include <optional>

namespace ploxen::test {

// The moment reminders are read against: 2025-03-12 08:00, local time.
Date commandReadingNow();

QString commandReading(const QString& spoken, DictationJobInputMode mode, bool overSelection = false);

// How the completion flow routes one spoken command (not said over a selection, command mode kept
// apart from dictation), its reminders read at `now` (`commandReadingNow` unless given).
struct CommandRoute {
    TranscriptionCommandPreflightSnapshot preflight;
    TranscriptionCommandRoutingRequest request;
    TranscriptionCommandRoutingSnapshot snapshot;
    TranscriptionCommandPostRouteDisposition disposition;
};
CommandRoute commandRoute(const QString& spoken, DictationJobInputMode mode, bool overSelection = false,
                          std::optional<Date> now = std::nullopt);

}  // namespace ploxen::test
