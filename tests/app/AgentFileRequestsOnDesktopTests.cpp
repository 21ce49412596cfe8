// File requests said to the agent through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h), in the words a user picks, with the agent chord and at a user's
// pace: a search names the file it found on screen; a new folder, a copy and a move of the one
// file the words name each wait in the application's own alert, which says what will happen,
// until the user's click, given after the user has read it; "put that back" right after the move
// is its undo; and a tidy that sends the PDFs "in with the other documents" says in its question
// what goes where, puts them there, and its undo takes the files back and the folders it made
// away. Judged by the files on disk, byte for byte, and by what the alert and the hint say. No
// language model is asked: the fake backend has no answer to give.
//
// Said with the agent chord, a question about what the files say reaches that runtime too, whose
// model reads the file and answers from its words.
//
// Typed in the assistant chat, the same kind of request reaches the application's agent runtime
// (npm, `node`), whose model turns the loopback backend scripts: a move, a new folder or an undo
// it proposes waits as a card that names it and says nothing was done until the user's click on
// its button; then the disk changes and the reply says what was done. A copy, however it is said
// ("put a copy of … on …"), is taken as the spoken one: it waits in the alert for the user's
// Confirm, then copies byte for byte and leaves the original. A listing of Documents names its
// files once each, grouped by kind, without a failure that did not happen or a Mac word. "undo
// that" is about the newest change (a copy, a note moved), and a tidy of several files offers
// each in turn until all are filed. A rename waits as a "Rename file" card and is told as a rename
// wherever it is told, its undo too.

#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentRequestRouting.h"
#include "support/AgentMoveScene.h"
#include "support/AgentSettingsOnDesktop.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/FileHelpers.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/SmallPdf.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kFileRequestButton{QStringLiteral("push button")};
const QStringList kFileRequestTexts{QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("static"),
                                    QStringLiteral("dialog"), QStringLiteral("alert")};
// How long a user takes to read an alert and decide: the click comes this long after it shows.
constexpr auto kReadingTime = 12s;

bool fileRequestWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file below `folder` (not hidden) with its bytes, by path relative to it.
QMap<QString, QByteArray> fileRequestTree(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    const QDir root(folder);
    const std::function<void(const QString&)> walk = [&](const QString& at) {
        for (const QFileInfo& entry : QDir(at).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry.isDir()) {
                tree.insert(root.relativeFilePath(entry.filePath()) + QLatin1Char('/'), QByteArray());
                walk(entry.filePath());
                continue;
            }
            QFile file(entry.filePath());
            tree.insert(root.relativeFilePath(entry.filePath()), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
    };
    walk(folder);
    return tree;
}

// The texts every window of the application shows now, the hint banner's included.
QStringList fileRequestShownTexts(const QString& socket)
{
    QStringList texts;
    if (const auto snapshot = test::UiSnapshot::describe(socket))
        for (const test::UiWindow& window : snapshot->windows)
            for (const test::UiItem& item : window.items)
                if (!item.text.isEmpty())
                    texts.append(item.text);
    return texts;
}

// Clicks what shows named `name` in the application's windows once it stands still and no popup
// layer lies over it (a sheet that faded out a moment ago still takes clicks), as a user would.
bool fileRequestClickShown(test::PloxenOnDesktop& desktop, const QString& socket, const QString& name)
{
    std::optional<QPoint> previous;
    std::optional<QPoint> still;
    test::waitUntil([&] {
        std::optional<QPoint> target;
        bool covered = false;
        if (const auto snapshot = test::UiSnapshot::describe(socket)) {
            for (const test::UiWindow& window : snapshot->windows) {
                const QList<const test::UiItem*> found = window.showing(name);
                if (found.isEmpty())
                    continue;
                const QPointF inWindow = window.visibleRect(*found.last()).center();
                target = window.client.topLeft() + inWindow.toPoint();
                covered = window.coveredAt(*found.last(), inWindow);
                break;
            }
        }
        if (target && target == previous && !covered)
            still = target;
        previous = target;
        return still.has_value();
    }, 20s);
    return still && desktop.clickAt(*still);
}

// How the agent is on for a test: switched on with its local runtime before the launch, switched
// on without that runtime (the spoken requests' own rules need none), or turned on by the user in
// Settings → Assistant once Ploxen runs (`ChatFileChat::turnOnAgent`), as a new user does.
enum class ChatAgentSwitch { onBeforeLaunch, onWithoutItsRuntime, turnedOnInSettings };

// The chat window as the typed-request checks read and use it: what it shows, the log, and a
// request typed into its composer and sent with Return.
struct ChatFileChat {
    test::PloxenOnDesktop& desktop;
    QString socket;

    std::string log() const { return desktop.logText().toStdString(); }
    QString shown() const { return fileRequestShownTexts(socket).join(QLatin1Char('\n')); }
    // What the application's windows and alerts show over the accessibility bus.
    QString shownOverAtSpi() const { return desktop.ownElementNames(kFileRequestTexts).join(QLatin1Char('\n')); }
    bool type(const QString& text) const
    {
        return fileRequestClickShown(desktop, socket, QStringLiteral("assistantComposerInput")) && desktop.typeText(text)
               && desktop.pressKey(QStringLiteral("Return"));
    }
    // `typed` sent, the copy waits in the application's alert, which asks `question`: nothing
    // reaches `folder` while the user reads it; after the click on Confirm the copy is there byte
    // for byte (`folder` then holds `copied`), the chat says `done`, the original's folder `source`
    // is as it was, and nothing says a move happened or nothing changed.
    ::testing::AssertionResult copiesAfterTheConfirm(const QString& typed, const QString& question, const QString& folder,
                                                     const QMap<QString, QByteArray>& copied, const QString& done,
                                                     const QString& source) const
    {
        const QMap<QString, QByteArray> folderBefore = fileRequestTree(folder);
        const QMap<QString, QByteArray> sourceBefore = fileRequestTree(source);
        if (!type(typed))
            return ::testing::AssertionFailure() << "could not type: " << desktop.error().toStdString();
        if (!test::waitUntil([&] { return shownOverAtSpi().contains(question); }, 60s))
            return ::testing::AssertionFailure() << "no alert asks \"" << question.toStdString() << "\"\n"
                                                 << shownOverAtSpi().toStdString() << "\n" << log();
        test::pauseFor(kReadingTime);
        if (fileRequestTree(folder) != folderBefore)
            return ::testing::AssertionFailure() << "copied before the click";
        if (!desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm")))
            return ::testing::AssertionFailure() << "no Confirm to click: " << desktop.error().toStdString();
        if (!test::waitUntil([&] { return fileRequestTree(folder) == copied; }, 30s))
            return ::testing::AssertionFailure() << "not copied: " << fileRequestTree(folder).keys().join(u' ').toStdString() << "\n"
                                                 << log();
        if (!test::waitUntil([&] { return shownOverAtSpi().contains(done); }, 30s))
            return ::testing::AssertionFailure() << "the chat does not say \"" << done.toStdString() << "\"\n"
                                                 << shownOverAtSpi().toStdString();
        if (fileRequestTree(source) != sourceBefore)
            return ::testing::AssertionFailure() << "the original's folder changed: " << fileRequestTree(source).keys().join(u' ').toStdString();
        for (const char* untrue : {"No files moved", "Nothing changed.", "No source files were moved.", "Moved "}) {
            if (shownOverAtSpi().contains(QString::fromLatin1(untrue)))
                return ::testing::AssertionFailure() << "says \"" << untrue << "\"\n" << shownOverAtSpi().toStdString();
        }
        return ::testing::AssertionSuccess();
    }
    // The button named `button` comes up within `limit`, the user reads what it is about, and
    // clicks it.
    ::testing::AssertionResult readAndClick(const QString& button, std::chrono::seconds limit) const
    {
        if (!test::waitUntil([&] { return desktop.ownElementFrame(kFileRequestButton, button).has_value(); }, limit))
            return ::testing::AssertionFailure() << "no " << button.toStdString() << " to click\n" << shown().toStdString() << "\n" << log();
        test::pauseFor(kReadingTime);
        if (!desktop.clickOwnElement(kFileRequestButton, button))
            return ::testing::AssertionFailure() << desktop.error().toStdString() << "\n" << log();
        return ::testing::AssertionSuccess();
    }
    // Settings → Assistant → "Turn On Agent", read a moment, the sheet and the settings closed,
    // and back on the Assistant page, as a new user turns the agent on.
    ::testing::AssertionResult turnOnAgent() const
    {
        test::AgentSettingsOnDesktop settings(desktop, socket);
        if (auto on = settings.turnOnAgent(240s); !on)
            return on;
        test::pauseFor(5s);
        if (auto closed = settings.closeSettings(); !closed)
            return closed;
        if (!fileRequestClickShown(desktop, socket, QStringLiteral("Assistant")))
            return ::testing::AssertionFailure() << "no Assistant page: " << desktop.error().toStdString();
        return ::testing::AssertionSuccess();
    }
};

// A model turn that asks the runtime for `tool` with `args`, and one that answers.
QByteArray toolTurn(const char* tool, const QJsonObject& args)
{
    return test::FakeSupabaseBackend::chatReply(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("tool"), QString::fromLatin1(tool)}, {QStringLiteral("args"), args}})
            .toJson(QJsonDocument::Compact)));
}

QByteArray answerTurn(const QString& answer)
{
    return test::FakeSupabaseBackend::chatReply(
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("answer"), answer}}).toJson(QJsonDocument::Compact)));
}

const QByteArray kAgentModel = "/functions/v1/agent-openai/v1/chat/completions";
const QByteArray kChatModel = "/functions/v1/research-chat";

// A question about what the files say, asked by `ask` (typed or said), answered from them: the
// runtime's loop takes `turns` model turns, the first given the read tools and the last the file's
// own `words`, and the answer it makes of them is what the user reads, still there after a while;
// no other model is asked, and nothing beside the answer names a tool, refuses, says the files
// could not be reached or stops at the file found. The first agent turn of a desktop provisions
// the runtime with npm and starts it.
::testing::AssertionResult answersFromTheFiles(const ChatFileChat& chat, const std::function<bool()>& ask, const QString& answer,
                                               qsizetype turns, const QByteArray& words, qsizetype classifierAsks = 0)
{
    test::FakeSupabaseBackend& backend = chat.desktop.backend();
    const qsizetype before = backend.requestsTo(kAgentModel).size();
    const qsizetype otherModel = backend.requestsTo(kChatModel).size();
    const auto shown = [&] { return chat.shown() + QLatin1Char('\n') + chat.shownOverAtSpi(); };
    if (!ask())
        return ::testing::AssertionFailure() << "could not ask: " << chat.desktop.error().toStdString() << "\n" << chat.log();
    if (!test::waitUntil([&] { return chat.shownOverAtSpi().contains(answer); }, 240s))
        return ::testing::AssertionFailure() << "no answer\n" << shown().toStdString() << "\n" << chat.log();
    const QList<test::RecordedRequest> run = backend.requestsTo(kAgentModel).mid(before);
    if (run.size() != turns)
        return ::testing::AssertionFailure() << run.size() << " model turns, not " << turns << "\n" << chat.log();
    if (!run.first().body.contains("read_file"))
        return ::testing::AssertionFailure() << "the run was not given the read tools\n" << run.first().body.toStdString();
    if (!run.last().body.contains(words))
        return ::testing::AssertionFailure() << "the answer was not made from the file\n" << run.last().body.toStdString();
    if (backend.requestsTo(kChatModel).size() != otherModel + classifierAsks)
        return ::testing::AssertionFailure() << "another model was asked\n" << chat.log();
    test::pauseFor(kReadingTime);
    if (!chat.shownOverAtSpi().contains(answer))
        return ::testing::AssertionFailure() << "the answer went\n" << shown().toStdString();
    for (const char* untrue : {"find_files", " failed: ", "can't search inside document contents", "could not get to your files", "{\"",
                               "tool\":", "Found 1 file"}) {
        if (shown().contains(QString::fromLatin1(untrue)))
            return ::testing::AssertionFailure() << "says \"" << untrue << "\"\n" << shown().toStdString();
    }
    return ::testing::AssertionSuccess();
}

// A desktop of the file requests: the window inspectable at `socket`, the chat as the checks read
// and use it, and the user's fresh home.
struct FileRequestsDesktop {
    test::PloxenOnDesktop desktop;
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    const QDir home{desktop.environment().value(QStringLiteral("HOME"))};
    const ChatFileChat chat{desktop, socket};

