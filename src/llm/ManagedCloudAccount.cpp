/*
 * Finishes without awaiting anything, so the default answer comes at once.
 */
#include "llm/ManagedCloudAccount.h"

namespace ploxen {

QCoro::Task<std::optional<QString>> ManagedCloudAccount::ensureAccessToken()
{
    co_return std::optional<QString>();
}

}  // namespace ploxen
