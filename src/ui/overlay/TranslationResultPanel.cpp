#include "ui/overlay/TranslationResultPanel.h"

#include "platform/Clipboard.h"
#include "platform/ControlCharacters.h"
#include "platform/GlobalPointerMonitor.h"
#include "platform/Log.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/theme/KeyboardFocus.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/WindowShapeClip.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

// The resources live in a static library: without a reference from code the linker drops them.
static void initTranslationResultPanelResources()
{
    Q_INIT_RESOURCE(OverlayPanels);
}

namespace ploxen {

namespace {

constexpr double kTranslationPanelFrameInterval = 1.0 / 60.0;
constexpr double kTranslationPanelOpenLift = 18;
constexpr double kTranslationPanelCloseDrop = 14;
constexpr CubicBezier kTranslationPanelOpenCurve{0.2, 0.9, 0.25, 1.0};
constexpr CubicBezier kTranslationPanelCloseCurve{0.22, 1.0, 0.36, 1.0};

std::optional<QRect> translationPanelScreenArea()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return TopOfScreenLayout::shared().usableArea(screen->availableGeometry());
}

}  // namespace

TranslationResultPanel::TranslationResultPanel(Services services)
    : services_(std::move(services)), timer_(uiFrameScheduler())
{
    if (!services_.screenArea)
        services_.screenArea = translationPanelScreenArea;
}

TranslationResultPanel::~TranslationResultPanel()
{
    timer_.stop();
    removeCloseMonitors();
    delete content_;
}

QPoint TranslationResultPanel::placement(std::optional<QRect> area)
{
    const QRect a = area.value_or(QRect(0, 0, 1200, 800));
    const QPointF centre = QRectF(a).center();
    // y grows downward here: "80 points above the centre" is minus 80.
    return QPoint(qRound(centre.x() - panelSize.width() / 2.0), qRound(centre.y() - panelSize.height() / 2.0 - 80));
}

void TranslationResultPanel::ensureWindow()
{
    if (window_)
        return;
    static const bool registered = (initTranslationResultPanelResources(), true);
    Q_UNUSED(registered);
    engine_ = std::make_unique<QQmlEngine>();
    PloxenQml::prepareEngine(*engine_);
    window_ = std::make_unique<QQuickWindow>();
    window_->setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    // Up by itself, the keyboard still reaches it: the window manager lists it (Alt+Tab).
    makeFloatingPanel(*window_, true);
    window_->setFormat(translucentWindowFormat());
    window_->setColor(Qt::transparent);
    window_->setTitle(QStringLiteral("Ploxen translation"));
    comesUpWithoutTheKeyboard(*window_);
    // Up without the keyboard, it still closes on an Escape pressed in another application.
    EscapeWithoutTheKeyboard::shared().closesOnEscape(*window_);
    window_->resize(panelSize);
    component_ = std::make_unique<QQmlComponent>(engine_.get(), QUrl(QStringLiteral("qrc:/qml/overlay/TranslationResultPanel.qml")),
                                                 QQmlComponent::PreferSynchronous);
    content_ = qobject_cast<QQuickItem*>(component_->create());
    if (!content_) {
        qmlIssues_.append(component_->errorString().trimmed());
        LogLine(QStringLiteral("[TranslationResultPanel]"), QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Panel could not be built"))
            .kv(QStringLiteral("error"), component_->errorString().trimmed());
        return;
    }
    content_->setParentItem(window_->contentItem());
    (new WindowShapeClip(*window_))->follow(content_);
    connect(content_, SIGNAL(copyRequested()), this, SLOT(copyAgain()));
    connect(content_, SIGNAL(closeRequested()), this, SLOT(closeRequested()));
}

void TranslationResultPanel::show(const QString& text, const QString& targetLanguage, Copying copying)
{
    Q_UNUSED(targetLanguage);
    // The text is often a model's answer. What the panel copies is pasted by the user, into a
    // terminal too: an escape there ends a bracketed paste and runs the rest, a NUL cuts it.
    const QString trimmed = withoutControlCharacters(text).trimmed();
    if (trimmed.isEmpty())
        return;
    text_ = trimmed;
    copied_ = copying == Copying::atOnce;
    if (copied_) {
        services_.clipboard->setText(trimmed);
        if (services_.showBanner)
            services_.showBanner(QStringLiteral("Copied. Ready to paste."), 2.1);
    }
    ensureWindow();
    if (content_)
        content_->setProperty("text", trimmed);
    ++generation_;
    removeCloseMonitors();
    installCloseMonitors();
    placed_ = placement(services_.screenArea());
    timer_.stop();
    completion_ = nullptr;
    opacity_ = 0;
    yOffset_ = -kTranslationPanelOpenLift;
    apply();
    window_->show();
    window_->raise();
    // An alert card it comes over is out of sight: its owner hears of it.
    FloatingCardWindow::panelCameToFront(QRectF(QRect(placed_, window_->size())));
    animate(1, 0, openDuration, kTranslationPanelOpenCurve, nullptr);
}

void TranslationResultPanel::close()
{
    if (!window_) {
        removeCloseMonitors();
        return;
    }
    const quint64 generation = generation_;
    animate(0, kTranslationPanelCloseDrop, closeDuration, kTranslationPanelCloseCurve, [this, generation] {
        // A newer show during the fade keeps the panel and its monitors.
        if (generation != generation_)
            return;
        window_->hide();
        removeCloseMonitors();
    });
}

void TranslationResultPanel::closeRequested()
{
    close();
}

void TranslationResultPanel::copyAgain()
{
    if (text_.isEmpty())
        return;
    services_.clipboard->setText(text_);
    if (services_.showBanner)
        services_.showBanner(copied_ ? QStringLiteral("Copied again.") : QStringLiteral("Copied. Ready to paste."), 2.1);
    copied_ = true;
}

void TranslationResultPanel::installCloseMonitors()
{
    qApp->installEventFilter(this);
    resignConnection_ = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            close();
    });
    // A press in another application's window: the panel never had the keyboard to lose.
    if (services_.pointer) {
        services_.pointer->start([this](QPoint position) {
            if (monitorsInstalled_ && window_ && !window_->geometry().contains(position))
                close();
        });
    }
    monitorsInstalled_ = true;
}

