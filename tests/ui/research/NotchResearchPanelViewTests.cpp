/*
 * Checks how the text of a research answer becomes the figures shown large, and when the details
 * card is hidden because of them. One parser yields up to four labelled market rows with an
 * optional time, the other a single label, value and detail. Both take the query beside the answer
 * and yield nothing when the two do not fit together. The suppression check then takes the query
 * again with whatever the parsers found, so a change to how queries are recognised can affect all
 * three.
 */
#include "ui/research/NotchResearchPanelView.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace SnapshotView = NotchResearchPanelView;

// Puts label, value and detail on one line, with a dash for a missing detail.
void PrintTo(const std::optional<SnapshotView::PrimaryValueSnapshot>& value, std::ostream* os)
{
    *os << (value ? (value->label + QStringLiteral(" | ") + value->value + QStringLiteral(" | ") + value->detail.value_or(QStringLiteral("-"))).toStdString()
                  : std::string("(none)"));
}

// The stored question is a fixed "q", so the parsers have to go by the query passed beside the
// answer.
FactualAnswer snapshotAnswer(const QString& text)
{
    FactualAnswer answer;
    answer.question = QStringLiteral("q");
    answer.answer = text;
    return answer;
}

QString marketRows(const std::optional<SnapshotView::MarketSnapshot>& snapshot)
{
    if (!snapshot)
        return QStringLiteral("<none>");
    QStringList rows;
    for (const auto& row : snapshot->rows)
        rows << row.label + QLatin1Char('=') + row.value;
    return rows.join(QLatin1Char('|')) + (snapshot->asOf ? QStringLiteral(" @") + *snapshot->asOf : QString());
}

// The rows field holds the text that marketRows makes of the expected snapshot, not the answer's
// own lines.
struct MarketSnapshotCase {
    const char* query;
    const char* answer;
    const char* rows;
};

TEST(NotchResearchPanelSnapshots, MarketSnapshotsComeOnlyFromQualifyingLinesOfAMarketQuery)
{
    // A label may have 24 characters, as "Label of twentyfour chrs" has; with 25 the line is
    // refused and the bare figure appears under "Current". "one two three four five" has only 23
    // characters but one word too many. Lines such as "Symbol: AAPL" and "Source: market feed"
    // make no row, and a fifth row is cut. The query comes first: a price in an answer about the
    // weather yields nothing. The time is taken from "As of:", from "Stand:" or from brackets in
    // the heading.
    const MarketSnapshotCase cases[] = {
        {"bitcoin price", "• Price: $43,210.55\nSource: market feed", "Price=$43,210.55"},
        // A minus sign, a range dash and a hyphenated label are the answer's own; only a leading
        // list marker goes.
        {"stock change", "Change: -1.2%", "Change=-1.2%"},
        {"aapl stock", "- 52-week high: $199.62", "52-week high=$199.62"},
        {"aapl stock price",
         "Apple Inc. stock\nSymbol: AAPL\nPrice: $189.50\nChange: -1.23%\nDay range: $188.00 - $191.25\n"
         "As of: Dec 30, 2026, 10:00 AM",
         "Price=$189.50|Change=-1.23%|Day range=$188.00 - $191.25 @Dec 30, 2026, 10:00 AM"},
        // Rejected lines leave only the first figure of the text.
        {"usd stock", "Market cap (USD): $1.2T\nPrice: $5 (title: x)\nhttps://x.test Price: $3", "Current=$1.2"},
        {"btc price", "Label of twentyfour chrs: $1", "Label of twentyfour chrs=$1"},
        {"btc price", "Label of twentyfour chars: $1", "Current=$1"},
        {"btc price", "one two three four five: $1", "Current=$1"},
        {"eur kurs", "Der Kurs steht bei € 1.234,56 heute", "Current=€ 1.234,56"},
        {"eur kurs", "Nothing to see", "<none>"},
        {"btc price", "A: $1\nB: $2\nC: $3\nD: $4\nE: $5", "A=$1|B=$2|C=$3|D=$4"},
        {"weather in berlin", "Price: $5", "<none>"},
        {"bitcoin price", "Bitcoin (as of 14:05 UTC)\nPrice: $5", "Price=$5 @14:05 UTC"},
        {"aktie kurs", "Stand: 12.03.2025, 10:00\nKurs: 5 €", "Kurs=5 € @12.03.2025, 10:00"},
        {"btc price", "", "<none>"},
    };
    for (const MarketSnapshotCase& c : cases) {
        SCOPED_TRACE(c.query + std::string(" / ") + c.answer);
        EXPECT_EQ(marketRows(SnapshotView::parseMarketSnapshot(snapshotAnswer(QString::fromUtf8(c.answer)), QString::fromUtf8(c.query))),
                  QString::fromUtf8(c.rows));
    }
}

