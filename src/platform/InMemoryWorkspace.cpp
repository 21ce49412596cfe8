#include "platform/InMemoryWorkspace.h"

namespace ploxen {

bool InMemoryWorkspace::activate(qint64 processIdentifier)
{
    activationRequests_.push_back(processIdentifier);
    if (activationRefused_)
        return false;
    for (const RunningApplicationInfo& application : running_) {
        if (application.processIdentifier == processIdentifier) {
            userActivates(application);
            return true;
        }
    }
    return false;
}

void InMemoryWorkspace::userActivates(const RunningApplicationInfo& application)
{
    frontmost_ = application;
    observers_.notifyActivation(application);
}

}  // namespace ploxen
