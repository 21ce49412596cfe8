// Answer text as blocks and as small rich text: the line rules of the block parser, md4c's spans
// written back with every text escaped, and links only where they may open.

#include "ui/agent/AgentMarkdown.h"

#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

using namespace ploxen;
using namespace std::chrono_literals;

namespace agentMarkdownTests {

using Kind = AgentMarkdown::Block::Kind;

AgentMarkdown::Block para(const char* text)
{
    return {Kind::text, QString::fromUtf8(text), {}, {}, 0};
}
AgentMarkdown::Block bullets(QStringList items)
{
    return {Kind::bulletList, {}, items, {}, 0};
}
AgentMarkdown::Block numbered(QStringList items)
{
    return {Kind::orderedList, {}, items, {}, 0};
}
AgentMarkdown::Block code(const char* language, const char* text)
{
    return {Kind::codeBlock, QString::fromUtf8(text), {}, QString::fromUtf8(language), 0};
}
AgentMarkdown::Block heading(int level, const char* text)
{
    return {Kind::heading, QString::fromUtf8(text), {}, {}, level};
}

std::string describe(const QList<AgentMarkdown::Block>& blocks)
{
    QStringList out;
    for (const auto& b : blocks)
        out << QStringLiteral("{%1 '%2' [%3] '%4' %5}")
                   .arg(int(b.kind))
                   .arg(b.text, b.items.join(u'|'), b.language)
                   .arg(b.level);
    return out.join(u' ').toStdString();
}

}  // namespace agentMarkdownTests

using namespace agentMarkdownTests;

TEST(AgentMarkdownBlocks, LinesBecomeBlocksByTheFirstRuleThatMatches)
{
    struct AgentMarkdownBlockCase {
        const char* text;
        QList<AgentMarkdown::Block> blocks;
    };
    const AgentMarkdownBlockCase cases[] = {
        {"", {}},
        {"one\n\ntwo", {para("one\n\ntwo")}},
        {"intro\n- a\n- b\noutro", {para("intro"), bullets({"a", "b"}), para("outro")}},
        {"1. a\n  - b\n2. c", {numbered({"a"}), bullets({"b"}), numbered({"c"})}},
        {"3) only", {numbered({"only"})}},
        {"2024. was a good year", {numbered({"was a good year"})}},
        {"\u0663. Arabic-Indic digits", {numbered({"Arabic-Indic digits"})}},
        {"- a\n\n- b", {bullets({"a"}), bullets({"b"})}},
        {"\u2022  dot\n* star", {bullets({"dot", "star"})}},
        {"```swift\nlet a = 1\n  # not a heading", {code("swift", "let a = 1\n  # not a heading")}},
        {"```   \ncode\n```\nafter", {code("", "code"), para("after")}},
        {"text\n```", {para("text"), code("", "")}},
        {"```\n```", {code("", "")}},
        {"#### four\n# one", {para("#### four"), heading(1, "one")}},
        {"## two  \n### three", {heading(2, "two  "), heading(3, "three")}},
        {"#no space\n ```indented", {para("#no space\n ```indented")}},
        {"**bold** start\n* item", {para("**bold** start"), bullets({"item"})}},
        {"- ", {para("-")}},
        {"1.x\n1.", {para("1.x\n1.")}},
        {"   \n# H", {para(""), heading(1, "H")}},
        {"a\n   ", {para("a")}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        const auto blocks = AgentMarkdown::parseBlocks(QString::fromUtf8(c.text));
        EXPECT_EQ(blocks, c.blocks) << c.text << " gave " << describe(blocks);
    }
}

TEST(AgentMarkdownInline, SpansAreWrittenAsOurOwnEscapedRichText)
{
    struct AgentMarkdownInlineCase {
        const char* text;
        const char* html;
    };
    const AgentMarkdownInlineCase cases[] = {
        {"**b** and *i* and _u_", "<b>b</b> and <i>i</i> and <i>u</i>"},
        {"~~gone~~ `x<y`", "<s>gone</s> <code>x&lt;y</code>"},
        // Raw HTML is text, and nothing after a tag is lost.
        {"<b>raw</b> & more", "&lt;b&gt;raw&lt;/b&gt; &amp; more"},
        {"a <span>x b", "a &lt;span&gt;x b"},
        {"<img src=\"http://127.0.0.1/a.png\">", "&lt;img src=&quot;http://127.0.0.1/a.png&quot;&gt;"},
        {"![alt text](http://127.0.0.1/a.png)", "alt text"},
        {"&lt;img src=x&gt; &#x1F600; &bogus; &#0;", "&lt;img src=x&gt; \U0001F600 &amp;bogus; \uFFFD"},
        {"\\*not\\* emphasis", "*not* emphasis"},
        // Each line is parsed alone, whitespace kept.
        {"  a  b\n\n  c  \n", "a  b\n\n  c"},
        {"**across\nlines**", "**across\nlines**"},
        // Lines that would open a block show their marker.
        {"> quote", "&gt; quote"},
        {"1. first\n2) second", "1. first\n2) second"},
        {"---", "---"},
        {"* * *", "* * *"},
        {"#### x\n# x", "#### x\n# x"},
        {"- x\n+ y\n-", "- x\n+ y\n-"},
        {"```js", "```js"},
        {"[ref]: https://example.com", "[ref]: https://example.com"},
        {"CJK \u4e2d\u6587 **\u7c97\u4f53** \U0001F44D", "CJK \u4e2d\u6587 <b>\u7c97\u4f53</b> \U0001F44D"},
    };
    for (const auto& c : cases) {
        const auto html = AgentMarkdown::inlineRichText(QString::fromUtf8(c.text));
        ASSERT_TRUE(html) << c.text;
        EXPECT_EQ(html->toStdString(), c.html) << c.text;
    }
}

TEST(AgentMarkdownInline, TheFullSyntaxDropsOneLeadingBlockMarker)
{
    struct AgentMarkdownFullCase {
        const char* text;
        const char* html;
    };
    const AgentMarkdownFullCase cases[] = {
        {"# Title **x**", "Title <b>x</b>"},
        {"> quoted", "quoted"},
        {"- item\n2. next", "item\nnext"},
        {"---", "---"},
        {"```", "```"},
        {"plain *text*", "plain <i>text</i>"},
    };
    for (const auto& c : cases) {
        const auto html = AgentMarkdown::inlineRichText(QString::fromUtf8(c.text),
                                                        AgentMarkdown::InlineSyntax::spansAndBlockMarkers);
        ASSERT_TRUE(html) << c.text;
        EXPECT_EQ(html->toStdString(), c.html) << c.text;
    }
}

TEST(AgentMarkdownLinks, OnlyWebLinksWithAHostBecomeAnchors)
{
    struct AgentMarkdownLinkCase {
        const char* text;
        const char* html;
    };
    const AgentMarkdownLinkCase cases[] = {
        {"[site](https://example.com/a?b=1&c=2)", "<a href=\"https://example.com/a?b=1&amp;c=2\">site</a>"},
        {"[s](HTTP://example.com)", "<a href=\"http://example.com\">s</a>"},
        {"<https://a.example/x>", "<a href=\"https://a.example/x\">https://a.example/x</a>"},
        {"[a](https://x.example/\"onclick=\"y)", "<a href=\"https://x.example/%22onclick=%22y\">a</a>"},
        {"[x](javascript:alert(1))", "x"},
        {"[x](data:text/html,<b>hi</b>)", "x"},
        {"[x](data:text/html;base64,AAAA)", "x"},
        {"[x](file:///etc/passwd)", "x"},
        {"[x](tuskel://qa/run?x=1)", "x"},
        {"[x](ploxen://qa/run)", "x"},
        {"[x](http:///nohost)", "x"},
        {"[x](/relative)", "x"},
        {"<someone@example.com>", "someone@example.com"},
        {"[![alt](https://example.com/i.png)](https://example.com)", "<a href=\"https://example.com\">alt</a>"},
    };
    for (const auto& c : cases) {
        const auto html = AgentMarkdown::inlineRichText(QString::fromUtf8(c.text));
        ASSERT_TRUE(html) << c.text;
        EXPECT_EQ(html->toStdString(), c.html) << c.text;
    }

    struct AgentMarkdownUrlCase {
        const char* url;
        bool openable;
    };
    const AgentMarkdownUrlCase urls[] = {
        {"https://example.com", true},   {"http://127.0.0.1:8080/a", true}, {"javascript:alert(1)", false},
        {"data:text/html,x", false},     {"file:///etc/passwd", false},     {"tuskel://qa/run", false},
        {"ploxen://qa/run", false},      {"https://", false},               {"mailto:a@b.c", false},
    };
    for (const auto& u : urls)
        EXPECT_EQ(AgentMarkdown::isOpenableLink(QUrl(QString::fromUtf8(u.url))), u.openable) << u.url;
}

// An answer naming "file \u202Etxt.exe" or carrying an escape sequence shows the characters in
// their order, none acting.
TEST(AgentMarkdownInline, ControlsAndBidirectionalOverridesNeverReachTheView)
{
    const QString answer = QStringLiteral("Found file \u202Etxt.exe\u001B[31m in **Downloads**\u2067\n\n- \u0007one\u0000\n");
    const QList<AgentMarkdown::Block> blocks = AgentMarkdown::parseBlocks(answer);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].text, QStringLiteral("Found file txt.exe[31m in **Downloads**"));
    EXPECT_EQ(blocks[1].items, QStringList{QStringLiteral("one")});
    const std::optional<QString> rich = AgentMarkdown::inlineRichText(QStringLiteral("a \u202E**b**\u001B c\u2066"));
    ASSERT_TRUE(rich);
    EXPECT_EQ(*rich, QStringLiteral("a <b>b</b> c"));
}

