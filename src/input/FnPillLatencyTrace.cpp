/*
 * Turns each step of a trigger press into one text line and delivers it to the log and, when
 * switched on, to a trace file. log() measures and formats on the calling thread, then either
 * queues writeLine() or runs it directly. Start times per token are shared between callers under
 * one mutex, while a second one covers the file append, so slow file work does not hold up the
 * timing. The clock is held by reference and must outlive the trace.
 */
#include "input/FnPillLatencyTrace.h"

#include "platform/Log.h"
#include "platform/SerialQueue.h"

#include <QFile>

#include <algorithm>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ploxen {
namespace {

// Opens `path` without following a final symbolic link and keeps it only when it is a regular
// file owned by this user; -1 otherwise.
int openOwnedRegularFile(const QByteArray& path, int flags, mode_t mode = 0)
{
    const int fd = ::open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0)
        return -1;
    struct stat info {};
    // fstat looks at the open descriptor, not the path, so the verdict applies to the very file
    // the caller goes on to use even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    // write() may take only part of the data: if 60 of 100 bytes go through, the next round starts
    // at byte 60. An interrupted call is retried; other errors end the loop.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

}  // namespace

FnPillLatencyTrace::FnPillLatencyTrace(const Clock& clock, Files files, SerialQueue* output)
    : clock_(clock)
    , files_(std::move(files))
    , output_(output)
{
}

FnPillLatencyTrace& FnPillLatencyTrace::shared()
{
    // Both live for the whole process: the queue's thread may still be writing a line at exit.
    static ThreadSerialQueue* output = new ThreadSerialQueue(QStringLiteral("com.ploxen.fn-pill-latency-trace"));
    static FnPillLatencyTrace* trace = new FnPillLatencyTrace(Clock::system(),
                                                              {QStringLiteral("/tmp/ploxen_fn_pill_latency_trace_enabled"),
                                                               QStringLiteral("/tmp/ploxen_fn_pill_latency_trace.log")},
                                                              output);
    return *trace;
}

QString FnPillLatencyTrace::tokenLabel(const std::optional<QUuid>& token)
{
    if (!token)
        return QStringLiteral("none");
    // Eight characters are exactly the first group of a UUID's text, so the label contains no
    // hyphen: a token starting "3f2a91bc-" is shown as "3F2A91BC".
    return token->toString(QUuid::WithoutBraces).left(8).toUpper();
}

std::optional<qint64> FnPillLatencyTrace::elapsedMilliseconds(const std::optional<QUuid>& token, const QString& event,
                                                             SteadyTime now)
{
    if (!token)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    auto found = startsByToken_.find(*token);
    // A repeated "fn_down" restarts the token's clock. With a start at 1000 ms, an event at 1045
    // ms reports 45; the starting event itself reports 0.
    if (event == QLatin1String("fn_down") || found == startsByToken_.end()) {
        startsByToken_[*token] = now;
        // The thirteenth token triggers the trim, which sorts newest first and erases from index
        // 12 on.
        if (int(startsByToken_.size()) > maxTrackedTokens) {
            // Keep the newest starts.
            std::vector<std::pair<SteadyTime, QUuid>> byStart;
            for (const auto& [id, start] : startsByToken_)
                byStart.emplace_back(start, id);
            std::sort(byStart.begin(), byStart.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (size_t i = maxTrackedTokens; i < byStart.size(); ++i)
                startsByToken_.erase(byStart[i].second);
        }
        found = startsByToken_.find(*token);
        // Callers read the clock before taking the lock, so another thread may have stored later
        // starts already. The entry just added can then be the oldest and be trimmed at once.
        if (found == startsByToken_.end())
            return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - found->second).count();
}

int FnPillLatencyTrace::trackedTokenCount() const
{
    std::lock_guard lock(mutex_);
    return int(startsByToken_.size());
}

void FnPillLatencyTrace::log(const QString& event, const std::optional<QUuid>& token, const QMap<QString, QString>& details)
{
    // Read before any formatting, so the cost of building the line is not counted in its own
    // elapsed time.
    const SteadyTime now = clock_.now();
    QStringList fields{QStringLiteral("token=") + tokenLabel(token)};
    if (const auto elapsed = elapsedMilliseconds(token, event, now))
        fields << QStringLiteral("elapsed_ms=%1").arg(*elapsed);
    // QMap iterates in key order.
    for (auto it = details.constBegin(); it != details.constEnd(); ++it)
        fields << it.key() + QLatin1Char('=') + it.value();
    const QString line = event + QLatin1Char(' ') + fields.join(QLatin1Char(' '));
    // Taken here rather than in writeLine(), so a line that waits in the queue still carries the
    // time of its event.
    const QDateTime at = clock_.wallNow();
    // The queued task holds a plain `this`, so the trace must stay alive until the queue has run
    // its lines.
    if (output_)
        output_->async([this, line, at] { writeLine(line, at); });
    else
        writeLine(line, at);
}

void FnPillLatencyTrace::writeLine(const QString& line, const QDateTime& at)
{
    LogLine(QStringLiteral("[FnPillLatency]")).text(line);
    appendFileTraceIfEnabled(line, at);
}

bool FnPillLatencyTrace::isFileTraceEnabled() const
{
    // The marker's content is never read; opening it is the whole test. It is repeated for every
    // line, so creating or removing the marker takes effect from the next one.
    const int fd = openOwnedRegularFile(QFile::encodeName(files_.marker), O_RDONLY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void FnPillLatencyTrace::appendFileTraceIfEnabled(const QString& line, const QDateTime& at)
{
    if (!isFileTraceEnabled())
        return;
    const QByteArray bytes = (at.toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8();
    const QByteArray path = QFile::encodeName(files_.log);

    // Held from opening to the last write, so a line that needs several writes is not mixed with
    // another thread's line.
    std::lock_guard lock(fileMutex_);
    int fd = openOwnedRegularFile(path, O_WRONLY | O_APPEND);
    if (fd < 0 && errno == ENOENT) {
        // A new trace file, private to this user; O_EXCL refuses anything planted meanwhile.
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        return;  // someone else's file or a link: the line stays in the log only
    writeAll(fd, bytes);
    ::close(fd);
}

}  // namespace ploxen
