/*
 * Keeps one frameless, always-on-top window with a QML view inside and reuses it for each answer
 * shown. Both show overloads first start a new conversation in the manager and then meet in
 * present, which needs that order because it reads the first turn from the conversation. present
 * builds the window if there is none yet, swaps a new model into the view, then places, raises and
 * activates the window. Closing only hides the window, so engine, view and model are still there
 * for the next show.
 */
#include "ui/agent/AgentResultPanelController.h"

#include "platform/Log.h"
#include "ui/theme/PloxenQml.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function and does not
// work inside one.
static void initAgentPanelResources()
{
    Q_INIT_RESOURCE(AgentViews);
}

namespace ploxen {

namespace {

// Without a primary screen the result is empty, and placement falls back to its fixed rectangle.
std::optional<QRect> agentPanelScreenArea()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return std::nullopt;
}

}  // namespace

AgentResultPanelController::AgentResultPanelController(Services services, QObject* parent)
    : QObject(parent), s_(std::move(services))
{
    // With the default filled in here, present can call screenArea without testing it.
    if (!s_.screenArea)
        s_.screenArea = agentPanelScreenArea;
}

AgentResultPanelController::~AgentResultPanelController()
{
    // The item belongs to this class: create() hands it to the caller, and setParentItem sets only
    // the visual parent. It is deleted here, before the component, window and engine go with the
    // members. Deleting null is harmless when no view was built.
    delete content_;
}

QPoint AgentResultPanelController::placement(std::optional<QRect> area, QSize size)
{
    const QRect a = area.value_or(QRect(0, 0, 1400, 900));
    // The centre is taken in floating point, as QRect's own centre is an integer and would lose
    // half a pixel. For the 1400 × 900 fallback and an 860 × 620 panel the centre is 700, 450 and
    // the position 270, 140.
    const QPointF centre = QRectF(a).center();
    return QPoint(qRound(centre.x() - size.width() / 2.0), qRound(centre.y() - size.height() / 2.0));
}

AgentDisplayResult AgentResultPanelController::displayResult(const AssistantAgentRenderPayload& payload)
{
    AgentDisplayResult result;
    // Assigning through the base reference fills just the orchestration frames; the result's own
    // fields are set one by one below.
    static_cast<AssistantAgentOrchestrationFrames&>(result) = payload;
    result.query = payload.query;
    result.rawMarkdown = payload.markdown;
    // A blank answer gets no item, while rawMarkdown still keeps the text as it came.
    if (!payload.markdown.trimmed().isEmpty()) {
        AgentResultItem item;
        item.kind = AgentResultItem::Kind::markdown;
        item.text = payload.markdown;
        result.items.append(item);
    }
    return result;
}

void AgentResultPanelController::ensureWindow()
{
    if (window_)
        return;
    // The static's initialiser runs once per process, and it has to run before the qrc address
    // below is loaded.
    static const bool registered = (initAgentPanelResources(), true);
    Q_UNUSED(registered);
    engine_ = std::make_unique<QQmlEngine>();
    PloxenQml::prepareEngine(*engine_);
    window_ = std::make_unique<QQuickWindow>();
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window_->setTitle(QStringLiteral("Ploxen Agent"));
    window_->resize(panelSize);
    // create() follows at once, so the component has to be loaded by the time the constructor
    // returns.
    component_ = std::make_unique<QQmlComponent>(engine_.get(), QUrl(QStringLiteral("qrc:/qml/agent/AgentConversationPanelView.qml")),
                                                 QQmlComponent::PreferSynchronous);
    content_ = qobject_cast<QQuickItem*>(component_->create());
    if (!content_) {
        qmlIssues_.append(component_->errorString().trimmed());
        LogLine(QStringLiteral("[AgentPanel]"), QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Panel could not be built"))
            .kv(QStringLiteral("error"), component_->errorString().trimmed());
        return;
    }
    content_->setParentItem(window_->contentItem());
    content_->setSize(panelSize);
    // The string form is needed because closeRequested is a signal of the QML item, which has no
    // C++ member to point to. A misspelt name would show up only at run time.
    connect(content_, SIGNAL(closeRequested()), this, SLOT(closeRequested()));
}

void AgentResultPanelController::show(const AgentDisplayResult& result,
                                      const std::optional<AssistantAgentPendingProposalPayload>& pendingProposal,
                                      std::function<void(const QString&)> onRetry)
{
    s_.conversation.startNewConversation(result.query, result, pendingProposal);
    present(std::move(onRetry), std::nullopt);
}

void AgentResultPanelController::show(const AssistantAgentRenderPayload& payload, std::function<void(const QString&)> onRetry)
{
    s_.conversation.startNewConversation(payload.query, displayResult(payload), std::nullopt);
    present(std::move(onRetry), payload);
}

void AgentResultPanelController::present(std::function<void(const QString&)> onRetry,
                                         const std::optional<AssistantAgentRenderPayload>& rendered)
{
    ensureWindow();
    // Every show gives the panel a fresh view: nothing typed before carries over.
    AgentConversationPanelModel* previous = model_;
    // The old model is kept until the view has been given the new one, and then goes through
    // deleteLater, so the view's bindings are not left on a deleted object.
    model_ = new AgentConversationPanelModel({s_.conversation, s_.clipboard, s_.fileActions, std::move(onRetry)}, this);
    // The conversation has just been restarted, so its first turn is the answer the payload
    // belongs to.
    if (rendered && !s_.conversation.turns().isEmpty())
        model_->useRenderedPayload(s_.conversation.turns().constFirst().id, *rendered);
    if (content_)
        content_->setProperty("panel", QVariant::fromValue<QObject*>(model_));
    if (previous)
        previous->deleteLater();
    if (!window_)
        return;
    window_->setPosition(placement(s_.screenArea(), window_->size()));
    window_->show();
    window_->raise();
    // Opened only by the user's own click (an answer's "Open in panel" in the chat), never by
    // itself: its follow-up field and Escape are what the user turns to next.
    window_->requestActivate();
    // An alert card it comes over is out of sight: its owner hears of it.
    FloatingCardWindow::panelCameToFront(QRectF(window_->geometry()));
    LogLine(QStringLiteral("[AgentPanel]"), QStringLiteral("🪟")).text(QStringLiteral("Agent panel shown")).kv(QStringLiteral("turns"), s_.conversation.turnCount());
}

void AgentResultPanelController::close()
{
    if (window_)
        window_->hide();
}

void AgentResultPanelController::closeRequested()
{
    close();
}

bool AgentResultPanelController::isVisible() const
{
    return window_ && window_->isVisible();
}

}  // namespace ploxen
