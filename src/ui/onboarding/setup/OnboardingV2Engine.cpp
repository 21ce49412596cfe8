/*
 * Drives the engine step: one run at a time, as a coroutine, prepares the recognizer, loads the
 * chosen model, checks the recognizer again and hands its outcome to finishRun(). The activeTask_
 * token says which run may write results, and activeSetupModel_ pins the model being set up. The
 * change handlers pick up work that goes on after a run has ended. The download flag, error and
 * presentation state live in shared_, and sharedChanged_ is called when one of them changes. The
 * getters below the run logic compute texts from current snapshots, so a state change must end in
 * report() for the screen to ask again.
 */
#include "ui/onboarding/setup/OnboardingV2Engine.h"

#include "platform/Async.h"
#include "platform/Log.h"

#include <QPointer>
#include <QVariantMap>

namespace ploxen {

namespace {

namespace P = OnboardingEngineSetupPolicy;
using State = EngineSetupPresentationState;
using SK = State::Kind;

const QString kFilesHereText = QStringLiteral("The files are already here. Ploxen is still finishing setup on this computer.");

// A provider that is still preparing is not treated as a failure kind: it gets the fixed text
// whatever cachePresent says, and counts as temporary. Other errors go through issueFor(), so the
// words of the error never reach the screen.
EngineSetupError friendlyTranscriptionError(const SpeechError& error, bool cachePresent)
{
    if (const ProviderError* provider = error.providerError();
        provider && provider->kind() == ProviderError::Kind::providerStillPreparing)
        return {kFilesHereText, EngineSetupIssue::temporary};
    const EngineSetupIssue issue = P::issueFor(error.setupFailure());
    return {P::transcriptionErrorText(issue, cachePresent), issue};
}

bool isLoadingOrWarming(const LocalLLMStatus& status)
{
    return status.kind == LocalLLMStatus::Kind::loading || status.kind == LocalLLMStatus::Kind::warming;
}

// How the screen names a recognizer that is ready: dictation itself works only for a signed-in
// account (nothing is recorded for nobody), so signed out it is the speech model that is ready.
QString speechReadyLead(bool signedIn)
{
    return signedIn ? QStringLiteral("Dictation is ready") : QStringLiteral("The speech model is ready");
}

// What the screen says of an issue that needs the user, in its headline and in the transcription
// row, each in two forms: the recognizer is ready (only local AI is held up) or it is not. The
// ready forms follow the lead that says what is ready.
struct LastingIssueWords {
    // The ready forms begin with their own punctuation because they are appended directly to the
    // lead: signed out, noSpace reads "The speech model is ready. Local AI needs more storage,
    // ...". The pointers are not owned and are read up to the terminating zero, so they must point
    // to string literals.
    const char16_t* subtitleReady;
    const char16_t* subtitleNotReady;
    const char16_t* detailReady;
    const char16_t* detailNotReady;
    // Signed in, the row says "Dictation is already ready" rather than "Dictation is ready".
    bool detailSaysAlready;
    QString subtitle(bool transcriptionReady, bool signedIn) const
    {
        return transcriptionReady ? speechReadyLead(signedIn) + QString::fromUtf16(subtitleReady) : QString::fromUtf16(subtitleNotReady);
    }
    QString detail(bool transcriptionReady, bool signedIn) const
    {
        if (!transcriptionReady)
            return QString::fromUtf16(detailNotReady);
        // The "already" form needs a signed-in user as well as the flag; signed out, the lead
        // stays "The speech model is ready" in the row and in the headline.
        const QString lead = signedIn && detailSaysAlready ? QStringLiteral("Dictation is already ready") : speechReadyLead(signedIn);
        return lead + QString::fromUtf16(detailReady);
    }
};

const LastingIssueWords& lastingIssueWords(EngineSetupIssue issue)
{
    static const LastingIssueWords noSpace{
        u". Local AI needs more storage, so you can continue now and try local AI later.",
        u"There isn’t enough storage free to finish local setup.",
        u". Free up some space whenever you want local AI on this computer.",
        u"Free up some space, then retry local setup.", true};
    static const LastingIssueWords noInternet{
        u". Local AI couldn’t finish downloading, so you can continue now and retry later.",
        u"Ploxen can’t reach the model download right now. Check your internet and try again.",
        u". Reconnect and retry local AI whenever you want.",
        u"Check your connection, then retry local setup.", true};
    static const LastingIssueWords unsupported{
        u". Local AI couldn’t run on this computer, but you can keep going and try it later.",
        u"This computer could not finish local setup. Try Cloud for now.",
        u", but this local model could not run on this computer.",
        u"Local transcription can’t run on this computer. Continue with Cloud for now.", false};
    // Temporary shares the unsupported words only so that each value has a result. Both callers
    // test for temporary first and choose another text, and a new caller has to do the same.
    switch (issue) {
    case EngineSetupIssue::noSpace:
        return noSpace;
    case EngineSetupIssue::noInternet:
        return noInternet;
    case EngineSetupIssue::unsupportedLocalModel:
    case EngineSetupIssue::temporary:
        break;
    }
    return unsupported;
}

}  // namespace

// The two last-seen values are seeded here so that a first signal that brings no real change is
// only reported, not handled as a transition. The connections use this object as receiver, so Qt
// drops them when it is destroyed.
OnboardingV2Engine::OnboardingV2Engine(EngineSetupServices& services, EngineSetupShared& shared,
                                       std::function<void()> sharedChanged, std::function<bool()> signedIn, QObject* parent)
    : QObject(parent)
    , services_(services)
    , shared_(shared)
    , sharedChanged_(std::move(sharedChanged))
    , signedIn_(std::move(signedIn))
    , lastTranscriptionState_(services.transcriptionSnapshot().state.kind())
    , lastTargetStatus_(services.modelStatus(services.selectedModel()))
{
    connect(&services_, &EngineSetupServices::transcriptionChanged, this, &OnboardingV2Engine::handleTranscriptionChanged);
    connect(&services_, &EngineSetupServices::modelStatusChanged, this, &OnboardingV2Engine::handleModelStatusChanged);
    connect(&services_, &EngineSetupServices::selectedModelChanged, this, &OnboardingV2Engine::report);
}

// A run in progress is not stopped here. It holds a QPointer, finds it null when it resumes, and
// ends without applying its outcome.
OnboardingV2Engine::~OnboardingV2Engine() = default;

LocalLLMModel OnboardingV2Engine::targetModel() const
{
    return P::modelToPrepare(activeSetupModel_, services_.selectedModel());
}

// Collects one consistent set of values for the derivation. The map gets an entry for each model
// in kAllLocalLLMModels, which is what lets models() look rows up with at().
EngineSetupInputs OnboardingV2Engine::inputs() const
{
    EngineSetupInputs in;
    in.snapshot = services_.transcriptionSnapshot();
    in.transcriptionInitInFlight = services_.transcriptionInitInFlight();
    in.targetModel = targetModel();
    for (LocalLLMModel model : kAllLocalLLMModels)
        in.modelStatuses.emplace(model, services_.modelStatus(model));
    in.targetModelDownloaded = services_.isModelDownloaded(in.targetModel);
    in.engineSetupRequested = engineSetupRequested_;
    in.hasActiveTask = activeTask_ != nullptr;
    in.isDownloadingTranscriptionModel = shared_.isDownloadingTranscriptionModel;
    in.transcriptionModelError = shared_.transcriptionModelError;
    return in;
}

// The shared state is written before changed() goes out, so listeners read the new one.
// sharedChanged_ is called only when the presentation state differs, but changed() is emitted each
// time, because hints, chips and row texts can change while that state stays the same.
void OnboardingV2Engine::report()
{
    const State state = derived().presentationState;
    if (!(state == shared_.presentationState)) {
        shared_.presentationState = state;
        if (sharedChanged_)
            sharedChanged_();
    }
    Q_EMIT changed();
}

// Despite its name the flag covers the whole setup cycle: finishRun() can leave it on with no run
// active, while the recognizer or the model is still coming up. It tells only the shared listener,
// so callers follow with report() to refresh this step.
void OnboardingV2Engine::setDownloading(bool value)
{
    if (shared_.isDownloadingTranscriptionModel == value)
        return;
    shared_.isDownloadingTranscriptionModel = value;
    if (sharedChanged_)
        sharedChanged_();
}

void OnboardingV2Engine::setTranscriptionError(std::optional<EngineSetupError> error)
{
    if (shared_.transcriptionModelError == error)
        return;
    shared_.transcriptionModelError = std::move(error);
    if (sharedChanged_)
        sharedChanged_();
}

// A model pinned in the meantime for something else is left alone, and an empty pin matches
// nothing.
void OnboardingV2Engine::clearActiveSetupModelIf(LocalLLMModel model)
{
    if (activeSetupModel_ == model)
        activeSetupModel_.reset();
}

// Restoring comes before the last-seen status is read, because it may pin a model and so change
// what targetModel() returns. The other way round, the stored status could belong to a different
// model.
void OnboardingV2Engine::appear()
{
    services_.markActivity();
    restoreSetupStateFromSharedWorkIfNeeded();
    lastTranscriptionState_ = services_.transcriptionSnapshot().state.kind();
    lastTargetStatus_ = services_.modelStatus(targetModel());
    report();
}

// Starts a run, or does nothing if one is active and force is off. With prepareLocalModel off the
// run leaves the model as it is and only reads its status. An automatic repair keeps the repair
// count; other starts begin again from zero.
void OnboardingV2Engine::startEngineSetup(LocalLLMModel model, bool force, bool prepareLocalModel,
                                          bool isAutomaticTranscriptionRepair)
{
    // Setting the flag does not interrupt what the old run is waiting for; it only makes owns()
    // refuse that run when it resumes. The token is dropped as well, or the check below would turn
    // the new start away.
    if (force && activeTask_) {
        activeTask_->cancelled = true;
        activeTask_.reset();
        activeSetupModel_.reset();
    }
    if (activeTask_)
        return;
    if (!isAutomaticTranscriptionRepair)
        repairCount_ = 0;
    auto task = std::make_shared<ActiveTask>();
    task->id = QUuid::createUuid();
    services_.setSelectedModel(model);
    activeSetupModel_ = model;
    // The token must be in place before run() is started: bootstrap() asks owns() first and would
    // otherwise end as incomplete without doing anything.
    activeTask_ = task;
    engineSetupRequested_ = true;
    setTranscriptionError(std::nullopt);
    services_.markActivity();
    report();
    startDetached(run(QPointer<OnboardingV2Engine>(this), task, model, prepareLocalModel),
                  QStringLiteral("onboarding engine setup"));
}

// Must be asked again after a wait, since a forced start can replace activeTask_ while a coroutine
// is suspended. With no active run the policy gets an empty id, so a late run has nothing to
// match.
bool OnboardingV2Engine::owns(const std::shared_ptr<ActiveTask>& task) const
{
    return P::canApplyCompletion(task->id, activeTask_ ? std::optional<QUuid>(activeTask_->id) : std::nullopt, task->cancelled);
}

// Works through self and not through this, because the step may be destroyed while the coroutine
// waits. The shared pointer keeps the token readable after activeTask_ has moved on to another
// run.
QCoro::Task<void> OnboardingV2Engine::run(QPointer<OnboardingV2Engine> self, std::shared_ptr<ActiveTask> task,
                                          LocalLLMModel model, bool prepareLocalModel)
{
    const OnboardingEngineSetupRunOutcome outcome = co_await bootstrap(self, task, model, prepareLocalModel);
    // A step that is gone, a cancelled run or one replaced by a newer start writes nothing.
    if (self && self->owns(task))
        self->finishRun(task, model, outcome);
}

// Has three results: true when the snapshot says ready; false when the run no longer counts, or
// when preparation succeeded but the snapshot is still not ready; an exception when preparation
// failed, after the error for the screen has been stored.
QCoro::Task<bool> OnboardingV2Engine::ensureTranscriptionReady(QPointer<OnboardingV2Engine> self,
                                                               std::shared_ptr<ActiveTask> task)
{
    if (!self || !self->owns(task))
        co_return false;
    if (self->services_.transcriptionSnapshot().isReady())
        co_return true;
    EngineSetupServices* services = &self->services_;
    const SpeechOutcome prepared = co_await services->prepareTranscription();
    // The wait may have outlived the step or the run, so self is checked before it is used again.
    // A replaced run must not store its error over the state of the newer one.
    if (!self || !self->owns(task))
        co_return false;
    if (!prepared.ok()) {
        // The text is stored before the throw because bootstrap() drops the exception and
        // finishRun() adds no text of its own for an incomplete run. The message of the exception
        // itself is not shown.
        self->setTranscriptionError(friendlyTranscriptionError(prepared.error(), self->services_.transcriptionSnapshot().cachePresent));
        throw std::runtime_error("transcription preparation failed");
    }
    self->services_.markActivity();
    // The snapshot decides, not the successful call. If it is not ready, false leads to the
    // transcriptionNotReady outcome, from which finishRun() can wait or start a repair.
    if (self->services_.transcriptionSnapshot().isReady()) {
        self->setTranscriptionError(std::nullopt);
        co_return true;
    }
    co_return false;
}

// Order matters: recognizer, then model, then recognizer again. The outcome is incomplete when the
// run was replaced, preparation failed or the model did not become ready; transcriptionNotReady
// when the recognizer is not ready without an error; ready when both are. It sets the download
// flag but does not clear it, which is left to finishRun() and the handlers.
QCoro::Task<OnboardingEngineSetupRunOutcome> OnboardingV2Engine::bootstrap(QPointer<OnboardingV2Engine> self,
                                                                           std::shared_ptr<ActiveTask> task,
                                                                           LocalLLMModel model, bool prepareLocalModel)
{
    using Outcome = OnboardingEngineSetupRunOutcome;
    if (!self || !self->owns(task))
        co_return Outcome::incomplete;
    self->setDownloading(true);
    self->services_.markActivity();
    self->report();
    bool ready = false;
    try {
        ready = co_await ensureTranscriptionReady(self, task);
    } catch (const std::runtime_error&) {
        co_return Outcome::incomplete;
    }
    if (!ready)
        co_return Outcome::transcriptionNotReady;
    if (!self || !self->owns(task))
        co_return Outcome::incomplete;
    if (prepareLocalModel) {
        EngineSetupServices* services = &self->services_;
        co_await services->loadModel(model);
        if (!self || !self->owns(task))
            co_return Outcome::incomplete;
        self->services_.markActivity();
    }
    // The recognizer is checked a second time because loading the model takes time in which it may
    // have stopped being ready; if it is still ready, the check returns at once. The model's
    // status is read before that possible wait, and finishRun() reads it again.
    const bool modelReady = self->services_.modelStatus(model).isReady();
    try {
        ready = co_await ensureTranscriptionReady(self, task);
    } catch (const std::runtime_error&) {
        co_return Outcome::incomplete;
    }
    if (!ready)
        co_return Outcome::transcriptionNotReady;
    co_return modelReady ? Outcome::ready : Outcome::incomplete;
}

void OnboardingV2Engine::finishRun(const std::shared_ptr<ActiveTask>& task, LocalLLMModel model,
                                   OnboardingEngineSetupRunOutcome outcome)
{
    Q_UNUSED(task);
    // The token goes first: both continueEngineSetupIfNeeded() and startEngineSetup() without
    // force return early while a task is set, so the follow-up work below could not begin.
    activeTask_.reset();
    const LocalLLMStatus status = services_.modelStatus(model);
    const LocalTranscriptionSetupSnapshot snapshot = services_.transcriptionSnapshot();
    if (outcome == OnboardingEngineSetupRunOutcome::incomplete) {
        clearActiveSetupModelIf(model);
        setDownloading(false);
    }
    else if (snapshot.isFailure()
             || (status.kind == LocalLLMStatus::Kind::error && outcome == OnboardingEngineSetupRunOutcome::ready)) {
        // A model error ends the setup here only with the ready outcome, that is, when the model
        // failed after bootstrap() had seen it ready. With transcriptionNotReady and no recognizer
        // failure, a model error still goes on to the branch below, so the recognizer gets its
        // repair.
        clearActiveSetupModelIf(model);
        setDownloading(false);
    }
    else {
        // The cycle stays open although no run is active. The pinned model and the flag are what
        // the change handlers go by when they continue or end it later.
        activeSetupModel_ = model;
        setDownloading(true);
        if (snapshot.isReady())
            continueEngineSetupIfNeeded();
        else if (services_.transcriptionInitInFlight()) {
            // The snapshot's change finishes the run once the recognizer is ready.
        }
        else if (P::canStartAutomaticTranscriptionRepair(repairCount_)) {
            // Counted before the restart, which passes true as its last argument so the count is
            // kept. With a limit of 1, the first run that ends here goes from 0 to 1 and restarts;
            // if the repair ends here too, the text below is shown instead. A model in error is
            // not loaded again. The new run reports for itself, hence the return.
            ++repairCount_;
            startEngineSetup(model, false, status.kind != LocalLLMStatus::Kind::error, true);
            return;
        }
        else {
            setTranscriptionError(EngineSetupError{P::kTranscriptionNotStayingReadyText, EngineSetupIssue::temporary});
            clearActiveSetupModelIf(model);
            setDownloading(false);
        }
    }
    report();
}

// Decides what follows once the recognizer is ready and no run is active. A ready or failed model
// closes the cycle, and one that is not loaded gets a run of its own, which counts as an ordinary
// start and resets the repair count. For a loading or warming model nothing happens here:
// handleModelStatusChanged() closes the cycle when its status settles.
void OnboardingV2Engine::continueEngineSetupIfNeeded()
{
    if (!engineSetupRequested_ || activeTask_ || !services_.transcriptionSnapshot().isReady())
        return;
    const LocalLLMModel target = targetModel();
    const LocalLLMStatus status = services_.modelStatus(target);
    switch (status.kind) {
    case LocalLLMStatus::Kind::ready:
    case LocalLLMStatus::Kind::error:
        setDownloading(false);
        activeSetupModel_.reset();
        report();
        break;
    case LocalLLMStatus::Kind::notLoaded:
        startEngineSetup(target, false, true, false);
        break;
    case LocalLLMStatus::Kind::loading:
    case LocalLLMStatus::Kind::warming:
        break;
    }
}

// Picks up a setup known from the shared state or the model's status. An error alone is enough to
// mark the setup as requested, without which showsRetry() stays false and the chips keep their
// idle words. A model is pinned only when work is going on, and an existing pin is kept.
void OnboardingV2Engine::restoreSetupStateFromSharedWorkIfNeeded()
{
    const bool work = activeTask_ || shared_.isDownloadingTranscriptionModel;
    if (!work && !shared_.transcriptionModelError
        && services_.modelStatus(targetModel()).kind != LocalLLMStatus::Kind::error)
        return;
    engineSetupRequested_ = true;
    if (!work)
        return;
    if (!activeSetupModel_)
        activeSetupModel_ = services_.selectedModel();
}

void OnboardingV2Engine::handleTranscriptionChanged()
{
    const LocalTranscriptionSetupSnapshot snapshot = services_.transcriptionSnapshot();
    const auto kind = snapshot.state.kind();
    // Progress within the same kind, say a download going from 10 % to 20 %, only refreshes the
    // screen. The steps below are for a change of kind and must not be repeated for each progress
    // signal.
    if (kind == lastTranscriptionState_) {
        report();
        return;
    }
    lastTranscriptionState_ = kind;
    if (engineSetupRequested_)
        services_.markActivity();
    const bool work = activeTask_ || shared_.isDownloadingTranscriptionModel;
    using K = LocalTranscriptionSetupState::Kind;
    switch (kind) {
    case K::downloadingAssets:
    case K::verifyingAssets:
    case K::initializingRuntime:
        // A preparation seen while this setup has no work going on does not mark the step as
        // requested.
        if (work) {
            engineSetupRequested_ = true;
            if (!activeSetupModel_)
                activeSetupModel_ = services_.selectedModel();
            setDownloading(true);
        }
        break;
    case K::failed:
        // Only the flag and the pin are cleared. A run that is still active keeps its token and
        // ends through finishRun(), and ensureTranscriptionReady() supplies the error text.
        if (work) {
            setDownloading(false);
            activeSetupModel_.reset();
        }
        break;
    case K::ready:
        if (P::shouldContinueAfterTranscriptionReady(engineSetupRequested_, activeTask_ != nullptr,
                                                     shared_.isDownloadingTranscriptionModel)) {
            // This is where a cycle goes on that finishRun() left waiting for the recognizer.
            // While a run is still active, continueEngineSetupIfNeeded() returns at once and the
            // run goes on to the model itself.
            setTranscriptionError(std::nullopt);
            continueEngineSetupIfNeeded();
        }
        break;
    case K::missingAssets:
        // Nothing prepares the files any more: the flag no longer holds the buttons back, so a
        // retry can start (also after a request).
        if (!activeTask_)
            setDownloading(false);
        break;
    }
    report();
}

// Follows the target model only; a signal about another model finds the target's status unchanged
// and just refreshes the screen.
void OnboardingV2Engine::handleModelStatusChanged()
{
    const LocalLLMStatus status = services_.modelStatus(targetModel());
    if (status == lastTargetStatus_) {
        report();
        return;
    }
    lastTargetStatus_ = status;
    if (engineSetupRequested_)
        services_.markActivity();
    // A target in error marks the setup as requested even if no start was made here, so its chip
    // no longer says "Click to Start".
    restoreSetupStateFromSharedWorkIfNeeded();
    // Ends a cycle left open while the model was loading or warming. During an active run nothing
    // is closed here, since finishRun() still has to judge the outcome.
    if (shared_.isDownloadingTranscriptionModel && !activeTask_
        && (status.kind == LocalLLMStatus::Kind::error || status.kind == LocalLLMStatus::Kind::ready)) {
        setDownloading(false);
        activeSetupModel_.reset();
    }
    report();
}

// An unknown id, or a choice made while a setup is in progress, is ignored. The last-seen status
// is read again after the selection, so that the next signal is compared with the new target and
// not with the previous one.
void OnboardingV2Engine::selectModel(const QString& modelId)
{
    const auto model = localLLMModelFromString(modelId);
    if (!model || derived().setupInProgress)
        return;
    services_.setSelectedModel(*model);
    lastTargetStatus_ = services_.modelStatus(targetModel());
    report();
}

void OnboardingV2Engine::downloadModel(const QString& modelId)
{
    const auto model = localLLMModelFromString(modelId);
    if (!model || derived().setupInProgress)
        return;
    // Force is on only when this model is already the target of a requested setup, which makes the
    // press a retry that may replace a run. For a first start or another model it is off, and an
    // active run would be left alone.
    startEngineSetup(*model, *model == targetModel() && engineSetupRequested_, true, false);
}

// Replaces a run that is still active, and resets the repair count so that the new attempt may
// repair itself again.
void OnboardingV2Engine::retryLocalSetup()
{
    startEngineSetup(targetModel(), true, true, false);
}

// --- What the screen shows ----------------------------------------------------------------------

QString OnboardingV2Engine::subtitle() const
{
    const EngineSetupDerived d = derived();
    const bool transcriptionReady = services_.transcriptionSnapshot().isReady();
    const State& state = d.presentationState;
    // Dereferences without a check, so call it only after progress() has been tested, as the cases
    // below do.
    const auto percent = [](std::optional<double> p) { return QString::number(P::wholePercent(*p)); };
    switch (state.kind()) {
    case SK::downloadingAssets:
        return state.progress() ? QStringLiteral("Downloading the transcription engine (%1%).").arg(percent(state.progress()))
                                : QStringLiteral("Downloading the transcription engine.");
    case SK::verifyingAssets:
        return state.progress() ? QStringLiteral("Checking the downloaded files (%1%).").arg(percent(state.progress()))
                                : QStringLiteral("Checking the downloaded files.");
    case SK::initializingRuntime:
        return kFilesHereText;
    case SK::preparingLocalModel:
        return d.localStatusHint.isEmpty() ? QStringLiteral("Ploxen is preparing your selected local model.") : d.localStatusHint;
    case SK::needsAttention:
        // The first match wins: a lasting issue, then a terminal recognizer failure, then the
        // model's error, then the recognizer's own error text, then the general wording. The issue
        // can be dereferenced because needsAttention always carries one.
        if (*state.issue() != EngineSetupIssue::temporary)
            return lastingIssueWords(*state.issue()).subtitle(transcriptionReady, signedIn());
        if (d.transcriptionHasTerminalFailure)
            return QStringLiteral("Local transcription couldn’t finish this attempt. Retry local setup or use Cloud for now.");
        if (d.localModelErrorText)
            return *d.localModelErrorText;
        if (d.transcriptionFailure)
            return d.transcriptionFailure->text;
        return kFilesHereText;
    case SK::idleSelection:
        return QStringLiteral("Choose your local model, then click its download button to start setup.");
    case SK::startingDownload:
        return QStringLiteral("Ploxen is starting your local setup.");
    case SK::ready:
        return QStringLiteral("Both models are ready. You can continue.");
    }
    return {};
}

// With noSpace and a recognizer that is not ready this is true. With a ready recognizer and a
// model error it is false, since the user can go on without local AI. A temporary issue is never a
// warning.
bool OnboardingV2Engine::subtitleIsWarning() const
{
    const EngineSetupDerived d = derived();
    const auto issue = d.presentationState.issue();
    if (!issue)
        return false;
    if (services_.transcriptionSnapshot().isReady() && d.localModelErrorText)
        return false;
    return *issue != EngineSetupIssue::temporary;
}

bool OnboardingV2Engine::largeTitle() const
{
    const State state = derived().presentationState;
    return !engineSetupRequested_ && !state.showsProgress() && state.kind() != SK::needsAttention;
}

QString OnboardingV2Engine::percentText() const
{
    // The fraction is cut and not rounded, so 0.995 reads as 99% and not yet as 100%.
    return QString::number(P::wholePercent(progress())) + QLatin1Char('%');
}

// The row follows the state of the whole screen and not the recognizer alone, so a problem with
// the local model can show here too. That is why the lasting-issue words need to know whether the
// recognizer is ready.
QString OnboardingV2Engine::transcriptionDetail() const
{
    const EngineSetupDerived d = derived();
    const bool transcriptionReady = services_.transcriptionSnapshot().isReady();
    const State& state = d.presentationState;
    switch (state.kind()) {
    case SK::downloadingAssets:
        return QStringLiteral("Ploxen is downloading the transcription files.");
    case SK::verifyingAssets:
        return QStringLiteral("Ploxen is checking the downloaded transcription files.");
    case SK::initializingRuntime:
        return QStringLiteral("The transcription files are already here. Ploxen is finishing setup on this computer.");
    case SK::preparingLocalModel:
    case SK::ready:
        return QStringLiteral("Local transcription stays ready while the intelligence model finishes.");
    case SK::needsAttention:
        if (*state.issue() != EngineSetupIssue::temporary)
            return lastingIssueWords(*state.issue()).detail(transcriptionReady, signedIn());
        return d.transcriptionHasTerminalFailure ? QStringLiteral("Retry local setup, or continue with Cloud for now.")
                                                 : QStringLiteral("The files are already here. We just need a little more time.");
    case SK::idleSelection:
        if (transcriptionEngineReady())
            return QStringLiteral("Local transcription stays ready while the intelligence model finishes.");
        return QStringLiteral("Parakeet starts only when you press a model's download button below.");
    case SK::startingDownload:
        return QStringLiteral("Ploxen is preparing local transcription.");
    }
    return {};
}

// Wider than the snapshot's isReady() and meant for display: a run still tests isReady(), so it
// prepares a resting runtime again. The resting case is told from a real check by having neither
// progress nor a preparation in flight; verifyingAssets at 40 % is not ready.
bool OnboardingV2Engine::transcriptionEngineReady() const
{
    const LocalTranscriptionSetupSnapshot snapshot = services_.transcriptionSnapshot();
    if (snapshot.isReady())
        return true;
    // The speech model is downloaded and its runtime only at rest (unloaded while idle, it loads
    // again at the next dictation): the engine is ready, whether or not this step started it.
    return snapshot.cachePresent && snapshot.state.kind() == LocalTranscriptionSetupState::Kind::verifyingAssets && !snapshot.progress()
           && !services_.transcriptionInitInFlight();
}

QString OnboardingV2Engine::transcriptionChip() const
{
    const LocalTranscriptionSetupSnapshot snapshot = services_.transcriptionSnapshot();
    const EngineSetupDerived d = derived();
    // Comes before the test for a request, so an engine that was set up earlier says "Ready" and
    // not "Not Started" when the step is opened.
    if (transcriptionEngineReady())
        return QStringLiteral("Ready");
    using K = LocalTranscriptionSetupState::Kind;
    if (!engineSetupRequested_)
        return QStringLiteral("Not Started");
    if (d.transcriptionHasTerminalFailure)
        return QStringLiteral("Needs Attention");
    switch (snapshot.state.kind()) {
    case K::failed:
        // A temporary failure that is not terminal still reads as work in progress; only an issue
        // the user has to act on asks for attention.
        return P::issueFor(snapshot.state.failure()) == EngineSetupIssue::temporary ? QStringLiteral("Finishing")
                                                                                   : QStringLiteral("Needs Attention");
    case K::downloadingAssets:
    case K::verifyingAssets:
    case K::initializingRuntime:
        return snapshot.chipText();
    case K::missingAssets:
        return activeTask_ ? QStringLiteral("Starting") : QStringLiteral("Waiting");
    case K::ready:
        break;
    }
    return QStringLiteral("Ready");
}

namespace {

// The colour of an engine row's chip: green when ready, muted before anything started (`idle`
// names that state for the row), red when it needs the user, blue while it works.
QString chipRole(const QString& chip, QLatin1String idle)
{
    // The role is found by comparing the chip's text. If a wording changes in transcriptionChip()
    // or localChip() it must change here too, or the chip falls through to blue. "Waiting" and
    // "Preparing" are meant to end up blue.
    if (chip == QLatin1String("Ready"))
        return QStringLiteral("green");
    if (chip == idle)
        return QStringLiteral("muted");
    if (chip == QLatin1String("Needs Attention"))
        return QStringLiteral("red");
    return QStringLiteral("blue");
}

}  // namespace

QString OnboardingV2Engine::transcriptionChipRole() const
{
    return chipRole(transcriptionChip(), QLatin1String("Not Started"));
}

// A temporary failure that is not terminal shows no retry, and neither does a failure of the local
// model alone, whose row keeps its download button.
bool OnboardingV2Engine::showsRetry() const
{
    const EngineSetupDerived d = derived();
    return engineSetupRequested_ && d.transcriptionFailure
        && (d.transcriptionHasTerminalFailure || d.transcriptionFailure->issue != EngineSetupIssue::temporary);
}

QString OnboardingV2Engine::localChip() const
{
    const LocalLLMStatus status = services_.modelStatus(targetModel());
    // A loaded model says "Ready" even if no setup was requested here. The error is tested before
    // loading, so a known problem is not hidden behind "Preparing".
    if (status.isReady())
        return QStringLiteral("Ready");
    if (!engineSetupRequested_)
        return QStringLiteral("Click to Start");
    if (derived().localModelErrorText)
        return QStringLiteral("Needs Attention");
    if (isLoadingOrWarming(status))
        return QStringLiteral("Preparing");
    return QStringLiteral("Waiting");
}

QString OnboardingV2Engine::localChipRole() const
{
    return chipRole(localChip(), QLatin1String("Click to Start"));
}

QString OnboardingV2Engine::localSubtitle() const
{
    const LocalLLMStatus status = services_.modelStatus(targetModel());
    const EngineSetupDerived d = derived();
    switch (status.kind) {
    case LocalLLMStatus::Kind::loading:
    case LocalLLMStatus::Kind::warming:
        return d.localStatusHint;
    case LocalLLMStatus::Kind::error:
        // The derived text comes first. The fallback depends on the recognizer: once it is ready
        // the model is called optional, before that the setup is only called unfinished.
        if (d.localModelErrorText)
            return *d.localModelErrorText;
        return services_.transcriptionSnapshot().isReady()
                   ? QStringLiteral("Local AI is optional for now. You can continue and retry it later.")
                   : QStringLiteral("We could not finish preparing this local model yet.");
    case LocalLLMStatus::Kind::ready:
        return QStringLiteral("Selected local intelligence model is ready.");
    case LocalLLMStatus::Kind::notLoaded:
        return engineSetupRequested_ ? QStringLiteral("Choose the model you want Ploxen to keep ready on this computer.")
                                     : QStringLiteral("Choose a model first, then start local setup with its download button.");
    }
    return {};
}

QVariantList OnboardingV2Engine::models() const
{
    // The inputs are read once and used for the derived state and for the rows, so the rows cannot
    // disagree about the target or about whether a setup is in progress.
    const EngineSetupInputs in = inputs();
    const EngineSetupDerived d = EngineSetupDerived::from(in);
    const auto preparing = P::preparingModel(in.modelStatuses);
    QVariantList rows;
    for (LocalLLMModel model : kAllLocalLLMModels) {
        const bool target = model == in.targetModel;
        const LocalLLMStatus status = in.modelStatuses.at(model);
        // Ready wins over the spinner. The spinner needs a setup in progress and marks the pinned
        // model as well as the one that is loading or warming, so two rows can spin if those
        // differ. An empty optional matches no row.
        QString control = QStringLiteral("button");
        if (status.isReady())
            control = QStringLiteral("ready");
        else if (d.setupInProgress && (activeSetupModel_ == model || preparing == model))
            control = QStringLiteral("spinner");
        // Only two sizes are told apart: a model other than this one is labelled "2B", so a
        // further model in the list needs its own label here.
        const bool small = model == LocalLLMModel::qwen3_5_08b_4bit;
        rows.append(QVariantMap{
            {QStringLiteral("id"), toString(model)},
            {QStringLiteral("sizeLine"), small ? QStringLiteral("0.8B") : QStringLiteral("2B")},
            {QStringLiteral("description"), P::modelSizeLine(model)},
            {QStringLiteral("isTarget"), target},
            {QStringLiteral("selectEnabled"), !d.setupInProgress},
            {QStringLiteral("dimmed"), d.setupInProgress && !target},
            {QStringLiteral("control"), control},
            {QStringLiteral("downloadEnabled"), !d.setupInProgress},
        });
    }
    return rows;
}

QString OnboardingV2Engine::hint() const
{
    const EngineSetupDerived d = derived();
    const bool transcriptionReady = services_.transcriptionSnapshot().isReady();
    switch (d.presentationState.kind()) {
    case SK::preparingLocalModel:
        return transcriptionReady ? speechReadyLead(signedIn()) + QStringLiteral(". Keep this screen open while Ploxen finishes local AI.")
                                  : QStringLiteral("Keep this screen open while Ploxen gets your local model ready.");
    case SK::needsAttention:
        // The hint says what already works, so it appears only when the recognizer is ready and
        // the local model is what failed. Otherwise the headline stands alone and the hint is
        // empty.
        if (!transcriptionReady || !d.localModelErrorText)
            return QString();
        return signedIn() ? QStringLiteral("Ploxen is ready to use. Retry local AI later from Home or Settings.")
                          : QStringLiteral("The speech model is ready. Retry local AI later from Home or Settings.");
    case SK::idleSelection:
        return QStringLiteral("Nothing downloads until you press a model's download button.");
    case SK::ready:
        return QStringLiteral("Both models are ready. You can continue.");
    default:
        return {};
    }
}

}  // namespace ploxen
