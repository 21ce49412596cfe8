// A card or a question that waits for the user's click while something else ends, through the real
// `ploxen` on a real desktop (see support/PloxenOnDesktop.h, support/ChatOnDesktop.h): the user
// signs out and in again, or Ploxen is killed outright (SIGKILL) and started again, while an
// agent's move card waits in the chat; Ploxen dies the moment a note card's move lands; the user
// answers a spoken copy's question while recording the next command. Judged by the files on
// disk, what the chat shows and holds in its file, and History's entries.

#include "support/AgentMoveScene.h"
#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"
#include "settings/AccountDataScope.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kEndingsEmail = QStringLiteral("ada@example.com");
const QStringList kEndingsButton{QStringLiteral("push button")};
const QStringList kEndingsTexts{QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("static"), QStringLiteral("dialog"),
                                QStringLiteral("alert")};
// How long a user reads a card, or the chat after a relaunch, before going on.
constexpr auto kEndingsReadingTime = 8s;

class CardEndingsOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        home_ = QDir(desktop_.environment().value(QStringLiteral("HOME")));
        root_ = QFileInfo(home_.path()).canonicalFilePath();
        for (const char* folder : {"Downloads", "Documents", "Desktop"})
            ASSERT_TRUE(home_.mkpath(QString::fromLatin1(folder)));
        ASSERT_TRUE(desktop_.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop_.error().toStdString();
    }

    QString at(const QString& relative) const { return home_.filePath(relative); }
    std::string log() const { return desktop_.logText().toStdString(); }
    bool write(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(at(relative));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    bool buttonShows(const QString& name) const { return desktop_.ownElementFrame(kEndingsButton, name).has_value(); }
    // The chat's lines, newest first, as the user sees them.
    std::string chatShown() const { return chat_.texts().toStdString(); }

    // Signed out in the window's account popover, then signed in again as the same user.
    ::testing::AssertionResult signOutAndIn()
    {
        const qsizetype signedIn = desktop_.logText().count(QStringLiteral("Social sign in successful: Google"));
        if (!desktop_.clickOwnElement(kEndingsButton, QStringLiteral("Account"), 20s)
            || !desktop_.clickOwnElement(kEndingsButton, QStringLiteral("Sign Out"), 20s))
            return ::testing::AssertionFailure() << desktop_.error().toStdString() << "\n" << log();
        if (!desktop_.waitForLog(QStringLiteral("Sign out successful"), 30s))
            return ::testing::AssertionFailure() << "not signed out\n" << log();
        desktop_.signIn();
        if (!test::waitUntil([&] { return desktop_.logText().count(QStringLiteral("Social sign in successful: Google")) > signedIn; }, 30s))
            return ::testing::AssertionFailure() << "not signed in again: " << desktop_.error().toStdString() << "\n" << log();
        return ::testing::AssertionSuccess();
    }
    // Killed outright and started again.
    ::testing::AssertionResult killedAndStartedAgain()
    {
        if (!desktop_.killPloxen() || !desktop_.startPloxen())
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        return ::testing::AssertionSuccess();
    }
    // The account's data file (its notes), there or still to be made.
    QString accountFile()
    {
        const QString config = desktop_.environment().value(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
        const std::optional<test::FakeSupabaseBackend::User> user = desktop_.backend().user(kEndingsEmail);
        return user ? config + QStringLiteral("/Ploxen/defaults.") + AccountDataScope::suiteName(user->id) + QStringLiteral(".json") : QString();
    }
    // The drawer of the account's note holding `words`, as stored.
    QString noteDrawer(const QString& words)
    {
        QTemporaryDir copy;
        if (!copy.isValid() || !desktop_.copyHomeTo(copy.path()))
            return QStringLiteral("(unreadable)");
        for (const QJsonObject& note : test::storedHistoryEntries(copy.path(), QStringLiteral("notes")))
            if (note.value(QStringLiteral("text")).toString().contains(words))
                return note.value(QStringLiteral("customCategoryName")).toString(note.value(QStringLiteral("section")).toString());
        return QString();
    }
    // The id of the account's note holding `words`, as stored.
    QString noteId(const QString& words)
    {
        QTemporaryDir copy;
        if (!copy.isValid() || !desktop_.copyHomeTo(copy.path()))
            return {};
        for (const QJsonObject& note : test::storedHistoryEntries(copy.path(), QStringLiteral("notes")))
            if (note.value(QStringLiteral("text")).toString().contains(words))
                return note.value(QStringLiteral("id")).toString();
        return {};
    }
    // The chat's file holds `said` right after `asked`, or after the card `asked` brought (which
    // says the draft was run).
    bool storedRightUnder(const QString& asked, const QString& said) const
    {
        const QStringList stored = chat_.storedMessages(kEndingsEmail);
        const qsizetype request = stored.lastIndexOf(asked);
        if (request < 0)
            return false;
        const qsizetype reply = stored.value(request + 1).startsWith(QLatin1String("You ran this draft")) ? request + 2 : request + 1;
        return stored.value(reply) == said;
    }
    // The notes the newest stored reply saying `said` cites ("note:" and the note's id, any case).
    QStringList storedCitations(const QString& said)
    {
        const std::optional<test::FakeSupabaseBackend::User> user = desktop_.backend().user(kEndingsEmail);
        const QString base = QDir(desktop_.environment().value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Ploxen"));
        const std::optional<QString> folder = user ? AccountDataScope::directory(base, {user->id, {}}) : std::nullopt;
        QFile file(QDir(folder.value_or(QString())).filePath(QStringLiteral("AssistantMemory.json")));
        if (!folder || !file.open(QIODevice::ReadOnly))
            return {};
        QStringList cited;
        for (const QJsonValue& message : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("assistantChatMessages")).toArray()) {
            if (message.toObject().value(QStringLiteral("content")).toString() != said)
                continue;
            cited.clear();
            for (const QJsonValue& reference : message.toObject().value(QStringLiteral("sourceRefs")).toArray())
                cited.append(reference.toObject().value(QStringLiteral("sourceRef")).toString().toLower());
        }
        return cited;
    }

    test::PloxenOnDesktop desktop_;
    test::ChatOnDesktop chat_{desktop_};
    QDir home_;
    QString root_;
};

}  // namespace

