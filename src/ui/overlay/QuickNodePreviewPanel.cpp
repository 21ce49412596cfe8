#include "ui/overlay/QuickNodePreviewPanel.h"

#include "platform/Log.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SpringValue.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

// The resources live in a static library: without a reference from code the linker drops them.
static void initOverlayPanelResources()
{
    Q_INIT_RESOURCE(OverlayPanels);
}

namespace ploxen {

QuickNodePreviewPanel::QuickNodePreviewPanel()
    : engine_(std::make_unique<QQmlEngine>())
    , window_(std::make_unique<QQuickWindow>())
    , timer_(uiFrameScheduler())
{
    static const bool registered = (initOverlayPanelResources(), true);
    Q_UNUSED(registered);
    PloxenQml::prepareEngine(*engine_);
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                      | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput);
    window_->setFormat(translucentWindowFormat());
    window_->setColor(Qt::transparent);
    window_->setTitle(QStringLiteral("Ploxen preview"));
    frame_ = QRectF(QPointF(0, 0), cardPanelSize);
    window_->resize(frame_.size().toSize());
    component_ = std::make_unique<QQmlComponent>(engine_.get(), QUrl(QStringLiteral("qrc:/qml/overlay/NodePreviewCard.qml")),
                                                 QQmlComponent::PreferSynchronous);
    card_ = qobject_cast<QQuickItem*>(component_->create());
    if (!card_) {
        qmlIssues_.append(component_->errorString().trimmed());
        LogLine(QStringLiteral("[OverlayWindow]"), QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Preview card could not be built"))
            .kv(QStringLiteral("error"), component_->errorString().trimmed());
        return;
    }
    card_->setParentItem(window_->contentItem());
    connect(card_, SIGNAL(tapped()), this, SLOT(cardTapped()));
}

QuickNodePreviewPanel::~QuickNodePreviewPanel()
{
    timer_.stop();
    delete card_;
}

void QuickNodePreviewPanel::setContent(NodePreviewType type, const QString& text, std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    if (!card_)
        return;
    card_->setProperty("type", type == NodePreviewType::note ? QStringLiteral("note") : QStringLiteral("reminder"));
    card_->setProperty("text", text);
    card_->setProperty("clickable", static_cast<bool>(onTap_));
}

void QuickNodePreviewPanel::setTakesClicks(bool takesClicks)
{
    takesClicks_ = takesClicks;
    window_->setFlag(Qt::WindowTransparentForInput, !takesClicks);
}

void QuickNodePreviewPanel::setFrame(const QRectF& frame, double opacity)
{
    timer_.stop();
    completion_ = nullptr;
    frame_ = frame;
    opacity_ = opacity;
    apply();
}

void QuickNodePreviewPanel::apply()
{
    window_->setGeometry(frame_.toAlignedRect());
    if (card_)
        card_->setOpacity(opacity_);
}

void QuickNodePreviewPanel::animateTo(const QRectF& frame, double opacity, double duration, CubicBezier curve,
                                      std::function<void()> completion)
{
    x_.setImmediately(frame_.x());
    y_.setImmediately(frame_.y());
    fade_.setImmediately(opacity_);
    x_.curveTo(frame.x(), duration, curve);
    y_.curveTo(frame.y(), duration, curve);
    fade_.curveTo(opacity, duration, curve);
    frame_.setSize(frame.size());
    completion_ = std::move(completion);
    timer_.start(1.0 / 60.0, [this] { step(); });
}

void QuickNodePreviewPanel::step()
{
    const double dt = 1.0 / 60.0;
    bool moving = x_.step(dt);
    moving = y_.step(dt) || moving;
    moving = fade_.step(dt) || moving;
    frame_.moveTo(x_.value(), y_.value());
    opacity_ = fade_.value();
    apply();
    if (moving)
        return;
    timer_.stop();
    if (auto done = std::exchange(completion_, nullptr))
        done();
}

void QuickNodePreviewPanel::cardTapped()
{
    if (onTap_)
        onTap_();
}

void QuickNodePreviewPanel::orderFront()
{
    window_->show();
    window_->raise();
}

void QuickNodePreviewPanel::orderOut()
{
    timer_.stop();
    completion_ = nullptr;
    window_->hide();
}

bool QuickNodePreviewPanel::isVisible() const
{
    return window_->isVisible();
}

}  // namespace ploxen
