/*
 * Builds a small QML bubble in its own frameless window on first use, then reuses that window for
 * later messages. A show measures the content, places the window, restarts the fade from zero and
 * arms the hide timer; the timer or a click on the action starts the fade-out, whose completion
 * hides the window and gives its place back. Both fades run through one frame timer and one
 * completion slot, so starting a fade replaces the one in progress. A generation counter ties each
 * fade-out to the message it was started for.
 */
#include "ui/overlay/CommandHintBanner.h"

#include "platform/Log.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/WindowShapeClip.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

// The resources live in a static library: without a reference from code the linker drops them.
static void initCommandHintBannerResources()
{
    // The macro declares an external symbol, so it has to be expanded outside any namespace;
    // inside `ploxen` it would not link.
    Q_INIT_RESOURCE(OverlayPanels);
}

namespace ploxen {

namespace {

// Serves as both the timer's interval and the time each step advances the fade; the two must agree
// for fades to last as long as asked.
constexpr double kCommandHintBannerFrameInterval = 1.0 / 60.0;
// Where no screen is known the banner is laid out on a common laptop screen.
const QRect kCommandHintBannerFallbackScreen(0, 0, 1512, 982);

std::optional<QRect> commandHintBannerScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

}  // namespace

CommandHintBanner& CommandHintBanner::shared()
{
    static CommandHintBanner banner;
    return banner;
}

CommandHintBanner::CommandHintBanner(Scheduler& scheduler, TopOfScreenLayout* layout)
    : scheduler_(scheduler), layout_(layout), timer_(uiFrameScheduler())
{
    // Only the position follows the layout, and only while on screen; a hidden banner gets its
    // place from the next show().
    if (layout_) {
        connect(layout_, &TopOfScreenLayout::moved, this, [this](TopOfScreenLayout::Surface surface, const QRectF& frame) {
            if (surface == TopOfScreenLayout::Surface::hintBanner && isVisible())
                window_->setPosition(frame.topLeft().toPoint());
        });
    }
}

CommandHintBanner::~CommandHintBanner()
{
    timer_.stop();
    hideWorkItem_.cancel();
    // The item has only a visual parent, which does not own it. It goes here, before the members
    // destroy the component, window and engine it depends on.
    delete content_;
}

QRect CommandHintBanner::frameFor(QSizeF fitting, std::optional<QRect> available)
{
    const QRect area = available.value_or(kCommandHintBannerFallbackScreen);
    // Rounding up plus 2 keeps fractional sizes from being cut. For example, 220 × 44 content
    // becomes 222 × 46, and on the 1512 wide fallback screen sits at x = (1512 - 222) / 2 = 645, y
    // = 76.
    const int width = static_cast<int>(std::clamp(std::ceil(fitting.width()) + 2, 140.0, 560.0));
    const int height = static_cast<int>(std::clamp(std::ceil(fitting.height()) + 2, 40.0, 78.0));
    return QRect(area.x() + (area.width() - width) / 2, area.top() + static_cast<int>(topOffset), width, height);
}

void CommandHintBanner::ensureWindow()
{
    if (window_)
        return;
    static const bool registered = (initCommandHintBannerResources(), true);
    Q_UNUSED(registered);
    engine_ = std::make_unique<QQmlEngine>();
    PloxenQml::prepareEngine(*engine_);
    window_ = std::make_unique<QQuickWindow>();
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                      | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput);
    window_->setFormat(translucentWindowFormat());
    window_->setColor(Qt::transparent);
    window_->setTitle(QStringLiteral("Ploxen hint"));
    window_->resize(220, 44);
    component_ = std::make_unique<QQmlComponent>(engine_.get(), QUrl(QStringLiteral("qrc:/qml/overlay/CommandHintBanner.qml")),
                                                 QQmlComponent::PreferSynchronous);
    content_ = qobject_cast<QQuickItem*>(component_->create());
    // `window_` is already set at this point, so a failed build is not tried again; later shows
    // run without content, hence the null checks elsewhere.
    if (!content_) {
        qmlIssues_.append(component_->errorString().trimmed());
        LogLine(QStringLiteral("[CommandHintBanner]"), QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Banner could not be built"))
            .kv(QStringLiteral("error"), component_->errorString().trimmed());
        return;
    }
    content_->setParentItem(window_->contentItem());
    (new WindowShapeClip(*window_))->follow(content_);
    // The signal is declared in QML and has no C++ member to point to, so the connection goes by
    // name.
    connect(content_, SIGNAL(action()), this, SLOT(actionPressed()));
}

void CommandHintBanner::show(const QString& text, double durationSeconds, const QString& actionTitle,
                             std::function<void()> onAction)
{
    const QString message = text.trimmed();
    if (message.isEmpty())
        return;
    ensureWindow();
    ++generation_;
    actionHandler_ = std::move(onAction);
    const bool hasAction = static_cast<bool>(actionHandler_);
    // The window is reused, so the flag is set both ways at each show, or a plain message would
    // inherit the previous one's click handling.
    window_->setFlag(Qt::WindowTransparentForInput, !hasAction);
    QSizeF fitting(220, 44);
    if (content_) {
        content_->setProperty("text", message);
        content_->setProperty("actionTitle", actionTitle);
        fitting = QSizeF(content_->implicitWidth(), content_->implicitHeight());
    }
    std::optional<QRect> screen = commandHintBannerScreen();
    if (screen && layout_)
        screen = layout_->usableArea(*screen);
    const QRect own = frameFor(fitting, screen);
    const QRect frame = layout_ ? layout_->place(TopOfScreenLayout::Surface::hintBanner, own).toRect() : own;
    window_->setGeometry(frame);
    if (content_) {
        content_->setSize(frame.size());
    }
    // Drops a running fade-out together with its completion, which would otherwise hide the window
    // under the new message.
    timer_.stop();
    fadeCompletion_ = nullptr;
    opacity_ = 0;
    if (content_)
        content_->setOpacity(0);
    window_->show();
    window_->raise();
    fadeTo(1, fadeInDuration, CubicBezier::easeOut(), nullptr);

    hideWorkItem_.cancel();
    // The scheduler may outlive the banner; the expired token stops the callback before it touches
    // `this`.
    std::weak_ptr<int> alive = lifetime_;
    hideWorkItem_ = scheduler_.schedule(secondsToDuration(durationSeconds), [this, alive] {
        if (alive.expired())
            return;
        hideWorkItem_ = {};
        hide();
    });
}

void CommandHintBanner::hide()
{
    if (!isVisible())
        return;
    const quint64 generation = generation_;
    fadeTo(0, fadeOutDuration, CubicBezier::easeIn(), [this, generation] {
        // A newer message arrived during the fade: it keeps the banner and its action.
        if (generation != generation_)
            return;
        // The place is released only once the window is gone, so it stays reserved throughout the
        // fade.
        window_->hide();
        actionHandler_ = nullptr;
        if (layout_)
            layout_->release(TopOfScreenLayout::Surface::hintBanner);
    });
}

void CommandHintBanner::actionPressed()
{
    hideWorkItem_.cancel();
    hideWorkItem_ = {};
    hide();
    // The handler is taken out before it runs, so a second click during the fade does nothing, and
    // the action may itself call show() and install a new handler.
    if (auto action = std::exchange(actionHandler_, nullptr))
        action();
}

void CommandHintBanner::fadeTo(double opacity, double duration, CubicBezier curve, std::function<void()> completion)
{
    // Starts from the opacity on screen, so hiding halfway through a fade-in does not jump to full
    // first.
    fade_.setImmediately(opacity_);
    fade_.curveTo(opacity, duration, curve);
    fadeCompletion_ = std::move(completion);
    timer_.start(kCommandHintBannerFrameInterval, [this] { step(); });
}

void CommandHintBanner::step()
{
    const bool moving = fade_.step(kCommandHintBannerFrameInterval);
    opacity_ = fade_.value();
    if (content_)
        content_->setOpacity(opacity_);
    if (moving)
        return;
    timer_.stop();
    // The slot is emptied before the call, so a completion can start another fade without its own
    // completion being wiped.
    if (auto done = std::exchange(fadeCompletion_, nullptr))
        done();
}

bool CommandHintBanner::isVisible() const
{
    // Stays true during the fade-out, until its completion hides the window.
    return window_ && window_->isVisible();
}

QRect CommandHintBanner::frame() const
{
    return window_ ? window_->geometry() : QRect();
}

bool CommandHintBanner::takesClicks() const
{
    return window_ && !window_->flags().testFlag(Qt::WindowTransparentForInput);
}

}  // namespace ploxen
