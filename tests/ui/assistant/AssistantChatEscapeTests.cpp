// Escape in the chat's composer hands the keyboard to the conversation and leaves it where the
// user was reading: a long chat at its end stays at its end, one scrolled up stays there.

#include "AssistantChatPageFake.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

QByteArray longChat()
{
    QByteArray messages = "[";
    for (int i = 0; i < 40; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray answer = "answer " + n + " with a few words more to fill its line";
        messages += "{ id: \"u" + n + "\", role: \"user\", kind: \"user\", content: \"question " + n
                    + "\", pending: false, progressText: \"\", cards: [] },"
                    + "{ id: \"a" + n + "\", role: \"assistant\", kind: \"markdown\", content: \"" + answer + "\", displayText: \"" + answer
                    + "\", pending: false, progressText: \"\", pendingText: \"\", suggestions: [], cards: [] },";
    }
    return messages + "]";
}

void chatKey(QQuickWindow& window, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &up);
    test::processEvents();
}

}  // namespace

TEST(AssistantChatEscape, EscapeInTheComposerLeavesTheChatWhereTheUserWas)
{
    struct Where {
        const char* name;
        qreal up;  // how far the user scrolled up from the end before typing
    };
    for (const Where& place : {Where{"at its end", 0}, Where{"scrolled up to an earlier reply", 1200}}) {
        SCOPED_TRACE(place.name);
        test::AssistantChatOnFakePage chat(longChat());
        ASSERT_TRUE(chat.page);
        const QList<QQuickItem*> lists = chat.itemsNamed(QStringLiteral("assistantChatMessages"));
        const QList<QQuickItem*> inputs = chat.itemsNamed(QStringLiteral("assistantComposerInput"));
        ASSERT_EQ(lists.size(), 1);
        ASSERT_EQ(inputs.size(), 1);
        QQuickItem* list = lists.first();
        QQuickItem* input = inputs.first();
        // The message in the middle of what the chat shows.
        const auto shownMessage = [&] {
            int index = -1;
            const qreal middle = list->property("contentY").toReal() + list->height() / 2;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, list->width() / 2), Q_ARG(qreal, middle));
            return index;
        };
        ASSERT_TRUE(test::waitUntil([&] { return shownMessage() > 60; })) << "the chat never stood at its end: " << shownMessage();
        // As the wheel leaves it: no longer kept at the end.
        if (place.up > 0) {
            list->setProperty("pinnedToEnd", false);
            list->setProperty("contentY", list->property("contentY").toReal() - place.up);
        }
        test::processEvents();
        const int before = shownMessage();
        ASSERT_GE(before, 0);
        if (place.up > 0)
            ASSERT_LT(before, 70) << "the chat did not scroll up";
        input->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(input->hasActiveFocus());
        test::processEvents();
        chatKey(chat.window, Qt::Key_Escape);
        EXPECT_FALSE(input->hasActiveFocus()) << "Escape left the keyboard in the composer";
        // Whatever the layout does meanwhile (a reply finishing its lines).
        test::processEvents();
        EXPECT_EQ(shownMessage(), before) << "the chat moved away from where the user was";
        EXPECT_EQ(chat.warnings, QStringList());
    }
}
