/*
 * Loads on-device language models into a runtime, warms and primes them, and runs polish
 * generations on them one at a time. ensureModelLoaded joins callers into one load per model, and
 * loadModel fetches, loads and warms the file, then records it in loadedFiles_. A polish call
 * builds its prompt in performInference, waits for the inferenceInFlight_ slot and generates
 * through runManagedInference, running again if the output leaks prompt text or loses its
 * beginning. Unloading raises a per-model counter and cancels tokens, which suspended loads check
 * when they resume. The shared state has no lock, so calls belong on one thread.
 */
#include "llm/LocalLLMProcessor.h"

#include "llm/LLMTaskRouter.h"
#include "llm/LLMUserFacingOutputSanitizer.h"
#include "llm/LocalLLMOutputChecks.h"
#include "text/UserInputBuilder.h"
#include "platform/Log.h"
#include "platform/SharedCompletion.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QTextBoundaryFinder>


#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

const QString kLocalLLMProcessorTag = QStringLiteral("[LocalLLMProcessor]");

// Goes onto the end of the prompt in thinking mode, before a retry suffix is added, so a retry of
// a thinking request carries both. The leading blank line keeps it apart from the prompt text
// before it.
const QString kReasoningModeSuffix = QStringLiteral(
    "\n\nDEVELOPER (REASONING MODE)\nUse deeper internal reasoning for this request, but output ONLY the final "
    "user-facing result.");
// Added for the second run alone, after the first output was found to repeat prompt scaffolding.
const QString kOutputSafetySuffix = QStringLiteral(
    "\n\nDEVELOPER (OUTPUT SAFETY)\nReturn only final user-facing content. Never repeat instructions, labels, or prompt "
    "scaffolding.");
// Added for the run that tries to win back a lost beginning. It follows the plain prompt, so it is
// not combined with the output safety suffix even when that retry ran before.
const QString kContentPreservationSuffix = QStringLiteral(
    "\n\nDEVELOPER (CONTENT PRESERVATION)\nDo not omit names, times, numbers, or sentence clauses. Preserve all user "
    "facts while cleaning style.");

void localLLMLog(const QString& emoji, const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kLocalLLMProcessorTag, emoji, level).text(text);
}

