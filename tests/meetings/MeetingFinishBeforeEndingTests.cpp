// The endings of a meeting being recorded, over the real meeting controller (its microphone and
// transcriber faked). The application's end, each followed by the next start: what that start
// finds. The user's own endings (the stop chord, Quit from the tray, the session's termination
// signal at a logout) save the meeting whole before the application ends, and the next start
// recovers nothing; a kill leaves the meeting to the next start, which recovers it marked
// interrupted. A Quit that cannot wait (the last chunk's transcription never answers, or Quit
// asked again) ends the application anyway, and the next start recovers what the meeting left.
// And the account's change, each followed by the account signing in again: whatever the change,
// nothing of the meeting is lost, and the account finds it in Recent with all it recorded.

#include "meetings/MeetingFinishBeforeEnding.h"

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
    MeetingFinishBeforeEnding finisher({viewModel.get(), &time().scheduler(), [&] { quit = true; }});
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
        time().advance(MeetingFinishBeforeEnding::kMeetingWait);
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
        MeetingFinishBeforeEnding finisher({viewModel.get(), &time().scheduler(), [&] { quit = true; }});
        finisher.requestQuit(QStringLiteral("tray"));
        time().settle();
        EXPECT_TRUE(quit);
        EXPECT_FALSE(finisher.isWaitingForTheMeeting());
    }
}

// How the signed-in account changes during the meeting, as the account manager asks before it.
enum class AccountEnding { signOut, otherAccount, sessionLost, signOutWhileTheLastChunkHangs };

struct AccountEndingCase {
    const char* name;
    AccountEnding ending;
    bool paused;
    // Saved at the change as its stop chord saves it; otherwise kept in its folder and recovered,
    // marked interrupted, at the account's next sign-in.
    bool savedAtTheChange;
};

void PrintTo(const AccountEndingCase& c, std::ostream* out)
{
    *out << c.name;
}

class MeetingAccountEndings : public test::MeetingViewModelTest, public ::testing::WithParamInterface<AccountEndingCase> {};

// 45 seconds into a meeting of 30-second chunks (its second chunk recording, or closed by a
// pause), the account changes; then the account signs in again.
TEST_P(MeetingAccountEndings, NothingOfTheMeetingIsLostAndItsAccountFindsItWholeAfterSigningInAgain)
{
    const AccountEndingCase& c = GetParam();
    MeetingFinishBeforeEnding finisher({viewModel.get(), &time().scheduler(), [] { ADD_FAILURE() << "an account change quit"; }});
    if (c.ending == AccountEnding::signOutWhileTheLastChunkHangs)
        calls.hold(1);
    const QUuid account = t.account;
    viewModel->startMeeting();
    time().settle();
    ASSERT_TRUE(viewModel->isRecording());
    const QString session = *DiskAudioRecorder::accountMeetingsFolder(documents.path(), t.h.scope.current()) + QLatin1Char('/')
                            + viewModel->currentSessionId()->toString(QUuid::WithoutBraces).toUpper();
    const QUuid id = *viewModel->currentSessionId();
    speak(45);
    if (c.paused) {
        viewModel->pauseMeeting();
        time().settle();
    }

    // What the account manager does: asks, waits, then changes the account.
    bool asked = false;
    auto asking = [](MeetingFinishBeforeEnding& f, bool serves, bool* done) -> QCoro::Task<void> {
        QCoro::Task<void> finishing = f.finishBeforeAccountChange(QStringLiteral("test"), serves);
        co_await std::move(finishing);
        *done = true;
    }(finisher, c.ending != AccountEnding::sessionLost, &asked);
    t.h.settle();
    if (c.ending == AccountEnding::signOutWhileTheLastChunkHangs) {
        EXPECT_FALSE(asked) << "it did not wait for the meeting";
        time().advance(MeetingFinishBeforeEnding::kMeetingWait);
        t.h.settle();
    }
    ASSERT_TRUE(asked) << "the account change was never let go on";
    EXPECT_EQ(store->meetingSessions().size(), c.savedAtTheChange ? 1 : 0);
    // Its length as the change comes: a meeting the change did not wait for records until then.
    const double length = viewModel->elapsedTime();
    EXPECT_GE(length, 44.9);
    const std::optional<QUuid> next = c.ending == AccountEnding::otherAccount ? std::optional<QUuid>(QUuid::createUuid()) : std::nullopt;
    t.h.scope.transition(next);
    calls.releaseAll();
    t.h.settle();

    // Away: nothing of it shows for anybody else, and nothing of it is deleted.
    EXPECT_FALSE(viewModel->isRecording());
    EXPECT_TRUE(viewModel->transcript().isEmpty());
    EXPECT_TRUE(store->meetingSessions().isEmpty());
    if (c.savedAtTheChange) {
        EXPECT_FALSE(QFileInfo::exists(session)) << "the saved meeting's folder was left behind";
    } else {
        EXPECT_TRUE(QFileInfo::exists(session + QStringLiteral("/transcribed-segments.json"))) << "the meeting's folder was not kept";
        // The second chunk: recorded when the account changed, or closed by the pause and still
        // being transcribed; a paused meeting whose chunks were all transcribed keeps their words.
        if (!c.paused || c.ending == AccountEnding::signOutWhileTheLastChunkHangs)
            EXPECT_TRUE(QFileInfo::exists(session + QStringLiteral("/chunk_001.wav"))) << "the audio not yet transcribed was deleted";
    }

    // Signed in again.
    t.h.scope.transition(account);
    t.h.settle();
    ASSERT_EQ(store->meetingSessions().size(), 1) << log.texts().join(QLatin1Char('\n')).toStdString();
    const MeetingSession found = store->meetingSessions().first();
    EXPECT_EQ(found.id, id);
    EXPECT_EQ(found.transcript, QStringLiteral("Chunk 0. Chunk 1."));
    EXPECT_NEAR(found.duration, length, 0.5);
    EXPECT_EQ(found.interrupted, !c.savedAtTheChange);
    EXPECT_FALSE(QFileInfo::exists(session)) << "the meeting's folder was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    AccountEndings, MeetingAccountEndings,
    ::testing::Values(AccountEndingCase{"a_sign_out", AccountEnding::signOut, false, true},
                      AccountEndingCase{"a_sign_out_while_paused", AccountEnding::signOut, true, true},
                      AccountEndingCase{"another_account_signing_in", AccountEnding::otherAccount, false, true},
                      AccountEndingCase{"another_account_signing_in_while_paused", AccountEnding::otherAccount, true, true},
                      AccountEndingCase{"the_session_lost", AccountEnding::sessionLost, false, false},
                      AccountEndingCase{"the_session_lost_while_paused", AccountEnding::sessionLost, true, false},
                      AccountEndingCase{"a_sign_out_while_the_last_chunk_never_answers", AccountEnding::signOutWhileTheLastChunkHangs, false, false},
                      AccountEndingCase{"a_sign_out_while_paused_and_the_last_chunk_never_answers", AccountEnding::signOutWhileTheLastChunkHangs,
                                        true, false}),
    [](const ::testing::TestParamInfo<AccountEndingCase>& info) { return std::string(info.param.name); });

}  // namespace
