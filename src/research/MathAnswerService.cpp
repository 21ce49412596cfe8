/*
 * Finds arithmetic in an English or German question, evaluates it on the device and words the
 * result. Control runs through `resolution`: a cheap test of the text, then rewriting into digits
 * and operators, cutting out stretches of arithmetic tokens, and preparing and evaluating each
 * stretch until the best one decides the outcome. The order of the rewrites matters: operator
 * words must be symbols before number words are converted, because the symbols separate one number
 * from the next, and percentage phrases come last because they expect digits. The methods store
 * nothing between calls; the pattern tables are built on first use and then shared.
 */
#include "research/MathAnswerService.h"

#include "research/MathExpressionParser.h"

#include "platform/Regex.h"

#include <QUrl>
#include <QUuid>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <utility>

namespace ploxen {

namespace {

// Looked up as plain substrings by `looksMath`, so a short entry such as "of" is also found inside
// longer words. That is why a keyword counts there only together with a digit or a number word.
const QStringList& mathKeywords()
{
    static const QStringList keywords{
        QStringLiteral("plus"),          QStringLiteral("minus"),      QStringLiteral("times"),
        QStringLiteral("multiplied by"), QStringLiteral("divided by"), QStringLiteral("mal"),
        QStringLiteral("geteilt durch"), QStringLiteral("durch"),      QStringLiteral("sqrt"),
        QStringLiteral("wurzel"),        QStringLiteral("square root"), QStringLiteral("hoch"),
        QStringLiteral("power"),         QStringLiteral("percent"),    QStringLiteral("prozent"),
        QStringLiteral("of"),            QStringLiteral("von"),
        // The British spelling of "percent".
        QStringLiteral("per cent"),
    };
    return keywords;
}

struct Rewrite {
    Regex pattern;
    QString replacement;
};

// Applied from top to bottom, and a phrase must stand before the shorter words it contains. Were
// "durch" replaced first, "geteilt durch" would become "geteilt /" and its own rule could no
// longer match; the same holds for "wurzel aus" and "to the power of". The replacements carry
// spaces so that the symbol becomes a token of its own.
const std::vector<Rewrite>& operatorWordRewrites()
{
    static const std::vector<Rewrite> rewrites{
        {Regex(QStringLiteral("(?i)\\bto the power of\\b")), QStringLiteral(" ^ ")},
        {Regex(QStringLiteral("(?i)\\bsquare root of\\b")), QStringLiteral("sqrt ")},
        {Regex(QStringLiteral("(?i)\\bwurzel aus\\b")), QStringLiteral("sqrt ")},
        {Regex(QStringLiteral("(?i)\\bmultiplied by\\b")), QStringLiteral(" * ")},
        {Regex(QStringLiteral("(?i)\\bgeteilt durch\\b")), QStringLiteral(" / ")},
        {Regex(QStringLiteral("(?i)\\bdivided by\\b")), QStringLiteral(" / ")},
        {Regex(QStringLiteral("(?i)\\bplus\\b")), QStringLiteral(" + ")},
        {Regex(QStringLiteral("(?i)\\bminus\\b")), QStringLiteral(" - ")},
        {Regex(QStringLiteral("(?i)\\btimes\\b")), QStringLiteral(" * ")},
        {Regex(QStringLiteral("(?i)\\bhoch\\b")), QStringLiteral(" ^ ")},
        {Regex(QStringLiteral("(?i)\\bpower\\b")), QStringLiteral(" ^ ")},
        {Regex(QStringLiteral("(?i)\\bper\\s+cent\\b")), QStringLiteral(" % ")},
        {Regex(QStringLiteral("(?i)\\bpercent\\b")), QStringLiteral(" % ")},
        {Regex(QStringLiteral("(?i)\\bprozent\\b")), QStringLiteral(" % ")},
        {Regex(QStringLiteral("(?i)\\bmal\\b")), QStringLiteral(" * ")},
        {Regex(QStringLiteral("(?i)\\bwurzel\\b")), QStringLiteral("sqrt ")},
        {Regex(QStringLiteral("(?i)\\bdurch\\b")), QStringLiteral(" / ")},
        {Regex(QStringLiteral("×")), QStringLiteral(" * ")},
    };
    return rewrites;
}

// Percentages as people say them, on the normalised text (spelled numbers are digits, "%" a
// token of its own), rewritten into the forms the expression step reads: "N % of M", "M + N %"
// and "M - N %", or the ratio itself. "a 15 % tip on 60" asks for the tip, "30 % off 80" for
// the price that is left, "add 10 % to 200" for the raised amount.
const std::vector<Rewrite>& percentagePhraseRewrites()
{
    static const std::vector<Rewrite> rewrites = [] {
        // The one capturing piece. The pieces below use non-capturing groups, so $1 and $2 in a
        // row stand for its first and second number in reading order; a capturing group added to
        // any of them would shift the numbering.
        const QString number = QStringLiteral(R"(([0-9][0-9.,]*))");
        const QString article = QStringLiteral(R"((?:(?:a|an|the|my|our|this|that|einen|eine|ein)\s+)?)");
        const QString levy = QStringLiteral(
            R"((?:tip|tax|sales\s+tax|vat|gratuity|service(?:\s+charge)?|commission|interest|markup|mark\s+up|deposit|trinkgeld|steuer|mwst|zinsen))");
        // "percent" is already "%" when these patterns run, but "percentage" isn't touched by the
        // operator words and must be matched as a word.
        const QString percentWord = QStringLiteral(R"((?:%|percentage))");
        // Rows run in order, each on the output of those before it. "what % of 200 is 50" becomes
        // "( 50 / 200 * 100 )", which is 25 and holds no "%" for a later row to match. "30 % off
        // 80" becomes "80 - 30 %", which `prepareExpression` later turns into 56.
        const struct {
            const char* pattern;
            const char* replacement;
        } rows[] = {
            // The ratio: "what percent of 200 is 50", "50 is what percent of 200", "50 as a percentage of 200".
            {R"((?:what|which)\s+<PCT>\s+of\s+<N>\s+(?:is|are|makes|would\s+be)\s+<N>)", " ( $2 / $1 * 100 ) "},
            {R"(<N>\s+(?:is|are)\s+(?:what|which)\s+<PCT>\s+of\s+<N>)", " ( $1 / $2 * 100 ) "},
            {R"(<N>\s+(?:as\s+a|in)\s+<PCT>\s+of\s+<N>)", " ( $1 / $2 * 100 ) "},
            {R"(<N>\s+out\s+of\s+<N>\s+(?:as\s+a\s+<PCT>|in\s+%|as\s+%))", " ( $1 / $2 * 100 ) "},
            // A levy on an amount is that share of it.
            {R"(<N>\s*%\s+<LEVY>\s+(?:on|of|for|from|auf|von|für)\s+<AN>)", " $1 % of $2 "},
            {R"(<LEVY>\s+of\s+<N>\s*%\s+(?:on|for)\s+<AN>)", " $1 % of $2 "},
            {R"(<LEVY>\s+(?:on|for)\s+<AN>(?:\s+\p{L}+){0,2}?\s+(?:at|of|with)\s+<N>\s*%)", " $2 % of $1 "},
            // Taken off: the amount that is left.
            {R"((?:subtract|take|deduct|remove|knock)\s+<N>\s*%\s+(?:off\s+of|off|away\s+from|from)\s+<AN>)", " $2 - $1 % "},
            {R"(<N>\s*%\s+(?:off\s+of|off|discount\s+(?:on|off|of|from|to)|rabatt\s+auf)\s+<AN>)", " $2 - $1 % "},
            {R"(<N>\s+(?:with|after|at|mit)\s+(?:a\s+|an\s+)?<N>\s*%\s+(?:off|discount|rabatt))", " $1 - $2 % "},
            {R"(<N>\s+(?:less|abzüglich)\s+<N>\s*%)", " $1 - $2 % "},
            {R"((?:decrease|reduce|lower|cut|drop|discount|shrink|reduziere|senke)\s+<AN>\s+(?:by|um)\s+<N>\s*%)", " $1 - $2 % "},
            {R"(<N>\s+(?:decreased|reduced|lowered|cut|dropped|discounted)\s+by\s+<N>\s*%)", " $1 - $2 % "},
            {R"(<N>\s*%\s+(?:less\s+than|below|under|weniger\s+als)\s+<N>)", " $2 - $1 % "},
            // Added on: the raised amount.
            {R"((?:add|put)\s+<N>\s*%\s+(?:on\s+top\s+of|on\s+to|onto|to|on)\s+<AN>)", " $2 + $1 % "},
            {R"((?:increase|raise|grow|boost|mark\s+up|erhöhe|erhoehe)\s+<AN>\s+(?:by|um)\s+<N>\s*%)", " $1 + $2 % "},
            {R"(<N>\s+(?:increased|raised|grown|boosted|marked\s+up)\s+by\s+<N>\s*%)", " $1 + $2 % "},
            {R"(<N>\s*%\s+(?:more\s+than|on\s+top\s+of|above|over|mehr\s+als)\s+<N>)", " $2 + $1 % "},
            {R"(<N>\s+with\s+(?:a\s+|an\s+)?<N>\s*%\s+(?:<LEVY>|added|on\s+top|increase|raise))", " $1 + $2 % "},
        };
        std::vector<Rewrite> out;
        for (const auto& row : rows) {
            // Read as UTF-8 because some rows hold umlauts. The placeholders are then filled in;
            // none of them contains another, so the order of these replacements is free.
            QString pattern = QString::fromUtf8(row.pattern);
            pattern.replace(QStringLiteral("<AN>"), article + number);
            pattern.replace(QStringLiteral("<N>"), number);
            pattern.replace(QStringLiteral("<LEVY>"), levy);
            pattern.replace(QStringLiteral("<PCT>"), percentWord);
            out.push_back({Regex(QStringLiteral("(?i)") + pattern), QString::fromUtf8(row.replacement)});
        }
        return out;
    }();
    return rewrites;
}

// Tokens that end a run of words in `replaceSpelledNumbers`. "of" and "von" are among them so that
// the numbers on either side of "% of" are converted separately. The comparison is case-sensitive
// and relies on text lower-cased beforehand.
bool isPassThroughToken(const QString& token)
{
    static const QStringList tokens{
        QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),    QStringLiteral("/"),
        QStringLiteral("^"), QStringLiteral("%"), QStringLiteral("("),    QStringLiteral(")"),
        QStringLiteral("sqrt"), QStringLiteral("of"), QStringLiteral("von"),
    };
    return tokens.contains(token);
}

bool isOperatorToken(const QString& token)
{
    return token.size() == 1 && QStringLiteral("+-*/^()%").contains(token[0]);
}

bool isKeywordToken(const QString& token)
{
    return token == QLatin1String("sqrt") || token == QLatin1String("of") || token == QLatin1String("von");
}

// Only the characters are checked, not the grouping: "1.234,56" and "1,2,3" both pass and are
// sorted out by `canonicalNumberString`. The token must begin with an ASCII digit, so ".5" is no
// numeral.
bool isNumeralToken(const QString& token)
{
    if (token.isEmpty() || token[0] < QLatin1Char('0') || token[0] > QLatin1Char('9'))
        return false;
    for (const QChar c : token) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digit && c != QLatin1Char('.') && c != QLatin1Char(','))
            return false;
    }
    return true;
}

