// The transform of selected or on-screen text as the post-transcription task runs it: which source
// it works on, what the user sees when there is none or the screen cannot be read, where the
// result goes (typed in, or a panel when it cannot go in), and that a result arriving for a
// replaced dictation or account is dropped.

#include "commands/transform/TextTransformBranch.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include "platform/Async.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace ploxen {
namespace {

// Runs the transform branch with its operations replaced by lambdas that give prepared answers and
// note calls in one event list, so tests can check what happened and in which order. A test sets
// fields on BranchFixture, builds a request and calls run, which starts the branch and lets
// virtual time settle. The job, the summarised text, the delivered presentation and the memory
// metadata are kept separately for closer checks. Two flags behind canApplyEffect let a test end
// the dictation at a chosen moment. Snapshots made by this helper carry a capture method that fits
// their path, and can be marked as coming from our own window.
CapturedTextSnapshot snapshotOf(const QString& text, CapturedTextPath path, bool own = false)
{
    return CapturedTextSnapshot(text, QStringLiteral("Editor"), QStringLiteral("editor"), path,
                                path == CapturedTextPath::selection ? CapturedTextMethod::accessibilitySelection
                                                                    : CapturedTextMethod::accessibilityFocusedElement,
                                own);
}

// Long enough to count as a readable document. The test of a screen command expects no further
// read of the screen once this text was found, so a much shorter text could change the road taken.
const QString kLongDocument = QStringLiteral(
    "The release notes for version two list the new export dialog, the faster search index, the fixed crash on start and the "
    "removed legacy importer. Each item has an owner and a date, and the export dialog ships first next Tuesday.");

// The defaults describe a run that succeeds at delivery but finds no text: the dictation stays
// current, the command answers in German and the injection lands, while each text source is empty
// until a test fills it. The operations hold a pointer to the fixture, so it must outlive the
// branch and any task still running and must not be moved.
struct BranchFixture {
    test::VirtualTime time;
    // Turning this off ends the dictation at once, also in the middle of a read.
    bool cycleCurrent = true;
    // Counts only once transformDone is set. Setting it to false lets the transform run and makes
    // its result arrive for a dictation that is already replaced.
    bool currentAfterTransform = true;
    // What a new read of the selection finds. The selection taken when the recording began travels
    // in the request instead.
    std::optional<CapturedTextSnapshot> freshSelection;
    std::optional<CapturedTextSnapshot> focused;
    // Left unset, a read of the screen fails with "no reader"; a test can also set a failure of
    // its own or a snapshot with empty text.
    std::optional<Result<CapturedTextSnapshot, QString>> screenText;
    std::optional<CapturedWindowScreenshot> screenshot;
    // How long a read of the selection or of the focused text takes to answer (virtual time).
    Duration readsTake = Duration::zero();
    // What the window picture's summariser answers; none: it has no summary.
    std::optional<ScreenSummaryDocument> pictureSummary;
    Result<TextTransformResult, TextCommandError> commandAnswer{TextTransformResult{QStringLiteral("Guten Morgen"), TextTransformBackendPath::groqManaged}};
    TextDeliveryDisposition disposition = TextDeliveryDisposition::injectedIntoExternalApp;
    TextCommandDeliveryTarget proposedTarget = TextCommandDeliveryTarget::inject;

    // Holds the calls in the order they were made; many tests compare the whole list or its last
    // entry.
    QStringList events;
    // Stays empty when the command lanes were never asked, which is how tests show that a summary
    // or a failure took another road.
    std::optional<TextTransformCommand::Run> job;
    std::optional<QString> summarized;
    std::optional<TextTransformInjectionPresentation> delivered;
    QList<QMap<QString, QString>> memory;
    // Marks the moment from which currentAfterTransform counts.
    bool transformDone = false;
    // What the delivery target was asked with: was there a selection to replace?
    QList<bool> selectionEvidence;
    // What the branch said wrote the text it showed.
    std::optional<std::optional<TextAuthor>> author;

