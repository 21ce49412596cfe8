#include "ui/research/NotchResearchPanelView.h"

#include "platform/Regex.h"
#include "research/ResearchAnswerPresentationFormatter.h"
#include "text/TextTools.h"

#include <QStringList>

#include <initializer_list>

namespace ploxen::NotchResearchPanelView {

namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> needles)
{
    for (const char* needle : needles) {
        if (text.contains(QString::fromUtf8(needle)))
            return true;
    }
    return false;
}

bool hasDigit(const QString& text)
{
    static const Regex digit(QStringLiteral("\\d"));
    return digit.matches(text);
}

// Cut at the first colon; empty pieces dropped.
QStringList splitAtFirstColon(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    QStringList pieces;
    if (colon < 0) {
        if (!text.isEmpty())
            pieces << text;
        return pieces;
    }
    const QString head = text.left(colon);
    const QString tail = text.mid(colon + 1);
    if (!head.isEmpty())
        pieces << head;
    if (!tail.isEmpty())
        pieces << tail;
    return pieces;
}

std::optional<QString> firstMatchTrimmed(const Regex& pattern, const QString& text)
{
    if (const std::optional<RegexMatch> match = pattern.firstMatch(text)) {
        const QString value = match->captured(0).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

const QStringList& artifactLabels()
{
    static const QStringList labels{QStringLiteral("title"),   QStringLiteral("url"),  QStringLiteral("content"),
                                    QStringLiteral("snippet"), QStringLiteral("source"), QStringLiteral("article"),
                                    QStringLiteral("link")};
    return labels;
}

// The first candidate line that starts with `prefix` decides alone.
std::optional<QString> lineValue(const QStringList& lines, const QString& prefix)
{
    const QString wanted = prefix.toLower();
    for (const QString& line : lines) {
        if (!line.toLower().startsWith(wanted))
            continue;
        const QStringList pieces = splitAtFirstColon(line);
        if (pieces.size() < 2)
            return std::nullopt;
        return pieces[1].trimmed();
    }
    return std::nullopt;
}

std::optional<QString> joinedDetail(std::initializer_list<std::optional<QString>> parts)
{
    QStringList present;
    for (const std::optional<QString>& part : parts) {
        if (part)
            present << *part;
    }
    if (present.isEmpty())
        return std::nullopt;
    return present.join(QStringLiteral(" \u2022 "));
}

QString placeFromLines(const QStringList& lines, std::initializer_list<const char*> markers, const Regex& lead)
{
    for (const QString& line : lines) {
        if (containsAny(line.toLower(), markers))
            return lead.replace(line, QString()).trimmed();
    }
    return QString();
}

// An amount converted from one currency into another: "$20.00 = €17.20" above the pair's rate line
// "USD/EUR: 0.86".
struct CurrencyConversion {
    QString pair;
    QString amount;
    QString converted;
    QString rate;
};

std::optional<CurrencyConversion> currencyConversion(const QStringList& lines)
{
    static const Regex conversionLine(QStringLiteral("^(.*\\d.*?)\\s+=\\s+(.*\\d.*)$"));
    static const Regex pairLine(QStringLiteral("^([A-Z]{3}/[A-Z]{3})\\s*:\\s*(\\S.*)$"));
    std::optional<CurrencyConversion> found;
    for (const QString& line : lines) {
        if (!found) {
            if (const std::optional<RegexMatch> match = conversionLine.firstMatch(line))
                found = CurrencyConversion{{}, match->captured(1).trimmed(), match->captured(2).trimmed(), {}};
            continue;
        }
        if (const std::optional<RegexMatch> match = pairLine.firstMatch(line)) {
            found->pair = match->captured(1);
            found->rate = match->captured(2).trimmed();
            return found;
        }
    }
    return std::nullopt;
}

bool isCurrencyPairLabel(const QString& label)
{
    static const Regex pair(QStringLiteral("^[A-Z]{3}/[A-Z]{3}$"));
    return pair.matches(label);
}

}  // namespace

bool isSourceArtifactLine(const QString& line)
{
    const QString lower = line.toLower();
    return containsAny(lower, {"http://", "https://", "title:", "url:", "content:", "snippet:", "source:", "article:", "link:"});
}

QStringList snapshotCandidateLines(const QString& text)
{
    QStringList lines;
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
        const QString line = piece.trimmed();
        if (!line.isEmpty() && !isSourceArtifactLine(line))
            lines << line;
    }
    return lines;
}

