/*
 * Runs the live preview with its live services over a real sentence polisher and the real latency
 * telemetry, while the recogniser and the presentation come from PreviewOperationsFake. record()
 * sets the partial that the fake keeps answering, begins a cycle and starts the preview; advancing
 * the virtual clock then makes it tick. The tests read the outcome from what the fake was asked to
 * present, from the sentence polisher's units and lifecycle, and from the log.
 */
#include "dictation/completion/LivePreviewServices.h"

#include "dictation/completion/DictationPresentationCoordinator.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LocalFeedbackSink.h"
#include "settings/AccountDataScope.h"
#include "text/PolishPolicyServices.h"
#include "text/SentenceStreamPolisher.h"
#include "platform/DefaultsMap.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include "PreviewOperationsFake.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

class LivePreviewFeedbackSink final : public LocalFeedbackSink {
public:
    void submitLocal(const FeedbackSubmission&) override {}
};

// Policies whose thought-aware analysis finds a side note wherever the text says so.
class LivePreviewSideNotePolicies final : public PolishPolicyServices {
public:
    ThoughtAwareDictationAnalysis analyzeThoughtAware(const QString& text) const override
    {
        ThoughtAwareDictationAnalysis analysis;
        if (text.contains(QStringLiteral("side note"), Qt::CaseInsensitive))
            analysis.signalSet.insert(ThoughtAwareDictationSignal::sideNote);
        return analysis;
    }
};

// The live preview over the application's own neighbours: the text pipeline's punctuation, a
// sentence pipeline, the latency telemetry and the polisher's policies.
class LivePreviewServicesTest : public ::testing::Test {
protected:
    LivePreviewServicesTest()
    {
        scope.transition(QUuid::createUuid());
        coordinator = std::make_unique<DictationPresentationCoordinator>(
            fake.operations(), time.scheduler(),
            LivePreviewServices::live(sentences, latency, [this] { return policies; }));
        // The sentence session is opened here, before a test records, so that finding the
        // lifecycle idle later means the preview ended it.
        sentences.beginSession({});
        latency.beginAttempt(QStringLiteral("dictation"), QStringLiteral("hotkey"), QStringLiteral("noncanonical"), std::nullopt);
    }

    // A recording starts whose recogniser keeps answering `partial`.
    void record(const QString& partial)
    {
        // The reply is set before the preview starts, so that no tick can run without it.
        fake.defaultReply = PreviewOperationsFake::text(partial);
        coordinator->beginCycle();
        coordinator->startLivePreviewIfNeeded(0);
    }

    LogCapture logs;
    VirtualTime time;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    LivePreviewFeedbackSink sink;
    DictationLatencyTelemetry latency{{time.clock(), scope, notifications, sink, [] { return DictationLatencyReleaseInfo{}; }}};
    SentenceStreamPolisher sentences{SentenceStreamPolisher::Dependencies{
        &time.scheduler(), nullptr, [](const QString& sentence, bool) { return sentence; }, {},
        [](const char*) { return QString(); }}};
    std::shared_ptr<const PolishPolicyServices> policies = std::make_shared<LivePreviewSideNotePolicies>();
    PreviewOperationsFake fake{time.scheduler()};
    // Declared last and therefore destroyed first: it was built over the fake, the scheduler, the
    // sentences and the telemetry, and over a callback that reads the policies.
    std::unique_ptr<DictationPresentationCoordinator> coordinator;
};

TEST_F(LivePreviewServicesTest, PartialsAreSpokenPunctuatedFeedTheSentencePipelineAndMetricsReachTheTelemetry)
{
    // The presented text has the spoken "comma" turned into a sign, while the sentence pipeline
    // receives the words as they were recognised. Of the three parts only the first has become a
    // unit by now; "Third" has no sentence end yet.
    record(QStringLiteral("First point comma really. Second point. Third"));
    time.advance(1100ms);  // three ticks of the same partial

    ASSERT_FALSE(fake.presented.isEmpty());
    EXPECT_EQ(fake.presented.last(), QStringLiteral("First point, really. Second point. Third"));
    EXPECT_EQ(sentences.units(), QStringList{QStringLiteral("First point comma really.")});

    coordinator->stopLivePreview(QStringLiteral("stop_recording"));
    EXPECT_TRUE(logs.contains(QStringLiteral("📊 [SonvalePreview] mode=cumulative_replay ticks=3 completed=3 failed=0")));
}

TEST_F(LivePreviewServicesTest, ThoughtAwareCueOfThePoliciesStopsPresentingAndEndsTheSentenceSession)
{
    // The cue is in the partial from the first tick on, so nothing at all may be presented, not
    // even the harmless words before it.
    record(QStringLiteral("buy milk side note the shop closes early"));
    time.advance(600ms);

    EXPECT_TRUE(fake.presented.isEmpty());
    EXPECT_TRUE(coordinator->isSuppressedForThoughtAwareDictation());
    EXPECT_EQ(sentences.lifecycle(), SentenceStreamPolisher::Lifecycle::idle);
}

}  // namespace
