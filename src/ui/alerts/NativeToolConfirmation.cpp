#include "ui/alerts/NativeToolConfirmation.h"

#include "platform/Log.h"

namespace ploxen {

QCoro::Task<bool> NativeToolConfirmation::confirmNativeToolAction(QString message)
{
    Q_UNUSED(message);
    LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("ℹ️")).text(QStringLiteral("Native tool confirmation unavailable: not part of this build"));
    co_return false;
}

}  // namespace ploxen
