#include "support/StoredHistory.h"

#include "records/HistoryEntry.h"
#include "settings/AccountDataScope.h"
#include "settings/StoredCollectionCoding.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

namespace ploxen::test {
namespace {

// A file beside the account's suite holding the same list, which Ploxen never reads as history.
struct StrayCopy {
    const char* what;
    QString path;  // relative to the home; %1 is the suite file's name
};

TEST(StoredHistory, OnlyTheAccountsSuiteCountsAndEveryFileHoldingAListIsShown)
{
    const StrayCopy strays[] = {
        {"an overwrite's linked-in file, left by a kill before its rename", QStringLiteral("config/Ploxen/%1.Qx7rTb")},
        {"a suite file set aside as unreadable", QStringLiteral("config/Ploxen/%1.corrupt-20261220T101500Z")},
        {"values a closing run could not write", QStringLiteral("data/Ploxen/Unsaved settings/%1.unsaved-20261220T101500Z")},
    };
    for (const StrayCopy& stray : strays) {
        SCOPED_TRACE(stray.what);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString config = home.filePath(QStringLiteral("config/Ploxen"));
        const QString suite = AccountDataScope::suiteName(QUuid::createUuid());
        const QList<HistoryEntry> history{HistoryEntry::make({.text = QStringLiteral("third")}),
                                          HistoryEntry::make({.text = QStringLiteral("second")}),
                                          HistoryEntry::make({.text = QStringLiteral("first")})};
        {
            // Written by the application's own defaults writer.
            FileDefaultsDomain domain(config);
            domain.setRescueFolders({});
            const auto defaults = domain.suite(suite);
            ASSERT_TRUE(defaults);
            ASSERT_TRUE(defaults->setData(QStringLiteral("history"), StoredCollectionCoding::encodedList(history)));
            ASSERT_TRUE(defaults->synchronize());
        }
        const QString suiteFile = QStringLiteral("defaults.") + suite + QStringLiteral(".json");
        const QString copy = stray.path.arg(suiteFile);
        ASSERT_TRUE(QDir(home.path()).mkpath(QFileInfo(home.filePath(copy)).path()));
        ASSERT_TRUE(QFile::copy(QDir(config).filePath(suiteFile), home.filePath(copy)));

        const QList<QJsonObject> entries = storedHistoryEntries(home.path());
        ASSERT_EQ(entries.size(), history.size());
        EXPECT_EQ(entries[0].value(QStringLiteral("text")).toString(), QStringLiteral("third"));
        EXPECT_EQ(filesHoldingHistory(home.path()).split(QLatin1Char('\n')),
                  QStringList({QStringLiteral("config/Ploxen/") + suiteFile + QStringLiteral(": 3 entries"),
                               copy + QStringLiteral(": 3 entries")}));
    }
}

}  // namespace
}  // namespace ploxen::test
