// The application's end while a meeting records, over the real meeting controller (its microphone
// and transcriber faked), each ending followed by the next start: what that start finds. The user's
// own endings (the stop chord, Quit from the tray, the session's termination signal at a logout)
// save the meeting whole before the application ends, and the next start recovers nothing; a kill
// leaves the meeting to the next start, which recovers it marked interrupted. A Quit that cannot
// wait (the last chunk's transcription never answers, or Quit asked again) ends the application
// anyway, and the next start recovers what the meeting left.

#include "meetings/MeetingFinishBeforeQuit.h"

#include "MeetingViewModelHarness.h"
#include "support/FileHelpers.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

enum class Ending { stopChord, quitFromTheTray, logout, kill, quitWhileTheLastChunkHangs, quitAskedTwice };

struct EndingCase {
    const char* name;
    Ending ending;
    // What the next start shows in Recent.
    bool interrupted;
    QString transcript;
};

void PrintTo(const EndingCase& c, std::ostream* out)
{
    *out << c.name;
}

class MeetingEndings : public test::MeetingViewModelTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(MeetingEndings, TheUsersOwnEndingSavesTheMeetingAndOnlyAKillLeavesItToTheNextStart)
{
    const EndingCase& c = GetParam();
    bool quit = false;
    MeetingFinishBeforeQuit finisher({viewModel.get(), &time().scheduler(), [&] { quit = true; }});
    const bool hangs = c.ending == Ending::quitWhileTheLastChunkHangs || c.ending == Ending::quitAskedTwice;
    if (hangs)
        calls.hold(1);

    viewModel->startMeeting();
    time().settle();
    ASSERT_TRUE(viewModel->isRecording());
    const std::optional<QString> folder = DiskAudioRecorder::accountMeetingsFolder(documents.path(), t.h.scope.current());
    ASSERT_TRUE(folder);
    const QString session = *folder + QLatin1Char('/') + viewModel->currentSessionId()->toString(QUuid::WithoutBraces).toUpper();
    speak(45);

    switch (c.ending) {
    case Ending::stopChord:
        viewModel->stopMeeting();
        time().settle();
        break;
    case Ending::quitFromTheTray:
    case Ending::logout:
        finisher.requestQuit(c.ending == Ending::logout ? QStringLiteral("signal 15") : QStringLiteral("tray"));
        EXPECT_FALSE(quit) << "it ended before the meeting was saved";
        time().settle();
        EXPECT_TRUE(quit) << "the application never ended";
        EXPECT_EQ(store->meetingSessions().size(), 1) << "it ended before the meeting was saved";
        break;
    case Ending::quitWhileTheLastChunkHangs:
        finisher.requestQuit(QStringLiteral("tray"));
        time().settle();
        EXPECT_FALSE(quit) << "it did not wait for the meeting";
        time().advance(MeetingFinishBeforeQuit::kMeetingWait);
        EXPECT_TRUE(quit) << "the wait had no end";
        break;
    case Ending::quitAskedTwice:
        finisher.requestQuit(QStringLiteral("tray"));
        time().settle();
        EXPECT_FALSE(quit);
        finisher.requestQuit(QStringLiteral("tray"));
        time().settle();
        EXPECT_TRUE(quit) << "asked again, it still waited";
        break;
    case Ending::kill:
        break;
    }
    // The process ends: the disk keeps what it holds now, and what the controller would still do
    // as it goes (close the open chunk) does not reach it.
    const QString image = documents.filePath(QStringLiteral("at-the-end"));
    const bool left = QFileInfo::exists(session);
    if (left)
        ASSERT_TRUE(test::copyFiles(session, image));
    viewModel.reset();
    calls.releaseAll();
    time().settle();
    if (left) {
        QDir(session).removeRecursively();
        ASSERT_TRUE(test::copyFiles(image, session));
        ASSERT_TRUE(QDir(image).removeRecursively());
    }
    calls.held.clear();

    // The next start.
    viewModel = makeViewModel();
    time().settle();
    ASSERT_EQ(store->meetingSessions().size(), 1) << log.texts().join(QLatin1Char('\n')).toStdString();
    const MeetingSession shown = store->meetingSessions().first();
    EXPECT_EQ(shown.interrupted, c.interrupted);
    EXPECT_EQ(shown.transcript, c.transcript);
    EXPECT_EQ(presentation.banners.size(), c.interrupted ? 1 : 0) << presentation.banners.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(QFileInfo::exists(session)) << "the meeting's folder was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, MeetingEndings,
    ::testing::Values(EndingCase{"the_stop_chord", Ending::stopChord, false, QStringLiteral("Chunk 0. Chunk 1.")},
                      EndingCase{"quit_from_the_tray", Ending::quitFromTheTray, false, QStringLiteral("Chunk 0. Chunk 1.")},
                      EndingCase{"a_logout", Ending::logout, false, QStringLiteral("Chunk 0. Chunk 1.")},
                      EndingCase{"a_kill", Ending::kill, true, QStringLiteral("Chunk 0. Chunk 1.")},
                      EndingCase{"quit_while_the_last_chunk_never_answers", Ending::quitWhileTheLastChunkHangs, true,
                                 QStringLiteral("Chunk 0. Chunk 1.")},
                      EndingCase{"quit_asked_twice", Ending::quitAskedTwice, true, QStringLiteral("Chunk 0. Chunk 1.")}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// With no meeting recording (none ever, or one saved already), Quit ends the application at once.
TEST_F(MeetingEndings, WithNoMeetingRecordingQuitEndsAtOnce)
{
    for (const bool recordedOne : {false, true}) {
        SCOPED_TRACE(recordedOne ? "after a saved meeting" : "no meeting");
        if (recordedOne)
            recordMeeting(12);
        bool quit = false;
        MeetingFinishBeforeQuit finisher({viewModel.get(), &time().scheduler(), [&] { quit = true; }});
        finisher.requestQuit(QStringLiteral("tray"));
        time().settle();
        EXPECT_TRUE(quit);
        EXPECT_FALSE(finisher.isWaitingForTheMeeting());
    }
}

}  // namespace
