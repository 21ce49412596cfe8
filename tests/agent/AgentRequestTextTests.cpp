#include "agent/AgentRequestRouting.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

QString repeated(const QString& unit, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

// However much padding surrounds a command, the request text is read to its end: no pattern stops
// at the match time limit (which would count as no match and keep the padding).
TEST(AgentRequestText, LongPaddingIsReadWithoutATimeOut)
{
    const QString command = QStringLiteral("set a timer for 5 minutes");
    const std::pair<QString, QString> read[] = {
        {command + repeated(QStringLiteral(" please"), 1'500) + QStringLiteral(" now"),
         command + repeated(QStringLiteral(" please"), 1'500) + QStringLiteral(" now")},
        {command + repeated(QStringLiteral(", please"), 1'500) + QStringLiteral("?"), command},
        {command + repeated(QStringLiteral(" thank you"), 1'000), command},
        {repeated(QStringLiteral("could you please "), 6'000) + command, command},
        {repeated(QStringLiteral("I'd like you to "), 6'000) + command + repeated(QStringLiteral(" for me"), 6'000), command},
        {repeated(QStringLiteral("um, "), 25'000) + command, command},
    };
    for (const auto& [said, expected] : read) {
        test::LogCapture log;
        EXPECT_EQ(AgentRequestRouting::commandText(said), expected) << said.left(60).toStdString() << " (" << said.size() << ")";
        EXPECT_EQ(log.count({QStringLiteral("Match time limit reached")}), 0) << said.left(60).toStdString();
    }
}

}  // namespace
