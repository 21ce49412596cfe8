/*
 * Gathers the CPU name, system name, memory size and application version of the running machine,
 * and converts that record to and from JSON. The version comes from DiagnosticsBuildInfo at the
 * moment of the call, so it must have been set before current() runs to appear in the record.
 */
#include "diagnostics/DeviceInfo.h"

#include "diagnostics/DiagnosticsBuildInfo.h"
#include "records/JsonCoding.h"

#include <QFile>
#include <QSysInfo>

#include <unistd.h>

namespace ploxen {

QString DeviceInfo::chipFromCpuInfo(const QByteArray& cpuinfo)
{
    for (const QByteArray& line : cpuinfo.split('\n')) {
        // Only the first colon separates key from value, so later colons stay in the name. The key
        // is trimmed because /proc/cpuinfo pads it with tabs.
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "model name")
            continue;
        return QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return {};
}

DeviceInfo DeviceInfo::current()
{
    DeviceInfo info;
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    // If the file cannot be opened, the chip stays empty. The read is bounded, as the first
    // processor's entry is all that is needed.
    if (cpuinfo.open(QIODevice::ReadOnly))
        info.chip = chipFromCpuInfo(cpuinfo.read(256 * 1024));
    info.os = QSysInfo::prettyProductName();
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, and memoryGB then stays 0. The product is formed in 64
    // unsigned bits; 4000000 pages of 4096 bytes are 15.26 GiB and give 15.
    if (pages > 0 && pageSize > 0)
        info.memoryGB = qint64((quint64(pages) * quint64(pageSize)) >> 30);
    const QString version = DiagnosticsBuildInfo::current().appVersion;
    info.appVersion = version.isEmpty() ? QStringLiteral("unknown") : version;
    return info;
}

QJsonObject DeviceInfo::toJson() const
{
    return QJsonObject{{QStringLiteral("chip"), chip},
                       {QStringLiteral("os"), os},
                       {QStringLiteral("memoryGB"), memoryGB},
                       {QStringLiteral("appVersion"), appVersion}};
}

std::optional<DeviceInfo> DeviceInfo::fromJson(const QJsonObject& object)
{
    json::ObjectReader reader(object);
    DeviceInfo info;
    info.chip = reader.requiredString(QStringLiteral("chip"));
    info.os = reader.requiredString(QStringLiteral("os"));
    info.memoryGB = reader.requiredInt(QStringLiteral("memoryGB"));
    info.appVersion = reader.requiredString(QStringLiteral("appVersion"));
    if (!reader.ok())
        return std::nullopt;
    return info;
}

}  // namespace ploxen
