#include "ui/overlay/OverlayPillView.h"

#include "dictation/ListeningHints.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "ui/overlay/OverlayPillFonts.h"
#include "ui/overlay/OverlayPillPainter.h"
#include "ui/theme/CubicBezier.h"
#include "ui/theme/PlatformVisuals.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

constexpr double kPillIdleFrameInterval = 1.0 / 30.0;
constexpr double kPillFrameInterval = 1.0 / 60.0;
constexpr double kPillIdleEasing = 0.15;
constexpr double kPillWaveEasing = 0.25;

}  // namespace

OverlayPillView::OverlayPillView()
    : OverlayPillView(Services{})
{
}

OverlayPillView::OverlayPillView(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , scheduler_(services_.scheduler ? *services_.scheduler : Scheduler::main())
    , animationTimer_(scheduler_)
    , recordingTimer_(scheduler_)
    , textTransitionTimer_(scheduler_)
    , random_(services_.randomSeed)
{
    assertMainThread("OverlayPillView");
    bars_.fill(0.3);
    targetBars_.fill(0.3);
    startIdleAnimation();
}

OverlayPillView::~OverlayPillView()
{
    toastTimer_.cancel();
    autoLockHintTimer_.cancel();
}

TimerHandle OverlayPillView::after(double seconds, std::function<void()> work)
{
    std::weak_ptr<int> alive = lifetime_;
    return scheduler_.schedule(secondsToDuration(seconds), [alive, work = std::move(work)] {
        if (!alive.expired())
            work();
    });
}

double OverlayPillView::secondsSince(SteadyTime start) const
{
    return std::chrono::duration<double>(scheduler_.clock().now() - start).count();
}

QRectF OverlayPillView::pillRect() const
{
    return {(viewWidth - currentWidth_) * 0.5, (viewHeight - currentHeight_) * 0.5, currentWidth_, currentHeight_};
}

double OverlayPillView::statusTextWidth(const QString& trimmed) const
{
    return services_.measureStatusText ? services_.measureStatusText(trimmed)
                                       : QFontMetricsF(OverlayPillFonts::statusFont()).horizontalAdvance(trimmed);
}

double OverlayPillView::statusPillWidth(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return statusMinimumWidth;
    return std::clamp(std::ceil(statusTextWidth(trimmed)) + 24, statusMinimumWidth, statusMaximumWidth);
}

double OverlayPillView::statusPillHeight(const QString& text) const
{
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && std::ceil(statusTextWidth(trimmed)) + 24 > statusMaximumWidth ? twoLineHeight : expandedHeight;
}

void OverlayPillView::setTarget(double width, double height)
{
    stateTargetWidth_ = width;
    stateTargetHeight_ = height;
    targetWidth_ = width;
    targetHeight_ = height;
    // The toast is drawn in place of the state's content, in the pill's own rectangle: a pill
    // too small for it grows until it ends.
    if (isToastActive()) {
        targetWidth_ = std::max(targetWidth_, toastPillWidth(*toastText_));
        targetHeight_ = std::max(targetHeight_, toastPillHeight(*toastText_));
    }
}

// --- States ------------------------------------------------------------------------------------

void OverlayPillView::updateState(OverlayState state)
{
    state_ = state;
    const bool recording = OverlayStates::isRecording(state);
    if (!recording)
        quiesceAudioReactiveViews();
    suppressModeBadgeWrites_ = !supportsModeBadge();
    if (!supportsModeBadge()) {
        modeBadgeText_.reset();
        modeBadgeIcon_.reset();
    }
    if (!OverlayStates::isResting(state))
        isHovered_ = false;
    if (!recording) {
        autoLockHintTimer_.cancel();
        autoLockHintTimer_ = {};
        stopRecordingTimer();
    }
    if (OverlayStates::isResting(state))
        isLockedMode_ = false;

    switch (state) {
    case OverlayState::mini:
    case OverlayState::idle:
        if (state == OverlayState::mini)
            setTarget(miniWidth, miniHeight);
        else
            setTarget(collapsedWidth, collapsedHeight);
        clearText(false);
        partialProgress_ = 0;
        startIdleAnimation();
        break;
    case OverlayState::loading:
        setTarget(miniWidth, miniHeight);
        processingStatusText_ = loadingStatus;
        clearText(false);
        partialProgress_ = 0;
        startLoadingAnimation();
        break;
    case OverlayState::listening:
        setTarget(listeningWidth, expandedHeight);
        clearText(false);
        partialProgress_ = 0;
        resetDissolve();
        startWaveAnimation();
        stopButtonRect_.reset();
        break;
    case OverlayState::locked:
        setTarget(isHovered_ ? lockedExpandedWidth : lockedCollapsedWidth, lockedExpandedHeight);
        clearText(true);
        partialProgress_ = 0;
        resetDissolve();
        startWaveAnimation();
        startRecordingTimer();
        stopButtonRect_.reset();
        break;
    case OverlayState::processing:
        setTarget(statusPillWidth(processingStatusText_), statusPillHeight(processingStatusText_));
        clearText(false);
        partialProgress_ = 0;
        if (!isBorderDissolving_) {
            // No recording ring without a running dissolve.
            borderFadeOpacity_ = 0;
            borderDissolveProgress_ = 1;
            borderFadeScale_ = 1;
        }
        startWaveAnimation();
        stopRecordingTimer();
        break;
    case OverlayState::success:
        setTarget(statusPillWidth(successStatusText_), statusPillHeight(successStatusText_));
        clearText(false);
        startWaveAnimation();
        break;
    case OverlayState::recoverable:
        setTarget(statusPillWidth(recoverableText), expandedHeight);
        isPartialText_ = false;
        startWaveAnimation();
        break;
    case OverlayState::error:
        setTarget(listeningWidth, expandedHeight);
        isPartialText_ = false;
        startWaveAnimation();
        break;
    }
    fitRestingPillToToast();
    syncWaveformVisibilityForState();
    syncProcessingBrandLogoVisibility();
    markForDisplay();
    layoutWaveforms();
}

void OverlayPillView::clearText(bool keepTransition)
{
    transcribedText_.clear();
    isPartialText_ = false;
    if (!keepTransition)
        resetTextTransitionState();
}

void OverlayPillView::setHovered(bool hovered)
{
    isHovered_ = hovered;
    switch (state_) {
    case OverlayState::mini:
        hovered ? setTarget(hoveredWidth, expandedHeight) : setTarget(miniWidth, miniHeight);
        startIdleAnimation();
        break;
    case OverlayState::idle:
        hovered ? setTarget(hoveredWidth, expandedHeight) : setTarget(collapsedWidth, collapsedHeight);
        startIdleAnimation();
        break;
    case OverlayState::listening:
        setTarget(listeningWidth, expandedHeight);
        break;
    case OverlayState::locked:
        setTarget(hovered ? lockedExpandedWidth : lockedCollapsedWidth, lockedExpandedHeight);
        if (!hovered)
            stopButtonRect_.reset();
        break;
    default:
        break;
    }
    markForDisplay();
}

void OverlayPillView::snapActiveGeometryForFirstVisibleFrameIfNeeded()
{
    if (!OverlayStates::isRecording(state_))
        return;
    currentWidth_ = targetWidth_;
    currentHeight_ = targetHeight_;
    layoutWaveforms();
    markForDisplay();
}

void OverlayPillView::setLockedMode(bool locked)
{
    if (locked) {
        if (!OverlayStates::isRecording(state_)) {
            LogLine(QStringLiteral("[OverlayView]"), QStringLiteral("🔒"))
                .text(QStringLiteral("Ignoring setLockedMode(true) outside recording state (state=%1)").arg(toString(state_)));
            return;
        }
        isLockedMode_ = true;
        // Already locked: entering again would restart the elapsed time of the recording.
        if (state_ != OverlayState::locked)
            updateState(OverlayState::locked);
        return;
    }
    isLockedMode_ = false;
    if (state_ == OverlayState::locked)
        updateState(OverlayState::listening);
}

void OverlayPillView::setAudioLevel(float level)
{
    const bool recording = OverlayStates::isRecording(state_);
    audioLevel_ = recording ? std::clamp(level * 25.0f, 0.0f, 1.0f) : 0.0f;
    compactWaveform_.level = audioLevel_;
    compactWaveform_.animationActive = recording;
    orbWaveform_.level = audioLevel_;
    orbWaveform_.animationActive = recording;
    Q_EMIT hostedViewsChanged();
}

void OverlayPillView::forceReset()
{
    stopAnimation();
    autoLockHintTimer_.cancel();
    autoLockHintTimer_ = {};
    stopRecordingTimer();
    isLockedMode_ = false;
    isHovered_ = false;
    hoverOpacity_ = 0;
    isPartialText_ = false;
    partialProgress_ = 0;
    transcribedText_.clear();
    resetTextTransitionState();
    processingStatusText_ = defaultProcessingStatus;
    successStatusText_ = defaultSuccessStatus;
    modeBadgeText_.reset();
    modeBadgeIcon_.reset();
    suppressModeBadgeWrites_ = false;
    toastText_.reset();
    toastEndsAt_.reset();
    toastTimer_.cancel();
    toastTimer_ = {};
    quiesceAudioReactiveViews();
    recordingStartTime_.reset();
    stopButtonRect_.reset();
    state_ = OverlayState::mini;
    currentWidth_ = targetWidth_ = stateTargetWidth_ = miniWidth;
    currentHeight_ = targetHeight_ = stateTargetHeight_ = miniHeight;
    bars_.fill(0.3);
    targetBars_.fill(0.3);
    resetDissolve();
    compactWaveform_.visible = false;
    orbWaveform_.visible = false;
    miniWaveform_.visible = false;
    processingLogoVisible_ = false;
    Q_EMIT hostedViewsChanged();
    startIdleAnimation();
    markForDisplay();
}

void OverlayPillView::quiesceForHiddenPresentation()
{
    stopAnimation();
    quiesceAudioReactiveViews();
}

void OverlayPillView::quiesceAudioReactiveViews()
{
    audioLevel_ = 0;
    for (HostedView* view : {&compactWaveform_, &orbWaveform_, &miniWaveform_}) {
        view->level = 0;
        view->animationActive = false;
    }
    Q_EMIT hostedViewsChanged();
}

std::optional<QString> OverlayPillView::buttonAction(QPointF point) const
{
    if (state_ == OverlayState::locked && isHovered_ && stopButtonRect_ && stopButtonRect_->contains(point))
        return QStringLiteral("stop");
    return std::nullopt;
}

void OverlayPillView::startBorderDissolveAnimation()
{
    if (isBorderDissolving_)
        return;
    isBorderDissolving_ = true;
    borderDissolveProgress_ = 0;
    borderFadeOpacity_ = 1;
    borderFadeScale_ = 1;
}

double OverlayPillView::releasePoofRemainingDuration() const
{
    return isBorderDissolving_ ? std::max(0.0, 1 - borderDissolveProgress_) * borderDissolveDurationSeconds : 0;
}

void OverlayPillView::resetDissolve()
{
    isBorderDissolving_ = false;
    borderDissolveProgress_ = 0;
    borderFadeOpacity_ = 1;
    borderFadeScale_ = 1;
}

// --- Texts -------------------------------------------------------------------------------------

void OverlayPillView::setTranscribedText(const QString& text, bool isPartial, float progress)
{
    const bool busy = state_ == OverlayState::listening || state_ == OverlayState::locked
                      || state_ == OverlayState::processing;
    if (busy && !text.isEmpty())
        return;
    const QString old = transcribedText_;
    transcribedText_ = text;
    isPartialText_ = isPartial;
    partialProgress_ = progress;
    if (text.isEmpty() || old.isEmpty() || text == old) {
        resetTextTransitionState();
    } else {
        previousTranscribedText_ = old;
        startTextTransition();
    }
    markForDisplay();
}

void OverlayPillView::resetTextTransitionState()
{
    previousTranscribedText_.reset();
    textTransitionProgress_ = 1;
    textTransitionTimer_.stop();
}

void OverlayPillView::startTextTransition()
{
    textTransitionProgress_ = 0;
    textTransitionStart_ = scheduler_.clock().now();
    textTransitionTimer_.start(kPillFrameInterval, [this] { textTransitionTick(); });
}

void OverlayPillView::textTransitionTick()
{
    const double t = std::clamp(secondsSince(textTransitionStart_) / textTransitionDuration, 0.0, 1.0);
    textTransitionProgress_ = easeOutCubic(t);
    markForDisplay();
    if (t >= 1)
        resetTextTransitionState();
}

void OverlayPillView::setProcessingStatus(const QString& text)
{
    const QString trimmed = text.trimmed();
    processingStatusText_ = trimmed.isEmpty() ? QStringLiteral("Processing...") : trimmed;
    if (state_ == OverlayState::processing)
        setTarget(statusPillWidth(processingStatusText_), statusPillHeight(processingStatusText_));
    markForDisplay();
}

void OverlayPillView::setSuccessStatus(const QString& text)
{
    const QString trimmed = text.trimmed();
    successStatusText_ = trimmed.isEmpty() ? defaultSuccessStatus : trimmed;
    if (state_ == OverlayState::success)
        setTarget(statusPillWidth(successStatusText_), statusPillHeight(successStatusText_));
    markForDisplay();
}

void OverlayPillView::setListeningHint(const QString& text)
{
    listeningHintText_ = text.trimmed().isEmpty() ? QString() : text;
    markForDisplay();
}

QString OverlayPillView::listeningHintText() const
{
    return listeningHintText_.isEmpty() ? ListeningHints::text(InputMode::dictation, false) : listeningHintText_;
}

void OverlayPillView::showAutoLockHint()
{
    const OverlayState rememberedState = state_;
    const QString rememberedText = transcribedText_;
    transcribedText_ = ListeningHints::autoLockText();
    resetTextTransitionState();
    markForDisplay();
    autoLockHintTimer_.cancel();
    autoLockHintTimer_ = after(autoLockHintDuration, [this, rememberedState, rememberedText] {
        autoLockHintTimer_ = {};
        if (state_ != rememberedState)
            return;
        transcribedText_ = rememberedText;
        resetTextTransitionState();
        markForDisplay();
    });
}

bool OverlayPillView::isToastActive() const
{
    return toastText_ && !toastText_->trimmed().isEmpty();
}

double OverlayPillView::toastPillWidth(const QString& text) const
{
    // The toast's own font, its 10-point insets and a point of slack against rounding.
    const QString shown = OverlayPillPainter::toastDisplayText(text);
    const double width = QFontMetricsF(OverlayPillFonts::toastFont()).horizontalAdvance(shown);
    return std::clamp(std::ceil(width) + 20 + 1, statusMinimumWidth, statusMaximumWidth);
}

double OverlayPillView::toastPillHeight(const QString& text) const
{
    const QString shown = OverlayPillPainter::toastDisplayText(text);
    const double width = QFontMetricsF(OverlayPillFonts::toastFont()).horizontalAdvance(shown);
    return std::ceil(width) + 20 + 1 > statusMaximumWidth ? twoLineHeight : expandedHeight;
}

void OverlayPillView::fitRestingPillToToast()
{
    const bool resting = OverlayStates::isResting(state_) || state_ == OverlayState::loading;
    if (!resting) {
        setTarget(stateTargetWidth_, stateTargetHeight_);
        return;
    }
    const QSizeF before = targetSize();
    if (isToastActive()) {
        setTarget(toastPillWidth(*toastText_), toastPillHeight(*toastText_));
    } else if (state_ == OverlayState::idle) {
        setTarget(collapsedWidth, collapsedHeight);
    } else {
        setTarget(miniWidth, miniHeight);
    }
    // The resting looks ease their size on the idle animation; the loading look runs its own.
    if (targetSize() != before && OverlayStates::isResting(state_))
        startIdleAnimation();
}

void OverlayPillView::showToast(const QString& text, double duration)
{
    // A notice that comes to show is said once, in its words, wherever the keyboard is: the pill
    // is out of the way of what the user looks at.
    if (placeToast(text, duration))
        announce(OverlayPillPainter::toastDisplayText(*toastText_));
}

bool OverlayPillView::placeToast(const QString& text, double duration)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // The same words again are not shown anew nor prolonged, unless they are asked for longer than
    // they showed for: a failure's words that follow their own passing notice stay for the
    // failure's time instead of going with the notice.
    const bool showing = toastText_ == trimmed && toastTimer_.isValid();
    if (showing && duration > 0 && duration <= toastDuration_)
        return false;
    if (!showing) {
        toastText_ = trimmed;
        isHovered_ = false;
        hoverOpacity_ = 0;
        fitRestingPillToToast();
        // Over a recording or processing look the notice may go with the dictation a moment later:
        // the pill takes its room at once rather than easing out to it with the text cut at both ends.
        if (!OverlayStates::isResting(state_) && state_ != OverlayState::loading) {
            currentWidth_ = std::max(currentWidth_, targetWidth_);
            currentHeight_ = std::max(currentHeight_, targetHeight_);
            layoutWaveforms();
        }
        syncWaveformVisibilityForState();
        syncProcessingBrandLogoVisibility();
    }
    toastTimer_.cancel();
    toastTimer_ = {};
    toastEndsAt_.reset();
    toastDuration_ = duration;
    if (duration > 0) {
        toastEndsAt_ = scheduler_.clock().now() + secondsToDuration(duration);
        toastTimer_ = after(duration, [this] {
            toastTimer_ = {};
            dismissToast();
        });
    }
    markForDisplay();
    return !showing;
}

