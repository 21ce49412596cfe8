#pragma once

// The on-device language-model runtime of the application: it turns one text request into one
// cleaned model answer (prompt contract, generation profile and token budget, one generation at a
// time, streamed preview, the scaffold-leak and content-loss retries, the sanitizer), and keeps
// the status of the two catalog models. The generation itself runs in the inference worker through
// a LanguageModelRuntime, which also keeps each model's prompt-prefix cache. Main thread only.

#include "diagnostics/RuntimeDiagnosticsService.h"
#include "llm/LLMInferenceProfile.h"
#include "llm/LLMTaskType.h"
#include "llm/LanguageModelRuntime.h"
#include "llm/LocalLLMWarmupPolicy.h"
#include "llm/LocalLLMWarmupService.h"
#include "platform/SharedCompletion.h"
#include "records/LocalLLMModel.h"
#include "records/LocalLLMStatus.h"
#include "settings/SettingsServices.h"
#include "text/LocalFormattingModel.h"

#include <QObject>
#include <QSet>

#include <map>
#include <set>
#include <vector>

namespace ploxen {

struct LocalLLMError {
    enum class Kind { inferenceError, modelNotLoaded, selectionRequiresReselection, cancelled };
    Kind kind = Kind::inferenceError;
    QString message;  // what the inference error carries

