#pragma once

// The recording pill: one small window at the top centre of the screen, above every other
// window, that never takes focus and lets clicks through everywhere but over the pill. It shows
// what dictation is doing (resting, loading, listening, locked, processing, success, a
// recoverable failure, an error) and carries hints, toasts, badges, the release poof and the note
// and reminder preview. The delegate creates exactly one at launch and drives it from every flow.
//
// The state machine here decides: the release from listening into processing waits 0.75 s for
// the border dissolve (a second request meanwhile is ignored, any other state or a reset cancels
// it); a pill left loading or processing for 60 s returns to mini; an error shakes the window;
// lock requests carry the reset count they saw; hints borrow the pill and give it back; a resting
// pill hides after its idle minutes and follows text-field focus. Delayed work holds a token or a
// count and does nothing once that moved on. The strip along the screen's top that the pill sits
// in is kept free of other windows, as a top panel's is, except while it hides for inactivity.
//
// Calls: `setState`, `resetToMini`, `setAIPresentationHidden` and the previews run at once on
// the main thread (and hop to it from elsewhere); the text, status, toast, badge, hint, lock and
// level operations always run on the next turn of the main queue, after a state set inline in
// the same turn. Time runs on the injected scheduler.

#include "platform/Scheduler.h"
#include "platform/ScreenEdgeReservation.h"
#include "ui/overlay/OverlayPillView.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/overlay/OverlayWindowHost.h"
#include "ui/theme/FrameTimer.h"

#include <QMap>
#include <QObject>

#include <functional>
#include <memory>

namespace ploxen {

class NodePreviewPanel;
class TopOfScreenLayout;

class OverlayWindow final : public QObject, public OverlaySurface, private OverlayWindowHostEvents {
    Q_OBJECT
public:
    enum class InteractionMode { fullInteractive, pillOnlyInteractive };

    struct Services {
        Scheduler* scheduler = nullptr;  // none: the process-wide one
        std::unique_ptr<OverlayWindowHost> host;  // required
        // The card under the pill; none: previews are not shown.
        std::unique_ptr<NodePreviewPanel> previewPanel;
        // The owner of the places at the top of the screen: it learns what the pill covers and
        // places the card; none: the card keeps its own place.
        TopOfScreenLayout* topLayout = nullptr;
        // The strip along the top of the screen the pill keeps free of other windows, as a top
        // panel does, so that none is maximised or placed with its title bar under the pill; none:
        // it keeps none. It is let go while the pill hides for inactivity and when it closes.
        ScreenEdgeReservation* topStrip = nullptr;
        // The release poof plays in a window of its own (not on the newer design, and only where
        // a compositor shows transparent windows); otherwise inside the pill view.
        bool useSeparatePoofWindow = false;
        // The idle auto-hide setting in minutes (at least 2 are waited); none: 5.
        std::function<int()> idlePillAutoHideMinutes;
        // The trigger-to-pill latency trace.
        std::function<std::optional<QUuid>()> currentLatencyToken;
        std::function<void(const QString& mark, const std::optional<QUuid>& token, const QMap<QString, QString>& details)>
            logLatencyMark;
        // The latency telemetry's first visible text.
        std::function<void()> noteFirstTokenVisible;
        // Text-field focus of the frontmost application (none: no monitor on this desktop).
        std::function<void(std::function<void(bool focused)> report)> startInputFocusMonitoring;
        std::function<void()> stopInputFocusMonitoring;
        // The delegate's status layer around the pill: it resets its sequencer before the pill
        // shows a processing text, and owns the start-up warm-up status.
        std::function<void()> willShowProcessingPill;
        std::function<bool()> canPresentStartupWarmupStatus;
        std::function<void(bool showReadyState)> completeStartupWarmupStatusFlow;
        std::function<void(const QString& reason)> cancelStartupWarmupStatusFlow;
        OverlayPillView::Services view;
    };

    static constexpr double processingTransitionDelay = 0.75;
    static constexpr double maxActiveStateDuration = 60;
    static constexpr double idleHitPadding = 4;
    static constexpr double floatingPillVerticalLift = 35;
    static constexpr double topInset = 12;
    static constexpr double permissionHintDuration = 2.8;
    static constexpr double defaultHintDuration = 3.0;
    static constexpr double defaultConfirmationPoofDuration = 0.55;
    static constexpr QSize windowSize{400, 92};
    static constexpr QSize poofSize{700, 360};

    OverlayWindow(Services services, bool suppressBootAnimation, bool startHidden, QObject* parent = nullptr);
    ~OverlayWindow() override;

    // The window's top-left corner on a screen's available area (y grows downward): centred, its
    // top 23 points above the area's top, into the panel band; the pill sits well below it.
    static QPoint topCenterPosition(const QRect& available, QSize window = windowSize);
    // The strip the pill keeps on a screen whose usable area (without that strip) is `available`:
    // as wide as the window placed there and reaching down to the foot of the tallest recording
    // pill (the locked one).
    static ScreenEdgeReservation::TopStrip topStripFor(const QRect& available, QSize window = windowSize);
    // Inside the capsule (a rounded rectangle whose ends are half circles) of `rect`.
    static bool capsuleContains(QPointF point, const QRectF& rect);
    // The poof window's frame around a pill (global), kept 4 points inside the screen.
    static QRect poofFrame(const QRectF& pillOnScreen, const QRect& screen);

