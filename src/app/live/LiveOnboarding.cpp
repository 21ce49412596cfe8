/*
 * Connects the onboarding screens to the running services in two directions. Each screen made here
 * gets a table of functions that read or change the live state when called, and the constructor
 * subscribes to the sources of that state so that open screens are told to read it again. The
 * screens are watched through QPointers and belong to their parents. Store changes are passed on
 * one event loop turn later. Blocking questions, to the secret service and the X server, run on
 * worker threads, and their answers come back through coroutines.
 */
#include "app/live/LiveOnboarding.h"

#include "account/AuthManager.h"
#include "app/SystemSettingsNavigator.h"
#include "app/shell/AccessibilityTrust.h"
#include "input/HotkeyManager.h"
#include "llm/LocalLLMModelLocation.h"
#include "llm/LocalLLMProcessor.h"
#include "platform/Async.h"
#include "platform/KeyCaptions.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStoreProbe.h"
#include "platform/x11/X11KeyGrabProbe.h"
#include "records/AppNotifications.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "settings/ShortcutCaptions.h"
#include "speech/ProviderManager.h"
#include "ui/window/HelpGuides.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro6/qcoro/qcorofuture.h>

namespace ploxen {

namespace {

// Probes while the keyring waits for its user, each up to the store's 10 s: about ten minutes.
constexpr int kSecretProbeAttempts = 60;

// A variable that is set but empty still wins over the managed folder, because the test is whether
// it exists and not whether it holds text.
QString modelsRoot()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return environment.contains(QStringLiteral("PLOXEN_LOCAL_LLM_MODELS")) ? environment.value(QStringLiteral("PLOXEN_LOCAL_LLM_MODELS"))
                                                                              : LocalLLMModelLocation::managedRoot();
}

QString triggerKeyCaption(HotkeyType key)
{
    switch (key) {
    case HotkeyType::fn:
        return KeyCaptions::fnKey();
    case HotkeyType::control:
        return QStringLiteral("Ctrl");
    case HotkeyType::option:
        return QStringLiteral("Alt");
    case HotkeyType::command:
        return QStringLiteral("Super");
    case HotkeyType::shift:
        return QStringLiteral("Shift");
    }
    // Reached only with a value outside the five cases above; the caption is then empty.
    return {};
}

// Runs `fn` on each of `objects` that still lives.
template <typename T, typename Fn>
void forEachLive(const QList<QPointer<T>>& objects, Fn fn)
{
    // `fn` may delete the object it gets, since the list only watches it. It must not make a new
    // screen of the same kind, because remember() edits the list being walked here.
    for (const QPointer<T>& object : objects)
        if (object)
            fn(*object);
}

// Keeps `object` among those told of changes, forgetting the ones gone.
template <typename T>
T* remember(QList<QPointer<T>>& objects, T* object)
{
    // A QPointer turns null when its object is deleted, so removing the null entries drops the
    // closed screens. If a flow is opened three times and the first two are gone, the list ends
    // with one entry, not three.
    objects.removeAll(QPointer<T>());
    objects.append(object);
    return object;
}

}  // namespace

LiveEngineSetupServices::LiveEngineSetupServices(ProviderManager& speech, LocalLLMProcessor& models, SettingsStore& settings,
                                                 std::function<void()> markActivity, QObject* parent)
    : EngineSetupServices(parent)
    , speech_(speech)
    , models_(models)
    , settings_(settings)
    , markActivity_(std::move(markActivity))
{
    connect(&speech_, &ProviderManager::adminSonvaleStatusChanged, this, &EngineSetupServices::transcriptionChanged);
    connect(&models_, &LocalLLMProcessor::statusChanged, this, &EngineSetupServices::modelStatusChanged);
    QPointer<LiveEngineSetupServices> self(this);
    // This observer is no QObject connection and does not end with the object by itself, so its id
    // is kept for the destructor to remove it.
    selectionObserver_ = settings_.localLLMModel.observe([self](const LocalLLMModel&) {
        // Queued because the store tells while it is changing: a listener that called
        // selectedModel() straight away could still read the old model. The inner check covers the
        // time until the queued call runs.
        if (self)
            QMetaObject::invokeMethod(self, [self] { if (self) Q_EMIT self->selectedModelChanged(); }, Qt::QueuedConnection);
    });
}

