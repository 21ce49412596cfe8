/*
 * Sends scripted transcripts through the completion driver and checks where they end up: in a fake
 * editor field, in history, with a model task or with one of the hand-offs. A CompletionRoad holds
 * the settings, the fakes and the driver; a test first scripts what the fakes will answer, then
 * dictates and moves the clock on until the pending work has run. The cycle id ties it all
 * together, because a completion counts only while its cycle is still running. Tests therefore
 * check the outcome as well as the text, and a late or repeated completion must leave both
 * unchanged. Table tests build a new road per row so that no state crosses over.
 */
#include "dictation/completion/TranscriptionCompletionDriver.h"

#include "diagnostics/DictationLatencyPayload.h"
#include "dictation/completion/CompletionRoadFakes.h"
#include "settings/NoteCommandNormalizer.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using namespace ploxen::test;
using test::FakeInjectionDesktop;

using test::CompletionRoad;
using test::kCompletionEditorPid;
using test::kCompletionUserCopy;
using test::longDictationOfCompletion;

// Makes the road's members (h, desktop, log, driver) directly usable in a test body. Tests that
// need several roads, or one built with the editor, use the plain CompletionRoad suite and build
// them locally; GoogleTest doesn't allow TEST and TEST_F in one suite, hence the two names.
class CompletionRoadTest : public ::testing::Test, public CompletionRoad {};

TEST_F(CompletionRoadTest, APlainDictationIsCleanedDeliveredIntoTheFocusedFieldRecordedAndEndedOnce)
{
    const QString spoken = QStringLiteral("  um so the meeting is on tuesday  ");
    // The expected text comes from the same polisher call instead of a literal, so the test
    // follows changes to the clean-up rules. That alone would also pass if the clean-up did
    // nothing, which is why the next assertion demands a difference from the trimmed words.
    const TranscriptDraft expected = polisher.finalizePlainDictationDraft(
        spoken.trimmed(), std::nullopt, std::nullopt, DictionaryMode::preserveExactOnly, false, false, false);
    ASSERT_NE(expected.finalText, spoken.trimmed()) << "the clean-up must change something for this test to show it ran";

    dictate(spoken);

    // The cleaned text is in the editor, after what was there, and the user's copy is back.
    EXPECT_EQ(fieldText(), QStringLiteral("Notes: ") + expected.finalText);
    // Delivery pastes through the clipboard, so what the user had copied must be put back once the
    // editor has read the text.
    EXPECT_EQ(desktop.clipboard.text(), kCompletionUserCopy);
    // One terminal outcome, and nobody tried to end the cycle a second time.
    EXPECT_EQ(h.outcome(), DictationCycleOutcome::delivered());
    // A second attempt to end the cycle wouldn't show in the outcome, since the first one stands.
    // The log line is the only trace of it, so it is checked separately here and in other tests.
    EXPECT_FALSE(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("Cycle finish ignored")));
    // The history entry shows what was delivered, keeps what was said, and how it was processed.
    const QList<HistoryEntry> entries = history();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].text, expected.finalText);
    EXPECT_EQ(entries[0].rawText, spoken.trimmed());
    EXPECT_EQ(entries[0].audioFileId, h.state.currentAudioFileId);
    ASSERT_TRUE(entries[0].processingRecord);
    const DictationProcessingRecord& record = *entries[0].processingRecord;
    // A short plain dictation recognised in the cloud takes the ultra-fast road.
    EXPECT_EQ(record.route, DictationProcessingRoute::stage0UltraFastPath);
    EXPECT_EQ(record.backend, QStringLiteral("cloud"));
    EXPECT_TRUE(record.stageDurationsMs.contains(QStringLiteral("deterministic_dictionary")));
    EXPECT_EQ(record.audioSanityDecision, TranscriptSanityDecision::accept);
    EXPECT_EQ(record.deliveryTargetBundleIdentifier, QStringLiteral("org.gnome.TextEditor"));
    // The confirmation is read from the result stored in the record, so this covers both that the
    // delivery was confirmed and that history learned of it after the entry was made.
    ASSERT_TRUE(record.deliveryResult);
    EXPECT_TRUE(TextDeliveryResults::isConfirmedSuccess(*record.deliveryResult)) << toString(*record.deliveryResult).toStdString();
    EXPECT_TRUE(postTask.started.empty());
    // The transcript itself never reaches the log; the road it took does.
    const QStringList lines = log.texts();
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("tuesday")));
    // Counting exactly one line per step shows that the step ran and that it didn't run twice,
    // which the field text alone might not reveal.
    for (const QString& step : {QStringLiteral("Skipping voice command parser for plain Fn dictation"),
                                QStringLiteral("ULTRA FAST PATH: plain cloud dictation"), QStringLiteral("Cleaned text injected (Stage 0 cleanup applied)")})
        EXPECT_EQ(lines.filter(step).size(), 1) << step.toStdString();
}

// A dictation after a sentence in the field reads as the user would have typed it; a command's
// text (which may land over what the command erased) goes as given.
TEST(CompletionRoad, ADictationIsSetOffFromTheSentenceBeforeItAndACommandsTextIsNot)
{
    const QString before = QStringLiteral("We met at noon.");
    // Puts the cursor right behind the full stop, at position 15, where the text ends without a
    // space. The field's usual text "Notes: " ends in one, so the other tests never need a
    // separator.
    const auto startAfterSentence = [&](CompletionRoad& road) {
        road.desktop.field(kCompletionEditorPid).text = before;
        road.desktop.field(kCompletionEditorPid).cursor = int(before.size());
    };
    {
        CompletionRoad road;
        startAfterSentence(road);
        const QString spoken = QStringLiteral("so the meeting is on tuesday");
        const TranscriptDraft expected = road.polisher.finalizePlainDictationDraft(
            spoken, std::nullopt, std::nullopt, DictionaryMode::preserveExactOnly, false, false, false);
        road.dictate(spoken);
        // The added space belongs to the place of insertion, not to the words. It is in the field
        // and must not be in the history entry, which is compared without it below.
        EXPECT_EQ(road.fieldText(), before + QLatin1Char(' ') + expected.finalText);
        ASSERT_EQ(road.history().size(), 1);
        EXPECT_EQ(road.history()[0].text, expected.finalText) << "History keeps the words alone";
    }
    {
        CompletionRoad road;
        startAfterSentence(road);
        // Scripting a voice command takes three parts, as in the later tests: a preflight that
        // lets the parser run, the command the parser finds, and the result its execution gives.
        // The text in that result is what gets delivered.
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->shouldRunCommandParser = true;
        // A replacement's text, as the executor hands it over once it has erased the sentence.
        road.voiceCommands.parsed = VoiceCommandService::Parsed{VoiceCommand::replaceLastSentence(QStringLiteral("see you on Monday")),
                                                                commandMetaOfCompletion(QStringLiteral("replace_last_sentence"), false, 2)};
        road.voiceCommands.result = CommandExecutionResult{true, QString(), QStringLiteral("See you on Monday."), std::nullopt};
        road.dictate(QStringLiteral("replace the last sentence with see you on Monday"));
        // The scripted executor erases nothing, so the old sentence is still there and the new one
        // follows it directly: "We met at noon.See you on Monday." A space between them would show
        // that the dictation rule was applied to a command.
        EXPECT_EQ(road.fieldText(), before + QStringLiteral("See you on Monday."));
    }
}

// Where the recogniser's words had marks and symbols written for them ("fünfundzwanzig Euro" as
// "fünfundzwanzig €", "twelve percent" as "twelve%"), History's original is what was heard, and
// what was typed is what the marks made of it (an amount with its cents as one amount).
TEST(CompletionRoadHistory, TheOriginalOfADictationIsWhatWasHeardWhereSymbolsWereWrittenForItsWords)
{
    // The typed text is spelled out only for the amount with cents, where the marks are changed
    // once more after recognition. For the other rows it is enough that history and the field
    // agree.
    const struct {
        const char* heard;
        const char* written;
        const char* typed = nullptr;
    } cases[] = {
        {"das kostet fünfundzwanzig Euro", "das kostet fünfundzwanzig €"},
        {"das kostet neunzehn Euro und fünfzig Cent", "das kostet neunzehn € und fünfzig Cent", "Das kostet 19,50 €."},
        {"die Miete steigt um zwölf Prozent", "die Miete steigt um zwölf%"},
        {"prices went up by twelve percent this year", "prices went up by twelve% this year"},
        {"hallo neue Zeile bis morgen", "hallo\nbis morgen"},
    };
    for (const auto& c : cases) {
        CompletionRoad road;
        // The transcription carries two texts: the written one goes on to clean-up and delivery,
        // the heard one becomes the raw text in history. If the heard one were lost, the
        // "original" would already contain the symbols.
        test::ScriptedRegistry::Transcription said = test::ScriptedRegistry::says(QString::fromUtf8(c.written));
        said.heard = QString::fromUtf8(c.heard);
        road.h.registry.transcriptions = {said};
        road.h.dictate(2.0, std::nullopt, InputMode::dictation);
        road.h.advance(std::chrono::seconds(3));
        const QList<HistoryEntry> entries = road.history();
        ASSERT_EQ(entries.size(), 1) << c.heard;
        EXPECT_EQ(entries[0].rawText, QString::fromUtf8(c.heard));
        // Drops the 7 characters of "Notes: " that were in the field before, which leaves just
        // what was typed.
        EXPECT_EQ(entries[0].text, road.fieldText().mid(QStringLiteral("Notes: ").size())) << c.heard;
        if (c.typed)
            EXPECT_EQ(entries[0].text, QString::fromUtf8(c.typed));
    }
}

TEST_F(CompletionRoadTest, ACycleEndedWhileItsPasteRunsKeepsItsOneOutcomeAndANewerCycleIsLeftAlone)
{
    // The editor takes its time to read the clipboard after the keystroke.
    desktop.field(kCompletionEditorPid).pasteDelay = 100ms;
    // The clock isn't moved on after the dictation, only settled, so the paste with its 100 ms
    // delay is still outstanding when the checks below run. That gap is where the Escape has to
    // fall.
    h.registry.transcriptions = {test::ScriptedRegistry::says(QStringLiteral("first words here"))};
    h.dictate(2.0);
    h.settle();
    // Remembered before the Escape, because starting the next recording replaces the current id.
    const std::optional<DictationCycleID> first = h.state.currentDictationCycleID;
    ASSERT_TRUE(first);
    ASSERT_EQ(history().size(), 1) << "the entry exists before the paste has finished";
    ASSERT_FALSE(h.outcome()) << "the paste is still on its way";

    // The user presses Escape while the paste runs, then starts the next dictation.
    h.c().handleEscAction();
    const std::optional<DictationCycleOutcome> ended = h.outcome();
    ASSERT_TRUE(ended);
    h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    const std::optional<DictationCycleID> second = h.state.currentDictationCycleID;
    ASSERT_NE(second, first);
    // Far longer than the 100 ms of the paste, so its late end has arrived by the time the checks
    // below run. It must be matched against its own cycle id and not against whichever cycle is
    // current.
    h.advance(3s);

    // The late end of the first paste neither changed the first outcome nor ended the newer cycle.
    EXPECT_TRUE(h.state.isRecording);
    EXPECT_FALSE(h.outcome()) << "the running recording has no outcome";
    EXPECT_EQ(h.state.currentDictationCycleID, second);
}