    // What the launch is told: the window inspectable at `socket`, the agent as `agent` says.
    ::testing::AssertionResult switchAgent(ChatAgentSwitch agent)
    {
        desktop.environment().insert(kUiInspectionSocketVariable, socket);
        if (agent == ChatAgentSwitch::turnedOnInSettings)
            return ::testing::AssertionSuccess();
        if (agent == ChatAgentSwitch::onBeforeLaunch)
            desktop.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
        if (!desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        return ::testing::AssertionSuccess();
    }

    // `files` (path to bytes) written below the home's folder `below`, their folders made; a path
    // that ends in "/" is an empty folder.
    ::testing::AssertionResult write(const QMap<QString, QByteArray>& files, const QString& below = {}) const
    {
        if (!test::writeTree(QDir(home.filePath(below)), files))
            return ::testing::AssertionFailure() << "cannot write " << QStringList(files.keys()).join(u' ').toStdString();
        return ::testing::AssertionSuccess();
    }

    // Ploxen started and signed in, the model's turns scripted as `replies` (as they were, when none).
    ::testing::AssertionResult launch(const QList<QByteArray>& replies = {})
    {
        if (!replies.isEmpty())
            desktop.backend().setChatReplies(replies);
        if (!desktop.startSignedInWithCloudTranscription())
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        return ::testing::AssertionSuccess();
    }

    // The chat's file desktop: the agent as `agent` says, a home with Downloads/report.txt, an empty
    // Documents and `files`, and Ploxen started and signed in with the model's turns `replies`.
    ::testing::AssertionResult start(const QMap<QString, QByteArray>& files = {}, const QList<QByteArray>& replies = {},
                                     ChatAgentSwitch agent = ChatAgentSwitch::onBeforeLaunch)
    {
        if (auto switched = switchAgent(agent); !switched)
            return switched;
        if (auto written = write({{QStringLiteral("Documents/"), {}}, {QStringLiteral("Downloads/report.txt"), "q3 figures"}}); !written)
            return written;
        if (auto written = write(files); !written)
            return written;
        return launch(replies);
    }

    // `start`, then the Assistant page clicked open, where the typed requests go.
    ::testing::AssertionResult startOnTheAssistant(const QMap<QString, QByteArray>& files = {}, const QList<QByteArray>& replies = {})
    {
        if (auto started = start(files, replies); !started)
            return started;
        return openTheAssistant();
    }

    ::testing::AssertionResult openTheAssistant()
    {
        if (!fileRequestClickShown(desktop, socket, QStringLiteral("Assistant")))
            return ::testing::AssertionFailure() << "no Assistant page: " << desktop.error().toStdString() << "\n" << chat.log();
        return ::testing::AssertionSuccess();
    }
};

class AgentFileRequestsOnDesktop : public ::testing::Test, protected FileRequestsDesktop {
protected:
    void SetUp() override { PLOXEN_NEEDS_DESKTOP(desktop); }
};

}  // namespace

TEST_F(AgentFileRequestsOnDesktop, SpokenRequestsNameWhatTheyFindAndChangeOnlyWhatTheyNameAfterTheUsersClick)
{
    ASSERT_TRUE(switchAgent(ChatAgentSwitch::onWithoutItsRuntime));
    const QMap<QString, QByteArray> downloaded{{QStringLiteral("brochure.pdf"), "%PDF-1.4 brochure"},
                                               {QStringLiteral("invoice-march.pdf"), "%PDF-1.4 invoice"},
                                               {QStringLiteral("packing-list.txt"), "tent, stove"},
                                               {QStringLiteral("receipt-ferry.jpg"), "jpeg ferry"}};
    ASSERT_TRUE(write(downloaded, QStringLiteral("Downloads")));
    ASSERT_TRUE(write({{QStringLiteral("Desktop/"), {}}, {QStringLiteral("Documents/tax-return-2025.pdf"), "%PDF-1.4 tax"}}));
    ASSERT_TRUE(launch());
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto alertTexts = [&] { return desktop.ownElementNames(kFileRequestTexts).join(QLatin1Char('|')); };
    const auto confirmShows = [&] { return desktop.ownElementFrame(kFileRequestButton, QStringLiteral("Confirm")).has_value(); };
    const QString downloads = home.filePath(QStringLiteral("Downloads"));
    const QString documents = home.filePath(QStringLiteral("Documents"));

    // A search names on screen the file it found and where it lies.
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("where did I file my tax return"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] {
        return fileRequestShownTexts(socket).contains(
            QStringLiteral("Found 1 file matching \"tax return\": tax-return-2025.pdf in Documents."));
    }, 30s)) << fileRequestShownTexts(socket).join(QLatin1Char('|')).toStdString() << "\n" << log();

    // A new folder: asked with its name and place, made only by the click.
    const QString boatBills = home.filePath(QStringLiteral("Documents/Harbour Bills"));
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("please make me a new folder called Harbour Bills in my documents")))
        << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return alertTexts().contains(QStringLiteral("Create the folder \"Harbour Bills\" in Documents?")); }, 60s))
        << alertTexts().toStdString() << "\n" << log();
    test::pauseFor(kReadingTime);
    EXPECT_FALSE(QFileInfo::exists(boatBills)) << "made before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(boatBills).isDir(); }, 30s)) << log();

    // A copy of the one file the words name, out of Downloads onto the Desktop.
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("copy the brochure pdf out of downloads onto my desktop")))
        << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return alertTexts().contains(QStringLiteral("Copy brochure.pdf to Desktop?")); }, 60s))
        << alertTexts().toStdString() << "\n" << log();
    test::pauseFor(kReadingTime);
    EXPECT_TRUE(fileRequestTree(home.filePath(QStringLiteral("Desktop"))).isEmpty()) << "copied before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    const QMap<QString, QByteArray> copied{{QStringLiteral("brochure.pdf"), "%PDF-1.4 brochure"}};
    EXPECT_TRUE(test::waitUntil([&] { return fileRequestTree(home.filePath(QStringLiteral("Desktop"))) == copied; }, 30s)) << log();
    EXPECT_EQ(fileRequestTree(downloads), downloaded);

    // A move said as "get ... out of ... and into ...": the receipt goes, nothing else does.
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("could you get that ferry receipt out of my downloads and into documents")))
        << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return alertTexts().contains(QStringLiteral("Move receipt-ferry.jpg to Documents?")); }, 60s))
        << alertTexts().toStdString() << "\n" << log();
    test::pauseFor(kReadingTime);
    EXPECT_EQ(fileRequestTree(downloads), downloaded) << "moved before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Documents/receipt-ferry.jpg"))); }, 30s)) << log();
    QMap<QString, QByteArray> remaining = downloaded;
    remaining.remove(QStringLiteral("receipt-ferry.jpg"));
    EXPECT_EQ(fileRequestTree(downloads), remaining);

    // The way back, right after: the receipt is where it was, whole.
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("okay now put that back where it was"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return fileRequestTree(downloads) == downloaded; }, 30s))
        << fileRequestTree(downloads).keys().join(QLatin1Char(' ')).toStdString() << "\n" << log();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Documents/receipt-ferry.jpg"))));

    // A tidy that names where the PDFs go: the question says what goes where before anything moves.
    const QMap<QString, QByteArray> documentsBefore = fileRequestTree(documents);
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("tidy up my downloads and put the pdfs in with the other documents")))
        << desktop.error().toStdString() << log();
    const QString question = QStringLiteral("Organize 4 files in Downloads? Move brochure.pdf and invoice-march.pdf to Documents, "
                                            "packing-list.txt to Downloads/Documents and receipt-ferry.jpg to Downloads/Images.");
    ASSERT_TRUE(test::waitUntil([&] { return alertTexts().contains(question); }, 60s)) << alertTexts().toStdString() << "\n" << log();
    test::pauseFor(kReadingTime);
    EXPECT_EQ(fileRequestTree(downloads), downloaded) << "organized before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    const QMap<QString, QByteArray> tidied{{QStringLiteral("Documents/"), {}},
                                           {QStringLiteral("Documents/packing-list.txt"), "tent, stove"},
                                           {QStringLiteral("Images/"), {}},
                                           {QStringLiteral("Images/receipt-ferry.jpg"), "jpeg ferry"}};
    EXPECT_TRUE(test::waitUntil([&] { return fileRequestTree(downloads) == tidied; }, 30s))
        << fileRequestTree(downloads).keys().join(QLatin1Char(' ')).toStdString() << "\n" << log();
    QMap<QString, QByteArray> documentsTidied = documentsBefore;
    documentsTidied.insert(QStringLiteral("brochure.pdf"), "%PDF-1.4 brochure");
    documentsTidied.insert(QStringLiteral("invoice-march.pdf"), "%PDF-1.4 invoice");
    EXPECT_EQ(fileRequestTree(documents), documentsTidied);

    // Its undo puts every file back and takes away the folders the tidy made, and only those.
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("hmm, send all of it back please"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return fileRequestTree(downloads) == downloaded; }, 30s))
        << fileRequestTree(downloads).keys().join(QLatin1Char(' ')).toStdString() << "\n" << log();
    EXPECT_EQ(fileRequestTree(documents), documentsBefore);
    EXPECT_TRUE(QFileInfo(boatBills).isDir());
    // The rules read every request: no model was asked what the words meant.
    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions").isEmpty()) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Said on the agent keys as a wish ("I'd like … moved to my documents", "I want … copied to …"),
// of a file named by its own words, a change to it is the change it asks for, as it is typed: the
// application's alert asks it of the one file the words name, and only the click makes it. No
// model is asked what the words mean.
TEST_F(AgentFileRequestsOnDesktop, SaidOnTheAgentKeysAWishedForMoveOrCopyAsksAndIsMadeByTheClick)
{
    ASSERT_TRUE(switchAgent(ChatAgentSwitch::onWithoutItsRuntime));
    const QMap<QString, QByteArray> downloaded{{QStringLiteral("boat-papers.pdf"), "%PDF-1.4 boat"},
                                               {QStringLiteral("tax-return-2025.pdf"), "%PDF-1.4 tax"}};
    ASSERT_TRUE(write(downloaded, QStringLiteral("Downloads")));
    ASSERT_TRUE(write({{QStringLiteral("Desktop/"), {}}, {QStringLiteral("Documents/"), {}}}));
    ASSERT_TRUE(launch());
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto alertTexts = [&] { return desktop.ownElementNames(kFileRequestTexts).join(QLatin1Char('|')); };
    const QString downloads = home.filePath(QStringLiteral("Downloads"));

    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("I'd like the boat papers moved to my documents, please")))
        << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return alertTexts().contains(QStringLiteral("Move boat-papers.pdf to Documents?")); }, 60s))
        << alertTexts().toStdString() << "\n" << log();
    test::pauseFor(kReadingTime);
    EXPECT_EQ(fileRequestTree(downloads), downloaded) << "moved before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Documents/boat-papers.pdf"))); }, 30s)) << log();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Downloads/boat-papers.pdf"))));

    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("um, I want my tax return copied to my desktop")))
        << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return alertTexts().contains(QStringLiteral("Copy tax-return-2025.pdf to Desktop?")); }, 60s))
        << alertTexts().toStdString() << "\n" << log();
    test::pauseFor(kReadingTime);
    EXPECT_TRUE(fileRequestTree(home.filePath(QStringLiteral("Desktop"))).isEmpty()) << "copied before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    const QMap<QString, QByteArray> copied{{QStringLiteral("tax-return-2025.pdf"), "%PDF-1.4 tax"}};
    EXPECT_TRUE(test::waitUntil([&] { return fileRequestTree(home.filePath(QStringLiteral("Desktop"))) == copied; }, 30s)) << log();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Downloads/tax-return-2025.pdf"))));
    EXPECT_TRUE(desktop.backend().requestsTo(kAgentModel).isEmpty()) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatAProposedMoveSaysNothingMovedUntilRunAndAListingIsTrue)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    // Every model turn proposes the move (the last reply repeats).
    ASSERT_TRUE(startOnTheAssistant({{QStringLiteral("Documents/harbour-lease.pdf"), "harbour-lease.pdf"},
                                     {QStringLiteral("Documents/mooring-fees.pdf"), "mooring-fees.pdf"},
                                     {QStringLiteral("Documents/crew-list.docx"), "crew-list.docx"},
                                     {QStringLiteral("Documents/boat.jpg"), "boat.jpg"}},
                                    {test::agentMoveTurn(QStringLiteral("~/Downloads/report.txt"), QStringLiteral("~/Documents/report.txt"))}));

    ASSERT_TRUE(chat.type(QStringLiteral("could you shift report.txt across to my documents"))) << desktop.error().toStdString() << chat.log();
    // The first agent turn provisions the runtime with npm and starts it.
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(kFileRequestButton, QStringLiteral("Move file")).has_value(); }, 240s))
        << chat.shown().toStdString() << "\n" << chat.log();
    // While the card waits for the user, nothing says the file moved, and it has not.
    test::pauseFor(kReadingTime);
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("Files moved"))) << chat.shown().toStdString();
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("Moved 1 item"))) << chat.shown().toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Downloads/report.txt"))));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Documents/report.txt"))));
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Move file"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Documents/report.txt"))); }, 60s)) << chat.log();
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Downloads"))), (QMap<QString, QByteArray>{}));
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))).value(QStringLiteral("report.txt")), QByteArray("q3 figures"));

    // A listing: the model lists Documents, then answers.
    desktop.backend().setChatReplies(
        {toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Documents")}}), answerTurn(QStringLiteral("Your Documents folder holds five files."))});
    ASSERT_TRUE(chat.type(QStringLiteral("what files do I have sitting in my Documents folder?"))) << desktop.error().toStdString() << chat.log();
    // The listing's own answer: its five files, once each, under the folder they are in.
    ASSERT_TRUE(test::waitUntil([&] { return chat.shown().contains(QStringLiteral("Found 5 items in your Documents folder.")); }, 90s))
        << chat.shown().toStdString() << "\n" << chat.log();
    const QString listing = chat.shown();
    EXPECT_TRUE(listing.contains(QStringLiteral("Documents\n(5)")) && !listing.contains(QStringLiteral("Media\n"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("Folder: Documents  \u00B7  5 items"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral("Folders"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral("Text documents"))) << listing.toStdString();
    for (const char* name : {"harbour-lease.pdf", "mooring-fees.pdf", "crew-list.docx", "boat.jpg", "report.txt"})
        EXPECT_TRUE(listing.contains(QString::fromLatin1(name))) << name << "\n" << listing.toStdString();
    // No failure that did not happen, and this desktop's file manager by its name.
    EXPECT_FALSE(listing.contains(QStringLiteral("could not get to your files"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral("Finder"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("NEXT STEP\nUse Files"))) << listing.toStdString();

    // A listing of Downloads, which holds a timetable and a photo the user saved there: headed by
    // Downloads, not by a "Documents" they are not in.
    for (const char* name : {"ferry-timetable.pdf", "harbour.png"})
        ASSERT_TRUE(fileRequestWrite(home.filePath(QStringLiteral("Downloads/") + QString::fromLatin1(name)), name));
    desktop.backend().setChatReplies(
        {toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Downloads")}}), answerTurn(QStringLiteral("Your Downloads folder holds two files."))});
    const qsizetype documentsHeadings = chat.shown().count(QStringLiteral("Documents\n("));
    ASSERT_TRUE(chat.type(QStringLiteral("and what's in my downloads?"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return chat.shown().contains(QStringLiteral("Found 2 items in your Downloads folder.")); }, 90s))
        << chat.shown().toStdString() << "\n" << chat.log();
    EXPECT_TRUE(chat.shown().contains(QStringLiteral("Downloads\n(2)"))) << chat.shown().toStdString();
    // No heading of Documents more (the moved file's answer, headed by Documents now, may have
    // scrolled out of sight).
    EXPECT_LE(chat.shown().count(QStringLiteral("Documents\n(")), documentsHeadings) << chat.shown().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Typed in the chat while a proposed move waits for its click, the next request is answered in
// its turn, and the move still waits: it is made only by the user's click, read after a while.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatTheNextRequestWhileAMoveWaitsIsAnsweredAndTheMoveStillWaitsForItsClick)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    ASSERT_TRUE(startOnTheAssistant(
        {{QStringLiteral("Documents/harbour-lease.pdf"), "harbour-lease.pdf"}, {QStringLiteral("Documents/crew-list.docx"), "crew-list.docx"}},
        {test::agentMoveTurn(QStringLiteral("~/Downloads/report.txt"), QStringLiteral("~/Documents/report.txt"))}));
    const auto moveCardShows = [&] { return desktop.ownElementFrame(kFileRequestButton, QStringLiteral("Move file")).has_value(); };
    ASSERT_TRUE(chat.type(QStringLiteral("please move report.txt into my documents"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil(moveCardShows, 240s)) << chat.shown().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);

    // The next request, typed while the card waits: a listing, answered from the folder as it is.
    desktop.backend().setChatReplies(
        {toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Documents")}}), answerTurn(QStringLiteral("Your Documents folder holds two files."))});
    ASSERT_TRUE(chat.type(QStringLiteral("and what's in my Documents folder right now?"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return chat.shown().contains(QStringLiteral("Found 2 items in your Documents folder.")); }, 90s))
        << chat.shown().toStdString() << "\n" << chat.log();
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("Still processing"))) << chat.shown().toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Downloads/report.txt"))));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Documents/report.txt"))));

    // The move still waits, and is made by the click alone, given after a while.
    test::pauseFor(kReadingTime);
    ASSERT_TRUE(moveCardShows()) << chat.shown().toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Downloads/report.txt"))));
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Move file"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Documents/report.txt"))); }, 60s)) << chat.log();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Downloads/report.txt"))));
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))).value(QStringLiteral("report.txt")), QByteArray("q3 figures"));
    ASSERT_TRUE(desktop.stopPloxen());
}