    TextTransformBranch branch()
    {
        TextTransformBranch::Operations ops;
        // With both flags at their defaults this is always true. With currentAfterTransform false
        // it is true up to the transform and false afterwards, so the steps before it still run
        // and those after it are refused.
        ops.canApplyEffect = [this](const DictationCycleID&) { return cycleCurrent && (!transformDone || currentAfterTransform); };
        // A fixed moment, so no result depends on the real clock.
        ops.now = [] { return Date::fromDateTime(QDateTime::fromMSecsSinceEpoch(0)); };
        ops.reactivatePreviousWorkApp = [this]() -> QCoro::Task<void> {
            events << QStringLiteral("reactivate");
            co_return;
        };
        ops.captureSelectionSnapshot = [this]() -> QCoro::Task<std::optional<CapturedTextSnapshot>> {
            // Noted before the wait, so a test can see that a read was begun even when its answer
            // comes too late to be used.
            events << QStringLiteral("capture_selection");
            // Waits in virtual time: nothing really sleeps, and the read answers only when the
            // test moves the clock far enough.
            co_await sleepFor(time.scheduler(), readsTake);
            co_return freshSelection;
        };
        ops.captureWindowScreenshot = [this] {
            events << QStringLiteral("capture_window");
            return screenshot;
        };
        ops.summarizeScreenshot = [this](CapturedWindowScreenshot shot, std::optional<QString>, ScreenSummaryMode, std::optional<QString>,
                                         std::optional<QString>, QString) -> QCoro::Task<TextTransformCoordinator::SummaryResult> {
            events << QStringLiteral("summarize_window:") + shot.contextLine();
            // Only a picture that yields a summary counts as a finished transform. Without one the
            // flag stays false, because the branch goes on to the screen's text and its own
            // transform.
            if (pictureSummary) {
                transformDone = true;
                co_return TextTransformCoordinator::SummaryResult(*pictureSummary);
            }
            co_return TextTransformCoordinator::SummaryResult(failure(TextCommandError{QStringLiteral("Summary"), 1, QStringLiteral("unavailable")}));
        };
        ops.captureFocusedTextSnapshot = [this]() -> QCoro::Task<std::optional<CapturedTextSnapshot>> {
            events << QStringLiteral("capture_focused");
            co_await sleepFor(time.scheduler(), readsTake);
            co_return focused;
        };
        ops.captureScreenText = [this]() -> QCoro::Task<Result<CapturedTextSnapshot, QString>> {
            events << QStringLiteral("capture_screen_text");
            co_return screenText.value_or(Result<CapturedTextSnapshot, QString>(failure(QStringLiteral("no reader"))));
        };
        // Keeps only the second argument, which says whether a selection is there to be replaced,
        // and answers with the test's fixed target whatever it is.
        ops.resolveDeliveryTarget = [this](bool, bool strongSelectionEvidence) {
            selectionEvidence << strongSelectionEvidence;
            return proposedTarget;
        };
        ops.instantSelectedTextRewriteEnabled = [] { return true; };
        ops.useLocalLLM = [] { return false; };
        ops.summarizeScreenText = [this](QString text, std::optional<QString>, ScreenSummaryMode, std::optional<QString>,
                                         std::optional<QString>, std::optional<CapturedTextSnapshot>)
            -> QCoro::Task<TextTransformCoordinator::SummaryResult> {
            // Keeps the text that was handed over, so a test can tell the document from the
            // selection.
            summarized = text;
            transformDone = true;
            co_return TextTransformCoordinator::SummaryResult(ScreenSummaryDocument{QStringLiteral("Screen summary"), QStringLiteral("Summary."), 1, {}, {}});
        };
        ops.runCommand = [this](TextTransformCommand::Run run) -> QCoro::Task<Result<TextTransformResult, TextCommandError>> {
            // Keeps the whole run for inspection. The answer is fixed and does not depend on it,
            // so a test has to check the job's source text to know what was transformed.
            job = run;
            transformDone = true;
            co_return commandAnswer;
        };
        ops.showProcessingStatus = [this](const QString& status) { events << QStringLiteral("status:") + status; };
        ops.completeCompactFailure = [this](const QString& message, double seconds, const DictationCycleID&) {
            // QString::arg prints a whole number of seconds without decimals, which is why the
            // tests expect ":3" here, and ":2.6" for the notice below.
            events << QStringLiteral("failure:%1:%2").arg(message).arg(seconds);
        };
        ops.completeWithoutInjection = [this](bool success, const DictationCycleID&) {
            // The flag prints as 1 or 0, so "complete_without_injection:1" is an ending reported
            // as a success.
            events << QStringLiteral("complete_without_injection:%1").arg(success);
        };
        ops.showTransientInfo = [this](const QString& text, double seconds) { events << QStringLiteral("info:%1:%2").arg(text).arg(seconds); };
        ops.presentIncompleteCapture = [this](const ScreenSummaryDocument& document, const DictationCycleID&) {
            // Cuts out the first bullet under the notes heading up to the end of its line, so
            // tests compare one note and not the whole document. If the heading's wording changes,
            // the event ends after the colon and the comparisons fail.
            events << QStringLiteral("incomplete:") + document.body.section(QStringLiteral("### 🛠️ Technical Capture Notes\n- "), 1).section(QLatin1Char('\n'), 0, 0);
        };
        ops.presenter.presentGeneratedPanel = [this](const QString& text, const QString&, const QString& source) {
            events << QStringLiteral("panel:%1:%2").arg(source, text);
        };
        ops.presenter.presentSummaryWorkspace = [this](const QString& text, const QString&, const QString& source) {
            events << QStringLiteral("workspace:%1:%2").arg(source, text);
        };
        ops.presenter.presentScreenSummary = [this](const ScreenSummaryDocument& document) { events << QStringLiteral("summary:") + document.title; };
        // The presentation is kept before the prepared disposition is returned; that disposition
        // decides which ending the branch takes next.
        ops.deliver = [this](const TextTransformInjectionPresentation& presentation) {
            delivered = presentation;
            events << QStringLiteral("deliver");
            return disposition;
        };
        ops.completeAfterInjection = [this](const QString& source) { events << QStringLiteral("complete_after_injection:") + source; };
        // Does nothing here; the timing line has a test of its own that calls the static logger
        // directly.
        ops.logTiming = [](const QString&, TextTransformKind, TextTransformSource, const Date&) {};
        // Keeps the metadata and leaves the texts aside. One entry stands for one remembered
        // event, so an empty list means nothing was remembered.
        ops.recordMemoryEvent = [this](const QString&, const QString&, const QString&, const QMap<QString, QString>& metadata) {
            memory << metadata;
        };
        ops.noteProgress = [] {};
        return TextTransformBranch(std::move(ops));
    }

