// The native tools that make documents, reminders and searches, and sort folders, on real files
// in temporary folders; models, research and notifications are scripted.

#include "agent/AgentRequestRouting.h"
#include "agent/AgentVoiceControlPlanner.h"
#include "agent/AssistantActionRouter.h"
#include "agent/FilesNamedInWords.h"
#include "agent/LocalDocumentNames.h"
#include "agent/LocalFileSearch.h"
#include "agent/NativeToolDispatcher.h"
#include "agent/TuskelFileContent.h"
#include "agent/TuskelFolderResolver.h"
#include "agent/TuskelResearch.h"
#include "agent/TuskelTimeParser.h"
#include "platform/FileSelection.h"
#include "platform/InstalledApplications.h"
#include "support/BuildPaths.h"
#include "support/EverydayFileRequests.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimeZone>

#include <unistd.h>

using namespace ploxen;

namespace {

// Parent folders are made first because QFile::open creates none. WriteOnly empties an existing
// file, so a second write replaces the content. The ASSERT leaves only this helper: the calling
// test records the failure and runs on. The default "data" serves tests that care about names
// alone.
void nativeFilesWrite(const QString& path, const QByteArray& content = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A file that can't be opened gives the marker "<missing>", while an empty file gives an empty
// array, so the two can be told apart. The organize test relies on the marker to learn which of
// two possible names a moved file received.
QByteArray nativeFilesRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A PDF whose pages carry the given texts (an empty text: a blank page).
void nativeFilesWritePdf(const QString& path, const QStringList& pages)
{
    // The painter is declared after the writer and so is destroyed before it, which ends the
    // painting and completes the PDF while the writer still exists. No parent folder is made here,
    // so callers need one that already exists.
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // Starting the painter already opens page one, so a new page is needed only from the
        // second text on: three texts give two newPage calls. An empty text still gets its page,
        // with nothing drawn on it.
        if (i > 0)
            writer.newPage();
        if (!pages.at(i).isEmpty())
            painter.drawText(QPointF(200, 400), pages.at(i));
    }
}

// A temporary home with scripted collaborators. Member order matters: home and store are built
// from dir, so dir must come first. The environment points at selection, and its callback captures
// this, so the object has to stay where it was built. Tests change the public members between
// calls to script the next one.
struct NativeFilesHome {
    QTemporaryDir dir;
    QString home = dir.filePath("home");
    InMemoryFileSelection selection;
    // Every prompt that reaches the scripted model is recorded here, so the size of the list
    // proves whether a request got as far as the model at all.
    QList<NativeToolDispatcher::TextPrompt> asked;
    // The second field marks an answer that was cut short; the edit test sets it to true and
    // expects a refusal.
    Result<NativeToolDispatcher::TextAnswer, QString> answer = NativeToolDispatcher::TextAnswer{QStringLiteral("# Done\n"), false};
    NativeToolDispatcher::Environment environment;
    // The one store is passed to each dispatch, which is how an "undo" in a later call finds the
    // change an earlier call made. Its file lies beside home, not in it, so it can't turn up in a
    // listing or a search of the home.
    TaskStateStore store{dir.filePath("state/tasks.json")};
    QStringList prompts;
    // The reply given to each confirmation. Setting it to false lets a test look at the question
    // and check that a refusal leaves the files alone.
    bool confirms = true;

    NativeFilesHome()
    {
        for (const char* folder : {"Desktop", "Documents", "Downloads"})
            QDir().mkpath(home + "/" + folder);
        environment.home = home;
        environment.selection = &selection;
        // The prompt is taken by value so that the coroutine owns it for its whole run. The answer
        // is read when the callback runs, not when it is set up, so a test can assign a new one
        // before each call.
        environment.runTextPrompt = [this](NativeToolDispatcher::TextPrompt prompt) -> QCoro::Task<Result<NativeToolDispatcher::TextAnswer, QString>> {
            asked.append(prompt);
            // A copy: GCC 12 moves from a member named in co_return.
            const Result<NativeToolDispatcher::TextAnswer, QString> scripted = answer;
            co_return scripted;
        };
    }

    // A dispatcher is built anew for each call, so changes a test made to the environment since
    // the last one take effect, and nothing but the store carries over. The dispatcher and confirm
    // are locals the task uses; they remain valid because finishOnEventLoop hands back the
    // finished result before this method returns.
    NativeToolDispatcher::Dispatched say(const QString& utterance, AgentVoiceControlPlan plan)
    {
        const NativeToolDispatcher dispatcher(environment);
        // The question is recorded before the reply is given, so a refused question shows up in
        // prompts as well.
        auto confirm = [this](QString prompt) -> QCoro::Task<bool> {
            prompts.append(prompt);
            co_return confirms;
        };
        return test::finishOnEventLoop(dispatcher.dispatch(utterance, std::move(plan), store, nullptr, confirm));
    }
    // For requests whose operation is enough: the other plan fields stay at their defaults, and
    // the tool has to take the rest from the utterance, the selection or the files.
    NativeToolDispatcher::Dispatched say(const QString& utterance, const char* operation)
    {
        AgentVoiceControlPlan plan;
        plan.operation = QString::fromLatin1(operation);
        return say(utterance, plan);
    }
};

}  // namespace

TEST(NativeToolFileContent, ReadsTextAndPdfsUpToTheLimitOnly)
{
    QTemporaryDir dir;
    // The upper-case ending shows that the kind of file is recognized whatever the case of its
    // suffix.
    nativeFilesWrite(dir.filePath("notes.TXT"), "hello");
    // Longer than the 200000 that a read without a stated limit returns, so the size check below
    // sees the cut and not the end of the file.
    nativeFilesWrite(dir.filePath("long.md"), QByteArray(300000, 'a'));
    nativeFilesWrite(dir.filePath("archive.zip"), "PK");
    // The byte E9 is "é" in Latin-1 but is not valid UTF-8 on its own. The read is expected to
    // give nothing rather than text with a replaced character.
    nativeFilesWrite(dir.filePath("latin1.txt"), "caf\xe9");
    // "é" is two bytes: a limit inside it keeps the text before it.
    nativeFilesWrite(dir.filePath("cut.txt"), "ab\xc3\xa9");
    // Blank pages alone must give no value, not an empty string. The second PDF has its only text
    // on page three, which shows that blank pages ahead of it don't end the reading.
    nativeFilesWritePdf(dir.filePath("blank.pdf"), {QString(), QString()});
    nativeFilesWritePdf(dir.filePath("third.pdf"), {QString(), QString(), QStringLiteral("Quarterly totals")});
    EXPECT_EQ(TuskelFileContent::read(dir.filePath("notes.TXT")), QStringLiteral("hello"));
    EXPECT_EQ(TuskelFileContent::read(dir.filePath("long.md"))->size(), 200000);
    EXPECT_EQ(TuskelFileContent::read(dir.filePath("archive.zip")), std::nullopt);
    EXPECT_EQ(TuskelFileContent::read(dir.filePath("latin1.txt")), std::nullopt);
    // Three bytes cover "a", "b" and the first half of "é"; the half character is dropped and "ab"
    // remains.
    EXPECT_EQ(TuskelFileContent::read(dir.filePath("cut.txt"), 3), QStringLiteral("ab"));
    EXPECT_EQ(TuskelFileContent::read(dir.filePath("blank.pdf")), std::nullopt);
    EXPECT_EQ(TuskelFileContent::read(dir.filePath("third.pdf")), QStringLiteral("Quarterly totals"));
    // The limit holds for text taken from a PDF too: "Quarterly" is nine characters, so the cut
    // falls just before the space.
    EXPECT_EQ(TuskelFileContent::read(dir.filePath("third.pdf"), 9), QStringLiteral("Quarterly"));
    // A PDF yields text through read() and yet does not count as readable text. The edit test
    // below depends on the same distinction when it expects a PDF to be refused.
    EXPECT_FALSE(TuskelFileContent::isReadableText(dir.filePath("third.pdf")));
}

