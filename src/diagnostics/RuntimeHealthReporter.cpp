/*
 * Decides whether a health payload needs writing, writes it on a queue and runs the repeating
 * heartbeat timer. A report compares the payload's signature with the last one written, passes the
 * encoded bytes to the queue, then returns to the main thread to record the result and call back.
 * The queue work itself does not touch the remembered signature, write time or logged triggers.
 * Stopping ends the heartbeat alone; writes already queued still run.
 */
#include "diagnostics/RuntimeHealthReporter.h"

#include "diagnostics/QAAutomationFiles.h"
#include "platform/AppPaths.h"
#include "platform/MainThread.h"
#include "platform/SerialQueue.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ploxen {

RuntimeHealthReporter::RuntimeHealthReporter(Dependencies dependencies)
    : d_(std::move(dependencies))
{
    if (!d_.toMainThread)
        d_.toMainThread = [](std::function<void()> work) { postToMainThread(std::move(work)); };
}

// Pending callbacks hold only a weak pointer to alive_, so they find it expired once the reporter
// is gone and return early.
RuntimeHealthReporter::~RuntimeHealthReporter()
{
    *alive_ = false;
    heartbeat_.cancel();
}

QString RuntimeHealthReporter::defaultFileURL(bool isQAAutorunHost, qint64 processIdentifier)
{
    if (isQAAutorunHost) {
        const qint64 pid = processIdentifier >= 0 ? processIdentifier : QCoreApplication::applicationPid();
        return QStringLiteral("/tmp/tuskel-qa-health-") + QString::number(pid) + QStringLiteral(".json");
    }
    return AppPaths::applicationSupport() + QStringLiteral("/health.json");
}

bool RuntimeHealthReporter::shouldWrite(const QString& trigger, const QString& signature, const std::optional<QString>& lastSignature,
                                        SteadyTime now, std::optional<SteadyTime> lastWriteAt)
{
    // A missing signature or time means nothing has been written yet, so even a periodic report is
    // due.
    if (trigger != QLatin1String("periodic") || !lastSignature || !lastWriteAt || signature != *lastSignature)
        return true;
    return std::chrono::duration<double>(now - *lastWriteAt).count() >= periodicRewriteSeconds;
}

void RuntimeHealthReporter::start(std::function<void()> periodic)
{
    heartbeat_.cancel();
    periodic_ = std::move(periodic);
    scheduleHeartbeat();
}

void RuntimeHealthReporter::scheduleHeartbeat()
{
    std::weak_ptr<bool> alive = alive_;
    heartbeat_ = d_.scheduler.schedule(secondsToDuration(d_.heartbeatSeconds), [this, alive] {
        if (alive.expired())
            return;
        // The next beat is armed before the callback runs, so a callback that calls stop() cancels
        // it. In the other order the timer would start again after the stop.
        scheduleHeartbeat();
        if (periodic_)
            periodic_();
    });
}

void RuntimeHealthReporter::stop()
{
    heartbeat_.cancel();
    heartbeat_ = TimerHandle();
}

RuntimeHealthReportOutcome RuntimeHealthReporter::writeFile(const QString& path, const QByteArray& bytes)
{
    RuntimeHealthReportOutcome outcome;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !AppPaths::ensurePrivateFolder(folder)) {
        outcome.kind = RuntimeHealthReportOutcome::Kind::failed;
        outcome.message = QStringLiteral("Could not create the folder %1").arg(folder);
        return outcome;
    }
    const auto written = QAAutomationFiles::writePrivateFile(path, bytes);
    if (!written) {
        outcome.kind = RuntimeHealthReportOutcome::Kind::failed;
        outcome.message = written.error();
        return outcome;
    }
    outcome.kind = RuntimeHealthReportOutcome::Kind::written;
    outcome.path = path;
    return outcome;
}

void RuntimeHealthReporter::report(const RuntimeHealthPayload& payload, const QString& trigger, bool isQAAutorunHost, SteadyTime now,
                                   std::function<void(const RuntimeHealthReportOutcome&)> done)
{
    const QString signature = payload.changeSignature();
    if (!shouldWrite(trigger, signature, lastSignature_, now, lastWriteAt_)) {
        if (done)
            done(RuntimeHealthReportOutcome{});
        return;
    }
    // A changed state is logged; an unchanged one only for a trigger not yet logged with it, so
    // repeating checks (the heartbeat, retry ticks) log a state once.
    if (!lastSignature_ || *lastSignature_ != signature)
        loggedTriggers_.clear();
    // After "launch" has logged a state, an unchanged "periodic" report stays silent, while a
    // first "wake" with the same state is logged.
    const bool shouldLog = loggedTriggers_.isEmpty() || (trigger != QLatin1String("periodic") && !loggedTriggers_.contains(trigger));
    const QString path = d_.fileLocation(isQAAutorunHost);
    const QByteArray bytes = payload.encoded();
    std::weak_ptr<bool> alive = alive_;
    auto toMain = d_.toMainThread;
    d_.queue.async([this, alive, toMain, path, bytes, signature, trigger, now, shouldLog, done = std::move(done)] {
        RuntimeHealthReportOutcome outcome = writeFile(path, bytes);
        outcome.shouldLog = outcome.kind == RuntimeHealthReportOutcome::Kind::written && shouldLog;
        toMain([this, alive, outcome, signature, trigger, now, done] {
            if (alive.expired())
                return;
            // A failed write leaves the old signature and time in place, so a changed state is
            // still due at the next periodic report.
            if (outcome.kind == RuntimeHealthReportOutcome::Kind::written) {
                // Compared again because another queued report may have finished since this one
                // was requested.
                if (lastSignature_ != signature)
                    loggedTriggers_.clear();
                lastSignature_ = signature;
                // This is the time of the request, not of the finished write, so the rewrite
                // interval excludes time spent in the queue.
                lastWriteAt_ = now;
                if (outcome.shouldLog)
                    loggedTriggers_.insert(trigger);
            }
            if (done)
                done(outcome);
        });
    });
}

}  // namespace ploxen