    // Sets only the text, the command mode and the intent. Selection, mention of the screen and
    // the other routing fields keep their defaults until a test changes them.
    static PostTranscriptionTaskRequest request(const QString& text, ComposedTextCommandIntent intent)
    {
        PostTranscriptionTaskRequest request;
        request.text = text;
        request.mode = DictationJobInputMode::aiCommand;
        request.routing.composedTextCommand = intent;
        return request;
    }
    void run(PostTranscriptionTaskRequest request)
    {
        // Held in a local so that the branch lives until its task has finished.
        const TextTransformBranch transform = branch();
        // Clears the answer of an earlier run, which would otherwise make an unfinished second run
        // look finished.
        author.reset();
        // The stored author is an optional inside an optional. The outer one is filled when the
        // task ends; the inner one may still be empty, meaning that nothing was named as the
        // writer. The task object is kept as well while time settles.
        auto running = test::storeResult(transform.run(std::move(request)), &author);
        time.settle();
        EXPECT_TRUE(author.has_value()) << "the transform did not finish";
    }
};

// A translation into German, the intent used wherever a test needs some transform but is not about
// its kind.
ComposedTextCommandIntent translateIntent()
{
    ComposedTextCommandIntent intent;
    intent.wantsTranslate = true;
    intent.targetLanguage = QStringLiteral("German");
    return intent;
}

TEST(TextTransformBranch, ASelectionIsTransformedAndTypedBackIn)
{
    BranchFixture f;
    PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("translate this into German"), translateIntent());
    // Supplied with the request, so the branch has no reason to bring the application back or to
    // read the selection.
    request.capturedSelectionSnapshot = snapshotOf(QStringLiteral("Good morning"), CapturedTextPath::selection);
    test::LogCapture logs;
    f.run(request);

    ASSERT_TRUE(f.job.has_value());
    EXPECT_EQ(f.job->pending.kind, TextTransformKind::translate);
    EXPECT_EQ(f.job->pending.source, TextTransformSource::selection);
    EXPECT_EQ(f.job->pending.sourceText, QStringLiteral("Good morning"));
    ASSERT_TRUE(f.delivered.has_value());
    EXPECT_EQ(f.delivered->text, QStringLiteral("Guten Morgen"));
    EXPECT_EQ(f.delivered->injectionMode, PloxenTextInjectionMode::replaceSelection);
    // The selection taken with the recording is used: nothing is read again.
    EXPECT_EQ(f.events, (QStringList{QStringLiteral("status:Translating..."), QStringLiteral("deliver"),
                                     QStringLiteral("complete_after_injection:fnctrl-transform")}));
    EXPECT_TRUE(logs.contains(QStringLiteral("Text transform delivery succeeded: injected_external_app")));
    EXPECT_TRUE(logs.contains(QStringLiteral("delivery=inject backend=groq_managed result=success")));
    ASSERT_EQ(f.memory.size(), 1);
    EXPECT_EQ(f.memory[0].value(QStringLiteral("backend")), QStringLiteral("groq_managed"));
    // The user's own text must not reach any log line; a new message that includes the source text
    // fails here.
    for (const QString& line : logs.texts())
        EXPECT_FALSE(line.contains(QStringLiteral("Good morning"))) << line.toStdString();
}

