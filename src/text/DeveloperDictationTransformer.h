#pragma once

// Developer dictation: identifiers in a chosen letter case, task and list lines, code comments,
// Swift declarations and snippets, file and symbol references, ready-made instructions for coding
// assistants and spoken symbols ("double equals", "open paren"). Pure static functions.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::DeveloperDictationTransformer {

QString transform(const QString& text);
QString expandLine(const QString& line);

QStringList splitWords(const QString& text);
QString toCamelCase(const QStringList& words);
QString toPascalCase(const QStringList& words);
QString toSnakeCase(const QStringList& words);
QString toKebabCase(const QStringList& words);
QString titleCase(const QString& text);
std::optional<QString> mapSpokenSwiftType(const QString& spoken);
QString normalizeContextTarget(const QString& target, bool preferPascal);

}  // namespace ploxen::DeveloperDictationTransformer
