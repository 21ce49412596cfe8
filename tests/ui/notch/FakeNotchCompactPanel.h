/*
 * Each show, update and hide takes a new number from one counter, and a delayed hide acts only if
 * its number is still the newest when the scheduler runs it. Show and update store the model and
 * the callbacks that click and pressCancel run later, while calls keeps the order of the requests
 * for a test to compare.
 */
#pragma once

// The compact capsule in memory: what it shows, its callbacks, and hides that fall due on the
// test's virtual time (a later show, update or hide wins over a pending one).

#include "platform/Scheduler.h"
#include "ui/notch/NotchCompactPanel.h"

#include <QStringList>

namespace ploxen::test {

class FakeNotchCompactPanel final : public NotchCompactPanel {
public:
    explicit FakeNotchCompactPanel(Scheduler& scheduler) : scheduler_(scheduler) {}

    void show(const NotchCompactModel& m, bool animated, Action onOpenExpanded, Action onCancelTimer) override
    {
        ++generation_;
        present(m, animated);
        onOpenExpanded_ = std::move(onOpenExpanded);
        onCancelTimer_ = std::move(onCancelTimer);
        calls << QStringLiteral("show");
    }
    void update(const NotchCompactModel& m, bool animated, Action onOpenExpanded, Action onCancelTimer) override
    {
        ++generation_;
        // While hidden, a null callback leaves the stored one in place, so an update with two
        // nulls after a hide still opens what the last show gave. While visible, null clears it.
        if (!visible) {
            if (onOpenExpanded)
                onOpenExpanded_ = std::move(onOpenExpanded);
            if (onCancelTimer)
                onCancelTimer_ = std::move(onCancelTimer);
        } else {
            onOpenExpanded_ = std::move(onOpenExpanded);
            onCancelTimer_ = std::move(onCancelTimer);
        }
        present(m, animated);
        calls << QStringLiteral("update");
    }
    void hide(double afterSeconds, bool animated) override
    {
        const quint64 generation = ++generation_;
        calls << QStringLiteral("hide(%1,%2)").arg(afterSeconds).arg(animated ? 1 : 0);
        // On a new panel show takes 1, hide(2.5) takes 2 and an update takes 3: the run then finds
        // 2 against 3 and leaves the capsule visible. It holds a bare this, so the panel must
        // still exist whenever the scheduler runs it.
        const auto run = [this, generation] {
            if (generation == generation_)
                visible = false;
        };
        if (afterSeconds <= 0)
            run();
        else
            scheduler_.schedule(secondsToDuration(afterSeconds), run);
    }
    bool isVisible() const override { return visible; }
    std::optional<QRectF> currentFrame() const override { return frame; }

    // What a click on the capsule does (only while its model is expandable).
    void click()
    {
        if (model.isExpandable && onOpenExpanded_)
            onOpenExpanded_();
    }
    void pressCancel()
    {
        if (onCancelTimer_)
            onCancelTimer_();
    }

    NotchCompactModel model;
    bool visible = false;
    bool lastAnimated = false;
    // Empty until the first show or update; a hide leaves it, so the last frame stays known.
    std::optional<QRectF> frame;
    QStringList calls;

private:
    void present(const NotchCompactModel& m, bool animated)
    {
        model = m;
        visible = true;
        lastAnimated = animated;
        frame = QRectF(600, 0, 400, 64);
    }

    Scheduler& scheduler_;
    quint64 generation_ = 0;
    Action onOpenExpanded_;
    Action onCancelTimer_;
};

}  // namespace ploxen::test
