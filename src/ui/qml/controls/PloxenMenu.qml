import QtQuick
import QtQuick.Controls

// A menu of ours as a screen reader takes it: a popup menu on the accessibility bus named by its
// `title`, so a reader says what the menu is for as it opens. Qt Quick 6.4 attaches Accessible to
// items alone, not to a popup, so the popup's own item carries the name (as PloxenPopup's does).
// An item it opens on is the one the keyboard highlights first: `openOn` (an index, -1 for none)
// is highlighted as it opens, the choice a menu of choices already holds.
Menu {
    id: menu
    property int openOn: -1

    readonly property Item menuItem: contentItem ? contentItem.parent : null
    onMenuItemChanged: {
        if (menuItem)
            menuItem.Accessible.name = Qt.binding(() => menu.title)
    }
    onAboutToShow: if (openOn >= 0) currentIndex = openOn
}
