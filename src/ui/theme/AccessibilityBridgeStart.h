#pragma once

// The accessibility bridge of a process joins the desktop's accessibility bus as the process
// starts, whatever the bus's switch (org.a11y.Status on the session bus) says then. Qt 6.4's bridge
// looks at the switch only once, as it starts, and stays off the bus for good when it is off: a
// screen reader started later, or the switch turned on by the setup's Permissions step or by
// Ploxen's own launch, would find every window of a process started before it silent. On the bus,
// the windows are read as soon as a reader comes.

namespace ploxen::AccessibilityBridgeStart {

// Before the application object (and before a web engine starts, whose page tree is built only
// while the bridge is active).
void prepare();

// Once the application object exists, on the main thread, before this process starts anything:
// the bridge starts now. What this process starts (a browser, a mail client, the web engine's
// helpers) is left to look at the switch itself.
void start();

}  // namespace ploxen::AccessibilityBridgeStart