// An agent's move card waits in the chat while the user signs out and in again, and then while
// Ploxen is killed and started again: each time the card still shows, and its click moves the
// file, once, and says so. A card whose file went while Ploxen was closed says so by itself once
// the chat is back, before any click, and offers no Move file.
TEST_F(CardEndingsOnDesktop, AnAgentsMoveCardMovesItsFileWhenClickedAfterASignOutAndInOrAKillAndARelaunch)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    desktop_.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    for (const char* name : {"report.txt", "ferry.txt", "gone.txt"})
        ASSERT_TRUE(write(QStringLiteral("Downloads/") + QLatin1String(name), QByteArray("contents of ") + name));
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    ASSERT_TRUE(chat_.open());

    struct Round {
        const char* name;
        QString asked;
        QString file;
        std::function<::testing::AssertionResult()> ending;
    };
    const std::vector<Round> rounds{
        {"signed out and in", QStringLiteral("could you move report.txt into my documents"), QStringLiteral("report.txt"),
         [&] { return signOutAndIn(); }},
        {"killed and started again", QStringLiteral("please put ferry.txt into my documents"), QStringLiteral("ferry.txt"),
         [&] { return killedAndStartedAgain(); }},
    };
    bool first = true;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        desktop_.backend().setChatReplies(
            {test::agentMoveTurn(QStringLiteral("~/Downloads/") + round.file, QStringLiteral("~/Documents/") + round.file)});
        ASSERT_TRUE(chat_.send(round.asked)) << log();
        // The first agent turn provisions the runtime with npm and starts it.
        ASSERT_TRUE(test::waitUntil([&] { return buttonShows(QStringLiteral("Move file")); }, first ? 240s : 90s)) << chatShown() << "\n" << log();
        first = false;
        test::pauseFor(kEndingsReadingTime);
        const qsizetype runtimeStops = desktop_.logText().count(QStringLiteral("stopping managed process"));
        ASSERT_TRUE(round.ending());
        ASSERT_TRUE(chat_.open());
        ASSERT_TRUE(test::waitUntil([&] { return buttonShows(QStringLiteral("Move file")); }, 30s)) << "the card no longer waits\n" << chatShown();
        EXPECT_TRUE(QFile::exists(at(QStringLiteral("Downloads/") + round.file))) << "moved before the click";
        test::pauseFor(kEndingsReadingTime);
        const QString done = QStringLiteral("Moved 1 item to your Documents folder.");
        const qsizetype toldBefore = chat_.texts().count(done);
        ASSERT_TRUE(desktop_.clickOwnElement(kEndingsButton, QStringLiteral("Move file"))) << desktop_.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(at(QStringLiteral("Documents/") + round.file)); }, 90s)) << chatShown() << "\n" << log();
        EXPECT_FALSE(QFile::exists(at(QStringLiteral("Downloads/") + round.file)));
        // Its answer says what was moved where, under its request.
        EXPECT_TRUE(test::waitUntil([&] { return chat_.texts().count(done) > toldBefore; }, 30s)) << chatShown() << "\n" << log();
        EXPECT_TRUE(chat_.showsBetween(done, round.asked));
        EXPECT_FALSE(chat_.texts().contains(QStringLiteral("not pending any more"))) << chatShown();
        // The runtime that proposed the move was gone by the click (the sign-out stops it; a kill
        // takes it with Ploxen).
        if (round.name == std::string("signed out and in"))
            EXPECT_GT(desktop_.logText().count(QStringLiteral("stopping managed process")), runtimeStops) << log();
    }

    // A card whose file went while Ploxen was closed.
    desktop_.backend().setChatReplies({test::agentMoveTurn(QStringLiteral("~/Downloads/gone.txt"), QStringLiteral("~/Documents/gone.txt"))});
    const QString asked = QStringLiteral("and move gone.txt into my documents as well");
    ASSERT_TRUE(chat_.send(asked)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return buttonShows(QStringLiteral("Move file")); }, 90s)) << chatShown() << "\n" << log();
    test::pauseFor(kEndingsReadingTime);
    ASSERT_TRUE(desktop_.killPloxen()) << desktop_.error().toStdString();
    ASSERT_TRUE(QFile::remove(at(QStringLiteral("Downloads/gone.txt"))));
    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
    ASSERT_TRUE(chat_.open());
    const QString told = QStringLiteral("gone.txt is no longer in Downloads, so it was not moved. Send the request again to find it where it is now.");
    ASSERT_TRUE(chat_.waitForText(told, 30s)) << log();
    EXPECT_TRUE(chat_.showsBetween(told, asked));
    test::pauseFor(kEndingsReadingTime);
    EXPECT_FALSE(buttonShows(QStringLiteral("Move file"))) << chatShown();
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("Documents/gone.txt"))));
    ASSERT_TRUE(desktop_.stopPloxen()) << desktop_.ploxenEnding().toStdString();
}

