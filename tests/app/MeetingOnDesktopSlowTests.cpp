// A meeting through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h): the user
// presses the meeting chord (the trigger key with Shift), the main window's Meetings section shows
// and records while speech plays into the null sink, the loopback backend's cloud transcription
// hears the words, the notch shows the meeting while it records, and the chord again stops and
// saves the meeting, with no chunk audio left behind; the screen shows the timed rows, and the
// transcript exports to the Documents folder. The desktop shortens the meeting's chunks
// (PLOXEN_MEETING_CHUNK_SECONDS) so that a meeting of several chunks lasts seconds, not minutes.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QDirIterator>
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
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-s"), QStringLiteral("120"), QStringLiteral("-w"), path,
                                               QStringList{sentence, sentence, sentence}.join(QLatin1Char(' '))});
    return espeak.waitForFinished(60000) && espeak.exitStatus() == QProcess::NormalExit && espeak.exitCode() == 0;
}

TEST(MeetingOnDesktop, TheChordRecordsTranscribesAndSavesAMeeting)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    // 10 s chunks under about 18 s of speech: two full chunks and a short last one, which the
    // chord ends well before a fourth would begin.
    desktop.environment().insert(QStringLiteral("PLOXEN_MEETING_CHUNK_SECONDS"), QStringLiteral("10"));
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
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Info"))) << desktop.error().toStdString();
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
    EXPECT_EQ(buttons.count(QStringLiteral("Summary")), 1) << buttons.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(buttons.count(QStringLiteral("Key Points")), 1) << buttons.join(QStringLiteral(" | ")).toStdString();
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

// Killed outright in the second chunk of a meeting, after its first chunk was transcribed (15 s
// chunks under about 18 s of speech): the next launch recovers what was transcribed into Recent,
// marked as interrupted, and leaves no session folder behind.
TEST(MeetingOnDesktop, AMeetingKilledWhileRecordingComesBackInRecentAtTheNextLaunch)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    desktop.environment().insert(QStringLiteral("PLOXEN_MEETING_CHUNK_SECONDS"), QStringLiteral("15"));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("The budget review moves to Thursday.")},
                            {QStringLiteral("language"), QStringLiteral("en")}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    const QString speech = desktop.workPath(QStringLiteral("meeting-speech.wav"));
    if (!writeMeetingSpeech(speech, QStringLiteral("The budget review moves to Thursday and the release stays on Friday.")))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng could not make the speech";

    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Starting session"), 30s)) << log();
    ASSERT_TRUE(desktop.logText().contains(QStringLiteral("Initialized with chunk duration: 15.0s"))) << log();
    ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Chunk #0 completed: 1 segments"), 60s)) << log();
    ASSERT_TRUE(desktop.killPloxen()) << desktop.error().toStdString();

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

    ASSERT_TRUE(desktop.startTray() && desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recovered interrupted meeting with 1 segments"), 60s)) << log();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("Meetings"), 20s))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("Recent")))
        << desktop.error().toStdString();
    // The recovered meeting's card says it was interrupted; opened, it shows what was transcribed.
    QString card;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            for (const QString& name : desktop.ownElementNames({QStringLiteral("push button")})) {
                if (name.endsWith(QStringLiteral(", interrupted")))
                    card = name;
            }
            return !card.isEmpty();
        },
        10s))
        << desktop.ownElementNames({QStringLiteral("push button")}).join(QStringLiteral(" | ")).toStdString();
    ASSERT_FALSE(card.isEmpty());
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, card)) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return desktop.ownElementFrame({QStringLiteral("text"), QStringLiteral("label")}, QStringLiteral("The budget review moves to Thursday."))
                .has_value();
        },
        10s))
        << desktop.ownElementNames({QStringLiteral("text"), QStringLiteral("label")}).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(sessionFolders().isEmpty()) << sessionFolders().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
