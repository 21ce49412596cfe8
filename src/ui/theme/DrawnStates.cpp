#include "ui/theme/DrawnStates.h"

#include "ui/theme/AccessibilityBusFront.h"

#include <QAccessible>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

namespace ploxen::DrawnStates {

namespace {

// AT-SPI's state numbers.
constexpr int kEnabled = 8;
constexpr int kFocusable = 11;
constexpr int kSensitive = 24;

// Kept on an item the bus has asked of: whether it was last told drawn as off.
constexpr char kToldDisabledProperty[] = "_ploxenBusDisabled";
// Kept on an item whose chosen state is told.
constexpr char kToldSelectedProperty[] = "_ploxenBusSelected";

// Tells the bus each change of the selected state its item's Accessible attached object holds (a
// chip or a tab chosen), as the bridge tells a change of state; the bridge itself tells none.
class SelectedTeller final : public QObject {
    Q_OBJECT
public:
    SelectedTeller(QQuickItem* item, QObject* attached) : QObject(attached), item_(item), attached_(attached)
    {
        connect(attached, SIGNAL(selectedChanged(bool)), this, SLOT(changed()));
    }

private Q_SLOTS:
    void changed()
    {
        if (item_ && attached_)
            AccessibilityBusFront::sendStateChange(item_, QStringLiteral("selected"), attached_->property("selected").toBool());
    }

private:
    QPointer<QQuickItem> item_;
    QPointer<QObject> attached_;
};

// From the first time the bus asks of `item`, a change of its selected state is sent.
void watchSelected(QQuickItem* item)
{
    if (item->property(kToldSelectedProperty).isValid())
        return;
    item->setProperty(kToldSelectedProperty, true);
    for (QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
            new SelectedTeller(item, child);
            return;
        }
    }
}

// Tells the bus that `item`, drawn as off or on again, is (not) enabled and sensitive, as the
// bridge tells a change of state.
void sendDrawnEnabledChange(QQuickItem* item)
{
    const bool disabled = drawnDisabled(item);
    if (item->property(kToldDisabledProperty).toBool() == disabled)
        return;
    item->setProperty(kToldDisabledProperty, disabled);
    for (const char* state : {"enabled", "sensitive"})
        AccessibilityBusFront::sendStateChange(item, QString::fromLatin1(state), !disabled);
}

// From the first time the bus asks of `item`, its being drawn as off or on again is sent.
void watchDrawnEnabled(QQuickItem* item)
{
    if (item->property(kToldDisabledProperty).isValid())
        return;
    item->setProperty(kToldDisabledProperty, drawnDisabled(item));
    QPointer<QQuickItem> watched(item);
    const auto changed = [watched] {
        if (watched)
            sendDrawnEnabledChange(watched);
    };
    QObject::connect(item, &QQuickItem::enabledChanged, item, changed);
    // A control of ours that says it is disabled leaves the Tab chain with it (PloxenButton).
    QObject::connect(item, &QQuickItem::activeFocusOnTabChanged, item, changed);
}

quint64 adjustedStates(QAccessibleInterface& element, quint64 states)
{
    auto* item = qobject_cast<QQuickItem*>(element.object());
    if (!item)
        return states;
    watchDrawnEnabled(item);
    watchSelected(item);
    return statesOnTheBus(item, states);
}

}  // namespace

bool drawnDisabled(const QObject* object)
{
    const auto* item = qobject_cast<const QQuickItem*>(object);
    return item && (!item->isEnabled() || item->property("isDisabled").toBool());
}

quint64 statesOnTheBus(const QObject* object, quint64 bridgeStates)
{
    if (!drawnDisabled(object))
        return bridgeStates;
    return bridgeStates & ~((quint64(1) << kEnabled) | (quint64(1) << kSensitive) | (quint64(1) << kFocusable));
}

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    AccessibilityBusFront::adjustStatesInFront(&adjustedStates);
}

}  // namespace ploxen::DrawnStates

#include "DrawnStates.moc"