TEST(NotchResearchPanelSnapshots, FieldPairsHonourTheLengthLimits)
{
    // The limit on a value is inclusive: 120 characters pass and 121 do not. A "Title" label is
    // refused whatever follows it, and so is a label with no value.
    const QString value120(120, QLatin1Char('v'));
    EXPECT_TRUE(SnapshotView::snapshotFieldPair(QStringLiteral("Label: ") + value120));
    EXPECT_FALSE(SnapshotView::snapshotFieldPair(QStringLiteral("Label: ") + value120 + QLatin1Char('v')));
    EXPECT_FALSE(SnapshotView::snapshotFieldPair(QStringLiteral("Title: x")));
    EXPECT_FALSE(SnapshotView::snapshotFieldPair(QStringLiteral("Label:")));
}

// An empty expected value means that nothing may be shown large for this query and answer.
struct PrimaryValueCase {
    const char* query;
    const char* answer;
    std::optional<SnapshotView::PrimaryValueSnapshot> expected;
};

TEST(NotchResearchPanelSnapshots, PrimaryValuesFollowTheFamiliesInOrder)
{
    using P = SnapshotView::PrimaryValueSnapshot;
    // The detail joins what is known with a bullet: place and date for a time, condition and place
    // for the weather. A missing part leaves no stray bullet, and with no parts the detail is
    // absent. A result may stand behind "Result:", on the line after it, or bare in the text if
    // the query is a calculation. "It is 36." gives "36." because the full stop stays with the
    // number. An exchange pair needs a figure after its colon, so "EUR/USD:" gives nothing.
    const PrimaryValueCase cases[] = {
        {"current time in tokyo", "Current time in Tokyo\nTime: 21:04\nDate: Monday, 3 March 2025",
         P{"Time", "21:04", QStringLiteral("Tokyo • Monday, 3 March 2025")}},
        {"local time", "Current local time\n21:04", P{"Local time", "21:04", std::nullopt}},
        // A place no zone was found for: the local clock, saying so.
        {"current time in atlantis", "Current local time (no time zone found for Atlantis)\nTime: 21:04\nDate: Monday, 3 March 2025",
         P{"Local time", "21:04", QStringLiteral("(no time zone found for Atlantis) • Monday, 3 March 2025")}},
        {"weather in berlin", "Current weather in Berlin\nTemperature: 21°C\nCondition: Partly cloudy",
         P{"Weather", "21°C", QStringLiteral("Partly cloudy • Berlin")}},
        // (A lead "Result:" on the first line is cleaned off the compact text.)
        {"anything", "Worked out.\nResult: 42", P{"Result", "42", std::nullopt}},
        {"anything", "Worked out.\nResult:\n42", P{"Result", "42", std::nullopt}},
        {"what is 12 x 3", "36", P{"Result", "36", std::nullopt}},
        {"what is 12 x 3", "It is 36.", P{"Result", "36.", std::nullopt}},
        {"wie viel ist 3 mal 4", "Das sind 12", P{"Result", "12", std::nullopt}},
        // A percentage asked in words has no operator; the device's answer names its expression.
        {"what is a 12 percent tip on 75 dollars", "Result: 9\nExpression: ((12 / 100) * 75)", P{"Result", "9", std::nullopt}},
        {"what percent of 80 is 20", "Result: 25\nExpression: ( 20 / 80 * 100 )", P{"Result", "25", std::nullopt}},
        {"covid 19 cases up 20%", "Cases rose by a fifth in 2021.", std::nullopt},
        {"euro dollar exchange", "EUR/USD: 1.0845", P{"EUR/USD", "1.0845", QStringLiteral("Current rate")}},
        {"euro dollar exchange", "EUR/USD:", std::nullopt},
        // A feed that did not answer leaves a note, which is no value to show large.
        {"euro dollar exchange", "Current exchange rate\nEUR/USD: live feed unavailable", std::nullopt},
        {"bitcoin price in usd", "Current Bitcoin price\nBTC: live feed unavailable", std::nullopt},
        {"who wrote hamlet", "", std::nullopt},
        // Words with a digit nearby are no calculation: the answer's first number never becomes
        // its result.
        {"covid-19 cases", "About 700 million cases were reported worldwide.", std::nullopt},
        {"small dogs for 2 people", "Beagles suit 2 people well.", std::nullopt},
        {"text 5 words", "Here are 5 words.", std::nullopt},
    };
    for (const PrimaryValueCase& c : cases) {
        SCOPED_TRACE(c.query + std::string(" / ") + c.answer);
        EXPECT_EQ(SnapshotView::parsePrimaryValueSnapshot(snapshotAnswer(QString::fromUtf8(c.answer)), QString::fromUtf8(c.query)), c.expected);
    }
}

