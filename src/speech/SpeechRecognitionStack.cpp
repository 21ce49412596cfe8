/*
 * Builds the parts of speech recognition inside one constructor, in the order in which they depend
 * on each other, and hands out the finished provider registry, by reference from the stack or
 * through a file-wide pointer. Later parts keep raw pointers or references to earlier ones, so
 * construction order and member order belong together. On destruction the pending work of the
 * worker client, the model cache and the network is ended first, and the objects go only after
 * that.
 */
#include "speech/SpeechRecognitionStack.h"

#include "inference/InferenceClient.h"
#include "platform/AppPaths.h"
#include "platform/NetworkRepliesInFlight.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "settings/SupabaseRuntimeConfig.h"
#include "speech/GroqCloudProvider.h"
#include "speech/ModelRegistry.h"
#include "speech/OnDeviceSpeechEngine.h"
#include "speech/ProviderManager.h"
#include "speech/SonvaleModelCache.h"

#include <QDir>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace ploxen {

namespace {
// Not owned. The newest stack sets it, and a stack that ends clears it only if it still points to
// its own registry.
ProviderManager* currentSpeechRegistry = nullptr;
}

// Destruction runs in reverse order of declaration: the registry with its providers goes first,
// the network manager and the settings last. A new member belongs below everything it points to.
struct SpeechRecognitionStack::Members {
    std::unique_ptr<SpeechSettings> settings;
    QNetworkAccessManager network;
    std::unique_ptr<SonvaleModelCache> modelCache;
    std::unique_ptr<ModelRegistry> modelRegistry;
    std::unique_ptr<InferenceClient> inference;
    std::unique_ptr<WorkerSpeechEngine> engine;
    std::unique_ptr<ProviderManager> registry;
};

SpeechRecognitionStack::SpeechRecognitionStack(SettingsStore& store, AccountDataScope& accountScope, Scheduler& scheduler,
                                               const QProcessEnvironment& environment, SpeechTelemetry* telemetry)
    : members_(std::make_unique<Members>())
{
    members_->settings = SpeechSettings::over(store);
    SonvaleModelCache::Options cacheOptions;
    cacheOptions.hubCache = environment.value(QStringLiteral("HF_HUB_CACHE"));
    // An unset variable and one set to nothing both end up here.
    if (cacheOptions.hubCache.isEmpty())
        cacheOptions.hubCache = QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("huggingface/models"));
    cacheOptions.hubEndpoint = QUrl(environment.value(QStringLiteral("HF_ENDPOINT"), QStringLiteral("https://huggingface.co")));
    members_->modelCache = std::make_unique<SonvaleModelCache>(cacheOptions, members_->network);
    members_->modelRegistry = std::make_unique<ModelRegistry>(QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("models")));
    InferenceClient::Options inferenceOptions;
    inferenceOptions.environment = environment;
    members_->inference = std::make_unique<InferenceClient>(inferenceOptions, scheduler);
    members_->engine = std::make_unique<WorkerSpeechEngine>(*members_->inference);

    SpeechSettings* settings = members_->settings.get();
    SonvaleParakeetProvider::Dependencies local;
    local.engine = members_->engine.get();
    local.modelCache = members_->modelCache.get();
    // Reads the setting at each call, so a change made while the application runs is seen without
    // rebuilding the provider.
    local.liveStreamingEnabled = [settings] { return settings->liveStreamingEnabled(); };
    GroqCloudProvider::Dependencies cloud;
    cloud.settings = settings;
    cloud.managed = &ManagedCloudTranscription::live();
    cloud.network = &members_->network;
    // Direct requests trust what every other request of the application trusts: the system's
    // authorities and those the backend configuration adds.
    if (const auto file = SupabaseRuntimeConfig::certificatesFile(SupabaseRuntimeConfig::live())) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(*file, QSsl::Pem);
        // A file that yields no certificate leaves `sslConfiguration` as the provider's
        // dependencies default it.
        if (!extra.isEmpty()) {
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            // The setter replaces the whole list, so the existing authorities are passed along
            // with the extra ones; the extra ones alone would shut out ordinary servers.
            configuration.setCaCertificates(configuration.caCertificates() + extra);
            cloud.sslConfiguration = configuration;
        }
    }
    ProviderManager::Dependencies deps;
    deps.settings = settings;
    deps.defaults = accountScope.defaultsDomain().standard();
    deps.modelCache = members_->modelCache.get();
    deps.scheduler = &scheduler;
    deps.telemetry = telemetry;
    deps.modelRegistry = members_->modelRegistry.get();
    deps.preferredSystemLanguages = [] { return QLocale::system().uiLanguages(); };
    deps.isSignedIn = [] { return ManagedCloudTranscription::live().isSignedIn(); };
    members_->registry = std::make_unique<ProviderManager>(deps, std::make_unique<SonvaleParakeetProvider>(local),
                                                         std::make_unique<GroqCloudProvider>(cloud));
    // Published last, so `current()` does not hand out a registry that is still being built.
    currentSpeechRegistry = members_->registry.get();
}

SpeechRecognitionStack::~SpeechRecognitionStack()
{
    // What still waits on the worker hears now, while the providers that await it still exist.
    members_->inference->close();
    // A model download or a cloud request still running ends as stopped, for the same reason,
    // and a download whose check on disk ends later starts no request of its own.
    members_->modelCache->close();
    endRepliesInFlight(members_->network);
    // If a second stack was built meanwhile, the pointer is already that one's and stays.
    if (currentSpeechRegistry == members_->registry.get())
        currentSpeechRegistry = nullptr;
}

ProviderManager& SpeechRecognitionStack::registry()
{
    return *members_->registry;
}

ProviderManager* SpeechRecognitionStack::current()
{
    // Null before a stack is complete and after it ended, so callers test it.
    return currentSpeechRegistry;
}

}  // namespace ploxen