std::optional<std::pair<QString, QString>> snapshotFieldPair(const QString& line)
{
    // Only a leading list marker goes: a hyphen inside the line is a minus sign ("Change: -1.2%"),
    // a range dash ("$188.00 - $191.25") or part of a word ("52-week high").
    static const Regex listMarker(QStringLiteral("^\\s*(?:[\u2022*]|-(?=\\s))\\s*"));
    const QString cleaned = listMarker.replace(line, QString()).trimmed();
    if (!cleaned.contains(QLatin1Char(':')))
        return std::nullopt;
    const QStringList pieces = splitAtFirstColon(cleaned);
    if (pieces.size() != 2)
        return std::nullopt;
    const QString label = pieces[0].trimmed();
    const QString value = pieces[1].trimmed();
    if (label.isEmpty() || value.isEmpty() || artifactLabels().contains(label.toLower()))
        return std::nullopt;
    if (TextTools::graphemeCount(label) > 24 || label.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > 4)
        return std::nullopt;
    if (label.contains(QLatin1Char('(')) || label.contains(QLatin1Char(')')))
        return std::nullopt;
    if (TextTools::graphemeCount(value) > 120 || isSourceArtifactLine(value))
        return std::nullopt;
    return std::pair{label, value};
}

std::optional<QString> extractPrimaryMarketValue(const QString& text)
{
    static const Regex signed_(QStringLiteral("[$€£¥₿]\\s?\\d[\\d,\\.]*"));
    static const Regex coded(QStringLiteral("\\d[\\d,\\.]*\\s?(?:USD|EUR|GBP|JPY|CHF|CAD|AUD|BTC|ETH)"));
    if (std::optional<QString> value = firstMatchTrimmed(signed_, text))
        return value;
    return firstMatchTrimmed(coded, text);
}

std::optional<QString> extractAsOfText(const QString& text)
{
    static const Regex stand(QStringLiteral("(?i)(?:stand|as of)\\s*([^\\),\\n]+)"));
    static const Regex realtime(QStringLiteral("(?i)(?:echtzeit|realtime)\\s*([^\\),\\n]+)"));
    for (const Regex* pattern : {&stand, &realtime}) {
        if (!pattern->isValid())
            continue;
        if (const std::optional<RegexMatch> match = pattern->firstMatch(text)) {
            const QString note = match->captured(1).trimmed();
            if (!note.isEmpty())
                return note;
        }
    }
    return std::nullopt;
}

bool isArithmeticQuery(const QString& query)
{
    static const Regex expression(
        QStringLiteral("\\d[\\d.,]*\\s*(?:[+\\-*/x×]|\\bplus\\b|\\bminus\\b|\\bmal\\b|\\btimes\\b)\\s*-?\\d"));
    return expression.matches(query.toLower());
}

