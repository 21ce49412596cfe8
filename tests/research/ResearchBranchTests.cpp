/*
 * Runs ResearchBranch from a routed intent to its hand-over, with the whole application around it
 * replaced by ResearchHarness. The harness callbacks write to one shared journal, so the tests can
 * check which effects happened and in what order. The scripted flows and presenters wait on
 * virtual time, which lets a test change the cycle, the account or the cancellation token at a
 * chosen moment in between. A run ends either with a hand-over, whose text goes on to the rest of
 * the task, or with nullopt, when the result was dropped.
 */
#include "research/ResearchBranch.h"

#include "platform/Async.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

// The spoken transcript. It differs from the scripted results, so a hand-over carrying it shows
// that no research text replaced it.
const QString kResearchRaw = QStringLiteral("research the best espresso grinders");

ResearchIntent researchIntent(ResearchIntentKind kind = ResearchIntentKind::lookup, const QString& topic = QStringLiteral("espresso grinders"))
{
    // The limit of 5, the web source and the assistantChatArticle mode are what the clarification
    // tests later look for, either kept or, in the case of the mode, changed to panel.
    return ResearchIntent{topic, 5, ResearchSource::web, kind, ResearchIntentOutputMode::assistantChatArticle};
}

ResearchPrimaryFlowOutcome answerOutcome()
{
    ResearchPrimaryFlowOutcome outcome;
    outcome.kind = ResearchPrimaryFlowOutcome::Kind::answer;
    outcome.intent = researchIntent();
    outcome.answer = FactualAnswer{QStringLiteral("espresso grinders"), QStringLiteral("Burr grinders."), {}, FactualAnswer::Style::standard};
    outcome.finalText = QStringLiteral("Burr grinders.");
    return outcome;
}

// Clipboard text, final text, document body and the two toasts all differ, so a journal line shows
// which of them the branch picked. `replace` decides whether the result is meant to overwrite the
// selection or to be shown as a document.
ResearchFollowUpOutcome documentOutcome(bool replace)
{
    ResearchFollowUpDocumentOutput output;
    output.document = ResearchSummaryDocument{QStringLiteral("Summary"), QStringLiteral("Body"), 1, std::nullopt, std::nullopt};
    output.clipboardText = QStringLiteral("Short list");
    output.finalText = QStringLiteral("Summary of result 2");
    output.shouldReplaceSelection = replace;
    output.injectionSource = QStringLiteral("research-append-selection");
    output.insertedToast = QStringLiteral("Research added");
    output.copiedToast = QStringLiteral("Summary copied");
    ResearchFollowUpOutcome outcome;
    outcome.kind = ResearchFollowUpOutcome::Kind::document;
    outcome.output = output;
    outcome.finalText = output.finalText;
    return outcome;
}

// The application around the branch: every operation writes a journal line; the flows answer
// after a second of virtual time, the presenters after half a second.
struct ResearchHarness {
    // Holds the clock by reference and hands out callbacks that capture `this`, so the clock must
    // outlive the harness and the harness must outlive the branch and any delivery callback still
    // to be called.
    explicit ResearchHarness(VirtualTime& t) : time(t) {}

    VirtualTime& time;
    QStringList journal;
    bool cycleCurrent = true;
    bool leaseCurrent = true;
    // The account changes after this many lease checks passed; -1: it never does.
    int leaseChecksBeforeSwitch = -1;
    bool cloudAccess = true;
    bool editable = true;
    // Left unset, the focused field doesn't tell whether it takes one line or several.
    std::optional<bool> focusedFieldIsSingleLine;
    ResearchPrimaryFlowOutcome primaryOutcome = answerOutcome();
    ResearchPrimaryEffectReceipt receipt;
    ResearchFollowUpOutcome followUpOutcome = documentOutcome(false);
    TextDeliveryDisposition disposition = TextDeliveryDisposition::injectedIntoExternalApp;
    // The report callback of the latest insertion. It is kept rather than called, so a test can
    // report a delivery after the run has ended, several times or with different results.
    std::function<void(TextDeliveryResult)> pendingDelivery;
    std::optional<ClarificationPrompt> prompt;
    std::optional<QString> clarificationAnswer;
    // A copy of the token the panel was opened with, through which a test can see that the open
    // question was cancelled.
    std::optional<CancellationToken> panelToken;
    std::vector<ResearchPrimaryFlowRequest> primaryRequests;
    std::vector<ResearchFollowUpCoordinatorRequest> followUpRequests;
    std::vector<ResearchPrimaryPresentationEffect> primaryEffects;

