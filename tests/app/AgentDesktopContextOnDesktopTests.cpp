// What the agent reads of the user's desktop, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h) with the real agent runtime under the real `node`: a signed-in user
// with the agent switched on has a page open in Chromium or Firefox, or has copied files in the
// file manager (Thunar), and asks with the agent chord. The runtime's loop asks the loopback
// backend's model (scripted: the desktop tool, then the answer), and the model's last turn is
// given what the application read: the page's address and title, the files picked.

#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <functional>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QByteArray kDesktopContextModelPath = "/functions/v1/agent-openai/v1/chat/completions";
const QByteArray kDesktopContextClassifierPath = "/functions/v1/research-chat";
const QString kDesktopContextDone = QStringLiteral("Cycle finished outcome=completedWithoutInjection(success=true)");

QByteArray desktopContextTurn(const QJsonObject& turn)
{
    return test::FakeSupabaseBackend::chatReply(QString::fromUtf8(QJsonDocument(turn).toJson(QJsonDocument::Compact)));
}

class AgentDesktopContextOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        for (const char* program : {"node", "npm", "chromium", "firefox-esr", "thunar"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                PLOXEN_MISSING_REAL_COMPONENT() << program << " (scripts/bootstrap installs it)";
        }
        desktop_.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
        ASSERT_TRUE(desktop_.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    }

    std::string log() const { return desktop_.logText().toStdString(); }
    QString home() { return desktop_.environment().value(QStringLiteral("HOME")); }

    // Says `heard` with the agent chord where the user is, the model calling `tool` and then
    // answering: what the application answered the tool, as the model's last turn was given it.
    QJsonObject askWithTool(const QString& heard, const QString& tool)
    {
        // The runtime's two model turns; the classifier of native operations, where the request
        // goes by it (a question about what the files say does not), finds no plan.
        desktop_.backend().setChatRepliesFor(kDesktopContextClassifierPath, {desktopContextTurn({})});
        desktop_.backend().setChatRepliesFor(
            kDesktopContextModelPath, {desktopContextTurn({{QStringLiteral("tool"), tool}, {QStringLiteral("args"), QJsonObject{}}}),
                                       desktopContextTurn({{QStringLiteral("answer"), QStringLiteral("Here it is.")}})});
        const qsizetype done = desktop_.logText().count(kDesktopContextDone);
        const qsizetype turns = desktop_.backend().requestsTo(kDesktopContextModelPath).size();
        EXPECT_TRUE(desktop_.sayAsAgentCommandWhereFocused(heard)) << desktop_.error().toStdString() << log();
        EXPECT_TRUE(test::waitUntil([&] { return desktop_.logText().count(kDesktopContextDone) > done; }, 120s)) << log();
        const auto asked = desktop_.backend().requestsTo(kDesktopContextModelPath);
        // The classifier asks elsewhere; the runtime's two turns come here.
        EXPECT_GE(asked.size(), turns + 2) << log();
        if (asked.size() < turns + 2)
            return {};
        const QJsonArray messages = asked.last().json().object().value(QStringLiteral("messages")).toArray();
        const QString prefix = QStringLiteral("Result of %1: ").arg(tool);
        const QString result = messages.last().toObject().value(QStringLiteral("content")).toString();
        EXPECT_TRUE(result.startsWith(prefix)) << result.toStdString();
        return QJsonDocument::fromJson(result.mid(prefix.size()).toUtf8()).object();
    }

    test::PloxenOnDesktop desktop_;
};

}  // namespace

