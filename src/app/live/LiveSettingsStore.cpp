// The running application's settings store and the live services it is built with. They live
// with the shell because they reach subsystems that sit above the settings layer.

#include "settings/SettingsStore.h"

#include "app/LaunchAtLoginHelper.h"
#include "app/live/LiveAssistantMemory.h"
#include "app/live/LiveSettingsTargets.h"
#include "llm/ProxyClient.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "settings/KeychainManager.h"
#include "settings/SettingsServices.h"
#include "speech/LiveSpeechSettingsTargets.h"

namespace ploxen {

SettingsStore& SettingsStore::shared()
{
    static ThreadSerialQueue saveQueue(QStringLiteral("com.ploxen.settings.save"));
    // One defaults domain per folder and process: the scope's, so that suites and the standard
    // domain are never written by two objects at once.
    AccountDataScope& scope = AccountDataScope::shared();
    static SettingsStore store(scope.defaultsDomain().standard(), scope, true, SettingsServices::live(),
                               saveQueue, Scheduler::main());
    return store;
}

SettingsServices SettingsServices::live()
{
    // Filled in as the subsystems that hold copies of preferences come to exist.
    SettingsServices services;
    services.keychain = &KeychainManager::shared();
    services.launchAtLogin = &LaunchAtLoginHelper::shared();
    services.sound = &LiveSettingsTargets::sound();
    services.memoryManager = &LiveSettingsTargets::memoryManager();
    services.localLLM = &LiveSettingsTargets::localLLM();
    services.userAnswerWait = &LiveSettingsTargets::userAnswerWait();
    services.providers = &LiveSpeechSettingsTargets::providers();
    services.providerStatus = &LiveSpeechSettingsTargets::providerStatus();
    services.speechCaches = &LiveSpeechSettingsTargets::speechCaches();
    services.transcription = &LiveSpeechSettingsTargets::transcription();
    services.wakeWord = &LiveSpeechSettingsTargets::wakeWord();
    services.managedCloud = &ProxyClient::shared();
    services.assistantMemory = &LiveAssistantMemory::store();
    services.isTestHost = isRunningUnderTestHost();
    return services;
}

}  // namespace ploxen
