#pragma once

// The recording pill's view: everything the pill shows and how it moves, without the pixels
// (OverlayPillPainter draws a frame from it, OverlayPillItem puts it on screen). The pill is a
// capsule of `currentSize()` centred in a 400 × 92 view; its size eases toward a target per
// state; per-state texts, a toast, a mode badge with the translation target picker, the locked
// look with its elapsed time and 900 s cap, the waveform bars and the release dissolve live
// here. Nothing moves through a platform animation: timers on the injected scheduler step the
// numbers (idle easing 30 Hz, loading and wave 60 Hz, text fade 60 Hz, the locked clock 1 Hz) and
// ask for a redraw, so tests step them in virtual time. At most one frame animation runs; a
// resting pill that has settled runs none.
//
// Main thread only. The overlay window is the only caller; it forwards `onStopRecording` and
// `onCancelRecording` to its owner.

#include "platform/Scheduler.h"
#include "settings/TranslationTargetLanguage.h"
#include "ui/overlay/OverlayState.h"
#include "ui/theme/FrameTimer.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace ploxen {

class OverlayPillView final : public QObject {
    Q_OBJECT
public:
    // One audio-reactive view hosted in the pill: where it sits and what it is fed.
    struct HostedView {
        bool visible = false;
        double level = 0;
        bool animationActive = false;
        QRectF frame;
    };
    struct TranslationMenuItem {
        QString code;
        QString title;
        bool checked = false;
    };
    struct Services {
        Scheduler* scheduler = nullptr;  // none: the process-wide one
        // Width of a status text in the pill's status font (11 px, medium); none: font metrics.
        std::function<double(const QString&)> measureStatusText;
        // The release ring grows less on the newer design's small pill.
        std::function<bool()> isTahoeOrLater;
        // Seed of the error look's jitter (any uniform source will do).
        quint32 randomSeed = 5489u;
    };

    static constexpr double viewWidth = 400;
    static constexpr double viewHeight = 92;
    static constexpr double miniWidth = 40;
    static constexpr double miniHeight = 14;
    static constexpr double collapsedWidth = 38;
    static constexpr double collapsedHeight = 16;
    static constexpr double hoveredWidth = 200;
    static constexpr double listeningWidth = 108;
    static constexpr double expandedHeight = 25;
    static constexpr double lockedCollapsedWidth = 108;
    static constexpr double lockedExpandedWidth = 196;
    static constexpr double lockedExpandedHeight = 29;
    static constexpr double streamingWidth = 280;
    static constexpr double maxRecordingDuration = 900;
    static constexpr double borderDissolveDurationSeconds = 0.75;
    static constexpr double borderVisibilityEpsilon = 0.01;
    static constexpr double textTransitionDuration = 0.16;
    static constexpr double defaultToastDuration = 1.15;
    static constexpr double autoLockHintDuration = 2.0;
    static constexpr double statusMinimumWidth = 25;
    // A status or toast pill stays inside the pill's window with room for its glow; a text that
    // needs more wraps onto a second line of a taller pill.
    static constexpr double statusMaximumWidth = viewWidth - 16;
    static constexpr double statusLineHeight = 14;
    static constexpr double twoLineHeight = expandedHeight + statusLineHeight;
    static constexpr int barCount = 11;

    inline static const QString defaultProcessingStatus = QStringLiteral("Thinking...");
    inline static const QString defaultSuccessStatus = QStringLiteral("Done");
    inline static const QString loadingStatus = QStringLiteral("Still setting up");
    inline static const QString recoverableText = QStringLiteral("Recover text");

    OverlayPillView();
    explicit OverlayPillView(Services services, QObject* parent = nullptr);
    ~OverlayPillView() override;

