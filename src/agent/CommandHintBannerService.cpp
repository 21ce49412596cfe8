#include "agent/CommandHintBannerService.h"

#include "platform/Log.h"

namespace ploxen {

namespace {

CommandHintBannerService* installedCommandHintBanner = nullptr;

}  // namespace

CommandHintBannerService::~CommandHintBannerService()
{
    if (installedCommandHintBanner == this)
        installedCommandHintBanner = nullptr;
}

void CommandHintBannerService::show(const QString&, double)
{
    LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("ℹ️")).text(QStringLiteral("Command hint banner unavailable: not part of this build"));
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
