#include "research/ResearchAnswerPanel.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

// The delegate around the panel: its state is the test's to set, each operation writes a line.
struct PanelHarness {
    // The panel is given this clock's scheduler, so its watchdog fires only when a test advances
    // the time.
    VirtualTime time;
    // The panel gets a copy on each ops.state call, so a change made here between show and a
    // callback is what that callback sees.
    ResearchAnswerPanelState state;
    bool leaseCurrent = true;
    bool duplicate = false;
    bool mapPreview = false;
    // The queries (lease, state, duplicate, map preview) write nothing here: an empty journal
    // proves that no action was taken, not that nothing was asked.
    QStringList journal;
    // The topics offered to the duplicate guard, which remembers each it lets through as shown.
    QStringList askedGuard;
    // A copy of the last request, kept so that a test can fire its callbacks long after show has
    // returned.
    std::optional<ResearchAnswerPanel::PanelRequest> shown;
    AccountDataLease lease{QUuid::createUuid(), QUuid::createUuid()};

    // Each operation captures this harness by pointer, so the harness must stay in place and
    // outlive the callbacks and any watchdog still pending on its clock.
    ResearchAnswerPanel panel()
    {
        ResearchAnswerPanel::Operations ops;
        ops.isLeaseCurrent = [this](const AccountDataLease&) { return leaseCurrent; };
        ops.state = [this] { return state; };
        ops.trace = [this](const QString& event, const ResearchAnswerPanel::TraceDetails& details) {
            // Just the value of the first detail is recorded, so a trace must carry at least one,
            // and the reason has to come first to be seen by the tests.
            journal << QStringLiteral("trace(%1,%2)").arg(event, details.first().second);
        };
        ops.forceFinalizeResearchCycle = [this](bool failed, const QString& reason) {
            journal << QStringLiteral("force(%1,%2)").arg(failed ? "failed" : "ok", reason);
            // Ends the command in the shared state: it is no longer running and has no session.
            // The token, cycle and cancelEpoch stay as they were.
            state.presentationState = failed ? AICommandPresentationState::failed : AICommandPresentationState::completed;
            state.activeResearchSessionId.reset();
            state.currentResearchSessionId.reset();
        };
        ops.isDuplicate = [this](const QString& topic, const std::optional<QUuid>&) {
            askedGuard << topic;
            return duplicate;
        };
        ops.mapPreviewSupports = [this](const QString&, const FactualAnswer&) { return mapPreview; };
        ops.restoreOverlay = [this] { journal << QStringLiteral("restore-overlay"); };
        ops.markNotchReady = [this] { journal << QStringLiteral("notch-ready"); };
        ops.showInWorkspace = [this](const QString& topic, const FactualAnswer&, const AccountDataLease&) {
            journal << QStringLiteral("workspace(%1)").arg(topic);
        };
        ops.hideOverlayAIPresentation = [this] { journal << QStringLiteral("hide-overlay-ai"); };
        ops.showPanel = [this](const ResearchAnswerPanel::PanelRequest& request) {
            journal << QStringLiteral("panel(%1)").arg(request.answer.answer);
            shown = request;
        };
        // Fully encoded, because QUrl's default form turns some escapes such as %20 back into
        // characters, and the search link test compares the escapes themselves.
        ops.openURL = [this](const QUrl& url) { journal << QStringLiteral("open(%1)").arg(url.toString(QUrl::FullyEncoded)); };
        ops.syncOverlayWithNotchOwnership = [this](const QString&, const std::optional<QUuid>&) {
            journal << QStringLiteral("sync");
            return false;
        };
        ops.resetPillToMini = [this] { journal << QStringLiteral("mini"); };
        ops.setConversationContext = [this](const QString&, const QString&, const AccountDataLease&) { journal << QStringLiteral("context"); };
        ops.addHistoryEntry = [this](const QString&, const QString& panelAnswer, const QList<PaperResult>&, const AccountDataLease&) {
            journal << QStringLiteral("history(%1)").arg(panelAnswer);
        };
        ops.recordMemoryEvent = [this](const QString&, const QString&, int, const QString& mode) { journal << QStringLiteral("memory(%1)").arg(mode); };
        ops.markResearchPresenting = [this](const QUuid&) { journal << QStringLiteral("presenting"); };
        ops.finishResearchSession = [this](const QUuid&) {
            journal << QStringLiteral("finish-session");
            // From here on the state reads as finished, although the panel still calls force(ok,
            // ...) after this, as the expected journals show.
            state.activeResearchSessionId.reset();
            state.currentResearchSessionId.reset();
            state.presentationState = AICommandPresentationState::completed;
        };
        ops.completeAndRetractNotch = [this] { journal << QStringLiteral("retract-notch"); };
        return ResearchAnswerPanel(std::move(ops), time.scheduler());
    }

