// The chords as people press them, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): Right Ctrl with either Shift for a meeting, with Left Ctrl for an AI
// command and with either Alt for the agent, each key sent through XTest as the keyboard sends it,
// the two keys pressed in either order and let go in either order, 0.1 s apart. A chord is one
// press: a meeting starts once (its session folder made and kept while it records), no dictation
// records beside it, and the next chord stops it; a spoken command runs once (one reminder, or
// the one folder the agent was asked for and the user confirmed, on disk) and no dictation is left
// recording after it. Each table shares one launch across its rows.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"
#include "support/XTestKeys.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kChordsTrigger = QStringLiteral("Control_R");

// How one row presses its chord: the modifier key (an X keysym name) and which key goes down
// first and which comes up first.
struct ChordPress {
    QString modifier;
    bool triggerFirst;
    bool triggerUpFirst;

    std::string name() const
    {
        return QStringLiteral("Right Ctrl + %1, %2 down first, %3 up first")
            .arg(modifier, triggerFirst ? QStringLiteral("trigger") : QStringLiteral("modifier"),
                 triggerUpFirst ? QStringLiteral("trigger") : QStringLiteral("modifier"))
            .toStdString();
    }
};

std::vector<ChordPress> everyOrderOf(const QStringList& modifiers)
{
    std::vector<ChordPress> rows;
    for (const QString& modifier : modifiers)
        for (const bool triggerFirst : {true, false})
            for (const bool triggerUpFirst : {true, false})
                rows.push_back({modifier, triggerFirst, triggerUpFirst});
    return rows;
}

class ChordsOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        PLOXEN_NEEDS_DESKTOP(desktop);
        display = desktop.environment().value(QStringLiteral("DISPLAY"));
        home = desktop.environment().value(QStringLiteral("HOME"));
    }

    // One key down or up, sent from this process: on the server when the call returns.
    bool key(const QString& keysym, bool down)
    {
        return test::sendXTestChord(display, keysym, down, !down);
    }
    // The time a person leaves between two keys of a chord: nothing is waited for.
    static void between() { test::pauseFor(100ms); }

    bool pressKeys(const ChordPress& row)
    {
        const QString first = row.triggerFirst ? kChordsTrigger : row.modifier;
        const QString second = row.triggerFirst ? row.modifier : kChordsTrigger;
        if (!key(first, true))
            return false;
        between();
        return key(second, true);
    }
    bool releaseKeys(const ChordPress& row)
    {
        const QString first = row.triggerUpFirst ? kChordsTrigger : row.modifier;
        const QString second = row.triggerUpFirst ? row.modifier : kChordsTrigger;
        if (!key(first, false))
            return false;
        between();
        return key(second, false);
    }

    // The session folders of meetings under ~/Documents/Ploxen/Meetings/Accounts/<account>/.
    QStringList sessionFolders() const
    {
        const QString accounts = QDir(home).filePath(QStringLiteral("Documents/Ploxen/Meetings/Accounts"));
        QStringList folders;
        for (QDirIterator it(accounts, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            if (!QUuid::fromString(QFileInfo(path).fileName()).isNull() && QFileInfo(path).dir().dirName() != QLatin1String("Accounts"))
                folders << path;
        }
        return folders;
    }

    // What the account keeps on disk under `key`, as stored.
    QList<QJsonObject> stored(const QString& key)
    {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), key) : QList<QJsonObject>{};
    }

    // The notch shows a meeting recording for at least a second: "Meeting 00:01" and on.
    bool meetingRecordsAtTheNotch() const
    {
        static const QRegularExpression running(QStringLiteral("^Meeting (\\d{2}):(\\d{2})$"));
        const QStringList names = desktop.ownElementNames({QStringLiteral("push button")});
        return std::any_of(names.begin(), names.end(), [](const QString& name) {
            const QRegularExpressionMatch match = running.match(name);
            return match.hasMatch() && match.captured(1).toInt() * 60 + match.captured(2).toInt() >= 1;
        });
    }

    QString logSince(qsizetype at) const { return desktop.logText().mid(at); }
    std::string log() const { return desktop.logText().toStdString(); }

    test::PloxenOnDesktop desktop;
    QString display;
    QString home;
};

