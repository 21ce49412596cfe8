/*
 * Drives the meeting controller through whole meetings: a start checks readiness, replayed speech
 * becomes chunks and transcript segments, and a stop saves the meeting to the store, from where it
 * can be exported or summarized. The harness supplies fake calls, readiness, presentation and
 * workspace, and virtual time that must be settled or advanced after a request before its result
 * can be checked. Destroying the controller and making another over the same store and folders
 * plays the part of a restart, which is how the recovery of interrupted meetings is tested.
 */
#include "meetings/MeetingRecordingViewModel.h"

#include "MeetingViewModelHarness.h"
#include "support/FileHelpers.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// Adds nothing to the harness and only gives these tests a suite name of their own. The kill tests
// derive from the harness separately, because they also need a parameter.
class MeetingRecordingViewModelTest : public test::MeetingViewModelTest {};

}  // namespace

TEST_F(MeetingRecordingViewModelTest, AStartThatIsNotReadyRecordsNothingAndSaysWhy)
{
    // Set before the start, which asks for readiness and goes no further when it is refused.
    readiness = {MeetingTranscriptionReadiness::Kind::signedOut, {}, {}};
    viewModel->startMeeting();
    time().settle();
    EXPECT_FALSE(viewModel->isRecording());
    // The error carries the long explanation of the readiness value, the status its short form.
    EXPECT_EQ(viewModel->errorMessage(), readiness.body());
    EXPECT_EQ(viewModel->statusMessage(), QStringLiteral("Log in to transcribe meetings"));
    EXPECT_EQ(presentation.sounds, QStringList{QStringLiteral("error")});
    EXPECT_EQ(presentation.outcomes, QStringList{QStringLiteral("error: Log in to transcribe meetings")});
    EXPECT_EQ(languages, QStringList{QStringLiteral("auto")});
}

TEST_F(MeetingRecordingViewModelTest, AFinishedMeetingIsSavedWithItsTranscriptAndComesBackAfterARestart)
{
    // Chunk 1 answers with an error marker in place of words, padded with blanks. It must count as
    // no text: 65 seconds make three chunks, but only 0 and 2 reach the transcript.
    calls.replies.emplace(1, Result<STTTranscriptionResult, StreamingTranscriberError>(test::FakeMeetingCalls::text(QStringLiteral(" [TRANSCRIPTION ERROR] "))));
    recordMeeting(65);
    EXPECT_FALSE(viewModel->isFinalizingTranscription());
    EXPECT_EQ(viewModel->statusMessage(), QStringLiteral("Meeting stopped"));
    EXPECT_EQ(viewModel->transcript(), QStringLiteral("Chunk 0. Chunk 2."));
    EXPECT_TRUE(viewModel->canExport());
    EXPECT_EQ(presentation.sounds, QStringList{QStringLiteral("ended")});
    ASSERT_EQ(store->meetingSessions().size(), 1);
    const MeetingSession saved = store->meetingSessions().first();
    EXPECT_EQ(saved.id, viewModel->currentSessionId());
    EXPECT_EQ(saved.transcript, QStringLiteral("Chunk 0. Chunk 2."));
    // The length is that of the recording, so the chunk without words still counts towards it.
    EXPECT_NEAR(saved.duration, 65, 0.1);
    EXPECT_EQ(saved.languageHint, QStringLiteral("auto"));
    t.h.settle();
    EXPECT_TRUE(t.suite()->contains(QStringLiteral("meetingSessions")));

    // A new controller for the same account shows the meeting again.
    auto again = makeViewModel();
    EXPECT_EQ(again->transcript(), QStringLiteral("Chunk 0. Chunk 2."));
    // Two segments, not three: the chunk that brought only the marker left no empty segment
    // behind.
    EXPECT_EQ(again->segments().size(), 2);
    EXPECT_TRUE(again->canExport());
}