TEST(NativeToolTimes, ReadsDelaysAndTimesOfDay)
{
    // Both loops share this row. The delay is in seconds, and an empty optional means that the
    // words hold no time the parser accepts.
    struct Row {
        const char* text;
        std::optional<double> delay;
    };
    // The rows fix what counts as a delay: "in" or "within", then digits, then a known unit, so "2
    // hours" is 2 * 3600 = 7200. A number written as a word, the unit "sec" and the opening
    // "after" are expected to give no value, although "hr" and "min" are accepted.
    for (const Row& row : {Row{"remind me in 2 hours", 7200}, Row{"in 1 hr", 3600}, Row{"in 45 seconds", 45},
                           Row{"in 10 min", 600}, Row{"in ten minutes", std::nullopt}, Row{"in 90 sec", std::nullopt},
                           Row{"within 5 minutes", 300}, Row{"after 5 minutes", std::nullopt}})
        EXPECT_EQ(TuskelTimeParser::delaySeconds(QString::fromLatin1(row.text)), row.delay) << row.text;
    // With the clock fixed at 14:00, "at 5" is 17:00, three hours on. "at 9 am" has passed today,
    // so it means tomorrow: 10 hours to midnight plus 9 make 19. "at 13:30" was 1800 seconds ago,
    // so a day is added: 86400 - 1800 = 84600. UTC keeps that day at exactly 24 hours, with no
    // clock change.
    const QDateTime now(QDate(2026, 3, 2), QTime(14, 0), QTimeZone::utc());
    for (const Row& row : {Row{"remind me at 5 pm", 3 * 3600}, Row{"at 5", 3 * 3600}, Row{"at 9 am", 19 * 3600},
                           Row{"at 13:30", -1800 + 24 * 3600}, Row{"um 17 uhr", 3 * 3600}, Row{"at 25", std::nullopt},
                           Row{"look at this", std::nullopt}})
        EXPECT_EQ(TuskelTimeParser::secondsUntilClockTime(QString::fromLatin1(row.text), now), row.delay) << row.text;
}

// "at 5 pm" is five in the afternoon, not the five-minute default; only a listed request counts.
TEST(NativeToolReminders, SchedulesAtTheSpokenTimeAndChecksTheRequestIsPending)
{
    NativeFilesHome h;
    // The callbacks below capture these three by reference, so the test reads what was scheduled
    // from delays and switches the notifier's behaviour through keepsIt between calls.
    QList<double> delays;
    QStringList pending;
    bool keepsIt = true;
    // A fixed clock makes the expected delay exact: from 14:00 to 17:00 is 3 * 3600 seconds,
    // whenever the test runs.
    h.environment.now = [] { return QDateTime(QDate(2026, 3, 2), QTime(14, 0)); };
    h.environment.reminders.requestAuthorization = []() -> QCoro::Task<bool> { co_return true; };
    h.environment.reminders.add = [&](QString id, QString title, QString, double delay) -> QCoro::Task<std::optional<QString>> {
        EXPECT_EQ(title, QStringLiteral("Ploxen Reminder"));
        delays.append(delay);
        if (keepsIt)
            pending.append(id);
        // The same empty result comes back whether or not the id was kept. Only the pending list
        // tells the two apart, so the tool must look there before it says that a reminder is set.
        co_return std::nullopt;
    };
    h.environment.reminders.pendingIdentifiers = [&]() -> QCoro::Task<QStringList> { co_return pending; };
    AgentVoiceControlPlan plan;
    plan.operation = QStringLiteral("create_reminder");
    plan.entities = {QStringLiteral("water the plants")};
    // The expected time goes through the same locale formatting as the answer, so the test passes
    // under a 12-hour or a 24-hour locale.
    EXPECT_EQ(h.say(QStringLiteral("remind me to water the plants at 5 pm"), plan).response,
              QStringLiteral("Reminder set: water the plants at ") + QLocale().toString(QTime(17, 0), QLocale::ShortFormat) + ".");
    EXPECT_EQ(h.say(QStringLiteral("remind me to water the plants"), plan).task.lifecycle, TaskLifecycle::done);
    // The first request named a time and gave 10800 seconds; the second named none and fell back
    // to 300, the five-minute default.
    EXPECT_EQ(delays, (QList<double>{3 * 3600, 300}));
    // Reminders are set without a confirmation, unlike the tools below that write or move files.
    EXPECT_TRUE(h.prompts.isEmpty());
    // From here add still reports no problem but leaves the id out of the pending list, and the
    // answer has to change to "not scheduled".
    keepsIt = false;
    EXPECT_EQ(h.say(QStringLiteral("remind me in 10 minutes"), plan).response,
              QStringLiteral("The reminder was not scheduled."));
    h.environment.reminders.requestAuthorization = []() -> QCoro::Task<bool> { co_return false; };
    EXPECT_EQ(h.say(QStringLiteral("remind me in 10 minutes"), plan).response,
              QStringLiteral("Notifications are not authorized."));
}

