/*
 * Drives MathAnswerService from a whole question down to its single steps. The fixture tests
 * inject a clock, an identifier counter and a locale, so answer text and source record can be
 * compared exactly, while the plain tests use the service's own defaults. The later tables take
 * one step each: wording turned into operators and digits, arithmetic spans cut out, a span
 * prepared for the evaluator, and a numeral brought to canonical form.
 */
#include "research/MathAnswerService.h"
#include "research/MathExpressionParser.h"

#include "support/QtPrinters.h"

#include <QLocale>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

namespace ploxen {
namespace {

class MathAnswerServiceTest : public ::testing::Test {
protected:
    // The clock and identifier lambdas hold this and read the fixture's members at call time, so
    // the service must not outlive the fixture. The locale is captured by value, which keeps it
    // valid after the parameter is gone.
    MathAnswerService makeService(QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates))
    {
        return MathAnswerService({
            .now = [this] { return now; },
            .newIdentifier = [this] { return QStringLiteral("ID-%1").arg(++identifiers); },
            .currentLocale = [locale] { return locale; },
        });
    }

    Date now = Date(800'000'000);
    // Raised before use, so the first identifier is ID-1, and GoogleTest's new fixture object per
    // test starts the count again.
    int identifiers = 0;
};

// For needsWebRetry the expression still holds the text that could not be solved; it is empty only
// for notMath. shownResult is null unless the kind is solved, and is read only in that branch.
struct ResolutionCase {
    const char* question;
    MathAnswerResolution::Kind kind;
    const char* expression;
    const char* shownResult;  // the "Result: " line's value, for solved questions
};

TEST_F(MathAnswerServiceTest, ResolvesQuestionsToAnswersWebRetriesOrNothing)
{
    using K = MathAnswerResolution::Kind;
    // The result is rounded and grouped for display while the expression keeps its digits: 2 / 3
    // shows 0.666667 and 4.00000001 * 1 shows 4. A percentage after plus or minus is taken of the
    // left amount, so 100 + 10% is 100 + 100 * 0.1 = 110. In floating point 0 * -1 is negative
    // zero, yet the shown result is a plain 0.
    const ResolutionCase cases[] = {
        {"What is 12 plus 30", K::solved, "12 + 30", "42"},
        {"twenty five times four", K::solved, "25 * 4", "100"},
        {"zwei mal drei", K::solved, "2 * 3", "6"},
        {"square root of 16", K::solved, "sqrt(16)", "4"},
        {"Wurzel aus 81", K::solved, "sqrt(81)", "9"},
        {"20% of 50", K::solved, "((20 / 100) * 50)", "10"},
        {"10 prozent von 200", K::solved, "((10 / 100) * 200)", "20"},
        {"100 + 10%", K::solved, "(100 + (100 * (10 / 100)))", "110"},
        {"100 - 10%", K::solved, "(100 - (100 * (10 / 100)))", "90"},
        {"15%", K::solved, "(15 / 100)", "0.15"},
        {"1.234,5 + 1", K::solved, "1234.5 + 1", "1,235.5"},
        {"1,000 / 8", K::solved, "1000 / 8", "125"},
        {"1.500 + 1", K::solved, "1500 + 1", "1,501"},
        {"3x4", K::solved, "3 * 4", "12"},
        {"(2+3)×4", K::solved, "( 2 + 3 ) * 4", "20"},
        {"2 + 2 and 10 * 10", K::solved, "10 * 10", "100"},
        {"5 to the power of 2", K::solved, "5 ^ 2", "25"},
        {"Was ist 7 hoch 2", K::solved, "7 ^ 2", "49"},
        {"minus 5 plus 3", K::solved, "- 5 + 3", "-2"},
        {"2 / 3", K::solved, "2 / 3", "0.666667"},
        {"4.00000001 * 1", K::solved, "4.00000001 * 1", "4"},
        {"1000 * 1000", K::solved, "1000 * 1000", "1,000,000"},
        {"0 * -1", K::solved, "0 * - 1", "0"},
        // A number phrase after other words is still read as a number.
        {"What is twenty five plus three", K::solved, "25 + 3", "28"},
        {"was ist einundzwanzig geteilt durch drei", K::solved, "21 / 3", "7"},
        // Sentence punctuation does not cut the last number off.
        {"What is 12 plus 30?", K::solved, "12 + 30", "42"},
        {"What is twelve plus thirty.", K::solved, "12 + 30", "42"},
        {"twenty five times four, please!", K::solved, "25 * 4", "100"},
        {"Is 1.5 + 2.25 more than three?", K::solved, "1.5 + 2.25", "3.75"},
        // An evaluated candidate beats a longer one that fails.
        {"7 / 0 or 1 + 1", K::solved, "1 + 1", "2"},
        {"7 / 0", K::needsWebRetry, "7 / 0", nullptr},
        {"sqrt(-4)", K::needsWebRetry, "sqrt ( - 4 )", nullptr},
        {"1.5.2 + 1", K::needsWebRetry, "1.5.2 + 1", nullptr},
        // No finite value: infinity or a power without a real value is not shown as a result.
        {"10 ^ 400", K::needsWebRetry, "10 ^ 400", nullptr},
        {"(0 - 8) ^ 0.5", K::needsWebRetry, "( 0 - 8 ) ^ 0.5", nullptr},
        {"Explain this", K::notMath, "", nullptr},
        {"Hello there", K::notMath, "", nullptr},
        {"I often go there", K::notMath, "", nullptr},
        {"the meeting is at 5", K::notMath, "", nullptr},
        {"12 30", K::notMath, "", nullptr},
        {"", K::notMath, "", nullptr},
    };
    const MathAnswerService service = makeService();
    for (const ResolutionCase& c : cases) {
        const QString question = QString::fromUtf8(c.question);
        const MathAnswerResolution resolution = service.resolution(question);
        EXPECT_EQ(resolution.kind(), c.kind) << c.question;
        EXPECT_EQ(resolution.expression(), QString::fromUtf8(c.expression)) << c.question;
        // Routing has to agree with the resolution: 7 / 0 cannot be solved locally but still
        // counts as math, and only notMath is turned away.
        EXPECT_EQ(service.shouldRouteAsMath(question), c.kind != K::notMath) << c.question;
        const std::optional<FactualAnswer> answer = service.answer(question);
        if (c.kind == K::solved) {
            // An assertion, since the next check dereferences the optional. It leaves the whole
            // test at the first unsolved row, so later rows do not run then.
            ASSERT_TRUE(answer.has_value()) << c.question;
            EXPECT_EQ(answer->answer, QStringLiteral("Result: %1\nExpression: %2")
                                          .arg(QString::fromUtf8(c.shownResult), QString::fromUtf8(c.expression)))
                << c.question;
        } else {
            EXPECT_EQ(answer, std::nullopt) << c.question;
        }
        // Only a failed local solve carries a reason. The other two kinds compare equal to
        // QString(), which in Qt matches null and empty strings alike.
        EXPECT_EQ(resolution.reason(),
                  c.kind == K::needsWebRetry ? QStringLiteral("local_solver_failed") : QString())
            << c.question;
    }
}

// Percentages as people say them become the arithmetic they ask for: a levy on an amount is its
// share, an amount with a share taken off or added is what is left or raised, and "what percent"
// asks for the ratio.
TEST_F(MathAnswerServiceTest, PercentagesSaidInWordsBecomeTheArithmeticTheyAskFor)
{
    // The wording decides the arithmetic. A 15 percent tip on 60 is the share alone, 60 * 0.15 =
    // 9; 30% off of 90 is what remains, 90 - 27 = 63; 150 with a 10 percent tip is the total, 165;
    // and 30 as a percentage of 120 is 30 / 120 * 100 = 25. The amount may also come first, as in
    // the $40 meal at 20%.
    const struct {
        const char* question;
        const char* expression;
        const char* shownResult;
    } cases[] = {
        {"a 15 percent tip on 60 dollars", "((15 / 100) * 60)", "9"},
        {"the tip for a $40 meal at 20%", "((20 / 100) * 40)", "8"},
        {"sales tax of 8 percent on 250", "((8 / 100) * 250)", "20"},
        {"30% off of 90", "(90 - (90 * (30 / 100)))", "63"},
        {"a 10 percent discount on 350 euros", "(350 - (350 * (10 / 100)))", "315"},
        {"reduce 80 by 25 percent", "(80 - (80 * (25 / 100)))", "60"},
        {"20 percent less than 50", "(50 - (50 * (20 / 100)))", "40"},
        {"subtract 5% from 400", "(400 - (400 * (5 / 100)))", "380"},
        {"10 percent more than 70", "(70 + (70 * (10 / 100)))", "77"},
        {"put 12 percent on top of 50", "(50 + (50 * (12 / 100)))", "56"},
        {"150 with a 10 percent tip", "(150 + (150 * (10 / 100)))", "165"},
        {"raise the 2,000 by 3 per cent", "(2000 + (2000 * (3 / 100)))", "2,060"},
        {"30 is what percentage of 120", "( 30 / 120 * 100 )", "25"},
        {"45 out of 60 as a percentage", "( 45 / 60 * 100 )", "75"},
        {"zwanzig prozent rabatt auf 50", "(50 - (50 * (20 / 100)))", "40"},
        // Without an amount to take it of, a percentage stays the fraction it is.
        {"15 percent", "(15 / 100)", "0.15"},
    };
    const MathAnswerService service = makeService();
    for (const auto& c : cases) {
        const MathAnswerResolution resolution = service.resolution(QString::fromUtf8(c.question));
        // Stops at an unsolved row, because the last check of the loop reads resolution.answer()
        // without testing that it holds a value.
        ASSERT_EQ(resolution.kind(), MathAnswerResolution::Kind::solved) << c.question;
        EXPECT_EQ(resolution.expression(), QString::fromUtf8(c.expression)) << c.question;
        // The line break closes the compared prefix, so an expected 9 is not met by a result of 90
        // or 9.5.
        EXPECT_TRUE(resolution.answer()->answer.startsWith(QStringLiteral("Result: %1\n").arg(QString::fromUtf8(c.shownResult))))
            << c.question << ": " << resolution.answer()->answer.toStdString();
    }
}

TEST_F(MathAnswerServiceTest, AnswerCarriesTheQuestionAndOneLocalSourceWithAFreshIdentifier)
{
    const MathAnswerService service = makeService();
    // The outer spaces matter: the answer has to hand back the question as asked, not a trimmed or
    // normalised form.
    const QString question = QStringLiteral("  What is 12 plus 30?  ");
    const std::optional<FactualAnswer> first = service.answer(question);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->question, question);
    EXPECT_EQ(first->style, FactualAnswer::Style::standard);
    ASSERT_EQ(first->sources.size(), 1);
    const PaperResult& source = first->sources.first();
    // ID-1 also shows that building the service and solving the question used up no identifier
    // before this one.
    EXPECT_EQ(source.id, QStringLiteral("ID-1"));
    EXPECT_EQ(source.title, QStringLiteral("On-device math result"));
    EXPECT_TRUE(source.authors.isEmpty());
    EXPECT_EQ(source.venue, QStringLiteral("Local evaluator"));
    EXPECT_EQ(source.publishedAt, now);
    EXPECT_EQ(source.url.path(), QStringLiteral("/wiki/Order_of_operations"));
    EXPECT_EQ(source.url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(source.snippet, QStringLiteral("Computed locally on device."));
    EXPECT_EQ(source.source, ResearchSource::web);

    // Moving the fixture clock after the service exists shows that the date is read for each
    // answer and not kept from construction. The repeated question must also get ID-2, so the
    // earlier answer is not handed out again.
    now = now.addingSeconds(60);
    const std::optional<FactualAnswer> second = service.answer(question);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->sources.first().id, QStringLiteral("ID-2"));
    EXPECT_EQ(second->sources.first().publishedAt, now);
}

