// A spoken agent command whose change waits for the user's Confirm, through the real `ploxen` on a
// real desktop (see support/PloxenOnDesktop.h). Waiting for the user is no work in progress: the
// next agent command is taken at once and the waiting confirmation goes with nothing changed, and
// Escape cancels a waiting confirmation. Judged by the alert on screen, the files on disk and the
// log, at a user's pace.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kAgentConfirmationButton{QStringLiteral("push button")};
// How long a user looks at the question before doing something else.
constexpr auto kAgentConfirmationThinkingTime = 15s;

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

TEST(AgentConfirmationOnDesktop, AWaitingConfirmationGivesWayToTheNextCommandAndToEscapeWithNothingChanged)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(prepareTheFerryTimetableMove(desktop)) << desktop.error().toStdString();
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    const QString pdf = home.filePath(QStringLiteral("Downloads/ferry-timetable.pdf"));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto asking = [&] { return desktop.ownElementFrame(kAgentConfirmationButton, QStringLiteral("Confirm")).has_value(); };
    const auto untouched = [&] { return QFile::exists(pdf) && !home.exists(QStringLiteral("Documents/ferry-timetable.pdf")); };

    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("move the pdfs in downloads to documents"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil(asking, 60s)) << log();
    test::pauseFor(kAgentConfirmationThinkingTime);

    // Another agent command while the question waits: it is taken, and the question goes.
    const qsizetype before = desktop.logText().size();
    const auto since = [&] { return desktop.logText().mid(before); };
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("what can you do"))) << desktop.error().toStdString() << "\n" << since().toStdString();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("intent=agent_capabilities_overview"), 60s)) << since().toStdString();
    EXPECT_FALSE(since().contains(QStringLiteral("Still processing"))) << since().toStdString();
    EXPECT_FALSE(since().contains(QStringLiteral("processing in progress"))) << since().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !asking(); }, 20s)) << "the old question still waits\n" << since().toStdString();
    const auto declined = [&] { return desktop.logText().count(QStringLiteral("Native tool action declined")); };
    EXPECT_EQ(declined(), 1) << log();
    EXPECT_TRUE(untouched());

    // Asked again, and this time the user presses Escape: nothing is moved.
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("move the pdfs in downloads to documents"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil(asking, 60s)) << log();
    test::pauseFor(kAgentConfirmationThinkingTime);
    ASSERT_TRUE(desktop.focusTarget() && desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !asking(); }, 20s)) << "Escape left the question waiting\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return declined() == 2; }, 10s)) << log();
    EXPECT_TRUE(untouched());
    ASSERT_TRUE(desktop.stopPloxen());
    EXPECT_TRUE(untouched());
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
    ASSERT_TRUE(asking()) << "the question went while the user typed\n" << log();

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
    ASSERT_TRUE(asking());
    EXPECT_TRUE(pillSays()) << "the pill reads \"" << desktop.pillWordsOnScreen().toStdString() << "\"";
    EXPECT_FALSE(desktop.pillWordsOnScreen().contains(QStringLiteral("thinking"))) << desktop.pillWordsOnScreen().toStdString();

    ASSERT_TRUE(desktop.clickOwnElement(kAgentConfirmationButton, QStringLiteral("Confirm"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return home.exists(QStringLiteral("Documents/ferry-timetable.pdf")); }, 30s)) << log();
    // The hint that tells how it went is a notification a screen reader announces, in its words.
    QStringList announced;
    EXPECT_TRUE(test::waitUntil([&] {
        announced = desktop.ownElementNames({QStringLiteral("notification")});
        return std::any_of(announced.begin(), announced.end(), [](const QString& name) { return name.contains(QStringLiteral("Moved 1")); });
    }, 20s)) << announced.join(QStringLiteral(" | ")).toStdString() << "\n" << log();
    EXPECT_FALSE(desktop.ownElementNames(texts).contains(waiting)) << "the pill still waits after the answer";
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