TEST_F(CompletionRoadTest, ALateCompletionOfAnEndedCycleIsDroppedWithoutDeliveringOrRecording)
{
    dictate(QStringLiteral("first dictation"));
    // The state keeps the id after the cycle has ended, so having an id isn't enough to accept a
    // completion; the driver must also see that this cycle is over.
    const DictationCycleID ended = *h.state.currentDictationCycleID;
    const QString before = fieldText();

    PloxenTranscriptionResult late;
    late.text = QStringLiteral("a late result");
    EXPECT_TRUE(driver->transcriptionCompleted(late, DictationCycleContext::make(ended)));
    // The second completion names a cycle that was never started. Both calls return true although
    // nothing is delivered: the driver reports the completion as dealt with, and each leaves one
    // line in the log, which makes two.
    EXPECT_TRUE(driver->transcriptionCompleted(late, DictationCycleContext::make(DictationCycleID())));
    h.advance(3s);

    EXPECT_EQ(fieldText(), before);
    EXPECT_EQ(history().size(), 1);
    EXPECT_EQ(log.texts().filter(QStringLiteral("Ignoring transcription completion without active cycle")).size(), 2);
}

TEST(CompletionRoad, RoadsWithoutDeliveryEndTheCycleOnceAndSayWhy)
{
    struct Case {
        const char* name;
        QString words;
        InputMode mode;
        bool autoInject;
        std::optional<DictationCycleOutcome> outcome;
        int historyEntries;
        QString logged;
    };
    // A route without a taker must still end its cycle, or the dictation would hang. The rows
    // differ in what remains in history: the AI command and the dictation leave an entry, the
    // translation and the agent command leave none.
    const std::vector<Case> cases{
        {"recognised nothing although the audio is kept", QStringLiteral("   "), InputMode::dictation, true,
         DictationCycleOutcome::failed(QStringLiteral("empty_transcript_with_audio")), 1,
         QStringLiteral("Recoverable dictation failure: empty_transcript_with_audio")},
        {"translation has no owner bound", QStringLiteral("guten morgen"), InputMode::translate, true,
         DictationCycleOutcome::completedWithoutInjection(false), 0, QStringLiteral("unbound: translation")},
        // The words a model was to answer are in history before the hand-off, bound or not.
        {"an AI command has no owner bound", QStringLiteral("summarize this"), InputMode::aiCommand, true,
         DictationCycleOutcome::completedWithoutInjection(false), 1, QStringLiteral("unbound: AI command fallback")},
        {"an agent command has no owner bound", QStringLiteral("open my notes"), InputMode::agentCommand, true,
         DictationCycleOutcome::completedWithoutInjection(false), 0, QStringLiteral("unbound: agent commands")},
        {"auto-insert off keeps the dictation in history only", QStringLiteral("keep this for later"), InputMode::dictation, false,
         DictationCycleOutcome::completedWithoutInjection(true), 1, QStringLiteral("Auto-inject disabled, skipping injection")},
    };
    for (const Case& c : cases) {
        CompletionRoad road;
        // Set before the words are dictated, since the completion reads the setting while it runs.
        road.h.settings.autoInject = c.autoInject;
        road.dictate(c.words, 2.0, c.mode);
        EXPECT_EQ(road.h.outcome(), c.outcome) << c.name;
        EXPECT_EQ(road.fieldText(), QStringLiteral("Notes: ")) << c.name;
        EXPECT_EQ(road.history().size(), c.historyEntries) << c.name;
        EXPECT_FALSE(road.log.texts().filter(c.logged).isEmpty()) << c.name;
        EXPECT_FALSE(road.log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("Cycle finish ignored"))) << c.name;
        // With insertion off no delivery is attempted, so the record has no delivery result at all
        // instead of a failed one, and the entry shows the words without clean-up.
        if (!c.autoInject) {
            ASSERT_FALSE(road.history().isEmpty()) << c.name;
            EXPECT_EQ(road.history()[0].text, c.words) << "the raw transcript is the visible text";
            EXPECT_FALSE(road.history()[0].processingRecord->deliveryResult) << c.name;
        }
    }
}

TEST_F(CompletionRoadTest, AModelRouteIsHandedOverAfterItsHistoryEntryExists)
{
    // A long dictation asks for the long clean-up, which needs a model.
    const QString words = longDictationOfCompletion();
    dictate(words);
    ASSERT_EQ(postTask.started.size(), 1u);
    // The request carries the id of the history entry, which is why the entry has to exist before
    // the hand-off. Until the task has an answer the entry shows the raw words and the field stays
    // as it was.
    const PostTranscriptionTaskRequest& request = postTask.started[0];
    EXPECT_TRUE(request.processingRequest.routePlan.requiresModelProcessing);
    EXPECT_EQ(request.text, words);
    ASSERT_TRUE(request.historyEntryId);
    ASSERT_EQ(history().size(), 1);
    EXPECT_EQ(history()[0].id, *request.historyEntryId);
    EXPECT_EQ(history()[0].text, words) << "the transcript shows until the task delivers";
    // The task is kept in the cycle state so that it can be cancelled from there. The cycle stays
    // open, because from here on the task is the one to end it.
    ASSERT_TRUE(h.state.polishTask);
    EXPECT_FALSE(h.state.polishTask->isCancelled());
    EXPECT_FALSE(h.outcome()) << "the task ends the cycle";
    EXPECT_EQ(fieldText(), QStringLiteral("Notes: "));

}

TEST(CompletionRoad, TheTaskHearsWhetherAResultMayReplaceTheSelectionAtOnce)
{
    // Both values are tried, so a request that carried a fixed value instead of the setting would
    // fail one of the two rounds.
    for (const bool instant : {false, true}) {
        CompletionRoad road;
        road.h.settings.instantSelectedTextRewriteEnabled = instant;
        road.dictate(longDictationOfCompletion());
        ASSERT_EQ(road.postTask.started.size(), 1u) << instant;
        EXPECT_EQ(road.postTask.started[0].instantSelectedTextRewriteEnabled, instant);
    }
}

TEST(CompletionRoad, AModelRouteWithoutATaskToTakeItEndsSayingSo)
{
    const QString words = longDictationOfCompletion();
    CompletionRoad road;
    // The task runner refuses the request. The driver must notice and end the cycle itself,
    // otherwise nobody would; the entry made before the hand-off stays in history.
    road.postTask.takes = false;
    road.dictate(words);
    EXPECT_EQ(road.h.outcome(), DictationCycleOutcome::completedWithoutInjection(false));
    EXPECT_FALSE(road.log.texts().filter(QStringLiteral("unbound: model clean-up")).isEmpty());
    EXPECT_EQ(road.history().size(), 1);
}


TEST(CompletionRoad, TheRoutePlanDecidesBetweenTheFastPathAndAModel)
{
    struct Case {
        const char* name;
        QString words;
        PolishLevel level;
        DictationProcessingRoute route;
        bool handedOver;
        QString logged;
        bool onDevice = false;
        QString postProcessingMode = QStringLiteral("fast");
    };
    // The table covers both where the text was recognised and how long it is. The same six words
    // take the fast path on the device and the ultra-fast one from the cloud, even at the heavy
    // polish level. The quality-mode sentence has 25 words, one more than the 24 at which the
    // cloud clean-up begins.
    const std::vector<Case> cases{
        {"plain on-device dictation is locked onto the fast path", QStringLiteral("see you at the station"), PolishLevel::heavy,
         DictationProcessingRoute::stage0FastPath, false, QStringLiteral("FAST PATH LOCKED: plain Fn dictation"), true},
        {"a short plain cloud dictation takes the ultra-fast road", QStringLiteral("see you at the station"), PolishLevel::heavy,
         DictationProcessingRoute::stage0UltraFastPath, false, QStringLiteral("ULTRA FAST PATH: plain cloud dictation")},
        // A short spoken repair of a cloud transcript stays deterministic in the fast post-processing
        // mode (the default), although it fires the repair trigger of the long clean-up.
        {"a short cloud repair stays deterministic", QStringLiteral("we meet at 3 pm no wait at 4 pm tomorrow"), PolishLevel::medium,
         DictationProcessingRoute::stage0UltraFastPath, false,
         QStringLiteral("shortRepairRoute=fast_path_deterministic trigger=timeRepairMarker")},
        // In the quality mode a cloud dictation of 24 words or more gets the automatic cloud clean-up.
        {"the quality mode sends a longer cloud dictation to the cloud clean-up",
         QStringLiteral("please tell the team that the quarterly review moves to thursday afternoon because the room is booked "
                        "and bring the updated numbers for the budget"),
         PolishLevel::medium,
         DictationProcessingRoute::brenvikCleanup, true, QStringLiteral("CLOUD CLEANUP: tier="), false, QStringLiteral("quality")},
        {"a long dictation gets the long clean-up", longDictationOfCompletion(), PolishLevel::medium,
         DictationProcessingRoute::localDecisionsOnly, true, QStringLiteral("DICTATION CLEANUP: trigger wordCount"), true},
        {"even with polishing off", longDictationOfCompletion(), PolishLevel::off, DictationProcessingRoute::localDecisionsOnly, true,
         QStringLiteral("route=long_cleanup"), true},
    };
    for (const Case& c : cases) {
        CompletionRoad road;
        // The level is varied to show that it doesn't pick the route of a plain dictation: "heavy"
        // stays on the fast path for short words, and "off" still hands a long dictation to the
        // model.
        road.h.settings.polishLevel = c.level;
        road.h.settings.cloudDictationPostProcessingMode = c.postProcessingMode;
        road.dictate(c.words, 2.0, InputMode::dictation, c.onDevice);
        ASSERT_EQ(road.history().size(), 1) << c.name;
        ASSERT_TRUE(road.history()[0].processingRecord) << c.name;
        EXPECT_EQ(road.history()[0].processingRecord->route, c.route) << c.name;
        EXPECT_EQ(road.postTask.started.size(), c.handedOver ? 1u : 0u) << c.name;
        // An outcome and a hand-off exclude each other. A row with both would have ended its cycle
        // twice, and one with neither would leave it open for good.
        EXPECT_EQ(road.h.outcome().has_value(), !c.handedOver) << c.name << ": the fast path ends the cycle, the task does otherwise";
        EXPECT_FALSE(road.log.texts().filter(c.logged).isEmpty()) << c.name;
        if (c.handedOver) {
            // Plain dictation asks the model for the medium level whatever the setting.
            EXPECT_EQ(road.postTask.started[0].processingRequest.polishRequest.level, PolishLevel::medium) << c.name;
        }
    }
}

