#include "commands/CountdownTimerIntentDetector.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace ploxen;

namespace ploxen {
void PrintTo(const CountdownTimerIntent& intent, std::ostream* os)
{
    *os << intent.seconds << " s, label " << intent.label.value_or(QStringLiteral("-")).toStdString();
}
}  // namespace ploxen

namespace {

TEST(CountdownTimerIntentDetectorTest, KeepsOnlyCountdownStarts)
{
    const struct {
        const char* text;
        std::optional<CountdownTimerIntent> expected;
    } cases[] = {
        {"set a timer for 10 minutes", CountdownTimerIntent{600, std::nullopt}},
        {"Countdown for one hour", CountdownTimerIntent{3600, std::nullopt}},
        {"30 Sekunden Timer", CountdownTimerIntent{30, std::nullopt}},
        {"Start work timer", std::nullopt},
        {"Work timer: report", std::nullopt},
        {"Timer", std::nullopt},
        {"Pause timer", std::nullopt},
        {"Timer status", std::nullopt},
        {"Timer for 0 minutes", std::nullopt},
        {"Buy milk on the way home", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountdownTimerIntentDetector::shared().parse(QString::fromUtf8(c.text)), c.expected) << c.text;
}

}  // namespace