TEST_F(MeetingRecordingViewModelTest, PausedTimeIsNotCountedAndAnEmptyMeetingIsNotSaved)
{
    // Neither chunk yields words, each in its own way: chunk 0, closed by the pause, fails, and
    // chunk 1 succeeds with an empty text.
    calls.replies.emplace(0, Result<STTTranscriptionResult, StreamingTranscriberError>(failure(StreamingTranscriberError{QStringLiteral("HTTP 503")})));
    calls.replies.emplace(1, Result<STTTranscriptionResult, StreamingTranscriberError>(test::FakeMeetingCalls::text(QString())));
    viewModel->startMeeting();
    time().settle();
    speak(10);
    viewModel->pauseMeeting();
    // A minute passes with no audio while the meeting is paused. Ten seconds before it and five
    // after make the 15 expected below; counting the pause would give 75.
    time().advance(60s);
    viewModel->resumeMeeting();
    speak(5);
    viewModel->stopMeeting();
    time().settle();
    EXPECT_NEAR(viewModel->elapsedTime(), 15, 0.1);
    EXPECT_EQ(viewModel->statusMessage(), QStringLiteral("Meeting stopped - no transcript captured"));
    // The failure of chunk 0 is still shown after the stop, since it explains why there is no
    // transcript.
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("Transcription failed: HTTP 503"));
    EXPECT_FALSE(viewModel->canExport());
    EXPECT_TRUE(store->meetingSessions().isEmpty());
    // The error sound takes the place of the one for an ended meeting and does not come on top of
    // it.
    EXPECT_EQ(presentation.sounds, QStringList{QStringLiteral("error")});
}