// The word-deletion editor goes first on the fast path; what it did, or why it could not, is kept
// in the processing record.
TEST(CompletionRoad, TheWordDeletionEditorCleansTheFastPathOnlyWhenItKeepsTheSpokenFormatting)
{
    using Status = TinyDictationEditOutcome::Status;
    // Builds the editor's scripted answer. The captures are copies because the returned function
    // is called long after this one has ended. The number of deleted words is the difference in
    // word counts: "so um we should meet tomorrow" has 6 and the edited text 5, so 1 is reported.
    const auto edit = [](Status status, const QString& text, const QString& reason) {
        return [status, text, reason](const QString& input) -> Result<TinyDictationEditOutcome, QString> {
            return TinyDictationEditOutcome{status, text, text, 3, int(input.split(' ').size() - text.split(' ').size()), 0.97, reason};
        };
    };
    struct Case {
        const char* name;
        bool prepared;
        QString spoken;
        std::function<Result<TinyDictationEditOutcome, QString>(const QString&)> answer;
        // What reaches the field: the editor's text or the spoken text with only spoken
        // formatting applied, or (empty) the rule-based fast path's text.
        QString editorText;
        QStringList stages;
        QStringList fallbacks;
    };
    const QString plain = QStringLiteral("so um we should meet tomorrow");
    const QString paragraph = QStringLiteral("first point new paragraph second point");
    // The stage names tell what became of the edit: "tiny_editor" when its text was used,
    // "tiny_plus_raw_fallback" when the words went out as spoken, and "tiny_editor_probe" followed
    // by the dictionary stage when the rules took over. An edit from "first point new paragraph
    // second point" to "first point second point" looks like a valid deletion but loses the
    // paragraph, so it is dropped and the reason recorded.
    const std::vector<Case> cases{
        {"an edit is used", true, plain, edit(Status::edited, QStringLiteral("so we should meet tomorrow"), QStringLiteral("accepted")),
         QStringLiteral("so we should meet tomorrow"), {QStringLiteral("tiny_editor")}, {}},
        {"an edit that drops a spoken paragraph is discarded", true, paragraph,
         edit(Status::edited, QStringLiteral("first point second point"), QStringLiteral("accepted")), QString(),
         {QStringLiteral("tiny_editor_probe"), QStringLiteral("deterministic_dictionary")},
         {QStringLiteral("tiny_editor_formatting_control_removed")}},
        {"a verifier veto delivers the words as spoken", true, plain, edit(Status::rejected, plain, QStringLiteral("plus_veto")), plain,
         {QStringLiteral("tiny_plus_raw_fallback")}, {}},
        {"an editor that deleted nothing leaves it to the rules", true, plain, edit(Status::identity, plain, QStringLiteral("identity")),
         QString(), {QStringLiteral("tiny_editor_probe"), QStringLiteral("deterministic_dictionary")}, {}},
        {"an editor never prepared leaves it to the rules", false, plain, edit(Status::edited, plain, QString()), QString(),
         {QStringLiteral("deterministic_dictionary")}, {QStringLiteral("tiny_editor_not_prepared")}},
    };
    for (const Case& c : cases) {
        // The argument builds the road with the word-deletion editor, which the tests without it
        // don't have.
        CompletionRoad road(true);
        road.editorAnswer = c.answer;
        if (c.prepared) {
            // Preparation finishes only when the pending work is run, so it has to be settled
            // before dictating. The row that skips both steps has an answer scripted as well, but
            // the editor is not asked for it and the rules do the work.
            road.editor->prepareAfterUserInitiatedDictation();
            road.h.settle();
        }
        road.dictate(c.spoken);
        // Two ways to the expected text: an empty editorText stands for the full rule-based
        // clean-up, any other text gets just the spoken formatting commands. In the veto row this
        // means that the "um" stays in, since the words are delivered as spoken.
        const QString expected = c.editorText.isEmpty() ? road.polisher
                                                              .finalizePlainDictationDraft(c.spoken, std::nullopt, std::nullopt,
                                                                                           DictionaryMode::preserveExactOnly, false, false,
                                                                                           false)
                                                              .finalText
                                                        : TextPolisher::applySpokenFormattingCommandsOnly(c.editorText);
        EXPECT_EQ(road.fieldText(), QStringLiteral("Notes: ") + expected) << c.name;
        ASSERT_EQ(road.history().size(), 1) << c.name;
        // Holds the entries for as long as the record below refers into them.
        const QList<HistoryEntry> entries = road.history();
        const DictationProcessingRecord& record = *entries[0].processingRecord;
        // The table lists stages in the order they run, but the keys are compared as a sorted
        // list. For the probe row, sorting puts "deterministic_dictionary" ahead of
        // "tiny_editor_probe".
        EXPECT_EQ(QStringList(record.stageDurationsMs.keys()), [&] {
            QStringList sorted = c.stages;
            sorted.sort();
            return sorted;
        }()) << c.name;
        EXPECT_EQ(record.fallbackReasons, c.fallbacks) << c.name;
        EXPECT_EQ(road.h.outcome(), DictationCycleOutcome::delivered()) << c.name;
    }
}

// A plain dictation that no language model touched: its trace names the speech provider and
// model that transcribed it, and neither the selected local model (downloaded or not) nor the
// cloud preset's model.
TEST(CompletionRoad, APlainDictationsTraceNamesWhatTranscribedItAndNoLanguageModel)
{
    for (const bool onDevice : {false, true}) {
        for (const bool downloaded : {false, true}) {
            SCOPED_TRACE(std::string(onDevice ? "on device" : "cloud") + (downloaded ? ", model downloaded" : ""));
            CompletionRoad road;
            // A selected local model must exist, or the later check that the trace names none
            // would prove nothing.
            const auto selected = road.h.settings.resolvedSelectedLLMModel();
            ASSERT_TRUE(selected);
            // Whether the model is on the disk must make no difference: it is available in this
            // round, yet no part of the dictation used it, so the trace still leaves it out.
            if (downloaded)
                road.downloadedModels.insert(*selected);
            road.dictate(QStringLiteral("the meeting is on tuesday"), 2.0, InputMode::dictation, onDevice);
            const QList<HistoryEntry> entries = road.history();
            ASSERT_EQ(entries.size(), 1);
            const auto trace = entries[0].processingRecord->trace;
            ASSERT_TRUE(trace);
            EXPECT_EQ(trace->selectedLocalModelID, std::nullopt);
            EXPECT_EQ(trace->cloudModelID, std::nullopt);
            // The trace separates who heard the words from who wrote the text. Here fixed rules
            // wrote it, so the text source says so while both language model fields stay empty.
            EXPECT_EQ(trace->textSource, DictationProcessingTrace::kWrittenByRules);
            EXPECT_EQ(trace->transcriptionProvider, onDevice ? QStringLiteral("sonvale-parakeet") : QStringLiteral("groq-cloud"));
            EXPECT_EQ(trace->transcriptionModelID, onDevice ? QStringLiteral("parakeet-tdt-0.6b-v3") : QStringLiteral("whisper-large-v3-turbo"));
            EXPECT_EQ(entries[0].processingRecord->backend, onDevice ? QStringLiteral("local") : QStringLiteral("cloud"));
        }
    }
}

TEST(CompletionRoad, TheEditorPreCleansAModelRouteAndIsReleasedForIt)
{
    CompletionRoad road(true);
    const QString words = longDictationOfCompletion();
    const QString shortened = QString(words).replace(QStringLiteral(" and tell the team"), QString());
    // The answer is the same for any input and drops one phrase from the long dictation, so the
    // shortened text can be recognised in the request. It travels in a field of its own, with
    // spoken formatting applied, next to the words as they were said.
    road.editorAnswer = [shortened](const QString&) -> Result<TinyDictationEditOutcome, QString> {
        return TinyDictationEditOutcome{TinyDictationEditOutcome::Status::edited, shortened, shortened, 4, 72, 0.99, QStringLiteral("accepted")};
    };
    road.editor->prepareAfterUserInitiatedDictation();
    road.h.settle();
    road.dictate(words);

    ASSERT_EQ(road.postTask.started.size(), 1u);
    const PostTranscriptionTaskRequest& request = road.postTask.started[0];
    EXPECT_EQ(request.processingRequest.routePlan.route, DictationProcessingRoute::localDecisionsOnly);
    EXPECT_EQ(request.preCleanupText, TextPolisher::applySpokenFormattingCommandsOnly(shortened));
    // The stage has another name than on the fast path, where an edit is recorded as
    // "tiny_editor"; here the editor only prepares the text for the model that follows.
    EXPECT_TRUE(request.processingResult.stageDurationsMs().contains(QStringLiteral("tiny_editor_precleanup")));
    // The model route took the editor's models: the next edit finds it unprepared.
    EXPECT_EQ(road.editor->editIfReady(words).reason, QStringLiteral("not_prepared"));
}

// Faint audio with almost no voiced buffers.
AudioCaptureEvidence weakEvidenceOfCompletion()
{
    // Starts from ordinary speech evidence and lowers just the average level and the voiced count;
    // the other values, such as the number of buffers, stay those of a normal recording.
    AudioCaptureEvidence evidence = test::speechEvidence();
    evidence.averageRMS = 0.001f;
    evidence.voicedBufferCount = 0;
    return evidence;
}

// Calls the driver by hand, because the state has to be changed between the end of the recording
// and the arrival of the transcript. That also lets the same completion be delivered twice.
TEST(CompletionRoad, EveryPreflightVerdictEndsItsRoadOnceAndALaterCompletionChangesNothing)
{
    struct Case {
        const char* name;
        QString words;
        bool weakAudio;
        bool audioKept;
        bool wakePhrase;
        DictationCycleOutcome outcome;
        QString shown;  // in the presentation's journal
        int historyEntries;
        int errorSounds;
    };
    // The two repetitive rows differ only in whether the audio was kept. With audio the cycle
    // fails and the pill offers recovery; without it there is nothing to recover, so the cycle
    // completes without insertion and a message explains why nothing was pasted. Both leave a
    // history entry.
    const std::vector<Case> cases{
        {"nothing recognised and no audio kept", QStringLiteral("  "), false, false, false,
         DictationCycleOutcome::cancelled(QStringLiteral("empty_result")), QStringLiteral("Info(Couldn't catch that,1.7,notice)"), 0, 0},
        {"a phantom phrase over faint audio", QStringLiteral("Thank you."), true, true, false,
         DictationCycleOutcome::cancelled(QStringLiteral("hallucination_filter")), QStringLiteral("Pill.resetToMini(false)"), 0, 1},
        {"a repetitive text over faint audio with nothing kept", QStringLiteral("go go go go go go go"), true, false, false,
         DictationCycleOutcome::completedWithoutInjection(false),
         QStringLiteral("Completion.withoutInjection(false,No reliable speech was detected. Nothing was pasted.,false)"), 1, 0},
        {"a repetitive text over faint audio with the audio kept", QStringLiteral("go go go go go go go"), true, true, false,
         DictationCycleOutcome::failed(QStringLiteral("reject_likely_hallucination")), QStringLiteral("Pill.state(recoverable)"), 1, 1},
        {"a wake-phrase recording that said only the stop phrase", QStringLiteral("stop listening"), false, true, true,
         DictationCycleOutcome::cancelled(QStringLiteral("wake_stop_phrase")),
         QStringLiteral("Wake.update(transcriptionCompleted:wakeStopPhrase)"), 0, 0},
    };
    for (const Case& c : cases) {
        CompletionRoad road;
        // The scripted check matches only when it is called as enabled, so the words alone don't
        // cancel anything. Its row therefore also sets the wake word as the trigger of the
        // recording further down.
        road.stopPhrase = [](const QString& text, bool enabled) { return enabled && text == QLatin1String("stop listening"); };
        // The recogniser never answers: the driver is handed the transcript directly.
        road.h.registry.transcriptions = {test::ScriptedRegistry::hangingTranscription()};
        road.h.dictate(2.0);
        road.h.settle();
        DictationCycleState& s = road.h.state;
        // The job must be pending before its evidence can be changed in place, and the id is
        // dereferenced below.
        ASSERT_TRUE(s.currentDictationCycleID && s.processing.pendingTranscriptionJob) << c.name;
        // These changes have to come after the recording has been handed over, when the job and
        // the audio file id exist, and before the completion, which freezes them.
        if (c.weakAudio)
            s.processing.pendingTranscriptionJob->audioEvidence.evidence = weakEvidenceOfCompletion();
        if (!c.audioKept)
            s.currentAudioFileId.reset();
        if (c.wakePhrase)
            s.currentRecordingTrigger = RecordingTriggerSource::wakeWord;
        // Drops what the recording itself wrote, so that the entries and the error sounds counted
        // below come from the completion.
        road.h.journal.clear();
        PloxenTranscriptionResult result;
        result.text = c.words;
        const DictationCycleContext context = DictationCycleContext::make(*s.currentDictationCycleID);

        EXPECT_TRUE(road.driver->transcriptionCompleted(result, context)) << c.name;
        EXPECT_EQ(road.h.outcome(), c.outcome) << c.name;
        EXPECT_TRUE(road.h.journal.contains(c.shown)) << c.name << "\n" << road.h.journal.calls.join('\n').toStdString();
        EXPECT_EQ(road.history().size(), c.historyEntries) << c.name;
        EXPECT_EQ(road.h.journal.count(QStringLiteral("Sound.error")), c.errorSounds) << c.name;
        EXPECT_EQ(road.fieldText(), QStringLiteral("Notes: ")) << c.name;

        // The same completion again finds its cycle ended: no second sound, hint or entry.
        const int journalSize = int(road.h.journal.calls.size());
        EXPECT_TRUE(road.driver->transcriptionCompleted(result, context)) << c.name;
        EXPECT_EQ(road.h.outcome(), c.outcome) << c.name;
        EXPECT_EQ(int(road.h.journal.calls.size()), journalSize) << c.name;
        EXPECT_EQ(road.history().size(), c.historyEntries) << c.name;
        EXPECT_FALSE(road.log.texts().filter(QStringLiteral("Ignoring transcription completion without active cycle")).isEmpty()) << c.name;
    }
}

