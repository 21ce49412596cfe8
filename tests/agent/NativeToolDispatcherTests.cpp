/*
 * Checks the native tools from risk gate and verifier through the task store to the dispatcher,
 * for the most part by running real file operations in a temporary home. NativeToolHome ties the
 * pieces together: say() hands an utterance and a plan to the dispatcher, the confirmation
 * callback records the question and gives the preset answer, and the result carries the response
 * and the task record. Dispatcher and store live as long as the fixture, so a later say() can act
 * on what an earlier one recorded; that is how undo is tested, and it makes the order of calls
 * matter. The store tests save hand-built TaskState records instead, wait for the writes, and
 * compare memory with a second store read from the file.
 */
#include "agent/NativeToolDispatcher.h"

#include "agent/AgentRequestRouting.h"
#include "agent/AgentVoiceControlPlanner.h"

#include "platform/BrowserLauncher.h"
#include "platform/FileSelection.h"
#include "platform/InstalledApplications.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

#include <vector>

using namespace ploxen;

namespace {

// Makes the parent folders first, so a test can name a nested path in one call. WriteOnly
// truncates, so an existing file is replaced. A failed ASSERT_TRUE returns from this helper only:
// it marks the test as failed, but the calling test goes on. The content reaches the disk when the
// QFile is destroyed at the end.
void nativeToolWrite(const QString& path, const QByteArray& content = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Keeps the names of the trust states in the order they were announced, so a test can tell both
// that a tool acted and that a declined one never got as far as acting.
struct NativeToolTrust final : TrustStateDelegate {
    void setTrustState(TrustStateLanguage state) override { states.append(toString(state)); }
    QStringList states;
};

// A home with Desktop, Documents and Downloads, a dispatcher over it and a store of its own.
struct NativeToolHome {
    // Members are initialised in the order they are declared, so this one has to stay first: home
    // and store take their paths from it. It is also destroyed last, which removes the directory
    // only after the store and the dispatcher are gone.
    QTemporaryDir dir;
    QString home = dir.filePath("home");
    // Stands before the dispatcher, which is given its address, so it is constructed earlier and
    // outlives it.
    InMemoryFileSelection selection;
    NativeToolDispatcher dispatcher{{home, nullptr, &selection}};
    // The task file lies beside the home, not in it, so it cannot turn up among the files a tool
    // looks through.
    TaskStateStore store{dir.filePath("state/tasks.json")};
    std::shared_ptr<NativeToolTrust> trust = std::make_shared<NativeToolTrust>();
    QStringList prompts;
    // Read when the question is answered, not when say() is called with it, so a test can switch
    // between yes and no from one say() to the next.
    bool answer = true;
    std::function<void()> whileAsked;  // what changes on disk while the user is asked

    NativeToolHome()
    {
        // Only these three folders exist from the start. A test that needs another one, such as
        // Pictures or Documents/Invoices, makes it itself, often just by writing a file into it.
        for (const char* folder : {"Desktop", "Documents", "Downloads"})
            QDir().mkpath(home + "/" + folder);
    }

    // Runs the dispatcher's coroutine to its end on an event loop and returns the outcome, so
    // tests read as plain sequential code. The plan is taken by value and moved on, and the
    // caller's copy can be used again for a second attempt.
    NativeToolDispatcher::Dispatched say(const QString& utterance, AgentVoiceControlPlan plan)
    {
        // The captured pointer lives in the closure and not in the coroutine frame, so the closure
        // must last until the coroutine has ended; the named local does, because finishOnEventLoop
        // returns only after that. The prompt is a parameter by value and so is kept in the frame.
        auto confirm = [this](QString prompt) -> QCoro::Task<bool> {
            prompts.append(prompt);
            // Runs after the question has been put together and before the answer is given. What
            // it changes on disk therefore falls between the checks made for the question and the
            // work done after the yes.
            if (whileAsked)
                whileAsked();
            co_return answer;
        };
        return test::finishOnEventLoop(dispatcher.dispatch(utterance, std::move(plan), store, trust, confirm));
    }
    // Fills in the operation alone and leaves paths, roots and entities empty, so what to act on
    // has to come from the words, the selection or the store.
    NativeToolDispatcher::Dispatched say(const QString& utterance, const char* operation)
    {
        AgentVoiceControlPlan plan;
        plan.operation = QString::fromLatin1(operation);
        return say(utterance, plan);
    }
};

}  // namespace

// Goes through the gate with tools that ask and tools that do not. In each row the second flag is
// true exactly where a question is expected, and the name is accepted in any case and with white
// space around it.
TEST(NativeToolRiskGate, AsksOnlyForToolsThatChangeThings)
{
    struct Row {
        const char* tool;
        std::optional<QString> override;
        RiskGateDecision expected;
    };
    const std::optional<QString> none;
    for (const Row& row : {
             // A supplied question does not make a tool ask: copy_file needs no confirmation, so
             // the override is dropped. For rename_file, which does ask, the override takes the
             // place of the standard "Rename file?". Further down, " Move_Files\n" is trimmed and
             // lowered before the lookup and gives "Move files?", and delete_files gets a general
             // question built around its name.
             Row{"copy_file", QStringLiteral("Copy it?"), {true, false, none}},
             Row{"find_files", none, {true, false, none}},
             Row{"create_reminder", none, {true, false, none}},
             Row{"rename_file", none, {true, true, QStringLiteral("Rename file?")}},
             Row{"rename_file", QStringLiteral("Rename a to b?"), {true, true, QStringLiteral("Rename a to b?")}},
             Row{" Move_Files\n", none, {true, true, QStringLiteral("Move files?")}},
             Row{"DUPLICATE", none, {true, false, none}},
             Row{"delete_files", none, {true, true, QStringLiteral("Proceed with delete_files?")}},
         })
        EXPECT_EQ(RiskGate::evaluate(QString::fromLatin1(row.tool), row.override), row.expected) << row.tool;
    const ToolRegistry& registry = ToolRegistry::shared();
    // A tool added to or taken from the registry changes this count, so the number has to be
    // changed along with it.
    EXPECT_EQ(registry.allToolNames().size(), 18);
    EXPECT_EQ(RiskGate::evaluate(QStringLiteral("create_folder"), std::nullopt), (RiskGateDecision{true, true, QStringLiteral("Create folder?")}));
    EXPECT_FALSE(registry.isNativeTool(std::nullopt));
    EXPECT_FALSE(registry.isNativeTool(QStringLiteral("  ")));
    // An empty name is not a native tool, yet it is rated medium and not low, so a caller that has
    // no name does not get the most lenient level.
    EXPECT_EQ(registry.riskLevel(QString()), RiskLevel::medium);
    // A tool can be looked up by another name; the definition that comes back carries the main
    // one.
    EXPECT_EQ(registry.definition(QStringLiteral("undo_file_operation"))->name, QStringLiteral("undo_last_action"));
}

// Each row breaks one condition and leaves the others in order, so the summary shows which check
// answered. Summaries are compared word for word, so a change of wording in the verifier shows up
// here.
TEST(NativeToolVerifier, ChecksWhatTheToolSaysIsNowTrue)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a");
    const QString b = dir.filePath("b");
    nativeToolWrite(a);
    nativeToolWrite(b);
    const QString gone = dir.filePath("gone");
    using M = ToolVerificationMethod;
    struct Row {
        ToolVerificationRequest request;
        ToolVerificationResult expected;
    };
    // Builds the request for a move: afterwards the sources have to be gone and the targets have
    // to be there. Without a count the expected number stays unset and only the two lists are
    // compared with each other.
    const auto pairs = [](QStringList from, QStringList to, std::optional<int> count = std::nullopt) {
        ToolVerificationRequest request{M::sourceDestinationPairVerified, std::move(from), std::move(to)};
        request.expectedCount = count;
        return request;
    };
    // An empty list of paths fails by default, as the row after this one shows. Expecting exactly
    // zero is what turns the same empty list into a success.
    ToolVerificationRequest nothingExpected{M::resolvedPathsExist};
    nothingExpected.expectedCount = 0;
    // The one path given does exist, so only the count can fail: two expected, one supplied.
    ToolVerificationRequest twoExpected{M::outputFileExists, {}, {a}};
    twoExpected.expectedCount = 2;
    // White space alone does not count as generated text.
    ToolVerificationRequest blankText{M::textOutputGenerated};
    blankText.generatedText = QStringLiteral(" \n ");
    // The path exists but the request is not marked as accepted, so existence by itself is not
    // enough to call a file opened.
    ToolVerificationRequest notAccepted{M::openRequestAccepted, {a}};
    const NativeToolVerifier& verifier = NativeToolVerifier::shared();
    for (const Row& row : {
             Row{nothingExpected, {true, "No paths expected."}},
             Row{{M::resolvedPathsExist}, {false, "No paths to verify."}},
             Row{twoExpected, {false, "Expected 2 paths, got 1."}},
             Row{{M::copiedFileExists, {}, {a, gone}}, {false, "Missing verified path: " + gone + "."}},
             Row{notAccepted, {false, "Launch request was not accepted."}},
             Row{blankText, {false, "No text output was generated."}},
             Row{pairs({gone, gone}, {a}), {false, "Source and target counts do not match."}},
             Row{pairs({a, gone}, {b, b}), {false, "Source path still exists: " + a + "."}},
             Row{pairs({gone}, {gone}), {false, "Target path missing: " + gone + "."}},
             Row{pairs({gone}, {a}, 1), {true, "Verified 1 moved paths."}},
         })
        EXPECT_EQ(verifier.verify(row.request), row.expected) << row.expected.summary.toStdString();
}