std::optional<MarketSnapshot> parseMarketSnapshot(const FactualAnswer& answer, const QString& query)
{
    const QString q = query.toLower();
    if (!containsAny(q, {"preis", "price", "kurs", "bitcoin", "btc", "crypto", "aktie", "stock", "währung", "currency", "forex",
                         "usd", "eur", "eth"}))
        return std::nullopt;
    // The quote services write "Label: value" lines; they are read as written. The compact form
    // for small panels rewrites list markers and spacing, which is only for showing text.
    const QString text = answer.answer;
    MarketSnapshot snapshot;
    const QStringList lines = snapshotCandidateLines(text);
    // A conversion's figure is the amount converted, which the value card shows large; as a market
    // row it would show the amount the user already named.
    if (currencyConversion(lines))
        return std::nullopt;
    for (const QString& line : lines) {
        const auto pair = snapshotFieldPair(line);
        if (!pair || !hasDigit(pair->second))
            continue;
        const QString value = pair->second;
        const QString lower = value.toLower();
        if (containsAny(value, {"$", "€", "£", "¥", "%"}) || containsAny(lower, {"btc", "eth", "usd", "eur"}))
            snapshot.rows.append({QUuid::createUuid(), pair->first, value});
    }
    if (snapshot.rows.isEmpty()) {
        if (const std::optional<QString> current = extractPrimaryMarketValue(text))
            snapshot.rows.append({QUuid::createUuid(), QStringLiteral("Current"), *current});
    }
    if (snapshot.rows.isEmpty())
        return std::nullopt;
    // An "As of:" line gives its whole value (a date with commas in it); otherwise the note is read
    // from the running text, without the colon that followed the keyword.
    static const Regex asOfLabel(QStringLiteral("(?i)^(?:as of|stand)$"));
    for (const QString& line : lines) {
        const auto pair = snapshotFieldPair(line);
        if (pair && asOfLabel.matches(pair->first)) {
            snapshot.asOf = pair->second;
            break;
        }
    }
    if (!snapshot.asOf) {
        if (std::optional<QString> note = extractAsOfText(text)) {
            while (note->startsWith(QLatin1Char(':')))
                *note = note->mid(1).trimmed();
            if (!note->isEmpty())
                snapshot.asOf = note;
        }
    }
    if (snapshot.rows.size() > 4)
        snapshot.rows = snapshot.rows.mid(0, 4);
    return snapshot;
}

