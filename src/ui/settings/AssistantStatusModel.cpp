/*
 * Turns the stored settings and the local agent's state into the values a settings page shows, and
 * runs the page's actions against the agent. Status texts are worked out from a fresh snapshot,
 * taken by inputs() and judged by the AssistantStatusRules functions, so a changed signal is
 * enough to bring a view up to date. An action goes through begin, which hands out a run token,
 * then through asynchronous agent calls, and ends in finish with that token. Waiting and polling
 * are chains of scheduled steps, stopped by a deadline or a generation count. Callbacks hold a
 * QPointer because they can arrive after the model is gone.
 */
#include "ui/settings/AssistantStatusModel.h"

#include "agent/AgentProcessManager.h"
#include "platform/Scheduler.h"
#include "records/ProModeRecommendedTools.h"
#include "settings/SettingsStore.h"
#include "settings/ShortcutCaptions.h"
#include "ui/overlay/TrustStateWording.h"
#include "ui/settings/ProModeOnboardingModel.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>

namespace ploxen {

namespace {

using namespace std::chrono_literals;
constexpr auto kResetDelay = 2500ms;
// Counted from the answer to one refresh to the start of the next, so a refresh that takes 1 s
// makes the real spacing about 5 s.
constexpr auto kPollPeriod = 4s;
// The gap between two looks at an agent that is coming up; a 12 s wait has room for about twenty
// of them.
constexpr auto kReadyPollPeriod = 600ms;

QString kindName(AssistantStatusModel::ActionState::Kind kind)
{
    using K = AssistantStatusModel::ActionState::Kind;
    switch (kind) {
    case K::idle: return QStringLiteral("idle");
    case K::running: return QStringLiteral("running");
    case K::success: return QStringLiteral("success");
    case K::failure: return QStringLiteral("failure");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind is left out.
    return {};
}

}  // namespace

AssistantStatusModel::AssistantStatusModel(SettingsStore& store, Services services, QObject* parent)
    : QObject(parent)
    , store_(store)
    , s_(std::move(services))
{
    // Calling an empty std::function throws, so diagnostics() needs a fallback when the caller
    // supplied none.
    if (!s_.timeText)
        s_.timeText = [](const QDateTime& time) { return QLocale().toString(time.toLocalTime().time(), QLocale::LongFormat); };
    // Taken before the signal is connected, so the first agentChanged compares with a real state
    // and not with a default one.
    lastAgent_ = s_.agent.state();
    // A child of this object, which therefore owns it. Its callbacks go through s_ because
    // services has already been moved from.
    onboarding_ = new ProModeOnboardingModel({s_.agent, store_, [this] { s_.showAssistantTab(); }, [this] { s_.hideOnboarding(); }}, this);
    connect(&s_.agent, &AgentProcessManager::changed, this, &AssistantStatusModel::agentChanged);

    // The store tells its observers before it stores a value: read on the next turn.
    QPointer<AssistantStatusModel> self(this);
    // Turns an action into an observer that only posts a zero timer; the action itself runs on the
    // next event loop turn. Two writes within one turn post two runs, and both then read the final
    // value.
    const auto later = [self](std::function<void(AssistantStatusModel&)> then) {
        return [self, then] {
            QTimer::singleShot(0, self.data(), [self, then] {
                if (self)
                    then(*self);
            });
        };
    };
    const auto redraw = later([](AssistantStatusModel& m) { Q_EMIT m.changed(); });
    // Registers a handler and keeps its removal for the destructor. The removal refers to the
    // preference itself, so the store has to outlive this model.
    const auto watch = [this](auto& preference, std::function<void()> handler) {
        const quint64 id = preference.observe([handler](const auto&) { handler(); });
        unobserve_.push_back([&preference, id] { preference.removeObserver(id); });
    };
    // Whoever writes the switch, turning it on starts the poll of a visible page and turning it
    // off retires the running chain.
    watch(store.proModeEnabled, later([](AssistantStatusModel& m) {
              Q_EMIT m.changed();
              m.restartPoll();
          }));
    watch(store.localAgentRuntimeEnabled, redraw);
    watch(store.proModeLLMProvider, redraw);
    watch(store.proModeOnboardingCompleted, later([](AssistantStatusModel& m) {
              Q_EMIT m.changed();
              m.maybeShowOnboardingOnFirstVisit();
          }));
    // Edited integrations can change which tools load, so a new tool report is requested at once.
    watch(store.mcpServerConfigs, later([](AssistantStatusModel& m) {
              Q_EMIT m.changed();
              m.refreshTools();
          }));
    for (Published<QString>* key : {&store.proModeAnthropicApiKey, &store.proModeOpenAIApiKey, &store.proModeGoogleApiKey,
                                    &store.proModeGroqApiKey})
        watch(*key, redraw);
}

AssistantStatusModel::~AssistantStatusModel()
{
    // The handlers would otherwise stay registered in a store that lives on after the model.
    for (const auto& unobserve : unobserve_)
        unobserve();
}

// Gathers what the rules look at into one value. A caller may keep it for several questions about
// the same moment, but has to call again after an asynchronous step, because settings and agent
// may have moved on.
AssistantStatusRules::Inputs AssistantStatusModel::inputs() const
{
    AssistantStatusRules::Inputs in;
    in.proModeEnabled = store_.proModeEnabled();
    in.localAgentRuntimeEnabled = store_.localAgentRuntimeEnabled();
    in.hasManagedAgentOpenAIProxyCredentials = store_.hasManagedAgentOpenAIProxyCredentials();
    const QString provider = ProModeRecommendedTools::normalizedProvider(store_.proModeLLMProvider());
    // A normalised name outside these three has its key looked up as anthropic.
    const bool known = provider == QStringLiteral("openai") || provider == QStringLiteral("google") || provider == QStringLiteral("groq");
    // A key the locked keyring keeps counts, and is not read for the page.
    in.hasSelectedAssistantProviderKey = store_.hasProModeProviderKey(known ? provider : QStringLiteral("anthropic"));
    in.hasKeylessModelLane = s_.agent.hasKeylessModelLane();
    // A keyless lane needs no provider key. Leaving the message unset keeps
    // AssistantStatusRules::needsKey false in that case.
    if (!in.hasKeylessModelLane)
        in.missingKeyMessage = store_.missingProModeProviderKeyMessage(QString::fromLatin1(AssistantStatusRules::kMissingKeyHint));
    in.hasInvalidCustomMCPServerConfigs = store_.hasInvalidCustomMCPServerConfigs();
    in.invalidCustomMCPConfigSummary = store_.invalidCustomMCPConfigSummary();
    in.agent = s_.agent.state();
    in.runtimeUnavailable = s_.runtimeUnavailable;
    return in;
}

QVariantMap AssistantStatusModel::card() const
{
    const auto card = AssistantStatusRules::statusCard(inputs());
    return {{QStringLiteral("dotTone"), card.dotTone},     {QStringLiteral("title"), card.title},
            {QStringLiteral("badge"), card.badge},         {QStringLiteral("badgeTone"), card.badgeTone},
            {QStringLiteral("headline"), card.headline},   {QStringLiteral("detail"), card.detail},
            {QStringLiteral("hint"), card.hint.value_or(QString())}};
}

bool AssistantStatusModel::agentEnabled() const
{
    return store_.proModeEnabled();
}

bool AssistantStatusModel::localToolsEnabled() const
{
    return store_.localAgentRuntimeEnabled();
}

bool AssistantStatusModel::showsWhyCard() const
{
    return AssistantStatusRules::showsWhyCard(inputs());
}

bool AssistantStatusModel::showsFileAccessCard() const
{
    return AssistantStatusRules::showsFileAccessCard(inputs());
}

QVariantList AssistantStatusModel::diagnostics() const
{
    QVariantList rows;
    for (const auto& row : AssistantStatusRules::diagnosticRows(inputs(), s_.timeText))
        rows << QVariantMap{{QStringLiteral("title"), row.title}, {QStringLiteral("value"), row.value},
                            {QStringLiteral("tone"), row.tone}, {QStringLiteral("detail"), row.detail}};
    return rows;
}

QString AssistantStatusModel::attention() const
{
    return AssistantStatusRules::assistantAttentionReason(inputs()).value_or(QString());
}

QString AssistantStatusModel::diagnosticHint() const
{
    return AssistantStatusRules::hintFor(inputs()).value_or(QString());
}

QString AssistantStatusModel::setupTitle() const
{
    return AssistantStatusRules::setupButtonTitle(inputs());
}

bool AssistantStatusModel::isReady() const
{
    return AssistantStatusRules::isTrustSurfaceReady(inputs());
}

QVariantMap AssistantStatusModel::keyNames() const
{
    return {{QStringLiteral("fn"), ShortcutCaptions::key(HotkeyType::fn)},
            {QStringLiteral("option"), ShortcutCaptions::key(HotkeyType::option)},
            {QStringLiteral("control"), ShortcutCaptions::key(HotkeyType::control)}};
}

// For success and failure the label is a fixed word, while text keeps the message that begin or
// finish wrote.
QVariantMap AssistantStatusModel::stateMap(Action action) const
{
    using K = ActionState::Kind;
    const ActionState& state = actions_[index(action)].state;
    QString label;
    switch (state.kind) {
    case K::idle:
        break;
    case K::running: {
        // Progress text that TrustStateWording recognises is shown in its wording; other text
        // reaches the button unchanged.
        const auto recognised = TrustStateWording::fromRawState(state.text);
        label = recognised ? TrustStateWording::progressLabel(*recognised) : state.text;
        break;
    }
    case K::success:
        label = TrustStateWording::label(TrustStateLanguage::done);
        break;
    case K::failure:
        label = TrustStateWording::label(TrustStateLanguage::error);
        break;
    }
    return {{QStringLiteral("kind"), kindName(state.kind)}, {QStringLiteral("text"), state.text}, {QStringLiteral("label"), label}};
}

// The one place that writes a slot's state, so views hear of each write, even one that leaves the
// state equal.
void AssistantStatusModel::setState(Action action, ActionState state)
{
    actions_[index(action)].state = std::move(state);
    Q_EMIT actionsChanged();
}

// Admits or refuses a press, in a fixed order: a running action ignores it silently, then disabled
// local tools, an unavailable runtime and a missing model lane each write a failure. A refusal
// takes no new token and schedules no reset. Callers must stop when they get no token, and pass a
// received one to finish, or the slot stays running and ignores later presses.
std::optional<quint64> AssistantStatusModel::begin(Action action, const QString& progressText, bool stopWhenRefused)
{
    Slot& slot = actions_[index(action)];
    if (slot.state.kind == ActionState::Kind::running)
        return std::nullopt;
    if (!store_.localAgentRuntimeEnabled()) {
        // Restart, repair and check ask for this, so that no agent stays up while local tools are
        // off. Quick setup leaves the agent alone.
        if (stopWhenRefused)
            s_.agent.stop();
        setState(action, {ActionState::Kind::failure, AgentProcessManager::localRuntimeDisabledMessage});
        return std::nullopt;
    }
    if (s_.runtimeUnavailable) {
        // Nothing could start or answer: say so at once rather than wait for a runtime that is not there.
        setState(action, {ActionState::Kind::failure, *s_.runtimeUnavailable});
        return std::nullopt;
    }
    // The store may have no message to give even without a lane, hence the general wording as a
    // fallback.
    if (const auto in = inputs(); !AssistantStatusRules::hasModelLane(in)) {
        // Nothing could answer the agent: say what is missing at once instead of starting it.
        setState(action, {ActionState::Kind::failure, in.missingKeyMessage.value_or(QStringLiteral("Agent needs attention"))});
        return std::nullopt;
    }
    // The first run gets token 1. Raising the count also disarms the reset still pending from the
    // run before.
    const quint64 token = ++slot.token;
    setState(action, {ActionState::Kind::running, progressText});
    return token;
}

void AssistantStatusModel::finish(Action action, quint64 token, ActionState::Kind kind, const QString& text)
{
    if (actions_[index(action)].token != token)
        return;
    setState(action, {kind, text});
    QPointer<AssistantStatusModel> self(this);
    // If run 1 finishes and a new press starts run 2 one second later, the reset of run 1 fires
    // after 2.5 s, finds token 2 in the slot and leaves the running state alone.
    s_.scheduler.schedule(kResetDelay, [self, action, token] {
        if (self && self->actions_[index(action)].token == token)
            self->setState(action, {});
    });
}

// Runs as a chain of steps, each of which reports, or schedules the next one. The result reflects
// isTrustSurfaceReady, so an agent that answers but lacks its file or web tools still counts as
// not ready.
void AssistantStatusModel::awaitAgentReady(double timeoutSeconds, std::function<void(bool)> done)
{
    struct Wait {
        QPointer<AssistantStatusModel> self;
        SteadyTime deadline;
        std::function<void(bool)> done;
    };
    // The deadline is fixed once, on the scheduler's own clock, so slow refreshes use up the
    // waiting time instead of extending it.
    auto wait = std::make_shared<Wait>(Wait{this, s_.scheduler.clock().now() + secondsToDuration(timeoutSeconds), std::move(done)});
    auto step = std::make_shared<std::function<void()>>();
    // The step holds itself only through the scheduled calls, so it goes with the last of them.
    std::weak_ptr<std::function<void()>> weakStep = step;
    *step = [wait, weakStep] {
        AssistantStatusModel* m = wait->self;
        if (!m)
            return;
        // Locking works only while a scheduled call or a refresh callback still holds the step;
        // each caller of this lambda runs inside one of those.
        const auto again = [wait, weakStep] {
            if (auto next = weakStep.lock(); next && wait->self)
                wait->self->s_.scheduler.schedule(kReadyPollPeriod, [next] { (*next)(); });
        };
        // Time is up: one last refresh decides, so tools that loaded since the previous step still
        // count. The answer therefore comes somewhat after the deadline, once that refresh has
        // returned.
        if (m->s_.scheduler.clock().now() >= wait->deadline) {
            m->s_.agent.refreshMCPStatus([wait] {
                if (wait->self)
                    wait->done(AssistantStatusRules::isTrustSurfaceReady(wait->self->inputs()));
            });
            return;
        }
        // Tool status is not requested before the agent is operational; this step only waits for
        // the next look.
        if (!m->s_.agent.state().isOperational) {
            again();
            return;
        }
        // Keeps the step alive while the refresh is under way.
        auto keep = weakStep.lock();
        m->s_.agent.refreshMCPStatus([wait, keep, again] {
            if (!wait->self)
                return;
            if (AssistantStatusRules::isTrustSurfaceReady(wait->self->inputs()))
                wait->done(true);
            else
                again();
        });
    };
    // Even the first look goes through the scheduler, and this call is what owns the step until it
    // runs.
    s_.scheduler.schedule(Duration::zero(), [step] { (*step)(); });
}

// Prepares the settings, brings the agent up and then waits for its tools. Keys are loaded and
// filled in before the model is normalised and the agent is asked to start. The settings written
// here stay written when a later stage fails.
void AssistantStatusModel::runQuickSetup()
{
    const auto token = begin(Action::setup, QStringLiteral("Turning on..."), false);
    if (!token)
        return;
    store_.hydrateApiKeysFromKeychainIfNeeded(true);
    store_.populateProModeProviderKeysFromAvailable();
    normaliseModel();
    store_.proModeOnboardingCompleted = true;
    store_.proModeEnabled = true;
    QPointer<AssistantStatusModel> self(this);
    const quint64 run = *token;
    s_.agent.ensureReadyForUserCommand(18, false, [self, run](UserCommandReadiness readiness) {
        if (!self)
            return;
        using K = UserCommandReadiness::Kind;
        // Only these two kinds end the run here. Any other readiness still has to pass the wait
        // below, which also checks the tools.
        if (readiness.kind() == K::notConfigured || readiness.kind() == K::failed) {
            self->finish(Action::setup, run, ActionState::Kind::failure, readiness.userMessage());
            return;
        }
        self->awaitAgentReady(12, [self, run](bool ready) {
            if (!self)
                return;
            if (ready)
                self->finish(Action::setup, run, ActionState::Kind::success, QStringLiteral("Agent ready"));
            else
                self->finish(Action::setup, run, ActionState::Kind::failure,
                             AssistantStatusRules::assistantAttentionReason(self->inputs()).value_or(QStringLiteral("Agent needs attention")));
        });
    });
}

void AssistantStatusModel::restartAgent()
{
    restartAndAwait(Action::restart, QStringLiteral("Restarting..."), QStringLiteral("Agent restarted"), QStringLiteral("Restart failed"));
}

// The success and failure texts are copied into the callback, which runs long after the caller's
// references may have ended. A reason found in the agent's state takes precedence over
// failureText.
void AssistantStatusModel::restartAndAwait(Action action, const QString& progressText, const QString& successText,
                                           const QString& failureText)
{
    const auto token = begin(action, progressText, true);
    if (!token)
        return;
    // Stopping first makes this a real restart even when the agent is already up.
    s_.agent.stop();
    s_.agent.start(AgentProcessManager::StartupSource::manualStart);
    QPointer<AssistantStatusModel> self(this);
    const quint64 run = *token;
    awaitAgentReady(12, [self, run, action, successText, failureText](bool ready) {
        if (!self)
            return;
        if (ready)
            self->finish(action, run, ActionState::Kind::success, successText);
        else
            self->finish(action, run, ActionState::Kind::failure,
                         AssistantStatusRules::assistantAttentionReason(self->inputs()).value_or(failureText));
    });
}

// Looks without starting or restarting anything once begin has admitted the press. A health answer
// alone is not enough: the tool status is refreshed afterwards and judged on a new snapshot.
void AssistantStatusModel::checkAgentConnection()
{
    const auto token = begin(Action::connection, QStringLiteral("Checking..."), true);
    if (!token)
        return;
    const quint64 run = *token;
    const auto in = inputs();
    // begin has only made sure that some lane exists; a missing-key message can still be set.
    // needsKey implies that it has a value, so it can be dereferenced.
    if (AssistantStatusRules::needsKey(in)) {
        finish(Action::connection, run, ActionState::Kind::failure, *in.missingKeyMessage);
        return;
    }
    QPointer<AssistantStatusModel> self(this);
    s_.agent.healthStatus([self, run](AgentProcessManager::HealthStatus health) {
        if (!self)
            return;
        // An answer has to pass all three tests, so a healthy process that is some other runtime
        // counts as a failed connection.
        if (!(health.isHealthy && health.isReady && health.isOpenDozuveRuntime())) {
            self->finish(Action::connection, run, ActionState::Kind::failure,
                         AssistantStatusRules::assistantAttentionReason(self->inputs()).value_or(QStringLiteral("Connection failed")));
            return;
        }
        self->s_.agent.refreshMCPStatus([self, run] {
            if (!self)
                return;
            const auto now = self->inputs();
            if (AssistantStatusRules::isTrustSurfaceReady(now))
                self->finish(Action::connection, run, ActionState::Kind::success, QStringLiteral("Connected"));
            else
                self->finish(Action::connection, run, ActionState::Kind::failure,
                             AssistantStatusRules::runtimeStatusHeadline(now).value_or(QStringLiteral("Connected, but tools still need attention")));
        });
    });
}

void AssistantStatusModel::repairDesktopWorkflow()
{
    restartAndAwait(Action::repair, QStringLiteral("Repairing..."), QStringLiteral("Repair complete"),
                    QStringLiteral("Repair needs attention"));
}

void AssistantStatusModel::openDesktopFolder()
{
    const QString desktop = QDir(s_.homeFolder).filePath(QStringLiteral("Desktop"));
    // With an empty home folder the path would be relative and could name a Desktop folder in the
    // working directory, so the home folder is tested too.
    if (!s_.homeFolder.isEmpty() && QFileInfo(desktop).isDir())
        s_.openFolder(desktop);
}

void AssistantStatusModel::openAssistantChat()
{
    s_.openAssistantChat();
}

void AssistantStatusModel::openAssistantFromSetup()
{
    // The view may call this at any time, so readiness is checked again here before setup is
    // marked as done.
    if (!isReady())
        return;
    store_.proModeOnboardingCompleted = true;
    s_.showAssistantTab();
    s_.hideOnboarding();
}

void AssistantStatusModel::setAgentEnabled(bool on)
{
    if (!on) {
        store_.proModeEnabled = false;
        s_.agent.stop();
    } else if (!store_.localAgentRuntimeEnabled()) {
        // The choice is stored although the agent cannot run while local tools are off; the card
        // then reads "Runtime off" instead of "Off".
        store_.proModeEnabled = true;
        s_.agent.stop();
    } else if (store_.proModeOnboardingCompleted()) {
        s_.agent.startIfEnabled(AgentProcessManager::StartupSource::manualStart);
    } else {
        // A first switch-on goes through the full setup, which stores proModeEnabled itself once
        // the press is admitted.
        runQuickSetup();
    }
    // The switch shows what the store holds, also when this press wrote nothing.
    Q_EMIT changed();
}

// The agent's own switch is left as it was. Turning the tools on does not start the agent from
// here.
void AssistantStatusModel::setLocalToolsEnabled(bool on)
{
    store_.localAgentRuntimeEnabled = on;
    if (!on) {
        s_.agent.stop();
        s_.agent.clearProvisionerError();
    }
    Q_EMIT changed();
}

void AssistantStatusModel::normaliseModel()
{
    const QString model = ProModeRecommendedTools::normalizedModel(store_.proModeLLMProvider(), store_.proModeLLMModel());
    // Writing only a real difference avoids notifying the store's observers for nothing.
    if (model != store_.proModeLLMModel())
        store_.proModeLLMModel = model;
}

// Nothing is done in the callback; the outcome is read from the agent's state by the next
// inputs().
void AssistantStatusModel::refreshTools()
{
    s_.agent.refreshMCPStatus([] {});
}

// Called on arrival, on agent changes and when the completed flag is written. It shows the sheet
// when setup was never completed, or when the agent has a problem to report.
void AssistantStatusModel::maybeShowOnboardingOnFirstVisit()
{
    if (!shown_)
        return;
    const auto in = inputs();
    if (store_.proModeOnboardingCompleted() && !AssistantStatusRules::assistantAttentionReason(in)
        && in.agent.status != AgentProcessManager::Status::error)
        return;
    // A sheet is presented at most once per visit, so closing it does not bring it back at the
    // next agent change. disappear() clears the flag.
    if (didAutoPresentOnboarding_ || s_.isOnboardingShown())
        return;
    didAutoPresentOnboarding_ = true;
    QPointer<AssistantStatusModel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->s_.showOnboarding();
    });
}

