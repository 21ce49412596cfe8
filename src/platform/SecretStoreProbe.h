#pragma once

// Whether secrets can be kept on this desktop: a throwaway item is written, read back and deleted.
// Blocks while the secret service answers, so it runs off the main thread.

#include "platform/SecretStore.h"

#include <functional>

namespace ploxen::SecretStoreProbe {

inline constexpr const char* kService = "com.ploxen.app.probe";

enum class Outcome {
    keepsSecrets,    // the item written was read back unchanged and removed
    waitingForUser,  // the service did not answer in time, as while it shows the user a prompt
                     // (a new keyring's password, an unlock): nothing is known yet
    refused,         // the service refused (a locked keyring, a prompt dismissed)
    noKeyring,       // the service runs but has no keyring: the user closed the new keyring's
                     // window without making one
    unavailable,     // no secret service answers, or it failed
};

// One probe under `account`. The item is removed in every case but a write that timed out: that
// write may still land when the user answers, and the next probe under the same account removes it.
Outcome probe(SecretStore& store, const QString& account);

// Probes until the service gives an answer other than waiting, at most `attempts` times in all.
// Between attempts it waits for the window the store raised (see `SecretStore::waitForUserAnswer`);
// with a store that raises none, each attempt waits up to the store's time limit, queued behind
// the prompt the service shows. Either way it ends soon after the user answers. `waiting` is
// told, on this thread, when the first attempt finds the service waiting for the user.
Outcome probeUntilAnswered(SecretStore& store, int attempts, const std::function<void()>& waiting);

}  // namespace ploxen::SecretStoreProbe
