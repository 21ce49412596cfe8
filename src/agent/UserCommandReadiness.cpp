#include "agent/UserCommandReadiness.h"

namespace ploxen {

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
