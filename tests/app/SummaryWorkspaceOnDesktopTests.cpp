// The summary workspace as a new user meets it, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): a paragraph with a link is selected in the field, "translate this to
// German" is said as an AI command with the default settings (no instant rewrite of a selection),
// the managed backend of the loopback fake translates it, and the workspace window shows the
// result. Its Copy button puts the result back on the clipboard after the user copied something
// else, and its link opens in the browser; closed, the window lets its web engine go. A summary
// asked for over a selection ("summarize this", "tl;dr this") opens the summary writer's summary in
// the workspace and leaves the selection as it was.

#include "support/DescendantProcesses.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/ProcessMaps.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The processes below `pid` that run the workspace's view: its own process and the web engine's
// helpers.
int viewProcessesBelow(qint64 pid)
{
    return int(test::runningDescendantsNamed({QStringLiteral("QtWebEngineProc"), QStringLiteral("ploxen-workspace")}, pid).size());
}

bool mapsTheWebEngine(qint64 pid)
{
    return test::mapsFile(QStringLiteral("libQt6WebEngine"), pid);
}

QByteArray summaryChatReply(const QString& content)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"),
                                      QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), content}}},
                                                             {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}}})
        .toJson(QJsonDocument::Compact);
}

TEST(SummaryWorkspaceOnDesktop, ASelectionsTranslationOpensInTheWorkspaceWithWorkingButtonsAndLinks)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString summary = QStringLiteral("Die Kosten stiegen überall, siehe [den Bericht](https://example.org/report).");
    desktop.backend().setChatReplies({summaryChatReply(summary)});

    const QString paragraph = QStringLiteral("Costs went up everywhere this year, the report at https://example.org/report has the numbers.");
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(paragraph)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == paragraph; }, 10s)) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+a"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("translate this to German"))) << desktop.error().toStdString() << log();

    // The workspace comes up titled by the delivery's rule, leaving the keyboard in the field the
    // user was in; the user turns to it with a click on its page.
    const QString title = QStringLiteral("Translation — German");
    ASSERT_TRUE(test::waitUntil([&] { return desktop.windowFrame(title).has_value(); }, 90s)) << log();
    // 800 wide; on this 800-high screen as high as fits, its title bar on the screen.
    EXPECT_EQ(desktop.windowClientArea(title).value_or(QRect()).width(), 800);
    EXPECT_TRUE(QRect(QPoint(0, 0), desktop.screenSize()).contains(desktop.windowFrame(title).value_or(QRect())))
        << desktop.windowFrame(title).value_or(QRect()).y();
    EXPECT_EQ(desktop.fieldText(), paragraph) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Paste keystroke"))) << log();
    EXPECT_EQ(desktop.activeWindowTitle(), QStringLiteral("Target")) << "the workspace took the keyboard";
    ASSERT_TRUE(desktop.clickAt(desktop.windowClientArea(title).value_or(QRect()).topLeft() + QPoint(700, 700)));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == title; }, 20s)) << desktop.activeWindowTitle().toStdString();
    // The page has drawn the text, in the application's look.
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Summary workspace page shows"), 20s)) << log();

    // The page lays out its buttons under the title and the text under them, from the window's
    // top left corner.
    const QRect page = desktop.windowClientArea(title).value_or(QRect());
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.screenshot().isNull(); }, 5s));

    // The delivery copied the translation; the user copies something else, then presses Copy.
    ASSERT_TRUE(desktop.setClipboard(QStringLiteral("something else")));
    ASSERT_TRUE(desktop.clickAt(page.topLeft() + QPoint(59, 149)));
    EXPECT_TRUE(test::waitUntil([&] { return desktop.clipboard().contains(QStringLiteral("Die Kosten stiegen")); }, 20s))
        << desktop.clipboard().toStdString() << "\n" << log();

    // The link in the text opens in the browser (the text stands right under the buttons: a
    // translation has no heading of its own).
    ASSERT_TRUE(desktop.clickAt(page.topLeft() + QPoint(341, 209)));
    const auto openedURL = [&] {
        QFile file(desktop.workPath(QStringLiteral("opened-url.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    EXPECT_TRUE(test::waitUntil([&] { return openedURL() == QStringLiteral("https://example.org/report"); }, 20s))
        << openedURL().toStdString() << "\n" << log();

    // The page runs in a process of the workspace's own; the application never maps the web
    // engine.
    const qint64 ploxen = desktop.ploxenProcessId();
    EXPECT_GT(viewProcessesBelow(ploxen), 1);
    EXPECT_FALSE(mapsTheWebEngine(ploxen));

    // The window is still one of the application's: dictated with the workspace in front, the
    // words are not meant for it; the field the user worked in stays the one to go back to, and
    // with no field of that moment nothing is pasted: the words are in History, the pill says so,
    // and the clipboard keeps what the user had there.
    const QString copiedBefore = desktop.clipboard();
    ASSERT_TRUE(desktop.clickAt(page.topLeft() + QPoint(700, 700)));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == title; }, 10s)) << desktop.activeWindowTitle().toStdString();
    desktop.backend().setTranscriptionReply(QJsonDocument(QJsonObject{{QStringLiteral("text"), QStringLiteral("Thanks for the numbers.")}})
                                                .toJson(QJsonDocument::Compact));
    const qsizetype recordings = desktop.recordingsStarted();
    ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.recordingsStarted() > recordings; }, 15s)) << log();
    ASSERT_TRUE(desktop.play(desktop.workPath(QStringLiteral("ai-command-speech.wav")))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.triggerKey(false)) << desktop.error().toStdString();
    EXPECT_TRUE(desktop.waitForLog(
        QStringLiteral("Failure words: Nothing was pasted: no text field had the focus where you began dictating. The text is in History."), 30s))
        << log();
    EXPECT_EQ(desktop.clipboard(), copiedBefore);
    EXPECT_EQ(desktop.fieldText(), paragraph);
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Saved fallback previous app: Zenity"))) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Tracking external app: Ploxen"))) << log();

    // The user closes the window: a while later the view and every web engine process end.
    ASSERT_TRUE(desktop.clickAt(page.topLeft() + QPoint(700, 700)));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == title; }, 10s)) << desktop.activeWindowTitle().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("alt+F4")));
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(title).has_value(); }, 10s));
    EXPECT_TRUE(test::waitUntil([&] { return viewProcessesBelow(ploxen) == 0; }, 60s)) << viewProcessesBelow(ploxen) << " left\n" << log();
    EXPECT_FALSE(mapsTheWebEngine(ploxen));
    ASSERT_TRUE(desktop.stopPloxen());
}