TEST(NativeToolSummaries, SavesTheModelsAnswerBesideTheSourceNeverOverAnything)
{
    NativeFilesHome h;
    const QString report = h.home + "/Documents/Report.md";
    nativeFilesWrite(report, "Sales rose.");
    // The name the summary would take is already in use, which forces the numbered name "Report -
    // key points 2.md" and lets the test check that the older file is untouched.
    nativeFilesWrite(h.home + "/Documents/Report - key points.md", "older");
    // Without a selection the request ends before the model is called; the later check that asked
    // holds exactly one prompt covers this call too.
    EXPECT_EQ(h.say(QStringLiteral("give me the key points"), "summarize_to_file").response,
              QStringLiteral("No file is selected."));
    h.selection.paths = {report};
    h.answer = NativeToolDispatcher::TextAnswer{QStringLiteral("- Sales rose.\n"), false};
    const auto saved = h.say(QStringLiteral("give me the key points"), "summarize_to_file");
    // The question already shows the free name, number included, so the user agrees to the file
    // that is really written. "key points" in the request also becomes part of that name, where
    // "summarize" gives "summary".
    EXPECT_EQ(h.prompts.last(), QStringLiteral("Save the key points of Report.md as Report - key points 2.md?"));
    EXPECT_EQ(saved.response, QStringLiteral("Saved Report - key points 2.md."));
    EXPECT_EQ(nativeFilesRead(h.home + "/Documents/Report - key points 2.md"), "- Sales rose.\n");
    EXPECT_EQ(nativeFilesRead(h.home + "/Documents/Report - key points.md"), "older");
    ASSERT_EQ(h.asked.size(), 1);
    // The model gets the user's own words as the instruction, then the document under a header
    // with its file name and not its full path.
    EXPECT_EQ(h.asked.first().userPrompt,
              QStringLiteral("Instruction: give me the key points\n\n--- DOCUMENT (Report.md) ---\nSales rose."));
    EXPECT_EQ(h.asked.first().maxTokens, 1400);

    // An answer of nothing but white space counts as empty: the tool reports it and must not leave
    // an empty file behind, which the check on "Report - summary.md" confirms.
    h.answer = NativeToolDispatcher::TextAnswer{QStringLiteral(" \n "), false};
    EXPECT_EQ(h.say(QStringLiteral("summarize"), "summarize_to_file").response,
              QStringLiteral("The model returned nothing."));
    EXPECT_FALSE(QFileInfo::exists(h.home + "/Documents/Report - summary.md"));
    h.confirms = false;
    EXPECT_EQ(h.say(QStringLiteral("summarize"), "summarize_to_file").response, QStringLiteral("Cancelled."));
    // Two prompts are the first summary and the blank answer. The declined request adds none,
    // because here the question comes before the model, the reverse of the edit below.
    EXPECT_EQ(h.asked.size(), 2) << "nothing is sent before the user says yes";
}

// The edit shows what it would write and writes only a whole answer, keeping a backup.
TEST(NativeToolEdits, ShowsTheResultFirstAndNeverWritesACutOffOrUnseenAnswer)
{
    NativeFilesHome h;
    const QString notes = h.home + "/Documents/notes.md";
    nativeFilesWrite(notes, "teh plan");
    h.selection.paths = {notes};
    // The text is complete, but the flag says that it was cut short, and the flag decides. Writing
    // a shortened answer over the file would lose its end, so the request stops before the user is
    // even asked.
    h.answer = NativeToolDispatcher::TextAnswer{QStringLiteral("the plan"), true};
    EXPECT_EQ(h.say(QStringLiteral("fix the typos"), "edit").response,
              QStringLiteral("The answer was cut short; nothing was changed."));
    EXPECT_TRUE(h.prompts.isEmpty());
    h.answer = NativeToolDispatcher::TextAnswer{QStringLiteral("the plan"), false};
    h.confirms = false;
    EXPECT_EQ(h.say(QStringLiteral("fix the typos"), "edit").response, QStringLiteral("Cancelled."));
    // The whole new text is part of the question. That is why an edit has to run the model first
    // and ask afterwards.
    EXPECT_EQ(h.prompts.last(), QStringLiteral("Edit notes.md in place? A backup will be kept.\n\nthe plan"));
    EXPECT_EQ(nativeFilesRead(notes), "teh plan");
    // A refusal must leave no trace: the file keeps its text, and the backup is not made until the
    // user has agreed.
    EXPECT_FALSE(QFileInfo::exists(h.home + "/Documents/notes (backup).md"));
    h.confirms = true;
    const auto edited = h.say(QStringLiteral("fix the typos"), "edit");
    EXPECT_EQ(edited.response, QStringLiteral("Edited notes.md. Backup kept."));
    EXPECT_EQ(nativeFilesRead(notes), "the plan");
    // The backup holds the text from before the edit, typo included, while the file itself has the
    // new text.
    EXPECT_EQ(nativeFilesRead(h.home + "/Documents/notes (backup).md"), "teh plan");
    EXPECT_EQ(h.asked.last().continueOnLengthStops, 1);
    // The first backup is still there, so the next edit takes "notes (backup) 2.md" and the oldest
    // text survives. The backup is the second resolved path; value(1) gives an empty string if the
    // list is shorter, so the check then fails without stopping the program.
    EXPECT_EQ(h.say(QStringLiteral("fix the typos"), "edit").task.resolvedPaths.value(1), h.home + "/Documents/notes (backup) 2.md");

    // A file longer than what the model is shown, or a PDF, is not edited at all.
    nativeFilesWrite(h.home + "/Documents/big.txt", QByteArray(TuskelFileContent::kReadLimit + 1, 'x'));
    nativeFilesWritePdf(h.home + "/Documents/paper.pdf", {QStringLiteral("text")});
    // One file is a single byte over the read limit, the other has text that can be extracted but
    // is a PDF. In both, writing the answer back would replace content the model never saw, or
    // turn a PDF into plain text, so both get the same refusal.
    for (const char* name : {"big.txt", "paper.pdf"}) {
        h.selection.paths = {h.home + "/Documents/" + name};
        EXPECT_EQ(h.say(QStringLiteral("shorten it"), "edit").response,
                  QStringLiteral("Couldn't read that file as text yet."))
            << name;
    }
}

TEST(NativeToolResearch, TopicsAndFolders)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    // The last row saves to "reports", which names a folder inside Documents. That row can only
    // resolve because the folder exists before the loop.
    QDir().mkpath(home + "/Documents/Reports");
    struct Row {
        const char* command;
        const char* topic;
        const char* folder;
    };
    // The topic ends where the saving clause begins, and only that clause chooses the folder: "the
    // Panama documents" stays in the topic while the file goes to the desktop. With no saving
    // clause, as in the row about sleep, the desktop is the default.
    for (const Row& row : {Row{"research quantum batteries and save it to my documents", "quantum batteries", "/Documents"},
                           Row{"Recherchiere Solarzellen und speichere es auf dem Schreibtisch", "Solarzellen", "/Desktop"},
                           Row{"look up the latest research about sleep for me", "the sleep", "/Desktop"},
                           Row{"research the Panama documents and save it to my desktop", "the Panama documents", "/Desktop"},
                           Row{"research tides and save it to reports", "tides", "/Documents/Reports"}}) {
        EXPECT_EQ(TuskelResearch::extractTopic(QString::fromUtf8(row.command)), QString::fromUtf8(row.topic)) << row.command;
        EXPECT_EQ(TuskelResearch::destinationFolder(QString::fromUtf8(row.command), home), home + row.folder) << row.command;
    }
}