    ResearchBranch branch()
    {
        ResearchBranch::Operations ops;
        ops.canApplyEffect = [this](const DictationCycleID&) { return cycleCurrent; };
        ops.isLeaseCurrent = [this](const AccountDataLease&) {
            // With a start value of 1, the first check lowers the counter to 0 and passes, and the
            // second finds 0, switches the account and fails. Later checks keep failing until a
            // test sets both leaseCurrent and the counter again. With -1 neither branch is taken
            // and leaseCurrent alone decides.
            if (leaseChecksBeforeSwitch == 0)
                leaseCurrent = false;
            else if (leaseChecksBeforeSwitch > 0)
                --leaseChecksBeforeSwitch;
            return leaseCurrent;
        };
        ops.hasResearchCloudAccess = [this] { return cloudAccess; };
        ops.signedInUserID = [this]() -> std::optional<QString> {
            // The user follows the same switch as the cloud access, so a run without access also
            // has nobody signed in.
            return cloudAccess ? std::optional(QStringLiteral("user-1")) : std::nullopt;
        };
        ops.usingOwnResearchKey = [] { return false; };
        ops.startResearchStatus = [this](const ResearchIntent& intent, const std::optional<QUuid>&, bool) {
            journal << QStringLiteral("status(%1)").arg(toString(intent.intentKind));
        };
        ops.executePrimary = [this](ResearchPrimaryFlowRequest request,
                                    std::function<void(const ResearchPrimaryFlowProgress&)> onProgress) -> QCoro::Task<ResearchPrimaryFlowOutcome> {
            // The request is recorded before the wait, so it can be inspected even when the result
            // is dropped later.
            primaryRequests.push_back(request);
            journal << QStringLiteral("research(%1)").arg(request.intent.topic);
            // Progress is reported before the first suspension, so its journal line comes straight
            // after the "research" line.
            onProgress(ResearchPrimaryFlowExecution{ResearchExecutionProgress::lookup(ResearchProgressPhase::searching), request.intent});
            co_await sleepFor(time.scheduler(), 1s);
            co_return ResearchPrimaryFlowOutcome(primaryOutcome);  // a copy: the harness keeps its script
        };
        ops.showPrimaryProgress = [this](const ResearchPrimaryFlowProgress&, bool, const std::optional<QUuid>&) {
            journal << QStringLiteral("progress");
        };
        ops.shouldShowResearchNotchProgress = [] { return false; };
        ops.applyPrimaryEffect = [this](ResearchPrimaryPresentationEffect effect,
                                        ResearchPrimaryEffectPresenterContext context) -> QCoro::Task<ResearchPrimaryEffectReceipt> {
            primaryEffects.push_back(effect);
            // Writes the numeric value of the effect's kind. The "apply(2)" lines expected below
            // depend on the order of that enum and must change with it.
            journal << QStringLiteral("apply(%1)").arg(int(effect.kind));
            // Together with the flow's second this puts the presentation between 1.0 s and 1.5 s
            // of a run that asks no question.
            co_await sleepFor(time.scheduler(), 500ms);
            // The callback may be empty. It runs before the receipt is returned, so its journal
            // lines come ahead of the branch's reaction to that receipt.
            if (context.onResearchPresented)
                context.onResearchPresented();
            // Copied only after the wait, so a test can still change the receipt while the
            // presentation is under way.
            co_return ResearchPrimaryEffectReceipt(receipt);
        };
        ops.applyPrimaryDeferredPresentation = [this](const ResearchPrimaryEffectReceipt&, const ResearchPrimaryEffectPresenterContext&) {
            journal << QStringLiteral("deferred");
        };
        ops.markResearchPresenting = [this](const QUuid&) { journal << QStringLiteral("presenting"); };
        ops.finishResearchUISession = [this](const QUuid&, bool failed, bool force) {
            journal << QStringLiteral("finish(%1,%2)").arg(failed ? "failed" : "ok", force ? "force" : "-");
        };
        ops.forceFinalizeResearchCycle = [this](bool failed, const QString& reason) {
            journal << QStringLiteral("force-finalize(%1,%2)").arg(failed ? "failed" : "ok", reason);
        };
        ops.executeFollowUp = [this](ResearchFollowUpCoordinatorRequest request,
                                     std::function<void()> onContext) -> QCoro::Task<ResearchFollowUpOutcome> {
            followUpRequests.push_back(request);
            journal << QStringLiteral("follow-up");
            // Called ahead of the wait, so "researching-context" is in the journal even for a
            // follow-up whose result is dropped.
            onContext();
            co_await sleepFor(time.scheduler(), 1s);
            co_return ResearchFollowUpOutcome(followUpOutcome);
        };
        ops.showResearchingContext = [this] { journal << QStringLiteral("researching-context"); };
        ops.focusedTextField = [this]() -> QCoro::Task<FocusedTextField> {
            journal << QStringLiteral("editable?");
            co_return FocusedTextField{editable, focusedFieldIsSingleLine};
        };
        ops.followUpPresenter.showToast = [this](const QString& text) { journal << QStringLiteral("toast(%1)").arg(text); };
        ops.followUpPresenter.showHint = [this](const QString& text, double) { journal << QStringLiteral("hint(%1)").arg(text); };
        ops.followUpPresenter.writeClipboard = [this](const QString& text) { journal << QStringLiteral("clipboard(%1)").arg(text); };
        ops.followUpPresenter.presentDocument = [this](const ResearchSummaryDocument& d) { journal << QStringLiteral("document(%1)").arg(d.title); };
        ops.followUpPresenter.markOverlaySuccess = [this] { journal << QStringLiteral("success"); };
        ops.followUpPresenter.presentAnswer = [this](QString topic, FactualAnswer) -> QCoro::Task<void> {
            journal << QStringLiteral("answer(%1)").arg(topic);
            // The answer panel stays open from 1 s to 3 s of the run, which leaves time to switch
            // the account while it shows.
            co_await sleepFor(time.scheduler(), 2s);
        };
        ops.followUpPresenter.presentHowTo = [this](const QString& topic, const HowToGuide&, const QList<PaperResult>&) {
            journal << QStringLiteral("how-to(%1)").arg(topic);
        };
        ops.followUpPresenter.saveNote = [this](const QString& text) {
            journal << QStringLiteral("note(%1)").arg(text);
            return true;
        };
        ops.followUpPresenter.notesWritten = []() -> QCoro::Task<bool> { co_return true; };
        ops.followUpPresenter.showContextualToast = [this](const QString& text) { journal << QStringLiteral("contextual(%1)").arg(text); };
        ops.insertText = [this](const QString& text, std::function<void(TextDeliveryResult)> onDelivered) {
            // Records the insertion and returns the scripted disposition without reporting a
            // delivery. A test that wants one has to call pendingDelivery itself.
            journal << QStringLiteral("insert(%1)").arg(text);
            pendingDelivery = std::move(onDelivered);
            return disposition;
        };
        ops.showToast = [this](const QString& text) { journal << QStringLiteral("toast(%1)").arg(text); };
        ops.completeOverlayAfterFirstInjection = [this](const QString& source, const DictationCycleID&) {
            journal << QStringLiteral("complete(%1)").arg(source);
        };
        ops.clarificationPrompt = [this](const ResearchIntent&) { return prompt; };
        ops.showClarifyingStatus = [this](const QUuid&) { journal << QStringLiteral("clarifying"); };
        ops.resolveClarification = [this](ClarificationPrompt shown, CancellationToken token) -> QCoro::Task<std::optional<QString>> {
            journal << QStringLiteral("panel(%1)").arg(shown.options.join(QLatin1Char('|')));
            panelToken = token;
            co_await sleepFor(time.scheduler(), 3s, token);
            // A cancelled token gives no answer even if one is scripted. Without a scripted answer
            // the result is nullopt too, which stands for a panel closed without a choice.
            co_return token.isCancelled() ? std::nullopt : std::optional<QString>(clarificationAnswer);
        };
        return ResearchBranch(std::move(ops));
    }

