#include "text/DeveloperDictationTransformer.h"

#include "text/DeveloperFileMentionFormatter.h"
#include "text/RegexReplacementRule.h"
#include "text/TextTools.h"

#include <vector>

namespace ploxen::DeveloperDictationTransformer {

namespace {

const QString kCodeFence = QStringLiteral("```");

struct SpokenSymbol {
    Regex regex;
    QString symbol;
};

const std::vector<SpokenSymbol>& spokenSymbols()
{
    static const std::vector<SpokenSymbol> symbols = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"underscore", "_"}, {"hyphen", "-"},      {"dash", "-"},          {"minus", "-"},        {"slash", "/"},
            {"backslash", "\\"}, {"colon", ":"},       {"semicolon", ";"},     {"comma", ","},        {"dot", "."},
            {"double equals", "=="}, {"fat arrow", "=>"}, {"equals", "="},     {"arrow", "->"},       {"open paren", "("},
            {"close paren", ")"}, {"open bracket", "["}, {"close bracket", "]"}, {"open brace", "{"}, {"close brace", "}"},
            {"quote", "\""},     {"backtick", "`"},
        };
        std::vector<SpokenSymbol> out;
        for (const auto& [spoken, symbol] : rows)
            out.push_back({makeConstantRegex(QStringLiteral("\\b") + Regex::escapedPattern(QLatin1String(spoken)) + QStringLiteral("\\b"),
                                             Regex::CaseInsensitive),
                           Regex::escapedTemplate(QLatin1String(symbol))});
        return out;
    }();
    return symbols;
}

QString restAfter(const QString& trimmed, qsizetype prefixLength, bool trim = true)
{
    const QString rest = trimmed.mid(prefixLength);
    return trim ? TextTools::trimmed(rest) : rest;
}

QString codeBlock(const QString& rest)
{
    const QString language = TextTools::trimmed(rest).toLower();
    QString snippet;
    if (language == QLatin1String("json"))
        snippet = QStringLiteral("{\n  \n}");
    else if (language == QLatin1String("bash") || language == QLatin1String("sh") || language == QLatin1String("zsh"))
        snippet = QStringLiteral("# ...");
    else if (language == QLatin1String("swift"))
        snippet = QStringLiteral("// ...");
    const QString block = kCodeFence + (language.isEmpty() ? QString() : language) + QLatin1Char('\n') + snippet
        + QLatin1Char('\n') + kCodeFence;
    return TextTools::trimmed(block);
}

std::optional<QString> optionalBinding(const QString& rest)
{
    const QStringList parts = rest.split(QStringLiteral(" equals "));
    if (parts.size() < 2)
        return std::nullopt;
    const QString name = toCamelCase(splitWords(parts[0]));
    const QString value = toCamelCase(splitWords(parts[1]));
    if (name.isEmpty() || value.isEmpty())
        return std::nullopt;
    return QStringLiteral("if let ") + name + QStringLiteral(" = ") + value + QStringLiteral(" {");
}

std::optional<QString> conditional(const QString& rest)
{
    const qsizetype whenTrue = rest.indexOf(QLatin1String(" true "), 0, Qt::CaseInsensitive);
    const qsizetype whenFalse = rest.indexOf(QLatin1String(" false "), 0, Qt::CaseInsensitive);
    // " false " before " true " leaves the line to the following rules.
    if (whenTrue < 0 || whenFalse < 0 || whenFalse < whenTrue + 6)
        return std::nullopt;
    const QString condition = TextTools::trimmed(rest.left(whenTrue));
    const QString trueValue = TextTools::trimmed(rest.mid(whenTrue + 6, whenFalse - whenTrue - 6));
    const QString falseValue = TextTools::trimmed(rest.mid(whenFalse + 7));
    if (condition.isEmpty() || trueValue.isEmpty() || falseValue.isEmpty())
        return std::nullopt;
    return condition + QStringLiteral(" ? ") + trueValue + QStringLiteral(" : ") + falseValue;
}