// Every match replaced, or nothing when the pattern ran out of time (or was given nothing).
std::optional<QString> replacedAll(const Regex& pattern, const std::optional<QString>& text, const QString& replacement)
{
    // Nothing in gives nothing out, so a chain of replacements can run through and be checked once
    // at its end.
    if (!text)
        return std::nullopt;
    return pattern.tryReplace(*text, replacement);
}

bool isConnectorWord(const QString& word)
{
    const QString folded = SpokenNumberParser::normalizedPhrase(word);
    return folded == QLatin1String("and") || folded == QLatin1String("und");
}

}  // namespace

MathAnswerService::Operations MathAnswerService::Operations::live()
{
    return {
        .now = [] { return Date::fromDateTime(QDateTime::currentDateTimeUtc()); },
        .newIdentifier = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); },
        .currentLocale = [] { return QLocale(); },
    };
}

MathAnswerService::MathAnswerService(Operations operations) : operations_(std::move(operations)) {}

// Made on the first call; the language makes that first construction safe against concurrent
// callers.
MathAnswerService& MathAnswerService::shared()
{
    static MathAnswerService service;
    return service;
}

// Does the full work of `resolution`, evaluation included, and drops the result. It is also true
// for an expression that could not be evaluated, so a true here doesn't promise that `answer`
// gives something.
bool MathAnswerService::shouldRouteAsMath(const QString& text) const
{
    return resolution(text).kind() != MathAnswerResolution::Kind::notMath;
}

