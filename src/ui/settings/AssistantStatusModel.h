#pragma once

// The top of the Assistant settings page: the local agent's status card with its master switch
// and the lightweight-tools switch, the three agent actions (turn on or repair, restart, check),
// the diagnostics shown while something is not in order and the file-access repair. Each action
// shows idle, running, success or failure; a result or reset of an older press never overwrites a
// newer one, and results arriving after the page went change nothing. While the page shows and
// the agent is on, its tool report is renewed every 4 seconds.

#include "ui/settings/AssistantStatusRules.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ploxen {

class AgentProcessManager;
class Scheduler;
class SettingsStore;

class AssistantStatusModel final : public QObject {
    Q_OBJECT
    // {dotTone, title, badge, badgeTone, headline, detail, hint (empty: none)}.
    Q_PROPERTY(QVariantMap card READ card NOTIFY changed)
    Q_PROPERTY(bool agentEnabled READ agentEnabled NOTIFY changed)
    Q_PROPERTY(bool localToolsEnabled READ localToolsEnabled NOTIFY changed)
    Q_PROPERTY(bool showsWhyCard READ showsWhyCard NOTIFY changed)
    Q_PROPERTY(bool showsFileAccessCard READ showsFileAccessCard NOTIFY changed)
    // {title, value, tone, detail} per row.
    Q_PROPERTY(QVariantList diagnostics READ diagnostics NOTIFY changed)
    Q_PROPERTY(QString attention READ attention NOTIFY changed)
    Q_PROPERTY(QString diagnosticHint READ diagnosticHint NOTIFY changed)
    Q_PROPERTY(QString setupTitle READ setupTitle NOTIFY changed)
    // Whether the agent's actions (set up, restart, check, turning it on) can work: this build has
    // the runtime and something can answer the agent's turns.
    Q_PROPERTY(bool actionsAvailable READ actionsAvailable NOTIFY changed)
    // The agent is fully ready: the set-up sheet can hand over to the assistant.
    Q_PROPERTY(bool isReady READ isReady NOTIFY changed)
    // The set-up sheet's own state (a ProModeOnboardingModel).
    Q_PROPERTY(QObject* onboarding READ onboarding CONSTANT)
    // {fn, option, control}: the captions of those keys on this keyboard.
    Q_PROPERTY(QVariantMap keyNames READ keyNames CONSTANT)
    // Per action: {kind ("idle", "running", "success", "failure"), text (the carried text),
    // label (what the button reads while not idle)}.
    Q_PROPERTY(QVariantMap setupState READ setupState NOTIFY actionsChanged)
    Q_PROPERTY(QVariantMap restartState READ restartState NOTIFY actionsChanged)
    Q_PROPERTY(QVariantMap connectionState READ connectionState NOTIFY actionsChanged)
    Q_PROPERTY(QVariantMap repairState READ repairState NOTIFY actionsChanged)

public:
    struct Services {
        AgentProcessManager& agent;
        Scheduler& scheduler;
        std::function<void()> openAssistantChat = [] {};
        // The agent set-up sheet of the settings modal.
        std::function<bool()> isOnboardingShown = [] { return false; };
        std::function<void()> showOnboarding = [] {};
        std::function<void()> hideOnboarding = [] {};
        // Posts showAssistantTab.
        std::function<void()> showAssistantTab = [] {};
        // Opens a folder in the file manager.
        std::function<void(const QString&)> openFolder = [](const QString&) {};
        QString homeFolder;
        // A time of day in the user's locale.
        std::function<QString(const QDateTime&)> timeText;
        // Set when this build has no agent runtime.
        std::optional<QString> runtimeUnavailable;
    };

    struct ActionState {
        enum class Kind { idle, running, success, failure };
        Kind kind = Kind::idle;
        QString text;
        bool operator==(const ActionState&) const = default;
    };
    enum class Action { setup, restart, connection, repair };

    AssistantStatusModel(SettingsStore& store, Services services, QObject* parent = nullptr);
    ~AssistantStatusModel() override;

    AssistantStatusRules::Inputs inputs() const;
    QVariantMap card() const;
    bool agentEnabled() const;
    bool localToolsEnabled() const;
    bool showsWhyCard() const;
    bool showsFileAccessCard() const;
    QVariantList diagnostics() const;
    QString attention() const;
    QString diagnosticHint() const;
    QString setupTitle() const;
    bool actionsAvailable() const { return AssistantStatusRules::actionsOffered(inputs()); }
    bool isReady() const;
    QObject* onboarding() const { return onboarding_; }
    QVariantMap keyNames() const;
    ActionState actionState(Action action) const { return actions_[index(action)].state; }
    QVariantMap setupState() const { return stateMap(Action::setup); }
    QVariantMap restartState() const { return stateMap(Action::restart); }
    QVariantMap connectionState() const { return stateMap(Action::connection); }
    QVariantMap repairState() const { return stateMap(Action::repair); }

    // The page came into view / went out of view.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void setAgentEnabled(bool on);
    Q_INVOKABLE void setLocalToolsEnabled(bool on);
    Q_INVOKABLE void runQuickSetup();
    Q_INVOKABLE void restartAgent();
    Q_INVOKABLE void checkAgentConnection();
    Q_INVOKABLE void repairDesktopWorkflow();
    Q_INVOKABLE void openDesktopFolder();
    Q_INVOKABLE void openAssistantChat();
    // The set-up sheet's hand-over: only with the agent ready, marks the agent set up, asks for
    // the Assistant section and closes the sheet.
    Q_INVOKABLE void openAssistantFromSetup();

    // Polls the agent until it is fully ready or `timeoutSeconds` have passed; `done` gets whether
    // it became ready. Not called once the model is gone.
    void awaitAgentReady(double timeoutSeconds, std::function<void(bool)> done);
    // Restarts the agent by hand and reports whether it came back ready within 12 s.
    void restartAndAwait(Action action, const QString& progressText, const QString& successText, const QString& failureText);

Q_SIGNALS:
    void changed();
    void actionsChanged();

private:
    struct Slot {
        ActionState state;
        quint64 token = 0;
    };
    static int index(Action action) { return static_cast<int>(action); }
    QVariantMap stateMap(Action action) const;
    // The action scheme's first steps; none when the press is ignored or refused.
    std::optional<quint64> begin(Action action, const QString& progressText, bool stopWhenRefused);
    // Writes a result for the run `token`, then resets it 2.5 s later; a stale token writes nothing.
    void finish(Action action, quint64 token, ActionState::Kind kind, const QString& text);
    void setState(Action action, ActionState state);
    void normaliseModel();
    void refreshTools();
    void maybeShowOnboardingOnFirstVisit();
    void restartPoll();
    void agentChanged();

    SettingsStore& store_;
    Services s_;
    QObject* onboarding_ = nullptr;
    Slot actions_[4];
    bool didAutoPresentOnboarding_ = false;
    bool shown_ = false;
    quint64 pollGeneration_ = 0;
    AgentProcessManager::State lastAgent_;
    std::vector<std::function<void()>> unobserve_;
};

}  // namespace ploxen
