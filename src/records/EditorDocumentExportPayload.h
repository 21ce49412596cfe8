#pragma once

#include <QString>

#include <memory>
#include <optional>

class QTextDocument;

namespace ploxen {

// One document of the summary workspace on its way to the clipboard, a browser, an e-mail or a
// connector, in up to three forms: plain text, HTML and Markdown. Title, HTML and Markdown are
// trimmed once here (ends only); the plain text is kept as given.
struct EditorDocumentExportPayload {
    QString title;
    QString plainText;
    std::optional<QString> html;
    std::optional<QString> markdownText;

    EditorDocumentExportPayload(const QString& title, const QString& plainText,
                                const std::optional<QString>& html = std::nullopt,
                                const std::optional<QString>& markdownText = std::nullopt);

    // The trimmed plain text, or when that is empty the trimmed Markdown source, or empty.
    QString normalizedPlainText() const;
    // The HTML when present and not empty.
    std::optional<QString> normalizedHTML() const;
    // The styled document from the richest form that reads: HTML, then Markdown, then the plain
    // text; null when there is nothing to show.
    std::unique_ptr<QTextDocument> attributedString() const;

    bool operator==(const EditorDocumentExportPayload&) const = default;
};

}  // namespace ploxen
