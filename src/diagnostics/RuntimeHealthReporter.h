#pragma once

// Keeps the runtime health file current: owns the 15-second heartbeat, decides whether a snapshot
// is due and writes it. Normally "health.json" in the support folder; under an automation autorun
// "/tmp/tuskel-qa-health-<pid>.json", one file per process. Either way the file is written
// atomically and owner-only, never through a link, and the write runs on the reporter's serial
// queue: the main thread only decides and encodes.
//
// A snapshot is not due only when the trigger is exactly "periodic", a snapshot was written before
// in this process, the change signature is unchanged and less than 30 s have passed since that
// write. The write state (last signature and time) describes the last successful write only.

#include "diagnostics/RuntimeHealthPayload.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class SerialQueue;

struct RuntimeHealthReportOutcome {
    enum class Kind { written, failed, skipped };
    Kind kind = Kind::skipped;
    QString path;          // written
    bool shouldLog = false;  // written
    QString message;       // failed

    bool operator==(const RuntimeHealthReportOutcome&) const = default;
};

class RuntimeHealthReporter {
public:
    static constexpr double heartbeatIntervalSeconds = 15;
    static constexpr double periodicRewriteSeconds = 30;

    struct Dependencies {
        Scheduler& scheduler;
        SerialQueue& queue;
        // Where the file goes; the argument says whether an automation autorun is requested.
        std::function<QString(bool isQAAutorunHost)> fileLocation = [](bool host) { return defaultFileURL(host); };
        // Hands the write's outcome back to the main thread.
        std::function<void(std::function<void()>)> toMainThread;
        // The heartbeat's period; shorter only where a test would otherwise wait it out.
        double heartbeatSeconds = heartbeatIntervalSeconds;
    };

    explicit RuntimeHealthReporter(Dependencies dependencies);
    ~RuntimeHealthReporter();

    static QString defaultFileURL(bool isQAAutorunHost, qint64 processIdentifier = -1);
    static bool shouldWrite(const QString& trigger, const QString& signature, const std::optional<QString>& lastSignature, SteadyTime now,
                            std::optional<SteadyTime> lastWriteAt);

    // Replaces a running heartbeat with one that calls `periodic` every 15 s (`heartbeatSeconds`),
    // the first 15 s from now.
    void start(std::function<void()> periodic);
    void stop();
    bool isRunning() const { return heartbeat_.isValid(); }

    // Writes `payload` when due; `done` receives the outcome on the main thread (skipped at once).
    void report(const RuntimeHealthPayload& payload, const QString& trigger, bool isQAAutorunHost, SteadyTime now,
                std::function<void(const RuntimeHealthReportOutcome&)> done);

    // Writes `bytes` to `path`: owner-only, atomic, never through a link.
    static RuntimeHealthReportOutcome writeFile(const QString& path, const QByteArray& bytes);

private:
    void scheduleHeartbeat();

    Dependencies d_;
    std::function<void()> periodic_;
    TimerHandle heartbeat_;
    std::optional<QString> lastSignature_;
    std::optional<SteadyTime> lastWriteAt_;
    // The triggers logged since the state last changed.
    QSet<QString> loggedTriggers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