// Typed in the chat, each change the runtime proposes waits as a card that names it, until the
// user's click on its button, given after the user has read it; only then is it made, and only
// then does the chat show what was done, as the receipt of the change: a new folder, the move of
// the one file named, and the way back from each, newest first.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatANewFolderAMoveAndTheirUndoWaitForTheClickAndThenSayWhatWasDone)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    ASSERT_TRUE(switchAgent(ChatAgentSwitch::onBeforeLaunch));
    const QMap<QString, QByteArray> downloaded{{QStringLiteral("brochure.pdf"), "%PDF-1.4 brochure"},
                                               {QStringLiteral("packing-list.txt"), "tent, stove"},
                                               {QStringLiteral("receipt-ferry.jpg"), "jpeg ferry"}};
    ASSERT_TRUE(write(downloaded, QStringLiteral("Downloads")));
    ASSERT_TRUE(write({{QStringLiteral("Documents/tax-return-2025.pdf"), "%PDF-1.4 tax"}}));
    const QMap<QString, QByteArray> documentsBefore = fileRequestTree(home.filePath(QStringLiteral("Documents")));
    const QString root = QFileInfo(home.path()).canonicalFilePath();
    const QString downloads = home.filePath(QStringLiteral("Downloads"));
    const QString documents = home.filePath(QStringLiteral("Documents"));
    const QString newFolder = root + QStringLiteral("/Documents/Harbour Bills");
    ASSERT_TRUE(launch());
    // How many shown texts are exactly `text` (a receipt's own lines: its title, its folder).
    const auto times = [&](const QString& text) { return fileRequestShownTexts(socket).count(text); };
    // Each card's button is named for its change.
    const auto buttonShows = [&](const char* name) {
        return [this, name] { return desktop.ownElementFrame(kFileRequestButton, QString::fromLatin1(name)).has_value(); };
    };
    ASSERT_TRUE(openTheAssistant());

    // A new folder: the card names it; it is made by the click, and the receipt then says so.
    desktop.backend().setChatReplies({toolTurn("create_folder", {{QStringLiteral("path"), QStringLiteral("~/Documents/Harbour Bills")}})});
    ASSERT_TRUE(chat.type(QStringLiteral("could you make me a new folder called Harbour Bills inside my documents")))
        << desktop.error().toStdString() << chat.log();
    // The first agent turn provisions the runtime with npm and starts it.
    ASSERT_TRUE(test::waitUntil(buttonShows("Create folder"), 240s)) << chat.shown().toStdString() << "\n" << chat.log();
    EXPECT_TRUE(chat.shown().contains(QStringLiteral("New folder: ") + newFolder)) << chat.shown().toStdString();
    test::pauseFor(kReadingTime);
    EXPECT_FALSE(QFileInfo::exists(newFolder)) << "made before the click";
    for (const char* untrue : {"No files moved", "Folder created", "Created Harbour Bills."})
        EXPECT_FALSE(chat.shown().contains(QString::fromLatin1(untrue))) << untrue << "\n" << chat.shown().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Create folder"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(newFolder).isDir(); }, 60s)) << chat.shown().toStdString() << "\n" << chat.log();
    EXPECT_TRUE(test::waitUntil([&] { return times(QStringLiteral("Folder created")) == 1 && times(QStringLiteral("Created Harbour Bills.")) == 1; },
                                30s))
        << chat.shown().toStdString();
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("No files moved"))) << chat.shown().toStdString();

    // The one file the words name, moved out of Downloads into Documents after the click.
    desktop.backend().setChatReplies({test::agentMoveTurn(QStringLiteral("~/Downloads/receipt-ferry.jpg"),
                                                          QStringLiteral("~/Documents/receipt-ferry.jpg"))});
    ASSERT_TRUE(chat.type(QStringLiteral("get the ferry receipt out of my downloads and into documents please")))
        << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil(buttonShows("Move file"), 90s)) << chat.shown().toStdString() << "\n" << chat.log();
    EXPECT_TRUE(chat.shown().contains(QStringLiteral("To: ") + root + QStringLiteral("/Documents/receipt-ferry.jpg"))) << chat.shown().toStdString();
    test::pauseFor(kReadingTime);
    EXPECT_EQ(fileRequestTree(downloads), downloaded) << "moved before the click";
    for (const char* untrue : {"Files moved", "Moved 1 item."})
        EXPECT_FALSE(chat.shown().contains(QString::fromLatin1(untrue))) << untrue << "\n" << chat.shown().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Move file"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Documents/receipt-ferry.jpg"))); }, 60s)) << chat.log();
    // What moved where: the receipt, once the move is done.
    EXPECT_TRUE(test::waitUntil([&] { return times(QStringLiteral("Files moved")) == 1 && times(QStringLiteral("Moved 1 item.")) == 1; }, 30s))
        << chat.shown().toStdString();
    QMap<QString, QByteArray> remaining = downloaded;
    remaining.remove(QStringLiteral("receipt-ferry.jpg"));
    EXPECT_EQ(fileRequestTree(downloads), remaining);
    EXPECT_EQ(fileRequestTree(documents).value(QStringLiteral("receipt-ferry.jpg")), QByteArray("jpeg ferry"));

    // "move it back" right after: the card shows the way back, and only the click takes it.
    desktop.backend().setChatReplies({toolTurn("undo_file_operation", {})});
    ASSERT_TRUE(chat.type(QStringLiteral("hmm no, move it back"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil(buttonShows("Undo"), 90s)) << chat.shown().toStdString() << "\n" << chat.log();
    EXPECT_TRUE(chat.shown().contains(QStringLiteral("From: ") + root + QStringLiteral("/Documents/receipt-ferry.jpg"))) << chat.shown().toStdString();
    test::pauseFor(kReadingTime);
    EXPECT_EQ(fileRequestTree(downloads), remaining) << "put back before the click";
    EXPECT_EQ(times(root + QStringLiteral("/Downloads")), 0) << chat.shown().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Undo"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return fileRequestTree(downloads) == downloaded; }, 60s))
        << fileRequestTree(downloads).keys().join(QLatin1Char(' ')).toStdString() << "\n" << chat.log();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Documents/receipt-ferry.jpg"))));
    // Its receipt: one item moved, into Downloads; nothing the run did not do.
    EXPECT_TRUE(test::waitUntil([&] { return times(QStringLiteral("Files moved")) == 2 && times(root + QStringLiteral("/Downloads")) == 1; },
                                30s))
        << chat.shown().toStdString();
    EXPECT_EQ(times(QStringLiteral("Moved 1 item.")), 2) << chat.shown().toStdString();

    // The undo before that one takes away the folder it made, still empty.
    ASSERT_TRUE(chat.type(QStringLiteral("and undo the new folder as well"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil(buttonShows("Undo"), 90s)) << chat.shown().toStdString() << "\n" << chat.log();
    EXPECT_TRUE(chat.shown().contains(QStringLiteral("Remove the folder (when empty): ") + newFolder)) << chat.shown().toStdString();
    test::pauseFor(kReadingTime);
    EXPECT_TRUE(QFileInfo(newFolder).isDir()) << "taken away before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Undo"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(newFolder); }, 60s)) << chat.log();
    // The application's own sentence, and the change named in words, not by its tool.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QStringList texts = fileRequestShownTexts(socket);
            return texts.filter(QRegularExpression(QStringLiteral("^Removed the folder Harbour Bills\\.($|\\s)"))).size() == 1;
        },
        30s))
        << chat.shown().toStdString();
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("undo_file_operation"))) << chat.shown().toStdString();
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("create_folder"))) << chat.shown().toStdString();
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("No files moved"))) << chat.shown().toStdString();
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("need attention"))) << chat.shown().toStdString();
    EXPECT_EQ(fileRequestTree(documents), documentsBefore);
    EXPECT_EQ(fileRequestTree(downloads), downloaded);
    ASSERT_TRUE(desktop.stopPloxen());
}

