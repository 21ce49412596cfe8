// The meeting insight coordinator's rules, each checked where a wrong value would show: the
// transcript's 12-word floor, the refusal of a second job for a meeting, the job's progress steps
// (and the pulse while the model works), the 5.4 s hold of a finished job's status, and the end
// of everything when the account changes. The model is a cloud call that answers when the test
// says, on virtual time.

#include "meetings/MeetingPostProcessingCoordinator.h"

#include "MeetingViewModelHarness.h"
#include "platform/SharedCompletion.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

using Phase = MeetingProcessingPhase;
using Summary = Result<MeetingSummaryDocument, MeetingInsightError>;

// The cloud model's one reply in these tests. The overview is split across two adjacent raw
// literals so that no line break lands inside the JSON string, where a bare newline is invalid;
// the line breaks elsewhere fall between JSON tokens and do no harm.
const QString kSummaryJson = QStringLiteral(
    R"({"title": "Launch review", "overview": "The team agreed to move the launch to Friday because the build is not ready, )"
    R"(kept the budget fixed for the quarter and planned a review of the risk register next.",
        "keyPointSections": [{"title": "Launch", "items": [{"headline": "Launch moves to Friday"}]}],
        "actionItems": [{"headline": "Send release notes", "owner": "Kim", "priority": "high"}],
        "decisions": [{"headline": "Budget stays fixed"}]})");

// Joins word0, word1 and so on with single spaces, so the word count is exact: 0 gives an empty
// string, 12 ends at word11.
QString words(int count)
{
    QStringList all;
    for (int i = 0; i < count; ++i)
        all << QStringLiteral("word%1").arg(i);
    return all.join(QLatin1Char(' '));
}

// Member order matters. The store is a reference taken from t, and the coordinator is built from
// the processor, store, presentation, workspace and exporter, so they are declared before it and
// destroyed after it.
struct Coordinator {
    test::SignedIn t;
    SettingsStore& store = t.make();
    test::RecordingMeetingPresentation presentation;
    test::RecordingMeetingWorkspace workspace;
    test::RefusingMeetingExporter exporter;
    // The cloud model answers once this completes.
    std::shared_ptr<SharedCompletion<bool>> answer = std::make_shared<SharedCompletion<bool>>();
    std::unique_ptr<MeetingPostProcessor> processor;
    std::unique_ptr<MeetingPostProcessingCoordinator> coordinator;
    MeetingSession session;

    // The default of 40 words is well over the floor of 12, so tests that are not about the floor
    // get a job that starts.
    explicit Coordinator(int transcriptWords = 40)
    {
        MeetingPostProcessor::Operations ops;
        ops.useLocalLLM = [] { return false; };
        ops.useOwnApiKey = [] { return false; };
        ops.hasUsableOwnKey = [] { return false; };
        ops.localModel = [](QString, QString, bool, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
            co_return Result<QString, QString>(failure(QStringLiteral("no model")));
        };
        // The lambda holds its own shared pointer to the answer, so each cloud call waits on the
        // same completion that release() completes.
        ops.cloud = [gate = answer](QString, QString, QString, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
            co_await gate->wait();
            co_return Result<QString, QString>(kSummaryJson);
        };
        ops.managedReadiness = []() -> QCoro::Task<MeetingPostProcessor::ManagedReadiness> { co_return MeetingPostProcessor::ManagedReadiness::ok; };
        processor = std::make_unique<MeetingPostProcessor>(ops, t.h.time.scheduler());
        coordinator = std::make_unique<MeetingPostProcessingCoordinator>(MeetingPostProcessingCoordinator::Dependencies{
            *processor, store, t.h.scope, t.h.notifications, t.h.time.scheduler(), presentation, workspace, exporter});
        session.transcript = words(transcriptWords);
        // The session has to be in the store, not just passed to the job: the finished document is
        // written back there, and the steps test reads it from the store.
        store.meetingSessions = {session};
    }

