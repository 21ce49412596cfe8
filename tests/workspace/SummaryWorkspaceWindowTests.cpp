#include "ui/workspace/SummaryWorkspaceWindowController.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// The web engine's scheme and set-up must exist before the test main makes the application.
const bool webEnginePrepared = (prepareSummaryWorkspaceWebEngine(), true);

// Every Qt message of the run, from its start (whichever test builds the first view), passed on.
QStringList& qtMessages()
{
    static QStringList messages;
    return messages;
}
QtMessageHandler& passedOn()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}
void recordQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    qtMessages().append(message);
    if (passedOn())
        passedOn()(type, context, message);
}
const bool qtMessagesRecorded = (passedOn() = qInstallMessageHandler(&recordQtMessage), true);

// The web engine's helper processes this process started (the zygote's renderers are its
// grandchildren), not counting those that ended, nor the two zygotes: Chromium forks them when
// the engine starts, and they stay as long as the engine, which cannot start again in a process.
int webEngineProcesses()
{
    struct Entry {
        pid_t parent;
        bool webEngine;
    };
    QHash<pid_t, Entry> table;
    QDirIterator entries(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString folder = entries.next();
        bool number = false;
        const pid_t pid = QFileInfo(folder).fileName().toInt(&number);
        QFile stat(folder + QStringLiteral("/stat"));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[0] == "Z")
            continue;
        // Forked by a zygote, a renderer keeps the zygote's command line: only the children of
        // this process with it are the zygotes.
        const pid_t parent = fields[1].toInt();
        QFile command(folder + QStringLiteral("/cmdline"));
        const bool zygote = parent == ::getpid() && command.open(QIODevice::ReadOnly) && command.readAll().contains("--type=zygote");
        table.insert(pid, Entry{parent, text.contains("(QtWebEngineProc") && !zygote});
    }
    int count = 0;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        pid_t up = it->parent;
        for (int depth = 0; depth < 8 && up > 1 && up != ::getpid(); ++depth)
            up = table.value(up, Entry{0, false}).parent;
        count += it->webEngine && up == ::getpid() ? 1 : 0;
    }
    return count;
}

SummaryWorkspaceDocument sampleDocument(const QString& title, const QString& markdown)
{
    SummaryWorkspaceDocument doc;
    doc.kind = SummaryWorkspaceDocumentKind::researchSummary;
    doc.title = title;
    doc.metaLine = QStringLiteral("Selection • 1 source");
    doc.markdown = markdown;
    doc.primaryAction = QStringLiteral("copy");
    doc.actions = {EditorDocumentAction::copy, EditorDocumentAction::email};
    doc.sources = {{QStringLiteral("Example"), QStringLiteral("Web"), QStringLiteral("https://example.org/source")}};
    return doc;
}

struct WorkspaceFixture : ::testing::Test {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    QList<QUrl> opened;
    std::unique_ptr<SummaryWorkspaceWindowController> controller;

    void SetUp() override
    {
        scope.transition(QUuid::createUuid());
        controller = std::make_unique<SummaryWorkspaceWindowController>(
            SummaryWorkspaceWindowController::Services{&scope, [this](const QUrl& url) { opened.append(url); }});
        ASSERT_NE(controller->window(), nullptr);
    }

    void showAndWait(const QString& title, QUuid* shown = nullptr)
    {
        const QUuid id = controller->showSummary(sampleDocument(title, QStringLiteral("Body of ") + title), EditorDocumentExportPayload(QString(), QString()),
                                std::nullopt, {});
        if (shown)
            *shown = id;
        ASSERT_TRUE(waitUntil([this] { return controller->bridgeReady() && controller->hasLoadedPage(); }, 30s));
        ASSERT_TRUE(waitUntil([&] { return pageValue(QStringLiteral("document.getElementById('title').textContent")).toString() == title; }, 10s));
    }

    QVariant pageValue(const QString& script)
    {
        std::optional<QVariant> value;
        controller->evaluate(script, [&value](const QVariant& result) { value = result; });
        EXPECT_TRUE(waitUntil([&value] { return value.has_value(); }, 10s)) << script.toStdString();
        return value.value_or(QVariant());
    }
};

