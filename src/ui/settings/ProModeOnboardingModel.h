#pragma once

// The local agent's set-up sheet: whether the agent is ready, starting, in trouble or off, from
// the runtime's own state and the sheet's health checks, and the one button that turns it on,
// tries again or opens the assistant. Readiness comes only from what follows the runtime: the
// runtime reporting itself operational, or the newest health check of the sheet, which is
// dropped as soon as the runtime's status changes; an older check that ends late counts for
// nothing. Main thread.

#include "agent/AgentProcessManager.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ploxen {

class SettingsStore;

namespace ProModeOnboardingRules {

struct Inputs {
    bool liveHealthReady = false;
    bool setupTaskActive = false;
    std::optional<QString> setupResultMessage;
    bool localToolsEnabled = false;
    AgentProcessManager::State agent;
};

bool isReady(const Inputs& in);
bool hasFailure(const Inputs& in);
bool isWorking(const Inputs& in);
std::optional<QString> failureMessage(const Inputs& in);
// "Ready", "Starting", "Needs attention", "Off"; its dot "green", "blue", "red", "muted".
QString pillLabel(const Inputs& in);
QString pillTone(const Inputs& in);
QString title(const Inputs& in);
QString subtitle(const Inputs& in);
QString primaryTitle(const Inputs& in);
// The Local Tools row's value and tone ("good", "neutral", "warning").
QString localToolsValue(const Inputs& in);
QString localToolsTone(const Inputs& in);

}  // namespace ProModeOnboardingRules

class ProModeOnboardingModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isReady READ isReady NOTIFY changed)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY changed)
    Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY changed)
    Q_PROPERTY(QString pillLabel READ pillLabel NOTIFY changed)
    Q_PROPERTY(QString pillTone READ pillTone NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // [{icon, title, value, tone}]: Local Tools, Safety.
    Q_PROPERTY(QVariantList statusRows READ statusRows NOTIFY changed)
    // The failure card's text; empty while working or when nothing failed.
    Q_PROPERTY(QString failureCard READ failureCard NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    // The bar's value while working: the provisioner's progress, never less than 0.08 of 1.
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)

public:
    struct Services {
        AgentProcessManager& agent;
        SettingsStore& settings;
        std::function<void()> showAssistantTab = [] {};
        std::function<void()> close = [] {};
    };

    ProModeOnboardingModel(Services services, QObject* parent = nullptr);

    ProModeOnboardingRules::Inputs inputs() const;
    bool isReady() const { return ProModeOnboardingRules::isReady(inputs()); }
    bool isWorking() const { return ProModeOnboardingRules::isWorking(inputs()); }
    bool hasFailure() const { return ProModeOnboardingRules::hasFailure(inputs()); }
    QString pillLabel() const { return ProModeOnboardingRules::pillLabel(inputs()); }
    QString pillTone() const { return ProModeOnboardingRules::pillTone(inputs()); }
    QString title() const { return ProModeOnboardingRules::title(inputs()); }
    QString subtitle() const { return ProModeOnboardingRules::subtitle(inputs()); }
    QVariantList statusRows() const;
    QString failureCard() const;
    QString progressText() const;
    double progressValue() const;
    QString primaryTitle() const { return ProModeOnboardingRules::primaryTitle(inputs()); }

    // The sheet came up: one health check.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // The primary button: opens the assistant when ready, else turns the agent on.
    Q_INVOKABLE void primaryAction();
    Q_INVOKABLE void turnOnAgent();
    Q_INVOKABLE void openAssistant();
    // One health check; `done` when it ended or was skipped.
    void syncLiveHealth(std::function<void()> done = {});

Q_SIGNALS:
    void changed();

private:
    void agentChanged();

    Services s_;
    bool shown_ = false;
    bool liveHealthReady_ = false;
    bool setupTaskActive_ = false;
    std::optional<QString> setupResultMessage_;
    // Every check and every status change moves it on: only the newest check may write.
    quint64 healthSequence_ = 0;
    AgentProcessManager::Status lastStatus_;
};

}  // namespace ploxen
