#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ploxen {

enum class LogLevel { Debug, Info, Warning, Error };

// One log line in the system's form:
//   [emoji ][Tag] text key=value key=value | key=value
// Build it with the chained calls and it is written when the object goes out of scope:
//   LogLine("[SettingsStore]", "⚠️").text("Decode failed").kv("key", key).group().kv("bytes", n);
// Every line passes through `Log::redact` before it leaves the process.
class LogLine {
public:
    explicit LogLine(QString tag, QString emoji = {}, LogLevel level = LogLevel::Info);
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    LogLine& text(const QString& text);
    LogLine& kv(const QString& key, const QString& value);
    LogLine& kv(const QString& key, const char* value) { return kv(key, QString::fromUtf8(value)); }
    LogLine& kv(const QString& key, qint64 value) { return kv(key, QString::number(value)); }
    LogLine& kv(const QString& key, int value) { return kv(key, QString::number(value)); }
    LogLine& kv(const QString& key, double value);
    LogLine& kv(const QString& key, bool value) { return kv(key, value ? QStringLiteral("true") : QStringLiteral("false")); }
    // Starts a new " | "-separated group.
    LogLine& group();
    LogLine& level(LogLevel level);

    QString str() const;

private:
    QString tag_;
    QString emoji_;
    LogLevel level_;
    QStringList groups_;
    QString current_;
};

namespace Log {

// Writes one finished line: standard error, and the system journal where one runs.
void write(LogLevel level, const QString& line);

// Masks a secret for display: only its length and the last four characters survive, and only when
// it is long enough that four characters give nothing away ("…abcd (51 chars)"); short ones become
// "***".
QString maskSecret(const QString& secret);

// Removes API keys, bearer tokens and key=value secrets from free text.
QString redact(const QString& text);

// Test hook: while set, lines go to `sink` instead of standard error and the journal.
using Sink = std::function<void(LogLevel, const QString&)>;
void setSinkForTesting(Sink sink);

}  // namespace Log

}  // namespace ploxen