// Typed in the chat as a wish ("I'd like a new folder ... called ..."), a new folder reaches the
// runtime as the change it is: its card waits for the click and the click makes it. After a move
// made on its card, "and the ... pdf too, into documents" is the same move of that file: its card
// waits, and the click moves it. Nothing says the request may only read or that no look was made.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatAWishedForFolderAndAMoveFollowedUpWaitForTheClickAndAreMade)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    ASSERT_TRUE(start({{QStringLiteral("Downloads/harbour-invoice.pdf"), "%PDF-1.4 harbour"},
                       {QStringLiteral("Downloads/travel-booking.pdf"), "%PDF-1.4 travel"}},
                      {toolTurn("create_folder", {{QStringLiteral("path"), QStringLiteral("~/Documents/Receipts")}})}));
    const auto untrue = [&] {
        for (const char* claim : {"may only read", "did not look at your files", "only allowed to read"}) {
            if (chat.shownOverAtSpi().contains(QString::fromLatin1(claim)))
                return std::string(claim);
        }
        return std::string();
    };
    ASSERT_TRUE(openTheAssistant());

    // The first agent turn provisions the runtime with npm and starts it.
    ASSERT_TRUE(chat.type(QStringLiteral("I'd like a new folder in my documents called Receipts, please"))) << desktop.error().toStdString();
    ASSERT_TRUE(chat.readAndClick(QStringLiteral("Create folder"), 240s));
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(home.filePath(QStringLiteral("Documents/Receipts"))).isDir(); }, 60s)) << chat.log();
    EXPECT_EQ(untrue(), std::string()) << chat.shownOverAtSpi().toStdString();

    struct Moved {
        const char* typed;
        const char* file;
    };
    for (const Moved& move : {Moved{"put the harbour invoice pdf into my documents", "harbour-invoice.pdf"},
                              Moved{"and the travel booking pdf too, into documents", "travel-booking.pdf"}}) {
        SCOPED_TRACE(move.typed);
        const QString file = QString::fromLatin1(move.file);
        desktop.backend().setChatReplies({test::agentMoveTurn(QStringLiteral("~/Downloads/") + file, QStringLiteral("~/Documents/") + file)});
        ASSERT_TRUE(chat.type(QString::fromUtf8(move.typed))) << desktop.error().toStdString();
        ASSERT_TRUE(chat.readAndClick(QStringLiteral("Move file"), 90s));
        EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Documents/") + file)); }, 60s)) << chat.log();
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Downloads/") + file)));
        EXPECT_EQ(untrue(), std::string()) << chat.shownOverAtSpi().toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

// A Downloads and a Documents folder the user makes after Ploxen started are the user's folders
// as any: typed in the chat, a move out of the one into the other waits for the click and is then
// made. A change the application cannot make when the click comes (its folder gone meanwhile) is
// refused in words, with nothing changed.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatAMoveBetweenFoldersMadeAfterTheStartIsMadeAndARefusalIsWorded)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    ASSERT_TRUE(switchAgent(ChatAgentSwitch::onBeforeLaunch));
    ASSERT_FALSE(home.exists(QStringLiteral("Downloads")));
    ASSERT_TRUE(launch());
    ASSERT_TRUE(openTheAssistant());

    // Made now, with Ploxen running: the folders, and a file in Downloads.
    ASSERT_FALSE(home.exists(QStringLiteral("Downloads"))) << "made by the launch";
    ASSERT_TRUE(home.mkpath(QStringLiteral("Downloads")) && home.mkpath(QStringLiteral("Documents")));
    ASSERT_TRUE(fileRequestWrite(home.filePath(QStringLiteral("Downloads/report.txt")), "q3 figures"));
    const QString root = QFileInfo(home.path()).canonicalFilePath();
    const auto moveCardShows = [&] { return desktop.ownElementFrame(kFileRequestButton, QStringLiteral("Move file")).has_value(); };

    desktop.backend().setChatReplies(
        {test::agentMoveTurn(QStringLiteral("~/Downloads/report.txt"), QStringLiteral("~/Documents/report.txt"))});
    ASSERT_TRUE(chat.type(QStringLiteral("could you move report.txt from my downloads into my documents folder")))
        << desktop.error().toStdString() << chat.log();
    // The first agent turn provisions the runtime with npm and starts it.
    ASSERT_TRUE(test::waitUntil(moveCardShows, 240s)) << chat.shown().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Downloads/report.txt")))) << "moved before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Move file"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Documents/report.txt"))); }, 60s))
        << chat.shown().toStdString() << "\n" << chat.log();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Downloads/report.txt"))));
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))).value(QStringLiteral("report.txt")), QByteArray("q3 figures"));
    EXPECT_TRUE(test::waitUntil([&] { return fileRequestShownTexts(socket).count(QStringLiteral("Files moved")) == 1; }, 30s))
        << chat.shown().toStdString();
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("allowed workspace"))) << chat.shown().toStdString();

    // Back into Downloads: the card waits; meanwhile the user takes the Downloads folder away.
    desktop.backend().setChatReplies(
        {test::agentMoveTurn(QStringLiteral("~/Documents/report.txt"), QStringLiteral("~/Downloads/report.txt"))});
    ASSERT_TRUE(chat.type(QStringLiteral("hmm, actually put it back in downloads"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil(moveCardShows, 90s)) << chat.shown().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    ASSERT_TRUE(home.rmdir(QStringLiteral("Downloads")));
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Move file"))) << desktop.error().toStdString() << chat.log();
    // Its receipt says nothing moved, and why, in words.
    const QString refusal = QStringLiteral("\u2022 The folder does not exist: ") + root + QStringLiteral("/Downloads");
    EXPECT_TRUE(test::waitUntil([&] { return fileRequestShownTexts(socket).contains(refusal); }, 60s))
        << chat.shown().toStdString() << "\n" << chat.log();
    EXPECT_EQ(fileRequestShownTexts(socket).count(QStringLiteral("No files moved")), 1) << chat.shown().toStdString();
    for (const char* raw : {"{\"", "\"error\"", "allowed workspace"})
        EXPECT_FALSE(chat.shown().contains(QString::fromLatin1(raw))) << raw << "\n" << chat.shown().toStdString();
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))).value(QStringLiteral("report.txt")), QByteArray("q3 figures"));
    ASSERT_TRUE(desktop.stopPloxen());
}

// Typed in the chat, a request to delete files is answered as the spoken agent command answers
// it: deleting files is not offered. No run is started that would fail to reach the files, and
// nothing is deleted.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatADeleteIsRefusedAsTheSpokenCommandRefusesIt)
{
    ASSERT_TRUE(startOnTheAssistant({{QStringLiteral("Downloads/Screenshot 2026-12-01.png"), "png one"}}));
    const QMap<QString, QByteArray> downloaded = fileRequestTree(home.filePath(QStringLiteral("Downloads")));

    const QString refusal = AgentCommandCoordinator::unsupportedDestructiveMessage();
    const auto said = [&] { return desktop.ownElementNames(kFileRequestTexts).count(refusal); };
    ASSERT_TRUE(chat.type(QStringLiteral("um, could you delete the old screenshots in my downloads for me?")))
        << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return said() == 1; }, 60s))
        << desktop.ownElementNames(kFileRequestTexts).join(QLatin1Char('\n')).toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    ASSERT_TRUE(chat.type(QStringLiteral("trash report.txt please"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return said() == 2; }, 60s))
        << desktop.ownElementNames(kFileRequestTexts).join(QLatin1Char('\n')).toStdString() << "\n" << chat.log();
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("could not get to your files"))) << chat.shown().toStdString();
    // No model was asked, and the files are as they were.
    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions").isEmpty()) << chat.log();
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Downloads"))), downloaded);
    ASSERT_TRUE(desktop.stopPloxen());
}

// Typed in the chat, a look at the user's files (a folder's listing, a search) answers with the
// files and offers "Terminal commands"; the user's click on it, after reading the answer, posts the
// commands that look the same way: the folder's listing and the files where they lie, never an
// empty block and never a move.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatTheTerminalCommandsOfALookListWhatItShowed)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    struct Look {
        const char* typed;
        QByteArray turn;
        const char* answer;
        QStringList commands;  // below the home, which the test puts in front
    };
    const QList<Look> looks{
        {"which files do I have in my downloads right now?", toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Downloads")}}),
         "Your Downloads folder holds two files.",
         {QStringLiteral("ls -la -- '%1/Downloads'"), QStringLiteral("'%1/Downloads/ferry timetable.pdf'"),
          QStringLiteral("'%1/Downloads/report.txt'")}},
        {"where is my ferry timetable pdf?", toolTurn("find_files", {{QStringLiteral("query"), QStringLiteral("ferry")}}),
         "It is in your Downloads folder.", {QStringLiteral("ls -l -- '%1/Downloads/ferry timetable.pdf'")}},
    };
    // Each look on a desktop of its own: this case's, then a fresh one.
    std::optional<FileRequestsDesktop> fresh;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.typed);
        FileRequestsDesktop& at = &look == &looks.first() ? *this : fresh.emplace();
        PLOXEN_NEEDS_DESKTOP(at.desktop);
        ASSERT_TRUE(at.startOnTheAssistant({{QStringLiteral("Downloads/ferry timetable.pdf"), "%PDF-1.4 ferry"}},
                                           {look.turn, answerTurn(QString::fromLatin1(look.answer))}));
        const QMap<QString, QByteArray> downloaded = fileRequestTree(at.home.filePath(QStringLiteral("Downloads")));

        ASSERT_TRUE(at.chat.type(QString::fromLatin1(look.typed))) << at.desktop.error().toStdString() << at.chat.log();
        // The first agent turn provisions the runtime with npm and starts it.
        ASSERT_TRUE(test::waitUntil(
            [&] { return at.desktop.ownElementFrame(kFileRequestButton, QStringLiteral("Terminal commands")).has_value(); }, 240s))
            << at.chat.shown().toStdString() << "\n" << at.chat.log();
        test::pauseFor(kReadingTime);
        const auto shownOverAtSpi = [&] { return at.chat.shownOverAtSpi(); };
        ASSERT_TRUE(at.desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Terminal commands")))
            << at.desktop.error().toStdString() << at.chat.log();
        const QString root = QFileInfo(at.home.path()).canonicalFilePath();
        ASSERT_TRUE(test::waitUntil([&] { return shownOverAtSpi().contains(QStringLiteral("Here are terminal commands")); }, 30s))
            << shownOverAtSpi().toStdString() << "\n" << at.chat.log();
        const QString answer = shownOverAtSpi();
        for (const QString& command : look.commands)
            EXPECT_TRUE(answer.contains(command.arg(root))) << command.arg(root).toStdString() << "\n" << answer.toStdString();
        for (const char* untrue : {"mv -- ", "mkdir", "cp -R"})
            EXPECT_FALSE(answer.contains(QString::fromLatin1(untrue))) << untrue << "\n" << answer.toStdString();
        // Nothing was run: the files are as they were.
        EXPECT_EQ(fileRequestTree(at.home.filePath(QStringLiteral("Downloads"))), downloaded);
        ASSERT_TRUE(at.desktop.stopPloxen());
    }
}

// Typed in the chat, a question about what the user's files say reaches the agent with the file
// tools, not the chat model: the runtime's loop looks in Documents, reads the file, and the answer
// it gives from the file's own words is what the chat shows.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatAQuestionAboutWhatTheFilesSayIsAnsweredFromTheFiles)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QByteArray notes = "Harbour notes. The crane arrives on Tuesday at the north quay.";
    const QString answer = QStringLiteral("harbour-notes.txt in your Documents mentions the crane: it arrives on Tuesday at the north quay.");
    ASSERT_TRUE(startOnTheAssistant({{"Documents/harbour-notes.txt", notes}, {"Documents/shopping.txt", "oat milk, bread"}},
                                    {toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Documents")}}),
                                     toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Documents/harbour-notes.txt")}}),
                                     answerTurn(answer)}));

    EXPECT_TRUE(answersFromTheFiles(chat, [&] { return chat.type(QStringLiteral("hey, which of my files mentions the crane?")); }, answer, 3,
                                    "The crane arrives on Tuesday"));
    // A look changes nothing.
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))).value(QStringLiteral("harbour-notes.txt")), notes);
    ASSERT_TRUE(desktop.stopPloxen());
}

// Said with the agent chord, a question about what the files say goes to the agent's runtime, never
// to the built-in search by name, which would refuse it: the runtime's loop lists Documents and
// reads the file, the model is given the read tools and the file's own words, and the answer it
// makes of them, naming the file, is what the user reads, long after. No text names a tool.
TEST_F(AgentFileRequestsOnDesktop, SaidOnTheAgentChordAQuestionAboutWhatTheFilesSayIsAnsweredFromTheFiles)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QByteArray notes = "Harbour notes. The crane arrives on Tuesday at the north quay.";
    const QString answer = QStringLiteral("harbour-notes.txt in your Documents talks about the crane: it arrives on Tuesday at the north quay.");
    ASSERT_TRUE(start({{"Documents/harbour-notes.txt", notes}, {"Documents/shopping.txt", "oat milk, bread"}},
                      {toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Documents")}}),
                       toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Documents/harbour-notes.txt")}}),
                       answerTurn(answer)}));
    const QString said = QStringLiteral("could you look through my documents and tell me which one talks about the crane");
    EXPECT_TRUE(answersFromTheFiles(chat, [&] { return desktop.sayAsAgentCommand(said); }, answer, 3, "The crane arrives on Tuesday"));
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Native tool refused"))) << chat.log();
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))).value(QStringLiteral("harbour-notes.txt")), notes);
    ASSERT_TRUE(desktop.stopPloxen());
}