TEST(NativeToolResearch, WritesTheDocumentUnderAFreeName)
{
    NativeFilesHome h;
    NativeToolDispatcher::ResearchDocument document;
    // The spaces around the body are there to be trimmed: the saved file is expected to end in
    // "Body." with nothing after it.
    document.body = QStringLiteral("  Body.  ");
    document.sourceCount = 1;
    // The lambda refers to document, so the test can change the outcome between calls. Its
    // parameters are by value, as the coroutine may outlast the caller's arguments. The
    // expectations inside check what the dispatcher passes on: the bare topic, the limit on
    // sources and the timeout in milliseconds.
    h.environment.research = [&document](QString topic, int limit, int timeoutMs, std::function<void()> found)
        -> QCoro::Task<NativeToolDispatcher::ResearchDocument> {
        EXPECT_EQ(topic, QStringLiteral("TCP/IP"));
        EXPECT_EQ(limit, 8);
        EXPECT_EQ(timeoutMs, 25000);
        found();
        const NativeToolDispatcher::ResearchDocument scripted = document;
        co_return scripted;
    };
    const auto saved = h.say(QStringLiteral("research TCP/IP and save it to my documents"), "research");
    EXPECT_EQ(h.prompts.last(), QStringLiteral("Research \"TCP/IP\" and save a document to Documents?"));
    EXPECT_EQ(saved.response, QStringLiteral("Saved TCP-IP - essay.md."));
    // The heading keeps the topic as "TCP/IP", but the file name has a hyphen, since a slash in it
    // would be taken as a folder separator.
    EXPECT_EQ(nativeFilesRead(h.home + "/Documents/TCP-IP - essay.md"), "# TCP/IP\n\n_1 sources._\n\nBody.");
    // The same request again finds its name taken and saves as "essay 2", leaving the first
    // document in place.
    EXPECT_EQ(h.say(QStringLiteral("research TCP/IP and save it to my documents"), "research").response,
              QStringLiteral("Saved TCP-IP - essay 2.md."));
    document.outcome = NativeToolDispatcher::ResearchDocument::Outcome::noSources;
    EXPECT_EQ(h.say(QStringLiteral("research TCP/IP and save it to my documents"), "research").response,
              QStringLiteral("No sources were found for \"TCP/IP\"."));
}

TEST(NativeToolOrganize, SortsByKindPickingEachNameAtMoveTimeAndUndoPutsThemBack)
{
    NativeFilesHome h;
    const QString desktop = h.home + "/Desktop";
    // One file for each case: an image, an upper-case suffix, plain text, a name without a suffix
    // that goes to Other, and a double suffix that counts as an archive.
    for (const char* name : {"a.png", "b.PDF", "notes.txt", "tool", "backup.tar.gz"})
        nativeFilesWrite(desktop + "/" + name);
    // A file of the same name already lies in Images, so the moved a.png has to become "a 2.png".
    // Undo must then give it back its old name and leave this older one alone.
    nativeFilesWrite(desktop + "/Images/a.png", "older");
    nativeFilesWrite(desktop + "/.hidden.png");
    QDir().mkpath(desktop + "/folder");
    const auto organized = h.say(QStringLiteral("clean up my desktop"), "organize");
    // Five files are counted: the hidden one and the folders are left out. The question names
    // target folders but not the final names, since those are chosen only when each file moves.
    EXPECT_EQ(h.prompts.last(), QStringLiteral("Organize 5 files in Desktop? Move a.png to Desktop/Images, b.PDF to Desktop/PDFs, "
                                               "backup.tar.gz to Desktop/Archives, notes.txt to Desktop/Documents and tool to Desktop/Other."));
    EXPECT_EQ(organized.response, QStringLiteral("Organized 5 files."));
    EXPECT_EQ(organized.task.verificationSummary, QStringLiteral("Verified 5 organized paths."));
    for (const char* moved : {"Images/a 2.png", "PDFs/b.PDF", "Documents/notes.txt", "Other/tool", "Archives/backup.tar.gz"})
        EXPECT_TRUE(QFileInfo::exists(desktop + "/" + moved)) << moved;
    EXPECT_EQ(nativeFilesRead(desktop + "/Images/a.png"), "older");
    EXPECT_TRUE(QFileInfo::exists(desktop + "/.hidden.png"));

    // The folders the organising made go with the undo; Images was there before and stays.
    EXPECT_EQ(h.say(QStringLiteral("undo that"), "undo").response,
              QStringLiteral("Undid last file action for 5 files. Removed the folders PDFs, Archives, Documents and Other."));
    // PDFs, Archives, Documents and Other are gone, while Images and the unrelated folder remain.
    // The check covers both halves of the rule: remove what the tidy made and keep what was there.
    EXPECT_EQ(QDir(desktop).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"folder", "Images"}));
    EXPECT_TRUE(QFileInfo::exists(desktop + "/a.png"));
    EXPECT_EQ(nativeFilesRead(desktop + "/Images/a.png"), "older");

    EXPECT_EQ(h.say(QStringLiteral("organize my downloads"), "organize").response,
              QStringLiteral("No files found to organize."));
    // Whichever moves first takes the free "Images/scan 2.png"; the other then gets a name of its
    // own rather than the one that was free when the folder was listed.
    nativeFilesWrite(h.home + "/Downloads/scan.png", "first");
    nativeFilesWrite(h.home + "/Downloads/scan 2.png", "second");
    nativeFilesWrite(h.home + "/Downloads/Images/scan.png", "old");
    EXPECT_EQ(h.say(QStringLiteral("organize my downloads"), "organize").response, QStringLiteral("Organized 2 files."));
    const QByteArray second = nativeFilesRead(h.home + "/Downloads/Images/scan 2.png");
    // The second file to move ends as "scan 3.png" or "scan 2 2.png", depending on which went
    // first and how its name was numbered. The marker for a missing file picks the one that
    // exists.
    const QByteArray third = nativeFilesRead(h.home + "/Downloads/Images/scan 3.png") == "<missing>"
                                 ? nativeFilesRead(h.home + "/Downloads/Images/scan 2 2.png")
                                 : nativeFilesRead(h.home + "/Downloads/Images/scan 3.png");
    // Comparing sets accepts either order but still catches a loss: if one file had overwritten
    // the other, "<missing>" would stand in the set in place of its content.
    EXPECT_EQ(QSet<QByteArray>({second, third}), QSet<QByteArray>({"first", "second"}));
    AgentVoiceControlPlan hidden;
    hidden.operation = QStringLiteral("organize");
    hidden.targetRoots = {QStringLiteral("~/.config")};
    // The hidden folder exists and holds a file, so the refusal can't come from a missing or empty
    // folder. It has to come from the folder itself being off limits, even when the plan names it
    // outright.
    QDir().mkpath(h.home + "/.config");
    nativeFilesWrite(h.home + "/.config/x.json");
    EXPECT_EQ(h.say(QStringLiteral("organize it"), hidden).response, QStringLiteral("Folder not accessible."));
}

