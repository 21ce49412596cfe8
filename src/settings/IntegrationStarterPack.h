#pragma once

#include <QString>

namespace ploxen {

class IntegrationServerPreferences;

// Merges the starter file-system server for `home` into the user's integration servers; writes
// the list only when that changed it, and says whether it did.
bool ensureStarterPack(IntegrationServerPreferences& store, const QString& home);

}  // namespace ploxen
