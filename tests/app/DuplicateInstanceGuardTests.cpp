#include "app/DuplicateInstanceGuard.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

using namespace ploxen;
using DuplicateInstanceGuard::RunningInstance;

namespace {

struct KeptCase {
    const char* name;
    std::vector<RunningInstance> instances;
    std::optional<qint64> kept;
};

TEST(DuplicateInstanceGuard, EarliestLaunchStaysThenLowerPid)
{
    const std::vector<KeptCase> cases = {
        {"none", {}, std::nullopt},
        {"only one", {{10, 500, false}}, std::nullopt},
        {"one left after the terminated", {{10, 100, true}, {11, 500, false}}, std::nullopt},
        {"earlier launch wins over lower pid", {{10, 500, false}, {20, 100, false}}, 20},
        {"equal launch: lower pid", {{30, 100, false}, {20, 100, false}, {25, 100, false}}, 20},
        {"no launch time never wins", {{5, std::nullopt, false}, {40, 900, false}}, 40},
        {"all without launch time: lower pid", {{7, std::nullopt, false}, {6, std::nullopt, false}}, 6},
        {"terminated earliest is ignored", {{1, 1, true}, {50, 300, false}, {60, 200, false}}, 60},
    };
    for (const KeptCase& c : cases)
        EXPECT_EQ(DuplicateInstanceGuard::keptInstance(c.instances), c.kept) << c.name;
}

TEST(DuplicateInstanceGuard, OnlyTheLaterInstanceIsADuplicate)
{
    const std::vector<RunningInstance> two = {{100, 10, false}, {200, 20, false}};
    const QString executable = QStringLiteral("/usr/bin/ploxen");
    test::LogCapture log;
    EXPECT_FALSE(DuplicateInstanceGuard::isDuplicate({}, executable, 100, two));
    EXPECT_TRUE(DuplicateInstanceGuard::isDuplicate({}, executable, 200, two));
    EXPECT_EQ(log.count({QStringLiteral("Duplicate instance detected (pid=200, keeping pid=100). Terminating duplicate.")}), 1);
    EXPECT_FALSE(DuplicateInstanceGuard::isDuplicate({}, QString(), 200, two));

    QProcessEnvironment autorun;
    autorun.insert(QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION"), QStringLiteral("1"));
    autorun.insert(QStringLiteral("TUSKEL_QA_AUTORUN_RECORDING"), QStringLiteral("1"));
    EXPECT_FALSE(DuplicateInstanceGuard::isDuplicate(autorun, executable, 200, two));
    EXPECT_EQ(log.count({QStringLiteral("QA autorun duplicate instance allowed")}), 1);
}

TEST(DuplicateInstanceGuard, FindsThisProcessAmongTheRunningOnes)
{
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    ASSERT_FALSE(executable.isEmpty());
    const auto instances = DuplicateInstanceGuard::runningInstancesOf(executable);
    const qint64 self = QCoreApplication::applicationPid();
    const auto found = std::find_if(instances.begin(), instances.end(), [&](const RunningInstance& i) { return i.pid == self; });
    ASSERT_NE(found, instances.end());
    EXPECT_TRUE(found->launchTime.has_value());
    EXPECT_FALSE(found->isTerminated);
    EXPECT_TRUE(DuplicateInstanceGuard::runningInstancesOf(QStringLiteral("/nonexistent/ploxen")).empty());
}

}  // namespace