TEST(CompletionRoad, AnAutomationDictationIsDeliveredButLeavesHistoryAndTheLastRecordingAlone)
{
    CompletionRoad road;
    road.h.settings.lastTranscriptText = QStringLiteral("what the user said before");
    road.h.registry.transcriptions = {test::ScriptedRegistry::says(QStringLiteral("automated words here"))};
    // The recording is started by hand because its trigger matters: as an automation run it goes
    // the whole way to the field but must leave the user's own data as it was.
    road.h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::qaAutomation);
    road.h.advance(std::chrono::seconds(2));
    road.h.c().stopRecording();
    road.h.c().recordingCompleted(test::wavOfSeconds(2.0), test::speechEvidence());
    road.h.advance(std::chrono::seconds(3));

    EXPECT_EQ(road.h.outcome(), DictationCycleOutcome::delivered());
    // Only the length is checked, since the clean-up decides the exact wording; more than "Notes:
    // " means that the words arrived.
    EXPECT_TRUE(road.fieldText().size() > QStringLiteral("Notes: ").size());
    EXPECT_TRUE(road.history().isEmpty());
    // Set to a known value before the run, so a completion that stored its own transcript would be
    // noticed.
    EXPECT_EQ(road.h.settings.lastTranscriptText(), QStringLiteral("what the user said before"));
}

TEST(CompletionRoad, TheFastPathNotesItsRouteAndStepsInTheOpenLatencyAttempt)
{
    CompletionRoad road;
    test::ScriptedRegistry::Transcription said = test::ScriptedRegistry::says(QStringLiteral("see you at the station"));
    said.onDevice = true;
    road.h.registry.transcriptions = {said};
    road.h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    road.h.advance(std::chrono::seconds(2));
    road.h.c().stopRecording();
    // The attempt is opened after the recording stops and before the audio is handed over, with
    // the id of the running cycle, so that the steps of the completion are noted in this attempt.
    road.latency.beginAttempt(QStringLiteral("dictation"), QStringLiteral("hotkey"), QStringLiteral("noncanonical"),
                              road.h.state.currentDictationCycleID->rawValue());
    road.h.c().recordingCompleted(test::wavOfSeconds(2.0), test::speechEvidence());
    road.h.advance(std::chrono::seconds(3));

    ASSERT_EQ(road.h.outcome(), DictationCycleOutcome::delivered());
    const std::optional<DictationLatencyAttemptSnapshot>& attempt = road.latency.activeAttempt();
    ASSERT_TRUE(attempt) << "delivery and the presentation close the attempt, not completion";
    EXPECT_TRUE(attempt->transcriptCompletedAt);
    EXPECT_TRUE(attempt->postProcessingCompletedAt);
    EXPECT_EQ(attempt->postProcessingRoute, QStringLiteral("stage0_fast_path"));
    QStringList steps;
    for (const DictationLatencyStepMetric& step : attempt->processingSteps)
        steps << step.name;
    // The list is compared in full and in order, so a step that is added, renamed or moved has to
    // be changed here too. It follows the completion from the preflight through command routing
    // and the choice of route to the assembly of the final text.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("lifecycle_transition"), QStringLiteral("completion_preflight"),
                                  QStringLiteral("command_routing"), QStringLiteral("route_projection"),
                                  QStringLiteral("recent_context_capture"), QStringLiteral("processing_snapshot"),
                                  QStringLiteral("fast_path_dispatch"), QStringLiteral("fast_path_assembly")}));
}

// What the cloud clean-up receives besides the text: only an administrator in the quality mode may
// take another input lane (from the environment, never from a stored value), and only with the
// local switch on does the text around the cursor go along, never from a password field.
TEST(CompletionRoad, TheCloudCleanupContextCarriesTheAdministratorsLaneAndCursorContext)
{
    struct Case {
        const char* name;
        bool admin;
        bool contextSwitch;
        QString mode;
        std::optional<QByteArray> environmentLane;
        bool passwordField;
        CloudDictationCleanupInputLane lane;
        bool attach;
    };
    // The lane and the context are separate decisions. The first row has the switch on and a lane
    // in the environment, yet gets neither because the account is no administrator's. " RAW "
    // shows that the value is trimmed and read in any case. The password row is told to attach a
    // context and still has none, since nothing was captured.
    const std::vector<Case> cases{
        {"an ordinary account keeps the deterministic text and sends no context", false, true, QStringLiteral("quality"),
         QByteArray("raw"), false, CloudDictationCleanupInputLane::current, false},
        {"an administrator's environment names the raw transcript", true, false, QStringLiteral("quality"), QByteArray(" RAW "), false,
         CloudDictationCleanupInputLane::raw, false},
        {"an administrator without an override keeps the deterministic text", true, false, QStringLiteral("quality"), std::nullopt,
         false, CloudDictationCleanupInputLane::current, false},
        {"an administrator with the switch on sends the cursor context", true, true, QStringLiteral("quality"), QByteArray("minimal"),
         false, CloudDictationCleanupInputLane::minimal, true},
        {"a password field sends none of its text", true, true, QStringLiteral("quality"), std::nullopt, true,
         CloudDictationCleanupInputLane::current, true},
    };
    const QString words = QStringLiteral("please tell the team that the quarterly review moves to thursday afternoon because the room is "
                                         "booked and bring the updated numbers for the budget");
    const char* laneVariable = "TUSKEL_CLOUD_DICTATION_CLEANUP_INPUT_LANE";
    for (const Case& c : cases) {
        CompletionRoad road;
        road.isAdminAccount = c.admin;
        road.h.settings.cloudDictationPostProcessingMode = c.mode;
        road.h.settings.cloudTextPreset = QStringLiteral("groq-gpt-oss-120b");
        road.h.settings.cloudQualityContextMVPEnabled = c.contextSwitch;
        // A stored lane is only logged.
        road.h.settings.defaults().setValue(QStringLiteral("cloudDictationCleanupInputLane"), QStringLiteral("raw"));
        // The accessibility tree is set up with a focused field of its own, whose text is what a
        // captured context must contain. The password flag sits on the desktop's field for the
        // same process.
        const AccessibleElement window = road.ax.addApplicationWindow(kCompletionEditorPid, QStringLiteral("Draft"));
        road.ax.focus(road.ax.addTextField(window, QStringLiteral("Dear team, ")));
        road.desktop.field(kCompletionEditorPid).password = c.passwordField;
        if (c.environmentLane)
            qputenv(laneVariable, *c.environmentLane);
        road.dictate(words);
        // The variable belongs to the whole process and would reach the rows after this one. It is
        // removed right after the dictation and before the first assertion, because a failing
        // ASSERT leaves the function at once.
        qunsetenv(laneVariable);

        ASSERT_EQ(road.postTask.started.size(), 1u) << c.name;
        const CloudDictationCleanupExecutionContext& context = road.postTask.started[0].processingRequest.cloudCleanupContext;
        EXPECT_EQ(road.postTask.started[0].processingRequest.routePlan.route, DictationProcessingRoute::brenvikCleanup) << c.name;
        EXPECT_EQ(context.isAdminAccount, c.admin) << c.name;
        EXPECT_EQ(context.inputLane, c.lane) << c.name;
        EXPECT_EQ(context.shouldAttachCursorContext, c.attach) << c.name;
        // Separates the permission to attach from the capture itself: both the switch and a field
        // that may be read are needed before there is any text to send.
        const bool captured = c.attach && !c.passwordField;
        ASSERT_EQ(context.cursorContext.has_value(), captured) << c.name;
        if (captured)
            EXPECT_EQ(context.cursorContext->beforeCursor, QStringLiteral("Dear team, ")) << c.name;
    }
}

