#pragma once

// The black panel that grows out of the notch while the agent works: an orb whose energy and speed
// follow the step's phase, the current step (a cycling thinking word while none is known) and the
// two steps before it. It expands 0.05 s after showing and collapses on hiding, its content torn
// down 0.5 s later unless it is shown again first: the window goes, with its QML engine and view
// (some 3 MB kept for nothing between the agent's runs), and the next show builds it again where
// the first one stood. The window passes no clicks to the panel's own content beyond its outline
// and never takes the focus. Delays run on the UI frame clock. Main thread only.

#include "platform/Scheduler.h"
#include "records/NotchProgressPhase.h"

#include <QObject>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class FloatingCardWindow;

class NotchAgentWorkingController final : public QObject {
    Q_OBJECT
public:
    static constexpr double contentWidth = 280;
    static constexpr double extraHeightBelow = 194;
    static constexpr double expandDelay = 0.05;
    static constexpr double tearDownDelay = 0.5;

    struct OrbMotion {
        double energy;
        double speed;
    };
    // The orb's audio level and speed for a phase.
    static OrbMotion orbMotion(const NotchProgressPhase& phase);

    // `notchArea`: the notch area now; empty: the geometry of the active screen.
    explicit NotchAgentWorkingController(std::function<QRectF()> notchArea = {}, QObject* parent = nullptr);
    ~NotchAgentWorkingController() override;

    void show();
    void updateStep(const NotchProgressPhase& phase, const QString& text);
    void hide();
    bool isVisible() const;

    const NotchProgressPhase& phase() const { return phase_; }
    const QString& stepText() const { return stepText_; }
    // At most three, the latest last.
    const QStringList& recentSteps() const { return recentSteps_; }
    FloatingCardWindow* window() const { return window_.get(); }

private:
    void publish();

    std::function<QRectF()> notchArea_;
    std::unique_ptr<FloatingCardWindow> window_;
    // The notch area the first show took, which every later one keeps.
    std::optional<QRectF> notch_;
    NotchProgressPhase phase_ = NotchProgressPhase::agentThinking();
    QString stepText_ = QStringLiteral("Thinking…");
    QStringList recentSteps_;
    TimerHandle expandWork_;
    TimerHandle hideWork_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ploxen