// Follows one record from waiting to done and then crowds it with failures. Saving a record again
// under the same id replaces the earlier one, and only finished ones reach the file.
TEST(NativeToolTaskStore, KeepsTheNewestTwentyAndWritesOnlyFinishedRecords)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("TaskStates/tasks.json");
    {
        // The block ends the store's life without another waitForWrites after the last saves, so
        // the reload below also depends on the destructor getting pending writes onto the disk.
        TaskStateStore store(file);
        // The constructor makes the parent folder itself; nothing in this test creates it.
        EXPECT_TRUE(QFileInfo(dir.filePath("TaskStates")).isDir());
        TaskState waiting = TaskState::make(QStringLiteral("move it"));
        waiting.advance(TaskLifecycle::awaitingConfirmation);
        store.save(waiting);
        // Without the wait, a file that is not there could simply mean that the write had not
        // happened yet.
        store.waitForWrites();
        EXPECT_FALSE(QFileInfo::exists(file));
        waiting.advance(TaskLifecycle::done);
        waiting.recordUndoAction(QStringLiteral("move_files"), {QStringLiteral("/a")}, {QStringLiteral("/b")});
        store.save(waiting);
        // Still one record, because the second save carries the same id as the first.
        EXPECT_EQ(store.all().size(), 1);
        // With the move this makes 22 records, two over the limit. The two oldest failures, task 0
        // and task 1, give way, and the move stays although it is older than both.
        for (int i = 0; i < 21; ++i) {
            TaskState other = TaskState::make(QStringLiteral("task %1").arg(i));
            other.advance(TaskLifecycle::failed);
            store.save(other);
        }
        EXPECT_EQ(store.all().size(), 20);
        // The failures go first: the move can still be undone.
        EXPECT_TRUE(store.lastUndoable());
    }
    TaskStateStore reloaded(file);
    ASSERT_EQ(reloaded.all().size(), 20);
    // The newest record comes first, and the order survives the trip through the file.
    EXPECT_EQ(reloaded.all().first().utterance, QStringLiteral("task 20"));
}

namespace {

// The records one by one, oldest first, as the commands that kept them would: "M" a move that can
// be undone, "u" a move already undone, "N" a note (a change that cannot be undone), "L" a look
// that only read, "F" a command that failed, "A" a move in the middle of being made; "B" and "H"
// moves that can be undone of four thousand and of ten thousand files.
QList<TaskState> keptInTurn(const QString& kinds)
{
    QList<TaskState> records;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        // The utterance is the letter and the position, which is how the tests tell records apart:
        // "MN" gives "M 0" and "N 1".
        TaskState state = TaskState::make(QStringLiteral("%1 %2").arg(kinds.at(i)).arg(i));
        const QString from = QStringLiteral("/h/Downloads/file%1.pdf").arg(i);
        const QString to = QStringLiteral("/h/Documents/file%1.pdf").arg(i);
        switch (kinds.at(i).toLatin1()) {
        case 'B':
        case 'H': {
            QStringList froms;
            QStringList tos;
            // The long names give the records their weight. One pair of paths comes to about 155
            // characters, so 4000 pairs take over 600 KB and 10000 pairs over 1.5 MB, before
            // quoting and the other fields. One B therefore fits into a megabyte, two do not, and
            // an H is too large on its own.
            for (int item = 0; item < (kinds.at(i) == QLatin1Char('B') ? 4000 : 10000); ++item) {
                froms.append(QStringLiteral("/home/someone/Downloads/scanned receipt from the harbour office %1-%2.pdf").arg(i).arg(item));
                tos.append(QStringLiteral("/home/someone/Documents/Receipts/scanned receipt from the harbour office %1-%2.pdf").arg(i).arg(item));
            }
            state.resolvedToolName = QStringLiteral("move_files");
            state.recordUndoAction(QStringLiteral("move_files"), froms, tos);
            state.successCount = int(froms.size());
            state.advance(TaskLifecycle::done);
            break;
        }
        case 'M':
        case 'u':
            state.resolvedToolName = QStringLiteral("move_files");
            state.recordUndoAction(QStringLiteral("move_files"), {from}, {to});
            state.successCount = 1;
            state.advance(TaskLifecycle::done);
            // Shares the case of a plain move and then marks its undo as used, so the two kinds
            // differ in nothing else. The record's own time is passed, which keeps the order of
            // the records as it was built.
            if (kinds.at(i) == QLatin1Char('u'))
                state.markUndoConsumed(state.updatedAt);
            break;
        // Finished and counted as a success like a move, but with no undo action, so undo comes to
        // a stop at it.
        case 'N':
            state.resolvedToolName = QStringLiteral("createNote");
            state.successCount = 1;
            state.voiceResponse = QStringLiteral("Saved to Notes.");
            state.advance(TaskLifecycle::done);
            break;
        case 'L':
            state.resolvedToolName = QStringLiteral("find_files");
            state.advance(TaskLifecycle::done);
            break;
        case 'F':
            state.resolvedToolName = QStringLiteral("move_files");
            state.advance(TaskLifecycle::failed);
            break;
        case 'A':
            state.resolvedToolName = QStringLiteral("move_files");
            // The record of a move interrupted halfway: it has a planned change with one stamp for
            // its one path, no undo action, and the acting state in place of a finished one.
            state.plannedChange = TaskPlannedChange{TaskPlannedChange::Kind::move, {from}, {to}, {TaskUndoItemStamp{}}};
            state.advance(TaskLifecycle::acting);
            break;
        }
        records.append(state);
    }
    return records;
}

// What "undo that" is about, one undo after another: the utterances of the changes it reaches in
// turn, up to and with the first it cannot undo.
QStringList reachedByUndo(TaskStateStore& store)
{
    // Uses up the undos as it goes, so the store is not the same afterwards, and checks that need
    // the records as saved have to come first.
    QStringList reached;
    // Each round marks the change it found, and the next call is expected to return the one before
    // it. The loop ends when no change is left or at the first that has no unused undo; that one
    // is listed too, because it is what the user would be told about.
    while (const std::optional<TaskState> newest = store.newestChange()) {
        reached.append(newest->utterance);
        if (!newest->hasUnconsumedUndoAction())
            break;
        store.markUndoConsumed(newest->id);
    }
    return reached;
}

}  // namespace

