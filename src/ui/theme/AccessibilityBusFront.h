#pragma once

// Answers given over the accessibility bus in front of Qt's own bridge, for what Qt Quick 6.4
// answers wrongly or cannot say: the bridge's objects on the bus are served by a stand-in that
// asks each answer in turn, and hands every message none of them takes to the bridge. It goes in
// front as the bus is switched on, once, and again should the bridge come up later.
//
// Also what the bridge does not send: a change of a state it has no event for (a list opening),
// told as the bus's state-changed signal of the element.

#include <QAccessible>
#include <QtGlobal>

#include <functional>

class QAccessibleInterface;
class QDBusConnection;
class QDBusMessage;
class QObject;
class QString;

namespace ploxen::AccessibilityBusFront {

// For a process whose windows show elements another library made without type information (the
// web engine's page in the summary workspace's view): nothing stands in front of the bridge, whose
// elements there cannot be asked anything from here where calls are checked. Before the first
// answer is added.
void leaveTheBridgeAlone();

// One answer: true when it replied to `message` (a call on `element`'s object of the bus) on `bus`;
// false hands the message on.
using Answer = std::function<bool(QAccessibleInterface& element, const QDBusMessage& message, const QDBusConnection& bus)>;

// Adds `answer` in front of the bridge from now on; on the main thread, after the application
// object exists.
void answerInFront(Answer answer);

// One correction of the states the bridge gives `element` (bits numbered as AT-SPI numbers them):
// returns them as they should be. Every correction added sees the states the ones before it made,
// so that an element two of them know of (a combo box drawn as off) is answered by both.
using StateAdjustment = std::function<quint64(QAccessibleInterface& element, quint64 states)>;

// Adds `adjustment` to the answer of every GetState call from now on; on the main thread, after
// the application object exists.
void adjustStatesInFront(StateAdjustment adjustment);

// The bus's state bits (numbered as AT-SPI numbers them) for a state as Qt's bridge gives them:
// of an element, and of a state of an element of `role`.
quint64 busStates(QAccessibleInterface& element);
quint64 busStates(QAccessible::State state, QAccessible::Role role);
// The reply to a GetState call for those bits.
QDBusMessage stateReply(const QDBusMessage& call, quint64 states);

// Tells the bus that `state` ("expanded") of `object`'s element changed to `on`; nothing while no
// assistive technology is on.
void sendStateChange(QObject* object, const QString& state, bool on);

}  // namespace ploxen::AccessibilityBusFront
