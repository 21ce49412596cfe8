#pragma once

// Answers arithmetic questions on the device: decides whether a spoken or typed question is
// arithmetic, rewrites English and German operator words and spelled numbers into symbols and
// digits, evaluates the best expression in the text and builds a one-source FactualAnswer. An
// expression that does not evaluate is handed back for a web answer instead. No mutable state:
// callable from any thread.

#include "research/MathAnswerResolution.h"
#include "research/ResearchRecords.h"
#include "text/SpokenNumberParser.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

class MathAnswerService {
public:
    // What an answer depends on besides the question.
    struct Operations {
        std::function<Date()> now;
        std::function<QString()> newIdentifier;
        std::function<QLocale()> currentLocale;

        // The wall clock, an upper-case random UUID and the process's default locale.
        static Operations live();
    };

    // The chosen candidate of one question; no value when its expression did not evaluate.
    struct ExtractedMathExpression {
        QString expression;
        QString span;
        std::optional<double> value;

        friend bool operator==(const ExtractedMathExpression&, const ExtractedMathExpression&) = default;
    };

    // Longer spans are not prepared: no spoken expression comes near it.
    static constexpr qsizetype kMaximumSpanCharacters = 1000;
    static constexpr auto kLocalSolverFailedReason = "local_solver_failed";
    // Where the answer's source record points: the article on the order of operations.
    static constexpr auto kOrderOfOperationsURL = "https://en.wikipedia.org/wiki/Order_of_operations";

    explicit MathAnswerService(Operations operations = Operations::live());

    // The process's instance, with the live operations.
    static MathAnswerService& shared();

    // True exactly when `resolution` would not give `notMath`.
    bool shouldRouteAsMath(const QString& text) const;
    MathAnswerResolution resolution(const QString& text) const;
    // The answer when the best candidate evaluates, otherwise nothing.
    std::optional<FactualAnswer> answer(const QString& text) const;

    // The steps, in the order `resolution` takes them.
    static bool looksMath(const QString& text);
    std::optional<ExtractedMathExpression> extractBestExpression(const QString& text) const;
    QString normalizeMathQueryText(const QString& text) const;
    QString replaceSpelledNumbers(const QString& text) const;
    static QStringList extractExpressionSpans(const QString& text);
    // The span as an expression the evaluator reads, or nothing when it holds no operation.
    static std::optional<QString> prepareExpression(const QString& span);
    static QString canonicalNumberString(const QString& numeral);
    FactualAnswer makeLocalAnswer(const QString& query, const QString& expression, double value) const;
    // The value in the locale's decimal style with grouping: no fraction digits within 1e-7 of a
    // whole number, otherwise at most six.
    static QString formattedValue(double value, const QLocale& locale);

private:
    std::optional<qint64> spelledNumberValue(const QString& words) const;

    SpokenNumberParser englishNumberParser{SpokenNumberParser::LocaleKind::english};
    SpokenNumberParser germanNumberParser{SpokenNumberParser::LocaleKind::german};
    Operations operations_;
};

}  // namespace ploxen