TEST(TextTransformBranch, AnInjectionThatDidNotLandShowsThePanelAndEndsTheDictation)
{
    const struct {
        TextDeliveryDisposition disposition;
        const char* panel;
        const char* result;
    } cases[] = {
        // A translated selection opens in the summary workspace.
        {TextDeliveryDisposition::fallbackToPanel, "workspace:fnctrl-transform-summary-workspace-fallback:Guten Morgen", "result=panel_fallback"},
        {TextDeliveryDisposition::failed, "workspace:fnctrl-transform-summary-workspace-failed:Guten Morgen",
         "result=delivery_failed_panel_shown"},
    };
    // Both rows end alike for the user: the text is shown and the dictation closes as a success
    // without injection. Only the panel's source name and the logged result tell a planned
    // fallback from a failed delivery.
    for (const auto& c : cases) {
        BranchFixture f;
        f.disposition = c.disposition;
        PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("translate this into German"), translateIntent());
        request.capturedSelectionSnapshot = snapshotOf(QStringLiteral("Good morning"), CapturedTextPath::selection);
        test::LogCapture logs;
        f.run(request);
        EXPECT_TRUE(f.events.contains(QString::fromLatin1(c.panel))) << c.result;
        EXPECT_TRUE(f.events.contains(QStringLiteral("complete_without_injection:1"))) << c.result;
        EXPECT_FALSE(f.events.contains(QStringLiteral("complete_after_injection:fnctrl-transform"))) << c.result;
        EXPECT_TRUE(logs.contains(QString::fromLatin1(c.result))) << c.result;
        EXPECT_FALSE(logs.contains(QStringLiteral("result=success"))) << c.result;
    }

    // A paste still on its way ends the dictation itself.
    BranchFixture pending;
    pending.disposition = TextDeliveryDisposition::externalDeliveryPending;
    PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("translate this into German"), translateIntent());
    request.capturedSelectionSnapshot = snapshotOf(QStringLiteral("Good morning"), CapturedTextPath::selection);
    pending.run(request);
    // Nothing follows the delivery, neither a panel nor a completion; a completion here would end
    // the dictation a second time.
    EXPECT_EQ(pending.events.last(), QStringLiteral("deliver"));
}

TEST(TextTransformBranch, WithNothingToWorkOnThePillSaysWhatIsMissing)
{
    ComposedTextCommandIntent tone;
    tone.tonality = QStringLiteral("formal");
    // In each row no usable text is left: the fixture's fresh selection is empty too, and the
    // spoken words are only the instruction. The first row does have a selection, but it comes
    // from our own window and is passed over.
    const struct {
        const char* name;
        ComposedTextCommandIntent intent;
        std::optional<CapturedTextSnapshot> atPress;
        bool canRephrase;
    } cases[] = {
        {"own window's selection", translateIntent(), snapshotOf(QStringLiteral("Ploxen text"), CapturedTextPath::selection, true), false},
        // A tone request with no text never shows a success for nothing.
        {"tone without rephrase routing", tone, std::nullopt, false},
        {"tone with rephrase routing", tone, std::nullopt, true},
    };
    for (const auto& c : cases) {
        BranchFixture f;
        PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("make this more formal"), c.intent);
        request.capturedSelectionSnapshot = c.atPress;
        // Even when routing would allow a rephrase, the bare instruction is not taken as the text
        // to work on.
        request.routing.canRunRephraseIntent = c.canRephrase;
        f.run(request);
        EXPECT_FALSE(f.job.has_value()) << c.name;
        EXPECT_TRUE(f.events.contains(QStringLiteral("failure:Select text or speak the content to transform:3"))) << c.name;
        EXPECT_FALSE(f.events.contains(QStringLiteral("complete_without_injection:1"))) << c.name;
    }
}

TEST(TextTransformBranch, OurOwnWindowsSelectionIsNoEvidenceOfASelectionToReplace)
{
    BranchFixture f;
    // The text to translate is spoken after the colon, so the branch has a source although the
    // selection does not count.
    PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("translate into German: good morning"), translateIntent());
    request.capturedSelectionSnapshot = snapshotOf(QStringLiteral("Ploxen text"), CapturedTextPath::selection, true);
    f.run(request);
    ASSERT_TRUE(f.job.has_value());
    EXPECT_EQ(f.job->pending.source, TextTransformSource::spokenBrief);
    EXPECT_EQ(f.job->pending.sourceText, QStringLiteral("good morning"));
    // Exactly one question about the target, asked without evidence of a selection. Passing true
    // would let the text replace something that the user did not select.
    EXPECT_EQ(f.selectionEvidence, QList<bool>{false});
}