    // The panel is a temporary that is gone once this returns. The request's callbacks and the
    // watchdog therefore have to work from what they captured, not from the panel object.
    bool show(const QString& topic, const FactualAnswer& panelAnswer) { return panel().show(topic, panelAnswer, lease); }

    // An AI command is running with a research session open.
    void running(bool withToken = true)
    {
        // A second call on the same harness stands for the next command: it assigns new session
        // ids, a new cycle and, unless withToken is false, a new token. With false the token is
        // left as it is, which on a fresh harness means there is none.
        state.modeIsAICommand = true;
        state.presentationState = AICommandPresentationState::running;
        state.activeResearchSessionId = QUuid::createUuid();
        // Both ids name one session, so the running research is also the current one.
        state.currentResearchSessionId = state.activeResearchSessionId;
        state.cycle = DictationCycleID();
        if (withToken)
            state.token = QUuid::createUuid();
    }
};

// Builds an answer without sources; the question is separate from the topic given to show, so the
// two can be made to disagree.
FactualAnswer panelAnswer(const QString& question, const QString& text, FactualAnswer::Style style = FactualAnswer::Style::standard)
{
    return FactualAnswer{question, text, {}, style};
}

// The lease is checked before anything else acts: not even a trace is written for the refused
// answer.
TEST(ResearchAnswerPanel, ASignedOutLeaseShowsNothing)
{
    PanelHarness harness;
    harness.leaseCurrent = false;
    EXPECT_FALSE(harness.show(QStringLiteral("espresso"), panelAnswer(QStringLiteral("espresso"), QStringLiteral("Burr grinders."))));
    EXPECT_TRUE(harness.journal.isEmpty());
}

TEST(ResearchAnswerPanel, AStaleUtilityAnswerIsDroppedAndAMatchingOneBypassesTheChecks)
{
    PanelHarness stale;
    stale.running();
    // The answer is a clock reading for another question than the topic, so it is refused even
    // though the command has its token. The trace comes before the forced finish, whose reason is
    // the trace's with answer_panel_ in front.
    EXPECT_FALSE(stale.show(QStringLiteral("espresso grinders"), panelAnswer(QStringLiteral("current time in Tokyo"), QStringLiteral("09:00"))));
    EXPECT_EQ(stale.journal, (QStringList{QStringLiteral("trace(panel_drop,deterministic_question_mismatch)"),
                                          QStringLiteral("force(failed,answer_panel_deterministic_question_mismatch)")}));

    PanelHarness matching;
    // Without a token a running command's answer is normally dropped as missing_token, so getting
    // through here proves the bypass. Topic and question differ in the capital C and the question
    // mark, which the match must ignore.
    matching.running(false);
    EXPECT_TRUE(matching.show(QStringLiteral("current time in Tokyo"), panelAnswer(QStringLiteral("Current time in Tokyo?"), QStringLiteral("09:00"))));
    EXPECT_EQ(matching.journal.first(), QStringLiteral("trace(panel_bypass,deterministic_utility)"));
    EXPECT_TRUE(matching.journal.contains(QStringLiteral("panel(09:00)")));
}