// A tidy that sends a kind somewhere of its own ("put the pdfs with the other documents"): the
// question names what goes where, the kind goes there, and undo takes away what the tidy made.
TEST(NativeToolOrganize, SendsAKindWhereTheWordsSayAndUndoTakesAwayTheFoldersItMade)
{
    for (const char* said : {"tidy my downloads, put the pdfs with the other documents",
                             "Sort out my Downloads and put the PDFs into my Documents folder",
                             "organize the downloads folder; move the pdf files to Documents"}) {
        // A fresh home for each wording, so that neither the moved files nor the undo history of
        // one run reaches the next.
        NativeFilesHome h;
        const QString downloads = h.home + "/Downloads";
        // Each file holds its own name as content, so a read at the destination proves that the
        // right file arrived there and not just one with that name.
        for (const char* name : {"lease.pdf", "Tide-Table.PDF", "boat.jpg", "packing.txt", "song.mp3"})
            nativeFilesWrite(downloads + "/" + name, name);
        nativeFilesWrite(h.home + "/Documents/old-lease.pdf", "old");
        const QString utterance = QString::fromUtf8(said);
        const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(utterance);
        ASSERT_TRUE(plan) << said;
        ASSERT_EQ(plan->operation, QStringLiteral("organize_folder")) << said;
        EXPECT_EQ(h.say(utterance, *plan).response, QStringLiteral("Organized 5 files.")) << said;
        // Two folders called Documents are in play: the PDFs go to the one in the home, and
        // packing.txt goes to the one inside Downloads. Reading the last question with value()
        // gives an empty string when nothing was asked, where last() needs a list that isn't
        // empty.
        EXPECT_EQ(h.prompts.value(h.prompts.size() - 1), QStringLiteral("Organize 5 files in Downloads? Move boat.jpg to Downloads/Images, lease.pdf and "
                                                   "Tide-Table.PDF to Documents, packing.txt to Downloads/Documents and song.mp3 to "
                                                   "Downloads/Audio."))
            << said;
        EXPECT_EQ(nativeFilesRead(h.home + "/Documents/lease.pdf"), "lease.pdf") << said;
        EXPECT_EQ(nativeFilesRead(h.home + "/Documents/Tide-Table.PDF"), "Tide-Table.PDF") << said;
        EXPECT_FALSE(QFileInfo::exists(downloads + "/PDFs")) << said;

        // The "Documents" removed here is the one inside Downloads that the tidy made. No PDFs
        // folder is listed, because the wording sent that kind elsewhere and none was created.
        EXPECT_EQ(h.say(QStringLiteral("undo that"), "undo").response,
                  QStringLiteral("Undid last file action for 5 files. Removed the folders Images, Documents and Audio."))
            << said;
        // Ignoring case puts "Tide-Table.PDF" last, after "song.mp3"; a case-sensitive sort would
        // put it first. AllEntries also lists folders, so one left behind would fail the check.
        EXPECT_EQ(QDir(downloads).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase),
                  (QStringList{"boat.jpg", "lease.pdf", "packing.txt", "song.mp3", "Tide-Table.PDF"}))
            << said;
        // The Documents folder was the user's own: it stays, with what was in it.
        EXPECT_EQ(QDir(h.home + "/Documents").entryList(QDir::Files), QStringList{"old-lease.pdf"}) << said;
    }
    // A folder the tidy made that holds something new is kept, and the answer says so.
    NativeFilesHome h;
    nativeFilesWrite(h.home + "/Downloads/boat.jpg");
    nativeFilesWrite(h.home + "/Downloads/lease.pdf");
    h.say(QStringLiteral("tidy up my downloads"), *AgentVoiceControlPlanner::plan(QStringLiteral("tidy up my downloads")));
    // This file arrives after the tidy and is no part of the recorded change. Removing Images with
    // it inside would delete the user's data, so undo may remove only PDFs and has to explain why
    // Images stays.
    nativeFilesWrite(h.home + "/Downloads/Images/new.png");
    EXPECT_EQ(h.say(QStringLiteral("undo"), "undo").response,
              QStringLiteral("Undid last file action for 2 files. Removed the folder PDFs. Kept the folder Images: it holds other files."));
    EXPECT_TRUE(QFileInfo::exists(h.home + "/Downloads/Images/new.png"));
}

TEST(NativeToolFileSearch, ReadsTheQuery)
{
    // The home need not exist and the helper is reported as absent: reading a query depends on its
    // words alone, not on the disk.
    const LocalFileSearchService service(QStringLiteral("/h"), [] { return std::optional<QString>(); });
    struct Row {
        const char* query;
        QStringList roots;
        std::optional<QString> token;
        int hints;
        bool recent;
        bool folders;
    };
    // Without a named place the three usual roots apply. A kind of file becomes a set of endings,
    // counted in hints, and leaves the search word, unless it is the only word: "find pdfs" still
    // searches for "pdf". In the last row "into archive" is the destination of the move, so it
    // adds neither a root nor a search word.
    for (const Row& row : {
             Row{"find report", {"Desktop", "Documents", "Downloads"}, QStringLiteral("report"), 0, false, false},
             Row{"find the latest invoice on my desktop", {"Desktop"}, QStringLiteral("invoice"), 0, true, false},
             Row{"find pdfs in my downloads", {"Downloads"}, QStringLiteral("pdf"), 1, false, false},
             Row{"find the budget spreadsheet in documents", {"Documents"}, QStringLiteral("budget"), 11, false, false},
             Row{"find the projects folder", {"Desktop", "Documents", "Downloads"}, QStringLiteral("projects"), 0, false, true},
             Row{"move the vacation photos on my desktop into archive", {"Desktop"}, QStringLiteral("vacation"), 7, false, false},
         }) {
        const LocalFileSearchService::ParsedQuery parsed = service.parseQuery(QString::fromUtf8(row.query));
        QStringList labels;
        for (const auto& root : parsed.searchRoots)
            labels.append(root.label);
        EXPECT_EQ(labels, row.roots) << row.query;
        EXPECT_EQ(parsed.searchToken, row.token) << row.query;
        EXPECT_EQ(parsed.extensionHints.size(), row.hints) << row.query;
        EXPECT_EQ(parsed.wantsRecentFirst, row.recent) << row.query;
        EXPECT_EQ(parsed.directoriesOnly, row.folders) << row.query;
    }
    LocalFileSearchService::ParsedQuery latest = service.parseQuery(QStringLiteral("find the latest invoice"));
    // The budget grows with the number of items wanted: ten for each when the newest are asked
    // for, so 4 gives 40 and 5 gives 50, and six for each otherwise, so 4 gives 24.
    EXPECT_EQ(LocalFileSearchService::matchBudget(4, latest), 40);
    EXPECT_EQ(LocalFileSearchService::matchBudget(5, latest), 50);
    EXPECT_EQ(LocalFileSearchService::matchBudget(4, service.parseQuery(QStringLiteral("find report"))), 24);
    // A leading "~/" becomes the home, and the full stop that ends the sentence is not part of the
    // path. Brackets around a path are dropped in the same way in the next check.
    EXPECT_EQ(ExplicitLocalPathParser::extract(QStringLiteral("open ~/Documents/Report.pdf."), QStringLiteral("/h")),
              QStringLiteral("/h/Documents/Report.pdf"));
    EXPECT_EQ(ExplicitLocalPathParser::extract(QStringLiteral("see (/home/ana/Projects)"), QStringLiteral("/h")),
              QStringLiteral("/home/ana/Projects"));
    // Neither form counts as a path here: /opt is not among the accepted places, and "~docs" is
    // not the home followed by a slash.
    EXPECT_EQ(ExplicitLocalPathParser::extract(QStringLiteral("in /opt/tools/x or ~docs/x"), QStringLiteral("/h")), std::nullopt);
}

