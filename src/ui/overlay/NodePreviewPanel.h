#pragma once

// The small panel under the pill that holds the note or reminder card (NodePreviewCard.qml): a
// borderless, transparent window at the pill's level that never takes focus and takes clicks only
// when the card can open its item. The overlay window decides where it sits and when it slides in
// and out; the panel moves and fades as told on the UI frame clock. `QuickNodePreviewPanel` is the
// real one; tests use a recording fake. Main thread only.

#include "ui/theme/CubicBezier.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <utility>

namespace ploxen {

enum class NodePreviewType { note, reminder };

class NodePreviewPanel {
public:
    // 336 points wide, scaled by 0.96, with 6 points around it.
    static constexpr QSizeF cardPanelSize{334.56, 128};
    // The card shows two lines at most: a longer text is cut to this many characters (with "…")
    // before it reaches the view, whose layout would otherwise take all of it.
    static constexpr qsizetype shownCharacterLimit = 400;

    virtual ~NodePreviewPanel() = default;

    // What the card shows of `text` and the number of words in it (fewer than six keep it to one line).
    static std::pair<QString, int> shownText(const QString& text);

    // Replaces the card. With `onTap` the card is clickable and the panel takes clicks; its click
    // runs `onTap` (the window hides the panel first).
    virtual void setContent(NodePreviewType type, const QString& text, std::function<void()> onTap) = 0;
    virtual void setFrame(const QRectF& frame, double opacity) = 0;
    // Moves and fades to `frame` and `opacity` along `curve` over `duration` seconds; a newer
    // move or frame replaces it, and `completion` then never runs.
    virtual void animateTo(const QRectF& frame, double opacity, double duration, CubicBezier curve,
                           std::function<void()> completion) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    virtual QRectF frame() const = 0;
    virtual double opacity() const = 0;
    virtual bool takesClicks() const = 0;
    virtual void setTakesClicks(bool takesClicks) = 0;
    // Whether the pointer rests on a card that takes clicks (one that takes none never sees it),
    // and who hears when that changes.
    virtual bool pointerInside() const { return false; }
    virtual void setPointerWatcher(std::function<void(bool inside)> watcher) { (void)watcher; }
    // Lets go of what was built to show a card, when none shows and nothing moves; the next card
    // builds it again where the panel was left. Whether anything was let go.
    virtual bool releaseWhileHidden() { return false; }
};

}  // namespace ploxen
