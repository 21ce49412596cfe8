/*
 * Starts the fake server before each test, points the service's addresses at it and builds the
 * service with a clock, locale and time zone that do not depend on the machine. Tests set routes
 * on server, put questions to service and change currentSeconds to let time pass.
 */
#pragma once

// A market-quote service whose every service address is one loopback fake server, with a pinned
// time (15 December 2026, 06:07 UTC), US English and UTC.

#include "research/FinanceAnswerService.h"

#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <atomic>
#include <memory>

namespace ploxen::test {

inline Date financeFixtureNow()
{
    return Date::fromDateTime(QDateTime(QDate(2026, 12, 15), QTime(6, 7), Qt::UTC));
}

// "As of: " text of the pinned time.
inline QString financeFixtureAsOf()
{
    return QString::fromUtf16(u"Dec 15, 2026, 6:07\u202FAM");
}

class FinanceServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server has to run before its base address is read below. A failed ASSERT in SetUp
        // makes GoogleTest skip the test body, so no test runs with a null service.
        ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
        const QUrl base = server.baseUrl();
        for (QUrl* url : {&configuration.coinGeckoAPI, &configuration.coinGeckoSite, &configuration.coinbaseAPI,
                          &configuration.coinbaseSite, &configuration.frankfurterAPI, &configuration.frankfurterSite,
                          &configuration.yahooFinanceAPI, &configuration.yahooFinanceSite, &configuration.stooqAPI,
                          &configuration.stooqSite})
            *url = base;
        // Reads the atomic on each call, so a test can move the time after the service has been
        // built.
        environment.currentTime = [this] { return Date(currentSeconds.load()); };
        environment.userLocale = [] { return QLocale(QLocale::English, QLocale::UnitedStates); };
        environment.userTimeZone = [] { return QTimeZone("UTC"); };
        service = std::make_unique<FinanceQuoteService>(configuration, environment);
    }

    QUrl page(const QString& pathAndQuery) const { return server.url(pathAndQuery); }

    static void expectUpperCaseUuid(const QString& id)
    {
        EXPECT_EQ(id, id.toUpper());
        EXPECT_FALSE(QUuid::fromString(id).isNull()) << qPrintable(id);
    }

    FakeHttpServer server;
    FinanceQuoteService::Configuration configuration;
    FinanceQuoteService::Environment environment;
    std::atomic<double> currentSeconds{financeFixtureNow().secondsSinceReferenceDate()};
    // Declared last and thus destroyed first, while the server and the clock value that its
    // environment refers to still exist.
    std::unique_ptr<FinanceQuoteService> service;
};

}  // namespace ploxen::test
