#include "ui/workspace/SummaryWorkspaceWindowController.h"
#include "ui/workspace/SummaryWorkspaceViewProtocol.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/DescendantProcesses.h"
#include "support/EventLoop.h"
#include "support/ProcessMaps.h"
#include "support/ProcessSignals.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <signal.h>
#include <unistd.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// The web engine's helper processes below this one, at any depth: the view's process starts
// them, and Chromium's zygotes and renderers are its children and grandchildren.
int webEngineProcesses()
{
    return int(test::runningDescendantsNamed({QStringLiteral("QtWebEngineProc")}).size());
}

bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return !text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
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

// The window's own area: 800 x 900 where that fits, else what there is, centred, its frame inside
// the area given, which the application sends below the pill's strip.
TEST(SummaryWorkspacePlacement, TheWindowKeepsItsFrameInsideTheAreaItIsGiven)
{
    const QMargins frame(1, 20, 1, 5);
    const struct {
        QRect area;
        QRect placed;
    } cases[] = {
        {QRect(0, 38, 1280, 762), QRect(239, 58, 800, 737)},  // below a 38-high strip: the title bar too
        {QRect(0, 0, 1920, 1080), QRect(559, 89, 800, 900)},
        {QRect(0, 38, 1024, 730), QRect(111, 58, 800, 705)},
    };
    for (const auto& c : cases) {
        const QRect placed = SummaryWorkspaceViewProtocol::windowPlacement(c.area, frame);
        EXPECT_EQ(placed, c.placed) << c.area.y() << " " << c.area.width();
        EXPECT_TRUE(c.area.contains(placed.marginsAdded(frame)));
    }
    const QRect area(0, 38, 1280, 762);
    EXPECT_EQ(SummaryWorkspaceViewProtocol::areaOf(SummaryWorkspaceViewProtocol::areaValue(area)), area);
    EXPECT_EQ(SummaryWorkspaceViewProtocol::areaOf(QJsonValue()), std::nullopt);
}

struct WorkspaceFixture : ::testing::Test {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    QList<QUrl> opened;
    // What the view's process wrote to its standard error.
    QStringList viewLines;
    std::unique_ptr<SummaryWorkspaceWindowController> controller;

    SummaryWorkspaceWindowController::Services services(QString resources = QStringLiteral(":/SummaryWorkspace"))
    {
        SummaryWorkspaceWindowController::Services made{&scope, [this](const QUrl& url) { opened.append(url); }, resources};
        made.viewDiagnostics = [this](const QByteArray& line) {
            viewLines.append(QString::fromUtf8(line));
            std::fprintf(stderr, "%s\n", line.constData());
        };
        return made;
    }

    void SetUp() override
    {
        scope.transition(QUuid::createUuid());
        controller = std::make_unique<SummaryWorkspaceWindowController>(services());
        // Nothing starts before a document or a prewarm asks for the page.
        EXPECT_FALSE(controller->hasView());
    }

