#include "ui/theme/AccessibilityBusFront.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWindow>

#include <vector>

namespace ploxen::AccessibilityBusFront {

namespace {

// The bridge's connection to the accessibility bus, and where its objects are.
const char* const kBridgeConnection = "a11y";
const char* const kBridgePath = "/org/a11y/atspi/accessible";

std::vector<Answer>& answers()
{
    static std::vector<Answer> list;
    return list;
}

std::vector<StateAdjustment>& adjustments()
{
    static std::vector<StateAdjustment> list;
    return list;
}

// A GetState call answered with the states every adjustment made of the bridge's; false, for the
// bridge to answer, where none changed them.
bool answerAdjustedStates(QAccessibleInterface& element, const QDBusMessage& message, const QDBusConnection& connection)
{
    if (adjustments().empty() || message.interface() != QLatin1String("org.a11y.atspi.Accessible")
        || message.member() != QLatin1String("GetState"))
        return false;
    const quint64 bridge = busStates(element);
    quint64 states = bridge;
    for (const StateAdjustment& adjust : adjustments())
        states = adjust(element, states);
    return states != bridge && connection.send(stateReply(message, states));
}

// The element a bus call is for: the bridge names its elements /org/a11y/atspi/accessible/<id>.
QAccessibleInterface* elementAt(const QString& path)
{
    bool numbered = false;
    const QAccessible::Id id = path.section(QLatin1Char('/'), -1).toUInt(&numbered);
    QAccessibleInterface* element = numbered ? QAccessible::accessibleInterface(id) : nullptr;
    return element && element->isValid() ? element : nullptr;
}

// In front of the bridge's objects on the accessibility bus: each answer is asked, every other
// message is the bridge's.
class Front final : public QDBusVirtualObject {
public:
    Front(QDBusVirtualObject* bridge, QObject* parent) : QDBusVirtualObject(parent), bridge_(bridge) {}

    QString introspect(const QString& path) const override { return bridge_ ? bridge_->introspect(path) : QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (!bridge_)
            return false;
        if (QAccessibleInterface* element = elementAt(message.path())) {
            if (answerAdjustedStates(*element, message, connection))
                return true;
            for (const Answer& answer : answers()) {
                if (answer(*element, message, connection))
                    return true;
            }
        }
        return bridge_->handleMessage(message, connection);
    }

private:
    QPointer<QDBusVirtualObject> bridge_;
};

// Once the bridge has put its objects on the bus (it does as the bus is switched on, after
// telling the activation observers): the front goes before them, once.
void standInFrontOfTheBridge()
{
    const QDBusConnection bus(QString::fromLatin1(kBridgeConnection));
    const QString path = QString::fromLatin1(kBridgePath);
    if (!bus.isConnected())
        return;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(path));
    if (!bridge || dynamic_cast<Front*>(bridge))
        return;
    // It goes with the bridge's object.
    auto* front = new Front(bridge, bridge);
    QDBusConnection registry = bus;
    registry.unregisterObject(path, QDBusConnection::UnregisterTree);
    if (!registry.registerVirtualObject(path, front, QDBusConnection::SubPath)) {
        registry.registerVirtualObject(path, bridge, QDBusConnection::SubPath);
        delete front;
    }
}

class BridgeWatch final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QMetaObject::invokeMethod(qApp, &standInFrontOfTheBridge, Qt::QueuedConnection);
    }
};

bool& bridgeLeftAlone()
{
    static bool alone = false;
    return alone;
}

void install()
{
    static bool installed = false;
    if (installed || bridgeLeftAlone())
        return;
    installed = true;
    // The state words' list, as the bridge registers it too.
    qDBusRegisterMetaType<QList<uint>>();
    static BridgeWatch watch;
    QAccessible::installActivationObserver(&watch);
    // The bridge may have come up already, or come up later without a change of activation (its
    // bus connected late): the next window to take the focus looks again.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QMetaObject::invokeMethod(application, &standInFrontOfTheBridge, Qt::QueuedConnection);
        QObject::connect(application, &QGuiApplication::focusWindowChanged, application, [] { standInFrontOfTheBridge(); });
    }
}

