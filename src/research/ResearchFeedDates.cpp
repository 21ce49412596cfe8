/*
 * Reads feed dates strictly in two written forms and supplies a floor date for text that reads as
 * neither. The readers return nullopt on failure; isKnown later tells the floor date from a real
 * one.
 */
#include "research/ResearchFeedDates.h"

#include "platform/Regex.h"

#include <QDateTime>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace ploxen::ResearchFeedDates {

Date earliest()
{
    return Date::fromDateTime(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
}

bool isKnown(const Date& date)
{
    const QDateTime at = date.toDateTime();
    // Compares whole UTC days, so any time on 0001-01-01 counts as unknown.
    return at.isValid() && at.toUTC().date() > QDate(1, 1, 1);
}

std::optional<Date> internetDateTime(const QString& text)
{
    // Qt's ISO reader also takes fractions, a date alone and no zone; the form is checked first.
    static const Regex form(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)$"));
    if (!form.matches(text))
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    // The pattern checks digits, not ranges: month 13 passes it and fails here.
    if (!parsed.isValid())
        return std::nullopt;
    return Date::fromDateTime(parsed);
}

std::optional<Date> rfc822(const QString& text)
{
    // Qt's RFC 2822 reader refuses the "GMT" zone every news feed writes.
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8("E, d MMM yyyy HH:mm:ss Z"), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Lenient parsing would roll 32 Jun over to 2 Jul.
    format.setLenient(false);
    const QString trimmed = text.trimmed();
    const icu::UnicodeString input(reinterpret_cast<const UChar*>(trimmed.utf16()), int32_t(trimmed.size()));
    icu::ParsePosition position(0);
    const UDate parsed = format.parse(input, position);
    // Parsing may stop early; text left after the zone is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    // UDate counts milliseconds.
    return Date::fromUnixSeconds(parsed / 1000.0);
}

}  // namespace ploxen::ResearchFeedDates