    PostTranscriptionTaskRequest request() const
    {
        PostTranscriptionTaskRequest request;
        request.text = kResearchRaw;
        request.result.text = kResearchRaw;
        request.result.language = QStringLiteral("en");
        // Four seconds is below the ten-second limit, so these requests get the shorter answer
        // budget of 5500 ms.
        request.result.recordingDurationSeconds = 4;
        request.mode = DictationJobInputMode::aiCommand;
        return request;
    }
};

// Gives the tests a harness, its clock and a log capture, and run() to drive one branch to its
// end. The journal and the recorded requests build up over several runs in one test, so a loop
// that compares them has to clear them first.
class ResearchBranchTest : public ::testing::Test {
protected:
    // Runs the branch; `midway` happens after `after` of virtual time.
    std::optional<ResearchBranch::HandOver> run(const PostTranscriptionTaskRequest& request, const ResearchBranch::Intents& intents,
                                                std::optional<QUuid> session = QUuid::createUuid(), Duration after = 0s,
                                                const std::function<void()>& midway = {})
    {
        // A local, so the branch object is destroyed when this method returns. Delivery callbacks
        // that a test calls afterwards can't rely on it.
        const ResearchBranch branch = harness.branch();
        // The outer optional tells whether the task finished and the inner one is its result.
        // Without both levels, a branch that hangs would look like one that handed nothing on.
        std::optional<std::optional<ResearchBranch::HandOver>> out;
        auto collector = storeResult(branch.run(request, intents, session), &out);
        time.advance(after);
        if (midway)
            midway();
        // Far longer than the slowest scripted path: 3 s of clarification, 1 s of research and 0.5
        // s of presentation.
        time.advance(60s);
        EXPECT_TRUE(out.has_value()) << "the branch did not finish";
        // An unfinished run also comes back as nullopt, so for tests that expect nullopt the
        // expectation above is what catches a hang.
        return out.value_or(std::nullopt);
    }

    ResearchBranch::Intents research(ResearchIntent intent = researchIntent()) const { return {intent, std::nullopt}; }
    // The research intent is passed along with the follow-up, so these tests also show that the
    // follow-up takes precedence.
    ResearchBranch::Intents followUp(ResearchFollowUpAction action) const { return {researchIntent(), ResearchFollowUpIntent{action}}; }

    // Declared ahead of the harness, which stores a reference to it: members are built in this
    // order and destroyed in reverse.
    VirtualTime time;
    ResearchHarness harness{time};
    LogCapture logs;
};

// --- Primary research -------------------------------------------------------------------------

// An answer no model wrote is handed on as such, for the trace of its history entry.
TEST_F(ResearchBranchTest, AnAnswerNoModelWroteIsHandedOnAsSuch)
{
    // The two rounds differ in this flag alone, so a value fixed either way would fail one of
    // them.
    for (const bool withoutModel : {true, false}) {
        harness.primaryOutcome.answeredWithoutModel = withoutModel;
        const auto handOver = run(harness.request(), research());
        ASSERT_TRUE(handOver);
        EXPECT_EQ(handOver->answeredWithoutModel, withoutModel);
    }
}

// An answer a model wrote (a direct or a web-grounded one) hands that model on; an answer no model
// wrote names none, whatever model the answer record carries.
TEST_F(ResearchBranchTest, APrimaryAnswerHandsOnTheModelThatWroteIt)
{
    const TextModelRun model{QStringLiteral("groq/compound-mini"), false};
    FactualAnswer answer{QStringLiteral("espresso grinders"), QStringLiteral("Burr grinders."), {}, FactualAnswer::Style::standard};
    answer.writtenBy = model;
    harness.primaryOutcome.answer = answer;
    for (const bool withoutModel : {false, true}) {
        harness.primaryOutcome.answeredWithoutModel = withoutModel;
        const auto handOver = run(harness.request(), research());
        ASSERT_TRUE(handOver);
        // Both rounds use the same answer record with its model filled in. The flag alone has to
        // suppress the model in the second round.
        EXPECT_EQ(handOver->textModel, withoutModel ? std::nullopt : std::optional(model)) << withoutModel;
    }
}

