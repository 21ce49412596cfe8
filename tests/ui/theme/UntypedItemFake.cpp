// Built without type information (tests/CMakeLists.txt): the vtable made here has none.
#include "UntypedItemFake.h"

#include <QKeyEvent>
#include <QQuickItem>

namespace ploxen::test {

namespace {

class UntypedItem final : public QQuickItem {
public:
    UntypedItem(QQuickItem* parent, int* keys);
    ~UntypedItem() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int* keys_;
};

UntypedItem::UntypedItem(QQuickItem* parent, int* keys) : QQuickItem(parent), keys_(keys)
{
    setActiveFocusOnTab(true);
    setSize(QSizeF(100, 40));
}

UntypedItem::~UntypedItem() = default;

void UntypedItem::keyPressEvent(QKeyEvent* event)
{
    ++*keys_;
    event->accept();
}

}  // namespace

QQuickItem* makeUntypedItem(QQuickItem* parent, int* keys)
{
    return new UntypedItem(parent, keys);
}

void focusUntypedItem(QQuickItem* item)
{
    item->forceActiveFocus(Qt::MouseFocusReason);
}

}  // namespace ploxen::test
