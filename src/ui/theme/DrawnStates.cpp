#include "ui/theme/DrawnStates.h"

#include <QObject>
#include <QQuickItem>

namespace ploxen::DrawnStates {

namespace {

// AT-SPI's state numbers (atspi-constants.h).
enum AtspiState : int {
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
    isDefault = 37,
    visited = 38,
    readOnly = 42,
};

void set(quint64& states, AtspiState state)
{
    states |= quint64(1) << int(state);
}

}  // namespace

bool drawnDisabled(const QObject* object)
{
    const auto* item = qobject_cast<const QQuickItem*>(object);
    return item && (!item->isEnabled() || item->property("isDisabled").toBool());
}

quint64 atspiStates(QAccessible::State state, QAccessible::Role role)
{
    quint64 states = 0;
    const std::pair<bool, AtspiState> flags[] = {
        {bool(state.active), active},
        {bool(state.editable), editable},
        {bool(state.selected), selected},
        {bool(state.focused), focused},
        {bool(state.pressed), pressed},
        {bool(state.checked), checked},
        {bool(state.checkStateMixed), indeterminate},
        {bool(state.readOnly), readOnly},
        {bool(state.defaultButton), isDefault},
        {bool(state.expandable), expandable},
        {bool(state.expanded), expanded},
        {bool(state.collapsed), collapsed},
        {bool(state.busy), busy},
        {state.marqueed || state.animated, animated},
        {bool(state.sizeable), resizable},
        {bool(state.focusable), focusable},
        {state.selectable || state.extSelectable, selectable},
        {bool(state.traversed), visited},
        {bool(state.multiSelectable), multiSelectable},
        {bool(state.modal), modal},
        {bool(state.multiLine), multiLine},
    };
    for (const auto& [on, bit] : flags) {
        if (on)
            set(states, bit);
    }
    if (!state.disabled) {
        set(states, enabled);
        set(states, sensitive);
    }
    if (!state.invisible && !state.offscreen) {
        set(states, showing);
        set(states, visible);
    }
    // The bridge tells clients not to keep the items of lists and trees.
    if (role == QAccessible::ListItem || role == QAccessible::TreeItem)
        set(states, transient);
    return states;
}

}  // namespace ploxen::DrawnStates
