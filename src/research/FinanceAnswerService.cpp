/*
 * Recognises questions about coin prices, share prices and exchange rates and answers them from
 * live feeds, with a cache in front. The path runs from answer through the cache to parseQuery,
 * which tries coins, stocks and currency pairs in that order; fetch then picks the feed by kind,
 * and fallbackUnavailableAnswer supplies a text with a link when fetching fails. The parsers work
 * mostly on a lowercased copy of the question, with word tables and patterns built once. Time,
 * locale and time zone come from the Environment functions, so cache expiry and formatted text
 * depend on what the constructor was given.
 */
#include "research/FinanceAnswerService.h"

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Regex.h"
#include "research/PublicDataFetch.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <cmath>

namespace ploxen {

namespace {

// Order decides when a question names two coins: parseQuery takes the first row that matches, so
// "ethereum or bitcoin" asks for Bitcoin. The id also forms the path of the coin's page in the
// fallback answer.
const std::array<CryptoCoin, 3> kCoins = {
    CryptoCoin{QStringLiteral("bitcoin"), QStringLiteral("Bitcoin"), QStringLiteral("BTC")},
    CryptoCoin{QStringLiteral("ethereum"), QStringLiteral("Ethereum"), QStringLiteral("ETH")},
    CryptoCoin{QStringLiteral("solana"), QStringLiteral("Solana"), QStringLiteral("SOL")},
};

// Looked up as substrings of the lowercased question, so entries must be lower case, and a longer
// word such as "aktienkurse" counts too.
const std::array<const char*, 17> kStockKeywords = {
    "stock price", "share price", "stock quote", "aktienkurs", "kurs",  "ticker", "quote",  "price of", "price for",
    "current price", "preis von", "aktie",      "aktien",     "stock", "stocks", "share", "shares",
};

// These serve twice: they mark a stock question in parseStockQuery, and stockTickerIn refuses them
// as tickers.
const std::array<const char*, 2> kExchangeWords = {"nasdaq", "nyse"};
// Analysis words cancel the exchange words only; a question with a stock keyword is still taken as
// a quote question.
const std::array<const char*, 5> kAnalysisWords = {"trend", "trends", "analyse", "analyze", "analysiere"};

// Row order matters when two companies are named, as stockNamedCompany stops at the first row that
// matches, not at the first name in the question: "tesla or apple stock" gives AAPL.
const std::array<std::pair<const char*, const char*>, 13> kCompanies = {{
    {"apple", "AAPL"},
    {"microsoft", "MSFT"},
    {"tesla", "TSLA"},
    {"nvidia", "NVDA"},
    {"amazon", "AMZN"},
    {"alphabet", "GOOGL"},
    {"google", "GOOGL"},
    {"meta", "META"},
    {"netflix", "NFLX"},
    {"lululemon", "LULU"},
    {"lulu", "LULU"},
    {"palantir", "PLTR"},
    {"coinbase", "COIN"},
}};

// The words of a question around a ticker, which are no tickers themselves: without them "how is
// AMD stock doing" would ask for "HOW" and "what's AMD trading at" for "S".
const std::array<const char*, 52> kTickerStopWords = {
    "stock", "stocks", "quote", "price", "share", "shares", "aktie", "aktien", "kurs",  "what",   "is",      "the",
    "of",    "for",    "von",   "der",   "die",   "das",    "bitte", "current", "latest", "today", "jetzt", "aktuell",
    "how",   "where",  "s",     "at",    "are",   "was",    "a",     "an",      "on",     "in",    "me",    "tell",
    "show",  "check",  "give",  "much",  "does",  "do",     "doing", "trade",   "trades", "right", "now",   "up",
    "down",  "like",   "it",    "my",
};

// Words of the market that make a question about a listed company a quote question without a
// quote keyword: "how's Nvidia doing today", "what's Microsoft trading at", "how is Tesla stock".
const Regex& stockMarketWords()
{
    static const Regex pattern(QStringLiteral(
        "(?i)\\b(?:trading|trades|traded|trade\\s+at|doing|performing|stocks?|shares?|up\\s+or\\s+down|up\\s+today|down\\s+today)\\b"));
    return pattern;
}

// A price asked with "trading at": the name may be a ticker of its own ("what's AMD trading at").
const Regex& stockTradingAt()
{
    static const Regex pattern(QStringLiteral("(?i)\\b(?:trading|trades|traded|trade)\\s+(?:at|for|around)\\b"));
    return pattern;
}

// Keeps codes from being read as tickers. In "current price of usd in eur" the other short words
// are stop words, so stockTickerIn finds nothing and parseQuery goes on to the currency pair.
const std::array<const char*, 7> kCurrencyCodes = {"USD", "EUR", "GBP", "CHF", "JPY", "CAD", "AUD"};

template <std::size_t N>
bool financeAnswerServiceContainsAny(const QString& text, const std::array<const char*, N>& words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return text.contains(QLatin1String(word)); });
}