TEST(ResearchAnswerPanel, AWarningWithoutItsTokenIsDroppedUnlessNothingElseRuns)
{
    const FactualAnswer warning = panelAnswer(QStringLiteral("Command clarification"), QStringLiteral("Try again."), FactualAnswer::Style::warning);
    PanelHarness tokenGone;
    // The token is missing while a command runs, so the warning belongs to an interaction that is
    // over. In the quiet case below nothing runs, and the same missing token does no harm.
    tokenGone.running(false);
    EXPECT_FALSE(tokenGone.show(QStringLiteral("Command clarification"), warning));
    EXPECT_EQ(tokenGone.journal, (QStringList{QStringLiteral("trace(panel_drop,missing_token)"), QStringLiteral("force(failed,answer_panel_missing_token)")}));

    PanelHarness quiet;
    quiet.duplicate = true;  // never asked for a warning
    EXPECT_TRUE(quiet.show(QStringLiteral("Command clarification"), warning));
    // The order matters: the overlay is restored and its AI presentation hidden before the panel
    // opens, and context, history and memory are written only after it. The closing trace names
    // where the answer was shown.
    EXPECT_EQ(quiet.journal, (QStringList{QStringLiteral("restore-overlay"), QStringLiteral("hide-overlay-ai"),
                                          QStringLiteral("panel(Try again.)"), QStringLiteral("context"), QStringLiteral("history(Try again.)"),
                                          QStringLiteral("memory(answer_panel)"), QStringLiteral("trace(panel_show,overlay)")}));
}

TEST(ResearchAnswerPanel, ARepeatIsSuppressedWithoutTouchingPanelsOrHistory)
{
    PanelHarness harness;
    harness.duplicate = true;
    // True here does not mean that a panel opened; a suppressed repeat also counts as dealt with,
    // unlike the dropped answers, which return false.
    EXPECT_TRUE(harness.show(QStringLiteral("espresso"), panelAnswer(QStringLiteral("espresso"), QStringLiteral("Burr grinders."))));
    EXPECT_TRUE(harness.journal.isEmpty());
}

TEST(ResearchAnswerPanel, AnAnswerDroppedAsStaleIsNotOfferedToTheDuplicateGuard)
{
    // Offered, it would be remembered as shown and the next command's same question dropped.
    PanelHarness harness;
    // A command runs without its token, so the staleness check must reject the answer before the
    // guard is asked.
    harness.running(false);
    EXPECT_FALSE(harness.show(QStringLiteral("who painted the Mona Lisa"), panelAnswer(QStringLiteral("painters"), QStringLiteral("Leonardo."))));
    EXPECT_EQ(harness.journal, (QStringList{QStringLiteral("trace(panel_drop,missing_token)"), QStringLiteral("force(failed,answer_panel_missing_token)")}));
    EXPECT_TRUE(harness.askedGuard.isEmpty()) << harness.askedGuard.join(u',').toStdString();

    PanelHarness shown;
    shown.running();
    EXPECT_TRUE(shown.show(QStringLiteral("who painted the Mona Lisa"), panelAnswer(QStringLiteral("painters"), QStringLiteral("Leonardo."))));
    // The guard is asked once, and with the topic, not with the answer's own question "painters".
    EXPECT_EQ(shown.askedGuard, QStringList{QStringLiteral("who painted the Mona Lisa")});
    EXPECT_TRUE(shown.journal.contains(QStringLiteral("panel(Leonardo.)")));
}

