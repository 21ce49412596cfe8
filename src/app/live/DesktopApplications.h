#pragma once

// The desktop's running applications and URL opening for the running application: applications
// are the desktop's windows' owners (by exact id), and only web addresses are opened.

#include "input/capture/RunningApplicationsService.h"

namespace ploxen {

class Workspace;

class DesktopApplications final : public RunningApplicationsService {
public:
    // `workspace` outlives this object.
    explicit DesktopApplications(const Workspace& workspace) : workspace_(workspace) {}

    std::vector<RunningApplicationInfo> runningApplications(const QString& bundleIdentifier) const override;
    // Terminated once its process is gone; an application that named no process counts as gone
    // when no window of its id is left.
    bool isTerminated(const RunningApplicationInfo& application) const override;
    // Only web addresses leave the application this way.
    void openURL(const QUrl& url) override;

private:
    const Workspace& workspace_;
};

}  // namespace ploxen