double OverlayPillView::toastRemainingSeconds() const
{
    if (!isToastActive() || !toastEndsAt_ || !toastTimer_.isValid())
        return 0;
    return std::max(0.0, -secondsSince(*toastEndsAt_));
}

void OverlayPillView::resumeToast(const QString& text, double seconds)
{
    if (seconds <= 0)
        return;
    // Carried over, not new: it was said as it first showed.
    placeToast(text, seconds);
    if (!isToastActive())
        return;
    currentWidth_ = targetWidth_;
    currentHeight_ = targetHeight_;
    layoutWaveforms();
    markForDisplay();
}

void OverlayPillView::dismissToast()
{
    toastTimer_.cancel();
    toastTimer_ = {};
    toastEndsAt_.reset();
    if (!toastText_)
        return;
    toastText_.reset();
    fitRestingPillToToast();
    syncWaveformVisibilityForState();
    syncProcessingBrandLogoVisibility();
    markForDisplay();
}

void OverlayPillView::setModeBadge(const std::optional<QString>& text, const std::optional<QImage>& icon)
{
    if (!text) {
        if (modeBadgeText_ || modeBadgeIcon_) {
            modeBadgeText_.reset();
            modeBadgeIcon_.reset();
            markForDisplay();
        }
        return;
    }
    if (suppressModeBadgeWrites_ || !supportsModeBadge())
        return;
    modeBadgeText_ = text->trimmed();
    modeBadgeIcon_ = icon;
    markForDisplay();
}

