// The chat page draws a settled reply as Markdown (escaped, web links only) and keeps the user's
// text and a reply in progress plain, without QML warnings.

#include "ui/theme/PloxenQml.h"

#include "support/EventLoop.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace ploxen;

namespace {

void assistantReplyCollect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out)
{
    if (item->objectName() == name)
        out << item;
    for (QQuickItem* child : item->childItems())
        assistantReplyCollect(child, name, out);
}

}  // namespace

TEST(AssistantReplyMarkdown, SettledRepliesShowMarkdownAndEverythingElseStaysPlain)
{
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QStringList warnings;
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
        for (const QQmlError& e : list)
            warnings << e.toString();
    });
    QQmlComponent pageModel(&engine);
    pageModel.setData(QByteArrayLiteral(R"(
import QtQuick
QtObject {
    property var messages: [
        { id: "1", role: "user", kind: "user", content: "**not bold**", pending: false, progressText: "", cards: [] },
        { id: "2", role: "assistant", kind: "markdown", content: "Here is **one** [link](javascript:alert(1)) and <b>raw</b>",
          displayText: "Here is **one** [link](javascript:alert(1)) and <b>raw</b>", pending: false, progressText: "",
          pendingText: "", suggestions: [], cards: [] },
        { id: "3", role: "assistant", kind: "pending", content: "**Working**", displayText: "**Working**", pending: true,
          progressText: "", pendingText: "**Working**", suggestions: [], cards: [] }
    ]
    property string undoText: ""
    property var rootCards: []
    property bool signedIn: true
    property bool isSending: false
    property bool canCancelCurrentRequest: false
    property bool showsTypingIndicator: false
    property string inputText: ""
    property string selectedAssistantMessageID: ""
    property var howToSteps: []
    property string routeTag: ""
    property bool canShare: false
    property QtObject composer: QtObject {
        property string fieldText: ""
        property bool isChecklistDrafting: false
        property var checklistRows: []
        property var templateTokens: []
        property var quickActions: []
        property string placeholder: ""
        function syncField(input) {}
        function writeField(text) {}
        function hidesPlaceholder(focused, text) { return focused || text.trim().length > 0 }
        function measuredHeight(contentHeight, lineHeight) { return Math.max(44, Math.min(108, contentHeight)) }
    }
    signal sendingChanged()
    function refresh() {}
    function attachComposer(input) {}
    function attachPage(page, composer) {}
}
)"),
                      QUrl(QStringLiteral("qrc:/test/AssistantReplyPageModel.qml")));
    std::unique_ptr<QObject> model(pageModel.create());
    ASSERT_TRUE(model) << pageModel.errorString().toStdString();

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/assistant/AssistantChatView.qml")));
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue(model.get())}})));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(900, 640);
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(900, 640));
    window.show();
    test::processEvents();

    QList<QQuickItem*> replies;
    assistantReplyCollect(page.get(), QStringLiteral("assistantReplyMarkdown"), replies);
    QList<QQuickItem*> shown;
    for (QQuickItem* reply : replies) {
        if (reply->isVisible())
            shown << reply;
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->property("text").toString(), QStringLiteral("Here is **one** [link](javascript:alert(1)) and <b>raw</b>"));
    EXPECT_GT(shown[0]->height(), 10);
    // The user's text and the reply in progress are drawn as written.
    QList<QQuickItem*> plain;
    assistantReplyCollect(page.get(), QStringLiteral("assistantBubbleText"), plain);
    assistantReplyCollect(page.get(), QStringLiteral("assistantPendingText"), plain);
    QStringList plainTexts;
    for (QQuickItem* item : plain) {
        if (item->isVisible())
            plainTexts << item->property("text").toString();
    }
    EXPECT_EQ(plainTexts, (QStringList{"**not bold**", "**Working**"}));
    EXPECT_EQ(warnings, QStringList());
}
