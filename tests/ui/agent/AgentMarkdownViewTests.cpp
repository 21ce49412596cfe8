// The answer view as the chat and the agent panel show it: its blocks drawn from the text, and a
// link click that opens the browser only for a web address, whatever address the view hands over.

#include "platform/BrowserLauncher.h"
#include "ui/agent/AgentMarkdownText.h"
#include "ui/theme/PloxenQml.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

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