// Three outcomes: no usable expression means no arithmetic; an expression without a value goes to
// the web with the reason; a value gives the finished answer. The optional is tested, not the
// number, so a result of 0 counts as solved.
MathAnswerResolution MathAnswerService::resolution(const QString& text) const
{
    if (!looksMath(text))
        return MathAnswerResolution::notMath();
    const std::optional<ExtractedMathExpression> candidate = extractBestExpression(text);
    if (!candidate)
        return MathAnswerResolution::notMath();
    if (!candidate->value)
        return MathAnswerResolution::needsWebRetry(candidate->expression, QString::fromLatin1(kLocalSolverFailedReason));
    return MathAnswerResolution::solved(makeLocalAnswer(text, candidate->expression, *candidate->value),
                                        candidate->expression);
}

// Empty both for text without arithmetic and for an expression left to the web; a caller that must
// tell these apart needs `resolution`.
std::optional<FactualAnswer> MathAnswerService::answer(const QString& text) const
{
    return resolution(text).answer();
}

// A cheap first test that lets too much through on purpose of speed: one operator character is
// enough, and the letter x and the hyphen count as such. Later steps turn false hits away. "7 of
// them" passes by keyword and digit, yields the stretch "7 of", and is dropped in
// `prepareExpression` because no operator is left.
bool MathAnswerService::looksMath(const QString& text)
{
    static const Regex operatorCharacter(QStringLiteral("(?i)[+\\-*/x×^%]"));
    static const Regex digit(QStringLiteral("(?i)\\d"));
    static const Regex numberWord(QStringLiteral(
        "(?i)\\b(one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|"
        "seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety|hundred|thousand|null|"
        "eins|ein|eine|zwei|drei|vier|fünf|funf|sechs|sieben|acht|neun|zehn|elf|zwölf|zwoelf|dreizehn|vierzehn|"
        "fünfzehn|funfzehn|sechzehn|siebzehn|achtzehn|neunzehn|zwanzig|dreißig|dreissig|vierzig|fünfzig|funfzig|"
        "sechzig|siebzig|achtzig|neunzig|hundert|tausend)\\b"));

    const QString lowered = text.toLower();
    if (operatorCharacter.matches(lowered))
        return true;
    bool hasKeyword = false;
    for (const QString& keyword : mathKeywords()) {
        if (lowered.contains(keyword)) {
            hasKeyword = true;
            break;
        }
    }
    return hasKeyword && (digit.matches(lowered) || numberWord.matches(lowered));
}

