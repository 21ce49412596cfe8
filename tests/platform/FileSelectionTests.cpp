#include "platform/FileSelection.h"

#include "platform/Clipboard.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(FileSelection, ReadsOnlyLocalFilesOfAUriList)
{
    const QByteArray list = "# copied by a file manager\r\n"
                            "file:///home/ana/Downloads/Invoice%20May.pdf\r\n"
                            "file://localhost/home/ana/b.txt\n"
                            "file://otherhost/home/ana/remote.txt\n"
                            "https://example.com/a.pdf\n"
                            "file:///home/ana/Downloads/Invoice%20May.pdf\n"
                            "\n";
    EXPECT_EQ(localPathsOfUriList(list),
              (QStringList{QStringLiteral("/home/ana/Downloads/Invoice May.pdf"), QStringLiteral("/home/ana/b.txt")}));
    EXPECT_TRUE(localPathsOfUriList("not a uri list").isEmpty());
}

TEST(FileSelection, AQuestionGetsTheFilesOnlyWhenItPointsAtThem)
{
    const QStringList paths{QStringLiteral("/home/ana/Plan.md"), QStringLiteral("/home/ana/notes.txt")};
    struct Row {
        const char* question;
        bool points;
    };
    for (const Row& row : {Row{"rename this to final", true}, Row{"copy the selected file", true},
                           Row{"summarize plan", true}, Row{"open NOTES.TXT", true}, Row{"move these to Documents", true},
                           Row{"what did I copy in the file manager", true}, Row{"which files have I just selected", true},
                           Row{"go through the pdfs I picked", true}, Row{"What did I copy in Thunar?", true},
                           Row{"summarize my footnotes", false}, Row{"move the pdfs in downloads to documents", false},
                           Row{"what's the weather", false}, Row{"copy the text into my journal", false},
                           Row{"how do I copy files in linux", false}})
        EXPECT_EQ(questionPointsAtFiles(QString::fromUtf8(row.question), paths), row.points) << row.question;
}

// Files copied in the file manager count for two minutes, dated by when the copy was seen; a
// clipboard manager offering them again does not make them new, and other contents end them.
TEST(FileSelection, ClipboardFilesCountForTwoMinutesAfterTheCopy)
{
    InMemoryClipboard clipboard;
    VirtualClock clock;
    ClipboardFileSelection selection(clipboard, clock);
    const QString question = QStringLiteral("rename this to final");
    EXPECT_TRUE(selection.selectedPaths(question).isEmpty());

    clipboard.setData(QStringLiteral("text/uri-list"), "file:///home/ana/Plan.md\n");
    EXPECT_TRUE(selection.selectedPaths(question).isEmpty()) << "a change not yet seen has no known age";
    selection.noteClipboardChange();
    EXPECT_EQ(selection.selectedPaths(question), QStringList{QStringLiteral("/home/ana/Plan.md")});
    EXPECT_TRUE(selection.selectedPaths(QStringLiteral("open the calendar")).isEmpty());

    clock.advance(std::chrono::seconds(90));
    clipboard.reoffer();
    selection.noteClipboardChange();
    clock.advance(std::chrono::seconds(29));
    EXPECT_FALSE(selection.selectedPaths(question).isEmpty());
    clock.advance(std::chrono::seconds(2));
    EXPECT_TRUE(selection.selectedPaths(question).isEmpty());

    clipboard.setData(QStringLiteral("text/uri-list"), "file:///home/ana/Other.md\n");
    selection.noteClipboardChange();
    EXPECT_EQ(selection.selectedPaths(question), QStringList{QStringLiteral("/home/ana/Other.md")});
    clipboard.copyFromOtherApplication(QStringLiteral("some text"));
    selection.noteClipboardChange();
    EXPECT_TRUE(selection.selectedPaths(question).isEmpty());
}