// A question about a document in words no rule knows is decided by what is there: typed in the
// chat, a question that names the wifi set-up PDF in Downloads by the title it gives itself, and
// said with the agent chord, one that names the insurance claim in Documents by its subject, each
// reach the runtime with the read tools, which reads that file; the answer made of its words is
// what the user reads, and no other model is asked.
TEST_F(AgentFileRequestsOnDesktop, AQuestionNamingADocumentByItsTitleOrSubjectIsAnsweredFromItTypedOrSaid)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QString wifi = QStringLiteral("The guest network in your wifi setup is called Harbour-Guest.");
    ASSERT_TRUE(startOnTheAssistant(
        {{QStringLiteral("Downloads/router-guide.pdf"), test::smallPdf(QStringLiteral("Guest network: Harbour-Guest"), QStringLiteral("Wifi setup"))},
         {QStringLiteral("Documents/claim-4471.pdf"),
          test::smallPdf(QStringLiteral("A courtesy car is provided for up to 14 days."), QStringLiteral("Harbour Insurance claim 4471"),
                         QStringLiteral("Courtesy car during repairs"))},
         {QStringLiteral("Documents/packing-list.txt"), "tent, stove"}},
        {toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Downloads/router-guide.pdf")}}), answerTurn(wifi)}));
    EXPECT_TRUE(answersFromTheFiles(chat, [&] { return chat.type(QStringLiteral("what do they call the guest network in the wifi setup?")); },
                                    wifi, 2, "Harbour-Guest"));

    const QString car = QStringLiteral("Your insurer provides a courtesy car for up to 14 days.");
    desktop.backend().setChatReplies({toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Documents/claim-4471.pdf")}}), answerTurn(car)});
    EXPECT_TRUE(answersFromTheFiles(
        chat, [&] { return desktop.sayAsAgentCommand(QStringLiteral("how long can I keep the courtesy car, going by what the insurer wrote")); },
        car, 2, "up to 14 days"));
    ASSERT_TRUE(desktop.stopPloxen());
}

// A question about a PDF, typed in the chat, reaches the runtime's model with the PDF's text,
// though its page is compressed as PDF writers store pages: the answer made of its words is what
// the user reads. Said with the agent chord, a question about a document of a kind that holds no
// text is answered with what it is, in words the user reads below the model's; no model turn is
// given either file's bytes.
TEST_F(AgentFileRequestsOnDesktop, APdfIsReadAsItsTextAndADocumentWithoutTextIsSaidToBeOne)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QByteArray lease = test::smallPdf(QStringLiteral("Pets are allowed with written consent."), {}, {}, true);
    ASSERT_FALSE(lease.contains("Pets")) << "the fixture's page is not compressed";
    const QByteArray spreadsheet = QByteArray("PK\x03\x04\x14\x00\x08\x00", 8) + QByteArray(512, '\0');
    const QString pets = QStringLiteral("Your lease allows pets with written consent.");
    ASSERT_TRUE(startOnTheAssistant({{QStringLiteral("Documents/lease.pdf"), lease}, {QStringLiteral("Documents/budget.ods"), spreadsheet}},
                                    {toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Documents/lease.pdf")}}),
                                     answerTurn(pets)}));
    EXPECT_TRUE(answersFromTheFiles(chat, [&] { return chat.type(QStringLiteral("what does my lease say about pets?")); }, pets, 2,
                                    "Pets are allowed with written consent."));

    const QString told = QStringLiteral("budget.ods is not a text file or a PDF, so Ploxen cannot read it.");
    desktop.backend().setChatReplies({toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Documents/budget.ods")}}),
                                      answerTurn(QStringLiteral("I could not open your budget."))});
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("what does my budget say about the harbour fees")));
    EXPECT_TRUE(test::waitUntil([&] { return chat.shownOverAtSpi().contains(told); }, 240s))
        << chat.shownOverAtSpi().toStdString() << "\n" << chat.log();
    for (const test::RecordedRequest& turn : desktop.backend().requestsTo(kAgentModel))
        EXPECT_FALSE(turn.body.contains("%PDF") || turn.body.contains("PK\\u0003")) << "a model turn was given a file's bytes";
    ASSERT_TRUE(desktop.stopPloxen());
}

// A general question that uses a document's one-word name ("what should a resume include?", with
// Resume.pdf in Documents) asks about any resume, not that file: typed in the chat it is the chat
// model's to answer, with no agent run; said on the agent keys it is answered as the question it
// is, never failed as a look at the files the agent did not make. The document is not read.
TEST_F(AgentFileRequestsOnDesktop, AGeneralQuestionUsingADocumentsOneWordNameIsNoQuestionAboutThatDocument)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QString typed = QStringLiteral("A resume usually lists your experience, your education and your skills.");
    // Cloud mode: the user turned the on-device model off, so the cloud model answers the chat.
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("useLocalLLM"), QStringLiteral("bool"), false)) << desktop.error().toStdString();
    ASSERT_TRUE(startOnTheAssistant({{QStringLiteral("Documents/Resume.pdf"), test::smallPdf(QStringLiteral("Boatyard foreman 2019 to 2024"))}},
                                    {test::FakeSupabaseBackend::chatReply(typed)}));
    const auto shown = [&] { return chat.shownOverAtSpi() + QLatin1Char('\n') + chat.shown(); };
    const QString notLooked = QStringLiteral("without looking at your files");
    ASSERT_TRUE(chat.type(QStringLiteral("what should a resume include?"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return chat.shownOverAtSpi().contains(typed); }, 60s)) << shown().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    EXPECT_TRUE(desktop.backend().requestsTo(kAgentModel).isEmpty()) << "the question went to the agent\n" << chat.log();
    EXPECT_FALSE(shown().contains(notLooked)) << shown().toStdString();

    const QString said = QStringLiteral("A good resume fits on two pages.");
    desktop.backend().setChatReplies({answerTurn(said)});
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("how long should a good resume be"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return shown().contains(said); }, 240s)) << shown().toStdString() << "\n" << chat.log();
    EXPECT_FALSE(shown().contains(notLooked)) << shown().toStdString();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Failure words"))) << chat.log();
    for (const test::RecordedRequest& turn : desktop.backend().requestsTo(kAgentModel))
        EXPECT_FALSE(turn.body.contains("Boatyard")) << "the document was read";
    ASSERT_TRUE(desktop.stopPloxen());
}

// Typed in the chat, a question about a document the user names by what it is about ("my car
// service file") reaches the agent with the file tools, never the chat model: the runtime reads
// the file and the answer made of its words is what the chat shows. A listing of Documents, then
// a follow-up that names another folder ("what about downloads?"), stays with the agent too: the
// runtime lists Downloads and the chat shows that listing, headed by Downloads.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatANamedDocumentIsReadAndAFollowUpToAListingStaysWithTheAgent)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QByteArray service = "Car service booking. The car is booked in at Harbour Road Garage on 14 March at 8:30.";
    const QString garage = QStringLiteral("Your car service file says the car is booked in at Harbour Road Garage on 14 March at 8:30.");
    ASSERT_TRUE(startOnTheAssistant({{"Documents/car-service.txt", service},
                                     {"Documents/garden-plan.txt", "Plant the tulips in late October."},
                                     {"Downloads/ferry-timetable.pdf", "ferry"}},
                                    {toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Documents/car-service.txt")}}),
                                     answerTurn(garage)}));
    const auto shownOverAtSpi = [&] { return chat.shownOverAtSpi(); };
    const qsizetype chatModelAsked = desktop.backend().requestsTo(kChatModel).size();
    EXPECT_TRUE(answersFromTheFiles(
        chat, [&] { return chat.type(QStringLiteral("according to my car service file, which garage have they booked the car into?")); }, garage, 2,
        "Harbour Road Garage"));

    // A listing of Documents, then the follow-up that names Downloads.
    desktop.backend().setChatReplies({toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Documents")}}),
                                      answerTurn(QStringLiteral("Your Documents folder holds two files."))});
    ASSERT_TRUE(chat.type(QStringLiteral("what's in my documents?"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return chat.shown().contains(QStringLiteral("Found 2 items in your Documents folder.")); }, 90s))
        << chat.shown().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    desktop.backend().setChatReplies({toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Downloads")}}),
                                      answerTurn(QStringLiteral("Your Downloads folder holds two files."))});
    const qsizetype agentTurns = desktop.backend().requestsTo(kAgentModel).size();
    ASSERT_TRUE(chat.type(QStringLiteral("what about downloads?"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return chat.shown().contains(QStringLiteral("Found 2 items in your Downloads folder.")); }, 90s))
        << chat.shown().toStdString() << "\n" << chat.log();
    const QList<test::RecordedRequest> turns = desktop.backend().requestsTo(kAgentModel);
    ASSERT_EQ(turns.size(), agentTurns + 2) << chat.log();
    EXPECT_TRUE(turns.at(agentTurns).body.contains("list_directory")) << "the follow-up was not given the file tools";
    EXPECT_TRUE(chat.shown().contains(QStringLiteral("Downloads\n(2)"))) << chat.shown().toStdString();
    for (const char* name : {"report.txt", "ferry-timetable.pdf"})
        EXPECT_TRUE(chat.shown().contains(QString::fromLatin1(name))) << name << "\n" << chat.shown().toStdString();
    EXPECT_EQ(desktop.backend().requestsTo(kChatModel).size(), chatModelAsked) << "the chat model was asked\n" << chat.log();
    for (const char* untrue : {"could not get to your files", "{\"", "tool\":"})
        EXPECT_FALSE(shownOverAtSpi().contains(QString::fromLatin1(untrue))) << untrue << "\n" << shownOverAtSpi().toStdString();
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))).value(QStringLiteral("car-service.txt")), service);
    ASSERT_TRUE(desktop.stopPloxen());
}

// Said with the agent chord, a question about what a document the user names by its subject says
// ("going by my garden plan, ...") goes to the agent's runtime, which reads the file and answers
// from its words: never to the model that reads a command as a native operation, and never to
// the built-in search by name, whose "Found 1 file ..." would leave the question unanswered.
TEST_F(AgentFileRequestsOnDesktop, SaidOnTheAgentChordAQuestionAboutANamedDocumentIsAnsweredFromIt)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QByteArray plan = "Garden plan. Plant the tulip bulbs in late October, six inches deep, by the south fence.";
    const QString answer = QStringLiteral("Your garden plan says to plant the tulip bulbs in late October, six inches deep.");
    ASSERT_TRUE(start({{"Documents/garden-plan.txt", plan}},
                      {toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Documents/garden-plan.txt")}}), answerTurn(answer)}));
    EXPECT_TRUE(answersFromTheFiles(chat, [&] { return desktop.sayAsAgentCommand(QStringLiteral("going by my garden plan, when do the tulips go in?")); },
                                    answer, 2, "late October"));
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))).value(QStringLiteral("garden-plan.txt")), plan);
    ASSERT_TRUE(desktop.stopPloxen());
}

// Said on the agent chord, a question about a file that names no document ("which garage is the car
// booked at"): only the model that reads spoken commands sees a file in it, and finds "car service".
// Finding it answers nothing, so the agent is handed the question with its file tools and that
// file to look for: the runtime searches, reads the file, and the answer made of its words is what
// the user reads. The model that reads the command is asked once; nothing is opened or changed.
TEST_F(AgentFileRequestsOnDesktop, SaidOnTheAgentChordAQuestionOnlyTheModelSeesAFileInIsAnsweredFromThatFile)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QByteArray service = "Car service booking. The car is booked in at Harbour Road Garage on 14 March at 8:30.";
    const QString garage = QStringLiteral("Your car service file says the car is booked in at Harbour Road Garage on 14 March at 8:30.");
    ASSERT_TRUE(start({{"Documents/car-service.txt", service}, {"Documents/garden-plan.txt", "Plant the tulips."}},
                      {toolTurn("find_files", {{QStringLiteral("query"), QStringLiteral("car service")}}),
                       toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Documents/car-service.txt")}}),
                       answerTurn(garage)}));
    desktop.backend().setChatRepliesFor(
        kChatModel, {test::FakeSupabaseBackend::chatReply(QStringLiteral(R"({"operation":"find_files","target":"car service"})"))});
    const qsizetype before = desktop.backend().requestsTo(kAgentModel).size();
    EXPECT_TRUE(answersFromTheFiles(
        chat, [&] { return desktop.sayAsAgentCommand(QStringLiteral("um, which garage is the car booked in at?")); }, garage, 3,
        "Harbour Road Garage", 1));
    // The run was told it is a look at the user's files that changes nothing.
    const QList<test::RecordedRequest> run = desktop.backend().requestsTo(kAgentModel).mid(before);
    ASSERT_FALSE(run.isEmpty()) << chat.log();
    for (const char* told : {"FILE WORKFLOW CONTEXT", "Mode: inspect", "Read-only mode."})
        EXPECT_TRUE(run.first().body.contains(told)) << told << "\n" << run.first().body.toStdString();
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))).value(QStringLiteral("car-service.txt")), service);
    ASSERT_TRUE(desktop.stopPloxen());
}

// The user turns the agent on in Settings → Assistant and types questions about what a file says.
// Asked about a named file, the runtime reads it and the model answers from its words: that answer
// is what the chat keeps, and the question is sent once, never again by itself. Asked whether any
// download mentions a thing, the question goes to the agent with its file tools, not to the chat
// model.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatAfterTheAgentIsTurnedOnAnAnswerReadFromAFileIsKept)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QByteArray notes = "Harbour notes. The ferry leaves at 7:40. The crane arrives on Tuesday at the north quay.";
    ASSERT_TRUE(start({{QStringLiteral("Downloads/notes-harbour.txt"), notes}}, {}, ChatAgentSwitch::turnedOnInSettings));
    ASSERT_TRUE(chat.turnOnAgent());
    const auto shownOverAtSpi = [&] { return chat.shownOverAtSpi(); };
    const QByteArray agentModel = "/functions/v1/agent-openai/v1/chat/completions";

    // A named file, read without a search or a listing before it.
    const QString read = QStringLiteral("notes-harbour.txt says the ferry leaves at 7:40 and the crane arrives on Tuesday.");
    desktop.backend().setChatReplies({toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Downloads/notes-harbour.txt")}}),
                                      answerTurn(read)});
    ASSERT_TRUE(chat.type(QStringLiteral("what does notes-harbour.txt in my Downloads say?"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return shownOverAtSpi().contains(read); }, 120s)) << shownOverAtSpi().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    EXPECT_TRUE(shownOverAtSpi().contains(read)) << shownOverAtSpi().toStdString();
    EXPECT_FALSE(shownOverAtSpi().contains(QStringLiteral("could not get to your files"))) << shownOverAtSpi().toStdString();
    // The model's two turns of that one run, and no third: the question was not sent again.
    QList<test::RecordedRequest> turns = desktop.backend().requestsTo(agentModel);
    ASSERT_EQ(turns.size(), 2) << chat.log();
    EXPECT_TRUE(turns.last().body.contains("The crane arrives on Tuesday")) << turns.last().body.toStdString();

    // Whether any download mentions a thing: the agent looks and reads, the chat model is not asked.
    const QString found = QStringLiteral("notes-harbour.txt in your Downloads mentions the crane: it arrives on Tuesday.");
    desktop.backend().setChatReplies({toolTurn("list_directory", {{QStringLiteral("path"), QStringLiteral("~/Downloads")}}),
                                      toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Downloads/notes-harbour.txt")}}),
                                      answerTurn(found)});
    ASSERT_TRUE(chat.type(QStringLiteral("do any of my downloads mention the crane?"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return shownOverAtSpi().contains(found); }, 120s)) << shownOverAtSpi().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    turns = desktop.backend().requestsTo(agentModel);
    ASSERT_EQ(turns.size(), 5) << chat.log();
    EXPECT_TRUE(turns.at(2).body.contains("read_file")) << "the run was not given the file tools";
    for (const char* untrue : {"could not get to your files", "{\"", "tool\":"})
        EXPECT_FALSE(shownOverAtSpi().contains(QString::fromLatin1(untrue))) << untrue << "\n" << shownOverAtSpi().toStdString();
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Downloads"))).value(QStringLiteral("notes-harbour.txt")), notes);
    ASSERT_TRUE(desktop.stopPloxen());
}