void OverlayPillView::setModeBadgeSuppressed(bool suppressed, bool clearExisting)
{
    suppressModeBadgeWrites_ = suppressed || !supportsModeBadge();
    if (clearExisting) {
        modeBadgeText_.reset();
        modeBadgeIcon_.reset();
    }
    markForDisplay();
}

void OverlayPillView::configureTranslationTargetPicker(const QList<TranslationTargetLanguage>& targets,
                                                       const std::optional<QString>& selectedCode,
                                                       std::function<void(const QString&)> onSelect)
{
    translationTargets_ = targets;
    selectedTranslationTargetCode_ = selectedCode;
    onTranslationTargetSelect_ = std::move(onSelect);
    updateTranslationTargetBadge();
}

void OverlayPillView::clearTranslationTargetPicker()
{
    translationTargets_.clear();
    selectedTranslationTargetCode_.reset();
    onTranslationTargetSelect_ = nullptr;
    modeBadgeRect_.reset();
}

void OverlayPillView::updateTranslationTargetBadge()
{
    if (!selectedTranslationTargetCode_)
        return;
    const auto target = std::find_if(translationTargets_.begin(), translationTargets_.end(),
                                     [&](const auto& t) { return t.code == *selectedTranslationTargetCode_; });
    if (target == translationTargets_.end())
        return;
    if (suppressModeBadgeWrites_ || !supportsModeBadge())
        return;
    modeBadgeText_ = (QStringLiteral("Translate · ") + target->name + QStringLiteral(" ▾")).trimmed();
    modeBadgeIcon_.reset();
    markForDisplay();
}

