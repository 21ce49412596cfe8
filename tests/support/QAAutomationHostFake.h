/*
 * Stands in for the application behind the automation hooks: a test sets the public fields to
 * shape the answers, runs the hooks, then reads the journal. Queries answer from those fields and
 * leave no entry, while commands append one line each to `calls` in the order they arrive.
 * Starting and stopping a recording also flips the flag that the recording query reports, so the
 * hooks see their own effect. Two switches hand a question to the base class instead, which
 * answers as a host without that ability.
 */
#pragma once

// An application delegate as the automation hooks see it: a list of running applications, busy
// flags, and a journal of every call the hooks made.

#include "diagnostics/QAAutomationHost.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace ploxen::test {

class QAAutomationHostFake : public QAAutomationHost {
public:
    bool recording = false;
    // Changed by the test alone; no method here sets or clears it.
    bool processing = false;
    QString ownBundle = QStringLiteral("ploxen");
    std::vector<RunningApplicationInfo> applications;
    // Process ids reported as ended. This is separate from `applications`: an id listed in both is
    // still found by a lookup and yet counts as terminated.
    QList<qint64> terminated;
    // When set, a lookup service exists; otherwise the host answers like a delegate without one.
    bool hasApplicationLookup = true;
    // Nothing for a delegate whose recognizer exists; the default refuses like one without.
    std::optional<std::optional<QAAutomationCycleRefusal>> audioCycleAnswer;
    // Calls in order, e.g. "startRecording locked=1 trigger=qaAutomation".
    QStringList calls;
    // Runs inside completeQAAutomationDictation, as a text pipeline that finishes at once would.
    std::function<void()> duringDictation;
    // Evidence from the latest recordingCompleted call; empty until the first one, and overwritten
    // by each later one.
    std::optional<AudioCaptureEvidence> submittedEvidence;
    // The cycle a capture or an audio cycle opens.
    std::optional<QUuid> cycleID;

    bool isRecording() const override { return recording; }
    bool isProcessing() const override { return processing; }
    QString ownBundleIdentifier() const override { return ownBundle; }
    std::optional<RunningApplicationInfo> runningApplication(const QString& bundleIdentifier) const override
    {
        // The base class is named explicitly, since a plain call would dispatch back to this
        // override and recurse.
        if (!hasApplicationLookup)
            return QAAutomationHost::runningApplication(bundleIdentifier);
        // The first match wins, so with two entries of one bundle the earlier is returned.
        for (const auto& application : applications) {
            if (application.bundleIdentifier == bundleIdentifier)
                return application;
        }
        return std::nullopt;
    }
    std::optional<RunningApplicationInfo> runningApplication(qint64 processIdentifier) const override
    {
        if (!hasApplicationLookup)
            return QAAutomationHost::runningApplication(processIdentifier);
        for (const auto& application : applications) {
            if (application.processIdentifier == processIdentifier)
                return application;
        }
        return std::nullopt;
    }
    bool isTerminated(const RunningApplicationInfo& application) const override
    {
        return terminated.contains(application.processIdentifier);
    }
    void activate(const RunningApplicationInfo& application) override { calls << QStringLiteral("activate ") + application.bundleIdentifier; }
    void setQAAutomationPreferredExternalAppOverride(const std::optional<RunningApplicationInfo>& application) override
    {
        // Clearing the override is journalled too, as "override none", so a test can check that it
        // was set and later released.
        calls << QStringLiteral("override ") + (application ? application->bundleIdentifier : QStringLiteral("none"));
    }
    void startRecording(bool locked, QAAutomationRecordingTrigger trigger) override
    {
        // A trigger other than qaAutomation is written as "hotkey". The bool goes through int so
        // that it prints as 1 or 0.
        calls << QStringLiteral("startRecording locked=%1 trigger=%2")
                     .arg(int(locked))
                     .arg(trigger == QAAutomationRecordingTrigger::qaAutomation ? QStringLiteral("qaAutomation") : QStringLiteral("hotkey"));
        recording = true;
    }
    void stopRecording() override
    {
        calls << QStringLiteral("stopRecording");
        recording = false;
    }
    void processQAAutomationAgentCommand(const QString& text) override { calls << QStringLiteral("agentCommand ") + text; }
    std::optional<QUuid> qaAutomationCycleID() const override { return cycleID; }
    bool captureQAAutomationDeliveryTarget(const RunningApplicationInfo& target) override
    {
        // Capture is reported as successful for every target, and `cycleID` is left as the test
        // set it.
        calls << QStringLiteral("captureTarget ") + target.bundleIdentifier;
        return true;
    }
    void completeQAAutomationDictation(const QString& text, const RunningApplicationInfo& target) override
    {
        calls << QStringLiteral("completeDictation ") + text + QStringLiteral(" -> ") + target.bundleIdentifier;
        // Runs after the journal entry, so whatever the callback adds to `calls` follows
        // "completeDictation". An empty function would throw when called, hence the check.
        if (duringDictation)
            duringDictation();
    }
    void prepareAfterUserInitiatedDictation() override { calls << QStringLiteral("prepareEditor"); }
    void prewarmDictationTextPipeline(const QString& reason) override { calls << QStringLiteral("prewarm ") + reason; }
    std::optional<QAAutomationCycleRefusal> beginQAAutomationAudioCycle(const QAAutomationAudioFixturePayload& payload,
                                                                        const RunningApplicationInfo& target) override
    {
        calls << QStringLiteral("beginAudioCycle %1s -> %2").arg(payload.durationSeconds).arg(target.bundleIdentifier);
        // Tests the outer optional only. Unset falls through to the base class; set but holding an
        // empty inner optional returns no refusal; set with a refusal returns that one. Assigning
        // std::nullopt resets the outer level, so acceptance needs an empty
        // std::optional<QAAutomationCycleRefusal> assigned.
        if (audioCycleAnswer)
            return *audioCycleAnswer;
        return QAAutomationHost::beginQAAutomationAudioCycle(payload, target);
    }
    void recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence& captureEvidence) override
    {
        // The journal keeps only the size of the audio, so 320 bytes read "recordingCompleted 320
        // bytes"; the bytes themselves are not stored.
        calls << QStringLiteral("recordingCompleted %1 bytes").arg(audioData.size());
        submittedEvidence = captureEvidence;
    }
};

}  // namespace ploxen::test
