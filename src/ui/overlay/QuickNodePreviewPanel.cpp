/*
 * Shows the preview card through a FloatingCardWindow that built() creates on first need. Content,
 * animation, ordering front and the window accessors go through built(); the plain setters and
 * getters work on remembered values while there is no window. Frame, opacity and click policy are
 * handed to a new window, and releaseWhileHidden() copies frame and opacity back before dropping
 * the old one. Type and text are not remembered, so a card built after a release needs
 * setContent() again.
 */
#include "ui/overlay/QuickNodePreviewPanel.h"

#include "ui/timers/FloatingCardWindow.h"

#include <QQuickItem>
#include <QQuickWindow>

// The resources live in a static library: without a reference from code the linker drops them.
static void initOverlayPanelResources()
{
    // The macro declares a function by name, so it has to be used outside any namespace.
    Q_INIT_RESOURCE(OverlayPanels);
}

namespace ploxen {

namespace {

std::unique_ptr<FloatingCardWindow> makeNodePreviewCard()
{
    // Runs the registration once, before the first qrc: URL is loaded; the comma expression only
    // supplies a value to store.
    static const bool registered = (initOverlayPanelResources(), true);
    Q_UNUSED(registered);
    FloatingCardWindow::Options options;
    options.card = QUrl(QStringLiteral("qrc:/qml/overlay/NodePreviewCard.qml"));
    options.title = QStringLiteral("Ploxen preview");
    options.size = NodePreviewPanel::cardPanelSize;
    options.placedExactly = true;
    options.takesClicks = false;
    return std::make_unique<FloatingCardWindow>(options);
}

}  // namespace

QuickNodePreviewPanel::QuickNodePreviewPanel() = default;

// Defined here because unique_ptr needs the complete FloatingCardWindow to delete it, and the
// header only forward-declares it.
QuickNodePreviewPanel::~QuickNodePreviewPanel() = default;

FloatingCardWindow& QuickNodePreviewPanel::built() const
{
    if (!panel_) {
        panel_ = makeNodePreviewCard();
        panel_->setFrame(frame_, opacity_);
        panel_->setTakesClicks(takesClicks_);
        // The signals belong to the QML card and have no C++ member to point at, hence the
        // string-based connections.
        if (QQuickItem* card = panel_->card()) {
            connect(card, SIGNAL(tapped()), this, SLOT(cardTapped()));
            connect(card, SIGNAL(activeHoverChanged()), this, SLOT(cardHoverChanged()));
        }
    }
    return *panel_;
}

void QuickNodePreviewPanel::setContent(NodePreviewType type, const QString& text, std::function<void()> onTap)
{
    // Stored before the card is looked up, so the handler is kept even when there is no card.
    onTap_ = std::move(onTap);
    QQuickItem* card = built().card();
    if (!card)
        return;
    card->setProperty("type", type == NodePreviewType::note ? QStringLiteral("note") : QStringLiteral("reminder"));
    const auto [shown, words] = shownText(text);
    card->setProperty("wordCount", words);
    card->setProperty("text", shown);
    card->setProperty("clickable", static_cast<bool>(onTap_));
}

void QuickNodePreviewPanel::setTakesClicks(bool takesClicks)
{
    takesClicks_ = takesClicks;
    if (panel_)
        panel_->setTakesClicks(takesClicks);
}

bool QuickNodePreviewPanel::takesClicks() const
{
    return takesClicks_;
}

void QuickNodePreviewPanel::setFrame(const QRectF& frame, double opacity)
{
    frame_ = frame;
    opacity_ = opacity;
    if (panel_)
        panel_->setFrame(frame, opacity);
}

void QuickNodePreviewPanel::animateTo(const QRectF& frame, double opacity, double duration, CubicBezier curve,
                                      std::function<void()> completion)
{
    FloatingCardWindow& panel = built();
    // The panel moves and fades; a new size is taken at once.
    const QRectF from = panel.frame();
    // For example, from 300 × 80 at (100, 20) to 300 × 120 at (100, 40), the card first becomes
    // 300 × 120 at (100, 20), then slides down 20.
    if (from.size() != frame.size())
        panel.setFrame(QRectF(from.topLeft(), frame.size()), panel.opacity());
    panel.animateTo(frame, opacity, duration, curve, std::move(completion));
}

QRectF QuickNodePreviewPanel::frame() const
{
    // A built window is the authority: animateTo() leaves frame_ and opacity_ alone, so they can
    // be out of date until the release.
    return panel_ ? panel_->frame() : frame_;
}

double QuickNodePreviewPanel::opacity() const
{
    return panel_ ? panel_->opacity() : opacity_;
}

bool QuickNodePreviewPanel::releaseWhileHidden()
{
    // A moving card keeps its window: its completion is still to run.
    if (!panel_ || panel_->isVisible() || panel_->isAnimating())
        return false;
    // Read before the reset, so that the next window starts where this one ended. takesClicks_
    // needs no copy, as its setter updates it in either case.
    frame_ = panel_->frame();
    opacity_ = panel_->opacity();
    panel_.reset();
    return true;
}

void QuickNodePreviewPanel::cardTapped()
{
    if (onTap_)
        onTap_();
}

bool QuickNodePreviewPanel::pointerInside() const
{
    QQuickItem* card = panel_ ? panel_->card() : nullptr;
    return card && card->property("activeHover").toBool();
}

void QuickNodePreviewPanel::setPointerWatcher(std::function<void(bool inside)> watcher)
{
    pointerWatcher_ = std::move(watcher);
}

void QuickNodePreviewPanel::cardHoverChanged()
{
    if (pointerWatcher_)
        pointerWatcher_(pointerInside());
}

void QuickNodePreviewPanel::orderFront()
{
    built().orderFront();
}

void QuickNodePreviewPanel::orderOut()
{
    if (panel_)
        panel_->orderOut();
}

bool QuickNodePreviewPanel::isVisible() const
{
    return panel_ && panel_->isVisible();
}

QQuickWindow* QuickNodePreviewPanel::window() const
{
    return built().window();
}

QQuickItem* QuickNodePreviewPanel::card() const
{
    return built().card();
}

QStringList QuickNodePreviewPanel::qmlIssues() const
{
    // Building the window is what loads the QML, so asking for issues forces it.
    const QString& error = built().buildError();
    return error.isEmpty() ? QStringList() : QStringList{error};
}

}  // namespace ploxen
