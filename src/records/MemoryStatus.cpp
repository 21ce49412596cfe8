#include "records/MemoryStatus.h"

#include "platform/ByteCountFormatter.h"

#include <QFile>

#include <limits>

namespace ploxen {

MemoryStatus MemoryStatus::forResidentBytes(quint64 bytes)
{
    struct Band {
        quint64 belowMebibytes;
        MemoryLevel level;
        const char* label;
    };
    // A Qt Quick process here idles at 128 to 170 MiB with the software renderer and near 260 MiB
    // with OpenGL (measured), where bands of 100, 150 and 200 would call every idle start High:
    // the bands sit above that idle, so High means the application grew.
    static constexpr Band kBands[] = {
        {200, MemoryLevel::healthy, "Excellent"},
        {300, MemoryLevel::normal, "Good"},
        {400, MemoryLevel::warning, "High"},
        {std::numeric_limits<quint64>::max(), MemoryLevel::critical, "Critical"},
    };
    const quint64 mebibytes = bytes / kMebibyte;
    for (const Band& band : kBands) {
        if (mebibytes < band.belowMebibytes) {
            return {band.level,
                    QStringLiteral("Memory: %1MB (%2)").arg(mebibytes).arg(QString::fromLatin1(band.label))};
        }
    }
    return {};
}

namespace ResidentMemory {

quint64 currentBytes()
{
    // "VmRSS:     123456 kB" in the process's status file.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        const QList<QByteArray> fields = line.mid(6).simplified().split(' ');
        bool ok = false;
        const quint64 kibibytes = fields.value(0).toULongLong(&ok);
        if (!ok || fields.value(1) != "kB" || kibibytes > std::numeric_limits<quint64>::max() / 1024)
            return 0;
        return kibibytes * 1024;
    }
    return 0;
}

QString formatted(quint64 bytes, const QLocale& locale)
{
    const qint64 size = bytes > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                            : qint64(bytes);
    return ByteCountFormatter::format(size, ByteCountFormatter::Unit::megabytes, ByteCountFormatter::CountStyle::memory,
                                      locale);
}

}  // namespace ResidentMemory

}  // namespace ploxen