TEST_F(MathAnswerServiceTest, FormatsResultsInTheCurrentLocale)
{
    // The locale shapes only the shown result. 1.234,5 + 1 is read as 1234.5 + 1 here just as
    // under the US locale above, and the expression line keeps its decimal point while the result
    // reads 1.235,5.
    const MathAnswerService german = makeService(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        const char* question;
        const char* answer;
    } cases[] = {
        {"1.234,5 + 1", "Result: 1.235,5\nExpression: 1234.5 + 1"},
        {"1000 mal 1000", "Result: 1.000.000\nExpression: 1000 * 1000"},
        {"2 / 3", "Result: 0,666667\nExpression: 2 / 3"},
    };
    for (const auto& c : cases) {
        const std::optional<FactualAnswer> answer = german.answer(QString::fromUtf8(c.question));
        ASSERT_TRUE(answer.has_value()) << c.question;
        EXPECT_EQ(answer->answer, QString::fromUtf8(c.answer)) << c.question;
    }
}

TEST_F(MathAnswerServiceTest, HostileQuestionsEndWithoutAnAnswerAndWithoutCrashing)
{
    using K = MathAnswerResolution::Kind;
    const MathAnswerService service = makeService();
    // The two kinds mark how far a question got: needsWebRetry was tried and failed, notMath was
    // never taken up. Powers group from the right, so the chain of twos leaves the range of a
    // double after a few steps: 2^2^2^2 is 65536, and 2^65536 is already infinite.
    const struct {
        QString question;
        MathAnswerResolution::Kind kind;
    } cases[] = {
        // Nested deeper than the evaluator goes, in a span short enough to prepare.
        {QStringLiteral("minus ").repeated(300) + QStringLiteral("1 + 1"), K::needsWebRetry},
        {QString(MathExpressionParser::kMaximumNestingDepth, QLatin1Char('(')) + QLatin1Char('1')
             + QString(MathExpressionParser::kMaximumNestingDepth, QLatin1Char(')')) + QStringLiteral(" + 1"),
         K::needsWebRetry},
        // An overflow to infinity.
        {QStringLiteral("2 ^ ").repeated(150) + QLatin1Char('2'), K::needsWebRetry},
        // A spelled number too large for 64 bits stays words.
        {QStringLiteral("hundred ").repeated(5000) + QStringLiteral("times 2"), K::needsWebRetry},
        // Spans too long to be spoken are not prepared at all.
        {QString(20000, QLatin1Char('9')) + QStringLiteral(" + 10%"), K::notMath},
        {QString(5000, QLatin1Char('(')) + QStringLiteral("1 + 1") + QString(5000, QLatin1Char(')')), K::notMath},
        {QStringLiteral("x").repeated(20000), K::notMath},
    };
    // Only the first 40 characters go into a failure message, as some inputs run to 20,000.
    for (const auto& c : cases)
        EXPECT_EQ(service.resolution(c.question).kind(), c.kind) << qPrintable(c.question.left(40));
}