std::optional<QString> functionDeclaration(const QString& trimmed)
{
    const QString lower = trimmed.toLower();
    QString modifier;
    QString rest = trimmed;
    for (const char* candidate : {"public", "private", "internal", "fileprivate", "open"}) {
        const QString m = QLatin1String(candidate);
        if (lower.startsWith(m + QStringLiteral(" function "))) {
            modifier = m;
            rest = TextTools::trimmed(trimmed.mid(m.size() + 1));
            break;
        }
    }
    if (!rest.toLower().startsWith(QLatin1String("function ")))
        return std::nullopt;
    const QStringList words = rest.mid(9).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return trimmed;
    bool isAsync = false;
    bool throwing = false;
    QStringList nameWords;
    QStringList returnWords;
    bool returning = false;
    for (const QString& word : words) {
        const QString w = word.toLower();
        if (returning) {
            returnWords << word;
        } else if (w == QLatin1String("returning")) {
            returning = true;
        } else if (w == QLatin1String("async")) {
            isAsync = true;
        } else if (w == QLatin1String("throws") || w == QLatin1String("throwing")) {
            throwing = true;
        } else {
            nameWords << word;
        }
    }
    const QString name = toCamelCase(splitWords(nameWords.join(QLatin1Char(' '))));
    if (name.isEmpty())
        return trimmed;
    QString result = modifier.isEmpty() ? QString() : modifier + QLatin1Char(' ');
    result += QStringLiteral("func ") + name + QStringLiteral("()");
    if (isAsync)
        result += QStringLiteral(" async");
    if (throwing)
        result += QStringLiteral(" throws");
    if (!returnWords.isEmpty()) {
        if (const auto type = mapSpokenSwiftType(returnWords.join(QLatin1Char(' '))))
            result += QStringLiteral(" -> ") + *type;
    }
    return result + QStringLiteral(" {");
}

}  // namespace

