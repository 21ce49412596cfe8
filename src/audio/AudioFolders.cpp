#include "audio/AudioFolders.h"

#include "platform/AppPaths.h"

namespace ploxen::AudioFolders {

std::optional<QString> recordings(const AccountDataLease& lease)
{
    const QString documents = AppPaths::documents();
    if (documents.isEmpty())
        return std::nullopt;
    const QString base = documents + QStringLiteral("/Ploxen/Recordings");
    const std::optional<QString> folder = AccountDataScope::directory(base, lease);
    if (!folder)
        return std::nullopt;
    // Every level this creates is owner-only, and the account's folder is made so if it exists.
    if (!AppPaths::ensurePrivateFolder(*folder))
        return std::nullopt;
    return folder;
}

QString temporaryAudio()
{
    const QString folder = AppPaths::runtime() + QStringLiteral("/ploxen-sonvale");
    return AppPaths::ensurePrivateFolder(folder) ? folder : QString();
}

}  // namespace ploxen::AudioFolders