// The real walker over a real tree: only the roots, no hidden folders, no links, the budget
// spent on hits in the roots alone.
TEST(NativeToolFileSearch, FindsFilesInTheRootsWithTheHelper)
{
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    nativeFilesWrite(home + "/Documents/Invoices/Invoice March.pdf");
    nativeFilesWrite(home + "/Documents/invoice-draft.txt");
    nativeFilesWrite(home + "/Downloads/INVOICE april.PDF");
    nativeFilesWrite(home + "/Documents/.secret/invoice hidden.pdf");
    nativeFilesWrite(home + "/Music/invoice elsewhere.pdf");
    nativeFilesWrite(dir.filePath("outside/invoice outside.pdf"));
    // Desktop itself becomes a link to a folder outside the home. This works only because no
    // Desktop exists yet, as symlink fails when the name is taken. The search is still given
    // Desktop as a root but must not report the invoice behind the link.
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("outside")).constData(), QFile::encodeName(home + "/Desktop").constData()), 0);
    QStringList calls;
    // The wrapper notes the arguments and then runs the real command, so the test can check both
    // how the helper is called and what really comes back.
    const LocalFileSearchService service(home, [] { return std::optional<QString>(test::searchfsPath()); },
                                         [&calls](const QString& program, const QStringList& arguments) {
                                             calls.append(arguments.join(' '));
                                             return LocalFileSearchService::runCommand(program, arguments);
                                         });
    const LocalFileSearchResponse found = service.search(QStringLiteral("find invoice pdfs"), 12);
    ASSERT_EQ(found.status, LocalFileSearchStatus::success) << found.message.toStdString();
    QStringList names;
    for (const LocalFileSearchItem& item : found.items)
        names.append(item.displayName);
    // Two of the six files qualify. The draft has the wrong ending, one PDF is in a hidden folder,
    // one is in Music, which is no search root, and one lies behind the link. The names also show
    // that case is ignored in both the word and the ending.
    EXPECT_EQ(names, (QStringList{"INVOICE april.PDF", "Invoice March.pdf"}));
    EXPECT_EQ(found.items.first().fileType, QStringLiteral("PDF"));
    EXPECT_EQ(found.items.first().matchedRoot, QStringLiteral("Downloads"));
    EXPECT_EQ(found.message, QStringLiteral("I found 2 matching items."));
    // All the roots are searched in a single run of the helper. Its limit of 72 is the budget from
    // the parsing test: 12 items wanted, six for each.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.first().startsWith("-v ")) << calls.first().toStdString();
    EXPECT_TRUE(calls.first().contains(" -i -p -m 72 -f invoice " + home + "/Desktop")) << calls.first().toStdString();
    // The response is written as JSON and decoded again, and must equal the original. A field that
    // only one side handles would show up here if its value differs from the default.
    EXPECT_EQ(LocalFileSearchResponseDecoder::decode(QString::fromUtf8(QJsonDocument(found.toJson()).toJson())), found);

    // A path outside the home is answered as unavailable with no root searched. Falling back to
    // the usual folders would answer a question the user didn't ask.
    const LocalFileSearchResponse outside = service.search(QStringLiteral("find invoice in /var/tmp/elsewhere"), 12);
    EXPECT_EQ(outside.status, LocalFileSearchStatus::unavailable);
    EXPECT_TRUE(outside.searchedRoots.isEmpty());
    EXPECT_EQ(service.search(QStringLiteral("find documents with the words tax"), 3).status, LocalFileSearchStatus::unsupportedContentSearch);
    EXPECT_EQ(service.search(QStringLiteral("find zebra"), 3).message,
              QStringLiteral("I couldn't find a match in Desktop, Documents and Downloads."));
    // The same home without a helper: the answer names the missing helper, so the user isn't told
    // that no file matched.
    const LocalFileSearchService missing(home, [] { return std::optional<QString>(); });
    EXPECT_EQ(missing.search(QStringLiteral("find invoice"), 3).message, QStringLiteral("The bundled local file search helper is missing."));
}

// A search says what it found, by name and folder, in the words the user looked for.
TEST(NativeToolFileSearch, TheAnswerNamesWhatWasFound)
{
    NativeFilesHome h;
    nativeFilesWrite(h.home + "/Documents/tax-return-2025.pdf", "%PDF-1.4");
    nativeFilesWrite(h.home + "/Downloads/ferry-ticket.pdf", "%PDF-1.4");
    nativeFilesWrite(h.home + "/Desktop/Ferry Ticket copy.pdf", "%PDF-1.4");
    const LocalFileSearchService service(h.home, [] { return std::optional<QString>(test::searchfsPath()); });
    // The environment keeps a plain pointer, so the service has to outlive every say() call in
    // this test.
    h.environment.fileSearch = &service;
    struct FoundCase {
        const char* said;
        const char* answer;
    };
    // The answer quotes the words as they were typed, capitals included, without the article or
    // the question mark. Spaces in the words also match hyphens in names, so "tax return" finds
    // "tax-return-2025.pdf". Each hit is named with its folder because the hits may lie in
    // different ones.
    for (const FoundCase& c : {
             FoundCase{"where did I put the tax return", "Found 1 file matching \"tax return\": tax-return-2025.pdf in Documents."},
             FoundCase{"Could you look for my Tax Return?", "Found 1 file matching \"Tax Return\": tax-return-2025.pdf in Documents."},
             FoundCase{"find the ferry ticket", "Found 2 files matching \"ferry ticket\": Ferry Ticket copy.pdf in Desktop and "
                                                "ferry-ticket.pdf in Downloads."},
             FoundCase{"where's my boarding pass", "No files found matching \"boarding pass\"."},
         }) {
        const QString said = QString::fromUtf8(c.said);
        const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(said);
        ASSERT_TRUE(plan) << c.said;
        EXPECT_EQ(h.say(said, *plan).response, QString::fromUtf8(c.answer)) << c.said;
    }
}

TEST(NativeToolFileSearch, SearchAndFindAndOpenAnswer)
{
    NativeFilesHome h;
    nativeFilesWrite(h.home + "/Downloads/a.pdf");
    nativeFilesWrite(h.home + "/Downloads/b.pdf");
    nativeFilesWrite(h.home + "/Downloads/c.txt");
    nativeFilesWrite(h.home + "/Documents/quarterly report.pdf", "%PDF-1.4");
    const LocalFileSearchService service(h.home, [] { return std::optional<QString>(test::searchfsPath()); });
    InMemoryInstalledApplications applications;
    h.environment.fileSearch = &service;
    h.environment.applications = &applications;
    // This plan carries no search words, so they are read from the utterance. The folder limits
    // the search: the PDF in Documents isn't listed, and c.txt is dropped for its kind.
    const auto listed = h.say(QStringLiteral("find the pdfs in downloads"), "find");
    EXPECT_EQ(listed.response, QStringLiteral("Found 2 files matching \"pdf in Downloads\": a.pdf and b.pdf."));
    EXPECT_EQ(listed.task.resolvedPaths, (QStringList{h.home + "/Downloads/a.pdf", h.home + "/Downloads/b.pdf"}));
    AgentVoiceControlPlan plan;
    plan.operation = QStringLiteral("find_open");
    // Here the plan brings its own query, and the answer and the opened path must follow from it.
    plan.fileSearchQuery = QStringLiteral("quarterly report");
    EXPECT_EQ(h.say(QStringLiteral("open the quarterly report"), plan).response, QStringLiteral("Opened quarterly report.pdf."));
    EXPECT_EQ(applications.openedPaths(), std::vector<QString>{h.home + "/Documents/quarterly report.pdf"});
    plan.fileSearchQuery = QStringLiteral("zebra");
    const auto none = h.say(QStringLiteral("open the zebra"), plan);
    EXPECT_EQ(none.response, QStringLiteral("No files found matching \"zebra\"."));
    // Finding nothing to open counts as a failed task, not as a finished one with an empty result.
    EXPECT_EQ(none.task.lifecycle, TaskLifecycle::failed);
}

