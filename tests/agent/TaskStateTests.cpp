// A file change the application dies in the middle of, read back from the disk at the next launch:
// every change a native tool makes (a move, a rename, a tidy, a copy, a new folder, an undo) is
// kept in its record on disk before its first item is touched, and a store made over that file
// settles it from what is on disk. Killed right after the change landed, the record is done and
// "undo that" takes this change back; killed before it landed (or with its effect since undone
// by another program), nothing is said to have happened and "undo that" takes back the change
// before. An item another program put at the origin afterwards is not taken for the original.

#include "agent/NativeToolDispatcher.h"
#include "agent/AgentVoiceControlPlanner.h"
#include "agent/TaskState.h"
#include "platform/FileOps.h"
#include "platform/FileSelection.h"
#include "settings/StoredCollectionCoding.h"
#include "support/TaskResult.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace ploxen;

namespace {

void taskWrite(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray taskRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The verifier a tool asks right after its change landed: it keeps the task file as it is at that
// moment, which is what a kill then would leave, and answers as the real one does.
struct TaskFileAtLanding final : Verifier {
    QString file;
    mutable std::optional<QByteArray> kept;
    ToolVerificationResult verify(const ToolVerificationRequest& request) const override
    {
        if (!kept)
            kept = taskRead(file);
        return NativeToolVerifier::shared().verify(request);
    }
};

// A home with Desktop, Documents and Downloads, the native tools over it, and the task file.
struct KilledHome {
    QTemporaryDir dir;
    QString home = dir.filePath("home");
    QString tasks = dir.filePath("state/tasks.json");
    InMemoryFileSelection selection;
    TaskFileAtLanding landing;
    NativeToolDispatcher dispatcher{{home, &landing, &selection}};

    KilledHome()
    {
        landing.file = tasks;
        for (const char* folder : {"Desktop", "Documents", "Downloads"})
            QDir().mkpath(home + "/" + folder);
    }
    QString at(const QString& relative) const { return home + "/" + relative; }
    // The questions the user was asked, and how the user answers them (yes unless told).
    QStringList asked;
    std::function<bool(const QString& question)> answer = [](const QString&) { return true; };

    NativeToolDispatcher::Dispatched say(TaskStateStore& store, const QString& said, std::optional<QString> operation = std::nullopt)
    {
        AgentVoiceControlPlan plan;
        if (operation)
            plan.operation = *operation;
        else if (const std::optional<AgentVoiceControlPlan> planned = AgentVoiceControlPlanner::plan(said))
            plan = *planned;
        const auto user = [this](QString question) -> QCoro::Task<bool> {
            asked.append(question);
            co_return answer(question);
        };
        return test::finishOnEventLoop(dispatcher.dispatch(said, std::move(plan), store, nullptr, user));
    }
};

enum class Kill { rightAfterItLanded, beforeItLanded };

struct KilledChangeCase {
    const char* what;
    // The files before; a change made earlier, which "undo that" takes back when this one did not
    // happen (run on the store before the change).
    std::function<void(KilledHome&, TaskStateStore&)> before;
    QString said;
    std::optional<QString> operation;
    Kill kill;
    // What the disk holds at the relaunch, from the disk the change left (the kill's moment): for
    // a kill before it landed, the change taken away again; another program's doing after it.
    std::function<void(KilledHome&)> atRelaunch;
    TaskLifecycle settled;
    // What the record says after the relaunch.
    QString says;
    // What "undo that" after the relaunch leaves, as files that must be there and files that must
    // not.
    QStringList thereAfterUndo;
    QStringList goneAfterUndo;
};

// An earlier change that can be undone: the receipt moved from the Desktop to Documents.
void madeEarlierMove(KilledHome& h, TaskStateStore& store)
{
    taskWrite(h.at("Desktop/receipt.jpg"), "jpeg");
    h.say(store, QStringLiteral("move the receipt from my desktop to documents"), QStringLiteral("move"));
    ASSERT_TRUE(QFile::exists(h.at("Documents/receipt.jpg")));
}

void twoPdfsInDownloads(KilledHome& h, TaskStateStore& store)
{
    madeEarlierMove(h, store);
    taskWrite(h.at("Downloads/ferry.pdf"), "%PDF ferry");
    taskWrite(h.at("Downloads/mooring.pdf"), "%PDF mooring");
}

void planSelected(KilledHome& h, TaskStateStore& store)
{
    madeEarlierMove(h, store);
    taskWrite(h.at("Documents/Plan.md"), "plan");
    h.selection.paths = {h.at("Documents/Plan.md")};
}

void untidyDownloads(KilledHome& h, TaskStateStore& store)
{
    madeEarlierMove(h, store);
    taskWrite(h.at("Downloads/photo.png"), "png");
    taskWrite(h.at("Downloads/song.mp3"), "mp3");
}

// The move that an undo takes back, made just before it (after the earlier one).
void movedPdfsToDocuments(KilledHome& h, TaskStateStore& store)
{
    twoPdfsInDownloads(h, store);
    h.say(store, QStringLiteral("move the pdfs in downloads to documents"), QStringLiteral("move"));
    ASSERT_TRUE(QFile::exists(h.at("Documents/ferry.pdf")));
}

// The rename that an undo takes back: Plan.md renamed in its folder.
void renamedPlan(KilledHome& h, TaskStateStore& store)
{
    planSelected(h, store);
    h.say(store, QStringLiteral("rename this to final notes"), QStringLiteral("rename"));
    ASSERT_TRUE(QFile::exists(h.at("Documents/final notes.md")));
    h.selection.paths.clear();
}

}  // namespace

TEST(TaskStateKilledMidChange, EveryKindOfFileChangeIsSettledFromTheDiskAtTheNextLaunch)
{
    const auto earlierMove = &madeEarlierMove;
    const auto twoPdfs = &twoPdfsInDownloads;
    const auto backToDownloads = [](KilledHome& h) {
        for (const char* name : {"ferry.pdf", "mooring.pdf"})
            FileOps::move(h.at(QStringLiteral("Documents/") + name), h.at(QStringLiteral("Downloads/") + name));
    };
    const auto notes = &planSelected;
    const auto untidy = &untidyDownloads;
    const auto tidiedBack = [](KilledHome& h) {
        FileOps::move(h.at("Downloads/Images/photo.png"), h.at("Downloads/photo.png"));
        FileOps::move(h.at("Downloads/Audio/song.mp3"), h.at("Downloads/song.mp3"));
        QDir().rmdir(h.at("Downloads/Images"));
        QDir().rmdir(h.at("Downloads/Audio"));
    };
    const auto movedPdfs = &movedPdfsToDocuments;
    const QString kAsBefore = QStringLiteral("Ploxen closed before this change was finished; everything is as it was before it.");
    const QString moveSaid = QStringLiteral("move the pdfs in downloads to documents");
    const QString copySaid = QStringLiteral("copy the pdfs in downloads to documents");
    const QString folderSaid = QStringLiteral("create a folder called Harbour Bills in Documents");
    const std::vector<KilledChangeCase> cases{
        {"a move, killed as it landed", twoPdfs, moveSaid, QStringLiteral("move"), Kill::rightAfterItLanded, {}, TaskLifecycle::done,
         QStringLiteral("Moved ferry.pdf and mooring.pdf to Documents."), {"Downloads/ferry.pdf", "Downloads/mooring.pdf", "Documents/receipt.jpg"},
         {"Documents/ferry.pdf"}},
        {"a move, killed before it landed", twoPdfs, moveSaid, QStringLiteral("move"), Kill::beforeItLanded, backToDownloads,
         TaskLifecycle::failed, kAsBefore,
         {"Downloads/ferry.pdf", "Desktop/receipt.jpg"}, {"Documents/receipt.jpg"}},
        {"a move whose file another program put back", twoPdfs, moveSaid, QStringLiteral("move"), Kill::rightAfterItLanded, backToDownloads,
         TaskLifecycle::failed, kAsBefore,
         {"Downloads/ferry.pdf", "Desktop/receipt.jpg"}, {"Documents/receipt.jpg"}},
        // Another program made a new file of that name where the moved one was: the moved one is
        // still the one in Documents, and undo does not put it over the new one.
        {"a move after which a new file took the old name", twoPdfs, moveSaid, QStringLiteral("move"), Kill::rightAfterItLanded,
         [](KilledHome& h) { taskWrite(h.at("Downloads/ferry.pdf"), "%PDF another download"); }, TaskLifecycle::done,
         QStringLiteral("Moved ferry.pdf and mooring.pdf to Documents."), {"Documents/ferry.pdf", "Documents/mooring.pdf", "Documents/receipt.jpg"},
         {}},
        {"a rename, killed as it landed", notes, QStringLiteral("rename this to final notes"), QStringLiteral("rename"),
         Kill::rightAfterItLanded, {}, TaskLifecycle::done, QStringLiteral("Renamed Plan.md to final notes.md."),
         {"Documents/Plan.md", "Documents/receipt.jpg"}, {"Documents/final notes.md"}},
        {"a rename, killed before it landed", notes, QStringLiteral("rename this to final notes"), QStringLiteral("rename"),
         Kill::beforeItLanded, [](KilledHome& h) { FileOps::move(h.at("Documents/final notes.md"), h.at("Documents/Plan.md")); },
         TaskLifecycle::failed, kAsBefore,
         {"Documents/Plan.md", "Desktop/receipt.jpg"}, {"Documents/receipt.jpg"}},
        {"a tidy, killed as it landed", untidy, QStringLiteral("organize my downloads"), QStringLiteral("organize"), Kill::rightAfterItLanded,
         {}, TaskLifecycle::done, QStringLiteral("Moved photo.png and song.mp3."), {"Downloads/photo.png", "Downloads/song.mp3"},
         {"Downloads/Images", "Downloads/Audio"}},
        {"a tidy, killed halfway", untidy, QStringLiteral("organize my downloads"), QStringLiteral("organize"), Kill::rightAfterItLanded,
         [](KilledHome& h) {
             FileOps::move(h.at("Downloads/Images/photo.png"), h.at("Downloads/photo.png"));
             QDir().rmdir(h.at("Downloads/Images"));
         },
         TaskLifecycle::failed,
         QStringLiteral("Moved song.mp3 to Audio. Ploxen closed before the rest was done; it stayed as it was."),
         {"Downloads/photo.png", "Downloads/song.mp3", "Documents/receipt.jpg"}, {"Downloads/Audio"}},
        {"a tidy, killed before it landed", untidy, QStringLiteral("organize my downloads"), QStringLiteral("organize"), Kill::beforeItLanded,
         tidiedBack, TaskLifecycle::failed, kAsBefore,
         {"Downloads/photo.png", "Desktop/receipt.jpg"}, {"Documents/receipt.jpg"}},
        // Its undo takes the copies away, not the move before it.
        {"a copy, killed as it landed", twoPdfs, copySaid, QStringLiteral("copy_to_folder"), Kill::rightAfterItLanded, {},
         TaskLifecycle::done, QStringLiteral("Copied ferry.pdf and mooring.pdf to Documents."),
         {"Downloads/ferry.pdf", "Downloads/mooring.pdf", "Documents/receipt.jpg"}, {"Documents/ferry.pdf", "Documents/mooring.pdf"}},
        // Cut off while it wrote: half a copy is no copy.
        {"a copy, killed while it was written", twoPdfs, copySaid, QStringLiteral("copy_to_folder"), Kill::rightAfterItLanded,
         [](KilledHome& h) {
             QFile::remove(h.at("Documents/ferry.pdf"));
             QFile::remove(h.at("Documents/mooring.pdf"));
             taskWrite(h.at("Documents/ferry.pdf"), "%PDF f");
         },
         TaskLifecycle::failed, QStringLiteral("Ploxen closed before this copy was finished; ferry.pdf in Documents is not a whole copy."),
         {"Downloads/ferry.pdf", "Desktop/receipt.jpg"}, {"Documents/receipt.jpg"}},
        {"a new folder, killed as it was made", earlierMove, folderSaid, std::nullopt, Kill::rightAfterItLanded, {}, TaskLifecycle::done,
         QStringLiteral("Created the folder Harbour Bills in Documents."), {"Documents/receipt.jpg"}, {"Documents/Harbour Bills"}},
        {"a new folder, killed before it was made", earlierMove, folderSaid, std::nullopt, Kill::beforeItLanded,
         [](KilledHome& h) { QDir().rmdir(h.at("Documents/Harbour Bills")); }, TaskLifecycle::failed,
         kAsBefore, {"Desktop/receipt.jpg"}, {"Documents/receipt.jpg"}},
        // The undo of the PDFs' move: once it landed, the next undo takes back the change before.
        {"an undo, killed as it landed", movedPdfs, QStringLiteral("undo that"), QStringLiteral("undo"), Kill::rightAfterItLanded, {},
         TaskLifecycle::done, QStringLiteral("Put ferry.pdf and mooring.pdf back in Downloads."),
         {"Downloads/ferry.pdf", "Desktop/receipt.jpg"}, {"Documents/receipt.jpg", "Documents/ferry.pdf"}},
        // A rename taken back is told as a rename, not as a file put back in its folder.
        {"the undo of a rename, killed as it landed", &renamedPlan, QStringLiteral("undo that"), QStringLiteral("undo"),
         Kill::rightAfterItLanded, {}, TaskLifecycle::done, QStringLiteral("Renamed final notes.md back to Plan.md."),
         {"Documents/Plan.md", "Desktop/receipt.jpg"}, {"Documents/final notes.md", "Documents/receipt.jpg"}},
        {"an undo, killed before it landed", movedPdfs, QStringLiteral("undo that"), QStringLiteral("undo"), Kill::beforeItLanded,
         [](KilledHome& h) {
             for (const char* name : {"ferry.pdf", "mooring.pdf"})
                 FileOps::move(h.at(QStringLiteral("Downloads/") + name), h.at(QStringLiteral("Documents/") + name));
         },
         TaskLifecycle::failed, kAsBefore,
         {"Downloads/ferry.pdf", "Downloads/mooring.pdf", "Documents/receipt.jpg"}, {"Documents/ferry.pdf"}},
    };
    for (const KilledChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        KilledHome h;
        QUuid changeId;
        {
            TaskStateStore store(h.tasks);
            c.before(h, store);
            h.landing.kept.reset();
            const NativeToolDispatcher::Dispatched done = h.say(store, c.said, c.operation);
            ASSERT_EQ(done.task.lifecycle, TaskLifecycle::done) << done.response.toStdString();
            changeId = done.task.id;
            store.waitForWrites();
        }
        // The file at the moment the change landed: it holds the change, begun and not finished.
        ASSERT_TRUE(h.landing.kept) << "the change was not verified";
        const auto heldThen = StoredCollectionCoding::decodeList<TaskState>(*h.landing.kept, &TaskState::fromJson);
        ASSERT_TRUE(heldThen);
        const auto begun = std::find_if(heldThen.value().records.cbegin(), heldThen.value().records.cend(),
                                        [&](const TaskState& kept) { return kept.id == changeId; });
        ASSERT_NE(begun, heldThen.value().records.cend()) << "the change was not on disk before it was made";
        EXPECT_EQ(begun->lifecycle, TaskLifecycle::acting);
        EXPECT_TRUE(begun->plannedChange);

        // Killed then: the next launch finds that file, and the disk as it is now.
        ASSERT_TRUE(QFile::remove(h.tasks));
        taskWrite(h.tasks, *h.landing.kept);
        if (c.atRelaunch)
            c.atRelaunch(h);
        std::optional<TaskState> settled;
        {
            TaskStateStore relaunched(h.tasks);
            for (const TaskState& state : relaunched.all())
                if (state.id == changeId)
                    settled = state;
            ASSERT_TRUE(settled);
            EXPECT_EQ(settled->lifecycle, c.settled);
            EXPECT_EQ(settled->voiceResponse.value_or(QString()), c.says);
            relaunched.waitForWrites();
        }
        // Written back settled: a second launch reads the same.
        {
            TaskStateStore again(h.tasks);
            const auto read = std::find_if(again.all().cbegin(), again.all().cend(), [&](const TaskState& s) { return s.id == changeId; });
            ASSERT_NE(read, again.all().cend());
            EXPECT_EQ(read->lifecycle, c.settled);
            EXPECT_EQ(read->undoAction, settled->undoAction);

            // "undo that" takes back what truly is the last change.
            h.say(again, QStringLiteral("undo that"), QStringLiteral("undo"));
            for (const QString& there : c.thereAfterUndo)
                EXPECT_TRUE(FileOps::exists(h.at(there))) << there.toStdString();
            for (const QString& gone : c.goneAfterUndo)
                EXPECT_FALSE(FileOps::exists(h.at(gone))) << gone.toStdString();
            again.waitForWrites();
        }
    }
}

// Taking a copy away removes a file: "undo that" asks first, naming the copy, and only the user's
// yes takes it away. A no keeps it, and the undo stays to be asked for again; a change made while
// the question was open is the newest now, and the yes to the older question undoes nothing. The
// way back of a move asks nothing, as it removes nothing.
TEST(TaskStateUndoThat, TakingACopyAwayWaitsForTheUsersYesToTheQuestionThatNamesIt)
{
    struct CopyUndoCase {
        const char* what;
        std::function<void(KilledHome&, TaskStateStore&)> before;
        QString said;
        QString operation;
        QString question;
        QStringList copies;
    };
    const std::vector<CopyUndoCase> cases{
        {"a copy into a folder", &twoPdfsInDownloads, QStringLiteral("copy the pdfs in downloads to documents"),
         QStringLiteral("copy_to_folder"), QStringLiteral("Remove the copies ferry.pdf and mooring.pdf from Documents?"),
         {"Documents/ferry.pdf", "Documents/mooring.pdf"}},
        {"a copy of the selected file", &planSelected, QStringLiteral("make a copy of this"), QStringLiteral("copy"),
         QStringLiteral("Remove the copy Plan copy.md from Documents?"), {"Documents/Plan copy.md"}},
    };
    for (const CopyUndoCase& c : cases) {
        SCOPED_TRACE(c.what);
        KilledHome h;
        TaskStateStore store(h.tasks);
        c.before(h, store);
        const auto copiesThere = [&] {
            return std::all_of(c.copies.cbegin(), c.copies.cend(), [&](const QString& copy) { return FileOps::exists(h.at(copy)); });
        };
        const auto undoAnswering = [&](std::function<bool(const QString&)> answer) {
            h.asked.clear();
            h.answer = std::move(answer);
            return h.say(store, QStringLiteral("undo that"), QStringLiteral("undo")).response;
        };
        ASSERT_EQ(h.say(store, c.said, c.operation).task.lifecycle, TaskLifecycle::done);
        EXPECT_EQ(undoAnswering([](const QString&) { return false; }), QStringLiteral("Cancelled."));
        EXPECT_EQ(h.asked, QStringList{c.question});
        EXPECT_TRUE(copiesThere());
        EXPECT_TRUE(undoAnswering([](const QString&) { return true; }).startsWith(QStringLiteral("Removed the cop")));
        EXPECT_EQ(h.asked, QStringList{c.question});
        for (const QString& copy : c.copies)
            EXPECT_FALSE(FileOps::exists(h.at(copy))) << copy.toStdString();
        // The move made before: back without a question.
        EXPECT_EQ(undoAnswering([](const QString&) { return true; }), QStringLiteral("Undid last file action."));
        EXPECT_TRUE(h.asked.isEmpty()) << h.asked.join(u'|').toStdString();
        EXPECT_TRUE(FileOps::exists(h.at("Desktop/receipt.jpg")));

        // Copied again, and a note taken while the question is open: the yes undoes nothing.
        ASSERT_EQ(h.say(store, c.said, c.operation).task.lifecycle, TaskLifecycle::done);
        EXPECT_EQ(undoAnswering([&](const QString&) {
                      TaskState note = TaskState::make(QStringLiteral("take a note buy stamps"));
                      note.resolvedToolName = QStringLiteral("create_note");
                      note.advance(TaskLifecycle::done);
                      store.save(note);
                      return true;
                  }),
                  QStringLiteral("Another file change came after the one asked about, so nothing was undone."));
        EXPECT_EQ(h.asked, QStringList{c.question});
        EXPECT_TRUE(copiesThere());
        store.waitForWrites();
    }
}

namespace {

// One kind of change, made as the user makes it, then "undo that": live, or after a kill right
// as the change landed.
struct NewestChangeCase {
    std::string what;
    // The change made before it (the receipt's move) and the files this one works on.
    std::function<void(KilledHome&, TaskStateStore&)> before;
    QString said;
    std::optional<QString> operation;
    bool killedAsItLanded;
    // What another program does after the change and before "undo that".
    std::function<void(KilledHome&)> meanwhile;
    // What "undo that" answers, and the files there and not there after it.
    QString undoSays;
    QStringList there;
    QStringList gone;
};

}  // namespace

// "undo that" takes back the newest change, whatever its kind, or says truly that the newest
// change cannot be undone and names it: it never reaches past it to the move made before.
TEST(TaskStateUndoThat, TakesBackTheNewestChangeOrSaysItCannotLiveAndAfterAKill)
{
    const auto earlierMove = &madeEarlierMove;
    const auto twoPdfs = &twoPdfsInDownloads;
    const auto plan = &planSelected;
    const auto untidy = &untidyDownloads;
    const auto movedPdfs = &movedPdfsToDocuments;
    const QString moveSaid = QStringLiteral("move the pdfs in downloads to documents");
    const QString copySaid = QStringLiteral("copy the pdfs in downloads to documents");
    const QString folderSaid = QStringLiteral("create a folder called Harbour Bills in Documents");
    const QStringList earlierStays{"Documents/receipt.jpg"};
    std::vector<NewestChangeCase> cases;
    for (const bool killed : {false, true}) {
        const auto named = [killed](const char* what) { return std::string(what) + (killed ? ", killed as it landed" : ""); };
        cases.push_back({named("a move"), twoPdfs, moveSaid, QStringLiteral("move"), killed, {},
                         QStringLiteral("Undid last file action for 2 files."),
                         {"Downloads/ferry.pdf", "Downloads/mooring.pdf", "Documents/receipt.jpg"}, {"Documents/ferry.pdf"}});
        cases.push_back({named("a rename"), plan, QStringLiteral("rename this to final notes"), QStringLiteral("rename"), killed, {},
                         QStringLiteral("Undid last file action."), {"Documents/Plan.md", "Documents/receipt.jpg"}, {"Documents/final notes.md"}});
        cases.push_back({named("a tidy"), untidy, QStringLiteral("organize my downloads"), QStringLiteral("organize"), killed, {},
                         QStringLiteral("Undid last file action for 2 files. Removed the folders Images and Audio."),
                         {"Downloads/photo.png", "Downloads/song.mp3", "Documents/receipt.jpg"}, {"Downloads/Images"}});
        cases.push_back({named("a copy into a folder"), twoPdfs, copySaid, QStringLiteral("copy_to_folder"), killed, {},
                         QStringLiteral("Removed the copies ferry.pdf and mooring.pdf from Documents."),
                         {"Downloads/ferry.pdf", "Downloads/mooring.pdf", "Documents/receipt.jpg"},
                         {"Documents/ferry.pdf", "Documents/mooring.pdf"}});
        cases.push_back({named("a copy of the selected file"), plan, QStringLiteral("make a copy of this"), QStringLiteral("copy"), killed, {},
                         QStringLiteral("Removed the copy Plan copy.md from Documents."), {"Documents/Plan.md", "Documents/receipt.jpg"},
                         {"Documents/Plan copy.md"}});
        cases.push_back({named("a new folder"), earlierMove, folderSaid, std::nullopt, killed, {},
                         QStringLiteral("Removed the folder Harbour Bills."), earlierStays, {"Documents/Harbour Bills"}});
        // An undo is no change of its own: undo after undo goes on to the change before.
        cases.push_back({named("an undo"), movedPdfs, QStringLiteral("undo that"), QStringLiteral("undo"), killed, {},
                         QStringLiteral("Undid last file action."), {"Downloads/ferry.pdf", "Desktop/receipt.jpg"},
                         {"Documents/receipt.jpg", "Documents/ferry.pdf"}});
    }
    // A copy the user changed since is no longer only a copy: it stays, and so does the move
    // before it.
    cases.push_back({"a copy changed since", twoPdfs, copySaid, QStringLiteral("copy_to_folder"), false,
                     [](KilledHome& h) {
                         QFile copy(h.at("Documents/ferry.pdf"));
                         ASSERT_TRUE(copy.open(QIODevice::Append));
                         copy.write(" with my notes");
                     },
                     QStringLiteral("The copy ferry.pdf is no longer the same as its original, so it stays."),
                     {"Documents/ferry.pdf", "Documents/mooring.pdf", "Documents/receipt.jpg"}, {"Desktop/receipt.jpg"}});
    // An original edited since, to the same size, no longer matches its copy: the copy is the
    // only record of what the file held, so it stays.
    cases.push_back({"an original edited since to the same size", twoPdfs, copySaid, QStringLiteral("copy_to_folder"), false,
                     [](KilledHome& h) {
                         QFile original(h.at("Downloads/ferry.pdf"));
                         const QDateTime edited = QFileInfo(original).lastModified().addSecs(60);
                         ASSERT_TRUE(original.open(QIODevice::ReadWrite));
                         ASSERT_TRUE(original.seek(5));
                         ASSERT_EQ(original.write("FERRY"), 5);
                         ASSERT_TRUE(original.setFileTime(edited, QFileDevice::FileModificationTime));
                     },
                     QStringLiteral("The copy ferry.pdf is no longer the same as its original, so it stays."),
                     {"Documents/ferry.pdf", "Documents/mooring.pdf", "Documents/receipt.jpg"}, {"Desktop/receipt.jpg"}});
    // A change no undo takes back is named, and nothing is undone.
    cases.push_back({"a new note", earlierMove, QStringLiteral("make note called Harbour Fees"), std::nullopt, false, {},
                     QStringLiteral("Nothing was undone: the last change (Note created: Harbour Fees) cannot be undone."),
                     {"Documents/receipt.jpg", "Documents/Ploxen Notes/Harbour Fees.md"}, {"Desktop/receipt.jpg"}});

    for (const NewestChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        KilledHome h;
        {
            TaskStateStore store(h.tasks);
            c.before(h, store);
            h.landing.kept.reset();
            const NativeToolDispatcher::Dispatched done = h.say(store, c.said, c.operation);
            ASSERT_EQ(done.task.lifecycle, TaskLifecycle::done) << done.response.toStdString();
            store.waitForWrites();
        }
        if (c.killedAsItLanded) {
            ASSERT_TRUE(h.landing.kept) << "the change was not verified";
            ASSERT_TRUE(QFile::remove(h.tasks));
            taskWrite(h.tasks, *h.landing.kept);
        }
        if (c.meanwhile)
            c.meanwhile(h);
        TaskStateStore relaunched(h.tasks);
        EXPECT_EQ(h.say(relaunched, QStringLiteral("undo that"), QStringLiteral("undo")).response, c.undoSays);
        for (const QString& there : c.there)
            EXPECT_TRUE(FileOps::exists(h.at(there))) << there.toStdString();
        for (const QString& gone : c.gone)
            EXPECT_FALSE(FileOps::exists(h.at(gone))) << gone.toStdString();
        relaunched.waitForWrites();
    }
}
