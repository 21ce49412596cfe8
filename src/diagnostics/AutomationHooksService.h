#pragma once

// The environment-driven automation hooks, as the shell drives them.

#include "platform/Workspace.h"

#include <QString>

namespace ploxen {

class AutomationHooksService {
public:
    virtual ~AutomationHooksService() = default;
    virtual void scheduleQAAutomationAutorunIfNeeded() {}
    virtual void logBetaParityRuntimeContext(const QString& /*trigger*/) {}
    // Runs one automation-requested dictation of `text` into `targetApp`.
    virtual void processQAAutomationDictation(const QString& /*text*/, const RunningApplicationInfo& /*targetApp*/) {}
};

}  // namespace ploxen
