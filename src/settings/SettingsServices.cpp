/*
 * Both default memory readings ask ResidentMemory for the current bytes on each call, then format
 * or classify that number.
 */
#include "settings/SettingsServices.h"

#include "records/MemoryStatus.h"

namespace ploxen {

QString MemoryManagerService::formattedMemoryUsage() const
{
    return ResidentMemory::formatted(ResidentMemory::currentBytes());
}

MemoryStatus MemoryManagerService::memoryStatus() const
{
    return MemoryStatus::forResidentBytes(ResidentMemory::currentBytes());
}

}  // namespace ploxen