// Keeps the best candidate that has a value apart from the best one that has none. A failed
// expression is returned only when no stretch could be evaluated, however long it is, so a garbled
// part of a question doesn't hide a solvable one.
std::optional<MathAnswerService::ExtractedMathExpression> MathAnswerService::extractBestExpression(
    const QString& text) const
{
    std::optional<ExtractedMathExpression> bestEvaluated;
    std::optional<ExtractedMathExpression> bestFailed;
    // The longer prepared expression wins, then the longer stretch it came from; on a full tie the
    // earlier one stays.
    const auto replaces = [](const std::optional<ExtractedMathExpression>& best, const ExtractedMathExpression& c) {
        if (!best)
            return true;
        if (c.expression.size() != best->expression.size())
            return c.expression.size() > best->expression.size();
        return c.span.size() > best->span.size();
    };

    for (const QString& span : extractExpressionSpans(normalizeMathQueryText(text))) {
        const std::optional<QString> prepared = prepareExpression(span);
        if (!prepared)
            continue;
        ExtractedMathExpression candidate{*prepared, span, MathExpressionParser::evaluate(*prepared)};
        // An overflow to infinity, or a power with no real value, is no answer: it goes to the web
        // like any other expression the device cannot evaluate.
        if (candidate.value && !std::isfinite(*candidate.value))
            candidate.value.reset();
        // A reference to the slot the candidate competes for. It must be chosen after the finite
        // check above, which can still turn a value into a failure.
        std::optional<ExtractedMathExpression>& best = candidate.value ? bestEvaluated : bestFailed;
        if (replaces(best, candidate))
            best = std::move(candidate);
    }
    return bestEvaluated ? bestEvaluated : bestFailed;
}