template <std::size_t N>
bool isOneOf(const QString& text, const std::array<const char*, N>& words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return text == QLatin1String(word); });
}

// A coin is named by its identifier or ticker as a word of its own (a plural "s" allowed), so that
// "something" is no Ethereum question and "absolute" no Solana one.
bool namesCoin(const QString& normalized, const CryptoCoin& coin)
{
    // Built on the first call and keyed by coin id, with id and ticker in lower case, so the text
    // to search must be lowercased too.
    static const QHash<QString, Regex> patterns = [] {
        QHash<QString, Regex> built;
        for (const CryptoCoin& c : kCoins)
            built.insert(c.id, Regex(QStringLiteral("(?<![\\p{L}\\p{N}])(?:") + Regex::escapedPattern(c.id) + QLatin1Char('|')
                                     + Regex::escapedPattern(c.symbol.toLower()) + QStringLiteral(")s?(?![\\p{L}\\p{N}])")));
        return built;
    }();
    const auto found = patterns.constFind(coin.id);
    return found != patterns.constEnd() && found->matches(normalized);
}

// The offsets refer to the lowercased question, and the text after the mention begins at end.
// amountAround cuts at both, so it must get the same string that currencyMentions searched.
struct CurrencyMention {
    qsizetype start = 0;
    qsizetype end = 0;
    QString code;
};

// The currencies a question names, in the order it names them: codes ("GBP"), symbols ("£") and
// words ("pounds", "Canadian dollars", "bucks").
QList<CurrencyMention> currencyMentions(const QString& lower)
{
    // Group 1 holds codes and words, which must stand free of letters and digits; group 2 holds
    // symbols, which may touch a number as in "£50". A phrase such as "canadian dollars" is
    // matched whole, so its "dollars" is not read as USD.
    static const Regex mention(QStringLiteral(
        "(?<![\\p{L}\\p{N}])(usd|eur|gbp|chf|jpy|cad|aud|canadian\\s+dollars?|australian\\s+dollars?|swiss\\s+francs?|us\\s+dollars?"
        "|dollars?|bucks?|euros?|pounds?(?:\\s+sterling)?|sterling|quid|yen|francs?)(?![\\p{L}\\p{N}])|([$€£¥])"));
    QList<CurrencyMention> found;
    for (const RegexMatch& match : mention.allMatches(lower)) {
        QString word = match.hasGroup(1) ? match.captured(1) : match.captured(2);
        QString code;
        if (word.size() == 3 && !word.contains(u' ') && word != u"yen" && word != u"euro" && word != u"buck")
            code = word.toUpper();
        else if (word.startsWith(u"canadian"))
            code = QStringLiteral("CAD");
        else if (word.startsWith(u"australian"))
            code = QStringLiteral("AUD");
        else if (word.startsWith(u"swiss") || word.startsWith(u"franc"))
            code = QStringLiteral("CHF");
        else if (word.startsWith(u"us ") || word.startsWith(u"dollar") || word.startsWith(u"buck") || word == u"$")
            code = QStringLiteral("USD");
        else if (word.startsWith(u"euro") || word == u"€")
            code = QStringLiteral("EUR");
        else if (word.startsWith(u"pound") || word == u"sterling" || word == u"quid" || word == u"£")
            code = QStringLiteral("GBP");
        else if (word == u"yen" || word == u"¥")
            code = QStringLiteral("JPY");
        if (!code.isEmpty())
            found.append({match.start(), match.end(), code});
    }
    return found;
}

