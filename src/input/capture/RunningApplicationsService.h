#pragma once

// The desktop's running applications and URL opening. Applications are named by exact id.
// Without a desktop nothing runs and every application counts as terminated.

#include "platform/Workspace.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace ploxen {

class RunningApplicationsService {
public:
    virtual ~RunningApplicationsService() = default;
    // The running applications with that id, in the order the desktop lists them.
    virtual std::vector<RunningApplicationInfo> runningApplications(const QString& /*bundleIdentifier*/) const
    {
        return {};
    }
    virtual bool isTerminated(const RunningApplicationInfo& /*application*/) const { return true; }
    virtual void openURL(const QUrl& /*url*/) {}
};

}  // namespace ploxen
