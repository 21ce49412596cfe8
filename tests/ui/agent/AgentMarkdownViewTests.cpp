// The answer view as the chat and the agent panel show it: its blocks drawn from the text, and a
// link click that opens the browser only for a web address, whatever address the view hands over.

#include "platform/BrowserLauncher.h"
#include "ui/agent/AgentMarkdownText.h"
#include "ui/theme/PloxenQml.h"

#include "support/EventLoop.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace ploxen;

namespace {

struct AgentMarkdownViewFixture {
    QQmlEngine engine;
    RecordingBrowserLauncher launcher;
    std::unique_ptr<QObject> view;

    explicit AgentMarkdownViewFixture(const QString& text)
    {
        AgentMarkdownText::setBrowserLauncher(&launcher);
        PloxenQml::prepareEngine(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/agent/AgentMarkdownView.qml")));
        view.reset(component.createWithInitialProperties({{QStringLiteral("text"), text}, {QStringLiteral("width"), 400}}));
        EXPECT_TRUE(view) << component.errorString().toStdString();
    }
    ~AgentMarkdownViewFixture() { AgentMarkdownText::setBrowserLauncher(nullptr); }

    bool click(const QString& link)
    {
        QVariant ignored;
        return QMetaObject::invokeMethod(view.get(), "openLink", Q_ARG(QVariant, QVariant(link)));
    }
};

}  // namespace

TEST(AgentMarkdownView, DrawsOneElementPerBlock)
{
    AgentMarkdownViewFixture f(QStringLiteral("# Plan\nSee [docs](https://example.com).\n- one\n- two\n```sh\nls\n```"));
    ASSERT_TRUE(f.view);
    auto* column = qobject_cast<QQuickItem*>(f.view.get());
    ASSERT_TRUE(column);
    // Four blocks and the repeater itself.
    EXPECT_EQ(column->childItems().size(), 5);
    EXPECT_GT(column->implicitHeight(), 60);
}

TEST(AgentMarkdownView, OnlyWebLinksReachTheBrowser)
{
    AgentMarkdownViewFixture f(QStringLiteral("text"));
    ASSERT_TRUE(f.view);
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "tuskel://qa/run?x=1", "data:text/html,x"})
        ASSERT_TRUE(f.click(QString::fromLatin1(link)));
    EXPECT_TRUE(f.launcher.opened.isEmpty());
    ASSERT_TRUE(f.click(QStringLiteral("https://example.com/a")));
    EXPECT_EQ(f.launcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
}

// A screen reader reads the paragraphs of an answer as lines: the blank line between a failure and
// what the user can do about it is one line break, not two separators after the first sentence.
TEST(AgentMarkdownView, ParagraphsAreReadAsLines)
{
    struct Read {
        const char* text;
        const char* heard;
    };
    for (const Read& r : {Read{"The agent stopped before it could finish this.\n\nIt starts again with your next request: ask again to retry.",
                               "The agent stopped before it could finish this.\nIt starts again with your next request: ask again to retry."},
                          Read{"First **line**.\nSecond line.", "First line.\nSecond line."},
                          Read{"One.\n\n  \n\nTwo.", "One.\nTwo."}}) {
        SCOPED_TRACE(r.text);
        AgentMarkdownViewFixture f(QString::fromUtf8(r.text));
        ASSERT_TRUE(f.view);
        QQuickWindow window;
        auto* column = qobject_cast<QQuickItem*>(f.view.get());
        column->setParentItem(window.contentItem());
        window.resize(440, 300);
        window.show();
        test::processEvents();
        QStringList heard;
        for (QQuickItem* block : column->childItems()) {
            for (QQuickItem* run : block->childItems()) {
                if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(run))
                    heard << a->text(QAccessible::Name);
            }
        }
        EXPECT_EQ(heard, QStringList{QString::fromUtf8(r.heard)});
        column->setParentItem(nullptr);
    }
}
