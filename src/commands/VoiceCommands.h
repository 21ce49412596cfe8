#pragma once

// The voice-command grammar and executor behind the completion flow: a transcript is parsed under
// the user's command settings as they are at that moment, and a command runs through the executor.

#include "commands/CommandExecutor.h"
#include "commands/CommandParser.h"
#include "dictation/completion/VoiceCommandService.h"

#include <functional>

namespace ploxen {

class VoiceCommands final : public VoiceCommandService {
public:
    VoiceCommands(std::function<CommandParser::SettingsSnapshot()> settings, CommandExecutor executor);

    std::optional<Parsed> parse(const QString& text, const ParseContext& context) override;
    CommandExecutionResult execute(const VoiceCommand& command) override;
    QCoro::Task<CommandExecutionResult> executeAsync(VoiceCommand command, CancellationToken token) override;

    const CommandExecutor& executor() const { return executor_; }

private:
    std::function<CommandParser::SettingsSnapshot()> settings_;
    CommandExecutor executor_;
};

}  // namespace ploxen
