#include "platform/Log.h"

#include "platform/Regex.h"

#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <mutex>

#ifdef PLOXEN_HAVE_JOURNAL
#include <systemd/sd-journal.h>
#endif

namespace ploxen {

LogLine::LogLine(QString tag, QString emoji, LogLevel level)
    : tag_(std::move(tag))
    , emoji_(std::move(emoji))
    , level_(level)
{
}

LogLine::~LogLine()
{
    Log::write(level_, str());
}

LogLine& LogLine::text(const QString& text)
{
    if (!current_.isEmpty())
        current_ += QLatin1Char(' ');
    current_ += text;
    return *this;
}

LogLine& LogLine::kv(const QString& key, const QString& value)
{
    return text(key + QLatin1Char('=') + value);
}

LogLine& LogLine::kv(const QString& key, double value)
{
    if (!std::isfinite(value))
        return kv(key, QStringLiteral("nan"));
    return kv(key, QString::number(value, 'g', 6));
}

LogLine& LogLine::group()
{
    if (!current_.isEmpty())
        groups_ << current_;
    current_.clear();
    return *this;
}

LogLine& LogLine::level(LogLevel level)
{
    level_ = level;
    return *this;
}

QString LogLine::str() const
{
    QStringList parts = groups_;
    if (!current_.isEmpty())
        parts << current_;
    QString head;
    if (!emoji_.isEmpty())
        head = emoji_ + QLatin1Char(' ');
    head += tag_;
    const QString body = parts.join(QStringLiteral(" | "));
    if (body.isEmpty())
        return head;
    if (tag_.isEmpty() && emoji_.isEmpty())
        return body;
    return head + QLatin1Char(' ') + body;
}

namespace Log {
namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

Sink& testSink()
{
    static Sink sink;
    return sink;
}

#ifdef PLOXEN_HAVE_JOURNAL
bool journalAvailable()
{
    static const bool available = QFileInfo::exists(QStringLiteral("/run/systemd/journal/socket"));
    return available;
}

int journalPriority(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return 7;
    case LogLevel::Info: return 6;
    case LogLevel::Warning: return 4;
    case LogLevel::Error: return 3;
    }
    return 6;
}
#endif

}  // namespace

void write(LogLevel level, const QString& line)
{
    const QString safe = redact(line);
    {
        std::lock_guard lock(sinkMutex());
        if (testSink()) {
            testSink()(level, safe);
            return;
        }
    }
    const QByteArray utf8 = safe.toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
#ifdef PLOXEN_HAVE_JOURNAL
    if (journalAvailable())
        sd_journal_send("MESSAGE=%s", utf8.constData(), "PRIORITY=%i", journalPriority(level),
                        "SYSLOG_IDENTIFIER=ploxen", nullptr);
#else
    Q_UNUSED(level);
#endif
}

QString maskSecret(const QString& secret)
{
    const QString trimmed = secret.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("<empty>");
    if (trimmed.size() < 16)
        return QStringLiteral("***");
    return QStringLiteral("…%1 (%2 chars)").arg(trimmed.right(4)).arg(trimmed.size());
}

QString redact(const QString& text)
{
    // Provider key shapes, bearer tokens and secret-like key=value pairs.
    static const Regex keys(QStringLiteral(
        "\\b(?:sk|gsk|pk|rk|xai|sk-ant|sk-proj|AIza)[-_][A-Za-z0-9_\\-]{12,}|\\bAIza[A-Za-z0-9_\\-]{20,}"));
    static const Regex bearer(QStringLiteral("(?i)\\b(bearer)\\s+[A-Za-z0-9._~+/=\\-]{8,}"));
    static const Regex pairs(QStringLiteral(
        "(?i)\\b((?:api[_-]?key|access[_-]?token|refresh[_-]?token|token|secret|password|apikey)\\s*[=:]\\s*)"
        "(?!\\*\\*\\*)[^\\s&,;|\"']{6,}"));
    QString out = keys.replace(text, QStringLiteral("***"));
    out = bearer.replace(out, QStringLiteral("$1 ***"));
    out = pairs.replace(out, QStringLiteral("$1***"));
    return out;
}

void setSinkForTesting(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    testSink() = std::move(sink);
}

}  // namespace Log
}  // namespace ploxen
