#pragma once

// The Markdown of answers for the views: blocks with their rich text, and the click on a link,
// checked again before the browser opens it.

#include <QObject>
#include <QVariantList>

namespace ploxen {

class BrowserLauncher;

class AgentMarkdownText final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The launcher links open in; the desktop's unless a test sets its own. Not owned.
    static void setBrowserLauncher(BrowserLauncher* launcher);

    // One map per block: kind ("text", "bulletList", "orderedList", "codeBlock", "heading"),
    // `richText` (text blocks; empty when the plain `text` shows), `text`, `items` (each a map of
    // `richText` and `text`), `language`, `level`.
    Q_INVOKABLE QVariantList blocks(const QString& text) const;
    // The rich-text document of one paragraph in the full syntax, or empty for the plain text.
    Q_INVOKABLE QString paragraphRichText(const QString& text) const;
    // Opens `link` when it is a web link with a host; false (and nothing opens) otherwise.
    Q_INVOKABLE bool openLink(const QString& link) const;
};

}  // namespace ploxen