TEST(MathAnswerService, LiveOperationsStampAnUpperCaseUuidAndTheCurrentTime)
{
    // Taken before an answer is made, so a stamp from the current time cannot lie earlier. The
    // check at the end allows equality, since both readings may fall in the same clock tick.
    const Date before = Date::fromDateTime(QDateTime::currentDateTimeUtc());
    const std::optional<FactualAnswer> first = MathAnswerService::shared().answer(QStringLiteral("1 + 1"));
    const std::optional<FactualAnswer> second = MathAnswerService().answer(QStringLiteral("1 + 1"));
    ASSERT_TRUE(first.has_value() && second.has_value());
    const QString id = first->sources.first().id;
    // QUuid::fromString gives a null UUID for text it cannot parse, so this checks the format. It
    // accepts either letter case, hence the separate upper-case check.
    EXPECT_FALSE(QUuid::fromString(id).isNull()) << qPrintable(id);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_NE(id, second->sources.first().id);
    EXPECT_GE(first->sources.first().publishedAt, before);
}

TEST(MathAnswerService, NormalisesOperatorWordsAndSpelledNumbers)
{
    // A word becomes an operator only where it works as one: in "3 x 4 and x 5" the first x stands
    // between two numbers and turns into *, the second does not and stays. An "and" inside a
    // spelled number is absorbed, so "one hundred and five" is 105.
    const struct {
        const char* text;
        const char* normalized;
    } cases[] = {
        {"What is 12 plus 30", "what is 12 + 30"},
        {"zwei mal drei", "2 * 3"},
        {"Fünf geteilt durch zwei", "5 / 2"},
        {"square root of 16", "sqrt 16"},
        {"3 x 4 and x 5", "3 * 4 and x 5"},
        {"(2+3)×4", "( 2 + 3 ) * 4"},
        {"ten multiplied by one hundred and five", "10 * 105"},
        {"ten percent of two hundred", "10 % of 200"},
        // Connectors and words around a number phrase stay words.
        {"rock and roll plus one", "rock and roll + 1"},
        {"rock and twenty and roll", "rock and 20 and roll"},
        {"and twenty and", "20"},
        {"a hundred times two", "a 100 * 2"},
        // "elf" is German eleven; an English and a German number side by side are two numbers.
        {"what is elf plus twenty zwei", "what is 11 + twenty zwei"},
    };
    const MathAnswerService service;
    for (const auto& c : cases)
        EXPECT_EQ(service.normalizeMathQueryText(QString::fromUtf8(c.text)), QString::fromUtf8(c.normalized)) << c.text;
}

