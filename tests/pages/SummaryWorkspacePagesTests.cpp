// The summary workspace as a user reaches it: signed in with cloud transcription, a paragraph
// selected in the field, "translate this to German" said as an AI command, and the translation the
// managed backend writes shown in the workspace window. Checked for how it looks (see support/PageCheck.h),
// on both screen sizes, light and dark.

#include "support/BuildSlowdown.h"
#include "support/EventLoop.h"
#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QImage>

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// One reply holds headings, a bulleted and a numbered list, bold text, a link, a quote and letters
// outside ASCII, so a single picture of the page shows how each of them is drawn.
const QString kSummaryMarkdown = QStringLiteral(
    "## Wichtigste Ergebnisse\n\n- Die Kosten stiegen in jeder Region.\n- **Risiko:** hoch für 2025 - 2026.\n\n## Nächste Schritte\n\n1. Den "
    "[Bericht](https://example.org/report) lesen.\n2. Mit dem Team teilen.\n\n> Budgets werden am Donnerstag geprüft.");

// Both the wait for the painted page and the page entry below look the window up by this text, so
// they must go on sharing it.
const QString kWorkspaceTitle = QStringLiteral("Translation — German");

// The page inside the window has drawn its text: its picture is no longer one colour.
bool workspacePagePainted(test::PloxenOnDesktop& desktop)
{
    // The window is looked up and photographed anew on each call, so one that opens late or is
    // moved in the meantime is still found.
    return test::waitUntil(
        [&desktop] {
            // No area yet means that the window is not there: the wait goes on instead of failing.
            const std::optional<QRect> area = desktop.windowClientArea(kWorkspaceTitle);
            if (!area)
                return false;
            const QImage page = desktop.screenshot().copy(*area);
            if (page.isNull())
                return false;
            // A point four pixels in from the bottom right corner stands for the background, clear
            // of the window's edge; the text is expected to leave that corner empty.
            const QRgb background = page.pixel(page.width() - 4, page.height() - 4);
            int differing = 0;
            // Every fourth pixel of every fourth row is enough to tell: an area of 800 by 600
            // takes 200 * 150 = 30000 reads instead of 480000.
            for (int y = 0; y < page.height(); y += 4) {
                for (int x = 0; x < page.width(); x += 4)
                    differing += page.pixel(x, y) != background;
            }
            // A page of one colour counts 0. More than 200 differing samples stand for roughly
            // 3200 pixels, so a few stray ones do not pass for text.
            return differing > 200;
        },
        test::forThisBuild(30s));
}

// The steps build on each other: the command needs the signed-in account, and the last step waits
// for the window that the command opens.
const QList<test::PageSpec> kSummaryWorkspacePages{
    {.name = QStringLiteral("summary-workspace"),
     .reach = {test::meanwhile(QStringLiteral("the user signs in"), [](test::PloxenOnDesktop& desktop) { return desktop.signIn(); }),
               test::meanwhile(QStringLiteral("the user selects a paragraph and says \"translate this to German\" as an AI command"),
                               [](test::PloxenOnDesktop& desktop) {
                                   const QString paragraph = QStringLiteral("Costs went up everywhere this year.");
                                   // The reply is put in place before the command is spoken,
                                   // because the command is what asks for it. The text sits in
                                   // choices[0].message.content, and "stop" marks the answer as
                                   // complete.
                                   desktop.backend().setChatReplies({QJsonDocument(QJsonObject{
                                       {QStringLiteral("choices"),
                                        QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), kSummaryMarkdown}}},
                                                               {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}}})
                                                                         .toJson(QJsonDocument::Compact)});
                                   // Ctrl+A selects the sentence just typed, which is what "this"
                                   // in the command refers to. The chain stops at the first action
                                   // that fails, and the step then reports false.
                                   return desktop.focusTarget() && desktop.typeText(paragraph) && desktop.pressKey(QStringLiteral("ctrl+a"))
                                          && desktop.sayAsAiCommand(QStringLiteral("translate this to German"));
                               }),
               test::meanwhile(QStringLiteral("the workspace page draws the translation"),
                               [](test::PloxenOnDesktop& desktop) {
                                   // The log line comes first and the pixels second: the page can
                                   // report the document before its text has reached the screen.
                                   return desktop.waitForLog(QStringLiteral("Summary workspace page shows the document"), test::forThisBuild(60s))
                                          && workspacePagePainted(desktop);
                               })},
     .mustShow = {QStringLiteral("summaryWorkspacePage")},
     .checkTab = false,
     .window = kWorkspaceTitle,
     .arrivalLimit = 60s},
};

