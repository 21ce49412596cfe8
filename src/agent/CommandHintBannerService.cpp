/*
 * Keeps one process-wide pointer to the installed banner, which it does not own, and falls back to
 * a built-in instance that only logs.
 */
#include "agent/CommandHintBannerService.h"

#include "platform/Unbound.h"
#include "platform/Log.h"

namespace ploxen {

namespace {

CommandHintBannerService* installedCommandHintBanner = nullptr;

}  // namespace

CommandHintBannerService::~CommandHintBannerService()
{
    // The comparison matters when banners overlap: destroying an older one must not uninstall its
    // successor.
    if (installedCommandHintBanner == this)
        installedCommandHintBanner = nullptr;
}

void CommandHintBannerService::show(const QString&, double)
{
    logUnbound(QStringLiteral("command hint banner"));
}

CommandHintBannerService& CommandHintBannerService::shared()
{
    static CommandHintBannerService absent;
    return installedCommandHintBanner ? *installedCommandHintBanner : absent;
}

void CommandHintBannerService::install(CommandHintBannerService* banner)
{
    installedCommandHintBanner = banner;
}

}  // namespace ploxen
