#pragma once

// The default forms of services reached when nothing was bound in their place. The running
// application binds every one, so reaching one is a fault of the wiring: it writes one error line
// naming the missing binding, and what the user is told says only that the step did not work.

#include <QString>

namespace ploxen {

// "⛔ [Ploxen] unbound: <binding>", at error level.
void logUnbound(const QString& binding);

// What a default form tells the user: nothing claims that a feature is missing.
inline QString unboundFailureText()
{
    return QStringLiteral("That didn't work. Nothing was sent.");
}

}  // namespace ploxen