std::optional<PrimaryValueSnapshot> parsePrimaryValueSnapshot(const FactualAnswer& answer, const QString& query)
{
    const QString compact = ResearchAnswerPresentationFormatter::compactPlainText(answer.answer);
    if (compact.isEmpty())
        return std::nullopt;
    const QString q = query.toLower();
    const QString lowerText = compact.toLower();
    const QStringList lines = snapshotCandidateLines(compact);

    // Today's date, asked for: the date large, the time beside it.
    if (!lines.isEmpty() && lines.first().toLower().startsWith(QStringLiteral("today's date"))) {
        static const Regex lead(QStringLiteral("(?i)^today's\\s+date(?:\\s+in\\s+)?"));
        const std::optional<QString> date = lineValue(lines, QStringLiteral("Date:"));
        const QString place = lead.replace(lines.first(), QString()).trimmed();
        if (date && !date->isEmpty())
            return PrimaryValueSnapshot{QStringLiteral("Date"), *date,
                                        joinedDetail({place.isEmpty() ? std::nullopt : std::optional<QString>(place),
                                                      lineValue(lines, QStringLiteral("Time:"))})};
    }

    if (containsAny(q, {"current time", "time in", "local time", "uhrzeit", "wie spät", "wie spaet"}) || lowerText.contains(QStringLiteral("current time"))) {
        static const Regex clock(QStringLiteral("\\b\\d{1,2}:\\d{2}(?::\\d{2})?\\b"));
        static const Regex lead(QStringLiteral("(?i)^current\\s+(?:local\\s+)?time(?:\\s+in\\s+)?"));
        std::optional<QString> value = lineValue(lines, QStringLiteral("Time:"));
        if (!value) {
            for (const QString& line : lines) {
                if (const std::optional<RegexMatch> match = clock.firstMatch(line)) {
                    value = match->captured(0);
                    break;
                }
            }
        }
        const QString place = placeFromLines(lines, {"current time", "local time"}, lead);
        const std::optional<QString> date = lineValue(lines, QStringLiteral("Date:"));
        // The local clock is called so, also beside the note of a place it stands in for.
        const bool local = place.isEmpty() || (!lines.isEmpty() && lines.first().toLower().startsWith(QStringLiteral("current local time")));
        if (value && !value->isEmpty()) {
            return PrimaryValueSnapshot{local ? QStringLiteral("Local time") : QStringLiteral("Time"), *value,
                                        joinedDetail({place.isEmpty() ? std::nullopt : std::optional<QString>(place), date})};
        }
    }

    if (containsAny(q, {"weather", "wetter", "forecast", "temperatur", "temperature"}) || lowerText.contains(QStringLiteral("current weather in"))) {
        static const Regex lead(QStringLiteral("(?i)^current\\s+weather\\s+in\\s+"));
        const std::optional<QString> value = lineValue(lines, QStringLiteral("Temperature:"));
        const std::optional<QString> condition = lineValue(lines, QStringLiteral("Condition:"));
        const QString place = placeFromLines(lines, {"current weather in"}, lead);
        if (value && !value->isEmpty()) {
            return PrimaryValueSnapshot{QStringLiteral("Weather"), *value,
                                        joinedDetail({condition, place.isEmpty() ? std::nullopt : std::optional<QString>(place)})};
        }
    }

    static const Regex resultLine(QStringLiteral("(?im)^result\\s*:\\s*([^\\n]+)$"));
    static const Regex resultLead(QStringLiteral("(?im)^result\\s*:\\s*"));
    if (const std::optional<RegexMatch> match = resultLine.firstMatch(compact)) {
        const QString value = resultLead.replace(match->captured(0), QString()).trimmed();
        if (!value.isEmpty())
            return PrimaryValueSnapshot{QStringLiteral("Result"), value, std::nullopt};
    }

    // The device's own arithmetic answer carries its expression: a percentage asked in words ("a
    // 12 percent tip on 75 dollars") has no operator in the question, and its result is still the
    // figure asked for.
    const bool deviceArithmetic = hasDigit(q) && lineValue(lines, QStringLiteral("Expression:")).has_value();
    if (isArithmeticQuery(q) || deviceArithmetic) {
        static const Regex number(QStringLiteral("-?\\d[\\d\\.,]*"));
        if (const std::optional<QString> value = firstMatchTrimmed(number, compact))
            return PrimaryValueSnapshot{QStringLiteral("Result"), *value, std::nullopt};
    }

    // A conversion, however it was asked: the converted amount large, the amount and the rate beside it.
    if (const std::optional<CurrencyConversion> conversion = currencyConversion(lines))
        return PrimaryValueSnapshot{conversion->pair, conversion->converted,
                                    joinedDetail({conversion->amount, QStringLiteral("Rate ") + conversion->rate})};

    if (containsAny(q, {"worth in", "exchange", "wechselkurs", "currency", "dollar", "euro", "usd", "eur"})) {
        static const Regex pairLine(QStringLiteral("(?i)^[A-Z]{3}/[A-Z]{3}\\s*:"));
        for (const QString& raw : compact.split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (!pairLine.matches(line))
                continue;
            const QStringList pieces = splitAtFirstColon(line);
            // "EUR/USD: live feed unavailable" is a note, not a rate to show large.
            if (pieces.size() == 2 && hasDigit(pieces[1]))
                return PrimaryValueSnapshot{pieces[0].trimmed(), pieces[1].trimmed(), QStringLiteral("Current rate")};
        }
    }
    return std::nullopt;
}

bool shouldSuppressDetailsCard(const QString& query, const std::optional<PrimaryValueSnapshot>& primaryValue,
                               const std::optional<MarketSnapshot>& marketSnapshot)
{
    const QString q = query.toLower();
    const bool calculation =
        isArithmeticQuery(q) || (hasDigit(q) && containsAny(q, {"calculate", "wie viel", "%", "percent", "per cent", "prozent"}));
    const bool currency = containsAny(q, {"worth in", "exchange", "wechselkurs", "currency", "dollar", "euro", "usd", "eur"})
                          || (primaryValue && isCurrencyPairLabel(primaryValue->label));
    const bool time = containsAny(q, {"current time", "time in", "uhrzeit", "wie spät", "wie spaet", "today's date"});
    const bool weather = containsAny(q, {"weather", "wetter", "forecast", "temperature", "temperatur"});
    const bool market = containsAny(q, {"stock", "aktie", "ticker", "price", "kurs", "bitcoin", "btc", "crypto"});
    if (calculation || currency || time || weather)
        return primaryValue.has_value();
    if (market)
        return marketSnapshot.has_value();
    return false;
}

}  // namespace ploxen::NotchResearchPanelView
