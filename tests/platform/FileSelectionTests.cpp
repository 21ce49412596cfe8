#include "platform/FileSelection.h"

#include "platform/Clipboard.h"
#include "platform/Scheduler.h"

#include "support/FileSelectionPrinter.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

// A copy in the file manager leaves its files as a URI list, or in GNOME's form (its operation,
// then a URI a line), which is what some file managers and clipboard managers offer alone. A list
// of files offered whose bytes did not come is not a copy of no files.
TEST(FileSelection, ACopysFilesAreReadFromEitherFormOfItsList)
{
    const QString uriList = QStringLiteral("text/uri-list");
    const QString gnome = QStringLiteral("x-special/gnome-copied-files");
    const QString plan = QStringLiteral("/home/ana/Plan.md");
    const QString tides = QStringLiteral("/home/ana/tide tables.txt");
    struct Row {
        const char* name;
        ClipboardSnapshot contents;
        std::optional<QStringList> files;
    };
    const Row rows[] = {
        {"a URI list", {{{uriList, "file:///home/ana/Plan.md\r\n"}}}, QStringList{plan}},
        {"GNOME's form of a copy", {{{gnome, "copy\nfile:///home/ana/Plan.md\nfile:///home/ana/tide%20tables.txt"}}}, QStringList{plan, tides}},
        {"GNOME's form of a cut", {{{gnome, "cut\nfile:///home/ana/tide%20tables.txt\n"}}}, QStringList{tides}},
        {"both forms: the URI list", {{{gnome, "copy\nfile:///home/ana/tide%20tables.txt"}, {uriList, "file:///home/ana/Plan.md"}}}, QStringList{plan}},
        {"text only", {{{QStringLiteral("text/plain"), "/home/ana/Plan.md"}}}, QStringList{}},
        {"nothing", {}, QStringList{}},
        {"the URI list not read", {{{QStringLiteral("text/plain"), "/home/ana/Plan.md"}}, {uriList}}, std::nullopt},
        {"GNOME's form not read", {{}, {gnome}}, std::nullopt},
        {"the URI list read, GNOME's form not", {{{uriList, "file:///home/ana/Plan.md"}}, {gnome}}, QStringList{plan}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(copiedFilesOf(row.contents), row.files) << row.name;
}

// The clipboard's count can move after the contents of a change have come with no change told:
// Qt tells of a change before the clipboard counts it, so contents that come at once (this
// process's own, or a file manager quick to answer a slow application) come a count early, and
// this process's own writes count twice. The files read are still the selection then, with the
// date of their copy; other files, never told, have no known age; a read again that is not
// answered says so.
TEST(FileSelection, TheFilesStayTheSelectionWhenTheClipboardsCountMovesAfterTheyCame)
{
    const QString question = QStringLiteral("rename this to final");
    const QStringList plan{QStringLiteral("/home/ana/Plan.md")};
    const ClipboardSnapshot copyOfPlan{{{QStringLiteral("text/uri-list"), "file:///home/ana/Plan.md\n"}}};
    {
        SCOPED_TRACE("this process puts the user's copy of files back, as after a paste");
        QtClipboard clipboard;
        VirtualClock clock;
        ClipboardFileSelection selection(clipboard, clock);
        selection.watchApplicationClipboard();
        clipboard.restore(copyOfPlan);
        EXPECT_EQ(selection.selectedPaths(question), plan);
        clipboard.setText(QStringLiteral("dictated words"));
        EXPECT_TRUE(selection.selectedPaths(question).isEmpty());
        clipboard.clear();
    }
    struct Row {
        const char* name;
        std::function<void(InMemoryClipboard&)> afterTheRead;
        FileSelection::Reading expected;
    };
    const Row rows[] = {
        {"the same files", [](InMemoryClipboard& clipboard) { clipboard.reoffer(); }, {plan}},
        {"other files", [](InMemoryClipboard& clipboard) { clipboard.setDataFromOtherApplication(QStringLiteral("text/uri-list"), "file:///home/ana/Other.md"); }, {}},
        {"an owner that does not answer the read again",
         [](InMemoryClipboard& clipboard) {
             clipboard.reoffer();
             clipboard.setOwnerFrozen(true);
         },
         {{}, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InMemoryClipboard clipboard;
        VirtualClock clock;
        ClipboardFileSelection selection(clipboard, clock);
        clipboard.setContentsFromOtherApplication(copyOfPlan);
        selection.noteClipboardChange();
        clock.advance(std::chrono::seconds(60));
        row.afterTheRead(clipboard);
        EXPECT_EQ(selection.read(question), row.expected);
        EXPECT_EQ(selection.read(question), row.expected) << "asked again";
        clipboard.setOwnerFrozen(false);
        clock.advance(std::chrono::seconds(61));
        EXPECT_EQ(selection.read(question), FileSelection::Reading{}) << "two minutes after the copy";
    }
}

// A file manager that would not give its list of files at first (it refused the format, or its
// bytes could not be read) is asked again; a question meanwhile hears that the copy was not read,
// never that no files were copied.
TEST(FileSelection, AListOfFilesOfferedButNotReadIsAskedForAgainAndNeverToldAsNone)
{
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    InMemoryClipboard clipboard(&scheduler);
    ClipboardFileSelection selection(clipboard, clock);
    const QString question = QStringLiteral("what did I copy in the file manager");
    clipboard.setContentsFromOtherApplication({{{QStringLiteral("text/plain"), "/home/ana/Plan.md"}}, {QStringLiteral("text/uri-list")}});
    selection.noteClipboardChange();
    scheduler.advance(std::chrono::seconds(5));
    const int asked = clipboard.readCount();
    EXPECT_GT(asked, 1) << "asked again";
    EXPECT_EQ(selection.read(question), (FileSelection::Reading{{}, true}));
    EXPECT_GT(clipboard.readCount(), asked) << "read again at the question";
    EXPECT_TRUE(selection.hasSelection(question));
}