    // --- States and geometry -------------------------------------------------------------------
    void updateState(OverlayState state);
    OverlayState state() const { return state_; }
    // Asks the pill to say `words` to a screen reader (announcementRequested).
    void announce(const QString& words) { Q_EMIT announcementRequested(words); }
    void setHovered(bool hovered);
    bool isHovered() const { return isHovered_; }
    // In the recording looks the first visible frame already has the recording size.
    void snapActiveGeometryForFirstVisibleFrameIfNeeded();
    void setLockedMode(bool locked);
    bool isInLockedMode() const { return isLockedMode_; }
    // A raw input level; amplified ×25 and clamped while recording, 0 otherwise.
    void setAudioLevel(float level);
    float audioLevel() const { return audioLevel_; }
    // Back to a clean mini look at once.
    void forceReset();
    // The pill is off screen: no frame timer and quiet audio views.
    void quiesceForHiddenPresentation();
    void quiesceAudioReactiveViews();

    QSizeF currentSize() const { return {currentWidth_, currentHeight_}; }
    QSizeF targetSize() const { return {targetWidth_, targetHeight_}; }
    // The capsule: current size centred in the view (y grows downward).
    QRectF pillRect() const;
    // "stop" over the stop button of the hovered locked pill; none elsewhere.
    std::optional<QString> buttonAction(QPointF point) const;

    void startBorderDissolveAnimation();
    bool isBorderDissolving() const { return isBorderDissolving_; }
    double borderDissolveProgress() const { return borderDissolveProgress_; }
    double borderFadeOpacity() const { return borderFadeOpacity_; }
    double borderFadeScale() const { return borderFadeScale_; }
    double releasePoofRemainingDuration() const;
    void setUseSeparatePoofWindow(bool separate) { useSeparatePoofWindow_ = separate; }
    bool useSeparatePoofWindow() const { return useSeparatePoofWindow_; }
    void setUsesDetachedProcessingPill(bool detached) { usesDetachedProcessingPill_ = detached; }
    bool usesDetachedProcessingPill() const { return usesDetachedProcessingPill_; }

    // --- Texts, toast, badge, picker -----------------------------------------------------------
    void setTranscribedText(const QString& text, bool isPartial = false, float progress = 1);
    void setProcessingStatus(const QString& text);
    void setSuccessStatus(const QString& text);
    void setListeningHint(const QString& text);
    void showAutoLockHint();
    // A toast that was not showing is said to a screen reader as it comes (announcementRequested).
    void showToast(const QString& text, double duration = defaultToastDuration);
    // Seconds left of a timed toast now showing; 0 without one (or for one that lasts until
    // replaced).
    double toastRemainingSeconds() const;
    // A toast carried over a reset of the pill for the time it has left: whole at once, without
    // easing out from the mini size.
    void resumeToast(const QString& text, double seconds);
    // Puts the toast away before its time.
    void dismissToast();
    void setModeBadge(const std::optional<QString>& text, const std::optional<QImage>& icon);
    void setModeBadgeSuppressed(bool suppressed, bool clearExisting = false);
    void configureTranslationTargetPicker(const QList<TranslationTargetLanguage>& targets,
                                          const std::optional<QString>& selectedCode,
                                          std::function<void(const QString&)> onSelect);
    void clearTranslationTargetPicker();
    bool translationTargetPickerContains(QPointF point) const;
    // The picker's menu, one item per target in order; empty without targets or a drawn badge.
    QList<TranslationMenuItem> translationTargetMenu() const;
    // Where the menu pops up: the badge's bottom-left corner, 3 points below it.
    std::optional<QPointF> translationTargetMenuAnchor() const;
    void selectTranslationTarget(const QString& code);

