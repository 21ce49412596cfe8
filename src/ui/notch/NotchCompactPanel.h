#pragma once

// The compact capsule at the notch as its presenter drives it: put a model on screen, change it in
// place, hide it now or later. `onOpenExpanded` runs when the user opens the capsule (only while
// its model is expandable), `onCancelTimer` from its cancel button.

#include "ui/notch/NotchCompactModel.h"

#include <QRectF>

#include <functional>
#include <optional>

namespace ploxen {

class NotchCompactPanel {
public:
    using Action = std::function<void()>;

    virtual ~NotchCompactPanel() = default;
    // A fresh view of `model`, placed at the notch; omitted callbacks clear the stored ones.
    virtual void show(const NotchCompactModel& model, bool animated, Action onOpenExpanded, Action onCancelTimer) = 0;
    // Changes a visible capsule in place (its callbacks replaced, omitted ones cleared); a hidden
    // one is shown, keeping each stored callback the call omits.
    virtual void update(const NotchCompactModel& model, bool animated, Action onOpenExpanded, Action onCancelTimer) = 0;
    // Hides it after `afterSeconds` (at once for 0 or less); any later show, update or hide wins.
    virtual void hide(double afterSeconds, bool animated) = 0;
    virtual bool isVisible() const = 0;
    // The capsule's frame, also after it hid; none before it first showed.
    virtual std::optional<QRectF> currentFrame() const = 0;
};

}  // namespace ploxen
