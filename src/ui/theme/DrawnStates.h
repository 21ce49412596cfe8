#pragma once

// What the accessibility bus says of a control drawn as off. Qt 6.4's bridge reports every Qt
// Quick control enabled and sensitive, also one drawn dimmed that Tab skips: the item is not
// enabled, or the control of ours says it is disabled (it declares `isDisabled`, as PloxenButton
// does, and keeps its item enabled). Such an element is answered on the bus as neither enabled nor
// sensitive, and its turning on and off is sent as the bridge sends a change of state.

#include <QAccessible>

class QObject;

namespace ploxen::DrawnStates {

// `object` is a Qt Quick item drawn as off.
bool drawnDisabled(const QObject* object);

// The AT-SPI state set (bit n is AT-SPI state n) this desktop's bridge gives an element of `role`
// in `state`.
quint64 atspiStates(QAccessible::State state, QAccessible::Role role);

}  // namespace ploxen::DrawnStates
