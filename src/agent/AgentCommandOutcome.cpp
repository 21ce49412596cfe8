/*
 * Builds the two outcomes that carry a structured result and renders an outcome as one line of
 * text, with kind names taken from a single table.
 */
#include "agent/AgentCommandOutcome.h"

#include "platform/RawValues.h"

#include <array>

namespace ploxen {

namespace {

using Kind = AgentCommandOutcome::Kind;

// A new kind needs a row here and a larger array size, as well as a case in `description`.
constexpr std::array<std::pair<Kind, const char*>, 6> kKinds{{
    {Kind::capabilities, "capabilities"},
    {Kind::native, "native"},
    {Kind::unsupported, "unsupported"},
    {Kind::notReady, "notReady"},
    {Kind::workflow, "workflow"},
    {Kind::cancelled, "cancelled"},
}};

}  // namespace

QString toString(AgentCommandOutcome::Kind kind)
{
    return rawValue(kKinds, kind);
}

AgentCommandOutcome AgentCommandOutcome::native(AgentCommandNativeResult result, QString completionReason)
{
    AgentCommandOutcome outcome(Kind::native, {});
    outcome.nativeResult_ = std::move(result);
    outcome.completionReason_ = std::move(completionReason);
    return outcome;
}

AgentCommandOutcome AgentCommandOutcome::workflow(AssistantAgentExecutionOutcome executionOutcome)
{
    AgentCommandOutcome outcome(Kind::workflow, {});
    outcome.workflowOutcome_ = std::move(executionOutcome);
    return outcome;
}

QString AgentCommandOutcome::description() const
{
    switch (kind_) {
    case Kind::capabilities:
    case Kind::unsupported:
    case Kind::notReady:
        // Both values go into one `arg` call, so a "%2" inside the text stays as it is.
        return QStringLiteral("%1(%2)").arg(toString(kind_), text_);
    case Kind::native:
        // A missing result reads as not succeeded; a successful rule-based run gives
        // "native(nativeTool_done, succeeded=true)".
        return QStringLiteral("native(%1, succeeded=%2)")
            .arg(completionReason_, nativeResult_ && nativeResult_->succeeded ? QStringLiteral("true") : QStringLiteral("false"));
    case Kind::workflow:
        return QStringLiteral("workflow(%1)")
            .arg(workflowOutcome_ ? toString(workflowOutcome_->actionStatus) : QString());
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only by a value outside the enum, since each case above returns.
    return toString(kind_);
}

}  // namespace ploxen