LiveEngineSetupServices::~LiveEngineSetupServices()
{
    settings_.localLLMModel.removeObserver(selectionObserver_);
}

LocalTranscriptionSetupSnapshot LiveEngineSetupServices::transcriptionSnapshot() const
{
    return speech_.localTranscriptionSetupSnapshot();
}

bool LiveEngineSetupServices::transcriptionInitInFlight() const
{
    return speech_.adminSonvaleInitTaskInFlight();
}

QCoro::Task<SpeechOutcome> LiveEngineSetupServices::prepareTranscription()
{
    co_return co_await speech_.ensureAdminSonvaleReady({}, {}, false);
}

LocalLLMStatus LiveEngineSetupServices::modelStatus(LocalLLMModel model) const
{
    return models_.status(model);
}

// Looks for the model's file on disk at each call. It says nothing about whether the model is
// loaded; modelStatus() answers that from the runtime.
bool LiveEngineSetupServices::isModelDownloaded(LocalLLMModel model) const
{
    return LocalLLMModelLocation::availableModelFile(model, modelsRoot()).has_value();
}

// Gives no outcome back: a caller that wants to know how the load went has to read modelStatus()
// afterwards.
QCoro::Task<void> LiveEngineSetupServices::loadModel(LocalLLMModel model)
{
    co_await models_.ensureModelLoaded(model);
}

LocalLLMModel LiveEngineSetupServices::selectedModel() const
{
    return settings_.localLLMModel();
}

void LiveEngineSetupServices::setSelectedModel(LocalLLMModel model)
{
    // No signal is sent from here. The constructor's observer on this setting announces the
    // change, so a selection made elsewhere in the application reaches listeners by the same path.
    settings_.localLLMModel = model;
}

void LiveEngineSetupServices::markActivity()
{
    if (markActivity_)
        markActivity_();
}