// The user turns the agent on in Settings → Assistant. Typed in the chat, a question about what is
// on the calendar is told truly that nothing here reads the calendar (no run over the files, no
// model asked); a copy is taken as the spoken command takes it: the application's alert names it,
// nothing is copied until the user's click, read after a while, and then the file is on the
// Desktop byte for byte and the chat says so.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatAfterTheAgentIsTurnedOnACalendarQuestionIsToldTrulyAndACopyWaitsForTheClick)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    ASSERT_TRUE(start({{QStringLiteral("Desktop/"), {}}, {QStringLiteral("Downloads/invoice-march.pdf"), "%PDF-1.4 invoice"}}, {},
                      ChatAgentSwitch::turnedOnInSettings));
    const QMap<QString, QByteArray> downloaded = fileRequestTree(home.filePath(QStringLiteral("Downloads")));
    ASSERT_TRUE(chat.turnOnAgent());
    const auto shownOverAtSpi = [&] { return chat.shownOverAtSpi(); };
    const auto modelTurns = [&] { return desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions").size(); };
    const qsizetype turnsBefore = modelTurns();

    ASSERT_TRUE(chat.type(QStringLiteral("what's on my calendar next week?"))) << desktop.error().toStdString() << chat.log();
    const QString truly = AgentRequestRouting::calendarNotReadableMessage();
    ASSERT_TRUE(test::waitUntil([&] { return shownOverAtSpi().contains(truly); }, 60s)) << shownOverAtSpi().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    EXPECT_FALSE(shownOverAtSpi().contains(QStringLiteral("could not get to your files"))) << shownOverAtSpi().toStdString();
    EXPECT_EQ(modelTurns(), turnsBefore) << "a model was asked what nothing here can read\n" << chat.log();

    const QMap<QString, QByteArray> copied{{QStringLiteral("invoice-march.pdf"), "%PDF-1.4 invoice"}};
    EXPECT_TRUE(chat.copiesAfterTheConfirm(QStringLiteral("copy the invoice pdf to my desktop"), QStringLiteral("Copy invoice-march.pdf to Desktop?"),
                                           home.filePath(QStringLiteral("Desktop")), copied, QStringLiteral("Copied invoice-march.pdf to Desktop."),
                                           home.filePath(QStringLiteral("Downloads"))));
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Downloads"))), downloaded);
    EXPECT_EQ(modelTurns(), turnsBefore) << chat.log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A question about the user's day, typed in the chat ("remind me what's on tomorrow") or said on
// the agent keys ("what have I got on Friday"), is no file request and no reminder: each is told
// truly that nothing here reads the calendar, and no model is asked. No reply carries the file
// search's status line, the failure of a prose answer to "undo that" included; its way out is
// about undoing, not about naming a file.
TEST_F(AgentFileRequestsOnDesktop, AQuestionAboutTheDayIsNoFileRequestAndNoReplyCarriesTheSearchsStatusLine)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QString undone = QStringLiteral("Sure, I have undone that for you.");
    ASSERT_TRUE(startOnTheAssistant({}, {answerTurn(undone)}));
    const QString truly = AgentRequestRouting::calendarNotReadableMessage();
    const QString statusLine = QStringLiteral("Ploxen file search is ready.");
    const auto shown = [&] { return chat.shownOverAtSpi() + QLatin1Char('\n') + chat.shown(); };
    const auto modelTurns = [&] { return desktop.backend().requestsTo(kAgentModel).size(); };

    ASSERT_TRUE(chat.type(QStringLiteral("remind me what's on tomorrow"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return chat.shownOverAtSpi().contains(truly); }, 60s)) << shown().toStdString() << "\n" << chat.log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("um, what have I got on Friday"))) << desktop.error().toStdString() << chat.log();
    // The typed answer stays in the chat; the spoken one shows beside it, in the hint.
    ASSERT_TRUE(test::waitUntil([&] { return chat.shown().count(truly) >= 2; }, 60s)) << shown().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    EXPECT_EQ(modelTurns(), 0) << "a model was asked what nothing here can read\n" << chat.log();
    for (const char* untrue : {"Create reminder", "Reminder set", "could not get to your files", "did not look at your files"})
        EXPECT_FALSE(shown().contains(QString::fromUtf8(untrue))) << untrue << "\n" << shown().toStdString();

    ASSERT_TRUE(chat.type(QStringLiteral("undo that"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return chat.shownOverAtSpi().contains(undone); }, 240s)) << shown().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    EXPECT_FALSE(shown().contains(statusLine)) << shown().toStdString();
    EXPECT_FALSE(desktop.logText().contains(statusLine)) << chat.log();
    EXPECT_TRUE(shown().contains(QStringLiteral("Undo takes back the newest change"))) << shown().toStdString();
    EXPECT_FALSE(shown().contains(QStringLiteral("naming the file or folder"))) << shown().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Typed in the chat as people say a copy ("put a copy of … on …", "make a copy of … in …"), the copy
// is a copy, not a move: the application's alert asks to copy, nothing is copied until the user's
// click on Confirm, read after a while, and then the folder said holds the file byte for byte while
// the original stays in Downloads. The rules read the words: no model is asked.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatACopySaidAsPeopleSayItWaitsForTheConfirmAndLeavesTheOriginal)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QByteArray invoice = "%PDF-1.4 invoice march, 3 pages";
    const QByteArray lease = "%PDF-1.4 harbour lease, signed";
    ASSERT_TRUE(startOnTheAssistant({{QStringLiteral("Desktop/"), {}},
                                     {QStringLiteral("Downloads/invoice-march.pdf"), invoice},
                                     {QStringLiteral("Downloads/harbour-lease.pdf"), lease}}));
    const QMap<QString, QByteArray> downloaded = fileRequestTree(home.filePath(QStringLiteral("Downloads")));
    const QString downloads = home.filePath(QStringLiteral("Downloads"));

    EXPECT_TRUE(chat.copiesAfterTheConfirm(QStringLiteral("put a copy of the invoice on my desktop"),
                                           QStringLiteral("Copy invoice-march.pdf to Desktop?"), home.filePath(QStringLiteral("Desktop")),
                                           {{QStringLiteral("invoice-march.pdf"), invoice}}, QStringLiteral("Copied invoice-march.pdf to Desktop."),
                                           downloads));
    EXPECT_TRUE(chat.copiesAfterTheConfirm(QStringLiteral("could you make a copy of the lease in my documents?"),
                                           QStringLiteral("Copy harbour-lease.pdf to Documents?"), home.filePath(QStringLiteral("Documents")),
                                           {{QStringLiteral("harbour-lease.pdf"), lease}}, QStringLiteral("Copied harbour-lease.pdf to Documents."),
                                           downloads));
    EXPECT_EQ(fileRequestTree(downloads), downloaded);
    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions").isEmpty()) << chat.log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A copy said with words after its folder that ask nothing ("… into my documents as well"), typed
// in the chat, is the copy into that folder; after it, "copy the … as well" and "and the … too"
// are the same copy of the files they name, each waiting in the alert for the user's Confirm. Said
// on the agent keys, a copy with such words is a copy into its folder too. No model is asked.
TEST_F(AgentFileRequestsOnDesktop, ACopyWithWordsAfterItsFolderAndTheCopiesThatFollowItUpWaitForTheConfirm)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QMap<QString, QByteArray> downloaded{{QStringLiteral("harbour-lease.pdf"), "%PDF-1.4 lease"},
                                               {QStringLiteral("ferry-tickets.pdf"), "%PDF-1.4 ferry"},
                                               {QStringLiteral("boat-papers.pdf"), "%PDF-1.4 boat"},
                                               {QStringLiteral("hotel-receipt.pdf"), "%PDF-1.4 hotel"}};
    ASSERT_TRUE(write(downloaded, QStringLiteral("Downloads")));
    ASSERT_TRUE(startOnTheAssistant({{QStringLiteral("Desktop/"), {}}}));
    const QString downloads = home.filePath(QStringLiteral("Downloads"));
    const QString documents = home.filePath(QStringLiteral("Documents"));
    const QMap<QString, QByteArray> downloadsBefore = fileRequestTree(downloads);
    QMap<QString, QByteArray> copied;
    const struct {
        const char* typed;
        const char* file;
    } copies[] = {
        {"copy the lease into my documents as well", "harbour-lease.pdf"},
        {"copy the ferry tickets as well", "ferry-tickets.pdf"},
        {"and the boat papers too", "boat-papers.pdf"},
    };
    for (const auto& c : copies) {
        const QString file = QString::fromLatin1(c.file);
        copied.insert(file, downloaded.value(file));
        EXPECT_TRUE(chat.copiesAfterTheConfirm(QString::fromLatin1(c.typed), QStringLiteral("Copy %1 to Documents?").arg(file), documents, copied,
                                               QStringLiteral("Copied %1 to Documents.").arg(file), downloads))
            << c.typed;
    }

    const auto alertTexts = [&] { return desktop.ownElementNames(kFileRequestTexts).join(QLatin1Char('|')); };
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("copy the hotel receipt onto my desktop too")))
        << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return alertTexts().contains(QStringLiteral("Copy hotel-receipt.pdf to Desktop?")); }, 60s))
        << alertTexts().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    EXPECT_TRUE(fileRequestTree(home.filePath(QStringLiteral("Desktop"))).isEmpty()) << "copied before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << chat.log();
    const QMap<QString, QByteArray> onTheDesktop{{QStringLiteral("hotel-receipt.pdf"), "%PDF-1.4 hotel"}};
    EXPECT_TRUE(test::waitUntil([&] { return fileRequestTree(home.filePath(QStringLiteral("Desktop"))) == onTheDesktop; }, 30s)) << chat.log();
    EXPECT_EQ(fileRequestTree(downloads), downloadsBefore);
    EXPECT_TRUE(desktop.backend().requestsTo(kAgentModel).isEmpty()) << chat.log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Typed in the chat, "undo that" is about the newest change. After a move made on its card and a
