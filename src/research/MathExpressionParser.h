#pragma once

// Evaluates a prepared arithmetic text (digits, ".", "+", "-", "*", "/", "^", parentheses, the
// keyword "sqrt", white space) by recursive descent into a double. Failure is nothing: division by
// zero, the square root of a negative value, malformed input, nesting deeper than
// kMaximumNestingDepth. Results are not checked for being finite (a huge power is infinity).

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

class MathExpressionParser {
public:
    // Nested parentheses, signs, roots and powers together; deeper input fails instead of
    // exhausting the stack.
    static constexpr int kMaximumNestingDepth = 200;

    explicit MathExpressionParser(const QString& text);

    // The value of the whole text: parses an expression and fails when anything but white space
    // is left over.
    static std::optional<double> evaluate(const QString& text);

    // expression = term (("+" | "-") term)*
    std::optional<double> parseExpression();
    // term = power (("*" | "/") power)*
    std::optional<double> parseTerm();
    // power = unary ("^" power)?   -- right-associative
    std::optional<double> parsePower();
    // unary = "+" unary | "-" unary | "sqrt" ("(" expression ")" | unary) | primary
    std::optional<double> parseUnary();
    // primary = "(" expression ")" | number
    std::optional<double> parsePrimary();
    void skipWhitespace();

    bool isAtEnd() const { return index_ >= characters_.size(); }

private:
    // One nesting level entered; false (and the parse fails) past the maximum depth.
    class DepthGuard;

    bool peekIs(QChar c) const;
    std::optional<double> parseParenthesized();
    std::optional<double> parseNumber();

    // User-perceived characters, so a digit with a combining mark is one character.
    QStringList characters_;
    qsizetype index_ = 0;
    int depth_ = 0;
};

}  // namespace ploxen