// Either Shift, every order: the first chord starts one meeting that goes on recording with no
// dictation beside it, the second stops and saves it.
TEST_F(ChordsOnDesktop, TheMeetingChordStartsOneMeetingAndTheNextStopsIt)
{
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("The rota for the weekend is agreed.")},
                            {QStringLiteral("language"), QStringLiteral("en")}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    const auto chord = [&](const ChordPress& row) {
        if (!pressKeys(row))
            return false;
        test::pauseFor(250ms);  // the chord held as a quick press holds it
        return releaseKeys(row);
    };
    qsizetype saved = 0;
    for (const ChordPress& row : everyOrderOf({QStringLiteral("Shift_L"), QStringLiteral("Shift_R")})) {
        SCOPED_TRACE(row.name());
        const qsizetype started = desktop.logText().size();
        ASSERT_TRUE(chord(row)) << "XTest could not send the chord";
        ASSERT_TRUE(test::waitUntil([&] { return sessionFolders().size() == 1; }, 30s))
            << sessionFolders().join(QLatin1Char('\n')).toStdString() << "\n" << log();
        const QString folder = sessionFolders().value(0);
        EXPECT_TRUE(test::waitUntil([&] { return meetingRecordsAtTheNotch(); }, 20s)) << "the meeting does not record\n" << log();
        EXPECT_EQ(sessionFolders(), QStringList{folder}) << "the meeting's folder went\n" << logSince(started).toStdString();
        // Every dictation the keys began has ended: none records beside the meeting.
        EXPECT_TRUE(desktop.waitUntilEveryCycleHasEnded(20s)) << desktop.error().toStdString() << "\n" << logSince(started).toStdString();
        EXPECT_EQ(logSince(started).count(QStringLiteral("toggling meeting mode")), 1) << logSince(started).toStdString();
        EXPECT_FALSE(logSince(started).contains(QStringLiteral("Fn quick tap locked active dictation"))) << logSince(started).toStdString();

        const qsizetype stopped = desktop.logText().size();
        ASSERT_TRUE(chord(row)) << "XTest could not send the chord";
        ++saved;
        EXPECT_TRUE(test::waitUntil([&] { return stored(QStringLiteral("meetingSessions")).size() == saved; }, 60s))
            << stored(QStringLiteral("meetingSessions")).size() << " meetings saved\n" << logSince(stopped).toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return sessionFolders().isEmpty(); }, 30s))
            << sessionFolders().join(QLatin1Char('\n')).toStdString() << "\n" << logSince(stopped).toStdString();
        EXPECT_TRUE(desktop.waitUntilEveryCycleHasEnded(20s)) << desktop.error().toStdString() << "\n" << logSince(stopped).toStdString();
        EXPECT_EQ(logSince(stopped).count(QStringLiteral("toggling meeting mode")), 1) << logSince(stopped).toStdString();
        EXPECT_FALSE(logSince(stopped).contains(QStringLiteral("Fn quick tap locked active dictation"))) << logSince(stopped).toStdString();
    }
    EXPECT_TRUE(desktop.historyEntries().isEmpty()) << "a dictation reached History beside the meetings";
    ASSERT_TRUE(desktop.stopPloxen());
}

