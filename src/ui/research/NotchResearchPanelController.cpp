/*
 * Shows research results in one floating card that opens at the notch, fades in, resizes to its
 * content and fades out again. show fills a model, gives it to the QML card and starts the fade.
 * The model's height reports return through fitToBody; Escape, links, buttons and pointer
 * positions outside the frame lead to close. Closing ends in finishClose, which hides the window
 * and drops the model but keeps the window for the next show, until releaseWhileHidden frees it.
 * Delayed steps compare a generation number and stop once a newer show or close has raised it.
 */
#include "ui/research/NotchResearchPanelController.h"

#include "platform/GlobalPointerMonitor.h"
#include "platform/Log.h"
#include "research/ResearchConversationContext.h"
#include "research/ResearchMapPreviewPolicy.h"
#include "ui/notch/NotchGeometry.h"
#include "ui/research/NotchResearchPanelLayout.h"
#include "ui/research/NotchResearchPanelModel.h"
#include "ui/research/ResearchMapPreviewCard.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QDesktopServices>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

#include <algorithm>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that must be found at
// global scope; expanded inside ploxen it would not link.
static void initResearchPanelResources()
{
    Q_INIT_RESOURCE(ResearchViews);
    Q_INIT_RESOURCE(NotchPanels);
}

namespace ploxen {

namespace {

// A QPointer does not own the controller and turns null when it is destroyed, so installed() then
// returns null instead of a dangling pointer.
QPointer<NotchResearchPanelController>& installedResearchPanel()
{
    static QPointer<NotchResearchPanelController> panel;
    return panel;
}

}  // namespace

NotchResearchPanelController* NotchResearchPanelController::installed()
{
    return installedResearchPanel().data();
}

void NotchResearchPanelController::install(NotchResearchPanelController* panel)
{
    installedResearchPanel() = panel;
}

NotchResearchPanelController::NotchResearchPanelController(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    // The static initialiser registers the resources once per process, however many controllers
    // are made, and before a show loads a qrc: address.
    static const bool registered = (initResearchPanelResources(), true);
    Q_UNUSED(registered);
    // Empty services get their defaults here, so later code can call notchArea and openLink
    // without a check; calling an empty std::function would throw.
    if (!services_.notchArea)
        services_.notchArea = [] { return NotchGeometry::notchDeadspaceRect(); };
    if (!services_.openLink)
        services_.openLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!services_.clearConversationContext)
        services_.clearConversationContext = [] { ResearchConversationContext::shared().clear(); };
}

NotchResearchPanelController::~NotchResearchPanelController()
{
    removeDismissMonitors();
}

NotchResearchPanelModel* NotchResearchPanelController::model() const
{
    return model_.data();
}

bool NotchResearchPanelController::isVisible() const
{
    return panel_ && panel_->isVisible();
}

// Frees what finishClose leaves behind: the hidden window and its map card. Returns false and
// changes nothing if there is no window, or if it is visible, animating or closing. The next show
// then builds everything again.
bool NotchResearchPanelController::releaseWhileHidden()
{
    if (!panel_ || panel_->isVisible() || isAnimating_ || closing_)
        return false;
    ++generation_;
    if (model_) {
        model_->deleteLater();
        model_ = nullptr;
    }
    mapCard_.reset();
    panel_.reset();
    return true;
}

