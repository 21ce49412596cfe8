#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ploxen {

// The machine a transcription or benchmark ran on, stored with every session record and
// benchmark run. Here "chip" is the first CPU model name of /proc/cpuinfo and "os" the
// distribution's pretty name (for example "Debian GNU/Linux 12 (bookworm)").
struct DeviceInfo {
    QString chip;
    QString os;
    qint64 memoryGB = 0;  // physical memory / 2^30, rounded down
    QString appVersion;   // "unknown" when the build does not say

    static DeviceInfo current();
    // The "model name" of the first processor in a /proc/cpuinfo text, trimmed; empty when none.
    static QString chipFromCpuInfo(const QByteArray& cpuinfo);

    // Keys chip, os, memoryGB, appVersion, all required.
    QJsonObject toJson() const;
    static std::optional<DeviceInfo> fromJson(const QJsonObject& object);

    bool operator==(const DeviceInfo&) const = default;
};

}  // namespace ploxen
