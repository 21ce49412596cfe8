#pragma once

#include "records/AudioCaptureEvidence.h"
#include "diagnostics/QAAutomationAudioFixture.h"
#include "diagnostics/QAAutomationRequests.h"
#include "platform/Workspace.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

// Which trigger a recording started by the automation hooks carries: the start action and the
// recording autorun mark theirs as automation, a toggle behaves like a press of the trigger key.
enum class QAAutomationRecordingTrigger { hotkey, qaAutomation };

// Why the recording state refused an automation audio cycle.
enum class QAAutomationCycleRefusal { cycleBusy, recognizerUnavailable };

// What the automation hooks need from the application delegate. Every call comes on the main
// thread. The application lookups and the audio cycle have answers for a delegate that does not
// have those services yet: no application is found, and no audio cycle can begin because nothing
// would recognise it.
class QAAutomationHost {
public:
    virtual ~QAAutomationHost() = default;

    // Busy: a recording runs, or the trigger-key manager is processing.
    virtual bool isRecording() const = 0;
    virtual bool isProcessing() const = 0;

    // Running applications, named by their exact application id.
    virtual QString ownBundleIdentifier() const = 0;
    virtual std::optional<RunningApplicationInfo> runningApplication(const QString& bundleIdentifier) const
    {
        (void)bundleIdentifier;
        return std::nullopt;
    }
    virtual std::optional<RunningApplicationInfo> runningApplication(qint64 processIdentifier) const
    {
        (void)processIdentifier;
        return std::nullopt;
    }
    virtual bool isTerminated(const RunningApplicationInfo& application) const = 0;
    // Brings the application and all its windows forward.
    virtual void activate(const RunningApplicationInfo& application) = 0;

    // The recording cycle (mode dictation).
    virtual void setQAAutomationPreferredExternalAppOverride(const std::optional<RunningApplicationInfo>& application) = 0;
    virtual void startRecording(bool locked, QAAutomationRecordingTrigger trigger) = 0;
    virtual void stopRecording() = 0;

    // Runs `text` as a recognised agent command.
    virtual void processQAAutomationAgentCommand(const QString& text) = 0;
    // Text dictation: makes `target` the delivery target of a new dictation cycle (true when an
    // editable element was found there), then hands `text` to completion as a recognised
    // dictation.
    virtual bool captureQAAutomationDeliveryTarget(const RunningApplicationInfo& target) = 0;
    virtual void completeQAAutomationDictation(const QString& text, const RunningApplicationInfo& target) = 0;
    // The dictation cycle the last capture or audio cycle opened, for its latency attempt.
    virtual std::optional<QUuid> qaAutomationCycleID() const { return std::nullopt; }
    // Starts loading the on-device editor ahead of an automation dictation.
    virtual void prepareAfterUserInitiatedDictation() = 0;
    // Warms the text pipeline before a fixture is submitted.
    virtual void prewarmDictationTextPipeline(const QString& reason) = 0;
    // Audio dictation: begins a processing cycle for the fixture (started `durationSeconds` ago)
    // delivering into `target`, or says why it cannot.
    virtual std::optional<QAAutomationCycleRefusal> beginQAAutomationAudioCycle(const QAAutomationAudioFixturePayload& payload,
                                                                                const RunningApplicationInfo& target)
    {
        (void)payload;
        (void)target;
        return QAAutomationCycleRefusal::recognizerUnavailable;
    }
    // Hands the fixture to the recording-completion road as if it had just been recorded.
    virtual void recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence& captureEvidence) = 0;
};

}  // namespace ploxen
