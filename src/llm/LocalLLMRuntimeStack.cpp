/*
 * Builds and owns the chain that runs local language models: inference client, runtime, model
 * downloader and processor. The constructor wires them bottom up and hands the processor its
 * surroundings as callbacks for settings, model files, downloads and memory. Two settings
 * observers then feed later preference changes back to the processor. The callbacks hold plain
 * pointers to the settings store and to members, so the store must outlive the stack, and the
 * destructor first ends pending work, then detaches the observers, and only then lets the members
 * go.
 */
#include "llm/LocalLLMRuntimeStack.h"

#include "diagnostics/RuntimeDiagnostics.h"
#include "inference/InferenceClient.h"
#include "llm/LanguageModelRuntime.h"
#include "llm/LocalLLMModelLocation.h"
#include "llm/LocalLLMProcessor.h"
#include "llm/LocalModelWarmupPreferenceChanges.h"
#include "llm/TrainedModelDownloader.h"
#include "platform/Async.h"
#include "platform/NetworkRepliesInFlight.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QNetworkAccessManager>

namespace ploxen {

namespace {

// MemTotal of /proc/meminfo; 0 when it cannot be read.
qint64 localLLMPhysicalMemoryBytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    // The whole file is read at once because files under /proc report a size of 0.
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemTotal:")) {
            // Runs of spaces collapse before the split, so "MemTotal:    8000000 kB" gives three
            // fields, and the second, in units of 1024 bytes, becomes 8192000000. A number that
            // does not parse also gives 0.
            const QList<QByteArray> fields = line.simplified().split(' ');
            return fields.size() >= 2 ? fields.at(1).toLongLong() * 1024 : 0;
        }
    }
    return 0;
}

}  // namespace

// Declaration order matters, since members are destroyed in reverse: the preference changes go
// before the processor they call, the processor before the runtime and downloader it points to,
// the runtime before its inference client, and the downloader before the network manager.
struct LocalLLMRuntimeStack::Members {
    QNetworkAccessManager network;
    std::unique_ptr<TrainedModelDownloader> downloader;
    std::unique_ptr<InferenceClient> inference;
    std::unique_ptr<WorkerLanguageModelRuntime> runtime;
    std::unique_ptr<LocalLLMProcessor> processor;
    std::unique_ptr<LocalModelWarmupPreferenceChanges> preferenceChanges;
    // Not owned; kept so that the destructor can remove the two observers by the ids below.
    SettingsStore* settings = nullptr;
    quint64 useObserver = 0;
    quint64 selectionObserver = 0;
};

void LocalLLMRuntimeStack::setRecordingProbe(std::function<bool()> isRecording)
{
    members_->runtime->setRecordingProbe(std::move(isRecording));
}

