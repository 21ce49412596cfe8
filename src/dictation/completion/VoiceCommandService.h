#pragma once

// The spoken-command grammar and executor as the completion flow uses them. The default bodies
// answer as an absent subsystem: no text is a command, so a transcript goes on as dictation, and a
// command handed over anyway is not run and says so. It lives here rather than with the commands
// because the commands build on dictation's records. Main thread.

#include "dictation/completion/VoiceCommand.h"
#include "platform/Unbound.h"
#include "platform/CancellationToken.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace ploxen {

class VoiceCommandService {
public:
    struct Parsed {
        VoiceCommand command;
        CommandParseMeta meta;
    };

    // What the completion knows of the transcript besides its words.
    struct ParseContext {
        // The routing's normalised command text of the transcript.
        QString normalizedCommandText;
        // Editing commands in everyday words ("scratch that") are read; not on the agent's keys,
        // where "undo that" is the agent's.
        bool readsSpokenEdits = true;
    };

    virtual ~VoiceCommandService() = default;

    virtual std::optional<Parsed> parse(const QString& /*text*/, const ParseContext& /*context*/) { return std::nullopt; }
    // Runs a status-only command at once (all but a note, whose result waits for its write:
    // `VoiceCommand::confirmsOnlyOnceStored`, run through `executeAsync`).
    virtual CommandExecutionResult execute(const VoiceCommand& /*command*/) { return unavailableResult(); }
    // Runs any other command; it may wait for other applications or services. A cancelled token
    // ends the wait early.
    virtual QCoro::Task<CommandExecutionResult> executeAsync(VoiceCommand command, CancellationToken /*token*/)
    {
        co_return execute(command);
    }

    static CommandExecutionResult unavailableResult()
    {
        logUnbound(QStringLiteral("voice command service"));
        return CommandExecutionResult{false, QStringLiteral("That command didn't work."), std::nullopt, std::nullopt};
    }
};

}  // namespace ploxen
