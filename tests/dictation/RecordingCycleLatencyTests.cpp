// The recording cycle's notes reach a real latency recorder: every dictation that reaches the
// stop leaves one report, at its own end, with spans that add up to the measured whole.

#include "dictation/RecordingCycleFakes.h"

#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LocalFeedbackSink.h"
#include "dictation/DictationLatencyFacts.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

class CycleLatencyFeedbackSink final : public LocalFeedbackSink {
public:
    // Stores a copy of each submission in the order of arrival, so a test can count the reports
    // and read them back after the recorder has moved on.
    void submitLocal(const FeedbackSubmission& entry) override { entries.push_back(entry); }
    std::vector<FeedbackSubmission> entries;
};

// The cycle harness with a real recorder behind its telemetry.
struct RecordingCycleLatencyRig {
    // The constructor's body runs after all members are built, so the address taken here is that
    // of a finished recorder, although it is declared last.
    RecordingCycleLatencyRig() { run.telemetry.forwardTo = &recorder; }

    std::vector<DictationLatencyPayload> reports() const
    {
        // Reads every stored entry again on each call. A missing or unreadable payload becomes a
        // default one instead of being left out, so the number of reports still matches the number
        // of entries and the field checks show the failure.
        std::vector<DictationLatencyPayload> payloads;
        for (const FeedbackSubmission& entry : sink.entries) {
            EXPECT_EQ(entry.feedbackType, QStringLiteral("dictation_latency"));
            EXPECT_EQ(entry.diagnosticsScope, QStringLiteral("dictation_latency_v1"));
            payloads.push_back(DictationLatencyPayload::fromJson(entry.diagnosticsPayload.value_or(QString()).toUtf8())
                                   .value_or(DictationLatencyPayload{}));
        }
        return payloads;
    }

    // A hotkey dictation held for `held`, whose audio arrives 40 ms after the stop.
    void dictate(Duration held, bool speech = true)
    {
        // The calls keep the order of a real dictation: start, hold, stop, then the finished
        // audio. Time moves only through advance(), so the measured spans are exact.
        run.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        run.advance(held);
        run.c().stopRecording();
        run.advance(40ms);
        const double seconds = std::chrono::duration<double>(held).count();
        // The flag is turned round: dictate(2s, false) passes true here, which leads to the
        // reject_no_speech ending below.
        run.c().recordingCompleted(wavOfSeconds(seconds), speechEvidence(!speech));
    }

    // Members are built in the order of declaration and destroyed in reverse. The recorder takes
    // its clock, scope and notifications from run and writes to sink, so it has to come after
    // both.
    RecordingCycleHarness run;
    CycleLatencyFeedbackSink sink;
    DictationLatencyTelemetry recorder{DictationLatencyTelemetry::Dependencies{
        run.h.time.clock(), run.h.scope, run.h.notifications, sink,
        [] { return DictationLatencyReleaseInfo{QStringLiteral("Open Beta"), QStringLiteral("7")}; }}};
};

}  // namespace

TEST(RecordingCycleLatency, ATranscriptNoCompletionTakesLeavesOneReportWhoseSpansAddUpToTheWhole)
{
    RecordingCycleLatencyRig rig;
    auto& run = rig.run;
    auto& recorder = rig.recorder;
    // The transcript arrives but is not taken, so the attempt ends as failed with
    // completion_unavailable although recognition itself worked.
    run.completion.takes = false;
    run.registry.transcriptions = {ScriptedRegistry::says(QStringLiteral("hello world"), 300ms)};
    rig.dictate(2s);
    // Matches the scripted delay of 300 ms, which brings the transcript in.
    run.advance(300ms);
    run.settle();

    const auto all = rig.reports();
    ASSERT_EQ(all.size(), 1u);
    const DictationLatencyPayload& report = all.front();
    EXPECT_EQ(report.mode, QStringLiteral("dictation"));
    EXPECT_EQ(report.trigger, QStringLiteral("hotkey"));
    EXPECT_EQ(report.outcome, QStringLiteral("failed"));
    EXPECT_EQ(report.failureReason, QStringLiteral("completion_unavailable"));
    EXPECT_EQ(report.audioBytes, qint64(wavOfSeconds(2.0).size()));
    EXPECT_EQ(report.provider, QStringLiteral("groq-cloud"));
    EXPECT_EQ(report.providerLatencyMs, 120);
    // The 40 ms that dictate() lets pass between the stop and the audio.
    EXPECT_EQ(report.stopToAudioReadyMs, 40);
    EXPECT_EQ(report.requestToTranscriptMs, 300);
    // The value is read through the optional below, so the test must stop here if it is empty.
    ASSERT_TRUE(report.audioReadyToRequestStartMs);
    // The middle span is not fixed by the test, but the sum is: 40 + the wait before the request +
    // 300 must equal totalMs, with no time lost or counted twice.
    EXPECT_EQ(*report.stopToAudioReadyMs + *report.audioReadyToRequestStartMs + *report.requestToTranscriptMs, report.totalMs);
    // Nothing else closes the attempt later.
    run.advance(60s);
    EXPECT_EQ(rig.sink.entries.size(), 1u);
    EXPECT_FALSE(recorder.activeAttempt());
}

