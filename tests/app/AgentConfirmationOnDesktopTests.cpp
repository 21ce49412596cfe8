// A spoken agent command whose change waits for the user's Confirm, through the real `ploxen` on a
// real desktop (see support/PloxenOnDesktop.h). Waiting for the user is no work in progress: what
// the user records meanwhile is taken at once, the question stays up until the user answers it,
// and Escape answers it no. Judged by the alert on screen, the files on disk and the log, at a
// user's pace.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/SpokenWords.h"
#include "support/StoredHistory.h"

#include "dictation/completion/AgentCommandTask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kAgentConfirmationButton{QStringLiteral("push button")};
// How long a user looks at the question before doing something else.
constexpr auto kAgentConfirmationThinkingTime = 15s;
// A reading of the bus goes unanswered while the application is busy for a moment (pasting, under
// the sanitizers on a loaded machine), so a question counts as gone only when no reading finds it
// for a few seconds: one that went does not come back by itself.
constexpr auto kQuestionReadingTime = 10s;

QByteArray agentConfirmationPlan()
{
    const QJsonObject plan{{QStringLiteral("operation"), QStringLiteral("move_files")},
                           {QStringLiteral("source"), QStringLiteral("~/Downloads")},
                           {QStringLiteral("destination"), QStringLiteral("~/Documents")},
                           {QStringLiteral("fileType"), QStringLiteral("pdf")}};
    return test::FakeSupabaseBackend::chatReply(QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact)));
}

// The agent on, a timetable in Downloads, and the model's plan to move it into Documents.
bool prepareTheFerryTimetableMove(test::PloxenOnDesktop& desktop)
{
    if (!desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true))
        return false;
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    if (!home.mkpath(QStringLiteral("Downloads")) || !home.mkpath(QStringLiteral("Documents")))
        return false;
    QFile file(home.filePath(QStringLiteral("Downloads/ferry-timetable.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4 ferry") <= 0)
        return false;
    file.close();
    desktop.backend().setChatReplies({agentConfirmationPlan()});
    return true;
}

