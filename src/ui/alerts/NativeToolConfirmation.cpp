/*
 * Answers each ask with a logged no, so an implementation without its own alert cannot approve an
 * action.
 */
#include "ui/alerts/NativeToolConfirmation.h"

#include "platform/Unbound.h"
#include "platform/Log.h"

namespace ploxen {

QCoro::Task<bool> NativeToolConfirmation::confirmNativeToolAction(QString message)
{
    Q_UNUSED(message);
    logUnbound(QStringLiteral("native tool confirmation"));
    co_return false;
}

}  // namespace ploxen
