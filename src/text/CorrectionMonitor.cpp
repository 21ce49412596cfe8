/*
 * Watches the text field that dictated text went into and, when the user then edits a word there,
 * offers the before-and-after pair as a correction. A watch is armed with retries until a field is
 * found, then follows that field by accessibility events and by polling, both of which end in the
 * same change handler. If the text is still being pasted, the first change seen is the paste
 * itself and becomes the baseline; later changes start a debounced evaluation that compares the
 * field with that baseline. A watch ends after one detected pair, on its time limit, or when
 * another begins, and ending it resets the state that all these steps share.
 */
#include "text/CorrectionMonitor.h"

#include "platform/Log.h"
#include "text/TextTools.h"

#include <algorithm>

namespace ploxen {

namespace {

const QString kCorrectionMonitorTag = QStringLiteral("[CorrectionMonitor]");

// Runs `work` while the monitor that scheduled it still exists.
std::function<void()> whileAlive(const std::shared_ptr<bool>& alive, std::function<void()> work)
{
    // The callback holds only a weak reference, so a pending timer or observer does not keep the
    // token alive. Work that captures a bare `this` is skipped once the monitor and its token are
    // gone.
    return [weak = std::weak_ptr<bool>(alive), work = std::move(work)] {
        if (weak.lock())
            work();
    };
}

}  // namespace

CorrectionMonitor::CorrectionMonitor(Environment environment)
    : environment_(std::move(environment))
{
}

CorrectionMonitor::~CorrectionMonitor()
{
    stopMonitoring();
}

// A readable but empty field counts as a baseline: the test is whether there is a value, not
// whether it has text. An unreadable field is worth watching only while a paste is awaited, since
// the first text read from it can then serve as the baseline; otherwise there would be nothing to
// compare edits with, so arming is tried again.
CorrectionMonitor::ObservationArmDisposition CorrectionMonitor::classifyObservationArmState(
    const std::optional<QString>& currentValue, bool awaitingInjectedBaseline)
{
    if (currentValue)
        return {ArmKind::watchWithBaseline, *currentValue};
    return {awaitingInjectedBaseline ? ArmKind::watchAwaitingReadableBaseline : ArmKind::retry, QString()};
}

// The same difference means two things depending on the flag. While a paste is awaited, ""
// becoming "Hello Ana" is the paste and gives the baseline; afterwards "Hello Ana" becoming "Hello
// Anna" is an edit and leads to an evaluation. An unchanged value is ignored in both phases, so an
// event and a poll that report the same text act once.
CorrectionMonitor::ObservedValueChangeDisposition CorrectionMonitor::classifyObservedValueChange(const QString& previousValue,
                                                                                                 const QString& currentValue,
                                                                                                 bool awaitingInjectedBaseline)
{
    if (previousValue == currentValue)
        return {ChangeKind::ignore, QString()};
    return {awaitingInjectedBaseline ? ChangeKind::captureInjectedBaseline : ChangeKind::scheduleLearning, currentValue};
}

void CorrectionMonitor::beginMonitoring(const QString& insertedText, std::optional<AccessibleElement> preferredElement,
                                        std::optional<qint64> preferredProcess, bool awaitInjectedBaseline)
{
    // Comes before the check for blank text, so a blank insertion still ends the watch before it
    // and starts none.
    stopMonitoring();
    const QString trimmed = TextTools::trimmed(insertedText);
    if (trimmed.isEmpty())
        return;
    insertedTokenSequence_ = CorrectionPairDetection::tokenize(trimmed);
    // Held in lower case, so that "Anna" is kept as "anna"; `evaluate` hands these words to the
    // pair detection.
    for (const QString& token : std::as_const(insertedTokenSequence_))
        insertedWords_.insert(token.toLower());
    preferredElement_ = std::move(preferredElement);
    preferredProcess_ = preferredProcess;
    awaitingInjectedBaseline_ = awaitInjectedBaseline;
    startedAt_ = environment_.scheduler->clock().now();
    LogLine(kCorrectionMonitorTag).text(QStringLiteral("Armed learning watch for %1 inserted tokens").arg(insertedWords_.size()));
    if (awaitInjectedBaseline)
        LogLine(kCorrectionMonitorTag).text(QStringLiteral("Waiting for injected baseline before evaluating manual edits"));
    armObservation(kInitialArmDelay, 0);
}

// Returns the monitor to its idle state and may be called when nothing is being watched.
// `beginMonitoring` relies on it to clear every trace of the last watch, the inserted words above
// all, before filling in the new ones.
void CorrectionMonitor::stopMonitoring()
{
    detachObserver();
    observedElement_.reset();
    preferredElement_.reset();
    preferredProcess_.reset();
    baselineValue_.clear();
    lastObservedValue_.clear();
    insertedWords_.clear();
    insertedTokenSequence_.clear();
    learned_ = false;
    awaitingInjectedBaseline_ = false;
    startedAt_.reset();
    lastObservedChangeAt_.reset();
    // A poll callback that is already running compares its own generation with this one, so
    // raising it keeps that callback from installing a further poll.
    ++pollGeneration_;
    for (TimerHandle* timer : {&pollTimer_, &timeout_, &debounce_, &arm_}) {
        timer->cancel();
        *timer = TimerHandle();
    }
}

// --- Arming ----------------------------------------------------------------------------------------

void CorrectionMonitor::armObservation(Duration delay, int attempt)
{
    arm_.cancel();
    arm_ = environment_.scheduler->schedule(delay, whileAlive(alive_, [this, attempt] { attemptArm(attempt); }));
}

void CorrectionMonitor::attemptArm(int attempt)
{
    // An arming timer may fire after a field has been taken or the watch has ended; it must then
    // neither replace the field nor retry.
    if (observedElement_ || !isMonitoring())
        return;
    // The element given by the caller takes precedence over the focus. After a failed attempt
    // `retryArm` has dropped it, so later attempts look at the focused field.
    const std::optional<AccessibleElement> candidate = preferredElement_ ? preferredElement_ : focusedEditableElement();
    if (!candidate) {
        retryArm(attempt);
        return;
    }
    const ObservationArmDisposition disposition = classifyObservationArmState(readableText(*candidate), awaitingInjectedBaseline_);
    switch (disposition.kind) {
    case ArmKind::watchWithBaseline:
        LogLine(kCorrectionMonitorTag)
            .text((awaitingInjectedBaseline_ ? QStringLiteral("Watching text target before paste settles (baselineChars=%1)")
                                             : QStringLiteral("Watching text target (baselineChars=%1)"))
                      .arg(disposition.baseline.size()));
        watch(*candidate, disposition.baseline);
        return;
    case ArmKind::watchAwaitingReadableBaseline:
        LogLine(kCorrectionMonitorTag)
            .text(QStringLiteral("Armed watch with unreadable text target; waiting for first readable baseline"));
        watch(*candidate, QString());
        return;
    case ArmKind::retry:
        retryArm(attempt);
        return;
    }
}

// Attempts count from 0 and the limit is checked after a failure, so the attempt numbered
// `kMaxArmAttempts` is still made: a limit of 3 would allow four tries, 0 to 3.
void CorrectionMonitor::retryArm(int attempt)
{
    if (attempt >= kMaxArmAttempts) {
        LogLine(kCorrectionMonitorTag).text(QStringLiteral("Gave up arming learning watch: no focused editable text target"));
        return;
    }
    // The preferred element could not be used, so the next attempt falls back to the focused
    // field; `preferredProcess_` stays and still narrows that search.
    preferredElement_.reset();
    armObservation(kArmRetryDelay, attempt + 1);
}

// Both values start from the same text, but they part later: `lastObservedValue_` follows each
// change, while `baselineValue_` stays at the text that edits are measured against. The time limit
// is set here and is not restarted when the paste lands or the watch moves to another field.
void CorrectionMonitor::watch(const AccessibleElement& element, const QString& baseline)
{
    observedElement_ = element;
    baselineValue_ = baseline;
    lastObservedValue_ = baseline;
    lastObservedChangeAt_.reset();
    installObserver(element);
    installPolling();
    timeout_.cancel();
    timeout_ = environment_.scheduler->schedule(kWatchDuration, whileAlive(alive_, [this] { stopMonitoring(); }));
}

void CorrectionMonitor::installObserver(const AccessibleElement& element)
{
    // Removes the observer of the field watched before, so that at most one is registered at a
    // time.
    detachObserver();
    observerToken_ = environment_.accessibility->onTextChanged(element, whileAlive(alive_, [this] { handleValueChange(); }));
    if (observerToken_ == 0)
        LogLine(kCorrectionMonitorTag).text(QStringLiteral("Watched text target sends no text-changed events; polling only"));
}

void CorrectionMonitor::detachObserver()
{
    if (observerToken_ != 0 && environment_.accessibility)
        environment_.accessibility->removeObserver(observerToken_);
    observerToken_ = 0;
}

// Each poll is a single shot that schedules the next one, which lets the interval be chosen afresh
// every time. The generation number tells a callback whether it still owns the chain: if the
// change it handled captured the paste baseline, `handleValueChange` has already installed a new
// poll, and a second one from here would be superfluous.
void CorrectionMonitor::installPolling()
{
    pollTimer_.cancel();
    const quint64 generation = ++pollGeneration_;
    const Duration interval = awaitingInjectedBaseline_ ? kBaselinePollInterval : kPollInterval;
    pollTimer_ = environment_.scheduler->schedule(interval, whileAlive(alive_, [this, generation] {
                                                      handleValueChange();
                                                      // Polls on unless the watch ended or the
                                                      // change installed a poll of its own.
                                                      if (generation == pollGeneration_ && isMonitoring() && observedElement_)
                                                          installPolling();
                                                  }));
}

// --- Changes and evaluation --------------------------------------------------------------------------

void CorrectionMonitor::handleValueChange()
{
    if (learned_ || !isMonitoring())
        return;
    std::optional<AccessibleElement> element = observedElement_;
    std::optional<QString> text = element ? readableText(*element) : std::nullopt;
    if (!text) {
        // The watched field cannot be read (any more): fall back to the focused editable field.
        element = focusedEditableElement();
        text = element ? readableText(*element) : std::nullopt;
        if (!text)
            return;
        // Compared while `observedElement_` still holds the old field; it is overwritten further
        // down. Falling back to the same field keeps its observer.
        if (!observedElement_ || *observedElement_ != *element)
            installObserver(*element);
    } else if (awaitingInjectedBaseline_ && text->isEmpty()) {
        // The paste may have gone into another field of the same application.
        if (const auto focused = focusedEditableElement(); focused && *focused != *element) {
            // The other field is taken over as soon as it can be read, even if it is empty too.
            // Whether its text is the paste is decided by the comparison below.
            if (const auto focusedText = readableText(*focused)) {
                element = focused;
                text = focusedText;
                installObserver(*element);
                LogLine(kCorrectionMonitorTag)
                    .text(QStringLiteral("Re-acquired watched text target while waiting for paste baseline (chars=%1)")
                              .arg(text->size()));
            }
        }
    }
    // Set even when the value proves unchanged, because `evaluate` must read the field that was
    // last found readable.
    observedElement_ = element;
    const ObservedValueChangeDisposition disposition =
        classifyObservedValueChange(lastObservedValue_, *text, awaitingInjectedBaseline_);
    const SteadyTime now = environment_.scheduler->clock().now();
    switch (disposition.kind) {
    case ChangeKind::ignore:
        return;
    case ChangeKind::captureInjectedBaseline:
        // The paste itself landed: that text, not the one before it, is what edits are compared with.
        baselineValue_ = disposition.value;
        lastObservedValue_ = disposition.value;
        awaitingInjectedBaseline_ = false;
        // The minimum learning delay counts from the moment the paste landed, not from when the
        // watch was requested.
        startedAt_ = now;
        lastObservedChangeAt_.reset();
        LogLine(kCorrectionMonitorTag)
            .text(QStringLiteral("Captured injected baseline before user correction (chars=%1)").arg(disposition.value.size()));
        // Replaces the running poll at once, so that the interval for normal edits applies from
        // here on.
        installPolling();
        return;
    case ChangeKind::scheduleLearning:
        lastObservedValue_ = disposition.value;
        lastObservedChangeAt_ = now;
        scheduleEvaluation(kDebounce);
        return;
    }
}

void CorrectionMonitor::scheduleEvaluation(Duration delay)
{
    // Each new change pushes the evaluation back, so a word is not judged while it is still being
    // typed.
    debounce_.cancel();
    debounce_ = environment_.scheduler->schedule(delay, whileAlive(alive_, [this] { evaluate(); }));
}

// The longest of the waits still open, never negative. Were the debounce 2 s and the minimum delay
// 5 s, a change 1 s ago in a watch begun 3 s ago would leave max(1, 2, 0) = 2 s. A missing time
// stamp counts as no time passed, so its full delay applies.
Duration CorrectionMonitor::remainingStabilizationDelay() const
{
    const SteadyTime now = environment_.scheduler->clock().now();
    const Duration sinceChange = lastObservedChangeAt_ ? now - *lastObservedChangeAt_ : Duration::zero();
    const Duration sinceStart = startedAt_ ? now - *startedAt_ : Duration::zero();
    return std::max({kDebounce - sinceChange, kMinimumLearningDelay - sinceStart, Duration::zero()});
}

void CorrectionMonitor::evaluate()
{
    if (learned_ || awaitingInjectedBaseline_ || !observedElement_)
        return;
    const Duration remaining = remainingStabilizationDelay();
    // A remainder within the slack is treated as elapsed, which avoids another timer for a
    // negligible wait.
    if (remaining > kEvaluationSlack) {
        scheduleEvaluation(remaining);
        return;
    }
    // Read afresh instead of using `lastObservedValue_`, so the comparison sees the field as it is
    // now. Returning without a pair leaves the watch running and the baseline as it was, so a
    // later change is again compared with the whole inserted text.
    const std::optional<QString> text = readableText(*observedElement_);
    if (!text)
        return;
    if (*text == baselineValue_) {
        LogLine(kCorrectionMonitorTag).text(QStringLiteral("No change to learn from after injection"));
        return;
    }
    if (const auto pair = CorrectionPairDetection::detectCorrectionPair(baselineValue_, *text, insertedWords_)) {
        learn(*pair);
        return;
    }
    LogLine(kCorrectionMonitorTag).text(QStringLiteral("Saw edit activity but no high-confidence correction pair"));
}

void CorrectionMonitor::learn(const LearnedCorrection& pair)
{
    // Set before the callbacks run, so that a change or evaluation arriving during them is
    // ignored. A refused pair ends the watch as well, and without feedback; `stopMonitoring`
    // clears the flag last.
    learned_ = true;
    const bool registered = environment_.registerSuggestion && environment_.registerSuggestion(pair);
    // Counts only: the words themselves are the user's text.
    LogLine(kCorrectionMonitorTag)
        .text((registered ? QStringLiteral("Suggested correction sourceChars=%1 targetChars=%2")
                          : QStringLiteral("Correction refused by the dictionary sourceChars=%1 targetChars=%2"))
                  .arg(pair.source.size())
                  .arg(pair.target.size()));
    if (registered && environment_.showFeedback)
        environment_.showFeedback(LearnedCorrection{TextTools::trimmed(pair.source), TextTools::trimmed(pair.target)});
    stopMonitoring();
}

// --- Reading the field -------------------------------------------------------------------------------

std::optional<QString> CorrectionMonitor::readableText(const AccessibleElement& element) const
{
    Accessibility& accessibility = *environment_.accessibility;
    // A password field's text is never read, whatever it would give.
    const std::optional<QString> role = accessibility.role(element);
    // An element whose role cannot be determined is treated as unreadable too, since it might be a
    // password field. The check stands before any request for the text.
    if (!role || *role == passwordTextRole())
        return std::nullopt;
    const std::optional<int> count = accessibility.characterCount(element);
    if (!count)
        return std::nullopt;
    return accessibility.text(element, AccessibleTextRange{0, *count});
}

std::optional<AccessibleElement> CorrectionMonitor::focusedEditableElement() const
{
    Accessibility& accessibility = *environment_.accessibility;
    const std::optional<AccessibleElement> element = accessibility.focusedElement(preferredProcess_);
    if (!element)
        return std::nullopt;
    const std::optional<AccessibleStates> states = accessibility.states(*element);
    // Either sign is enough, and states that cannot be obtained count as not editable.
    const bool editable = accessibility.hasEditableText(*element) || (states && states->has(AccessibleState::editable));
    return editable ? element : std::nullopt;
}

}  // namespace ploxen
