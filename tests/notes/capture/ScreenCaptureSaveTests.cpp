// Saving what is on screen: the focused text or the screen's text, a condensed body, and the
// failures the user is told.

#include "notes/capture/ScreenCaptureSave.h"

#include "platform/NotificationCenter.h"
#include "platform/SharedPromise.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const QString kLongText = QStringLiteral(
    "Quarterly planning notes for the platform team, covering hiring, the migration of the billing service, "
    "and the on-call rotation that starts in March.\nSecond line of the document.\nThird line.\nFourth line.");

// own marks the text as coming from this application itself, which the save must not accept as a
// capture.
CapturedTextSnapshot focused(const QString& text, bool own = false)
{
    return CapturedTextSnapshot(text, QStringLiteral("Editor"), QStringLiteral("org.example.editor"), CapturedTextPath::selection,
                                CapturedTextMethod::accessibilitySelection, own);
}

// Stands in for the screen, the summary and the final action. An unset optional means that its
// step has nothing to give: no focused text, a screen that fails with "no permission", a summary
// that fails with "offline". The scope refers to the domain and the notifications, so it has to
// stay declared after both.
struct CaptureFixture {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    std::optional<CapturedTextSnapshot> focusedCapture;
    std::optional<Result<QString, QString>> screen;
    std::optional<Result<QString, QString>> summary;
    // Set: the summary waits for it, so the test can act while the save is under way.
    std::optional<SharedPromise<Result<QString, QString>>> summaryGate;
    QStringList journal;
    std::optional<AssistantActionRequest> executed;

    // Puts the scope on an account before any save begins, so that a later transition is a change
    // from one account to another.
    CaptureFixture() { scope.transition(QUuid::createUuid()); }

    // The operations point back to this fixture, which must outlive the saver and every task
    // started from it.
    ScreenCaptureSave saver()
    {
        ScreenCaptureSave::Operations ops;
        // The journal records this step and the reading of the screen, so a test can check their
        // order and whether the screen was read at all.
        ops.reactivatePreviousWorkApp = [this]() -> QCoro::Task<void> {
            journal << QStringLiteral("reactivate");
            co_return;
        };
        ops.captureFocusedTextSnapshot = [this]() -> QCoro::Task<std::optional<CapturedTextSnapshot>> { co_return focusedCapture; };
        ops.captureVisibleText = [this]() -> QCoro::Task<Result<QString, QString>> {
            journal << QStringLiteral("screen");
            co_return screen.value_or(Result<QString, QString>(failure(QStringLiteral("no permission"))));
        };
        ops.screenApplication = [] { return std::optional(RunningApplicationInfo{QStringLiteral("org.example.viewer"), QStringLiteral("Viewer"), 42}); };
        // With the gate set, the save stays suspended here until the test resolves it, and the
        // gate's result replaces the summary field.
        ops.summarize = [this](QString, std::optional<QString>, CapturedTextSnapshot) -> QCoro::Task<Result<QString, QString>> {
            if (summaryGate) {
                Result<QString, QString> gated = co_await summaryGate->wait();
                co_return gated;
            }
            co_return summary.value_or(Result<QString, QString>(failure(QStringLiteral("offline"))));
        };
        // Puts the body under "text" in the payload, which is where the tests look for what would
        // be saved. The directive is ignored.
        ops.makeRequest = [](SelectionCaptureDirective, const QString& body) {
            return std::optional(AssistantActionRequest{.payload = {{QStringLiteral("text"), body}}});
        };
        // Runs last and always succeeds, so an unset executed means that the save stopped before
        // this step.
        ops.execute = [this](AssistantActionRequest request, AccountDataLease) -> QCoro::Task<ActionResult> {
            executed = request;
            co_return ActionResult{AssistantActionResultStatus::success, QStringLiteral("Saved"), std::nullopt, std::nullopt};
        };
        return ScreenCaptureSave(std::move(ops), scope);
    }
    ActionResult save()
    {
        // The saver has to stay alive until the task is done: its operations are coroutine
        // lambdas, and their captures live in the lambda objects, not in the coroutine frames.
        const ScreenCaptureSave s = saver();
        return test::finishOnEventLoop(s.execute(SelectionCaptureDirective::note, std::nullopt));
    }
};

}  // namespace

