// The calendar consent: the user's "Allow" or "Don't Allow" is remembered, a closed question is
// asked again.

#include "notes/calendar/CalendarAccessConsent.h"

#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/TaskResult.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ploxen;
using Access = CalendarIntegrationService::Access;

TEST(CalendarAccessConsent, AGivenAnswerIsRememberedAndAClosedQuestionIsAskedAgain)
{
    const struct {
        const char* name;
        std::optional<bool> answer;
        bool allowed;
        Access afterwards;
    } cases[] = {
        {"allow", true, true, Access::granted},
        {"don't allow", false, false, Access::denied},
        {"closed", std::nullopt, false, Access::notDetermined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryDefaultsDomain domain;
        const std::shared_ptr<UserDefaults> defaults = domain.standard();
        int asked = 0;
        CalendarAccessConsent consent(*defaults, [&]() -> QCoro::Task<std::optional<bool>> {
            ++asked;
            co_return c.answer;
        });
        EXPECT_EQ(consent.access(), Access::notDetermined);
        EXPECT_EQ(test::finishOnEventLoop(consent.requestAccess()), c.allowed);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(consent.access(), c.afterwards);
        // A later launch reads the same answer.
        EXPECT_EQ(CalendarAccessConsent(*defaults, {}).access(), c.afterwards);
    }
}

// The answer is in the defaults' file as soon as it is given, before any event is written under
// it: an application killed right after the event landed does not ask again at its next launch.
TEST(CalendarAccessConsent, AnAnswerIsOnDiskBeforeAnythingIsWrittenUnderIt)
{
    QTemporaryDir folder;
    test::VirtualTime time;
    // A save queue that never runs by itself: only a write made at once reaches the file.
    ManualSerialQueue& queue = time.queue(QStringLiteral("defaults-save"));
    FileDefaultsDomain domain(folder.path(), queue);
    const std::shared_ptr<UserDefaults> defaults = domain.standard();
    CalendarAccessConsent consent(*defaults, []() -> QCoro::Task<std::optional<bool>> { co_return true; });
    ASSERT_TRUE(test::finishOnEventLoop(consent.requestAccess()));
    QFile file(domain.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << domain.filePath().toStdString();
    EXPECT_TRUE(file.readAll().contains(CalendarAccessConsent::kDefaultsKey.toUtf8()));
}
