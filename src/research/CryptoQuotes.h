#pragma once

// The bodies of the two coin-price services: CoinGecko's simple price (the whole object maps coin
// identifiers to entries) and Coinbase's spot price. A field of the wrong type makes a body
// undecodable.

#include "research/MarketData.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace ploxen {

struct CoinGeckoResponse {
    struct CoinEntry {
        std::optional<double> usd;
        std::optional<double> eur;
        std::optional<double> lastUpdatedAt;  // seconds since 1970, key "last_updated_at"
    };

    QHash<QString, CoinEntry> payload;

    static MarketResult<CoinGeckoResponse> decode(const QByteArray& body);
};

struct CoinbaseSpotResponse {
    struct Data {
        QString amount;  // the price, as text
        QString base;
        QString currency;
    };

    Data data;

    static MarketResult<CoinbaseSpotResponse> decode(const QByteArray& body);
    // `amount` read strictly as a finite decimal number; nothing for any other text.
    static std::optional<double> price(const QString& amount);
};

}  // namespace ploxen
