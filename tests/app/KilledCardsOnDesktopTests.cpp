// A card's action that lands just before Ploxen dies, through the real `ploxen` on a real desktop
// (see support/PloxenOnDesktop.h): the user reads the card, clicks its button, and Ploxen is
// killed outright (SIGKILL) the moment the change reaches the disk, before it could keep the
// card's outcome. Launched again, the chat says what was done, offers no button for it however
// long the user reads, the disk holds the change once, and "undo that" takes back this change,
// not the one before. Judged by what the chat shows, the files on disk and the account's data.
//
// Typed in the chat, each change the agent runtime proposes (a move, its undo, a new folder),
// killed in turn as it lands; a note's move to a drawer; a copy confirmed in the application's
// alert, whose reply the chat gives under its request after the relaunch; and, said with the
// agent's keys, a move confirmed in the application's own alert.

#include "support/AgentMoveScene.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"
#include "support/UiSnapshot.h"
#include "settings/AccountDataScope.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kKilledButton{QStringLiteral("push button")};
const QStringList kKilledTab{QStringLiteral("page tab"), QStringLiteral("push button")};
const QStringList kKilledField{QStringLiteral("text"), QStringLiteral("entry")};
const QStringList kKilledTexts{QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("static"), QStringLiteral("dialog"),
                               QStringLiteral("alert")};
// How long a user reads a card, or the chat after a relaunch, before going on.
constexpr auto kKilledReadingTime = 8s;

bool killedWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray killedToolTurn(const char* tool, const QJsonObject& args)
{
    return test::FakeSupabaseBackend::chatReply(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("tool"), QString::fromLatin1(tool)}, {QStringLiteral("args"), args}})
            .toJson(QJsonDocument::Compact)));
}

QByteArray killedAnswerTurn(const QString& answer)
{
    return test::FakeSupabaseBackend::chatReply(
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("answer"), answer}}).toJson(QJsonDocument::Compact)));
}

class KilledCardsOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        socket_ = desktop_.workPath(QStringLiteral("ui.sock"));
        desktop_.environment().insert(kUiInspectionSocketVariable, socket_);
        home_ = QDir(desktop_.environment().value(QStringLiteral("HOME")));
        root_ = QFileInfo(home_.path()).canonicalFilePath();
        for (const char* folder : {"Downloads", "Documents", "Desktop"})
            ASSERT_TRUE(home_.mkpath(QString::fromLatin1(folder)));
    }

    QString at(const QString& relative) const { return home_.filePath(relative); }
    std::string log() const { return desktop_.logText().toStdString(); }

    // Every text the application's windows show, one per line.
    QString texts() const
    {
        const auto snapshot = test::UiSnapshot::describe(socket_);
        QStringList shown;
        for (const test::UiWindow& window : snapshot ? snapshot->windows : QList<test::UiWindow>{})
            for (const test::UiItem& item : window.items)
                if (!item.text.isEmpty() && window.shows(item))
                    shown.append(item.text);
        return shown.join(QLatin1Char('\n'));
    }
    bool shows(const QString& text) const { return texts().contains(text); }
    // The line shown that begins with `start` (a reply that names a time), else `start` itself.
    QString lineStarting(const QString& start) const
    {
        for (const QString& line : texts().split(QLatin1Char('\n')))
            if (line.startsWith(start))
                return line;
        return start;
    }
    bool buttonShows(const QString& name) const { return desktop_.ownElementFrame(kKilledButton, name).has_value(); }

    // The chat, as the user opens it: Settings... in the tray menu, then the Assistant page.
    bool openTheChat()
    {
        return desktop_.chooseTrayMenuItem(QStringLiteral("Settings..."))
               && desktop_.clickOwnElement(kKilledTab, QStringLiteral("Assistant"), 20s);
    }

    // Typed into the chat's composer (whatever its placeholder calls the assistant) and sent.
    bool typeIntoTheChat(const QString& typed)
    {
        QString composer;
        test::waitUntil([&] {
            for (const QString& field : desktop_.ownElementNames(kKilledField))
                if (field.startsWith(QStringLiteral("Ask ")))
                    composer = field;
            return !composer.isEmpty();
        }, 20s);
        return !composer.isEmpty() && desktop_.clickOwnElement(kKilledField, composer, 20s) && desktop_.typeText(typed)
               && desktop_.pressKey(QStringLiteral("Return"));
    }
    // The same, and the chat shows it.
    bool askInTheChat(const QString& typed)
    {
        const qsizetype before = texts().count(typed);
        return typeIntoTheChat(typed) && test::waitUntil([&] { return texts().count(typed) > before; }, 30s);
    }
    // The chat says `said` once, right under the request `asked`: the chat lists the newest first,
    // and nothing of another message stands between them, only the reply's own buttons.
    ::testing::AssertionResult answeredRightUnder(const QString& asked, const QString& said) const
    {
        const QStringList shown = texts().split(QLatin1Char('\n'));
        const qsizetype request = shown.indexOf(asked);
        const qsizetype reply = shown.indexOf(said);
        if (request < 0 || reply < 0 || reply > request)
            return ::testing::AssertionFailure() << "not under its request:\n" << shown.join(QLatin1Char('\n')).toStdString();
        if (shown.count(said) != 1)
            return ::testing::AssertionFailure() << "said more than once:\n" << shown.join(QLatin1Char('\n')).toStdString();
        // The reply's toolbar, and a saved note's Open note.
        const QStringList replyButtons{QStringLiteral("doc.on.doc"), QStringLiteral("hand.thumbsup"), QStringLiteral("hand.thumbsdown"),
                                       QStringLiteral("Open note"), QStringLiteral("arrow.up.forward.square")};
        for (const QString& between : shown.mid(reply + 1, request - reply - 1))
            if (!replyButtons.contains(between))
                return ::testing::AssertionFailure() << between.toStdString() << " stands between:\n" << shown.join(QLatin1Char('\n')).toStdString();
        return ::testing::AssertionSuccess();
    }
    // The account's data file (its notes, reminders and timers), there or still to be made.
    QString accountFile()
    {
        const QString config = desktop_.environment().value(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
        const std::optional<test::FakeSupabaseBackend::User> user = desktop_.backend().user(QStringLiteral("ada@example.com"));
        return user ? config + QStringLiteral("/Ploxen/defaults.") + AccountDataScope::suiteName(user->id) + QStringLiteral(".json") : QString();
    }
    // The account's task records, where a change is kept before it is made.
    QString taskRecordsFile()
    {
        const QString data = desktop_.environment().value(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral(".local/share")));
        const std::optional<test::FakeSupabaseBackend::User> user = desktop_.backend().user(QStringLiteral("ada@example.com"));
        return user ? data + QStringLiteral("/Ploxen/TaskStates/Accounts/") + user->id.toString(QUuid::WithoutBraces).toLower()
                          + QStringLiteral("/tasks.json")
                    : QString();
    }
    // The records are there and none is in the middle of its change: nothing is still to be
    // written to them.
    bool taskRecordsAtRest()
    {
        QFile file(taskRecordsFile());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QJsonArray records = QJsonDocument::fromJson(file.readAll()).array();
        return !records.isEmpty() && std::all_of(records.begin(), records.end(), [](const QJsonValue& record) {
            const QString lifecycle = record.toObject().value(QStringLiteral("lifecycle")).toString();
            return lifecycle == QLatin1String("done") || lifecycle == QLatin1String("failed") || lifecycle == QLatin1String("cancelled");
        });
    }
    // How many of the account's stored `key` entries ("notes", "reminders") hold `words`.
    qsizetype storedSaying(const QString& key, const QString& words)
    {
        QTemporaryDir copy;
        if (!copy.isValid() || !desktop_.copyHomeTo(copy.path()))
            return -1;
        const QList<QJsonObject> entries = test::storedHistoryEntries(copy.path(), key);
        return std::count_if(entries.begin(), entries.end(),
                             [&](const QJsonObject& entry) { return entry.value(QStringLiteral("text")).toString().contains(words); });
    }
    // A move of the ferry receipt from the Desktop to Documents, said with the agent's keys and
    // confirmed in the application's alert.
    ::testing::AssertionResult receiptMovedBySpeech()
    {
        if (!desktop_.sayAsAgentCommand(QStringLiteral("could you get that ferry receipt out of my desktop and into documents")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString() << log();
        if (!test::waitUntil([&] { return desktop_.ownElementFrame(kKilledButton, QStringLiteral("Confirm")).has_value(); }, 60s))
            return ::testing::AssertionFailure() << desktop_.ownElementNames(kKilledTexts).join(QLatin1Char('|')).toStdString() << "\n" << log();
        test::pauseFor(kKilledReadingTime);
        if (!desktop_.clickOwnElement(kKilledButton, QStringLiteral("Confirm")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        if (!test::waitUntil([&] { return QFile::exists(at(QStringLiteral("Documents/receipt-ferry.jpg"))); }, 30s))
            return ::testing::AssertionFailure() << log();
        if (!desktop_.waitUntilEveryCycleHasEnded())
            return ::testing::AssertionFailure() << desktop_.error().toStdString() << log();
        return ::testing::AssertionSuccess();
    }

    // The card with `button` is read, then clicked, and Ploxen dies the moment `landsAt` changes.
    ::testing::AssertionResult clickAndDieAsItLands(const QString& button, const QString& landsAt)
    {
        if (!test::waitUntil([&] { return buttonShows(button); }, 240s))
            return ::testing::AssertionFailure() << "no card with " << button.toStdString() << "\n" << texts().toStdString() << "\n" << log();
        test::pauseFor(kKilledReadingTime);
        if (!desktop_.killPloxenWhenChanged(landsAt, [&] { return desktop_.clickOwnElement(kKilledButton, button); }, 60s))
            return ::testing::AssertionFailure() << desktop_.error().toStdString() << "\n" << log();
        return ::testing::AssertionSuccess();
    }

    // Started again and the chat opened: it says `done`, and after a while of reading still offers
    // no `button`. A change Ploxen makes itself can be kept with its own reply in the instant
    // before the kill reaches it (a loaded machine runs the killer late): that reply, `orKept`, is
    // as true. `said`, when given, receives the one shown.
    ::testing::AssertionResult relaunchedShowsDone(const QString& done, const QString& button, const QString& orKept = {},
                                                   QString* said = nullptr)
    {
        if (!desktop_.startPloxen())
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        if (!openTheChat())
            return ::testing::AssertionFailure() << "no chat: " << desktop_.error().toStdString() << "\n" << log();
        QString shown;
        const bool saysIt = test::waitUntil(
            [&] {
                for (const QString& text : {done, orKept})
                    if (!text.isEmpty() && shows(text))
                        shown = text;
                return !shown.isEmpty();
            },
            30s);
        if (!saysIt)
            return ::testing::AssertionFailure() << "the chat does not say \"" << done.toStdString() << "\"\n" << texts().toStdString() << "\n"
                                                 << log();
        if (said)
            *said = shown;
        test::pauseFor(kKilledReadingTime);
        if (buttonShows(button))
            return ::testing::AssertionFailure() << "the card still offers " << button.toStdString() << "\n" << texts().toStdString();
        for (const char* untrue : {"That confirmation is not pending any more", "No files moved", "Nothing changed."})
            if (shows(QString::fromLatin1(untrue)))
                return ::testing::AssertionFailure() << "says \"" << untrue << "\"\n" << texts().toStdString();
        return ::testing::AssertionSuccess();
    }

    test::PloxenOnDesktop desktop_;
    QString socket_;
    QDir home_;
    QString root_;
};

}  // namespace

// Typed in the chat: a move, then its undo, then a new folder, each confirmed on its card and
// killed as it lands; after each relaunch the chat says it was done, and "undo that" offers to
// take back exactly that change.
TEST_F(KilledCardsOnDesktop, AnAgentCardsChangeThatLandsAsPloxenDiesIsDoneAfterTheRelaunchAndItsUndoIsThatChange)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    desktop_.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    ASSERT_TRUE(desktop_.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop_.error().toStdString();
    ASSERT_TRUE(killedWrite(at(QStringLiteral("Downloads/report.txt")), "q3 figures"));
    const QString downloaded = at(QStringLiteral("Downloads/report.txt"));
    const QString filed = at(QStringLiteral("Documents/report.txt"));
    const QString folder = at(QStringLiteral("Documents/Harbour Bills"));
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    ASSERT_TRUE(openTheChat()) << desktop_.error().toStdString() << "\n" << log();

    // The move: killed as the file lands in Documents.
    desktop_.backend().setChatReplies({test::agentMoveTurn(QStringLiteral("~/Downloads/report.txt"), QStringLiteral("~/Documents/report.txt"))});
    ASSERT_TRUE(askInTheChat(QStringLiteral("could you move report.txt into my documents"))) << texts().toStdString() << "\n" << log();
    // The first agent turn provisions the runtime with npm and starts it.
    ASSERT_TRUE(clickAndDieAsItLands(QStringLiteral("Move file"), filed));
    ASSERT_TRUE(relaunchedShowsDone(QStringLiteral("Moved report.txt to Documents."), QStringLiteral("Move file")));
    EXPECT_TRUE(QFile::exists(filed) && !QFile::exists(downloaded));

    // "undo that" offers this move back; killed as the file lands in Downloads again.
    desktop_.backend().setChatReplies({killedToolTurn("undo_file_operation", {})});
    ASSERT_TRUE(askInTheChat(QStringLiteral("undo that"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return buttonShows(QStringLiteral("Undo")); }, 90s)) << texts().toStdString() << "\n" << log();
    EXPECT_TRUE(shows(QStringLiteral("From: ") + root_ + QStringLiteral("/Documents/report.txt"))) << texts().toStdString();
    EXPECT_TRUE(shows(QStringLiteral("To: ") + root_ + QStringLiteral("/Downloads/report.txt"))) << texts().toStdString();
    ASSERT_TRUE(clickAndDieAsItLands(QStringLiteral("Undo"), downloaded));
    ASSERT_TRUE(relaunchedShowsDone(QStringLiteral("Put report.txt back in Downloads."), QStringLiteral("Undo"), QStringLiteral("Undid last file action.")));
    EXPECT_TRUE(QFile::exists(downloaded) && !QFile::exists(filed));

    // A new folder: killed as it is made.
    desktop_.backend().setChatReplies({killedToolTurn("create_folder", {{QStringLiteral("path"), QStringLiteral("~/Documents/Harbour Bills")}})});
    ASSERT_TRUE(askInTheChat(QStringLiteral("please make a folder called Harbour Bills in my documents"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(clickAndDieAsItLands(QStringLiteral("Create folder"), folder));
    ASSERT_TRUE(relaunchedShowsDone(QStringLiteral("Created the folder Harbour Bills in Documents."), QStringLiteral("Create folder")));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Its undo is the folder's, not the move's, which was undone already; taken, the folder goes.
    desktop_.backend().setChatReplies({killedToolTurn("undo_file_operation", {})});
    ASSERT_TRUE(askInTheChat(QStringLiteral("undo that"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return buttonShows(QStringLiteral("Undo")); }, 90s)) << texts().toStdString() << "\n" << log();
    EXPECT_TRUE(shows(QStringLiteral("Remove the folder (when empty): ") + root_ + QStringLiteral("/Documents/Harbour Bills")))
        << texts().toStdString();
    EXPECT_FALSE(shows(QStringLiteral("From: ") + root_ + QStringLiteral("/Documents/report.txt"))) << texts().toStdString();
    test::pauseFor(kKilledReadingTime);
    ASSERT_TRUE(desktop_.clickOwnElement(kKilledButton, QStringLiteral("Undo"))) << desktop_.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(folder); }, 60s)) << texts().toStdString() << "\n" << log();
    EXPECT_TRUE(QFile::exists(downloaded));
    ASSERT_TRUE(desktop_.stopPloxen());
}

// A note's move to a drawer, confirmed on its card, killed as the account's data lands; and a
// move of a PDF said with the agent's keys, confirmed in the application's alert, killed as
// they land in Documents, after a move made before it: launched again, the chat says the note was
// moved and offers no Run, the note is in its drawer, and "undo that" puts the PDF back, not the
// earlier file.
TEST_F(KilledCardsOnDesktop, ANoteMoveAndASpokenMoveThatLandAsPloxenDiesAreDoneAfterTheRelaunch)
{
    ASSERT_TRUE(desktop_.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop_.error().toStdString();
    ASSERT_TRUE(killedWrite(at(QStringLiteral("Desktop/receipt-ferry.jpg")), "jpeg ferry"));
    ASSERT_TRUE(killedWrite(at(QStringLiteral("Downloads/invoice-march.pdf")), "%PDF-1.4 invoice"));
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    const auto noteDrawer = [&](const QString& words) -> QString {
        QTemporaryDir copy;
        if (!copy.isValid() || !desktop_.copyHomeTo(copy.path()))
            return QStringLiteral("(unreadable)");
        for (const QJsonObject& note : test::storedHistoryEntries(copy.path(), QStringLiteral("notes")))
            if (note.value(QStringLiteral("text")).toString().contains(words))
                return note.value(QStringLiteral("customCategoryName")).toString(note.value(QStringLiteral("section")).toString());
        return QString();
    };

    // A note, then its move to the Work drawer: the card names it, and Ploxen dies as it is saved.
    ASSERT_TRUE(openTheChat()) << desktop_.error().toStdString() << "\n" << log();
    ASSERT_TRUE(askInTheChat(QStringLiteral("take a note: ferry times for the island trip"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return !noteDrawer(QStringLiteral("ferry times")).isEmpty(); }, 30s)) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(askInTheChat(QStringLiteral("move that note to the work drawer"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return buttonShows(QStringLiteral("Run")); }, 30s)) << texts().toStdString() << "\n" << log();
    EXPECT_TRUE(shows(QStringLiteral("Move \u201C"))) << "the card does not name the note\n" << texts().toStdString();
    EXPECT_TRUE(shows(QStringLiteral("ferry times for the island trip"))) << texts().toStdString();
    const QString account = accountFile();
    ASSERT_FALSE(account.isEmpty()) << home_.path().toStdString();
    ASSERT_TRUE(clickAndDieAsItLands(QStringLiteral("Run"), account));
    ASSERT_EQ(noteDrawer(QStringLiteral("ferry times")).toLower(), QStringLiteral("work")) << "killed before the move landed";
    ASSERT_TRUE(relaunchedShowsDone(QStringLiteral("Moved note to Work."), QStringLiteral("Run")));
    EXPECT_EQ(noteDrawer(QStringLiteral("ferry times")).toLower(), QStringLiteral("work"));

    // A move said with the agent's keys and made, then another, confirmed in the alert, killed as
    // its files land.
    ASSERT_TRUE(receiptMovedBySpeech());
    ASSERT_TRUE(desktop_.sayAsAgentCommand(QStringLiteral("move the pdfs in downloads to documents"))) << desktop_.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kKilledButton, QStringLiteral("Confirm")).has_value(); }, 60s))
        << desktop_.ownElementNames(kKilledTexts).join(QLatin1Char('|')).toStdString() << "\n" << log();
    test::pauseFor(kKilledReadingTime);
    ASSERT_TRUE(desktop_.killPloxenWhenChanged(
        at(QStringLiteral("Documents/invoice-march.pdf")), [&] { return desktop_.clickOwnElement(kKilledButton, QStringLiteral("Confirm")); }, 60s))
        << desktop_.error().toStdString() << "\n" << log();

    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.waitForLaunchGreetingToGo()) << desktop_.error().toStdString();
    test::pauseFor(kKilledReadingTime);
    ASSERT_TRUE(desktop_.sayAsAgentCommand(QStringLiteral("undo that"))) << desktop_.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(at(QStringLiteral("Downloads/invoice-march.pdf"))); }, 30s))
        << QDir(at(QStringLiteral("Documents"))).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString() << "\n" << log();
    ASSERT_TRUE(desktop_.waitUntilEveryCycleHasEnded()) << desktop_.error().toStdString() << log();
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("Documents/invoice-march.pdf"))));
    // The earlier move stays made: the undo was the PDF's.
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("Documents/receipt-ferry.jpg"))));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("Desktop/receipt-ferry.jpg"))));
    ASSERT_TRUE(desktop_.stopPloxen());
}

