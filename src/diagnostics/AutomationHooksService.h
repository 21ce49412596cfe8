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
    // The harness's status file gets `status` (only behind the environment switch).
    virtual void writeQAAutomationStatusIfNeeded(const QString& /*status*/) {}
    // The harness's capture file gets a delivered text, only when it came from an automation run.
    virtual void writeQAAutomationCapturedOutputIfNeeded(const QString& /*text*/, bool /*fromAutomationRun*/) {}
};

}  // namespace ploxen