// A number said in words just before a currency ("twenty euros", "forty five dollars", "a hundred
// pounds"); nothing when the words before it are no number.
std::optional<double> spokenAmount(const QString& head)
{
    static const QHash<QString, int> ones{{"a", 1},      {"an", 1},      {"one", 1},      {"two", 2},       {"three", 3},
                                          {"four", 4},   {"five", 5},    {"six", 6},      {"seven", 7},     {"eight", 8},
                                          {"nine", 9},   {"ten", 10},    {"eleven", 11},  {"twelve", 12},   {"thirteen", 13},
                                          {"fourteen", 14}, {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17},
                                          {"eighteen", 18}, {"nineteen", 19}};
    static const QHash<QString, int> tens{{"twenty", 20}, {"thirty", 30}, {"forty", 40}, {"fifty", 50},
                                          {"sixty", 60},  {"seventy", 70}, {"eighty", 80}, {"ninety", 90}};
    // Takes at most four lower-case words before the currency, with spaces or hyphens between
    // them; "forty-five" is thus split into 40 and 5.
    static const Regex words(QStringLiteral("((?:[a-z]+[\\s-]+){0,3}[a-z]+)\\s*$"));
    const auto m = words.firstMatch(head);
    if (!m)
        return std::nullopt;
    const QStringList tokens = m->captured(1).split(QRegularExpression(QStringLiteral("[\\s-]+")), Qt::SkipEmptyParts);
    // The longest run of number words that ends at the currency.
    std::optional<double> best;
    // Starts at the leftmost word and moves right until all the remaining words are numbers. For
    // "convert forty five" the start at "convert" fails, then the next one adds 40 and 5 to 45 and
    // ends the search.
    for (qsizetype first = 0; first < tokens.size(); ++first) {
        // The group collects values until a "thousand" moves it into total: "two thousand five
        // hundred" puts 2000 in total, then builds 500 in group, 2500 together.
        double total = 0;
        double group = 0;
        bool number = true;
        for (qsizetype i = first; i < tokens.size() && number; ++i) {
            const QString& t = tokens[i];
            if (ones.contains(t))
                group += ones.value(t);
            else if (tens.contains(t))
                group += tens.value(t);
            else if (t == u"hundred")
                group = (group == 0 ? 1 : group) * 100;
            else if (t == u"thousand") {
                total += (group == 0 ? 1 : group) * 1000;
                group = 0;
            } else
                number = false;
        }
        if (number && total + group > 0) {
            best = total + group;
            break;
        }
    }
    return best;
}

// The amount said with the source currency: "50 pounds", "£50", "1,200 dollars", "a euro",
// "twenty euros". Nothing when none is named.
std::optional<double> amountAround(const QString& lower, const CurrencyMention& from)
{
    static const Regex before(QStringLiteral("(\\d[\\d,]*(?:\\.\\d+)?)\\s*$"));
    static const Regex after(QStringLiteral("^\\s*(\\d[\\d,]*(?:\\.\\d+)?)"));
    // Drops grouping commas, so "1,200" becomes 1200. Zero, or a value too large for a double,
    // gives no amount, and the other places are then not tried.
    const auto read = [](QString digits) -> std::optional<double> {
        digits.remove(u',');
        bool ok = false;
        const double value = digits.toDouble(&ok);
        if (!ok || !std::isfinite(value) || value <= 0)
            return std::nullopt;
        return value;
    };
    // A number in front of the currency wins over one behind it, and number words are tried last.
    // In "£50" nothing stands in front, so 50 is found behind the symbol.
    const QString head = lower.left(from.start);
    if (const auto m = before.firstMatch(head))
        return read(m->captured(1));
    if (const auto m = after.firstMatch(lower.mid(from.end)))
        return read(m->captured(1));
    return spokenAmount(head);
}

