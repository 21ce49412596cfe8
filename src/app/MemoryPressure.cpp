/*
 * Turns the text of two /proc files into a resident size and a pressure level, and watches the
 * pressure file for changes of level. The parsers answer with nothing on text they cannot use, so
 * a bad reading never passes for a low one. The monitor runs as a chain: start() queues a first
 * poll, and each poll that could open the file queues the next one after a delay. Every start()
 * makes a new State, which the queued work reaches through weak pointers, so stop() or destruction
 * ends the chain without waiting for the queue.
 */
#include "app/MemoryPressure.h"

#include <QFile>
#include <QList>

#include <atomic>
#include <limits>
#include <mutex>

#include <unistd.h>

namespace ploxen {

QString toString(SystemMemoryPressure pressure)
{
    switch (pressure) {
    case SystemMemoryPressure::normal:
        return QStringLiteral("normal");
    case SystemMemoryPressure::warning:
        return QStringLiteral("warning");
    case SystemMemoryPressure::critical:
        return QStringLiteral("critical");
    }
    // Reached only by a value outside the enumeration. With no default case above, the compiler
    // can warn when a new level is left out.
    return {};
}

namespace ProcMemory {

namespace {

// Strict unsigned decimal: QByteArray::toULongLong accepts signs and spaces.
std::optional<quint64> parseCount(const QByteArray& text)
{
    // Nineteen digits are at most 9999999999999999999, below the 64-bit limit of
    // 18446744073709551615, so the sum below cannot overflow. Any longer text is refused, even if
    // its value would fit.
    if (text.isEmpty() || text.size() > 19)
        return std::nullopt;
    quint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + quint64(c - '0');
    }
    return value;
}

// Takes the first avg10 figure on a line whose first word is `kind`: "some avg10=12.50 avg60=3.00"
// gives 12.5 for "some". A figure that is malformed, NaN or outside 0 to 100 ends the search with
// nothing.
std::optional<double> avg10Of(const QByteArray& psi, const QByteArray& kind)
{
    for (const QByteArray& line : psi.split('\n')) {
        // simplified() collapses runs of white space, so splitting at single spaces yields no
        // empty fields between words.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.value(0) != kind)
            continue;
        for (const QByteArray& field : fields) {
            if (!field.startsWith("avg10="))
                continue;
            bool ok = false;
            const double value = field.mid(6).toDouble(&ok);
            if (ok && value >= 0.0 && value <= 100.0)
                return value;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<quint64> residentBytesFromStatm(const QByteArray& statm, quint64 pageSize)
{
    const QList<QByteArray> fields = statm.trimmed().split(' ');
    if (fields.size() < 2 || pageSize == 0)
        return std::nullopt;
    const std::optional<quint64> pages = parseCount(fields[1]);
    // Dividing the limit first tells whether the product would overflow without computing it. The
    // zero page size was refused above, so the division is defined. For example, 1200 pages of
    // 4096 bytes give 4915200.
    if (!pages || *pages > std::numeric_limits<quint64>::max() / pageSize)
        return std::nullopt;
    return *pages * pageSize;
}

std::optional<SystemMemoryPressure> pressureFromPsi(const QByteArray& psi)
{
    const std::optional<double> some = avg10Of(psi, "some");
    if (!some)
        return std::nullopt;
    // Kernels before 5.13 have no "full" line for memory in some configurations; "some" decides then.
    const std::optional<double> full = avg10Of(psi, "full");
    // The graver level is tested first: some 25 with full 12 is critical, while some 25 with full
    // 3 falls through to warning.
    if (full && *full >= kCriticalFullAvg10)
        return SystemMemoryPressure::critical;
    if (*some >= kWarningSomeAvg10)
        return SystemMemoryPressure::warning;
    return SystemMemoryPressure::normal;
}

quint64 readResidentBytes(const QString& statmPath)
{
    QFile file(statmPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // A failed sysconf gives -1, which becomes 0 here; the parser refuses that, so the caller sees
    // 0 bytes.
    return residentBytesFromStatm(file.read(4096), pageSize > 0 ? quint64(pageSize) : 0).value_or(0);
}

}  // namespace ProcMemory

// Everything a poll touches, so that a poll already running on the queue never reaches into a
// monitor that is being destroyed.
struct PsiMemoryPressureMonitor::State {
    SerialQueue* queue = nullptr;
    QString path;
    // Guards `handler` and `pending`, which stop() changes on the caller's thread while a poll
    // uses them on the queue.
    std::mutex mutex;
    Handler handler;
    WorkItem pending;
    std::atomic<bool> stopped{true};
    // Touched only on the queue.
    SystemMemoryPressure last = SystemMemoryPressure::normal;
};

PsiMemoryPressureMonitor::PsiMemoryPressureMonitor(SerialQueue& queue, QString psiPath)
    : queue_(queue)
    , psiPath_(std::move(psiPath))
    , state_(std::make_shared<State>())
{
}

PsiMemoryPressureMonitor::~PsiMemoryPressureMonitor()
{
    stop();
}

void PsiMemoryPressureMonitor::start(Handler handler)
{
    // Retires the previous State for good: its flag stays set, so a poll left over from it cannot
    // report to the new handler.
    stop();
    state_ = std::make_shared<State>();
    state_->queue = &queue_;
    state_->path = psiPath_;
    state_->handler = std::move(handler);
    state_->stopped = false;
    std::weak_ptr<State> weak = state_;
    WorkItem first([weak] {
        if (auto state = weak.lock())
            poll(state);
    });
    {
        std::lock_guard lock(state_->mutex);
        state_->pending = first;
    }
    queue_.async(first);
}

void PsiMemoryPressureMonitor::stop()
{
    if (!state_)
        return;
    // Set before the lock is taken. A poll about to queue its successor either sees the flag under
    // the lock, or has already stored the work item that is cancelled below.
    state_->stopped = true;
    std::lock_guard lock(state_->mutex);
    state_->pending.cancel();
    state_->handler = nullptr;
}

void PsiMemoryPressureMonitor::poll(const std::shared_ptr<State>& state)
{
    if (state->stopped)
        return;
    QFile file(state->path);
    // Without PSI (older kernels, some containers) there is nothing to watch.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<SystemMemoryPressure> level = ProcMemory::pressureFromPsi(file.read(4096));
    // An unreadable figure leaves `last` as it was, and polling goes on.
    if (level && *level != state->last) {
        state->last = *level;
        Handler handler;
        {
            // The handler is copied under the lock and called outside it, so it may itself call
            // stop(), which takes the same mutex.
            std::lock_guard lock(state->mutex);
            handler = state->handler;
        }
        if (handler)
            handler(*level);
    }
    std::lock_guard lock(state->mutex);
    if (state->stopped)
        return;
    std::weak_ptr<State> weak = state;
    state->pending = WorkItem([weak] {
        if (auto locked = weak.lock())
            poll(locked);
    });
    state->queue->asyncAfter(state->last == SystemMemoryPressure::normal ? kRestingPollInterval : kPollInterval, state->pending);
}

}  // namespace ploxen
