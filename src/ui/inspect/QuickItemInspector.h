#pragma once

// A read-only description of what the application's Qt Quick windows show, item by item: where
// each item lies in its window, whether it shows, what text it holds and how that text is laid
// out (its painted extent, whether it was cut with an ellipsis), which item has the keyboard focus
// and which take it with Tab. Layout checks run over it outside the process, so nothing here
// judges; it only reports. Main thread only.

#include <QByteArray>

class QQuickWindow;

namespace ploxen::QuickItemInspector {

// One window: {"title", "x", "y", "width", "height" (its client area on the screen), "active",
// "focus" (index of the active focus item, -1 for none), "items": [...]}. Items are listed
// parents first, children in painting order; each names its parent by index. See the .cpp for
// the fields of an item.
QByteArray describeWindow(QQuickWindow& window);

// Every visible Qt Quick window of the application: {"windows": [...]}. Each is JSON text.
QByteArray describeVisibleWindows();
// The same windows without their items: which windows show, and where. A small fraction of the
// cost of the whole description, for a look that waits only for a window to come or go.
QByteArray listVisibleWindows();
// The same, each window with "focusMark": which item has the active focus and where it lies in
// the window, as one opaque text (absent when none has it), for a look that waits for the focus
// to move and stand still.
QByteArray describeFocus();

// `value` as QByteArray::number(value, 'g', 15) writes it, quickly for a whole number of
// thousandths (the rounded geometry and opacity every description is full of).
QByteArray jsonNumber(double value);

}  // namespace ploxen::QuickItemInspector
