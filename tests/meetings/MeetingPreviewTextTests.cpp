// Meeting previews: Markdown marks and bullets gone, the first two sentences as a paragraph.

#include "meetings/MeetingPreviewText.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(MeetingPreviewText, SanitizeAndConciseParagraph)
{
    // A lone carriage return counts as a line break, so the bullet after it opens a line of its
    // own and is dropped. The empty line before the last one goes too.
    EXPECT_EQ(MeetingPreviewText::sanitize(QStringLiteral("## Title\r- **bold** item\n\n__x__")), QStringLiteral("Title\nbold item\nx"));
    EXPECT_EQ(MeetingPreviewText::sanitize(std::nullopt), QString());
    // Blanks and a bare heading mark leave no words, and the answer is then no value at all, not
    // an empty string.
    EXPECT_FALSE(MeetingPreviewText::conciseParagraph(QStringLiteral("  \n# \n")).has_value());
    // Sentences are joined again with full stops whatever ended them, so "Two!" comes back as
    // "Two.", and the third sentence is left out.
    EXPECT_EQ(MeetingPreviewText::conciseParagraph(QStringLiteral("One. Two! Three.")), QStringLiteral("One. Two."));
    // Nothing stands between the dots, so there is no sentence to take and the text itself is the
    // answer.
    EXPECT_EQ(MeetingPreviewText::conciseParagraph(QStringLiteral("...")), QStringLiteral("..."));
}


TEST(MeetingPreviewText, CleanBulletDropsMarksButKeepsSingleAsterisksAndInnerHyphens)
{
    // cleanBullet is narrower than sanitize: it keeps the leading asterisk of "* starred", which
    // sanitize takes for a bullet. Underscores go even inside a word, but hyphens only at the
    // ends: "well-known fact -" keeps its first and loses its last.
    const struct {
        const char* line;
        const char* clean;
    } cases[] = {
        {"- **Budget** approved", "Budget approved"},
        {"\u2022 item", "item"},
        {"* starred", "* starred"},
        {"one_two_three", "onetwothree"},
        {"__under__ and **bold**", "under and bold"},
        {"## Summary", "Summary"},
        {"###", ""},
        {" - - - ", ""},
        {"well-known fact -", "well-known fact"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingPreviewText::cleanBullet(QString::fromUtf8(c.line)), QString::fromUtf8(c.clean)) << c.line;
}

TEST(MeetingPreviewText, ConciseParagraphTakesTwoSentencesOrTheFirst180Characters)
{
    // A full stop ends a sentence even inside a number: "3.5 percent" splits after the 3, "5
    // percent" becomes the second sentence, and "Costs fell" is left out. A line break ends none
    // and turns into a single space, be it \n, \r\n or \r.
    const struct {
        const char* text;
        const char* paragraph;
    } cases[] = {
        {"Budget approved", "Budget approved."},
        {"Hello! How are you? Fine.", "Hello. How are you."},
        {"Revenue grew 3.5 percent. Costs fell.", "Revenue grew 3. 5 percent."},
        {"Line one\nLine two", "Line one Line two."},
        {"a\r\nb\rc", "a b c."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingPreviewText::conciseParagraph(QString::fromUtf8(c.text)), QString::fromUtf8(c.paragraph)) << c.text;
    // 400 dots hold no sentence, so the text itself is used, cut to its first 180 characters, with
    // no full stop added.
    EXPECT_EQ(MeetingPreviewText::conciseParagraph(QString(400, QLatin1Char('.'))), QString(180, QLatin1Char('.')));
}

// What a model writes in a summary, whatever it was asked, reads as words in every preview.
TEST(MeetingPreviewText, EveryMarkdownFormOfAModelReadsAsWords)
{
    const struct {
        const char* form;
        const char* markdown;
        const char* sanitized;
        const char* paragraph;
    } cases[] = {
        {"heading", "## Summary\nWe ship Friday.", "Summary\nWe ship Friday.", "Summary We ship Friday."},
        {"bold", "We ship the **beta** now", "We ship the beta now", "We ship the beta now."},
        {"bold with underscores", "__Beta__ ships", "Beta ships", "Beta ships."},
        {"italics", "Hiring stays *frozen* until June", "Hiring stays frozen until June", "Hiring stays frozen until June."},
        {"italics with underscores", "Hiring stays _frozen_", "Hiring stays frozen", "Hiring stays frozen."},
        {"hyphen bullets", "- Beta ships\n- Hiring frozen", "Beta ships\nHiring frozen", "Beta ships Hiring frozen."},
        {"asterisk bullets", "* Beta ships\n* Hiring frozen", "Beta ships\nHiring frozen", "Beta ships Hiring frozen."},
        {"plus bullets", "+ Beta ships", "Beta ships", "Beta ships."},
        {"numbered list", "1. Beta ships\n2. Hiring frozen", "Beta ships\nHiring frozen", "Beta ships Hiring frozen."},
        {"numbered list with parentheses", "1) Beta ships\n2) Hiring frozen", "Beta ships\nHiring frozen", "Beta ships Hiring frozen."},
        {"task list", "- [x] Beta ships", "Beta ships", "Beta ships."},
        {"link", "See [the plan](https://example.org/plan) today", "See the plan today", "See the plan today."},
        {"inline code", "Run `make test` first", "Run make test first", "Run make test first."},
        {"code fence", "```bash\nmake test\n```", "make test", "make test."},
        {"quote", "> Beta ships", "Beta ships", "Beta ships."},
        {"strike-through", "~~Old~~ New plan", "Old New plan", "Old New plan."},
        {"rule", "Beta ships\n***\nHiring frozen", "Beta ships\nHiring frozen", "Beta ships Hiring frozen."},
        {"a lone asterisk is no mark", "5 * 3 is 15", "5 * 3 is 15", "5 * 3 is 15."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeetingPreviewText::sanitize(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.sanitized)) << c.form;
        // conciseParagraph gets the raw Markdown, not the result of sanitize, so the marks must be
        // gone before it splits. Were the "1." of a numbered list still there, its full stop would
        // make "1" the first sentence.
        EXPECT_EQ(MeetingPreviewText::conciseParagraph(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.paragraph)) << c.form;
    }
}