LocalLLMRuntimeStack::LocalLLMRuntimeStack(SettingsStore& settings, Scheduler& scheduler,
                                           const QProcessEnvironment& environment,
                                           std::function<LocalLLMMemorySnapshot()> memory)
    : members_(std::make_unique<Members>())
{
    InferenceClient::Options options;
    options.environment = environment;
    members_->inference = std::make_unique<InferenceClient>(options, scheduler);
    members_->runtime = std::make_unique<WorkerLanguageModelRuntime>(*members_->inference);
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = members_->runtime.get();
    // Unset is told apart from set but empty here, whereas the variable lambda further down
    // returns an empty string for both.
    dependencies.environment = [environment](const QString& name) -> std::optional<QString> {
        if (!environment.contains(name))
            return std::nullopt;
        return environment.value(name);
    };
    // This one root is copied into the lookup, download and delete callbacks, so they all work on
    // the same folder. It is fixed at construction; a later change of the environment has no
    // effect.
    const QString root = environment.contains(QStringLiteral("PLOXEN_LOCAL_LLM_MODELS"))
                             ? environment.value(QStringLiteral("PLOXEN_LOCAL_LLM_MODELS"))
                             : LocalLLMModelLocation::managedRoot();
    dependencies.modelFile = [root](LocalLLMModel model) { return LocalLLMModelLocation::availableModelFile(model, root); };
    const auto variable = [environment](const QString& name) { return environment.value(name); };
    TrainedModelDownloader::Options downloadOptions;
    downloadOptions.base = TrainedModelManifest::configuredBase(variable);
    downloadOptions.root = root;
    members_->downloader = std::make_unique<TrainedModelDownloader>(downloadOptions, members_->network);
    // This lambda is a coroutine that reads its captures again after the await, and captures live
    // in the closure, not in the coroutine frame. The closure, and the downloader it points to,
    // must therefore outlive a running download.
    dependencies.download = [downloader = members_->downloader.get(), root,
                             catalogue = TrainedModelManifest::catalogueFolder(variable)](
                                LocalLLMModel model, std::function<void(double)> progress,
                                CancellationToken token) -> QCoro::Task<Result<QString, LocalLLMDownloadFailure>> {
        using R = Result<QString, LocalLLMDownloadFailure>;
        // Without a manifest there is nothing to fetch, so its error is passed on in the
        // download's failure type before any transfer starts.
        auto manifest = TrainedModelManifest::bundled(toString(model), catalogue);
        if (!manifest.ok())
            co_return R(failure(LocalLLMDownloadFailure{manifest.error().message(), manifest.error().setupFailure()}));
        const QString folder = LocalLLMModelLocation::trainedArtifactLocation(model, root);
        auto downloaded = co_await downloader->download(manifest.value(), folder, progress, token);
        if (!downloaded.ok())
            co_return R(failure(LocalLLMDownloadFailure{downloaded.error().message(), downloaded.error().setupFailure()}));
        // Success is judged by the same lookup that modelFile uses, so a path returned here is one
        // that lookup found. If it finds nothing after a finished download, the result is a
        // failure with the default message and an unknown kind.
        const auto file = LocalLLMModelLocation::availableModelFile(model, root);
        if (!file)
            co_return R(failure(LocalLLMDownloadFailure{TrainedModelDownloadError{}.message(), SetupFailureKind::unknown}));
        co_return R(*file);
    };
    SettingsStore* store = &settings;
    // The settings callbacks read the store at each call rather than copying values now, so the
    // processor sees the current selection.
    dependencies.selectedModel = [store] { return store->resolvedSelectedLLMModel(); };
    dependencies.savedSelectedModelID = [store] { return store->localLLMSelectionResolution().savedRawValue(); };
    dependencies.deleteDownloadedFiles = [root](LocalLLMModel model) { return LocalLLMModelLocation::removeDownloadedArtifacts(model, root); };
    // Local models stay off until onboarding is complete, even if the setting is already on.
    dependencies.localModelsEnabled = [store] { return store->hasCompletedOnboarding() && store->useLocalLLM(); };
    dependencies.physicalMemoryBytes = [] { return localLLMPhysicalMemoryBytes(); };
    // May be an empty function, as the constructor's default argument is.
    dependencies.memorySnapshot = std::move(memory);
    dependencies.storedModel = [store] { return store->localLLMModel(); };
    dependencies.writeStoredModel = [store](LocalLLMModel model) { store->localLLMModel = model; };
    dependencies.hasCompletedOnboarding = [store] { return store->hasCompletedOnboarding(); };
    dependencies.diagnostics = &RuntimeDiagnostics::shared();
    dependencies.warmUpAfterLoad = true;
    members_->processor = std::make_unique<LocalLLMProcessor>(std::move(dependencies));

    // Later changes of "use local models" and of the selection unload the other model and warm
    // the selected one; the values at start cause nothing.
    LocalLLMProcessor* processor = members_->processor.get();
    // The starting values are passed in as the baseline against which later changes are measured.
    members_->preferenceChanges = std::make_unique<LocalModelWarmupPreferenceChanges>(
        settings.useLocalLLM(), settings.resolvedSelectedLLMModel(),
        [processor](bool useLocalLLM, std::optional<LocalLLMModel> model) {
            // An observer callback cannot await, so the change runs as a detached task under a
            // name.
            startDetached(processor->handleWarmupPreferenceChange(useLocalLLM, model),
                          QStringLiteral("LocalLLMProcessor.warmupPreferenceChange"));
        });
    members_->settings = store;
    LocalModelWarmupPreferenceChanges* changes = members_->preferenceChanges.get();
    // Observers hear the new value before it is stored.
    members_->useObserver = settings.useLocalLLM.observe([changes](const bool& value) { changes->useLocalLLMChanged(value); });
    members_->selectionObserver = settings.localLLMSelectionResolution.observe(
        [changes](const LocalLLMSelectionResolution& value) { changes->selectedModelChanged(value.resolvedModel()); });
}

// Defined here because destroying the unique pointer needs the complete Members type, which the
// header only declares.
LocalLLMRuntimeStack::~LocalLLMRuntimeStack()
{
    // What still waits on the worker hears now, while the processor that awaits it still exists.
    members_->inference->close();
    // A model download still running ends as stopped, for the same reason, and one whose digest
    // read ends later starts no request of its own.
    members_->downloader->close();
    // Comes after the downloader is closed, so that no new request follows the replies ended here.
    endRepliesInFlight(members_->network);
    // The observers hold a raw pointer to the preference changes, which die with the members after
    // this body. The store lives on, and an observer left in it would call a destroyed object.
    members_->settings->useLocalLLM.removeObserver(members_->useObserver);
    members_->settings->localLLMSelectionResolution.removeObserver(members_->selectionObserver);
}

LocalLLMProcessor& LocalLLMRuntimeStack::processor()
{
    return *members_->processor;
}

qint64 LocalLLMRuntimeStack::workerProcessId() const
{
    return members_->inference->workerProcessId();
}

}  // namespace ploxen