TEST_F(WorkspaceFixture, ThePageShowsTheDocumentSanitizedAndPostsItsButtonsAndLinks)
{
    QList<std::pair<EditorDocumentAction, EditorDocumentExportPayload>> actions;
    const SummaryWorkspaceDocument doc = sampleDocument(
        QStringLiteral("Costs"), QStringLiteral("## Why\n\n**Risk:** high, see [the report](https://example.org/report).\n\n<img src=x onerror=alert(1)>\n\n"
                                  "![chart](https://tracker.example/pixel.png)"));
    controller->showSummary(doc, EditorDocumentExportPayload(QStringLiteral("Fallback"), QStringLiteral("fallback text")), std::nullopt,
                            [&actions](EditorDocumentAction action, const EditorDocumentExportPayload& payload) { actions.append({action, payload}); });
    EXPECT_EQ(controller->window()->title(), QStringLiteral("Costs"));
    ASSERT_TRUE(waitUntil([this] { return controller->bridgeReady() && controller->hasLoadedPage(); }, 30s));
    ASSERT_TRUE(waitUntil([this] { return pageValue(QStringLiteral("document.getElementById('title').textContent")).toString() == "Costs"; }, 10s));

    EXPECT_EQ(pageValue(QStringLiteral("document.querySelector('#body strong').textContent")).toString(), QStringLiteral("Risk:"));
    // Raw HTML in the Markdown stays text: markdown-it leaves it unrendered, DOMPurify drops the rest,
    // and a Markdown image too.
    EXPECT_EQ(pageValue(QStringLiteral("document.querySelectorAll('#body img').length")).toInt(), 0);
    EXPECT_EQ(pageValue(QStringLiteral("Array.from(document.querySelectorAll('#actions button')).map(b => b.textContent + (b.className ? '*' : '')).join(',')")).toString(),
              QStringLiteral("Copy*,Email"));

    pageValue(QStringLiteral("document.querySelector('#actions button').click()"));
    ASSERT_TRUE(waitUntil([&actions] { return !actions.isEmpty(); }, 10s));
    EXPECT_EQ(actions[0].first, EditorDocumentAction::copy);
    EXPECT_EQ(actions[0].second.title, QStringLiteral("Costs"));
    EXPECT_TRUE(actions[0].second.plainText.contains(QStringLiteral("Risk: high")));
    EXPECT_TRUE(actions[0].second.html.value_or(QString()).contains(QStringLiteral("<strong>Risk:</strong>")));
    // A Markdown image is neither shown nor exported: the exported HTML fetches nothing.
    EXPECT_FALSE(actions[0].second.html.value_or(QString()).contains(QStringLiteral("<img"))) << actions[0].second.html->toStdString();
    EXPECT_EQ(actions[0].second.markdownText, doc.markdown.trimmed());

    pageValue(QStringLiteral("document.querySelector('#body a').click()"));
    ASSERT_TRUE(waitUntil([this] { return !opened.isEmpty(); }, 10s));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/report"))});

}

TEST_F(WorkspaceFixture, AnAccountChangeForgetsEverythingAndTheOldPageIsNoLongerHeard)
{
    const SummaryWorkspaceDocument doc = sampleDocument(QStringLiteral("Old"), QStringLiteral("Body"));
    int calls = 0;
    controller->showSummary(doc, EditorDocumentExportPayload(QString(), QString()), std::nullopt,
                            [&calls](EditorDocumentAction, const EditorDocumentExportPayload&) { ++calls; });
    ASSERT_TRUE(waitUntil([this] { return controller->bridgeReady(); }, 30s));
    QPointer<QQuickWindow> old = controller->window();
    scope.transition(QUuid::createUuid());
    EXPECT_NE(controller->window(), old.data());
    EXPECT_FALSE(controller->reopenDocument(doc.id));
    EXPECT_EQ(controller->archivedCount(), 0);
    EXPECT_FALSE(controller->currentDocument());
    EXPECT_EQ(controller->window()->title(), QStringLiteral("Summary Workspace"));
    EXPECT_EQ(calls, 0);
}

TEST_F(WorkspaceFixture, ThePageCannotBeNavigatedAwayNorOpenWindows)
{
    controller->showSummary(sampleDocument(QStringLiteral("Costs"), QStringLiteral("Body")), EditorDocumentExportPayload(QString(), QString()),
                            std::nullopt, {});
    ASSERT_TRUE(waitUntil([this] { return controller->bridgeReady() && controller->hasLoadedPage(); }, 30s));
    const struct {
        const char* name;
        const char* script;
    } attempts[] = {
        {"another site", "location.href = 'https://example.org/away'"},
        {"a local file", "location.href = 'file:///etc/passwd'"},
        {"a form sent elsewhere", "var f = document.createElement('form'); f.action = 'https://example.org/form'; document.body.appendChild(f); f.submit()"},
        {"a new window", "window.open('https://example.org/new')"},
    };
    int refused = 0;
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        pageValue(QString::fromUtf8(attempt.script));
        ASSERT_TRUE(waitUntil([&] { return controller->refusedNavigationCount() == refused + 1; }, 10s));
        ++refused;
        EXPECT_TRUE(pageValue(QStringLiteral("location.href")).toString().startsWith(QStringLiteral("summary-workspace://app/")));
        EXPECT_EQ(pageValue(QStringLiteral("document.getElementById('title').textContent")).toString(), QStringLiteral("Costs"));
    }
    EXPECT_FALSE(controller->showsFallback());
    EXPECT_TRUE(opened.isEmpty()) << "a refused navigation opens nothing elsewhere either";
}

