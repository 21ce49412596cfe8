import QtQuick

// A text of a page as a screen reader reads it: static text, named by the words it shows (the
// tags of styled text left out).
Text {
    Accessible.role: Accessible.StaticText
    Accessible.name: textFormat === Text.PlainText ? text : text.replace(/<[^>]*>/g, "")
}
