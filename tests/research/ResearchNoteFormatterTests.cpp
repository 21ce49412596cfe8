/*
 * Checks the texts made from research records: numbered notes, one-record summaries and how-to
 * guides. The guide tests show the path of a record: placeholders and search pages are sifted out
 * as isUsefulHowToSeed() does, and the first records left become the steps. When none is left, a
 * guide falls back on set phrases, whose wording differs between the German and the English topic.
 * Results are compared as whole strings, so a change of a blank or a word in the formatter shows
 * up here.
 */
#include "research/ResearchNoteFormatter.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace ResearchNoteFormatter;

// The title doubles as the id, so two records with the same title would share one. Fields not
// named here keep their defaults.
PaperResult noteRecord(const QString& title, const QString& venue, const QString& url, const QString& snippet)
{
    PaperResult result;
    result.id = title;
    result.title = title;
    result.venue = venue;
    result.url = QUrl(url);
    result.snippet = snippet;
    return result;
}

// Checks while it collects: each step must start unchecked and have an id, so every guide whose
// texts are compared is tested for that too.
QStringList guideStepTexts(const HowToGuide& guide)
{
    QStringList out;
    for (const HowToStep& step : guide.steps) {
        EXPECT_FALSE(step.isChecked);
        EXPECT_FALSE(step.id.isNull());
        out.append(step.text);
    }
    return out;
}

TEST(ResearchNoteFormatter, TheNoteNumbersEachRecordWithItsSourceSummaryAndLink)
{
    struct Case {
        const char* name;
        QString topic;
        QList<PaperResult> results;
        QString expected;
    };
    // An empty snippet drops the Summary line, but one of blanks keeps it: the two blanks follow
    // the label's own, which makes three after the colon. An empty topic leaves no blank after the
    // heading's colon. A link stays encoded, so "%20" is not turned back into a blank.
    const QList<Case> cases = {
        {"one record", QStringLiteral("quantum sensing"),
         {noteRecord(QStringLiteral("Q"), QStringLiteral("arXiv"), QStringLiteral("https://arxiv.org/abs/1"), QStringLiteral("S"))},
         QStringLiteral("Research Notes: quantum sensing\n1. Q\n   Source: arXiv\n   Summary: S\n   Link: https://arxiv.org/abs/1")},
        {"empty list and topic", QString(), {}, QStringLiteral("Research Notes:")},
        {"no snippet, then spaces only",
         QStringLiteral("t"),
         {noteRecord(QStringLiteral("A"), QStringLiteral("News"), QStringLiteral("https://a.example/"), QString()),
          noteRecord(QStringLiteral("B"), QStringLiteral("GitHub"), QStringLiteral("https://b.example/x%20y"), QStringLiteral("  "))},
         QStringLiteral("Research Notes: t\n1. A\n   Source: News\n   Link: https://a.example/\n2. B\n   Source: GitHub\n"
                        "   Summary:   \n   Link: https://b.example/x%20y")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format(c.topic, c.results), c.expected);
    }
}

TEST(ResearchNoteFormatter, ASummaryIsTheSnippetOnOneLineCutAt420Characters)
{
    // The tail shared by all the summaries below, so that each line shows just the part under
    // test.
    const QString link = QStringLiteral("\n\nSource: arXiv\nLink: https://arxiv.org/abs/1");
    const auto summary = [](const QString& title, const QString& snippet) {
        return summarize(noteRecord(title, QStringLiteral("arXiv"), QStringLiteral("https://arxiv.org/abs/1"), snippet));
    };
    // Tabs, line breaks and runs of blanks become one blank each, and those at the ends go.
    EXPECT_EQ(summary(QStringLiteral("Title"), QStringLiteral(" a\tb  c\nd \n")), QStringLiteral("Summary:\na b c d") + link);
    // Without a snippet the title takes its place, so the summary is not left empty.
    EXPECT_EQ(summary(QStringLiteral("Only the title"), QString()), QStringLiteral("Summary:\nOnly the title") + link);
    // Exactly 420 characters fit and get no dots; the next case is cut to 420 and the three dots
    // come on top, for 423 in all.
    EXPECT_EQ(summary(QStringLiteral("T"), QString(420, QLatin1Char('x'))), QStringLiteral("Summary:\n") + QString(420, QLatin1Char('x')) + link);
    EXPECT_EQ(summary(QStringLiteral("T"), QString(500, QLatin1Char('y'))),
              QStringLiteral("Summary:\n") + QString(420, QLatin1Char('y')) + QStringLiteral("...") + link);
    // Characters as the user sees them: an accented letter written as two code points counts once.
    const QString accented = QStringLiteral("e\u0301");
    // 421 letters are 842 code units here. Cutting by code units would leave 210 letters, and an
    // odd cut could part a letter from its accent.
    EXPECT_EQ(summary(QStringLiteral("T"), accented.repeated(421)), QStringLiteral("Summary:\n") + accented.repeated(420) + QStringLiteral("...") + link);
}

