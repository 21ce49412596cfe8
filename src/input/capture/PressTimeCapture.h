#pragma once

// What a trigger-key press remembers about the world around it: which other application was in
// front (the delivery target, which can be brought back), and the selection of that moment,
// captured through the accessibility interface only (the clipboard is never touched at a press).
// Dictation presses only note that a capture is owed; it is collected once the recording shows.
// Main thread only.

#include "input/capture/CapturedTextSnapshot.h"
#include "input/HotkeyManagerServices.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QMap>
#include <QUuid>

#include <functional>
#include <optional>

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

    void setCurrentFnPillLatencyToken(const std::optional<QUuid>& token) { currentFnPillLatencyToken_ = token; }
    std::optional<RunningApplicationInfo> previousApp() const { return previousApp_; }
    std::optional<RunningApplicationInfo> lastKnownExternalApp() const { return lastKnownExternalApp_; }
    std::optional<CapturedTextSnapshot> capturedSelectionAtPress() const { return capturedSelectionAtPress_; }

    static constexpr Duration activationSettleDelay = std::chrono::milliseconds(30);

private:
    bool isExternal(const std::optional<RunningApplicationInfo>& app) const;
    void trace(const QString& event, const std::optional<QUuid>& token, const QMap<QString, QString>& details);

    Services services_;
    std::optional<RunningApplicationInfo> previousApp_;
    std::optional<RunningApplicationInfo> lastKnownExternalApp_;
    std::optional<CapturedTextSnapshot> capturedSelectionAtPress_;
    std::optional<PendingCapture> pendingDeferredSelectionCapture_;
    std::optional<QUuid> currentFnPillLatencyToken_;
    std::optional<Workspace::Token> activationToken_;
};

}  // namespace ploxen