void NotchResearchPanelController::show(Request request)
{
    // A request without results, guide or answer is dropped before any state changes: a panel
    // already open stays as it is, and none of the request's callbacks run.
    if (request.results.isEmpty() && !request.howToGuide && !request.factualAnswer)
        return;
    const quint64 generation = ++generation_;
    isAnimating_ = false;
    // Read before closing_ is reset, because a panel still fading out counts as visible but has to
    // open from the notch again. New content in a panel that is fully open skips the opening
    // sequence.
    const bool reopen = !isVisible() || closing_;
    closing_ = false;
    onDidClose_ = std::move(request.onDidClose);

    // A place is looked for only when a factual answer is the thing displayed. Whether one is
    // found also enters the first height, so this has to come before panelHeight.
    std::optional<ResearchMapPreviewRequest> place;
    if (request.displayMode == ResearchDisplayMode::factualAnswer && request.factualAnswer)
        place = ResearchMapPreviewPolicy::request(request.topic, *request.factualAnswer);
    const QRectF notch = services_.notchArea();
    const double height = NotchResearchPanelLayout::panelHeight(request.displayMode, static_cast<int>(request.results.size()),
                                                                request.howToGuide, request.factualAnswer, place.has_value(),
                                                                notch.height());

    if (!panel_) {
        // Listed with the application's windows: a keyboard user reaches its buttons (the
        // workspace, the search, the sources) with Alt+Tab, as the alert cards, though it came up
        // without the keyboard.
        panel_ = std::make_unique<FloatingCardWindow>(FloatingCardWindow::Options{
            .card = QUrl(QStringLiteral("qrc:/qml/research/NotchResearchPanelView.qml")),
            .title = QString::fromLatin1(windowTitle),
            .size = QSizeF(NotchResearchPanelLayout::fullWidth, height),
            .takesFocus = true,
            .listed = true});
        connect(panel_.get(), &FloatingCardWindow::escapePressed, this, [this] { close(true); });
        // Up without the keyboard, it still closes on an Escape pressed in another application.
        EscapeWithoutTheKeyboard::shared().closesOnEscape(*panel_->window());
        // The window manager's close is the user's own, as Escape is: the notch hears of it.
        connect(panel_.get(), &FloatingCardWindow::closeRequested, this, [this] { close(true); });
    }
    // finishClose drops the model, so the show after a close makes a new one and binds it to the
    // kept card. A show over an open panel reuses the model and only replaces its content.
    if (!model_) {
        model_ = new NotchResearchPanelModel(uiFrameScheduler(), this);
        connect(model_.data(), &NotchResearchPanelModel::bodyHeightReported, this, &NotchResearchPanelController::fitToBody);
        if (QQuickItem* card = panel_->card())
            card->setProperty("model", QVariant::fromValue<QObject*>(model_.data()));
    }

    // The earlier card goes once the view holds the new content.
    std::unique_ptr<ResearchMapPreviewCard> previousCard = std::move(mapCard_);
    QPointer<NotchResearchPanelController> self(this);
    if (place) {
        mapCard_ = std::make_unique<ResearchMapPreviewCard>(*place, [self](const QUrl& url) {
            if (self)
                self->openLink(url);
        }, request.mapPreviewLoader);
    }

    NotchResearchPanelModel::Content content{request.topic, request.results, request.displayMode, request.howToGuide,
                                             request.factualAnswer, mapCard_.get(), height, notch.width(), notch.height()};
    NotchResearchPanelModel::Actions actions;
    actions.open = [self](const QUrl& url) {
        if (self)
            self->openLink(url);
    };
    if (Action search = std::move(request.onOpenSearch))
        actions.openSearch = std::move(search);
    // The workspace button only where it opens something. The panel then steps aside, as for a
    // link: stay-on-top, it would be drawn over the workspace it opened until closed.
    if (Action document = std::move(request.onOpenDocument)) {
        // The document opens first, and self is checked only afterwards, in case that call
        // destroyed the controller.
        actions.openDocument = [self, document = std::move(document)] {
            document();
            if (self)
                self->close(true);
        };
    }
    actions.close = [self] {
        if (self)
            self->close(true);
    };
    displayMode_ = request.displayMode;
    model_->setContent(std::move(content), std::move(actions));
    if (previousCard)
        previousCard->disappear();
    previousCard.reset();

    // The frame is asked for with the height below the notch, then set to the full height: for a
    // panel of 300 and a notch of 32, 268 goes in and the frame ends at 300. The max keeps a panel
    // shorter than the notch from passing a negative height.
    frame_ = NotchGeometry::notchPanelFrame(notch, NotchResearchPanelLayout::fullWidth, std::max(0.0, height - notch.height()));
    frame_.setHeight(height);
    // A fresh start out of the notch after a close, also one that was still under way.
    if (reopen)
        model_->runOpeningSequence();
    panel_->setFrame(frame_, 0);
    panel_->orderFront();
    if (QQuickItem* card = panel_->card())
        card->forceActiveFocus();
    if (mapCard_)
        mapCard_->appear();
    installDismissMonitors();
    LogLine(QStringLiteral("[Ploxen][Research]"), QStringLiteral("🔬"))
        .text(QStringLiteral("Research panel shown (") + model_->contentKind() + QLatin1Char(')'))
        .kv(QStringLiteral("height"), qint64(height))
        .kv(QStringLiteral("map"), mapCard_ ? "yes" : "no");

    isAnimating_ = true;
    Action onDidPresent = std::move(request.onDidPresent);
    // Kept in a member because fitToBody may start a second animation before the fade ends.
    // Whichever ending comes first takes it with std::exchange, so it runs once. If the panel was
    // dismissed or shown again meanwhile, the generation differs and onDidPresent is not called.
    fadeInDone_ = [self, generation, onDidPresent] {
        if (!self || self->generation_ != generation)
            return;
        self->isAnimating_ = false;
        if (onDidPresent)
            onDidPresent();
    };
    panel_->animateTo(frame_, 1, kFadeInSeconds, CubicBezier::easeOut(), [self] {
        if (Action done = self ? std::exchange(self->fadeInDone_, nullptr) : nullptr)
            done();
    });
    // The view may have measured its cards while the content was set.
    fitToBody();
}