QStringList splitWords(const QString& text)
{
    static const Regex separators = makeConstantRegex(QStringLiteral("[^A-Za-z0-9]+"));
    return TextTools::trimmed(separators.replace(text, QStringLiteral(" "))).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString toPascalCase(const QStringList& words)
{
    QString out;
    for (const QString& word : words)
        out += TextTools::withUppercasedFirst(word.toLower());
    return out;
}

QString toCamelCase(const QStringList& words)
{
    if (words.isEmpty())
        return {};
    return words.first().toLower() + toPascalCase(words.mid(1));
}

QString toSnakeCase(const QStringList& words)
{
    QStringList lower;
    for (const QString& word : words)
        lower << word.toLower();
    return lower.join(QLatin1Char('_'));
}

QString toKebabCase(const QStringList& words)
{
    QStringList lower;
    for (const QString& word : words)
        lower << word.toLower();
    return lower.join(QLatin1Char('-'));
}

QString titleCase(const QString& text)
{
    const QStringList words = splitWords(text);
    if (words.isEmpty())
        return TextTools::trimmed(text);
    QStringList out;
    for (const QString& word : words)
        out << TextTools::withUppercasedFirst(word.toLower());
    return out.join(QLatin1Char(' '));
}

std::optional<QString> mapSpokenSwiftType(const QString& spoken)
{
    QString rest = TextTools::trimmed(spoken).toLower();
    if (rest.isEmpty())
        return std::nullopt;
    bool optional = false;
    if (rest.startsWith(QLatin1String("optional "))) {
        optional = true;
        rest = rest.mid(9);
    }
    std::optional<QString> type;
    if (rest.startsWith(QLatin1String("array of "))) {
        if (const auto element = mapSpokenSwiftType(rest.mid(9)))
            type = QLatin1Char('[') + *element + QLatin1Char(']');
    }
    if (!type) {
        static const std::pair<const char*, const char*> names[] = {
            {"string", "String"}, {"int", "Int"},       {"integer", "Int"}, {"bool", "Bool"}, {"boolean", "Bool"},
            {"double", "Double"}, {"float", "Float"},   {"data", "Data"},   {"void", "Void"}, {"any", "Any"}};
        for (const auto& [spokenName, name] : names) {
            if (rest == QLatin1String(spokenName)) {
                type = QString::fromLatin1(name);
                break;
            }
        }
    }
    if (!type) {
        const QString pascal = toPascalCase(splitWords(rest));
        if (pascal.isEmpty())
            return std::nullopt;
        type = pascal;
    }
    return optional ? *type + QLatin1Char('?') : *type;
}

QString normalizeContextTarget(const QString& target, bool preferPascal)
{
    QString result = TextTools::trimmed(target);
    for (const char* spokenDot : {" dot ", " punkt ", " point "})
        result.replace(QLatin1String(spokenDot), QStringLiteral("."), Qt::CaseInsensitive);
    for (const char16_t mark : {u'"', u'“', u'”', u'„', u'’', u'‘', u'\''})
        result.remove(QChar(mark));
    if (result.contains(QLatin1Char('.')) || result.contains(QLatin1Char('/')) || result.contains(QLatin1Char('_'))
        || result.contains(QLatin1Char('-'))) {
        result.removeIf([](QChar c) { return TextTools::isWhitespace(c.unicode()); });
        return result;
    }
    const QStringList words = splitWords(result);
    return preferPascal ? toPascalCase(words) : toCamelCase(words);
}

QString expandLine(const QString& line)
{
    const QString trimmed = TextTools::trimmed(line);
    if (trimmed.isEmpty())
        return line;
    const QString lower = trimmed.toLower();
    auto starts = [&](const char* prefix) { return lower.startsWith(QLatin1String(prefix)); };

    if (starts("role ")) {
        const QString role = TextTools::trimmed(lower.mid(5));
        if (role == QLatin1String("senior swift") || role == QLatin1String("principal swift"))
            return QStringLiteral("Act as a Principal iOS Engineer. Prefer value types, protocol-oriented programming, and Swift 6 "
                                  "concurrency patterns. Avoid force unwraps.");
        if (role == QLatin1String("modern react"))
            return QStringLiteral("Act as a React expert. Use functional components, hooks, and Tailwind CSS. Ensure accessibility "
                                  "compliance.");
    }
    if (lower == QLatin1String("command edit"))
        return QStringLiteral("/edit");
    if (lower == QLatin1String("command tests"))
        return QStringLiteral("/tests");
    if (lower == QLatin1String("command explain"))
        return QStringLiteral("/explain");
    if (lower == QLatin1String("check diff"))
        return QStringLiteral("Review the changes in @Diff for potential bugs or regressions.");
    if (lower == QLatin1String("commit intent"))
        return QStringLiteral("Generate a semantic commit message for the changes in @Diff.");
    if (lower == QLatin1String("vibe check"))
        return QStringLiteral("Review this code for style consistency, readability, and adherence to DRY principles.");
    if (lower == QLatin1String("scaffold readme"))
        return QStringLiteral("Generate a comprehensive README.md including installation, usage examples, and configuration options.");
    if (starts("scaffold view "))
        return QStringLiteral("Create a new SwiftUI view named ") + toPascalCase(splitWords(restAfter(trimmed, 14)))
            + QStringLiteral(" with a view model and preview.");
    if (starts("boilerplate "))
        return QStringLiteral("Write the standard boilerplate code for ") + restAfter(trimmed, 12)
            + QStringLiteral(" handling edge cases.");
    if (starts("reference "))
        return QLatin1Char('@') + normalizeContextTarget(restAfter(trimmed, 10, false), true);
    if (starts("see file "))
        return QLatin1Char('@') + normalizeContextTarget(restAfter(trimmed, 9, false), true);
    if (starts("tag symbol "))
        return QLatin1Char('#') + normalizeContextTarget(restAfter(trimmed, 11, false), false);
    if (starts("camel "))
        return toCamelCase(splitWords(restAfter(trimmed, 6, false)));
    if (starts("pascal "))
        return toPascalCase(splitWords(restAfter(trimmed, 7, false)));
    if (starts("snake "))
        return toSnakeCase(splitWords(restAfter(trimmed, 6, false)));
    if (starts("kebab "))
        return toKebabCase(splitWords(restAfter(trimmed, 6, false)));
    if (starts("completed task "))
        return QStringLiteral("- [x] ") + restAfter(trimmed, 15);
    if (starts("task "))
        return QStringLiteral("- [ ] ") + restAfter(trimmed, 5);
    if (starts("bullet "))
        return QStringLiteral("- ") + restAfter(trimmed, 7);
    if (starts("numbered "))
        return QStringLiteral("1. ") + restAfter(trimmed, 9);
    if (starts("code"))
        return codeBlock(trimmed.mid(4));
    if (lower == QLatin1String("guard let self else return"))
        return QStringLiteral("guard let self else { return }");
    if (starts("if let ") && lower.contains(QLatin1String(" equals "))) {
        if (const auto binding = optionalBinding(trimmed.mid(7)))
            return *binding;
    }
    if (starts("ternary ") && lower.contains(QLatin1String(" true ")) && lower.contains(QLatin1String(" false "))) {
        if (const auto expression = conditional(trimmed.mid(8)))
            return *expression;
    }
    if (starts("mark "))
        return QStringLiteral("// MARK: - ") + titleCase(restAfter(trimmed, 5, false));
    if (starts("todo "))
        return QStringLiteral("// TODO: ") + TextTools::withUppercasedFirst(restAfter(trimmed, 5));
    if (starts("fixme "))
        return QStringLiteral("// FIXME: ") + TextTools::withUppercasedFirst(restAfter(trimmed, 6));
    for (const char* modifier : {"public", "private", "internal", "fileprivate", "open"}) {
        if (lower.startsWith(QLatin1String(modifier) + QStringLiteral(" function "))) {
            if (const auto declaration = functionDeclaration(trimmed))
                return *declaration;
        }
    }
    if (starts("function ")) {
        if (const auto declaration = functionDeclaration(trimmed))
            return *declaration;
    }
    return trimmed;
}

QString transform(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = expandLine(line);
    QString result = lines.join(QLatin1Char('\n'));
    for (const SpokenSymbol& symbol : spokenSymbols())
        result = symbol.regex.replace(result, symbol.symbol);
    static const Regex horizontalRuns = makeConstantRegex(QStringLiteral("[^\\S\\n]+"));
    result = horizontalRuns.replace(result, QStringLiteral(" "));
    result = DeveloperFileMentionFormatter::normalizeSpokenFileMentions(result);
    result = DeveloperFileMentionFormatter::annotateFileMentions(result);
    return TextTools::trimmed(result);
}

}  // namespace ploxen::DeveloperDictationTransformer
