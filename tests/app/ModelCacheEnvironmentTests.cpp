/*
 * Checks that configureHuggingFaceCache derives two nested folders from the application folder,
 * creates them, and points HF_HOME and HF_HUB_CACHE at them even when creation fails. The
 * environment belongs to the whole process, so each test takes a snapshot first, and its
 * destructor undoes the changes.
 */
#include "app/ModelCacheEnvironment.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

using namespace ploxen;

namespace {

// Puts HF_HOME and HF_HUB_CACHE back as they were.
class SavedModelCacheVariables {
public:
    SavedModelCacheVariables()
    {
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // nullopt marks the unset case.
        for (const char* name : {"HF_HOME", "HF_HUB_CACHE"})
            saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    }
    ~SavedModelCacheVariables()
    {
        for (const auto& [name, value] : saved_) {
            // Tests presence, not content: a variable that was set but empty comes back empty
            // instead of being removed.
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    // The names are string literals, so the bare pointers stay valid.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

TEST(ModelCacheEnvironment, CreatesTheFoldersAndReplacesInheritedVariables)
{
    // Must precede the qputenv calls, or the snapshot would hold the test's values; a failed
    // ASSERT returns early and still restores.
    SavedModelCacheVariables saved;
    qputenv("HF_HOME", "/inherited/home");
    qputenv("HF_HUB_CACHE", "/inherited/hub");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString application = dir.path() + QStringLiteral("/share/Ploxen");

    const auto folders = ModelCacheEnvironment::configureHuggingFaceCache(application);
    EXPECT_EQ(folders.modelHome, application + QStringLiteral("/huggingface"));
    EXPECT_EQ(folders.hubCache, application + QStringLiteral("/huggingface/models"));
    // The hub cache lies inside the model home, so this one check covers both folders.
    EXPECT_TRUE(QFileInfo(folders.hubCache).isDir());
    EXPECT_EQ(qEnvironmentVariable("HF_HOME"), folders.modelHome);
    EXPECT_EQ(qEnvironmentVariable("HF_HUB_CACHE"), folders.hubCache);
}

TEST(ModelCacheEnvironment, VariablesAreSetEvenWhenTheFoldersCannotBeMade)
{
    SavedModelCacheVariables saved;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString application = dir.path() + QStringLiteral("/Ploxen");
    ASSERT_TRUE(QDir().mkpath(application));
    // A plain file takes the model home's name, so no folder can be made beneath it, whatever the
    // user's permissions.
    QFile blocker(application + QStringLiteral("/huggingface"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // In place before the call, during which both counted messages are logged.
    test::LogCapture log;
    const auto folders = ModelCacheEnvironment::configureHuggingFaceCache(application);
    EXPECT_EQ(log.count({QStringLiteral("Failed to create HF cache directories: ")}), 1);
    EXPECT_FALSE(QFileInfo::exists(folders.hubCache));
    EXPECT_EQ(qEnvironmentVariable("HF_HOME"), application + QStringLiteral("/huggingface"));
    EXPECT_EQ(qEnvironmentVariable("HF_HUB_CACHE"), application + QStringLiteral("/huggingface/models"));
    EXPECT_EQ(log.count({QStringLiteral("HF_HUB_CACHE set to: ") + folders.hubCache}), 1);
}

}  // namespace