// A change that can still be undone keeps its record, however many records come after it, until
// it is undone or a newer change that cannot be undone stands before it; the newest change stays,
// so that "undo that" is about it, and so does a change still being made. Only records undo can no
// longer reach go, oldest first, down to twenty; the file keeps what memory keeps.
TEST(NativeToolTaskStore, ARecordUndoCanStillReachStaysAndOnlyUnreachableOnesGoOverTwenty)
{
    struct Row {
        const char* what;
        QString kinds;
        // The utterances "undo that" reaches in turn, newest first.
        QStringList reached;
        // Records that must be gone, and how many stay.
        QStringList gone;
        qsizetype count;
    };
    // Twenty-five looks are enough to push the store over twenty whatever comes before them.
    const QString looks(25, QLatin1Char('L'));
    QStringList twentyFiveMoves;
    for (int i = 24; i >= 0; --i)
        twentyFiveMoves.append(QStringLiteral("M %1").arg(i));
    // The order undo takes: the newest move, "M 25", down to "M 1", and then the note, which
    // cannot be undone but is still reached and ends the run.
    QStringList movesBeforeANote;
    for (int i = 25; i >= 1; --i)
        movesBeforeANote.append(QStringLiteral("M %1").arg(i));
    movesBeforeANote.append(QStringLiteral("N 0"));
    // A move and 25 looks are 26 records, so the six oldest looks, "L 1" to "L 6", go and "M 0"
    // stays. Where all the moves can still be undone none may go, and the store holds 25 or 26
    // records. In "MN" with looks there are 27: the note blocks the way to "M 0", so the move goes
    // first, followed by "L 2" to "L 7". A move still being made stays too, but undo does not
    // reach it, hence the empty list.
    const std::vector<Row> rows{
        {"a move, then looks", QStringLiteral("M") + looks, {QStringLiteral("M 0")}, {QStringLiteral("L 1")}, 20},
        {"a move, then failures and looks", QStringLiteral("M") + QString(12, QLatin1Char('F')) + QString(13, QLatin1Char('L')),
         {QStringLiteral("M 0")}, {QStringLiteral("F 1")}, 20},
        {"twenty-five moves in a row", QString(25, QLatin1Char('M')), twentyFiveMoves, {}, 25},
        {"a note, then twenty-five moves", QStringLiteral("N") + QString(25, QLatin1Char('M')), movesBeforeANote, {}, 26},
        {"a move, then ten moves since undone, then looks", QStringLiteral("M") + QString(10, QLatin1Char('u')) + QString(15, QLatin1Char('L')),
         {QStringLiteral("M 0")}, {QStringLiteral("u 1")}, 20},
        {"a move behind a note, then looks", QStringLiteral("MN") + looks, {QStringLiteral("N 1")}, {QStringLiteral("M 0")}, 20},
        {"a move being made, then looks", QStringLiteral("A") + looks, {}, {QStringLiteral("L 1")}, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString file = dir.filePath("tasks.json");
        const QString newest = QStringLiteral("%1 %2").arg(row.kinds.back()).arg(row.kinds.size() - 1);
        // The same checks run on the store that saved the records and on one that read them back,
        // since both have to have dropped the same records.
        const auto check = [&](TaskStateStore& store) {
            QStringList there;
            for (const TaskState& state : store.all())
                there.append(state.utterance);
            const std::string listed = there.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(store.all().size(), row.count) << listed;
            // value(0) gives an empty string for an empty list, so a store that lost everything
            // fails the comparison and does not stop the whole run.
            EXPECT_EQ(there.value(0), newest) << listed;
            for (const QString& gone : row.gone)
                EXPECT_FALSE(there.contains(gone)) << gone.toStdString() << " is still there: " << listed;
            // The change being made stays, to be settled from the disk.
            if (row.kinds.startsWith(QLatin1Char('A')))
                EXPECT_TRUE(there.contains(QStringLiteral("A 0"))) << listed;
            // Has to come after the checks above, because it uses up the undos in the store.
            EXPECT_EQ(reachedByUndo(store), row.reached) << listed;
            store.waitForWrites();
        };
        {
            TaskStateStore store(file);
            for (const TaskState& state : keptInTurn(row.kinds))
                store.save(state);
            // The copy below is only complete once all queued writes are on the disk.
            store.waitForWrites();
            // Taken before check() marks the undos as used and the store writes that out. The
            // reloaded store has to start from the records as they were saved, or it would reach
            // nothing.
            ASSERT_TRUE(QFile::copy(file, dir.filePath("kept.json")));
            SCOPED_TRACE("in memory");
            check(store);
        }
        TaskStateStore reloaded(dir.filePath("kept.json"));
        SCOPED_TRACE("read back from the file");
        check(reloaded);
    }
}

// However long the run of changes undo can still reach, the file keeps the undo of at most fifty of
// them and no more than a megabyte of records from the newest down, the newest change's undo
// whatever its size. The change beyond keeps what it was and, reached, "undo that" says it can no
// longer be undone; nothing older is reached. The file keeps what memory keeps.
TEST(NativeToolTaskStore, AnUnbrokenRunOfUndoableChangesIsBoundedAndUndoSaysWhereItEnds)
{
    struct Row {
        const char* what;
        QString kinds;
        // How many changes undo takes back in turn before the one it says it no longer can.
        qsizetype undone;
        // The most the file may take.
        qint64 fileAtMost;
    };
    // Sixty moves run into the limit of fifty: "M 59" to "M 10" can be undone and "M 9" is the one
    // refused. For "BBB" the size decides, since the second newest no longer fits beside the
    // newest. In "BH" the newest change exceeds the limit alone and is kept all the same, which is
    // why that file may be three times as large.
    const std::vector<Row> rows{
        {"sixty moves in a row", QString(60, QLatin1Char('M')), 50, TaskStateStore::maxUndoBytes},
        {"three moves of four thousand files", QStringLiteral("BBB"), 1, TaskStateStore::maxUndoBytes},
        {"a move of ten thousand files after one of four thousand", QStringLiteral("BH"), 1, 3 * TaskStateStore::maxUndoBytes},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A whole home is needed here, not just a store, because the refusal at the end of the run
        // is checked through a spoken undo. The paths in the records do not exist on disk; the
        // undos before it are only marked as used in the store.
        NativeToolHome h;
        const QString file = h.dir.filePath("state/tasks.json");
        const QList<TaskState> kept = keptInTurn(row.kinds);
        for (const TaskState& state : kept)
            h.store.save(state);
        h.store.waitForWrites();
        EXPECT_LE(QFileInfo(file).size(), row.fileAtMost);
        ASSERT_TRUE(QFile::copy(file, h.dir.filePath("state/kept.json")));
        const auto check = [&](TaskStateStore& store) {
            // The newest first, one undo after another, and then the one it can no longer undo.
            QStringList expected;
            // One entry more than can be undone, because the refused change is listed as well. For
            // sixty moves i runs from 59 down to 9, which is 51 utterances. The test against zero
            // stops the loop at the oldest record if a run is shorter than that.
            for (qsizetype i = kept.size() - 1; i >= kept.size() - 1 - row.undone && i >= 0; --i)
                expected.append(kept.at(i).utterance);
            EXPECT_EQ(reachedByUndo(store), expected);
        };
        {
            SCOPED_TRACE("in memory");
            check(h.store);
            // The loop in check() stopped at this change without marking it, so it is still the
            // newest one and the spoken undo meets the same record.
            const std::optional<TaskState> beyond = h.store.newestChange();
            ASSERT_TRUE(beyond);
            // The answer quotes the words of the change that can no longer be undone, so the user
            // learns which one it is and does not get a bare "nothing found".
            EXPECT_EQ(h.say(QStringLiteral("undo that"), "undo").response,
                      QStringLiteral("Nothing was undone: the last change (\"%1\") can no longer be undone; Ploxen keeps the undo of its newest "
                                     "changes only.")
                          .arg(beyond->utterance));
            h.store.waitForWrites();
        }
        TaskStateStore reloaded(h.dir.filePath("state/kept.json"));
        SCOPED_TRACE("read back from the file");
        check(reloaded);
        reloaded.waitForWrites();
    }
}

// A record that cannot be read costs only itself, and is kept beside the file.
TEST(NativeToolTaskStore, AnUnreadableRecordIsKeptAsideAndTheOthersLoad)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("tasks.json");
    TaskState good = TaskState::make(QStringLiteral("rename this to final"));
    good.advance(TaskLifecycle::done);
    good.recordUndoAction(QStringLiteral("rename_file"), {QStringLiteral("/h/a.md")}, {QStringLiteral("/h/final.md")});
    good.riskLevel = RiskLevel::medium;
    AgentVoiceControlPlan plan;
    plan.intent = QStringLiteral("manageFiles");
    plan.operation = QStringLiteral("rename");
    plan.targetRoots = {QStringLiteral("~/Documents")};
    good.voicePlan = plan;
    // Taking the lifecycle away is enough to make a record unreadable. The rest is identical to
    // the good record, so nothing else can explain the difference.
    QJsonObject broken = good.toJson();
    broken.remove(QStringLiteral("lifecycle"));
    nativeToolWrite(file, QJsonDocument(QJsonArray{broken, good.toJson()}).toJson());

    TaskStateStore store(file);
    ASSERT_EQ(store.all().size(), 1);
    const TaskState& read = store.all().first();
    EXPECT_EQ(read.id, good.id);
    EXPECT_EQ(read.voicePlan, good.voicePlan);
    EXPECT_EQ(read.undoAction, good.undoAction);
    EXPECT_EQ(read.createdAt.toMSecsSinceEpoch(), good.createdAt.toMSecsSinceEpoch());
    // The id is a UUID in upper case without braces: 32 hexadecimal digits and four hyphens make
    // 36 characters.
    EXPECT_TRUE(good.toJson().value("id").toString().contains(QRegularExpression("^[0-9A-F-]{36}$")));
    // Named after the task file with a suffix, and holding just the records that failed to load,
    // each as it stood. The good record is not repeated in it.
    QFile aside(file + ".undecodable");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(aside.readAll()).array(), QJsonArray{broken});

    // A plan that no longer reads costs only the plan.
    QJsonObject oldPlan = good.toJson();
    QJsonObject planJson = oldPlan.value(QStringLiteral("voicePlan")).toObject();
    planJson.insert(QStringLiteral("intent"), QStringLiteral("manageFiles"));
    oldPlan.insert(QStringLiteral("voicePlan"), planJson);
    nativeToolWrite(file, QJsonDocument(QJsonArray{oldPlan}).toJson());
    TaskStateStore older(file);
    ASSERT_EQ(older.all().size(), 1);
    EXPECT_FALSE(older.all().first().voicePlan);
    EXPECT_EQ(older.all().first().undoAction, good.undoAction);
}

// A full round trip from spoken words to files on disk and back. The plan carries only the
// operation, so kind, source and destination are all read from the utterance.
TEST(NativeToolDispatcher, MovesThePdfsAfterTheUserConfirmsAndUndoPutsThemBack)
{
    NativeToolHome h;
    nativeToolWrite(h.home + "/Downloads/b.pdf");
    nativeToolWrite(h.home + "/Downloads/a.pdf");
    nativeToolWrite(h.home + "/Downloads/keep.txt");
    // This file is there to make the Invoices folder exist. The request says just "invoices", in
    // lower case and without a parent, and the folder is found under Documents.
    nativeToolWrite(h.home + "/Documents/Invoices/old.pdf");

    const auto moved = h.say(QStringLiteral("move the pdfs from downloads to invoices"), "move");
    // The names come in alphabetical order although b.pdf was written first, and keep.txt is not
    // among them.
    EXPECT_EQ(h.prompts, QStringList{QStringLiteral("Move a.pdf and b.pdf to Invoices?")});
    EXPECT_EQ(moved.response, QStringLiteral("Moved a.pdf and b.pdf to Invoices."));
    EXPECT_EQ(moved.task.lifecycle, TaskLifecycle::done);
    EXPECT_EQ(moved.task.voiceResponse, moved.response);
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Documents/Invoices/a.pdf"));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Documents/Invoices/b.pdf"));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/keep.txt"));
    // Just the two states of a confirmed move, in order: the files are moved first and then looked
    // for at their destination.
    EXPECT_EQ(h.trust->states, (QStringList{"acting", "verifying"}));
    // The second store reads the file, so the write has to be finished. This shows that the undo
    // is on disk and would outlast a restart.
    h.store.waitForWrites();
    EXPECT_EQ(TaskStateStore(h.store.storageLocation()).all().first().undoAction, moved.task.undoAction);

    const auto undone = h.say(QStringLiteral("undo that"), "undo");
    EXPECT_EQ(undone.response, QStringLiteral("Undid last file action for 2 files."));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/a.pdf"));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/b.pdf"));
    EXPECT_FALSE(QFileInfo::exists(h.home + "/Documents/Invoices/a.pdf"));
    // The undo has been used, and undoing does not itself count as a file action to be undone, so
    // nothing is left.
    EXPECT_EQ(h.say(QStringLiteral("undo"), "undo").response,
              QStringLiteral("No undoable file action found."));
}

