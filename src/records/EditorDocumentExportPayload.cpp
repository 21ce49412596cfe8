#include "records/EditorDocumentExportPayload.h"

#include <QStringConverter>
#include <QTextDocument>

namespace ploxen {

namespace {

std::optional<QString> trimmedOptional(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

}  // namespace

EditorDocumentExportPayload::EditorDocumentExportPayload(const QString& title, const QString& plainText,
                                                         const std::optional<QString>& html,
                                                         const std::optional<QString>& markdownText)
    : title(title.trimmed())
    , plainText(plainText)
    , html(trimmedOptional(html))
    , markdownText(trimmedOptional(markdownText))
{
}

QString EditorDocumentExportPayload::normalizedPlainText() const
{
    const QString trimmed = plainText.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    if (markdownText)
        return markdownText->trimmed();
    return {};
}

std::optional<QString> EditorDocumentExportPayload::normalizedHTML() const
{
    if (html && !html->isEmpty())
        return html;
    return std::nullopt;
}

std::unique_ptr<QTextDocument> EditorDocumentExportPayload::attributedString() const
{
    if (html && !html->isEmpty()) {
        // Lone surrogates cannot become UTF-8 without loss; such HTML is skipped, not mangled.
        QStringEncoder encoder(QStringConverter::Utf8);
        const QByteArray bytes = encoder.encode(*html);
        if (!encoder.hasError()) {
            auto document = std::make_unique<QTextDocument>();
            document->setHtml(QString::fromUtf8(bytes));
            // The reader never refuses, so a document with no text in it counts as unreadable.
            if (!document->isEmpty() && !document->toPlainText().trimmed().isEmpty())
                return document;
        }
    }
    if (markdownText && !markdownText->isEmpty()) {
        auto document = std::make_unique<QTextDocument>();
        document->setMarkdown(*markdownText, QTextDocument::MarkdownDialectGitHub);
        if (!document->isEmpty())
            return document;
    }
    const QString plain = normalizedPlainText();
    if (plain.isEmpty())
        return nullptr;
    auto document = std::make_unique<QTextDocument>();
    document->setPlainText(plain);
    return document;
}

}  // namespace ploxen
