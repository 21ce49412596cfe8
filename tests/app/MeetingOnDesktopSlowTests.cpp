// A meeting through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h): the user
// presses the meeting chord (the trigger key with Shift), the main window's Meetings section shows
// and records while speech plays into the null sink, the loopback backend's cloud transcription
// hears the words, the notch shows the meeting while it records, and the chord again stops and
// saves the meeting, with no chunk audio left behind; the screen shows the timed rows, and the
// transcript exports to the Documents folder. The desktop shortens the meeting's chunks
// (PLOXEN_MEETING_CHUNK_SECONDS) so that a meeting of several chunks lasts seconds, not minutes.

#include "MeetingsPageOnDesktop.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/SpokenWords.h"
#include "support/StoredHistory.h"

#include "platform/WavFile.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// About 18 seconds of speech from espeak-ng: `sentence` said three times at a slow pace, written
// to `path`. False when espeak-ng could not make it.
bool writeMeetingSpeech(const QString& path, const QString& sentence)
{
    return test::writeSpokenWords(QStringList{sentence, sentence, sentence}.join(QLatin1Char(' ')), path, QString());
}

TEST(MeetingOnDesktop, TheChordRecordsTranscribesAndSavesAMeeting)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    // 10 s chunks under about 18 s of speech: two full chunks and a short last one, which the
    // chord ends well before a fourth would begin.
    desktop.environment().insert(QStringLiteral("PLOXEN_MEETING_CHUNK_SECONDS"), QStringLiteral("10"));
    // Cloud mode: the user turned the on-device model off, so the cloud model writes the summary.
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("useLocalLLM"), QStringLiteral("bool"), false)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("We agreed to ship the release on Friday.")},
                            {QStringLiteral("language"), QStringLiteral("en")}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));

    // The speech is played once: two full chunks and a short last one.
    const QString speech = desktop.workPath(QStringLiteral("meeting-speech.wav"));
    if (!writeMeetingSpeech(speech, QStringLiteral("We agreed to ship the release on Friday and review the budget next week.")))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng could not make the speech";

    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Starting session"), 30s)) << log();
    ASSERT_TRUE(desktop.logText().contains(QStringLiteral("Initialized with chunk duration: 10.0s"))) << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Stop")).has_value(); }, 10s))
        << log();
    // The notch shows the meeting recording, with its running time.
    const QRegularExpression recordingAtTheNotch(QStringLiteral("^Meeting \\d{2}:\\d{2}$"));
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QStringList names = desktop.ownElementNames({QStringLiteral("push button")});
            return std::any_of(names.begin(), names.end(), [&](const QString& name) { return recordingAtTheNotch.match(name).hasMatch(); });
        },
        10s))
        << log();
    ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Chunk #1 completed: 1 segments"), 60s)) << log();

    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Meeting sessions saved to UserDefaults - Count: 1"), 60s)) << log();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Session ended with 3 segments"))) << log();
    const QString heard = QStringLiteral("We agreed to ship the release on Friday.");
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame({QStringLiteral("text"), QStringLiteral("label")}, heard).has_value(); }, 10s))
        << log();

    // The transcript bundle, from the insights panel's Info tab.
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab")}, QStringLiteral("Info"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Export transcript"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Show in Files")).has_value(); }, 10s))
        << log();
    QStringList exported;
    const QString exports = QDir(desktop.environment().value(QStringLiteral("HOME"))).filePath(QStringLiteral("Documents/Ploxen/Exports"));
    for (QDirIterator it(exports, {QStringLiteral("Meeting_Transcript_*")}, QDir::Files); it.hasNext();)
        exported << QFileInfo(it.next()).suffix();
    exported.sort();
    EXPECT_EQ(exported, (QStringList{"md", "srt", "txt"})) << log();

    // The summary, asked for from the dock once the export's alert is closed: a screen reader
    // tells the dock's control from the insights panel's tab of the same caption, and reads the
    // summary's overview.
    const QStringList buttons = desktop.ownElementNames({QStringLiteral("push button")});
    const QStringList tabs = desktop.ownElementNames({QStringLiteral("page tab")});
    for (const char* control : {"Summarize meeting", "Extract key points"})
        EXPECT_EQ(buttons.count(QString::fromUtf8(control)), 1) << control << ": " << buttons.join(QStringLiteral(" | ")).toStdString();
    for (const char* tab : {"Summary", "Key Points"}) {
        EXPECT_EQ(tabs.count(QString::fromUtf8(tab)), 1) << tab << ": " << tabs.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(buttons.contains(QString::fromUtf8(tab))) << tab << ": " << buttons.join(QStringLiteral(" | ")).toStdString();
    }
    const QString overview = QStringLiteral("The team agreed to publish version two on Friday and to go over the marketing budget "
                                            "with finance early next week.");
    const QJsonObject summary{{QStringLiteral("title"), QStringLiteral("Release planning")},
                              {QStringLiteral("overview"), overview},
                              {QStringLiteral("decisions"), QJsonArray{QJsonObject{{QStringLiteral("headline"), QStringLiteral("Version two goes out on Friday")}},
                                                                       QJsonObject{{QStringLiteral("headline"), QStringLiteral("Budget review next week")}},
                                                                       QJsonObject{{QStringLiteral("headline"), QStringLiteral("Finance joins the review")}}}}};
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact)))});
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("OK"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Summarize meeting"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QStringList texts = desktop.ownElementNames({QStringLiteral("text"), QStringLiteral("label")});
            return std::any_of(texts.begin(), texts.end(), [](const QString& text) { return text.contains(QStringLiteral("publish version two")); });
        },
        30s))
        << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("publish version two"))) << log();
    // The meeting's words stay out of the log; no chunk audio is left.
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("ship the release"))) << log();
    int wavs = 0;
    for (QDirIterator it(desktop.workPath(QString()), {QStringLiteral("chunk_*.wav")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++wavs;
    EXPECT_EQ(wavs, 0);
    ASSERT_TRUE(desktop.stopPloxen());
}

// While a meeting records, the tray's first entry says so: "Stop Recording", which stops the
// meeting as its chord does, and starts no dictation beside it.
TEST(MeetingOnDesktop, TheTraySaysStopRecordingWhileAMeetingRecordsAndStopsIt)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto meetingStops = [&] { return desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Stop")).has_value(); };

    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Starting session"), 30s)) << log();
    ASSERT_TRUE(test::waitUntil(meetingStops, 10s)) << log();

    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Stop Recording"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Session ended"), 30s)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return !meetingStops(); }, 10s)) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Starting recording..."))) << "the entry started a dictation\n" << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Killed outright in the middle of a meeting's chunk, speech still playing into the microphone
