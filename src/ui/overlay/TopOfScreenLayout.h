#pragma once

// The top centre of the screen holds the recording pill and, around it, the launch greeting, the
// timer pill and the timer card it opens, the note or reminder card, the command hint banner, a
// reminder's due alert and a finished countdown's card (two alerts at once both show, one under
// the other).
// Without a compositor a window over another hides it, so this one owner places them all: the pill
// keeps its place, and every other surface keeps its own place unless that covers the pill or a
// surface before it in a fixed order (launch greeting, timer pill, timer card, card, command hint
// banner, due alert, countdown alert); then it moves down to just under them. When a surface
// comes, goes or changes, the surfaces after it are told where they go now. Screen coordinates
// grow downwards. Main thread only.

#include <QObject>
#include <QRect>
#include <QRectF>

#include <array>
#include <optional>

namespace ploxen {

class ScreenEdgeReservation;

class TopOfScreenLayout final : public QObject {
    Q_OBJECT
public:
    // In their order under the pill.
    enum class Surface { launchGreeting, timerPill, timerCard, previewCard, hintBanner, dueAlert, countdownAlert };
    Q_ENUM(Surface)
    static constexpr int surfaceCount = 7;
    // Between a surface and the one it was moved under.
    static constexpr double gap = 4;

    explicit TopOfScreenLayout(QObject* parent = nullptr);
    ~TopOfScreenLayout() override;

    // The application's one layout.
    static TopOfScreenLayout& shared();

    // Each frame where it goes: its own place, or moved down under `pill` and the frames before
    // it it would cover. A missing frame is a surface not showing.
    using Frames = std::array<std::optional<QRectF>, surfaceCount>;
    static Frames stacked(const std::optional<QRectF>& pill, const Frames& ownPlaces);

    // The strip the pill keeps free of other windows along the top of its screen (none: no strip).
    void setPillStrip(const ScreenEdgeReservation* strip) { pillStrip_ = strip; }
    // A screen's usable area (`available`, as the desktop reports it) without the pill's strip:
    // what the surfaces at the top are placed by, so that they stay where they were, under the
    // pill, rather than below a strip the desktop only keeps for the pill.
    QRect usableArea(const QRect& available) const;
    // A screen's usable area for a window of its own (a document): below the strip the pill keeps,
    // also while a hidden pill has given it back, so that the pill never comes back over the
    // window's top.
    QRect areaBelowPillStrip(const QRect& available) const;

    // What the pill covers on the screen now (none while it does not show).
    void setPillFrame(const std::optional<QRectF>& frame);
    std::optional<QRectF> pillFrame() const { return pill_; }
    // `surface` shows; `ownPlace` is where it would go alone. Answers where it goes.
    QRectF place(Surface surface, const QRectF& ownPlace);
    // `surface` no longer shows.
    void release(Surface surface);
    // Where a showing surface goes now.
    std::optional<QRectF> frame(Surface surface) const;

Q_SIGNALS:
    // A showing surface has to go elsewhere: one before it came, went or changed.
    void moved(ploxen::TopOfScreenLayout::Surface surface, const QRectF& frame);

private:
    void relayout(std::optional<Surface> placing);

    const ScreenEdgeReservation* pillStrip_ = nullptr;
    std::optional<QRectF> pill_;
    Frames ownPlaces_{};
    Frames frames_{};
};

}  // namespace ploxen
