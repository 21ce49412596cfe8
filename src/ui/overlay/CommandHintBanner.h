#pragma once

// The command hint banner: one small bubble near the top centre of the screen that confirms an
// action or gives a short hint for a few seconds (2.5 s unless told), optionally with one action
// button, without taking focus. A new message replaces the one on screen and gets its full time.
// Without an action the banner lets clicks through. Fades run on the UI frame clock; every show
// starts a new generation, so the end of an older fade-out never hides a newer message. The hide
// timer runs on the injected scheduler. Main thread only.

#include "platform/Scheduler.h"
#include "ui/theme/AnimatedValue.h"
#include "ui/theme/FrameTimer.h"

#include <QObject>
#include <QRect>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ploxen {

class TopOfScreenLayout;

class CommandHintBanner final : public QObject {
    Q_OBJECT
public:
    static constexpr double defaultDuration = 2.5;
    static constexpr double fadeInDuration = 0.16;
    static constexpr double fadeOutDuration = 0.18;
    static constexpr double topOffset = 76;

    // The application's banner (built on first use).
    static CommandHintBanner& shared();

    // `layout`: the owner of the places at the top of the screen, which moves the banner out from
    // under the surfaces there; none: the banner keeps its own place.
    explicit CommandHintBanner(Scheduler& scheduler = Scheduler::main(), TopOfScreenLayout* layout = nullptr);
    ~CommandHintBanner() override;

    // Shows the trimmed `text`; a message of only white space leaves the banner as it is.
    void show(const QString& text, double durationSeconds = defaultDuration, const QString& actionTitle = {},
              std::function<void()> onAction = {});

    // The banner's frame for content of `fitting` size on a screen's available area (none: no
    // screen): 140 to 560 wide, 40 to 78 high, centred, 76 points below the area's top.
    static QRect frameFor(QSizeF fitting, std::optional<QRect> available);

    // Inspection.
    bool isVisible() const;
    double opacity() const { return opacity_; }
    QRect frame() const;
    bool takesClicks() const;
    bool isHideScheduled() const { return hideWorkItem_.isValid(); }
    QQuickWindow* window() const { return window_.get(); }
    QQuickItem* content() const { return content_; }
    const QStringList& qmlIssues() const { return qmlIssues_; }

private Q_SLOTS:
    void actionPressed();

private:
    void ensureWindow();
    void hide();
    void fadeTo(double opacity, double duration, CubicBezier curve, std::function<void()> completion);
    void step();

    Scheduler& scheduler_;
    TopOfScreenLayout* layout_ = nullptr;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQmlComponent> component_;
    QQuickItem* content_ = nullptr;
    std::function<void()> actionHandler_;
    TimerHandle hideWorkItem_;
    quint64 generation_ = 0;
    double opacity_ = 0;
    AnimatedValue fade_;
    FrameTimer timer_;
    std::function<void()> fadeCompletion_;
    QStringList qmlIssues_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace ploxen