// (15 s chunks, the kill about 7 s into the second): the next launch recovers the whole meeting
// into Recent, marked as interrupted. Its length is the time it recorded, not the closed chunk's,
// and its transcript holds the words of the chunk the kill cut short, whose audio the cloud hears
// at the relaunch; no session folder is left behind.
TEST(MeetingOnDesktop, AMeetingKilledWhileRecordingComesBackInRecentAtTheNextLaunch)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    desktop.environment().insert(QStringLiteral("PLOXEN_MEETING_CHUNK_SECONDS"), QStringLiteral("15"));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString closedWords = QStringLiteral("The budget review moves to Thursday.");
    const QString cutShortWords = QStringLiteral("The new office opens in March.");
    const QJsonObject reply{{QStringLiteral("text"), closedWords}, {QStringLiteral("language"), QStringLiteral("en")}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    // About 35 seconds of speech: it still plays when the kill lands.
    const QString speech = desktop.workPath(QStringLiteral("meeting-speech.wav"));
    if (!writeMeetingSpeech(speech, QStringLiteral("The budget review moves to Thursday and the release stays on Friday, "
                                                   "and the new office opens in March once the move is done.")))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng could not make the speech";

    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Starting session"), 30s)) << log();
    // The meeting has recorded at least this long (it began a moment before its line was read).
    QElapsedTimer recording;
    recording.start();
    ASSERT_TRUE(desktop.logText().contains(QStringLiteral("Initialized with chunk duration: 15.0s"))) << log();
    // Played as `play` plays it, but without waiting for its end: the kill comes while it plays.
    QProcess speaking;
    speaking.setProcessEnvironment(desktop.environment());
    speaking.start(QStringLiteral("paplay"), {QStringLiteral("--device=ploxen_test_sink"), speech});
    ASSERT_TRUE(speaking.waitForStarted(10000)) << speaking.errorString().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Chunk #0 completed: 1 segments"), 60s)) << log();
    // The user speaks on into the second chunk; the kill lands in its middle.
    const qint64 killAt = 22000;
    if (recording.elapsed() < killAt)
        test::pauseFor(std::chrono::milliseconds(killAt - recording.elapsed()));
    ASSERT_EQ(speaking.state(), QProcess::Running) << "the speech ended before the kill";
    const double recorded = double(recording.elapsed()) / 1000.0;
    ASSERT_LT(recorded, 30.0) << "the kill came after the second chunk had closed";
    ASSERT_TRUE(desktop.killPloxen()) << desktop.error().toStdString();
    speaking.kill();
    speaking.waitForFinished(10000);

    const QString meetings = QDir(desktop.environment().value(QStringLiteral("HOME"))).filePath(QStringLiteral("Documents/Ploxen/Meetings"));
    const auto sessionFolders = [&] {
        QStringList folders;
        for (QDirIterator it(meetings, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            if (!QUuid::fromString(QFileInfo(path).fileName()).isNull() && QFileInfo(path).dir().dirName() != QLatin1String("Accounts"))
                folders << path;
        }
        return folders;
    };
    ASSERT_EQ(sessionFolders().size(), 1) << log();

    // At the relaunch the cloud hears the chunk the kill cut short: the speech of its seven
    // seconds or so.
    const QJsonObject later{{QStringLiteral("text"), cutShortWords}, {QStringLiteral("language"), QStringLiteral("en")}};
    desktop.backend().setTranscriptionReply(QJsonDocument(later).toJson(QJsonDocument::Compact));
    const qsizetype heardBefore = desktop.backend().requestsTo("/functions/v1/transcribe").size();
    ASSERT_TRUE(desktop.startTray() && desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recovered interrupted meeting with 2 segments"), 60s)) << log();
    const QList<test::RecordedRequest> heard = desktop.backend().requestsTo("/functions/v1/transcribe");
    ASSERT_EQ(heard.size(), heardBefore + 1) << log();
    const QByteArray body = heard.last().body;
    const auto audio = WavFile::decode(body.mid(body.indexOf("RIFF")));
    ASSERT_TRUE(audio.ok()) << audio.error().toStdString();
    const double cutShort = double(audio.value().frameCount()) / audio.value().sampleRate;
    EXPECT_GE(cutShort, 4.0) << "of the chunk being recorded, " << recorded - 15.0 << " s long, little reached the disk";
    const std::vector<float>& samples = audio.value().channels.front();
    // The loudest sample by its size: a negative one counts as much as a positive one.
    const float loudest = samples.empty() ? 0.0f : std::abs(*std::max_element(samples.begin(), samples.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(loudest, 0.05f)
        << "the chunk cut short holds no speech";

    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    ASSERT_TRUE(test::openMeetingsPage(desktop));
    ASSERT_TRUE(desktop.clickOwnElement(test::kMeetingsPageTab, QStringLiteral("Recent"))) << desktop.error().toStdString();
    // The recovered meeting's card says it was interrupted, and how long it recorded: the whole
    // meeting but for the last second or so, not its closed chunk's 15 seconds.
    QString card;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            for (const QString& name : desktop.ownElementNames({QStringLiteral("push button")})) {
                if (name.endsWith(QStringLiteral(", interrupted")))
                    card = name;
            }
            return !card.isEmpty();
        },
        30s))
        << desktop.ownElementNames({QStringLiteral("push button")}).join(QStringLiteral(" | ")).toStdString();
    ASSERT_FALSE(card.isEmpty());
    const QStringList shownTexts = desktop.ownElementNames({QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("static")});
    const QRegularExpression lengthShown(QStringLiteral("\u2022 (\\d+):(\\d{2}) \u2022 Interrupted$"));
    std::optional<int> shownSeconds;
    for (const QString& text : shownTexts) {
        if (const QRegularExpressionMatch match = lengthShown.match(text); match.hasMatch())
            shownSeconds = match.captured(1).toInt() * 60 + match.captured(2).toInt();
    }
    ASSERT_TRUE(shownSeconds) << shownTexts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_GE(*shownSeconds, int(recorded) - 2) << "recorded " << recorded << " s";
    EXPECT_LE(*shownSeconds, int(recorded) + 5) << "recorded " << recorded << " s";

    // Opened, it shows the words of both chunks, the one cut short after the closed one.
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, card)) << desktop.error().toStdString();
    const QString whole = closedWords + QLatin1Char(' ') + cutShortWords;
    EXPECT_TRUE(test::waitUntil(
        [&] { return desktop.ownElementFrame({QStringLiteral("text"), QStringLiteral("label")}, whole).has_value(); }, 30s))
        << desktop.ownElementNames({QStringLiteral("text"), QStringLiteral("label")}).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(sessionFolders().isEmpty()) << sessionFolders().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// The user ends Ploxen in the middle of a meeting, speech still playing: with the tray menu's Quit,
