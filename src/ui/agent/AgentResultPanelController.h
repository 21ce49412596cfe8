#pragma once

// The floating agent panel: one window, made on the first show and kept for the process, holding
// the agent conversation. Each show starts a new conversation from an answer, gives the panel a
// fresh view over it, centres the window on the screen's free area and brings it to the front
// with the keyboard: the user opened it with a click in one of our windows. Its close button and
// Escape hide it; the conversation stays. Main thread.

#include "agent/AgentConversationManager.h"
#include "ui/agent/AgentConversationPanelModel.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ploxen {

class AgentResultPanelController final : public QObject {
    Q_OBJECT
public:
    struct Services {
        AgentConversationManager& conversation;
        Clipboard* clipboard = nullptr;
        AgentTurnContentModel::FileActions fileActions{};
        // The free area of the main screen; none: the primary screen's.
        std::function<std::optional<QRect>()> screenArea{};
    };

    static constexpr QSize panelSize{860, 620};

    explicit AgentResultPanelController(Services services, QObject* parent = nullptr);
    ~AgentResultPanelController() override;

    void show(const AgentDisplayResult& result, const std::optional<AssistantAgentPendingProposalPayload>& pendingProposal,
              std::function<void(const QString&)> onRetry);
    // From an answer already rendered elsewhere (the chat's): drawn from that payload.
    void show(const AssistantAgentRenderPayload& payload, std::function<void(const QString&)> onRetry);
    void close();

    // Centred in `area` (none: 0, 0, 1400 × 900).
    static QPoint placement(std::optional<QRect> area, QSize size);
    // The display form of a rendered answer, for the conversation's memory.
    static AgentDisplayResult displayResult(const AssistantAgentRenderPayload& payload);

    // Inspection.
    bool isVisible() const;
    QQuickWindow* window() const { return window_.get(); }
    AgentConversationPanelModel* model() const { return model_; }
    const QStringList& qmlIssues() const { return qmlIssues_; }

private Q_SLOTS:
    void closeRequested();

private:
    void ensureWindow();
    void present(std::function<void(const QString&)> onRetry, const std::optional<AssistantAgentRenderPayload>& rendered);

    Services s_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQmlComponent> component_;
    QQuickItem* content_ = nullptr;
    QPointer<AgentConversationPanelModel> model_;
    QStringList qmlIssues_;
};

}  // namespace ploxen
