import QtQuick
import Qt5Compat.GraphicalEffects

// The light band of a PloxenShimmer (`shimmer`), masked by the opaque pixels of its source. In a
// file of its own for the reason PloxenDropShadowEffect gives.
OpacityMask {
    property Item shimmer
    property Item band
    source: band
    maskSource: shimmer ? shimmer.source : null
}