// The spoken brief is cut from the command as routing read it, without the padding said around it.
TEST(TextTransformBranch, TheSpokenBriefLeavesThePaddingOut)
{
    BranchFixture f;
    PostTranscriptionTaskRequest request =
        BranchFixture::request(QStringLiteral("Um, could you translate into German: good morning, thanks"), translateIntent());
    // The brief is taken from this text and not from the full one; otherwise ", thanks" would end
    // up in the source.
    request.routing.intentCommandText = QStringLiteral("translate into German: good morning");
    f.run(request);
    ASSERT_TRUE(f.job.has_value());
    EXPECT_EQ(f.job->pending.source, TextTransformSource::spokenBrief);
    EXPECT_EQ(f.job->pending.sourceText, QStringLiteral("good morning"));
}

TEST(TextTransformBranch, WithoutASelectionAtThePressTheSelectionIsReadAgain)
{
    BranchFixture f;
    f.freshSelection = snapshotOf(QStringLiteral("Dear team, thanks"), CapturedTextPath::selection);
    ComposedTextCommandIntent tone;
    tone.tonality = QStringLiteral("formal");
    f.run(BranchFixture::request(QStringLiteral("make this more formal"), tone));
    // The order matters: the work application is brought back first, so that the read meets its
    // selection.
    EXPECT_EQ(f.events.mid(0, 2), (QStringList{QStringLiteral("reactivate"), QStringLiteral("capture_selection")}));
    ASSERT_TRUE(f.job.has_value());
    EXPECT_EQ(f.job->pending.sourceText, QStringLiteral("Dear team, thanks"));
}

TEST(TextTransformBranch, ACommandAboutTheScreenReadsTheScreenNotTheSelection)
{
    ComposedTextCommandIntent summarize;
    summarize.wantsSummarize = true;
    BranchFixture f;
    f.focused = snapshotOf(kLongDocument, CapturedTextPath::focusedDocument);
    // A summary meant for a panel, not for typing, so the run has to end without an injection.
    f.proposedTarget = TextCommandDeliveryTarget::panel;
    PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("summarize this page"), summarize);
    request.routing.mentionsVisibleContent = true;
    // Present on purpose: it would be the source of an ordinary command, and the checks below show
    // that it is left alone.
    request.capturedSelectionSnapshot = snapshotOf(QStringLiteral("a selected line"), CapturedTextPath::selection);
    f.run(request);
    EXPECT_TRUE(f.events.contains(QStringLiteral("capture_focused")));
    // The focused document had enough text: the screen's text is not read, and the document is
    // summarised, never the selection.
    EXPECT_FALSE(f.events.contains(QStringLiteral("capture_screen_text")));
    EXPECT_EQ(f.summarized, kLongDocument);
    EXPECT_FALSE(f.job.has_value());
    EXPECT_TRUE(f.events.contains(QStringLiteral("summary:Screen summary")));
    EXPECT_EQ(f.events.last(), QStringLiteral("complete_without_injection:1"));
}

