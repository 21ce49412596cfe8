import QtQuick
import Qt5Compat.GraphicalEffects as GE

// The layer effect of an OverviewMetricCard's symbol: teal through mint to cyan, corner to corner.
// In a file of its own, created by address only where shader effects render: importing the
// graphical effects loads their shader compiler, whose tables alone hold about 7 MB of memory, in
// a process that would never draw one.
GE.LinearGradient {
    start: Qt.point(0, 0)
    end: Qt.point(width, height)
    gradient: Gradient {
        GradientStop { position: 0; color: homePalette.auroraTeal }
        GradientStop { position: 0.333; color: homePalette.auroraTeal }
        GradientStop { position: 0.667; color: homePalette.auroraMint }
        GradientStop { position: 1; color: homePalette.auroraCyan }
    }

    HomePalette { id: homePalette }
}