    void advance(Duration d) { t.h.time.advance(d); }
    // Empty when the meeting has no status: no job was accepted, the hold of a finished one ran
    // out, or an account change cleared it.
    std::optional<MeetingProcessingStatus> status() const { return coordinator->state(session.id); }
    void release()
    {
        answer->complete(true);
        // Advancing by nothing lets the waiting job resume without moving the clock, so a test can
        // read the finalizing step at its first instant.
        advance(0ms);
    }
    // The model answers and every job runs to its end, before the test does.
    void finish()
    {
        release();
        // A minute covers a job's fixed waits: 180 ms of checking, 200 ms of finishing and the 5.4
        // s hold. It also serves a job still being checked, whose model call comes after the
        // answer was completed.
        advance(1min);
    }
};

}  // namespace

TEST(MeetingPostProcessingCoordinator, FewerThanTwelveWordsAreRefusedAndTwelveAreEnough)
{
    // The rows 11 and 12 sit on both sides of the floor. An empty transcript has its own row
    // because it is refused with a different error kind.
    const struct {
        int words;
        bool refused;
    } cases[] = {{0, true}, {11, true}, {12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        Coordinator h(c.words);
        std::optional<Summary> out;
        auto job = test::storeResult(h.coordinator->generateSummary(h.session, QStringLiteral("en")), &out);
        if (c.refused) {
            // No time has been advanced, so the refusal has to come from the call itself.
            ASSERT_TRUE(out && !out->ok());
            EXPECT_EQ(out->error().kind, c.words == 0 ? MeetingInsightError::Kind::missingTranscript : MeetingInsightError::Kind::transcriptTooShort);
            // A refused job leaves no trace: no status for the meeting screen and nothing sent to
            // the notch.
            EXPECT_FALSE(h.status());
            EXPECT_TRUE(h.presentation.processing.isEmpty());
        } else {
            EXPECT_FALSE(out);
            ASSERT_TRUE(h.status());
            EXPECT_EQ(h.status()->phase, Phase::validating);
            h.finish();
            EXPECT_TRUE(out && out->ok());
        }
    }
}

TEST(MeetingPostProcessingCoordinator, ASecondJobForAMeetingIsRefusedWhileTheFirstRuns)
{
    Coordinator h;
    std::optional<Summary> first;
    auto running = test::storeResult(h.coordinator->generateSummary(h.session, QStringLiteral("en")), &first);
    // One second is past the 180 ms check, so the first job is now waiting for the model.
    h.advance(1s);
    std::optional<Result<MeetingKeyPointsDocument, MeetingInsightError>> second;
    // The second job is of another kind on purpose: the refusal goes by meeting, not by action.
    auto refused = test::storeResult(h.coordinator->extractKeyPoints(h.session, QStringLiteral("en")), &second);
    ASSERT_TRUE(second && !second->ok());
    EXPECT_EQ(second->error().kind, MeetingInsightError::Kind::alreadyProcessing);
    EXPECT_EQ(second->error().description, QStringLiteral("Meeting insights are already being generated."));
    EXPECT_EQ(h.status()->action, MeetingProcessingAction::summary) << "the running job's status stays";
    h.release();
    // This second covers the 200 ms of finishing and 800 ms of the 5.4 s hold. The next job
    // therefore starts while the first one's success is still showing, which must not block it.
    h.advance(1s);
    ASSERT_TRUE(first && first->ok());
    // Once it finished, a new job for the meeting may start.
    std::optional<Result<MeetingKeyPointsDocument, MeetingInsightError>> third;
    auto again = test::storeResult(h.coordinator->extractKeyPoints(h.session, QStringLiteral("en")), &third);
    EXPECT_FALSE(third) << "started, waiting for the model";
    h.finish();
    EXPECT_TRUE(third && third->ok());
}

// The steps of one job on its clock: what the meeting screen reads and what the notch shows.
TEST(MeetingPostProcessingCoordinator, AJobGoesThroughItsStepsAndItsSuccessShowsFor5Point4Seconds)
{
    Coordinator h;
    std::optional<Summary> out;
    auto job = test::storeResult(h.coordinator->generateSummary(h.session, QStringLiteral("en")), &out);
    // The rows add up to 0, 179, 180, 2179, 2180, 18180 and 20180 ms and mostly come in pairs
    // around a change, so a step that is a millisecond early or late fails. The first pulse, 2 s
    // into processing, lifts 0.25 to 0.32. Progress then stops at 0.84: the last 2 s change only
    // the message.
    const struct {
        Duration after;  // since the previous row
        Phase phase;
        double progress;
        QString message;
    } steps[] = {
        {0ms, Phase::validating, 0.05, QStringLiteral("Checking")},
        {179ms, Phase::validating, 0.05, QStringLiteral("Checking")},
        {1ms, Phase::processing, 0.25, QStringLiteral("Summarizing\u2026 25%")},
        {1999ms, Phase::processing, 0.25, QStringLiteral("Summarizing\u2026 25%")},
        {1ms, Phase::processing, 0.32, QStringLiteral("Summarizing\u2026 32%")},
        {16s, Phase::processing, 0.84, QStringLiteral("Summarizing\u2026 84%")},
        {2s, Phase::processing, 0.84, QStringLiteral("Still working")},
    };
    for (const auto& step : steps) {
        h.advance(step.after);
        SCOPED_TRACE(step.message.toStdString());
        ASSERT_TRUE(h.status());
        EXPECT_EQ(h.status()->phase, step.phase);
        EXPECT_DOUBLE_EQ(h.status()->progress, step.progress);
        EXPECT_EQ(h.status()->message, step.message);
    }
    // The job passes through Preparing within the advance that ends at 180 ms, so the rows above
    // never see it; only the notch's recorded list does.
    EXPECT_EQ(h.presentation.processing.mid(0, 3),
              QStringList({QStringLiteral("Checking"), QStringLiteral("Preparing"), QStringLiteral("Summarizing\u2026 25%")}));

    h.release();
    EXPECT_EQ(h.status()->phase, Phase::finalizing);
    EXPECT_DOUBLE_EQ(h.status()->progress, 0.92);
    EXPECT_EQ(h.status()->message, QStringLiteral("Finishing"));
    // Finishing lasts 200 ms from the model's answer: at 199 ms it still shows, and 1 ms later the
    // result and the success arrive together.
    h.advance(199ms);
    EXPECT_EQ(h.status()->phase, Phase::finalizing);
    h.advance(1ms);
    ASSERT_TRUE(out && out->ok());
    EXPECT_EQ(h.status()->phase, Phase::success);
    EXPECT_EQ(h.status()->detailMessage, QStringLiteral("Summary ready"));
    EXPECT_EQ(h.store.meetingSessions().first().summaryDocument, out->value());
    // The summary opens in its window; no banner lies over that window's title.
    EXPECT_FALSE(h.workspace.shown.isEmpty());
    EXPECT_EQ(h.presentation.banners, QStringList());
    // The hold counts from the success, not from the model's answer: 5399 ms keep the status and 1
    // ms more removes it.
    h.advance(5399ms);
    EXPECT_TRUE(h.status()) << "held 5.4 s";
    h.advance(1ms);
    EXPECT_FALSE(h.status());
}

TEST(MeetingPostProcessingCoordinator, AnAccountChangeEndsTheJobAndClearsEveryStatus)
{
    Coordinator h;
    std::optional<Summary> out;
    auto job = test::storeResult(h.coordinator->generateSummary(h.session, QStringLiteral("en")), &out);
    // At 3 s the first pulse, at 2.18 s, has passed and the next is due at 4.18 s.
    h.advance(3s);
    ASSERT_TRUE(h.status());
    h.t.h.scope.transition(QUuid::createUuid());
    h.advance(0ms);
    EXPECT_FALSE(h.status()) << "cleared at the change";
    const int shown = int(h.presentation.processing.size());
    // This runs from 3 s to 7 s, over the pulses that would have come at 4.18 s and 6.18 s, so a
    // pulse still alive would add to the list.
    h.advance(4s);
    EXPECT_EQ(h.presentation.processing.size(), shown) << "the pulse stopped";
    // The model answers after the change. The late answer must end as cancelled, without bringing
    // back a status or opening a window.
    h.release();
    h.advance(1s);
    ASSERT_TRUE(out && !out->ok());
    EXPECT_EQ(out->error().kind, MeetingInsightError::Kind::cancelled);
    EXPECT_FALSE(h.status()) << "nothing written back for the old account";
    EXPECT_TRUE(h.workspace.shown.isEmpty());
}
