#pragma once

// The common ground of the market-quote answers: what is quoted (a coin, a stock), how a quote
// request fails, the one HTTP fetch every quote source uses and the locale-aware texts of prices,
// rates and times.

#include "platform/Date.h"
#include "platform/Result.h"
#include "research/PublicDataFetch.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ploxen {

// A coin of the coin table: its CoinGecko identifier (also its coin-page path), display name and
// upper-case ticker (Coinbase's price path).
struct CryptoCoin {
    QString id;
    QString label;
    QString symbol;

    friend bool operator==(const CryptoCoin&, const CryptoCoin&) = default;
};

// A stock asked for: the upper-case ticker, and the company word that matched when the ticker
// came from the company table.
struct StockQuery {
    QString symbol;
    std::optional<QString> companyHint;

    friend bool operator==(const StockQuery&, const StockQuery&) = default;
};

// Why a quote request failed. Never holds the request address.
struct MarketDataError {
    enum class Kind {
        badServerResponse,    // a status outside 200–299, no HTTP response, or a body too large
        cannotParseResponse,  // the body lacks the data asked for
        decodingFailed,       // the body is not the expected JSON
        badURL,               // no usable request address could be formed
        timedOut,             // no data arrived within the idle time-out
        transport,            // any other network failure
    };

    Kind kind = Kind::transport;
    QString detail;

    friend bool operator==(const MarketDataError&, const MarketDataError&) = default;
};
QString toString(MarketDataError::Kind kind);

template <typename T>
using MarketResult = Result<T, MarketDataError>;

// One GET per call through a network manager kept for the loader's life: an idle time-out, no
// stored response used or kept, no header of our own. Lives on the thread that made it.
class MarketDataLoader {
public:
    static constexpr std::chrono::milliseconds kIdleTimeout{6000};
    // A quote is a few hundred bytes; a body beyond this is stopped.
    static constexpr qint64 kMaximumBodyBytes = PublicDataFetch::kMaximumBodyBytes;

    explicit MarketDataLoader(std::chrono::milliseconds idleTimeout = kIdleTimeout);
    ~MarketDataLoader();
    MarketDataLoader(const MarketDataLoader&) = delete;
    MarketDataLoader& operator=(const MarketDataLoader&) = delete;

    // The body of a 2xx response. Addresses other than https (or http on this machine's
    // loopback) fail with badURL before anything is sent; a fetch called off through
    // `cancellation` fails as transport.
    QCoro::Task<MarketResult<QByteArray>> loadData(QUrl url, std::shared_ptr<PublicDataCancellation> cancellation = {});

    static bool isAllowedAddress(const QUrl& url);
    // `path` (already percent-encoded) under `base`'s own path, with `encodedQuery`; nothing when
    // `base` is no allowed address or the result is no valid URL.
    static std::optional<QUrl> endpoint(const QUrl& base, const QString& path, const QString& encodedQuery = {});

private:
    std::chrono::milliseconds idleTimeout_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

// Locale-aware texts of the quote answers. Pure functions of their arguments.
namespace MarketDataFormat {
// Currency style for `code` in `locale`: 2 fraction digits, up to 6 for values below 1, halves
// rounded up; the plain decimal text when no formatter can be made.
QString formatCurrency(double value, const QString& code, const QLocale& locale);
// Decimal style in `locale` with 2 to 6 fraction digits.
QString formatRate(double value, const QLocale& locale);
// Decimal style in `locale` with exactly 2 fraction digits (a change in percent).
QString formatPercentNumber(double value, const QLocale& locale);
// Medium date and short time in `locale` and `zone`: the "As of:" time.
QString formatDateTime(Date date, const QLocale& locale, const QTimeZone& zone);
// `text` read strictly as a finite decimal number with "." as separator (no surrounding spaces,
// no "nan" or "inf"); nothing for anything else.
std::optional<double> strictDecimal(const QString& text);
// The text of a fresh random UUID, upper case.
QString newIdentifier();
}  // namespace MarketDataFormat

}  // namespace ploxen