// A spoken command the parser finds takes the transcript over. A status-only one runs at once: its
// status shows, the cycle ends here, and the pill goes back to mini a moment later.
TEST(CompletionRoad, AStatusOnlyVoiceCommandRunsAtOnceEndsTheCycleAndResetsThePillLater)
{
    // One id runs through the whole note case: the execution result returns it, the preview shows
    // it, and opening the preview must lead to the same note.
    const QUuid noteId = QUuid::createUuid();
    struct Case {
        const char* name;
        VoiceCommand command;
        CommandExecutionResult result;
        InputMode mode;
        DictationCycleOutcome outcome;
        QStringList shown;
        QString reset;
        int resetAfterMs;
        int errorSounds;
    };
    const QString noteText = QStringLiteral("buy milk and eggs");
    // The table also fixes the timings. The pill resets 1150 ms after a command that ran and 1000
    // ms after one that failed. A saved note keeps its toast and preview for 4 seconds, but the
    // reset still comes after 1150 ms; it differs in being called with true.
    const std::vector<Case> cases{
        {"a saved note previews and opens the note", VoiceCommand::note(noteText),
         CommandExecutionResult{true, QStringLiteral("Note saved"), std::nullopt, noteId.toString(QUuid::WithoutBraces)}, InputMode::dictation,
         DictationCycleOutcome::completedWithoutInjection(true),
         {QStringLiteral("Pill.notePreview(%1,%2,4)").arg(NoteCommandNormalizer::normalizeForCapture(noteText), noteId.toString(QUuid::WithoutBraces)),
          QStringLiteral("Pill.toast(Note saved,4)"), QStringLiteral("Status.compose(Note saved,voice_command_status)"), QStringLiteral("Pill.poof"),
          QStringLiteral("Pill.state(success)"), QStringLiteral("Wake.update(transcriptionCompleted:statusOnlyCommand)")},
         QStringLiteral("Pill.resetToMini(true)"), 1150, 0},
        {"an AI command's status goes to the AI status", VoiceCommand::toggleCommandMode(true),
         CommandExecutionResult{true, QStringLiteral("Command mode on"), std::nullopt, std::nullopt}, InputMode::aiCommand,
         DictationCycleOutcome::completedWithoutInjection(true),
         {QStringLiteral("Pill.toast(Command mode on,1.15)"), QStringLiteral("Status.aiCommand(Command mode on,voice_command_status)"),
          QStringLiteral("Pill.state(success)")},
         QStringLiteral("Pill.resetToMini(false)"), 1150, 0},
        {"a note the disk refused says so and fails with the error sound", VoiceCommand::note(noteText),
         CommandExecutionResult{false, QStringLiteral("Note not saved: the disk refused it. Trying again."), std::nullopt, std::nullopt},
         InputMode::dictation, DictationCycleOutcome::failed(QStringLiteral("status_only_command_failed")),
         {QStringLiteral("Pill.toast(Note not saved: the disk refused it. Trying again.,1.15)"), QStringLiteral("Pill.state(error)")},
         QStringLiteral("Pill.resetToMini(false)"), 1000, 1},
        {"a command that did not run fails with the error sound", VoiceCommand::toggleDeveloperDictationMode(true),
         CommandExecutionResult{false, QString(), std::nullopt, std::nullopt}, InputMode::dictation,
         DictationCycleOutcome::failed(QStringLiteral("status_only_command_failed")),
         {QStringLiteral("Pill.state(error)"), QStringLiteral("Wake.update(transcriptionCompleted:statusOnlyCommand)")},
         QStringLiteral("Pill.resetToMini(false)"), 1000, 1},
    };
    for (const Case& c : cases) {
        CompletionRoad road;
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->shouldRunCommandParser = true;
        // The second argument of the metadata appears as "prefix: true" and the third as "words:
        // 3" in the log line checked below, next to the name of the rule.
        road.voiceCommands.parsed = VoiceCommandService::Parsed{c.command, commandMetaOfCompletion(QStringLiteral("scripted_rule"), true, 3)};
        road.voiceCommands.result = c.result;
        // The recogniser is left hanging so that the test decides when the transcript arrives,
        // after the journal was cleared and the latency attempt opened.
        road.h.registry.transcriptions = {test::ScriptedRegistry::hangingTranscription()};
        road.h.dictate(2.0, std::nullopt, c.mode);
        road.h.settle();
        road.h.journal.clear();
        road.latency.beginAttempt(QStringLiteral("dictation"), QStringLiteral("hotkey"), QStringLiteral("noncanonical"),
                                  road.h.state.currentDictationCycleID->rawValue());
        PloxenTranscriptionResult said;
        said.text = QStringLiteral("note buy milk and eggs");
        ASSERT_TRUE(road.driver->transcriptionCompleted(said, DictationCycleContext::make(*road.h.state.currentDictationCycleID))) << c.name;

        // A note waits for the disk: its result comes from the awaited road.
        if (c.command.confirmsOnlyOnceStored()) {
            // Right after the completion a note has no outcome yet, because success may be shown
            // only once it is stored. Commands that don't wait for the disk already have theirs at
            // this point.
            EXPECT_EQ(road.h.outcome(), std::nullopt) << c.name << ": confirmed before its write";
            road.h.advance(road.voiceCommands.executionTakes);
        }
        // The name of the executor call shows which road was taken: commands confirmed by the disk
        // go through the asynchronous one, the rest are run directly.
        EXPECT_EQ(road.voiceCommands.ran,
                  QStringList{QString::fromLatin1(c.command.confirmsOnlyOnceStored() ? "executeAsync(%1)" : "execute(%1)").arg(c.command.text())})
            << c.name;
        EXPECT_EQ(road.h.outcome(), c.outcome) << c.name;
        // A command that ran closes its latency attempt as done, not left open for the next
        // dictation to close as failed.
        if (c.result.didExecute) {
            EXPECT_FALSE(road.latency.activeAttempt()) << c.name;
            ASSERT_EQ(road.latencyReports.entries.size(), 1u) << c.name;
            // The outcome is read back from the stored report, so this covers the closing of the
            // attempt as well as what was written about it.
            const auto report = DictationLatencyPayload::fromJson(road.latencyReports.entries.front().diagnosticsPayload.value_or(QString()).toUtf8());
            ASSERT_TRUE(report) << c.name;
            EXPECT_EQ(report->outcome, QStringLiteral("completed_without_injection")) << c.name;
        }
        for (const QString& shown : c.shown)
            EXPECT_TRUE(road.h.journal.contains(shown)) << c.name << ": " << shown.toStdString() << "\n"
                                                        << road.h.journal.calls.join('\n').toStdString();
        // A toast appears exactly when there is something to say. The last row fails with an empty
        // status and gets just the error state and the sound.
        EXPECT_EQ(road.h.journal.matching(QStringLiteral("Pill.toast")).isEmpty(), c.result.userVisibleStatus.isEmpty()) << c.name;
        EXPECT_EQ(road.h.journal.count(QStringLiteral("Sound.error")), c.errorSounds) << c.name;
        EXPECT_FALSE(road.log.texts().filter(QStringLiteral("Voice command detected: scripted_rule (prefix: true, words: 3)")).isEmpty()) << c.name;
        EXPECT_TRUE(road.history().isEmpty()) << c.name;
        EXPECT_EQ(road.fieldText(), QStringLiteral("Notes: ")) << c.name;

        // Brackets the moment of the reset: for 1150 ms the clock stops first at 1100, where
        // nothing may have happened, and then at 1200, where the reset must be there.
        road.h.advance(std::chrono::milliseconds(c.resetAfterMs - 50));
        EXPECT_FALSE(road.h.journal.contains(c.reset)) << c.name << ": not before its time";
        road.h.advance(std::chrono::milliseconds(100));
        EXPECT_TRUE(road.h.journal.contains(c.reset)) << c.name;
        if (c.command.kind() == VoiceCommand::Kind::note && c.result.didExecute) {
            // The preview hands over a callback. It is called here as a click would, after
            // checking that one was set, since calling an empty function would throw.
            ASSERT_TRUE(road.h.presentation.notePreviewOpen) << c.name;
            road.h.presentation.notePreviewOpen();
            EXPECT_TRUE(road.h.journal.contains(QStringLiteral("Shell.openNotes(%1)").arg(noteId.toString(QUuid::WithoutBraces)))) << c.name;
        }
    }
}

// Any other command runs in its own task: its text goes where the user works, unless the cycle
// ended while the command ran; a transcript that holds no command, or a note command that yields
// to the selection, stays dictation.
TEST(CompletionRoad, AVoiceCommandTaskDeliversItsTextUnlessItsCycleEndedWhileItRan)
{
    // A command whose result is text, not just a status. Its metadata has the prefix flag off, and
    // it is run through the asynchronous call even though no disk is involved.
    const VoiceCommand insert = VoiceCommand::markdown(MarkdownCommand::bold(QStringLiteral("bold")));
    {
        CompletionRoad road;
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->shouldRunCommandParser = true;
        road.voiceCommands.parsed = VoiceCommandService::Parsed{insert, commandMetaOfCompletion(QStringLiteral("markdown_bold"), false, 2)};
        road.voiceCommands.result = CommandExecutionResult{true, QString(), QStringLiteral("**bold**"), std::nullopt};
        road.dictate(QStringLiteral("make bold"));
        EXPECT_EQ(road.voiceCommands.ran, QStringList{QStringLiteral("executeAsync(bold)")});
        EXPECT_EQ(road.fieldText(), QStringLiteral("Notes: **bold**"));
        EXPECT_EQ(road.h.outcome(), DictationCycleOutcome::delivered());
        // The command reaches the field by the same delivery as a dictation, clipboard included,
        // but leaves no history entry.
        EXPECT_TRUE(road.history().isEmpty()) << "a command is no dictation";
        EXPECT_EQ(road.desktop.clipboard.text(), kCompletionUserCopy);
    }
    {
        CompletionRoad road;
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->shouldRunCommandParser = true;
        road.voiceCommands.parsed = VoiceCommandService::Parsed{insert, commandMetaOfCompletion(QStringLiteral("markdown_bold"), false, 2)};
        road.voiceCommands.result = CommandExecutionResult{true, QStringLiteral("Done"), QStringLiteral("**bold**"), std::nullopt};
        // Longer than the 2 seconds the clock moves before the Escape, so the command has been
        // started but hasn't answered yet. The 5 seconds that follow are enough for its answer to
        // arrive late.
        road.voiceCommands.executionTakes = std::chrono::seconds(5);
        road.h.registry.transcriptions = {test::ScriptedRegistry::says(QStringLiteral("make bold"))};
        road.h.dictate(2.0);
        road.h.advance(std::chrono::seconds(2));
        ASSERT_EQ(road.voiceCommands.ran.size(), 1);
        // The user presses Escape while the command runs.
        road.h.c().handleEscAction();
        const std::optional<DictationCycleOutcome> ended = road.h.outcome();
        ASSERT_TRUE(ended);
        // Cleared after the Escape, so a "Done" found below can come only from the late result.
        // Both of its parts have to be dropped, the text for the field and the status for the
        // pill.
        road.h.journal.clear();
        road.h.advance(std::chrono::seconds(5));
        EXPECT_EQ(road.fieldText(), QStringLiteral("Notes: "));
        EXPECT_EQ(road.h.outcome(), ended);
        EXPECT_TRUE(road.h.journal.matching(QStringLiteral("Pill.toast(Done")).isEmpty()) << "a late status is dropped\n"
                                                                                       << road.h.journal.calls.join('\n').toStdString();
    }
    {
        // A command that did not run ends its cycle once, and the pill shows why.
        CompletionRoad road;
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->shouldRunCommandParser = true;
        road.voiceCommands.parsed = VoiceCommandService::Parsed{VoiceCommand::openApp(QStringLiteral("Files")),
                                                                commandMetaOfCompletion(QStringLiteral("open_app"), false, 2)};
        road.voiceCommands.result = CommandExecutionResult{false, QStringLiteral("Files isn't installed"), std::nullopt, std::nullopt};
        road.dictate(QStringLiteral("open files"));
        // Unlike a status-only command, which ends as failed, a task whose command didn't run
        // completes its cycle without insertion and gives the command's own status as the message.
        EXPECT_EQ(road.h.outcome(), DictationCycleOutcome::completedWithoutInjection(false));
        EXPECT_TRUE(road.h.journal.contains(QStringLiteral("Completion.withoutInjection(false,Files isn't installed,false)")))
            << road.h.journal.calls.join('\n').toStdString();
        EXPECT_TRUE(road.log.texts().filter(QStringLiteral("Cycle finish ignored")).isEmpty());
    }
    for (const bool selectionAtPress : {false, true}) {
        CompletionRoad road;
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->shouldRunCommandParser = true;
        road.handOffs.preflight->shouldPreferSelectionCaptureRouting = selectionAtPress;
        // With the preference for the selection set, the parser does find a note, but it isn't
        // run; in the other round the parser finds nothing. Both end as an ordinary dictation, and
        // the log line tells the two reasons apart. No selected text is scripted here, so there is
        // nothing the note could take instead of the word "this".
        if (selectionAtPress)
            road.voiceCommands.parsed = VoiceCommandService::Parsed{VoiceCommand::note(QStringLiteral("this")),
                                                                    commandMetaOfCompletion(QStringLiteral("note"), false, 3)};
        road.dictate(QStringLiteral("note this down"));
        EXPECT_TRUE(road.voiceCommands.ran.isEmpty()) << selectionAtPress;
        ASSERT_EQ(road.history().size(), 1) << selectionAtPress;
        EXPECT_EQ(road.history()[0].rawText, QStringLiteral("note this down")) << selectionAtPress;
        EXPECT_EQ(road.log.texts().filter(QStringLiteral("Bypassing generic note shortcut")).size(), selectionAtPress ? 1 : 0);
    }
}