// Traced for "What is 15% of $60?": lower-casing and the currency rule give "what is 15% of 60?",
// the punctuation rule drops the mark, and the operators are spaced out to "what is 15 % of 60".
// An empty string means no expression, since `extractExpressionSpans` finds no tokens in it.
QString MathAnswerService::normalizeMathQueryText(const QString& text) const
{
    // The digits are only looked at, not consumed, so in "2x3x4" the 3 serves both signs and both
    // become "*". An x beside a letter stays a letter.
    static const Regex xBetweenDigits(QStringLiteral("(?i)(?<=\\d)\\s*x\\s*(?=\\d)"));
    static const Regex operatorCharacter(QStringLiteral("([\\(\\)\\+\\-\\*\\/\\^%])"));
    // A dot or comma after a digit goes only before a space or the end: "3.5" and "1,000" stay
    // whole, "30." loses its dot.
    static const Regex sentencePunctuation(QStringLiteral("[?!¿¡]|(?<=\\p{L})[.,]|(?<=\\d)[.,](?=\\s|$)"));

    // A rewrite that runs out of time would leave operator words in place and change the
    // expression found, so the text then counts as holding none.
    // "$60" and "60€": the sign is no part of the number.
    static const Regex currencySign(QStringLiteral("[$€£¥](?=\\s*\\d)|(?<=\\d)\\s*[$€£¥]"));
    std::optional<QString> normalized = replacedAll(currencySign, text.toLower(), QStringLiteral(" "));
    for (const Rewrite& rewrite : operatorWordRewrites())
        normalized = replacedAll(rewrite.pattern, normalized, rewrite.replacement);
    normalized = replacedAll(xBetweenDigits, normalized, QStringLiteral(" * "));
    if (!normalized)
        return {};
    // Brackets are spaced out before the number words are read, because that step splits at spaces
    // and "(two" would be one unknown word.
    normalized->replace(QLatin1Char('('), QStringLiteral(" ( "));
    normalized->replace(QLatin1Char(')'), QStringLiteral(" ) "));
    // Sentence punctuation glued to the last number ("30?", "thirty.") would otherwise keep it
    // out of the expression, and a typed or transcribed question nearly always ends with one.
    normalized = replacedAll(sentencePunctuation, normalized, QStringLiteral(" "));
    if (!normalized)
        return {};
    // Number words first, then a space around each operator, so that "15%" becomes the two tokens
    // "15 %" that the percentage phrases and the token tests expect.
    normalized = replacedAll(operatorCharacter, replaceSpelledNumbers(normalized->simplified()), QStringLiteral(" $1 "));
    for (const Rewrite& rewrite : percentagePhraseRewrites())
        normalized = replacedAll(rewrite.pattern, normalized ? std::optional<QString>(normalized->simplified()) : std::nullopt,
                                 rewrite.replacement);
    return normalized ? normalized->simplified() : QString();
}

// English is tried first and German only when that gives nothing, so a phrase both parsers accept
// takes its English value.
std::optional<qint64> MathAnswerService::spelledNumberValue(const QString& words) const
{
    if (const auto value = englishNumberParser.parse(words))
        return value;
    return germanNumberParser.parse(words);
}

