#include "app/AppDelegateFakes.h"
#include "records/DictationProcessingRecord.h"
#include "records/TranscriptDraft.h"
#include "research/ResearchFailurePolicy.h"
#include "support/LogCapture.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

int fallbacksStartingWith(const DictationProcessingRecord& record, const QString& prefix)
{
    int count = 0;
    for (const QString& reason : record.fallbackReasons)
        count += reason.startsWith(prefix) ? 1 : 0;
    return count;
}

TEST(AppDelegateCompletion, RecordUpdatersReturnAnUpdatedCopy)
{
    const DictationProcessingRecord empty;
    const DictationProcessingRecord failed = AppDelegate::recordCleanupErrorFallback(empty, QStringLiteral("timeout"));
    EXPECT_EQ(failed.fallbackReasons, QStringList{QStringLiteral("polish_error_timeout")});
    EXPECT_EQ(fallbacksStartingWith(failed, QStringLiteral("polish_error_")), 1);
    EXPECT_TRUE(empty.fallbackReasons.isEmpty());

    EXPECT_EQ(AppDelegate::recordCleanupReasonFallback(empty, QStringLiteral("empty")).fallbackReasons,
              QStringList{QStringLiteral("polish_error_empty")});
    EXPECT_EQ(AppDelegate::recordPostProcessingFallback(empty, QStringLiteral("guard")).fallbackReasons,
              QStringList{QStringLiteral("post_processing_guard")});

    const DictationProcessingRecord staged =
        AppDelegate::recordDraftAndStage(empty, TranscriptDraft{}, QStringLiteral("cleanup"), 42);
    EXPECT_EQ(staged.stageDurationsMs.value(QStringLiteral("post_processing:cleanup")), 42);

    EXPECT_EQ(AppDelegate::recordDelivery(empty, TextDeliveryResult::copiedForManualPaste).deliveryResult,
              TextDeliveryResult::copiedForManualPaste);
    EXPECT_EQ(AppDelegate::recordExactReplacementDelivery(empty, ExactTextReplacementResult::success).deliveryResult,
              TextDeliveryResult::pastedVerified);
    EXPECT_EQ(AppDelegate::recordExactReplacementDelivery(empty, ExactTextReplacementResult::appliedUnverified).deliveryResult,
              TextDeliveryResult::pastedUnverified);
}

TEST(AppDelegateCompletion, AnExactReplacementResumesItsWaitingTaskOnce)
{
    std::vector<ExactTextReplacementResult> resumed;
    auto resume = AppDelegate::makeExactReplacementContinuation(
        [&](ExactTextReplacementResult result) { resumed.push_back(result); });
    resume(ExactTextReplacementResult::success);
    resume(ExactTextReplacementResult::contextMismatch);
    EXPECT_EQ(resumed, std::vector<ExactTextReplacementResult>{ExactTextReplacementResult::success});
}

TEST(AppDelegateCompletion, PhaseStatusGoesToTheAICommandPresenterOnlyForCommands)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    for (const InputMode mode : {InputMode::dictation, InputMode::translate, InputMode::meeting, InputMode::aiCommand,
                                 InputMode::agentCommand})
        delegate.makePhaseStatusPresenter(mode)(QStringLiteral("Working"), QStringLiteral("p"));
    delegate.makeAICommandStatusPresenter(true)(QStringLiteral("Hidden"), QStringLiteral("p"));
    delegate.makeResearchFollowUpProgress()();
    const QString deterministic = QStringLiteral("Status.presentDeterministicLoadingStatus(Working,p,message)");
    const QString ai = QStringLiteral("Status.presentAICommandProcessingStatus(Working,p)");
    EXPECT_EQ(h.journal.calls, (QStringList{deterministic, deterministic, deterministic, ai, ai,
                                            QStringLiteral("Status.presentAICommandProcessingStatus(Researching context...,research_context)")}));
}