// Counts grapheme clusters, not UTF-16 units, so an emoji made of a surrogate pair counts as one
// character where QString::size() would say two. The finder returns -1 past the end, which ends
// the loop; an empty text gives 0.
int userPerceivedCharacters(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// A rough figure of one token per four characters, rounded up and at least 1: 10 characters give
// ceil(2.5) = 3, and an empty text gives 1. It feeds the logs and fills in the generated count
// when the runtime reports no completion figures.
int estimatedTokens(int characters)
{
    return std::max(1, static_cast<int>(std::ceil(characters * 0.25)));
}

// Decides the live preview for requests that leave publishStreamingPreview empty. Cleanup is not
// in the list, so a cleanup shows no preview unless the request asks for one.
bool streamsByDefault(LLMTaskType task)
{
    return task == LLMTaskType::format || task == LLMTaskType::rewrite || task == LLMTaskType::summarize
           || task == LLMTaskType::complex;
}

// With a systemPrompt the prompt becomes the system message, and the text with its custom
// instructions follows as a separate user message. Without one the prompt is the single user
// message, because the router has already built the text into it.
QJsonArray messagesFor(const QString& prompt, const LocalLLMPolishRequest& request)
{
    auto message = [](const QString& role, const QString& content) {
        return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
    };
    if (request.systemPrompt)
        return QJsonArray{message(QStringLiteral("system"), prompt),
                          message(QStringLiteral("user"),
                                  UserInputBuilder::buildUserInputBlock(request.text, request.customInstructions))};
    return QJsonArray{message(QStringLiteral("user"), prompt)};
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

// A time that was not measured shows as -1 in the logs, which keeps it apart from a real 0 ms.
QString optionalMs(const std::optional<qint64>& value)
{
    return QString::number(value.value_or(-1));
}

// Clears the in-flight mark on every way out of a run and wakes the runs that wait for their turn.
struct LocalLLMInferenceSlot {
    bool* inFlight;
    std::function<void()> wakeWaiters;
    ~LocalLLMInferenceSlot()
    {
        *inFlight = false;
        // The flag must be cleared before this call. Waiters resume inside it and test the flag at
        // once; if it were still set they would go back to waiting on the next completion, with
        // nobody holding the slot to complete it.
        wakeWaiters();
    }
};

}  // namespace

QString LocalLLMError::description() const
{
    switch (kind) {
    case Kind::inferenceError:
        return QStringLiteral("Inference failed: ") + message;
    case Kind::modelNotLoaded:
        return QStringLiteral("Local LLM model not loaded");
    case Kind::selectionRequiresReselection:
        return QStringLiteral("Pick a local model again in Advanced settings before using on-device AI.");
    case Kind::cancelled:
        return QStringLiteral("Cancelled");
    }
    // Reached only when kind holds a value outside the enum; the switch returns for the four named
    // kinds.
    return {};
}

LocalLLMProcessor::LocalLLMProcessor(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
    for (LocalLLMModel model : kAllLocalLLMModels)
        statuses_[model] = LocalLLMStatus::notLoaded();
}

LocalLLMProcessor::~LocalLLMProcessor() = default;

// The cache is on unless the variable is exactly "0". An unset variable compares as an empty
// optional and so differs from "0", and a value such as "false" leaves the cache on too.
bool LocalLLMProcessor::isPrefixCacheEnabled(const LLMInferenceProfiles::Environment& environment)
{
    return environment(QStringLiteral("PLOXEN_PREFIX_CACHE")) != std::optional<QString>(QStringLiteral("0"));
}

LocalLLMStatus LocalLLMProcessor::status(LocalLLMModel model) const
{
    const auto it = statuses_.find(model);
    return it == statuses_.end() ? LocalLLMStatus::notLoaded() : it->second;
}

bool LocalLLMProcessor::hasDownloadedModel(LocalLLMModel model) const
{
    return dependencies_.modelFile && dependencies_.modelFile(model).has_value();
}

// Both halves are needed. A model that is being primed is in loadedFiles_ but has the status
// warming, so it does not count as ready until the priming ends, and a ready status alone does not
// prove that a file is held.
bool LocalLLMProcessor::isModelReady(LocalLLMModel model) const
{
    return status(model).kind == LocalLLMStatus::Kind::ready && loadedFiles_.count(model) > 0;
}

std::optional<LocalLLMPreparationMetrics> LocalLLMProcessor::preparationMetrics(LocalLLMModel model) const
{
    const auto it = metrics_.find(model);
    return it == metrics_.end() ? std::nullopt : std::optional(it->second);
}

double LocalLLMProcessor::downloadProgress(LocalLLMModel model) const
{
    const auto it = downloadProgress_.find(model);
    return it == downloadProgress_.end() ? 0.0 : it->second;
}

bool LocalLLMProcessor::isSelectedModelPreparing() const
{
    // A model that is simply not loaded does not count.
    const auto selected = dependencies_.selectedModel ? dependencies_.selectedModel() : std::nullopt;
    if (!selected)
        return false;
    // Passing false makes a model that is not loaded answer "not preparing". A model that is
    // loaded and ready but not yet primed still answers "preparing".
    return selectedModelWarmupState(false).isPreparing;
}

// Counts how often a model was unloaded, with 0 for one that never was. A load remembers the
// number it started with; a different number later tells it that an unload came in between.
quint64 LocalLLMProcessor::unloadGeneration(LocalLLMModel model) const
{
    const auto it = unloadGenerations_.find(model);
    return it == unloadGenerations_.end() ? 0 : it->second;
}

// Stores the status before the signal goes out, so a slot that asks status(model) reads the new
// value. An equal status sends nothing, which lets callers such as the warm-up's text handler set
// the same value for every chunk without flooding the listeners.
void LocalLLMProcessor::setStatus(LocalLLMModel model, LocalLLMStatus status)
{
    if (statuses_[model] == status)
        return;
    statuses_[model] = std::move(status);
    Q_EMIT statusChanged(model);
}

// Moves the mark without loading or unloading a model, and signals only a real change.
void LocalLLMProcessor::setActiveModel(std::optional<LocalLLMModel> model)
{
    if (activeModel_ == model)
        return;
    activeModel_ = model;
    Q_EMIT activeModelChanged();
}

void LocalLLMProcessor::setDownloadProgress(LocalLLMModel model, double fraction)
{
    // The first value for a model is stored and signalled even when it is 0.0, although
    // downloadProgress() already answered 0.0 for it. After that an identical fraction is dropped.
    if (downloadProgress_.count(model) && downloadProgress_.at(model) == fraction)
        return;
    downloadProgress_[model] = fraction;
    Q_EMIT downloadProgressChanged(model);
}

// Signals only when there was something to erase, so unloading a model that was never measured is
// silent.
void LocalLLMProcessor::resetPreparationMetrics(LocalLLMModel model)
{
    if (metrics_.erase(model) > 0)
        Q_EMIT preparationMetricsChanged(model);
}

void LocalLLMProcessor::countDiagnostics(const QString& event, const std::optional<QString>& reason,
                                         const std::optional<QString>& extra)
{
    if (dependencies_.diagnostics)
        dependencies_.diagnostics->bump(event, reason, extra);
}

// Gives one status for the whole runtime. With an active model its status alone counts, even if
// another model is ready. Without one the order is ready, then the first model loading or warming,
// then the first error, then not loaded: with one model in error and a later one loading, the
// answer is the loading status.
LocalLLMStatus LocalLLMProcessor::status() const
{
    if (activeModel_)
        return status(*activeModel_);
    std::optional<LocalLLMStatus> preparing;
    std::optional<LocalLLMStatus> failed;
    for (LocalLLMModel model : kAllLocalLLMModels) {
        const LocalLLMStatus current = status(model);
        switch (current.kind) {
        case LocalLLMStatus::Kind::ready:
            return current;
        case LocalLLMStatus::Kind::loading:
        case LocalLLMStatus::Kind::warming:
            if (!preparing)
                preparing = current;
            break;
        case LocalLLMStatus::Kind::error:
            if (!failed)
                failed = current;
            break;
        default:
            break;
        }
    }
    if (preparing)
        return *preparing;
    return failed.value_or(LocalLLMStatus::notLoaded());
}

bool LocalLLMProcessor::isAvailable() const
{
    for (LocalLLMModel model : kAllLocalLLMModels) {
        if (status(model).kind == LocalLLMStatus::Kind::ready)
            return true;
    }
    return false;
}

// Answers for display in the order active model, current selection, stored choice. The loading and
// unloading methods ask dependencies_.selectedModel directly instead, because the active mark also
// moves during loads and inference and is not the user's selection.
std::optional<LocalLLMModel> LocalLLMProcessor::selectedModel() const
{
    if (activeModel_)
        return activeModel_;
    if (const auto selected = dependencies_.selectedModel ? dependencies_.selectedModel() : std::nullopt)
        return selected;
    return dependencies_.storedModel ? std::optional<LocalLLMModel>(dependencies_.storedModel()) : std::nullopt;
}

void LocalLLMProcessor::setSelectedModel(LocalLLMModel model)
{
    setActiveModel(model);
}

// The first value says whether to keep waiting, the second whether there is nothing left to wait
// for. With local models switched off the answer is {false, true}, so nobody waits for a load that
// will not come. An error gives {false, false}, and a ready model gives {true, false} until it is
// primed and {false, true} afterwards.
LocalLLMProcessor::WarmupState LocalLLMProcessor::selectedModelWarmupState(bool treatNotLoadedAsPreparing) const
{
    if (dependencies_.localModelsEnabled && !dependencies_.localModelsEnabled())
        return {false, true};
    const auto selected = dependencies_.selectedModel ? dependencies_.selectedModel() : std::nullopt;
    if (!selected)
        return {false, false};
    switch (status(*selected).kind) {
    case LocalLLMStatus::Kind::loading:
    case LocalLLMStatus::Kind::warming:
        return {true, false};
    case LocalLLMStatus::Kind::error:
        return {false, false};
    case LocalLLMStatus::Kind::ready:
        return primedModels_.count(*selected) ? WarmupState{false, true} : WarmupState{true, false};
    default:
        return {treatNotLoadedAsPreparing, false};
    }
}

// Callers that arrive during a load share its result. The first caller registers the completion
// and the token before it suspends, since a second call can only come in while it is suspended and
// must then find the entry.
QCoro::Task<bool> LocalLLMProcessor::ensureModelLoaded(LocalLLMModel model)
{
    // One load per model: a second caller waits for the first.
    if (const auto running = loadsInFlight_.find(model); running != loadsInFlight_.end()) {
        // Copied out of the map because the first caller erases the entry before it completes the
        // load; the iterator would no longer be valid after the wait.
        const SharedCompletion<bool> load = running->second;
        co_return co_await load.wait();
    }
    if (isModelReady(model)) {
        // Asking for a loaded model counts as a use, which moves it to the back of the eviction
        // order.
        markUsed(model);
        co_return true;
    }
    const SharedCompletion<bool> completion;
    const CancellationToken token;
    loadsInFlight_.emplace(model, completion);
    loadTokens_[model] = token;
    const bool ready = co_await loadModel(model, token);
    // Both entries go before the completion wakes the waiters. A waiter that asks for the model
    // again at once then finds either a ready model or a free place for a new load, not the
    // finished one.
    loadsInFlight_.erase(model);
    loadTokens_.erase(model);
    completion.complete(ready);
    co_return ready;
}

QCoro::Task<bool> LocalLLMProcessor::ensureDownloadedModelLoaded(LocalLLMModel model, QString reason)
{
    // Refuses only when there is no ready model, no running load and no file on disk. A load
    // already in flight may be a download the user started, and that one is joined instead of
    // refused.
    if (!isModelReady(model) && !loadsInFlight_.count(model) && !hasDownloadedModel(model)) {
        // A download is the user's choice alone (1 GB or more, from the network).
        localLLMLog(QStringLiteral("🧠"), QStringLiteral("%1 is not downloaded; not loading it for %2 (it downloads when chosen in the setup or Settings)")
                                             .arg(displayName(model), reason));
        co_return false;
    }
    co_return co_await ensureModelLoaded(model);
}

// Two signs are checked because the ways to stop a load differ. unloadUnselectedModels only
// cancels the token of a model that is still loading, while unloadModel and unloadAllModels also
// raise the counter: a load that started at 3 and now reads 4 is abandoned. Progress handlers
// check this first, so a late report cannot overwrite the notLoaded status of an unload.
bool LocalLLMProcessor::isLoadAbandoned(LocalLLMModel model, quint64 generation, const CancellationToken& token) const
{
    return token.isCancelled() || unloadGeneration(model) != generation;
}

// Takes a model from file or download to ready and returns false on every failure, with the status
// telling why. Each co_await can let an unload run, so the code after it asks isLoadAbandoned
// before it publishes anything. The model enters loadedFiles_ only after loading and warming have
// succeeded.
QCoro::Task<bool> LocalLLMProcessor::loadModel(LocalLLMModel model, CancellationToken token)
{
    const QString name = displayName(model);
    const QString raw = toString(model);
    // What a failed load puts back.
    const std::optional<LocalLLMModel> previousActiveModel = activeModel_;
    // Read before the load starts, because the stored choice can change while the load is
    // suspended; the failure path compares against this earlier value.
    const std::optional<LocalLLMModel> storedChoice =
        dependencies_.storedModel ? std::optional<LocalLLMModel>(dependencies_.storedModel()) : std::nullopt;
    // A new load is primed again; an unload meanwhile (a new generation) makes it give up.
    primedModels_.erase(model);
    // Taken before the first suspension. Read later, it could already include an unload that was
    // meant to stop this load.
    const quint64 generation = unloadGeneration(model);
    setStatus(model, LocalLLMStatus::loading(0.0));
    setDownloadProgress(model, 0.0);
    // Done before the other models are unloaded. unloadModel hands the active mark to another
    // loaded model when it removes the active one, so the mark would otherwise jump about and send
    // extra signals.
    setActiveModel(model);
    // One model in memory at a time: the others go before this one is read.
    unloadUnselectedModels(model, QStringLiteral("before_load"));
    localLLMLog(QStringLiteral("🧠"), QStringLiteral("Loading model: ") + name);

    // Cancelled by an unload or by the load of another model: nothing of it stays.
    const auto endCancelled = [this, model] {
        setStatus(model, LocalLLMStatus::notLoaded());
        setDownloadProgress(model, 0.0);
        if (activeModel_ == model)
            setActiveModel(std::nullopt);
    };

    std::optional<qint64> downloadMs;
    // A file already on disk is used as it is. The download runs only when there is none, and only
    // then does downloadMs get a value.
    auto file = dependencies_.modelFile ? dependencies_.modelFile(model) : std::nullopt;
    if (!file && dependencies_.download) {
        QElapsedTimer downloadTimer;
        downloadTimer.start();
        std::function<void(double)> onProgress = [this, model, generation, token](double fraction) {
            if (isLoadAbandoned(model, generation, token))
                return;
            setDownloadProgress(model, fraction);
            setStatus(model, LocalLLMStatus::loading(fraction));
        };
        auto downloaded = co_await dependencies_.download(model, onProgress, token);
        if (isLoadAbandoned(model, generation, token) || !downloaded.ok()) {
            // Asked again to choose the cleanup: an abandoned load goes back to notLoaded, a
            // failed download shows its error. A download that finished although its load was
            // abandoned has no error to read, so the message is chosen by ok() first.
            const bool cancelled = isLoadAbandoned(model, generation, token);
            const QString message = downloaded.ok() ? QStringLiteral("cancelled") : downloaded.error().message;
            if (cancelled)
                endCancelled();
            else {
                // Getting here means the load was not abandoned, so the download itself failed and
                // error() holds the reason. Its kind is passed on for the status to carry.
                setStatus(model, LocalLLMStatus::error(message, downloaded.error().kind));
                setDownloadProgress(model, 0.0);
                if (activeModel_ == model)
                    setActiveModel(std::nullopt);
            }
            localLLMLog(QStringLiteral("❌"), QStringLiteral("Trained %1 download failed: %2").arg(name, message), LogLevel::Warning);
            co_return false;
        }
        downloadMs = downloadTimer.elapsed();
        file = downloaded.value();
    }
    // Still empty only when the file is not on disk and there is no way to download it.
    if (!file) {
        setStatus(model, LocalLLMStatus::error(QStringLiteral("%1 is not downloaded").arg(name)));
        if (activeModel_ == model)
            setActiveModel(std::nullopt);
        co_return false;
    }

    // prepareSelectedModelIfNeeded stores a reason around its load. Loads started in other ways
    // have none and are counted as "direct".
    const auto loadReason = modelLoadReasons_.count(model) ? std::optional<QString>(modelLoadReasons_.at(model)) : std::nullopt;
    // With no way to ask for the memory size the machine is taken to have 64 GiB, which keeps the
    // low-memory rules from applying.
    const qint64 memory = dependencies_.physicalMemoryBytes ? dependencies_.physicalMemoryBytes() : 64 * LocalLLMWarmupPolicy::kGiB;
    // The figure the worker's allocator is held to on this machine for this reason (the CPU
    // build keeps no buffer cache to limit); logged and counted for the diagnostics.
    const qint64 limitMB = LocalLLMWarmupPolicy::cacheLimitBytes(memory, loadReason) / (1024 * 1024);
    localLLMLog(QStringLiteral("🧠"), QStringLiteral("GPU cacheLimit set to %1MB").arg(limitMB));
    countDiagnostics(QStringLiteral("performModelLoad"), QStringLiteral("mlxCacheLimitSet"),
                     QStringLiteral("limitMB=%1 model=%2 loadReason=%3")
                         .arg(limitMB)
                         .arg(raw, loadReason.value_or(QStringLiteral("direct"))));
    localLLMLog(QStringLiteral("🔍"), QStringLiteral("Loading %1 from tuskel_trained at %2")
                                         .arg(name, QFileInfo(*file).absolutePath()));

    // Only the first attempt writes the diagnostics counters and carries the download time. The
    // retry passes false and an empty time, so one load is not counted twice.
    auto attempt = co_await loadAndWarm(model, *file, true, downloadMs, generation, token);
    bool retried = false;
    if (!attempt.ok() && attempt.error().kind == LanguageModelError::Kind::outOfMemory
        && !isLoadAbandoned(model, generation, token)) {
        // Typed, not guessed from a message: free the model used longest ago and try once more.
        localLLMLog(QStringLiteral("⚠️"), QStringLiteral("Memory pressure detected, evicting LRU model..."), LogLevel::Warning);
        // Frees at most one other model, and the result is not checked: the second attempt runs
        // even when there was nothing to evict. A second out-of-memory error is final, since there
        // is no loop here.
        evictLRUModel();
        retried = true;
        attempt = co_await loadAndWarm(model, *file, false, std::nullopt, generation, token);
    }
    if (isLoadAbandoned(model, generation, token)
        || (!attempt.ok() && attempt.error().kind == LanguageModelError::Kind::cancelled)) {
        // Whatever the worker holds of it goes, and the state stays unloaded.
        dependencies_.runtime->unload(*file);
        // loadAndWarm may already have marked the model as used. The entry must go, because this
        // model never reached loadedFiles_ and no longer holds memory.
        lastUse_.erase(model);
        endCancelled();
        co_return false;
    }
    if (!attempt.ok()) {
        // A model in error keeps no memory.
        dependencies_.runtime->unload(*file);
        loadedFiles_.erase(model);
        // Dropped for the same reason as in the abandoned case: lastUse_ should not keep a model
        // that failed to load.
        lastUse_.erase(model);
        // A model the library refuses or that does not fit in memory will not run here.
        const LanguageModelError::Kind why = attempt.error().kind;
        // Out of memory and a rejected model file are reported as unsupported, since trying again
        // on this machine would end the same way. Any other error is reported as unknown.
        setStatus(model, LocalLLMStatus::error(attempt.error().message,
                                               why == LanguageModelError::Kind::outOfMemory || why == LanguageModelError::Kind::modelRejected
                                                   ? SetupFailureKind::unsupported
                                                   : SetupFailureKind::unknown));
        // The model active before, as long as it is still loaded: the active model never names
        // one that is gone.
        setActiveModel(previousActiveModel && loadedFiles_.count(*previousActiveModel) ? previousActiveModel : std::nullopt);
        // Puts the earlier stored choice back if it was changed while this load ran. Example: A is
        // stored, a load of B starts, B is stored meanwhile and then fails, so A is written again.
        // Nothing is written before onboarding is complete, when B was already the stored choice,
        // or when the store still holds A.
        const bool onboarded = dependencies_.hasCompletedOnboarding && dependencies_.hasCompletedOnboarding();
        if (onboarded && storedChoice && *storedChoice != model && dependencies_.writeStoredModel
            && dependencies_.storedModel && dependencies_.storedModel() != *storedChoice)
            dependencies_.writeStoredModel(*storedChoice);
        localLLMLog(QStringLiteral("❌"),
                    QStringLiteral("Failed to load %1%2: %3")
                        .arg(name, retried ? QStringLiteral(" even after eviction") : QString(), attempt.error().message),
                    LogLevel::Warning);
        co_return false;
    }
    // Entered before the ready status is set, so a listener on statusChanged that asks
    // isModelReady gets true. From here on eviction and unloading can also see the model.
    loadedFiles_[model] = *file;
    const LoadAttempt done = attempt.value();
    // Kept across the rewrite, because the time of the first real inference is measured by
    // performInference and not by a load.
    const std::optional<qint64> firstInferenceMs = metrics_[model].firstInferenceMs;
    metrics_[model] = LocalLLMPreparationMetrics{downloadMs, done.loadMs, done.warmupMs, firstInferenceMs};
    // After an eviction retry the time is cleared, in line with the empty value that the second
    // attempt passed to loadAndWarm.
    if (retried)
        metrics_[model].downloadMs.reset();
    Q_EMIT preparationMetricsChanged(model);
    setStatus(model, LocalLLMStatus::ready());
    if (retried)
        localLLMLog(QStringLiteral("✅"), QStringLiteral("%1 loaded after LRU eviction (loadMs=%2 warmupMs=%3)")
                                             .arg(name)
                                             .arg(done.loadMs)
                                             .arg(optionalMs(done.warmupMs)));
    else
        localLLMLog(QStringLiteral("✅"), QStringLiteral("%1 ready for inference (downloadMs=%2 loadMs=%3 warmupMs=%4)")
                                             .arg(name, optionalMs(downloadMs))
                                             .arg(done.loadMs)
                                             .arg(optionalMs(done.warmupMs)));
    co_return true;
}

// Loads the file and runs the warm-up, and hands back the two times. An abandoned load comes back
// as a cancelled error even when the worker finished its part. Unloading the file and resetting
// the status are left to loadModel, which does this in one place for both attempts. The parameters
// are taken by value because a reference could outlive its object while the coroutine is
// suspended.
QCoro::Task<Result<LocalLLMProcessor::LoadAttempt, LanguageModelError>> LocalLLMProcessor::loadAndWarm(
    LocalLLMModel model, QString file, bool firstAttempt, std::optional<qint64> downloadMs, quint64 generation,
    CancellationToken token)
{
    using Outcome = Result<LoadAttempt, LanguageModelError>;
    const QString raw = toString(model);
    const LanguageModelError cancelled{LanguageModelError::Kind::cancelled, QStringLiteral("cancelled")};
    if (firstAttempt)
        countDiagnostics(QStringLiteral("performModelLoad"), QStringLiteral("loadContainerBegin"), QStringLiteral("model=") + raw);
    // The file's load progress, for as long as the model is still loading and only ever forward
    // (after a download the status already stands at its end).
    LanguageModelRuntime::ProgressHandler onProgress = [this, model, generation, token](double fraction) {
        if (isLoadAbandoned(model, generation, token))
            return;
        const LocalLLMStatus current = status(model);
        if (current.kind == LocalLLMStatus::Kind::loading && fraction > current.progress)
            setStatus(model, LocalLLMStatus::loading(fraction));
    };
    auto loaded = co_await dependencies_.runtime->load(file, onProgress, token);
    if (!loaded.ok())
        co_return Outcome(failure(loaded.error()));
    const qint64 loadMs = loaded.value().loadMs;
    if (firstAttempt)
        countDiagnostics(QStringLiteral("performModelLoad"), QStringLiteral("loadContainerEnd"),
                         QStringLiteral("model=%1 loadMs=%2").arg(raw).arg(loadMs));
    if (isLoadAbandoned(model, generation, token))
        co_return Outcome(failure(cancelled));
    // Done before the warm-up, so lastUse_ can hold a model that is not in loadedFiles_ yet.
    // evictionOrder filters those out.
    markUsed(model);
    // First write: the load's figures beside the warm-up and first-inference times kept so far.
    const LocalLLMPreparationMetrics kept = metrics_[model];
    metrics_[model] = LocalLLMPreparationMetrics{downloadMs, loadMs, kept.warmupMs, kept.firstInferenceMs};
    Q_EMIT preparationMetricsChanged(model);
    if (firstAttempt) {
        // The division uses 1024 × 1024, not a decimal million: 838860800 parameters are logged as
        // 800M.
        localLLMLog(QStringLiteral("✅"), QStringLiteral("%1 loaded. Parameters: %2M")
                                             .arg(displayName(model))
                                             .arg(loaded.value().parameterCount / 1048576));
        // A model that was already on disk reported no download progress, so its bar is moved to
        // the end here.
        setDownloadProgress(model, 1.0);
    }
    // Without a warm-up the model is finished at this point, and the empty time shows as -1 in the
    // log.
    if (!dependencies_.warmUpAfterLoad)
        co_return LoadAttempt{loadMs, std::nullopt};
    // The warming fractions, here 0.35 and later 0.45, 0.72, 0.92 and 0.97, are fixed marks for
    // each stage and not measured progress. They rise in the order in which the stages run.
    setStatus(model, LocalLLMStatus::warming(0.35));
    if (firstAttempt)
        countDiagnostics(QStringLiteral("performModelLoad"), QStringLiteral("warmModelBegin"), QStringLiteral("model=") + raw);
    auto warmed = co_await warmModel(model, file, token);
    if (!warmed.ok())
        co_return Outcome(failure(warmed.error()));
    if (firstAttempt)
        countDiagnostics(QStringLiteral("performModelLoad"), QStringLiteral("warmModelEnd"),
                         QStringLiteral("model=%1 warmupMs=%2").arg(raw).arg(warmed.value()));
    if (isLoadAbandoned(model, generation, token))
        co_return Outcome(failure(cancelled));
    co_return LoadAttempt{loadMs, warmed.value()};
}

// Runs one tiny generation to get the model going and returns how long it took. It talks to the
// runtime directly, without the inference slot and without becoming the active run, so
// cancelActiveInferenceForDeadline does not stop it; the load's token does.
QCoro::Task<Result<qint64, LanguageModelError>> LocalLLMProcessor::warmModel(LocalLLMModel model, QString file,
                                                                          CancellationToken token)
{
    QElapsedTimer timer;
    timer.start();
    setStatus(model, LocalLLMStatus::warming(0.45));
    LanguageModelRequest request;
    request.modelPath = file;
    request.messages = QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                              {QStringLiteral("content"), QStringLiteral("Reply with exactly: warm")}}};
    // The fast profile's cache settings; greedy, no penalty, eight tokens.
    request.profile = LLMInferenceProfiles::profile(LocalLLMReasoningMode::fast, dependencies_.environment);
    request.profile.temperature = 0.0f;
    request.profile.topP = 1.0f;
    request.profile.repetitionPenalty.reset();
    request.maxTokens = 8;
    request.disableThinking = true;
    // The warm-up prompt is nobody's prefix.
    request.usePrefixCache = false;
    setStatus(model, LocalLLMStatus::warming(0.72));
    // Runs for every piece of text, but setStatus drops equal values, so the listeners hear of
    // 0.92 once.
    LanguageModelRuntime::TextHandler onText = [this, model](const QString&) { setStatus(model, LocalLLMStatus::warming(0.92)); };
    auto generated = co_await dependencies_.runtime->generate(request, onText, token);
    if (!generated.ok())
        co_return Result<qint64, LanguageModelError>(failure(generated.error()));
    const qint64 elapsed = timer.elapsed();
    localLLMLog(QStringLiteral("🔥"), QStringLiteral("Warmed %1 in %2ms. First local use can still be slower on the bigger "
                                                    "local tiers, later requests should be much faster.")
                                         .arg(displayName(model))
                                         .arg(elapsed));
    co_return Result<qint64, LanguageModelError>(elapsed);
}