TEST(MathAnswerService, FindsSpansOfNumbersAndOperators)
{
    // A span needs both a number and an operator, so "12 30" and a lone + give none. Other words
    // end a span, which splits "2 + 2 and 10 * 10" in two, in text order. Digits glued to letters,
    // as in a1, do not count as numbers.
    const struct {
        const char* text;
        QStringList spans;
    } cases[] = {
        {"what is 12 + 30", {QStringLiteral("12 + 30")}},
        {"2 + 2 and 10 * 10", {QStringLiteral("2 + 2"), QStringLiteral("10 * 10")}},
        {"sqrt 16 is 4", {QStringLiteral("sqrt 16")}},
        {"20 % of 50", {QStringLiteral("20 % of 50")}},
        {"1,5 + 2.5 x", {QStringLiteral("1,5 + 2.5")}},
        {"12 30", {}},
        {"+", {}},
        {"a1 + b2", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MathAnswerService::extractExpressionSpans(QString::fromUtf8(c.text)), c.spans) << c.text;
}

TEST(MathAnswerService, PreparesSpansForTheEvaluator)
{
    // No value means that there is nothing to evaluate: a blank span, numbers without an operator,
    // or a percent sign with no number before it. In "100 + 10 %" the left amount is written
    // twice, because the share must be taken of it before the sum. A dangling "of" is dropped.
    const struct {
        const char* span;
        std::optional<QString> prepared;
    } cases[] = {
        {"sqrt 16", QStringLiteral("sqrt(16)")},
        {"20 % of 50", QStringLiteral("((20 / 100) * 50)")},
        {"100 + 10 %", QStringLiteral("(100 + (100 * (10 / 100)))")},
        {"15 %", QStringLiteral("(15 / 100)")},
        {"1.234,5 + 1", QStringLiteral("1234.5 + 1")},
        {"sqrt 1,5 of", QStringLiteral("sqrt(1.5)")},
        {"% of 200", std::nullopt},
        {"12 30", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MathAnswerService::prepareExpression(QString::fromUtf8(c.span)), c.prepared) << c.span;
}

TEST(MathAnswerService, ReadsGroupingAndDecimalSeparators)
{
    // With both separators present the last one marks the decimals, so 1.234,5 and 1,234.5 both
    // give 1234.5. With one kind alone, three digits after it mean grouping: 1,234 is 1234, while
    // 1,5 is 1.5. Repeated commas that do not group cleanly leave the last as decimal sign, so
    // 1,234,56 becomes 1234.56.
    const struct {
        const char* numeral;
        const char* canonical;
    } cases[] = {
        {"42", "42"},
        {"1,234", "1234"},       {"1,234,567", "1234567"}, {"1,5", "1.5"},        {"1,2345", "1.2345"},
        {"12,34,567", "1234.567"}, {"1234,567,89", "1234567.89"}, {"1,234,56", "1234.56"},
        {"5,", "5"},
        {"1.234,5", "1234.5"},   {"1,234.5", "1234.5"},   {"1.2.3,4", "123.4"},
        {"1.5", "1.5"},          {"1.500", "1500"},       {"1.234.567", "1234567"}, {"12.3456", "12.3456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MathAnswerService::canonicalNumberString(QString::fromUtf8(c.numeral)), QString::fromUtf8(c.canonical))
            << c.numeral;
}

}  // namespace
}  // namespace ploxen
