/*
 * Each fake writes into a State that the test owns, so the test can change inputs such as the
 * screen or the cursor at any moment and read the results even after the window has destroyed the
 * fake. Callbacks handed over by the window (menu choice, poof end, tap, slide end) are stored and
 * run only when the test calls them, which lets it pick late or overlapping orders. No time passes
 * in here.
 */
#pragma once

// Recording twins of the pill's window host and preview panel: they keep what the overlay window
// asked of the desktop (placement, ordering, input region, menus, poofs) and let a test move the
// pointer and click.

#include "ui/overlay/NodePreviewPanel.h"
#include "ui/overlay/OverlayWindowHost.h"

#include <QStringList>

#include <vector>

namespace ploxen::test {

class FakeOverlayWindowHost final : public OverlayWindowHost {
public:
    struct State {
        // Returned afresh on every query, so assigning another rectangle acts as a screen change,
        // and clearing it as having no screen.
        std::optional<QRect> screen = QRect(0, 30, 1512, 952);
        QRect frame{0, 0, 400, 92};
        bool visible = false;
        int orderFrontCount = 0;
        int orderOutCount = 0;
        int displayNowCount = 0;
        // Starts far off the screen, so that a new window does not find the pointer on its pill.
        QPointF cursor{-1000, -1000};
        QRegion inputRegion;
        int inputRegionChanges = 0;
        std::vector<QPoint> positions;
        QList<MenuItem> lastMenu;
        QPoint lastMenuPosition;
        // Empty until a menu has been popped up; calling it before that throws
        // std::bad_function_call.
        std::function<void(const QString&)> menuChoice;
        // Every run is kept with its own onComplete, so a test can end an earlier poof after a
        // later one has begun.
        std::vector<PoofRun> poofs;
        int poofStops = 0;
        bool poofDestroyed = false;
        // Both pointers are null until attach() and are not owned; they may be used only while the
        // attached objects live.
        OverlayPillView* view = nullptr;
        OverlayWindowHostEvents* events = nullptr;
    };

    // The test keeps the state; the host (owned by the window) writes into it.
    explicit FakeOverlayWindowHost(State& state) : s_(state) {}

    void attach(OverlayPillView& view, OverlayWindowHostEvents& events) override
    {
        s_.view = &view;
        s_.events = &events;
    }
    std::optional<QRect> screenAvailableGeometry() const override { return s_.screen; }
    QRect frame() const override { return s_.frame; }
    void setPosition(QPoint topLeft) override
    {
        // Moves the frame without resizing it, so it stays 400 by 92.
        s_.frame.moveTopLeft(topLeft);
        s_.positions.push_back(topLeft);
    }
    void orderFront() override
    {
        s_.visible = true;
        ++s_.orderFrontCount;
    }
    void orderOut() override
    {
        s_.visible = false;
        ++s_.orderOutCount;
    }
    bool isVisible() const override { return s_.visible; }
    void displayNow() override { ++s_.displayNowCount; }
    void requestUpdate() override {}
    QPointF cursorPosition() const override { return s_.cursor; }
    void setInputRegion(const QRegion& region) override
    {
        s_.inputRegion = region;
        // Counts calls, not differences: setting an equal region again also adds one.
        ++s_.inputRegionChanges;
    }
    void popUpMenu(const QList<MenuItem>& items, QPoint global, std::function<void(const QString&)> chosen) override
    {
        s_.lastMenu = items;
        s_.lastMenuPosition = global;
        s_.menuChoice = std::move(chosen);
    }
    void startPoof(PoofRun run) override { s_.poofs.push_back(std::move(run)); }
    void stopPoof() override { ++s_.poofStops; }
    // Sets only the flag; the recorded runs stay readable.
    void destroyPoof() override { s_.poofDestroyed = true; }

private:
    // A reference, so the State must outlive the fake.
    State& s_;
};

class FakeNodePreviewPanel final : public NodePreviewPanel {
public:
    struct Move {
        QRectF frame;
        double opacity;
        double duration;
        CubicBezier curve;
        std::function<void()> completion;
    };
    struct State {
        NodePreviewType type = NodePreviewType::note;
        QString text;
        std::function<void()> onTap;
        QRectF frame{0, 0, 334.56, 128};
        double opacity = 1;
        bool visible = false;
        bool takesClicks = false;
        std::vector<Move> moves;
        // Lets a test tell a request that was ignored from one that set the same text again.
        int contentChanges = 0;
        // Where it was when last ordered front.
        QRectF shownAt;
        bool pointerInside = false;
        std::function<void(bool)> pointerWatcher;

        // The pointer comes onto the card, or leaves it.
        void point(bool inside)
        {
            // The flag is set before the watcher runs, so a watcher that asks pointerInside() gets
            // the new answer.
            pointerInside = inside;
            if (pointerWatcher)
                pointerWatcher(inside);
        }
    };

    explicit FakeNodePreviewPanel(State& state) : s_(state) {}

    void setContent(NodePreviewType type, const QString& text, std::function<void()> onTap) override
    {
        s_.type = type;
        s_.text = text;
        s_.onTap = std::move(onTap);
        ++s_.contentChanges;
    }
    void setFrame(const QRectF& frame, double opacity) override
    {
        // Placing the card directly is not recorded in moves, which holds animated moves alone.
        s_.frame = frame;
        s_.opacity = opacity;
    }
    // Moves land at once; the test runs the completion when it wants the animation to end.
    void animateTo(const QRectF& frame, double opacity, double duration, CubicBezier curve,
                   std::function<void()> completion) override
    {
        // frame() and opacity() report the target from here on. After a slide-out the opacity is
        // already 0 while the card still counts as visible, until orderOut() is called.
        s_.frame = frame;
        s_.opacity = opacity;
        s_.moves.push_back({frame, opacity, duration, curve, std::move(completion)});
    }
    void orderFront() override
    {
        s_.visible = true;
        // Keeps the starting place of a slide, since a following animateTo() overwrites the frame
        // with its end.
        s_.shownAt = s_.frame;
    }
    void orderOut() override { s_.visible = false; }
    bool isVisible() const override { return s_.visible; }
    QRectF frame() const override { return s_.frame; }
    double opacity() const override { return s_.opacity; }
    bool takesClicks() const override { return s_.takesClicks; }
    void setTakesClicks(bool takesClicks) override { s_.takesClicks = takesClicks; }
    bool pointerInside() const override { return s_.pointerInside; }
    // Holds one watcher at a time; a new one replaces the last, and an empty one ends the notices,
    // which is why point() tests it first.
    void setPointerWatcher(std::function<void(bool)> watcher) override { s_.pointerWatcher = std::move(watcher); }

private:
    State& s_;
};

}  // namespace ploxen::test
