#pragma once

// A stand-in for the chat's view model (AssistantChatViewModel) written in QML: what the chat page
// reads to load and draw, holding `messages` (a QML array literal), with a composer whose text is
// the page's `inputText` and a send that keeps each sent text in `sent` and empties the composer.

#include "support/EventLoop.h"
#include "ui/theme/PloxenQml.h"

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace ploxen::test {

inline QByteArray assistantChatPageFake(const QByteArray& messages)
{
    return QByteArrayLiteral(R"(
import QtQuick
QtObject {
    id: fake
    property var messages: )") + messages + QByteArrayLiteral(R"(
    property var sent: []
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
        property string fieldText: fake.inputText
        property bool isChecklistDrafting: false
        property var checklistRows: []
        property var templateTokens: []
        property var quickActions: []
        property string placeholder: ""
        function syncField(input) { if (input.text !== fieldText) input.text = fieldText }
        function writeField(text) { fake.inputText = text }
        function hidesPlaceholder(focused, text) { return focused || text.trim().length > 0 }
        function measuredHeight(contentHeight, lineHeight) { return Math.max(44, Math.min(108, contentHeight)) }
    }
    signal sendingChanged()
    signal announced(string words)
    function send() {
        const text = inputText.trim()
        if (text.length === 0)
            return
        sent = sent.concat([text])
        inputText = ""
    }
    function refresh() {}
    function attachComposer(input) {}
    function attachPage(page, composer) {}
}
)");
}

// The real chat page over that stand-in, shown 900 x 640; `page` is none (with a failure said)
// when either does not load. Qt Quick's warnings about them are kept in `warnings`.
struct AssistantChatOnFakePage {
    explicit AssistantChatOnFakePage(const QByteArray& messages)
    {
        PloxenQml::prepareEngine(engine);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        QQmlComponent fake(&engine);
        fake.setData(assistantChatPageFake(messages), QUrl(QStringLiteral("qrc:/test/AssistantChatPageFake.qml")));
        model.reset(fake.create());
        EXPECT_TRUE(model) << fake.errorString().toStdString();
        if (!model)
            return;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/assistant/AssistantChatView.qml")));
        page.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue(model.get())}})));
        EXPECT_TRUE(page) << component.errorString().toStdString();
        if (!page)
            return;
        window.resize(900, 640);
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(900, 640));
        window.show();
        processEvents();
    }
    // The window goes before the page, the page before the stand-in its bindings read.
    ~AssistantChatOnFakePage()
    {
        window.hide();
        page.reset();
    }

    // Every item under the page named `name`.
    QList<QQuickItem*> itemsNamed(const QString& name) const
    {
        QList<QQuickItem*> out;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->objectName() == name)
                out << item;
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        if (page)
            collect(page.get());
        return out;
    }

    QQmlEngine engine;
    QStringList warnings;
    std::unique_ptr<QObject> model;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> page;
};

}  // namespace ploxen::test