// The user has one of Ploxen's windows in front (Settings, which launching Ploxen a second time
// opens), turns to the field of another application and presses the meeting chord at once: Right
// Ctrl, then Left Shift 0.15 s later, while the meeting's speech plays, Shift let go first. Ploxen
// hears that it lost the focus only a moment after the window manager moved it, with the keys
// down, and forgets the press under way then: the chord still makes one meeting, no dictation types
// its speech into the field, and the AI command the user says after the meeting sets its reminder.
// The focus goes away between the trigger's press and Shift's as a rule; should a loaded machine
// hear it elsewhere, the user does it all again.
TEST_F(ChordsOnDesktop, TheMeetingChordPressedAsTheUserTurnsFromPloxensWindowMakesOneMeeting)
{
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("The rota for the weekend is agreed.")},
                            {QStringLiteral("language"), QStringLiteral("en")}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    const QString speech = desktop.workPath(QStringLiteral("meeting-speech.wav"));
    QFile wav(speech);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly) && wav.write(test::speechLikeWav(48000, 1.2)) > 0);
    wav.close();

    qsizetype meetings = 0;
    bool resetUnderTheChord = false;
    for (int attempt = 0; attempt < 3 && !resetUnderTheChord && !HasFailure(); ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt + 1));
        ASSERT_TRUE(desktop.launchAgain()) << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return !desktop.ownActiveWindows().isEmpty(); }, 20s))
            << "no window of Ploxen came to the front: " << desktop.activeWindowTitle().toStdString() << "\n" << log();
        const qsizetype started = desktop.logText().size();
        ASSERT_TRUE(desktop.focusWindow(QStringLiteral("Target"))) << desktop.error().toStdString();
        ASSERT_TRUE(key(kChordsTrigger, true));
        test::pauseFor(150ms);
        ASSERT_TRUE(key(QStringLiteral("Shift_L"), true));
        const bool spoke = desktop.play(speech);
        ASSERT_TRUE(key(QStringLiteral("Shift_L"), false));
        between();
        ASSERT_TRUE(key(kChordsTrigger, false));
        ASSERT_TRUE(spoke) << desktop.error().toStdString();

        EXPECT_TRUE(test::waitUntil([&] { return sessionFolders().size() == 1; }, 30s)) << "no meeting\n" << logSince(started).toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return meetingRecordsAtTheNotch(); }, 20s))
            << "the meeting does not record\n" << logSince(started).toStdString();
        // Every dictation the keys began has ended, and none typed anything.
        EXPECT_TRUE(desktop.waitUntilEveryCycleHasEnded(20s)) << desktop.error().toStdString() << "\n" << logSince(started).toStdString();
        EXPECT_EQ(desktop.fieldText(), QString()) << logSince(started).toStdString();
        const QString chord = logSince(started);
        EXPECT_EQ(chord.count(QStringLiteral("toggling meeting mode")), 1) << chord.toStdString();
        EXPECT_EQ(chord.count(QStringLiteral("Fn hold started dictation")), 1) << chord.toStdString();
        EXPECT_FALSE(chord.contains(QStringLiteral("Fn quick tap locked active dictation"))) << chord.toStdString();
        // Only a dictation under way is reset: the line says the focus went while the trigger key
        // was down and before Shift made the chord, which ends that dictation.
        resetUnderTheChord = chord.contains(QStringLiteral("App resigned active while recording - resetting state"));

        // The user ends the meeting with the chord.
        const qsizetype stopped = desktop.logText().size();
        ASSERT_TRUE(pressKeys({QStringLiteral("Shift_L"), true, false}) && releaseKeys({QStringLiteral("Shift_L"), true, false}));
        ++meetings;
        EXPECT_TRUE(test::waitUntil([&] { return stored(QStringLiteral("meetingSessions")).size() == meetings; }, 60s))
            << logSince(stopped).toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return sessionFolders().isEmpty(); }, 30s)) << logSince(stopped).toStdString();
        EXPECT_TRUE(desktop.waitUntilEveryCycleHasEnded(20s)) << desktop.error().toStdString() << "\n" << logSince(stopped).toStdString();
    }
    EXPECT_TRUE(resetUnderTheChord) << "the focus never went while the chord's keys were down\n" << log();
    EXPECT_TRUE(desktop.historyEntries().isEmpty()) << "a dictation reached History beside the meeting\n" << log();

    const qsizetype asked = desktop.logText().size();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("remind me in twenty minutes to take the bread out of the oven")))
        << desktop.error().toStdString();
    const auto reminders = [&] {
        QStringList texts;
        for (const QJsonObject& reminder : stored(QStringLiteral("reminders")))
            texts << reminder.value(QStringLiteral("text")).toString();
        return texts;
    };
    EXPECT_TRUE(test::waitUntil([&] { return reminders() == QStringList{QStringLiteral("take the bread out of the oven")}; }, 30s))
        << reminders().join(QLatin1Char('\n')).toStdString() << "\n" << logSince(asked).toStdString();
    EXPECT_EQ(desktop.fieldText(), QString()) << logSince(asked).toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Left Ctrl (the AI command) and either Alt (the agent, switched on), every order, on both of a
