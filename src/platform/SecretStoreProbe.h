#pragma once

// Whether secrets can be kept on this desktop: a throwaway item is written, read back and deleted.
// Blocks while the secret service answers, so it runs off the main thread.

#include "platform/SecretStore.h"

namespace ploxen::SecretStoreProbe {

inline constexpr const char* kService = "com.ploxen.app.probe";

// True only when the item written is read back unchanged; the item is removed in every case.
bool canKeepSecrets(SecretStore& store);

}  // namespace ploxen::SecretStoreProbe