// `dependencies` is moved into d_ and the engines are then built from d_, not from the emptied
// parameter. Members are initialised in the order of their declaration, so d_ must stay declared
// before engines_.
LiveOnboarding::LiveOnboarding(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
    , engines_(std::make_unique<LiveEngineSetupServices>(d_.speech, d_.models, d_.settings, d_.markActivity))
{
    // Every check is read again when what it reads changes.
    auto* devices = new QMediaDevices(this);
    connect(devices, &QMediaDevices::audioInputsChanged, this, &LiveOnboarding::refreshChecks);
    // Only this implementation has a signal to connect to. With another one, a change of trust
    // shows up when something else causes the checks to be read again.
    if (auto* trust = dynamic_cast<AtSpiAccessibilityTrust*>(&d_.accessibility))
        connect(trust, &AtSpiAccessibilityTrust::trustChanged, this, &LiveOnboarding::refreshChecks);
    // The store observers below are not removed on destruction. Each holds this QPointer instead,
    // so one that fires later finds it null and does nothing; capturing `this` there would leave a
    // dangling pointer.
    const QPointer<LiveOnboarding> self(this);
    // The stores tell while they change: the screens hear of it on the next turn, once the store
    // holds the new value.
    d_.hotkeys.inputState().observe([self](const HotkeyInputState&) { later(self, &LiveOnboarding::refreshChecks); });
    d_.hotkeys.onboardingVerificationState().observe(
        [self](const HotkeyOnboardingVerificationState&) { later(self, &LiveOnboarding::tellVerificationChanged); });
    d_.settings.hotkey.observe([self](const HotkeyType&) { later(self, &LiveOnboarding::tellHotkeyChanged); });
    // The setup's texts name what dictation still needs: a sign-in among them.
    if (d_.account)
        connect(d_.account, &AuthManager::sessionChanged, this, [self] { later(self, &LiveOnboarding::tellAccountChanged); });
    // Engine changes refresh the modals and guides only. The setup views are not told from here,
    // but they hold the same engines object through their services.
    connect(engines_.get(), &EngineSetupServices::transcriptionChanged, this, &LiveOnboarding::refreshModalsAndGuides);
    connect(engines_.get(), &EngineSetupServices::modelStatusChanged, this, &LiveOnboarding::refreshModalsAndGuides);
}

void LiveOnboarding::later(const QPointer<LiveOnboarding>& self, void (LiveOnboarding::*tell)())
{
    if (!self)
        return;
    // `self` is tested twice: above because invokeMethod needs a living object to post to, and
    // inside because the object may be gone by the time the call runs. QPointer has no ->*
    // operator, hence data().
    QMetaObject::invokeMethod(self, [self, tell] {
        if (self)
            (self.data()->*tell)();
    }, Qt::QueuedConnection);
}

void LiveOnboarding::refreshChecks()
{
    forEachLive(views_, [](OnboardingV2View& view) { view.refreshPermissionStates(); });
    refreshModalsAndGuides();
}

void LiveOnboarding::refreshModalsAndGuides()
{
    forEachLive(modals_, [](OnboardingModal& modal) { modal.refresh(); });
    forEachLive(guides_, [](HelpGuides& guides) { guides.refreshMicrophone(); });
}

// The trigger key test appears in the setup views and the modals, so both are told; the help
// guides have no part in it.
void LiveOnboarding::tellVerificationChanged()
{
    forEachLive(views_, [](OnboardingV2View& view) { view.verificationStateChanged(); });
    forEachLive(modals_, [](OnboardingModal& modal) { modal.refresh(); });
}

void LiveOnboarding::tellAccountChanged()
{
    forEachLive(views_, [](OnboardingV2View& view) { view.accountChanged(); });
}

void LiveOnboarding::tellHotkeyChanged()
{
    forEachLive(modals_, [](OnboardingModal& modal) { modal.hotkeyChanged(); });
}

LiveOnboarding::~LiveOnboarding() = default;

OnboardingV2View* LiveOnboarding::makeView(std::function<void()> close, QObject* parent)
{
    auto* view = new OnboardingV2View(services(std::move(close)), parent);
    // `parent` owns the view. The list only lets later changes reach it, and the entry is cleared
    // out when a later view is made.
    return remember(views_, view);
}

// Most functions below capture plain pointers to the services, taken from d_, so those services
// must outlive the modal. The engines belong to this object, so it must outlive the modal too.
OnboardingModal* LiveOnboarding::makeModal(std::function<void()> close, QObject* parent)
{
    OnboardingModal::Services s;
    s.scheduler = &Scheduler::main();
    SystemSettingsNavigator* panes = &d_.settingsPanes;
    HotkeyManager* hotkeys = &d_.hotkeys;
    SettingsStore* settings = &d_.settings;
    NotificationCenter* center = &d_.notifications;
    ProviderManager* speech = &d_.speech;
    LocalLLMProcessor* models = &d_.models;
    s.microphonePresent = [] { return !QMediaDevices::audioInputs().isEmpty(); };
    s.openSoundSettings = [panes] { panes->openMicrophoneSettings(); };
    s.hotkey = [settings] { return settings->hotkey(); };
    s.setHotkey = [settings](HotkeyType key) { settings->hotkey = key; };
    s.keyCaption = [](HotkeyType key) { return triggerKeyCaption(key); };
    // The first call returns the observable and the second reads its present value, so the modal
    // gets the state at the time it asks.
    s.verificationState = [hotkeys] { return hotkeys->onboardingVerificationState()(); };
    s.verificationKeyFromProgram = [hotkeys] { return hotkeys->onboardingVerificationKeyFromProgram(); };
    s.beginVerification = [hotkeys](HotkeyType key) { hotkeys->beginOnboardingTriggerVerification(key); };
    s.resetVerification = [hotkeys] { hotkeys->resetOnboardingTriggerVerification(); };
    s.failVerificationIfPending = [hotkeys] { hotkeys->failOnboardingTriggerVerificationIfPending(); };
    s.transcriptionRunsLocally = [speech] { return !speech->effectiveTranscriptionModeSnapshot().usesCloud; };
    s.transcriptionReady = [speech] { return speech->localTranscriptionSetupSnapshot().isReady(); };
    s.localModelNeeded = [settings] { return settings->useLocalLLM(); };
    // Asks about the model selected at the time of the call, so after a switch from a loaded model
    // to one that is not, the step is no longer ready.
    s.localModelReady = [settings, models] { return models->isModelReady(settings->localLLMModel()); };
    s.engines = engines_.get();
    s.setHasCompletedOnboarding = [settings] { settings->hasCompletedOnboarding = true; };
    s.post = [center](const QString& name) { center->post(name); };
    s.close = std::move(close);
    auto* modal = new OnboardingModal(std::move(s), parent);
    return remember(modals_, modal);
}

// The tour is not put in a list, so no change is pushed to it. Finishing it sets a key of its own
// in the account's defaults and leaves hasCompletedOnboarding alone.
ImprovedOnboardingModal* LiveOnboarding::makeCompactTour(std::function<void()> close, QObject* parent)
{
    ImprovedOnboardingModal::Services s;
    s.scheduler = &Scheduler::main();
    s.close = std::move(close);
    SettingsStore* settings = &d_.settings;
    // The account scope is looked up when the tour is completed, not when it is made, so the mark
    // goes to the scope in force at that moment.
    s.recordCompleted = [settings] {
        settings->accountScope().defaultsDomain().standard()->setBool(QStringLiteral("onboarding_completed"), true);
    };
    s.triggerKeyName = [] { return triggerKeyCaption(HotkeyType::fn); };
    return new ImprovedOnboardingModal(std::move(s), parent);
}

HelpGuides* LiveOnboarding::makeHelpGuides(QObject* parent)
{
    HelpGuides::Services s;
    SystemSettingsNavigator* panes = &d_.settingsPanes;
    s.microphonePresent = [] { return !QMediaDevices::audioInputs().isEmpty(); };
    s.openSoundSettings = [panes] { panes->openMicrophoneSettings(); };
    s.dictationHint = [] { return ShortcutActions::description(ShortcutAction::pushToTalk); };
    s.shortcutCaption = [](ShortcutAction action) { return ShortcutCaptions::action(action); };
    auto* guides = new HelpGuides(std::move(s), parent);
    return remember(guides_, guides);
}

// Starts one probe in the background and returns at once; the views read the result from
// secretStore_. Calls made while a probe runs are ignored, so repeated requests do not pile up
// threads waiting on the same keyring. The store must outlive the probe.
void LiveOnboarding::checkSecretStore()
{
    if (secretCheckRunning_)
        return;
    secretCheckRunning_ = true;
    secretStore_ = SecretStoreCheck::checking;
    SecretStore* store = &d_.secrets;
    QPointer<LiveOnboarding> self(this);
    // The lambda captures nothing and takes its values as parameters on purpose. Parameters are
    // copied into the coroutine's frame, while captures would stay in `check`, which is destroyed
    // when this method returns and the probe is still pending.
    auto check = [](QPointer<LiveOnboarding> self, SecretStore* store) -> QCoro::Task<void> {
        using Outcome = SecretStoreProbe::Outcome;
        // A first write can wait on the keyring's own window (a new keyring asks for a password):
        // the screen says so, and the probe asks again until the keyring answers.
        const auto waiting = [self] {
            QMetaObject::invokeMethod(qApp, [self] {
                // A notice can still be queued when the final result is in. The running flag is
                // false by then, so the late notice is dropped and does not turn a settled state
                // back into waiting.
                if (!self || !self->secretCheckRunning_)
                    return;
                self->secretStore_ = SecretStoreCheck::waitingForUser;
                LogLine(QStringLiteral("[OnboardingV2]"), QStringLiteral("🔐")).text(QStringLiteral("Secret service waits for the user"));
                forEachLive(self->views_, [](OnboardingV2View& view) { view.refreshPermissionStates(); });
            });
        };
        // The probe can block for 60 attempts of up to 10 s each, 600 s in all, which would freeze
        // the screens on the main thread.
        QFuture<Outcome> future = QtConcurrent::run([store, waiting] {
            return SecretStoreProbe::probeUntilAnswered(*store, kSecretProbeAttempts, waiting);
        });
        const Outcome outcome = co_await future;
        // The setup may have been destroyed during the wait, so no member is touched before this
        // check.
        if (!self)
            co_return;
        // Cleared before the views are told below, so that a view which reacts by asking for a new
        // check is not turned away.
        self->secretCheckRunning_ = false;
        switch (outcome) {
        case Outcome::keepsSecrets: self->secretStore_ = SecretStoreCheck::available; break;
        // As a final outcome this means the attempts ran out with the keyring still unanswered.
        // The screen goes on saying so, but a new check can now be started.
        case Outcome::waitingForUser: self->secretStore_ = SecretStoreCheck::waitingForUser; break;
        case Outcome::refused: self->secretStore_ = SecretStoreCheck::refused; break;
        case Outcome::noKeyring: self->secretStore_ = SecretStoreCheck::noKeyring; break;
        case Outcome::unavailable: self->secretStore_ = SecretStoreCheck::unavailable; break;
        }
        const bool works = outcome == Outcome::keepsSecrets;
        // For keepsSecrets the chain falls through to "unavailable"; that does no harm because the
        // log text uses the reason only when the store does not work.
        const QString reason = outcome == Outcome::waitingForUser ? QStringLiteral("still waiting for the user")
                               : outcome == Outcome::refused      ? QStringLiteral("refused")
                               : outcome == Outcome::noKeyring    ? QStringLiteral("no keyring")
                                                                  : QStringLiteral("unavailable");
        LogLine(QStringLiteral("[OnboardingV2]"), works ? QStringLiteral("🔐") : QStringLiteral("⚠️"))
            .text(works ? QStringLiteral("Secret service keeps secrets") : QStringLiteral("Secret service cannot keep secrets: ") + reason);
        forEachLive(self->views_, [](OnboardingV2View& view) { view.refreshPermissionStates(); });
    };
    startDetached(check(self, store), QStringLiteral("secret service check"));
}

QCoro::Task<FnSystemAction> readTriggerKeyAction(HotkeyType key, QString fnKeysymName, QString displayName)
{
    // Only Fn is probed. For the other keys the answer is doNothing without a question to the X
    // server, so they are never reported as taken.
    if (key != HotkeyType::fn)
        co_return FnSystemAction::doNothing();
    QFuture<KeyGrabProbeResult> future =
        QtConcurrent::run([fnKeysymName, displayName] { return probeFnKeyGrab(displayName, fnKeysymName); });
    const KeyGrabProbeResult result = co_await future;
    switch (result) {
    case KeyGrabProbeResult::free:
        co_return FnSystemAction::doNothing();
    case KeyGrabProbeResult::grabbedByAnotherClient:
        co_return FnSystemAction::usedByAnotherShortcut();
    // A missing key and a missing display both mean that the grab could not be tried, which is
    // reported apart from a key that is free or taken.
    case KeyGrabProbeResult::noSuchKey:
    case KeyGrabProbeResult::noDisplay:
        co_return FnSystemAction::unavailable();
    }
    co_return FnSystemAction::unavailable();
}

OnboardingV2View::Services LiveOnboarding::services(std::function<void()> close)
{
    OnboardingV2View::Services s;
    s.scheduler = &Scheduler::main();
    AccessibilityTrust* trust = &d_.accessibility;
    SystemSettingsNavigator* panes = &d_.settingsPanes;
    HotkeyManager* hotkeys = &d_.hotkeys;
    SettingsStore* settings = &d_.settings;
    NotificationCenter* center = &d_.notifications;
    // Functions that need this object's own state go through `self` and have an answer for when it
    // is gone; the others hold pointers to services that must outlive the view.
    QPointer<LiveOnboarding> self(this);

    s.accessibilityEnabled = [trust] { return trust->isTrusted(); };
    s.beginAccessibilityApproval = [panes] { panes->beginAccessibilityApprovalFlow(); };
    s.hotkeyCapture = [self, hotkeys] {
        if (!self)
            return HotkeyCaptureCheck::noX11;
        // Either sign is enough for the listener to count as running: the application's own report
        // or the hotkey manager's event tap.
        return hotkeyCaptureCheck(self->d_.isX11(), self->d_.keyListenerRunning() || hotkeys->eventTapCreated()(),
                                  hotkeys->inputState()());
    };
    s.openInputSettings = [panes] { panes->openInputMonitoringSettings(); };
    s.microphonePresent = [] { return !QMediaDevices::audioInputs().isEmpty(); };
    s.openSoundSettings = [panes] { panes->openMicrophoneSettings(); };
    // Reads the last stored result and starts nothing; checkSecretStore below runs the probe,
    // which refreshes the views when it ends.
    s.secretStore = [self] { return self ? self->secretStore_ : SecretStoreCheck::unavailable; };
    s.checkSecretStore = [self] {
        if (self)
            self->checkSecretStore();
    };
    // GNOME's "Passwords and Keys" (seahorse) is not part of gnome-keyring.
    s.keyringManagerInstalled = [] { return !QStandardPaths::findExecutable(QStringLiteral("seahorse")).isEmpty(); };
    s.currentHotkey = [hotkeys] { return hotkeys->currentHotkey(); };
    s.triggerKeyName = [hotkeys] { return triggerKeyCaption(hotkeys->currentHotkey()); };
    s.verificationState = [hotkeys] { return hotkeys->onboardingVerificationState()(); };
    s.verificationKeyFromProgram = [hotkeys] { return hotkeys->onboardingVerificationKeyFromProgram(); };
    s.beginVerification = [hotkeys](HotkeyType key) { hotkeys->beginOnboardingTriggerVerification(key); };
    s.resetVerification = [hotkeys] { hotkeys->resetOnboardingTriggerVerification(); };
    s.fnConflictLikely = [hotkeys] { return hotkeys->isFnConflictLikely()(); };
    s.readFnSystemAction = [hotkeys, settings] { return readTriggerKeyAction(hotkeys->currentHotkey(), settings->fnKeysymName()); };
    s.openKeyboardSettings = [panes] { panes->openKeyboardSettings(); };
    s.engines = engines_.get();
    s.canUseCloud = [self, settings] {
        // Being signed in is enough by itself. Otherwise the own-key switch must be on and one of
        // the two keys held: a stored key with the switch off gives false, and so does the switch
        // without a key.
        if (self && self->d_.account && self->d_.account->isSignedIn())
            return true;
        return settings->useOwnApiKey() && (settings->holdsKey(settings->byokApiKey) || settings->holdsKey(settings->openaiApiKey));
    };
    s.activateTemporaryCloudFallback = [settings] {
        // The result tells the view whether the fallback was allowed. In privacy mode the setting
        // is still called, for the log entry, but the answer is false.
        if (settings->localPrivacyModeEnabled()) {
            settings->activateTemporaryCloudTranscriptionFallback();  // logs its refusal
            return false;
        }
        settings->activateTemporaryCloudTranscriptionFallback();
        return true;
    };
    s.startBackgroundLocalPreparation = [self](const QString& reason) {
        if (self)
            self->d_.speech.startBackgroundLocalTranscriptionPreparationIfNeeded(reason);
    };
    // The main window brings itself to the front with its sign-in card.
    s.askForSignIn = [center] { center->post(QString(AppNotifications::tuskelShowCentralAccountAuth)); };
    // Without an account manager both this and signedIn are false.
    s.canSignIn = [self] { return self && self->d_.account && self->d_.account->isAuthConfigured(); };
    s.signedIn = [self] { return self && self->d_.account && self->d_.account->isSignedIn(); };
    s.markDeferredLocalLLMSetupHintNeeded = [settings] { settings->markDeferredLocalLLMSetupHintNeeded(); };
    s.clearDeferredLocalLLMSetupHint = [settings] { settings->clearDeferredLocalLLMSetupHint(); };
    s.setHasCompletedOnboarding = [settings] { settings->hasCompletedOnboarding = true; };
    s.post = [center](const QString& name) { center->post(name); };
    s.close = std::move(close);
    return s;
}

}  // namespace ploxen