// Replaces the estimated height with one based on what the view measured. It does nothing while
// the panel is hidden or closing, or before a height has been reported; the call at the end of
// show picks up a report that came too early.
void NotchResearchPanelController::fitToBody()
{
    if (!panel_ || !model_ || closing_ || !isVisible() || model_->reportedBodyHeight() <= 0)
        return;
    const QRectF notch = services_.notchArea();
    const double height = NotchResearchPanelLayout::fittedPanelHeight(displayMode_, model_->reportedBodyHeight(), notch.height());
    // Differences below one unit are ignored: from 300, a height of 300.6 changes nothing, while
    // 301 resizes the panel.
    if (std::abs(height - frame_.height()) < 1)
        return;
    frame_ = NotchGeometry::notchPanelFrame(notch, NotchResearchPanelLayout::fullWidth, std::max(0.0, height - notch.height()));
    frame_.setHeight(height);
    model_->setPanelHeight(height);
    if (!isAnimating_) {
        panel_->setFrame(frame_, panel_->opacity());
        return;
    }
    // Still fading in: on towards the new frame, with the same ending.
    QPointer<NotchResearchPanelController> self(this);
    panel_->animateTo(frame_, 1, kFadeInSeconds, CubicBezier::easeOut(), [self] {
        if (Action done = self ? std::exchange(self->fadeInDone_, nullptr) : nullptr)
            done();
    });
}

void NotchResearchPanelController::close(bool animated)
{
    // Ignored during both fades, animated or not: Escape during the fade-in has no effect, and a
    // second one while closing does not start another close. dismissForNewCommand gets through by
    // calling finishClose itself.
    if (!isVisible() || isAnimating_)
        return;
    if (!animated) {
        finishClose(true);
        return;
    }
    const quint64 generation = ++generation_;
    isAnimating_ = true;
    closing_ = true;
    if (model_)
        model_->runClosingSequence();
    QPointer<NotchResearchPanelController> self(this);
    // The model's closing sequence gets a head start before the window fades. A show during the
    // delay or the fade raises the generation, so neither step can hide the new content.
    uiFrameScheduler().schedule(secondsToDuration(kCloseDelaySeconds), [self, generation] {
        if (!self || self->generation_ != generation || !self->panel_)
            return;
        self->panel_->animateTo(self->frame_, 0, kFadeOutSeconds, CubicBezier::easeIn(), [self, generation] {
            if (!self || self->generation_ != generation)
                return;
            self->isAnimating_ = false;
            // The user closed it (or a link or a cancel did): a follow-up may still come.
            self->finishClose(false);
        });
    });
}

void NotchResearchPanelController::dismissForNewCommand()
{
    if (!isVisible())
        return;
    ++generation_;
    isAnimating_ = false;
    finishClose(false);
}

// The shared end of every close. The flag is true only for a close without animation, which also
// ends the conversation; an animated close or a dismissal for a new command keeps the context.
void NotchResearchPanelController::finishClose(bool clearConversationContext)
{
    ++generation_;
    closing_ = false;
    isAnimating_ = false;
    if (panel_)
        panel_->orderOut();
    if (mapCard_)
        mapCard_->disappear();
    removeDismissMonitors();
    // The next show builds the view's state afresh and opens from the notch.
    if (model_) {
        // The view lets go of the model before it is deleted, and deleteLater leaves the deletion
        // to the event loop, so a call still running in the model can return first.
        if (QQuickItem* card = panel_ ? panel_->card() : nullptr)
            card->setProperty("model", QVariant::fromValue<QObject*>(nullptr));
        model_->deleteLater();
        model_ = nullptr;
    }
    // Taken out of the member before it is called, so it runs at most once even if the callback
    // leads back into this class.
    if (Action done = std::exchange(onDidClose_, nullptr))
        done();
    if (clearConversationContext && services_.clearConversationContext)
        services_.clearConversationContext();
}

void NotchResearchPanelController::openLink(const QUrl& url)
{
    // A refused link leaves the panel open, and only its scheme is logged, not the address.
    if (!NotchResearchPanelLayout::isOpenableLink(url)) {
        LogLine(QStringLiteral("[Ploxen][Research]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("research panel refused a link that is not a web address"))
            .kv(QStringLiteral("scheme"), url.scheme());
        return;
    }
    services_.openLink(url);
    close(true);
}

void NotchResearchPanelController::installDismissMonitors()
{
    // Stopping first means a show over an open panel does not start the monitor twice.
    removeDismissMonitors();
    if (!services_.pointer)
        return;
    QPointer<NotchResearchPanelController> self(this);
    // frame_ is read at each pointer report, so the test follows a panel that fitToBody has
    // resized.
    services_.pointer->start([self](QPoint position) {
        if (self && self->isVisible() && !self->frame_.contains(position))
            self->close(true);
    });
}

void NotchResearchPanelController::removeDismissMonitors()
{
    if (services_.pointer)
        services_.pointer->stop();
}

}  // namespace ploxen