    void viewReports(const QJsonObject& event) { controller->receiveFromView(event); }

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
    EXPECT_EQ(controller->windowTitle(), QStringLiteral("Costs"));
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
    const qint64 old = controller->viewProcessId();
    scope.transition(QUuid::createUuid());
    EXPECT_FALSE(controller->hasView()) << "the old view, its profile and its bridge go";
    EXPECT_TRUE(waitUntil([old] { return !processRuns(old); }, 20s));
    EXPECT_FALSE(controller->reopenDocument(doc.id));
    EXPECT_EQ(controller->archivedCount(), 0);
    EXPECT_FALSE(controller->currentDocument());
    EXPECT_EQ(controller->windowTitle(), QStringLiteral("Summary Workspace"));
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

// A closed workspace keeps no web engine: once it has been hidden for the release delay the view's
// process ends, and every web engine process with it (Chromium's zygotes too, which outlive every
// page while the engine lives); the next show starts it again. This process never maps the engine.
TEST_F(WorkspaceFixture, AClosedWorkspaceLetsItsWebEngineGoAndTheNextShowBuildsItAgain)
{
    SummaryWorkspaceWindowController::Services released = services();
    released.releaseDelay = 0ms;
    controller = std::make_unique<SummaryWorkspaceWindowController>(released);
    QUuid first;
    showAndWait(QStringLiteral("First"), &first);
    EXPECT_GT(webEngineProcesses(), 0);
    EXPECT_FALSE(test::mapsFile(QStringLiteral("libQt6WebEngine")));
    const qint64 view = controller->viewProcessId();

    controller->closeSummary();
    ASSERT_TRUE(waitUntil([this] { return !controller->hasView(); }, 10s)) << "the hidden page was kept";
    EXPECT_TRUE(waitUntil([view] { return !processRuns(view); }, 20s)) << "the view's process still runs";
    EXPECT_TRUE(waitUntil([] { return webEngineProcesses() == 0; }, 60s)) << webEngineProcesses() << " web engine processes left";

    showAndWait(QStringLiteral("Second"));
    EXPECT_TRUE(controller->windowVisible());
    EXPECT_EQ(controller->archivedCount(), 2);
    EXPECT_EQ(controller->viewStarts(), 2);
    // The user closes the window: the view reports it hidden.
    viewReports({{QStringLiteral("ev"), QStringLiteral("visible")}, {QStringLiteral("visible"), false}});
    ASSERT_TRUE(waitUntil([this] { return !controller->hasView(); }, 10s)) << "a window closed by the user kept its page";
    EXPECT_TRUE(controller->reopenDocument(first));
    ASSERT_TRUE(waitUntil([this] { return controller->bridgeReady() && controller->hasLoadedPage(); }, 30s));
    EXPECT_TRUE(waitUntil([this] { return pageValue(QStringLiteral("document.getElementById('title').textContent")).toString() == "First"; }, 10s));
    EXPECT_FALSE(test::mapsFile(QStringLiteral("libQt6WebEngine")));
}

// A view's process that dies (killed, or crashed with the web engine) costs only its page: the
// next show starts a new one and shows the document.
TEST_F(WorkspaceFixture, AKilledViewIsStartedAgainByTheNextShow)
{
    showAndWait(QStringLiteral("Before"));
    const qint64 view = controller->viewProcessId();
    ASSERT_TRUE(test::signalProcess(view, SIGKILL)) << "the view is not running (its process id reads " << view << ")";
    ASSERT_TRUE(waitUntil([this] { return !controller->hasView(); }, 10s));
    EXPECT_FALSE(controller->hasLoadedPage());
    EXPECT_FALSE(controller->windowVisible());

    showAndWait(QStringLiteral("After"));
    EXPECT_NE(controller->viewProcessId(), view);
    EXPECT_EQ(controller->viewStarts(), 2);
    EXPECT_TRUE(controller->windowVisible());
    EXPECT_EQ(controller->windowTitle(), QStringLiteral("After"));
}

// The view passes on what the page posts; this side reads it as it read the page's own messages,
// so a view that posts more than the page could makes nothing more happen.
TEST_F(WorkspaceFixture, WhatTheViewPassesOnIsCheckedAsThePagesOwnMessages)
{
    QList<EditorDocumentAction> actions;
    showAndWait(QStringLiteral("Checked"));
    controller->showSummary(sampleDocument(QStringLiteral("Checked"), QStringLiteral("Body of Checked")), EditorDocumentExportPayload(QString(), QString()),
                            std::nullopt, [&actions](EditorDocumentAction action, const EditorDocumentExportPayload&) { actions.append(action); });
    const auto posted = [this](const QJsonValue& body) { viewReports({{QStringLiteral("ev"), QStringLiteral("posted")}, {QStringLiteral("body"), body}}); };
    posted(QJsonObject{{QStringLiteral("type"), QStringLiteral("openURL")}, {QStringLiteral("url"), QStringLiteral("file:///etc/passwd")}});
    posted(QJsonObject{{QStringLiteral("type"), QStringLiteral("openURL")}, {QStringLiteral("url"), QStringLiteral("javascript:alert(1)")}});
    posted(QJsonObject{{QStringLiteral("type"), QStringLiteral("action")}, {QStringLiteral("actionId"), QStringLiteral("rm -rf")}});
    posted(QStringLiteral("openURL"));
    viewReports({{QStringLiteral("ev"), QStringLiteral("openURL")}, {QStringLiteral("url"), QStringLiteral("https://example.org")}});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(actions.isEmpty());
    posted(QJsonObject{{QStringLiteral("type"), QStringLiteral("action")}, {QStringLiteral("actionId"), QStringLiteral("copy")}});
    EXPECT_EQ(actions, QList<EditorDocumentAction>{EditorDocumentAction::copy});

    // Closed, no document is current: an action is not heard.
    controller->closeSummary();
    posted(QJsonObject{{QStringLiteral("type"), QStringLiteral("action")}, {QStringLiteral("actionId"), QStringLiteral("copy")}});
    posted(QJsonObject{{QStringLiteral("type"), QStringLiteral("openURL")}, {QStringLiteral("url"), QStringLiteral("https://example.org")}});
    EXPECT_EQ(actions.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
}

// Qt's web engine module complains of its own types as it registers them for the first view.
TEST_F(WorkspaceFixture, BuildingTheViewLeavesNoWebEngineTypeWarning)
{
    showAndWait(QStringLiteral("Clean"));
    for (const QString& message : viewLines)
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
    EXPECT_EQ(controller->windowTitle(), QStringLiteral("Doc 1"));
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
        controller = std::make_unique<SummaryWorkspaceWindowController>(services(folder.path()));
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
    viewReports({{QStringLiteral("ev"), QStringLiteral("navigationFailed")}, {QStringLiteral("url"), QStringLiteral("summary-workspace://app/.fallback")},
                 {QStringLiteral("error"), QStringLiteral("net::ERR_FAILED")}});
    EXPECT_EQ(controller->fallbackLoadCount(), loads);
    EXPECT_TRUE(controller->showsFallback());
    // The workspace page failing is answered with the fallback page, once.
    viewReports({{QStringLiteral("ev"), QStringLiteral("navigationFailed")}, {QStringLiteral("url"), QStringLiteral("summary-workspace://app/")},
                 {QStringLiteral("error"), QStringLiteral("net::ERR_FAILED")}});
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
