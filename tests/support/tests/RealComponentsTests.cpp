#include "support/RealComponents.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace ploxen::test {
namespace {

void testWithAMissingServer()
{
    PLOXEN_MISSING_REAL_COMPONENT() << "Xvfb is not installed";
}

// Puts the CI variable back as it was.
class ScopedCiVariable {
public:
    explicit ScopedCiVariable(const char* value)
        : had_(qEnvironmentVariableIsSet("CI")), old_(qgetenv("CI"))
    {
        if (value)
            qputenv("CI", value);
        else
            qunsetenv("CI");
    }
    ~ScopedCiVariable()
    {
        if (had_)
            qputenv("CI", old_);
        else
            qunsetenv("CI");
    }

private:
    bool had_;
    QByteArray old_;
};

TEST(RealComponents, AMissingComponentFailsUnderCiAndIsSkippedElsewhere)
{
    struct Case {
        const char* ci;
        ::testing::TestPartResult::Type expected;
    };
    const Case cases[] = {
        {"true", ::testing::TestPartResult::kFatalFailure},
        {"1", ::testing::TestPartResult::kFatalFailure},
        {"TRUE", ::testing::TestPartResult::kFatalFailure},
        {nullptr, ::testing::TestPartResult::kSkip},
        {"", ::testing::TestPartResult::kSkip},
        {"false", ::testing::TestPartResult::kSkip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ci ? c.ci : "(unset)");
        ::testing::TestPartResultArray results;
        {
            ScopedCiVariable ci(c.ci);
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            testWithAMissingServer();
        }
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.GetTestPartResult(0).type(), c.expected);
        // The reason is part of the report either way.
        EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("Xvfb is not installed"), std::string::npos);
    }
}

}  // namespace
}  // namespace ploxen::test