// or by logging out (the session's termination signal). Either is the user's own ending: the
// meeting is stopped and saved as its chord saves it, every chunk transcribed, before Ploxen ends.
// The next launch finds it in Recent as a meeting like any other, recovers nothing and marks
// nothing interrupted; no session folder is left behind.
TEST(MeetingOnDesktop, QuitFromTheTrayOrALogoutDuringAMeetingSavesItAndTheNextLaunchRecoversNothing)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    desktop.environment().insert(QStringLiteral("PLOXEN_MEETING_CHUNK_SECONDS"), QStringLiteral("10"));
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString words = QStringLiteral("The launch moves to the first week of May.");
    const QJsonObject reply{{QStringLiteral("text"), words}, {QStringLiteral("language"), QStringLiteral("en")}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    const QString speech = desktop.workPath(QStringLiteral("meeting-speech.wav"));
    if (!writeMeetingSpeech(speech, QStringLiteral("The launch moves to the first week of May, after the review with the design team.")))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng could not make the speech";
    const QString meetings = QDir(desktop.environment().value(QStringLiteral("HOME"))).filePath(QStringLiteral("Documents/Ploxen/Meetings"));
    const auto sessionFolders = [&] {
        QStringList folders;
        for (QDirIterator it(meetings, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            if (!QUuid::fromString(QFileInfo(path).fileName()).isNull() && QFileInfo(path).dir().dirName() != QLatin1String("Accounts"))
                folders << path;
        }
        return folders;
    };
    // The meetings Recent lists, by the line of each card that says when and how long (and, for
    // one a crash cut short, that it was interrupted).
    const auto recentCards = [&] {
        const QRegularExpression dateLine(QStringLiteral("\u2022 \\d+:\\d{2}( \u2022 Interrupted)?$"));
        QStringList cards;
        for (const QString& text : desktop.ownElementNames({QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("static")})) {
            if (dateLine.match(text).hasMatch())
                cards << text;
        }
        return cards;
    };

    enum class Ending { quitFromTheTray, logout };
    for (const Ending ending : {Ending::quitFromTheTray, Ending::logout}) {
        SCOPED_TRACE(ending == Ending::quitFromTheTray ? "Quit from the tray" : "a logout");
        const qsizetype saved = desktop.logText().count(QStringLiteral("Meeting sessions saved to UserDefaults - Count: "));
        ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Starting session"), 30s)) << log();
        // The user speaks into a second chunk; Ploxen ends while the speech still plays.
        QProcess speaking;
        speaking.setProcessEnvironment(desktop.environment());
        speaking.start(QStringLiteral("paplay"), {QStringLiteral("--device=ploxen_test_sink"), speech});
        ASSERT_TRUE(speaking.waitForStarted(10000)) << speaking.errorString().toStdString();
        ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Chunk #0 completed: 1 segments"), 60s)) << log();
        ASSERT_EQ(speaking.state(), QProcess::Running) << "the speech ended before Ploxen did";
        if (ending == Ending::quitFromTheTray) {
            ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Quit Ploxen"))) << desktop.error().toStdString();
            ASSERT_TRUE(test::waitUntil([&] { return !desktop.ploxenRunning(); }, 60s)) << "Quit did not end Ploxen\n" << log();
        } else {
            ASSERT_TRUE(desktop.stopPloxen()) << desktop.error().toStdString() << log();
        }
        speaking.kill();
        speaking.waitForFinished(10000);
        EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Quitting after the meeting because=meeting saved"))) << log();
        EXPECT_GT(desktop.logText().count(QStringLiteral("Meeting sessions saved to UserDefaults - Count: ")), saved)
            << "Ploxen ended without saving the meeting\n" << log();
        EXPECT_TRUE(sessionFolders().isEmpty()) << "the meeting was left for the next launch: " << sessionFolders().join(QLatin1Char(' ')).toStdString();

        // The next launch recovers nothing: the meeting is in Recent, whole, not interrupted.
        const qsizetype recovered = desktop.logText().count(QStringLiteral("Recovered interrupted meeting"));
        ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
        ASSERT_TRUE(test::openMeetingsPage(desktop));
        ASSERT_TRUE(desktop.clickOwnElement(test::kMeetingsPageTab, QStringLiteral("Recent"))) << desktop.error().toStdString();
        const int expected = ending == Ending::quitFromTheTray ? 1 : 2;
        EXPECT_TRUE(test::waitUntil([&] { return recentCards().size() == expected; }, 30s))
            << recentCards().join(QStringLiteral(" | ")).toStdString();
        for (const QString& card : recentCards())
            EXPECT_FALSE(card.endsWith(QStringLiteral("Interrupted"))) << card.toStdString();
        EXPECT_EQ(desktop.logText().count(QStringLiteral("Recovered interrupted meeting")), recovered) << log();
        EXPECT_FALSE(desktop.logText().contains(QStringLiteral("interrupted meeting was recovered"))) << log();
        ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

// Signed in with a password, the user signs out in the middle of a meeting, speech still playing
// into its second chunk: "Account..." from the tray, "Sign Out" clicked in the account popover of
// the main window, where the meeting shows. The
// sign-out is one more ending for the meeting: it is stopped and saved under its account, its
// last chunk transcribed, before the account goes. Signed out, the account's folder of meetings
// holds nothing left over and its stored meetings hold this one, whole; signed in again in that
// popover, the user finds it in Meetings, Recent, not interrupted, and opened it shows the words
// of both chunks.
TEST(MeetingOnDesktop, SigningOutDuringAMeetingSavesItUnderItsAccountAndSigningInAgainFindsItInRecent)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    desktop.environment().insert(QStringLiteral("PLOXEN_MEETING_CHUNK_SECONDS"), QStringLiteral("10"));
    const QString ada = QStringLiteral("ada@example.com");
    const QString password = QStringLiteral("correct horse");
    ASSERT_TRUE(desktop.startTarget() && desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
                && desktop.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    desktop.backend().addUser(ada, password);
    ASSERT_TRUE(desktop.startTray() && desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.signInWithPassword(ada, password)) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();

    const QString home = desktop.environment().value(QStringLiteral("HOME"));
    const QString account = QDir(home).filePath(QStringLiteral("Documents/Ploxen/Meetings/Accounts/"))
                            + desktop.backend().user(ada)->id.toString(QUuid::WithoutBraces).toLower();
    const auto sessionFolders = [&] {
        QStringList folders;
        for (const QFileInfo& entry : QDir(account).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!QUuid::fromString(entry.fileName()).isNull())
                folders << entry.absoluteFilePath();
        return folders;
    };
    const QString firstWords = QStringLiteral("The budget review moves to Thursday.");
    const QString lastWords = QStringLiteral("The new office opens in March.");
    const auto reply = [](const QString& text) {
        return QJsonDocument(QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("language"), QStringLiteral("en")}}).toJson(QJsonDocument::Compact);
    };
    desktop.backend().setTranscriptionReply(reply(firstWords));
    const QString speech = desktop.workPath(QStringLiteral("meeting-speech.wav"));
    if (!writeMeetingSpeech(speech, QStringLiteral("The budget review moves to Thursday, and the new office opens in March once the move is done.")))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng could not make the speech";

    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Starting session"), 30s)) << log();
    QProcess speaking;
    speaking.setProcessEnvironment(desktop.environment());
    speaking.start(QStringLiteral("paplay"), {QStringLiteral("--device=ploxen_test_sink"), speech});
    ASSERT_TRUE(speaking.waitForStarted(10000)) << speaking.errorString().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Chunk #0 completed: 1 segments"), 60s)) << log();
    ASSERT_EQ(sessionFolders().size(), 1) << log();
    // What the cloud hears from now on: the chunk the sign-out cuts short.
    desktop.backend().setTranscriptionReply(reply(lastWords));
    ASSERT_EQ(speaking.state(), QProcess::Running) << "the speech ended before the sign-out";

    // The meeting shows in the main window, whose own account popover the tray's entry opens.
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Account..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Sign Out"), 20s)) << desktop.error().toStdString() << "\n"
                                                                                                         << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Sign out successful"), 60s)) << log();
    speaking.kill();
    speaking.waitForFinished(10000);
    // Saved before the account went, under the account.
    const QString said = desktop.logText();
    const qsizetype saved = said.indexOf(QStringLiteral("Meeting sessions saved to UserDefaults - Count: 1"));
    EXPECT_GE(saved, 0) << log();
    EXPECT_LT(saved, said.indexOf(QStringLiteral("Sign out successful"))) << "the meeting was saved after the sign-out, or not at all\n" << log();
    EXPECT_TRUE(said.contains(QStringLiteral("Account change: the meeting was saved under its account"))) << log();
    EXPECT_TRUE(sessionFolders().isEmpty()) << "left in the account's folder: " << sessionFolders().join(QLatin1Char(' ')).toStdString();
    const QString whole = firstWords + QLatin1Char(' ') + lastWords;
    QList<QJsonObject> stored;
    EXPECT_TRUE(test::waitUntil([&] { return (stored = test::storedHistoryEntries(home, QStringLiteral("meetingSessions"))).size() == 1; }, 20s))
        << stored.size() << " stored meetings";
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().value(QStringLiteral("transcript")).toString(), whole);
    EXPECT_FALSE(stored.first().value(QStringLiteral("interrupted")).toBool());

    // Signed in again in the same popover, its form come back.
    const QStringList field{QStringLiteral("text"), QStringLiteral("password text"), QStringLiteral("entry")};
    ASSERT_TRUE(desktop.clickOwnElement(field, QStringLiteral("Email"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(ada)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(field, QStringLiteral("Password"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(password)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Sign In"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.logText().count(QStringLiteral("Sign in successful")) >= 2; }, 30s)) << log();
    ASSERT_TRUE(test::openMeetingsPage(desktop));
    ASSERT_TRUE(desktop.clickOwnElement(test::kMeetingsPageTab, QStringLiteral("Recent"))) << desktop.error().toStdString();
    const QRegularExpression dateLine(QStringLiteral("\u2022 \\d+:\\d{2}( \u2022 Interrupted)?$"));
    const auto recentCards = [&] {
        QStringList cards;
        for (const QString& text : desktop.ownElementNames({QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("static")}))
            if (dateLine.match(text).hasMatch())
                cards << text;
        return cards;
    };
    EXPECT_TRUE(test::waitUntil([&] { return recentCards().size() == 1; }, 30s)) << recentCards().join(QStringLiteral(" | ")).toStdString();
    for (const QString& card : recentCards())
        EXPECT_FALSE(card.endsWith(QStringLiteral("Interrupted"))) << card.toStdString();
    // Opened: the card, named by its date, the line under it beginning with that date.
    ASSERT_FALSE(recentCards().isEmpty());
    const QString card = recentCards().first().section(QStringLiteral(" \u2022 "), 0, 0);
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, card)) << desktop.error().toStdString();
    const QStringList texts{QStringLiteral("text"), QStringLiteral("label")};
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(texts, whole).has_value(); }, 30s))
        << desktop.ownElementNames(texts).join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Recovered interrupted meeting"))) << log();
    EXPECT_TRUE(sessionFolders().isEmpty());
    ASSERT_TRUE(desktop.stopPloxen());
}