TEST(AppDelegateCompletion, ANativeToolActionIsConfirmedOnlyByTheUsersAnswerToItsAlert)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    std::optional<bool> moved;
    std::optional<bool> opened;
    auto move = test::storeResult(delegate.confirmNativeToolAction(QStringLiteral("Move report.pdf to Documents?")), &moved);
    auto open = test::storeResult(delegate.confirmNativeToolAction(QStringLiteral("Open Downloads?")), &opened);
    EXPECT_EQ(h.toolConfirmation.asked(),
              (QStringList{QStringLiteral("Move report.pdf to Documents?"), QStringLiteral("Open Downloads?")}));
    EXPECT_FALSE(moved.has_value()) << "the delegate waits for the user";
    h.toolConfirmation.answer(false);
    h.toolConfirmation.answer(true);
    EXPECT_EQ(moved, false);
    EXPECT_EQ(opened, true);
}

TEST(AppDelegateCompletion, AWaitingToastShowsOnceAfterAConfirmedDelivery)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    auto pending = std::make_shared<std::optional<QString>>(QStringLiteral("Saved to notes"));
    auto afterDelivery = delegate.makeToastAfterDelivery(pending);
    afterDelivery(TextDeliveryResult::pastedUnverified);
    afterDelivery(TextDeliveryResult::failedRecoverably);
    EXPECT_TRUE(h.journal.calls.isEmpty());
    EXPECT_EQ(*pending, QStringLiteral("Saved to notes"));  // a failed delivery keeps it
    afterDelivery(TextDeliveryResult::pastedVerified);
    afterDelivery(TextDeliveryResult::insertedIntoPloxen);
    EXPECT_EQ(h.journal.calls, QStringList{QStringLiteral("Overlay.showToast(Saved to notes,default)")});
    EXPECT_FALSE(*pending);
}

TEST(AppDelegateCompletion, ResearchCallbacksRouteProgressAndSessionSteps)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    const QUuid session = QUuid::createUuid();
    auto progress = delegate.makeResearchPrimaryFlowProgress(false, session);
    const auto intent = [](ResearchIntentKind kind) {
        return ResearchIntent{QStringLiteral("tides"), 5, ResearchSource::web, kind, ResearchIntentOutputMode::panel};
    };
    progress(ResearchAnswerProgress::answerThinking());
    progress(ResearchPrimaryFlowExecution{ResearchExecutionProgress::lookup(ResearchProgressPhase::searching), intent(ResearchIntentKind::howTo)});
    progress(ResearchPrimaryFlowExecution{ResearchExecutionProgress::article(ResearchProgressPhase::ranking), intent(ResearchIntentKind::lookup),
                                          true});
    delegate.makeResearchPresentationDone(session)();
    auto start = delegate.makeResearchUISessionStart(session, NotchCommandKind::research, std::nullopt, true);
    const auto warning = delegate.makeCloudAccessWarningText(true);
    const auto warningWithoutPeriod = delegate.makeCloudAccessWarningText(false);
    EXPECT_EQ(warning(), ResearchFailurePolicy::cloudAccessWarningMessage());
    h.delegate.reset();
    start();  // runs without the delegate
    EXPECT_EQ(warning(), QStringLiteral("Research needs cloud access."));
    EXPECT_EQ(warningWithoutPeriod(), QStringLiteral("Research needs cloud access"));

    const QString id = session.toString();
    EXPECT_EQ(h.journal.calls,
              (QStringList{QStringLiteral("Research.handleResearchAnswerProgress(false)"),
                           QStringLiteral("Research.handleResearchExecutionProgress(0,1,true,%1,false)").arg(id),
                           // structured news keeps its status off the overlay
                           QStringLiteral("Research.handleResearchExecutionProgress(1,0,false,%1,true)").arg(id),
                           QStringLiteral("Research.markResearchPresenting(%1)").arg(id),
                           QStringLiteral("Research.finishResearchUISession(%1,false,false)").arg(id),
                           QStringLiteral("Research.beginResearchUISession(%1,research,none,true)").arg(id)}));
}

TEST(AppDelegateCompletion, DeferredResearchFinishRunsAfterTheCallerAndNotForAGoneDelegate)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    const QUuid session = QUuid::createUuid();
    delegate.scheduleDeferredResearchFinish(session, true);
    EXPECT_TRUE(h.journal.calls.isEmpty());  // never inside the processing step
    h.settle();
    EXPECT_EQ(h.journal.calls,
              QStringList{QStringLiteral("Research.finishResearchUISession(%1,false,true)").arg(session.toString())});

    h.journal.clear();
    delegate.scheduleDeferredResearchFinish(session, false);
    h.delegate.reset();
    h.settle();
    EXPECT_TRUE(h.journal.calls.isEmpty());
}

