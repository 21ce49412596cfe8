#pragma once

// The signed-in account as the managed backend client needs it: who is signed in, the access
// token held right now, and a fresh one on demand. The account subsystem implements it; the
// default bodies answer as if nobody were signed in.

#include <QString>
#include <QUuid>

#include <qcoro6/qcoro/qcorotask.h>

#include <optional>

namespace ploxen {

class ManagedCloudAccount {
public:
    virtual ~ManagedCloudAccount() = default;
    virtual bool isSignedIn() const { return false; }
    // Signed in, but the session's secrets wait in a keyring only the user can open: nothing that
    // merely looks reads what the account keeps in the keyring yet (the first `ensureAccessToken`
    // opens it).
    virtual bool sessionWaitsForKeyring() const { return false; }
    virtual std::optional<QUuid> signedInUserID() const { return std::nullopt; }
    // The session's access token as held, unchecked.
    virtual std::optional<QString> currentAccessToken() const { return std::nullopt; }
    // A token valid for more than a short while, renewed first when needed; none when no valid
    // token can be had for the current account.
    virtual QCoro::Task<std::optional<QString>> ensureAccessToken();
};

}  // namespace ploxen
