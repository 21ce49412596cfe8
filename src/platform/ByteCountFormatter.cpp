#include "platform/ByteCountFormatter.h"

#include <array>
#include <vector>
#include <cmath>

namespace ploxen::ByteCountFormatter {

namespace {

struct UnitForm {
    Unit unit;
    int power;
    int fractionDigits;
    const char* label;
};

// By size; `format` relies on the order.
constexpr std::array<UnitForm, 7> kUnits{{
    {Unit::bytes, 0, 0, "bytes"},
    {Unit::kilobytes, 1, 0, "KB"},
    {Unit::megabytes, 2, 1, "MB"},
    {Unit::gigabytes, 3, 2, "GB"},
    {Unit::terabytes, 4, 2, "TB"},
    {Unit::petabytes, 5, 2, "PB"},
    {Unit::exabytes, 6, 2, "EB"},
}};

QString labelOf(const UnitForm& form, double value)
{
    if (form.unit == Unit::bytes && value == 1.0)
        return QStringLiteral("byte");
    return QString::fromLatin1(form.label);
}

double rounded(double value, int fractionDigits)
{
    const double scale = std::pow(10.0, fractionDigits);
    return std::round(value * scale) / scale;
}

}  // namespace

QString format(qint64 bytes, Units allowed, CountStyle style, const QLocale& locale)
{
    if (!allowed)
        allowed = Unit::kilobytes;
    const double base = style == CountStyle::file ? 1000.0 : 1024.0;

    std::vector<const UnitForm*> usable;
    for (const UnitForm& form : kUnits) {
        if (allowed.testFlag(form.unit))
            usable.push_back(&form);
    }

    if (bytes <= 0) {
        const UnitForm& zero = allowed.testFlag(Unit::kilobytes) ? kUnits[1] : *usable.front();
        return QStringLiteral("Zero %1").arg(QString::fromLatin1(zero.label));
    }

    const auto valueIn = [&](const UnitForm& form) { return double(bytes) / std::pow(base, form.power); };

    std::size_t chosen = 0;
    for (std::size_t i = 0; i < usable.size(); ++i) {
        if (valueIn(*usable[i]) >= 1.0)
            chosen = i;
    }
    double value = rounded(valueIn(*usable[chosen]), usable[chosen]->fractionDigits);
    // 999,999 bytes round to 1000 KB: say 1 MB when megabytes are allowed.
    if (value >= base && chosen + 1 < usable.size()) {
        ++chosen;
        value = rounded(valueIn(*usable[chosen]), usable[chosen]->fractionDigits);
    }
    if (value <= 0.0)
        value = std::pow(10.0, -usable[chosen]->fractionDigits);

    return QStringLiteral("%1 %2").arg(locale.toString(value, 'f', QLocale::FloatingPointShortest),
                                       labelOf(*usable[chosen], value));
}

QString format(qint64 bytes, CountStyle style, const QLocale& locale)
{
    Units every;
    for (const UnitForm& form : kUnits)
        every |= form.unit;
    return format(bytes, every, style, locale);
}

}  // namespace ploxen::ByteCountFormatter
