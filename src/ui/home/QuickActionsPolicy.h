#pragma once

// The decisions behind the overview column's quick actions: whether the user's own provider key
// is ready, whether the cloud switch may be used, what it says under it, and what flipping it
// stores. The keys are the ones the settings hold in memory, and whether the secret store holds a
// key of its own as last asked off the main thread: drawing the panel never waits on the store.

#include "records/STTProviderType.h"

#include <QString>

#include <optional>

namespace ploxen::QuickActionsPolicy {

struct OwnKeys {
    bool useOwnKey = false;
    QString byokKey;
    QString provider;  // the own key's provider, normalised ("groq", "openai", ...)
    QString openaiKey;
    // The secret store holds a key that is not blank under "byokApiKey" / "openaiApiKey".
    bool storedByokKey = false;
    bool storedOpenaiKey = false;
};

// Switched on, with a key that is not blank (an OpenAI key counts only for the OpenAI provider).
bool byokReady(const OwnKeys& keys);
// Signed in, or an own key ready.
bool cloudToggleEnabled(bool signedIn, bool byokReady);
QString cloudSubtitle(bool cloudSelected, bool signedIn, bool byokReady);
// The provider to store for a flip to `on`; none while the switch may not be used.
std::optional<STTProviderType> providerForCloudSwitch(bool on, bool enabled);

}  // namespace ploxen::QuickActionsPolicy