// copy confirmed in the application's alert, it offers to take away the copy, not to move the
// file back; clicked, only the copy goes. After a note moved to a drawer on its card, it says that
// the newest change cannot be undone, names it, and offers nothing.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatUndoIsOfTheNewestChangeACopyOrANoteMoveNeverTheOneBefore)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    ASSERT_TRUE(start({{QStringLiteral("Desktop/"), {}},
                       {QStringLiteral("Downloads/shopping-list.txt"), "eggs, flour"},
                       {QStringLiteral("Documents/budget-2027.txt"), "rent 900, food 300"}}));
    const QString root = QFileInfo(home.path()).canonicalFilePath();
    const QString filed = home.filePath(QStringLiteral("Documents/shopping-list.txt"));
    const QString copy = home.filePath(QStringLiteral("Desktop/budget-2027.txt"));
    const auto buttonShows = [&](const char* name) { return desktop.ownElementFrame(kFileRequestButton, QString::fromLatin1(name)).has_value(); };
    ASSERT_TRUE(openTheAssistant());

    // The change before: the shopping list moved into Documents on its card.
    desktop.backend().setChatReplies(
        {test::agentMoveTurn(QStringLiteral("~/Downloads/shopping-list.txt"), QStringLiteral("~/Documents/shopping-list.txt"))});
    ASSERT_TRUE(chat.type(QStringLiteral("put shopping-list.txt in my documents please"))) << desktop.error().toStdString() << chat.log();
    // The first agent turn provisions the runtime with npm and starts it.
    ASSERT_TRUE(chat.readAndClick(QStringLiteral("Move file"), 240s));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(filed); }, 60s)) << chat.log();

    // The newest change: a copy of the budget on the Desktop, confirmed in the alert.
    ASSERT_TRUE(chat.type(QStringLiteral("make a copy of my budget file on the desktop"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return chat.shownOverAtSpi().contains(QStringLiteral("Copy budget-2027.txt to Desktop?")); }, 60s))
        << chat.shownOverAtSpi().toStdString() << "\n" << chat.log();
    ASSERT_TRUE(chat.readAndClick(QStringLiteral("Confirm"), 10s));
    ASSERT_TRUE(test::waitUntil([&] { return chat.shownOverAtSpi().contains(QStringLiteral("Copied budget-2027.txt to Desktop.")); }, 60s))
        << chat.shownOverAtSpi().toStdString() << "\n" << chat.log();

    // "undo that" offers the copy's undo: the copy taken away, nothing moved back.
    desktop.backend().setChatReplies({toolTurn("undo_file_operation", {})});
    ASSERT_TRUE(chat.type(QStringLiteral("hmm, undo that"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return buttonShows("Undo"); }, 90s)) << chat.shown().toStdString() << "\n" << chat.log();
    EXPECT_TRUE(chat.shown().contains(QStringLiteral("Remove the copy: ") + root + QStringLiteral("/Desktop/budget-2027.txt")))
        << chat.shown().toStdString();
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("From: ") + root + QStringLiteral("/Documents/shopping-list.txt"))) << chat.shown().toStdString();
    test::pauseFor(kReadingTime);
    EXPECT_TRUE(QFile::exists(copy)) << "taken away before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Undo"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return !QFile::exists(copy); }, 60s)) << chat.shown().toStdString() << "\n" << chat.log();
    EXPECT_TRUE(test::waitUntil([&] { return chat.shown().contains(QStringLiteral("Removed the copy budget-2027.txt from Desktop.")); }, 30s))
        << chat.shown().toStdString();
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))),
              (QMap<QString, QByteArray>{{QStringLiteral("budget-2027.txt"), "rent 900, food 300"}, {QStringLiteral("shopping-list.txt"), "eggs, flour"}}));

    // A note moved to the Work drawer on its card is the newest change now: no undo takes it back,
    // and "undo that" says so of it, offering nothing.
    ASSERT_TRUE(chat.type(QStringLiteral("take a note: ferry times for the island trip"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return chat.shown().contains(QStringLiteral("Saved to Notes.")); }, 60s)) << chat.shown().toStdString();
    ASSERT_TRUE(chat.type(QStringLiteral("move that note to the work drawer"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(chat.readAndClick(QStringLiteral("Run"), 60s));
    ASSERT_TRUE(test::waitUntil([&] { return chat.shown().contains(QStringLiteral("Moved note to Work.")); }, 60s)) << chat.shown().toStdString();
    ASSERT_TRUE(chat.type(QStringLiteral("undo that please"))) << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil(
        [&] { return chat.shown().contains(QStringLiteral("Nothing was undone: the last change (Moved note to Work) cannot be undone.")); }, 90s))
        << chat.shown().toStdString() << "\n" << chat.log();
    test::pauseFor(kReadingTime);
    EXPECT_FALSE(buttonShows("Undo")) << chat.shown().toStdString();
    EXPECT_TRUE(QFile::exists(filed));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Downloads/shopping-list.txt"))));
    ASSERT_TRUE(desktop.stopPloxen());
}

namespace {

// A model turn that moves one of several files from Downloads to Documents, saying that more
// changes follow or not.
QByteArray oneOfSeveralMovesTurn(const QString& name, bool saysMore)
{
    QJsonObject args{{QStringLiteral("sourcePath"), QStringLiteral("~/Downloads/") + name},
                     {QStringLiteral("destinationPath"), QStringLiteral("~/Documents/") + name}};
    if (saysMore)
        args.insert(QStringLiteral("more"), true);
    return toolTurn("move_file", args);
}

}  // namespace

// Typed in the chat, a tidy of several PDFs is carried through: each move waits as a card that
// names its file, and once the user's click, given after reading it, has made one, the card of the
// next comes by itself, until every PDF is in Documents and the chat says the request is done.
// Nothing moves before its own click. The model says that more follows after the first move only:
// a model that forgets to say it still has the rest of the request carried through.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatATidyOfSeveralFilesOffersEachInTurnUntilAllAreFiled)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QStringList pdfs{QStringLiteral("invoice-march.pdf"), QStringLiteral("ferry-tickets.pdf"), QStringLiteral("harbour-lease.pdf")};
    QMap<QString, QByteArray> files;
    for (const QString& pdf : pdfs)
        files.insert(QStringLiteral("Downloads/") + pdf, "%PDF-1.4 " + pdf.toUtf8());
    const QString done = QStringLiteral("All three PDFs from your Downloads are in Documents now.");
    desktop.backend().scriptTheQuestionsAfterConfirmations();
    ASSERT_TRUE(startOnTheAssistant(files, {oneOfSeveralMovesTurn(pdfs[0], true), oneOfSeveralMovesTurn(pdfs[1], false),
                                            oneOfSeveralMovesTurn(pdfs[2], false), answerTurn(done)}));
    const QString root = QFileInfo(home.path()).canonicalFilePath();
    ASSERT_TRUE(chat.type(QStringLiteral("tidy up my downloads and put the pdfs with my other documents")))
        << desktop.error().toStdString() << chat.log();
    for (qsizetype i = 0; i < pdfs.size(); ++i) {
        SCOPED_TRACE(pdfs[i].toStdString());
        const QString shown = QStringLiteral("From: ") + root + QStringLiteral("/Downloads/") + pdfs[i];
        // The first agent turn provisions the runtime with npm and starts it.
        ASSERT_TRUE(test::waitUntil([&] { return chat.shown().contains(shown); }, i == 0 ? 240s : 90s))
            << "no card for it\n" << chat.shown().toStdString() << "\n" << chat.log();
        for (qsizetype later = i; later < pdfs.size(); ++later)
            EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Downloads/") + pdfs[later]))) << "moved before its click";
        ASSERT_TRUE(chat.readAndClick(QStringLiteral("Move file"), 30s));
        ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Documents/") + pdfs[i])); }, 60s)) << chat.log();
    }
    EXPECT_TRUE(test::waitUntil([&] { return chat.shown().contains(done); }, 60s)) << chat.shown().toStdString();
    EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Downloads"))), (QMap<QString, QByteArray>{{QStringLiteral("report.txt"), "q3 figures"}}));
    for (const QString& pdf : pdfs)
        EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))).value(pdf), "%PDF-1.4 " + pdf.toUtf8()) << pdf.toStdString();
    EXPECT_FALSE(chat.shown().contains(QStringLiteral("need attention"))) << chat.shown().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Typed in the chat in the words people use, a rename of a file on the Desktop waits as a "Rename
