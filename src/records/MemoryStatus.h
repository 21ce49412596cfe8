#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

namespace ploxen {

// How much memory the application holds, in four bands.
enum class MemoryLevel { healthy, normal, warning, critical };

// The memory manager's reading of the application's resident memory.
struct MemoryStatus {
    static constexpr quint64 kMebibyte = 1024 * 1024;

    MemoryLevel level = MemoryLevel::healthy;
    // "Memory: 123MB (Good)".
    QString message;

    // Below 200 MiB healthy ("Excellent"), below 300 MiB normal ("Good"), below 400 MiB warning
    // ("High"), else critical ("Critical"); the message shows whole mebibytes.
    static MemoryStatus forResidentBytes(quint64 bytes);

    bool operator==(const MemoryStatus&) const = default;
};

namespace ResidentMemory {
// The application's resident memory in bytes; 0 when it cannot be read.
quint64 currentBytes();
// The resident size in megabytes only, counted as memory is (1 MB = 1024 × 1024 bytes).
QString formatted(quint64 bytes, const QLocale& locale = QLocale());
}  // namespace ResidentMemory

}  // namespace ploxen