namespace {

// A home holding `files` (below it) with a real search beside it, and the command text of `said`
// carried out as the agent keys and the chat carry it out: read as they read it, planned, and
// dispatched with every question answered yes.
struct NamedFilesHome : NativeFilesHome {
    // The inherited home is ready by now, since a base is built before the members of the derived
    // type.
    const LocalFileSearchService service{home, [] { return std::optional<QString>(test::searchfsPath()); }};

    InMemoryInstalledApplications applications;

    explicit NamedFilesHome(const QStringList& files)
    {
        // Each file holds its own relative path as content, so no two files in the home are alike.
        for (const QString& file : files)
            nativeFilesWrite(home + "/" + file, file.toUtf8());
        environment.fileSearch = &service;
        environment.applications = &applications;
    }
    // No value means that the words were not read as a native request at all, which the callers
    // report differently from a request that was carried out and failed.
    std::optional<NativeToolDispatcher::Dispatched> run(const QString& said)
    {
        AssistantActionRouter::VoicePlanContext context;
        // The store is asked when the plan is made, so whether "put it back" can mean an undo
        // depends on the changes made so far in this home.
        context.hasUndoableTask = [this] { return store.newestChange().has_value(); };
        // The documents are listed afresh on each question, so files that an earlier command moved
        // or renamed are seen under their present names.
        context.namesAFileThere = [this](const QStringList& words) {
            QStringList paths;
            for (const LocalDocumentNames::Document& document : LocalDocumentNames::documents(home))
                paths.append(document.path);
            return !FilesNamedInWords::best(paths, words).isEmpty();
        };
        // Planning and dispatch both get this cleaned text and not the raw words, so the tool
        // reads exactly what the plan was made from.
        const QString command = AgentRequestRouting::commandText(said);
        const std::optional<AgentVoiceControlPlan> plan = AssistantActionRouter::nativeVoicePlan(command, context);
        if (!plan)
            return std::nullopt;
        return say(command, *plan);
    }
    bool holds(const QString& file) const { return QFileInfo::exists(home + "/" + file); }
};

// The command's words hold a %1, which is replaced by the way the file is spoken of, so each
// command can be paired with each file of its language.
QString namedFileCommand(const EverydayFileRequests::NamedFileCommand& command, const QString& said)
{
    return QString::fromUtf8(command.words).arg(said);
}

}  // namespace

