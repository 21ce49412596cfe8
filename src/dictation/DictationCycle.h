#pragma once

// One dictation (a trigger-key press, a wake-phrase utterance, a retry from cached audio, an
// automation run) is one cycle with its own identity and at most one terminal outcome: the first
// finish wins. Asynchronous results often arrive after the user cancelled, after a newer dictation
// began or after the cycle already ended; these values decide whether such a late effect may still
// be applied. They hold no services and log nothing; the application delegate owns one finalizer
// and applies the rules on the main thread.

#include "platform/CancellationToken.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

namespace ploxen {

class DictationCycleID {
public:
    // A new cycle with a fresh random identity.
    DictationCycleID();
    explicit DictationCycleID(const QUuid& rawValue) : rawValue_(rawValue) {}

    const QUuid& rawValue() const { return rawValue_; }
    // The canonical upper-case 36-character form written in log lines.
    QString logText() const;

    friend bool operator==(const DictationCycleID& a, const DictationCycleID& b) { return a.rawValue_ == b.rawValue_; }
    friend bool operator!=(const DictationCycleID& a, const DictationCycleID& b) { return !(a == b); }

    // Deferred work captured outside any cycle runs only while no cycle is current; work captured
    // inside a cycle only while that same cycle is current.
    static bool deferredWorkMayRun(const std::optional<DictationCycleID>& callbackCycle,
                                   const std::optional<DictationCycleID>& currentCycle);

private:
    QUuid rawValue_;
};

inline size_t qHash(const DictationCycleID& id, size_t seed = 0) noexcept
{
    return qHash(id.rawValue(), seed);
}

// How one cycle ended. Reasons are short codes chosen by the finishing feature; they are compared
// as strings and never stored.
class DictationCycleOutcome {
public:
    enum class Case { delivered, completedWithoutInjection, cancelled, failed };

    // The text reached the target by injection.
    static DictationCycleOutcome delivered();
    // Ended without injecting; `success` tells whether the user still got a usable result.
    static DictationCycleOutcome completedWithoutInjection(bool success);
    // Abandoned: short dismissal, Escape, sleep, silence, filters.
    static DictationCycleOutcome cancelled(const QString& reason);
    // Ended in an error: watchdog, capture failure, blocked start, command failure.
    static DictationCycleOutcome failed(const QString& reason);

    Case kind() const { return case_; }
    // Meaningful for completedWithoutInjection only (false otherwise).
    bool success() const { return success_; }
    // Meaningful for cancelled and failed only (empty otherwise).
    const QString& reason() const { return reason_; }
    // For log lines: "delivered", "completedWithoutInjection(success=true)", "cancelled(escape)".
    QString description() const;

    friend bool operator==(const DictationCycleOutcome& a, const DictationCycleOutcome& b)
    {
        return a.case_ == b.case_ && a.success_ == b.success_ && a.reason_ == b.reason_;
    }
    friend bool operator!=(const DictationCycleOutcome& a, const DictationCycleOutcome& b) { return !(a == b); }

private:
    DictationCycleOutcome(Case kind, bool success, QString reason)
        : case_(kind), success_(success), reason_(std::move(reason))
    {
    }

    Case case_;
    bool success_;
    QString reason_;
};

// What every asynchronous step of a cycle carries: the cycle it works for and the token that calls
// it off. Our coroutines have neither task-local values nor cancellation of their own, so each
// coroutine and callback of the recording cycle takes one of these by value and hands it on.
struct DictationCycleContext {
    DictationCycleID cycleID;
    CancellationToken token;

    // A context for `cycleID` with a token of its own.
    static DictationCycleContext make(const DictationCycleID& cycleID) { return {cycleID, CancellationToken()}; }
    bool isCancelled() const { return token.isCancelled(); }
};

enum class DictationCycleFinishDecision { applied, duplicate, stale };

// "applied", "duplicate", "stale".
QString toString(DictationCycleFinishDecision decision);

// The cycle that owns the dictation pipeline and the one outcome it ended with. An ended cycle
// stays active until the next one begins, so effects that belong to its end are still recognised
// (isActive) while ordinary late effects are refused (canApplyEffect).
struct DictationCycleFinalizer {
    std::optional<DictationCycleID> activeCycleID;
    std::optional<DictationCycleOutcome> terminalOutcome;

    // Makes `cycleID` the active cycle. Beginning the cycle that is already active changes
    // nothing, so a finished cycle is never reopened.
    void begin(const DictationCycleID& cycleID);
    // Records the outcome when `cycleID` is active and has none yet; the first finish wins.
    DictationCycleFinishDecision finish(const DictationCycleID& cycleID, const DictationCycleOutcome& outcome);
    // The cycle is active and still running.
    bool canApplyEffect(const DictationCycleID& cycleID) const;
    // The cycle is active, ended or not.
    bool isActive(const DictationCycleID& cycleID) const;
};

namespace DictationCycleEffectPolicy {

// Whether a late effect of `cycleID` may still be applied: the asking task was not cancelled, the
// cycle is the active one and it has not ended.
bool mayApply(const DictationCycleID& cycleID, const std::optional<DictationCycleID>& activeCycleID,
              const std::optional<DictationCycleOutcome>& terminalOutcome, bool isCancelled);

}  // namespace DictationCycleEffectPolicy

// The cycle on whose behalf the running code acts, bound for a scope on the current (main) thread,
// so that code called from inside, however deeply, finds its cycle without passing it along.
//
// Our coroutines have no task-local values: a binding holds while the bound code runs without
// suspending, which includes the start of every task created inside it, up to its first await.
// A task that goes on after an await re-binds the cycle it read at its start:
//
//   const auto cycle = DictationCycleTaskContext::cycleID();
//   co_await ...;
//   DictationCycleTaskContext::Binding bound(cycle);
class DictationCycleTaskContext {
public:
    // The innermost bound cycle, or none outside any binding.
    static std::optional<DictationCycleID> cycleID();

    // Binds `cycleID` (none binds "no cycle") until the end of the scope, then restores the
    // binding that was in place before.
    class Binding {
    public:
        explicit Binding(std::optional<DictationCycleID> cycleID);
        ~Binding();
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;

    private:
        std::optional<DictationCycleID> previous_;
    };

    // Runs `operation` with `cycleID` bound and returns its result (for a coroutine: its task).
    template <typename Operation>
    static auto withCycleID(std::optional<DictationCycleID> cycleID, Operation&& operation)
    {
        Binding bound(std::move(cycleID));
        return std::forward<Operation>(operation)();
    }

    // The cycle a terminal step acts for: the explicit one, else the bound one, else the
    // delegate's current one; none when all three are absent.
    static std::optional<DictationCycleID> resolve(const std::optional<DictationCycleID>& explicitCycle,
                                                   const std::optional<DictationCycleID>& currentCycle);
};

}  // namespace ploxen

template <>
struct std::hash<ploxen::DictationCycleID> {
    size_t operator()(const ploxen::DictationCycleID& id) const noexcept { return qHash(id); }
};
