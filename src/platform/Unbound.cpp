/*
 * Writes one error line naming the binding and returns, so the caller carries on.
 */
#include "platform/Unbound.h"

#include "platform/Log.h"

namespace ploxen {

void logUnbound(const QString& binding)
{
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⛔"), LogLevel::Error).text(QStringLiteral("unbound: ") + binding);
}

}  // namespace ploxen