// The planner's reading and the move as people say it: folder and kind words in any case, with
// "my", "the", plurals and "folder"; a miss says what was looked for and where.
TEST(NativeToolDispatcher, MovesThePdfsHoweverTheFoldersAndKindAreSaid)
{
    struct SpokenMoveCase {
        const char* said;
        const char* prompt;
    };
    const std::vector<SpokenMoveCase> cases{
        {"move the PDFs in my Downloads to Documents", "Move 3 files (a.pdf, b.PDF and c.pdf) to Documents?"},
        {"Move the PDF files from my Downloads folder into my Documents folder.", "Move 3 files (a.pdf, b.PDF and c.pdf) to Documents?"},
        {"put the pdfs from downloads in the Documents folder", "Move 3 files (a.pdf, b.PDF and c.pdf) to Documents?"},
        {"please send my PDFs in Downloads to documents", "Move 3 files (a.pdf, b.PDF and c.pdf) to Documents?"},
        {"drag the pdf files from the Downloads folder onto my desktop", "Move 3 files (a.pdf, b.PDF and c.pdf) to Desktop?"},
        {"move the pdfs to Invoices from my downloads", "Move 3 files (a.pdf, b.PDF and c.pdf) to Invoices?"},
    };
    for (const SpokenMoveCase& c : cases) {
        NativeToolHome h;
        // The upper-case extension of b.PDF has to match "pdf" just like the others, and notes.txt
        // has to be left out. With three files the question gives the count and then the names in
        // brackets; two are simply joined by "and".
        for (const char* name : {"a.pdf", "b.PDF", "c.pdf", "notes.txt"})
            nativeToolWrite(h.home + "/Downloads/" + name);
        QDir().mkpath(h.home + "/Documents/Invoices");
        const QString said = QString::fromUtf8(c.said);
        const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(said);
        ASSERT_TRUE(plan) << c.said;
        const auto moved = h.say(said, *plan);
        EXPECT_EQ(h.prompts, QStringList{QString::fromUtf8(c.prompt)}) << c.said;
        // What the question named, told as done.
        const QString asked = QString::fromUtf8(c.prompt);
        // Turns the question into the answer expected. From "Move 3 files (...) to Documents?" the
        // mid() call drops the first four characters and the question mark, five in all, and
        // "Moved" and a full stop take their place.
        EXPECT_EQ(moved.response, QStringLiteral("Moved") + asked.mid(4, asked.size() - 5) + QLatin1Char('.')) << c.said;
        EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/notes.txt")) << c.said;
        EXPECT_FALSE(QFileInfo::exists(h.home + "/Downloads/a.pdf")) << c.said;
    }

    NativeToolHome h;
    nativeToolWrite(h.home + "/Downloads/notes.txt");
    const auto said = [&h](const char* text) {
        const QString utterance = QString::fromUtf8(text);
        // If the planner makes nothing of the words, an empty plan goes to the dispatcher. Its
        // answer differs from the expected one, so the test fails with both texts and does not
        // dereference an empty optional.
        return h.say(utterance, AgentVoiceControlPlanner::plan(utterance).value_or(AgentVoiceControlPlan{})).response;
    };
    EXPECT_EQ(said("move the PDFs in my Downloads to Documents"), QStringLiteral("No PDF files in Downloads."));
    EXPECT_EQ(said("put my screenshots from the Desktop in Documents"), QStringLiteral("No screenshots in Desktop."));
    // A folder that does not exist is reported by its name, be it the source, as here, or the
    // destination, as in the next request, where a matching text file was waiting in Downloads.
    EXPECT_EQ(said("move the pdfs from my Receipts folder to Documents"),
              QStringLiteral("I couldn't find a folder named Receipts, so nothing was moved."));
    EXPECT_EQ(said("move the text files in Downloads to the Taxes folder"),
              QStringLiteral("I couldn't find a folder named Taxes, so nothing was moved."));
    // None of the four misses got as far as a question, since there was nothing to confirm.
    EXPECT_TRUE(h.prompts.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/notes.txt"));
}

// A copy into a folder asks with the names, copies next to nothing it would replace, and leaves
// the originals.
TEST(NativeToolDispatcher, CopiesFilesIntoAFolderAfterConfirmationNeverOverAnything)
{
    NativeToolHome h;
    // "new" and "old" tell afterwards whether the two.jpg in Pictures is still the one that was
    // there.
    nativeToolWrite(h.home + "/Downloads/one.png", "new");
    nativeToolWrite(h.home + "/Downloads/two.jpg", "new");
    nativeToolWrite(h.home + "/Pictures/two.jpg", "old");
    const QString said = QStringLiteral("copy the images from my Downloads into the Pictures folder");
    const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(said);
    ASSERT_TRUE(plan);
    h.answer = false;
    EXPECT_EQ(h.say(said, *plan).response, QStringLiteral("Cancelled."));
    EXPECT_FALSE(QFileInfo::exists(h.home + "/Pictures/one.png"));
    h.answer = true;
    const auto copied = h.say(said, *plan);
    // The declined attempt asked as well, so the question belonging to this one is the last in the
    // list. It names both files; the clash over two.jpg shows only in the answer.
    EXPECT_EQ(h.prompts.last(), QStringLiteral("Copy one.png and two.jpg to Pictures?"));
    EXPECT_EQ(copied.response,
              QStringLiteral("Copied 1 of 2 files to Pictures; the others are already there or could not be copied."));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/one.png"));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Pictures/one.png"));
    QFile kept(h.home + "/Pictures/two.jpg");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");

    // With both copies out of the way the same request meets no clash, and the answer names the
    // files where it gave a count before.
    QFile::remove(h.home + "/Pictures/two.jpg");
    QFile::remove(h.home + "/Pictures/one.png");
    EXPECT_EQ(h.say(said, *plan).response, QStringLiteral("Copied one.png and two.jpg to Pictures."));
}

// The file a request names is the one that moves or is copied, wherever the words put its name,
// and an earlier request's files never stand in for it.
TEST(NativeToolDispatcher, MovesAndCopiesOnlyTheFilesTheRequestNames)
{
    struct NamedTransferCase {
        const char* said;
        const char* prompt;
        QStringList arrived;  // relative to the home, once confirmed
        // For a copy this includes the original; for a move it lists only files the request did
        // not name.
        QStringList stayed;
    };
    // The names are matched loosely: "Ferry Ticket" finds Ferry-Ticket.pdf in spite of the hyphen,
    // and "Receipts" finds receipt-ferry.jpg in spite of the plural. The last two requests name no
    // source folder, and the file is still found in Downloads.
    const std::vector<NamedTransferCase> cases{
        {"copy the invoice pdf from downloads to my desktop", "Copy invoice-march.pdf to Desktop?", {"Desktop/invoice-march.pdf"},
         {"Downloads/invoice-march.pdf", "Downloads/brochure.pdf"}},
        {"Copy my Ferry Ticket PDF from the Downloads folder onto the Desktop", "Copy Ferry-Ticket.pdf to Desktop?",
         {"Desktop/Ferry-Ticket.pdf"}, {"Downloads/Ferry-Ticket.pdf", "Downloads/invoice-march.pdf"}},
        {"get the receipt out of Downloads and into Documents", "Move receipt-ferry.jpg to Documents?", {"Documents/receipt-ferry.jpg"},
         {"Downloads/brochure.pdf"}},
        {"Take the Receipts out of my downloads and into my documents folder", "Move receipt-ferry.jpg to Documents?",
         {"Documents/receipt-ferry.jpg"}, {"Downloads/invoice-march.pdf"}},
        {"move packing-list.txt to documents", "Move packing-list.txt to Documents?", {"Documents/packing-list.txt"},
         {"Downloads/brochure.pdf", "Downloads/invoice-march.pdf"}},
        {"put the brochure in the Desktop folder", "Move brochure.pdf to Desktop?", {"Desktop/brochure.pdf"}, {"Downloads/invoice-march.pdf"}},
    };
    for (const NamedTransferCase& c : cases) {
        NativeToolHome h;
        for (const char* name : {"invoice-march.pdf", "brochure.pdf", "Ferry-Ticket.pdf", "receipt-ferry.jpg", "packing-list.txt"})
            nativeToolWrite(h.home + "/Downloads/" + name, name);
        // An earlier search found the PDFs: a request that names its own file does not take them.
        AgentVoiceControlPlan found;
        found.operation = QStringLiteral("find");
        // Leaves a finished search in the store that found three PDFs. It asks nothing, so the one
        // question expected below belongs to the transfer.
        h.say(QStringLiteral("find the pdfs in downloads"), found);
        const QString said = QString::fromUtf8(c.said);
        const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(said);
        ASSERT_TRUE(plan) << c.said;
        h.say(said, *plan);
        EXPECT_EQ(h.prompts, QStringList{QString::fromUtf8(c.prompt)}) << c.said;
        for (const QString& path : c.arrived)
            EXPECT_TRUE(QFileInfo::exists(h.home + "/" + path)) << c.said << ": " << qPrintable(path);
        for (const QString& path : c.stayed)
            EXPECT_TRUE(QFileInfo::exists(h.home + "/" + path)) << c.said << ": " << qPrintable(path);
    }
    NativeToolHome h;
    nativeToolWrite(h.home + "/Downloads/brochure.pdf");
    const auto answer = [&h](const char* text) {
        const QString utterance = QString::fromUtf8(text);
        return h.say(utterance, AgentVoiceControlPlanner::plan(utterance).value_or(AgentVoiceControlPlan{})).response;
    };
    // The answer gives both the kind and the name looked for, because brochure.pdf is a PDF in
    // that very folder and "No PDF files" alone would be untrue.
    EXPECT_EQ(answer("copy the contract pdf from downloads to the desktop"), QStringLiteral("No PDF files named \"contract\" in Downloads."));
    // With no source folder in the words, the answer lists the places that were searched.
    EXPECT_EQ(answer("move notes.txt to documents"),
              QStringLiteral("I couldn't find notes.txt in Desktop, Documents, Downloads or your home folder, so nothing was moved."));
    EXPECT_TRUE(h.prompts.isEmpty());
}

