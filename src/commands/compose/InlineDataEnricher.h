#pragma once

// Live data put into a dictated message: "füge hier die aktuelle Uhrzeit in Tokio ein" or "insert
// the weather in Berlin here" is replaced by the short answer of the research engine; a fact that
// cannot be had stays as said with a not-available note, and the result says so. Lookups run one
// after another, last instruction first. Logs never carry the query or the answer.

#include "platform/Result.h"
#include "records/TextCommandError.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <functional>

namespace ploxen {

struct InlineDataEnrichmentResult {
    QString text;
    bool didEnrich = false;
    bool hadFailures = false;
    friend bool operator==(const InlineDataEnrichmentResult&, const InlineDataEnrichmentResult&) = default;
};

class InlineDataEnricher {
public:
    // The research engine's short answer to a question within a budget, or its failure.
    using AnswerSmart = std::function<QCoro::Task<Result<QString, TextCommandError>>(QString question, int timeoutMs)>;

    explicit InlineDataEnricher(AnswerSmart answerSmart) : answerSmart_(std::move(answerSmart)) {}

    QCoro::Task<InlineDataEnrichmentResult> enrich(QString commandText, int timeoutMs = 4500) const;

    struct Marker {
        qsizetype start = 0;
        qsizetype length = 0;
        QString query;
        QString originalText;
        friend bool operator==(const Marker&, const Marker&) = default;
    };
    static QList<Marker> detectMarkers(const QString& text);
    static QString sanitizeQuery(const QString& query);

private:
    AnswerSmart answerSmart_;
};

}  // namespace ploxen
