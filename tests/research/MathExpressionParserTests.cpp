/*
 * Checks the arithmetic evaluator by value, by refusal and at its limits. Most cases go through
 * the static evaluate(), which must consume the whole text and gives no value on failure; one
 * steps a parser object by hand to show that parseExpression() alone leaves trailing text unread.
 * Infinity and NaN count as values here, so a caller that wants finite results has to test for
 * them.
 */
#include "research/MathExpressionParser.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace ploxen {
namespace {

TEST(MathExpressionParser, EvaluatesWithPrecedenceAndAssociativity)
{
    // The sign belongs to the operand, so -2^2 is (-2)^2 = 4 and not -4, and 2^-1 needs no
    // parentheses. In the same way sqrt(16)^2 takes the root first: 4^2 = 16.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"10 - 4 - 3", 3},   // left to right
        {"8 / 4 / 2", 1},    // left to right
        {"2^3^2", 512},      // right to left: 2^(3^2)
        {"-2^2", 4},         // the sign binds tighter than the power
        {"2^-1", 0.5},
        {"2 * -3", -6},
        {"--3", 3},
        {"+5 - -5", 10},
        {"sqrt(16)", 4},
        {"sqrt 16", 4},
        {"SQRT(9) + Sqrt 4", 5},
        {"sqrt(16)^2", 16},
        {" ( ( 7 ) ) ", 7},
        {".5 + 1.", 1.5},
        {"0.5 * 3", 1.5},
        {"2\t*\n3", 6},
    };
    for (const auto& c : cases) {
        const std::optional<double> value = MathExpressionParser::evaluate(QString::fromUtf8(c.text));
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
    }
}

TEST(MathExpressionParser, FailsOnMalformedOrUndefinedInput)
{
    // Digits mean ASCII digits only: an Arabic-Indic three, a one-half sign and a 1 with a
    // combining accent are refused. So are exponent notation, and two numbers without an operator
    // between them.
    for (const char* text : {
             "",        " ",          "8 / 0",       "1 / (2 - 2)", "sqrt(-4)",   "sqrt -4",
             "1.5.2",   "3 4",        ".",           "(1 + 2",      "sqrt(4",     "1 + 2)",
             "2 +",     "* 3",        "abc",         "1 % 2",       "sqrt",       "sqr(4)",
             "1e5",     "2 ^",        "()",          "٣ + 1",       "½ + 1",      "1\u0301 + 2",
         }) {
        EXPECT_EQ(MathExpressionParser::evaluate(QString::fromUtf8(text)), std::nullopt) << text;
    }
}

TEST(MathExpressionParser, LeavesTheRestUnreadWhenParsedStepByStep)
{
    MathExpressionParser parser(QStringLiteral("3 4"));
    EXPECT_EQ(parser.parseExpression(), 3.0);
    // With the space skipped, it is the unread 4 that keeps isAtEnd() false.
    parser.skipWhitespace();
    EXPECT_FALSE(parser.isAtEnd());
}

TEST(MathExpressionParser, HugePowersAreInfiniteAndNumbersTooLargeForADoubleFail)
{
    const std::optional<double> power = MathExpressionParser::evaluate(QStringLiteral("10 ^ 400"));
    ASSERT_TRUE(power.has_value());
    EXPECT_TRUE(std::isinf(*power));
    const std::optional<double> noRealValue = MathExpressionParser::evaluate(QStringLiteral("(-8) ^ 0.5"));
    ASSERT_TRUE(noRealValue.has_value());
    EXPECT_TRUE(std::isnan(*noRealValue));
    // The literal itself lies beyond the largest double, about 1.8e308, and gives no value,
    // whereas 10 ^ 400 is built from two readable numbers and overflows to infinity.
    EXPECT_EQ(MathExpressionParser::evaluate(QString(400, QLatin1Char('9'))), std::nullopt);
}

TEST(MathExpressionParser, NestingIsBoundedWithoutExhaustingTheStack)
{
    // One below the limit is the deepest nesting tried here that must still evaluate; the
    // service's test expects a failure with as many parentheses as the limit itself.
    const int allowed = MathExpressionParser::kMaximumNestingDepth - 1;
    const auto nested = [](int depth, QChar open, QChar close) {
        return QString(depth, open) + QLatin1Char('2') + QString(depth, close);
    };
    // Within the bound, nesting evaluates.
    EXPECT_EQ(MathExpressionParser::evaluate(nested(allowed, QLatin1Char('('), QLatin1Char(')'))), 2.0);
    // The signs cancel in pairs, so the expected value follows the parity of the limit and
    // survives a change of the constant.
    EXPECT_EQ(MathExpressionParser::evaluate(QString(allowed, QLatin1Char('-')) + QLatin1Char('2')),
              allowed % 2 == 0 ? 2.0 : -2.0);

    // Far beyond it, every recursive form fails quickly instead of crashing.
    const int huge = 20000;
    EXPECT_EQ(MathExpressionParser::evaluate(nested(huge, QLatin1Char('('), QLatin1Char(')'))), std::nullopt);
    EXPECT_EQ(MathExpressionParser::evaluate(QString(huge, QLatin1Char('-')) + QLatin1Char('2')), std::nullopt);
    EXPECT_EQ(MathExpressionParser::evaluate(QStringLiteral("sqrt ").repeated(huge) + QLatin1Char('2')), std::nullopt);
    EXPECT_EQ(MathExpressionParser::evaluate(QStringLiteral("1^").repeated(huge) + QLatin1Char('1')), std::nullopt);
    // A long flat chain is no nesting and still evaluates.
    EXPECT_EQ(MathExpressionParser::evaluate(QStringLiteral("1 + ").repeated(huge) + QLatin1Char('1')),
              static_cast<double>(huge + 1));
}

}  // namespace
}  // namespace ploxen
