// The Qt responder chain: which focused objects handle their own editing keys, and how an action
// travels from the focused object through its parents until one takes it.
#include "platform/ResponderChain.h"

#include <gtest/gtest.h>

#include <QInputMethodQueryEvent>
#include <QObject>

using namespace ploxen;

namespace {

// An object that answers the input-method query as text inputs do.
class ResponderChainInputClient : public QObject {
public:
    explicit ResponderChainInputClient(bool enabled) : enabled_(enabled) {}
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::InputMethodQuery) {
            static_cast<QInputMethodQueryEvent*>(event)->setValue(Qt::ImEnabled, enabled_);
            return true;
        }
        return QObject::event(event);
    }

private:
    bool enabled_;
};

class ResponderChainCopier : public QObject {
    Q_OBJECT
public:
    int copies = 0;
public Q_SLOTS:
    void copy() { ++copies; }
Q_SIGNALS:
    void selectAll();
};

class ResponderChainWebEngineView : public QObject {
    Q_OBJECT
};

}  // namespace

TEST(QtResponderChain, WhoHandlesTheirOwnEditingKeys)
{
    ResponderChainInputClient typing(true);
    ResponderChainInputClient notTyping(false);
    ResponderChainWebEngineView web;
    QObject plain;
    struct Row {
        const char* name;
        QObject* responder;
        bool owns;
    };
    const Row rows[] = {
        {"no responder", nullptr, false},
        {"a plain object", &plain, false},
        {"an input-method client", &typing, true},
        {"an object that takes no text", &notTyping, false},
        {"web content", &web, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QtResponderChain::responderOwnsTextEditingShortcut(row.responder), row.owns) << row.name;
}

TEST(QtResponderChain, AnActionGoesUpTheParentsToTheFirstThatTakesIt)
{
    ResponderChainCopier outer;
    ResponderChainCopier inner;
    inner.setParent(&outer);
    auto* focused = new QObject(&inner);

    EXPECT_TRUE(QtResponderChain::sendActionFrom(focused, QStringLiteral("copy:")));
    EXPECT_EQ(inner.copies, 1);
    EXPECT_EQ(outer.copies, 0);

    // A signal of that name takes nothing, and neither does a chain without the method.
    EXPECT_FALSE(QtResponderChain::sendActionFrom(focused, QStringLiteral("selectAll:")));
    EXPECT_FALSE(QtResponderChain::sendActionFrom(focused, QStringLiteral("paste:")));
    EXPECT_FALSE(QtResponderChain::sendActionFrom(focused, QStringLiteral(":")));
    EXPECT_EQ(inner.copies, 1);
}

#include "ResponderChainTests.moc"