// A copy said as people say it ("put a copy of the invoice on my desktop", "make a copy of … in
// …") asks to copy, and once confirmed the folder holds the file byte for byte while the original
// stays; said as a move, it asks to move. The tool reads the command text as the spoken and the
// typed road hand it over, padding taken off.
TEST(NativeToolDispatcher, ACopyHoweverItIsSaidCopiesAndAMoveStillMoves)
{
    struct SaidTransferCase {
        const char* said;
        const char* prompt;
        const char* folder;
        const char* file;
    };
    const std::vector<SaidTransferCase> cases{
        {"put a copy of the invoice on my desktop", "Copy invoice-march.pdf to Desktop?", "Desktop", "invoice-march.pdf"},
        {"make a copy of the invoice in my documents", "Copy invoice-march.pdf to Documents?", "Documents", "invoice-march.pdf"},
        {"make a copy of the lease in my documents", "Copy harbour-lease.pdf to Documents?", "Documents", "harbour-lease.pdf"},
        {"duplicate the invoice to my desktop", "Copy invoice-march.pdf to Desktop?", "Desktop", "invoice-march.pdf"},
        {"copy the invoice over to my desktop", "Copy invoice-march.pdf to Desktop?", "Desktop", "invoice-march.pdf"},
        {"save a copy of the lease to my desktop", "Copy harbour-lease.pdf to Desktop?", "Desktop", "harbour-lease.pdf"},
        {"put the invoice on my desktop", "Move invoice-march.pdf to Desktop?", "Desktop", "invoice-march.pdf"},
        {"move the invoice into my documents", "Move invoice-march.pdf to Documents?", "Documents", "invoice-march.pdf"},
    };
    // Each file has content of its own, so comparing bytes shows which one arrived. No request
    // names the brochure; it is there to be taken by mistake.
    const QMap<QString, QByteArray> downloaded{{QStringLiteral("invoice-march.pdf"), "%PDF-1.4 invoice march"},
                                               {QStringLiteral("harbour-lease.pdf"), "%PDF-1.4 harbour lease"},
                                               {QStringLiteral("brochure.pdf"), "%PDF-1.4 brochure"}};
    // Every request is tried bare and in three kinds of padding, each time in a fresh home, so a
    // copy from one round cannot get in the way of the next.
    for (const char* padding : {"%1", "could you please %1?", "Um, okay so %1, thanks", "Hey Ploxen, %1 for me"}) {
        for (const SaidTransferCase& c : cases) {
            const QString said = QString::fromUtf8(padding).arg(QString::fromUtf8(c.said));
            SCOPED_TRACE(said.toStdString());
            NativeToolHome h;
            for (auto file = downloaded.cbegin(); file != downloaded.cend(); ++file)
                nativeToolWrite(h.home + "/Downloads/" + file.key(), file.value());
            // The padding comes off here, and planner and dispatcher both get the shortened text.
            // With the full sentence, words such as "for me" or "thanks" could be read as part of
            // a name.
            const QString command = AgentRequestRouting::commandText(said);
            const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(command);
            ASSERT_TRUE(plan);
            h.say(command, *plan);
            EXPECT_EQ(h.prompts, QStringList{QString::fromUtf8(c.prompt)});
            // Taken from the expected question, so the table needs no separate column for copy or
            // move.
            const bool copies = QString::fromUtf8(c.prompt).startsWith(u"Copy");
            const QString name = QString::fromUtf8(c.file);
            QFile arrived(h.home + "/" + c.folder + "/" + name);
            ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
            EXPECT_EQ(arrived.readAll(), downloaded.value(name));
            EXPECT_EQ(QDir(h.home + "/" + c.folder).entryList(QDir::Files), QStringList{name}) << "only the file named";
            // After a copy every original is still there; after a move all but the named one are.
            // For "put the invoice on my desktop" that means invoice-march.pdf is gone and the
            // other two remain.
            for (auto file = downloaded.cbegin(); file != downloaded.cend(); ++file)
                EXPECT_EQ(QFileInfo::exists(h.home + "/Downloads/" + file.key()), copies || file.key() != name) << qPrintable(file.key());
        }
    }
}

// "create a folder called … in …" asks, then makes exactly that folder; undo takes it away while
// it is still empty, and never once something is in it.
TEST(NativeToolDispatcher, CreatesTheNamedFolderAfterTheUsersAnswerAndUndoRemovesItWhileEmpty)
{
    struct NewFolderCase {
        const char* said;
        const char* prompt;
        const char* made;  // relative to the home
    };
    // Where the folder goes depends on the words: Harbour is found under Documents though only its
    // name is said, and with no place given at all the folder is made on the Desktop.
    const std::vector<NewFolderCase> cases{
        {"create a folder called Boat Papers in Documents", "Create the folder \"Boat Papers\" in Documents?", "Documents/Boat Papers"},
        {"Make a new folder in my downloads called Receipts 2026", "Create the folder \"Receipts 2026\" in Downloads?",
         "Downloads/Receipts 2026"},
        {"make a Taxes folder inside the Harbour folder", "Create the folder \"Taxes\" in Documents/Harbour?", "Documents/Harbour/Taxes"},
        {"new folder named Sketches", "Create the folder \"Sketches\" in Desktop?", "Desktop/Sketches"},
    };
    for (const NewFolderCase& c : cases) {
        NativeToolHome h;
        QDir().mkpath(h.home + "/Documents/Harbour");
        const QString said = QString::fromUtf8(c.said);
        const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(said);
        ASSERT_TRUE(plan) << c.said;
        h.answer = false;
        EXPECT_EQ(h.say(said, *plan).response, QStringLiteral("Cancelled.")) << c.said;
        EXPECT_FALSE(QFileInfo::exists(h.home + "/" + c.made)) << c.said;
        h.answer = true;
        const auto made = h.say(said, *plan);
        // The declined attempt asked first, so the last question counts. value() yields an empty
        // string should nothing have been asked.
        EXPECT_EQ(h.prompts.value(h.prompts.size() - 1), QString::fromUtf8(c.prompt)) << c.said;
        EXPECT_TRUE(QFileInfo(h.home + "/" + c.made).isDir()) << c.said;
        EXPECT_EQ(made.task.lifecycle, TaskLifecycle::done) << c.said;
    }
    NativeToolHome h;
    const QString said = QStringLiteral("create a folder called Boat Papers in Documents");
    // Dereferenced without a check because the loop above has already asserted that these very
    // words give a plan.
    const AgentVoiceControlPlan plan = *AgentVoiceControlPlanner::plan(said);
    EXPECT_EQ(h.say(said, plan).response, QStringLiteral("Created the folder Boat Papers in Documents."));
    // The refused attempt made nothing and does not stand in the way of undo, which on the next
    // line still reaches the folder made first.
    EXPECT_EQ(h.say(said, plan).response, QStringLiteral("Documents already has something named Boat Papers."));
    EXPECT_EQ(h.say(QStringLiteral("undo that"), "undo").response, QStringLiteral("Removed the folder Boat Papers."));
    EXPECT_FALSE(QFileInfo::exists(h.home + "/Documents/Boat Papers"));
    h.say(said, plan);
    // The folder is made again and then filled, so this undo meets a folder that is in use.
    // Removing it would take the user's file along.
    nativeToolWrite(h.home + "/Documents/Boat Papers/mooring.pdf");
    EXPECT_EQ(h.say(QStringLiteral("undo that"), "undo").response,
              QStringLiteral("The folder Boat Papers is no longer empty, so it stays."));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Documents/Boat Papers/mooring.pdf"));
    // The name in the plan counts here, not the one in the utterance. Boat Papers exists at this
    // point, yet the answer is about the name itself, so neither a path leading upwards nor a
    // hidden name is taken as a folder name.
    for (const char* name : {"../Escape", ".hidden"}) {
        AgentVoiceControlPlan odd = plan;
        odd.entities = {QString::fromLatin1(name)};
        EXPECT_EQ(h.say(said, odd).response, QStringLiteral("The folder name is not one a folder can have.")) << name;
    }
}

