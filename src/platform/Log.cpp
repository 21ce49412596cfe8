#include "platform/Log.h"

#include "platform/Regex.h"

#include <QFileInfo>

#include <algorithm>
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
    QStringList fields;
    for (const QString& field : {emoji_, tag_, parts.join(QStringLiteral(" | "))}) {
        if (!field.isEmpty())
            fields << field;
    }
    return fields.join(QLatin1Char(' '));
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

// Lines longer than this are cut before they are redacted and written: nobody reads them whole,
// and the redaction patterns then stay well inside their match time limit.
constexpr qsizetype kMaxLineLength = 16 * 1024;

QString capped(const QString& line)
{
    if (line.size() <= kMaxLineLength)
        return line;
    // Cut back to white space so that no part of a key cut in two (too short to be recognised
    // as one) is written.
    qsizetype cut = kMaxLineLength;
    while (cut > 0 && !line.at(cut - 1).isSpace())
        --cut;
    return line.left(cut) + QStringLiteral("… (%1 chars)").arg(line.size());
}

QString redactLine(const QString& text)
{
    // Provider key shapes: OpenAI, Anthropic, Groq, xAI, Stripe-style and Google keys.
    static const Regex keys(QStringLiteral(
        "\\b(?:sk|gsk|pk|rk|xai|sk-ant|sk-proj|AIza)[-_][A-Za-z0-9_\\-]{12,}|\\bAIza[A-Za-z0-9_\\-]{20,}"));
    // "Bearer <token>": the token needs a digit or a length no English word has, so that prose such
    // as "the bearer responsibilities" stays as it is.
    static const Regex bearer(QStringLiteral(
        "(?i)\\b(bearer)[ \\t]+(?:(?=[A-Za-z._~+/=\\-]*[0-9])[A-Za-z0-9._~+/=\\-]{8,}|[A-Za-z0-9._~+/=\\-]{20,})"));
    // Secret-like key=value and "key": "value" pairs. The name may carry a prefix ("client_secret",
    // "x-api-key"); "tokens=12" or "key=history" are not secrets.
    static const Regex pairs(QStringLiteral(
        "(?i)(?<![A-Za-z0-9])((?:api[_-]?key|access[_-]?token|refresh[_-]?token|auth[_-]?token|token|secret|"
        "password|passwd|private[_-]?key)[\"']?[ \\t]*[=:][ \\t]*[\"']?)"
        "(?!\\*\\*\\*)[^\\s&,;|\"']+"));
    // Every line is redacted, most of them on hot paths, so each pattern runs only when the text
    // holds a fragment that any of its matches must contain. The fragments are ASCII, so one
    // Latin-1 copy (other characters become '?') serves the checks.
    const QByteArray latin = text.toLatin1();
    const QByteArray lower = latin.toLower();
    const auto holdsAny = [](const QByteArray& line, std::initializer_list<const char*> fragments) {
        return std::any_of(fragments.begin(), fragments.end(), [&](const char* fragment) { return line.contains(fragment); });
    };
    std::optional<QString> out = text;
    if (holdsAny(latin, {"sk-", "sk_", "pk-", "pk_", "rk-", "rk_", "xai-", "xai_", "AIza"}))
        out = keys.tryReplace(*out, QStringLiteral("***"));
    if (out && lower.contains("bearer"))
        out = bearer.tryReplace(*out, QStringLiteral("$1 ***"));
    if (out && (lower.contains('=') || lower.contains(':')) && holdsAny(lower, {"key", "token", "secret", "passw"}))
        out = pairs.tryReplace(*out, QStringLiteral("$1***"));
    // A text the patterns could not get through is withheld rather than passed on unredacted.
    if (!out)
        return QStringLiteral("<withheld: redaction did not finish, %1 chars>").arg(text.size());
    return *out;
}

}  // namespace

void write(LogLevel level, const QString& line)
{
    const QString safe = redact(capped(line));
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
    // Long texts (a whole log, a response body) are redacted a line at a time, so that the match
    // time limit applies to each line and not to the whole text.
    if (text.size() > kMaxLineLength && text.contains(QLatin1Char('\n'))) {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = redactLine(line);
        return lines.join(QLatin1Char('\n'));
    }
    return redactLine(text);
}

void setSinkForTesting(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    testSink() = std::move(sink);
}

}  // namespace Log
}  // namespace ploxen