TEST(AgentMarkdownInline, TheDocumentShowsTheTextWithItsWhitespace)
{
    const auto body = AgentMarkdown::inlineRichText(QStringLiteral("a  **b**\n\n  <i>c</i>"));
    ASSERT_TRUE(body);
    QTextDocument document;
    document.setHtml(AgentMarkdown::richTextDocument(*body));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("a  b\n\n  <i>c</i>"));
}

TEST(AgentMarkdownInline, RenderedHostileTextSendsNoRequestEvenWithoutTheEnginesGuard)
{
    test::FakeHttpServer server;
    server.route("GET", "/beacon.png", test::FakeHttpServer::Response{});
    ASSERT_TRUE(server.start());
    const QString beacon = server.url(QStringLiteral("/beacon.png")).toString();
    const QString hostile = QStringLiteral("![x](%1?md) <img src=\"%1?html\"> &lt;img src=\"%1?entity\"&gt;\n"
                                           "[![y](%1?linked)](%1?link) <%1?auto>")
                                .arg(beacon);
    const auto body = AgentMarkdown::inlineRichText(hostile);
    ASSERT_TRUE(body);

    // A plain engine, without the application's network guard: only our output keeps it quiet.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral("import QtQuick\nTextEdit { textFormat: TextEdit.RichText; readOnly: true }"),
                      QUrl(QStringLiteral("qrc:/test/AgentMarkdownSink.qml")));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    view->setProperty("text", AgentMarkdown::richTextDocument(*body));

    EXPECT_FALSE(test::waitUntil([&] { return server.requestCount() > 0; }, 500ms));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(view->property("text").toString().contains(QStringLiteral("href=\"%1?link\"").arg(beacon)));
}
