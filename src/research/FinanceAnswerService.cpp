#include "research/FinanceAnswerService.h"

#include "platform/Clock.h"

namespace ploxen {

FinanceQuoteService::Configuration FinanceQuoteService::Configuration::live()
{
    Configuration configuration;
    configuration.coinGeckoAPI = QUrl(QStringLiteral("https://api.coingecko.com"));
    configuration.coinGeckoSite = QUrl(QStringLiteral("https://www.coingecko.com"));
    configuration.coinbaseAPI = QUrl(QStringLiteral("https://api.coinbase.com"));
    configuration.coinbaseSite = QUrl(QStringLiteral("https://www.coinbase.com"));
    configuration.frankfurterAPI = QUrl(QStringLiteral("https://api.frankfurter.app"));
    configuration.frankfurterSite = QUrl(QStringLiteral("https://www.frankfurter.app"));
    configuration.yahooFinanceAPI = QUrl(QStringLiteral("https://query1.finance.yahoo.com"));
    configuration.yahooFinanceSite = QUrl(QStringLiteral("https://finance.yahoo.com"));
    configuration.stooqAPI = QUrl(QStringLiteral("https://stooq.com"));
    configuration.stooqSite = QUrl(QStringLiteral("https://stooq.com"));
    return configuration;
}

FinanceQuoteService::Environment FinanceQuoteService::Environment::live()
{
    Environment environment;
    environment.currentTime = [] { return Date::fromDateTime(Clock::system().wallNow()); };
    environment.userLocale = [] { return QLocale(); };
    environment.userTimeZone = [] { return QTimeZone::systemTimeZone(); };
    return environment;
}

FinanceQuoteService::FinanceQuoteService() : FinanceQuoteService(Configuration::live(), Environment::live()) {}

FinanceQuoteService::FinanceQuoteService(Configuration configuration, Environment environment)
    : configuration_(std::move(configuration)),
      environment_(std::move(environment)),
      loader_(std::make_unique<MarketDataLoader>(configuration_.requestTimeout))
{
}

FinanceQuoteService::~FinanceQuoteService() = default;

FinanceQuoteService& FinanceQuoteService::shared()
{
    static FinanceQuoteService instance;
    return instance;
}

QCoro::Task<MarketResult<QByteArray>> FinanceQuoteService::loadData(QUrl url)
{
    return loader_->loadData(std::move(url));
}

QString FinanceQuoteService::formatCurrency(double value, const QString& code) const
{
    return MarketDataFormat::formatCurrency(value, code, locale());
}

QString FinanceQuoteService::formatRate(double value) const
{
    return MarketDataFormat::formatRate(value, locale());
}

Date FinanceQuoteService::now() const
{
    return environment_.currentTime();
}

QLocale FinanceQuoteService::locale() const
{
    return environment_.userLocale();
}

QString FinanceQuoteService::asOf(Date date) const
{
    return MarketDataFormat::formatDateTime(date, locale(), environment_.userTimeZone());
}

}  // namespace ploxen