// The screen follows the account: the recording of the account that went is not shown to the new
// one, and nothing of it goes to the new account's folder; its audio stays in its own (the
// account endings' table shows what becomes of it).
TEST_F(MeetingRecordingViewModelTest, AnAccountChangeTakesTheRecordingOffTheScreenAndShowsTheNewAccountsLastMeeting)
{
    // A finished meeting first, so the old account has a saved transcript that could wrongly stay
    // on screen after the change.
    recordMeeting(5);
    viewModel->startMeeting();
    time().settle();
    calls.hold(1);
    speak(31);
    // Taken before the transition: afterwards the scope's current account is the new one, and the
    // same call gives the new account's folder.
    const QString own = *DiskAudioRecorder::accountMeetingsFolder(documents.path(), t.h.scope.current());
    const QUuid other = QUuid::createUuid();
    t.h.scope.transition(other);
    // The hold ends only once the account has changed, so no answer for chunk 1 can have come in
    // before that.
    calls.release(1);
    time().settle();
    EXPECT_FALSE(viewModel->isRecording());
    // The new account has no meeting yet, so its last meeting is an empty screen.
    EXPECT_TRUE(viewModel->transcript().isEmpty());
    EXPECT_FALSE(viewModel->canExport());
    EXPECT_TRUE(viewModel->segments().isEmpty());
    const auto wavs = [](const QString& folder) {
        int count = 0;
        // The iterator starts before the first file, so the body counts a file that hasNext
        // promises and the loop's step then moves onto it.
        for (QDirIterator it(folder, {QStringLiteral("*.wav")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++count;
        return count;
    };
    EXPECT_EQ(wavs(*DiskAudioRecorder::accountMeetingsFolder(documents.path(), t.h.scope.current())), 0);
    EXPECT_GT(wavs(own), 0);
}

TEST_F(MeetingRecordingViewModelTest, AMeetingThatWasNeverStoppedComesBackWholeAtTheNextStart)
{
    const std::optional<QString> account = DiskAudioRecorder::accountMeetingsFolder(documents.path(), t.h.scope.current());
    ASSERT_TRUE(account);
    // Left by earlier runs: a session folder that holds nothing, and a folder that is not a
    // session's, which is not this controller's to touch.
    const QString empty = *account + QStringLiteral("/") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(QDir().mkpath(*account + QStringLiteral("/notes")));

    viewModel->startMeeting();
    time().settle();
    ASSERT_TRUE(viewModel->isRecording());
    // At 45 seconds chunk 0 is closed and transcribed, while chunk 1 is open with 15 seconds in
    // it. That is why there is one segment below but two chunks after the recovery.
    speak(45);
    // Read while the controller still exists, to compare with the id of the recovered meeting.
    const QUuid id = *viewModel->currentSessionId();
    ASSERT_EQ(viewModel->segments().size(), 1);
    // The process ends here without a stop: nothing of the controller's own ending runs.
    viewModel.reset();
    time().settle();
    // Going away without a stop saves nothing, so whatever the store holds later comes from the
    // recovery.
    EXPECT_TRUE(store->meetingSessions().isEmpty());

    viewModel = makeViewModel();
    time().settle();
    ASSERT_EQ(store->meetingSessions().size(), 1);
    const MeetingSession recovered = store->meetingSessions().first();
    EXPECT_EQ(recovered.id, id);
    EXPECT_TRUE(recovered.interrupted);
    // The words of chunk 0 were known only to the controller that is gone. The recovery gets them,
    // like those of chunk 1, from the audio on disk.
    EXPECT_EQ(recovered.transcript, QStringLiteral("Chunk 0. Chunk 1."));
    EXPECT_NEAR(recovered.duration, 45, 1);
    EXPECT_EQ(presentation.banners, QStringList{QStringLiteral("An interrupted meeting was recovered into Recent")});
    // The interrupted meeting's folder and the empty one are gone; the other folder stays.
    EXPECT_EQ(QDir(*account).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("notes")});

    // Stored, it reads back marked; a later start finds nothing more to recover.
    const auto reread = MeetingSession::fromJson(recovered.toJson());
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->interrupted);
    // An ordinary meeting must not read back as interrupted, so the mark has to survive in both
    // states.
    EXPECT_FALSE(MeetingSession::fromJson(MeetingSession{}.toJson())->interrupted);
    // The recovery removed the session's folder, so a third controller has nothing to find and
    // neither adds the meeting again nor repeats the banner.
    viewModel = makeViewModel();
    time().settle();
    EXPECT_EQ(store->meetingSessions().size(), 1);
    EXPECT_EQ(presentation.banners.size(), 1);
}

namespace {

// Where a kill -9 lands in a meeting of 30-second chunks.
struct MeetingKillCase {
    // Also becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    double killAt;  // seconds into the meeting
    // A chunk whose transcription has not answered by then; none: each answers at once.
    std::optional<qint64> stillTranscribing;
    // What the recovered meeting must read, with the words of the chunk that was open at the kill.
    QString transcript;
};

// GoogleTest finds this by the argument's type and prints the case by name in failure messages,
// not as raw bytes.
void PrintTo(const MeetingKillCase& c, std::ostream* out)
{
    *out << c.name;
}

// The harness is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MeetingKills : public test::MeetingViewModelTest, public ::testing::WithParamInterface<MeetingKillCase> {};

}  // namespace

// Killed mid-chunk, a meeting comes back at the next start with its whole length, not the closed
// chunks' only, and with the words of every chunk it recorded, the one cut short among them.
TEST_P(MeetingKills, AMeetingKilledMidChunkComesBackWithItsWholeLengthAndEveryChunkTranscribed)
{
    const MeetingKillCase c = GetParam();
    // The hold must be in place before any audio is spoken, or the chunk would be answered as soon
    // as it closes.
    if (c.stillTranscribing)
        calls.hold(*c.stillTranscribing);
    viewModel->startMeeting();
    time().settle();
    ASSERT_TRUE(viewModel->isRecording());
    const std::optional<QString> folder = DiskAudioRecorder::accountMeetingsFolder(documents.path(), t.h.scope.current());
    ASSERT_TRUE(folder);
    // Worked out while the controller lives, since the session id goes away with it.
    const QString session = *folder + QLatin1Char('/') + viewModel->currentSessionId()->toString(QUuid::WithoutBraces).toUpper();
    // In the 75-second case chunk 0 is transcribed, chunk 1 is closed but unanswered, and chunk 2
    // is open with 15 seconds in it.
    speak(c.killAt);

    // The kill: the disk keeps what it holds now, and nothing of the application's own ending
    // (which closes the open chunk) reaches it.
    const QString image = documents.filePath(QStringLiteral("at-the-kill"));
    ASSERT_TRUE(test::copyFiles(session, image));
    viewModel.reset();
    if (c.stillTranscribing)
        calls.release(*c.stillTranscribing);
    // What is left of the old controller's work must run out before the copy goes back. Otherwise
    // it could still change or delete the files just restored.
    time().settle();
    ASSERT_TRUE(test::copyFiles(image, session));
    ASSERT_TRUE(QDir(image).removeRecursively());
    EXPECT_TRUE(store->meetingSessions().isEmpty());

    viewModel = makeViewModel();
    time().settle();
    // A failure prints the captured log, which shows how far the recovery came.
    ASSERT_EQ(store->meetingSessions().size(), 1) << log.texts().join(QLatin1Char('\n')).toStdString();
    const MeetingSession recovered = store->meetingSessions().first();
    EXPECT_TRUE(recovered.interrupted);
    EXPECT_EQ(recovered.transcript, c.transcript);
    // A kill loses at most about the last second of the chunk being recorded.
    EXPECT_GE(recovered.duration, c.killAt - 1.1);
    EXPECT_LE(recovered.duration, c.killAt + 0.1);
    EXPECT_EQ(presentation.banners, QStringList{QStringLiteral("An interrupted meeting was recovered into Recent")});
    // Once the meeting is in the store, its folder with the audio is deleted.
    EXPECT_FALSE(QFileInfo::exists(session));
}

INSTANTIATE_TEST_SUITE_P(
    Kills, MeetingKills,
    ::testing::Values(MeetingKillCase{"in_the_first_chunk_before_any_words", 12, std::nullopt, QStringLiteral("Chunk 0.")},
                      MeetingKillCase{"in_the_second_chunk", 45, std::nullopt, QStringLiteral("Chunk 0. Chunk 1.")},
                      MeetingKillCase{"in_the_third_chunk_the_second_still_transcribing", 75, 1, QStringLiteral("Chunk 0. Chunk 1. Chunk 2.")}),
    [](const ::testing::TestParamInfo<MeetingKillCase>& info) { return std::string(info.param.name); });

// With no way to transcribe at the next start, the interrupted meeting's audio waits, untouched,
// and is transcribed once the way is there.
TEST_F(MeetingRecordingViewModelTest, AnInterruptedMeetingWaitsForTranscriptionBeforeItsAudioIsTranscribed)
{
    viewModel->startMeeting();
    time().settle();
    speak(45);
    // Built before the reset for the same reason as in the kill test: the id is lost with the
    // controller.
    const QString session = *DiskAudioRecorder::accountMeetingsFolder(documents.path(), t.h.scope.current()) + QLatin1Char('/')
                            + viewModel->currentSessionId()->toString(QUuid::WithoutBraces).toUpper();
    viewModel.reset();
    time().settle();

    // Set before the new controller is made, because the recovery is tried as soon as it starts.
    readiness = {MeetingTranscriptionReadiness::Kind::signedOut, {}, {}};
    viewModel = makeViewModel();
    time().settle();
    EXPECT_TRUE(store->meetingSessions().isEmpty());
    // The audio is the only copy of the meeting at this point, so a recovery that cannot
    // transcribe must not delete it.
    EXPECT_TRUE(QFileInfo::exists(session + QStringLiteral("/chunk_001.wav")));
    EXPECT_TRUE(presentation.banners.isEmpty());

    readiness = MeetingTranscriptionReadiness::ready(MeetingTranscriptionReadiness::Route::managedCloud);
    // The refresh alone sets the waiting recovery going; no further restart is needed.
    viewModel->refreshTranscriptionReadiness();
    time().settle();
    ASSERT_EQ(store->meetingSessions().size(), 1);
    EXPECT_EQ(store->meetingSessions().first().transcript, QStringLiteral("Chunk 0. Chunk 1."));
    EXPECT_FALSE(QFileInfo::exists(session));
}

TEST_F(MeetingRecordingViewModelTest, ExportWritesTheThreeFilesAndLeavesTheRevealToTheAlert)
{
    // With nothing recorded there is no path, and the reason goes to the error message.
    EXPECT_EQ(test::finishOn(time(), viewModel->exportTranscript()), std::nullopt);
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("No transcript to export"));

    recordMeeting(5.5);
    const auto path = test::finishOn(time(), viewModel->exportTranscript());
    ASSERT_TRUE(path);
    // Only the alert's "Show in Files" opens the folder.
    EXPECT_EQ(presentation.revealed, QStringList());
    EXPECT_TRUE(viewModel->showExportSuccess());
    EXPECT_EQ(viewModel->exportedFilePath(), *path);
    // The returned path names the text file; the other two share its folder and base name and
    // differ in the extension.
    for (const char* extension : {".txt", ".md", ".srt"}) {
        QString other = *path;
        other.replace(QStringLiteral(".txt"), QLatin1String(extension));
        EXPECT_TRUE(QFile::exists(other)) << extension;
    }
    QFile text(*path);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(text.readAll());
    // The 5.5 seconds show as 00:00:05 because fractions are cut off, and the file ends without a
    // line break.
    EXPECT_TRUE(content.endsWith(QStringLiteral("================================\nTotal Duration: 00:00:05\nTotal Segments: 1"))) << content.toStdString();
    EXPECT_TRUE(viewModel->statusMessage()->startsWith(QStringLiteral("Exported transcript bundle: Meeting_Transcript_")));
}

