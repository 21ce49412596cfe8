// The tool-call list's texts: labels and marks by count, JSON arguments pretty-printed from their
// own tokens and everything else as received, and long results cut at 2000 characters.

#include "ui/agent/AgentToolTraceText.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(AgentToolTraceText, LabelsFollowTheCount)
{
    EXPECT_EQ(AgentToolTraceText::sectionLabel(0), QStringLiteral("0 tools used"));
    EXPECT_EQ(AgentToolTraceText::sectionLabel(1), QStringLiteral("1 tool used"));
    EXPECT_EQ(AgentToolTraceText::sectionLabel(9), QStringLiteral("9 tools used"));
    // Six calls fit without an extra label; for nine the label counts the rest, 9 - 6 = 3.
    EXPECT_EQ(AgentToolTraceText::extraMarksLabel(6), QString());
    EXPECT_EQ(AgentToolTraceText::extraMarksLabel(9), QStringLiteral("+3"));
    // The raw tool name is left out when it would only repeat the title.
    EXPECT_FALSE(AgentToolTraceText::showsToolName(QStringLiteral("read_file"), QStringLiteral("read_file")));
    EXPECT_TRUE(AgentToolTraceText::showsToolName(QStringLiteral("Read a file"), QStringLiteral("read_file")));
}

TEST(AgentToolTraceText, OnlyJsonObjectsAndArraysArePrettyPrinted)
{
    struct ToolTraceJsonCase {
        const char* text;
        const char* shown;
    };
    // Scalars, an empty text and JSON that breaks off come back unchanged. Objects and arrays are
    // laid out anew with their keys in the given order, "z" before "a". A plain slash is written
    // as "\/", and one already escaped is not escaped twice.
    const ToolTraceJsonCase cases[] = {
        {"plain words", "plain words"},
        {"42", "42"},
        {"\"a string\"", "\"a string\""},
        {"{\"path\": \"/tmp", "{\"path\": \"/tmp"},
        {"", ""},
        {"{\"z\":1,\"a\":[true,null,{}],\"p\":\"/x/y\"}",
         "{\n  \"z\" : 1,\n  \"a\" : [\n    true,\n    null,\n    {}\n  ],\n  \"p\" : \"\\/x\\/y\"\n}"},
        // Numbers as written, escapes kept, characters as themselves.
        {"[12345678901234567890, 1.50, \"caf\u00e9 \\\" , : {\"]",
         "[\n  12345678901234567890,\n  1.50,\n  \"caf\u00e9 \\\" , : {\"\n]"},
        {" [ ] ", "[]"},
        {"{\"u\":\"a\\/b/c\"}", "{\n  \"u\" : \"a\\/b\\/c\"\n}"},
    };
    for (const ToolTraceJsonCase& c : cases)
        EXPECT_EQ(AgentToolTraceText::formatJSON(QString::fromUtf8(c.text)).toStdString(), c.shown) << c.text;
}

TEST(AgentToolTraceText, ResultsAreCutAt2000CharactersWithoutAMarker)
{
    // Exactly 2000 characters remain, with no ellipsis to tell the user about the other 500.
    EXPECT_EQ(AgentToolTraceText::shortenedResult(QString(2500, u'r')), QString(2000, u'r'));
    // A flag is two code points and four UTF-16 units but counts as one character. The 2000 flags
    // kept are 8000 units, so a cut made by QString length would fail here.
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    EXPECT_EQ(AgentToolTraceText::shortenedResult(flag.repeated(2001)), flag.repeated(2000));
    EXPECT_EQ(AgentToolTraceText::shortenedResult(QStringLiteral("short")), QStringLiteral("short"));
}