TEST(AppDelegateCompletion, CycleBoundEffectsSettingsRequestsAndPanels)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.make();
    const DictationCycleID cycle;
    delegate.mutableStateForTesting().currentDictationCycleID = cycle;
    delegate.beginOverlayCompletionCycle();
    int steps = 0;
    auto runStep = delegate.makeCycleEffectRunner(cycle);
    runStep([&] { ++steps; });
    delegate.finishCycle(DictationCycleOutcome::completedWithoutInjection(true));
    runStep([&] { ++steps; });  // the cycle has ended
    EXPECT_EQ(steps, 1);

    h.journal.clear();
    delegate.makeOpenSettingsRequest()();
    delegate.makeVisibleAICommandFailure()(QStringLiteral("Couldn't finish"), 2.5);
    delegate.makeTranslatedSelectionPanel(QStringLiteral("Hallo"), QStringLiteral("de"), QStringLiteral("selection"))();
    delegate.makeGeneratedTextPanel(QStringLiteral("Draft"), QStringLiteral("en"), QStringLiteral("compose"))();
    EXPECT_EQ(h.journal.calls,
              (QStringList{QStringLiteral("Windows.openSettings(standard)"),
                           QStringLiteral("Status.showVisibleAICommandFailure(Couldn't finish,2.5)"),
                           QStringLiteral("Delivery.presentTranslatedSelection(Hallo,de,selection)"),
                           QStringLiteral("Delivery.presentGeneratedTextPanel(Draft,en,compose)")}));
}

TEST(AppDelegateCompletion, OnlyASecondPresentationOfTheSameRecordingIsDropped)
{
    LogCapture logs;
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    const QString topic = QStringLiteral("the capital of France");
    const auto repeated = [&](const QString& source) { return delegate.shouldSuppressDuplicateAICommandPresentation(topic, source, std::nullopt); };

    // Outside any recording: shown every time, and nothing is remembered.
    EXPECT_FALSE(repeated(QStringLiteral("factual_answer_workspace")));
    EXPECT_FALSE(repeated(QStringLiteral("factual_answer_workspace")));

    // An AI command presents its answer; a second road of the same recording reaching the same
    // surface with the topic (any case or punctuation) is dropped, logged and traced, while the
    // same recording's other surface is not.
    delegate.mutableStateForTesting().aiInteractionToken = QUuid::createUuid();
    EXPECT_FALSE(repeated(QStringLiteral("answer_panel")));
    h.advance(1s);
    EXPECT_TRUE(delegate.shouldSuppressDuplicateAICommandPresentation(QStringLiteral("The Capital of France!"), QStringLiteral("answer_panel"),
                                                                      std::nullopt));
    EXPECT_FALSE(repeated(QStringLiteral("factual_answer_workspace")));
    // (The log's redaction masks token values.)
    EXPECT_EQ(logs.count({QStringLiteral("[Ploxen][AI_UI]"), QStringLiteral("suppress duplicate AI command presentation source=answer_panel"),
                          QStringLiteral("topicChars=22")}),
              1);
    EXPECT_EQ(logs.count({QStringLiteral("event=presentation_drop"), QStringLiteral("reason=duplicate"), QStringLiteral("source=answer_panel"),
                          QStringLiteral("topicChars=22")}),
              1);

    // The user closes the panel and asks the same words again 25 s later: a new press, a new
    // recording, and its answer shows, named by its token or by the dictation cycle it runs for.
    h.advance(25s);
    delegate.mutableStateForTesting().aiInteractionToken = QUuid::createUuid();
    EXPECT_FALSE(repeated(QStringLiteral("answer_panel")));
    EXPECT_FALSE(delegate.shouldSuppressDuplicateAICommandPresentation(topic, QStringLiteral("answer_panel"), QUuid::createUuid()));
    const DictationCycleID cycle;
    {
        DictationCycleTaskContext::Binding bound(cycle);
        EXPECT_FALSE(repeated(QStringLiteral("factual_answer_workspace")));
        EXPECT_TRUE(repeated(QStringLiteral("factual_answer_workspace"))) << "that cycle's own second presentation";
    }
    EXPECT_EQ(logs.count({QStringLiteral("suppress duplicate AI command presentation")}), 2);
}

}  // namespace
