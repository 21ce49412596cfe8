#pragma once

// The picture of a still blurred rounded shape (`PloxenDrawnBlur` with `still`), for a border
// image: the same layers of one faint colour that the control draws as items, painted once into
// the corners and edges of a small picture whose middle row and column are stretched over the
// shape's size. Every shape of the same look, whatever its size, shows the one picture the
// engine's image cache keeps: a card's shadow of twelve layers had cost some 190 KB of items,
// bindings and corner pictures each (see bench/IdleFootprintBench.cpp).
//
// Addresses: image://ploxen-drawn-blur/<radius>/<blur>/<layers>/<outsideOnly 0|1>/<r>,<g>,<b>,<a>
// (lengths in points, colour components from 0 to 1), as the control writes them.

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>

#include <optional>

namespace ploxen {

class DrawnBlurPicture final : public QQuickImageProvider {
public:
    static constexpr const char* providerId = "ploxen-drawn-blur";

    struct Look {
        double radius = 0;
        double blur = 0;
        int layers = 1;
        bool outsideOnly = false;
        QColor color;
    };
    // The look an address names; none for an address the control does not write.
    static std::optional<Look> lookOf(const QString& id);
    // How far the picture's fixed corners reach from its edge: the padding the layers spread into
    // (`blur`) and the rounded corner, or the blur again where it reaches further inside.
    static int border(const Look& look);
    // The picture: 2 * border + 1 square.
    static QImage picture(const Look& look);

    DrawnBlurPicture();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace ploxen