// Which way a conversion goes: "50 pounds to euros" and "pounds in yen" from the first currency
// to the second; "how many dollars is a euro" from the second to the first.
std::optional<ParsedQuery> currencyPair(const QString& question, const QString& normalized)
{
    Q_UNUSED(question);
    QList<CurrencyMention> mentions = currencyMentions(normalized);
    // One currency named twice ("$50 dollars") counts once where it stands first.
    for (qsizetype i = 1; i < mentions.size();) {
        // Only neighbours are compared, and the earlier one stays, so in "$50 dollars" the amount
        // is still read right after the symbol. The index advances only when nothing was removed,
        // as the next mention has otherwise moved into its place.
        if (mentions[i].code == mentions[i - 1].code)
            mentions.removeAt(i);
        else
            ++i;
    }
    if (mentions.size() < 2 || mentions[0].code == mentions[1].code)
        return std::nullopt;
    // "how many euros is 20 dollars" asks in the first; "how much is €50 in dollars" does not.
    static const Regex askedIn(
        QStringLiteral("\\bhow\\s+(?:many|much)\\s+(?:(?!(?:is|are|was|were|would|will|does|do)\\s)\\S+\\s+)?$"));
    CurrencyMention from = mentions[0];
    CurrencyMention to = mentions[1];
    // For "how many euros is 20 dollars" the text before the first mention is "how many ", so the
    // pair is swapped to USD to EUR. The swap must come before amountAround, which then reads the
    // 20 beside the dollars instead of looking around the euros.
    if (askedIn.matches(normalized.left(mentions[0].start)))
        std::swap(from, to);
    return ParsedQuery::fx(from.code, to.code, amountAround(normalized, from));
}

}  // namespace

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

