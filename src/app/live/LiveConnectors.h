#pragma once

// The application's one connector manager: the links live in the managed backend, every call is
// authorised with the account's access token asked for right before it, and a connect link opens
// in the default browser. Made on the first call and kept for the process, so the Connections
// page, the note and meeting sheets see the same states and the same trace of writes.

namespace ploxen {

class AuthManager;
class ConnectorManager;

namespace LiveConnectors {
ConnectorManager& manager(AuthManager& account);
}

}  // namespace ploxen