TEST_F(MeetingRecordingViewModelTest, TwoExportsInOneSecondKeepBothBundles)
{
    recordMeeting(5.5);
    const auto first = test::finishOn(time(), viewModel->exportTranscript());
    // Both exports fall in the same second and would get the same name. The second takes a suffix
    // for its whole bundle, so no file of the first is overwritten.
    const auto second = test::finishOn(time(), viewModel->exportTranscript());
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(second->endsWith(QStringLiteral("_2.txt"))) << second->toStdString();
    for (const QString& path : {*first, *second}) {
        for (const char* extension : {".txt", ".md", ".srt"}) {
            QString file = path;
            file.replace(QStringLiteral(".txt"), QLatin1String(extension));
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        }
    }
}

TEST_F(MeetingRecordingViewModelTest, TheTextLayoutStampsParagraphsAfterLongSilences)
{
    // The starts lie 390 and then 300 seconds apart. The first gap opens a new paragraph with a
    // stamp of its own, while the second does not, so "Third" joins the line of "Second".
    const QList<TranscriptSegment> segments{TranscriptSegment::make(QStringLiteral("First"), 10, Date(0), 0),
                                            TranscriptSegment::make(QStringLiteral("Second"), 400, Date(0), 0),
                                            TranscriptSegment::make(QStringLiteral("Third"), 700, Date(0), 0)};
    const QString content = MeetingRecordingViewModel::buildTranscriptContent(segments, 3725, Date(0));
    // The first line is left out of the comparison. 3725 seconds are one hour, two minutes and
    // five seconds, the total expected at the end.
    const QStringList lines = content.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.mid(1), (QStringList{"================================", "", "[00:00:10] First", "", "[00:06:40] Second Third", "",
                                         "================================", "Total Duration: 01:02:05", "Total Segments: 3"}));
    // Seconds are cut, not rounded: 59.9 stays in its minute. Hours do not wrap at a day and may
    // grow past two digits.
    EXPECT_EQ(MeetingRecordingViewModel::formatTimestamp(59.9), QStringLiteral("00:00:59"));
    EXPECT_EQ(MeetingRecordingViewModel::formatTimestamp(360000), QStringLiteral("100:00:00"));
}

