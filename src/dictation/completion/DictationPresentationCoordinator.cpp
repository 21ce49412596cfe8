/*
 * Drives a repeating tick that captures audio, transcribes it in a detached coroutine, stabilises
 * the result, presents it and, where allowed, writes it into the target. Starting and stopping
 * raise `generation_`; timer actions and transcriptions carry the number they began with, so late
 * ones are recognised and dropped. `isTickInFlight_` admits one transcription at a time. Partial
 * results after release skip the loop and join at the cue check. The record of the written preview
 * (text, target kind, time, character count) feeds merging, patching and rollback alike, and it
 * survives `stopLivePreview`.
 */
#include "dictation/completion/DictationPresentationCoordinator.h"

#include "dictation/completion/UserPerceivedCharacters.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace ploxen {

namespace {

const QString kTag = QStringLiteral("[Ploxen]");

QString typeName(const std::type_info& type)
{
    int status = 0;
    // `__cxa_demangle` allocates the buffer and leaves it to the caller, so the name is copied
    // into the QString before the free. On failure the mangled name is used, and freeing a null
    // pointer does nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

// Small changes wait for a word or sentence boundary, so the target does not flicker per letter.
bool endsAtBoundary(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar last = text.back();
    return last.isSpace() || last == QLatin1Char('.') || last == QLatin1Char(',') || last == QLatin1Char('!')
        || last == QLatin1Char('?');
}

QString lastCharacters(const QString& text, int count)
{
    const QStringList characters = UserPerceivedCharacters::split(text);
    // Counts whole user-perceived characters, so the cut never splits one. Of 300 characters and a
    // count of 220, the last 220 remain; a shorter text comes back whole.
    return characters.mid(std::max<qsizetype>(0, characters.size() - count)).join(QString());
}

}  // namespace

DictationPresentationCoordinator::DictationPresentationCoordinator(Operations operations, Scheduler& scheduler,
                                                                   LivePreviewServices services)
    : ops_(std::move(operations))
    , scheduler_(scheduler)
    , services_(std::move(services))
{
}

DictationPresentationCoordinator::~DictationPresentationCoordinator()
{
    // A detached transcription may still be running after this. `lifetime_` dies with the object,
    // and the coroutine checks it before it touches the coordinator again.
    timer_.cancel();
    if (task_)
        task_->cancel();
}

void DictationPresentationCoordinator::beginCycle()
{
    assertMainThread("DictationPresentationCoordinator::beginCycle");
    services_.clearStagedLivePreviewCycle();
    forgetInjectedPreview();
    // This is the only place that lifts the suppression, so a cue heard once holds through stops
    // and restarts of the loop until the next cycle begins. A running loop is not stopped here.
    suppressForThoughtAwareDictation_ = false;
    previewMode_ = SonvalePreviewMode::off;
    previewTicksStarted_ = 0;
    previewTicksCompleted_ = 0;
    previewTicksFailed_ = 0;
}

void DictationPresentationCoordinator::startLivePreviewIfNeeded(double initialDelaySeconds)
{
    assertMainThread("DictationPresentationCoordinator::startLivePreviewIfNeeded");
    // Stopping comes before the permission check, so a refused start still leaves the preview idle
    // rather than running on from earlier.
    stopLivePreview(QStringLiteral("restart"));
    if (!ops_.shouldRunLivePreview())
        return;
    previewMode_ = SonvalePreviewMode::cumulativeReplay;
    previewTicksStarted_ = 0;
    previewTicksCompleted_ = 0;
    previewTicksFailed_ = 0;
    const int generation = ++generation_;
    isTickInFlight_ = false;

    // NaN, infinite and negative delays all count as 0.
    const double delay = std::isfinite(initialDelaySeconds) ? std::max(0.0, initialDelaySeconds) : 0.0;
    if (delay > 0) {
        std::weak_ptr<int> alive = lifetime_;
        timer_ = scheduler_.schedule(secondsToDuration(delay), [this, alive, generation] {
            if (!alive.expired())
                activateLivePreviewTicks(generation);
        });
    } else {
        // This runs within the call, so the first capture and the "started" log line can come
        // before the "armed" line below.
        activateLivePreviewTicks(generation);
    }
    LogLine(kTag, QStringLiteral("🧪"))
        .text(QStringLiteral("Live chunked preview armed"))
        .kv(QStringLiteral("generation"), generation)
        .kv(QStringLiteral("delay_ms"), int(delay * 1000));
}

void DictationPresentationCoordinator::stopLivePreview(const QString& reason)
{
    assertMainThread("DictationPresentationCoordinator::stopLivePreview");
    // The metrics have to be taken before the reset below, which clears the in-flight flag they
    // report.
    if (reason == QLatin1String("stop_recording")) {
        services_.stageLivePreviewCycle(makeLivePreviewMetrics(previewMode_, previewTicksStarted_,
                                                               previewTicksCompleted_, previewTicksFailed_,
                                                               isTickInFlight_));
    }
    // Raised before the cancellation, so that a transcription ending because of it already finds
    // its generation outdated and changes nothing. The mode and the tick counters keep their
    // values after the stop.
    ++generation_;
    timer_.cancel();
    timer_ = {};
    if (task_)
        task_->cancel();
    task_.reset();
    isTickInFlight_ = false;
    // The count of preview characters standing in an external application is kept: it describes
    // the target, not the loop, and the rollback after release needs it to remove exactly them.
    LogLine(kTag, QStringLiteral("🧪")).text(QStringLiteral("Live chunked preview stopped")).kv(QStringLiteral("reason"), reason);
}

void DictationPresentationCoordinator::activateLivePreviewTicks(int generation)
{
    // A start-delay timer from an earlier generation ends here without arming anything.
    if (!ops_.shouldRunLivePreview() || generation != generation_)
        return;
    timer_.cancel();
    // The next tick is armed before the first one runs, so the time spent capturing does not delay
    // it. Activated at 0 s, the loop is due at 0.55, 1.10 and 1.65 s.
    scheduleTick(generation, scheduler_.clock().now() + secondsToDuration(livePreviewIntervalSeconds));
    runLivePreviewTick(generation);
    LogLine(kTag, QStringLiteral("🧪"))
        .text(QStringLiteral("Live chunked preview started"))
        .kv(QStringLiteral("generation"), generation);
}

// A repeating timer on fixed due times: a late firing does not shift the cadence, and firings
// missed while the main thread was busy are skipped rather than bunched.
void DictationPresentationCoordinator::scheduleTick(int generation, SteadyTime due)
{
    const Duration delay = std::max(Duration::zero(), due - scheduler_.clock().now());
    std::weak_ptr<int> alive = lifetime_;
    timer_ = scheduler_.schedule(delay, [this, alive, generation, due] {
        if (alive.expired())
            return;
        const Duration interval = secondsToDuration(livePreviewIntervalSeconds);
        SteadyTime next = due + interval;
        const SteadyTime now = scheduler_.clock().now();
        // Due at 0.55 s but fired at 1.80 s, the loop steps over 1.10 and 1.65 and arms 2.20. A
        // due time equal to now is skipped as well, so the timer is not rearmed with no delay.
        while (next <= now)
            next += interval;
        // Rearming does not depend on whether the tick below is allowed to run, so a preview that
        // is refused for a while picks up again by itself. The loop ends when its timer is
        // cancelled.
        scheduleTick(generation, next);
        runLivePreviewTick(generation);
    });
}

void DictationPresentationCoordinator::runLivePreviewTick(int generation)
{
    // A transcription slower than the interval makes the firings in between do nothing; they are
    // not queued, as each snapshot contains all audio so far anyway.
    if (!ops_.shouldRunLivePreview() || generation != generation_ || isTickInFlight_)
        return;
    std::optional<QByteArray> audio = ops_.capturePreviewAudio();
    if (!audio)
        return;
    ++previewTicksStarted_;
    // Flag and token have to be set before the coroutine starts. It runs at once up to its first
    // suspension and may even finish within this call; setting the flag afterwards would then
    // leave it on and block the ticks that follow.
    isTickInFlight_ = true;
    CancellationToken token;
    task_ = token;
    startDetached(transcribeTick(this, lifetime_, generation, std::move(*audio), token),
                  QStringLiteral("live preview tick"));
}

// Static, with its arguments held by value in the coroutine frame, because the frame can outlive
// the coordinator. After the await, `self` may be used only once `lifetime` has been checked.
QCoro::Task<void> DictationPresentationCoordinator::transcribeTick(DictationPresentationCoordinator* self,
                                                                   std::weak_ptr<int> lifetime, int generation,
                                                                   QByteArray audio, CancellationToken token)
{
    std::optional<LivePreviewTranscription> outcome;
    try {
        // Called before the first suspension, while the coordinator certainly exists.
        outcome = co_await self->ops_.transcribePreview(std::move(audio), token);
    } catch (const std::exception& error) {
        // `typeid` on the reference gives the thrown type, not `std::exception`. Turning the
        // exception into a value lets the tick finish normally; if it escaped, the in-flight flag
        // would stay set and no further tick would run until the next stop or start.
        outcome = failure(LivePreviewTranscriptionError::failed(typeName(typeid(error))));
    } catch (...) {
        outcome = failure(LivePreviewTranscriptionError::failed(QStringLiteral("unknown")));
    }
    if (lifetime.expired())
        co_return;
    self->completeLivePreviewTick(generation, *outcome);
}

void DictationPresentationCoordinator::completeLivePreviewTick(int generation,
                                                               const LivePreviewTranscription& outcome)
{
    if (!outcome.ok()) {
        // An outdated result must not touch the counters or the in-flight flag, which may by now
        // belong to a newer loop.
        if (generation != generation_)
            return;
        // A cancellation ends the tick without counting as a failure.
        if (!outcome.error().isCancellation) {
            ++previewTicksFailed_;
            LogLine(kTag, QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Live chunked preview tick failed"))
                .kv(QStringLiteral("errorType"), outcome.error().errorType);
        }
        finishLivePreviewTick(generation);
        return;
    }

    const QString text = outcome.value().text.trimmed();
    if (generation != generation_)
        return;
    // Text that arrives once recording has ended is discarded, but the tick still has to be
    // finished to free the loop.
    if (text.isEmpty() || !ops_.isRecording()) {
        finishLivePreviewTick(generation);
        return;
    }
    const std::optional<QString>& language = outcome.value().language;
    const QString languageHint = language && !language->isEmpty() ? *language : ops_.currentLanguage();
    // Under suppression the ticks go on transcribing and counting; only the use of their text
    // stops.
    if (!suppressForThoughtAwareDictation_) {
        // The cue is looked for in the unmerged text and before anything is ingested, so a partial
        // with an active cue is neither presented nor written.
        if (services_.isThoughtAwareCueActive(text)) {
            suppressForThoughtAwareCue();
        } else {
            services_.ingestPreviewText(text);
            if (const std::optional<QString> stabilized = stabilizedPreviewText(text, languageHint)) {
                // Presenting does not depend on writing: the partial is shown even where injection
                // is not allowed, or is held back by the checks that follow.
                ops_.presentPartial(*stabilized, 0.5f);
                if (ops_.shouldInjectLivePreview())
                    applyPreviewInjectionIfNeeded(*stabilized);
            }
        }
    }
    finishLivePreviewTick(generation);
}

void DictationPresentationCoordinator::finishLivePreviewTick(int generation)
{
    // Checked again because the operations called while handling the result may have stopped or
    // restarted the preview.
    if (generation != generation_)
        return;
    // Failed and cancelled ticks count as completed too: five finished ticks, one of them failed,
    // give 5 completed and 1 failed.
    ++previewTicksCompleted_;
    isTickInFlight_ = false;
    task_.reset();
}

void DictationPresentationCoordinator::suppressForThoughtAwareCue()
{
    // Set first, so a partial result that arrives during the rollback is already turned away. The
    // tick loop itself keeps running.
    suppressForThoughtAwareDictation_ = true;
    services_.endSentenceSession(QStringLiteral("thought_aware_cue"));
    rollbackPreviewIfNeeded(QStringLiteral("thought_aware_cue_detected"));
    LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️"))
        .kv(QStringLiteral("livePreview"), QStringLiteral("suppressed"))
        .kv(QStringLiteral("reason"), QStringLiteral("thought_aware_cue"));
}

void DictationPresentationCoordinator::handlePostReleasePartialResult(const QString& partialText, float progress)
{
    assertMainThread("DictationPresentationCoordinator::handlePostReleasePartialResult");
    // No generation is checked here, since these results come from outside the loop. A cue heard
    // during the recording still silences them.
    if (suppressForThoughtAwareDictation_)
        return;
    if (services_.isThoughtAwareCueActive(partialText)) {
        suppressForThoughtAwareCue();
        return;
    }
    services_.ingestPreviewText(partialText);
    const std::optional<QString> stabilized = stabilizedPreviewText(partialText, ops_.currentLanguage());
    if (!stabilized)
        return;
    if (ops_.shouldPresentPostReleasePreview())
        ops_.presentPartial(*stabilized, progress);
    if (ops_.shouldInjectPostReleasePreview())
        applyPreviewInjectionIfNeeded(*stabilized);
}

void DictationPresentationCoordinator::applyPreviewInjectionIfNeeded(const QString& text)
{
    if (text.isEmpty() || text == lastInjectedPreviewText_)
        return;
    if (!lastInjectedPreviewText_.isEmpty()) {
        // Only the lengths are compared. From "hello wor" to "hello world" the difference is 2 and
        // the text waits; "hello world." differs by 3 and goes on. A rewrite of equal length also
        // waits unless it ends at a boundary.
        const int difference =
            std::abs(UserPerceivedCharacters::count(text) - UserPerceivedCharacters::count(lastInjectedPreviewText_));
        if (difference <= 2 && !endsAtBoundary(text))
            return;
    }
    const SteadyTime now = scheduler_.clock().now();
    // Text held back here is not queued; a later partial has to bring it. Only recorded writes
    // move the time, so a refused attempt does not postpone the next one.
    if (lastInjectionAt_ && now - *lastInjectionAt_ < secondsToDuration(injectionThrottleSeconds))
        return;

    const PreviewTarget target = ops_.isInAppTargetActive() ? PreviewTarget::inApp : PreviewTarget::external;
    // Focus moved to a target of the other kind: the written preview cannot be edited there, and
    // patching it would send keystrokes to text that is not the preview.
    if (didInjectPreview_ && previewTarget_ != target)
        return;

    if (target == PreviewTarget::inApp) {
        // An in-app target is given the whole new text together with the text it replaces, so no
        // patch has to be computed. On the first write there is no previous text.
        const std::optional<QString> previous =
            didInjectPreview_ ? std::optional<QString>(lastInjectedPreviewText_) : std::nullopt;
        if (ops_.injectPreview(text, PloxenTextInjectionMode::previewUpdate, previous)) {
            externalPatchCount_ = 0;
            recordInjection(text, now, PreviewTarget::inApp);
        }
        return;
    }
    if (didInjectPreview_) {
        applyExternalPatch(text, now);
        return;
    }
    // The count is recorded only once the text has arrived. Otherwise a rollback would delete
    // characters that are not the preview's.
    if (ops_.injectPreview(text, PloxenTextInjectionMode::append, std::nullopt)) {
        externalPatchCount_ = UserPerceivedCharacters::count(text);
        recordInjection(text, now, PreviewTarget::external);
    }
}

void DictationPresentationCoordinator::applyExternalPatch(const QString& text, SteadyTime now)
{
    using Calculator = StreamingPreviewPatchCalculator;
    // A reference to the member, not a copy: after `recordInjection` or `forgetInjectedPreview` it
    // no longer holds the old text.
    const QString& previous = lastInjectedPreviewText_;
    // A patch is typed only when it turns exactly the written text into the new one. The patch
    // over the last characters of each text alone would otherwise type a wrong text whenever the
    // two texts differ before that window.
    auto usable = [&](const std::optional<Calculator::Patch>& patch) {
        return patch && isAcceptablePatch(*patch) && Calculator::applied(previous, *patch) == text.trimmed();
    };
    std::optional<Calculator::Patch> patch = Calculator::patch(previous, text);
    if (!usable(patch)) {
        // The second attempt compares only the last 220 characters of both texts. If that fails
        // too, the target keeps its old text and a later partial tries again.
        patch = Calculator::patch(lastCharacters(previous, patchWindow), lastCharacters(text, patchWindow));
        if (!usable(patch))
            return;
    }
    if (patch->deleteCharacterCount > 0 && !ops_.deleteExternalCharacters(patch->deleteCharacterCount))
        return;
    if (!patch->insertionText.isEmpty()
        && !ops_.injectPreview(patch->insertionText, PloxenTextInjectionMode::append, std::nullopt)) {
        if (patch->deleteCharacterCount > 0) {
            // The deletion went through: the target now holds the written text less its tail.
            // Record that, so the next patch and the rollback count from what truly stands there.
            Calculator::Patch deletionOnly;
            deletionOnly.deleteCharacterCount = patch->deleteCharacterCount;
            const QString standing = Calculator::applied(previous, deletionOnly);
            // Recording an empty text would leave `didInjectPreview_` set with a count of 0, and a
            // rollback would then send an undo although no preview text is left.
            if (standing.isEmpty()) {
                forgetInjectedPreview();
                return;
            }
            externalPatchCount_ = UserPerceivedCharacters::count(standing);
            recordInjection(standing, now, PreviewTarget::external);
        }
        return;
    }
    externalPatchCount_ = UserPerceivedCharacters::count(text);
    recordInjection(text, now, PreviewTarget::external);
}

// Does not touch `externalPatchCount_`; each caller sets it first, to 0 for in-app text and to the
// full length for external text.
void DictationPresentationCoordinator::recordInjection(const QString& text, SteadyTime at, PreviewTarget target)
{
    didInjectPreview_ = true;
    lastInjectedPreviewText_ = text;
    lastInjectionAt_ = at;
    previewTarget_ = target;
}

void DictationPresentationCoordinator::rollbackPreviewIfNeeded(const QString& reason)
{
    assertMainThread("DictationPresentationCoordinator::rollbackPreviewIfNeeded");
    // Nothing written, nothing to remove: an undo now would reach whatever the user last typed.
    if (didInjectPreview_) {
        LogLine(kTag, QStringLiteral("🧪")).text(QStringLiteral("Rolling back partial injection preview (%1)").arg(reason));
        // The recorded kind decides, not the target that is active now, since focus may have moved
        // since the write.
        if (previewTarget_ == PreviewTarget::inApp) {
            ops_.clearInAppPreview(lastInjectedPreviewText_);
        } else if (externalPatchCount_ >= 1) {
            // Deleting the exact number of characters comes first; undo is used only when that
            // fails or no count is known.
            if (!ops_.deleteExternalCharacters(externalPatchCount_))
                ops_.undoExternalInjection();
        } else {
            ops_.undoExternalInjection();
        }
    }
    // Forgotten even if the removal failed, so a second call does nothing to the target.
    forgetInjectedPreview();
}

void DictationPresentationCoordinator::resetPreviewState()
{
    assertMainThread("DictationPresentationCoordinator::resetPreviewState");
    forgetInjectedPreview();
}

void DictationPresentationCoordinator::forgetInjectedPreview()
{
    didInjectPreview_ = false;
    // Clearing the text also makes `stabilizedPreviewText` start afresh, and dropping the time
    // lets the next write through without the throttle.
    lastInjectedPreviewText_.clear();
    lastInjectionAt_.reset();
    externalPatchCount_ = 0;
    previewTarget_ = PreviewTarget::none;
}

void DictationPresentationCoordinator::runCurrentLivePreviewTickForTesting()
{
    // Passes the same checks as a timed tick, so it does nothing while one is in flight.
    runLivePreviewTick(generation_);
}

void DictationPresentationCoordinator::activateLivePreviewTicksForTesting(int generation)
{
    activateLivePreviewTicks(generation);
}

DictationPresentationCoordinator::LivePreviewTickState
DictationPresentationCoordinator::livePreviewTickStateForTesting() const
{
    // The values follow the field order of `LivePreviewTickState`; swapping the two counters would
    // still compile.
    return {generation_, isTickInFlight_, previewTicksCompleted_, previewTicksFailed_};
}

}  // namespace ploxen
