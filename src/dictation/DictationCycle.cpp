/*
 * Decides whether work that belongs to one dictation cycle may still take effect. The finalizer
 * holds the active cycle and its first terminal outcome: begin has to name a cycle before finish
 * can apply to it, and after that effects for it are refused. The effect policy makes the same
 * test on values passed in and adds a cancel flag. Code that gets no explicit cycle can find one
 * through a scoped, per-thread binding.
 */
#include "dictation/DictationCycle.h"

#include <utility>

namespace ploxen {

namespace {

bool sameCycle(const std::optional<DictationCycleID>& active, const DictationCycleID& cycleID)
{
    // An empty active cycle matches no ID, so everything is stale until the first begin.
    return active.has_value() && *active == cycleID;
}

// Bindings are made and read on the thread that runs the bound code; each thread sees its own.
thread_local std::optional<DictationCycleID> boundCycleID;

}  // namespace

DictationCycleID::DictationCycleID() : rawValue_(QUuid::createUuid())
{
}

QString DictationCycleID::logText() const
{
    return rawValue_.toString(QUuid::WithoutBraces).toUpper();
}

bool DictationCycleID::deferredWorkMayRun(const std::optional<DictationCycleID>& callbackCycle,
                                          const std::optional<DictationCycleID>& currentCycle)
{
    // Two missing cycles count as a match, while one missing cycle does not: work bound to no
    // cycle may not run inside one.
    if (!callbackCycle || !currentCycle)
        return !callbackCycle && !currentCycle;
    return *callbackCycle == *currentCycle;
}

DictationCycleOutcome DictationCycleOutcome::delivered()
{
    return DictationCycleOutcome(Case::delivered, false, QString());
}

DictationCycleOutcome DictationCycleOutcome::completedWithoutInjection(bool success)
{
    return DictationCycleOutcome(Case::completedWithoutInjection, success, QString());
}

DictationCycleOutcome DictationCycleOutcome::cancelled(const QString& reason)
{
    return DictationCycleOutcome(Case::cancelled, false, reason);
}

DictationCycleOutcome DictationCycleOutcome::failed(const QString& reason)
{
    return DictationCycleOutcome(Case::failed, false, reason);
}

QString DictationCycleOutcome::description() const
{
    switch (case_) {
    case Case::delivered:
        return QStringLiteral("delivered");
    case Case::completedWithoutInjection:
        return success_ ? QStringLiteral("completedWithoutInjection(success=true)")
                        : QStringLiteral("completedWithoutInjection(success=false)");
    case Case::cancelled:
        return QStringLiteral("cancelled(%1)").arg(reason_);
    case Case::failed:
        return QStringLiteral("failed(%1)").arg(reason_);
    }
    return QString();
}

QString toString(DictationCycleFinishDecision decision)
{
    switch (decision) {
    case DictationCycleFinishDecision::applied:
        return QStringLiteral("applied");
    case DictationCycleFinishDecision::duplicate:
        return QStringLiteral("duplicate");
    case DictationCycleFinishDecision::stale:
        return QStringLiteral("stale");
    }
    return QString();
}

void DictationCycleFinalizer::begin(const DictationCycleID& cycleID)
{
    // Beginning the active cycle again changes nothing; resetting here would let a finished cycle
    // finish a second time.
    if (sameCycle(activeCycleID, cycleID))
        return;
    activeCycleID = cycleID;
    terminalOutcome.reset();
}

DictationCycleFinishDecision DictationCycleFinalizer::finish(const DictationCycleID& cycleID, const DictationCycleOutcome& outcome)
{
    // Tested before the duplicate check: with A active and finished, finishing B is stale and
    // finishing A again is duplicate. In both cases A's first outcome stays.
    if (!sameCycle(activeCycleID, cycleID))
        return DictationCycleFinishDecision::stale;
    if (terminalOutcome)
        return DictationCycleFinishDecision::duplicate;
    terminalOutcome = outcome;
    return DictationCycleFinishDecision::applied;
}

bool DictationCycleFinalizer::canApplyEffect(const DictationCycleID& cycleID) const
{
    return sameCycle(activeCycleID, cycleID) && !terminalOutcome;
}

bool DictationCycleFinalizer::isActive(const DictationCycleID& cycleID) const
{
    return sameCycle(activeCycleID, cycleID);
}

bool DictationCycleEffectPolicy::mayApply(const DictationCycleID& cycleID, const std::optional<DictationCycleID>& activeCycleID,
                                          const std::optional<DictationCycleOutcome>& terminalOutcome, bool isCancelled)
{
    // Cancellation wins even for the active, unfinished cycle.
    if (isCancelled)
        return false;
    if (!sameCycle(activeCycleID, cycleID))
        return false;
    return !terminalOutcome;
}

std::optional<DictationCycleID> DictationCycleTaskContext::cycleID()
{
    return boundCycleID;
}

// The exchange installs the new binding and saves the old one in a single step. Binding an empty
// value hides an outer cycle for the scope.
DictationCycleTaskContext::Binding::Binding(std::optional<DictationCycleID> cycleID)
    : previous_(std::exchange(boundCycleID, std::move(cycleID)))
{
}

DictationCycleTaskContext::Binding::~Binding()
{
    // Bindings must end in reverse order on the thread that made them: with B nested in A, ending
    // B brings A back.
    boundCycleID = std::move(previous_);
}

std::optional<DictationCycleID> DictationCycleTaskContext::resolve(const std::optional<DictationCycleID>& explicitCycle,
                                                                   const std::optional<DictationCycleID>& currentCycle)
{
    if (explicitCycle)
        return explicitCycle;
    // The binding outranks the current cycle, so work started for an earlier cycle keeps that one
    // after a new cycle has begun.
    if (boundCycleID)
        return boundCycleID;
    return currentCycle;
}

}  // namespace ploxen
