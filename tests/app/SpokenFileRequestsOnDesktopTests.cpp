// Spoken file requests through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h),
// worded as people say them rather than as the tests' usual sentence: the agent chord hears "Please
// put all my PDFs that are sitting in Downloads into the Documents folder", the application's own
// alert names the files it will move, and only the user's click moves them; a copy into a folder
// asks the same way and leaves the originals; a request for files that are not there says what
// was looked for and where, the same way each time, and moves nothing; a find's answer stays to be
// read and is in History; a find with a second breath after it ("..., can you find it") finds as
// it does without. No language model is asked: the fake backend has no answer to give.

#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"

#include "agent/TaskState.h"
#include "settings/StoredCollectionCoding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kSpokenFileButton{QStringLiteral("push button")};
const QStringList kSpokenFileTexts{QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("static"),
                                   QStringLiteral("dialog"), QStringLiteral("alert")};

QStringList spokenFileNames(const QDir& folder)
{
    return folder.entryList(QDir::Files, QDir::Name);
}

// What the user was told for each finished task of the signed-in account that `said`, oldest first.
QStringList spokenFileAnswers(const QString& home, const QString& said)
{
    QStringList answers;
    QDirIterator it(home, {QStringLiteral("tasks.json")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!path.contains(QStringLiteral("/Accounts/")) || !file.open(QIODevice::ReadOnly))
            continue;
        const auto decoded = StoredCollectionCoding::decodeList<TaskState>(file.readAll(), &TaskState::fromJson);
        for (const TaskState& task : decoded ? decoded.value().records : QList<TaskState>())
            if (task.utterance == said)
                answers.prepend(task.voiceResponse.value_or(QString()));
    }
    return answers;
}

