/*
 * Carries out automation requests that arrive as URLs or from the start-up environment:
 * recordings, commands, dictated text and WAV fixtures played as if they had been recorded.
 * Handlers check the master switch first, then act through the host, often after a short pause
 * that follows activating the target application. Delayed work runs only while this object lives.
 * Progress goes to the status file for the harness, and a counter of those writes lets one step
 * notice that a later stage has already reported.
 */
#include "diagnostics/QAAutomationHooks.h"

#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/QAAutomationAudioFixture.h"
#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "diagnostics/QAAutomationFiles.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>

namespace ploxen {

namespace {

// One automation log line, written when the statement ends: "🧪 [Ploxen] <text> | key=value ...".
class QALine {
public:
    explicit QALine(const QString& text, LogLevel level = LogLevel::Info)
        : line_("[Ploxen]", QStringLiteral("🧪"), level)
    {
        // The text and the group mark go in first, so the pairs added by kv follow them on the
        // line.
        line_.text(text).group();
    }
    template <typename Value>
    QALine& kv(const QString& key, const Value& value)
    {
        line_.kv(key, value);
        return *this;
    }

private:
    LogLine line_;
};

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// 32 random bytes from the system's generator, as hex.
QString newQAAutomationURLToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // The generator fills 32-bit words, so the 32 bytes are 8 of them; the hex text has 64
    // characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

// Compares without stopping at the first difference, so the time taken tells nothing of the token.
bool sameQAAutomationURLToken(const QString& expected, const QString& presented)
{
    const QByteArray a = expected.toUtf8();
    const QByteArray b = presented.toUtf8();
    // Unequal lengths end the comparison early, which reveals nothing, as the length of a token is
    // fixed. The loop below relies on both arrays having the same size.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Seconds as a scheduler delay; values beyond ten years wait ten years.
Duration delayOf(double seconds)
{
    // The bound is applied while the value is still a double, because a very large number of
    // seconds might not fit the duration type. 1e30 becomes 315,360,000 s, and negative values
    // become 0.
    const double bounded = std::clamp(seconds, 0.0, 10.0 * 365 * 24 * 3600);
    return std::chrono::round<Duration>(std::chrono::duration<double>(bounded));
}

}  // namespace

// The autorun variables as read once at scheduling time. The delayed steps get a copy, so later
// changes to the environment do not reach a run that is already waiting.
struct QAAutomationHooks::AutorunSettings {
    QString commandText;
    QString dictationText;
    // May hold empty text when the variable is set but blank; the dictation branch treats that
    // like no target.
    std::optional<QString> targetBundle;
    std::optional<qint32> targetProcessIdentifier;
    std::optional<QString> stopFile;
    double startDelay = kDefaultStartDelaySeconds;
    double stopTimeout = kDefaultStopTimeoutSeconds;
    // Zero means that no recording length was asked for, and the stop timeout is used in its
    // place.
    double stopAfter = 0;
};

QAAutomationHooks::QAAutomationHooks(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
{
    // Without the switch at construction no token is made, and admitURLToken then finds none to
    // compare with, even if the environment were to enable automation later.
    if (!isQAAutomationEnabled())
        return;
    urlToken_ = newQAAutomationURLToken();
    const QString path = d_.environment().value(kURLTokenFileVariable).trimmed();
    // The token is kept in memory even when there is no file for it. Without that file a harness
    // has no way to learn it here, so its URLs are turned down as unauthorized.
    if (path.isEmpty()) {
        QALine(QStringLiteral("QA URL token not written")).kv(QStringLiteral("reason"), QStringLiteral("no_token_file"));
        return;
    }
    const auto written = QAAutomationFiles::writePrivateFile(path, urlToken_->toLatin1());
    if (written.ok())
        QALine(QStringLiteral("QA URL token written")).kv(QStringLiteral("path"), path);
    else
        QALine(QStringLiteral("QA URL token not written"), LogLevel::Warning).kv(QStringLiteral("error"), written.error());
}

QAAutomationHooks::~QAAutomationHooks() = default;

bool QAAutomationHooks::isQAAutomationEnabled() const
{
    return QAAutomationAutorunPolicy::isMasterSwitchOn(d_.environment());
}

// Checks the switch before the token, so a disabled application answers the same whether the token
// is right, wrong or absent.
QAAutomationURLAdmission QAAutomationHooks::admitURLToken(const std::optional<QString>& presentedToken) const
{
    if (!isQAAutomationEnabled())
        return QAAutomationURLAdmission::disabled;
    if (!urlToken_ || !presentedToken || !sameQAAutomationURLToken(*urlToken_, *presentedToken))
        return QAAutomationURLAdmission::unauthorized;
    return QAAutomationURLAdmission::admitted;
}

// Used for log lines only: it shows that a stored preference was on and had no effect. Absent
// defaults or an absent key read as off.
bool QAAutomationHooks::isStoredSwitchOn() const
{
    return d_.defaults && d_.defaults->boolValue(kStoredSwitchKey).value_or(false);
}

void QAAutomationHooks::writeQAAutomationStatusIfNeeded(const QString& status)
{
    // Counts the call whether or not a file gets written, so processQAAutomationDictation can rely
    // on the counter with no status file set.
    ++statusWrites_;
    QAAutomationFiles::writeStatusIfNeeded(d_.environment(), status);
}

void QAAutomationHooks::writeQAAutomationCapturedOutputIfNeeded(const QString& text, bool fromAutomationRun)
{
    QAAutomationFiles::writeCapturedOutputIfNeeded(d_.environment(), text, fromAutomationRun);
}

// Reads the cycle id from the host at the moment of the call. The dictation paths therefore
// capture the target or begin the audio cycle first.
void QAAutomationHooks::beginLatencyAttempt()
{
    if (d_.latency)
        d_.latency->beginAttempt(QStringLiteral("dictation"), QStringLiteral("qa_automation"), d_.launchOrigin, d_.host.qaAutomationCycleID());
}

bool QAAutomationHooks::isBusy() const
{
    return d_.host.isRecording() || d_.host.isProcessing();
}

std::optional<RunningApplicationInfo> QAAutomationHooks::resolveTarget(const QString& bundleIdentifier) const
{
    // The application itself is never a target. One that is not running or has already ended is
    // treated the same way, as nothing.
    if (bundleIdentifier == d_.host.ownBundleIdentifier())
        return std::nullopt;
    auto application = d_.host.runningApplication(bundleIdentifier);
    if (!application || d_.host.isTerminated(*application))
        return std::nullopt;
    return application;
}

// Writes no status on refusal: the file belongs to the run in progress, and its last stage word
// must stay readable.
bool QAAutomationHooks::refusedAsBusy(const QString& ignoredLine) const
{
    if (!isBusy())
        return false;
    QALine(ignoredLine)
        .kv(QStringLiteral("reason"), QStringLiteral("busy"))
        .kv(QStringLiteral("recording"), int(d_.host.isRecording()))
        .kv(QStringLiteral("processing"), int(d_.host.isProcessing()));
    return true;
}

std::optional<RunningApplicationInfo> QAAutomationHooks::targetOrRefuse(const QString& ignoredLine,
                                                                        const QString& bundleIdentifier)
{
    auto target = resolveTarget(bundleIdentifier);
    if (!target) {
        QALine(ignoredLine)
            .kv(QStringLiteral("reason"), QStringLiteral("target_unavailable"))
            .kv(QStringLiteral("bundle"), bundleIdentifier);
        // The harness waits on the status file; tell it this run is over.
        writeQAAutomationStatusIfNeeded(QStringLiteral("dictation_target_unavailable"));
    }
    return target;
}

void QAAutomationHooks::afterDelay(double seconds, std::function<void()> work)
{
    // The scheduler may outlive this object. The guarded pointer turns null on destruction, which
    // is why the work passed in can capture a plain this.
    QPointer<QAAutomationHooks> alive(this);
    d_.scheduler.schedule(delayOf(seconds), [alive, work = std::move(work)] {
        if (alive)
            work();
    });
}

void QAAutomationHooks::waitForQAAutomationStopFile(const QString& path, double timeoutSeconds, std::function<void(bool)> done)
{
    // The deadline is fixed once, so the polling intervals do not add up to a longer wait. With a
    // timeout of 0 the first check already finds it reached and reports false without looking for
    // the file.
    const SteadyTime deadline = d_.scheduler.clock().now() + delayOf(std::max(0.0, timeoutSeconds));
    // The function has to schedule itself again, so it lives on the heap. It captures only a weak
    // pointer to itself; a strong one would form a cycle that is never freed.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [this, path, deadline, done = std::move(done), weakPoll = std::weak_ptr(poll)] {
        if (d_.scheduler.clock().now() < deadline) {
            if (QAAutomationFiles::stopFileExists(path)) {
                done(true);
                return;
            }
            // The lock succeeds because the caller of the running poll still holds it. The strong
            // copy then moves into the scheduled call and keeps the poll alive until the next
            // round.
            if (auto next = weakPoll.lock())
                afterDelay(kStopFilePollSeconds, [next] { (*next)(); });
            return;
        }
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("QA autorun stop file timeout"))
            .group()
            .kv(QStringLiteral("path"), path);
        done(false);
    };
    // The scheduled call holds the poll; the poll itself only looks itself up.
    (*poll)();
}

// Start and toggle differ in more than the condition: start sets the preferred application and is
// marked as an automation recording, while toggle leaves the application alone and starts with the
// hotkey trigger. Starting while a recording runs, or stopping while none does, changes nothing.
void QAAutomationHooks::handleQAAutomationRecordingAction(QAAutomationRecordingAction action, const std::optional<QString>& targetBundleIdentifier)
{
    if (!isQAAutomationEnabled()) {
        QALine(QStringLiteral("QA recording URL ignored"))
            .kv(QStringLiteral("reason"), QStringLiteral("disabled"))
            .kv(QStringLiteral("action"), toString(action))
            .kv(QStringLiteral("storedSwitchIgnored"), isStoredSwitchOn());
        return;
    }
    QALine(QStringLiteral("QA recording URL accepted")).kv(QStringLiteral("action"), toString(action));
    switch (action) {
    case QAAutomationRecordingAction::start:
        if (d_.host.isRecording())
            return;
        // Set before the recording starts. A missing identifier or an application that is not
        // running passes nothing, which replaces the value of an earlier run.
        d_.host.setQAAutomationPreferredExternalAppOverride(targetBundleIdentifier ? d_.host.runningApplication(*targetBundleIdentifier)
                                                                                   : std::nullopt);
        d_.host.startRecording(true, QAAutomationRecordingTrigger::qaAutomation);
        return;
    case QAAutomationRecordingAction::stop:
        if (d_.host.isRecording())
            d_.host.stopRecording();
        return;
    case QAAutomationRecordingAction::toggle:
        if (d_.host.isRecording())
            d_.host.stopRecording();
        else
            d_.host.startRecording(false, QAAutomationRecordingTrigger::hotkey);
        return;
    }
}

// Also the last step of a command autorun, so the switch and the busy state are checked when the
// delay is over and not only when it was scheduled.
void QAAutomationHooks::handleQAAutomationCommand(const QAAutomationCommandRequest& request)
{
    const int chars = int(request.text.size());
    if (!isQAAutomationEnabled()) {
        QALine(QStringLiteral("QA command URL ignored"))
            .kv(QStringLiteral("reason"), QStringLiteral("disabled"))
            .kv(QStringLiteral("chars"), chars)
            .kv(QStringLiteral("storedSwitchIgnored"), isStoredSwitchOn());
        return;
    }
    if (refusedAsBusy(QStringLiteral("QA command URL ignored")))
        return;
    QALine(QStringLiteral("QA command URL accepted")).kv(QStringLiteral("chars"), chars);
    // The text itself stays out of the log, which gives its untrimmed length. A request of white
    // space alone is logged as accepted but starts nothing.
    const QString text = request.text.trimmed();
    if (!text.isEmpty())
        d_.host.processQAAutomationAgentCommand(text);
}

void QAAutomationHooks::handleQAAutomationDictation(const QAAutomationDictationRequest& request)
{
    const int chars = int(request.text.size());
    if (!isQAAutomationEnabled()) {
        QALine(QStringLiteral("QA dictation URL ignored"))
            .kv(QStringLiteral("reason"), QStringLiteral("disabled"))
            .kv(QStringLiteral("chars"), chars)
            .kv(QStringLiteral("storedSwitchIgnored"), isStoredSwitchOn());
        return;
    }
    if (refusedAsBusy(QStringLiteral("QA dictation URL ignored")))
        return;
    // Looked up after the busy check, because a missing target writes a status word, and that
    // would overwrite the word of a run still going on.
    const auto target = targetOrRefuse(QStringLiteral("QA dictation URL ignored"), request.targetBundleIdentifier);
    if (!target)
        return;
    QALine(QStringLiteral("QA dictation URL accepted")).kv(QStringLiteral("chars"), chars).kv(QStringLiteral("target"), request.targetBundleIdentifier);
    d_.host.activate(*target);
    const QString text = request.text;
    const RunningApplicationInfo application = *target;
    afterDelay(0.12, [this, text, application] {
        // The target may have quit or a recording may have begun during the 0.12 s since it was
        // activated, so the earlier answers are not reused.
        const bool terminated = d_.host.isTerminated(application);
        if (terminated || d_.host.isRecording() || d_.host.isProcessing()) {
            QALine(QStringLiteral("QA dictation delayed abort"))
                .kv(QStringLiteral("targetTerminated"), terminated ? QStringLiteral("true") : QStringLiteral("false"))
                .kv(QStringLiteral("recording"), d_.host.isRecording() ? QStringLiteral("true") : QStringLiteral("false"))
                .kv(QStringLiteral("processing"), d_.host.isProcessing() ? QStringLiteral("true") : QStringLiteral("false"));
            return;
        }
        processQAAutomationDictation(text, application);
    });
}

// Shared by the URL request and the dictation autorun. The status words mark the order in which
// things happen: target captured, latency attempt begun, then text handed to the host. Text that
// is blank after trimming stops after the first word.
void QAAutomationHooks::processQAAutomationDictation(const QString& text, const RunningApplicationInfo& target)
{
    writeQAAutomationStatusIfNeeded(QStringLiteral("dictation_process_entered"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    d_.host.captureQAAutomationDeliveryTarget(target);
    writeQAAutomationStatusIfNeeded(QStringLiteral("dictation_target_captured"));
    beginLatencyAttempt();
    writeQAAutomationStatusIfNeeded(QStringLiteral("dictation_transcription_starting"));
    // If the count is 3 here and 4 after the call, a stage inside it has written its own word and
    // the one below is left out; if it is still 3, the word is written.
    const quint64 writesBefore = statusWrites_;
    d_.host.completeQAAutomationDictation(trimmed, target);
    // The text pipeline may already have run to a later stage inside the call (it does when
    // nothing it waits for is still pending); that stage's word stays the last one.
    if (statusWrites_ == writesBefore)
        writeQAAutomationStatusIfNeeded(QStringLiteral("dictation_transcription_returned"));
}

void QAAutomationHooks::handleQAAutomationAudioDictation(const QAAutomationAudioDictationRequest& request)
{
    // The fixture URL reads files: the master switch itself is needed here, as for every hook.
    if (!isQAAutomationEnabled()) {
        QALine(QStringLiteral("QA audio dictation URL ignored"))
            .kv(QStringLiteral("reason"), QStringLiteral("disabled"))
            .kv(QStringLiteral("storedSwitchIgnored"), isStoredSwitchOn());
        return;
    }
    // Resolved before the busy and target checks, so a bad fixture name is reported as such
    // whatever state the host is in.
    const auto path = QAAutomationAudioFixturePolicy::fixturePath(request, d_.environment());
    if (!path) {
        QALine(QStringLiteral("QA audio dictation URL ignored")).kv(QStringLiteral("reason"), QStringLiteral("invalid_fixture"));
        return;
    }
    if (refusedAsBusy(QStringLiteral("QA audio dictation URL ignored")))
        return;
    const auto target = targetOrRefuse(QStringLiteral("QA audio dictation URL ignored"), request.targetBundleIdentifier);
    if (!target)
        return;
    writeQAAutomationStatusIfNeeded(QStringLiteral("audio_dictation_fixture_loading"));
    QALine(QStringLiteral("QA audio dictation URL accepted"))
        .kv(QStringLiteral("fixture"), request.fixtureBasename)
        .kv(QStringLiteral("target"), request.targetBundleIdentifier);

    QPointer<QAAutomationHooks> alive(this);
    const RunningApplicationInfo application = *target;
    // Reading and decoding happen on the fixture queue, which gets copies of the path and the
    // application and does not touch this object. The result travels back in a shared pointer, and
    // the guarded pointer is looked at only on the main thread.
    d_.fixtureQueue.async([alive, fixture = *path, application] {
        auto loaded = std::make_shared<Result<QAAutomationAudioFixturePayload, QString>>(loadQAAutomationAudioFixture(fixture));
        postToMainThread([alive, loaded, application] {
            if (!alive)
                return;
            if (!loaded->ok()) {
                alive->writeQAAutomationStatusIfNeeded(QStringLiteral("audio_dictation_fixture_failed"));
                QALine(QStringLiteral("QA audio dictation fixture rejected"), LogLevel::Warning).kv(QStringLiteral("error"), loaded->error());
                return;
            }
            alive->continueAudioDictation(loaded->value(), application);
        });
    });
}

// Called once when the fixture has loaded and again after the activation pause, as either wait
// leaves time for the target to quit or another recording to start. Unlike refusedAsBusy it writes
// a status, because this run has already announced itself there.
bool QAAutomationHooks::abortAudioDictationIfStale(const RunningApplicationInfo& target)
{
    if (!d_.host.isTerminated(target) && !isBusy())
        return false;
    writeQAAutomationStatusIfNeeded(QStringLiteral("audio_dictation_delayed_abort"));
    QALine(QStringLiteral("QA audio dictation delayed abort")).kv(QStringLiteral("reason"), QStringLiteral("target_or_busy"));
    return true;
}

void QAAutomationHooks::continueAudioDictation(const QAAutomationAudioFixturePayload& payload, const RunningApplicationInfo& target)
{
    if (abortAudioDictationIfStale(target))
        return;
    d_.host.activate(target);
    // The payload is copied into the delayed call, since the loaded result it refers to is gone by
    // then. Copying is cheap, as QByteArray shares its data.
    afterDelay(0.12, [this, payload, target] {
        if (abortAudioDictationIfStale(target))
            return;
        // Warms the text pipeline before the audio goes in, under the name of the recording window
        // this run does not have.
        d_.host.prewarmDictationTextPipeline(QStringLiteral("qa_recording_window"));
        processQAAutomationAudioDictation(payload, target);
    });
}

void QAAutomationHooks::processQAAutomationAudioDictation(const QAAutomationAudioFixturePayload& payload, const RunningApplicationInfo& target)
{
    // A last look at the busy state, directly before the host is asked to open a cycle.
    if (isBusy()) {
        writeQAAutomationStatusIfNeeded(QStringLiteral("audio_dictation_delayed_abort"));
        return;
    }
    // A returned value is the reason for refusal; nothing returned means the cycle is open. The
    // latency attempt and the audio must wait for that, so a refused run leaves neither behind.
    if (const auto refusal = d_.host.beginQAAutomationAudioCycle(payload, target)) {
        writeQAAutomationStatusIfNeeded(QStringLiteral("audio_dictation_cycle_rejected"));
        QALine(QStringLiteral("QA audio dictation rejected"), LogLevel::Warning)
            .kv(QStringLiteral("reason"), *refusal == QAAutomationCycleRefusal::cycleBusy ? QStringLiteral("cycle_busy")
                                                                                          : QStringLiteral("recognizer_unavailable"));
        return;
    }
    beginLatencyAttempt();
    writeQAAutomationStatusIfNeeded(QStringLiteral("audio_dictation_released"));
    QALine(QStringLiteral("QA audio dictation released"))
        .kv(QStringLiteral("bytes"), qint64(payload.data.size()))
        .kv(QStringLiteral("duration"), fixed(payload.durationSeconds, 3))
        .kv(QStringLiteral("target"), target.bundleIdentifier.isEmpty() ? QStringLiteral("unknown") : target.bundleIdentifier);
    // From here on the fixture takes the road of a finished recording: the WAV bytes go in with
    // made-up evidence matching their duration, 100 voiced buffers for a fixture of 2 s.
    d_.host.recordingCompleted(payload.data, QAAutomationAudioFixturePolicy::captureEvidence(payload.durationSeconds));
    writeQAAutomationStatusIfNeeded(QStringLiteral("audio_dictation_submitted"));
}

// Picks at most one run, with command text before dictation text and a plain recording last. With
// a command text and the recording switch both set, only the command runs.
void QAAutomationHooks::scheduleQAAutomationAutorunIfNeeded()
{
    using namespace QAAutomationAutorunPolicy;
    const QProcessEnvironment environment = d_.environment();
    writeQAAutomationStatusIfNeeded(QStringLiteral("autorun_entry"));
    AutorunSettings settings;
    settings.commandText = environment.value(kAutorunCommandText).trimmed();
    settings.dictationText = environment.value(kAutorunDictationText).trimmed();
    if (!isRequested(environment)) {
        writeQAAutomationStatusIfNeeded(QStringLiteral("autorun_not_requested"));
        return;
    }
    // One autorun per object: a further call still writes its entry word but schedules nothing
    // more.
    if (autorunScheduled_)
        return;
    autorunScheduled_ = true;

    settings.targetBundle = value(environment, kAutorunTargetBundle);
    // The second variable is asked only when the first is not set at all; one set to empty text is
    // kept and blocks the fallback.
    if (!settings.targetBundle)
        settings.targetBundle = value(environment, kTargetBundle);
    settings.targetProcessIdentifier = processIdentifier(value(environment, kAutorunTargetPid));
    if (const auto stopFile = value(environment, kAutorunStopFile); stopFile && !stopFile->trimmed().isEmpty())
        settings.stopFile = stopFile->trimmed();
    // An absent, unreadable or negative number falls back to the default, so a typing error in a
    // variable does not cancel the run.
    settings.startDelay = timeInterval(value(environment, kAutorunStartDelaySeconds), kDefaultStartDelaySeconds);
    settings.stopTimeout = timeInterval(value(environment, kAutorunStopTimeoutSeconds), kDefaultStopTimeoutSeconds);
    settings.stopAfter = timeInterval(value(environment, kAutorunStopAfterSeconds), 0);

    if (!settings.commandText.isEmpty()) {
        QALine(QStringLiteral("QA command autorun scheduled"))
            .kv(QStringLiteral("chars"), int(settings.commandText.size()))
            .kv(QStringLiteral("startDelay"), fixed(settings.startDelay, 2));
        afterDelay(settings.startDelay, [this, text = settings.commandText] { handleQAAutomationCommand(QAAutomationCommandRequest{text}); });
        return;
    }
    // A process identifier alone is not enough to get past this point; the bundle has to be named
    // as well.
    if (!settings.dictationText.isEmpty() && (!settings.targetBundle || settings.targetBundle->isEmpty())) {
        // Text to dictate but nowhere to put it: the run ends, rather than opening the
        // microphone for a recording nobody asked for.
        writeQAAutomationStatusIfNeeded(QStringLiteral("dictation_target_unavailable"));
        QALine(QStringLiteral("QA dictation autorun skipped")).kv(QStringLiteral("reason"), QStringLiteral("no_target"));
        return;
    }
    if (!settings.dictationText.isEmpty()) {
        d_.host.prepareAfterUserInitiatedDictation();
        // The text rules compile while the run waits for its start, not on the dictation's road.
        d_.host.prewarmDictationTextPipeline(QStringLiteral("qa_dictation_autorun"));
        writeQAAutomationStatusIfNeeded(QStringLiteral("dictation_scheduled"));
        QALine(QStringLiteral("QA dictation autorun scheduled"))
            .kv(QStringLiteral("chars"), int(settings.dictationText.size()))
            .kv(QStringLiteral("target"), *settings.targetBundle)
            .kv(QStringLiteral("startDelay"), fixed(settings.startDelay, 2));
        afterDelay(settings.startDelay, [this, settings] { runDictationAutorun(settings); });
        return;
    }
    QALine(QStringLiteral("QA autorun scheduled"))
        .kv(QStringLiteral("targetBundle"), settings.targetBundle.value_or(QStringLiteral("none")))
        .kv(QStringLiteral("stopFile"), settings.stopFile.value_or(QStringLiteral("none")))
        .kv(QStringLiteral("startDelay"), fixed(settings.startDelay, 2))
        .kv(QStringLiteral("timeout"), fixed(settings.stopTimeout, 1));
    afterDelay(settings.startDelay, [this, settings] { runRecordingAutorun(settings); });
}

void QAAutomationHooks::runDictationAutorun(const AutorunSettings& settings)
{
    std::optional<RunningApplicationInfo> target;
    // The process identifier is tried first, as it singles out one of several running copies. The
    // bundle is the fallback when no application has that identifier, but not when the one found
    // has terminated.
    if (settings.targetProcessIdentifier)
        target = d_.host.runningApplication(qint64(*settings.targetProcessIdentifier));
    if (!target && settings.targetBundle)
        target = d_.host.runningApplication(*settings.targetBundle);
    if (!target || d_.host.isTerminated(*target)) {
        writeQAAutomationStatusIfNeeded(QStringLiteral("dictation_target_unavailable"));
        QALine(QStringLiteral("QA dictation autorun skipped")).kv(QStringLiteral("reason"), QStringLiteral("target_or_recording"));
        return;
    }
    d_.host.activate(*target);
    afterDelay(0.12, [this, text = settings.dictationText, application = *target] {
        writeQAAutomationStatusIfNeeded(QStringLiteral("dictation_processing"));
        processQAAutomationDictation(text, application);
    });
}

void QAAutomationHooks::runRecordingAutorun(const AutorunSettings& settings)
{
    // A recording already under way is left as it is, with its own target, but the stop rules
    // below still apply to it.
    if (!d_.host.isRecording()) {
        d_.host.setQAAutomationPreferredExternalAppOverride(settings.targetBundle ? d_.host.runningApplication(*settings.targetBundle)
                                                                                  : std::nullopt);
        d_.host.startRecording(true, QAAutomationRecordingTrigger::qaAutomation);
    }
    // The recording may have ended by other means before the timer or the stop file comes round,
    // so the state is asked again at that moment.
    const auto stopIfRecording = [this] {
        if (!d_.host.isRecording())
            return;
        QALine(QStringLiteral("QA autorun stopping recording"));
        d_.host.stopRecording();
    };
    if (settings.stopFile) {
        // The result is ignored on purpose: whether the file appeared or the time ran out, the
        // recording stops. A stop file also takes precedence over the stop-after time, which is
        // not looked at here.
        waitForQAAutomationStopFile(*settings.stopFile, settings.stopTimeout, [stopIfRecording](bool) { stopIfRecording(); });
        return;
    }
    // Without a stop file or a time of its own, the recording still ends at the stop timeout
    // instead of keeping the microphone open until something else stops it.
    afterDelay(settings.stopAfter > 0 ? settings.stopAfter : settings.stopTimeout, stopIfRecording);
}

}  // namespace ploxen
