#pragma once

// The rules behind the research panel's factual answer: reading a market snapshot or one large
// value back out of an answer's compact text, and whether the full answer text still shows below
// such a card. Pure functions of the answer text and the query (the panel's topic); nothing is
// cached and nothing fails: a rule that finds nothing yields no snapshot.
//
// A query counts as a calculation only when it holds an arithmetic expression (a number, an
// operator, a number), so words such as "text", "small" or "covid-19" never turn an answer into a
// large result that hides its text.

#include "research/ResearchRecords.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

namespace ploxen::NotchResearchPanelView {

struct MarketSnapshot {
    struct Row {
        QUuid id;
        QString label;
        QString value;
    };
    QString title = QStringLiteral("Market Snapshot");
    std::optional<QString> asOf;
    QList<Row> rows;  // 1 to 4, in the answer's order
};

struct PrimaryValueSnapshot {
    QString label;
    QString value;
    std::optional<QString> detail;
    friend bool operator==(const PrimaryValueSnapshot&, const PrimaryValueSnapshot&) = default;
};

QStringList snapshotCandidateLines(const QString& text);
bool isSourceArtifactLine(const QString& line);
std::optional<std::pair<QString, QString>> snapshotFieldPair(const QString& line);
std::optional<QString> extractPrimaryMarketValue(const QString& text);
std::optional<QString> extractAsOfText(const QString& text);
std::optional<MarketSnapshot> parseMarketSnapshot(const FactualAnswer& answer, const QString& query);
std::optional<PrimaryValueSnapshot> parsePrimaryValueSnapshot(const FactualAnswer& answer, const QString& query);
bool shouldSuppressDetailsCard(const QString& query, const std::optional<PrimaryValueSnapshot>& primaryValue,
                               const std::optional<MarketSnapshot>& marketSnapshot);
// The query holds a number, an arithmetic operator and another number.
bool isArithmeticQuery(const QString& query);

}  // namespace ploxen::NotchResearchPanelView