// Collects words into a run until an operator token or a glued mark ends it, then converts the
// run. "what is twenty five + three" has the runs "what is twenty five" and "three" and becomes
// "what is 25 + 3". Words that form no number come out unchanged and in their old order.
QString MathAnswerService::replaceSpelledNumbers(const QString& text) const
{
    QStringList output;
    QStringList run;

    // A number phrase inside a run of other words ("what is twenty five") is converted on its
    // own: otherwise the words before it would keep it as words and "what is twenty five plus
    // three" would evaluate "+ 3".
    const auto isNumberVocabulary = [this](const QString& word) {
        return isConnectorWord(word) || spelledNumberValue(word).has_value();
    };
    // Leading and trailing connectors are put back as words: "and twenty five" becomes "and 25".
    // For a phrase of connectors alone the first loop reaches the end, the core is empty and the
    // words are written once. A core that doesn't parse as a whole is also written back unchanged.
    const auto flushPhrase = [&](QStringList& phrase) {
        // Connectors belong to a phrase only between number words.
        qsizetype first = 0;
        qsizetype last = phrase.size();
        while (first < last && isConnectorWord(phrase[first]))
            ++first;
        while (last > first && isConnectorWord(phrase[last - 1]))
            --last;
        output += phrase.mid(0, first);
        const QStringList core = phrase.mid(first, last - first);
        if (!core.isEmpty()) {
            if (const auto value = spelledNumberValue(core.join(QLatin1Char(' '))))
                output.append(QString::number(*value));
            else
                output += core;
        }
        output += phrase.mid(last);
        phrase.clear();
    };
    const auto flushRun = [&] {
        if (run.isEmpty())
            return;
        // The whole run is tried before it is split, since a phrase may parse together although
        // one of its words is no number by itself.
        if (const auto value = spelledNumberValue(run.join(QLatin1Char(' ')))) {
            output.append(QString::number(*value));
        } else {
            QStringList phrase;
            for (const QString& word : std::as_const(run)) {
                if (isNumberVocabulary(word)) {
                    phrase.append(word);
                    continue;
                }
                flushPhrase(phrase);
                output.append(word);
            }
            flushPhrase(phrase);
        }
        run.clear();
    };

    // A question or sentence mark glued to a word ("twenty three?") ends the run there and stays
    // with what the words became ("23?"): said words end with one as often as not.
    static const Regex gluedMark(QStringLiteral("(?<=\\p{L})[.,;:?!]+$"));
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (isPassThroughToken(token)) {
            flushRun();
            output.append(token);
            continue;
        }
        // The mark must follow a letter, so "3.5" and "30," are not split here.
        const std::optional<RegexMatch> mark = gluedMark.firstMatch(token);
        if (!mark) {
            run.append(token);
            continue;
        }
        run.append(token.left(mark->start()));
        flushRun();
        // The list can't be empty here: the pattern needs a letter before the mark, so the run
        // held at least one word and flushing it wrote at least one entry.
        output.last() += mark->captured(0);
    }
    flushRun();
    return output.join(QLatin1Char(' '));
}

// Cuts the text into the longest stretches of numerals, operators and the words sqrt, of and von;
// any other token ends a stretch. "what is 25 + 3" gives "25 + 3".
QStringList MathAnswerService::extractExpressionSpans(const QString& text)
{
    QStringList spans;
    QStringList current;
    bool hasOperation = false;
    const auto endSpan = [&] {
        // A lone number such as a year, or numbers side by side without an operator, is no
        // expression. "- 5" is enough to pass.
        if (current.size() >= 2 && hasOperation)
            spans.append(current.join(QLatin1Char(' ')).trimmed());
        current.clear();
        hasOperation = false;
    };
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool operation = isOperatorToken(token) || isKeywordToken(token);
        if (operation || isNumeralToken(token)) {
            current.append(token);
            hasOperation = hasOperation || operation;
        } else {
            endSpan();
        }
    }
    endSpan();
    return spans;
}