TEST(ResearchNoteFormatter, GermanTopicsAreToldByTheirLettersAndMarkers)
{
    // The rows fix what the check recognizes, not what is German: "Wie backe ich" and "dieser
    // Plan" hold none of its letters or markers and count as not German.
    const QList<std::pair<QString, bool>> cases = {
        {QStringLiteral("Brot backen"), true},    {QStringLiteral("Wie backe ich"), false}, {QStringLiteral("Müsli"), true},
        {QStringLiteral("Straße"), true},         {QStringLiteral("bake bread"), false},    {QStringLiteral("pasta mit pesto"), true},
        {QStringLiteral("richtig schwimmen"), true}, {QStringLiteral("dieser Plan"), false},
    };
    for (const auto& [topic, german] : cases)
        EXPECT_EQ(isGermanTopic(topic), german) << topic.toStdString();
}

TEST(ResearchNoteFormatter, PlaceholdersAndShortSearchEngineRecordsAreNoSeeds)
{
    // This length and the next lie on either side of the point where a search engine's record has
    // enough text; the exact point is not tested.
    const QString hundred(100, QLatin1Char('s'));
    const QString hundredFifty(150, QLatin1Char('s'));
    struct Case {
        const char* name;
        PaperResult result;
        bool seed;
    };
    // The real page passes with no snippet at all: text length matters for search engine hosts,
    // not for other pages. The host alone does not rule a record out either, as the long
    // "/intl/en/about/" row shows. A blank title does, even beside a long snippet.
    const QList<Case> cases = {
        {"a real page", noteRecord(QStringLiteral("Knead"), {}, QStringLiteral("https://bread.example/"), QString()), true},
        {"placeholder title", noteRecord(QStringLiteral("Search Google for: bread"), {}, QStringLiteral("https://bread.example/"), {}), false},
        {"placeholder snippet", noteRecord(QStringLiteral("Bread"), {}, QStringLiteral("https://x.example/"), QStringLiteral("Click to search Google")), false},
        {"search engine, short", noteRecord(QStringLiteral("Bread"), {}, QStringLiteral("https://www.google.com/search?q=b"), hundred), false},
        {"search engine, long", noteRecord(QStringLiteral("Bread"), {}, QStringLiteral("https://www.google.com/intl/en/about/"), hundredFifty), true},
        // Its results page is no source of a guide, however much it says.
        {"results page, long", noteRecord(QStringLiteral("Bread"), {}, QStringLiteral("https://www.google.com/search?q=b"), hundredFifty), false},
        {"another engine's results page", noteRecord(QStringLiteral("bread - Search"), {}, QStringLiteral("https://www.bing.com/search?q=b"), hundredFifty), false},
        {"instant answers, short", noteRecord(QStringLiteral("Bread"), {}, QStringLiteral("https://DuckDuckGo.com/?q=b"), hundred), false},
        {"blank title", noteRecord(QStringLiteral("  \n"), {}, QStringLiteral("https://bread.example/"), hundredFifty), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isUsefulHowToSeed(c.result), c.seed) << c.name;
}

TEST(ResearchNoteFormatter, AGuideTakesItsStepsFromTheFirstSixSeedsRenumbered)
{
    // The placeholder comes first on purpose: it must neither use up one of the six places nor
    // take the number 1.
    QList<PaperResult> results{noteRecord(QStringLiteral("Search Google for: bread"), {}, QStringLiteral("https://www.google.com/"), {})};
    // The title brings its own "3.", which has to give way to the guide's numbering, and the
    // snippet has uneven blanks and more text than a step may hold.
    results.append(noteRecord(QStringLiteral("3. Knead the dough"), {}, QStringLiteral("https://a.example/knead"),
                          QStringLiteral("Work  the dough\tfor ten minutes ") + QString(200, QLatin1Char('k'))));
    // With the record above this makes eight seeds, so the last two must be left out. The one for
    // i == 2 has no snippet, and its step has to end without a dash.
    for (int i = 2; i <= 8; ++i)
        results.append(noteRecord(QStringLiteral("Step %1").arg(i), {}, QStringLiteral("https://a.example/%1").arg(i), i == 2 ? QString() : QStringLiteral("d%1").arg(i)));
    const HowToGuide guide = buildHowToGuide(QStringLiteral("  bake bread \n"), results);
    EXPECT_EQ(guide.title, QStringLiteral("How to bake bread"));
    // The preparation comes from the first seed's snippet, with its blanks evened out before the
    // cut: 31 characters of text and 109 of the 200 "k"s make 140, and no dots are added.
    EXPECT_EQ(guide.prep, (QStringLiteral("Work the dough for ten minutes ") + QString(200, QLatin1Char('k'))).left(140));
    // A step's detail is cut shorter than the preparation, at 120: the same 31 characters and 89
    // "k"s.
    const QString detail = (QStringLiteral("Work the dough for ten minutes ") + QString(200, QLatin1Char('k'))).left(120);
    EXPECT_EQ(guideStepTexts(guide), (QStringList{QString::fromUtf8("1. Knead the dough — ") + detail, QStringLiteral("2. Step 2"),
                                             QString::fromUtf8("3. Step 3 — d3"), QString::fromUtf8("4. Step 4 — d4"),
                                             QString::fromUtf8("5. Step 5 — d5"), QString::fromUtf8("6. Step 6 — d6")}));
    // One source for each step, in the same order; the skipped placeholder's link is not among
    // them.
    EXPECT_EQ(guide.sources, (QStringList{QStringLiteral("https://a.example/knead"), QStringLiteral("https://a.example/2"),
                                          QStringLiteral("https://a.example/3"), QStringLiteral("https://a.example/4"),
                                          QStringLiteral("https://a.example/5"), QStringLiteral("https://a.example/6")}));
    EXPECT_EQ(guide.caveats, QStringLiteral("Verify safety, local availability, and source dates before executing."));
    // Steps need ids of their own, or checking one could not be told from checking another.
    EXPECT_NE(guide.steps[0].id, guide.steps[1].id);
}

TEST(ResearchNoteFormatter, WithoutSeedsAGuideHasTheFixedStepsInTheTopicsLanguage)
{
    // This list is not empty but holds no seed, while the German case below passes an empty one;
    // both have to end in the set steps.
    const QList<PaperResult> placeholders{
        noteRecord(QStringLiteral("Search Google for: bread"), {}, QStringLiteral("https://www.google.com/"), {})};
    const HowToGuide english = buildHowToGuide(QStringLiteral("bake bread"), placeholders);
    EXPECT_EQ(english.prep, QStringLiteral("Prepare the key ingredients/tools before starting."));
    // The topic is put into steps 1, 2, 3 and 5; the fourth reads the same for any topic.
    EXPECT_EQ(guideStepTexts(english), (QStringList{QStringLiteral("1. Define your goal for bake bread and the available time/tools."),
                                               QStringLiteral("2. Prepare only the essentials needed for bake bread."),
                                               QStringLiteral("3. Execute bake bread step-by-step and verify each step."),
                                               QStringLiteral("4. Adjust based on the first result and repeat once."),
                                               QStringLiteral("5. Save your final bake bread checklist.")}));
    // The placeholder's link must not appear as a source, since no step was taken from it.
    EXPECT_TRUE(english.sources.isEmpty());

    // The blanks around the topic go before it is used, in the title as in the steps. The title
    // begins with "How to" for a German topic as well.
    const HowToGuide german = buildHowToGuide(QStringLiteral(" Brot backen "), {});
    EXPECT_EQ(german.title, QStringLiteral("How to Brot backen"));
    EXPECT_EQ(german.prep, QStringLiteral("Prepare the key ingredients, tools, and constraints before starting."));
    // A set of its own beside the English topic's: "each milestone" stands where the other has
    // "each step", and the last two steps, the preparation and the caveats are worded differently
    // too.
    EXPECT_EQ(guideStepTexts(german), (QStringList{QStringLiteral("1. Define your goal for Brot backen and the available time/tools."),
                                              QStringLiteral("2. Prepare only the essentials needed for Brot backen."),
                                              QStringLiteral("3. Execute Brot backen step-by-step and verify each milestone."),
                                              QStringLiteral("4. Make targeted adjustments after first results."),
                                              QStringLiteral("5. End with a short reusable checklist for Brot backen.")}));
    EXPECT_EQ(german.caveats, QStringLiteral("Verify safety, local availability, and source freshness before starting."));
}

}  // namespace
}  // namespace ploxen