TEST_F(MeetingRecordingViewModelTest, ASummaryReplacesARunningOneAndABlankMeetingSaysItHasNoTranscript)
{
    viewModel->startMeeting();
    time().settle();
    viewModel->requestSummaryGeneration();
    time().settle();
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("Stop recording before generating summary"));
    viewModel->stopMeeting();
    time().settle();

    // A reply with enough words to summarize. Chunk indices begin at 0 again in each meeting, so
    // it serves the one recorded next.
    calls.replies.emplace(0, Result<STTTranscriptionResult, StreamingTranscriberError>(test::FakeMeetingCalls::text(QStringLiteral(
                                 "We agreed to move the launch to Friday because the build is not ready yet. Kim sends the notes."))));
    recordMeeting(5);
    viewModel->requestSummaryGeneration();
    time().settle();
    // Settling runs only what is due now, and the summary takes some virtual time, so it is still
    // under way here.
    EXPECT_EQ(viewModel->postProcessingState(), MeetingPostProcessingState::summarizing);
    // Asked again while the first runs: the first is cancelled, the second runs to its end.
    viewModel->requestSummaryGeneration();
    time().advance(5s);
    EXPECT_EQ(viewModel->postProcessingState(), MeetingPostProcessingState::idle);
    EXPECT_EQ(viewModel->statusMessage(), QStringLiteral("Summary generated"));
    ASSERT_TRUE(viewModel->summaryDocument());
    EXPECT_EQ(viewModel->summaryDocument()->keyPointSections.at(0).title, QStringLiteral("Key Discussion Points"));
    // The document goes into the saved meeting as well as onto the screen, and both must be the
    // same.
    EXPECT_EQ(store->meetingSessions().first().summaryDocument, viewModel->summaryDocument());
    // One document for two requests: the cancelled one must not deliver its result.
    EXPECT_EQ(workspace.shown.size(), 1);

    // A result for a meeting that is not saved (any more) cannot be stored: that is a failure.
    viewModel->loadSession(MeetingSession{.transcript = QStringLiteral(
                                              "We agreed to move the launch to Friday because the build is not ready yet. Kim sends the notes.")});
    // The text is long enough, so the summary itself can be made. It fails at the storing, since
    // the loaded meeting was never put in the store, and nothing more is shown in the workspace.
    viewModel->requestSummaryGeneration();
    time().advance(5s);
    EXPECT_EQ(viewModel->statusMessage(), QStringLiteral("Summary failed"));
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("The meeting is no longer saved, so the result could not be stored."));
    EXPECT_EQ(workspace.shown.size(), 1);

    viewModel->loadSession(MeetingSession{.transcript = QStringLiteral("  ")});
    viewModel->requestSummaryGeneration();
    time().settle();
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("No transcript available to summarize"));
}

