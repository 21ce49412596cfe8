#pragma once

// How the keyboard moves through every Qt Quick window of the process, where Qt Quick 6.4 leaves a
// keyboard user stranded:
//
// - Tab and Shift+Tab in an editable text area of several lines move the focus to the next
//   (previous) control, as in a one-line field; they never put a tab character into the text.
// - Return and keypad Enter press the focused button, as Space does.
// - A popup or a sheet the focus comes back to (a layer over it closed, or code gave it the
//   focus from one of its own controls) hands it to the control of its own that had it last,
//   the opener of what closed, not to its first control.
// - When the focused control goes (it is disabled, hidden, or destroyed, as a button made anew
//   under a new title is), or the layer it lay in closes (a popup, a sheet a loader made), the
//   focus goes on to the next sensible control instead of to nothing, from where the next Tab
//   would start again at the top of the window: the control that now stands in its place or
//   follows it; once a whole layer has gone, the control that had the focus before the layer took
//   it (its opener); a popup on its way out (its exit running) counts as gone already, one still
//   fading in as there. A control that only hides while it has the focus goes as well. Focus
//   moved on purpose (by a click, or by code while the control stays usable) is left where it
//   went, and so is focus a popup or a sheet took as it opened: the focus never leaves an open
//   popup for the window behind it. A layer closing whose page knows where the keyboard goes
//   after it (the editor a note was deleted in) says so in its `focusGoesTo` property (an item):
//   the focus goes there first.
// - A popup or a sheet (an item on the accessibility bus as a dialog, drawn over a page) that
//   takes the focus itself hands it to its first control; a menu highlights its first item. One
//   without a control keeps it, and a screen reader is told so as it opens (Qt Quick's popup
//   tells it nothing). Tab and Shift+Tab go round within a sheet, as within a popup.
// - A window without the keyboard is left as it is until the keyboard comes back to it. An item
//   another library made in its own code (the web engine's view of a page) is not looked at: the
//   keys in it are its own.

#include <QList>

class QObject;
class QQuickItem;

namespace ploxen::KeyboardFocus {

// For every Qt Quick window of the process from now on; once, on the main thread, after the
// application object exists (PloxenQml::registerTypes calls it).
void install();

// The keyboard focus of `window` (a Qt Quick window) lies in a popup that is open: a menu, a list,
// a popover of the window, whose keys (Escape first) are the popup's own.
bool inOpenPopup(const QObject* window);

// `item` is a sheet: a dialog drawn over a page (on the accessibility bus with the dialog role)
// that keeps Tab and Shift+Tab inside as a popup does.
bool isSheet(const QQuickItem* item);
// The same, read from an item's object children: for a walk over the items of any library, which
// asks each item for its children itself (see ui/inspect/QuickItemInspector).
bool isSheetByChildren(const QList<QObject*>& children);

}  // namespace ploxen::KeyboardFocus
