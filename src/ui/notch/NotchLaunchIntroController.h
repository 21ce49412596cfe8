#pragma once

// The launch introduction: once per process, after the first-run setup, a black shell grows out of
// the notch, widens, drops down to show the brand and an orb, and folds back 3.2 s later. The
// panel is a fixed window at the notch that passes every click through; the view runs its own
// opening and closing sequences (StartupNotchIntroPhase). A hide handler runs once after the
// panel has been taken down, always on a later turn. Delays run on the UI frame clock. Main thread.

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>

#include "platform/Scheduler.h"

namespace ploxen {

class FloatingCardWindow;
class TopOfScreenLayout;

enum class StartupNotchIntroPhase { compact, stretching, expanded, collapsing, retracting };

namespace LaunchIntroPolicy {
bool shouldShowLaunchIntro(bool hasCompletedOnboarding, bool didShowThisSession, bool isTesting);
}

class NotchLaunchIntroController final : public QObject {
    Q_OBJECT
public:
    static constexpr double widthExtra = 240;
    static constexpr double minContentWidth = 460;
    static constexpr double extraHeightBelow = 220;
    static constexpr double contentHeight = 194;
    static constexpr double autoHideAfter = 3.2;
    // The view's close sequence plays before the panel fades.
    static constexpr double closeDelay = 0.32;
    static constexpr double fadeSeconds = 0.15;

    struct Services {
        std::function<bool()> hasCompletedOnboarding;
        bool isTesting = false;
        std::function<void()> playStartupSound;
        // The notch area now; empty: the geometry of the active screen.
        std::function<QRectF()> notchArea;
        // Where the other top-of-screen surfaces go; none: the greeting keeps its own place.
        TopOfScreenLayout* layout = nullptr;
    };

    explicit NotchLaunchIntroController(Services services, QObject* parent = nullptr);
    ~NotchLaunchIntroController() override;

    std::function<void()> onHide() const { return hideHandler_; }
    void setOnHide(std::function<void()> handler) { hideHandler_ = std::move(handler); }
    void showIfNeeded();
    void hideIfVisible(bool immediately = false);

    bool isVisible() const;
    bool didPresentThisSession() const { return didPresent_; }
    FloatingCardWindow* window() const { return window_.get(); }
    // The panel's own place at the notch.
    QRectF frame() const;

private:
    void show(double autoHideSeconds);
    void hide(bool immediately);
    // Fades the window to `opacity` at `frame`; at none it is taken down.
    void fadeTo(const QRectF& frame, double opacity);
    void tearDown();

    Services services_;
    std::unique_ptr<FloatingCardWindow> window_;
    TimerHandle hideWork_;
    TimerHandle fadeWork_;
    double fadeGoal_ = 1;
    bool didPresent_ = false;
    std::function<void()> hideHandler_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ploxen