// command's roads: held while the user speaks, and hands-free (the chord tapped, the user speaks,
// the chord tapped again to run it). The command runs once and nothing records after it. The AI
// command sets a reminder; the agent is asked for a new folder, which it makes once the user has
// read its alert and confirmed.
TEST_F(ChordsOnDesktop, TheCommandChordsRunTheSpokenCommandOnce)
{
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    const QDir documents(QDir(home).filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(documents.mkpath(QStringLiteral(".")));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const QString speech = desktop.workPath(QStringLiteral("chord-speech.wav"));
    QFile wav(speech);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly) && wav.write(test::speechLikeWav(48000, 1.2)) > 0);
    wav.close();
    // A different thing asked for each time, so that each command's effect is its own.
    const QStringList errands{QStringLiteral("call the bank"),       QStringLiteral("water the ferns"),  QStringLiteral("book the dentist"),
                              QStringLiteral("pay the gas bill"),    QStringLiteral("ring the plumber"), QStringLiteral("defrost the chicken"),
                              QStringLiteral("renew the passport"),  QStringLiteral("feed the cat")};
    const QStringList folders{QStringLiteral("Boat Papers"),    QStringLiteral("Garden Plans"),   QStringLiteral("Tax Letters"),
                              QStringLiteral("School Forms"),   QStringLiteral("Holiday Photos"), QStringLiteral("Car Receipts"),
                              QStringLiteral("Recipe Cards"),   QStringLiteral("Old Invoices"),   QStringLiteral("Bike Manuals"),
                              QStringLiteral("Wedding Notes"),  QStringLiteral("Pension Forms"),  QStringLiteral("Piano Scores"),
                              QStringLiteral("Lease Papers"),   QStringLiteral("Travel Tickets"), QStringLiteral("Pet Records"),
                              QStringLiteral("Dentist Letters")};
    const auto recordings = [&] { return desktop.recordingsStarted(); };
    const auto remindersTitled = [&](const QString& title) {
        const QList<QJsonObject> reminders = stored(QStringLiteral("reminders"));
        return std::count_if(reminders.begin(), reminders.end(),
                             [&](const QJsonObject& r) { return r.value(QStringLiteral("text")).toString() == title; });
    };
    // The folders in Documents whose name begins with `name` (a second "make me a folder" would
    // add "<name> 2" or ask again).
    const auto foldersNamed = [&](const QString& name) {
        return documents.entryList({name + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    const auto confirmShows = [&] { return desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Confirm")).has_value(); };
    qsizetype reminders = 0;
    qsizetype folderCount = 0;
    for (const ChordPress& row : everyOrderOf({QStringLiteral("Control_L"), QStringLiteral("Alt_L"), QStringLiteral("Alt_R")})) {
        for (const bool handsFree : {false, true}) {
            SCOPED_TRACE(row.name() + (handsFree ? ", hands-free" : ", held"));
            const bool agent = row.modifier.startsWith(QLatin1String("Alt"));
            const QString asked = agent ? folders.value(int(folderCount++)) : errands.value(int(reminders++));
            const QString words = agent ? QStringLiteral("please make me a new folder called %1 in my documents").arg(asked)
                                        : QStringLiteral("remind me in 3 hours to %1").arg(asked);
            const QJsonObject reply{{QStringLiteral("text"), words},
                                    {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("en")}}}}};
            desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
            ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
            const qsizetype started = desktop.logText().size();
            const qsizetype before = recordings();
            // Held: the keys stay down while the user speaks. Hands-free: a quick press of the
            // chord begins the recording, another runs the command.
            ASSERT_TRUE(pressKeys(row)) << "XTest could not send the chord";
            if (handsFree)
                ASSERT_TRUE(releaseKeys(row)) << "XTest could not send the chord";
            const bool recording = test::waitUntil([&] { return recordings() > before; }, 15s);
            const bool spoke = recording && desktop.play(speech);
            if (handsFree)
                ASSERT_TRUE(pressKeys(row)) << "XTest could not send the chord";
            ASSERT_TRUE(releaseKeys(row)) << "XTest could not send the chord";
            ASSERT_TRUE(recording) << "no recording started\n" << logSince(started).toStdString();
            ASSERT_TRUE(spoke) << desktop.error().toStdString();

            if (agent) {
                ASSERT_TRUE(test::waitUntil(confirmShows, 60s)) << "no alert asked to make the folder\n" << logSince(started).toStdString();
                test::pauseFor(1500ms);  // the user reads the alert
                ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Confirm"))) << desktop.error().toStdString();
                EXPECT_TRUE(test::waitUntil([&] { return QFileInfo(documents.filePath(asked)).isDir(); }, 30s)) << logSince(started).toStdString();
            } else {
                EXPECT_TRUE(test::waitUntil([&] { return remindersTitled(asked) == 1; }, 30s)) << logSince(started).toStdString();
            }
            // Nothing records any more, and the keys began nothing but the command's recording.
            EXPECT_TRUE(desktop.waitUntilEveryCycleHasEnded(30s)) << desktop.error().toStdString() << "\n" << logSince(started).toStdString();
            EXPECT_EQ(recordings() - before, 1) << logSince(started).toStdString();
            EXPECT_FALSE(logSince(started).contains(QStringLiteral("Recording start blocked"))) << logSince(started).toStdString();
            EXPECT_FALSE(logSince(started).contains(QStringLiteral("Fn quick tap locked active dictation"))) << logSince(started).toStdString();
            if (agent) {
                EXPECT_EQ(foldersNamed(asked), QStringList{asked});
                EXPECT_FALSE(confirmShows()) << "the command asked again";
            } else {
                EXPECT_EQ(remindersTitled(asked), 1);
                EXPECT_EQ(stored(QStringLiteral("reminders")).size(), reminders) << logSince(started).toStdString();
            }
        }
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