// Said right after a move, "move them back" and its kin put the files where they were.
TEST(NativeToolDispatcher, TheWayBackRightAfterAMoveIsItsUndo)
{
    for (const char* back : {"move them back", "Put them all back where they came from", "return it to where it was",
                             "could you bring those files back", "put everything back"}) {
        NativeToolHome h;
        nativeToolWrite(h.home + "/Downloads/a.pdf", "a");
        nativeToolWrite(h.home + "/Downloads/b.pdf", "b");
        const QString moveSaid = QStringLiteral("move the pdfs from my downloads to documents");
        h.say(moveSaid, *AgentVoiceControlPlanner::plan(moveSaid));
        // Without this, a move that did nothing would leave the files in Downloads and some of the
        // checks below would pass for the wrong reason.
        ASSERT_TRUE(QFileInfo::exists(h.home + "/Documents/a.pdf")) << back;
        const QString said = QString::fromUtf8(back);
        const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(said);
        ASSERT_TRUE(plan) << back;
        // The wording is that of "undo that", which shows the request went through the undo and
        // was not carried out as a second move that would itself ask and be recorded.
        EXPECT_EQ(h.say(said, *plan).response, QStringLiteral("Undid last file action for 2 files.")) << back;
        EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/a.pdf") && QFileInfo::exists(h.home + "/Downloads/b.pdf")) << back;
        EXPECT_FALSE(QFileInfo::exists(h.home + "/Documents/a.pdf")) << back;
    }
}

// One home, first with a no and then with a yes. The clash is prepared from the start, so the
// declined attempt leaves it in place for the second.
TEST(NativeToolDispatcher, AMoveNeverReplacesAFileAndADeclinedOneTouchesNothing)
{
    NativeToolHome h;
    nativeToolWrite(h.home + "/Downloads/a.pdf", "new");
    nativeToolWrite(h.home + "/Downloads/b.pdf", "new");
    nativeToolWrite(h.home + "/Documents/a.pdf", "old");

    h.answer = false;
    const auto declined = h.say(QStringLiteral("move the pdfs from downloads to documents"), "move");
    EXPECT_EQ(declined.response, QStringLiteral("Cancelled."));
    EXPECT_EQ(declined.task.lifecycle, TaskLifecycle::cancelled);
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/b.pdf"));
    // Acting is announced only after the yes; a declined move passes through none of the trust
    // states.
    EXPECT_TRUE(h.trust->states.isEmpty());

    h.answer = true;
    const auto clash = h.say(QStringLiteral("move the pdfs from downloads to documents"), "move");
    // The files are handled one by one: a.pdf is stopped by the one already in Documents, while
    // b.pdf still moves. A single failure is enough to make the whole task count as failed.
    EXPECT_EQ(clash.response, QStringLiteral("Found 2. Moved 1. Failed 1."));
    EXPECT_EQ(clash.task.lifecycle, TaskLifecycle::failed);
    QFile kept(h.home + "/Documents/a.pdf");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/a.pdf"));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Documents/b.pdf"));
    // A move that failed in part records no undo action, even for the file that did move.
    EXPECT_FALSE(clash.task.undoAction);
}

// Plans come from speech or a model: a destination outside the home, in a hidden folder or
// reached through a link out of the home is refused before anything is asked.
TEST(NativeToolDispatcher, RefusesDestinationsOutsideTheUsersOrdinaryFolders)
{
    NativeToolHome h;
    nativeToolWrite(h.home + "/Downloads/a.pdf");
    // Lies next to the home in the temporary directory, so it exists and can be written to. Only
    // its place can be the reason for the refusal.
    QDir().mkpath(h.dir.filePath("outside"));
    ASSERT_EQ(::symlink(QFile::encodeName(h.dir.filePath("outside")).constData(),
                        QFile::encodeName(h.home + "/Documents/link").constData()),
              0);
    // Each root leaves the ordinary folders in its own way: a hidden folder, an absolute path
    // beside the home, a folder that does not exist yet below a link, two steps up out of
    // Documents, and a system folder. For "link/deeper" the link has to be followed although the
    // last part is not there.
    for (const QString& root : {QStringLiteral("~/.config/autostart"), h.dir.filePath("outside"),
                                QStringLiteral("~/Documents/link/deeper"), QStringLiteral("~/Documents/../../outside"),
                                QStringLiteral("/etc")}) {
        AgentVoiceControlPlan plan;
        plan.operation = QStringLiteral("move_files");
        plan.targetRoots = {root};
        // Each root starts with an empty store, so no record of an earlier refusal can influence
        // the next request.
        h.store.clear();
        const auto refused = h.say(QStringLiteral("move the pdfs from downloads"), plan);
        EXPECT_EQ(refused.response, QStringLiteral("Destination not accessible.")) << root.toStdString();
    }
    EXPECT_TRUE(h.prompts.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/a.pdf"));
    // A refused destination is not created on the way to being refused.
    EXPECT_FALSE(QFileInfo::exists(h.home + "/.config"));
}

// The link's target does not have to exist, but symlink() fails if something already has the
// link's name, which is why the callers remove the old file or folder first.
void nativeToolLink(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0) << link.toStdString();
}

// The user takes a while to answer: a destination (or a folder above it) swapped for a link out of
// the home meanwhile takes nothing.
TEST(NativeToolDispatcher, ADestinationThatBecomesALinkOutOfTheHomeWhileTheUserIsAskedTakesNothing)
{
    for (const QString& named : {QStringLiteral("~/Documents/Invoices"), QStringLiteral("~/Documents/Work/Invoices")}) {
        NativeToolHome h;
        nativeToolWrite(h.home + "/Downloads/a.pdf");
        // Dropping the tilde leaves "/Documents/Invoices", which goes straight onto the end of the
        // home path.
        const QString destination = h.home + named.mid(1);
        QDir().mkpath(destination);
        const QString outside = h.dir.filePath("outside");
        // The inner folder exists outside too, so after Documents/Work has become a link,
        // Documents/Work/Invoices still leads to a real folder. A plain check that the destination
        // exists would be satisfied.
        QDir().mkpath(outside + "/Invoices");
        h.whileAsked = [&] {
            // In the first round the destination itself is replaced; in the second it is the
            // folder above it, while the last part of the path looks like an ordinary folder.
            const QString swapped = named.endsWith(QLatin1String("Work/Invoices")) ? h.home + "/Documents/Work" : destination;
            QDir(swapped).removeRecursively();
            nativeToolLink(swapped.endsWith(QLatin1String("Work")) ? outside : outside + "/Invoices", swapped);
        };
        AgentVoiceControlPlan plan;
        plan.operation = QStringLiteral("move_files");
        plan.targetRoots = {named};
        const auto moved = h.say(QStringLiteral("move the pdfs from downloads"), plan);
        // The destination was in order when the question was asked, so the user was asked and said
        // yes. What stops the move has to be a check made after the answer.
        EXPECT_EQ(h.prompts.size(), 1) << named.toStdString();
        EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/a.pdf")) << named.toStdString();
        EXPECT_FALSE(QFileInfo::exists(outside + "/Invoices/a.pdf")) << named.toStdString();
        EXPECT_EQ(moved.task.successCount, 0);
        EXPECT_EQ(moved.task.failCount, 1);
        EXPECT_EQ(moved.task.lifecycle, TaskLifecycle::failed);
        // Not the wording given for a destination refused before the question, "Destination not
        // accessible."; this one comes from the move itself.
        EXPECT_EQ(moved.task.errorMessage, QStringLiteral("Destination is outside accessible folders."));
        EXPECT_FALSE(moved.task.undoAction);
    }
}

// Undo moves back only the very item that was moved: not another file put in its place, not the
// same file changed since, and never through a link put there.
TEST(NativeToolDispatcher, UndoRefusesAnItemThatChangedSinceTheMove)
{
    struct Row {
        const char* what;
        // Gets the path of the moved file and the path of a file outside the home, and alters the
        // disk between the move and the undo.
        std::function<void(const QString& moved, const QString& outside)> change;
    };
    const QList<Row> rows{
        {"another file in its place",
         [](const QString& moved, const QString&) {
             // The new file has the same name and the same four bytes, "data", so a comparison of
             // name, size or content would not tell it from the one that was moved.
             QFile::remove(moved);
             nativeToolWrite(moved, "data");
         }},
        {"the same file written since",
         [](const QString& moved, const QString&) {
             // Appending keeps the file itself and changes its content, the opposite of the row
             // above.
             QFile file(moved);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write(" and more");
         }},
        {"a link in its place",
         [](const QString& moved, const QString& outside) {
             // Moving back through this link would reach a file that was never part of the move,
             // so its content is checked at the end.
             QFile::remove(moved);
             nativeToolLink(outside, moved);
         }},
    };
    for (const Row& row : rows) {
        NativeToolHome h;
        nativeToolWrite(h.home + "/Downloads/a.pdf");
        nativeToolWrite(h.home + "/Documents/Invoices/old.pdf");
        const QString outside = h.dir.filePath("outside.pdf");
        nativeToolWrite(outside, "not the user's");
        ASSERT_EQ(h.say(QStringLiteral("move the pdfs from downloads to invoices"), "move").task.lifecycle, TaskLifecycle::done) << row.what;
        const QString moved = h.home + "/Documents/Invoices/a.pdf";
        row.change(moved, outside);
        const auto undone = h.say(QStringLiteral("undo"), "undo");
        EXPECT_EQ(undone.response, QStringLiteral("Undo target changed since the file action.")) << row.what;
        // The task record adds the full path for the log, while the answer to the user leaves it
        // out.
        EXPECT_EQ(undone.task.errorMessage, QStringLiteral("Undo target changed since the file action: ") + moved) << row.what;
        EXPECT_FALSE(QFileInfo::exists(h.home + "/Downloads/a.pdf")) << row.what;
        // exists() follows links and would say no for one whose target is gone, so a link counts
        // in its own right. In each row the item found there stays where it is.
        EXPECT_TRUE(QFileInfo(moved).exists() || QFileInfo(moved).isSymLink()) << row.what;
        QFile kept(outside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "not the user's") << row.what;
    }
}

