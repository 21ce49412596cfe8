#include "commands/VoiceCommands.h"

namespace ploxen {

VoiceCommands::VoiceCommands(std::function<CommandParser::SettingsSnapshot()> settings, CommandExecutor executor)
    : settings_(std::move(settings))
    , executor_(std::move(executor))
{
}

std::optional<VoiceCommandService::Parsed> VoiceCommands::parse(const QString& text, const ParseContext& context)
{
    CommandParser::ParseOptions options;
    // Without the routing's text the parser normalises the words it is given.
    if (!context.normalizedCommandText.isEmpty())
        options.normalizedCommandText = context.normalizedCommandText;
    options.readsSpokenEdits = context.readsSpokenEdits;
    auto parsed = CommandParser::parse(text, settings_(), options);
    if (!parsed)
        return std::nullopt;
    return Parsed{std::move(parsed->first), std::move(parsed->second)};
}

CommandExecutionResult VoiceCommands::execute(const VoiceCommand& command)
{
    return executor_.execute(command).asLegacyResult();
}

QCoro::Task<CommandExecutionResult> VoiceCommands::executeAsync(VoiceCommand command, CancellationToken token)
{
    // A copy in this frame: the service may be replaced while an answer is awaited.
    const CommandExecutor executor = executor_;
    const ExecutionResult result = co_await executor.executeAsync(std::move(command), std::move(token));
    co_return result.asLegacyResult();
}

}  // namespace ploxen