// file" card; once the user's click, given after reading it, has renamed the file in its folder,
// the card, the chat, History and the account's record tell it as a rename, never as a move, and
// the file is there under its new name, byte for byte. Its undo gives the old name back and says
// so.
TEST_F(AgentFileRequestsOnDesktop, TypedInTheChatARenameIsToldAsARenameOnItsCardInHistoryAndOnTheDisk)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const struct {
        const char* typed;
        const char* from;
        const char* to;
    } renames[] = {
        {"rename my notes.txt on the desktop to notes-final.txt", "notes.txt", "notes-final.txt"},
        {"hey can you rename packing-list.txt on my desktop to packing-list-june.txt please", "packing-list.txt", "packing-list-june.txt"},
        {"um could you rename the ferry timetable pdf on my desktop as ferry-2027.pdf for me", "ferry timetable.pdf", "ferry-2027.pdf"},
    };
    QMap<QString, QByteArray> desktopFiles;
    for (const auto& rename : renames)
        desktopFiles.insert(QString::fromLatin1(rename.from), QByteArray("bytes of ") + rename.from);
    QMap<QString, QByteArray> files;
    for (auto file = desktopFiles.cbegin(); file != desktopFiles.cend(); ++file)
        files.insert(QStringLiteral("Desktop/") + file.key(), file.value());
    ASSERT_TRUE(start(files));
    const QString root = QFileInfo(home.path()).canonicalFilePath();
    const QString renamedReceipt = QStringLiteral("File renamed\n1 renamed\nFinished.\n%1/Desktop\nRenamed 1 item.").arg(root);
    // Nothing on screen tells a rename as a move.
    const auto saysMoved = [&](const QString& shown) {
        for (const char* untrue : {"Files moved", "Moved 1 item", "Moved files", "Moving files", "moved 1 item", "Moved notes", "Moved packing",
                                   "Moved ferry", "I can move"})
            if (shown.contains(QString::fromLatin1(untrue)))
                return std::optional(std::string(untrue));
        return std::optional<std::string>();
    };
    ASSERT_TRUE(openTheAssistant());

    int renamed = 0;
    for (const auto& rename : renames) {
        SCOPED_TRACE(rename.typed);
        const QString from = QString::fromLatin1(rename.from);
        const QString to = QString::fromLatin1(rename.to);
        desktop.backend().setChatReplies({test::agentMoveTurn(QStringLiteral("~/Desktop/") + from, QStringLiteral("~/Desktop/") + to)});
        ASSERT_TRUE(chat.type(QString::fromLatin1(rename.typed))) << desktop.error().toStdString() << chat.log();
        // The first agent turn provisions the runtime with npm and starts it.
        const QString card = QStringLiteral("From: %1/Desktop/%2\nTo: %1/Desktop/%3\nRename file").arg(root, from, to);
        ASSERT_TRUE(test::waitUntil([&] { return chat.shown().contains(card); }, renamed == 0 ? 240s : 90s))
            << chat.shown().toStdString() << "\n" << chat.log();
        EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Desktop/") + from))) << "renamed before the click";
        ASSERT_TRUE(chat.readAndClick(QStringLiteral("Rename file"), 30s));
        ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Desktop/") + to)); }, 60s)) << chat.log();
        ++renamed;
        desktopFiles.insert(to, desktopFiles.take(from));
        EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Desktop"))), desktopFiles);
        // The card gives way to its receipt: a rename.
        EXPECT_TRUE(test::waitUntil([&] { return !chat.shown().contains(card) && chat.shown().contains(renamedReceipt); }, 30s))
            << chat.shown().toStdString();
        if (const auto untrue = saysMoved(chat.shown()))
            ADD_FAILURE() << "says \"" << *untrue << "\"\n" << chat.shown().toStdString();
    }
    EXPECT_TRUE(fileRequestTree(home.filePath(QStringLiteral("Documents"))).isEmpty());

    // Its undo gives the last file its old name back, in its folder, and says so.
    desktop.backend().setChatReplies({toolTurn("undo_file_operation", {})});
    ASSERT_TRUE(chat.type(QStringLiteral("hmm, undo that"))) << desktop.error().toStdString() << chat.log();
    const QString undoCard = QStringLiteral("From: %1/Desktop/ferry-2027.pdf\nTo: %1/Desktop/ferry timetable.pdf\nUndo").arg(root);
    ASSERT_TRUE(test::waitUntil([&] { return chat.shown().contains(undoCard); }, 90s)) << chat.shown().toStdString() << "\n" << chat.log();
    ASSERT_TRUE(chat.readAndClick(QStringLiteral("Undo"), 10s));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Desktop/ferry timetable.pdf"))); }, 60s)) << chat.log();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Desktop/ferry-2027.pdf"))));
    EXPECT_TRUE(test::waitUntil([&] { return !chat.shown().contains(undoCard) && chat.shown().contains(renamedReceipt); }, 30s))
        << chat.shown().toStdString();
    if (const auto untrue = saysMoved(chat.shown()))
        ADD_FAILURE() << "says \"" << *untrue << "\"\n" << chat.shown().toStdString();

    // The account's records, and History, tell each as a rename.
    const QStringList records = [&] {
        QStringList said;
        QDirIterator it(home.path(), {QStringLiteral("tasks.json")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                said.append(QString::fromUtf8(file.readAll()));
        }
        return said;
    }();
    for (const auto& rename : renames)
        EXPECT_TRUE(records.join(QLatin1Char('\n')).contains(QStringLiteral("Renamed %1 to %2.").arg(QString::fromLatin1(rename.from),
                                                                                                          QString::fromLatin1(rename.to))))
            << rename.typed << "\n" << records.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(records.join(QLatin1Char('\n')).contains(QStringLiteral("\"Moved "))) << records.join(QLatin1Char('\n')).toStdString();
    // History keeps the user's dictations and spoken commands: a request typed in the chat adds
    // no entry, and none tells a move.
    EXPECT_TRUE(desktop.historyEntries().isEmpty()) << QJsonDocument(desktop.historyEntries().value(0)).toJson().toStdString();
    ASSERT_TRUE(fileRequestClickShown(desktop, socket, QStringLiteral("History"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return chat.shown().contains(QStringLiteral("Keep history")); }, 20s))
        << chat.shown().toStdString();
    if (const auto untrue = saysMoved(chat.shown()))
        ADD_FAILURE() << "History says \"" << *untrue << "\"\n" << chat.shown().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Said with the agent's keys after a move, a copy waits in the application's alert for the user's
// Confirm, and what was done is told once it is done: the hint says what was copied where while
// the pill shows the command done. Its undo, said in everyday words on the same keys, asks before
// it takes the copy away, naming it, never the move before it; only the user's Confirm removes
// it, and the original and the moved file stay as they were. A new copy asked right after is made
// as the first was. No model is asked what any of it means, though the agent and its runtime are
// on.
TEST_F(AgentFileRequestsOnDesktop, SaidOnTheAgentKeysTheUndoOfACopyAsksAndTakesOnlyTheCopyAwayAfterTheConfirm)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QByteArray budget = "rent 900, food 300, ferry 45";
    ASSERT_TRUE(start({{QStringLiteral("Desktop/"), {}},
                       {QStringLiteral("Documents/budget-2027.txt"), budget},
                       {QStringLiteral("Downloads/receipt-ferry.jpg"), "jpeg ferry"}}));
    const QString deskFolder = home.filePath(QStringLiteral("Desktop"));
    const auto alertAsks = [&](const QString& question) { return chat.shownOverAtSpi().contains(question); };
    // What the user is told of a finished command: the hint's words, while the pill says it is done.
    const auto told = [&](const QString& words) {
        bool hinted = false;
        bool done = false;
        return test::waitUntil([&] {
            hinted = hinted || fileRequestShownTexts(socket).contains(words);
            done = done || desktop.ownElementNames(kFileRequestTexts).contains(QStringLiteral("Done"));
            return hinted && done;
        }, 60s);
    };
    const auto say = [&](const QString& words) { return desktop.waitUntilEveryCycleHasEnded() && desktop.sayAsAgentCommand(words); };

    // The change before: the ferry receipt moved into Documents.
    ASSERT_TRUE(say(QStringLiteral("could you get the ferry receipt out of my downloads and into documents")))
        << desktop.error().toStdString() << chat.log();
    ASSERT_TRUE(test::waitUntil([&] { return alertAsks(QStringLiteral("Move receipt-ferry.jpg to Documents?")); }, 60s))
        << chat.shownOverAtSpi().toStdString() << "\n" << chat.log();
    ASSERT_TRUE(chat.readAndClick(QStringLiteral("Confirm"), 10s));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Documents/receipt-ferry.jpg"))); }, 30s)) << chat.log();
    const QMap<QString, QByteArray> documents = fileRequestTree(home.filePath(QStringLiteral("Documents")));

    struct SpokenUndo {
        const char* copySaid;
        const char* undoSaid;
    };
    for (const SpokenUndo& round : {SpokenUndo{"make a copy of the budget file on the desktop", "um, take that copy back off my desktop"},
                                    SpokenUndo{"could you put a copy of my budget on the desktop", "hey can you undo that for me"}}) {
        SCOPED_TRACE(round.undoSaid);
        ASSERT_TRUE(say(QString::fromLatin1(round.copySaid))) << desktop.error().toStdString() << chat.log();
        ASSERT_TRUE(test::waitUntil([&] { return alertAsks(QStringLiteral("Copy budget-2027.txt to Desktop?")); }, 60s))
            << chat.shownOverAtSpi().toStdString() << "\n" << chat.log();
        ASSERT_TRUE(chat.readAndClick(QStringLiteral("Confirm"), 10s));
        EXPECT_TRUE(told(QStringLiteral("Copied budget-2027.txt to Desktop."))) << fileRequestShownTexts(socket).join(u'|').toStdString();
        ASSERT_EQ(fileRequestTree(deskFolder), (QMap<QString, QByteArray>{{QStringLiteral("budget-2027.txt"), budget}})) << chat.log();

        ASSERT_TRUE(say(QString::fromLatin1(round.undoSaid))) << desktop.error().toStdString() << chat.log();
        ASSERT_TRUE(test::waitUntil([&] { return alertAsks(QStringLiteral("Remove the copy budget-2027.txt from Desktop?")); }, 60s))
            << chat.shownOverAtSpi().toStdString() << "\n" << chat.log();
        test::pauseFor(kReadingTime);
        EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Desktop/budget-2027.txt")))) << "taken away before the click";
        ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << chat.log();
        EXPECT_TRUE(told(QStringLiteral("Removed the copy budget-2027.txt from Desktop."))) << fileRequestShownTexts(socket).join(u'|').toStdString();
        EXPECT_TRUE(fileRequestTree(deskFolder).isEmpty()) << chat.log();
        EXPECT_EQ(fileRequestTree(home.filePath(QStringLiteral("Documents"))), documents) << "the original or the move before changed";
    }
    for (const char* untrue : {"could not get to your files", "no file or folder is selected", "local agent lane", "Nothing dictated"})
        EXPECT_FALSE(chat.log().find(untrue) != std::string::npos) << untrue;
    EXPECT_TRUE(desktop.backend().requestsTo(kAgentModel).isEmpty()) << chat.log();
    EXPECT_TRUE(desktop.backend().requestsTo(kChatModel).isEmpty()) << chat.log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Said on the agent keys, a file named by some of its words, in English or German and wherever it
// lies in the home, is the one a find names on screen (a name holding a kind's word, "the holiday
// photo list", by all its words), a copy and a move take once the user's click on the
// application's alert says so, and a take-back puts where it was; its neighbours that share a word
// stay. An undo that names its change ("undo the copy of …") asks about that change, though the
// move came after it, and takes only it away after the click. A screen reader hears what moved
// where once, by the file's name and its folder's. No model is asked what the words mean.
TEST_F(AgentFileRequestsOnDesktop, SaidOnTheAgentKeysAFileNamedBySomeOfItsWordsIsTheOneFoundCopiedMovedAndPutBack)
{
    ASSERT_TRUE(switchAgent(ChatAgentSwitch::onWithoutItsRuntime));
    const QMap<QString, QByteArray> boat{{QStringLiteral("boat-papers.pdf"), "%PDF-1.4 boat papers"},
                                         {QStringLiteral("boat-trip-photos.txt"), "harbour, crane"}};
    const QMap<QString, QByteArray> downloaded{{QStringLiteral("Steuererklaerung-2025.pdf"), "%PDF-1.4 Steuer 2025"},
                                               {QStringLiteral("Steuerbescheid-2023.pdf"), "%PDF-1.4 Bescheid"}};
    ASSERT_TRUE(write(boat, QStringLiteral("Documents/Boat")));
    ASSERT_TRUE(write(downloaded, QStringLiteral("Downloads")));
    ASSERT_TRUE(write({{QStringLiteral("Desktop/"), {}},
                       {QStringLiteral("Documents/holiday-photo-list.pdf"), "%PDF-1.4 photo list"},
                       {QStringLiteral("Pictures/holiday-crete.jpg"), "jpeg crete"}}));
    ASSERT_TRUE(launch());
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto alertTexts = [&] { return desktop.ownElementNames(kFileRequestTexts).join(QLatin1Char('|')); };
    const QString desk = home.filePath(QStringLiteral("Desktop"));
    const QString downloads = home.filePath(QStringLiteral("Downloads"));
    const QString boatFolder = home.filePath(QStringLiteral("Documents/Boat"));

    // A find names the file, two folders down, by the words said.
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("where did I put the boat papers"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] {
        return fileRequestShownTexts(socket).contains(QStringLiteral("Found 1 file matching \"boat papers\": boat-papers.pdf in Documents/Boat."));
    }, 30s)) << fileRequestShownTexts(socket).join(QLatin1Char('|')).toStdString() << "\n" << log();

    // A name that holds a kind's word is found by all its words, never taken for a photo.
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("where did I put the holiday photo list"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] {
        return fileRequestShownTexts(socket).contains(
            QStringLiteral("Found 1 file matching \"holiday photo list\": holiday-photo-list.pdf in Documents."));
    }, 30s)) << fileRequestShownTexts(socket).join(QLatin1Char('|')).toStdString() << "\n" << log();

    // A copy of the same words takes the same file, after the click.
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("um, could you copy the boat papers to my desktop"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return alertTexts().contains(QStringLiteral("Copy boat-papers.pdf to Desktop?")); }, 60s))
        << alertTexts().toStdString() << "\n" << log();
    test::pauseFor(kReadingTime);
    EXPECT_TRUE(fileRequestTree(desk).isEmpty()) << "copied before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    const QMap<QString, QByteArray> copied{{QStringLiteral("boat-papers.pdf"), "%PDF-1.4 boat papers"}};
    EXPECT_TRUE(test::waitUntil([&] { return fileRequestTree(desk) == copied; }, 30s)) << log();
    EXPECT_EQ(fileRequestTree(boatFolder), boat);

    // Said in German, a move of the tax return takes that file, not the tax notice beside it.
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("verschiebe meine Steuererklärung auf den Schreibtisch")))
        << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return alertTexts().contains(QStringLiteral("Move Steuererklaerung-2025.pdf to Desktop?")); }, 60s))
        << alertTexts().toStdString() << "\n" << log();
    test::pauseFor(kReadingTime);
    EXPECT_EQ(fileRequestTree(downloads), downloaded) << "moved before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(QStringLiteral("Desktop/Steuererklaerung-2025.pdf"))); }, 30s)) << log();
    const QString moved = QStringLiteral("Moved Steuererklaerung-2025.pdf to Desktop.");
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownAnnouncements().contains(moved); }, 30s))
        << desktop.ownAnnouncements().join(QLatin1Char('|')).toStdString();
    test::pauseFor(kReadingTime);
    // Each outcome heard once, in the words the screen showed.
    for (const QString& told : {QStringLiteral("Found 1 file matching \"boat papers\": boat-papers.pdf in Documents/Boat."),
                                QStringLiteral("Copied boat-papers.pdf to Desktop."), moved})
        EXPECT_EQ(desktop.ownAnnouncements().count(told), 1) << told.toStdString() << "\n"
                                                             << desktop.ownAnnouncements().join(QLatin1Char('|')).toStdString();
    for (const QString& heard : desktop.ownAnnouncements())
        EXPECT_FALSE(heard.contains(home.path())) << "a whole path was read out: " << heard.toStdString();
    EXPECT_EQ(fileRequestTree(downloads).keys(), QStringList{QStringLiteral("Steuerbescheid-2023.pdf")});

    // An undo that names its change takes back that one, though the move came after it: the
    // alert asks about the copy, and only the click takes it away; the moved file stays.
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("undo the copy of the boat papers"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return alertTexts().contains(QStringLiteral("Remove the copy boat-papers.pdf from Desktop?")); }, 60s))
        << alertTexts().toStdString() << "\n" << log();
    test::pauseFor(kReadingTime);
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Desktop/boat-papers.pdf")))) << "taken away before the click";
    ASSERT_TRUE(desktop.clickOwnElement(kFileRequestButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(home.filePath(QStringLiteral("Desktop/boat-papers.pdf"))); }, 30s)) << log();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Desktop/Steuererklaerung-2025.pdf")))) << "the move was taken back";
    EXPECT_EQ(fileRequestTree(boatFolder), boat);

    // Put back right after, by its words: where it was, whole.
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("leg meine Steuererklärung wieder zurück"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return fileRequestTree(downloads) == downloaded; }, 30s))
        << fileRequestTree(downloads).keys().join(QLatin1Char(' ')).toStdString() << "\n" << log();
    EXPECT_TRUE(fileRequestTree(desk).isEmpty());
    EXPECT_TRUE(desktop.backend().requestsTo(kAgentModel).isEmpty()) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A question shaped as the calendar's that names a document the user keeps is answered from that
// document, typed in the chat ("when is my next check-up according to my vaccination schedule")
// and said on the agent keys in German ("… laut meinem Impfplan"): the runtime reads the file and
// the answer made of its words is what the user reads, never that nothing reads the calendar.
// Typed then, a copy of a file named by some of its words, two folders down, waits for the
// click on the application's alert and copies that file.
TEST_F(AgentFileRequestsOnDesktop, ACalendarQuestionNamingADocumentIsAnsweredFromItAndACopyByItsWordsWaitsForTheClick)
{
    PLOXEN_NEEDS_AGENT_RUNTIME();
    const QString checkUp = QStringLiteral("Your next check-up is on 14 May 2027, going by your vaccination schedule.");
    ASSERT_TRUE(startOnTheAssistant(
        {{QStringLiteral("Documents/vaccination-schedule.pdf"),
          test::smallPdf(QStringLiteral("Next check-up: 14 May 2027"), QStringLiteral("Vaccination schedule"))},
         {QStringLiteral("Documents/Gesundheit/Impfplan.pdf"), test::smallPdf(QStringLiteral("Auffrischung: Juni 2027"), QStringLiteral("Impfplan"))},
         {QStringLiteral("Documents/Boat/boat-papers.pdf"), "%PDF-1.4 boat papers"},
         {QStringLiteral("Desktop/"), {}}},
        {toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Documents/vaccination-schedule.pdf")}}), answerTurn(checkUp)}));
    const QString truly = AgentRequestRouting::calendarNotReadableMessage();
    EXPECT_TRUE(answersFromTheFiles(
        chat, [&] { return chat.type(QStringLiteral("when is my next check-up according to my vaccination schedule?")); }, checkUp, 2,
        "14 May 2027"));
    EXPECT_FALSE(chat.shownOverAtSpi().contains(truly)) << chat.shownOverAtSpi().toStdString();

    const QString booster = QStringLiteral("Laut deinem Impfplan ist die nächste Auffrischung im Juni 2027.");
    desktop.backend().setChatReplies(
        {toolTurn("read_file", {{QStringLiteral("path"), QStringLiteral("~/Documents/Gesundheit/Impfplan.pdf")}}), answerTurn(booster)});
    EXPECT_TRUE(answersFromTheFiles(
        chat, [&] { return desktop.sayAsAgentCommand(QStringLiteral("wann ist die nächste Auffrischung laut meinem Impfplan")); }, booster, 2,
        "Juni 2027"));
    EXPECT_FALSE(chat.shown().contains(truly)) << chat.shown().toStdString();

    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << chat.log();
    EXPECT_TRUE(chat.copiesAfterTheConfirm(QStringLiteral("could you copy the boat papers to my desktop"),
                                           QStringLiteral("Copy boat-papers.pdf to Desktop?"), home.filePath(QStringLiteral("Desktop")),
                                           {{QStringLiteral("boat-papers.pdf"), "%PDF-1.4 boat papers"}},
                                           QStringLiteral("Copied boat-papers.pdf to Desktop."), home.filePath(QStringLiteral("Documents/Boat"))));
    ASSERT_TRUE(desktop.stopPloxen());
}