// Starts from the live addresses and redirects the five API hosts to the override, if there is
// one. The site hosts keep their live values, so source links built from them don't point at the
// override.
FinanceQuoteService::Configuration FinanceQuoteService::Configuration::fromEnvironment(const QProcessEnvironment& environment)
{
    Configuration configuration = live();
    if (const auto base = PublicDataFetch::hostOverride(environment, QString::fromLatin1(kHostOverrideVariable))) {
        // The APIs' paths differ, so one router serves them all.
        for (QUrl* host : {&configuration.coinGeckoAPI, &configuration.coinbaseAPI, &configuration.frankfurterAPI,
                           &configuration.yahooFinanceAPI, &configuration.stooqAPI})
            *host = *base;
    }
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

FinanceQuoteService::FinanceQuoteService()
    : FinanceQuoteService(Configuration::fromEnvironment(QProcessEnvironment::systemEnvironment()), Environment::live())
{
}

// The loader takes its timeout from the member configuration_, since the parameter has been moved
// from by then. Members are initialised in the order of their declaration, so configuration_ must
// stay declared before loader_.
FinanceQuoteService::FinanceQuoteService(Configuration configuration, Environment environment)
    : configuration_(std::move(configuration)),
      environment_(std::move(environment)),
      loader_(std::make_unique<MarketDataLoader>(configuration_.requestTimeout))
{
}

FinanceQuoteService::~FinanceQuoteService() = default;

// The first call builds the service from the process environment, and later changes to that
// environment have no effect on its configuration. The main-thread check belongs to that first
// call alone.
FinanceQuoteService& FinanceQuoteService::shared()
{
    static FinanceQuoteService* instance = [] {
        assertMainThread("FinanceQuoteService::shared");
        // Lives until the process ends: its network manager must not be torn down after the
        // application object at exit.
        return new FinanceQuoteService();
    }();
    return *instance;
}

QCoro::Task<MarketResult<QByteArray>> FinanceQuoteService::loadData(QUrl url, std::shared_ptr<PublicDataCancellation> cancellation)
{
    return loader_->loadData(std::move(url), std::move(cancellation));
}

namespace {

// The company of the company table that `normalized` names, as a word of its own.
std::optional<StockQuery> stockNamedCompany(const QString& normalized)
{
    // The patterns follow kCompanies row by row, and the loop below pairs them by index. The
    // look-around keeps "lulu" from matching inside "lululemon".
    static const QList<Regex> companyPatterns = [] {
        QList<Regex> built;
        for (const auto& [word, ticker] : kCompanies)
            built.append(Regex(QStringLiteral("(?i)(?<![a-z0-9])") + Regex::escapedPattern(QString::fromLatin1(word))
                               + QStringLiteral("(?![a-z0-9])")));
        return built;
    }();
    for (std::size_t row = 0; row < kCompanies.size(); ++row) {
        if (companyPatterns[static_cast<qsizetype>(row)].matches(normalized))
            return StockQuery{QString::fromLatin1(kCompanies[row].second), QString::fromLatin1(kCompanies[row].first)};
    }
    return std::nullopt;
}

// The first word of `query` that can be a ticker.
std::optional<StockQuery> stockTickerIn(const QString& query)
{
    // The market suffix stays with the ticker: "BMW.DE" is asked as bmw.de, never as bmw.us.
    static const Regex tickerPattern(QStringLiteral("(?i)\\b([a-z]{1,5})(\\.[a-z]{1,2})?\\b"));
    // In "show me the IBM quote" the first three words are stop words, so IBM is returned. Words
    // of more than five letters never match, because the pattern needs a word boundary at its end.
    for (const RegexMatch& match : tickerPattern.allMatches(query)) {
        const QString token = match.captured(1);
        const QString suffix = match.hasGroup(2) ? match.captured(2) : QString();
        // The exchange that made this a stock question is no ticker ("NYSE IBM" asks for IBM).
        if (isOneOf(token.toLower(), kTickerStopWords) || isOneOf(token.toUpper(), kCurrencyCodes)
            || isOneOf(token.toLower(), kExchangeWords))
            continue;
        if (!token.isEmpty() && token.size() <= 5)
            return StockQuery{(token + suffix).toUpper(), std::nullopt};
    }
    return std::nullopt;
}

}  // namespace

// Handles questions without a quote keyword, so it asks for more evidence: a market word plus a
// listed company, or a "trading at" phrase with a ticker. "how's nvidia doing" gives NVDA, while
// "how's amd doing" gives nothing, since AMD isn't in the table.
std::optional<StockQuery> FinanceQuoteService::parseCompanyMarketQuestion(const QString& normalized)
{
    if (!stockMarketWords().matches(normalized))
        return std::nullopt;
    if (std::optional<StockQuery> company = stockNamedCompany(normalized))
        return company;
    if (stockTradingAt().matches(normalized))
        return stockTickerIn(normalized);
    return std::nullopt;
}

// A stock keyword, or an exchange name without an analysis word, leads straight to the company
// table and then to a ticker search. The table must go first: "apple stock" gives AAPL, where the
// ticker search would return APPLE.
std::optional<StockQuery> FinanceQuoteService::parseStockQuery(const QString& query, const QString& normalized)
{
    const bool keyword = financeAnswerServiceContainsAny(normalized, kStockKeywords);
    if (!keyword) {
        const bool exchange = financeAnswerServiceContainsAny(normalized, kExchangeWords);
        const bool analysis = financeAnswerServiceContainsAny(normalized, kAnalysisWords);
        if (!exchange || analysis)
            return parseCompanyMarketQuestion(normalized);
    }
    if (std::optional<StockQuery> company = stockNamedCompany(normalized))
        return company;
    return stockTickerIn(query);
}

// The order settles overlaps. "price of bitcoin" holds a stock keyword too, but coins are checked
// first; currencies come last, so a pair is sought only when no coin and no stock was found.
std::optional<ParsedQuery> FinanceQuoteService::parseQuery(const QString& question)
{
    const QString normalized = UtilityAnswerCache::lowercased(question);
    for (const CryptoCoin& coin : kCoins) {
        if (namesCoin(normalized, coin))
            return ParsedQuery::crypto(coin);
    }
    if (auto stock = parseStockQuery(question, normalized))
        return ParsedQuery::stock(*stock);
    return currencyPair(question, normalized);
}

// Needs the service to outlive the returned task, as the cache is used again after the wait. A
// question that isn't recognised returns nothing and isn't cached, while a failed fetch doesn't
// surface as an error: it becomes a substitute answer with a lifetime of its own.
QCoro::Task<std::optional<FactualAnswer>> FinanceQuoteService::answer(QString question)
{
    const QString key = UtilityAnswerCache::key(QString::fromLatin1(UtilityAnswerCache::financePrefix), question);
    if (auto cached = cache_.get(key, now()))
        co_return cached;
    const auto parsed = parseQuery(question);
    if (!parsed)
        co_return std::nullopt;

    const auto fetched = co_await fetch(question, *parsed);
    if (fetched.ok()) {
        // The clock is read again after the fetch, so the lifetime starts when the answer arrived,
        // not when the question was asked.
        cache_.set(key, fetched.value(), now().addingSeconds(kLiveAnswerLifetimeSeconds));
        co_return fetched.value();
    }
    FactualAnswer substitute = fallbackUnavailableAnswer(question, *parsed);
    cache_.set(key, substitute, now().addingSeconds(kSubstituteLifetimeSeconds));
    co_return substitute;
}

// Coins and currency pairs go to one fetch method each. For stocks a failure of the first source,
// whatever its kind, leads to the second, and the caller then sees only the second's result or
// error.
QCoro::Task<MarketResult<FactualAnswer>> FinanceQuoteService::fetch(QString question, ParsedQuery parsed)
{
    switch (parsed.kind) {
    case ParsedQuery::Kind::crypto:
        co_return co_await fetchCryptoQuote(question, parsed.coin);
    case ParsedQuery::Kind::fx:
        co_return co_await fetchFXQuote(question, parsed.from, parsed.to, parsed.amount);
    case ParsedQuery::Kind::stock:
        break;
    }
    auto yahoo = co_await fetchYahooStockQuote(question, parsed.stockQuery);
    if (yahoo.ok())
        co_return yahoo;
    co_return co_await fetchStooqStockQuote(question, parsed.stockQuery);
}

// Makes no request, and an address that can't be built leaves the source with an empty link. The
// text keeps the three-line shape of the rate answer, for example "Current exchange rate",
// "GBP/EUR: live feed unavailable" and the time.
FactualAnswer FinanceQuoteService::fallbackUnavailableAnswer(const QString& question, const ParsedQuery& parsed) const
{
    const Date current = now();
    QString header;
    QString status;
    PaperResult source;
    source.id = MarketDataFormat::newIdentifier();
    source.venue = QStringLiteral("Fallback source");
    source.publishedAt = current;
    source.source = ResearchSource::web;
    const QString unavailable = QStringLiteral(": live feed unavailable");
    switch (parsed.kind) {
    case ParsedQuery::Kind::crypto:
        header = QStringLiteral("Current ") + parsed.coin.label + QStringLiteral(" price");
        status = parsed.coin.symbol + unavailable;
        source.title = parsed.coin.label + QStringLiteral(" market page");
        source.url = MarketDataLoader::endpoint(configuration_.coinGeckoSite,
                                                QStringLiteral("/en/coins/") + QString::fromLatin1(QUrl::toPercentEncoding(parsed.coin.id)))
                         .value_or(QUrl());
        source.snippet = QStringLiteral("Open source page for latest quote.");
        break;
    case ParsedQuery::Kind::fx:
        header = QStringLiteral("Current exchange rate");
        status = parsed.from + QLatin1Char('/') + parsed.to + unavailable;
        source.title = QStringLiteral("FX market page");
        source.url = MarketDataLoader::endpoint(configuration_.frankfurterSite, QStringLiteral("/")).value_or(QUrl());
        source.snippet = QStringLiteral("Open source page for latest FX rate.");
        break;
    case ParsedQuery::Kind::stock:
        header = QStringLiteral("Current stock price");
        status = parsed.stockQuery.symbol + unavailable;
        source.title = parsed.stockQuery.symbol + QStringLiteral(" market page");
        source.url = MarketDataLoader::endpoint(configuration_.yahooFinanceSite,
                                                QStringLiteral("/quote/") + QString::fromLatin1(QUrl::toPercentEncoding(parsed.stockQuery.symbol)))
                         .value_or(QUrl());
        source.snippet = QStringLiteral("Open source page for latest quote.");
        break;
    }
    FactualAnswer answer;
    answer.question = question;
    answer.answer = QStringList{header, status, QStringLiteral("As of: ") + asOf(current)}.join(QLatin1Char('\n'));
    answer.sources = {source};
    return answer;
}

QString FinanceQuoteService::formatCurrency(double value, const QString& code) const
{
    return MarketDataFormat::formatCurrency(value, code, locale());
}

QString FinanceQuoteService::formatRate(double value) const
{
    return MarketDataFormat::formatRate(value, locale());
}

// Serves both cache expiry and the stamps on sources, so a fixed currentTime pins both.
Date FinanceQuoteService::now() const
{
    return environment_.currentTime();
}

QLocale FinanceQuoteService::locale() const
{
    return environment_.userLocale();
}

// Formats the moment for the user's zone and locale; the rate answer uses it only when the service
// sent no date.
QString FinanceQuoteService::asOf(Date date) const
{
    return MarketDataFormat::formatDateTime(date, locale(), environment_.userTimeZone());
}

}  // namespace ploxen