TEST(ResearchAnswerPanel, ALongAnswerOpensInTheWorkspaceUnlessItIsAboutAPlace)
{
    // Well over a thousand characters, with bold marks in front so that the stored history can
    // show whether the Markdown was cleaned.
    const FactualAnswer longAnswer = panelAnswer(QStringLiteral("espresso"), QStringLiteral("**Long** ") + QString(1200, QLatin1Char('a')));
    PanelHarness workspace;
    workspace.running();
    workspace.state.compactNotchPresentation = true;
    EXPECT_TRUE(workspace.show(QStringLiteral("espresso"), longAnswer));
    // The workspace has no present callback to wait for, so presenting, finish-session and force
    // all run before it opens; a panel does these steps only in onDidPresent. Just the first six
    // lines are compared, as the bookkeeping follows them.
    EXPECT_EQ(workspace.journal.mid(0, 6),
              (QStringList{QStringLiteral("restore-overlay"), QStringLiteral("notch-ready"), QStringLiteral("presenting"), QStringLiteral("finish-session"), QStringLiteral("force(ok,answer_workspace_presented)"),
                           QStringLiteral("workspace(espresso)")}));
    EXPECT_TRUE(workspace.journal.contains(QStringLiteral("memory(summary_workspace)")));
    // Stored in its canonical form.
    EXPECT_TRUE(workspace.journal.contains(QStringLiteral("history(Long ") + QString(1200, QLatin1Char('a')) + QLatin1Char(')')));

    PanelHarness place;
    // The same text that went to the workspace now opens a panel: support for a map preview
    // outweighs the length.
    place.mapPreview = true;
    EXPECT_TRUE(place.show(QStringLiteral("espresso"), longAnswer));
    EXPECT_FALSE(place.journal.contains(QStringLiteral("workspace(espresso)")));
    ASSERT_TRUE(place.shown);
}

TEST(ResearchAnswerPanel, TheFirstOfDidPresentAndTheWatchdogFinishesThePresentation)
{
    PanelHarness presented;
    presented.running();
    presented.show(QStringLiteral("espresso"), panelAnswer(QStringLiteral("espresso"), QStringLiteral("Burr grinders.")));
    ASSERT_TRUE(presented.shown);
    // Drops what show wrote, so the next comparison holds the work of onDidPresent alone.
    presented.journal.clear();
    presented.shown->onDidPresent();
    EXPECT_EQ(presented.journal, (QStringList{QStringLiteral("presenting"), QStringLiteral("finish-session"),
                                              QStringLiteral("force(ok,answer_panel_presented)"), QStringLiteral("hide-overlay-ai")}));
    presented.journal.clear();
    // The watchdog set by show is due within this second and must find the presentation already
    // finished; a second force would appear in the journal.
    presented.time.advance(1s);
    EXPECT_TRUE(presented.journal.isEmpty());

    PanelHarness silent;
    silent.running();
    silent.show(QStringLiteral("espresso"), panelAnswer(QStringLiteral("espresso"), QStringLiteral("Burr grinders.")));
    silent.journal.clear();
    // Pins the limit at exactly one second: nothing at 999 ms, the forced finish at 1000 ms.
    silent.time.advance(999ms);
    EXPECT_TRUE(silent.journal.isEmpty());
    silent.time.advance(1ms);
    // The watchdog finishes as ok, not as failed, and goes without the presenting and
    // finish-session steps of a real present.
    EXPECT_EQ(silent.journal, QStringList{QStringLiteral("force(ok,answer_panel_watchdog)")});

    // The user asks the next question within the second: that command's recording is left alone.
    PanelHarness followedUp;
    followedUp.running();
    followedUp.show(QStringLiteral("espresso"), panelAnswer(QStringLiteral("espresso"), QStringLiteral("Burr grinders.")));
    followedUp.journal.clear();
    followedUp.time.advance(500ms);
    followedUp.running();
    // The total is now 1500 ms, past the first answer's deadline, so an empty journal means the
    // watchdog ran out without acting.
    followedUp.time.advance(1s);
    EXPECT_TRUE(followedUp.journal.isEmpty()) << followedUp.journal.join(u',').toStdString();
}