// A copy typed in the chat after a move made on its card, confirmed in the application's alert,
// and Ploxen killed the moment the copy is whole on the Desktop: launched again, the chat says
// what was copied right under the request, the copy is there once, and "undo that" offers to take
// away that copy, not to move the file back; clicked, only the copy goes.
TEST_F(KilledCardsOnDesktop, ACopyTypedInTheChatThatLandsAsPloxenDiesIsAnsweredUnderItsRequestAndItsUndoIsTheCopys)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    desktop_.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    ASSERT_TRUE(desktop_.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop_.error().toStdString();
    ASSERT_TRUE(killedWrite(at(QStringLiteral("Downloads/shopping-list.txt")), "eggs, flour"));
    ASSERT_TRUE(killedWrite(at(QStringLiteral("Downloads/travel-booking.pdf")), "%PDF-1.4 ferry to the island, 2 adults"));
    const QString filed = at(QStringLiteral("Documents/shopping-list.txt"));
    const QString copy = at(QStringLiteral("Desktop/travel-booking.pdf"));
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    ASSERT_TRUE(openTheChat()) << desktop_.error().toStdString() << "\n" << log();

    // The change before: the shopping list filed on its card.
    desktop_.backend().setChatReplies(
        {test::agentMoveTurn(QStringLiteral("~/Downloads/shopping-list.txt"), QStringLiteral("~/Documents/shopping-list.txt"))});
    ASSERT_TRUE(askInTheChat(QStringLiteral("put shopping-list.txt in my documents"))) << texts().toStdString() << "\n" << log();
    // The first agent turn provisions the runtime with npm and starts it.
    ASSERT_TRUE(test::waitUntil([&] { return buttonShows(QStringLiteral("Move file")); }, 240s)) << texts().toStdString() << "\n" << log();
    test::pauseFor(kKilledReadingTime);
    ASSERT_TRUE(desktop_.clickOwnElement(kKilledButton, QStringLiteral("Move file"))) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(filed); }, 60s)) << log();

    // The copy, confirmed in the alert, and Ploxen dies as it is written whole.
    const QString asked = QStringLiteral("copy travel-booking.pdf to my desktop");
    ASSERT_TRUE(askInTheChat(asked)) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return buttonShows(QStringLiteral("Confirm")); }, 60s))
        << desktop_.ownElementNames(kKilledTexts).join(QLatin1Char('|')).toStdString() << "\n" << log();
    test::pauseFor(kKilledReadingTime);
    ASSERT_TRUE(desktop_.killPloxenWhenChanged(copy, [&] { return desktop_.clickOwnElement(kKilledButton, QStringLiteral("Confirm")); }, 60s))
        << desktop_.error().toStdString() << "\n" << log();

    QString said;
    ASSERT_TRUE(relaunchedShowsDone(QStringLiteral("Copied travel-booking.pdf to Desktop."), QStringLiteral("Confirm"),
                                    QStringLiteral("Copied to travel-booking.pdf."), &said));
    EXPECT_TRUE(answeredRightUnder(asked, said));
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("%PDF-1.4 ferry to the island, 2 adults"));
    copied.close();

    // "undo that" offers to take away this copy.
    desktop_.backend().setChatReplies({killedToolTurn("undo_file_operation", {})});
    ASSERT_TRUE(askInTheChat(QStringLiteral("undo that"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return buttonShows(QStringLiteral("Undo")); }, 90s)) << texts().toStdString() << "\n" << log();
    EXPECT_TRUE(shows(QStringLiteral("Remove the copy: ") + root_ + QStringLiteral("/Desktop/travel-booking.pdf"))) << texts().toStdString();
    EXPECT_FALSE(shows(QStringLiteral("From: ") + root_ + QStringLiteral("/Documents/shopping-list.txt"))) << texts().toStdString();
    test::pauseFor(kKilledReadingTime);
    ASSERT_TRUE(desktop_.clickOwnElement(kKilledButton, QStringLiteral("Undo"))) << desktop_.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(copy); }, 60s)) << texts().toStdString() << "\n" << log();
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("Downloads/travel-booking.pdf"))));
    EXPECT_TRUE(QFile::exists(filed));
    ASSERT_TRUE(desktop_.stopPloxen());
}

