#pragma once

// The body of the rates service's "/latest" answer. Every field is optional; a field of the wrong
// type makes the body undecodable.

#include "research/MarketData.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace ploxen {

struct FXRateResponse {
    std::optional<double> amount;  // read, not used
    std::optional<QString> base;   // read, not used
    std::optional<QString> date;   // the rate's date as the service gives it
    std::optional<QHash<QString, double>> rates;

    static MarketResult<FXRateResponse> decode(const QByteArray& body);
};

}  // namespace ploxen
