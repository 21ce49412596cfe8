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