// The user asks the next question while the first answer's panel is up: the first answer's
// watchdog leaves the new command (recording, or already running its research) alone, however the
// new command began.
TEST(ResearchAnswerPanel, TheWatchdogOfAnAnswerLeavesTheNextCommandAlone)
{
    // The flags tell which identity the next command renews. Every row renews at least one, so the
    // watchdog may not rely on the cycle or the token alone.
    struct Case {
        const char* name;
        bool newCycle;
        bool newToken;
    };
    const Case cases[] = {
        {"a new AI command: new cycle and new interaction", true, true},
        {"a hold promoted to an AI command keeps the interaction", true, false},
        {"the interaction renewed before its recording opens a cycle", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelHarness harness;
        harness.running();
        harness.show(QStringLiteral("espresso"), panelAnswer(QStringLiteral("espresso"), QStringLiteral("Burr grinders.")));
        ASSERT_TRUE(harness.shown);
        harness.journal.clear();
        harness.time.advance(400ms);
        // Taken before running() overwrites cycle and token, so that either can be put back below;
        // the session ids are new in all rows.
        const ResearchAnswerPanelState first = harness.state;
        harness.running();  // the next command's recording is under way
        if (!c.newCycle)
            harness.state.cycle = first.cycle;
        if (!c.newToken)
            harness.state.token = first.token;
        harness.state.hotkeyProcessing = true;
        // At 5.4 s after show the deadline of one second is long past.
        harness.time.advance(5s);
        EXPECT_TRUE(harness.journal.isEmpty()) << harness.journal.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(ResearchAnswerPanel, AfterACancelTheLatePresentFailsAndCloseAndWatchdogDoNothing)
{
    PanelHarness harness;
    harness.running();
    harness.show(QStringLiteral("espresso"), panelAnswer(QStringLiteral("espresso"), QStringLiteral("Burr grinders.")));
    ASSERT_TRUE(harness.shown);
    harness.journal.clear();
    // The cancel is modelled by the epoch alone; token, cycle and sessions still match those at
    // show, so the epoch must be what the callbacks compare.
    ++harness.state.cancelEpoch;
    harness.shown->onDidClose();
    harness.time.advance(2s);
    EXPECT_TRUE(harness.journal.isEmpty());
    // Neither the close nor the watchdog used up the presentation, so a present arriving even
    // later is still answered, with a failure under its own reason.
    harness.shown->onDidPresent();
    EXPECT_EQ(harness.journal, QStringList{QStringLiteral("force(failed,answer_panel_stale_present_callback)")});
}

TEST(ResearchAnswerPanel, TheSearchLinkOpensOnlyForTheCurrentAccount)
{
    PanelHarness harness;
    harness.show(QStringLiteral("1+1 & more"), panelAnswer(QStringLiteral("1+1 & more"), QStringLiteral("Two.")));
    ASSERT_TRUE(harness.shown && harness.shown->onOpenSearch);
    harness.journal.clear();
    harness.shown->onOpenSearch();
    ASSERT_EQ(harness.journal.size(), 1);
    // The plus must be escaped as %2B, since a bare one in a query is commonly read as a space,
    // and the ampersand as %26, or it would start another parameter.
    EXPECT_TRUE(harness.journal.first().contains(QStringLiteral("q=1%2B1%20%26%20more"))) << harness.journal.first().toStdString();
    // The lease is checked again at each click, not just at show: the callbacks that worked a
    // moment ago now add no line.
    harness.leaseCurrent = false;
    harness.shown->onOpenSearch();
    harness.shown->onOpenDocument();
    EXPECT_EQ(harness.journal.size(), 1);
}

TEST(ResearchAnswerPanel, AClarificationShowsWhatWasHeardAndAtMostThreeSuggestions)
{
    // Five suggestions go in and the first three come out, in their given order.
    EXPECT_EQ(ResearchAnswerPanel::clarificationText(QStringLiteral("remind"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                                               QStringLiteral("d"), QStringLiteral("e")}),
              QStringLiteral("I heard: \"remind\"\n\nTry one of these:\n• a\n• b\n• c"));
    // Without suggestions the list and its heading give way to a plain request to try again.
    EXPECT_EQ(ResearchAnswerPanel::clarificationText(QStringLiteral("hm"), {}),
              QStringLiteral("I heard: \"hm\"\n\nPlease try again with one short command."));
}

}  // namespace