// Typed in the chat after a move said with the agent's keys, a note and then a reminder, each with
// Ploxen killed the moment the account's data file is replaced with it: launched again, the chat
// holds each request with the reply that says it right under it, once, and "undo that" said with
// the agent's keys says the newest change (the reminder) cannot be undone; the move before stays
// made.
TEST_F(KilledCardsOnDesktop, ANoteOrAReminderTypedInTheChatThatLandsAsPloxenDiesKeepsItsTurnAndUndoIsAboutIt)
{
    ASSERT_TRUE(desktop_.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop_.error().toStdString();
    ASSERT_TRUE(killedWrite(at(QStringLiteral("Desktop/receipt-ferry.jpg")), "jpeg ferry"));
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    ASSERT_TRUE(receiptMovedBySpeech());
    ASSERT_TRUE(openTheChat()) << desktop_.error().toStdString() << "\n" << log();
    // A to-do made before: the account's data file is there, as it is for anyone who has used the
    // application (a new file appears by a link the watch does not tell from an empty one).
    ASSERT_TRUE(askInTheChat(QStringLiteral("create task check the mooring lines"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("Saved to To Do.")); }, 30s)) << texts().toStdString() << "\n" << log();
    const QString account = accountFile();
    ASSERT_TRUE(QFile::exists(account)) << account.toStdString();

    struct Typed {
        const char* asked;
        const char* said;
    };
    for (const Typed& typed : {Typed{"take a note: ferry times for the island trip", "Saved to Notes."},
                               Typed{"remind me to call the harbour office in 20 minutes", "Reminder set for "}}) {
        SCOPED_TRACE(typed.asked);
        const QString asked = QString::fromLatin1(typed.asked);
        // What the change before (or the relaunch's settling of it) keeps is on disk: its record
        // is closed only once the chat's file holds its reply, so the kill falls on this change.
        ASSERT_TRUE(test::waitUntil([&] { return taskRecordsAtRest(); }, 30s)) << taskRecordsFile().toStdString() << "\n" << log();
        ASSERT_TRUE(desktop_.killPloxenWhenChanged(account, [&] { return typeIntoTheChat(asked); }, 60s))
            << desktop_.error().toStdString() << "\n" << log();
        ASSERT_TRUE(relaunchedShowsDone(QString::fromLatin1(typed.said), QStringLiteral("Run")));
        // The reminder's reply names the time it is due ("Reminder set for today at 3:10 PM").
        EXPECT_TRUE(answeredRightUnder(asked, lineStarting(QString::fromLatin1(typed.said))));
    }

    ASSERT_TRUE(desktop_.sayAsAgentCommand(QStringLiteral("undo that"))) << desktop_.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("the last change (Reminder set for ")) && shows(QStringLiteral(") cannot be undone.")); }, 30s))
        << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop_.waitUntilEveryCycleHasEnded()) << desktop_.error().toStdString() << log();
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("Documents/receipt-ferry.jpg"))));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("Desktop/receipt-ferry.jpg"))));
    ASSERT_TRUE(desktop_.stopPloxen());
}