// The user reads a page in Chromium, then in Firefox, and asks which page it is: each time the
// agent is given that browser's front tab, its address and title.
TEST_F(AgentDesktopContextOnDesktop, TheAgentIsGivenThePageInFrontInChromiumAndInFirefox)
{
    test::FakeHttpServer site;
    site.route("GET", "/tides.html",
               test::FakeHttpServer::Response::text(
                   200, "<!doctype html><html><head><title>Harbour Tides Today</title></head><body><h1>High water at noon</h1></body></html>",
                   "text/html; charset=utf-8"));
    ASSERT_TRUE(site.start()) << site.errorString().toStdString();
    const QString page = site.url("/tides.html").toString();
    // Their own profiles, as a user's browser has: no first-run pages, no keyring asked for.
    const QString firefoxProfile = desktop_.workPath(QStringLiteral("firefox-profile"));
    ASSERT_TRUE(QDir().mkpath(firefoxProfile));
    QFile prefs(firefoxProfile + QStringLiteral("/user.js"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write("user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                "user_pref(\"datareporting.policy.dataSubmissionPolicyBypassNotification\", true);\n"
                "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n");
    prefs.close();
    struct Browser {
        QString program;
        QStringList arguments;
        QString window;
        QString identifier;
    };
    // As root (the test machines) Chromium runs only without its sandbox.
    const QList<Browser> browsers{
        {QStringLiteral("chromium"),
         {QStringLiteral("--no-sandbox"), QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
          QStringLiteral("--password-store=basic"), QStringLiteral("--user-data-dir=") + desktop_.workPath(QStringLiteral("chromium-profile")), page},
         QStringLiteral("Harbour Tides Today - Chromium"), QStringLiteral("Chromium")},
        {QStringLiteral("firefox-esr"), {QStringLiteral("--no-remote"), QStringLiteral("--profile"), firefoxProfile, page},
         QStringLiteral("Harbour Tides Today — Mozilla Firefox"), QStringLiteral("firefox-esr")},
    };
    for (const Browser& browser : browsers) {
        SCOPED_TRACE(browser.program.toStdString());
        ASSERT_TRUE(desktop_.startApplication(browser.program, browser.arguments, browser.window)) << desktop_.error().toStdString();
        const QJsonObject read = askWithTool(QStringLiteral("which page is open in my browser"), QStringLiteral("get_active_browser_page"));
        EXPECT_TRUE(read.value(QStringLiteral("success")).toBool()) << QJsonDocument(read).toJson().toStdString() << log();
        EXPECT_EQ(read.value(QStringLiteral("url")).toString(), page);
        EXPECT_EQ(read.value(QStringLiteral("title")).toString(), QStringLiteral("Harbour Tides Today"));
        EXPECT_EQ(read.value(QStringLiteral("bundleIdentifier")).toString(), browser.identifier);
    }
    ASSERT_TRUE(desktop_.stopPloxen());
}

// The user selects the files in a Documents folder in the file manager, copies them, and asks
// which files they copied, what they copied there, and to summarise these files: each time the
// agent is given those files, and the run that read them ends well (a run held to a search it had
// no need of would end as a failure to reach the files). Then they dictate a line into a field:
// Ploxen pastes it through the clipboard and puts the user's copy back, holding it itself now, and
// the files are still what the user copied.
TEST_F(AgentDesktopContextOnDesktop, TheAgentIsGivenTheFilesTheUserCopiedInTheFileManager)
{
    const QDir documents(home() + QStringLiteral("/Documents"));
    ASSERT_TRUE(documents.mkpath(QStringLiteral(".")));
    for (const QString& name : {QStringLiteral("harbour-lease.pdf"), QStringLiteral("tide tables.txt")}) {
        QFile file(documents.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    }
    ASSERT_TRUE(desktop_.startApplication(QStringLiteral("thunar"), {documents.path()}, QStringLiteral("Documents - Thunar")))
        << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.pressKey(QStringLiteral("ctrl+a")) && desktop_.pressKey(QStringLiteral("ctrl+c"))) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.clipboard().contains(QStringLiteral("harbour-lease.pdf")); }, 10s))
        << "the file manager copied nothing: " << desktop_.clipboard().toStdString();
    const auto dictateIntoTheField = [&] {
        const QString said = QStringLiteral("Meet me at the harbour.");
        const qsizetype restored = desktop_.logText().count(QStringLiteral("Clipboard restored"));
        EXPECT_TRUE(desktop_.sayAsDictation(said)) << desktop_.error().toStdString() << log();
        EXPECT_TRUE(test::waitUntil([&] { return desktop_.fieldText().contains(QStringLiteral("at the harbour")); }, 30s)) << desktop_.fieldText().toStdString() << log();
        EXPECT_TRUE(test::waitUntil([&] { return desktop_.logText().count(QStringLiteral("Clipboard restored")) > restored; }, 30s)) << log();
        EXPECT_TRUE(desktop_.clipboard().contains(QStringLiteral("harbour-lease.pdf"))) << desktop_.clipboard().toStdString();
    };
    const struct {
        const char* holder;
        std::function<void()> before;
        QStringList asked;
    } rounds[] = {
        {"the file manager holds the copy", {},
         {QStringLiteral("list the files I copied"), QStringLiteral("what did I copy in the file manager"), QStringLiteral("summarize these files")}},
        {"Ploxen holds the copy it put back", dictateIntoTheField, {QStringLiteral("summarize these files")}},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.holder);
        if (round.before)
            round.before();
        for (const QString& asked : round.asked) {
            SCOPED_TRACE(asked.toStdString());
            const QJsonObject picked = askWithTool(asked, QStringLiteral("get_finder_selection"));
            ASSERT_TRUE(picked.value(QStringLiteral("success")).toBool()) << QJsonDocument(picked).toJson().toStdString() << log();
            EXPECT_EQ(picked.value(QStringLiteral("count")).toInt(), 2);
            QStringList names;
            for (const QJsonValue& item : picked.value(QStringLiteral("items")).toArray()) {
                names.append(item[QStringLiteral("name")].toString());
                EXPECT_TRUE(item[QStringLiteral("exists")].toBool());
                EXPECT_EQ(item[QStringLiteral("path")].toString(), documents.filePath(item[QStringLiteral("name")].toString()));
            }
            names.sort();
            EXPECT_EQ(names, (QStringList{QStringLiteral("harbour-lease.pdf"), QStringLiteral("tide tables.txt")}));
        }
    }
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("could not get to your files"))) << log();
    ASSERT_TRUE(desktop_.stopPloxen());
}