void TranslationResultPanel::removeCloseMonitors()
{
    if (!monitorsInstalled_)
        return;
    qApp->removeEventFilter(this);
    disconnect(resignConnection_);
    if (services_.pointer)
        services_.pointer->stop();
    monitorsInstalled_ = false;
}

bool TranslationResultPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only events on windows: the same event reaches the window and its items too.
    if (!monitorsInstalled_ || !watched->isWindowType())
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // An Escape for a menu or a list open in another window of ours is that popup's: it
        // closes, and the panel stays.
        if (watched != window_.get() && KeyboardFocus::inOpenPopup(watched))
            return false;
        close();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
        if (!window_->geometry().contains(global.toPoint()))
            close();
    }
    // The outside window still gets its click.
    return false;
}

void TranslationResultPanel::animate(double opacity, double yOffset, double duration, CubicBezier curve,
                                     std::function<void()> completion)
{
    fade_.setImmediately(opacity_);
    slide_.setImmediately(yOffset_);
    fade_.curveTo(opacity, duration, curve);
    slide_.curveTo(yOffset, duration, curve);
    completion_ = std::move(completion);
    timer_.start(kTranslationPanelFrameInterval, [this] { step(); });
}

void TranslationResultPanel::step()
{
    bool moving = fade_.step(kTranslationPanelFrameInterval);
    moving = slide_.step(kTranslationPanelFrameInterval) || moving;
    opacity_ = fade_.value();
    yOffset_ = slide_.value();
    apply();
    if (moving)
        return;
    timer_.stop();
    if (auto done = std::exchange(completion_, nullptr))
        done();
}

void TranslationResultPanel::apply()
{
    window_->setPosition(placed_ + QPoint(0, qRound(yOffset_)));
    if (content_)
        content_->setOpacity(opacity_);
}

bool TranslationResultPanel::isVisible() const
{
    return window_ && window_->isVisible();
}

QPoint TranslationResultPanel::position() const
{
    return window_ ? window_->position() : QPoint();
}

}  // namespace ploxen