TEST_F(ResearchBranchTest, AnAnswerIsPresentedAndItsFinalTextHandedOn)
{
    const auto handOver = run(harness.request(), research());

    ASSERT_TRUE(handOver);
    // The first flag is true because a research result is handed on. The tests that hand on the
    // raw transcript expect false there.
    EXPECT_EQ(*handOver, (ResearchBranch::HandOver{QStringLiteral("Burr grinders."), true, false}));
    // "presenting" and "finish(ok,-)" come from the callback the presenter calls, so they precede
    // the return of the receipt. The deferred presentation needs that receipt and therefore comes
    // last.
    EXPECT_EQ(harness.journal, (QStringList{QStringLiteral("status(lookup)"), QStringLiteral("research(espresso grinders)"),
                                            QStringLiteral("progress"), QStringLiteral("apply(2)"), QStringLiteral("presenting"),
                                            QStringLiteral("finish(ok,-)"), QStringLiteral("deferred")}));
    ASSERT_EQ(harness.primaryRequests.size(), 1u);
    const ResearchPrimaryFlowRequest& asked = harness.primaryRequests.front();
    EXPECT_TRUE(asked.modeIsAICommand);
    EXPECT_EQ(asked.timeoutMs, 5500);
    EXPECT_TRUE(asked.hasCloudAccess);
    EXPECT_EQ(asked.userID, QStringLiteral("user-1"));
}

TEST_F(ResearchBranchTest, TheAnswerBudgetFollowsTheRecordingLength)
{
    // Ten seconds still belongs to the short budget, 10.01 doesn't. An ordered comparison with NaN
    // is false, so an unknown length can't count as at most ten seconds and gets the longer 8500
    // ms.
    const std::pair<double, int> cases[] = {{10.0, 5500}, {10.01, 8500}, {0.5, 5500}, {std::nan(""), 8500}};
    for (const auto& [seconds, budget] : cases)
        EXPECT_EQ(ResearchBranch::researchTimeoutMs(seconds), budget) << seconds;
}

TEST_F(ResearchBranchTest, WithoutCloudAccessNoPendingStatusShowsAndNobodyIsNamed)
{
    harness.cloudAccess = false;
    PostTranscriptionTaskRequest request = harness.request();
    // Plain dictation instead of the harness default, so that the mode flag is seen to follow the
    // request.
    request.mode = DictationJobInputMode::dictation;
    run(request, research());

    EXPECT_FALSE(harness.journal.contains(QStringLiteral("status(lookup)")));
    // Missing cloud access silences the status but doesn't stop the research. The flow still gets
    // the request, marked as having no access.
    ASSERT_EQ(harness.primaryRequests.size(), 1u);
    EXPECT_FALSE(harness.primaryRequests.front().hasCloudAccess);
    EXPECT_FALSE(harness.primaryRequests.front().modeIsAICommand);
    EXPECT_EQ(harness.primaryRequests.front().userID, std::nullopt);
}

