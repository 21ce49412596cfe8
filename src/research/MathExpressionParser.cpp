/*
 * Evaluates an arithmetic expression by recursive descent over a list of user-perceived
 * characters, computing the result as it reads and building no tree. Control runs from sums
 * through products, powers and signs down to numbers, and a parenthesis leads back to the sum
 * level. The levels share one read position that only moves forward, so an empty optional from any
 * level ends the whole evaluation. They also share a depth counter that bounds the recursion.
 */
#include "research/MathExpressionParser.h"

#include <QByteArray>
#include <QTextBoundaryFinder>

#include <charconv>
#include <cmath>
#include <system_error>

namespace ploxen {

namespace {

// Yields 0 for an empty string and joins a surrogate pair into one code point, so characters
// outside the basic plane are classified whole. Combining marks after the first code point are
// ignored.
char32_t firstCodePoint(const QString& character)
{
    if (character.isEmpty())
        return 0;
    if (character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

bool isWhitespaceCharacter(const QString& character) { return QChar::isSpace(firstCodePoint(character)); }

bool isNumberCharacter(const QString& character) { return QChar::isNumber(firstCodePoint(character)); }

}  // namespace

// Counts one level of recursion for as long as it is in scope. The constructor counts even when
// the limit is passed, so the destructor's decrement balances on every return path; callers must
// test `ok()` before recursing.
class MathExpressionParser::DepthGuard {
public:
    explicit DepthGuard(MathExpressionParser& parser) : parser_(parser) { ++parser_.depth_; }
    ~DepthGuard() { --parser_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

    bool ok() const { return parser_.depth_ <= kMaximumNestingDepth; }

private:
    MathExpressionParser& parser_;
};

MathExpressionParser::MathExpressionParser(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        characters_.append(text.mid(start, end - start));
        start = end;
    }
}

std::optional<double> MathExpressionParser::evaluate(const QString& text)
{
    MathExpressionParser parser(text);
    const std::optional<double> value = parser.parseExpression();
    if (!value)
        return std::nullopt;
    parser.skipWhitespace();
    // Leftover input is a failure, not a partial result: "2 3" and "2(3)" both stop after the 2
    // and give nothing.
    if (!parser.isAtEnd())
        return std::nullopt;
    return value;
}

void MathExpressionParser::skipWhitespace()
{
    while (!isAtEnd() && isWhitespaceCharacter(characters_[index_]))
        ++index_;
}

bool MathExpressionParser::peekIs(QChar c) const
{
    // The size test rejects an operator that carries a combining mark, since that grapheme has
    // more than one code unit.
    return !isAtEnd() && characters_[index_].size() == 1 && characters_[index_][0] == c;
}

std::optional<double> MathExpressionParser::parseExpression()
{
    std::optional<double> value = parseTerm();
    if (!value)
        return std::nullopt;
    for (;;) {
        skipWhitespace();
        const bool plus = peekIs(QLatin1Char('+'));
        if (!plus && !peekIs(QLatin1Char('-')))
            return value;
        ++index_;
        const std::optional<double> rhs = parseTerm();
        if (!rhs)
            return std::nullopt;
        // Folding into `value` makes the operators left-associative: 10-4-3 becomes 6, then 3.
        value = plus ? *value + *rhs : *value - *rhs;
    }
}

std::optional<double> MathExpressionParser::parseTerm()
{
    std::optional<double> value = parsePower();
    if (!value)
        return std::nullopt;
    for (;;) {
        skipWhitespace();
        const bool times = peekIs(QLatin1Char('*'));
        if (!times && !peekIs(QLatin1Char('/')))
            return value;
        ++index_;
        const std::optional<double> rhs = parsePower();
        if (!rhs)
            return std::nullopt;
        // Tested before dividing, so a zero divisor yields no value instead of an infinity or NaN;
        // negative zero compares equal and is caught too.
        if (!times && *rhs == 0)
            return std::nullopt;
        value = times ? *value * *rhs : *value / *rhs;
    }
}

// The sign is read as part of the base, so -2^2 gives 4. The exponent may carry its own sign: 2^-1
// gives 0.5.
std::optional<double> MathExpressionParser::parsePower()
{
    const std::optional<double> base = parseUnary();
    if (!base)
        return std::nullopt;
    skipWhitespace();
    if (!peekIs(QLatin1Char('^')))
        return base;
    ++index_;
    // A chain of "^" recurses here after the base's guard has been released, so it needs a guard
    // of its own, held until the exponent is read.
    DepthGuard guard(*this);
    if (!guard.ok())
        return std::nullopt;
    // Recursing for the exponent makes powers right-associative: 2^3^2 is 2^9, or 512.
    const std::optional<double> exponent = parsePower();
    if (!exponent)
        return std::nullopt;
    return std::pow(*base, *exponent);
}

std::optional<double> MathExpressionParser::parseUnary()
{
    // Every recursion but the exponent's (parenthesis, sign, root) passes through here.
    DepthGuard guard(*this);
    if (!guard.ok())
        return std::nullopt;
    skipWhitespace();
    if (peekIs(QLatin1Char('+'))) {
        ++index_;
        return parseUnary();
    }
    if (peekIs(QLatin1Char('-'))) {
        ++index_;
        const std::optional<double> operand = parseUnary();
        if (!operand)
            return std::nullopt;
        return -*operand;
    }
    // The length test must come first, as it keeps the four lookups within the list.
    if (index_ + 4 <= characters_.size()
        && QStringView(characters_[index_] + characters_[index_ + 1] + characters_[index_ + 2]
                       + characters_[index_ + 3])
                   .compare(QLatin1String("sqrt"), Qt::CaseInsensitive)
               == 0) {
        index_ += 4;
        skipWhitespace();
        // The root takes just the next operand: "sqrt 9+7" is 3+7, or 10, and "sqrt(9)^2" squares
        // the root.
        const std::optional<double> operand = peekIs(QLatin1Char('(')) ? parseParenthesized() : parseUnary();
        if (!operand || *operand < 0)
            return std::nullopt;
        return std::sqrt(*operand);
    }
    return parsePrimary();
}

std::optional<double> MathExpressionParser::parsePrimary()
{
    skipWhitespace();
    if (peekIs(QLatin1Char('(')))
        return parseParenthesized();
    return parseNumber();
}

// Expects the read position to be on "(", which both callers check, because it steps over that
// character untested.
std::optional<double> MathExpressionParser::parseParenthesized()
{
    ++index_;  // the "("
    const std::optional<double> value = parseExpression();
    if (!value)
        return std::nullopt;
    skipWhitespace();
    if (!peekIs(QLatin1Char(')')))
        return std::nullopt;
    ++index_;
    return value;
}

std::optional<double> MathExpressionParser::parseNumber()
{
    QString run;
    bool sawDot = false;
    while (!isAtEnd()) {
        const QString& character = characters_[index_];
        if (character == QLatin1String(".")) {
            // A second dot ends the run and stays unread, so "1.2.3" reads 1.2 and `evaluate` then
            // fails on the rest.
            if (sawDot)
                break;
            sawDot = true;
        } else if (!isNumberCharacter(character)) {
            break;
        }
        run += character;
        ++index_;
    }
    if (run.isEmpty())
        return std::nullopt;
    // Only the C-locale form reads: other scripts' digits, fractions and superscripts fail, and so
    // does a numeral too large for a double.
    const QByteArray bytes = run.toUtf8();
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // The whole run must be consumed; otherwise "3²" would read as 3. A lone "." fails here as
    // well.
    if (error != std::errc() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

}  // namespace ploxen
