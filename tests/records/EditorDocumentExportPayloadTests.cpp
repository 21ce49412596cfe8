#include "records/EditorDocumentExportPayload.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

using namespace ploxen;

namespace {

// Whether the document's first block is a heading (Markdown or HTML <h1>), i.e. it was read as
// a rich form rather than as plain text.
bool startsWithHeading(const QTextDocument& document)
{
    return document.firstBlock().blockFormat().headingLevel() > 0;
}

TEST(EditorDocumentExportPayloadTests, TrimsTitleHtmlAndMarkdownButKeepsThePlainText)
{
    const EditorDocumentExportPayload payload(QStringLiteral("  Title \n"), QStringLiteral("  body \n"),
                                              QStringLiteral(" \n\t "), QStringLiteral("  # Heading  "));
    EXPECT_EQ(payload.title, QStringLiteral("Title"));
    EXPECT_EQ(payload.plainText, QStringLiteral("  body \n"));
    EXPECT_EQ(payload.html, QString());  // empty, not absent
    EXPECT_EQ(payload.markdownText, QStringLiteral("# Heading"));
    EXPECT_EQ(payload.normalizedPlainText(), QStringLiteral("body"));
    EXPECT_EQ(payload.normalizedHTML(), std::nullopt);
    EXPECT_EQ(EditorDocumentExportPayload(QString(), QString()).html, std::nullopt);
}

TEST(EditorDocumentExportPayloadTests, BlankPlainTextFallsBackToTheMarkdownSourceNotItsRendering)
{
    const EditorDocumentExportPayload payload(QString(), QStringLiteral("   "), std::nullopt, QStringLiteral("  # Heading line  "));
    EXPECT_EQ(payload.normalizedPlainText(), QStringLiteral("# Heading line"));
    const EditorDocumentExportPayload nothing{QString(), QString()};
    EXPECT_EQ(nothing.normalizedPlainText(), QString());
    EXPECT_EQ(nothing.attributedString(), nullptr);
}

TEST(EditorDocumentExportPayloadTests, StyledTextComesFromTheRichestReadableForm)
{
    const QString markdown = QStringLiteral("# From Markdown\n\nbody");
    {
        const EditorDocumentExportPayload payload(QString(), QStringLiteral("plain"), QStringLiteral("<h1>From HTML</h1><p>x</p>"), markdown);
        auto document = payload.attributedString();
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(document->toPlainText().startsWith(QStringLiteral("From HTML")));
        EXPECT_TRUE(startsWithHeading(*document));
    }
    // HTML that holds no text, or cannot become UTF-8, gives way to Markdown.
    for (const QString& unreadable : {QStringLiteral("<div><span></span></div>"), QString(QChar(0xD800)) + QStringLiteral("<p>x</p>")}) {
        const EditorDocumentExportPayload payload(QString(), QStringLiteral("plain"), unreadable, markdown);
        auto document = payload.attributedString();
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(document->toPlainText().startsWith(QStringLiteral("From Markdown")));
        EXPECT_TRUE(startsWithHeading(*document));
    }
    {
        const EditorDocumentExportPayload payload(QString(), QStringLiteral("  # plain, not a heading "));
        auto document = payload.attributedString();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->toPlainText(), QStringLiteral("# plain, not a heading"));
        EXPECT_FALSE(startsWithHeading(*document));
    }
    {
        // Only HTML, and readable: a styled text even with no plain text.
        const EditorDocumentExportPayload payload(QString(), QString(), QStringLiteral("<b>bold</b>"));
        auto document = payload.attributedString();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->toPlainText(), QStringLiteral("bold"));
        EXPECT_TRUE(document->toHtml().contains(QStringLiteral("font-weight:700"))) << qPrintable(document->toHtml());
    }
}

}  // namespace
