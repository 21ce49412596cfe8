#pragma once

// What the shell asks of account sign-in. Without the account subsystem nothing is restored.

namespace ploxen {

class AccountSessionService {
public:
    virtual ~AccountSessionService() = default;
    // Starts restoring the saved session in the background; returns at once.
    virtual void beginSavedSessionRestoreIfNeeded() {}
};

}  // namespace ploxen
