#include "ui/settings/ProModeOnboardingModel.h"

#include "settings/SettingsStore.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace ploxen {

namespace ProModeOnboardingRules {

bool isReady(const Inputs& in)
{
    return in.liveHealthReady || in.agent.isOperational;
}

bool hasFailure(const Inputs& in)
{
    return in.agent.provisionerError.has_value() || in.agent.status == AgentProcessManager::Status::error || in.agent.runtimeIssue.has_value();
}

bool isWorking(const Inputs& in)
{
    using Phase = AgentProcessManager::StartupPhase;
    const Phase phase = in.agent.startupPhase;
    return in.setupTaskActive || in.agent.isProvisioning || in.agent.status == AgentProcessManager::Status::starting ||
           phase == Phase::preparing || phase == Phase::launching || phase == Phase::healthChecking;
}

std::optional<QString> failureMessage(const Inputs& in)
{
    if (in.agent.provisionerError && !in.agent.provisionerError->isEmpty())
        return in.agent.provisionerError;
    if (in.agent.runtimeIssue)
        return AgentProcessManager::issueText(*in.agent.runtimeIssue, in.agent.lastError, in.agent.failedAfterRunning);
    if (in.agent.lastError && !in.agent.lastError->isEmpty())
        return in.agent.lastError;
    return in.setupResultMessage;
}

QString pillLabel(const Inputs& in)
{
    if (isReady(in))
        return QStringLiteral("Ready");
    if (isWorking(in))
        return QStringLiteral("Starting");
    if (hasFailure(in))
        return QStringLiteral("Needs attention");
    return QStringLiteral("Off");
}

QString pillTone(const Inputs& in)
{
    if (isReady(in))
        return QStringLiteral("green");
    if (isWorking(in))
        return QStringLiteral("blue");
    if (hasFailure(in))
        return QStringLiteral("red");
    return QStringLiteral("muted");
}

namespace {

// A runtime that ran and answered did start, and then ended: it stopped, rather than failed to start.
bool stoppedAfterRunning(const Inputs& in)
{
    const bool setUpFailed = in.agent.provisionerError && !in.agent.provisionerError->isEmpty();
    return hasFailure(in) && in.agent.failedAfterRunning && !setUpFailed;
}

}  // namespace

QString title(const Inputs& in)
{
    if (isReady(in))
        return QStringLiteral("Ploxen Agent is ready.");
    if (isWorking(in))
        return QStringLiteral("Turning on Ploxen Agent...");
    if (hasFailure(in))
        return stoppedAfterRunning(in) ? QStringLiteral("Ploxen Agent stopped.") : QStringLiteral("Ploxen Agent did not start.");
    return QStringLiteral("Turn on Ploxen Agent.");
}

QString subtitle(const Inputs& in)
{
    if (isReady(in))
        return QStringLiteral("Ask it to find files, inspect local context, research, and help with multi-step work.");
    if (isWorking(in))
        return QStringLiteral("Ploxen is preparing its local tools and checking that they are healthy.");
    if (hasFailure(in))
        return failureMessage(in).value_or(
            QStringLiteral("The local runtime failed its health check. Try again after fixing the item below."));
    return QStringLiteral("One click starts the local agent tools.");
}

QString primaryTitle(const Inputs& in)
{
    if (isReady(in))
        return QStringLiteral("Open Assistant");
    if (isWorking(in))
        return QStringLiteral("Turning on...");
    if (hasFailure(in))
        return QStringLiteral("Try Again");
    return QStringLiteral("Turn On Agent");
}

QString localToolsValue(const Inputs& in)
{
    if (!in.localToolsEnabled)
        return QStringLiteral("Local tools are off");
    if (isReady(in))
        return QStringLiteral("Local tools ready");
    if (isWorking(in))
        return QStringLiteral("Local tools starting");
    // The user turned them on: they ran in the runtime, and went when it ended.
    if (stoppedAfterRunning(in))
        return QStringLiteral("Local tools stopped with the agent and start again with it");
    return QStringLiteral("Local tools start only after you turn them on");
}

QString localToolsTone(const Inputs& in)
{
    return isReady(in) ? QStringLiteral("good") : isWorking(in) ? QStringLiteral("neutral") : QStringLiteral("warning");
}

}  // namespace ProModeOnboardingRules

ProModeOnboardingModel::ProModeOnboardingModel(Services services, QObject* parent)
    : QObject(parent), s_(std::move(services)), lastStatus_(s_.agent.state().status)
{
    connect(&s_.agent, &AgentProcessManager::changed, this, &ProModeOnboardingModel::agentChanged);
}

