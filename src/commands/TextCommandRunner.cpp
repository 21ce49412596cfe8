#include "commands/TextCommandRunner.h"

namespace ploxen {

namespace {

const QString kTextCommandRunnerDomain = QStringLiteral("TextCommandRunner");

}  // namespace

QCoro::Task<TextCommandOutcome> TextCommandRunner::execute(TextCommandRequest, CancellationToken token)
{
    // No lane exists here, so none can deliver.
    if (token.isCancelled())
        co_return TextCommandOutcome(failure(TextCommandError::cancelled()));
    co_return TextCommandOutcome(failure(noLaneSucceeded()));
}

QCoro::Task<TextCommandOutcome> TextCommandRunner::rephrase(QString, RephraseTonality, DeliveryTarget, bool, CancellationToken token)
{
    if (token.isCancelled())
        co_return TextCommandOutcome(failure(TextCommandError::cancelled()));
    co_return TextCommandOutcome(failure(noLaneSucceeded()));
}

TextCommandError TextCommandRunner::noLaneSucceeded(const std::optional<QString>& lastReason)
{
    return {kTextCommandRunnerDomain, -1,
            lastReason && !lastReason->isEmpty() ? *lastReason : QStringLiteral("No text-command lane succeeded")};
}

}  // namespace ploxen