// The agent is asked for a new folder, and while its question waits the user records something
// else, each of what a user records in turn: a dictation into the field, one cancelled with
// Escape, an AI command, another agent command, a meeting with its chord, the words said after
// the wake phrase. Each is done as
// asked, the question stays up through it, and the user's Confirm afterwards makes the folder.
// Escape in the field then answers a last question no, and nothing is made.
TEST(AgentConfirmationOnDesktop, AQuestionWaitsForItsAnswerWhateverTheUserRecordsMeanwhileAndItsConfirmStillActs)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString wake = desktop.workPath(QStringLiteral("hey-ploxen-a-note.wav"));
    const QString wakeWords = QStringLiteral("Hey Ploxen, take a note the dinghy needs a new oar");
    if (!test::writeSpokenWords(wakeWords, wake))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    desktop.environment().insert(QStringLiteral("PLOXEN_MEETING_CHUNK_SECONDS"), QStringLiteral("10"));
    for (const auto& [key, type, value] : {std::tuple{QStringLiteral("proModeEnabled"), QStringLiteral("bool"), QJsonValue(true)},
                                           std::tuple{QStringLiteral("wakeWordEnabled"), QStringLiteral("bool"), QJsonValue(true)},
                                           std::tuple{QStringLiteral("language"), QStringLiteral("string"), QJsonValue(QStringLiteral("en"))}})
        ASSERT_TRUE(desktop.setPreference(key, type, value)) << desktop.error().toStdString();
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    ASSERT_TRUE(home.mkpath(QStringLiteral("Documents")));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto since = [&](qsizetype at) { return desktop.logText().mid(at); };
    const auto asking = [&] { return desktop.ownElementFrame(kAgentConfirmationButton, QStringLiteral("Confirm")).has_value(); };
    const auto hear = [&](const QString& words) {
        const QJsonObject reply{{QStringLiteral("text"), words}, {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("en")}}}}};
        desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    };
    const auto stored = [&](const QString& key) {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), key) : QList<QJsonObject>{};
    };
    const auto storedSaying = [&](const QString& key, const QString& words) {
        const QList<QJsonObject> entries = stored(key);
        return std::any_of(entries.begin(), entries.end(), [&](const QJsonObject& entry) {
            return entry.value(QStringLiteral("text")).toString().contains(words, Qt::CaseInsensitive);
        });
    };

    struct Row {
        const char* name;
        QString folder;
        std::function<bool()> record;
        // The recording did what it was for.
        std::function<bool()> done;
    };
    const std::vector<Row> rows{
        {"a dictation into the field", QStringLiteral("Harbour Fees"),
         [&] { return desktop.sayAsDictation(QStringLiteral("the ferry leaves from the north pier")); },
         [&] { return desktop.fieldText().contains(QStringLiteral("ferry leaves from the north pier"), Qt::CaseInsensitive); }},
        {"a dictation the user cancels with Escape", QStringLiteral("Buoy Charts"),
         [&] {
             const auto recordings = [&] { return desktop.logText().count(QStringLiteral("🎤 [Ploxen] Recording started")); };
             const qsizetype before = recordings();
             return desktop.focusTarget() && desktop.triggerKey(true) && test::waitUntil([&] { return recordings() > before; }, 15s)
                    && desktop.pressKey(QStringLiteral("Escape")) && desktop.waitForLog(QStringLiteral("Recording cancelled - ready for new recording"), 15s)
                    && desktop.triggerKey(false);
         },
         [&] { return desktop.logText().contains(QStringLiteral("Recording cancelled - ready for new recording")); }},
        {"an AI command", QStringLiteral("Mooring Papers"),
         [&] { return desktop.sayAsAiCommand(QStringLiteral("remind me in 3 hours to water the ferns")); },
         [&] { return storedSaying(QStringLiteral("reminders"), QStringLiteral("water the ferns")); }},
        {"another agent command", QStringLiteral("Sail Repairs"), [&] { return desktop.sayAsAgentCommand(QStringLiteral("what can you do")); },
         [&] { return desktop.logText().contains(QStringLiteral("intent=agent_capabilities_overview")); }},
        {"a meeting, started and stopped with its chord", QStringLiteral("Tide Tables"),
         [&] {
             hear(QStringLiteral("The rota for the weekend is agreed."));
             const qsizetype at = desktop.logText().size();
             return desktop.focusTarget() && desktop.meetingChord()
                    && test::waitUntil([&] { return since(at).contains(QStringLiteral("[StreamingTranscriber] Starting session")); }, 30s)
                    && desktop.focusTarget() && desktop.meetingChord()
                    && test::waitUntil([&] { return since(at).contains(QStringLiteral("[StreamingTranscriber] Session ended")); }, 60s);
         },
         [&] { return !stored(QStringLiteral("meetingSessions")).isEmpty(); }},
        {"the words said after the wake phrase", QStringLiteral("Oar Receipts"),
         [&] {
             hear(QStringLiteral("take a note the dinghy needs a new oar"));
             return test::sayWakePhraseUntilHeard(desktop, wake, wakeWords);
         },
         [&] { return storedSaying(QStringLiteral("notes"), QStringLiteral("the dinghy needs a new oar")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype at = desktop.logText().size();
        ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("please make me a new folder called %1 in my documents").arg(row.folder)))
            << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil(asking, 60s)) << since(at).toStdString();
        test::pauseFor(1500ms);  // the user reads the question, then turns to something else

        ASSERT_TRUE(row.record()) << desktop.error().toStdString() << "\n" << since(at).toStdString();
        EXPECT_TRUE(test::waitUntil(row.done, 45s)) << "what was recorded was not done; the field says \"" << desktop.fieldText().toStdString()
                                                    << "\"\n" << since(at).toStdString();
        EXPECT_TRUE(test::waitUntil(asking, kQuestionReadingTime)) << "the question went\n" << since(at).toStdString();
        EXPECT_FALSE(since(at).contains(QStringLiteral("Native tool action declined"))) << since(at).toStdString();
        EXPECT_FALSE(QFileInfo(home.filePath(QStringLiteral("Documents/") + row.folder)).exists()) << "made before the click";

        // The user answers it now: the folder is made.
        ASSERT_TRUE(desktop.clickOwnElement(kAgentConfirmationButton, QStringLiteral("Confirm"))) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return QFileInfo(home.filePath(QStringLiteral("Documents/") + row.folder)).isDir(); }, 30s))
            << since(at).toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return !asking(); }, 10s));
        EXPECT_FALSE(since(at).contains(AgentCommandTask::commandEndedBeforeConfirmationText)) << since(at).toStdString();
        EXPECT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString();
    }

    // Asked once more, and this time the user presses Escape in the field: nothing is made.
    const qsizetype before = desktop.logText().size();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("please make me a new folder called Old Charts in my documents")))
        << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil(asking, 60s)) << since(before).toStdString();
    test::pauseFor(1500ms);
    ASSERT_TRUE(desktop.focusTarget() && desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !asking(); }, 20s)) << "Escape left the question waiting\n" << since(before).toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return since(before).contains(QStringLiteral("Native tool action declined")); }, 10s)) << log();
    ASSERT_TRUE(desktop.stopPloxen());
    EXPECT_FALSE(QFileInfo(home.filePath(QStringLiteral("Documents/Old Charts"))).exists());
}

