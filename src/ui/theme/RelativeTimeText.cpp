#include "ui/theme/RelativeTimeText.h"

#include <unicode/reldatefmt.h>

#include <cmath>

namespace ploxen {

QString relativeTimeText(double secondsFromNow, const QLocale& locale, RelativeTimeStyle style)
{
    const double magnitude = std::abs(secondsFromNow);
    struct Step {
        double size;
        UDateRelativeUnit numericUnit;
        URelativeDateTimeUnit namedUnit;
    };
    const Step steps[] = {{365.0 * 86400, UDAT_RELATIVE_YEARS, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_RELATIVE_MONTHS, UDAT_REL_UNIT_MONTH},
                          {7.0 * 86400, UDAT_RELATIVE_WEEKS, UDAT_REL_UNIT_WEEK},   {86400, UDAT_RELATIVE_DAYS, UDAT_REL_UNIT_DAY},
                          {3600, UDAT_RELATIVE_HOURS, UDAT_REL_UNIT_HOUR},          {60, UDAT_RELATIVE_MINUTES, UDAT_REL_UNIT_MINUTE}};
    double amount = std::floor(magnitude);
    Step chosen{1, UDAT_RELATIVE_SECONDS, UDAT_REL_UNIT_SECOND};
    for (const Step& step : steps) {
        if (magnitude >= step.size) {
            amount = std::floor(magnitude / step.size);
            chosen = step;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toLatin1().constData());
    icu::RelativeDateTimeFormatter formatter(icuLocale, nullptr, style == RelativeTimeStyle::named ? UDAT_STYLE_LONG : UDAT_STYLE_SHORT,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString out;
    if (style == RelativeTimeStyle::named)
        formatter.format(secondsFromNow < 0 ? -amount : amount, chosen.namedUnit, out, status);
    else if (amount == 0)
        // Under a second reads "now", not "0 sec. ago".
        formatter.format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, out, status);
    else
        formatter.format(amount, secondsFromNow > 0 ? UDAT_DIRECTION_NEXT : UDAT_DIRECTION_LAST, chosen.numericUnit, out, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

}  // namespace ploxen