// A closed workspace keeps no web engine: its page and profile go once it has been hidden for the
// release delay, the engine's processes end with them, and the next show builds them again.
TEST_F(WorkspaceFixture, AClosedWorkspaceLetsItsWebEngineGoAndTheNextShowBuildsItAgain)
{
    SummaryWorkspaceWindowController::Services services{&scope, {}};
    services.releaseDelay = 0ms;
    controller = std::make_unique<SummaryWorkspaceWindowController>(services);
    QUuid first;
    showAndWait(QStringLiteral("First"), &first);
    EXPECT_GT(webEngineProcesses(), 0);

    controller->closeSummary();
    ASSERT_TRUE(waitUntil([this] { return controller->window() == nullptr; }, 10s)) << "the hidden page was kept";
    EXPECT_TRUE(waitUntil([] { return webEngineProcesses() == 0; }, 60s)) << webEngineProcesses() << " web engine processes left";

    showAndWait(QStringLiteral("Second"));
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(controller->archivedCount(), 2);
    controller->window()->close();
    ASSERT_TRUE(waitUntil([this] { return controller->window() == nullptr; }, 10s)) << "a window closed by the user kept its page";
    EXPECT_TRUE(controller->reopenDocument(first));
    ASSERT_TRUE(waitUntil([this] { return controller->bridgeReady() && controller->hasLoadedPage(); }, 30s));
    EXPECT_TRUE(waitUntil([this] { return pageValue(QStringLiteral("document.getElementById('title').textContent")).toString() == "First"; }, 10s));
}

// Qt's web engine module complains of its own types as it registers them for the first view.
TEST_F(WorkspaceFixture, BuildingTheViewLeavesNoWebEngineTypeWarning)
{
    showAndWait(QStringLiteral("Clean"));
    for (const QString& message : qtMessages())
        EXPECT_FALSE(message.contains(QStringLiteral("is neither a QObject, nor default- and copy-constructible"))) << qPrintable(message);
}

TEST(SummaryWorkspaceLinks, OnlyWebAndMailLinksWithSafeParametersOpen)
{
    const struct {
        const char* text;
        const char* opened;  // nullptr: refused
    } cases[] = {
        {"https://example.org/a?b=1", "https://example.org/a?b=1"},
        {"HTTP://example.org", "http://example.org"},
        {"mailto:ann@example.org?subject=Hi&body=Text&attach=/etc/passwd&cc=bo@example.org",
         "mailto:ann@example.org?subject=Hi&body=Text&cc=bo@example.org"},
        {"mailto:ann@example.org", "mailto:ann@example.org"},
        {"http:///nohost", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"summary-workspace://app/x", nullptr},
    };
    for (const auto& c : cases) {
        const auto url = SummaryWorkspaceWindowController::validatedExternalURL(QString::fromLatin1(c.text));
        if (!c.opened)
            EXPECT_FALSE(url) << c.text;
        else
            EXPECT_EQ(url.value_or(QUrl()).toString(QUrl::FullyEncoded), QString::fromLatin1(c.opened)) << c.text;
    }
}

TEST_F(WorkspaceFixture, TheArchiveKeepsTheSixteenShownLastAndReopeningDoesNotRefreshAPlace)
{
    QList<QUuid> ids;
    for (int i = 0; i < 17; ++i) {
        const SummaryWorkspaceDocument doc = sampleDocument(QStringLiteral("Doc %1").arg(i), QStringLiteral("Body %1").arg(i));
        ids << controller->showSummary(doc, EditorDocumentExportPayload(QString(), QString()), std::nullopt, {});
    }
    EXPECT_EQ(controller->archivedCount(), 16);
    EXPECT_FALSE(controller->reopenDocument(ids[0]));
    EXPECT_TRUE(controller->reopenDocument(ids[1]));
    EXPECT_EQ(controller->window()->title(), QStringLiteral("Doc 1"));
    // Reopened, the oldest still goes first when another document arrives.
    controller->showSummary(sampleDocument(QStringLiteral("Doc 17"), QStringLiteral("Body")), EditorDocumentExportPayload(QString(), QString()),
                            std::nullopt, {});
    EXPECT_FALSE(controller->reopenDocument(ids[1]));
    EXPECT_TRUE(controller->reopenDocument(ids[2]));
    controller->closeSummary();
    EXPECT_FALSE(controller->currentDocument());
    EXPECT_TRUE(controller->reopenDocument(ids[16]));
}

