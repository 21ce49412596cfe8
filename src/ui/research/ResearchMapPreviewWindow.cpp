#include "ui/research/ResearchMapPreviewWindow.h"

#include "platform/Log.h"
#include "ui/research/ResearchMapPreviewCard.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/WindowShapeClip.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

// The resources live in a static library: without a reference from code the linker drops them.
static void initResearchViewsResources()
{
    Q_INIT_RESOURCE(ResearchViews);
}

namespace ploxen {

namespace {

constexpr int kScreenMargin = 24;

}  // namespace

ResearchMapPreviewWindow::ResearchMapPreviewWindow(std::function<void(const QUrl&)> open, ResearchMapPreviewLoader loader)
    : open_(std::move(open)), loader_(std::move(loader))
{
}

ResearchMapPreviewWindow::~ResearchMapPreviewWindow()
{
    delete content_;
}

void ResearchMapPreviewWindow::ensureWindow()
{
    if (window_)
        return;
    static const bool registered = (initResearchViewsResources(), true);
    Q_UNUSED(registered);
    engine_ = std::make_unique<QQmlEngine>();
    PloxenQml::prepareEngine(*engine_);
    window_ = std::make_unique<QQuickWindow>();
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    window_->setFormat(translucentWindowFormat());
    window_->setColor(Qt::transparent);
    window_->setTitle(QStringLiteral("Ploxen map preview"));
    component_ = std::make_unique<QQmlComponent>(engine_.get(), QUrl(QStringLiteral("qrc:/qml/research/ResearchMapPreviewWindow.qml")),
                                                 QQmlComponent::PreferSynchronous);
    content_ = qobject_cast<QQuickItem*>(component_->create());
    if (!content_) {
        qmlIssues_.append(component_->errorString().trimmed());
        LogLine(QStringLiteral("[Tuskel][RESEARCH_MAP]"), QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Map preview window could not be built"))
            .kv(QStringLiteral("error"), component_->errorString().trimmed());
        return;
    }
    content_->setParentItem(window_->contentItem());
    (new WindowShapeClip(*window_))->follow(content_);
    connect(content_, SIGNAL(closeRequested()), this, SLOT(closeRequested()));
    // A caption that wraps to its second line makes the card taller: the window follows.
    connect(content_, &QQuickItem::heightChanged, this, &ResearchMapPreviewWindow::place);
}

void ResearchMapPreviewWindow::place()
{
    const QSize size(qRound(content_->width()), qRound(content_->height()));
    window_->resize(size);
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    window_->setPosition(area.right() + 1 - size.width() - kScreenMargin, area.bottom() + 1 - size.height() - kScreenMargin);
}

void ResearchMapPreviewWindow::show(const ResearchMapPreviewRequest& request)
{
    ensureWindow();
    if (!content_)
        return;
    const bool wasVisible = window_->isVisible();
    // A new place loads afresh; the same place loads again only when the window comes back.
    bool load = !wasVisible;
    if (!card_) {
        card_ = std::make_unique<ResearchMapPreviewCard>(request, open_, loader_);
        content_->setProperty("card", QVariant::fromValue<QObject*>(card_.get()));
        load = true;
    } else if (card_->query() != request.query) {
        card_->setRequest(request);
        load = false;
    }
    place();
    window_->show();
    window_->raise();
    window_->requestActivate();
    content_->forceActiveFocus();
    if (load)
        card_->appear();
}

void ResearchMapPreviewWindow::close()
{
    if (card_)
        card_->disappear();
    if (window_)
        window_->hide();
}

bool ResearchMapPreviewWindow::isVisible() const
{
    return window_ && window_->isVisible();
}

void ResearchMapPreviewWindow::closeRequested()
{
    close();
}

}  // namespace ploxen