// A note's move card clicked, and Ploxen killed the moment the move lands in the account's data:
// once after the user read the card a while, once clicked the moment it came, within the chat's
// save delay. Started again, the chat holds the request, the card's outcome right under it citing
// the note it moved, and offers no Run; the note is in Work.
TEST_F(CardEndingsOnDesktop, ANoteMovedByItsCardAsPloxenIsKilledKeepsItsRequestAndItsOutcomeCitingTheNote)
{
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    struct Round {
        const char* name;
        QString note;
        QString asked;
        bool readsFirst;
    };
    const std::vector<Round> rounds{
        {"read, then clicked", QStringLiteral("ferry times for the island trip"), QStringLiteral("move the note about the ferry times to the work drawer"),
         true},
        {"clicked the moment it came", QStringLiteral("spare key is under the blue pot"),
         QStringLiteral("move the note about the spare key to the work drawer"), false},
    };
    int moved = 0;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        ASSERT_TRUE(chat_.open());
        ASSERT_TRUE(chat_.send(QStringLiteral("take a note: ") + round.note)) << log();
        ASSERT_TRUE(test::waitUntil([&] { return !noteDrawer(round.note).isEmpty(); }, 30s)) << chatShown() << "\n" << log();
        ASSERT_TRUE(chat_.send(round.asked)) << log();
        ASSERT_TRUE(test::waitUntil([&] { return buttonShows(QStringLiteral("Run")); }, 30s)) << chatShown() << "\n" << log();
        if (round.readsFirst)
            test::pauseFor(kEndingsReadingTime);
        const QString account = accountFile();
        ASSERT_FALSE(account.isEmpty());
        ASSERT_TRUE(desktop_.killPloxenWhenChanged(account, [&] { return desktop_.clickOwnElement(kEndingsButton, QStringLiteral("Run")); }, 60s))
            << desktop_.error().toStdString() << "\n" << log();
        ASSERT_EQ(noteDrawer(round.note).toLower(), QStringLiteral("work")) << "killed before the move landed";
        ++moved;

        ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
        ASSERT_TRUE(chat_.open());
        const QString done = QStringLiteral("Moved note to Work.");
        ASSERT_TRUE(test::waitUntil([&] { return chat_.texts().count(done) >= moved; }, 30s)) << chatShown() << "\n" << log();
        test::pauseFor(kEndingsReadingTime);
        EXPECT_TRUE(chat_.showsBetween(done, round.asked)) << chatShown();
        EXPECT_TRUE(storedRightUnder(round.asked, done)) << chat_.storedMessages(kEndingsEmail).join(QStringLiteral(" | ")).toStdString();
        // The reply cites the note it moved, as the click's own reply does: the next "move the
        // note" means it.
        const QString id = noteId(round.note);
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(storedCitations(done), QStringList{QStringLiteral("note:") + QUuid::fromString(id).toString(QUuid::WithoutBraces)});
        EXPECT_FALSE(buttonShows(QStringLiteral("Run"))) << "the card still offers Run\n" << chatShown();
        EXPECT_EQ(noteDrawer(round.note).toLower(), QStringLiteral("work"));
    }
    ASSERT_TRUE(desktop_.stopPloxen()) << desktop_.ploxenEnding().toStdString();
}

