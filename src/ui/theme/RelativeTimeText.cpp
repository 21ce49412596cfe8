#include "ui/theme/RelativeTimeText.h"

#include <unicode/reldatefmt.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace ploxen {

namespace {

// One formatter per locale and style for each thread: making one loads the locale's data, which
// costs far more than a text (a chat's file rows ask for hundreds at once).
const icu::RelativeDateTimeFormatter* relativeFormatter(const QString& localeName, UDateRelativeDateTimeFormatterStyle style)
{
    thread_local std::map<std::pair<QString, int>, std::unique_ptr<icu::RelativeDateTimeFormatter>> formatters;
    const std::pair<QString, int> key{localeName, int(style)};
    if (const auto found = formatters.find(key); found != formatters.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale(localeName.toLatin1().constData()), nullptr, style,
                                                                 UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return nullptr;
    return formatters.emplace(key, std::move(made)).first->second.get();
}

struct Step {
    double size;
    UDateRelativeUnit numericUnit;
    URelativeDateTimeUnit namedUnit;
};

// The largest unit of which at least one whole has passed or is left, and how many.
std::pair<Step, double> countedIn(double magnitude)
{
    const Step steps[] = {{365.0 * 86400, UDAT_RELATIVE_YEARS, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_RELATIVE_MONTHS, UDAT_REL_UNIT_MONTH},
                          {7.0 * 86400, UDAT_RELATIVE_WEEKS, UDAT_REL_UNIT_WEEK},   {86400, UDAT_RELATIVE_DAYS, UDAT_REL_UNIT_DAY},
                          {3600, UDAT_RELATIVE_HOURS, UDAT_REL_UNIT_HOUR},          {60, UDAT_RELATIVE_MINUTES, UDAT_REL_UNIT_MINUTE}};
    for (const Step& step : steps) {
        if (magnitude >= step.size)
            return {step, std::floor(magnitude / step.size)};
    }
    return {Step{1, UDAT_RELATIVE_SECONDS, UDAT_REL_UNIT_SECOND}, std::floor(magnitude)};
}

}  // namespace

double secondsUntilRelativeTextChanges(double secondsFromNow)
{
    constexpr double justAfter = 0.05;
    const double magnitude = std::abs(secondsFromNow);
    const auto [step, amount] = countedIn(magnitude);
    // A moment to come counts down to the whole units left; one past counts up to the next.
    if (secondsFromNow > 0)
        return magnitude - amount * step.size + justAfter;
    return (amount + 1) * step.size - magnitude + justAfter;
}

QString relativeTimeText(double secondsFromNow, const QLocale& locale, RelativeTimeStyle style)
{
    const auto [chosen, amount] = countedIn(std::abs(secondsFromNow));
    const QString localeName = locale.language() == QLocale::C ? QStringLiteral("en_US") : locale.name();
    const icu::RelativeDateTimeFormatter* formatter =
        relativeFormatter(localeName, style == RelativeTimeStyle::named ? UDAT_STYLE_LONG : UDAT_STYLE_SHORT);
    if (!formatter)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    if (style == RelativeTimeStyle::named)
        formatter->format(secondsFromNow < 0 ? -amount : amount, chosen.namedUnit, out, status);
    else if (amount == 0)
        // Under a second reads "now", not "0 sec. ago".
        formatter->format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, out, status);
    else
        formatter->format(amount, secondsFromNow > 0 ? UDAT_DIRECTION_NEXT : UDAT_DIRECTION_LAST, chosen.numericUnit, out, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

}  // namespace ploxen
