#pragma once

// The bodies of the two stock-quote services: Yahoo Finance's JSON quote (every quote field
// optional, a mistyped one an error) and one row of Stooq's CSV quote download.

#include "research/MarketData.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct YahooQuoteResponse {
    struct Quote {
        std::optional<QString> symbol;
        std::optional<QString> shortName;
        std::optional<QString> longName;
        std::optional<double> regularMarketPrice;
        std::optional<double> regularMarketChange;
        std::optional<double> regularMarketChangePercent;
        std::optional<double> regularMarketDayHigh;
        std::optional<double> regularMarketDayLow;
        std::optional<QString> currency;
        std::optional<double> regularMarketTime;  // seconds since 1970
        std::optional<QString> fullExchangeName;
    };
    struct Payload {
        QList<Quote> result;
    };

    Payload quoteResponse;

    static MarketResult<YahooQuoteResponse> decode(const QByteArray& body);
};

// Columns symbol, date, time, open, high, low, close (volume is not kept). Texts as they stand.
struct StooqQuoteRow {
    QString symbol;
    QString date;
    QString time;
    std::optional<double> open;
    std::optional<double> high;
    std::optional<double> low;
    std::optional<double> close;

    friend bool operator==(const StooqQuoteRow&, const StooqQuoteRow&) = default;
};

}  // namespace ploxen
