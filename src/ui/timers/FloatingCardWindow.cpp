#include "ui/timers/FloatingCardWindow.h"

#include "platform/KeyEventMonitor.h"
#include "platform/Log.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/WindowShapeClip.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

// The resources live in a static library: without a reference from code the linker drops them.
static void initTimerPanelResources()
{
    Q_INIT_RESOURCE(TimerPanels);
}

namespace ploxen {

namespace {

constexpr double kFloatingCardFrameSeconds = 1.0 / 60.0;
// A card is out of sight once a later one lies over this share of it.
constexpr double kCoveredShare = 0.25;

// Every card alive, and how many times a card has come to the front.
QList<FloatingCardWindow*>& liveFloatingCards()
{
    static QList<FloatingCardWindow*> cards;
    return cards;
}
quint64 floatingCardFronts = 0;

// The application's own quit closes every window and stops when one refuses: while it runs the
// cards let themselves be closed. Reset on the next turn of the loop, for a quit that was refused.
bool applicationIsQuitting = false;

class ApplicationQuitWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            applicationIsQuitting = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { applicationIsQuitting = false; }, Qt::QueuedConnection);
        }
        return false;
    }
};

void watchApplicationQuit()
{
    static QPointer<ApplicationQuitWatch> watch;
    if (watch || !QCoreApplication::instance())
        return;
    watch = new ApplicationQuitWatch;
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

double overlapShare(const QRectF& over, const QRectF& card)
{
    const QRectF shared = over.intersected(card);
    const double area = card.width() * card.height();
    return area > 0 && shared.isValid() ? shared.width() * shared.height() / area : 0;
}

}  // namespace

std::optional<QRectF> FloatingCardWindow::mainScreenAvailableArea()
{
    // Placed at the top like the pill: by the area without the pill's own strip.
    const TopOfScreenLayout& layout = TopOfScreenLayout::shared();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return QRectF(layout.usableArea(screen->availableGeometry()));
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!screens.isEmpty())
        return QRectF(layout.usableArea(screens.first()->availableGeometry()));
    return std::nullopt;
}

