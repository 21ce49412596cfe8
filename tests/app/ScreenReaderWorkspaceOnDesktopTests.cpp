// The summary workspace's window (a web view in a process of its own, ploxen-workspace) of the
// real `ploxen` on a desktop of its own (support/PloxenOnDesktop.h), as a keyboard user who reads
// the screen over the accessibility bus meets it on the roads that open it: the quick answer's
// "Open in Workspace" pressed from the keyboard, with the bus switched on before Ploxen starts, and
// a summary of the selected text, with Ploxen started before the bus was switched on (as at a login
// where the screen reader comes later; Ploxen's own launch switches it on too). The reader finds the document's text under the window, its
// links and its buttons named with their roles, and hears the focus come to each control that Tab
// (and Shift+Tab) moves it to; Ploxen's other windows are on the bus as well.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/ResearchPanelOnDesktop.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <functional>
#include <ostream>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

using BusElement = test::PloxenOnDesktop::BusElement;

// "push button “Copy”", as the reader says a control.
QString said(const QString& role, const QString& name)
{
    return role + QStringLiteral(" \u201c") + name + QStringLiteral("\u201d");
}

// The document's buttons, in the page's order.
const QStringList kButtons{QStringLiteral("Copy"), QStringLiteral("Email"), QStringLiteral("Google Docs"), QStringLiteral("Notion")};

struct Opening {
    const char* name;
    // The bus is on as the desktop's session starts; else a screen reader switches it on once Ploxen
    // runs.
    bool busOnAtStart;
    // The workspace opened on the user's road, the reader listening: its window's title, or empty
    // (with the test failed) when it did not open.
    std::function<QString(test::PloxenOnDesktop&, const test::ResearchPanelOnDesktop&)> open;
    // What of the document the reader reads: a text of it, and its links in the page's order (the
    // first of them on the screen as the window comes up, the others below it).
    QString text;
    QStringList links;
};

// The news asked for as a quick answer; the answer's panel, which comes up beside the field, is
// reached with Alt+Tab and its "Open in Workspace" pressed with Space after Tab.
QString openTheAnswerInTheWorkspace(test::PloxenOnDesktop& desktop, const test::ResearchPanelOnDesktop& panel)
{
    const QStringList button{QStringLiteral("push button")};
    const QString title = test::ResearchPanelOnDesktop::title();
    EXPECT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    if (!desktop.focusTarget() || !desktop.sayAsAiCommand(QStringLiteral("Any news about solar power?"))) {
        ADD_FAILURE() << desktop.error().toStdString();
        return {};
    }
    if (!panel.shows(QStringLiteral("Solar power hits a record in Europe")) || !panel.cameUpBesideTheField()) {
        ADD_FAILURE() << "no answer beside the field: " << panel.text().toStdString();
        return {};
    }
    if (!desktop.pressKey(QStringLiteral("alt+Tab"))
        || !test::waitUntil([&] { return desktop.activeWindowTitle() == title && desktop.ownActiveWindows().contains(title); }, 10s)) {
        ADD_FAILURE() << "Alt+Tab went to " << desktop.activeWindowTitle().toStdString();
        return {};
    }
    if (!test::tabTo(desktop, QStringLiteral("Open in Workspace"), button, 12) || !test::pressAtAPersonsPace(desktop, QStringLiteral("space"))) {
        ADD_FAILURE() << "Tab never reached Open in Workspace";
        return {};
    }
    // Pressed in a window of ours, the workspace takes the keyboard.
    const QString workspace = QStringLiteral("Research Results - solar power");
    if (!desktop.waitForLog(QStringLiteral("Summary workspace page shows the document kind=researchResults"), 60s)
        || !test::waitUntil([&] { return desktop.activeWindowTitle() == workspace; }, 20s)) {
        ADD_FAILURE() << "the workspace did not come up with the keyboard: " << desktop.activeWindowTitle().toStdString();
        return {};
    }
    return workspace;
}

// A paragraph typed into the field and selected, and "summarize this" said: the summary comes up
// in the workspace beside the field, which keeps the keyboard. The screen reader starts then,
// switching the bus on (unless Ploxen's launch did so already), and the user turns to the window.
QString openASummaryOfTheSelection(test::PloxenOnDesktop& desktop, const test::ResearchPanelOnDesktop&)
{
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(
        QStringLiteral("# Costs\n\n## Executive Overview\nCosts rose in every region, as [the report](https://example.org/report) shows."))});
    const QString paragraph = QStringLiteral("Costs went up everywhere this year. The report has the numbers.");
    if (!desktop.focusTarget() || !desktop.typeText(paragraph) || !test::waitUntil([&] { return desktop.fieldText() == paragraph; }, 10s)
        || !desktop.pressKey(QStringLiteral("ctrl+a")) || !desktop.sayAsAiCommand(QStringLiteral("summarize this"))) {
        ADD_FAILURE() << desktop.error().toStdString() << " the field holds: " << desktop.fieldText().toStdString();
        return {};
    }
    const QString workspace = QStringLiteral("Selection Summary");
    if (!desktop.waitForLog(QStringLiteral("Summary workspace page shows the document kind=researchSummary"), 90s)
        || !test::waitUntil([&] { return desktop.windowFrame(workspace).has_value(); }, 20s)) {
        ADD_FAILURE() << "the summary did not come up";
        return {};
    }
    if (!desktop.switchAccessibilityBus(true) || !desktop.listenToOwnAnnouncements() || !desktop.focusWindow(workspace)) {
        ADD_FAILURE() << desktop.error().toStdString();
        return {};
    }
    return workspace;
}

