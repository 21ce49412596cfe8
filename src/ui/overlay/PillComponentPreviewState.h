#pragma once

// The view state of the component pill: collapsed with its entrance, the idle teaser that widens
// it for a moment, and the expanded card. The QML view draws from these properties; the rules,
// delays and animations run here on an injected scheduler so that they behave the same on screen
// and in tests. Main thread only; one state per shown view.

#include "platform/Scheduler.h"
#include "ui/theme/AnimatedValue.h"

#include <QObject>

#include <memory>

namespace ploxen {

// The pill's frame in one settled view state.
struct PillComponentGeometry {
    double width = 0;
    double height = 0;
    double offsetY = 0;  // downward
    double scale = 1;
    double cornerRadius = 0;

    friend bool operator==(const PillComponentGeometry&, const PillComponentGeometry&) = default;
};

// The pill's animated values run on the shared integrator of the theme.
using PillAnimatedValue = AnimatedValue;

class PillComponentPreviewState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY changed)
    Q_PROPERTY(bool isTeaserVisible READ isTeaserVisible NOTIFY changed)
    Q_PROPERTY(double collapsedRevealProgress READ collapsedRevealProgress NOTIFY changed)
    Q_PROPERTY(double borderMotionPhase READ borderMotionPhase NOTIFY changed)
    // The animated frame and the two blend amounts (0 collapsed/hidden, 1 expanded/shown).
    Q_PROPERTY(double pillWidth READ pillWidth NOTIFY changed)
    Q_PROPERTY(double pillHeight READ pillHeight NOTIFY changed)
    Q_PROPERTY(double pillOffsetY READ pillOffsetY NOTIFY changed)
    Q_PROPERTY(double pillScale READ pillScale NOTIFY changed)
    Q_PROPERTY(double cornerRadius READ cornerRadius NOTIFY changed)
    Q_PROPERTY(double expandedAmount READ expandedAmount NOTIFY changed)
    Q_PROPERTY(double teaserAmount READ teaserAmount NOTIFY changed)

public:
    static constexpr double collapsedStartWidth = 48;
    static constexpr double collapsedReadyWidth = 74;
    static constexpr double expandedMinWidth = 292;
    static constexpr double expandedHeight = 164;
    static constexpr double collapsedHeight = 32;
    static constexpr double expandedHorizontalPadding = 16;
    static constexpr double introRise = 8;
    static constexpr double waveformAnchorPadding = 18;
    static constexpr double frameRate = 60;

    explicit PillComponentPreviewState(Scheduler& scheduler = Scheduler::main(), QObject* parent = nullptr);
    ~PillComponentPreviewState() override;

    static PillComponentGeometry geometry(bool expanded, bool teaserVisible, double revealProgress);

    bool isExpanded() const { return isExpanded_; }
    bool isTeaserVisible() const { return isTeaserVisible_; }
    double collapsedRevealProgress() const { return reveal_.value(); }
    double borderMotionPhase() const { return borderMotionPhase_; }
    bool isTeaserTaskRunning() const { return teaserTimer_.isValid(); }
    bool isAnimating() const { return frameTimer_.isValid(); }

    // The displayed frame: the settled geometry while nothing moves, a blend while it does.
    PillComponentGeometry displayedGeometry() const;
    double pillWidth() const { return displayedGeometry().width; }
    double pillHeight() const { return displayedGeometry().height; }
    double pillOffsetY() const { return displayedGeometry().offsetY; }
    double pillScale() const { return displayedGeometry().scale; }
    double cornerRadius() const { return displayedGeometry().cornerRadius; }
    double expandedAmount() const { return expanded_.value(); }
    double teaserAmount() const { return teaser_.value(); }

    // The view came on screen: entrance and a fresh idle teaser.
    Q_INVOKABLE void appear();
    // The view left the screen: the teaser task ends.
    Q_INVOKABLE void disappear();
    // The pill was clicked: expand, or collapse and restart the teaser.
    Q_INVOKABLE void click();

Q_SIGNALS:
    void changed();

private:
    void scheduleIdleTeaser();
    void teaserShowStep(quint64 generation);
    void teaserHideStep(quint64 generation);
    void setTeaserVisible(bool visible);
    void startFrames();
    void frame();
    TimerHandle after(double seconds, std::function<void()> work);

    Scheduler& scheduler_;
    bool isExpanded_ = false;
    bool isTeaserVisible_ = false;
    double borderMotionPhase_ = -0.2;
    PillAnimatedValue reveal_{0};
    PillAnimatedValue expanded_{0};
    PillAnimatedValue teaser_{0};
    quint64 teaserGeneration_ = 0;
    TimerHandle teaserTimer_;
    TimerHandle frameTimer_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace ploxen
