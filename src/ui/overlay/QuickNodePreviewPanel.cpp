#include "ui/overlay/QuickNodePreviewPanel.h"

#include "ui/timers/FloatingCardWindow.h"

#include <QQuickItem>
#include <QQuickWindow>

// The resources live in a static library: without a reference from code the linker drops them.
static void initOverlayPanelResources()
{
    Q_INIT_RESOURCE(OverlayPanels);
}

namespace ploxen {

namespace {

std::unique_ptr<FloatingCardWindow> makeNodePreviewCard()
{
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

QuickNodePreviewPanel::QuickNodePreviewPanel()
    : panel_(makeNodePreviewCard())
{
    if (QQuickItem* card = panel_->card())
        connect(card, SIGNAL(tapped()), this, SLOT(cardTapped()));
}

QuickNodePreviewPanel::~QuickNodePreviewPanel() = default;

void QuickNodePreviewPanel::setContent(NodePreviewType type, const QString& text, std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    QQuickItem* card = panel_->card();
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
    panel_->setTakesClicks(takesClicks);
}

bool QuickNodePreviewPanel::takesClicks() const
{
    return panel_->takesClicks();
}

void QuickNodePreviewPanel::setFrame(const QRectF& frame, double opacity)
{
    panel_->setFrame(frame, opacity);
}

void QuickNodePreviewPanel::animateTo(const QRectF& frame, double opacity, double duration, CubicBezier curve,
                                      std::function<void()> completion)
{
    // The panel moves and fades; a new size is taken at once.
    const QRectF from = panel_->frame();
    if (from.size() != frame.size())
        panel_->setFrame(QRectF(from.topLeft(), frame.size()), panel_->opacity());
    panel_->animateTo(frame, opacity, duration, curve, std::move(completion));
}

QRectF QuickNodePreviewPanel::frame() const
{
    return panel_->frame();
}

double QuickNodePreviewPanel::opacity() const
{
    return panel_->opacity();
}

void QuickNodePreviewPanel::cardTapped()
{
    if (onTap_)
        onTap_();
}

void QuickNodePreviewPanel::orderFront()
{
    panel_->orderFront(false);
}

void QuickNodePreviewPanel::orderOut()
{
    panel_->orderOut();
}

bool QuickNodePreviewPanel::isVisible() const
{
    return panel_->isVisible();
}

QQuickWindow* QuickNodePreviewPanel::window() const
{
    return panel_->window();
}

QQuickItem* QuickNodePreviewPanel::card() const
{
    return panel_->card();
}

QStringList QuickNodePreviewPanel::qmlIssues() const
{
    return panel_->buildError().isEmpty() ? QStringList() : QStringList{panel_->buildError()};
}

}  // namespace ploxen