// The agent switched on, and a home that holds `files` (a path below it to its bytes; one that
// ends in "/" is an empty folder).
::testing::AssertionResult prepareSpokenFileHome(test::PloxenOnDesktop& desktop, const QMap<QString, QByteArray>& files)
{
    if (!desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true))
        return ::testing::AssertionFailure() << desktop.error().toStdString();
    if (!test::writeTree(QDir(desktop.environment().value(QStringLiteral("HOME"))), files))
        return ::testing::AssertionFailure() << "cannot write " << QStringList(files.keys()).join(u' ').toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SpokenFileRequestsOnDesktop, MovesAndCopiesSaidInEverydayWordsAskFirstAndAMissSaysWhatWasLookedFor)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString screenshot = QStringLiteral("Screenshot from 2026-12-30 09-14-02.png");
    ASSERT_TRUE(prepareSpokenFileHome(desktop, {{QStringLiteral("Documents/"), {}},
                                                {QStringLiteral("Pictures/"), {}},
                                                {QStringLiteral("Downloads/Harbour-Fees.PDF"), "%PDF-1.4 spoken"},
                                                {QStringLiteral("Downloads/lease.pdf"), "%PDF-1.4 spoken"},
                                                {QStringLiteral("Downloads/tide-table.pdf"), "%PDF-1.4 spoken"},
                                                {QStringLiteral("Downloads/boat.jpg"), "jpeg bytes"},
                                                {QStringLiteral("Downloads/notes.txt"), "keep"},
                                                {QStringLiteral("Desktop/") + screenshot, "png bytes"}}));
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    const QDir downloads(home.filePath(QStringLiteral("Downloads")));
    const QDir documents(home.filePath(QStringLiteral("Documents")));
    const QDir pictures(home.filePath(QStringLiteral("Pictures")));
    const QDir desk(home.filePath(QStringLiteral("Desktop")));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto shownTexts = [&] { return desktop.ownElementNames(kSpokenFileTexts).join(QLatin1Char('|')); };
    // As a user does, the next request is said once the pill has told that the last one is done.
    const auto say = [&](const QString& heard) { return desktop.waitUntilEveryCycleHasEnded() && desktop.sayAsAgentCommand(heard); };

    // A move in everyday words: the alert names the three PDFs, nothing moves before the click.
    ASSERT_TRUE(say(QStringLiteral("Please put all my PDFs that are sitting in Downloads into the Documents folder")))
        << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(kSpokenFileButton, QStringLiteral("Confirm")).has_value(); }, 60s))
        << log();
    EXPECT_TRUE(test::waitUntil([&] {
        return shownTexts().contains(QStringLiteral("Move 3 files (Harbour-Fees.PDF, lease.pdf and tide-table.pdf) to Documents?"));
    }, 20s)) << shownTexts().toStdString();
    EXPECT_EQ(spokenFileNames(downloads).size(), 5);
    ASSERT_TRUE(desktop.clickOwnElement(kSpokenFileButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return spokenFileNames(documents).size() == 3; }, 30s))
        << spokenFileNames(documents).join(QLatin1Char(' ')).toStdString() << "\n" << log();
    EXPECT_EQ(spokenFileNames(downloads), (QStringList{QStringLiteral("boat.jpg"), QStringLiteral("notes.txt")}));

    // A copy into a folder asks with the file's name and leaves the original where it was.
    ASSERT_TRUE(say(QStringLiteral("could you copy the photos from my downloads over into Pictures")))
        << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return shownTexts().contains(QStringLiteral("Copy boat.jpg to Pictures?")); }, 60s))
        << shownTexts().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.clickOwnElement(kSpokenFileButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return spokenFileNames(pictures) == QStringList{QStringLiteral("boat.jpg")}; }, 30s)) << log();
    EXPECT_TRUE(downloads.exists(QStringLiteral("boat.jpg")));

    // The same in other words, from the desktop: the screenshot is copied, and stays where it was.
    ASSERT_TRUE(say(QStringLiteral("copy the screenshots from my Desktop into Pictures")))
        << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return shownTexts().contains(QStringLiteral("Copy %1 to Pictures?").arg(screenshot)); }, 60s))
        << shownTexts().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.clickOwnElement(kSpokenFileButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return spokenFileNames(pictures).contains(screenshot); }, 30s)) << log();
    EXPECT_EQ(spokenFileNames(desk), QStringList{screenshot});

    // A search said as a question finds the file by its spoken name and changes nothing.
    const QString where = QStringLiteral("where's my tide table");
    ASSERT_TRUE(say(where)) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return spokenFileAnswers(home.path(), where).size() == 1; }, 30s)) << log();
    EXPECT_TRUE(spokenFileAnswers(home.path(), where).value(0).startsWith(QStringLiteral("Found 1 file matching")))
        << spokenFileAnswers(home.path(), where).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(documents.exists(QStringLiteral("tide-table.pdf")));

    // Nothing of the kind is there: the same words say the same thing twice, and nothing moves.
    const QString missing = QStringLiteral("shift the pdf files in my downloads to the desktop");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(say(missing)) << desktop.error().toStdString() << log();
        EXPECT_TRUE(test::waitUntil([&] { return spokenFileAnswers(home.path(), missing).size() == attempt; }, 30s))
            << "attempt " << attempt << "\n" << log();
        EXPECT_FALSE(desktop.ownElementFrame(kSpokenFileButton, QStringLiteral("Confirm")).has_value());
    }
    EXPECT_EQ(spokenFileAnswers(home.path(), missing),
              (QStringList{QStringLiteral("No PDF files in Downloads."), QStringLiteral("No PDF files in Downloads.")}));
    EXPECT_EQ(spokenFileNames(desk), QStringList{screenshot}) << "nothing was moved to the desktop";
    // The rules read every request: no model was asked what the words meant.
    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions").isEmpty()) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A find said with the agent chord answers where the file is, and the answer stays where the
