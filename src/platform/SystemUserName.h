#pragma once

// The full name of the logged-in user as the system records it (the first field of the account's
// GECOS entry); empty when none is recorded. Reentrant: any thread.

#include <QString>

namespace ploxen {

QString systemUserFullName();

}  // namespace ploxen
