#pragma once

// The command hint banner as the agent command flow reaches it. The application installs its
// banner at start; until then a hint is only logged as unavailable. Main thread only.

#include <QString>

namespace ploxen {

class CommandHintBannerService {
public:
    // A banner that is still installed uninstalls itself.
    virtual ~CommandHintBannerService();
    virtual void show(const QString& text, double durationSeconds);

    // The installed banner, or the absent one.
    static CommandHintBannerService& shared();
    // Null puts the absent one back.
    static void install(CommandHintBannerService* banner);
};

}  // namespace ploxen
