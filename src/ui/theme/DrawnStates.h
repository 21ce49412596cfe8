#pragma once

// What the accessibility bus says of a control drawn as off. Qt 6.4's bridge reports every Qt
// Quick control enabled and sensitive, also one drawn dimmed that Tab skips: the item is not
// enabled, or the control of ours says it is disabled (it declares `isDisabled`, as PloxenButton
// does, and keeps its item enabled). Such an element is answered on the bus as neither enabled nor
// sensitive, and its turning on and off is sent as the bridge sends a change of state. So is a
// change of an element's selected state (a chip or a tab chosen, Accessible.selected), which the
// bridge answers when asked but never sends.

#include <QtGlobal>

class QObject;

namespace ploxen::DrawnStates {

// `object` is a Qt Quick item drawn as off.
bool drawnDisabled(const QObject* object);

// The AT-SPI state set (bit n is AT-SPI state n) the bus gets for `object`, given the one the
// bridge gives it: a control drawn as off is neither enabled, sensitive nor focusable.
quint64 statesOnTheBus(const QObject* object, quint64 bridgeStates);

// Answers the bus so from now on, and sends each control's being drawn off or on again from the
// first time the bus asks of it; on the main thread, once the application object exists.
void install();

}  // namespace ploxen::DrawnStates