bool OverlayPillView::translationTargetPickerContains(QPointF point) const
{
    return !translationTargets_.isEmpty() && OverlayStates::isRecording(state_) && modeBadgeRect_
           && modeBadgeRect_->adjusted(-4, -4, 4, 4).contains(point);
}

QList<OverlayPillView::TranslationMenuItem> OverlayPillView::translationTargetMenu() const
{
    QList<TranslationMenuItem> items;
    if (translationTargets_.isEmpty() || !modeBadgeRect_)
        return items;
    for (const TranslationTargetLanguage& target : translationTargets_)
        items.append({target.code, target.name, selectedTranslationTargetCode_ == target.code});
    return items;
}

std::optional<QPointF> OverlayPillView::translationTargetMenuAnchor() const
{
    if (translationTargets_.isEmpty() || !modeBadgeRect_)
        return std::nullopt;
    return QPointF(modeBadgeRect_->left(), modeBadgeRect_->bottom() + 3);
}

void OverlayPillView::selectTranslationTarget(const QString& code)
{
    const bool known = std::any_of(translationTargets_.begin(), translationTargets_.end(),
                                   [&](const auto& t) { return t.code == code; });
    if (!known)
        return;
    selectedTranslationTargetCode_ = code;
    updateTranslationTargetBadge();
    if (onTranslationTargetSelect_)
        onTranslationTargetSelect_(code);
}

