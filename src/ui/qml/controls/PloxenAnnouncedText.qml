import QtQuick

// A text that comes up to tell the user what they did not look for: why what they asked was
// refused or went wrong, or how it went. A screen reader announces it as it shows, in the words it
// shows; hidden or empty, it says nothing. It is a notification on the accessibility bus: this
// desktop's bridge (Qt 6.4's AT-SPI) puts no element of the alert message role on the bus at all.
Text {
    textFormat: Text.PlainText
    Accessible.role: Accessible.Notification
    Accessible.name: visible ? text : ""
}
