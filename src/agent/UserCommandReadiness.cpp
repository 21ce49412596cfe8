#include "agent/UserCommandReadiness.h"

namespace ploxen {

const QString UserCommandReadiness::agentOffHeadline = QStringLiteral("Ploxen Agent is off.");
const QString UserCommandReadiness::agentOffRecovery =
    QStringLiteral("Turn it on in Settings → Assistant → Turn On Agent, then ask again.");

QString UserCommandReadiness::userMessage() const
{
    switch (kind_) {
    case Kind::notConfigured:
    case Kind::failed:
        return message_;
    case Kind::ready:
        return QStringLiteral("Agent ready.");
    case Kind::starting:
        return QStringLiteral("Agent starting...");
    }
    return message_;
}

}  // namespace ploxen