    // --- What the painter reads ----------------------------------------------------------------
    const QString& transcribedText() const { return transcribedText_; }
    const std::optional<QString>& previousTranscribedText() const { return previousTranscribedText_; }
    double textTransitionProgress() const { return textTransitionProgress_; }
    bool isPartialText() const { return isPartialText_; }
    float partialProgress() const { return partialProgress_; }
    double hoverOpacity() const { return hoverOpacity_; }
    const QString& processingStatusText() const { return processingStatusText_; }
    const QString& successStatusText() const { return successStatusText_; }
    // The hint set for this recording, or the dictation's own with the shortcuts configured now.
    QString listeningHintText() const;
    const std::optional<QString>& modeBadgeText() const { return modeBadgeText_; }
    const std::optional<QImage>& modeBadgeIcon() const { return modeBadgeIcon_; }
    bool suppressModeBadgeWrites() const { return suppressModeBadgeWrites_; }
    const std::optional<QString>& toastText() const { return toastText_; }
    bool isToastActive() const;
    // A toast on a resting pill (mini, idle, loading) widens it to the toast's width while it
    // shows: drawn into the 40-point mini pill it would be cut to its first letter. A toast takes
    // the place of any other look too, so a pill too small for it grows to the toast's size while
    // it shows.
    void fitRestingPillToToast();
    double toastPillWidth(const QString& text) const;
    double toastPillHeight(const QString& text) const;
    bool allowsHoverHint() const { return OverlayStates::isResting(state_); }
    bool supportsModeBadge() const { return OverlayStates::supportsModeBadge(state_); }
    const std::array<double, barCount>& bars() const { return bars_; }
    double animationPhase() const { return animationPhase_; }
    double dotPhase() const { return dotPhase_; }
    double recordingBorderPhase() const { return recordingBorderPhase_; }
    std::optional<SteadyTime> recordingStartTime() const { return recordingStartTime_; }
    // The locked pill's elapsed time: "m:ss" of whole seconds ("0:00" without a start).
    QString recordingDurationText() const;
    const QList<TranslationTargetLanguage>& translationTargets() const { return translationTargets_; }
    const std::optional<QString>& selectedTranslationTargetCode() const { return selectedTranslationTargetCode_; }
    const HostedView& compactWaveform() const { return compactWaveform_; }
    const HostedView& orbWaveform() const { return orbWaveform_; }
    const HostedView& miniWaveform() const { return miniWaveform_; }
    bool isProcessingLogoVisible() const { return processingLogoVisible_; }
    // Width of a status pill for `text`: 25 when blank, else ceil(width) + 24 within
    // 25…statusMaximumWidth.
    double statusPillWidth(const QString& text) const;
    // Its height: one line (expandedHeight), or two (twoLineHeight) for a text wider than the
    // widest pill.
    double statusPillHeight(const QString& text) const;
    // Which frame animation runs now.
    enum class FrameAnimation { none, idle, loading, wave };
    FrameAnimation runningAnimation() const { return runningAnimation_; }
    bool isRecordingClockRunning() const { return recordingTimer_.isActive(); }
    bool isTextTransitionRunning() const { return textTransitionTimer_.isActive(); }
    bool isToastTimerRunning() const { return toastTimer_.isValid(); }
    // Timers of every kind now running, for the idle-cost checks.
    int runningTimerCount() const;

    // --- What the drawing writes back for hit tests --------------------------------------------
    const std::optional<QRectF>& modeBadgeRect() const { return modeBadgeRect_; }
    const std::optional<QRectF>& stopButtonRect() const { return stopButtonRect_; }
    void setModeBadgeRect(const std::optional<QRectF>& rect) { modeBadgeRect_ = rect; }
    void setStopButtonRect(const std::optional<QRectF>& rect) { stopButtonRect_ = rect; }
    // The locked pill's layout (stop, time, waveform) for a pill rectangle.
    struct LockedHoverLayout {
        QRectF stopRect;
        QRectF timerRect;
        QRectF waveformRect;
    };
    LockedHoverLayout lockedHoverLayout(const QRectF& pill, QSizeF elapsedTextSize) const;
    // The elapsed-time text size the painter measured last (for the waveform's place).
    void setElapsedTextSize(QSizeF size) { elapsedTextSize_ = size; }

