/*
 * Asks AudioFolders for its folders and checks both the returned path and the permissions found on
 * disk. The recordings test moves an account scope from signed out to signed in, then loosens the
 * folder's mode and asks again, while the temporary folder needs no account. Both tests judge
 * privacy through one shared permission check.
 */
#include "audio/AudioFolders.h"

#include "platform/UserDefaults.h"
#include "platform/NotificationCenter.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace ploxen;

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Masks instead of comparing for equality, since Qt can report user bits alongside the owner,
// group and other ones. Mode 0700 passes, 0750 fails on the group bits, and 0600 fails for lack of
// the owner's execute bit.
bool isOwnerOnlyFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && (info.permissions() & kOwnerOnly) == kOwnerOnly && !(info.permissions() & kGroupOrOther);
}

TEST(AudioFolders, RecordingsLiveInAnOwnerOnlyFolderPerAccount)
{
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    EXPECT_FALSE(AudioFolders::recordings(scope.current())) << "nobody signed in";

    const QUuid account = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    scope.transition(account);
    const std::optional<QString> folder = AudioFolders::recordings(scope.current());
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                           + QStringLiteral("/Ploxen/Recordings/Accounts/6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_TRUE(isOwnerOnlyFolder(*folder));
    EXPECT_TRUE(isOwnerOnlyFolder(QFileInfo(*folder).path())) << "the Accounts level it created";

    // An existing folder that others could read is made private again.
    ASSERT_TRUE(QFile::setPermissions(*folder, kOwnerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther));
    // The mode is 0705 at this point, and the repeated request has to bring it back to 0700
    // although the folder already exists.
    ASSERT_TRUE(AudioFolders::recordings(scope.current()));
    EXPECT_TRUE(isOwnerOnlyFolder(*folder));
}

TEST(AudioFolders, TemporaryAudioStaysOutOfTheSharedTempFolder)
{
    const QString folder = AudioFolders::temporaryAudio();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/ploxen-sonvale")));
    EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/')));
    EXPECT_FALSE(folder.startsWith(QStringLiteral("/tmp/ploxen-sonvale")));
    EXPECT_TRUE(isOwnerOnlyFolder(folder));
}

}  // namespace