// What command routing found is logged without the user's words; the research status belongs to
// the notch when it presents it, and a research follow-up spoken without an open answer gets the
// hint that shows how to ask one.
TEST(CompletionRoad, CommandRoutingLogsItsDecisionsAndHintsAtResearchFollowUps)
{
    using Routing = CompletionHandOffs::CommandRouting;
    // Each row changes the routing answer through a function, so it names just the findings that
    // matter to it and leaves the others at their defaults.
    struct Case {
        const char* name;
        InputMode mode;
        std::function<void(Routing&)> found;
        bool notchPresentsResearch;
        QStringList logged;
        bool hint;
    };
    // The hint needs all of its conditions: words that sound like a follow-up, no follow-up intent
    // found, and a notch that isn't presenting the research. The second and third rows each break
    // one of them.
    const std::vector<Case> cases{
        {"a follow-up without an open answer gets the hint", InputMode::aiCommand,
         [](Routing& r) {
             r.allowResearchHotkeyRouting = true;
             r.soundsLikeResearchFollowUp = true;
         },
         false, {QStringLiteral("parse_intent")}, true},
        {"no hint while the notch presents the research", InputMode::aiCommand,
         [](Routing& r) {
             r.allowResearchHotkeyRouting = true;
             r.soundsLikeResearchFollowUp = true;
         },
         true, {}, false},
        {"a follow-up intent is logged instead of hinted", InputMode::aiCommand,
         [](Routing& r) {
             r.allowResearchHotkeyRouting = true;
             r.soundsLikeResearchFollowUp = true;
             r.hasResearchFollowUpIntent = true;
             r.researchFollowUpAction = QStringLiteral("summarize");
         },
         false, {QStringLiteral("RESEARCH FOLLOW-UP DETECTED → summarize")}, false},
        {"intents of a dictation", InputMode::dictation,
         [](Routing& r) {
             r.hasMessageIntent = true;
             r.hasMessageRecipient = true;
             // Shows that the percentage is cut off and not rounded: 0.876 is logged as 87%.
             r.messageConfidence = 0.876;
             r.hasCodingIntent = true;
             r.codingConfidence = 0.5;
             // Both research lines are logged for one finding, since two of its flags are set. The
             // numbers go in by position: 12 becomes topicChars, 30 commandChars and 5 the limit.
             r.research = Routing::Research{QStringLiteral("news"), 12, 30, 5, true, true, false};
             r.detectedIntentCategory = QStringLiteral("translate");
             r.detectedIntentConfidence = 0.9;
         },
         false,
         {QStringLiteral("MESSAGE INTENT DETECTED! Recipient: named (confidence: 87%)"), QStringLiteral("CODING INTENT DETECTED (confidence: 50%)"),
          QStringLiteral("RESEARCH INTENT RESCUED source=news topicChars=12"),
          QStringLiteral("RESEARCH INTENT FALLBACK source=news topicChars=12 commandChars=30 limit=5"),
          QStringLiteral("Intent detected: translate (confidence: 90%)")},
         false},
    };
    for (const Case& c : cases) {
        CompletionRoad road;
        road.h.presentation.notchPresentsResearch = c.notchPresentsResearch;
        c.found(road.handOffs.routing);
        road.h.registry.transcriptions = {test::ScriptedRegistry::says(QStringLiteral("summarize the second one"))};
        road.h.dictate(2.0, std::nullopt, c.mode);
        // Cleared after the recording and before the transcript is processed, so that a hint found
        // below belongs to the completion.
        road.h.journal.clear();
        road.h.advance(std::chrono::seconds(3));
        for (const QString& line : c.logged)
            EXPECT_EQ(road.log.texts().filter(line).size(), 1) << c.name << ": " << line.toStdString();
        EXPECT_EQ(road.h.journal.contains(QStringLiteral("Pill.toast(Try: summarize result 2,1.15)")), c.hint) << c.name;
        EXPECT_EQ(road.log.texts().filter(QStringLiteral("summarize the second one")).size(), 0) << c.name << ": the words stay out of the log";
    }
}

// An agent command goes to its task with what the agent needs to know, and never into command
// routing, even when its words name research.
TEST(CompletionRoad, AnAgentCommandIsHandedOverWithItsRequestAndSkipsCommandRouting)
{
    for (const bool automation : {false, true}) {
        CompletionRoad road;
        // Without this the agent hand-off counts as unbound and the cycle ends at once, as in the
        // table of roads without delivery.
        road.handOffs.takesAgentCommands = true;
        // Routing would report research if it were asked. That no "RESEARCH INTENT" line appears
        // below is the proof that the agent's road doesn't go through it.
        road.handOffs.routing.research = CompletionHandOffs::CommandRouting::Research{QStringLiteral("web"), 9, 9, 5, false, false, false};
        road.h.settings.enableAssistant2Canary = true;
        road.h.registry.transcriptions = {test::ScriptedRegistry::says(QStringLiteral("research sorting files"))};
        road.h.c().startRecording(false, InputMode::agentCommand,
                                  automation ? RecordingTriggerSource::qaAutomation : RecordingTriggerSource::hotkey);
        road.h.advance(std::chrono::seconds(2));
        road.h.c().stopRecording();
        road.h.c().recordingCompleted(test::wavOfSeconds(2.0), test::speechEvidence());
        road.h.advance(std::chrono::seconds(3));

        ASSERT_EQ(road.handOffs.agentCommands.size(), 1u) << automation;
        // The hand-off records pairs: the request and whether the conversation may be kept. The
        // trigger changes only the second, so the checks on the request are the same in both
        // rounds.
        const auto& [request, recordHistory] = road.handOffs.agentCommands[0];
        EXPECT_EQ(request.query, QStringLiteral("research sorting files"));
        EXPECT_TRUE(request.hasFinderSelection);
        EXPECT_EQ(request.frontmostApplicationName, QStringLiteral("Files"));
        EXPECT_TRUE(request.useAssistant2Canary);
        EXPECT_EQ(recordHistory, !automation) << "an automation run records no conversation";
        // The task is handed what heard the words, for an answer History keeps; nothing answered yet.
        ASSERT_EQ(road.handOffs.agentCommandRecords.size(), 1u);
        const DictationProcessingRecord& heard = road.handOffs.agentCommandRecords[0];
        ASSERT_TRUE(heard.trace);
        EXPECT_EQ(heard.trace->transcriptionModelID, QStringLiteral("whisper-large-v3-turbo"));
        // The text source is empty here, while the fast path names its rules, because the answer
        // hasn't been written yet and the trace must not claim who wrote it.
        EXPECT_EQ(heard.trace->textSource, std::nullopt);
        EXPECT_EQ(heard.trace->cloudModelID, std::nullopt);
        EXPECT_TRUE(road.log.texts().filter(QStringLiteral("RESEARCH INTENT")).isEmpty()) << automation;
        EXPECT_FALSE(road.h.outcome()) << "the task ends the cycle";
    }
}

// The voice-command grammar and the agent read the command as the preflight hands it on, without
// the padding said around it; the agent's request keeps the words as said for the conversation.
TEST(CompletionRoad, TheCommandReadersTakeTheCommandWithoutItsPadding)
{
    const QString said = QStringLiteral("Um, could you please open my downloads, thanks");
    const QString command = QStringLiteral("open my downloads");
    for (const InputMode mode : {InputMode::aiCommand, InputMode::agentCommand}) {
        CompletionRoad road;
        road.handOffs.takesAgentCommands = true;
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->shouldRunCommandParser = true;
        road.handOffs.preflight->intentCommandText = command;
        road.voiceCommands.parsed = VoiceCommandService::Parsed{VoiceCommand::openApp(QStringLiteral("Files")),
                                                                commandMetaOfCompletion(QStringLiteral("scripted_rule"), false, 3)};
        // A parsed command would be run and the agent would get nothing. With no result from the
        // parser the agent command goes on to its hand-off, so both readers can be checked.
        if (mode == InputMode::agentCommand)
            road.voiceCommands.parsed.reset();
        road.h.registry.transcriptions = {test::ScriptedRegistry::says(said)};
        road.h.c().startRecording(false, mode, RecordingTriggerSource::hotkey);
        road.h.advance(std::chrono::seconds(2));
        road.h.c().stopRecording();
        road.h.c().recordingCompleted(test::wavOfSeconds(2.0), test::speechEvidence());
        road.h.advance(std::chrono::seconds(3));

        // In either mode the parser is asked once, with the bare command and not with the words
        // around it.
        EXPECT_EQ(road.voiceCommands.asked, QStringList{command}) << int(mode);
        if (mode == InputMode::agentCommand) {
            ASSERT_EQ(road.handOffs.agentCommands.size(), 1u);
            // The request carries both forms: the full sentence for the conversation and the bare
            // command for the agent to act on.
            EXPECT_EQ(road.handOffs.agentCommands[0].first.query, said);
            EXPECT_EQ(road.handOffs.agentCommands[0].first.commandText, command);
        }
    }
}

// The selection at the key press counts for command detection when it is usable text of another
// application, whether the cycle kept it or only the press capture has it.
TEST(CompletionRoad, TheSelectionAtThePressComesFromTheCycleElseFromThePressCapture)
{
    // The one thing that varies is whose text it is; with our own window as the owner the same
    // selection must not count as external.
    const auto selection = [](bool ploxenOwned) {
        return CapturedTextSnapshot(QStringLiteral("quarterly numbers"), QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"),
                                    CapturedTextPath::selection, CapturedTextMethod::accessibilitySelection, ploxenOwned);
    };
    struct Case {
        const char* name;
        std::optional<CapturedTextSnapshot> kept;
        std::optional<CapturedTextSnapshot> atPress;
        bool external;
    };
    // In the last row the two sources disagree: the cycle holds a selection of our own window and
    // the press capture an external one. The result is false, so the press capture is asked only
    // when the cycle has no snapshot.
    const std::vector<Case> cases{
        {"nothing selected", std::nullopt, std::nullopt, false},
        {"only the press capture has it", std::nullopt, selection(false), true},
        {"our own window's selection does not count", std::nullopt, selection(true), false},
        {"the cycle's own snapshot wins", selection(true), selection(false), false},
    };
    for (const Case& c : cases) {
        CompletionRoad road;
        road.selectionAtPress = c.atPress;
        road.h.registry.transcriptions = {test::ScriptedRegistry::hangingTranscription()};
        road.h.dictate(2.0);
        road.h.settle();
        // Set after the recording has settled and before the completion, which reads it. An empty
        // value replaces whatever the recording may have kept.
        road.h.state.capturedSelectionSnapshot = c.kept;
        PloxenTranscriptionResult said;
        said.text = QStringLiteral("rewrite this");
        road.driver->transcriptionCompleted(said, DictationCycleContext::make(*road.h.state.currentDictationCycleID));
        ASSERT_EQ(road.handOffs.externalSelections.size(), 1u) << c.name;
        EXPECT_EQ(road.handOffs.externalSelections[0], c.external) << c.name;
        // The delivery this started ends before its desktop goes.
        road.h.advance(std::chrono::seconds(3));
    }
}