void PrintTo(const Opening& opening, std::ostream* out)
{
    *out << opening.name;
}

class ScreenReaderWorkspaceOnDesktop : public ::testing::TestWithParam<Opening> {};

TEST_P(ScreenReaderWorkspaceOnDesktop, TheDocumentIsReadWithItsLinksAndButtonsAndEveryTabIsHeard)
{
    const Opening& opening = GetParam();
    test::PloxenOnDesktop desktop(QSize(1280, 800), test::DesktopParts{.accessibilityOn = opening.busOnAtStart});
    PLOXEN_NEEDS_DESKTOP(desktop);
    const test::ResearchPanelOnDesktop panel(desktop);
    desktop.research().serve("/rss/search", QStringLiteral("google-news"), QStringLiteral("solar-power.xml"));
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };

    const QString workspace = opening.open(desktop, panel);
    ASSERT_FALSE(workspace.isEmpty()) << log();

    // Read as a screen reader reads the window: the document's text, its links and its buttons,
    // each named, under the window.
    const auto inTheWindow = [&] {
        QList<BusElement> elements = desktop.ownBusElements();
        elements.removeIf([&](const BusElement& element) { return element.window != workspace; });
        return elements;
    };
    const auto named = [](const QList<BusElement>& elements, const QString& role) {
        QStringList names;
        for (const BusElement& element : elements) {
            if (element.role == role)
                names << element.name;
        }
        return names;
    };
    const auto readsTheDocument = [&] {
        const QList<BusElement> elements = inTheWindow();
        const bool text = std::any_of(elements.begin(), elements.end(), [&](const BusElement& element) {
            return element.name.contains(opening.text) || element.text.contains(opening.text);
        });
        return text && named(elements, QStringLiteral("link")).contains(opening.links.first())
               && named(elements, QStringLiteral("push button")) == kButtons;
    };
    const auto describe = [&] {
        QStringList lines;
        for (const BusElement& element : inTheWindow())
            lines << element.role + QStringLiteral(" | ") + element.name + QStringLiteral(" | ") + element.text;
        return lines.join(QLatin1Char('\n')).toStdString();
    };
    ASSERT_TRUE(test::waitUntil(readsTheDocument, 30s)) << "the reader reads in \"" << workspace.toStdString() << "\":\n" << describe();

    // Tab walks the buttons and then the links, and the reader hears each as the focus comes to
    // it; Shift+Tab goes back a step, heard as well.
    QStringList stops;
    for (const QString& button : kButtons)
        stops << said(QStringLiteral("push button"), button);
    for (const QString& link : opening.links)
        stops << said(QStringLiteral("link"), link);
    const auto heardAfter = [&](const QString& key, const QString& stop) -> ::testing::AssertionResult {
        const qsizetype before = desktop.ownFocusEvents().size();
        if (!test::pressAtAPersonsPace(desktop, key))
            return ::testing::AssertionFailure() << "could not press " << key.toStdString();
        QStringList heard;
        if (test::waitUntil([&] {
                heard = desktop.ownFocusEvents().mid(before);
                return heard.contains(stop);
            }, 10s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << key.toStdString() << " was heard as \"" << heard.join(QStringLiteral(" | ")).toStdString()
                                             << "\", not " << stop.toStdString() << "; the focus: "
                                             << (desktop.ownFocus() ? desktop.ownFocus()->describe().toStdString() : std::string("none"));
    };
    ASSERT_TRUE(test::tabTo(desktop, kButtons.first(), {QStringLiteral("push button")}, 4))
        << "Tab never reached " << kButtons.first().toStdString() << ":\n" << describe();
    for (qsizetype i = 1; i < stops.size(); ++i)
        ASSERT_TRUE(heardAfter(QStringLiteral("Tab"), stops[i])) << "step " << i;
    EXPECT_TRUE(heardAfter(QStringLiteral("shift+Tab"), stops[stops.size() - 2]));
    const QStringList heard = desktop.ownFocusEvents();
    EXPECT_TRUE(heard.contains(stops.first())) << heard.join(QStringLiteral(" | ")).toStdString();

    // Ploxen's other windows are on the bus too, however late the bus was switched on.
    const QList<BusElement> elsewhere = [&] {
        QList<BusElement> elements = desktop.ownBusElements({QStringLiteral("push button")});
        elements.removeIf([&](const BusElement& element) { return element.window == workspace; });
        return elements;
    }();
    EXPECT_FALSE(elsewhere.isEmpty()) << "no other window of Ploxen's on the bus";
    ASSERT_TRUE(desktop.stopPloxen());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ScreenReaderWorkspaceOnDesktop,
    ::testing::Values(Opening{"theAnswersOpenInWorkspace", true, openTheAnswerInTheWorkspace, QStringLiteral("Solar power hits a record in Europe"),
                              {QStringLiteral("Open source"), QStringLiteral("Open source"),
                               QStringLiteral("Solar power hits a record in Europe - Example Times"),
                               QStringLiteral("Rooftop panels & batteries: what changes")}},
                      Opening{"aSummaryOfTheSelectionInPloxenStartedBeforeTheBus", false, openASummaryOfTheSelection,
                              QStringLiteral("Costs rose in every region"), {QStringLiteral("the report")}}),
    [](const ::testing::TestParamInfo<Opening>& info) { return std::string(info.param.name); });

}  // namespace