    // --- OverlaySurface ------------------------------------------------------------------------
    bool isAvailable() const override { return true; }
    void close() override;
    void setOnPassiveInputFocusChanged(std::function<void(bool focused)> handler) override;
    void setOnClicked(std::function<void()> handler) override { onClicked_ = std::move(handler); }
    void setOnCancelRecording(std::function<void()> handler) override { onCancelRecording_ = std::move(handler); }
    void setOnStopRecording(std::function<void()> handler) override { onStopRecording_ = std::move(handler); }
    void setState(State state) override;
    State runtimeState() const override { return currentState_; }
    void setDetachedProcessingPillEnabled(bool enabled) override;
    void setAIPresentationHidden(bool hidden) override;
    bool isAIPresentationHidden() const override { return aiPresentationHidden_; }
    bool isShowingRecoverableState() const override { return currentState_ == OverlayState::recoverable; }
    // A hint that borrows the pill's look (a missing microphone's error) is no result: it ends by
    // itself, and an Escape pressed meanwhile belongs to the window it was pressed in.
    bool isShowingTransientResultState() const override
    {
        return (currentState_ == OverlayState::success || currentState_ == OverlayState::error) && !isHintPillShowing();
    }
    void dismissHintPill(bool animated) override;
    void resetTransientHintSurfaces(bool animated, bool clearModeBadge) override;
    void resetToMini(bool preservingNodePreview) override;
    void setLockedMode(bool locked) override;
    void setPassiveInputFocusActive(bool active, const QString& reason) override;
    void setAudioLevel(float level) override;
    void setModeBadge(const QString& text, const std::optional<QImage>& icon) override;
    void clearModeBadge() override;
    void setTranscribedText(const QString& text) override;
    void setListeningHint(const QString& hint) override;
    void announce(const QString& words) override;
    void showAutoLockHint() override;
    void setPartialText(const QString& text, float progress) override;
    void clearPartialText() override;
    void setProcessingStatus(const QString& text) override;
    void setSuccessStatus(const QString& text) override;
    void showProcessingPill(const QString& text) override;
    void showDetachedStatusPill(const QString& text, OverlayHintPillStyle style, double durationSeconds) override;
    void showPermissionHint(PermissionIssueKind issue, const std::optional<QString>& detail) override;
    void showHotkeyPermissionMissingToast() override;
    void showToast(const QString& text, std::optional<double> durationSeconds) override;
    void dismissToast() override;
    void setTranslationTargetPicker(const QList<TranslationTargetLanguage>& targets, const QString& selectedCode,
                                    std::function<void(const QString& code)> onSelect) override;
    void clearTranslationTargetPicker() override;
    void triggerConfirmationPoof(std::optional<double> durationSeconds) override;
    double releasePoofRemainingDuration() const override;
    void showNotePreview(const QString& text, const std::optional<QUuid>& noteId, std::optional<double> durationSeconds,
                         std::function<void()> onOpen) override;
    void showReminderPreview(const QString& text, std::optional<double> durationSeconds, std::function<void()> onOpen) override;
    int releaseHiddenCards() override;
    bool canPresentStartupWarmupStatus() const override;
    void completeStartupWarmupStatusFlow(bool showReadyState) override;
    void cancelStartupWarmupStatusFlow(const QString& reason) override;

    // --- Inspection (diagnostics and tests) ----------------------------------------------------
    OverlayPillView& view() { return *view_; }
    OverlayWindowHost& host() { return *services_.host; }
    NodePreviewPanel* previewPanel() { return services_.previewPanel.get(); }
    bool isHovered() const { return isHovered_; }
    bool isPendingProcessingTransition() const { return pendingProcessingTransition_; }
    bool isStuckStateGuardArmed() const { return stuckStateTimer_.isValid(); }
    bool isShaking() const { return shakeTimer_.isActive(); }
    bool isHintPillShowing() const { return hintPillHideWorkItem_.isValid(); }
    bool isIdleHiddenDueToInactivity() const { return idleHiddenDueToInactivity_; }
    bool isIdleAutoHideScheduled() const { return idleAutoHideWorkItem_.isValid(); }
    bool isPassiveInputFocusActive() const { return passiveInputFocusActive_; }
    bool usesSeparatePoofWindow() const { return services_.useSeparatePoofWindow; }
    quint64 overlaySessionToken() const { return overlaySessionToken_; }
    InteractionMode interactionMode() const { return interactionMode_; }
    // Timers and delayed work now pending here and in the view; a hidden, settled pill has none.
    int pendingWorkCount() const;
    // The pill's rectangle in global coordinates.
    QRectF pillRectOnScreen() const;

private:
    // OverlayWindowHostEvents
    void handleMouseEntered(QPointF global) override;
    void handleMouseExited(QPointF global) override;
    void handleMouseMoved(QPointF viewPoint) override;
    void handleMouseDown(QPointF viewPoint) override;
    void handleApplicationActivityChanged(bool active) override;