// user can read it (the chat, over the accessibility bus) long after the hint that first told it
// has gone, and is kept as every answer is: on the History page ("Answer: " and the words) and
// with the past answers.
TEST(SpokenFileRequestsOnDesktop, AFindsAnswerStaysUntilTheUserClosesItAndIsInHistory)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(prepareSpokenFileHome(
        desktop, {{QStringLiteral("Documents/tax-return-2025.pdf"), "%PDF-1.4 tax"}, {QStringLiteral("Downloads/ferry.txt"), "ferry"}}));
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto shownTexts = [&] { return desktop.ownElementNames(kSpokenFileTexts).join(QLatin1Char('\n')); };

    const QString said = QStringLiteral("where did I file my tax return");
    // As the chat shows its answers, without quotation marks.
    const QString answer = QStringLiteral("Found 1 file matching tax return: tax-return-2025.pdf in Documents.");
    ASSERT_TRUE(desktop.sayAsAgentCommand(said)) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return shownTexts().contains(answer); }, 60s)) << shownTexts().toStdString() << "\n" << log();
    // Read at a person's pace: long after the hint's seconds, the answer is still there.
    test::pauseFor(15s);
    EXPECT_TRUE(shownTexts().contains(answer)) << shownTexts().toStdString();
    EXPECT_TRUE(shownTexts().contains(said)) << "the question stands above its answer\n" << shownTexts().toStdString();

    // History keeps it as an answer, and the past answers keep what was found.
    const auto newestText = [&] { return desktop.historyEntries().value(0).value(QStringLiteral("text")).toString(); };
    EXPECT_TRUE(test::waitUntil([&] { return newestText() == QStringLiteral("Answer: ") + said; }, 20s)) << newestText().toStdString();
    EXPECT_EQ(desktop.historyEntries().value(0).value(QStringLiteral("rawText")).toString(), said);
    const auto pastAnswers = [&] {
        QTemporaryDir copy;
        QStringList stored;
        if (copy.isValid() && desktop.copyHomeTo(copy.path()))
            for (const QJsonObject& entry : test::storedHistoryEntries(copy.path(), QStringLiteral("researchHistory")))
                stored << QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
        return stored.join(QLatin1Char('\n'));
    };
    EXPECT_TRUE(test::waitUntil([&] { return pastAnswers().contains(QStringLiteral("tax-return-2025.pdf in Documents")); }, 20s))
        << pastAnswers().toStdString();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("History"), 20s))
        << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame({QStringLiteral("list item")}, QStringLiteral("Answer: ") + said).has_value(); },
                                15s))
        << "History does not list the answer\n" << shownTexts().toStdString();
    // Its trace names what heard the words and says a native tool found the answer on this
    // computer, no model; the History row reads so.
    const QJsonObject entry = desktop.historyEntries().value(0);
    const QJsonObject record = entry.value(QStringLiteral("processingRecord")).toObject();
    const QJsonObject trace = record.value(QStringLiteral("trace")).toObject();
    const QString heardBy = trace.value(QStringLiteral("transcriptionModelID")).toString();
    EXPECT_FALSE(heardBy.isEmpty()) << QJsonDocument(entry).toJson().toStdString();
    EXPECT_EQ(trace.value(QStringLiteral("textSource")).toString(), QStringLiteral("device")) << QJsonDocument(entry).toJson().toStdString();
    EXPECT_FALSE(trace.contains(QStringLiteral("cloudModelID")) || trace.contains(QStringLiteral("selectedLocalModelID")))
        << QJsonDocument(entry).toJson().toStdString();
    const QString line = QStringLiteral("Trace: ") + record.value(QStringLiteral("route")).toString() + QStringLiteral(" \u00B7 speech: ") + heardBy
                         + QStringLiteral(" (cloud) \u00B7 text: answered on this computer");
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementNames(kSpokenFileTexts).contains(line); }, 15s))
        << line.toStdString() << "\nHistory reads: " << shownTexts().toStdString();
    // Nothing was moved by a look.
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Documents/tax-return-2025.pdf"))));
    ASSERT_TRUE(desktop.stopPloxen());
}

// A find said with the agent chord and a short ask after a comma that asks for nothing more ("...,
// can you find it", "..., could you look for it for me?", "..., right?") runs the search as the
// find alone does: the answer names the file found, and no model is asked what the words meant.
TEST(SpokenFileRequestsOnDesktop, AFindWithASecondBreathAfterItFindsTheFileAsTheFindAloneDoes)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(prepareSpokenFileHome(desktop, {{QStringLiteral("Documents/ferry-timetable.pdf"), "%PDF-1.4 kept"},
                                                {QStringLiteral("Downloads/flat-lease.pdf"), "%PDF-1.4 kept"},
                                                {QStringLiteral("Documents/harbour-invoice.pdf"), "%PDF-1.4 kept"}}));
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto shownTexts = [&] { return desktop.ownElementNames(kSpokenFileTexts).join(QLatin1Char('\n')); };
    // As the chat shows each answer.
    const struct {
        const char* said;
        const char* answer;
    } finds[] = {
        {"where's my ferry timetable, can you find it", "Found 1 file matching ferry timetable: ferry-timetable.pdf in Documents."},
        {"where did I put the flat lease, could you look for it for me?", "Found 1 file matching flat lease: flat-lease.pdf in Downloads."},
        {"where's the harbour invoice, right?", "Found 1 file matching harbour invoice: harbour-invoice.pdf in Documents."},
    };
    for (const auto& find : finds) {
        SCOPED_TRACE(find.said);
        ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded() && desktop.sayAsAgentCommand(QString::fromUtf8(find.said)))
            << desktop.error().toStdString() << log();
        EXPECT_TRUE(test::waitUntil([&] { return shownTexts().contains(QString::fromUtf8(find.answer)); }, 60s))
            << shownTexts().toStdString() << "\n" << log();
    }
    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions").isEmpty()) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}
