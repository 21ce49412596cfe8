// The chat's composer keeps the keyboard after a send: messages typed one after another, each sent
// with Return or with Send, all reach the chat without a click on the composer between them.

#include "AssistantChatPageFake.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// The events go to the window, not to the input, so Qt Quick delivers them to whichever item holds
// the focus. Text typed after the composer lost the keyboard would therefore go missing from
// `sent`.
void composerFocusKey(QQuickWindow& window, Qt::Key key, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&window, &up);
    test::processEvents();
}

// Each character travels as the event's text under Key_unknown, which spares a mapping from
// characters to key codes.
void composerFocusType(QQuickWindow& window, const QString& text)
{
    for (QChar c : text)
        composerFocusKey(window, Qt::Key_unknown, QString(c));
}

void composerFocusClick(QQuickWindow& window, QQuickItem* item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QMouseEvent press(QEvent::MouseButtonPress, at, at, window.mapToGlobal(at.toPoint()), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    // The last button argument is the state after the event: the left button is held on the press
    // and none is on the release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, window.mapToGlobal(at.toPoint()), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
    test::processEvents();
}

}  // namespace

TEST(AssistantChatComposerFocus, MessagesTypedOneAfterAnotherAllGoOutWithoutAClickBetween)
{
    test::AssistantChatOnFakePage chat(QByteArrayLiteral("[]"));
    ASSERT_TRUE(chat.page);
    const QList<QQuickItem*> inputs = chat.itemsNamed(QStringLiteral("assistantComposerInput"));
    ASSERT_EQ(inputs.size(), 1);
    QQuickItem* input = inputs.first();
    composerFocusClick(chat.window, input);
    // The only click on the composer; from here on it has to keep or regain the focus by itself.
    ASSERT_TRUE(input->hasActiveFocus());

    const QStringList burst{QStringLiteral("what are my open reminders"), QStringLiteral("and the ones for tomorrow"),
                            QStringLiteral("thanks")};
    for (const QString& message : burst) {
        composerFocusType(chat.window, message);
        composerFocusKey(chat.window, Qt::Key_Return);
        // Checked after every send, so a failure names the message that cost the composer its
        // focus.
        EXPECT_TRUE(input->hasActiveFocus()) << "after " << message.toStdString();
    }
    // Send, clicked, hands the keyboard back to the composer too.
    composerFocusType(chat.window, QStringLiteral("one more"));
    const QList<QQuickItem*> send = chat.itemsNamed(QStringLiteral("assistantChatSend"));
    ASSERT_EQ(send.size(), 1);
    composerFocusClick(chat.window, send.first());
    // The focus may return only in a later turn of the event loop. Typing before that would send
    // the keys to another item.
    ASSERT_TRUE(test::waitUntil([&] { return input->hasActiveFocus(); }));
    composerFocusType(chat.window, QStringLiteral("last one"));
    composerFocusKey(chat.window, Qt::Key_Return);

    const QStringList all = burst + QStringList{QStringLiteral("one more"), QStringLiteral("last one")};
    // The whole list is compared, so a lost, merged, doubled or reordered message fails.
    EXPECT_EQ(chat.model->property("sent").toStringList(), all);
    EXPECT_EQ(chat.model->property("inputText").toString(), QString());
    EXPECT_EQ(chat.warnings, QStringList());
}