    std::function<void()> onStopRecording;
    std::function<void()> onCancelRecording;

Q_SIGNALS:
    // Something drawn changed: repaint.
    void displayNeeded();
    // The hosted views' visibility, frames or inputs changed.
    void hostedViewsChanged();
    // Words for a screen reader, said once by the pill's notification.
    void announcementRequested(const QString& words);

private:
    // Shows `text` for `duration` (as showToast); true when it was not showing before.
    bool placeToast(const QString& text, double duration);
    void setTarget(double width, double height);
    double statusTextWidth(const QString& trimmed) const;
    void clearText(bool keepTransition);
    void resetTextTransitionState();
    void startTextTransition();
    void textTransitionTick();
    void startIdleAnimation();
    bool idleAnimationNeedsMoreFrames() const;
    double hoverAim() const;
    void idleTick();
    void startLoadingAnimation();
    void loadingTick();
    void startWaveAnimation();
    void waveTick();
    void stopAnimation();
    void startRecordingTimer();
    void stopRecordingTimer();
    void recordingTick();
    void resetDissolve();
    void updateTranslationTargetBadge();
    void syncWaveformVisibilityForState();
    void syncProcessingBrandLogoVisibility();
    void layoutWaveforms();
    void markForDisplay() { Q_EMIT displayNeeded(); }
    double secondsSince(SteadyTime start) const;
    TimerHandle after(double seconds, std::function<void()> work);

    Services services_;
    Scheduler& scheduler_;

    OverlayState state_ = OverlayState::idle;
    bool useSeparatePoofWindow_ = true;
    bool usesDetachedProcessingPill_ = false;
    float audioLevel_ = 0;

    QString transcribedText_;
    std::optional<QString> previousTranscribedText_;
    double textTransitionProgress_ = 1;
    SteadyTime textTransitionStart_{};
    bool isPartialText_ = false;
    float partialProgress_ = 0;

    bool isHovered_ = false;
    double hoverOpacity_ = 0;
    bool isLockedMode_ = false;
    std::optional<SteadyTime> recordingStartTime_;

    QString processingStatusText_ = defaultProcessingStatus;
    QString successStatusText_ = defaultSuccessStatus;
    QString listeningHintText_;  // empty: the dictation's default hint
    std::optional<QString> modeBadgeText_;
    std::optional<QImage> modeBadgeIcon_;
    std::optional<QRectF> modeBadgeRect_;
    QList<TranslationTargetLanguage> translationTargets_;
    std::optional<QString> selectedTranslationTargetCode_;
    std::function<void(const QString&)> onTranslationTargetSelect_;
    bool suppressModeBadgeWrites_ = false;
    std::optional<QString> toastText_;
    std::optional<SteadyTime> toastEndsAt_;  // a timed toast's end
    double toastDuration_ = 0;               // how long the timed toast was asked to show
    std::optional<QRectF> stopButtonRect_;
    QSizeF elapsedTextSize_{26, 14};

    double currentWidth_ = miniWidth;
    double currentHeight_ = miniHeight;
    double targetWidth_ = miniWidth;
    double targetHeight_ = miniHeight;
    // The size the state asks for; a toast showing overrides it.
    double stateTargetWidth_ = miniWidth;
    double stateTargetHeight_ = miniHeight;
    std::array<double, barCount> bars_{};
    std::array<double, barCount> targetBars_{};
    double animationPhase_ = 0;
    double dotPhase_ = 0;
    double recordingBorderPhase_ = 0;

    double borderFadeOpacity_ = 1;
    double borderFadeScale_ = 1;
    bool isBorderDissolving_ = false;
    double borderDissolveProgress_ = 0;

    HostedView compactWaveform_;
    HostedView orbWaveform_;
    HostedView miniWaveform_;
    bool processingLogoVisible_ = false;

    FrameAnimation runningAnimation_ = FrameAnimation::none;
    FrameTimer animationTimer_;
    FrameTimer recordingTimer_;
    FrameTimer textTransitionTimer_;
    TimerHandle toastTimer_;
    TimerHandle autoLockHintTimer_;
    std::mt19937 random_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace ploxen