// Turns a stretch into a form with plain numbers, brackets and basic operators. "15 % of 60"
// becomes "((15 / 100) * 60)", which is 9, and "80 - 30 %" becomes "(80 - (80 * (30 / 100)))",
// which is 56. Nothing is returned when a pattern runs out of time or no operation is left.
std::optional<QString> MathAnswerService::prepareExpression(const QString& span)
{
    static const Regex sqrtOfNumber(QStringLiteral("(?i)\\bsqrt\\s+([0-9][0-9\\.,]*)"));
    static const Regex percentOf(
        QStringLiteral("(?i)([0-9][0-9\\.,]*)\\s*%\\s*(?:of|von)\\s*([0-9][0-9\\.,]*)"));
    // The percentage is taken of the number directly before the sign: in "100 + 50 + 10 %" the 10
    // % is a share of 50.
    static const Regex plusMinusPercent(
        QStringLiteral("(?i)([0-9][0-9\\.,]*)\\s*([+\\-])\\s*([0-9][0-9\\.,]*)\\s*%"));
    static const Regex percent(QStringLiteral("(?i)([0-9][0-9\\.,]*)\\s*%"));
    static const Regex numeral(QStringLiteral("[0-9][0-9\\.,]*"));
    static const Regex foreignCharacter(QStringLiteral("[^0-9\\.\\+\\-\\*\\/\\(\\)\\^\\sa-z]"));
    static const Regex wordOtherThanSqrt(QStringLiteral("(?i)\\b(?!sqrt\\b)[a-z]+\\b"));
    static const Regex operatorCharacter(QStringLiteral("[+\\-*/^]"));
    static const Regex sqrtWord(QStringLiteral("(?i)\\bsqrt\\b"));

    // Nobody says an expression this long; refusing it keeps every pattern below far from its
    // time limit, where a skipped rewrite would change the value.
    if (span.size() > kMaximumSpanCharacters)
        return std::nullopt;
    std::optional<QString> expression = span.simplified();
    if (expression->isEmpty())
        return std::nullopt;
    // The general percent rule must stay last of the four. It would consume the "%" that the two
    // rules before it look for, and "200 + 10 %" would become 200.1 instead of 220.
    expression = replacedAll(sqrtOfNumber, expression, QStringLiteral("sqrt($1)"));
    expression = replacedAll(percentOf, expression, QStringLiteral("(($1 / 100) * $2)"));
    expression = replacedAll(plusMinusPercent, expression, QStringLiteral("($1 $2 ($1 * ($3 / 100)))"));
    expression = replacedAll(percent, expression, QStringLiteral("($1 / 100)"));
    if (!expression)
        return std::nullopt;

    const QList<RegexMatch> numerals = numeral.allMatches(*expression);
    // From the last numeral to the first, because a replacement may change the length and would
    // shift the positions of the matches after it. This must also precede the next step, which
    // turns commas into spaces and would split "2,5" in two.
    for (auto it = numerals.crbegin(); it != numerals.crend(); ++it)
        expression->replace(it->start(), it->length(), canonicalNumberString(it->captured()));

    expression = replacedAll(foreignCharacter, expression, QStringLiteral(" "));
    expression = replacedAll(wordOtherThanSqrt, expression, QStringLiteral(" "));
    if (!expression)
        return std::nullopt;
    const QString prepared = expression->simplified();
    // Leftover words are gone by now, so a stretch held together only by "of" has shrunk to bare
    // numbers and is refused.
    if (prepared.isEmpty() || !(operatorCharacter.matches(prepared) || sqrtWord.matches(prepared)))
        return std::nullopt;
    return prepared;
}