// A copy seen whose contents have not come when the question is asked (the file manager slow to
// answer on a busy machine, or not answering in time) is read at the question, dated by the copy;
// while they still do not come, a question that points at files is told so, not that nothing is
// selected; once the two minutes since the copy are past it counts for nothing.
TEST(FileSelection, ACopySeenWhoseContentsHaveNotComeIsReadWhenAQuestionAsksForIt)
{
    struct Row {
        const char* name;
        bool readEnds;  // the read made at the copy ends without contents; else it is still waiting
    };
    for (const Row row : {Row{"the read still waits", false}, Row{"the read ended without contents", true}}) {
        SCOPED_TRACE(row.name);
        VirtualClock clock;
        VirtualScheduler scheduler(clock);
        InMemoryClipboard clipboard(row.readEnds ? &scheduler : nullptr);
        ClipboardFileSelection selection(clipboard, clock);
        const QString question = QStringLiteral("list the files I copied");

        clipboard.setDataFromOtherApplication(QStringLiteral("text/uri-list"),
                                              "file:///home/ana/Plan.md\nfile:///home/ana/tide%20tables.txt\n");
        clipboard.setOwnerFrozen(true);
        selection.noteClipboardChange();
        scheduler.advance(std::chrono::seconds(1));
        EXPECT_EQ(selection.read(question), (FileSelection::Reading{{}, true})) << "nothing came yet, and the owner still does not answer";
        EXPECT_TRUE(selection.hasSelection(question));
        EXPECT_EQ(selection.read(QStringLiteral("what's the weather")), FileSelection::Reading{});

        clipboard.setOwnerFrozen(false);
        clock.advance(std::chrono::seconds(5));
        EXPECT_EQ(selection.selectedPaths(question),
                  (QStringList{QStringLiteral("/home/ana/Plan.md"), QStringLiteral("/home/ana/tide tables.txt")}));
        EXPECT_TRUE(selection.selectedPaths(QStringLiteral("what's the weather")).isEmpty());

        clock.advance(ClipboardFileSelection::freshness);
        EXPECT_TRUE(selection.selectedPaths(question).isEmpty()) << "two minutes after the copy";

        // The next copy is read as it comes, as before.
        clipboard.setData(QStringLiteral("text/uri-list"), "file:///home/ana/Other.md\n");
        selection.noteClipboardChange();
        EXPECT_EQ(selection.selectedPaths(question), QStringList{QStringLiteral("/home/ana/Other.md")});
    }
}

// A file manager that answers, only slower than a first read waits (a busy machine), is asked
// again, waiting longer each time: its files count, dated by the copy, without a question having to
// read them. One that never answers is not asked for ever.
TEST(FileSelection, AFileManagerSlowToAnswerIsAskedAgainUntilItsFilesCome)
{
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    InMemoryClipboard clipboard(&scheduler);
    ClipboardFileSelection selection(clipboard, clock);
    const QString question = QStringLiteral("summarize these files");
    clipboard.setDataFromOtherApplication(QStringLiteral("text/uri-list"), "file:///home/ana/harbour-lease.pdf\n");
    clipboard.setOwnerAnswersAfter(std::chrono::milliseconds(900));
    selection.noteClipboardChange();
    scheduler.advance(std::chrono::seconds(5));
    const int readsSoFar = clipboard.readCount();
    EXPECT_EQ(selection.selectedPaths(question), QStringList{QStringLiteral("/home/ana/harbour-lease.pdf")});
    EXPECT_EQ(clipboard.readCount(), readsSoFar) << "the question found them read";
    clock.advance(ClipboardFileSelection::freshness - std::chrono::seconds(4));
    EXPECT_TRUE(selection.selectedPaths(question).isEmpty()) << "dated by the copy, two minutes ago";

    clipboard.setDataFromOtherApplication(QStringLiteral("text/uri-list"), "file:///home/ana/tide%20tables.txt\n");
    clipboard.setOwnerFrozen(true);
    selection.noteClipboardChange();
    scheduler.advance(std::chrono::minutes(1));
    const int asked = clipboard.readCount();
    scheduler.advance(std::chrono::seconds(30));
    EXPECT_EQ(clipboard.readCount(), asked);
    EXPECT_EQ(selection.read(question), (FileSelection::Reading{{}, true}));
}