// Uses a counter instead of a clock, so two uses never tie and a change of the system time cannot
// disturb the order. A larger number means a more recent use.
void LocalLLMProcessor::markUsed(LocalLLMModel model)
{
    lastUse_[model] = ++useCounter_;
}

// Lists the loaded models from the longest unused to the latest, without the selected one. With
// uses A=5, B=2 and C=9, all loaded and C selected, the order is B, A. An empty selection equals
// no model, so then nothing is held back.
std::vector<LocalLLMModel> LocalLLMProcessor::evictionOrder(const std::map<LocalLLMModel, quint64>& lastUse,
                                                            const std::set<LocalLLMModel>& loaded,
                                                            std::optional<LocalLLMModel> selected)
{
    std::vector<std::pair<quint64, LocalLLMModel>> candidates;
    for (const auto& [model, used] : lastUse) {
        if (model != selected && loaded.count(model))
            candidates.emplace_back(used, model);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LocalLLMModel> order;
    for (const auto& candidate : candidates)
        order.push_back(candidate.second);
    return order;
}

// Unloads the least recently used model that is not selected and names it, or returns nothing when
// there is no candidate. The selection asked for here is the user's, not the active mark.
std::optional<LocalLLMModel> LocalLLMProcessor::evictLRUModel()
{
    std::set<LocalLLMModel> loaded;
    for (const auto& entry : loadedFiles_)
        loaded.insert(entry.first);
    const auto selected = dependencies_.selectedModel ? dependencies_.selectedModel() : std::nullopt;
    // A model still loading is not in `loadedFiles_` yet, so a load never evicts itself.
    const std::vector<LocalLLMModel> order = evictionOrder(lastUse_, loaded, selected);
    if (order.empty()) {
        localLLMLog(QStringLiteral("⚠️"), QStringLiteral("No models available for eviction"));
        return std::nullopt;
    }
    localLLMLog(QStringLiteral("🗑️"), QStringLiteral("Evicting LRU model: ") + displayName(order.front()));
    // The first false keeps the downloaded file, so the model can be loaded again without the
    // network. The second repeats the protection of the selected model inside unloadModel.
    unloadModel(order.front(), false, false);
    return order.front();
}

// Takes one model out of memory and resets what is kept about it, and on request deletes its files
// as well. A model that is only loading has no entry in loadedFiles_: here its token is cancelled
// and its counter raised, and loadModel tells the runtime to let go when it resumes.
void LocalLLMProcessor::unloadModel(LocalLLMModel model, bool deleteCachedFiles, bool allowSelectedModel)
{
    const auto selected = dependencies_.selectedModel ? dependencies_.selectedModel() : std::nullopt;
    if (!allowSelectedModel && selected == model) {
        localLLMLog(QStringLiteral("⚠️"), QStringLiteral("Cannot unload protected model: ") + displayName(model));
        return;
    }
    // Raised for every unload, loaded or not, so that a suspended load of this model gives up even
    // if it resumes after its token entry has gone.
    ++unloadGenerations_[model];
    if (const auto load = loadTokens_.find(model); load != loadTokens_.end())
        load->second.cancel();
    // Ends a priming that is waiting for the slot. One whose generation already runs finishes,
    // then sees that the model has left loadedFiles_ and does not mark it as primed.
    if (const auto prime = primesInFlight_.find(model); prime != primesInFlight_.end())
        prime->second.token.cancel();
    if (const auto it = loadedFiles_.find(model); it != loadedFiles_.end()) {
        dependencies_.runtime->unload(it->second);
        loadedFiles_.erase(it);
    }
    // The caches are cleared as a whole, so the remaining models lose their stored prefixes too
    // and fill them again on their next run.
    clearPromptCaches(QStringLiteral("unload ") + displayName(model));
    primedModels_.erase(model);
    primesInFlight_.erase(model);
    setStatus(model, LocalLLMStatus::notLoaded());
    setDownloadProgress(model, 0.0);
    resetPreparationMetrics(model);
    lastUse_.erase(model);
    // The active mark passes to the first loaded model in map order, or to none. It must not go on
    // naming a model that is no longer in memory.
    if (activeModel_ == model)
        setActiveModel(loadedFiles_.empty() ? std::nullopt : std::optional<LocalLLMModel>(loadedFiles_.begin()->first));
    if (!deleteCachedFiles) {
        localLLMLog(QStringLiteral("🗑️"), displayName(model) + QStringLiteral(" unloaded"));
        return;
    }
    // Files are deleted after the runtime was told to unload, not while it still holds the model.
    const QStringList removed = dependencies_.deleteDownloadedFiles ? dependencies_.deleteDownloadedFiles(model) : QStringList();
    if (removed.isEmpty())
        localLLMLog(QStringLiteral("🗑️"), displayName(model) + QStringLiteral(" unloaded; no cached download found on disk"));
    else
        localLLMLog(QStringLiteral("🗑️"),
                    displayName(model) + QStringLiteral(" unloaded and deleted from disk (%1)").arg(removed.join(QStringLiteral(", "))));
}

// Deletes the downloads of all models outside the given set and returns what was removed. The
// selected and the active model are kept even if the caller left them out; since loadModel marks
// its model active at the start, this covers a model that is just being loaded.
QStringList LocalLLMProcessor::pruneDownloadedArtifacts(const std::set<LocalLLMModel>& keeping)
{
    std::set<LocalLLMModel> kept = keeping;
    if (const auto selected = dependencies_.selectedModel ? dependencies_.selectedModel() : std::nullopt)
        kept.insert(*selected);
    if (activeModel_)
        kept.insert(*activeModel_);
    QStringList removed;
    if (!dependencies_.deleteDownloadedFiles)
        return removed;
    for (LocalLLMModel model : kAllLocalLLMModels) {
        if (!kept.count(model))
            removed += dependencies_.deleteDownloadedFiles(model);
    }
    return removed;
}

void LocalLLMProcessor::unloadAllModels()
{
    for (LocalLLMModel model : kAllLocalLLMModels) {
        // Raised for all models, not just the loaded ones, so loads and downloads that are still
        // suspended give up as well.
        ++unloadGenerations_[model];
        if (const auto load = loadTokens_.find(model); load != loadTokens_.end())
            load->second.cancel();
        if (const auto prime = primesInFlight_.find(model); prime != primesInFlight_.end())
            prime->second.token.cancel();
    }
    if (activeRunToken_ && !activeRunToken_->isCancelled()) {
        localLLMLog(QStringLiteral("🛑"), QStringLiteral("Cancelling active inference (unload-all-models)"));
        activeRunToken_->cancel();
    }
    // No waiting here: the worker takes its requests in order, so the unloads below reach it after
    // the cancelled generation has ended there.
    for (const auto& [model, file] : loadedFiles_)
        dependencies_.runtime->unload(file);
    loadedFiles_.clear();
    clearPromptCaches(QStringLiteral("unload-all-models"));
    primedModels_.clear();
    primesInFlight_.clear();
    lastUse_.clear();
    setActiveModel(std::nullopt);
    // The next inference of each model counts as a first one again, in step with the metrics that
    // are reset below.
    loggedFirstInferenceKeys_.clear();
    // The statuses change after the maps above are empty, so a slot called from here finds no
    // model loaded and none primed.
    for (LocalLLMModel model : kAllLocalLLMModels) {
        setStatus(model, LocalLLMStatus::notLoaded());
        setDownloadProgress(model, 0.0);
        resetPreparationMetrics(model);
    }
    localLLMLog(QStringLiteral("🗑️"), QStringLiteral("All models unloaded"));
}

void LocalLLMProcessor::unloadUnselectedModelsPreservingSelection(const QString& reason)
{
    const auto selected = dependencies_.selectedModel ? dependencies_.selectedModel() : std::nullopt;
    // With no selection there is nothing to preserve, so this takes the full path, which also
    // cancels the running generation.
    if (!selected) {
        unloadAllModels();
        return;
    }
    unloadUnselectedModels(selected, reason);
}

void LocalLLMProcessor::clearPromptCaches(const QString& reason)
{
    // The flag is set when a run is sent with the prefix cache on. It spares the worker a request
    // when several unloads follow each other: the first one clears, the others return here.
    if (!promptCachesMayHoldEntries_)
        return;
    promptCachesMayHoldEntries_ = false;
    dependencies_.runtime->clearCaches();
    localLLMLog(QStringLiteral("🧹"), QStringLiteral("Prefix KV caches cleared (%1)").arg(reason));
}

// Unloads every loaded model except the one to keep, or all of them when none is given. The
// returned count covers loaded models only; a load that was merely called off is not in it.
int LocalLLMProcessor::unloadUnselectedModels(std::optional<LocalLLMModel> keeping, const QString& reason)
{
    // Loads of other models are called off too; they clean up after themselves.
    for (const auto& [model, token] : loadTokens_) {
        if (model != keeping)
            token.cancel();
    }
    int unloaded = 0;
    for (LocalLLMModel model : kAllLocalLLMModels) {
        if (model == keeping || !loadedFiles_.count(model))
            continue;
        unloadModel(model);
        ++unloaded;
    }
    if (unloaded > 0) {
        localLLMLog(QStringLiteral("🧹"), QStringLiteral("Unloaded %1 unselected model(s) reason=%2 selected=%3")
                                             .arg(unloaded)
                                             .arg(reason, keeping ? displayName(*keeping) : QStringLiteral("nil")));
        countDiagnostics(QStringLiteral("localModelSelection"), QStringLiteral("unloadedUnselected"),
                         QStringLiteral("count=%1 trigger=%2 selected=%3")
                             .arg(unloaded)
                             .arg(reason, keeping ? toString(*keeping) : QStringLiteral("nil")));
    }
    return unloaded;
}

// Decides whether the selected model should be loaded ahead of use, then loads and primes it. A
// ready model skips the memory policy, since it already occupies its memory, and is only primed.
// The call is counted before the first check, so the diagnostics also show calls that led to
// nothing.
QCoro::Task<void> LocalLLMProcessor::prepareSelectedModelIfNeeded(QString reason)
{
    countDiagnostics(QStringLiteral("prepareSelectedModelIfNeeded"), reason, std::nullopt);
    if (dependencies_.localModelsEnabled && !dependencies_.localModelsEnabled())
        co_return;
    const auto selected = dependencies_.selectedModel ? dependencies_.selectedModel() : std::nullopt;
    if (!selected) {
        localLLMLog(QStringLiteral("⚠️"),
                    QStringLiteral("Cannot prewarm selected local model yet (%1): selection requires reselection").arg(reason));
        co_return;
    }
    if (isModelReady(*selected)) {
        const LocalLLMModel model = *selected;
        co_await primeModelForInteractiveUseIfNeeded(model, reason);
        markUsed(model);
        localLLMLog(QStringLiteral("✅"), QStringLiteral("Selected local model already warm for %1: %2").arg(reason, displayName(model)));
        co_return;
    }
    const qint64 memory = dependencies_.physicalMemoryBytes ? dependencies_.physicalMemoryBytes()
                                                            : 64 * LocalLLMWarmupPolicy::kGiB;
    const int loaded = static_cast<int>(loadedFiles_.size());
    const int inFlight = static_cast<int>(loadsInFlight_.size());
    // Without a snapshot source the default-constructed values go into the decision.
    const LocalLLMMemorySnapshot snapshot = dependencies_.memorySnapshot ? dependencies_.memorySnapshot() : LocalLLMMemorySnapshot{};
    const LocalLLMPrewarmPolicyDecision decision = LocalLLMWarmupPolicy::decide(
        reason, snapshot.backgroundRefusal, loaded, inFlight, LocalLLMWarmupPolicy::shouldKeepPrimaryModelWarm(*selected, memory));
    const qint64 cacheLimitMB = LocalLLMWarmupPolicy::cacheLimitBytes(memory, reason) / (1024 * 1024);
    countDiagnostics(QStringLiteral("localModelPrewarmDecision"), decision.detail,
                     QStringLiteral("reason=%1 model=%2 allowed=%3 loaded=%4 inFlight=%5 cacheLimitMB=%6")
                         .arg(reason, toString(*selected), decision.allowed ? QStringLiteral("true") : QStringLiteral("false"))
                         .arg(loaded)
                         .arg(inFlight)
                         .arg(cacheLimitMB));
    // Recorded for refusals as well as approvals and before the load starts, so the figures
    // describe the moment of the decision.
    if (dependencies_.diagnostics)
        dependencies_.diagnostics->recordWarmupDecision(reason, toString(*selected), decision.allowed, decision.detail,
                                                        snapshot.appRSSMB, snapshot.sidecarRSSMB, loaded, inFlight,
                                                        static_cast<int>(cacheLimitMB));
    if (!decision.allowed) {
        localLLMLog(QStringLiteral("🧠"), QStringLiteral("Prewarm refused for %1 reason=%2 detail=%3 app=%4MB sidecars=%5MB loaded=%6 inFlight=%7")
                                             .arg(displayName(*selected), reason, decision.detail)
                                             .arg(snapshot.appRSSMB)
                                             .arg(snapshot.sidecarRSSMB)
                                             .arg(loaded)
                                             .arg(inFlight));
        co_return;
    }
    localLLMLog(QStringLiteral("🔥"), QStringLiteral("Prewarming selected local model for %1: %2").arg(reason, displayName(*selected)));
    const LocalLLMModel model = *selected;
    // Must be in place before the load, because loadModel reads it for the cache limit and the
    // diagnostics. It is removed afterwards so that a later load for another cause is not counted
    // under this reason.
    modelLoadReasons_[model] = reason;
    co_await ensureDownloadedModelLoaded(model, reason);
    modelLoadReasons_.erase(model);
    // A failed load leaves nothing to prime; the priming finds that out itself.
    co_await primeModelForInteractiveUseIfNeeded(model, reason);
}

// Makes sure that a model has answered one small interactive request. Callers that arrive during a
// priming wait for it and then return without learning whether it worked; a failure leaves the
// model unprimed, and a later call tries again.
QCoro::Task<void> LocalLLMProcessor::primeModelForInteractiveUseIfNeeded(LocalLLMModel model, QString reason)
{
    if (primedModels_.count(model)) {
        markUsed(model);
        co_return;
    }
    if (const auto running = primesInFlight_.find(model); running != primesInFlight_.end()) {
        // Copied because the entry can be erased while this caller waits.
        const SharedCompletion<bool> done = running->second.done;
        co_await done.wait();
        co_return;
    }
    InteractivePrime prime;
    prime.id = ++nextPrimeId_;
    primesInFlight_.emplace(model, prime);
    // This object may be destroyed while the priming is suspended, so the members are touched
    // below only if the pointer is still set.
    QPointer<LocalLLMProcessor> self(this);
    co_await performInteractivePrime(model, std::move(reason), prime.token);
    if (self) {
        // An unload meanwhile removed the entry already; a newer priming keeps its own.
        const auto entry = primesInFlight_.find(model);
        // The id tells two primings of the same model apart. If number 4 is removed by an unload
        // and number 5 starts, number 4 finds the entry of 5 when it ends and leaves it alone.
        if (entry != primesInFlight_.end() && entry->second.id == prime.id)
            primesInFlight_.erase(entry);
    }
    // Stands outside the check and uses the local copy, so waiters wake up even when the entry or
    // this object has gone. The value true means that the priming has ended, not that it
    // succeeded.
    prime.done.complete(true);
}

// Sends a short system and user exchange through the same path as real requests, so unlike the
// warm-up it takes the slot and may use the prefix cache. A model that is not ready, for example
// after a failed load, is left as it is.
QCoro::Task<void> LocalLLMProcessor::performInteractivePrime(LocalLLMModel model, QString reason, CancellationToken token)
{
    if (!isModelReady(model))
        co_return;
    const QString label = displayName(model);
    localLLMLog(QStringLiteral("🔥"), QStringLiteral("Priming %1 for first real interactive request (%2)").arg(label, reason));
    // From here until the status returns to ready, isModelReady answers false for this model.
    setStatus(model, LocalLLMStatus::warming(0.97));
    // The model stays as it was: ready while it is still loaded (an unload meanwhile reset it).
    const auto failed = [this, model, label](const QString& why) {
        if (loadedFiles_.count(model))
            setStatus(model, LocalLLMStatus::ready());
        localLLMLog(QStringLiteral("⚠️"),
                    QStringLiteral("Interactive prime for %1 failed (%2). We will retry on first real use.").arg(label, why),
                    LogLevel::Warning);
    };
    // The one generation slot, shared with every real request.
    while (inferenceInFlight_ && !shutdownRequested_ && !token.isCancelled()) {
        // wakeInferenceWaiters replaces slotFreed_, so the waiter keeps its own copy of the
        // completion it waits on.
        const SharedCompletion<bool> freed = slotFreed_;
        // A cancelled token must wake the wait too; otherwise the priming would stay suspended
        // until the running generation ends. The loop condition then sees the cancellation. The
        // callback is taken off again after the wait, so rounds of the loop do not pile up
        // callbacks on the token.
        const quint64 wake = token.onCancel([freed] { freed.complete(false); });
        co_await freed.wait();
        token.removeOnCancel(wake);
    }
    if (shutdownRequested_ || token.isCancelled()) {
        failed(QStringLiteral("cancelled"));
        co_return;
    }
    // Nothing suspends between the loop's last check and this line, so of several woken waiters
    // only one can take the slot.
    inferenceInFlight_ = true;
    LocalLLMInferenceSlot slot{&inferenceInFlight_, [this] { wakeInferenceWaiters(); }};
    auto message = [](const QString& role, const QString& content) {
        return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
    };
    const QJsonArray messages{message(QStringLiteral("system"), QStringLiteral("Output exactly: Ready.")),
                              message(QStringLiteral("user"), QStringLiteral("Ready."))};
    const LLMInferenceProfile profile = profileFor(LocalLLMReasoningMode::fast);
    if (shutdownRequested_ || token.isCancelled()) {
        failed(QStringLiteral("cancelled"));
        co_return;
    }
    // Eight tokens at most, no preview and no thinking: the text is thrown away, and only the
    // success of the run matters.
    auto run = co_await runManagedInference(model, messages, profile, 8, false, true);
    if (!run.ok()) {
        failed(run.error().message);
        co_return;
    }
    // Unloaded while the generation ran: a later load primes again.
    if (!loadedFiles_.count(model))
        co_return;
    // Entered before the ready status goes out, so a listener that asks selectedModelWarmupState
    // at that moment hears that the preparation is over.
    primedModels_.insert(model);
    markUsed(model);
    setStatus(model, LocalLLMStatus::ready());
    localLLMLog(QStringLiteral("✅"), QStringLiteral("%1 is now interactively primed").arg(label));
}

QCoro::Task<void> LocalLLMProcessor::handleWarmupPreferenceChange(bool useLocalLLM, std::optional<LocalLLMModel> selectedModel)
{
    if (!useLocalLLM || (dependencies_.localModelsEnabled && !dependencies_.localModelsEnabled()))
        co_return;
    if (!selectedModel) {
        localLLMLog(QStringLiteral("⚠️"), QStringLiteral("Waiting for local model reselection before auto-loading any local model"));
        co_return;
    }
    unloadUnselectedModels(selectedModel, QStringLiteral("settings_change"));
    const qint64 memory = dependencies_.physicalMemoryBytes ? dependencies_.physicalMemoryBytes()
                                                            : 64 * LocalLLMWarmupPolicy::kGiB;
    // Below the low-memory limit only the smallest choice, qwen3_5_08b_4bit, is loaded ahead of
    // use. A bigger model is not refused for good: a polish with the selected model loads it on
    // demand.
    if (memory >= LocalLLMWarmupPolicy::kLowMemoryBytes || *selectedModel == LocalLLMModel::qwen3_5_08b_4bit) {
        co_await prepareSelectedModelIfNeeded(QStringLiteral("settings_change"));
        co_return;
    }
    localLLMLog(QStringLiteral("🧠"), QStringLiteral("Skipping always-warm primary model %1 on this device budget (RAM=%2GB)")
                                         .arg(displayName(LocalLLMModel::qwen3_5_2b_4bit))
                                         .arg(memory / LocalLLMWarmupPolicy::kGiB));
}

// Only asks the run to stop. The generation then ends with a cancelled error, which
// performInference passes on as cancelled, and runManagedInference clears the token itself.
// Without a running generation, or on a second call for the same run, nothing happens.
void LocalLLMProcessor::cancelActiveInferenceForDeadline()
{
    if (!activeRunToken_ || activeRunToken_->isCancelled())
        return;
    localLLMLog(QStringLiteral("🛑"), QStringLiteral("Cancelling active inference (text-polishing-deadline)"));
    activeRunToken_->cancel();
}

void LocalLLMProcessor::prepareForProcessTermination()
{
    if (shutdownRequested_)
        return;
    // Set before the cancel and the wake-up below, because the coroutines resumed by them look at
    // this flag to decide whether to end. Repeated calls return above.
    shutdownRequested_ = true;
    if (activeRunToken_ && !activeRunToken_->isCancelled()) {
        localLLMLog(QStringLiteral("🛑"), QStringLiteral("Cancelling active inference (process-termination)"));
        activeRunToken_->cancel();
    }
    // Runs waiting for their turn see the shutdown and end.
    wakeInferenceWaiters();
}

void LocalLLMProcessor::wakeInferenceWaiters()
{
    // Waiters resume inside `complete`; the next round waits on a fresh completion.
    const SharedCompletion<bool> freed = slotFreed_;
    // Swapped before the old completion fires. If three runs wait, the first to resume takes the
    // slot, and the other two find the flag set and wait on this new completion.
    slotFreed_ = SharedCompletion<bool>();
    freed.complete(true);
}

// Builds the profile anew for every run, so a changed environment takes effect without a restart.
// The log line appears once for each distinct signature instead of once per request.
LLMInferenceProfile LocalLLMProcessor::profileFor(LocalLLMReasoningMode mode)
{
    const LLMInferenceProfile profile = LLMInferenceProfiles::profile(mode, dependencies_.environment);
    const QString signature = LLMInferenceProfiles::signature(profile, LLMInferenceProfiles::variablePrefix(mode));
    if (!loggedProfileSignatures_.contains(signature)) {
        loggedProfileSignatures_.insert(signature);
        localLLMLog(QStringLiteral("🧪"), QStringLiteral("Profile active ") + signature);
    }
    return profile;
}

// Needs a model that is ready and does not load one; otherwise the caller gets modelNotLoaded at
// once. A request without a task has it detected from its text alone.
QCoro::Task<Result<QString, LocalLLMError>> LocalLLMProcessor::polish(LocalLLMModel model, LocalLLMPolishRequest request,
                                                                      CancellationToken token)
{
    if (!isModelReady(model))
        co_return failure(LocalLLMError{LocalLLMError::Kind::modelNotLoaded, {}});
    if (!request.task)
        request.task = LLMTaskRouter::detectTask(request.text, std::nullopt);
    co_return co_await performInference(model, std::move(request), std::move(token));
}

// Returns a failure and throws nothing, despite its name. It does not fall back to the stored or
// active model, because that would run a model the user has not selected; the saved identifier is
// read for the log line only.
Result<LocalLLMModel, LocalLLMError> LocalLLMProcessor::resolvedSelectedModelOrThrow(const QString& action) const
{
    if (const auto selected = dependencies_.selectedModel ? dependencies_.selectedModel() : std::nullopt)
        return *selected;
    const auto saved = dependencies_.savedSelectedModelID ? dependencies_.savedSelectedModelID() : std::nullopt;
    localLLMLog(QStringLiteral("⚠️"), QStringLiteral("Local model selection requires reselection before %1 (savedRaw=%2)")
                                         .arg(action, saved.value_or(QStringLiteral("nil"))));
    return failure(LocalLLMError{LocalLLMError::Kind::selectionRequiresReselection, {}});
}

// Loads the selected model if its file is on disk, then polishes. The caller's token does not stop
// that load, which other callers may share; it is looked at when the load has ended.
QCoro::Task<Result<QString, LocalLLMError>> LocalLLMProcessor::polishUsingSelectedModel(LocalLLMPolishRequest request,
                                                                                        CancellationToken token)
{
    if (!request.task)
        request.task = LLMTaskRouter::detectTask(request.text, std::nullopt);
    const auto selected = resolvedSelectedModelOrThrow(QStringLiteral("polishUsingSelectedModel"));
    if (!selected.ok())
        co_return failure(selected.error());
    const LocalLLMModel model = selected.value();
    const bool ready = co_await ensureDownloadedModelLoaded(model, QStringLiteral("polish"));
    // Tested before the readiness, so a caller that gave up is told cancelled and not that the
    // model is not loaded.
    if (token.isCancelled())
        co_return failure(LocalLLMError{LocalLLMError::Kind::cancelled, {}});
    // The model can have been unloaded between the end of the load and this resume, so the answer
    // of the load is not enough.
    if (!ready || !isModelReady(model))
        co_return failure(LocalLLMError{LocalLLMError::Kind::modelNotLoaded, {}});
    co_return co_await performInference(model, std::move(request), std::move(token));
}

QCoro::Task<Result<QString, LocalLLMError>> LocalLLMProcessor::polish(LocalLLMPolishRequest request)
{
    if (!request.task)
        request.task = LLMTaskRouter::detectTask(request.text, std::nullopt);
    const auto current = dependencies_.selectedModel ? dependencies_.selectedModel() : std::nullopt;
    const LocalLLMModel routed = current ? *current
                                         : dependencies_.storedModel ? dependencies_.storedModel() : LocalLLMModel::qwen3_5_2b_4bit;
    LLMTaskRouter::routeTaskWithDecision(*request.task, request.text, routed, !current);
    const auto selected = resolvedSelectedModelOrThrow(QStringLiteral("polish"));
    if (!selected.ok())
        co_return failure(selected.error());
    const LocalLLMModel model = selected.value();
    const bool ready = co_await ensureDownloadedModelLoaded(model, QStringLiteral("polish"));
    if (!ready || !isModelReady(model))
        co_return failure(LocalLLMError{LocalLLMError::Kind::modelNotLoaded, {}});
    // Waits for the priming, but a failed one does not stop the request: performInference runs
    // next in either case. The empty token passed there means that no caller can cancel this
    // request; a deadline, unloading all models or a shutdown still can.
    co_await primeModelForInteractiveUseIfNeeded(model, QStringLiteral("first_selected_model_request"));
    co_return co_await performInference(model, std::move(request), {});
}

QCoro::Task<Result<QString, LocalLLMError>> LocalLLMProcessor::polish(QString text, QString systemPrompt)
{
    LocalLLMPolishRequest request;
    request.text = std::move(text);
    request.task = LLMTaskType::cleanup;
    request.systemPrompt = std::move(systemPrompt);
    co_return co_await polish(std::move(request));
}

// A quiet variant for callers that want text or nothing: failures of all kinds become an empty
// optional, and a model that is not ready is not loaded. A budget of 0 or less is left unset, so
// the profile's own budget rule applies. The preview stays off.
QCoro::Task<std::optional<QString>> LocalLLMProcessor::complete(Request request, CancellationToken token)
{
    if (!isModelReady(request.model) || token.isCancelled())
        co_return std::nullopt;
    LocalLLMPolishRequest polishRequest;
    polishRequest.text = request.text;
    polishRequest.task = LLMTaskType::cleanup;
    polishRequest.systemPrompt = request.systemPrompt;
    if (request.preferredTokenBudget > 0)
        polishRequest.preferredTokenBudget = request.preferredTokenBudget;
    polishRequest.publishStreamingPreview = false;
    auto result = co_await performInference(request.model, std::move(polishRequest), token);
    if (!result.ok())
        co_return std::nullopt;
    co_return result.value();
}

// Runs one generation and measures it. The caller must hold the inference slot, as
// performInference and performInteractivePrime do, because there is one activeRunToken_ and a
// second run would replace it, leaving the first out of reach of a cancel.
QCoro::Task<Result<LocalLLMProcessor::RunResult, LanguageModelError>> LocalLLMProcessor::runManagedInference(
    LocalLLMModel model, QJsonArray messages, LLMInferenceProfile profile, int maxTokens, bool publishStreaming,
    bool disableThinking)
{
    const quint64 runId = ++nextRunId_;
    CancellationToken token;
    activeRunId_ = runId;
    activeRunToken_ = token;
    if (shutdownRequested_)
        token.cancel();

    LanguageModelRequest request;
    // An unload can come between the caller's readiness check and this point, above all while
    // waiting for the slot. The path is then empty.
    request.modelPath = loadedFiles_.count(model) ? loadedFiles_.at(model) : QString();
    request.messages = std::move(messages);
    request.profile = profile;
    request.maxTokens = maxTokens;
    request.disableThinking = disableThinking;
    request.usePrefixCache = isPrefixCacheEnabled(dependencies_.environment);
    // Set before the request goes out, so an unload during the run knows that the caches need
    // clearing.
    if (request.usePrefixCache)
        promptCachesMayHoldEntries_ = true;

    QElapsedTimer stream;
    stream.start();
    QString output;
    std::optional<qint64> firstTokenMs;
    // The references point at locals of this coroutine, which stay alive while generate is awaited
    // below. The token is a copy that shares its state with activeRunToken_.
    auto onText = [this, &output, &firstTokenMs, &stream, publishStreaming, token](const QString& chunk) {
        if (shutdownRequested_)
            token.cancel();
        if (!firstTokenMs)
            firstTokenMs = stream.elapsed();
        output += chunk;
        if (publishStreaming) {
            // Listeners get the whole text so far, not the new piece: after "Hel" and "lo" the
            // second signal carries "Hello". A retry starts again from an empty output and so
            // replaces the earlier preview.
            streamingPartialOutput_ = output;
            Q_EMIT streamingPartialOutputChanged(streamingPartialOutput_);
        }
    };
    auto generated = co_await dependencies_.runtime->generate(request, onText, token);
    // The id check keeps a run that ends late from clearing the token of a newer one.
    if (activeRunId_ == runId)
        activeRunToken_.reset();
    if (!generated.ok())
        co_return failure(generated.error());

    RunResult run;
    run.generation = std::move(generated).value();
    run.generationMs = stream.elapsed();
    run.firstTokenMs = firstTokenMs;
    // Text that arrived without a single chunk has no first-token time, so the full generation
    // time is used.
    if (!firstTokenMs && !run.generation.text.isEmpty())
        run.firstTokenMs = run.generationMs;
    // The runtime's own count is preferred. Without it the number is estimated from the
    // characters, so 200 characters count as 50 tokens.
    run.generatedTokenCount = run.generation.completion ? run.generation.completion->generatedTokens
                                                        : estimatedTokens(userPerceivedCharacters(run.generation.text));
    const LanguageModelPrefixUse& prefix = run.generation.prefix;
    if (prefix.used) {
        const int promptTokens = run.generation.completion ? run.generation.completion->promptTokens : 0;
        if (prefix.reusedTokens == 0)
            localLLMLog(QStringLiteral("ℹ️"), QStringLiteral("Prefix cache miss: full prefill of %1 tokens").arg(promptTokens));
        else
            localLLMLog(QStringLiteral("⚡"), QStringLiteral("Prefix cache hit: reused %1/%2 prompt tokens, prefilling %3")
                                                 .arg(prefix.reusedTokens)
                                                 .arg(promptTokens)
                                                 .arg(prefix.prefilledTokens));
        if (prefix.stored)
            localLLMLog(QStringLiteral("✅"), QStringLiteral("Prefix cache stored at %1 prompt tokens").arg(prefix.storedTokens));
        else
            localLLMLog(QStringLiteral("⚠️"), QStringLiteral("Prefix cache store skipped: completionInfo=%1 trimmable=%2")
                                                  .arg(run.generation.completion ? QStringLiteral("yes") : QStringLiteral("no"),
                                                       prefix.trimmable ? QStringLiteral("yes") : QStringLiteral("no")));
    }
    co_return run;
}

// Builds the prompt, waits for the slot, generates, and checks the output for leaked prompt text
// and a lost beginning, with one extra run for each of the two. Up to three generations can
// therefore run under a single hold of the slot, and other requests wait until all are done.
QCoro::Task<Result<QString, LocalLLMError>> LocalLLMProcessor::performInference(LocalLLMModel model,
                                                                                 LocalLLMPolishRequest request,
                                                                                 CancellationToken callerToken)
{
    QElapsedTimer total;
    total.start();
    const QString label = displayName(model);
    const LLMTaskType task = request.task.value_or(LLMTaskType::cleanup);
    const QString taskName = toString(task);
    const LocalLLMReasoningMode mode = request.reasoningMode;
    const QString modeName = toString(mode);
    // Refers into the request, which is a by-value parameter and so lives as long as this
    // coroutine, across all its suspensions.
    const QString& text = request.text;
    const int inputWords = LLMInferenceProfiles::inputWordCount(text);

    // The prompt contract.
    const bool compact = request.preferCompactDictationPrompt && (task == LLMTaskType::cleanup || task == LLMTaskType::rewrite);
    QString prompt;
    if (compact)
        prompt = LLMTaskRouter::buildCompactDictationPrompt(task, text, request.customInstructions, request.contextProfilePrompt);
    else if (request.systemPrompt)
        prompt = *request.systemPrompt;
    else
        prompt = LLMTaskRouter::buildSecurePrompt(task, text, std::nullopt, request.customInstructions);
    if (mode == LocalLLMReasoningMode::thinking)
        prompt += kReasoningModeSuffix;

    const qint64 promptPrepMs = total.elapsed();
    const int inputChars = userPerceivedCharacters(text);
    const int estUserTokens = estimatedTokens(inputChars);
    const int estPromptTokens = estimatedTokens(userPerceivedCharacters(prompt));
    const int estTotalTokens = estUserTokens + estPromptTokens;
    localLLMLog(QStringLiteral("🔎"),
                QStringLiteral("Prompt metrics task=%1 mode=%2 compact=%3 inputChars=%4 inputWords=%5 securePromptChars=%6 "
                               "estUserTokens=%7 estPromptTokens=%8 estTotalPromptTokens=%9 promptPrepMs=%10")
                    .arg(taskName, modeName, yesNo(compact))
                    .arg(inputChars)
                    .arg(inputWords)
                    .arg(userPerceivedCharacters(prompt))
                    .arg(estUserTokens)
                    .arg(estPromptTokens)
                    .arg(estTotalTokens)
                    .arg(promptPrepMs));

    setActiveModel(model);
    markUsed(model);
    // Cleared and signalled so that the preview of the request before does not stay visible for
    // this one.
    streamingPartialOutput_.clear();
    Q_EMIT streamingPartialOutputChanged(streamingPartialOutput_);

    const LLMInferenceProfile profile = profileFor(mode);
    const int budget = LLMInferenceProfiles::tokenBudget(task, inputWords, request.preferredTokenBudget, profile,
                                                         dependencies_.environment);
    // An explicit choice in the request wins in both directions; the task's default counts only
    // when the field is empty.
    const bool publish = request.publishStreamingPreview.value_or(streamsByDefault(task));

    auto cancelledResult = [&]() -> Result<QString, LocalLLMError> {
        localLLMLog(QStringLiteral("🛑"), QStringLiteral("%1 inference cancelled task=%2 mode=%3").arg(label, taskName, modeName));
        return failure(LocalLLMError{LocalLLMError::Kind::cancelled, {}});
    };

    // One run at a time; waiting runs are woken when the slot is freed (or the caller gives up).
    while (inferenceInFlight_ && !shutdownRequested_ && !callerToken.isCancelled()) {
        const SharedCompletion<bool> freed = slotFreed_;
        const quint64 wake = callerToken.onCancel([freed] { freed.complete(false); });
        co_await freed.wait();
        callerToken.removeOnCancel(wake);
    }
    // Leaves before the slot is taken, so there is nothing to release on this way out.
    if (shutdownRequested_ || callerToken.isCancelled())
        co_return cancelledResult();
    inferenceInFlight_ = true;
    LocalLLMInferenceSlot slot{&inferenceInFlight_, [this] { wakeInferenceWaiters(); }};
    // A caller that gives up stops the generation that runs for it.
    const quint64 callerCancel = callerToken.onCancel([this] {
        // While this request holds the slot the active run can only be its own. Between two of its
        // runs the token is empty and this does nothing, which is why stopped() is asked before
        // each run.
        if (activeRunToken_)
            activeRunToken_->cancel();
    });
    // Declared after the slot and therefore destroyed before it. The callback is gone before the
    // slot is released and another request starts; in the other order a late cancel from this
    // caller could stop that other request's run.
    struct CallerCancelRemoval {
        CancellationToken token;
        quint64 id;
        ~CallerCancelRemoval() { token.removeOnCancel(id); }
    } callerCancelRemoval{callerToken, callerCancel};

    auto failedResult = [&](const LanguageModelError& error) -> Result<QString, LocalLLMError> {
        // A stopped generation is reported as cancelled and not as an inference error, so callers
        // can tell a deadline or a withdrawn request from a broken run.
        if (error.kind == LanguageModelError::Kind::cancelled)
            return cancelledResult();
        LogLine(kLocalLLMProcessorTag, QStringLiteral("❌"), LogLevel::Warning)
            .text(QStringLiteral("%1 failed after %2ms: %3").arg(label).arg(total.elapsed()).arg(error.message));
        return failure(LocalLLMError{LocalLLMError::Kind::inferenceError, error.message});
    };
    auto stopped = [&] { return shutdownRequested_ || callerToken.isCancelled(); };

    if (stopped())
        co_return cancelledResult();
    auto first = co_await runManagedInference(model, messagesFor(prompt, request), profile, budget, publish,
                                              mode == LocalLLMReasoningMode::fast);
    if (!first.ok())
        co_return failedResult(first.error());
    RunResult measured = first.value();
    QString sanitized = LLMUserFacingOutputSanitizer::sanitize(measured.generation.text);
    // The raw text is tested as well as the sanitized one. Scaffolding that the sanitizer managed
    // to remove still shows that the model was repeating its instructions, so the output is not
    // kept.
    const bool leaked = LocalLLMOutputChecks::containsPromptScaffoldLeak(measured.generation.text)
                        || LocalLLMOutputChecks::containsPromptScaffoldLeak(sanitized);
    bool retried = false;
    if (leaked) {
        localLLMLog(QStringLiteral("⚠️"),
                    QStringLiteral("Prompt scaffold leak detected task=%1 mode=%2. Retrying with strict output guard.")
                        .arg(taskName, modeName),
                    LogLevel::Warning);
        if (stopped())
            co_return cancelledResult();
        // The retry uses the fast profile with thinking off, whatever mode was asked for, and the
        // same token budget. Its output is sanitized but not tested for leaks again, so there is
        // no further round.
        auto second = co_await runManagedInference(model, messagesFor(prompt + kOutputSafetySuffix, request),
                                                   profileFor(LocalLLMReasoningMode::fast), budget, publish, true);
        if (!second.ok())
            co_return failedResult(second.error());
        // Replaces the first run's figures, so the times and token counts logged at the end belong
        // to the retry.
        measured = second.value();
        sanitized = LLMUserFacingOutputSanitizer::sanitize(measured.generation.text);
        retried = true;
    }
    QElapsedTimer postprocess;
    postprocess.start();

    QString result = sanitized;
    if (LocalLLMOutputChecks::looksLikeLeadingContentLoss(text, sanitized)) {
        localLLMLog(QStringLiteral("⚠️"),
                    QStringLiteral("Possible leading-content loss task=%1 compact=%2 inputChars=%3 outputChars=%4 estPromptTokens=%5")
                        .arg(taskName, yesNo(compact))
                        .arg(inputChars)
                        .arg(userPerceivedCharacters(sanitized))
                        .arg(estTotalTokens),
                    LogLevel::Warning);
        std::optional<LanguageModelError> retryError;
        std::optional<QString> recovered;
        // A stop at this point does not end the request as cancelled. A finished text is already
        // at hand, so the stop is noted as the retry's error and the choice below still returns a
        // result.
        if (stopped()) {
            retryError = LanguageModelError{LanguageModelError::Kind::cancelled, QStringLiteral("cancelled")};
        } else {
            // Runs with the original mode and profile and a budget of its own. The preview is off,
            // so what was already streamed is not replaced by a text that may yet be turned down.
            auto third = co_await runManagedInference(
                model, messagesFor(prompt + kContentPreservationSuffix, request), profile,
                LLMInferenceProfiles::preservationRetryBudget(budget, inputWords, dependencies_.environment), false,
                mode == LocalLLMReasoningMode::fast);
            if (third.ok())
                recovered = LLMUserFacingOutputSanitizer::sanitize(third.value().generation.text);
            else
                retryError = third.error();
        }
        // The new text is taken only if it is not empty and passes the same test that the earlier
        // one failed.
        if (recovered && !recovered->isEmpty() && !LocalLLMOutputChecks::looksLikeLeadingContentLoss(text, *recovered)) {
            localLLMLog(QStringLiteral("✅"), QStringLiteral("Recovered from leading-content loss task=%1 outputChars=%2")
                                                 .arg(taskName)
                                                 .arg(userPerceivedCharacters(*recovered)));
            result = *recovered;
            retried = true;
        } else if (task == LLMTaskType::cleanup) {
            if (retryError)
                localLLMLog(QStringLiteral("🛡️"),
                            QStringLiteral("Cleanup fallback to original text after preservation retry error: %1")
                                .arg(retryError->message));
            else
                localLLMLog(QStringLiteral("🛡️"),
                            QStringLiteral("Cleanup fallback to original text due persistent leading-content loss"));
            // A cleanup may give back the user's own words unchanged, which loses no content. For
            // other tasks the original would not be an answer, for instance to a summary, so they
            // keep the sanitized output despite the warning.
            result = text;
        }
    }

    const qint64 totalMs = total.elapsed();
    const auto& completion = measured.generation.completion;
    // Tokens per second from the runtime's figures: 120 tokens in 4 seconds give 30.0. Without
    // figures, or with a time of zero, it stays 0.0 and no division takes place.
    const double tps = completion && completion->generationSeconds > 0
                           ? completion->generatedTokens / completion->generationSeconds
                           : 0.0;
    localLLMLog(QStringLiteral("🧠"),
                QStringLiteral("%1 completed %2 mode=%3 retry=%4 in %5ms (promptPrep=%6ms generation=%7ms postprocess=%8ms "
                               "firstToken=%9ms), outputChars=%10 outputTokens=%11 maxTokensCap=%12 tps=%13")
                    .arg(label, taskName, modeName, yesNo(retried))
                    .arg(totalMs)
                    .arg(promptPrepMs)
                    .arg(measured.generationMs)
                    .arg(postprocess.elapsed())
                    .arg(optionalMs(measured.firstTokenMs))
                    .arg(userPerceivedCharacters(result))
                    .arg(measured.generatedTokenCount)
                    .arg(budget)
                    .arg(tps, 0, 'f', 1));

    const QString metricsKey = toString(model);
    // Taken once per model until unloadAllModels clears the keys. The time runs from the entry
    // into this method, so it includes the wait for the slot and any retries, not just the
    // generation.
    if (!loggedFirstInferenceKeys_.contains(metricsKey)) {
        loggedFirstInferenceKeys_.insert(metricsKey);
        LocalLLMPreparationMetrics& metrics = metrics_[model];
        metrics.firstInferenceMs = totalMs;
        Q_EMIT preparationMetricsChanged(model);
        localLLMLog(QStringLiteral("📏"), QStringLiteral("First live inference for %1 completed in %2ms (downloadMs=%3 "
                                                         "loadMs=%4 warmupMs=%5)")
                                             .arg(label)
                                             .arg(totalMs)
                                             .arg(optionalMs(metrics.downloadMs), optionalMs(metrics.containerLoadMs),
                                                  optionalMs(metrics.warmupMs)));
    }
    co_return result;
}

}  // namespace ploxen