// AT-SPI's numbers of the states.
enum BusState : int {
    active = 1,
    busy = 3,
    checked = 4,
    collapsed = 5,
    editable = 7,
    enabled = 8,
    expandable = 9,
    expanded = 10,
    focusable = 11,
    focused = 12,
    modal = 16,
    multiLine = 17,
    multiSelectable = 18,
    pressed = 20,
    resizable = 21,
    selectable = 22,
    selected = 23,
    sensitive = 24,
    showing = 25,
    transient = 28,
    visible = 30,
    managesDescendants = 31,
    indeterminate = 32,
    animated = 35,
    isDefault = 39,
    visited = 40,
    readOnly = 43,
};

}  // namespace

void leaveTheBridgeAlone()
{
    bridgeLeftAlone() = true;
}

void answerInFront(Answer answer)
{
    answers().push_back(std::move(answer));
    install();
}

void adjustStatesInFront(StateAdjustment adjustment)
{
    adjustments().push_back(std::move(adjustment));
    install();
}

quint64 busStates(QAccessible::State state, QAccessible::Role role)
{
    quint64 bits = 0;
    const auto set = [&bits](BusState s) { bits |= quint64(1) << int(s); };
    // As the bridge maps them.
    if (state.active)
        set(active);
    if (state.editable)
        set(editable);
    if (!state.disabled) {
        set(enabled);
        set(sensitive);
    }
    if (state.selected)
        set(selected);
    if (state.focused)
        set(focused);
    if (state.pressed)
        set(pressed);
    if (state.checked)
        set(checked);
    if (state.checkStateMixed)
        set(indeterminate);
    if (state.readOnly)
        set(readOnly);
    if (state.defaultButton)
        set(isDefault);
    if (state.expandable)
        set(expandable);
    if (state.expanded)
        set(expanded);
    if (state.collapsed)
        set(collapsed);
    if (state.busy)
        set(busy);
    if (state.marqueed || state.animated)
        set(animated);
    if (!state.invisible && !state.offscreen) {
        set(showing);
        set(visible);
    }
    if (state.sizeable)
        set(resizable);
    if (state.focusable)
        set(focusable);
    if (state.selectable || state.extSelectable)
        set(selectable);
    if (state.traversed)
        set(visited);
    if (state.multiSelectable)
        set(multiSelectable);
    if (state.modal)
        set(modal);
    if (state.multiLine)
        set(multiLine);
    if (role == QAccessible::TreeItem || role == QAccessible::ListItem)
        set(transient);
    return bits;
}

quint64 busStates(QAccessibleInterface& element)
{
    quint64 bits = busStates(element.state(), element.role());
    if (element.tableInterface())
        bits |= quint64(1) << int(managesDescendants);
    return bits;
}

QDBusMessage stateReply(const QDBusMessage& call, quint64 states)
{
    // Two words of 32 bits, the low one first.
    const QList<uint> words{uint(states & 0xFFFFFFFFu), uint(states >> 32)};
    return call.createReply(QVariant::fromValue(words));
}

void sendStateChange(QObject* object, const QString& state, bool on)
{
    if (!object || !QAccessible::isActive())
        return;
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(object);
    const QDBusConnection bus(QString::fromLatin1(kBridgeConnection));
    if (!element || !element->isValid() || !bus.isConnected())
        return;
    const QString path = QString::fromLatin1(kBridgePath) + QLatin1Char('/') + QString::number(QAccessible::uniqueId(element));
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    // (state, on, unused, any data, properties): the signature readers take beside the bridge's.
    signal.setArguments({state, int(on ? 1 : 0), 0, QVariant::fromValue(QDBusVariant(QVariant(0))), QVariantMap()});
    bus.send(signal);
}

}  // namespace ploxen::AccessibilityBusFront
