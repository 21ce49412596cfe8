#pragma once

// The desktop's running applications and URL opening for the running application. Only web
// addresses are opened; the list of running applications is not known yet.

#include "input/capture/RunningApplicationsService.h"

namespace ploxen {

class DesktopApplications final : public RunningApplicationsService {
public:
    // Only web addresses leave the application this way.
    void openURL(const QUrl& url) override;
};

}  // namespace ploxen
