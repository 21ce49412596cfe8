import QtQuick
import Ploxen.Theme

// The theme colour of a role name the models hand out.
QtObject {
    function of(role) {
        switch (role) {
        case "text": return Theme.ploxenText
        case "green": return Theme.ploxenGreen
        case "cyan": return Theme.ploxenCyan
        case "red": return Theme.ploxenRed
        case "white": return "white"
        }
        return Theme.ploxenTextMuted
    }
}