// A read after the recording (the selection, or a screen command's focused text) answers after
// the dictation was cancelled meanwhile: nothing is transformed, shown or typed, and the branch
// ends with the read.
TEST(TextTransformBranch, AReadThatAnswersAfterTheDictationEndedChangesNothing)
{
    ComposedTextCommandIntent summarize;
    summarize.wantsSummarize = true;
    // One row for each of the two slow reads. The last field is the stage named in the log when
    // the late answer is dropped, which shows at which read the branch stopped.
    const struct {
        const char* name;
        ComposedTextCommandIntent intent;
        bool aboutTheScreen;
        const char* droppedAt;
    } cases[] = {
        {"the selection", translateIntent(), false, "at=selection_captured"},
        {"the focused text", summarize, true, "at=focused_text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BranchFixture f;
        // Long enough to end the dictation while the read is under way, at 100 ms of virtual time.
        f.readsTake = std::chrono::milliseconds(300);
        f.freshSelection = snapshotOf(QStringLiteral("Good morning"), CapturedTextPath::selection);
        f.focused = snapshotOf(kLongDocument, CapturedTextPath::focusedDocument);
        f.proposedTarget = c.aboutTheScreen ? TextCommandDeliveryTarget::panel : TextCommandDeliveryTarget::inject;
        PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("translate this into German"), c.intent);
        request.routing.mentionsVisibleContent = c.aboutTheScreen;
        // A screen command with a selection at the press goes straight to the screen.
        if (c.aboutTheScreen)
            request.capturedSelectionSnapshot = snapshotOf(QStringLiteral("a selected line"), CapturedTextPath::selection);
        test::LogCapture logs;
        // Started by hand and not through run, because run settles time to the end and leaves no
        // moment to end the dictation in between.
        const TextTransformBranch transform = f.branch();
        auto running = transform.run(std::move(request));
        f.time.advance(std::chrono::milliseconds(100));
        // The read is still waiting at this point: 100 of its 300 ms have passed. The next step of
        // one second carries it past its end, so its answer arrives for a dictation that is over.
        f.cycleCurrent = false;
        f.time.advance(std::chrono::seconds(1));
        // The task must finish and not hang: a dropped read ends the branch instead of leaving it
        // waiting.
        EXPECT_TRUE(running.isReady());
        EXPECT_FALSE(f.job.has_value());
        EXPECT_FALSE(f.summarized.has_value());
        EXPECT_FALSE(f.delivered.has_value());
        // Covers the endings as well as the texts, since "complete" matches both completion
        // events. A delivery is not in the pattern and is checked through the delivered field
        // above.
        EXPECT_EQ(f.events.filter(QRegularExpression(QStringLiteral("^(failure|panel|workspace|summary|incomplete|status|complete)"))), QStringList());
        EXPECT_TRUE(logs.contains(QStringLiteral("Text transform result dropped"))) << logs.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(logs.contains(QString::fromLatin1(c.droppedAt))) << logs.texts().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(TextTransformBranch, AnUnreadableScreenShowsWhyInAPanel)
{
    ComposedTextCommandIntent summarize;
    summarize.wantsSummarize = true;
    // A failed read gives its own reason, first as a short notice and then in the panel. Empty
    // text, or text from our own window, is a read that worked but brought nothing usable, so the
    // general advice is shown without a notice.
    const struct {
        const char* name;
        std::optional<Result<CapturedTextSnapshot, QString>> screenText;
        const char* note;
        const char* notice;  // the pill's notice before the panel; empty: none
    } cases[] = {
        {"reader fails", Result<CapturedTextSnapshot, QString>(failure(QStringLiteral("No readable text was found on the screen."))),
         "No readable text was found on the screen.", "info:No readable text was found on the screen.:2.6"},
        {"nothing read", Result<CapturedTextSnapshot, QString>(CapturedTextSnapshot::screenOCR(QString(), std::nullopt)),
         "No readable on-screen content was captured. Please bring the target window to front and try again.", ""},
        // Our own window was in front with none of the user's beneath it: what was read is ours.
        {"only our own windows", Result<CapturedTextSnapshot, QString>(CapturedTextSnapshot(
                                     QStringLiteral("Home Assistant History Notes Reminders"), QStringLiteral("Ploxen"), QStringLiteral("ploxen"),
                                     CapturedTextPath::ocrFallback, CapturedTextMethod::screenOCR, true)),
         "No readable on-screen content was captured. Please bring the target window to front and try again.", ""},
    };
    for (const auto& c : cases) {
        BranchFixture f;
        f.screenText = c.screenText;
        PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("summarize this page"), summarize);
        request.routing.mentionsVisibleContent = true;
        f.run(request);
        EXPECT_FALSE(f.job.has_value()) << c.name;
        ASSERT_FALSE(f.events.isEmpty()) << c.name;
        // The incomplete-capture panel is the last event: it closes the case, and no completion
        // follows it.
        EXPECT_EQ(f.events.last(), QStringLiteral("incomplete:") + QString::fromLatin1(c.note)) << c.name;
        const QStringList notices = f.events.filter(QRegularExpression(QStringLiteral("^info:")));
        // Looks at the first character of the expected notice: an empty string means that no
        // notice at all may appear.
        EXPECT_EQ(notices, *c.notice ? QStringList{QString::fromLatin1(c.notice)} : QStringList{}) << c.name;
    }
}

// The work application's window is pictured on the screen road. Its picture goes to the picture
// summariser; where that has no summary, the screen's text is transformed over the lanes, and a
// picture with no text beside it ends in the kind's failure rather than an empty panel.
TEST(TextTransformBranch, TheWindowPictureIsSummarisedOrTheScreensTextIsUsedInstead)
{
    ComposedTextCommandIntent summarize;
    summarize.wantsSummarize = true;
    const CapturedWindowScreenshot window{QByteArray("jpeg"), QStringLiteral("Mail"), QStringLiteral("mail"), QStringLiteral("Inbox"), 800, 600, false};
    const ScreenSummaryDocument pictured{QStringLiteral("Screen summary"), QStringLiteral("Three unread messages."), 1, {}, {}};
    // The rows go down the order of preference. With a picture summary the lanes are not asked
    // even though the screen has text; without one the text is transformed over the lanes; with
    // neither, the summary's failure message is all that is shown.
    const struct {
        const char* name;
        QString screenText;
        std::optional<ScreenSummaryDocument> pictureSummary;
        bool lanesRun;
        const char* last;
    } cases[] = {
        {"picture summarised", kLongDocument, pictured, false, "complete_without_injection:1"},
        {"no picture summary, text over the lanes", kLongDocument, std::nullopt, true, "complete_without_injection:1"},
        {"no picture summary and no text", QString(), std::nullopt, false, "failure:Couldn't finish summary:3"},
    };
    for (const auto& c : cases) {
        BranchFixture f;
        f.screenshot = window;
        f.pictureSummary = c.pictureSummary;
        // Replaces the German default, so the text found in the panel must have come from this run
        // of the lanes.
        f.commandAnswer = TextTransformResult{QStringLiteral("The release ships Tuesday."), TextTransformBackendPath::groqManaged};
        f.screenText = Result<CapturedTextSnapshot, QString>(CapturedTextSnapshot::screenOCR(c.screenText, std::nullopt));
        PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("summarize my screen"), summarize);
        request.routing.mentionsVisibleContent = true;
        f.run(request);
        const std::string events = f.events.join(QLatin1Char('|')).toStdString();
        // Expected in every row: the picture is tried first even where it turns out to have no
        // summary. The event holds the window's context line, made of the application's name and
        // the title.
        EXPECT_TRUE(f.events.contains(QStringLiteral("summarize_window:Mail · Inbox"))) << c.name << events;
        EXPECT_TRUE(f.events.filter(QStringLiteral("incomplete:")).isEmpty()) << c.name << events;
        EXPECT_EQ(f.job.has_value(), c.lanesRun) << c.name;
        if (c.lanesRun && f.job) {
            // The lanes get the screen's text, not anything taken from the picture.
            EXPECT_EQ(f.job->pending.sourceText, c.screenText) << c.name;
            EXPECT_TRUE(f.events.contains(QStringLiteral("panel:fnctrl-transform-panel-direct:The release ships Tuesday."))) << c.name << events;
        }
        if (c.pictureSummary)
            EXPECT_TRUE(f.events.contains(QStringLiteral("summary:Screen summary"))) << c.name << events;
        ASSERT_FALSE(f.events.isEmpty());
        EXPECT_EQ(f.events.last(), QString::fromLatin1(c.last)) << c.name << events;
    }
}