// Starts a new chain and retires the old one by raising the generation, even when no new chain
// follows. A retired step may still fire once, but then sees a different number and ends.
void AssistantStatusModel::restartPoll()
{
    const quint64 generation = ++pollGeneration_;
    if (!shown_ || !store_.proModeEnabled())
        return;
    QPointer<AssistantStatusModel> self(this);
    auto tick = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weakTick = tick;
    *tick = [self, generation, weakTick] {
        if (!self || self->pollGeneration_ != generation || !self->store_.proModeEnabled())
            return;
        auto keep = weakTick.lock();
        // The next step is scheduled only after the answer, so refreshes of one chain do not
        // overlap. The callback holds the step alive, and when it does not reschedule, the chain
        // is released.
        self->s_.agent.refreshMCPStatus([self, generation, keep] {
            if (self && self->pollGeneration_ == generation)
                self->s_.scheduler.schedule(kPollPeriod, [keep] { (*keep)(); });
        });
    };
    (*tick)();
}

void AssistantStatusModel::appear()
{
    // Set before the calls below, since the onboarding check and the poll do nothing while the
    // page is hidden.
    shown_ = true;
    // Signing in or a local model's download may have happened while the page was away.
    Q_EMIT changed();
    normaliseModel();
    refreshTools();
    maybeShowOnboardingOnFirstVisit();
    restartPoll();
}

void AssistantStatusModel::disappear()
{
    shown_ = false;
    didAutoPresentOnboarding_ = false;
    // Makes a step that is already scheduled end without another refresh.
    ++pollGeneration_;
}

void AssistantStatusModel::agentChanged()
{
    const AgentProcessManager::State now = s_.agent.state();
    const bool statusChanged = now.status != lastAgent_.status;
    const bool errorChanged = now.lastError != lastAgent_.lastError || now.provisionerError != lastAgent_.provisionerError;
    // Stored before anything is emitted, so a change signalled from within the calls below
    // compares with this state and not with the older one.
    lastAgent_ = now;
    Q_EMIT changed();
    // Tied to the status alone, so a change that only brings new tools does not trigger yet
    // another refresh.
    if (statusChanged)
        refreshTools();
    if (statusChanged || errorChanged)
        maybeShowOnboardingOnFirstVisit();
}

}  // namespace ploxen
