#include "app/live/LiveSettingsTargets.h"

#include "records/MemoryStatus.h"

namespace ploxen::LiveSettingsTargets {

namespace {

class ForwardingSound final : public SoundSettingsTarget {
public:
    SoundSettingsTarget* target = nullptr;
    void setEnabled(bool enabled) override
    {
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

}  // namespace

SoundSettingsTarget& sound()
{
    return forwardingSound();
}

MemoryManagerService& memoryManager()
{
    return forwardingMemory();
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