// What the branch shows names what wrote it: the model a text command's request named, the model
// that summarised the window's picture, where a screen summary no model wrote came from, the fixed
// text of an unreadable screen; a transform that failed names nothing.
TEST(TextTransformBranch, TheTextShownNamesWhatWroteIt)
{
    const TextModelRun commandModel{QStringLiteral("openai/gpt-oss-20b"), false};
    const TextModelRun visionModel{QStringLiteral("gpt-5.4-mini"), false};
    ComposedTextCommandIntent summarize;
    summarize.wantsSummarize = true;
    // Each setUp both prepares the fixture and returns the request, because some cases need the
    // fixture's answers changed as well. An expected nullopt means that the branch must name no
    // writer.
    const struct {
        const char* name;
        std::function<PostTranscriptionTaskRequest(BranchFixture&)> setUp;
        std::optional<TextAuthor> author;
    } cases[] = {
        {"a selection translated",
         [](BranchFixture& f) {
             f.commandAnswer = TextTransformResult{QStringLiteral("Guten Morgen"), TextTransformBackendPath::groqManaged,
                                                   TextModelRun{QStringLiteral("openai/gpt-oss-20b"), false}};
             PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("translate this into German"), translateIntent());
             request.capturedSelectionSnapshot = snapshotOf(QStringLiteral("Good morning"), CapturedTextPath::selection);
             return request;
         },
         TextAuthor::byModel(commandModel)},
        {"the window's picture summarised",
         [&](BranchFixture& f) {
             f.screenshot = CapturedWindowScreenshot{QByteArray("jpeg"), QStringLiteral("Mail"), QStringLiteral("mail"), QStringLiteral("Inbox"), 800, 600, false};
             ScreenSummaryDocument pictured{QStringLiteral("Screen summary"), QStringLiteral("Three unread messages."), 1, {}, {}};
             // Gives the picture's summary a model that differs from the text command's, so naming
             // the wrong one of the two would be noticed.
             pictured.writtenBy = visionModel;
             f.pictureSummary = pictured;
             f.screenText = Result<CapturedTextSnapshot, QString>(CapturedTextSnapshot::screenOCR(kLongDocument, std::nullopt));
             PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("summarize my screen"), summarize);
             request.routing.mentionsVisibleContent = true;
             return request;
         },
         TextAuthor::byModel(visionModel)},
        {"an unreadable screen",
         [&](BranchFixture& f) {
             f.screenText = Result<CapturedTextSnapshot, QString>(failure(QStringLiteral("No readable text was found on the screen.")));
             PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("summarize this page"), summarize);
             request.routing.mentionsVisibleContent = true;
             return request;
         },
         TextAuthor::bySource(QStringLiteral("rules"))},
        {"a failed transform",
         [](BranchFixture& f) {
             f.commandAnswer = Result<TextTransformResult, TextCommandError>(
                 failure(TextCommandError{QStringLiteral("TextCommandRunner"), -30, QStringLiteral("timed out")}));
             PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("translate this into German"), translateIntent());
             request.capturedSelectionSnapshot = snapshotOf(QStringLiteral("Good morning"), CapturedTextPath::selection);
             return request;
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        BranchFixture f;
        // setUp has finished before run begins, so the answers it puts into the fixture are in
        // place when the branch first asks for them.
        f.run(c.setUp(f));
        ASSERT_TRUE(f.author.has_value()) << c.name;
        // Unwraps only the outer optional; the inner one is compared, so a failed transform must
        // yield an empty author and not merely an unfinished task.
        EXPECT_EQ(*f.author, c.author) << c.name << " " << f.events.join(QLatin1Char('|')).toStdString();
    }
}