// The file comes from the selection and the new name from the words after "to". Three refusals are
// followed by one rename, all on the same file, which shows that the refusals left it alone.
TEST(NativeToolDispatcher, RenamesTheSelectedFileKeepingItsExtension)
{
    NativeToolHome h;
    const QString plan = h.home + "/Documents/Plan.md";
    nativeToolWrite(plan);
    nativeToolWrite(h.home + "/Documents/taken.md");
    h.selection.paths = {plan};

    // The name said has no extension, so it becomes taken.md before the clash is looked for.
    // Without the extension there would be nothing to clash with.
    EXPECT_EQ(h.say(QStringLiteral("rename this to taken"), "rename").response,
              QStringLiteral("A file with that name already exists."));
    EXPECT_EQ(h.say(QStringLiteral("rename this to"), "rename").response,
              QStringLiteral("No new name was given."));
    EXPECT_EQ(h.say(QStringLiteral("rename this to .hidden"), "rename").response,
              QStringLiteral("The new name is invalid."));
    const auto renamed = h.say(QStringLiteral("rename this to final notes"), "rename");
    // The question shows the full new name, with the extension the user did not say, so what is
    // agreed to is what happens.
    EXPECT_EQ(h.prompts.last(), QStringLiteral("Rename Plan.md to final notes.md?"));
    EXPECT_EQ(renamed.response, QStringLiteral("Renamed to final notes.md."));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Documents/final notes.md"));
    EXPECT_EQ(renamed.task.undoAction->sourcePaths, QStringList{plan});

    // Someone took the old name meanwhile: undo refuses rather than replace it.
    nativeToolWrite(plan, "someone else's");
    EXPECT_EQ(h.say(QStringLiteral("undo"), "undo").response,
              QStringLiteral("Original path is occupied."));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Documents/final notes.md"));
}

// A copy of the selection goes beside the original under a new name. This differs from a copy into
// a named folder, which asks even for files.
TEST(NativeToolDispatcher, CopiesAFileAtOnceAndAsksBeforeCopyingAFolder)
{
    NativeToolHome h;
    nativeToolWrite(h.home + "/Desktop/photo.jpeg");
    nativeToolWrite(h.home + "/Desktop/album/one.jpeg");
    h.selection.paths = {h.home + "/Desktop/photo.jpeg"};
    EXPECT_EQ(h.say(QStringLiteral("copy this"), "duplicate").response, QStringLiteral("Copied to photo copy.jpeg."));
    // The first copy has taken "photo copy.jpeg", so a number is added, beginning at 2 and placed
    // before the extension. Both operation names lead to the same tool.
    EXPECT_EQ(h.say(QStringLiteral("copy this"), "copy").response, QStringLiteral("Copied to photo copy 2.jpeg."));
    EXPECT_TRUE(h.prompts.isEmpty());

    h.selection.paths = {h.home + "/Desktop/album"};
    h.answer = false;
    EXPECT_EQ(h.say(QStringLiteral("copy this"), "copy").response, QStringLiteral("Cancelled."));
    EXPECT_FALSE(QFileInfo::exists(h.home + "/Desktop/album copy"));
    h.answer = true;
    EXPECT_EQ(h.say(QStringLiteral("copy this"), "copy").response, QStringLiteral("Copied to album copy."));
    // Two questions for two attempts on the folder, the declined one included; the two file copies
    // before them added none.
    EXPECT_EQ(h.prompts, (QStringList{"Make a copy of album?", "Make a copy of album?"}));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Desktop/album copy/one.jpeg"));

    // Without a selection "this" refers to nothing, and the answer says so; the earlier copies are
    // not taken in its place.
    h.selection.paths.clear();
    EXPECT_EQ(h.say(QStringLiteral("copy this"), "copy").response,
              QStringLiteral("No file or folder is selected."));
}

// An operation that cannot be carried out still ends in an answer and a record, so the history
// shows the request.
TEST(NativeToolDispatcher, UnlistedOperationsFailAndAreRecorded)
{
    NativeToolHome h;
    const auto transform = h.say(QStringLiteral("turn it into slides"), "transform_file");
    EXPECT_EQ(transform.response, QStringLiteral("Not supported without Pro Mode."));
    // The operation said is mapped to the tool's own name even though the tool does not run, and
    // the record keeps the mapped one.
    EXPECT_EQ(transform.task.resolvedToolName, QStringLiteral("summarize_to_file"));
    EXPECT_EQ(transform.task.riskLevel, RiskLevel::medium);
    // The leading space is enough for the dispatcher to reject the name, whereas the risk gate
    // trims what it is given. The message quotes the operation as it came, space included.
    EXPECT_EQ(h.say(QStringLiteral("x"), " move").task.errorMessage, QStringLiteral("Operation \" move\" is not a native tool."));
    EXPECT_EQ(h.say(QStringLiteral("x"), AgentVoiceControlPlan{}).response, QStringLiteral("Not supported without Pro Mode."));
    EXPECT_EQ(h.store.all().size(), 3);
}

// Checks the address before any launcher is called: a web address needs a host, and other schemes
// are refused whatever they point to.
TEST(NativeToolDispatcher, OpensOnlyWebAndMailAddresses)
{
    NativeToolHome h;
    RecordingBrowserLauncher browser;
    // A dispatcher of its own, because the one in the fixture has no browser launcher. The store
    // is still the fixture's.
    NativeToolDispatcher dispatcher({h.home, nullptr, nullptr, &browser, nullptr});
    struct Row {
        const char* address;
        const char* response;
    };
    for (const Row& row : {Row{"https://example.com/a?b=1", "Opened example.com."},
                           Row{"mailto:ana@example.com", "Opened mailto:ana@example.com."},
                           Row{"example.com/page", "No URL found."},
                           Row{"file:///etc/passwd", "Only web and mail addresses are opened."},
                           Row{"ploxen://settings", "Only web and mail addresses are opened."},
                           Row{"shortcuts://run-shortcut?name=x", "Only web and mail addresses are opened."},
                           Row{"http:///nohost", "Only web and mail addresses are opened."}}) {
        AgentVoiceControlPlan plan;
        plan.operation = QStringLiteral("open_url");
        plan.entities = {QString::fromUtf8(row.address)};
        // There is no trust delegate and an empty confirmation callback, so these plans have to
        // get through without a question.
        const auto opened = test::finishOnEventLoop(dispatcher.dispatch(QStringLiteral("open it"), plan, h.store, nullptr, {}));
        EXPECT_EQ(opened.response, QString::fromUtf8(row.response)) << row.address;
    }
    // Just the two accepted addresses reached the launcher; the refusals were decided before it.
    EXPECT_EQ(browser.opened.size(), 2);
    // A launcher that declines makes the task fail, so the user is not told that something opened.
    // The address is given in paths this time, which works as well as entities.
    browser.succeeds = false;
    AgentVoiceControlPlan plan;
    plan.operation = QStringLiteral("open_url");
    plan.paths = {QStringLiteral("https://example.com")};
    EXPECT_EQ(test::finishOnEventLoop(dispatcher.dispatch(QStringLiteral("open it"), plan, h.store, nullptr, {})).task.lifecycle,
              TaskLifecycle::failed);
}

// A model-made plan asks before it opens anything; files that would run are never opened.
TEST(NativeToolDispatcher, OpensFilesAndApplicationsButNeverProgramsAndAsksForModelPlans)
{
    NativeToolHome h;
    InMemoryInstalledApplications applications;
    applications.setInstalled({{QStringLiteral("org.gnome.Calculator.desktop"), QStringLiteral("Calculator"), h.dir.filePath("calc.desktop")}});
    nativeToolWrite(h.dir.filePath("calc.desktop"));
    // The search is keyed by the lower-case word, while the plan says "Calculator".
    applications.setSearchResults(QStringLiteral("calculator"), {QStringLiteral("org.gnome.Calculator.desktop")});
    NativeToolDispatcher dispatcher({h.home, nullptr, nullptr, nullptr, &applications});
    nativeToolWrite(h.home + "/Documents/report.pdf", "%PDF-1.4");
    nativeToolWrite(h.home + "/Documents/run.sh", "#!/bin/sh\necho hi\n");
    // The extension says text, but the first line names an interpreter, so the content has to be
    // looked at and not the name alone. None of these files is given execute permission by the
    // helper, so the refusal cannot rest on that either.
    nativeToolWrite(h.home + "/Documents/notes.txt", "#!/bin/sh\nrm -rf ~\n");
    nativeToolWrite(h.home + "/Desktop/evil.desktop", "[Desktop Entry]\nExec=sh -c x\n");
    QStringList asked;
    // Every call gets its own answer, yes unless told otherwise, while the questions of all calls
    // collect in one list.
    const auto run = [&](AgentVoiceControlPlan plan, bool answer = true) {
        auto confirm = [&asked, answer](QString prompt) -> QCoro::Task<bool> {
            asked.append(prompt);
            co_return answer;
        };
        plan.operation = QStringLiteral("open");
        return test::finishOnEventLoop(dispatcher.dispatch(QStringLiteral("open it"), plan, h.store, nullptr, confirm)).response;
    };
    AgentVoiceControlPlan file;
    file.paths = {QStringLiteral("~/Documents/report.pdf")};
    EXPECT_EQ(run(file), QStringLiteral("Opened report.pdf."));
    for (const char* runnable : {"~/Documents/run.sh", "~/Documents/notes.txt", "~/Desktop/evil.desktop"}) {
        file.paths = {QString::fromLatin1(runnable)};
        EXPECT_EQ(run(file), QStringLiteral("Programs and scripts are not opened.")) << runnable;
    }
    AgentVoiceControlPlan app;
    app.apps = {QStringLiteral("Calculator")};
    EXPECT_EQ(run(app), QStringLiteral("Opened Calculator."));
    // An application name is looked up among the installed ones and not used as a path, so this
    // finds nothing.
    app.apps = {QStringLiteral("../../tmp/evil")};
    EXPECT_EQ(run(app), QStringLiteral("App not found."));
    // Up to here the plans were not marked as made by a model, and both the file and the
    // application opened without a question.
    EXPECT_TRUE(asked.isEmpty());

    app.apps = {QStringLiteral("Calculator")};
    app.classifiedByModel = true;
    EXPECT_EQ(run(app, false), QStringLiteral("Cancelled."));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Open Calculator?")});
    // Still the single launch from before: the declined plan added none. The list of opened files
    // likewise holds only the report, with the tilde turned into the home path.
    EXPECT_EQ(applications.launches(), std::vector<QString>{QStringLiteral("org.gnome.Calculator.desktop")});
    EXPECT_EQ(applications.openedPaths(), std::vector<QString>{h.home + "/Documents/report.pdf"});
}