// Typed in the chat, a note and then a reminder, each with Ploxen killed the moment the change's
// record reaches the task records, before the chat could keep the request: launched again, the
// chat holds each request once, with the reply right under it that says truly what became of it
// (not made, as Ploxen closed first, and to send it again; or made, where the kill came late), as
// the account's data holds it; "Send again" on the reminder then sets it.
TEST_F(KilledCardsOnDesktop, ARequestKilledAsItsChangeRecordIsKeptIsInTheChatAfterTheRelaunchWithWhatBecameOfIt)
{
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    ASSERT_TRUE(openTheChat()) << desktop_.error().toStdString() << "\n" << log();
    // A to-do made before: the task records are there, as they are for anyone who has used the chat.
    ASSERT_TRUE(askInTheChat(QStringLiteral("create task check the mooring lines"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("Saved to To Do.")); }, 30s)) << texts().toStdString() << "\n" << log();
    const QString records = taskRecordsFile();
    ASSERT_FALSE(records.isEmpty());

    struct Typed {
        const char* asked;
        const char* key;
        const char* words;
        const char* made;
        const char* notMade;
    };
    const QString reminder = QStringLiteral("remind me to call the harbour office in 20 minutes");
    for (const Typed& typed : {Typed{"take a note: ferry times for the island trip", "notes", "ferry times", "Saved to Notes.",
                                     "Ploxen closed before this was done; no note was saved. Send it again to save it."},
                               Typed{"remind me to call the harbour office in 20 minutes", "reminders", "harbour office",
                                     "Reminder set for ",
                                     "Ploxen closed before this was done; no reminder was set. Send it again to set it."}}) {
        SCOPED_TRACE(typed.asked);
        const QString asked = QString::fromLatin1(typed.asked);
        // Nothing of the last launch is still to be written to the records the kill watches.
        ASSERT_TRUE(test::waitUntil([&] { return taskRecordsAtRest(); }, 30s)) << records.toStdString() << "\n" << log();
        ASSERT_TRUE(desktop_.killPloxenWhenChanged(records, [&] { return typeIntoTheChat(asked); }, 60s))
            << desktop_.error().toStdString() << "\n" << log();
        QString said;
        ASSERT_TRUE(relaunchedShowsDone(QString::fromLatin1(typed.notMade), QStringLiteral("Run"), QString::fromLatin1(typed.made), &said));
        // A reminder's reply goes on with the time it is due.
        const bool made = said == QLatin1String(typed.made);
        if (made)
            said = lineStarting(said);
        EXPECT_TRUE(answeredRightUnder(asked, said));
        EXPECT_EQ(texts().count(asked), 1) << texts().toStdString();
        // What it says is what the account holds.
        EXPECT_EQ(storedSaying(QString::fromLatin1(typed.key), QString::fromLatin1(typed.words)), made ? 1 : 0)
            << said.toStdString();
    }

    // "Send again" on the reminder's request, as the reply says: it is set now, once.
    const qsizetype before = storedSaying(QStringLiteral("reminders"), QStringLiteral("harbour office"));
    const std::optional<QRect> request = desktop_.ownElementFrame(kKilledTexts, reminder);
    ASSERT_TRUE(request) << texts().toStdString();
    std::optional<QRect> again;
    for (const QRect& button : desktop_.ownElementFrames(kKilledButton, QStringLiteral("Send again")))
        if (button.top() >= request->top() && (!again || button.top() < again->top()))
            again = button;
    ASSERT_TRUE(again) << "no Send again under the request\n" << texts().toStdString();
    ASSERT_TRUE(desktop_.clickAt(again->center())) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return storedSaying(QStringLiteral("reminders"), QStringLiteral("harbour office")) == before + 1; }, 30s))
        << texts().toStdString() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return texts().count(QStringLiteral("Reminder set for ")) == before + 1; }, 30s))
        << texts().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}
