#include "platform/SystemUserName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace ploxen {

QString systemUserFullName()
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr || entry.pw_gecos == nullptr)
        return {};
    return QString::fromLocal8Bit(entry.pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

}  // namespace ploxen
