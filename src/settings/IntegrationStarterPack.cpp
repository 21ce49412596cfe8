/*
 * Assigns the merged list only when it differs from the current one, so a call that changes
 * nothing triggers no save or file write.
 */
#include "settings/IntegrationStarterPack.h"

#include "records/ProModeRecommendedTools.h"
#include "settings/IntegrationServerPreferences.h"

namespace ploxen {

bool ensureStarterPack(IntegrationServerPreferences& store, const QString& home)
{
    QList<MCPServerConfig> merged = ProModeRecommendedTools::mergedStarterPack(store.mcpServerConfigs(), home);
    if (merged == store.mcpServerConfigs())
        return false;
    store.mcpServerConfigs.set(std::move(merged));
    return true;
}

}  // namespace ploxen