    QString description() const;
    bool operator==(const LocalLLMError&) const = default;
};

// Why a model download failed: the message to log and the kind screens choose their words from.
struct LocalLLMDownloadFailure {
    QString message;
    SetupFailureKind kind = SetupFailureKind::unknown;
};

struct LocalLLMPreparationMetrics {
    std::optional<qint64> downloadMs;
    std::optional<qint64> containerLoadMs;
    std::optional<qint64> warmupMs;
    std::optional<qint64> firstInferenceMs;
    bool operator==(const LocalLLMPreparationMetrics&) const = default;
};

struct LocalLLMPolishRequest {
    QString text;
    std::optional<LLMTaskType> task;  // none: detected from the text
    std::optional<QString> systemPrompt;
    std::optional<QString> customInstructions;
    bool preferCompactDictationPrompt = false;
    std::optional<QString> contextProfilePrompt;
    LocalLLMReasoningMode reasoningMode = LocalLLMReasoningMode::fast;
    std::optional<int> preferredTokenBudget;
    std::optional<bool> publishStreamingPreview;  // none: the task's default
};

class LocalLLMProcessor final : public QObject,
                                public LocalFormattingModel,
                                public LocalLLMWarmupService,
                                public LocalLLMRuntimeService {
    Q_OBJECT
public:
    struct Dependencies {
        LanguageModelRuntime* runtime = nullptr;
        LLMInferenceProfiles::Environment environment = LLMInferenceProfiles::processEnvironment();
        // The GGUF file of a model, or none while it is not on this machine.
        std::function<std::optional<QString>(LocalLLMModel)> modelFile;
        // Downloads a model that is not on this machine (reporting fractions) and gives its file,
        // or the message of what went wrong; none: models are never downloaded.
        using Download = std::function<QCoro::Task<Result<QString, LocalLLMDownloadFailure>>(
            LocalLLMModel, std::function<void(double)>, CancellationToken)>;
        Download download;
        // Whether onboarding is done and local models are switched on; true when not given.
        std::function<bool()> localModelsEnabled;
        // Physical memory of the machine; the memory snapshot taken for each warm-up decision.
        std::function<qint64()> physicalMemoryBytes;
        std::function<LocalLLMMemorySnapshot()> memorySnapshot;
        // Runs one tiny generation after each load so that the first real request is fast.
        bool warmUpAfterLoad = false;
        // The settings store's resolved selection; none while the user must pick a model again.
        std::function<std::optional<LocalLLMModel>()> selectedModel;
        // The saved selection's stored identifier, for the log when it no longer names a model.
        std::function<std::optional<QString>()> savedSelectedModelID;
        // Deletes a model's downloaded files; the locations removed.
        std::function<QStringList(LocalLLMModel)> deleteDownloadedFiles;
        // The stored model standing in for the selection while it must be chosen again.
        std::function<LocalLLMModel()> storedModel;
        // Writes the stored model choice back (a failed load restores the one it found), once the
        // user has completed onboarding.
        std::function<void(LocalLLMModel)> writeStoredModel;
        std::function<bool()> hasCompletedOnboarding;
        // Counts warm-ups, their decisions and unloads; none: nothing is counted.
        RuntimeDiagnosticsService* diagnostics = nullptr;
    };

    // Whether the selected model is still on its way to being usable, and whether it is.
    struct WarmupState {
        bool isPreparing = false;
        bool isReady = false;
        bool operator==(const WarmupState&) const = default;
    };

    explicit LocalLLMProcessor(Dependencies dependencies, QObject* parent = nullptr);
    ~LocalLLMProcessor() override;

    // The given model, which must already be ready. A cancelled token stops the generation at its
    // next token (or its wait for the model) and answers as cancelled.
    QCoro::Task<Result<QString, LocalLLMError>> polish(LocalLLMModel model, LocalLLMPolishRequest request,
                                                       CancellationToken token = {});
    // The selected model, loaded when needed.
    QCoro::Task<Result<QString, LocalLLMError>> polishUsingSelectedModel(LocalLLMPolishRequest request,
                                                                         CancellationToken token = {});
    // The selected model, loaded when needed and primed before the run; the router's decision for
    // the task is recorded.
    QCoro::Task<Result<QString, LocalLLMError>> polish(LocalLLMPolishRequest request);
    // Clean-up of `text` with a given system prompt, as `polish(request)` with the clean-up task.
    QCoro::Task<Result<QString, LocalLLMError>> polish(QString text, QString systemPrompt);

    // Runs one tiny generation on a ready model before its first real interactive request, once
    // per load; callers for one model share one priming. Never fails: a failed priming is logged
    // and simply runs again next time.
    QCoro::Task<void> primeModelForInteractiveUseIfNeeded(LocalLLMModel model, QString reason);
    bool isInteractivelyPrimedForDiagnostics(LocalLLMModel model) const { return primedModels_.count(model) > 0; }

    // Loads the model when it is not ready; whether it is ready afterwards. One model is in memory
    // at a time: a load unloads the others first. A failed load leaves the model in `error` with
    // nothing of it in memory.
    // This is the user's own request (the setup step, Settings, the Home card's retry): a model
    // not downloaded yet is downloaded first.
    QCoro::Task<bool> ensureModelLoaded(LocalLLMModel model);
    // As ensureModelLoaded for the roads the user did not ask for (warm-ups at activation, after a
    // settings change or at rest, a clean-up or text command wanting the model): a model that is
    // not downloaded is left alone, never fetched, and its state is not touched.
    QCoro::Task<bool> ensureDownloadedModelLoaded(LocalLLMModel model, QString reason);
    // Unloads one model: its pending load and priming are called off, its caches cleared and its
    // state reset. Without `allowSelectedModel` the selected model is protected; with
    // `deleteCachedFiles` its downloaded files go too.
    void unloadModel(LocalLLMModel model, bool deleteCachedFiles, bool allowSelectedModel);
    // As the local-model settings rows unload: the files stay, the selected model may go.
    void unloadModel(LocalLLMModel model) { unloadModel(model, false, true); }
    // Unloads every model; the running generation is cancelled and left to end in the worker,
    // which frees the models after it.
    void unloadAllModels();
    // The memory manager's routine clean-up: every model but the selected one (all without one).
    void unloadUnselectedModelsPreservingSelection(const QString& reason);
    // Unloads the loaded model used longest ago, never the selected one; which one, if any. A load
    // first unloads every other model, so after an out-of-memory load it mostly finds none and the
    // load simply tries once more.
    std::optional<LocalLLMModel> evictLRUModel();
    // The models eviction may take, the one used longest ago first: loaded, with a last use
    // (larger is later), and not the selected one.
    static std::vector<LocalLLMModel> evictionOrder(const std::map<LocalLLMModel, quint64>& lastUse,
                                                    const std::set<LocalLLMModel>& loaded,
                                                    std::optional<LocalLLMModel> selected);
    // Unloads every loaded model but `keeping`; how many were unloaded.
    int unloadUnselectedModels(std::optional<LocalLLMModel> keeping, const QString& reason);
    // Loads the selected model ahead of use when the warm-up policy allows it for `reason`.
    QCoro::Task<void> prepareSelectedModelIfNeeded(QString reason);
    // A change of "use local models" or of the selected model: the other model goes, the selected
    // one is warmed where the machine allows.
    QCoro::Task<void> handleWarmupPreferenceChange(bool useLocalLLM, std::optional<LocalLLMModel> selectedModel);
    LocalLLMStatus status(LocalLLMModel model) const override;
    // The status of the active model, else the most advanced one: ready, then loading or warming,
    // then an error, else not loaded.
    LocalLLMStatus status() const;
    // Some model is ready.
    bool isAvailable() const;
    // The active model, else the resolved selection, else the stored model; setting it sets the
    // active model.
    std::optional<LocalLLMModel> selectedModel() const;
    void setSelectedModel(LocalLLMModel model);
    // A ready model counts as warmed up only once it is primed.
    WarmupState selectedModelWarmupState(bool treatNotLoadedAsPreparing) const;
    int loadedModelCountForDiagnostics() const { return int(loadedFiles_.size()); }
    int inFlightLoadCountForDiagnostics() const { return int(loadsInFlight_.size()); }
    // Deletes the downloaded files of every model but `keeping`, the selected and the active one;
    // nothing is unloaded. The locations removed.
    QStringList pruneDownloadedArtifacts(const std::set<LocalLLMModel>& keeping) override;
    bool isModelReady(LocalLLMModel model) const override;
    // A complete copy of the model's files is on this computer.
    bool hasDownloadedModel(LocalLLMModel model) const;
    std::optional<LocalLLMPreparationMetrics> preparationMetrics(LocalLLMModel model) const;
    // The download's fraction while the model is being downloaded, else 0.
    double downloadProgress(LocalLLMModel model) const;

    // Stops the generation that runs now (the text polisher's deadline); nothing when none runs.
    void cancelActiveInferenceForDeadline();
    // At quit, called synchronously from the quit path: refuses new runs and stops the running
    // generation. No event loop is spun; the worker ends with the application.
    void prepareForProcessTermination() override;
    bool isShutdownRequested() const { return shutdownRequested_; }
    // How often the model was unloaded; a load that sees it change abandons its result.
    quint64 unloadGeneration(LocalLLMModel model) const;
    bool isInferenceInFlight() const { return inferenceInFlight_; }

    QString streamingPartialOutput() const { return streamingPartialOutput_; }
    std::optional<LocalLLMModel> activeModel() const { return activeModel_; }

    // LocalFormattingModel: the sentence pipeline's short completions with a system prompt.
    QCoro::Task<std::optional<QString>> complete(Request request, CancellationToken token) override;
    // LocalLLMWarmupService
    bool isSelectedModelPreparing() const override;

    // The prefix cache is on unless PLOXEN_PREFIX_CACHE is exactly "0".
    static bool isPrefixCacheEnabled(const LLMInferenceProfiles::Environment& environment);

Q_SIGNALS:
    void streamingPartialOutputChanged(const QString& text);
    void statusChanged(LocalLLMModel model);
    void activeModelChanged();
    void downloadProgressChanged(LocalLLMModel model);
    void preparationMetricsChanged(LocalLLMModel model);

private:
    struct RunResult {
        LanguageModelGeneration generation;
        int generatedTokenCount = 0;
        qint64 generationMs = 0;
        std::optional<qint64> firstTokenMs;
    };

    QCoro::Task<Result<QString, LocalLLMError>> performInference(LocalLLMModel model, LocalLLMPolishRequest request,
                                                                 CancellationToken callerToken);
    QCoro::Task<Result<RunResult, LanguageModelError>> runManagedInference(LocalLLMModel model, QJsonArray messages,
                                                                           LLMInferenceProfile profile, int maxTokens,
                                                                           bool publishStreaming, bool disableThinking);
    struct LoadAttempt {
        qint64 loadMs = 0;
        std::optional<qint64> warmupMs;
    };
    QCoro::Task<bool> loadModel(LocalLLMModel model, CancellationToken token);
    // Loads the file and warms the model; the first attempt counts its stages and reports the
    // download done.
    QCoro::Task<Result<LoadAttempt, LanguageModelError>> loadAndWarm(LocalLLMModel model, QString file, bool firstAttempt,
                                                                     std::optional<qint64> downloadMs, quint64 generation,
                                                                     CancellationToken token);
    bool isLoadAbandoned(LocalLLMModel model, quint64 generation, const CancellationToken& token) const;
    QCoro::Task<void> performInteractivePrime(LocalLLMModel model, QString reason, CancellationToken token);
    Result<LocalLLMModel, LocalLLMError> resolvedSelectedModelOrThrow(const QString& action) const;
    void clearPromptCaches(const QString& reason);
    void wakeInferenceWaiters();
    void markUsed(LocalLLMModel model);
    QCoro::Task<Result<qint64, LanguageModelError>> warmModel(LocalLLMModel model, QString file, CancellationToken token);
    LLMInferenceProfile profileFor(LocalLLMReasoningMode mode);
    void setStatus(LocalLLMModel model, LocalLLMStatus status);
    void setActiveModel(std::optional<LocalLLMModel> model);
    void setDownloadProgress(LocalLLMModel model, double fraction);
    void resetPreparationMetrics(LocalLLMModel model);
    void countDiagnostics(const QString& event, const std::optional<QString>& reason, const std::optional<QString>& extra);

    Dependencies dependencies_;
    std::map<LocalLLMModel, LocalLLMStatus> statuses_;
    std::map<LocalLLMModel, QString> loadedFiles_;
    std::map<LocalLLMModel, LocalLLMPreparationMetrics> metrics_;
    std::map<LocalLLMModel, SharedCompletion<bool>> loadsInFlight_;
    std::map<LocalLLMModel, CancellationToken> loadTokens_;
    std::map<LocalLLMModel, quint64> unloadGenerations_;
    // The warm-up reason of a model's running load, while it runs.
    std::map<LocalLLMModel, QString> modelLoadReasons_;
    struct InteractivePrime {
        quint64 id = 0;
        SharedCompletion<bool> done;
        CancellationToken token;
    };
    std::map<LocalLLMModel, InteractivePrime> primesInFlight_;
    std::set<LocalLLMModel> primedModels_;
    quint64 nextPrimeId_ = 0;
    // Whether a generation may have left a prefix cache in the worker since the last clearing.
    bool promptCachesMayHoldEntries_ = false;
    std::map<LocalLLMModel, double> downloadProgress_;
    // Order of last use (a counter, not a clock: only the order matters).
    std::map<LocalLLMModel, quint64> lastUse_;
    quint64 useCounter_ = 0;
    SharedCompletion<bool> slotFreed_;
    QSet<QString> loggedFirstInferenceKeys_;
    QSet<QString> loggedProfileSignatures_;
    bool inferenceInFlight_ = false;
    bool shutdownRequested_ = false;
    quint64 activeRunId_ = 0;
    quint64 nextRunId_ = 0;
    std::optional<CancellationToken> activeRunToken_;
    std::optional<LocalLLMModel> activeModel_;
    QString streamingPartialOutput_;
};

}  // namespace ploxen