// Over selected text a note with words of its own is that note; one that points at the
// selection ("note this") notes the selected text when no capture of the selection takes it.
// Neither is typed over the selection.
TEST(CompletionRoad, ANoteOverASelectionIsItsOwnWordsOrTheSelectionNeverTypedOverIt)
{
    const CapturedTextSnapshot selected(QStringLiteral("quarterly numbers"), QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"),
                                        CapturedTextPath::selection, CapturedTextMethod::accessibilitySelection, false);
    // Four combinations are run: both key modes, each with a note that has words of its own and
    // with one that says only "this".
    for (const InputMode mode : {InputMode::dictation, InputMode::aiCommand}) {
        for (const bool ownWords : {true, false}) {
            const QString body = ownWords ? QStringLiteral("call the plumber") : QStringLiteral("this");
            CompletionRoad road;
            road.selectionAtPress = selected;
            road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
            road.handOffs.preflight->shouldRunCommandParser = true;
            road.voiceCommands.parsed = VoiceCommandService::Parsed{VoiceCommand::note(body), commandMetaOfCompletion(QStringLiteral("note"), false, 4)};
            road.voiceCommands.result = CommandExecutionResult{true, QStringLiteral("Note saved"), std::nullopt, std::nullopt};
            road.dictate(QStringLiteral("take a note ") + body, 2.0, mode);
            // A note is confirmed after its write, so the clock must move on by the time the
            // executor takes before the result is complete.
            road.h.advance(road.voiceCommands.executionTakes);
            const std::string name = std::string(mode == InputMode::dictation ? "dictation " : "ai command ") + body.toStdString();
            EXPECT_TRUE(road.log.texts().filter(QStringLiteral("Bypassing generic note shortcut")).isEmpty()) << name;
            // The argument of the call is what ends up in the note: "call the plumber" is kept as
            // it is, while "this" is replaced by the selected "quarterly numbers".
            EXPECT_EQ(road.voiceCommands.ran,
                      QStringList{QStringLiteral("executeAsync(%1)").arg(ownWords ? body : QStringLiteral("quarterly numbers"))})
                << name;
            // The note was taken before routing, and nothing was recorded as a dictation, so no
            // other road can have typed anything over the selection.
            EXPECT_TRUE(road.handOffs.routedPreflights.empty()) << name;
            EXPECT_TRUE(road.history().isEmpty()) << name;
        }
    }
}

// The grammar reads the routing's normalised text, and on the agent's keys leaves "undo that"
// and the other everyday editing words to the agent.
TEST(CompletionRoad, TheGrammarIsToldTheRoutingsTextAndWhetherEverydayEditsAreItsOwn)
{
    for (const InputMode mode : {InputMode::aiCommand, InputMode::agentCommand}) {
        CompletionRoad road;
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->shouldRunCommandParser = true;
        // Differs from the spoken "Undo that." in its capital and its full stop, so the check on
        // the context shows which of the two texts was passed on.
        road.handOffs.preflight->normalizedCommandText = QStringLiteral("undo that");
        road.dictate(QStringLiteral("Undo that."), 2.0, mode);
        ASSERT_EQ(road.voiceCommands.contexts.size(), 1u);
        EXPECT_EQ(road.voiceCommands.contexts[0].normalizedCommandText, QStringLiteral("undo that"));
        // The flag depends on the mode alone: true for the AI command, false for the agent, which
        // handles such edits itself.
        EXPECT_EQ(road.voiceCommands.contexts[0].readsSpokenEdits, mode == InputMode::aiCommand);
    }
}

// A general assistant answer gets the request routing chose, or the words as a question.
TEST(CompletionRoad, AGeneralAssistantAnswerGetsTheRequestRoutingChose)
{
    const GeneralAssistantRequestIntent rewrite{GeneralAssistantRequestKind::rewrite, QStringLiteral("the draft")};
    for (const std::optional<GeneralAssistantRequestIntent>& chosen : {std::optional(rewrite), std::optional<GeneralAssistantRequestIntent>()}) {
        CompletionRoad road;
        road.handOffs.postRoute = CompletionHandOffs::PostRoute::generalAssistant;
        road.handOffs.routing.generalAssistantRequest = chosen;
        road.dictate(QStringLiteral("make the draft friendlier"), 2.0, InputMode::aiCommand);
        ASSERT_EQ(road.handOffs.assistantRequests.size(), 1u);
        // Without a request from routing the driver makes one itself, of the kind "answer" and
        // with the spoken words as its text.
        EXPECT_EQ(road.handOffs.assistantRequests[0],
                  chosen.value_or(GeneralAssistantRequestIntent{GeneralAssistantRequestKind::answer, QStringLiteral("make the draft friendlier")}));
        // The logged number is the length of the spoken words, 25 characters in "make the draft
        // friendlier", in both rounds. In the first the chosen request holds just "the draft", so
        // its own length would be 9.
        EXPECT_EQ(road.log.texts().filter(QStringLiteral("General assistant request routed away from clarification promptChars=25")).size(), 1);
    }
}

// The words of a question a model is to answer are in history before it answers, as every
// road's are, and the answer's road is told the entry to make its answer's.
TEST(CompletionRoad, TheWordsAModelIsToAnswerAreInHistoryAndTheirEntryGoesWithTheRequest)
{
    for (const CompletionHandOffs::PostRoute route : {CompletionHandOffs::PostRoute::generalAssistant, CompletionHandOffs::PostRoute::universalFallback}) {
        const bool general = route == CompletionHandOffs::PostRoute::generalAssistant;
        SCOPED_TRACE(general ? "general assistant" : "universal fallback");
        CompletionRoad road;
        road.handOffs.postRoute = route;
        // Needed for the universal round alone; the general assistant's hand-off doesn't depend on
        // it.
        road.handOffs.takesUniversalFallback = true;
        road.dictate(QStringLiteral("Why is the sky blue?"), 2.0, InputMode::aiCommand);
        ASSERT_EQ(road.handOffs.answerHistoryEntries.size(), 1u);
        const QList<HistoryEntry> entries = road.history();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].text, QStringLiteral("Why is the sky blue?"));
        EXPECT_EQ(entries[0].rawText, QStringLiteral("Why is the sky blue?"));
        // The id passed along must be that of the one entry made here. With another id the answer
        // would be written to a different entry or start a second one.
        EXPECT_EQ(road.handOffs.answerHistoryEntries[0], entries[0].id);
        EXPECT_EQ(general ? road.handOffs.assistantRequests.size() : road.handOffs.universalQueries.size(), 1u);
        // The entry says what heard the words, and nothing yet of what will answer them: the
        // answer's road names that.
        ASSERT_TRUE(entries[0].processingRecord);
        const DictationProcessingRecord& record = *entries[0].processingRecord;
        EXPECT_EQ(record.backend, QStringLiteral("cloud"));
        ASSERT_TRUE(record.trace);
        EXPECT_EQ(record.trace->transcriptionProvider, QStringLiteral("groq-cloud"));
        EXPECT_EQ(record.trace->transcriptionModelID, QStringLiteral("whisper-large-v3-turbo"));
        EXPECT_EQ(record.trace->selectedLocalModelID, std::nullopt);
        EXPECT_EQ(record.trace->cloudModelID, std::nullopt);
        EXPECT_EQ(record.trace->textSource, std::nullopt);
        // Checks that the record survives being stored and read back, including the fields left
        // empty: they must come back as absent and not as empty values.
        EXPECT_EQ(DictationProcessingRecord::fromJson(record.toJson()), record);
    }
}

// A calendar request, on the AI-command keys (routing found it) or the agent's (asked of the
// command text), goes to the chat's card with the words as said, the command as read and the
// history entry its words were recorded under; no answer, no agent run, nothing typed.
TEST(CompletionRoad, ACalendarRequestOnEitherKeysGoesToTheChatsCardWithItsHistoryEntry)
{
    const QString said = QStringLiteral("Could you add lunch with Anna tomorrow at noon to my calendar?");
    const QString command = QStringLiteral("add lunch with Anna tomorrow at noon to my calendar");
    for (const InputMode mode : {InputMode::aiCommand, InputMode::agentCommand}) {
        SCOPED_TRACE(mode == InputMode::aiCommand ? "AI command" : "agent command");
        CompletionRoad road;
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->intentCommandText = command;
        // The two modes find the event in different ways. The AI command gets it from the route
        // set here, while the agent's keys skip routing and need the question below to be answered
        // with yes.
        road.handOffs.postRoute = CompletionHandOffs::PostRoute::calendarEvent;
        road.handOffs.asksForEvent = mode == InputMode::agentCommand;
        // The other takers are ready too, so their empty lists below mean that the calendar
        // request was preferred and not that nobody would have accepted the words.
        road.handOffs.takesAgentCommands = true;
        road.handOffs.takesUniversalFallback = true;
        road.dictate(said, 3.0, mode);
        ASSERT_EQ(road.handOffs.calendarRequests.size(), 1u);
        EXPECT_EQ(road.handOffs.calendarRequests[0].rawText, said);
        EXPECT_EQ(road.handOffs.calendarRequests[0].commandText, command);
        const QList<HistoryEntry> entries = road.history();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].rawText, said);
        EXPECT_EQ(road.handOffs.calendarRequests[0].historyEntry, entries[0].id);
        EXPECT_TRUE(road.handOffs.agentCommands.empty());
        EXPECT_TRUE(road.handOffs.universalQueries.empty());
        EXPECT_TRUE(road.handOffs.assistantRequests.empty());
        // The log has the number of characters in place of the words, so the request can be
        // followed without showing what was said.
        EXPECT_EQ(road.log.texts().filter(QStringLiteral("Calendar event request handed to the chat rawChars=%1").arg(said.size())).size(), 1);
    }
    // Read bare, the words may ask for nothing the calendar reads ("can I get a calendar event
    // …" made a question of what something is); as said, the agent's keys find the event as the
    // AI keys' routing does.
    {
        const QString asked = QStringLiteral("can I get a calendar event on Friday at 3 pm, the dentist?");
        CompletionRoad road;
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->intentCommandText = QStringLiteral("what is a calendar event on Friday at 3 pm, the dentist");
        // The scripted calendar says yes to this one sentence. The command text in the preflight
        // is a different one, so the first question gets a no and the second has to be asked.
        road.handOffs.eventAskedBy = asked;
        road.handOffs.takesAgentCommands = true;
        road.dictate(asked, 3.0, InputMode::agentCommand);
        // The order counts: the bare command is tried first, the words as said after it.
        EXPECT_EQ(road.handOffs.eventQuestions, (QStringList{road.handOffs.preflight->intentCommandText, asked}));
        ASSERT_EQ(road.handOffs.calendarRequests.size(), 1u);
        EXPECT_EQ(road.handOffs.calendarRequests[0].rawText, asked);
        EXPECT_TRUE(road.handOffs.agentCommands.empty());
    }
    // What asks for no event goes to the agent as before.
    CompletionRoad road;
    road.handOffs.takesAgentCommands = true;
    road.dictate(QStringLiteral("what's on my calendar tomorrow"), 3.0, InputMode::agentCommand);
    // Here no preflight supplies a separate command text, and the question is asked just once.
    // After the no, the words go to the agent, so the calendar check doesn't swallow ordinary
    // agent commands.
    EXPECT_EQ(road.handOffs.eventQuestions, QStringList{QStringLiteral("what's on my calendar tomorrow")});
    EXPECT_TRUE(road.handOffs.calendarRequests.empty());
    EXPECT_EQ(road.handOffs.agentCommands.size(), 1u);
}

