#pragma once

#include <QFlags>
#include <QLocale>
#include <QString>

namespace ploxen {

// Sizes for people to read, in the platform's usual form: "11 bytes", "Zero KB", "340 KB",
// "1.5 MB", "2.34 GB". Bytes and kilobytes show no fraction digits, megabytes one and larger units
// two, without trailing zeros; the number follows the given locale.
namespace ByteCountFormatter {

enum class Unit {
    kilobytes = 0x1,
    megabytes = 0x2,
    gigabytes = 0x4,
    bytes = 0x8,
    terabytes = 0x10,
    petabytes = 0x20,
    exabytes = 0x40,
};
Q_DECLARE_FLAGS(Units, Unit)

enum class CountStyle {
    file,    // 1 KB = 1000 bytes
    memory,  // 1 KB = 1024 bytes
};

// Uses the largest allowed unit in which the size is at least 1 (the smallest allowed unit
// otherwise). A size above zero that would round to nothing shows as 1 of the smallest unit, so
// something never reads as empty. Zero reads "Zero KB" while kilobytes are allowed, and negative
// sizes are shown as zero.
QString format(qint64 bytes, Units allowed, CountStyle style, const QLocale& locale = QLocale());

// Every unit allowed, the platform's default: an 11-byte file reads "11 bytes", not "1 KB".
QString format(qint64 bytes, CountStyle style, const QLocale& locale = QLocale());

}  // namespace ByteCountFormatter

Q_DECLARE_OPERATORS_FOR_FLAGS(ByteCountFormatter::Units)

}  // namespace ploxen