// One receipt from the presenter and the journal lines the branch must add in reply.
struct ReceiptCase {
    // Also becomes the last part of the test's name, so it must be unique within the suite and
    // consist of letters, digits and underscores.
    const char* name;
    ResearchPrimaryEffectReceipt receipt;
    bool withSession;
    QStringList reaction;  // between the effect and its deferred presentation
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// message instead of the raw bytes of the struct.
void PrintTo(const ReceiptCase& c, std::ostream* os) { *os << c.name; }

class ResearchReceiptTest : public ResearchBranchTest, public ::testing::WithParamInterface<ReceiptCase> {};

TEST_P(ResearchReceiptTest, EachReceiptGetsItsReaction)
{
    const ReceiptCase& c = GetParam();
    harness.receipt = c.receipt;
    const auto handOver = run(harness.request(), research(), c.withSession ? std::optional(QUuid::createUuid()) : std::nullopt);
    // Results the workspace took ended the dictation: the task keeps their text in history but
    // completes nothing itself.
    ASSERT_TRUE(handOver);
    const bool ended = c.receipt.kind == ResearchPrimaryEffectReceipt::Kind::directWorkspaceAttempted;
    EXPECT_EQ(handOver->presentationEndedCycle, ended);
    EXPECT_EQ(handOver->deliveryOwnsCompletion, ended);

    // What follows the presentation's own report (which ends the session once it was presented).
    const qsizetype applied = harness.journal.indexOf(QStringLiteral("apply(2)"));
    // indexOf gives -1 when the effect was never applied. The slice below would then start at 0
    // and compare the whole journal, so the test stops here instead.
    ASSERT_GE(applied, 0);
    QStringList after = harness.journal.mid(applied + 1);
    if (c.withSession)
        after = after.mid(2);  // presenting, finish(ok,-) from the presentation itself
    EXPECT_EQ(after, c.reaction + QStringList{QStringLiteral("deferred")});
}

using PrimaryReceipt = ResearchPrimaryEffectReceipt;

// The session decides how a receipt is answered. A workspace receipt finishes an existing session,
// but without one force-finalises the cycle as ok. A failure finishes the session as failed, and
// without a session adds nothing. The fallback passes the receipt's own reason on to the
// force-finalise, and a completed receipt needs no reaction.
INSTANTIATE_TEST_SUITE_P(
    Receipts, ResearchReceiptTest,
    ::testing::Values(
        ReceiptCase{"fallback_finalisation", PrimaryReceipt{PrimaryReceipt::Kind::answerFallbackFinalization, QStringLiteral("recover_generic_answer_stale"), true},
                    true, {QStringLiteral("force-finalize(failed,recover_generic_answer_stale)")}},
        ReceiptCase{"workspace_with_session", PrimaryReceipt{PrimaryReceipt::Kind::directWorkspaceAttempted, {}, false, 3}, true,
                    {QStringLiteral("presenting"), QStringLiteral("finish(ok,-)")}},
        ReceiptCase{"workspace_without_session", PrimaryReceipt{PrimaryReceipt::Kind::directWorkspaceAttempted, {}, false, 3}, false,
                    {QStringLiteral("force-finalize(ok,fn_control_research_workspace_presented)")}},
        ReceiptCase{"completed", PrimaryReceipt{PrimaryReceipt::Kind::completed}, true, {}},
        ReceiptCase{"failed_with_session", PrimaryReceipt{PrimaryReceipt::Kind::failedWithoutFallback}, true, {QStringLiteral("finish(failed,-)")}},
        ReceiptCase{"failed_without_session", PrimaryReceipt{PrimaryReceipt::Kind::failedWithoutFallback}, false, {}}),
    [](const ::testing::TestParamInfo<ReceiptCase>& info) { return std::string(info.param.name); });

TEST_F(ResearchBranchTest, AnUnavailableServiceShowsItsFailureAndHandsTheTranscriptOnUnresearched)
{
    harness.primaryOutcome.kind = ResearchPrimaryFlowOutcome::Kind::failed;
    harness.primaryOutcome.reason = ResearchFailurePolicy::Reason::managedCloudUnavailable;
    harness.primaryOutcome.message = QStringLiteral("Research isn't available yet. Nothing was sent.");
    harness.receipt = PrimaryReceipt{PrimaryReceipt::Kind::failedWithoutFallback};
    const auto handOver = run(harness.request(), research(), QUuid::createUuid());

    ASSERT_TRUE(handOver);
    // The user's own words go on, marked as not researched, instead of the failure message.
    EXPECT_EQ(*handOver, (ResearchBranch::HandOver{kResearchRaw, false, false}));
    ASSERT_EQ(harness.primaryEffects.size(), 1u);
    EXPECT_EQ(harness.primaryEffects.front().kind, ResearchPrimaryPresentationEffect::Kind::presentFailure);
    // The message has to reach the presenter unchanged, since it tells the user that nothing was
    // sent.
    EXPECT_EQ(harness.primaryEffects.front().message, harness.primaryOutcome.message);
    EXPECT_TRUE(harness.journal.contains(QStringLiteral("finish(failed,-)")));
}

// A change that makes the running dictation unwanted, and the moment at which it strikes.
struct LateCase {
    const char* name;
    // 500 ms falls into the flow's one-second wait, 1200 ms into the presenter's wait from 1.0 s
    // to 1.5 s.
    Duration after;
    std::function<void(ResearchHarness&, PostTranscriptionTaskRequest&)> change;
    bool presented;  // the effect was applied before the change
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class ResearchLateTest : public ResearchBranchTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(ResearchLateTest, NothingIsPresentedOrHandedOnOnceTheDictationIsNoLongerWanted)
{
    const LateCase& c = GetParam();
    PostTranscriptionTaskRequest request = harness.request();
    // The change gets the very request object that was passed to run(), so cancelling its token
    // affects the task already in progress.
    const auto handOver = run(request, research(), QUuid::createUuid(), c.after, [&] { c.change(harness, request); });

    EXPECT_EQ(handOver, std::nullopt);
    EXPECT_EQ(!harness.primaryEffects.empty(), c.presented);
    // Holds for the case whose effect was already applied too: an effect under way doesn't entitle
    // the branch to the steps that follow it.
    EXPECT_FALSE(harness.journal.contains(QStringLiteral("deferred")));
    EXPECT_FALSE(harness.journal.contains(QStringLiteral("finish(failed,-)")));
    EXPECT_TRUE(logs.contains(QStringLiteral("Research result dropped")));
}

INSTANTIATE_TEST_SUITE_P(
    Late, ResearchLateTest,
    ::testing::Values(LateCase{"cycle_replaced_during_research", 500ms, [](ResearchHarness& h, auto&) { h.cycleCurrent = false; }, false},
                      LateCase{"cancelled_during_research", 500ms, [](ResearchHarness&, auto& r) { r.token.cancel(); }, false},
                      LateCase{"account_switched_during_research", 500ms, [](ResearchHarness& h, auto&) { h.leaseCurrent = false; }, false},
                      LateCase{"account_switched_during_the_presentation", 1200ms,
                               [](ResearchHarness& h, auto&) {
                                   // Set before the presenter copies its receipt at 1.5 s. A
                                   // failed receipt would normally add "finish(failed,-)", so the
                                   // absence of that line shows that the account was checked again
                                   // before reacting.
                                   h.receipt = PrimaryReceipt{PrimaryReceipt::Kind::failedWithoutFallback};
                                   h.leaseCurrent = false;
                               },
                               true}),
    [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// --- Clarification ----------------------------------------------------------------------------

TEST_F(ResearchBranchTest, AChosenReadingIsResearchedTrimmedInThePanelWithTheRoutedLimitSourceAndKind)
{
    harness.prompt = ClarificationPrompt{QStringLiteral("Quick clarification for \"bread\"?"),
                                         {QStringLiteral("simple white bread"), QStringLiteral("sourdough bread")}};
    harness.clarificationAnswer = QStringLiteral("  sourdough bread\n");
    run(harness.request(), research(researchIntent(ResearchIntentKind::howTo, QStringLiteral("bread"))));

    // The question comes first and the research status only after it, so the status never covers
    // an open question. It carries the routed kind, howTo.
    EXPECT_EQ(harness.journal.mid(0, 3), (QStringList{QStringLiteral("clarifying"), QStringLiteral("panel(simple white bread|sourdough bread)"),
                                                     QStringLiteral("status(howTo)")}));
    ASSERT_EQ(harness.primaryRequests.size(), 1u);
    // The topic is the chosen option without its surrounding spaces and newline. Limit, source and
    // kind are kept, while the output mode turns from assistantChatArticle into panel.
    EXPECT_EQ(harness.primaryRequests.front().intent,
              (ResearchIntent{QStringLiteral("sourdough bread"), 5, ResearchSource::web, ResearchIntentKind::howTo, ResearchIntentOutputMode::panel}));
}

TEST_F(ResearchBranchTest, AClosedPanelResearchesTheRoutedIntentUnchangedAndNoSessionShowsNoStatus)
{
    harness.prompt = ClarificationPrompt{QStringLiteral("q"), {QStringLiteral("bread for beginners")}};
    const ResearchIntent routed = researchIntent(ResearchIntentKind::howTo, QStringLiteral("bread"));
    // No answer is scripted, so the panel closes after three seconds without a choice. The missing
    // session is what keeps "clarifying" out of the journal, as the panel itself still opens.
    run(harness.request(), research(routed), std::nullopt);

    EXPECT_FALSE(harness.journal.contains(QStringLiteral("clarifying")));
    ASSERT_EQ(harness.primaryRequests.size(), 1u);
    // Compares the whole intent, so the output mode must not have turned into panel either.
    EXPECT_EQ(harness.primaryRequests.front().intent, routed);
}

TEST_F(ResearchBranchTest, ACancelledDictationClosesTheOpenQuestionAndResearchesNothing)
{
    harness.prompt = ClarificationPrompt{QStringLiteral("q"), {QStringLiteral("bread for beginners")}};
    harness.clarificationAnswer = QStringLiteral("bread for beginners");
    PostTranscriptionTaskRequest request = harness.request();
    // One second is in the middle of the panel's three. An answer is scripted as well, so it is
    // the cancellation and not a missing choice that stops the research.
    const auto handOver = run(request, research(researchIntent(ResearchIntentKind::howTo, QStringLiteral("bread"))), QUuid::createUuid(), 1s,
                              [&] { request.token.cancel(); });

    EXPECT_EQ(handOver, std::nullopt);
    ASSERT_TRUE(harness.panelToken);
    EXPECT_TRUE(harness.panelToken->isCancelled());
    EXPECT_TRUE(harness.primaryRequests.empty());
}

TEST_F(ResearchBranchTest, OnlyAHowToAsksWhichReadingIsMeant)
{
    // A prompt is available, so the kind of the intent is the one reason left for not asking.
    harness.prompt = ClarificationPrompt{QStringLiteral("q"), {QStringLiteral("x")}};
    run(harness.request(), research(researchIntent(ResearchIntentKind::answer, QStringLiteral("bread"))));

    // The panel's journal line also lists its options. Searching the joined journal for the prefix
    // finds it whatever they are.
    EXPECT_FALSE(harness.journal.join(QLatin1Char(' ')).contains(QStringLiteral("panel(")));
    EXPECT_EQ(harness.primaryRequests.size(), 1u);
}

// --- Follow-ups -------------------------------------------------------------------------------

TEST_F(ResearchBranchTest, AFollowUpRunsInsteadOfTheResearchWithTheSelectionItWasGiven)
{
    PostTranscriptionTaskRequest request = harness.request();
    // The values set here differ from what the harness request carries or are switched explicitly,
    // so that their way into the follow-up request can be checked below.
    request.capturedSelection = QStringLiteral("Grinders compared");
    request.autoInject = false;
    request.instantSelectedTextRewriteEnabled = true;
    const auto handOver = run(request, followUp(ResearchFollowUpAction::summarizeResult(2)));

    EXPECT_TRUE(harness.primaryRequests.empty());
    ASSERT_EQ(harness.followUpRequests.size(), 1u);
    const ResearchFollowUpCoordinatorRequest& asked = harness.followUpRequests.front();
    EXPECT_EQ(asked.intent.action, ResearchFollowUpAction::summarizeResult(2));
    EXPECT_EQ(asked.selectedText, QStringLiteral("Grinders compared"));
    EXPECT_EQ(asked.languageHint, QStringLiteral("en"));
    EXPECT_FALSE(asked.autoInject);
    EXPECT_TRUE(asked.instantSelectedTextRewriteEnabled);
    EXPECT_TRUE(asked.hasResearchCloudAccess);
    // A document that does not replace the selection never asks about the focused element.
    EXPECT_EQ(harness.journal, (QStringList{QStringLiteral("follow-up"), QStringLiteral("researching-context"),
                                            QStringLiteral("clipboard(Short list)"), QStringLiteral("document(Summary)"),
                                            QStringLiteral("success"), QStringLiteral("toast(Summary copied)")}));
    ASSERT_TRUE(handOver);
    // The final text is handed on, not the shorter text that went to the clipboard.
    EXPECT_EQ(*handOver, (ResearchBranch::HandOver{QStringLiteral("Summary of result 2"), true, false}));
}

// A summary a model wrote hands that model on, for the trace of its history entry.
TEST_F(ResearchBranchTest, AFollowUpSummaryHandsOnTheModelThatWroteIt)
{
    const TextModelRun model{QStringLiteral("llama-3.3-70b-versatile"), false};
    // For a follow-up the model is read from the document, where primary research takes it from
    // the answer. Writing through `output` relies on documentOutcome having filled it.
    harness.followUpOutcome.output->document.writtenBy = model;
    const auto handOver = run(harness.request(), followUp(ResearchFollowUpAction::summarizeResult(2)));
    ASSERT_TRUE(handOver);
    EXPECT_EQ(handOver->textModel, model);
}

TEST_F(ResearchBranchTest, AnUnavailableFollowUpShowsItsMessageAndHintAndHandsTheTranscriptOn)
{
    // A default outcome has neither output nor final text. It is the unavailable case, in which
    // message and hint are all there is to show.
    harness.followUpOutcome = ResearchFollowUpOutcome{};
    harness.followUpOutcome.message = QStringLiteral("Select text first");
    harness.followUpOutcome.hint = QStringLiteral("Select text, then say: find more information about this");
    const auto handOver = run(harness.request(), followUp(ResearchFollowUpAction::summarizeSelection()));

    // Skips "follow-up" and "researching-context", which the flow writes before its result is
    // known.
    EXPECT_EQ(harness.journal.mid(2), (QStringList{QStringLiteral("toast(Select text first)"),
                                                  QStringLiteral("hint(Select text, then say: find more information about this)")}));
    ASSERT_TRUE(handOver);
    EXPECT_EQ(*handOver, (ResearchBranch::HandOver{kResearchRaw, false, false}));
}

TEST_F(ResearchBranchTest, AReplacementForAFieldThatTakesNoTextIsShownAsADocument)
{
    harness.followUpOutcome = documentOutcome(true);
    // The outcome asks for a replacement, but the focused element takes no text. The branch finds
    // that out by asking first, and the result is then shown rather than lost.
    harness.editable = false;
    run(harness.request(), followUp(ResearchFollowUpAction::augmentSelectionWithResearch()));

    EXPECT_TRUE(harness.journal.contains(QStringLiteral("editable?")));
    EXPECT_TRUE(harness.journal.contains(QStringLiteral("document(Summary)")));
    EXPECT_FALSE(harness.journal.join(QLatin1Char(' ')).contains(QStringLiteral("insert(")));
}

// A summary of the selection that replaces it (instant rewrites on) goes into a one-line field
// as plain text on one line, into a multi-line field as the summary writer wrote it. The focused
// field says which it is; where its states do not, the field the selection was read from does.
TEST_F(ResearchBranchTest, AReplacementGoesIntoAOneLineFieldAsPlainTextOnOneLine)
{
    const QString markdown = QStringLiteral("## Summary\n- Costs rose in every region.\n- Margins held.");
    // The heading loses its marker and is joined by a dash, the list items lose their bullets and
    // are joined by spaces.
    const QString flat = QStringLiteral("Summary — Costs rose in every region. Margins held.");
    struct Case {
        std::optional<bool> focusedSingleLine;
        std::optional<bool> selectionSingleLine;
        QString inserted;
    };
    // The focused field decides when it knows: in the last row its `false` beats the selection's
    // `true`. The selection's field counts when the focused one is unset, and with neither known
    // the text stays Markdown.
    const std::vector<Case> cases = {
        {true, std::nullopt, flat},        {false, std::nullopt, markdown}, {std::nullopt, true, flat},
        {std::nullopt, false, markdown},   {std::nullopt, std::nullopt, markdown}, {false, true, markdown},
    };
    for (const Case& c : cases) {
        // Several rows expect the same inserted text. Without clearing, an insertion from an
        // earlier round would satisfy the check.
        harness.journal.clear();
        harness.followUpOutcome = documentOutcome(true);
        harness.followUpOutcome.output->clipboardText = markdown;
        harness.focusedFieldIsSingleLine = c.focusedSingleLine;
        PostTranscriptionTaskRequest request = harness.request();
        CapturedTextSnapshot selection(QStringLiteral("Costs rose in every region, margins held."), QStringLiteral("Editor"),
                                       QStringLiteral("org.example.Editor"), CapturedTextPath::selection,
                                       CapturedTextMethod::accessibilitySelection, false);
        selection.fieldIsSingleLine = c.selectionSingleLine;
        request.capturedSelectionSnapshot = selection;
        run(request, followUp(ResearchFollowUpAction::summarizeSelection()));
        EXPECT_TRUE(harness.journal.contains(QStringLiteral("insert(%1)").arg(c.inserted))) << harness.journal.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ResearchBranchTest, AReplacementTypedAtOnceCompletesThePillAndThenShowsItsToast)
{
    harness.followUpOutcome = documentOutcome(true);
    const auto handOver = run(harness.request(), followUp(ResearchFollowUpAction::augmentSelectionWithResearch()));

    // Skips the flow's two lines and "editable?". The text is on the clipboard before it is typed,
    // and the overlay is completed before the toast appears.
    EXPECT_EQ(harness.journal.mid(3), (QStringList{QStringLiteral("clipboard(Short list)"), QStringLiteral("insert(Short list)"),
                                                  QStringLiteral("complete(research-append-selection)"), QStringLiteral("toast(Research added)")}));
    // A late report of the same delivery shows nothing a second time.
    harness.pendingDelivery(TextDeliveryResult::pastedVerified);
    EXPECT_EQ(harness.journal.count(QStringLiteral("toast(Research added)")), 1);
    ASSERT_TRUE(handOver);
    EXPECT_FALSE(handOver->deliveryOwnsCompletion);
}

TEST_F(ResearchBranchTest, AReplacementStillOnItsWayLeavesTheCompletionAndTheToastToItsDelivery)
{
    harness.followUpOutcome = documentOutcome(true);
    // The insertion has been accepted but its outcome isn't known yet, so the branch may neither
    // complete the overlay nor claim success.
    harness.disposition = TextDeliveryDisposition::externalDeliveryPending;
    const auto handOver = run(harness.request(), followUp(ResearchFollowUpAction::augmentSelectionWithResearch()));

    EXPECT_FALSE(harness.journal.join(QLatin1Char(' ')).contains(QStringLiteral("complete(")));
    EXPECT_TRUE(logs.contains(QStringLiteral("Research follow-up awaiting terminal external delivery")));
    ASSERT_TRUE(handOver);
    // Tells the rest of the task not to complete the dictation itself, because the delivery will.
    EXPECT_TRUE(handOver->deliveryOwnsCompletion);
    EXPECT_FALSE(harness.journal.contains(QStringLiteral("toast(Research added)")));

    // A failed report shows nothing and doesn't use up the toast: the first success afterwards
    // still shows it, and the second success is ignored.
    harness.pendingDelivery(TextDeliveryResult::failedRecoverably);
    EXPECT_FALSE(harness.journal.contains(QStringLiteral("toast(Research added)")));
    harness.pendingDelivery(TextDeliveryResult::pastedVerified);
    harness.pendingDelivery(TextDeliveryResult::pastedVerified);
    EXPECT_EQ(harness.journal.count(QStringLiteral("toast(Research added)")), 1);
}

TEST_F(ResearchBranchTest, AnAccountSwitchDuringTheAnswerPanelHandsNothingOn)
{
    harness.followUpOutcome = ResearchFollowUpOutcome{};
    harness.followUpOutcome.kind = ResearchFollowUpOutcome::Kind::warningAnswer;
    harness.followUpOutcome.topic = QStringLiteral("grinders");
    harness.followUpOutcome.finalText = QStringLiteral("Grinders");
    // The flow ends at 1 s and the panel waits until 3 s, so the switch at 2 s happens with the
    // answer on screen. What was shown stays shown, but its text must not reach the new account's
    // task.
    const auto handOver = run(harness.request(), followUp(ResearchFollowUpAction::summarizeAll()), QUuid::createUuid(), 2s,
                              [&] { harness.leaseCurrent = false; });

    EXPECT_TRUE(harness.journal.contains(QStringLiteral("answer(grinders)")));
    EXPECT_EQ(handOver, std::nullopt);
}

TEST_F(ResearchBranchTest, AFollowUpOutcomeForAReplacedCycleIsNotPresented)
{
    const auto handOver = run(harness.request(), followUp(ResearchFollowUpAction::summarizeAll()), QUuid::createUuid(), 500ms,
                              [&] { harness.cycleCurrent = false; });

    EXPECT_EQ(handOver, std::nullopt);
    // The exact list rules out every presenter call, the clipboard included. The two lines it
    // holds were written before the cycle was replaced.
    EXPECT_EQ(harness.journal, (QStringList{QStringLiteral("follow-up"), QStringLiteral("researching-context")}));
}

TEST_F(ResearchBranchTest, AnAccountSwitchRightAfterTheLastCheckStillShowsAndCopiesNothing)
{
    for (const bool replace : {false, true}) {
        harness.journal.clear();
        harness.followUpOutcome = documentOutcome(replace);
        // The previous round left the lease switched off, so both it and the counter have to be
        // set again.
        harness.leaseCurrent = true;
        harness.leaseChecksBeforeSwitch = 1;  // the check before the effect passes
        const auto handOver = run(harness.request(), followUp(ResearchFollowUpAction::summarizeAll()));

        QStringList expected{QStringLiteral("follow-up"), QStringLiteral("researching-context")};
        if (replace)
            expected << QStringLiteral("editable?");
        EXPECT_EQ(harness.journal, expected) << replace;
        EXPECT_EQ(handOver, std::nullopt);
    }
}

TEST_F(ResearchBranchTest, ACancelledFollowUpPresentsNothingAndEndsTheTask)
{
    harness.followUpOutcome = ResearchFollowUpOutcome{};
    // The cycle and the account stay current and the token isn't cancelled, so the outcome's kind
    // alone must end the task. Unlike an unavailable follow-up, it doesn't hand the transcript on.
    harness.followUpOutcome.kind = ResearchFollowUpOutcome::Kind::cancelled;
    const auto handOver = run(harness.request(), followUp(ResearchFollowUpAction::summarizeSelection()));

    EXPECT_EQ(handOver, std::nullopt);
    EXPECT_EQ(harness.journal, (QStringList{QStringLiteral("follow-up"), QStringLiteral("researching-context")}));
}

}  // namespace