// Dots, hyphens and underscores are allowed in an id. Slashes, spaces, semicolons and the empty
// string are refused, and so are two dots in a row even where no slash follows.
TEST(NativeToolDispatcher, SafeApplicationIDs)
{
    for (const char* id : {"org.gnome.Calculator.desktop", "firefox-esr.desktop", "a_b.desktop"})
        EXPECT_TRUE(NativeToolDispatcher::isSafeApplicationID(QString::fromLatin1(id))) << id;
    for (const char* id : {"../x.desktop", "a/b.desktop", "a..b.desktop", "", "a b.desktop", "a;b.desktop"})
        EXPECT_FALSE(NativeToolDispatcher::isSafeApplicationID(QString::fromLatin1(id))) << id;
}

// A note is written only after the user's yes, and never in place of an earlier one.
TEST(NativeToolDispatcher, CreatesANoteBesideEarlierOnesAfterConfirmation)
{
    NativeToolHome h;
    const QString notes = h.home + "/Documents/Tuskel Notes/";
    // The existing note already has the file name this title leads to: the colon and the slash of
    // "Meeting: Q3/Q4" each become a hyphen. Its folder is used because it is there.
    nativeToolWrite(notes + "Meeting- Q3-Q4.md", "earlier note");
    AgentVoiceControlPlan plan;
    plan.operation = QStringLiteral("create_note");
    plan.entities = {QStringLiteral("Meeting: Q3/Q4")};

    h.answer = false;
    EXPECT_EQ(h.say(QStringLiteral("note"), plan).response, QStringLiteral("Cancelled."));
    EXPECT_FALSE(QFileInfo::exists(notes + "Meeting- Q3-Q4 2.md"));
    h.answer = true;
    const auto made = h.say(QStringLiteral("note"), plan);
    EXPECT_EQ(h.prompts.last(), QStringLiteral("Create note: \"Meeting: Q3/Q4\"?"));
    EXPECT_EQ(made.response, QStringLiteral("Note created: Meeting: Q3/Q4."));
    // The name is taken, so a 2 is added before the extension. Only the file name is altered; the
    // question, the answer and the heading inside the note keep the title as it was given.
    EXPECT_EQ(made.task.resolvedPaths, QStringList{notes + "Meeting- Q3-Q4 2.md"});
    QFile earlier(notes + "Meeting- Q3-Q4.md");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier note");
    QFile written(notes + "Meeting- Q3-Q4 2.md");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("# Meeting: Q3/Q4\n\n_Created by Ploxen on "));

    // A title of blanks leaves nothing to name the file after, so it is called "Note" with eight
    // hexadecimal digits.
    plan.entities = {QStringLiteral("   ")};
    const auto blank = h.say(QStringLiteral("note"), plan);
    EXPECT_TRUE(QFileInfo(blank.task.resolvedPaths.value(0)).fileName().contains(QRegularExpression("^Note [0-9a-f]{8}\\.md$")))
        << blank.task.resolvedPaths.value(0).toStdString();
}

// A home without the folder a former version made gets one under the application's name.
TEST(NativeToolDispatcher, ANewNotesFolderIsNamedForPloxen)
{
    NativeToolHome h;
    AgentVoiceControlPlan plan;
    plan.operation = QStringLiteral("create_note");
    plan.entities = {QStringLiteral("Call Anna")};
    h.answer = true;
    const auto made = h.say(QStringLiteral("note"), plan);
    EXPECT_EQ(made.task.resolvedPaths, QStringList{h.home + "/Documents/Ploxen Notes/Call Anna.md"});
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Documents/Ploxen Notes/Call Anna.md"));
    // The other folder name is only used where that folder already exists; it is not created.
    EXPECT_FALSE(QFileInfo::exists(h.home + "/Documents/Tuskel Notes"));
}

// A Shortcut is a command the user named; it runs as its argument list after the user's yes.
TEST(NativeToolDispatcher, RunsAShortcutTheUserSetUpByItsExactName)
{
    NativeToolHome h;
    const QString shortcuts = h.dir.filePath("config/shortcuts.json");
    // The second entry names its program without an absolute path. It can be read, but it is not
    // run.
    nativeToolWrite(shortcuts, R"([{"name":"Backup","program":"/usr/bin/rsync","arguments":["-a","~/Documents","/media/b; rm -rf ~"]},
                                  {"name":"Relative","program":"rsync","arguments":[]}])");
    QList<QStringList> started;
    // The start function passed in records the command and reports success, so no process is
    // started by this test.
    NativeToolDispatcher dispatcher({h.home, nullptr, nullptr, nullptr, nullptr, shortcuts, [&started](const QString& program, const QStringList& arguments) {
                                         started.append(QStringList{program} + arguments);
                                         return true;
                                     }});
    QStringList asked;
    bool answer = true;
    const auto run = [&](const char* name) {
        // The answer is captured by reference, so setting the variable outside changes what the
        // next run is told.
        auto confirm = [&asked, &answer](QString prompt) -> QCoro::Task<bool> {
            asked.append(prompt);
            co_return answer;
        };
        AgentVoiceControlPlan plan;
        plan.operation = QStringLiteral("run_shortcut");
        plan.entities = {QString::fromUtf8(name)};
        return test::finishOnEventLoop(dispatcher.dispatch(QStringLiteral("run it"), plan, h.store, nullptr, confirm)).response;
    };
    // "backup" differs from the entry only in its first letter, so the comparison is exact. The
    // three get the same answer and are turned down before any question.
    for (const char* missing : {"backup", "Relative", "Nothing"})
        EXPECT_EQ(run(missing), QStringLiteral("Could not launch Shortcut.")) << missing;
    EXPECT_TRUE(asked.isEmpty());
    answer = false;
    EXPECT_EQ(run("Backup"), QStringLiteral("Cancelled."));
    EXPECT_TRUE(started.isEmpty());
    answer = true;
    EXPECT_EQ(run("Backup"), QStringLiteral("Shortcut launched."));
    EXPECT_EQ(asked.last(), QStringLiteral("Run Shortcut: \"Backup\"?"));
    ASSERT_EQ(started.size(), 1);
    // The arguments arrive one by one as they were written. The tilde is not expanded and "; rm
    // -rf ~" stays inside its argument, because no shell comes in between.
    EXPECT_EQ(started.first(), (QStringList{"/usr/bin/rsync", "-a", "~/Documents", "/media/b; rm -rf ~"}));
}

// What a native tool answers is read by the user: every tool's refusal says why in words, never
// by the tool's own name ("find_files failed: ..."), nor in the form of one.
TEST(NativeToolDispatcher, NoAnswerNamesATool)
{
    NativeToolHome h;
    const QStringList names = ToolRegistry::shared().allToolNames();
    // Collects every offending answer together with its tool, so one run reports them all and does
    // not stop at the first.
    QStringList wrong;
    for (const QString& name : names) {
        AgentVoiceControlPlan plan;
        plan.operation = name;
        // Nothing is selected, named or there to act on: each tool refuses or asks.
        const QString answer = h.say(QStringLiteral("do it"), plan).response;
        AgentVoiceControlPlan search;
        search.operation = QStringLiteral("find");
        // A search by content goes through the same check in each round, since its refusal is
        // worded apart from those of the tools.
        search.fileSearchQuery = QStringLiteral("the file that mentions the crane");
        for (const QString& said : {answer, h.say(QStringLiteral("which file mentions the crane"), search).response}) {
            // Three signs give a tool name away: the form "... failed: ...", an underscore, which
            // ordinary answers do not contain, and any registered name in any case. The last one
            // catches names without an underscore.
            if (said.contains(QStringLiteral(" failed: ")) || said.contains(QLatin1Char('_'))
                || std::any_of(names.begin(), names.end(), [&](const QString& tool) { return said.contains(tool, Qt::CaseInsensitive); }))
                wrong << name + QStringLiteral(": ") + said;
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}
