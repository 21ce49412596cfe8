#pragma once

// What a screen reader hears of a control that opens a list of choices (a combo box): that its
// list opened and closed, as the bus's expanded state of the control, and, for a list that leaves
// the keyboard focus with the control (Qt Quick's ComboBox walks its open list with the
// highlight alone), the option under the keyboard as the focused and selected element while it
// moves, the focus back on the control once the list closes with the keyboard still there.
// A list whose options take the keyboard focus themselves needs no `option`: they are heard as
// the focus moves. The popup of a control's own list (a combo box's `popup`) is no dialog on the
// bus: its options are read as the control's.
//
//     AccessibleChoiceList {
//         control: box
//         expanded: box.popup.visible
//         option: box.popup.opened ? box.popup.contentItem.currentItem : null
//     }
//
// Qt Quick 6.4 has no expanded state for a control and sends no event for it, and its bridge
// answers a control's states without it: the control's states are answered in front of the
// bridge (ui/theme/AccessibilityBusFront.h), and the change is sent as the bus's own signal.

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <optional>

namespace ploxen {

class AccessibleChoiceList : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuickItem* control READ control WRITE setControl NOTIFY controlChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(QQuickItem* option READ option WRITE setOption NOTIFY optionChanged)
public:
    explicit AccessibleChoiceList(QObject* parent = nullptr);
    ~AccessibleChoiceList() override;

    QQuickItem* control() const { return control_; }
    void setControl(QQuickItem* control);
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    QQuickItem* option() const { return option_; }
    void setOption(QQuickItem* option);

    // The bus's states of `control` as Qt's bridge gives them, with those of a control whose list
    // opens (expandable; expanded while open; not focused while an option of its open list holds
    // the focus on the bus), when one of these speaks for it; none otherwise.
    static std::optional<quint64> statesOf(QObject* control, quint64 bridgeStates);

    // Puts the answer of such controls' states in front of the bridge; once, on the main thread
    // (PloxenQml::registerTypes calls it).
    static void install();

Q_SIGNALS:
    void controlChanged();
    void expandedChanged();
    void optionChanged();

private:
    // The popup a control's list shows in (a combo box's) is no element of the bus of its own:
    // Qt Quick gives it out as an unnamed dialog, which a reader would enter and name.
    void leaveListsPopupOffTheBus();
    void markControl();
    void giveOptionTheFocus(QQuickItem* option);
    void takeOptionsFocus(QQuickItem* option);

    QPointer<QQuickItem> control_;
    QPointer<QQuickItem> option_;
    bool expanded_ = false;
};

}  // namespace ploxen