TEST(TextTransformBranch, AFailedTransformShowsItsKindsMessage)
{
    BranchFixture f;
    f.commandAnswer = Result<TextTransformResult, TextCommandError>(failure(TextCommandError{QStringLiteral("TextCommandRunner"), -30, QStringLiteral("timed out")}));
    PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("translate this into German"), translateIntent());
    request.capturedSelectionSnapshot = snapshotOf(QStringLiteral("Good morning"), CapturedTextPath::selection);
    test::LogCapture logs;
    f.run(request);
    // The message follows the kind of transform and leaves the error's own text out; "timed out"
    // appears only in the log, which the next line checks.
    EXPECT_EQ(f.events.last(), QStringLiteral("failure:Couldn't finish translation:3"));
    EXPECT_TRUE(logs.contains(QStringLiteral("Fn+Control transform user-facing failure hidden detail: timed out")));
    EXPECT_TRUE(f.memory.isEmpty());
}

TEST(TextTransformBranch, AResultForAReplacedDictationIsDropped)
{
    BranchFixture f;
    // The dictation is current while the command runs and replaced by the time its answer arrives.
    f.currentAfterTransform = false;
    PostTranscriptionTaskRequest request = BranchFixture::request(QStringLiteral("translate this into German"), translateIntent());
    request.capturedSelectionSnapshot = snapshotOf(QStringLiteral("Good morning"), CapturedTextPath::selection);
    f.run(request);
    ASSERT_TRUE(f.job.has_value());
    EXPECT_FALSE(f.delivered.has_value());
    EXPECT_TRUE(f.memory.isEmpty());
    // Only the status from before the transform remains. A dropped result shows no failure,
    // completes nothing and closes no dictation, since the one now running belongs to someone
    // else.
    EXPECT_EQ(f.events, (QStringList{QStringLiteral("status:Translating...")}));

    // Without persistence the text is delivered but not remembered.
    BranchFixture private_;
    // run takes its request by value, so the one used above is still whole here and needs only
    // this flag changed.
    request.allowsTranscriptPersistence = false;
    private_.run(request);
    EXPECT_TRUE(private_.delivered.has_value());
    EXPECT_TRUE(private_.memory.isEmpty());
}

TEST(TextTransformBranch, TheTimingLineGivesKindSourceStageAndWholeMillisecondsElapsed)
{
    // Both times are in seconds and the expected text is in milliseconds. For example 1000.2509
    // less 1000.0 is 250.9 ms, logged as 250, and a clock that went back by half a second gives 0
    // instead of -500.
    struct Case {
        double startedAt;
        double now;
        const char* elapsed;
    };
    // Cut towards zero, never below zero when the clock stepped back.
    const Case cases[] = {{1000.0, 1000.2509, "250"}, {1000.0, 1000.0, "0"}, {1000.0, 1002.0, "2000"}, {1000.0, 999.5, "0"}};
    for (const Case& c : cases) {
        test::LogCapture logs;
        TextTransformBranch::logTextTransformTiming(QStringLiteral("delivery_inject"), TextTransformKind::grammarCorrect,
                                                    TextTransformSource::selection, Date(c.startedAt), Date(c.now));
        // Compares the whole list, so the call must write exactly one line, and any change to its
        // wording or field order fails here.
        EXPECT_EQ(logs.texts(),
                  QStringList{QStringLiteral("⚡ [Ploxen][TextTransform] kind=grammarCorrect source=selection stage=delivery_inject elapsedMs=")
                              + QString::fromLatin1(c.elapsed)})
            << c.now;
    }
}

}  // namespace
}  // namespace ploxen