// A meeting of a few words, recorded with the chord: "Summarize meeting" and "Extract key points"
// on the dock make nothing, and each pane says why, as a screen reader reads it.
TEST(MeetingOnDesktop, AShortMeetingsSummaryAndKeyPointsPanesSayWhyNoneWasMade)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("We agreed to ship on Friday.")}, {QStringLiteral("language"), QStringLiteral("en")}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    const QString speech = desktop.workPath(QStringLiteral("short-meeting.wav"));
    if (!test::writeSpokenWords(QStringLiteral("We agreed to ship on Friday."), speech))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng could not make the speech";

    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Starting session"), 30s)) << log();
    ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Meeting sessions saved to UserDefaults - Count: 1"), 60s)) << log();
    const QStringList texts{QStringLiteral("text"), QStringLiteral("label"), QStringLiteral("static")};
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(texts, QStringLiteral("We agreed to ship on Friday.")).has_value(); }, 20s))
        << log();

    const QString why = QStringLiteral("The transcript is too short to generate a useful result.");
    for (const auto& [control, empty] : {std::pair{QStringLiteral("Summarize meeting"), QStringLiteral("No summary yet")},
                                         std::pair{QStringLiteral("Extract key points"), QStringLiteral("No key points yet")}}) {
        SCOPED_TRACE(control.toStdString());
        ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, control)) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(texts, why).has_value(); }, 20s))
            << desktop.ownElementNames(texts).join(QStringLiteral(" | ")).toStdString() << "\n" << log();
        EXPECT_TRUE(desktop.ownElementFrame(texts, empty).has_value()) << desktop.ownElementNames(texts).join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("summary blocked: transcript too short (6 words)"))) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
