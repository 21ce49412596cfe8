/*
 * Looks a Qt zone up in ICU by its id and falls back to a fixed offset.
 */
#include "platform/IcuTimeZone.h"

#include <QByteArray>

#include <unicode/simpletz.h>
#include <unicode/unistr.h>

namespace ploxen {

std::unique_ptr<icu::TimeZone> icuTimeZone(const QTimeZone& zone, Date at)
{
    const QByteArray rawId = zone.id();
    const icu::UnicodeString id = icu::UnicodeString::fromUTF8(icu::StringPiece(rawId.constData(), rawId.size()));
    std::unique_ptr<icu::TimeZone> known(icu::TimeZone::createTimeZone(id));
    // For an id it does not know, ICU returns its unknown zone rather than null.
    if (known && *known != icu::TimeZone::getUnknown())
        return known;
    const int offsetSeconds = zone.isValid() ? zone.offsetFromUtc(at.toDateTime()) : 0;
    // ICU counts in milliseconds: +02:00 is 7200 s, so 7200000.
    return std::make_unique<icu::SimpleTimeZone>(offsetSeconds * 1000, id);
}

}  // namespace ploxen