// A file named by some of its words, in any order, in English or German, is the one a find lists,
// an open opens, a move or a copy takes (to the desktop, after the user's yes), a rename renames
// and a take-back puts where it was, wherever it lies in the home; its neighbours sharing a word
// stay as they were.
TEST(NativeToolFilesNamedInWords, FindMoveCopyRenameAndTakeBackTakeTheFileTheWordsName)
{
    // Failures are gathered and not asserted one by one, so a single run shows every combination
    // of file and command that goes wrong.
    QStringList wrong;
    for (const EverydayFileRequests::NamedFile& named : EverydayFileRequests::namedFiles()) {
        const QString path = QString::fromUtf8(named.path);
        const QString name = QFileInfo(path).fileName();
        for (const EverydayFileRequests::NamedFileCommand& command : EverydayFileRequests::namedFileCommands()) {
            if (QLatin1String(command.language) != QLatin1String(named.language))
                continue;
            NamedFilesHome h(QStringList{path} + named.others);
            const QString kind = QString::fromUtf8(command.kind);
            const QString said = namedFileCommand(command, QString::fromUtf8(named.said));
            const QString told = kind + QStringLiteral(" \"") + said + QStringLiteral("\": ");
            const QString desk = QStringLiteral("Desktop/") + name;
            // A fresh home has nothing to take back, so the file is first moved with the move
            // command of the same language. The list therefore needs a move for each language it
            // has an undo for.
            if (kind == QLatin1String("undo")) {
                const QList<EverydayFileRequests::NamedFileCommand> commands = EverydayFileRequests::namedFileCommands();
                const EverydayFileRequests::NamedFileCommand move = *std::find_if(commands.cbegin(), commands.cend(), [&](const auto& c) {
                    return QLatin1String(c.kind) == QLatin1String("move") && QLatin1String(c.language) == QLatin1String(named.language);
                });
                h.run(namedFileCommand(move, QString::fromUtf8(named.said)));
                // If the preparing move fails, the undo would be blamed for it. The case is noted
                // under its own message and the undo isn't tried.
                if (!h.holds(desk)) {
                    wrong << told + QStringLiteral("the move before it was not made");
                    continue;
                }
            }
            const std::optional<NativeToolDispatcher::Dispatched> done = h.run(said);
            if (!done) {
                wrong << told + QStringLiteral("no native reading");
                continue;
            }
            const QString answer = done->response;
            // Starting from false makes a kind that no branch below knows count as wrong. Move and
            // copy compare the whole list of questions, so a second question or a different
            // wording fails as well; the two differ only in whether the source is still there.
            bool right = false;
            if (kind == QLatin1String("find"))
                right = done->task.resolvedPaths == QStringList{h.home + "/" + path} && answer.contains(name);
            else if (kind == QLatin1String("open"))
                right = h.applications.openedPaths() == std::vector<QString>{h.home + "/" + path};
            else if (kind == QLatin1String("move"))
                right = h.prompts == QStringList{QStringLiteral("Move %1 to Desktop?").arg(name)} && h.holds(desk) && !h.holds(path);
            else if (kind == QLatin1String("copy"))
                right = h.prompts == QStringList{QStringLiteral("Copy %1 to Desktop?").arg(name)} && h.holds(desk) && h.holds(path);
            else if (kind == QLatin1String("rename"))
                right = h.holds(QFileInfo(path).path() + "/" + EverydayFileRequests::renamedTo(QString::fromUtf8(named.language))
                                + QStringLiteral(".pdf"))
                        && !h.holds(path);
            else if (kind == QLatin1String("undo"))
                right = h.holds(path) && !h.holds(desk);
            // The right file is not enough: each neighbour that shares a word must still be where
            // it was and must not be mentioned in the answer.
            for (const QString& other : named.others)
                right = right && h.holds(other) && !answer.contains(QFileInfo(other).fileName());
            if (!right)
                wrong << told + answer + QStringLiteral(" [asked: ") + h.prompts.join(QStringLiteral(" / ")) + QLatin1Char(']');
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
}

// Words for one file that two files answer alike: a find names both, and an open, a move, a copy
// or a rename names both and asks which one is meant, asking no yes, opening and changing nothing.
TEST(NativeToolFilesNamedInWords, WordsTwoFilesAnswerAlikeAreAskedAboutAndChangeNothing)
{
    QStringList wrong;
    for (const EverydayFileRequests::TwiceNamedFile& named : EverydayFileRequests::twiceNamedFiles()) {
        for (const EverydayFileRequests::NamedFileCommand& command : EverydayFileRequests::namedFileCommands()) {
            const QString kind = QString::fromUtf8(command.kind);
            // Undo is left out because nothing has been changed in these homes, so there is
            // nothing two files could both answer to.
            if (QLatin1String(command.language) != QLatin1String(named.language) || kind == QLatin1String("undo"))
                continue;
            NamedFilesHome h(named.paths);
            const QString said = namedFileCommand(command, QString::fromUtf8(named.said));
            const std::optional<NativeToolDispatcher::Dispatched> done = h.run(said);
            const QString answer = done ? done->response : QString();
            bool right = done.has_value();
            // Both files must still be in place and both must be named in the answer, for a find
            // as well as for the commands that would change something.
            for (const QString& path : named.paths)
                right = right && h.holds(path) && answer.contains(QFileInfo(path).fileName());
            // An empty Desktop shows that nothing was moved or copied there, which requires that
            // none of the listed files starts out on it. An empty prompts list shows that the tool
            // asked which file is meant, not for a yes to one it had picked.
            if (kind != QLatin1String("find"))
                right = right && h.prompts.isEmpty() && QDir(h.home + "/Desktop").isEmpty() && h.applications.openedPaths().empty()
                        && answer.contains(QStringLiteral("Which one"));
            if (!right)
                wrong << kind + QStringLiteral(" \"") + said + QStringLiteral("\": ") + answer;
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
}

// Putting back a file no change touched undoes nothing, and says what it looked for and which
// file the newest change was about; the file that change moved stays where it went.
TEST(NativeToolFilesNamedInWords, PuttingBackAFileTheNewestChangeDidNotTouchUndoesNothing)
{
    NamedFilesHome h({QStringLiteral("Documents/Boat/boat-papers.pdf"), QStringLiteral("Downloads/Anna-CV.pdf")});
    h.run(QStringLiteral("move the boat papers to my desktop"));
    ASSERT_TRUE(h.holds(QStringLiteral("Desktop/boat-papers.pdf")));
    // The answer repeats what was looked for. "undo the move of" names the kind of change, so it
    // says "a move of"; the other two name only the file and get "a change of".
    const struct {
        const char* said;
        const char* sought;
    } rows[] = {{"put Anna's CV back", "a change of \"Anna's CV\""},
                {"leg den Lebenslauf von Anna wieder zurück", "a change of \"Lebenslauf von Anna\""},
                {"undo the move of Anna's CV", "a move of \"Anna's CV\""}};
    for (const auto& row : rows) {
        const std::optional<NativeToolDispatcher::Dispatched> done = h.run(QString::fromUtf8(row.said));
        ASSERT_TRUE(done) << row.said;
        EXPECT_EQ(done->response, QStringLiteral("I couldn't find %1 to undo, so nothing was undone. The last change was to boat-papers.pdf.")
                                      .arg(QString::fromUtf8(row.sought)))
            << row.said;
        // The easy mistake would be to undo the newest change whatever file was named, which would
        // take the boat papers off the desktop again.
        EXPECT_TRUE(h.holds(QStringLiteral("Desktop/boat-papers.pdf"))) << row.said;
    }
    // The three refused requests must not have used up the newest change: once the right file is
    // named, it can still be taken back.
    EXPECT_TRUE(h.run(QStringLiteral("put the boat papers back")));
    EXPECT_TRUE(h.holds(QStringLiteral("Documents/Boat/boat-papers.pdf")));
}

// An undo that names its change ("undo the copy of the tax bill", "mach die Kopie der
// Steuerrechnung rückgängig") takes back that change, though another came after it: the copy is
// taken away once the user says yes, and the newer move stays. One that names a change not made
// ("undo the move of the tax bill" after its copy) undoes nothing and says what it looked for.
TEST(NativeToolFilesNamedInWords, AnUndoThatNamesItsChangeTakesBackThatChangeOrSaysItFoundNone)
{
    const struct {
        const char* bill;
        const char* papers;
        const char* copy;
        const char* move;
        const char* undoAMove;
        const char* sought;
        const char* undoTheCopy;
    } rows[] = {
        {"Documents/tax-bill.pdf", "Downloads/boat-papers.pdf", "copy the tax bill to my desktop", "move the boat papers to my documents",
         "undo the move of the tax bill", "a move of \"the tax bill\"", "undo the copy of the tax bill"},
        {"Documents/Steuerrechnung.pdf", "Downloads/Bootspapiere.pdf", "kopiere die Steuerrechnung auf den Schreibtisch",
         "verschiebe die Bootspapiere in die Dokumente", "mach das Verschieben der Steuerrechnung rückgängig", "a move of \"Steuerrechnung\"",
         "mach die Kopie der Steuerrechnung rückgängig"},
    };
    for (const auto& row : rows) {
        // Adds the row's words to each failure in this pass of the loop, as the checks below don't
        // name the row themselves.
        SCOPED_TRACE(row.undoTheCopy);
        const QString bill = QString::fromUtf8(row.bill);
        const QString papers = QString::fromUtf8(row.papers);
        const QString copied = QStringLiteral("Desktop/") + QFileInfo(bill).fileName();
        const QString moved = QStringLiteral("Documents/") + QFileInfo(papers).fileName();
        NamedFilesHome h({bill, papers});
        // The copy has to come first and the move second, so that the change named later is not
        // the newest one and a plain undo of the last change would give the wrong result.
        ASSERT_TRUE(h.run(QString::fromUtf8(row.copy)));
        ASSERT_TRUE(h.run(QString::fromUtf8(row.move)));
        ASSERT_TRUE(h.holds(copied) && h.holds(moved));

        // The bill was copied but never moved, so no change fits. The answer names the boat papers
        // as the last change, and all the files stay as they were.
        const std::optional<NativeToolDispatcher::Dispatched> refused = h.run(QString::fromUtf8(row.undoAMove));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->response, QStringLiteral("I couldn't find %1 to undo, so nothing was undone. The last change was to %2.")
                                         .arg(QString::fromUtf8(row.sought), QFileInfo(papers).fileName()));
        EXPECT_TRUE(h.holds(copied) && h.holds(moved) && h.holds(bill));

        // The copy and the move each left entries in prompts; clearing them lets the next check
        // compare the whole list with the undo's one question.
        h.prompts.clear();
        const std::optional<NativeToolDispatcher::Dispatched> undone = h.run(QString::fromUtf8(row.undoTheCopy));
        ASSERT_TRUE(undone);
        // Taking back a copy deletes a file, so it needs its own yes. The expected texts come from
        // shared functions given the full path of the copy, so this checks which file is asked
        // about and not the wording.
        EXPECT_EQ(h.prompts, QStringList{removeCopiesQuestion({h.home + "/" + copied})});
        EXPECT_EQ(undone->response, removedCopiesSentence({h.home + "/" + copied}));
        EXPECT_FALSE(h.holds(copied));
        // Only the copy goes: the original bill stays, and the papers are still in their new place
        // and not back in Downloads.
        EXPECT_TRUE(h.holds(bill));
        EXPECT_TRUE(h.holds(moved)) << "the newer move was taken back";
        EXPECT_FALSE(h.holds(papers));
    }
}