// A copy said with the agent's keys waits in the application's question; the user begins the
// next command on the same keys and, while it is still being recorded, clicks Confirm: the file
// is copied, and the chat and History both hold the copy's words with what was copied, one right
// under the other in the chat, whatever the next command made of its own.
TEST_F(CardEndingsOnDesktop, ACopyConfirmedWhileTheNextCommandIsRecordedStandsUnderItsRequestInTheChatAndInHistory)
{
    const QByteArray budget = "rent 900, food 300, ferry 45";
    ASSERT_TRUE(write(QStringLiteral("Documents/budget-2027.txt"), budget));
    ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.waitForLaunchGreetingToGo()) << desktop_.error().toStdString();
    const auto asks = [&](const QString& question) { return desktop_.ownElementNames(kEndingsTexts).join(QLatin1Char('|')).contains(question); };

    const QString said = QStringLiteral("make a copy of the budget file on the desktop");
    ASSERT_TRUE(desktop_.sayAsAgentCommand(said)) << desktop_.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return asks(QStringLiteral("Copy budget-2027.txt to Desktop?")); }, 60s))
        << desktop_.ownElementNames(kEndingsTexts).join(QLatin1Char('|')).toStdString() << "\n" << log();
    test::pauseFor(1500ms);
    // The next command, and the click on the question while it is recorded.
    ASSERT_TRUE(desktop_.sayAsAgentCommand(QStringLiteral("what can you do"),
                                           [&] { return desktop_.clickOwnElement(kEndingsButton, QStringLiteral("Confirm")); }))
        << desktop_.error().toStdString() << "\n" << log();
    const QString copied = QStringLiteral("Copied budget-2027.txt to Desktop.");
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(at(QStringLiteral("Desktop/budget-2027.txt"))); }, 30s)) << log();
    EXPECT_TRUE(desktop_.waitForLog(QStringLiteral("confirmed after another recording began"), 10s)) << log();
    ASSERT_TRUE(desktop_.waitUntilEveryCycleHasEnded()) << desktop_.error().toStdString() << log();

    EXPECT_TRUE(test::waitUntil([&] { return storedRightUnder(said, copied); }, 20s))
        << chat_.storedMessages(kEndingsEmail).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(test::waitUntil([&] {
        for (const QJsonObject& entry : desktop_.historyEntries())
            if (entry.value(QStringLiteral("text")).toString() == copied
                && entry.value(QStringLiteral("rawText")).toString().compare(said, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }, 20s)) << desktop_.filesHoldingHistory().toStdString();
    ASSERT_TRUE(chat_.open());
    ASSERT_TRUE(chat_.waitForText(copied, 20s)) << log();
    EXPECT_TRUE(chat_.showsBetween(copied, said)) << chatShown();
    ASSERT_TRUE(desktop_.stopPloxen()) << desktop_.ploxenEnding().toStdString();
}