// Rewrites a numeral with English or German separators into digits with at most a decimal dot
// where its form is recognised. "1,234.56" and "1.234,56" both give 1234.56, "2,5" gives 2.5, and
// "1.5" stays.
QString MathAnswerService::canonicalNumberString(const QString& numeral)
{
    static const Regex commaGrouping(QStringLiteral("^\\d{1,3}(,\\d{3})+$"));
    static const Regex decimalComma(QStringLiteral("^\\d+,\\d+$"));
    static const Regex dotGrouping(QStringLiteral("^\\d{1,3}(\\.\\d{3})+$"));

    const bool hasComma = numeral.contains(QLatin1Char(','));
    const bool hasDot = numeral.contains(QLatin1Char('.'));
    QString result = numeral;
    if (hasComma && hasDot) {
        // With both separators present, the one that comes last is the decimal sign and the other
        // is grouping.
        if (numeral.lastIndexOf(QLatin1Char(',')) > numeral.lastIndexOf(QLatin1Char('.'))) {
            result.remove(QLatin1Char('.'));
            result.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            result.remove(QLatin1Char(','));
        }
        return result;
    }
    if (hasComma) {
        // Tested before the decimal comma because "1,234" fits both patterns; as grouping it reads
        // 1234.
        if (commaGrouping.matches(numeral))
            return result.remove(QLatin1Char(','));
        if (decimalComma.matches(numeral))
            return result.replace(QLatin1Char(','), QLatin1Char('.'));
        // Here come forms such as "1234,567,890", where each piece after the first has three
        // digits and the commas are dropped, and "12,34,56", where the last comma becomes the
        // decimal sign: 1234.56. The numeral starts with a digit, so there is at least one piece.
        const QStringList pieces = numeral.split(QLatin1Char(','), Qt::SkipEmptyParts);
        bool grouped = true;
        for (qsizetype i = 1; i < pieces.size(); ++i)
            grouped = grouped && pieces[i].size() == 3;
        if (grouped)
            return result.remove(QLatin1Char(','));
        return pieces.mid(0, pieces.size() - 1).join(QString()) + QLatin1Char('.') + pieces.last();
    }
    // Three digits after a dot count as a group, so "1.500" reads 1500 and "1.000.000" a million.
    if (hasDot && dotGrouping.matches(numeral))
        return result.remove(QLatin1Char('.'));
    return result;
}

QString MathAnswerService::formattedValue(double value, const QLocale& locale)
{
    // A zero product of a negative factor is -0, which the formatter would show with its sign.
    if (value == 0)
        value = 0;
    // Hides the rounding noise of binary arithmetic: 2.99999999999 is shown as 3. Other values get
    // up to six fraction digits without padding, so 2.5 stays 2.5 and a third shows as 0.333333.
    const bool nearlyWhole = std::fabs(value - std::round(value)) < 1e-7;

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    if (U_SUCCESS(status)) {
        std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createInstance(icuLocale, UNUM_DECIMAL, status));
        if (U_SUCCESS(status) && formatter) {
            formatter->setGroupingUsed(true);
            formatter->setMinimumFractionDigits(0);
            formatter->setMaximumFractionDigits(nearlyWhole ? 0 : 6);
            icu::UnicodeString formatted;
            formatter->format(value, formatted);
            if (!formatted.isEmpty())
                return QString(reinterpret_cast<const QChar*>(formatted.getBuffer()), formatted.length());
        }
    }
    // Reached when ICU knows no such locale, makes no formatter or gives an empty text. This form
    // ignores the locale and may use an exponent.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The question is kept as typed, while the text shows the prepared expression, as in "Result: 9"
// and "Expression: ((15 / 100) * 60)" on two lines. The source record describes the local
// calculation and is dated with the current time. Identifier, time and locale come from the
// operations, so fixed ones make the answer repeatable.
FactualAnswer MathAnswerService::makeLocalAnswer(const QString& query, const QString& expression, double value) const
{
    PaperResult source;
    source.id = operations_.newIdentifier();
    source.title = QStringLiteral("On-device math result");
    source.venue = QStringLiteral("Local evaluator");
    source.publishedAt = operations_.now();
    source.url = QUrl(QString::fromLatin1(kOrderOfOperationsURL));
    source.snippet = QStringLiteral("Computed locally on device.");
    source.source = ResearchSource::web;

    FactualAnswer answer;
    answer.question = query;
    answer.answer = QStringLiteral("Result: ") + formattedValue(value, operations_.currentLocale())
                    + QStringLiteral("\nExpression: ") + expression;
    answer.sources = {source};
    answer.style = FactualAnswer::Style::standard;
    return answer;
}

}  // namespace ploxen