// Where a summary or key points cannot be made, the request's own kind keeps why (its gate's text
// or the job's refusal) for its pane to say, until one is made or the meeting on screen changes.
TEST_F(MeetingRecordingViewModelTest, WhereNoSummaryOrKeyPointsCanBeMadeTheRequestKeepsWhyUntilTheMeetingOnScreenChanges)
{
    // The same words as a recorded reply elsewhere, long enough for both kinds of request to be
    // accepted.
    const QString longMeeting = QStringLiteral("We agreed to move the launch to Friday because the build is not ready yet. Kim sends the notes.");
    struct Row {
        const char* name;
        // Puts the row's meeting on screen. It runs anew for each request, because the end of each
        // round loads another meeting.
        std::function<void()> meeting;
        QString summaryWhy;
        QString keyPointsWhy;
    };
    const std::vector<Row> rows{
        {"while the meeting records",
         [&] {
             viewModel->startMeeting();
             time().settle();
         },
         QStringLiteral("Stop recording before generating summary"), QStringLiteral("Stop recording before generating key points")},
        {"a meeting without words", [&] { viewModel->loadSession(MeetingSession{.transcript = QStringLiteral(" \n ")}); },
         QStringLiteral("No transcript available to summarize"), QStringLiteral("No transcript available to extract key points")},
        {"a meeting of six words", [&] { viewModel->loadSession(MeetingSession{.transcript = QStringLiteral("We agreed to ship on Friday.")}); },
         QStringLiteral("The transcript is too short to generate a useful result."),
         QStringLiteral("The transcript is too short to generate a useful result.")},
    };
    for (const Row& row : rows) {
        // Each meeting is tried with both requests, to show that a refusal goes to the kind that
        // was asked for and not to the other.
        for (const bool summary : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (summary ? ", a summary" : ", key points"));
            row.meeting();
            summary ? viewModel->requestSummaryGeneration() : viewModel->requestKeyPointsExtraction();
            // The first two rows are refused at once, but the six-word one only by the job, which
            // needs time to run.
            time().advance(5s);
            EXPECT_EQ(summary ? viewModel->summaryRefusal() : viewModel->keyPointsRefusal(), summary ? row.summaryWhy : row.keyPointsWhy);
            EXPECT_EQ(summary ? viewModel->keyPointsRefusal() : viewModel->summaryRefusal(), std::nullopt) << "the other pane has nothing to say";
            // Only the recording row gets here. Its meeting has to stop before another one is put
            // on screen.
            if (viewModel->isRecording()) {
                viewModel->stopMeeting();
                time().settle();
            }
            // Another meeting on screen: nothing to say; asked for there, it is made.
            viewModel->loadSession(MeetingSession{.transcript = longMeeting});
            EXPECT_EQ(viewModel->summaryRefusal(), std::nullopt);
            EXPECT_EQ(viewModel->keyPointsRefusal(), std::nullopt);
        }
    }
}

TEST_F(MeetingRecordingViewModelTest, KeyPointsAndTheSummaryCarryTitlesOfTheirOwn)
{
    calls.replies.emplace(0, Result<STTTranscriptionResult, StreamingTranscriberError>(test::FakeMeetingCalls::text(QStringLiteral(
                                 "We agreed to move the launch to Friday because the build is not ready yet. Kim sends the notes."))));
    // One recorded meeting serves both requests, so the two titles can differ only by the kind of
    // document.
    recordMeeting(5);
    viewModel->requestKeyPointsExtraction();
    time().advance(5s);
    viewModel->requestSummaryGeneration();
    time().advance(5s);
    ASSERT_EQ(workspace.shown.size(), 2);
    EXPECT_TRUE(workspace.shown[0].startsWith(QStringLiteral("Meeting Key Points \u2014 "))) << workspace.shown[0].toStdString();
    EXPECT_TRUE(workspace.shown[1].startsWith(QStringLiteral("Meeting Summary \u2014 "))) << workspace.shown[1].toStdString();
    // With the leading words cut off, the rest of both titles must be equal, though five seconds
    // of virtual time lie between the requests.
    EXPECT_EQ(workspace.shown[0].mid(QStringLiteral("Meeting Key Points").size()), workspace.shown[1].mid(QStringLiteral("Meeting Summary").size()));
}