ProModeOnboardingRules::Inputs ProModeOnboardingModel::inputs() const
{
    return {liveHealthReady_, setupTaskActive_, setupResultMessage_, s_.settings.localAgentRuntimeEnabled(), s_.agent.state()};
}

QVariantList ProModeOnboardingModel::statusRows() const
{
    const auto in = inputs();
    return {QVariantMap{{QStringLiteral("icon"), QStringLiteral("folder.fill")},
                        {QStringLiteral("title"), QStringLiteral("Local Tools")},
                        {QStringLiteral("value"), ProModeOnboardingRules::localToolsValue(in)},
                        {QStringLiteral("tone"), ProModeOnboardingRules::localToolsTone(in)}},
            QVariantMap{{QStringLiteral("icon"), QStringLiteral("lock.shield.fill")},
                        {QStringLiteral("title"), QStringLiteral("Safety")},
                        {QStringLiteral("value"), QStringLiteral("Reads and research can run; edits and commands stay gated")},
                        {QStringLiteral("tone"), QStringLiteral("good")}}};
}

QString ProModeOnboardingModel::failureCard() const
{
    const auto in = inputs();
    if (ProModeOnboardingRules::isWorking(in) || !ProModeOnboardingRules::hasFailure(in))
        return {};
    return ProModeOnboardingRules::failureMessage(in).value_or(QString());
}

QString ProModeOnboardingModel::progressText() const
{
    const auto state = s_.agent.state();
    if (state.isProvisioning && !state.provisionStep.isEmpty())
        return state.provisionStep;
    return QStringLiteral("Checking local agent health...");
}

double ProModeOnboardingModel::progressValue() const
{
    // A bar that shows something from the first moment on.
    return std::clamp(s_.agent.state().provisionProgress, 0.08, 1.0);
}

void ProModeOnboardingModel::appear()
{
    shown_ = true;
    liveHealthReady_ = false;
    setupTaskActive_ = false;
    setupResultMessage_.reset();
    Q_EMIT changed();
    syncLiveHealth();
}

void ProModeOnboardingModel::disappear()
{
    shown_ = false;
    // A check still under way finds a newer sequence and writes nothing.
    ++healthSequence_;
}

void ProModeOnboardingModel::agentChanged()
{
    const auto status = s_.agent.state().status;
    if (status != lastStatus_) {
        lastStatus_ = status;
        // What the sheet checked was about the runtime as it was: it counts no longer.
        ++healthSequence_;
        liveHealthReady_ = false;
        if (shown_)
            syncLiveHealth();
    }
    Q_EMIT changed();
}

void ProModeOnboardingModel::syncLiveHealth(std::function<void()> done)
{
    if (s_.agent.state().isProvisioning) {
        if (done)
            done();
        return;
    }
    const quint64 sequence = ++healthSequence_;
    QPointer<ProModeOnboardingModel> self(this);
    s_.agent.healthStatus([self, sequence, done](AgentProcessManager::HealthStatus health) {
        if (self && self->healthSequence_ == sequence) {
            self->liveHealthReady_ = health.isHealthy && health.isReady && health.isOpenDozuveRuntime();
            Q_EMIT self->changed();
        }
        if (done)
            done();
    });
}

void ProModeOnboardingModel::primaryAction()
{
    if (isReady())
        openAssistant();
    else
        turnOnAgent();
}

void ProModeOnboardingModel::turnOnAgent()
{
    if (isWorking())
        return;
    setupTaskActive_ = true;
    setupResultMessage_.reset();
    s_.agent.clearProvisionerError();
    s_.settings.localAgentRuntimeEnabled = true;
    s_.settings.proModeEnabled = true;
    Q_EMIT changed();
    QPointer<ProModeOnboardingModel> self(this);
    s_.agent.ensureReadyForUserCommand(18, false, [self](UserCommandReadiness readiness) {
        if (!self)
            return;
        self->syncLiveHealth([self, readiness] {
            if (!self)
                return;
            switch (readiness.kind()) {
            case UserCommandReadiness::Kind::ready:
                self->s_.settings.proModeOnboardingCompleted = true;
                self->setupResultMessage_ = QStringLiteral("Agent ready.");
                break;
            case UserCommandReadiness::Kind::starting:
                self->setupResultMessage_ = QStringLiteral("Agent is still starting. Check again in a moment.");
                break;
            case UserCommandReadiness::Kind::notConfigured:
            case UserCommandReadiness::Kind::failed:
                self->setupResultMessage_ = readiness.userMessage();
                break;
            }
            self->setupTaskActive_ = false;
            Q_EMIT self->changed();
        });
    });
}

void ProModeOnboardingModel::openAssistant()
{
    s_.settings.proModeOnboardingCompleted = true;
    s_.showAssistantTab();
    s_.close();
}

}  // namespace ploxen