// A to-do said on the AI-command keys or the agent's is handed to the chat with the words as said
// and the history entry they were recorded under, before the spoken grammar (whose "remember to"
// would make it a note), the routing (whose reminder would ring unasked) and the agent; a dictation
// is never asked about one.
TEST(CompletionRoad, AToDoOnEitherKeysGoesToTheChatBeforeTheGrammarAndTheRouting)
{
    const QString said = QStringLiteral("I need to remember to renew the car tax, add it as a task");
    for (const InputMode mode : {InputMode::aiCommand, InputMode::agentCommand}) {
        SCOPED_TRACE(mode == InputMode::aiCommand ? "AI command" : "agent command");
        CompletionRoad road;
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        // The parser is allowed to run and would find a note, as scripted below. That makes the
        // test strict: if the grammar were asked first, the to-do would end up as a note instead
        // of with the chat.
        road.handOffs.preflight->shouldRunCommandParser = true;
        road.handOffs.preflight->intentCommandText = QStringLiteral("remember to renew the car tax, add it as a task");
        road.handOffs.asksForToDos = true;
        road.handOffs.takesAgentCommands = true;
        road.handOffs.takesUniversalFallback = true;
        road.voiceCommands.parsed = VoiceCommandService::Parsed{VoiceCommand::note(QStringLiteral("renew the car tax, add it as a task")),
                                                                commandMetaOfCompletion(QStringLiteral("note"), false, 9)};
        road.dictate(said, 3.0, mode);
        ASSERT_EQ(road.handOffs.toDoRequests.size(), 1u);
        EXPECT_EQ(road.handOffs.toDoRequests[0].rawText, said);
        const QList<HistoryEntry> entries = road.history();
        ASSERT_EQ(entries.size(), 1);
        // The entry's id goes with the request, so the chat can refer to the words already in
        // history and needn't record them again.
        EXPECT_EQ(road.handOffs.toDoRequests[0].historyEntry, entries[0].id);
        // It isn't enough that no command ran. The parser must not even have been asked, which
        // shows that the to-do check comes before it.
        EXPECT_TRUE(road.voiceCommands.asked.isEmpty()) << road.voiceCommands.asked.join(u'|').toStdString();
        EXPECT_TRUE(road.voiceCommands.ran.isEmpty());
        EXPECT_TRUE(road.handOffs.routedPreflights.empty());
        EXPECT_TRUE(road.handOffs.agentCommands.empty());
        EXPECT_TRUE(road.handOffs.universalQueries.empty());
        EXPECT_EQ(road.log.texts().filter(QStringLiteral("To-do request handed to the chat rawChars=%1").arg(said.size())).size(), 1);
    }
    // The scripted chat would accept any to-do here, but in dictation mode the question isn't put
    // to it, so words about a list are typed like any others.
    CompletionRoad dictated;
    dictated.handOffs.asksForToDos = true;
    dictated.dictate(QStringLiteral("put oat milk on my to-do list"), 3.0, InputMode::dictation);
    EXPECT_TRUE(dictated.handOffs.toDoQuestions.isEmpty());
    EXPECT_TRUE(dictated.handOffs.toDoRequests.empty());
}

// A to-do said on either keys over another application's selection hands the selected text to the
// chat with the words, which is the to-do where the words only point at one ("add this to my to-do
// list"); this application's own text, or nothing selected, hands none.
TEST(CompletionRoad, AToDoOverASelectionHandsTheSelectedTextToTheChat)
{
    const QString selected = QStringLiteral("Ring the garage about the winter tyres");
    // The text stays the same while its owner changes, so ownership is the only thing that can
    // decide whether it is handed over.
    const auto selection = [&](bool ploxenOwned) {
        return CapturedTextSnapshot(selected, QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"), CapturedTextPath::selection,
                                    CapturedTextMethod::accessibilitySelection, ploxenOwned);
    };
    // An absent value in the last field means that the request is still handed over, just without
    // any selected text; the to-do itself isn't refused.
    const struct {
        const char* name;
        std::optional<CapturedTextSnapshot> atPress;
        std::optional<QString> handed;
    } cases[] = {
        {"another application's selection", selection(false), selected},
        {"this application's own text", selection(true), std::nullopt},
        {"nothing selected", std::nullopt, std::nullopt},
    };
    for (const InputMode mode : {InputMode::aiCommand, InputMode::agentCommand}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(mode == InputMode::aiCommand ? "AI command, " : "agent command, ") + c.name);
            CompletionRoad road;
            road.selectionAtPress = c.atPress;
            road.handOffs.asksForToDos = true;
            road.handOffs.takesAgentCommands = true;
            // The sentence points at something without naming it, which is the case where the
            // selection matters. The scripted chat accepts it as a to-do without reading the
            // words, so its language plays no part in the result.
            road.dictate(QStringLiteral("Setz das auf meine Aufgabenliste"), 2.0, mode);
            ASSERT_EQ(road.handOffs.toDoRequests.size(), 1u);
            EXPECT_EQ(road.handOffs.toDoRequests[0].selectedText, c.handed);
            EXPECT_TRUE(road.handOffs.agentCommands.empty());
        }
    }
}

// A note's move to one of the user's drawers said on the AI-command keys or the agent's is handed to
// the chat's card with the words as said and the history entry they were recorded under, before the
// spoken grammar, the routing (whose "move ... to ..." would be a file's) and the agent; a dictation
// is never asked about one.
TEST(CompletionRoad, ANoteMoveOnEitherKeysGoesToTheChatsCardBeforeTheGrammarTheRoutingAndTheAgent)
{
    const QString said = QStringLiteral("Um, could you move my note about the spare key to Ideas?");
    for (const InputMode mode : {InputMode::aiCommand, InputMode::agentCommand}) {
        SCOPED_TRACE(mode == InputMode::aiCommand ? "AI command" : "agent command");
        CompletionRoad road;
        // Set up like the to-do test: the parser may run and would return a note, because "note"
        // occurs in the words. A move that was checked too late would save a new note with these
        // words.
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->shouldRunCommandParser = true;
        road.handOffs.preflight->intentCommandText = QStringLiteral("move my note about the spare key to Ideas");
        road.handOffs.asksToMoveNotes = true;
        road.handOffs.takesAgentCommands = true;
        road.handOffs.takesUniversalFallback = true;
        road.voiceCommands.parsed = VoiceCommandService::Parsed{VoiceCommand::note(QStringLiteral("my note about the spare key to Ideas")),
                                                                commandMetaOfCompletion(QStringLiteral("note"), false, 9)};
        road.dictate(said, 3.0, mode);
        ASSERT_EQ(road.handOffs.noteMoveRequests.size(), 1u);
        // The request has the sentence with its "Um, could you", although the preflight holds the
        // bare command; the chat gets what the user really said.
        EXPECT_EQ(road.handOffs.noteMoveRequests[0].rawText, said);
        const QList<HistoryEntry> entries = road.history();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(road.handOffs.noteMoveRequests[0].historyEntry, entries[0].id);
        EXPECT_TRUE(road.voiceCommands.asked.isEmpty()) << road.voiceCommands.asked.join(u'|').toStdString();
        EXPECT_TRUE(road.handOffs.routedPreflights.empty());
        EXPECT_TRUE(road.handOffs.agentCommands.empty());
        EXPECT_TRUE(road.handOffs.universalQueries.empty());
        // Closes the list of other roads: the to-do, which is taken at a similar point, the agent
        // and the universal answer have all received nothing.
        EXPECT_TRUE(road.handOffs.toDoRequests.empty());
        EXPECT_EQ(road.log.texts().filter(QStringLiteral("Note move handed to the chat rawChars=%1").arg(said.size())).size(), 1);
    }
    // The same words as a dictation. The question list is checked as well as the request list, so
    // a question that was asked and answered with no would fail too.
    CompletionRoad dictated;
    dictated.handOffs.asksToMoveNotes = true;
    dictated.dictate(QStringLiteral("move my note about the spare key to Ideas"), 3.0, InputMode::dictation);
    EXPECT_TRUE(dictated.handOffs.noteMoveQuestions.isEmpty());
    EXPECT_TRUE(dictated.handOffs.noteMoveRequests.empty());
}

// "Add this to my calendar" over another application's selection hands the selected text to the
// chat's card, which reads the event from it; this application's own text, or a request that
// names its own event, hands none.
TEST(CompletionRoad, AddingTheSelectionToTheCalendarHandsTheSelectedTextToTheChatsCard)
{
    const QString selected = QStringLiteral("Dinner with Sam on Friday at 7 pm");
    // The text is the same in all rows. It is handed over only when routing says that the
    // selection is meant and the text belongs to another application; the second and third rows
    // each lack one of the two.
    const struct {
        const char* name;
        bool addsSelection;
        bool ploxenOwned;
        std::optional<QString> handed;
    } cases[] = {
        {"another application's selection", true, false, selected},
        {"this application's own text", true, true, std::nullopt},
        {"a request with its own event", false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompletionRoad road;
        road.handOffs.preflight = CompletionHandOffs::CommandPreflight{};
        road.handOffs.preflight->intentCommandText = QStringLiteral("add this to my calendar");
        road.handOffs.routing.addsSelectionToCalendar = c.addsSelection;
        road.handOffs.postRoute = CompletionHandOffs::PostRoute::calendarEvent;
        // The recogniser is left hanging because the selection has to be placed in the cycle state
        // before the transcript is handed to the driver.
        road.h.registry.transcriptions = {test::ScriptedRegistry::hangingTranscription()};
        road.h.dictate(2.0, std::nullopt, InputMode::aiCommand);
        road.h.settle();
        road.h.state.capturedSelectionSnapshot = CapturedTextSnapshot(selected, QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"),
                                                                      CapturedTextPath::selection, CapturedTextMethod::accessibilitySelection, c.ploxenOwned);
        // The plain text is set even in the row where the text is our own. That nothing is handed
        // over there shows that the owner noted in the snapshot decides, and not whether some text
        // is present.
        road.h.state.capturedSelection = selected;
        PloxenTranscriptionResult said;
        said.text = QStringLiteral("add this to my calendar");
        road.driver->transcriptionCompleted(said, DictationCycleContext::make(*road.h.state.currentDictationCycleID));
        road.h.advance(std::chrono::seconds(3));
        ASSERT_EQ(road.handOffs.calendarRequests.size(), 1u);
        EXPECT_EQ(road.handOffs.calendarRequests[0].selectedText, c.handed);
    }
}

// An AI command that heard nothing hands the AI presentation back to the overlay as an effect of
// its ended cycle: the notch is unpinned and hidden, and the overlay owns the interface again.
TEST_F(CompletionRoadTest, ADismissedAICommandHandsTheAIPresentationBackToTheOverlay)
{
    // Removes what was written before this dictation. The notch calls of the recording itself
    // still follow, which is why only the end of the list is compared below.
    h.journal.clear();
    dictate(QStringLiteral("   "), 2.0, InputMode::aiCommand);

    const QString reason = QStringLiteral("transcriptionCompleted_emptyResult");
    // The recording's own hold and release steps come first.
    const QStringList notch = h.journal.matching(QStringLiteral("Notch."));
    // Makes sure that there are three entries to take, so the start position computed below can't
    // be negative. The order matters as well: the notch is released first, then hidden, and only
    // then does the overlay take over.
    ASSERT_GE(notch.size(), 3);
    EXPECT_EQ(notch.mid(notch.size() - 3), (QStringList{QStringLiteral("Notch.pinned(false,%1)").arg(reason), QStringLiteral("Notch.hide(true)"),
                                  QStringLiteral("Notch.toOverlay(%1)").arg(reason)}));
}

}  // namespace
}  // namespace ploxen