// A conversion shows the amount it comes to as its large figure, the amount asked and the rate
// beside it, however it was asked; the answer text below would only say it again.
TEST(NotchResearchPanelSnapshots, AConversionShowsTheConvertedAmountLargeWithTheRateBesideIt)
{
    using P = SnapshotView::PrimaryValueSnapshot;
    // The label comes from the rate line, the value from the right of the equals sign, and the
    // left side goes into the detail with the rate. For the first case 20 * 0.86 = 17.20, so
    // "€17.20" is large and "$20.00 • Rate 0.86" stands beside it.
    const struct {
        const char* query;
        const char* answer;
        P expected;
    } cases[] = {
        {"how many euros is 20 dollars", "$20.00 = €17.20\nUSD/EUR: 0.86\nAs of: 2026-12-15",
         P{"USD/EUR", "€17.20", QStringLiteral("$20.00 • Rate 0.86")}},
        {"Change 40 pounds into euros.", "£40.00 = €46.80\nGBP/EUR: 1.17\nAs of: 2026-12-15",
         P{"GBP/EUR", "€46.80", QStringLiteral("£40.00 • Rate 1.17")}},
        {"convert 1,500 yen to pounds", "¥1,500 = £7.95\nJPY/GBP: 0.0053\nAs of: Dec 15, 2026, 6:07 AM",
         P{"JPY/GBP", "£7.95", QStringLiteral("¥1,500 • Rate 0.0053")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const FactualAnswer answer = snapshotAnswer(QString::fromUtf8(c.answer));
        const QString query = QString::fromUtf8(c.query);
        // No market snapshot may claim a conversion, or its rows would compete with the large
        // amount. This also makes the empty market argument passed to shouldSuppressDetailsCard
        // below the true one.
        EXPECT_EQ(marketRows(SnapshotView::parseMarketSnapshot(answer, query)), QStringLiteral("<none>"));
        const std::optional<P> value = SnapshotView::parsePrimaryValueSnapshot(answer, query);
        EXPECT_EQ(value, c.expected);
        EXPECT_TRUE(SnapshotView::shouldSuppressDetailsCard(query, value, std::nullopt));
    }
    // The rate alone stays the rate.
    EXPECT_EQ(SnapshotView::parsePrimaryValueSnapshot(snapshotAnswer(QStringLiteral("Current exchange rate\nUSD/EUR: 0.86")),
                                                      QStringLiteral("dollar euro exchange rate")),
              (P{"USD/EUR", "0.86", QStringLiteral("Current rate")}));
}

// Asked for today's date, the date is the large figure and the time stands beside it.
TEST(NotchResearchPanelSnapshots, TodaysDateShowsTheDateLarge)
{
    using P = SnapshotView::PrimaryValueSnapshot;
    // The date and the time each have a line of their own here, and both are repeated in "As of:".
    // Neither that line nor the timezone may reach the detail.
    const FactualAnswer here = snapshotAnswer(QStringLiteral(
        "Today's date\nDate: Tuesday, December 15, 2026\nTime: 3:07 AM\nTimezone: UTC-03:00\nAs of: Dec 15, 2026, 3:07 AM"));
    const std::optional<P> value = SnapshotView::parsePrimaryValueSnapshot(here, QStringLiteral("today's date"));
    // The parentheses around the expected value are needed: the macro would otherwise take the
    // commas inside the braces as separators between its arguments.
    EXPECT_EQ(value, (P{"Date", "Tuesday, December 15, 2026", QStringLiteral("3:07 AM")}));
    EXPECT_TRUE(SnapshotView::shouldSuppressDetailsCard(QStringLiteral("today's date"), value, std::nullopt));
    // The "As of:" line still names December 31, because 7:00 AM at UTC+11:00 is 8:00 PM of the
    // day before in UTC. A date read from that line would be a day off, so the case shows that the
    // "Date:" line is used. The place goes before the time in the detail.
    const FactualAnswer sydney = snapshotAnswer(QStringLiteral(
        "Today's date in Sydney\nDate: Friday, January 1, 2027\nTime: 7:00 AM\nTimezone: UTC+11:00\nAs of: Dec 31, 2026, 8:00 PM"));
    EXPECT_EQ(SnapshotView::parsePrimaryValueSnapshot(sydney, QStringLiteral("today's date in Sydney")),
              (P{"Date", "Friday, January 1, 2027", QStringLiteral("Sydney • 7:00 AM")}));
}

// primary and market say which snapshots are handed to the check; suppressed is the answer
// expected from it.
struct SnapshotSuppressionCase {
    const char* query;
    bool primary;
    bool market;
    bool suppressed;
};

TEST(NotchResearchPanelSnapshots, TheDetailsCardHidesOnlyBehindACardOfItsOwnFamily)
{
    // Having a snapshot is not enough: "who wrote hamlet" keeps its details although a primary
    // value is present, and "usd price" keeps them beside a market snapshot. A digit in the query
    // does not make it a calculation either, as "small 3 dogs" shows. The last case has no card at
    // all, so there is nothing to hide behind.
    const SnapshotSuppressionCase cases[] = {
        {"bitcoin price", false, true, true},
        {"usd price", false, true, false},
        {"wie viel ist 3 mal 4", true, false, true},
        {"weather in berlin", true, false, true},
        {"who wrote hamlet", true, false, false},
        {"covid-19 cases", true, false, false},
        {"small 3 dogs", true, false, false},
        {"calculate 15% of 80", true, false, true},
        {"a 12 percent tip on 75", true, false, true},
        {"covid 19 cases up 20%", false, false, false},
    };
    // The same "Result" value serves all cases, even the weather one, so the differing outcomes
    // come from the query and from which snapshots are present.
    const SnapshotView::PrimaryValueSnapshot value{QStringLiteral("Result"), QStringLiteral("1"), std::nullopt};
    for (const SnapshotSuppressionCase& c : cases) {
        SCOPED_TRACE(c.query);
        std::optional<SnapshotView::MarketSnapshot> market;
        // A default snapshot is enough, since the cases vary only whether there is one and not
        // what it holds.
        if (c.market)
            market = SnapshotView::MarketSnapshot{};
        EXPECT_EQ(SnapshotView::shouldSuppressDetailsCard(QString::fromUtf8(c.query), c.primary ? std::optional(value) : std::nullopt, market),
                  c.suppressed);
    }
}

}  // namespace
}  // namespace ploxen
