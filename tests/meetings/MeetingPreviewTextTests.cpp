// Meeting previews: Markdown marks and bullets gone, the first two sentences as a paragraph.

#include "meetings/MeetingPreviewText.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(MeetingPreviewText, SanitizeAndConciseParagraph)
{
    EXPECT_EQ(MeetingPreviewText::sanitize(QStringLiteral("## Title\r- **bold** item\n\n__x__")), QStringLiteral("Title\nbold item\nx"));
    EXPECT_EQ(MeetingPreviewText::sanitize(std::nullopt), QString());
    EXPECT_FALSE(MeetingPreviewText::conciseParagraph(QStringLiteral("  \n# \n")).has_value());
    EXPECT_EQ(MeetingPreviewText::conciseParagraph(QStringLiteral("One. Two! Three.")), QStringLiteral("One. Two."));
    EXPECT_EQ(MeetingPreviewText::conciseParagraph(QStringLiteral("...")), QStringLiteral("..."));
}


TEST(MeetingPreviewText, CleanBulletDropsMarksButKeepsSingleAsterisksAndInnerHyphens)
{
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
    EXPECT_EQ(MeetingPreviewText::conciseParagraph(QString(400, QLatin1Char('.'))), QString(180, QLatin1Char('.')));
}