// The user writes a message in the field and, holding the agent keys, asks for a move: the
// question comes up without taking the keyboard, so what the user types next goes on in the
// field; a click on the question's Confirm then answers it, and the file moves.
TEST(AgentConfirmationOnDesktop, TheQuestionLeavesTheKeyboardInTheFieldAndItsConfirmStillMovesTheFile)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(prepareTheFerryTimetableMove(desktop)) << desktop.error().toStdString();
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto asking = [&] { return desktop.ownElementFrame(kAgentConfirmationButton, QStringLiteral("Confirm")).has_value(); };

    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("Dear Anna"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("move the pdfs in downloads to documents"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil(asking, 60s)) << log();
    EXPECT_EQ(desktop.activeWindowTitle(), QStringLiteral("Target")) << "the question took the keyboard";
    ASSERT_TRUE(desktop.typeText(QStringLiteral(", the timetable is on its way"))) << desktop.error().toStdString();
    const QString written = QStringLiteral("Dear Anna, the timetable is on its way");
    EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == written; }, 10s))
        << "typed: " << desktop.fieldText().toStdString() << "\nin front: " << desktop.activeWindowTitle().toStdString();
    ASSERT_TRUE(test::waitUntil(asking, kQuestionReadingTime)) << "the question went while the user typed\n" << log();

    ASSERT_TRUE(desktop.clickOwnElement(kAgentConfirmationButton, QStringLiteral("Confirm"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return home.exists(QStringLiteral("Documents/ferry-timetable.pdf")); }, 30s)) << log();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Native tool action confirmed"), 10s)) << log();
    EXPECT_EQ(desktop.fieldText(), written);
    ASSERT_TRUE(desktop.stopPloxen());
}

// While a move waits for the user's Confirm, the pill says so, in its pixels and to a screen
// reader, for as long as the question is up (not the last working word); once confirmed, the hint
// that tells how it went is announced on the accessibility bus as it shows.
TEST(AgentConfirmationOnDesktop, WhileTheQuestionWaitsThePillSaysItNeedsConfirmationAndTheOutcomeIsAnnounced)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(prepareTheFerryTimetableMove(desktop)) << desktop.error().toStdString();
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    const QString pdf = home.filePath(QStringLiteral("Downloads/ferry-timetable.pdf"));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto asking = [&] { return desktop.ownElementFrame(kAgentConfirmationButton, QStringLiteral("Confirm")).has_value(); };
    const QStringList texts{QStringLiteral("label"), QStringLiteral("static")};
    const QString waiting = QStringLiteral("Needs confirmation");
    const auto pillSays = [&] {
        return desktop.ownElementNames(texts).contains(waiting) && desktop.pillWordsOnScreen().contains(QStringLiteral("needs confirmation"));
    };

    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("move the pdfs in downloads to documents"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil(asking, 60s)) << log();
    EXPECT_TRUE(test::waitUntil(pillSays, 10s)) << "the pill reads \"" << desktop.pillWordsOnScreen().toStdString() << "\"; the bus: "
                                                << desktop.ownElementNames(texts).join(QStringLiteral(" | ")).toStdString();
    // The user reads the question for a while: the pill keeps saying what it waits for.
    test::pauseFor(kAgentConfirmationThinkingTime);
    ASSERT_TRUE(test::waitUntil(asking, kQuestionReadingTime));
    // Read as the user reads it: a look taken while its words slide reads them in pieces.
    EXPECT_TRUE(test::waitUntil(pillSays, 5s)) << "the pill reads \"" << desktop.pillWordsOnScreen().toStdString() << "\"";
    EXPECT_FALSE(desktop.pillWordsOnScreen().contains(QStringLiteral("thinking"))) << desktop.pillWordsOnScreen().toStdString();

    ASSERT_TRUE(desktop.clickOwnElement(kAgentConfirmationButton, QStringLiteral("Confirm"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return home.exists(QStringLiteral("Documents/ferry-timetable.pdf")); }, 30s)) << log();
    // The hint that tells how it went is a notification a screen reader announces, in its words.
    QStringList announced;
    EXPECT_TRUE(test::waitUntil([&] {
        announced = desktop.ownElementNames({QStringLiteral("notification")});
        return std::any_of(announced.begin(), announced.end(),
                           [](const QString& name) { return name.contains(QStringLiteral("Moved ferry-timetable.pdf to Documents")); });
    }, 20s)) << announced.join(QStringLiteral(" | ")).toStdString() << "\n" << log();
    EXPECT_FALSE(desktop.ownElementNames(texts).contains(waiting)) << "the pill still waits after the answer";
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
