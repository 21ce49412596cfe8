/*
 * Takes a health snapshot on request, hands it to the reporter for writing and logs the result. An
 * update runs from the injected snapshot reader through the reporter, whose callback brings back
 * an outcome; heartbeat control goes straight to the reporter. The reporter and the guards are
 * both built from the one stored dependency set.
 */
#include "diagnostics/RuntimeHealthMonitor.h"

#include "diagnostics/DiagnosticsLogText.h"
#include "platform/Log.h"

#include <QFileInfo>

namespace ploxen {

// d_ is declared before reporter_ and guards_, so it is already filled when they are built from
// it.
RuntimeHealthMonitor::RuntimeHealthMonitor(Dependencies dependencies)
    : d_(std::move(dependencies))
    , reporter_(d_.reporter)
    , guards_(d_.clock, d_.guards)
{
}

RuntimeHealthMonitor::~RuntimeHealthMonitor() = default;

void RuntimeHealthMonitor::start(std::function<void()> periodic)
{
    reporter_.start(std::move(periodic));
}

void RuntimeHealthMonitor::stop()
{
    reporter_.stop();
}

void RuntimeHealthMonitor::updateRuntimeHealthFile(const QString& trigger)
{
    if (!d_.snapshot)
        return;
    const RuntimeHealthPayload payload = d_.snapshot(d_.clock.wallNow());
    // The callback can run after this method has returned, so it captures copies. The reporter
    // still gets the raw trigger, because it compares that text with "periodic".
    const QString shownTrigger = DiagnosticsLogText::escaped(trigger);
    reporter_.report(payload, trigger, d_.isQAAutorunHost(), d_.clock.now(), [payload, shownTrigger](const RuntimeHealthReportOutcome& outcome) {
        if (outcome.kind == RuntimeHealthReportOutcome::Kind::failed) {
            LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Failed to write runtime health file (") + shownTrigger + QStringLiteral("): ") + outcome.message);
            return;
        }
        if (outcome.kind != RuntimeHealthReportOutcome::Kind::written || !outcome.shouldLog)
            return;
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🩺"))
            .text(QStringLiteral("Runtime health updated"))
            .group()
            .kv(QStringLiteral("trigger"), shownTrigger)
            .group()
            .kv(QStringLiteral("hotkey"), payload.hotkey_state)
            .group()
            .kv(QStringLiteral("cloud"), payload.cloud_state)
            .group()
            .kv(QStringLiteral("stt"), payload.effective_transcription_provider + QLatin1Char(' ') + payload.effective_transcription_status)
            .group()
            .kv(QStringLiteral("path"), outcome.path)
            .group()
            .kv(QStringLiteral("exists"), QFileInfo::exists(outcome.path));
    });
}

}  // namespace ploxen
