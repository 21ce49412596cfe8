#include "diagnostics/RuntimeDiagnostics.h"

#include "diagnostics/DiagnosticsLogText.h"
#include "diagnostics/RuntimeDiagnosticsLogFile.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "records/MemoryStatus.h"

#include <QSemaphore>

#include <algorithm>
#include <atomic>
#include <vector>

namespace ploxen {

namespace {

std::function<RuntimeDiagnostics::MainThreadFigures()>& mainThreadFiguresReader()
{
    static std::function<RuntimeDiagnostics::MainThreadFigures()> reader = [] { return RuntimeDiagnostics::MainThreadFigures{}; };
    return reader;
}

QString wholeSeconds(double seconds)
{
    return QString::number(qint64(seconds)) + QLatin1Char('s');
}

}  // namespace

// Everything below is touched on the queue only.
struct RuntimeDiagnostics::State {
    QHash<QString, qint64> counters;
    std::optional<QString> lastWarmupDecision;
    std::optional<SteadyTime> boostEndAt;
    WorkItem timer;
    bool timerInstalled = false;
    bool reportedWriteFailure = false;
};

RuntimeDiagnostics::RuntimeDiagnostics(Dependencies dependencies)
    : d_(std::move(dependencies))
    , state_(std::make_shared<State>())
{
}

RuntimeDiagnostics::~RuntimeDiagnostics()
{
    // The timer and the queued work refer to this object: stop the one, finish the other.
    d_.queue.sync([state = state_] { state->timer.cancel(); });
}

RuntimeDiagnostics& RuntimeDiagnostics::shared()
{
    static ThreadSerialQueue queue(QStringLiteral("app.ploxen.runtime-diagnostics"));
    static RuntimeDiagnostics diagnostics(Dependencies{queue, Clock::system(), RuntimeDiagnosticsLogFile::defaultPath(),
                                                       RuntimeDiagnosticsLogFile::defaultRotationLimitBytes,
                                                       [] { return quint64(ResidentMemory::currentBytes()); },
                                                       [] { return probeMainThreadFor(mainThreadProbeMilliseconds); }});
    return diagnostics;
}

void RuntimeDiagnostics::setMainThreadFigures(std::function<MainThreadFigures()> reader)
{
    assertMainThread("RuntimeDiagnostics::setMainThreadFigures");
    mainThreadFiguresReader() = reader ? std::move(reader) : [] { return MainThreadFigures{}; };
}

std::optional<RuntimeDiagnostics::MainThreadFigures> RuntimeDiagnostics::probeMainThreadFor(int timeoutMs)
{
    // The posted read still runs when the main thread frees up after a timeout; what it needs
    // lives in `answer` until then, and its result is ignored.
    struct Answer {
        QSemaphore done;
        MainThreadFigures figures;
    };
    auto answer = std::make_shared<Answer>();
    postToMainThread([answer] {
        answer->figures = mainThreadFiguresReader()();
        answer->done.release();
    });
    if (!answer->done.tryAcquire(1, timeoutMs))
        return std::nullopt;
    return answer->figures;
}

qint64 RuntimeDiagnostics::residentMB() const
{
    return qint64(d_.residentBytes() / (1024 * 1024));
}

void RuntimeDiagnostics::appendLine(const QString& body)
{
    const QString stamp = d_.clock.wallNow().toUTC().toString(Qt::ISODateWithMs);
    const auto written = RuntimeDiagnosticsLogFile::append(d_.logPath, (QLatin1Char('[') + stamp + QStringLiteral("] ") + body).toUtf8(),
                                                           d_.rotationLimitBytes);
    // A lost line is said once; the next line tries again anyway.
    if (!written && !state_->reportedWriteFailure) {
        state_->reportedWriteFailure = true;
        LogLine(QStringLiteral("[RuntimeDiagnostics]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Diagnostics line not written"))
            .group()
            .kv(QStringLiteral("error"), written.error());
    } else if (written) {
        state_->reportedWriteFailure = false;
    }
}

void RuntimeDiagnostics::bump(const QString& event, const std::optional<QString>& reason, const std::optional<QString>& extra)
{
    const QString key = DiagnosticsLogText::escaped(reason ? event + QLatin1Char('|') + *reason : event);
    const std::optional<QString> extraText = extra ? std::optional(DiagnosticsLogText::escaped(*extra)) : std::nullopt;
    d_.queue.async([this, key, extraText] {
        const qint64 count = ++state_->counters[key];
        QString line = QStringLiteral("BUMP ") + key + QStringLiteral(" count=") + QString::number(count) + QStringLiteral(" residentMB=")
                       + QString::number(residentMB());
        if (extraText)
            line += QStringLiteral(" extra=") + *extraText;
        appendLine(line);
    });
}

void RuntimeDiagnostics::recordWarmupDecision(const QString& reason, const QString& model, bool allowed, const QString& detail,
                                              qint64 appRSSMB, qint64 sidecarRSSMB, int loadedModels, int inFlightLoads, int cacheLimitMB)
{
    const QString body = QStringLiteral("allowed=") + QString::number(allowed ? 1 : 0) + QStringLiteral(" reason=")
                         + DiagnosticsLogText::escaped(reason) + QStringLiteral(" detail=") + DiagnosticsLogText::escaped(detail)
                         + QStringLiteral(" model=") + DiagnosticsLogText::escaped(model) + QStringLiteral(" appRSSMB=")
                         + QString::number(appRSSMB) + QStringLiteral(" sidecarRSSMB=") + QString::number(sidecarRSSMB)
                         + QStringLiteral(" loadedModels=") + QString::number(loadedModels) + QStringLiteral(" inFlightLoads=")
                         + QString::number(inFlightLoads) + QStringLiteral(" cacheLimitMB=") + QString::number(cacheLimitMB);
    d_.queue.async([this, body] {
        state_->lastWarmupDecision = body;
        appendLine(QStringLiteral("WARMUP_DECISION ") + body);
    });
}

void RuntimeDiagnostics::startSnapshotTimerIfNeeded()
{
    d_.queue.async([this] {
        if (state_->timerInstalled)
            return;
        state_->boostEndAt = d_.clock.now() + secondsToDuration(boostDurationSeconds);
        installTimer(boostIntervalSeconds, true);
        appendLine(QStringLiteral("SNAPSHOT_TIMER_STARTED mode=boost interval=") + wholeSeconds(boostIntervalSeconds)
                   + QStringLiteral(" duration=") + wholeSeconds(boostDurationSeconds));
    });
}

void RuntimeDiagnostics::installTimer(double intervalSeconds, bool boost)
{
    state_->timer.cancel();
    state_->timerInstalled = true;
    // Each tick schedules the next one at the same interval, until a new timer replaces it.
    auto repeat = std::make_shared<std::function<void()>>();
    const Duration interval = secondsToDuration(intervalSeconds);
    *repeat = [this, boost, interval, weakRepeat = std::weak_ptr(repeat)] {
        auto self = weakRepeat.lock();
        if (!self)
            return;
        state_->timer = d_.queue.asyncAfter(interval, [self] { (*self)(); });
        tick(boost);
    };
    state_->timer = d_.queue.asyncAfter(interval, [repeat] { (*repeat)(); });
}

void RuntimeDiagnostics::tick(bool boost)
{
    if (boost && state_->boostEndAt && d_.clock.now() >= *state_->boostEndAt) {
        state_->boostEndAt.reset();
        installTimer(steadyIntervalSeconds, false);
        appendLine(QStringLiteral("SNAPSHOT_TIMER_MODE_CHANGE mode=steady interval=") + wholeSeconds(steadyIntervalSeconds));
    }
    emitSnapshotLocked(QStringLiteral("tick"));
}

void RuntimeDiagnostics::emitSnapshotNow(const QString& trigger)
{
    const QString escaped = DiagnosticsLogText::escaped(trigger);
    d_.queue.async([this, escaped] { emitSnapshotLocked(escaped); });
}

void RuntimeDiagnostics::emitSnapshotLocked(const QString& trigger)
{
    std::vector<std::pair<QString, qint64>> counters;
    for (auto counter = state_->counters.cbegin(); counter != state_->counters.cend(); ++counter)
        counters.emplace_back(counter.key(), counter.value());
    // Highest count first; equal counts by key, so the line does not depend on hash order.
    std::sort(counters.begin(), counters.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (counters.size() > size_t(snapshotCounterLimit))
        counters.resize(snapshotCounterLimit);
    QStringList entries;
    for (const auto& [key, count] : counters)
        entries << key + QLatin1Char('=') + QString::number(count);
    QString line = QStringLiteral("SNAPSHOT trigger=") + trigger + QStringLiteral(" residentMB=") + QString::number(residentMB())
                   + QStringLiteral(" counters={") + entries.join(QLatin1Char(' ')) + QLatin1Char('}');
    if (state_->lastWarmupDecision)
        line += QStringLiteral(" warmupDecision={") + *state_->lastWarmupDecision + QLatin1Char('}');
    appendLine(line);

    const std::optional<MainThreadFigures> figures = d_.probeMainThread ? d_.probeMainThread() : std::nullopt;
    if (!figures) {
        appendLine(QStringLiteral("SNAPSHOT_AUG main_thread_unresponsive=1"));
        return;
    }
    appendLine(QStringLiteral("SNAPSHOT_AUG loadedModels=") + QString::number(figures->loadedModels) + QStringLiteral(" inFlightLoads=")
               + QString::number(figures->inFlightLoads) + QStringLiteral(" sonvaleInitInFlight=")
               + QString::number(figures->sonvaleInitInFlight ? 1 : 0));
}

void RuntimeDiagnostics::flush()
{
    d_.queue.sync([] {});
}

}  // namespace ploxen