    void setStateOnMain(OverlayState state);
    void applyState(OverlayState state);
    void completeDelayedProcessingTransition(quint64 token, OverlayState target);
    void cancelDelayedProcessingTransition();
    void restartStuckStateGuard();
    void cancelStuckStateGuard();
    void stuckStateGuardFired();
    void startShake();
    void shakeTick();
    void stopShake();
    void positionAtTopCenter();
    // The usable area the pill is placed on: the screen's, without the pill's own strip.
    std::optional<QRect> placementArea() const;
    // Keeps the pill's strip where the pill is placed on `area` (none: where it was placed last),
    // or lets it go while the pill hides for inactivity and once it closed.
    void syncTopStrip(std::optional<QRect> area = std::nullopt);
    // The pill's window shown or hidden, and the layout of the top surfaces told.
    void orderHostFront();
    void orderHostOut();
    void resetToMiniOnMain(bool preservingNodePreview);
    void setAIPresentationHiddenOnMain(bool hidden);
    void applyLockedMode(bool locked, std::optional<quint64> requestedToken);
    void applyDetachedStatusPill(const QString& text, OverlayHintPillStyle style, double duration);
    void hintPillExpired(quint64 token, OverlayState aimed, OverlayHintPillStyle style);
    void hideHintPill();
    void restoreModeBadgeSuppressionForState();
    void syncIdleHitPolicy(const QString& reason);
    void refreshInputRegion();
    QRegion inputRegion() const;
    void scheduleIdleAutoHideIfNeeded(const QString& reason);
    void cancelIdleAutoHide();
    void restoreFromIdleAutoHideIfNeeded(const QString& reason);
    void handleInputFocusReport(bool focused);
    void startPoofBehindPill(double duration);
    void stopPoof();
    void showNodePreview(bool isNote, const QString& text, double duration, std::function<void()> onTap);
    void hideNodePreview();
    // The card of `generation` slides up and out, unless a newer one has come meanwhile.
    void slideOutNodePreview(quint64 generation);
    void nodePreviewPointerChanged(bool inside);
    void placeNodePreview();
    QRectF nodePreviewFrame(QSizeF size) const;
    // The card's frame where the layout puts it (its own place without one).
    QRectF placedNodePreviewFrame();
    void releaseNodePreviewPlace();
    // Tells the layout what the pill covers once its size settles, its badge included; while it
    // shrinks, what it covered before as well.
    void publishPillFrame();
    void runLaunchPulse();
    void logLatencyMarks(OverlayState state);

    // Runs `work` on the next turn of the main queue while this window lives.
    void enqueue(std::function<void()> work);
    // Runs `work` now on the main thread, or posts it there from elsewhere.
    bool runInlineOrPost(std::function<void()> work);
    TimerHandle after(double seconds, std::function<void()> work);

    Services services_;
    Scheduler& scheduler_;
    std::unique_ptr<OverlayPillView> view_;

    OverlayState currentState_ = OverlayState::mini;
    bool aiPresentationHidden_ = false;
    bool isHovered_ = false;
    bool hoverPopArmed_ = true;
    SteadyTime lastHoverPopAt_{};
    bool pendingProcessingTransition_ = false;
    quint64 processingTransitionToken_ = 0;
    // The hint whose display started the pending switch; its end cancels that switch.
    std::optional<quint64> pendingTransitionHintToken_;
    quint64 overlaySessionToken_ = 0;
    quint64 poofToken_ = 0;
    TimerHandle hintPillHideWorkItem_;
    quint64 hintPillLifecycleToken_ = 0;
    bool isApplyingDetachedHintState_ = false;
    bool usesDetachedProcessingPill_ = false;
    bool passiveInputFocusActive_ = false;
    TimerHandle idleAutoHideWorkItem_;
    bool idleHiddenDueToInactivity_ = false;
    InteractionMode interactionMode_ = InteractionMode::fullInteractive;
    QRegion appliedInputRegion_;
    bool inputRegionApplied_ = false;
    FrameTimer shakeTimer_;
    double shakeOffset_ = 0;
    double shakePhase_ = 0;
    TimerHandle stuckStateTimer_;
    TimerHandle nodePreviewHideWorkItem_;
    quint64 nodePreviewGeneration_ = 0;
    // A card whose time ran out while the pointer rested on it: it stays until the pointer leaves.
    bool nodePreviewHeldByPointer_ = false;
    bool focusMonitoring_ = false;
    bool closed_ = false;

    std::function<void()> onClicked_;
    std::function<void()> onCancelRecording_;
    std::function<void()> onStopRecording_;
    std::function<void(bool)> onPassiveInputFocusChanged_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace ploxen