FloatingCardWindow::FloatingCardWindow(Options options, QObject* parent)
    : QObject(parent)
    , engine_(std::make_unique<QQmlEngine>())
    , window_(std::make_unique<QQuickWindow>())
    , timer_(uiFrameScheduler())
{
    static const bool registered = (initTimerPanelResources(), true);
    Q_UNUSED(registered);
    watchApplicationQuit();
    liveFloatingCards().append(this);
    PloxenQml::prepareEngine(*engine_);
    Q_ASSERT(!options.listed || options.takesFocus);
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;
    if (!options.takesFocus)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (options.placedExactly)
        flags |= Qt::X11BypassWindowManagerHint;
    if (!options.takesClicks)
        flags |= Qt::WindowTransparentForInput;
    placedExactly_ = options.placedExactly;
    takesClicks_ = options.takesClicks;
    takesFocus_ = options.takesFocus;
    alert_ = options.alert;
    window_->setFlags(flags);
    makeFloatingPanel(*window_, options.listed && options.takesFocus);
    window_->setFormat(translucentWindowFormat());
    window_->setColor(Qt::transparent);
    window_->setTitle(options.title);
    comesUpWithoutTheKeyboard(*window_);
    frame_ = QRectF(QPointF(0, 0), options.size);
    restingFrame_ = frame_;
    window_->resize(frame_.size().toSize());
    window_->installEventFilter(this);
    component_ = std::make_unique<QQmlComponent>(engine_.get(), options.card, QQmlComponent::PreferSynchronous);
    card_ = qobject_cast<QQuickItem*>(component_->create());
    if (!card_) {
        buildError_ = component_->errorString().trimmed();
        LogLine(QStringLiteral("[FloatingCard]"), QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Card could not be built"))
            .kv(QStringLiteral("card"), options.card.toString())
            .kv(QStringLiteral("error"), buildError_);
        return;
    }
    card_->setParentItem(window_->contentItem());
    // Where the card's keys go as it is built (its root, where it asks for the focus; else nowhere):
    // where they go at every showing.
    initialFocus_ = window_->contentItem()->scopedFocusItem();
    clip_ = new WindowShapeClip(*window_);
    apply();
    clip_->follow(card_);
    // Queued: the frame may be swapped on the render thread.
    connect(window_.get(), &QQuickWindow::frameSwapped, this, &FloatingCardWindow::frameDrawn, Qt::QueuedConnection);
}

FloatingCardWindow::~FloatingCardWindow()
{
    liveFloatingCards().removeAll(this);
    timer_.stop();
    delete card_;
}

void FloatingCardWindow::setFrame(const QRectF& frame, double opacity)
{
    timer_.stop();
    completion_ = nullptr;
    frame_ = frame;
    opacity_ = opacity;
    restingFrame_ = frame;
    restingOpacity_ = opacity;
    apply();
    reportCoveredCards();
}

void FloatingCardWindow::animateTo(const QRectF& frame, double opacity, double duration, CubicBezier curve,
                                   std::function<void()> completion)
{
    x_.setImmediately(frame_.x());
    y_.setImmediately(frame_.y());
    width_.setImmediately(frame_.width());
    height_.setImmediately(frame_.height());
    fade_.setImmediately(opacity_);
    x_.curveTo(frame.x(), duration, curve);
    y_.curveTo(frame.y(), duration, curve);
    width_.curveTo(frame.width(), duration, curve);
    height_.curveTo(frame.height(), duration, curve);
    fade_.curveTo(opacity, duration, curve);
    completion_ = std::move(completion);
    restingFrame_ = frame;
    restingOpacity_ = opacity;
    lastStep_ = timer_.scheduler().clock().now();
    timer_.start(kFloatingCardFrameSeconds, [this] { step(); });
    reportCoveredCards();
}

void FloatingCardWindow::step()
{
    // The curves move by the time that has passed, not by one frame a tick: on a busy machine the
    // ticks come late, and a card counting them took several times its duration to rest (a
    // greeting fading out over seconds, its completion that long late).
    const SteadyTime now = timer_.scheduler().clock().now();
    const double seconds = std::chrono::duration<double>(now - lastStep_).count();
    lastStep_ = now;
    bool moving = x_.step(seconds);
    moving = y_.step(seconds) || moving;
    moving = width_.step(seconds) || moving;
    moving = height_.step(seconds) || moving;
    moving = fade_.step(seconds) || moving;
    frame_ = QRectF(x_.value(), y_.value(), width_.value(), height_.value());
    opacity_ = fade_.value();
    apply();
    if (moving)
        return;
    timer_.stop();
    if (auto done = std::exchange(completion_, nullptr))
        done();
}

void FloatingCardWindow::apply()
{
    window_->setGeometry(frame_.toAlignedRect());
    if (card_) {
        card_->setSize(frame_.size());
        // Without a compositor a half clear card shows half black, not half see-through: there it
        // shows whole or not at all.
        const bool clips = clip_ && clip_->clips();
        card_->setOpacity(clips ? (opacity_ > 0 ? 1.0 : 0.0) : opacity_);
    }
    if (clip_)
        clip_->setHidden(opacity_ <= 0 || !drawn_);
}

void FloatingCardWindow::frameDrawn()
{
    if (drawn_ || !window_->isVisible() || !contentReady())
        return;
    // The frame just swapped may have been drawn before the content was ready: one drawn after
    // it is asked for, and the window shows once that one is on the screen.
    if (!readyFrameAsked_) {
        readyFrameAsked_ = true;
        window_->update();
        return;
    }
    drawn_ = true;
    apply();
}

bool FloatingCardWindow::contentReady() const
{
    const QVariant ready = card_ ? card_->property("contentReady") : QVariant();
    return !ready.isValid() || ready.toBool();
}

void FloatingCardWindow::orderFront(bool withTheKeyboard)
{
    // Asked anew at every showing: the window manager forgets it when the window is hidden.
    if (!window_->isVisible()) {
        if (!placedExactly_)
            showOnAllDesktops(*window_);
        // What the window held when it was last shown, or nothing yet, must not show.
        drawn_ = false;
        readyFrameAsked_ = false;
        apply();
        restoreInitialFocus();
    } else if (alert_ || restingOpacity_ <= 0) {
        // Shown again while the last showing still fades out (an answer on it brought the next
        // alert at once), or an alert's new showing over the one it replaces: it opens as the
        // first showing did, not on the button pressed in the one before.
        restoreInitialFocus();
    }
    const bool takesTheKeyboard = withTheKeyboard && takesFocus_;
    // Read at each map (comesUpWithoutTheKeyboard): set for this showing either way.
    window_->setProperty("_q_showWithoutActivating", !takesTheKeyboard);
    window_->show();
    // A card that takes no clicks says so in its X input shape too, set at every showing.
    if (!takesClicks_)
        setInputRegion(*window_, QRegion());
    window_->raise();
    if (takesTheKeyboard)
        window_->requestActivate();
    // On top now: covered by none, and over every card shown before; an Escape pressed in another
    // application is for it before those.
    EscapeWithoutTheKeyboard::shared().cameToFront(*window_);
    frontOrder_ = ++floatingCardFronts;
    coverTold_ = false;
    reportCoveredCards();
}

void FloatingCardWindow::restoreInitialFocus()
{
    // The focus a control took in the last showing (a button clicked or reached with Tab) stays
    // with it in the window's focus scope, and would be its again once the window has the keyboard.
    QQuickItem* root = window_->contentItem();
    QQuickItem* focused = root ? root->scopedFocusItem() : nullptr;
    if (focused == initialFocus_)
        return;
    if (initialFocus_)
        initialFocus_->setFocus(true);
    else if (focused)
        focused->setFocus(false);
}

bool FloatingCardWindow::pressIsElsewhere(QPoint position) const
{
    if (frame_.contains(position))
        return false;
    if (!alert_)
        return true;
    for (const FloatingCardWindow* other : liveFloatingCards()) {
        if (other == this || !other->alert_)
            continue;
        if ((other->window_->isVisible() && other->restingOpacity_ > 0 && other->frame_.contains(position)) || other->tookThePressAt(position))
            return false;
    }
    return true;
}

bool FloatingCardWindow::tookThePressAt(QPoint position) const
{
    // A second is far longer than the desktop's report of a press lags behind the press itself,
    // and a new press there after that is one on what lies beneath the card that went.
    constexpr std::chrono::milliseconds kPressReportLag{1000};
    return pressedAt_ && timer_.scheduler().clock().now() - *pressedAt_ <= kPressReportLag && pressedFrame_.contains(position);
}

void FloatingCardWindow::orderOut()
{
    timer_.stop();
    completion_ = nullptr;
    window_->hide();
    coverTold_ = false;
}

void FloatingCardWindow::reportCoveredCards()
{
    for (const FloatingCardWindow* card : QList<FloatingCardWindow*>(liveFloatingCards())) {
        // A card fully clear, or fading out, covers nothing.
        if (card->frontOrder_ > 0 && card->window_->isVisible() && card->restingOpacity_ > 0)
            coverCardsUnder(card->restingFrame_, card->frontOrder_, card);
    }
}

void FloatingCardWindow::panelCameToFront(const QRectF& frame)
{
    coverCardsUnder(frame, ++floatingCardFronts, nullptr);
}

void FloatingCardWindow::coverCardsUnder(const QRectF& frame, quint64 front, const FloatingCardWindow* over)
{
    QList<std::pair<QPointer<FloatingCardWindow>, quint64>> newlyCovered;
    for (FloatingCardWindow* below : QList<FloatingCardWindow*>(liveFloatingCards())) {
        if (below == over || below->coverTold_ || below->frontOrder_ == 0 || below->frontOrder_ >= front
            || !below->window_->isVisible() || below->restingOpacity_ <= 0)
            continue;
        if (overlapShare(frame, below->restingFrame_) >= kCoveredShare) {
            below->coverTold_ = true;
            newlyCovered.append({below, below->frontOrder_});
        }
    }
    // Told after the call that brought the other window: its owner is still in the middle of it,
    // and the cards it moves with it may not have moved yet (an alert moved down into the place of
    // the card under it, which moves down next): only a card still under it then is covered.
    QPointer<FloatingCardWindow> coverer(const_cast<FloatingCardWindow*>(over));
    const bool byCard = over != nullptr;
    for (const auto& [card, shownAt] : newlyCovered) {
        uiFrameScheduler().schedule(Duration::zero(), [card, shownAt, coverer, byCard, frame] {
            if (!card || card->frontOrder_ != shownAt || !card->coverTold_ || !card->window_->isVisible())
                return;
            const bool coverIsThere = !byCard || (coverer && coverer->window_->isVisible() && coverer->restingOpacity_ > 0);
            const QRectF coverFrame = byCard && coverer ? coverer->restingFrame_ : frame;
            if (!coverIsThere || overlapShare(coverFrame, card->restingFrame_) < kCoveredShare) {
                card->coverTold_ = false;
                return;
            }
            Q_EMIT card->covered();
        });
    }
}

bool FloatingCardWindow::isVisible() const
{
    return window_->isVisible();
}

bool FloatingCardWindow::blendsOpacity() const
{
    return !clip_ || !clip_->clips();
}

void FloatingCardWindow::setTakesClicks(bool takesClicks)
{
    const bool regained = takesClicks && !takesClicks_;
    takesClicks_ = takesClicks;
    window_->setFlag(Qt::WindowTransparentForInput, !takesClicks);
    if (!takesClicks && window_->isVisible())
        setInputRegion(*window_, QRegion());
    // Qt gives the input back as a rectangle of the size the window has now, which a later resize
    // would not follow.
    if (regained)
        resetInputRegion(*window_);
}

void FloatingCardWindow::setKeepsEscape(bool keepsEscape)
{
    window_->setProperty(kWindowKeepsEscapeProperty, keepsEscape);
}

bool FloatingCardWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_.get() && event->type() == QEvent::MouseButtonPress) {
        pressedFrame_ = frame_;
        pressedAt_ = timer_.scheduler().clock().now();
    }
    if (watched == window_.get() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Q_EMIT escapePressed(QGuiApplication::focusWindow() == window_.get());
        return true;
    }
    // Closed by the window manager, the window would vanish behind its owner's back: the owner
    // hears of it and puts the card away its own way.
    if (watched == window_.get() && event->type() == QEvent::Close && !applicationIsQuitting) {
        event->ignore();
        Q_EMIT closeRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ploxen