// A summary asked for over a selection in the words people use ("summarize this", "can you sum this
// up for me", "tl;dr this"), instant rewrites off as a new user has them: the summary writer's model
// summary of the selected text opens in the workspace, on the clipboard for the user to take, and
// History keeps it; the field keeps the paragraph the user selected, and no answer panel takes the
// words for a question. Each is asked once the previous summary has shown and been closed.
TEST(SummaryWorkspaceOnDesktop, ASpokenSummaryOfASelectionOpensInTheWorkspaceAndTheFieldKeepsItsText)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto count = [&](const QString& line) { return desktop.logText().count(line); };

    const QString paragraph = QStringLiteral("Costs went up everywhere this year. The report has the numbers.");
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(paragraph)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == paragraph; }, 10s)) << desktop.fieldText().toStdString();

    for (const QString& wording : {QStringLiteral("summarize this"), QStringLiteral("can you sum this up for me"), QStringLiteral("tl;dr this")}) {
        SCOPED_TRACE(wording.toStdString());
        desktop.backend().setChatReplies({summaryChatReply(QStringLiteral("# Costs\n\n## Executive Overview\nCosts rose in every region."))});
        ASSERT_TRUE(desktop.setClipboard(QStringLiteral("something else")));
        ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+a"))) << desktop.error().toStdString();
        const qsizetype logStart = desktop.logText().size();
        const qsizetype requestsBefore = desktop.backend().requests().size();
        const QString summaryPage = QStringLiteral("Summary workspace page shows the document kind=researchSummary");
        const qsizetype pagesBefore = count(summaryPage);
        const qsizetype finishedBefore = count(QStringLiteral("Cycle finished outcome="));
        ASSERT_TRUE(desktop.sayAsAiCommand(wording)) << desktop.error().toStdString() << log();

        // The summary shows in a workspace window of its own, and nothing is typed: the user's
        // paragraph is still in the field, as typed.
        ASSERT_TRUE(test::waitUntil([&] { return count(summaryPage) > pagesBefore; }, 90s))
            << "the field holds: " << desktop.fieldText().toStdString() << "\n" << log();
        ASSERT_TRUE(test::waitUntil([&] { return count(QStringLiteral("Cycle finished outcome=")) > finishedBefore; }, 30s)) << log();
        EXPECT_TRUE(test::waitUntil([&] { return desktop.clipboard().contains(QStringLiteral("Costs rose in every region.")); }, 20s))
            << desktop.clipboard().toStdString() << "\n" << log();
        // It comes up without the keyboard, which stays in the field.
        QString shown;
        EXPECT_TRUE(test::waitUntil([&] {
            shown = desktop.newestWindowTitle([](const QString& title) {
                return !title.isEmpty() && title != QStringLiteral("Target") && title != QStringLiteral("Ploxen research panel");
            });
            return !shown.isEmpty() && desktop.windowFrame(shown).has_value();
        }, 20s)) << shown.toStdString();
        EXPECT_EQ(desktop.activeWindowTitle(), QStringLiteral("Target")) << "the workspace took the keyboard";
        EXPECT_EQ(desktop.fieldText(), paragraph) << log();
        const QString asked = desktop.logText().mid(logStart);
        EXPECT_FALSE(asked.contains(QStringLiteral("Answer panel shown")) || asked.contains(QStringLiteral("Research started"))) << log();

        // The model was given the selected text to summarise, not only the spoken words.
        const QList<test::RecordedRequest> requests = desktop.backend().requests().mid(requestsBefore);
        EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [&](const test::RecordedRequest& request) {
            const QJsonArray messages = request.json().object().value(QStringLiteral("messages")).toArray();
            return std::any_of(messages.begin(), messages.end(), [&](const QJsonValue& message) {
                return message.toObject().value(QStringLiteral("content")).toString().contains(paragraph);
            });
        })) << requests.size() << " requests\n" << log();

        // History keeps the summary made of the selection under the words said.
        const auto summaryKept = [&] {
            const QList<QJsonObject> history = desktop.historyEntries();
            return !history.isEmpty() && history.first().value(QStringLiteral("rawText")).toString() == wording
                   && history.first().value(QStringLiteral("text")).toString().contains(QStringLiteral("summary"), Qt::CaseInsensitive);
        };
        EXPECT_TRUE(test::waitUntil(summaryKept, 20s)) << QJsonDocument(desktop.historyEntries().value(0)).toJson().toStdString();

        // The user closes the summary before asking for the next: a click on it, then its close key.
        if (!shown.isEmpty()) {
            ASSERT_TRUE(desktop.clickAt(desktop.windowClientArea(shown).value_or(QRect()).topLeft() + QPoint(700, 700)));
            ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == shown; }, 10s)) << desktop.activeWindowTitle().toStdString();
            ASSERT_TRUE(desktop.pressKey(QStringLiteral("alt+F4")));
            ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(shown).has_value(); }, 10s)) << shown.toStdString();
        }
    }
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Paste keystroke"))) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("summarize-selection"))) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Selection summaries unavailable")));
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace

