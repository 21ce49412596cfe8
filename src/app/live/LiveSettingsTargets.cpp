/*
 * Gives the settings store fixed objects to call, while the managers that do the work can come and
 * go behind them. Each forwarding object is a function-local static, built on first use and kept
 * for the life of the process. The public accessor returns it as its interface, and the matching
 * register function writes the pointer or function inside that same object, so a reference taken
 * before registration reaches the manager registered later.
 */
#include "app/live/LiveSettingsTargets.h"

#include "records/LocalLLMStatus.h"
#include "records/MemoryStatus.h"

namespace ploxen::LiveSettingsTargets {

namespace {

class ForwardingSound final : public SoundSettingsTarget {
public:
    // Not owned: whoever registers a target must register null before destroying it, as calls go
    // straight through this pointer.
    SoundSettingsTarget* target = nullptr;
    void setEnabled(bool enabled) override
    {
        // A call made with no target is dropped, and nothing is stored to replay at registration.
        if (target)
            target->setEnabled(enabled);
    }
    void setSoundEffect(const QString& name) override
    {
        if (target)
            target->setSoundEffect(name);
    }
    void setOutputVolume(float volume) override
    {
        if (target)
            target->setOutputVolume(volume);
    }
    void setScopeEnabled(SoundScope scope, bool enabled) override
    {
        if (target)
            target->setScopeEnabled(scope, enabled);
    }
};

class ForwardingMemory final : public MemoryManagerService {
public:
    MemoryManagerService* service = nullptr;
    QString formattedMemoryUsage() const override
    {
        // Without a service the figure is still real: it is read from the process's resident
        // memory at the time of the call.
        return service ? service->formattedMemoryUsage() : ResidentMemory::formatted(ResidentMemory::currentBytes());
    }
    MemoryStatus memoryStatus() const override
    {
        return service ? service->memoryStatus() : MemoryStatus::forResidentBytes(ResidentMemory::currentBytes());
    }
    void performCleanup(bool aggressive) override
    {
        if (service)
            service->performCleanup(aggressive);
    }
};

class ForwardingLocalLLM final : public LocalLLMRuntimeService {
public:
    LocalLLMRuntimeService* runtime = nullptr;
    QStringList pruneDownloadedArtifacts(const std::set<LocalLLMModel>& keeping) override
    {
        return runtime ? runtime->pruneDownloadedArtifacts(keeping) : QStringList();
    }
    LocalLLMStatus status(LocalLLMModel model) const override
    {
        return runtime ? runtime->status(model) : LocalLLMStatus::notLoaded();
    }
};

ForwardingLocalLLM& forwardingLocalLLM()
{
    static ForwardingLocalLLM forwarding;
    return forwarding;
}

ForwardingSound& forwardingSound()
{
    static ForwardingSound forwarding;
    return forwarding;
}

ForwardingMemory& forwardingMemory()
{
    static ForwardingMemory forwarding;
    return forwarding;
}

class ForwardingUserAnswerWait final : public UserAnswerWaitTarget {
public:
    std::function<std::function<void()>()> hold;
    std::function<void()> holdWhileTheUserAnswers() override
    {
        // Two cases end in the no-op below: no hold is registered, or the hold returns an empty
        // function. The caller can therefore invoke the result without testing it.
        std::function<void()> answered = hold ? hold() : std::function<void()>();
        return answered ? answered : [] {};
    }
};

ForwardingUserAnswerWait& forwardingUserAnswerWait()
{
    static ForwardingUserAnswerWait forwarding;
    return forwarding;
}

}  // namespace

UserAnswerWaitTarget& userAnswerWait()
{
    return forwardingUserAnswerWait();
}

void registerUserAnswerWait(std::function<std::function<void()>()> hold)
{
    forwardingUserAnswerWait().hold = std::move(hold);
}

SoundSettingsTarget& sound()
{
    return forwardingSound();
}

MemoryManagerService& memoryManager()
{
    return forwardingMemory();
}

LocalLLMRuntimeService& localLLM()
{
    return forwardingLocalLLM();
}

void registerLocalLLM(LocalLLMRuntimeService* runtime)
{
    forwardingLocalLLM().runtime = runtime;
}

void registerSound(SoundSettingsTarget* target)
{
    forwardingSound().target = target;
}

void registerMemoryManager(MemoryManagerService* service)
{
    forwardingMemory().service = service;
}

}  // namespace ploxen::LiveSettingsTargets