QString OverlayPillView::recordingDurationText() const
{
    if (!recordingStartTime_)
        return QStringLiteral("0:00");
    const int seconds = static_cast<int>(std::floor(std::max(0.0, secondsSince(*recordingStartTime_))));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// --- Animations --------------------------------------------------------------------------------

void OverlayPillView::stopAnimation()
{
    animationTimer_.stop();
    runningAnimation_ = FrameAnimation::none;
}

double OverlayPillView::hoverAim() const
{
    return allowsHoverHint() && isHovered_ ? 1.0 : 0.0;
}

bool OverlayPillView::idleAnimationNeedsMoreFrames() const
{
    if (!OverlayStates::isResting(state_))
        return false;
    return std::abs(targetWidth_ - currentWidth_) > 0.05 || std::abs(targetHeight_ - currentHeight_) > 0.05
           || std::abs(hoverAim() - hoverOpacity_) > 0.001;
}

void OverlayPillView::startIdleAnimation()
{
    stopAnimation();
    if (!OverlayStates::isResting(state_))
        return;
    if (!idleAnimationNeedsMoreFrames()) {
        markForDisplay();
        return;
    }
    runningAnimation_ = FrameAnimation::idle;
    animationTimer_.start(kPillIdleFrameInterval, [this] { idleTick(); });
}

void OverlayPillView::idleTick()
{
    if (!OverlayStates::isResting(state_)) {
        stopAnimation();
        return;
    }
    currentWidth_ += (targetWidth_ - currentWidth_) * kPillIdleEasing;
    currentHeight_ += (targetHeight_ - currentHeight_) * kPillIdleEasing;
    hoverOpacity_ += (hoverAim() - hoverOpacity_) * kPillIdleEasing;
    if (!idleAnimationNeedsMoreFrames()) {
        currentWidth_ = targetWidth_;
        currentHeight_ = targetHeight_;
        hoverOpacity_ = hoverAim();
        stopAnimation();
    }
    // The settled size is drawn too: without a compositor the window is cut to the pixels the
    // pill covers whole, and a pill left a few hundredths short of its size loses a row of them.
    markForDisplay();
}

void OverlayPillView::startLoadingAnimation()
{
    stopAnimation();
    runningAnimation_ = FrameAnimation::loading;
    animationTimer_.start(kPillFrameInterval, [this] { loadingTick(); });
}

void OverlayPillView::loadingTick()
{
    dotPhase_ += 0.08;
    currentWidth_ += (targetWidth_ - currentWidth_) * kPillIdleEasing;
    currentHeight_ += (targetHeight_ - currentHeight_) * kPillIdleEasing;
    markForDisplay();
}

void OverlayPillView::startWaveAnimation()
{
    stopAnimation();
    runningAnimation_ = FrameAnimation::wave;
    animationTimer_.start(kPillFrameInterval, [this] { waveTick(); });
}

void OverlayPillView::waveTick()
{
    animationPhase_ += 0.08;
    if (isBorderDissolving_) {
        double p = std::min(borderDissolveProgress_ + 1.0 / 45.0, 1.0);
        // 45 steps of 1/45 land a rounding error short of 1.
        if (p > 1 - 1e-9)
            p = 1;
        borderDissolveProgress_ = p;
        const double e = easeOutCubic(p);
        borderFadeOpacity_ = 1 - e;
        const bool tahoe = services_.isTahoeOrLater ? services_.isTahoeOrLater() : PlatformVisuals::isTahoeOrLater();
        borderFadeScale_ = tahoe ? 1 + 0.12 * e : 1 + 0.35 * e;
        if (p >= 1) {
            isBorderDissolving_ = false;
            borderFadeOpacity_ = 0;
            borderFadeScale_ = 1;
            LogLine(QStringLiteral("[OverlayWindow]"), QStringLiteral("☁️")).text(QStringLiteral("Border fade-out complete (poof)"));
        }
    }
    if (OverlayStates::isRecording(state_)) {
        const double phase = recordingBorderPhase_ + 0.0032;
        recordingBorderPhase_ = phase - std::floor(phase);
    } else {
        recordingBorderPhase_ = 0;
    }
    currentWidth_ += (targetWidth_ - currentWidth_) * kPillWaveEasing;
    currentHeight_ += (targetHeight_ - currentHeight_) * kPillWaveEasing;

    const double phase = animationPhase_;
    const int n = barCount;
    for (int j = 0; j < n; ++j) {
        double target = 0;
        switch (state_) {
        case OverlayState::recoverable:
        case OverlayState::error: {
            std::uniform_real_distribution<double> height(0.1, 0.5);
            std::uniform_real_distribution<double> offset(0.0, 1.0);
            const double u = height(random_);
            const double r = offset(random_);
            target = std::max(u + 0.2 * std::sin(1.5 * j + 3 * phase + r), 0.05);
            break;
        }
        case OverlayState::success:
            target = 0.8;
            break;
        case OverlayState::processing:
            target = 0.3 + 0.2 * std::fmod(phase, 10.0) / 10.0 + 0.15 * std::sin(0.8 * phase + 0.5 * j)
                     + 0.08 * std::sin(1.2 * phase + 0.7 * j);
            break;
        case OverlayState::listening:
        case OverlayState::locked: {
            const double level = std::max(static_cast<double>(audioLevel_), 0.1);
            const double centre = (n - 1) / 2.0;
            const int half = n / 2;
            target = std::clamp(0.9 * level * (1 - 0.1 * std::abs(j - centre) / half) + 0.015 * std::sin(phase + 0.5 * j),
                                0.08, 1.0);
            break;
        }
        case OverlayState::mini:
        case OverlayState::idle:
        case OverlayState::loading:
            target = 0;
            break;
        }
        targetBars_[j] = target;
        bars_[j] += (targetBars_[j] - bars_[j]) * kPillWaveEasing;
    }
    layoutWaveforms();
    markForDisplay();
}

void OverlayPillView::startRecordingTimer()
{
    recordingStartTime_ = scheduler_.clock().now();
    recordingTimer_.start(1.0, [this] { recordingTick(); });
}

void OverlayPillView::stopRecordingTimer()
{
    recordingTimer_.stop();
    recordingStartTime_.reset();
}

void OverlayPillView::recordingTick()
{
    if (!recordingStartTime_)
        return;
    if (secondsSince(*recordingStartTime_) > maxRecordingDuration) {
        LogLine(QStringLiteral("[OverlayWindow]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Max recording duration (%1s) reached - auto-stopping").arg(static_cast<int>(maxRecordingDuration)));
        // The owner's stop runs after this tick; it may be asked again every second until it acts.
        after(0, [this] {
            if (onStopRecording)
                onStopRecording();
        });
        return;
    }
    markForDisplay();
}

int OverlayPillView::runningTimerCount() const
{
    return (animationTimer_.isActive() ? 1 : 0) + (recordingTimer_.isActive() ? 1 : 0)
           + (textTransitionTimer_.isActive() ? 1 : 0) + (toastTimer_.isValid() ? 1 : 0)
           + (autoLockHintTimer_.isValid() ? 1 : 0);
}

// --- Hosted views ------------------------------------------------------------------------------

void OverlayPillView::syncWaveformVisibilityForState()
{
    compactWaveform_.visible = !isToastActive() && OverlayStates::isRecording(state_);
    orbWaveform_.visible = false;
    miniWaveform_.visible = false;
    Q_EMIT hostedViewsChanged();
}

void OverlayPillView::syncProcessingBrandLogoVisibility()
{
    processingLogoVisible_ = state_ == OverlayState::processing && !isToastActive();
}

OverlayPillView::LockedHoverLayout OverlayPillView::lockedHoverLayout(const QRectF& r, QSizeF elapsed) const
{
    LockedHoverLayout layout;
    layout.stopRect = QRectF(r.right() - 12 - 34, r.center().y() - 10, 34, 20);
    layout.timerRect = QRectF(layout.stopRect.left() - 8 - elapsed.width(), r.center().y() - elapsed.height() / 2,
                              elapsed.width(), elapsed.height());
    const double waveformLeft = r.left() + 3;
    layout.waveformRect = QRectF(waveformLeft, r.top(), std::max(layout.timerRect.left() - 4 - waveformLeft, 36.0), r.height());
    return layout;
}

void OverlayPillView::layoutWaveforms()
{
    const QRectF r = pillRect();
    const QPointF c = r.center();
    if (compactWaveform_.visible) {
        double width = 34;
        double x = c.x() - 17;
        if (state_ == OverlayState::locked && isHovered_) {
            const QRectF waveform = lockedHoverLayout(r, elapsedTextSize_).waveformRect;
            double room = waveform.width();
            if (room >= 40) {
                width = std::clamp(room - 12, 32.0, 38.0);
            } else {
                width = 32;
                room = 40;
            }
            x = waveform.left() + (room - width) / 2;
        }
        compactWaveform_.frame = QRectF(x, c.y() - 7, width, 14);
    }
    if (orbWaveform_.visible)
        orbWaveform_.frame = QRectF(c.x() - 30, c.y() - 30, 60, 60);
    if (miniWaveform_.visible)
        miniWaveform_.frame = QRectF(r.left() + 12, c.y() - 8, 24, 16);
    Q_EMIT hostedViewsChanged();
}

}  // namespace ploxen
