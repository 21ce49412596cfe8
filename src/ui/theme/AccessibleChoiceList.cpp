#include "ui/theme/AccessibleChoiceList.h"

#include "ui/theme/AccessibilityBusFront.h"

#include <QAccessible>
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMetaObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QString>
#include <QVariant>

namespace ploxen {

namespace {

// Kept on the control, for its states' answer: whether its list is open (present: it has one),
// and whether an option of the open list holds the focus on the bus.
constexpr const char* kExpandedProperty = "_ploxenListExpanded";
constexpr const char* kOptionFocusedProperty = "_ploxenListOptionFocused";

constexpr int kExpandable = 9;
constexpr int kExpanded = 10;
constexpr int kFocused = 12;

// Sets the Accessible attached property `name` of `item` (made when the item has none yet).
void setAccessible(QQuickItem* item, const char* name, const QVariant& value)
{
    for (QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
            child->setProperty(name, value);
            return;
        }
    }
    if (QQmlContext* context = qmlContext(item))
        QQmlProperty(item, QStringLiteral("Accessible.") + QString::fromLatin1(name), context).write(value);
}

void post(QObject* object, QAccessible::Event type)
{
    if (!object || !QAccessible::isActive())
        return;
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

quint64 adjustedStates(QAccessibleInterface& element, quint64 states)
{
    return AccessibleChoiceList::statesOf(element.object(), states).value_or(states);
}

}  // namespace

AccessibleChoiceList::AccessibleChoiceList(QObject* parent) : QObject(parent) {}

AccessibleChoiceList::~AccessibleChoiceList()
{
    if (option_)
        takeOptionsFocus(option_);
}

void AccessibleChoiceList::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    AccessibilityBusFront::adjustStatesInFront(&adjustedStates);
}

std::optional<quint64> AccessibleChoiceList::statesOf(QObject* control, quint64 bridgeStates)
{
    const QVariant expanded = control ? control->property(kExpandedProperty) : QVariant();
    if (!expanded.isValid())
        return std::nullopt;
    quint64 states = bridgeStates | (quint64(1) << kExpandable);
    if (expanded.toBool()) {
        states |= quint64(1) << kExpanded;
        if (control->property(kOptionFocusedProperty).toBool())
            states &= ~(quint64(1) << kFocused);
    }
    return states;
}

void AccessibleChoiceList::setControl(QQuickItem* control)
{
    if (control_ == control)
        return;
    if (control_) {
        control_->setProperty(kExpandedProperty, QVariant());
        control_->setProperty(kOptionFocusedProperty, QVariant());
    }
    control_ = control;
    markControl();
    Q_EMIT controlChanged();
}

void AccessibleChoiceList::setExpanded(bool expanded)
{
    if (expanded_ == expanded)
        return;
    expanded_ = expanded;
    if (expanded_)
        leaveListsPopupOffTheBus();
    markControl();
    AccessibilityBusFront::sendStateChange(control_, QStringLiteral("expanded"), expanded_);
    Q_EMIT expandedChanged();
}

void AccessibleChoiceList::setOption(QQuickItem* option)
{
    if (option_ == option)
        return;
    QPointer<QQuickItem> left = option_;
    option_ = option;
    if (left)
        takeOptionsFocus(left);
    if (option_)
        giveOptionTheFocus(option_);
    markControl();
    // The list closed with the keyboard still on the control: the focus is back on it. Told once
    // the turn is over: a Tab that closed the list moves the focus on meanwhile, and is heard so.
    if (!option_ && left) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!option_ && control_ && control_->hasActiveFocus())
                    post(control_, QAccessible::Focus);
            },
            Qt::QueuedConnection);
    }
    Q_EMIT optionChanged();
}

void AccessibleChoiceList::leaveListsPopupOffTheBus()
{
    QObject* popup = control_ ? control_->property("popup").value<QObject*>() : nullptr;
    auto* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    if (QQuickItem* item = content ? content->parentItem() : nullptr; item && item->inherits("QQuickPopupItem"))
        setAccessible(item, "ignored", true);
}

void AccessibleChoiceList::markControl()
{
    if (!control_)
        return;
    control_->setProperty(kExpandedProperty, expanded_);
    control_->setProperty(kOptionFocusedProperty, expanded_ && option_);
}

void AccessibleChoiceList::giveOptionTheFocus(QQuickItem* option)
{
    setAccessible(option, "focused", true);
    setAccessible(option, "selected", true);
    post(option, QAccessible::Focus);
    post(option, QAccessible::Selection);
}

void AccessibleChoiceList::takeOptionsFocus(QQuickItem* option)
{
    setAccessible(option, "focused", false);
    setAccessible(option, "selected", false);
    post(option, QAccessible::Selection);
}

}  // namespace ploxen