TEST(RecordingCycleLatency, ADictationThatEndsEarlyIsReportedAtItsEndAsWhatItWas)
{
    struct Row {
        const char* name;
        std::function<void(RecordingCycleLatencyRig&)> end;
        const char* outcome;
        // May be null, in which case the reason is not compared and just the outcome is. The
        // watchdog row uses this.
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"escape while it processes",
         [](RecordingCycleLatencyRig& t) {
             // Scripted before dictate(), because that call ends by delivering the audio. The
             // transcription then hangs, so the Escape 500 ms later finds the dictation still
             // processing.
             t.run.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
             t.dictate(2s);
             t.run.advance(500ms);
             t.run.c().handleEscAction();
         },
         "cancelled", "research_esc"},
        {"no speech in the audio", [](RecordingCycleLatencyRig& t) { t.dictate(2s, false); }, "failed", "reject_no_speech"},
        {"the watchdog ends a hung transcription",
         [](RecordingCycleLatencyRig& t) {
             t.run.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
             t.dictate(2s);
             t.run.advance(90s);
         },
         "failed", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCycleLatencyRig t;
        row.end(t);
        t.run.settle();
        const auto all = t.reports();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all.front().outcome, QString::fromUtf8(row.outcome));
        if (row.reason)
            EXPECT_EQ(all.front().failureReason, QString::fromUtf8(row.reason));
        // This reason would mean that the report was made because a newer attempt pushed the old
        // one out, not at the dictation's own end. It also covers the watchdog row, whose reason
        // is not compared.
        EXPECT_NE(all.front().failureReason, QStringLiteral("superseded_by_new_attempt"));
        EXPECT_FALSE(t.recorder.activeAttempt());
        // Nothing reports it a second time later.
        t.run.advance(120s);
        // The two further minutes give any timer still running a chance to fire, and the count
        // must stay at one.
        EXPECT_EQ(t.reports().size(), 1u);
    }
}

TEST(RecordingCycleLatency, OnlyPlainDictationIsTimedAndAnEndedCycleNeverClosesAnotherCyclesAttempt)
{
    RecordingCycleLatencyRig rig;
    // A translation reaches the stop but opens no attempt.
    rig.run.c().startRecording(false, InputMode::translate, RecordingTriggerSource::hotkey);
    rig.run.advance(2s);
    rig.run.c().stopRecording();
    EXPECT_FALSE(rig.recorder.activeAttempt());
    // Ends the translation, so the dictation below starts from a cycle with nothing running.
    rig.run.c().handleEscAction();
    rig.run.settle();

    // A dictation processes; an automation run opens its own attempt meanwhile (the first one is
    // reported as superseded). The dictation's later end leaves the automation's attempt open.
    rig.run.registry.transcriptions = {ScriptedRegistry::hangingTranscription()};
    rig.dictate(2s);
    // Opens an attempt under a fresh id while the dictation still hangs. Its id differs from the
    // dictation's, which is how a late close can be told apart from one meant for this attempt.
    rig.recorder.beginAttempt(QStringLiteral("dictation"), QStringLiteral("qa_automation"), QStringLiteral("noncanonical"),
                              QUuid::createUuid());
    rig.run.c().handleEscAction();
    rig.run.settle();
    // One report in all: the translation left none, and the dictation's was written when it was
    // superseded. A second one would mean that the Escape had closed the automation's attempt.
    ASSERT_EQ(rig.reports().size(), 1u);
    EXPECT_EQ(rig.reports().front().failureReason, QStringLiteral("superseded_by_new_attempt"));
    ASSERT_TRUE(rig.recorder.activeAttempt());
    EXPECT_EQ(rig.recorder.activeAttempt()->trigger, QStringLiteral("qa_automation"));
}

TEST(DictationLatencyFacts, ARecognitionResultKeepsItsRouteAndTheManagedTimings)
{
    PloxenTranscriptionResult managed;
    managed.provider = QStringLiteral("groq");
    managed.model = QStringLiteral("whisper-large-v3-turbo");
    managed.latencyMs = 290;
    // Just the route is given at first. The timings set below must come through unchanged, and the
    // one not set, accessChecksMs, must stay empty instead of turning into zero.
    TranscriptionLatencyDiagnostics diagnostics{QStringLiteral("cloud_proxy")};
    diagnostics.proxyRttMs = 280;
    diagnostics.upstreamRequestMs = 200;
    managed.latencyDiagnostics = diagnostics;
    const DictationLatencyTranscription facts = dictationLatencyTranscription(managed);
    EXPECT_EQ(facts.provider, QStringLiteral("groq"));
    EXPECT_EQ(facts.latencyMs, 290);
    EXPECT_FALSE(facts.isLocal);
    ASSERT_TRUE(facts.diagnostics);
    EXPECT_EQ(facts.diagnostics->route, QStringLiteral("cloud_proxy"));
    EXPECT_EQ(facts.diagnostics->proxyRttMs, 280);
    EXPECT_EQ(facts.diagnostics->upstreamRequestMs, 200);
    EXPECT_FALSE(facts.diagnostics->accessChecksMs);

    PloxenTranscriptionResult local;
    // A local result carries no diagnostics of its own, and the conversion must not make up an
    // empty set for it.
    local.isLocal = true;
    EXPECT_FALSE(dictationLatencyTranscription(local).diagnostics);
    EXPECT_TRUE(dictationLatencyTranscription(local).isLocal);
}
