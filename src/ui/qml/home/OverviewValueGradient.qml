import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Ploxen.Theme

// The layer effect of an OverviewMetricCard's value: the text colour into cyan and violet (into
// the accent in the light look), corner to corner. In a file of its own for the reason
// OverviewSymbolGradient gives.
GE.LinearGradient {
    start: Qt.point(0, 0)
    end: Qt.point(width, height)
    gradient: Gradient {
        GradientStop { position: 0; color: Theme.alpha(Theme.ploxenText, 0.94) }
        GradientStop { position: 0.5; color: Theme.lightMode ? Theme.ploxenCyan : homePalette.alpha(homePalette.auroraTeal, 0.7) }
        GradientStop {
            position: 1
            color: Theme.lightMode ? Theme.alpha(Theme.ploxenAccent, 0.82) : homePalette.alpha(homePalette.auroraPurpleSoft, 0.5)
        }
    }

    HomePalette { id: homePalette }
}