// The page's files in a folder of the test's own, with a script after the page's that makes every
// document titled "boom" fail to apply.
struct FailingPageFixture : WorkspaceFixture {
    QTemporaryDir folder;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QDirIterator files(QStringLiteral(":/SummaryWorkspace"), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            const QString target = folder.filePath(source.mid(QStringLiteral(":/SummaryWorkspace/").size()));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
            ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
        QFile script(folder.filePath(QStringLiteral("summary-workspace.js")));
        ASSERT_TRUE(script.open(QIODevice::Append));
        script.write("\n(function () { var page = window.__TUSKEL_SUMMARY_WORKSPACE__; var apply = page.applyPayload;\n"
                     "page.applyPayload = function (doc) { if (doc.title === 'boom') throw new Error('boom'); apply(doc); }; })();\n");
        script.close();
        scope.transition(QUuid::createUuid());
        controller = std::make_unique<SummaryWorkspaceWindowController>(
            SummaryWorkspaceWindowController::Services{&scope, [this](const QUrl& url) { opened.append(url); }, folder.path()});
    }
};

TEST_F(FailingPageFixture, ALaterDocumentReplacesTheFallbackPageWithTheWorkspacePage)
{
    controller->showSummary(sampleDocument(QStringLiteral("boom"), QStringLiteral("First body")), EditorDocumentExportPayload(QString(), QString()),
                            std::nullopt, {});
    ASSERT_TRUE(waitUntil([this] { return controller->showsFallback() && controller->hasLoadedPage(); }, 30s));
    EXPECT_EQ(pageValue(QStringLiteral("document.querySelector('.body').textContent")).toString(), QStringLiteral("First body"));

    controller->showSummary(sampleDocument(QStringLiteral("Fine"), QStringLiteral("Second body")), EditorDocumentExportPayload(QString(), QString()),
                            std::nullopt, {});
    ASSERT_TRUE(waitUntil([this] { return !controller->showsFallback() && controller->bridgeReady() && controller->hasLoadedPage(); }, 30s));
    ASSERT_TRUE(waitUntil([this] { return pageValue(QStringLiteral("document.getElementById('title').textContent")).toString() == "Fine"; }, 10s));
    EXPECT_EQ(pageValue(QStringLiteral("document.getElementById('body').textContent.trim()")).toString(), QStringLiteral("Second body"));
}

TEST_F(FailingPageFixture, AFallbackPageThatFailsToLoadIsNotLoadedAgain)
{
    controller->showSummary(sampleDocument(QStringLiteral("boom"), QStringLiteral("First body")), EditorDocumentExportPayload(QString(), QString()),
                            std::nullopt, {});
    ASSERT_TRUE(waitUntil([this] { return controller->showsFallback() && controller->hasLoadedPage(); }, 30s));
    const int loads = controller->fallbackLoadCount();
    EXPECT_EQ(loads, 1);
    // The fallback page itself fails (as the view reports it): nothing loads it again.
    QMetaObject::invokeMethod(controller->window(), "navigationFailed", Q_ARG(QUrl, QUrl(QStringLiteral("summary-workspace://app/.fallback"))),
                              Q_ARG(QString, QStringLiteral("net::ERR_FAILED")));
    EXPECT_EQ(controller->fallbackLoadCount(), loads);
    EXPECT_TRUE(controller->showsFallback());
    // The workspace page failing is answered with the fallback page, once.
    QMetaObject::invokeMethod(controller->window(), "navigationFailed", Q_ARG(QUrl, QUrl(QStringLiteral("summary-workspace://app/"))),
                              Q_ARG(QString, QStringLiteral("net::ERR_FAILED")));
    EXPECT_EQ(controller->fallbackLoadCount(), loads + 1);
}

TEST(SummaryWorkspaceFallbackPage, EscapesEveryTextAndBreaksTheBodyIntoLines)
{
    const QString html = SummaryWorkspaceWindowController::fallbackPageHtml(QStringLiteral("Failed <now>"), QStringLiteral("A & \"B\""),
                                                                           QString(), QStringLiteral("<script>x</script>\nline two"));
    EXPECT_TRUE(html.contains(QStringLiteral("<div class=\"notice\">Failed &lt;now&gt;</div>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>A &amp; &quot;B&quot;</h1>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<div class=\"body\">&lt;script&gt;x&lt;/script&gt;<br />line two</div>")));
    EXPECT_FALSE(html.contains(QStringLiteral("class=\"meta\"")));
}

}  // namespace
}  // namespace ploxen
