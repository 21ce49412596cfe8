/*
 * Narrows the timer phrase detector's reading to countdown starts, handing on their seconds and
 * label unchanged.
 */
#include "commands/CountdownTimerIntentDetector.h"

#include "commands/TimerIntentDetector.h"

namespace ploxen {

const CountdownTimerIntentDetector& CountdownTimerIntentDetector::shared()
{
    static const CountdownTimerIntentDetector instance;
    return instance;
}

std::optional<CountdownTimerIntent> CountdownTimerIntentDetector::parse(const QString& transcript) const
{
    const std::optional<TimerIntent> intent = TimerIntentDetector::shared().parse(transcript);
    // The empty check comes first, since the action may only be read from a present intent.
    if (!intent || intent->action.kind() != TimerIntentAction::Kind::startCountdown)
        return std::nullopt;
    return CountdownTimerIntent{intent->action.seconds(), intent->action.label()};
}

}  // namespace ploxen
