#include "platform/SessionBusAddress.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace ploxen;

namespace {

struct Case {
    const char* name;
    QByteArray inherited;
    QString runtimeFolder;
    bool userBusThere;
    bool launcherInstalled;
    std::optional<QByteArray> expected;
};

}  // namespace

// Only where no bus can be found nor launched is the address set, and then to the user bus's place:
// a connection then fails at once instead of forking a launcher that is not there.
TEST(SessionBusAddress, IsSetOnlyWhereNoBusCanBeFoundNorLaunched)
{
    const Case cases[] = {
        {"an inherited address stands", "unix:path=/run/user/1000/bus", "/run/user/1000", false, false, std::nullopt},
        {"the user's bus is found by libdbus", "", "/run/user/1000", true, false, std::nullopt},
        {"an autolaunch can start a bus", "", "/run/user/1000", false, true, std::nullopt},
        {"nothing to find nor launch", "", "/tmp/home/runtime", false, false, QByteArray("unix:path=/tmp/home/runtime/bus")},
        {"an address of blanks is none", "  ", "/tmp/home/runtime", false, false, QByteArray("unix:path=/tmp/home/runtime/bus")},
        {"no runtime folder: the user's usual one", "", "", false, false, QByteArray("unix:path=/run/user/1000/bus")},
    };
    for (const Case& c : cases) {
        SessionBusAddress::Surroundings surroundings;
        surroundings.address = c.inherited;
        surroundings.runtimeFolder = c.runtimeFolder;
        surroundings.userId = 1000;
        surroundings.exists = [&](const QString& path) {
            return c.userBusThere && path == c.runtimeFolder + QStringLiteral("/bus");
        };
        surroundings.installed = [&](const QString& program) { return c.launcherInstalled && program == QLatin1String("dbus-launch"); };
        const std::optional<QByteArray> address = SessionBusAddress::addressToSet(surroundings);
        EXPECT_EQ(address, c.expected) << c.name << ": " << (address ? address->toStdString() : std::string("(none)"));
    }
}
