// The calendar consent: the user's "Allow" or "Don't Allow" is remembered, a closed question is
// asked again.

#include "notes/calendar/CalendarAccessConsent.h"

#include "platform/UserDefaults.h"
#include "support/TaskResult.h"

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
