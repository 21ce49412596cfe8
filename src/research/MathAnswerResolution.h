#pragma once

// What the arithmetic answer service makes of a question: an answer with the expression it
// evaluated, an expression it hands on to the web with its reason, or no arithmetic at all.

#include "research/ResearchRecords.h"

#include <QString>

#include <optional>
#include <utility>

namespace ploxen {

class MathAnswerResolution {
public:
    enum class Kind { solved, needsWebRetry, notMath };

    static MathAnswerResolution solved(FactualAnswer answer, QString expression)
    {
        return MathAnswerResolution(Kind::solved, std::move(answer), std::move(expression), {});
    }
    static MathAnswerResolution needsWebRetry(QString expression, QString reason)
    {
        return MathAnswerResolution(Kind::needsWebRetry, std::nullopt, std::move(expression), std::move(reason));
    }
    static MathAnswerResolution notMath() { return MathAnswerResolution(Kind::notMath, std::nullopt, {}, {}); }

    Kind kind() const { return kind_; }
    // The answer of `solved`.
    const std::optional<FactualAnswer>& answer() const { return answer_; }
    // The evaluated expression (`solved`) or the one handed to the web (`needsWebRetry`).
    const QString& expression() const { return expression_; }
    // Why `needsWebRetry` gave up.
    const QString& reason() const { return reason_; }

    friend bool operator==(const MathAnswerResolution&, const MathAnswerResolution&) = default;

private:
    MathAnswerResolution(Kind kind, std::optional<FactualAnswer> answer, QString expression, QString reason)
        : kind_(kind), answer_(std::move(answer)), expression_(std::move(expression)), reason_(std::move(reason))
    {
    }

    Kind kind_;
    std::optional<FactualAnswer> answer_;
    QString expression_;
    QString reason_;
};

}  // namespace ploxen
