#pragma once

// What a trigger-key press remembers about the world around it: which other application was in
// front (the delivery target, which can be brought back), and the selection of that moment,
// captured through the accessibility interface only (the clipboard is never touched at a press).
// Dictation presses only note that a capture is owed; it is collected once the recording shows.
// With a reader elsewhere, the selection is read off the main thread within `selectionReadBudget`
// of the press: the key handling never waits for it, and a read that takes longer counts as no
// selection. Main thread only.

#include "input/capture/CapturedTextSnapshot.h"
#include "input/HotkeyManagerServices.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QMap>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ploxen {

class SelectionCapture;

class PressTimeCapture final : public HotkeyPressCapture {
public:
    struct Services {
        Workspace* workspace = nullptr;
        SelectionCapture* selectionCapture = nullptr;
        const Clock* clock = nullptr;
        // This process's id; its own windows, and those under the application's id, are never a
        // delivery target.
        qint64 ownProcessIdentifier = 0;
        // Whether a process is still running.
        std::function<bool(qint64)> isProcessRunning;
        // Blocks briefly after an activation so the window manager can act on it.
        std::function<void(Duration)> waitAfterActivation;
        // The latency trace of the press (event name, press token, details).
        std::function<void(const QString&, const std::optional<QUuid>&, const QMap<QString, QString>&)> trace;
        // Reads the selection away from the main thread by a deadline on the steady clock and
        // answers on the main thread, once; unset: the selection is read here.
        std::function<void(const std::optional<RunningApplicationInfo>& frontmost, SteadyTime deadline,
                           std::function<void(std::optional<CapturedTextSnapshot>)> done)>
            readSelectionElsewhere;
        // Counts the read's budget on the main thread; needed with `readSelectionElsewhere`.
        Scheduler* scheduler = nullptr;
    };

    struct PendingCapture {
        QString chord;
        std::optional<QUuid> token;
        friend bool operator==(const PendingCapture&, const PendingCapture&) = default;
    };

    explicit PressTimeCapture(Services services);
    ~PressTimeCapture() override;
    PressTimeCapture(const PressTimeCapture&) = delete;
    PressTimeCapture& operator=(const PressTimeCapture&) = delete;

    // Follows activations of other applications while started.
    void start();
    void stop();

    // HotkeyPressCapture
    void savePreviousApp() override;
    void captureSelectionAtPressFast(const QString& chord, const std::optional<QUuid>& token) override;
    void captureSelectionSnapshotAtPress() override;
    void clearPressTimeCapture() override;

    bool updateLastKnownExternalApp(const RunningApplicationInfo& app, const QString& reason);
    std::optional<RunningApplicationInfo> preferredExternalAppForInjection() const;
    std::optional<RunningApplicationInfo> activatePreferredExternalApp();
    void activatePreviousApp();

    void deferSelectionCaptureAtPress(const QString& chord);
    std::optional<CapturedTextSnapshot> captureDeferredSelectionAtPress(const QString& chord,
                                                                        const std::optional<QUuid>& token);
    std::optional<PendingCapture> consumePendingDeferredSelectionCapture();
    std::optional<CapturedTextSnapshot> consumeCapturedSelectionSnapshot();
    std::optional<QString> consumeCapturedSelection();
    // A read of the press's selection is under way: meanwhile no selection is held.
    bool isReadingSelection() const { return selectionRead_.has_value(); }
    // Calls `then` once, when the read under way has an answer or has run out of time; false,
    // and `then` is never called, when no read is under way. A reset drops the waiting calls.
    bool whenSelectionSettles(std::function<void()> then);

    void setCurrentFnPillLatencyToken(const std::optional<QUuid>& token) { currentFnPillLatencyToken_ = token; }
    // The application the press saved, while it runs: one that has quit since is no application
    // to read, picture or bring back, and its windows are gone.
    std::optional<RunningApplicationInfo> previousApp() const { return isExternal(previousApp_) ? previousApp_ : std::nullopt; }
    // The window in front at the press that saved `previousApp` (none when it was a fallback).
    std::optional<DesktopWindow> previousWindow() const { return previousWindow_; }
    std::optional<RunningApplicationInfo> lastKnownExternalApp() const { return lastKnownExternalApp_; }
    std::optional<CapturedTextSnapshot> capturedSelectionAtPress() const { return capturedSelectionAtPress_; }

    static constexpr Duration activationSettleDelay = std::chrono::milliseconds(30);
    // How long a read elsewhere may take after the press before it counts as no selection.
    static constexpr Duration selectionReadBudget = std::chrono::milliseconds(400);

private:
    // A read of the selection under way.
    struct SelectionRead {
        quint64 number = 0;
        QString chord;
        std::optional<QUuid> token;
        SteadyTime startedAt;
        std::vector<std::function<void()>> whenSettled;
    };

    bool isExternal(const std::optional<RunningApplicationInfo>& app) const;
    void trace(const QString& event, const std::optional<QUuid>& token, const QMap<QString, QString>& details);
    // The read's answer (none when it ran out of time), logged and traced, and its waiters called.
    void settleSelectionRead(quint64 number, const std::optional<CapturedTextSnapshot>& snapshot, bool timedOut);
    void logSelectionCaptured(const QString& chord, const std::optional<QUuid>& token, SteadyTime startedAt);

    Services services_;
    std::optional<RunningApplicationInfo> previousApp_;
    std::optional<DesktopWindow> previousWindow_;
    std::optional<RunningApplicationInfo> lastKnownExternalApp_;
    std::optional<CapturedTextSnapshot> capturedSelectionAtPress_;
    std::optional<PendingCapture> pendingDeferredSelectionCapture_;
    std::optional<QUuid> currentFnPillLatencyToken_;
    std::optional<Workspace::Token> activationToken_;
    std::optional<SelectionRead> selectionRead_;
    quint64 selectionReads_ = 0;
    // Answers and deadlines of reads outlive nothing: they hold this weakly.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace ploxen
