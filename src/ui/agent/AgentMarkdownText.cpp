#include "ui/agent/AgentMarkdownText.h"

#include "platform/BrowserLauncher.h"
#include "platform/ControlCharacters.h"
#include "platform/Log.h"
#include "ui/agent/AgentMarkdown.h"

#include <QVariantMap>

namespace ploxen {

namespace {

BrowserLauncher*& launcherSlot()
{
    static BrowserLauncher* launcher = nullptr;
    return launcher;
}

QVariantMap inlineItem(const QString& shown, AgentMarkdown::InlineSyntax syntax)
{
    // The plain text shows where the rich text cannot: it is cleaned as the rich text is.
    const QString text = withoutControlCharacters(shown);
    const auto body = AgentMarkdown::inlineRichText(text, syntax);
    return {{QStringLiteral("text"), text},
            {QStringLiteral("richText"), body ? AgentMarkdown::richTextDocument(*body) : QString()}};
}

QString kindName(AgentMarkdown::Block::Kind kind)
{
    using Kind = AgentMarkdown::Block::Kind;
    switch (kind) {
    case Kind::text:
        return QStringLiteral("text");
    case Kind::bulletList:
        return QStringLiteral("bulletList");
    case Kind::orderedList:
        return QStringLiteral("orderedList");
    case Kind::codeBlock:
        return QStringLiteral("codeBlock");
    case Kind::heading:
        return QStringLiteral("heading");
    }
    return {};
}

}  // namespace

void AgentMarkdownText::setBrowserLauncher(BrowserLauncher* launcher)
{
    launcherSlot() = launcher;
}

QVariantList AgentMarkdownText::blocks(const QString& text) const
{
    QVariantList out;
    for (const AgentMarkdown::Block& block : AgentMarkdown::parseBlocks(text)) {
        QVariantMap map = inlineItem(block.text, AgentMarkdown::InlineSyntax::spansOnly);
        if (block.kind != AgentMarkdown::Block::Kind::text)
            map.insert(QStringLiteral("richText"), QString());
        map.insert(QStringLiteral("kind"), kindName(block.kind));
        QVariantList items;
        for (const QString& item : block.items)
            items.append(inlineItem(item, AgentMarkdown::InlineSyntax::spansOnly));
        map.insert(QStringLiteral("items"), items);
        map.insert(QStringLiteral("language"), block.language);
        map.insert(QStringLiteral("level"), block.level);
        out.append(map);
    }
    return out;
}

QString AgentMarkdownText::paragraphRichText(const QString& text) const
{
    return inlineItem(text, AgentMarkdown::InlineSyntax::spansAndBlockMarkers).value(QStringLiteral("richText")).toString();
}

bool AgentMarkdownText::openLink(const QString& link) const
{
    const QUrl url(link);
    if (!AgentMarkdown::isOpenableLink(url)) {
        LogLine(QStringLiteral("[AgentMarkdown]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Refused a link that is not a web address"))
            .kv(QStringLiteral("scheme"), url.scheme());
        return false;
    }
    static DesktopBrowserLauncher desktop;
    BrowserLauncher* launcher = launcherSlot() ? launcherSlot() : &desktop;
    return launcher->openInDefaultBrowser(url);
}

}  // namespace ploxen