class SummaryWorkspacePages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(SummaryWorkspacePages, TheWorkspaceLooksRight)
{
    test::PageCheck check(GetParam());
    check.prepare = test::prepareForCloudCommands;
    // The run gives back its faults as a list, so one failure message can name several of them,
    // one on each line.
    const QStringList faults = check.run(kSummaryWorkspacePages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A note's research as a user starts it: signed in, a new note written on the Notes page, its
// research chip pressed. The managed backend writes the article (every chat answer is the
// article), and the workspace shows it under the article's own title.
const QString kNoteResearchTitle = QStringLiteral("Heat pumps in old houses");

// Builds four equal paragraphs of three sentences, 12 * 17 = 204 words, between a title and a list
// of references.
QString noteResearchArticle()
{
    QStringList paragraphs;
    const QString sentence = QStringLiteral("Heat pumps move warmth from outside air into the rooms and need less power than a boiler. ");
    // Each repeat ends in a space; trimming takes off the one left at the end of the paragraph.
    for (int i = 0; i < 4; ++i)
        paragraphs << sentence.repeated(3).trimmed();
    // The window is later looked for by kNoteResearchTitle, so the level-one heading has to carry
    // exactly that text.
    return QStringLiteral("# ") + kNoteResearchTitle + QStringLiteral("\n\n## Overview\n\n") + paragraphs.join(QStringLiteral("\n\n"))
           + QStringLiteral("\n\n## References\n\n- [Energy guide](https://example.org/guide)");
}

TEST(SummaryWorkspaceNotePages, ANotesResearchOpensItsArticleInTheWorkspace)
{
    // A plain test with the first look only: the steps up to the article are what it is about, and
    // the other test goes through all the looks.
    test::PageCheck check(test::pageLooks().first());
    check.prepare = test::prepareForCloudCommands;
    const QList<test::PageSpec> pages{
        {.name = QStringLiteral("summary-workspace-note-research"),
         .reach = {test::meanwhile(QStringLiteral("the user signs in"),
                                   [](test::PloxenOnDesktop& desktop) {
                                       // Set before the sign-in, so the article is already waiting
                                       // when the research chip sends its request.
                                       desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(noteResearchArticle())});
                                       return desktop.signIn();
                                   }),
                   test::click(QStringLiteral("Notes")), test::click(QStringLiteral("Add note or todo manually")),
                   test::click(QStringLiteral("noteEditorText")), test::typeText(QStringLiteral("Heat pumps for the old house")),
                   test::click(QStringLiteral("researchChip")),
                   test::meanwhile(QStringLiteral("the workspace page draws the article"),
                                   [](test::PloxenOnDesktop& desktop) {
                                       // The log line does not say which document is shown; a
                                       // window under the article's title does.
                                       return desktop.waitForLog(QStringLiteral("Summary workspace page shows the document"), test::forThisBuild(90s))
                                              && desktop.windowFrame(kNoteResearchTitle).has_value();
                                   })},
         .mustShow = {QStringLiteral("summaryWorkspacePage")},
         .checkTab = false,
         .window = kNoteResearchTitle,
         .arrivalLimit = 60s},
    };
    const QStringList faults = check.run(pages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Runs the parameterised test once for each look and puts the look's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Looks, SummaryWorkspacePages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