TEST(ScreenCaptureSave, SavesTheFocusedTextOrElseTheScreensTextCondensed)
{
    CaptureFixture f;
    f.focusedCapture = focused(kLongText);
    // The spaces and the line break around the summary must be gone from the saved body.
    f.summary = Result<QString, QString>(QStringLiteral("  Planning summary \n"));
    EXPECT_EQ(f.save().status, AssistantActionResultStatus::success);
    EXPECT_EQ(f.executed->payload.value(QStringLiteral("text")), QStringLiteral("Planning summary"));
    // No "screen" entry: usable focused text makes reading the screen unnecessary.
    EXPECT_EQ(f.journal, QStringList{QStringLiteral("reactivate")});

    // An empty focused field: the screen is read, and a failing summary keeps its first lines.
    CaptureFixture g;
    // Three spaces count as no text, which sends the save on to the screen.
    g.focusedCapture = focused(QStringLiteral("   "));
    // No summary is set, so condensing fails and the text itself is shortened: runs of spaces and
    // tabs become one space, the blank line is dropped, and the first three remaining lines are
    // joined. "Fourth" is left out.
    g.screen = Result<QString, QString>(QStringLiteral("  First   line\n\n\tSecond\tline  \nThird\nFourth"));
    EXPECT_EQ(g.save().status, AssistantActionResultStatus::success);
    EXPECT_EQ(g.executed->payload.value(QStringLiteral("text")), QStringLiteral("First line Second line Third"));
    EXPECT_EQ(g.journal, (QStringList{QStringLiteral("reactivate"), QStringLiteral("screen")}));
}

TEST(ScreenCaptureSave, TellsTheUserWhatWentWrongAndSavesNothing)
{
    // message is compared word for word, since it is what tells the failures apart; the status is
    // the same in all of them.
    struct Case {
        const char* name;
        std::optional<CapturedTextSnapshot> focusedCapture;
        std::optional<Result<QString, QString>> screen;
        bool switchAccount;
        QString message;
    };
    // An unset screen fails to be read, while a blank one is read and found empty, and each has
    // its own message. In the third case the focused text is long enough to save but is the
    // application's own, so the blank screen decides the outcome.
    const Case cases[] = {
        {"the screen cannot be read", std::nullopt, std::nullopt, false, QStringLiteral("I couldn't read enough from the current screen.")},
        {"the screen holds nothing", std::nullopt, Result<QString, QString>(QStringLiteral(" \n ")), false,
         QStringLiteral("I couldn't find useful text on screen to save.")},
        {"the text is this application's own", focused(kLongText, true), Result<QString, QString>(QStringLiteral(" ")), false,
         QStringLiteral("I couldn't find useful text on screen to save.")},
        {"the account changed meanwhile", focused(kLongText), std::nullopt, true, QStringLiteral("I couldn't save the capture.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureFixture f;
        f.focusedCapture = c.focusedCapture;
        f.screen = c.screen;
        // The gate must exist before the save starts, or the summary would fail at once and the
        // save would not wait for the account change.
        if (c.switchAccount)
            f.summaryGate.emplace();
        const ScreenCaptureSave s = f.saver();
        // A QCoro task starts running when it is called, so with the gate set it has already
        // reached the summary when this line returns.
        QCoro::Task<ActionResult> task = s.execute(SelectionCaptureDirective::todo, std::nullopt);
        if (c.switchAccount) {
            // The lease was taken when the save began; the account changes while it condenses.
            f.scope.transition(QUuid::createUuid());
            // The summary succeeds, so the failure expected below can come only from the changed
            // account.
            f.summaryGate->resolve(QStringLiteral("Planning summary"));
        }
        const ActionResult result = test::finishOnEventLoop(std::move(task));
        EXPECT_EQ(result.status, AssistantActionResultStatus::failed);
        EXPECT_EQ(result.userMessage, c.message);
        EXPECT_FALSE(f.executed);
    }
}
