#include "platform/ICalendarFileStore.h"

#include "platform/AppPaths.h"
#include "platform/ControlCharacters.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <libical/ical.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace ploxen {

namespace {

struct IcalComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using IcalComponentPtr = std::unique_ptr<icalcomponent, IcalComponentFree>;

// iCalendar TEXT has no carriage return: line breaks are written as LF ("\n" once escaped). It has
// no control characters either, and a NUL would end the C string libical is given.
QByteArray calendarText(const QString& text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return withoutControlCharacters(normalized).toUtf8();
}

icaltimetype utcTime(Date date)
{
    return icaltime_from_timet_with_zone(static_cast<time_t>(std::floor(date.unixSeconds())), 0, icaltimezone_get_utc_timezone());
}

Date dateOf(icaltimetype time)
{
    return Date::fromUnixSeconds(static_cast<double>(icaltime_as_timet_with_zone(time, icaltimezone_get_utc_timezone())));
}

// The calendar in `bytes`; none when they are no calendar or libical reads them with errors.
std::optional<IcalComponentPtr> parsedCalendar(const QByteArray& bytes)
{
    icalerror_set_errors_are_fatal(0);
    IcalComponentPtr calendar(icalparser_parse_string(bytes.constData()));
    if (!calendar || icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT || icalcomponent_count_errors(calendar.get()) > 0)
        return std::nullopt;
    return calendar;
}

// The file's calendar; none when it exists but is no calendar (or cannot be read).
std::optional<IcalComponentPtr> readCalendar(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return IcalComponentPtr(icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                                    icalproperty_new_prodid("-//Ploxen//Calendar//EN"), nullptr));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parsedCalendar(file.readAll());
}

int eventCount(icalcomponent* calendar)
{
    return icalcomponent_count_components(calendar, ICAL_VEVENT_COMPONENT);
}

CalendarEventDraft draftOf(icalcomponent* event)
{
    CalendarEventDraft draft;
    draft.identifier = QString::fromUtf8(icalcomponent_get_uid(event));
    draft.title = QString::fromUtf8(icalcomponent_get_summary(event));
    draft.start = dateOf(icalcomponent_get_dtstart(event));
    draft.end = dateOf(icalcomponent_get_dtend(event));
    if (const char* description = icalcomponent_get_description(event))
        draft.notes = QString::fromUtf8(description);
    return draft;
}

void logCalendarStore(const QString& text, const QString& reason)
{
    LogLine(QStringLiteral("[Calendar]"), QStringLiteral("⚠️"), LogLevel::Warning).text(text).kv(QStringLiteral("reason"), reason);
}

}  // namespace

ICalendarFileStore::ICalendarFileStore(QString filePath)
    : filePath_(std::move(filePath))
{
}

Result<CalendarEventDraft, CalendarStoreError> ICalendarFileStore::save(const CalendarEventDraft& event)
{
    const QString folder = QFileInfo(filePath_).absolutePath();
    // The user's events are private: the folder is made owner-only.
    if (!AppPaths::ensurePrivateFolder(folder)) {
        logCalendarStore(QStringLiteral("No folder for the calendar file"), folder);
        return failure(CalendarStoreError::noWritableCalendar);
    }
    std::optional<IcalComponentPtr> calendar = readCalendar(filePath_);
    if (!calendar) {
        // Someone else's calendar, or a damaged one: it stays exactly as it is.
        logCalendarStore(QStringLiteral("The calendar file does not read as a calendar; nothing written"), filePath_);
        return failure(CalendarStoreError::saveFailed);
    }
    icalcomponent* vevent = icalcomponent_new_vevent();
    const QByteArray uid = calendarText(event.identifier);
    const QByteArray title = calendarText(event.title);
    icalcomponent_add_property(vevent, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(vevent, icalproperty_new_dtstamp(utcTime(Date::fromDateTime(QDateTime::currentDateTimeUtc()))));
    icalcomponent_add_property(vevent, icalproperty_new_dtstart(utcTime(event.start)));
    icalcomponent_add_property(vevent, icalproperty_new_dtend(utcTime(event.end)));
    // A TEXT property with no value ("SUMMARY:") is one libical reads as an error: an empty text
    // is written as no property, which reads back as the same empty text.
    if (!title.isEmpty())
        icalcomponent_add_property(vevent, icalproperty_new_summary(title.constData()));
    if (event.notes && !event.notes->isEmpty()) {
        const QByteArray notes = calendarText(*event.notes);
        icalcomponent_add_property(vevent, icalproperty_new_description(notes.constData()));
    }
    const int eventsBefore = eventCount(calendar->get());
    icalcomponent_add_component(calendar->get(), vevent);
    const CalendarEventDraft stored = draftOf(vevent);

    char* text = icalcomponent_as_ical_string_r(calendar->get());
    const QByteArray bytes(text ? text : "");
    std::free(text);
    // Only a file that reads back, with the new event in it, replaces the old one: a file the
    // store itself could not read would refuse every later save.
    const auto readBack = parsedCalendar(bytes);
    if (!readBack || eventCount(readBack->get()) != eventsBefore + 1) {
        logCalendarStore(QStringLiteral("The new calendar would not read back; nothing written"), event.identifier);
        return failure(CalendarStoreError::saveFailed);
    }
    QSaveFile file(filePath_);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        logCalendarStore(QStringLiteral("The calendar file could not be written"), file.errorString());
        return failure(CalendarStoreError::saveFailed);
    }
    return stored;
}

Result<QList<CalendarEventDraft>, CalendarStoreError> ICalendarFileStore::events() const
{
    std::optional<IcalComponentPtr> calendar = readCalendar(filePath_);
    if (!calendar)
        return failure(CalendarStoreError::saveFailed);
    QList<CalendarEventDraft> events;
    for (icalcomponent* e = icalcomponent_get_first_component(calendar->get(), ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar->get(), ICAL_VEVENT_COMPONENT))
        events.append(draftOf(e));
    return events;
}

}  // namespace ploxen
