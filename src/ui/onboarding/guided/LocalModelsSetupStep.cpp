/*
 * Words the state of the speech recognizer and the chosen local model for a setup step, and runs
 * the coroutine that prepares both. Pure functions map a status or snapshot to text; the object's
 * getters ask the services afresh on each call, so no status is cached in the step. A pass starts
 * from appear() or from a changed model choice and takes its number from passes_; an older pass
 * finds its number outdated after a wait on the recognizer and stops. The result of a recognizer
 * preparation goes into the shared record, which outlives the step, and the status card reads it
 * from there.
 */
#include "ui/onboarding/guided/LocalModelsSetupStep.h"

#include "platform/Async.h"
#include "ui/onboarding/setup/OnboardingEngineSetupPolicy.h"

#include <QVariantMap>

namespace ploxen {

namespace P = OnboardingEngineSetupPolicy;
using TK = LocalTranscriptionSetupState::Kind;

namespace LocalModelsSetupWords {

namespace {

bool isLoadingOrWarming(const LocalLLMStatus& status)
{
    return status.kind == LocalLLMStatus::Kind::loading || status.kind == LocalLLMStatus::Kind::warming;
}

// "(42%)" for a known fraction; nothing while it is unknown.
QString percentInBrackets(std::optional<double> fraction)
{
    // The leading space belongs to the result, so the callers' sentences close properly either
    // way: "...automatically (42%)." or "...automatically."
    return fraction ? QStringLiteral(" (%1%)").arg(P::wholePercent(*fraction)) : QString();
}

}  // namespace

// There is no default case, so a compiler that checks enum switches can point at a kind added
// later. Until it gets a case, such a kind would read "Not downloaded".
Chip modelChip(const LocalLLMStatus& status)
{
    switch (status.kind) {
    case LocalLLMStatus::Kind::ready:
        return {QStringLiteral("Ready"), QStringLiteral("green")};
    case LocalLLMStatus::Kind::error:
        return {QStringLiteral("Failed"), QStringLiteral("red")};
    case LocalLLMStatus::Kind::loading:
    case LocalLLMStatus::Kind::warming:
        return {QStringLiteral("Preparing"), QStringLiteral("blue")};
    case LocalLLMStatus::Kind::notLoaded:
        break;
    }
    return {QStringLiteral("Not downloaded"), QStringLiteral("muted")};
}

QString progressCaption(const LocalLLMStatus& status)
{
    if (!isLoadingOrWarming(status))
        return {};
    // The first arg() fills %1 and leaves the percent sign after it alone, the second fills %2: 42
    // gives "42% • %2" and then the full line.
    return QStringLiteral("%1% • %2")
        .arg(P::wholePercent(status.progress))
        .arg(status.kind == LocalLLMStatus::Kind::loading ? QStringLiteral("Downloading selected model...")
                                                           : QStringLiteral("Warming selected model on this computer..."));
}

// The cases run from most to least ready, and each relies on those before it having returned: past
// the third test neither side is ready. Only the first case sets ready to true. For example, a
// ready recognizer with a model still loading gives "Finish preparing the selected local model to
// continue." and false.
Hint readinessHint(bool transcriptionReady, bool modelReady, bool transcriptionPreparing, bool modelPreparing)
{
    if (transcriptionReady && modelReady)
        return {QStringLiteral("Both models are ready. Continue is enabled."), true};
    if (transcriptionReady)
        return {modelPreparing ? QStringLiteral("Finish preparing the selected local model to continue.")
                               : QStringLiteral("Select a local model to continue."),
                false};
    if (modelReady)
        return {transcriptionPreparing ? QStringLiteral("Finish preparing the transcription model to continue.")
                                       : QStringLiteral("Preparing the transcription model…"),
                false};
    if (transcriptionPreparing || modelPreparing)
        return {QStringLiteral("Finish preparing the selected models to continue."), false};
    return {QStringLiteral("Preparing local models…"), false};
}

// A kept error wins over each state except ready: once the recognizer works, an old failure is no
// longer shown. Without a kept error the card follows the recognizer's own state.
StatusCard statusCard(const LocalTranscriptionSetupSnapshot& snapshot, const std::optional<QString>& errorText)
{
    const Chip preparing{QStringLiteral("Preparing"), QStringLiteral("blue")};
    const QString stillSettingUp = QStringLiteral("Still setting up");
    // A preparation started here that failed is said whatever the recognizer reports since: "Getting
    // ready" beside a kept failure would promise work that no longer happens.
    if (errorText && !snapshot.isReady())
        return {QStringLiteral("Local transcription needs attention"), *errorText, {QStringLiteral("Failed"), QStringLiteral("red")}};
    switch (snapshot.state.kind()) {
    case TK::downloadingAssets:
        return {QStringLiteral("Downloading local transcription"),
                QStringLiteral("Downloading the transcription engine automatically%1.").arg(percentInBrackets(snapshot.progress())),
                {QStringLiteral("Downloading"), QStringLiteral("blue")}};
    case TK::verifyingAssets:
        return {stillSettingUp,
                QStringLiteral("Loading the transcription engine on this computer%1.").arg(percentInBrackets(snapshot.progress())), preparing};
    case TK::initializingRuntime:
        return {stillSettingUp,
                QStringLiteral("Initializing the transcription runtime on this computer%1.").arg(percentInBrackets(snapshot.progress())),
                preparing};
    case TK::failed:
        // Reached when the recognizer reports a failure and no error is kept from here, so there
        // are only general words to give.
        return {QStringLiteral("Local transcription needs attention"), QStringLiteral("Preparation failed. Retry setup."),
                {QStringLiteral("Failed"), QStringLiteral("red")}};
    case TK::ready:
        return {QStringLiteral("Local transcription is ready"), QStringLiteral("Speech-to-text is installed on this computer and ready to run."),
                {QStringLiteral("Ready"), QStringLiteral("green")}};
    // Missing assets make two cards, decided below: with files in the cache only the start is
    // outstanding ("Still setting up"), without them the work counts as queued.
    case TK::missingAssets:
        break;
    }
    if (snapshot.cachePresent)
        return {stillSettingUp,
                QStringLiteral("Using the cached transcription assets on this computer. The runtime still needs to initialize."), preparing};
    return {QStringLiteral("Getting ready"), QStringLiteral("Ploxen prepares this automatically. No extra download step is needed."),
            {QStringLiteral("Queued"), QStringLiteral("blue")}};
}

}  // namespace LocalModelsSetupWords

namespace {

// What a preparation's failure is kept as: the words of its kind, never the error's own text
// (which may carry an address); none for a success.
std::optional<QString> failureWords(const SpeechOutcome& outcome, const EngineSetupServices& services)
{
    // The error may be read only after this test has ruled out success. Returning nothing matters
    // too: the first preparation in bootstrap() assigns the result as it is, which clears an
    // earlier failure.
    if (outcome)
        return std::nullopt;
    return P::transcriptionErrorText(P::issueFor(outcome.error().setupFailure()), services.transcriptionSnapshot().cachePresent);
}

}  // namespace

// `services` is held by reference and must outlive the step. Both status signals are passed
// straight on as changed(), which makes the view read all properties again. No pass starts here;
// that waits for appear().
LocalModelsSetupStep::LocalModelsSetupStep(EngineSetupServices& services, std::shared_ptr<LocalSetupShared> shared, Route route,
                                           std::function<void()> sharedChanged, QObject* parent)
    : QObject(parent)
    , services_(services)
    , shared_(std::move(shared))
    , route_(std::move(route))
    , sharedChanged_(std::move(sharedChanged))
{
    connect(&services_, &EngineSetupServices::transcriptionChanged, this, &LocalModelsSetupStep::changed);
    connect(&services_, &EngineSetupServices::modelStatusChanged, this, &LocalModelsSetupStep::changed);
    // A new choice starts a new pass, which leaves the earlier one without effect.
    connect(&services_, &EngineSetupServices::selectedModelChanged, this, [this] {
        startPass();
        Q_EMIT changed();
    });
}

LocalModelsSetupStep::~LocalModelsSetupStep() = default;

void LocalModelsSetupStep::appear()
{
    startPass();
}

void LocalModelsSetupStep::startPass()
{
    // Counted up before the coroutine is made, so the new pass carries the current number and
    // those before it no longer match.
    ++passes_;
    startDetached(bootstrap(QPointer<LocalModelsSetupStep>(this), passes_), QStringLiteral("local models setup"));
}

// A route that transcribes elsewhere counts as usable whatever state the recognizer is in, so it
// never holds up the readiness hint.
bool LocalModelsSetupStep::transcriptionUsable() const
{
    return !route_.transcriptionRunsLocally() || services_.transcriptionSnapshot().isReady();
}

bool LocalModelsSetupStep::modelUsable() const
{
    return !route_.localModelNeeded() || selectedStatus().isReady();
}

// The shared flag comes first because it is set before the recognizer is asked, when the snapshot
// may not yet show any work. bootstrap() asks this as well, so a true result also keeps its first
// stage from starting a preparation.
bool LocalModelsSetupStep::transcriptionIsActivePreparation() const
{
    if (shared_->isDownloadingTranscriptionModel)
        return true;
    const LocalTranscriptionSetupSnapshot snapshot = services_.transcriptionSnapshot();
    switch (snapshot.state.kind()) {
    case TK::downloadingAssets:
    case TK::verifyingAssets:
    case TK::initializingRuntime:
        return true;
    case TK::missingAssets:
        // Files on disk waiting for their start.
        return snapshot.cachePresent;
    case TK::failed:
    case TK::ready:
        break;
    }
    return false;
}

// Static, with a QPointer taken by value, because the step can be deleted while the coroutine is
// suspended. After each co_await, `self` may be used only once current() has confirmed it; what is
// needed before that is copied to locals first.
QCoro::Task<void> LocalModelsSetupStep::bootstrap(QPointer<LocalModelsSetupStep> self, int pass)
{
    // False when the step is gone or a later pass has begun: pass 2 stops once passes_ is 3.
    const auto current = [&self, pass] { return self && self->passes_ == pass; };
    if (!current())
        co_return;
    // Fetched while the step is known to exist, since the failure words below need the services
    // even when the step has gone during the wait.
    EngineSetupServices* services = &self->services_;

    // 1. The recognizer, once: a kept failure waits for the next showing of the modal.
    if (self->route_.transcriptionRunsLocally() && !services->transcriptionSnapshot().isReady()
        && !self->transcriptionIsActivePreparation() && !self->shared_->transcriptionModelError) {
        const std::shared_ptr<LocalSetupShared> shared = self->shared_;
        const std::function<void()> sharedChanged = self->sharedChanged_;
        // Raised before the wait, so another pass that starts meanwhile sees an active preparation
        // and does not ask for a second one.
        shared->isDownloadingTranscriptionModel = true;
        sharedChanged();
        const SpeechOutcome prepared = co_await services->prepareTranscription();
        // The outcome is the modal's to keep, whether or not this step still shows.
        shared->isDownloadingTranscriptionModel = false;
        // Flag and error are both settled before the callback, so one notification shows the
        // finished outcome. Only then does the pass check whether it may go on.
        shared->transcriptionModelError = failureWords(prepared, *services);
        sharedChanged();
        if (!current())
            co_return;
    }

    // 2. A preparation that reported completion without a usable recognizer is asked once more.
    if (self->route_.transcriptionRunsLocally()) {
        // Read again, as the wait above may have changed it. Unknown progress counts as 0.0 and
        // asks for nothing; only a known 1.0 or more without readiness does.
        const LocalTranscriptionSetupSnapshot snapshot = services->transcriptionSnapshot();
        if (!snapshot.isReady() && snapshot.progress().value_or(0.0) >= 1.0) {
            const std::shared_ptr<LocalSetupShared> shared = self->shared_;
            const std::function<void()> sharedChanged = self->sharedChanged_;
            const SpeechOutcome again = co_await services->prepareTranscription();
            if (!again) {
                shared->transcriptionModelError = failureWords(again, *services);
                sharedChanged();
            }
            if (!current())
                co_return;
        }
    }

    // 3. The chosen model, unless it is already on its way or local AI is off.
    if (self->route_.localModelNeeded()) {
        const LocalLLMModel model = services->selectedModel();
        const LocalLLMStatus status = services->modelStatus(model);
        // A loading, warming or ready model is left alone. A failed one is tried again on each
        // pass, unlike the recognizer, whose kept failure blocks its first stage. Nothing touches
        // `self` after this last wait, so no check follows it.
        if (status.kind == LocalLLMStatus::Kind::notLoaded || status.kind == LocalLLMStatus::Kind::error)
            co_await services->loadModel(model);
    }
}

// An id that names no known model is ignored, leaving choice and load untouched.
void LocalModelsSetupStep::selectModel(const QString& modelId)
{
    const std::optional<LocalLLMModel> model = localLLMModelFromString(modelId);
    if (!model)
        return;
    services_.markActivity();
    if (services_.selectedModel() != *model)
        services_.setSelectedModel(*model);
    // Asked for directly, not left to the pass that a changed choice starts: that pass comes to
    // the model only after the recognizer, and not at all when the route needs no local model.
    startDetached(services_.loadModel(*model), QStringLiteral("local model load"));
}

QVariantList LocalModelsSetupStep::models() const
{
    const LocalLLMModel selected = services_.selectedModel();
    QVariantList rows;
    for (const LocalLLMModel model : kAllLocalLLMModels) {
        // A two-way test: any model other than this one gets the 2B name, so a third entry in the
        // list needs its own wording here.
        const bool small = model == LocalLLMModel::qwen3_5_08b_4bit;
        rows.append(QVariantMap{
            {QStringLiteral("id"), toString(model)},
            {QStringLiteral("name"), small ? QStringLiteral("0.8B (Fast)") : QStringLiteral("2B (Default Quality)")},
            {QStringLiteral("subtitle"), P::modelSizeLine(model)},
            {QStringLiteral("selected"), model == selected},
        });
    }
    return rows;
}

// The message is passed on only for the error kind; in other states the line is empty.
QString LocalModelsSetupStep::errorLine() const
{
    const LocalLLMStatus status = selectedStatus();
    return status.kind == LocalLLMStatus::Kind::error ? status.message : QString();
}

// Passes on "usable", not "ready": with cloud transcription the first argument is true, so the
// hint speaks of the local model alone. A status that carries a progress value counts as a model
// being prepared.
LocalModelsSetupWords::Hint LocalModelsSetupStep::readiness() const
{
    const LocalLLMStatus status = selectedStatus();
    return LocalModelsSetupWords::readinessHint(transcriptionUsable(), modelUsable(), transcriptionIsActivePreparation(),
                                                status.progressValue().has_value());
}

// The cloud card shows only while the recognizer is not ready. If it is ready anyway, the ordinary
// card says so, even on a cloud route.
LocalModelsSetupWords::StatusCard LocalModelsSetupStep::card() const
{
    if (!route_.transcriptionRunsLocally() && !services_.transcriptionSnapshot().isReady())
        // Nothing is prepared for a route that transcribes in the cloud: no "getting ready" here.
        return {QStringLiteral("Transcription runs in the cloud"),
                QStringLiteral("Your current setup transcribes with the cloud service, so nothing needs preparing on this computer."),
                {QStringLiteral("Cloud"), QStringLiteral("blue")}};
    return LocalModelsSetupWords::statusCard(services_.transcriptionSnapshot(), shared_->transcriptionModelError);
}

}  // namespace ploxen
