#include "ui/research/ResearchMapPreviewWindow.h"

#include "ui/research/ResearchMapPreviewCard.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QQuickItem>

#include <QQuickWindow>
#include <cmath>

// The resources live in a static library: without a reference from code the linker drops them.
static void initResearchViewsResources()
{
    Q_INIT_RESOURCE(ResearchViews);
}

namespace ploxen {

namespace {

constexpr double kScreenMargin = 24;
constexpr double kCardWidth = 352;

}  // namespace

ResearchMapPreviewWindow::ResearchMapPreviewWindow(std::function<void(const QUrl&)> open, ResearchMapPreviewLoader loader)
    : open_(std::move(open)), loader_(std::move(loader))
{
}

ResearchMapPreviewWindow::~ResearchMapPreviewWindow() = default;

void ResearchMapPreviewWindow::show(const ResearchMapPreviewRequest& request)
{
    if (!window_) {
        static const bool registered = (initResearchViewsResources(), true);
        Q_UNUSED(registered);
        // Listed, as the answer it shows beside: Alt+Tab reaches its "Open in Google Maps".
        window_ = std::make_unique<FloatingCardWindow>(FloatingCardWindow::Options{
            .card = QUrl(QStringLiteral("qrc:/qml/research/ResearchMapPreviewWindow.qml")),
            .title = QStringLiteral("Ploxen map preview"),
            .size = QSizeF(kCardWidth, 260),
            .takesFocus = true,
            .listed = true});
        connect(window_.get(), &FloatingCardWindow::escapePressed, this, &ResearchMapPreviewWindow::close);
        // Up without the keyboard, it still closes on an Escape pressed in another application.
        EscapeWithoutTheKeyboard::shared().closesOnEscape(*window_->window());
        connect(window_.get(), &FloatingCardWindow::closeRequested, this, &ResearchMapPreviewWindow::close);
        if (QQuickItem* content = window_->card())
            // A caption that wraps to its second line makes the card taller: the window follows.
            connect(content, &QQuickItem::implicitHeightChanged, this, &ResearchMapPreviewWindow::place);
    }
    QQuickItem* content = window_->card();
    if (!content)
        return;
    const bool wasVisible = window_->isVisible();
    // A new place loads afresh; the same place loads again only when the window comes back.
    bool load = !wasVisible;
    if (!card_) {
        card_ = std::make_unique<ResearchMapPreviewCard>(request, open_, loader_);
        content->setProperty("card", QVariant::fromValue<QObject*>(card_.get()));
        load = true;
    } else if (card_->query() != request.query) {
        card_->setRequest(request);
        load = false;
    }
    place();
    window_->orderFront();
    content->forceActiveFocus();
    if (load)
        card_->appear();
}

void ResearchMapPreviewWindow::place()
{
    QQuickItem* content = window_ ? window_->card() : nullptr;
    if (!content)
        return;
    const QSizeF size(kCardWidth, std::ceil(content->implicitHeight()));
    const QRectF area = FloatingCardWindow::mainScreenAvailableArea().value_or(QRectF(0, 0, 1280, 800));
    window_->setFrame(QRectF(QPointF(area.right() - size.width() - kScreenMargin, area.bottom() - size.height() - kScreenMargin), size), 1);
}

void ResearchMapPreviewWindow::close()
{
    if (card_)
        card_->disappear();
    if (window_)
        window_->orderOut();
}

bool ResearchMapPreviewWindow::isVisible() const
{
    return window_ && window_->isVisible();
}

QQuickWindow* ResearchMapPreviewWindow::window() const
{
    return window_ ? window_->window() : nullptr;
}

QString ResearchMapPreviewWindow::buildError() const
{
    return window_ ? window_->buildError() : QString();
}

}  // namespace ploxen
