#pragma once

// The top strip over X11: a window of its own, a dock that shows nothing and takes no input
// (empty shapes), whose _NET_WM_STRUT_PARTIAL (and the older _NET_WM_STRUT) names the strip, on
// every desktop. The window manager keeps the strip free while that window is mapped; releasing
// destroys it. A strut counts from the top of the whole X screen, so on a screen with another
// above it no strip is kept. Other windows' edges are read from their struts in the manager's client list, all
// asked at once over an xcb connection of its own (the pill asks each time it is placed, a
// request a window would cost milliseconds). Qt's device-independent points are turned into the
// screen's pixels.

#include "platform/ScreenEdgeReservation.h"

#include <QString>

#include <memory>

namespace ploxen {

class X11Connection;
struct StrutReader;

class X11ScreenEdgeReservation final : public ScreenEdgeReservation {
public:
    // Null with the reason in `error` when no X display is reachable.
    static std::unique_ptr<X11ScreenEdgeReservation> create(const QString& displayName, QString* error);
    ~X11ScreenEdgeReservation() override;
    X11ScreenEdgeReservation(const X11ScreenEdgeReservation&) = delete;
    X11ScreenEdgeReservation& operator=(const X11ScreenEdgeReservation&) = delete;

    void reserveTop(const TopStrip& strip) override;
    void release() override;
    std::optional<TopStrip> reserved() const override { return strip_; }
    std::optional<TopStrip> lastReserved() const override { return strip_ ? strip_ : last_; }
    std::optional<int> othersTopEdge(const QRect& area) const override;

    // The window holding the strip (0 while none is held).
    unsigned long window() const { return window_; }

private:
    X11ScreenEdgeReservation(std::unique_ptr<X11Connection> connection, std::unique_ptr<StrutReader> reader);
    void createWindow();
    void writeStrut(const TopStrip& strip);

    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<StrutReader> reader_;
    unsigned long window_ = 0;
    std::optional<TopStrip> strip_;
    std::optional<TopStrip> last_;
};

}  // namespace ploxen
