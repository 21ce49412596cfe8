#pragma once

#include "platform/SerialQueue.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

// The system's last word on memory pressure.
enum class SystemMemoryPressure { normal, warning, critical };
QString toString(SystemMemoryPressure pressure);

// The kernel's memory pressure-stall information (PSI) and the process's resident size, read from
// /proc. Pure parsers, so tests feed them any text.
namespace ProcMemory {

// "/proc/self/statm": the second field is resident pages. Nothing when the text is not that form.
std::optional<quint64> residentBytesFromStatm(const QByteArray& statm, quint64 pageSize);

// "/proc/pressure/memory": "some avg10=…" and "full avg10=…" lines. Critical when every task stalled
// on memory for at least `kCriticalFullAvg10` percent of the last ten seconds, warning when some
// task did for at least `kWarningSomeAvg10` percent, else normal. Nothing when no "some" line
// with an avg10 figure is found.
inline constexpr double kWarningSomeAvg10 = 10.0;
inline constexpr double kCriticalFullAvg10 = 10.0;
std::optional<SystemMemoryPressure> pressureFromPsi(const QByteArray& psi);

// Reads the resident bytes of this process from `statmPath`; 0 when it cannot be read.
quint64 readResidentBytes(const QString& statmPath = QStringLiteral("/proc/self/statm"));

}  // namespace ProcMemory

// Tells of memory pressure changes. Handlers may be called on any thread.
class MemoryPressureSource {
public:
    using Handler = std::function<void(SystemMemoryPressure)>;
    virtual ~MemoryPressureSource() = default;
    // Starts watching; `handler` gets every change of level (the first reading counts as a change
    // only when it is not normal).
    virtual void start(Handler handler) = 0;
    virtual void stop() = 0;
};

// Polls the PSI file on a queue of its own. When the file cannot be opened (kernels without PSI)
// it stops polling and reports nothing.
class PsiMemoryPressureMonitor final : public MemoryPressureSource {
public:
    // While the pressure is up: a return to normal is seen within this.
    static constexpr Duration kPollInterval = std::chrono::seconds(2);
    // While all is normal. The figures read are ten-second averages, so reading them more often
    // sees little more, and each reading wakes the process: at rest this poll was most of what
    // the application did.
    static constexpr Duration kRestingPollInterval = std::chrono::seconds(10);

    // `queue` is where the file is read and the handler called; not owned, outlives the monitor.
    explicit PsiMemoryPressureMonitor(SerialQueue& queue,
                                      QString psiPath = QStringLiteral("/proc/pressure/memory"));
    ~PsiMemoryPressureMonitor() override;

    void start(Handler handler) override;
    void stop() override;

private:
    struct State;
    static void poll(const std::shared_ptr<State>& state);

    SerialQueue& queue_;
    QString psiPath_;
    std::shared_ptr<State> state_;
};

}  // namespace ploxen
