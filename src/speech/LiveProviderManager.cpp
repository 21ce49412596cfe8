// The application's provider registry, bound to the settings store, the model cache in the hub's
// cache folder and the recognizer in the inference worker.

#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "speech/GroqCloudProvider.h"
#include "speech/ModelRegistry.h"
#include "speech/OnDeviceSpeechEngine.h"
#include "speech/ProviderManager.h"
#include "speech/SonvaleModelCache.h"

#include <QLocale>
#include <QNetworkAccessManager>

namespace ploxen {

namespace {
ProviderManager* liveProviderManagerInstance = nullptr;
}

ProviderManager* existingLiveProviderManager()
{
    return liveProviderManagerInstance;
}

ProviderManager& liveProviderManager()
{
    assertMainThread("liveProviderManager");
    static ProviderManager* manager = [] {
        SpeechSettings& settings = SpeechSettings::live();
        SonvaleParakeetProvider::Dependencies local;
        local.engine = &WorkerSpeechEngine::shared();
        local.modelCache = &SonvaleModelCache::shared();
        local.liveStreamingEnabled = [&settings] { return settings.liveStreamingEnabled(); };
        ProviderManager::Dependencies deps;
        deps.settings = &settings;
        deps.defaults = AccountDataScope::shared().defaultsDomain().standard();
        deps.modelCache = &SonvaleModelCache::shared();
        deps.scheduler = &Scheduler::main();
        deps.modelRegistry = &ModelRegistry::shared();
        deps.preferredSystemLanguages = [] { return QLocale::system().uiLanguages(); };
        // Lives for the whole process, like the other shared services.
        static QNetworkAccessManager cloudNetwork;
        GroqCloudProvider::Dependencies cloud;
        cloud.settings = &settings;
        cloud.managed = &ManagedCloudTranscription::live();
        cloud.network = &cloudNetwork;
        deps.isSignedIn = [] { return ManagedCloudTranscription::live().isSignedIn(); };
        return new ProviderManager(deps, std::make_unique<SonvaleParakeetProvider>(local), std::make_unique<GroqCloudProvider>(cloud));
    }();
    liveProviderManagerInstance = manager;
    return *manager;
}

}  // namespace ploxen
