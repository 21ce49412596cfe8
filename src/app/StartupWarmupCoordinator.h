#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace ploxen {

class Scheduler;

// What the start-up warm-up needs from the application delegate and the services behind it.
// Every call comes on the main thread.
class StartupWarmupHost {
public:
    struct ProviderStatus {
        bool isPreparing = false;
        bool isUsable = false;
    };

    virtual ~StartupWarmupHost() = default;

    virtual bool hasCompletedOnboarding() const = 0;
    // The selected speech provider is the on-device recognizer.
    virtual bool isOnDeviceProviderSelected() const = 0;
    virtual bool temporaryCloudTranscriptionFallback() const = 0;

    // Starts, in the background and at most once at a time, loading the on-device speech model.
    virtual void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason) = 0;
    // The effective speech provider's status now.
    virtual ProviderStatus effectiveProviderStatus() const = 0;
    // Whether the selected local language model is preparing (a model that is simply not loaded
    // does not count).
    virtual bool localModelIsPreparing() const = 0;

    virtual void bumpDiagnostics(const QString& name, const QString& reason) = 0;
    virtual void updateRuntimeHealthFile(const QString& trigger) = 0;

    // The recording pill.
    virtual bool isRecording() const = 0;
    virtual bool canPresentStartupWarmupStatus() const = 0;
    virtual void showProcessingPill(const QString& text) = 0;
    virtual void setOverlayMini() = 0;
    // Ends the pill's warm-up state, briefly showing ready when asked.
    virtual void completeStartupWarmupStatusFlow(bool showReadyState) = 0;

    // Whether the pill shows the warm-up state (the delegate keeps the flag; the pill's own
    // completion and cancel flows clear it too).
    virtual bool startupWarmupStatusActive() const = 0;
    virtual void setStartupWarmupStatusActive(bool active) = 0;
};

// Right after launch, starts preparing the on-device speech model and shows "Ploxen Loading" in
// the pill while the speech provider or the local language model prepares; the state ends
// within 5 s (plus one 0.9 s poll) of the first moment the pill may show it (the launch greeting
// keeps the pill for its first seconds), with the ready signal only when the
// speech provider became usable, nothing prepares any more and the hint was not cancelled. (The
// clean-up model's warm-up as a dictation starts is the recording cycle's.) Main thread only;
// delays run on the injected scheduler.
class StartupWarmupCoordinator final : public QObject {
    Q_OBJECT
public:
    inline static const QString kLoadingText = QStringLiteral("Ploxen Loading");
    static constexpr double kReadinessPollSeconds = 0.9;

    StartupWarmupCoordinator(StartupWarmupHost& host, Scheduler& scheduler, QObject* parent = nullptr);
    ~StartupWarmupCoordinator() override;

    // Once per launch, from the start-up sequence.
    void startStartupWarmupIfNeeded();
    void presentStartupWarmupHintIfNeeded();

    // Ends the hint without the ready state, as the launch intro and user interaction do; no
    // completion call follows.
    void cancelStartupWarmupHint();

    bool startupWarmupStatusActive() const { return host_.startupWarmupStatusActive(); }
    bool hasStartupWarmupTask() const { return warmupTask_ != nullptr; }
    bool hasStartupWarmupHintTask() const { return hintTask_ != nullptr; }

private:
    struct Task;
    void runWarmup(const std::shared_ptr<Task>& task);
    void hintPass(const std::shared_ptr<Task>& task);
    bool providerIsPreparing() const;

    StartupWarmupHost& host_;
    Scheduler& scheduler_;
    std::shared_ptr<Task> warmupTask_;
    std::shared_ptr<Task> hintTask_;
};

}  // namespace ploxen
