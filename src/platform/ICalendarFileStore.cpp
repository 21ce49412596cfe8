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
#include <cstring>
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

// The moment a DTSTART or DTEND names. A time in UTC, in a zone the file's VTIMEZONE or the
// system's zone database defines, is that moment; a floating time or an all-day date is the
// user's wall clock; a TZID nobody defines is read as the zone of that name where Qt knows it.
Date dateOf(icaltimetype time, const char* tzid, const QTimeZone& localZone)
{
    if (icaltime_is_null_time(time))
        return Date();
    if (time.zone && !time.is_date)
        return Date::fromUnixSeconds(static_cast<double>(icaltime_as_timet_with_zone(time, time.zone)));
    QTimeZone zone = localZone.isValid() ? localZone : QTimeZone::systemTimeZone();
    if (tzid && !time.is_date) {
        const QTimeZone named{QByteArray(tzid)};
        if (named.isValid())
            zone = named;
    }
    const QDate day(time.year, time.month, time.day);
    const QTime clock = time.is_date ? QTime(0, 0) : QTime(time.hour, time.minute, time.second);
    return Date::fromDateTime(QDateTime(day, clock, zone));
}

const char* tzidOf(icalcomponent* event, icalproperty_kind kind)
{
    icalproperty* property = icalcomponent_get_first_property(event, kind);
    icalparameter* tzid = property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    return tzid ? icalparameter_get_tzid(tzid) : nullptr;
}

// RFC 5545 lets a TEXT value be empty ("LOCATION:", "DESCRIPTION:"), as many calendar programs
// write it; libical 3.0 reports such a property as a value error. That one is no fault of the
// file; every other error is.
bool isEmptyTextValue(icalproperty* error)
{
    icalparameter* type = icalproperty_get_first_parameter(error, ICAL_XLICERRORTYPE_PARAMETER);
    if (!type || icalparameter_get_xlicerrortype(type) != ICAL_XLICERRORTYPE_VALUEPARSEERROR)
        return false;
    const char* message = icalproperty_get_xlicerror(error);
    static constexpr char kPrefix[] = "No value for ";
    static constexpr char kSuffix[] = " property.";
    if (!message || std::strncmp(message, kPrefix, sizeof kPrefix - 1) != 0)
        return false;
    const char* name = message + sizeof kPrefix - 1;
    const char* end = std::strstr(name, kSuffix);
    if (!end)
        return false;
    const QByteArray property(name, static_cast<qsizetype>(end - name));
    // An X- or unknown property names no type: its empty value is text as well.
    if (property == "X" || property == "IANA")
        return true;
    const icalproperty_kind kind = icalproperty_string_to_kind(property.constData());
    return kind != ICAL_NO_PROPERTY && icalproperty_kind_to_value_kind(kind) == ICAL_TEXT_VALUE;
}

bool readsWithoutErrors(icalcomponent* component)
{
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        if (!isEmptyTextValue(p))
            return false;
    }
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        if (!readsWithoutErrors(c))
            return false;
    }
    return true;
}

// The calendars of a parsed file, in file order.
QList<icalcomponent*> calendarsOf(icalcomponent* root)
{
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT)
        return {root};
    QList<icalcomponent*> calendars;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
        calendars << c;
    return calendars;
}

// The calendar(s) in `bytes`: one VCALENDAR, or several one after another (libical gathers them
// under an XROOT). None when they are no calendar or libical reads them with errors.
std::optional<IcalComponentPtr> parsedCalendar(const QByteArray& bytes)
{
    icalerror_set_errors_are_fatal(0);
    IcalComponentPtr root(icalparser_parse_string(bytes.constData()));
    if (!root)
        return std::nullopt;
    const icalcomponent_kind kind = icalcomponent_isa(root.get());
    if (kind == ICAL_XROOT_COMPONENT) {
        // Nothing but calendars at the top.
        const int all = icalcomponent_count_components(root.get(), ICAL_ANY_COMPONENT);
        if (all == 0 || all != icalcomponent_count_components(root.get(), ICAL_VCALENDAR_COMPONENT))
            return std::nullopt;
        if (icalcomponent_get_first_property(root.get(), ICAL_ANY_PROPERTY))
            return std::nullopt;
    } else if (kind != ICAL_VCALENDAR_COMPONENT) {
        return std::nullopt;
    }
    if (!readsWithoutErrors(root.get()))
        return std::nullopt;
    return root;
}

QList<icalcomponent*> eventsOf(icalcomponent* root)
{
    QList<icalcomponent*> events;
    for (icalcomponent* calendar : calendarsOf(root)) {
        for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
             e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            events << e;
    }
    return events;
}

CalendarEventDraft draftOf(icalcomponent* event, const QTimeZone& localZone)
{
    CalendarEventDraft draft;
    draft.identifier = QString::fromUtf8(icalcomponent_get_uid(event));
    draft.title = QString::fromUtf8(icalcomponent_get_summary(event));
    const icaltimetype start = icalcomponent_get_dtstart(event);
    draft.start = dateOf(start, tzidOf(event, ICAL_DTSTART_PROPERTY), localZone);
    const icaltimetype end = icalcomponent_get_dtend(event);
    draft.end = icaltime_is_null_time(end) ? draft.start : dateOf(end, tzidOf(event, ICAL_DTEND_PROPERTY), localZone);
    if (const char* description = icalcomponent_get_description(event))
        draft.notes = QString::fromUtf8(description);
    return draft;
}

QByteArray serialized(icalcomponent* component)
{
    char* text = icalcomponent_as_ical_string_r(component);
    const QByteArray bytes(text ? text : "");
    std::free(text);
    return bytes;
}

// Where the file's last calendar ends: the start of its last END:VCALENDAR line (a folded line
// goes on with a blank, so a line that opens with it is the calendar's end). -1 when there is none.
qsizetype lastCalendarEnd(const QByteArray& bytes)
{
    static const QByteArray end = "END:VCALENDAR";
    for (qsizetype at = bytes.size(); at > 0;) {
        const qsizetype lineStart = bytes.lastIndexOf('\n', at - 1) + 1;
        const QByteArray line = bytes.mid(lineStart, at - lineStart).trimmed();
        if (line.compare(end, Qt::CaseInsensitive) == 0)
            return lineStart;
        at = lineStart - 1;
    }
    return -1;
}

void logCalendarStore(const QString& text, const QString& reason)
{
    LogLine(QStringLiteral("[Calendar]"), QStringLiteral("⚠️"), LogLevel::Warning).text(text).kv(QStringLiteral("reason"), reason);
}

}  // namespace

ICalendarFileStore::ICalendarFileStore(QString filePath, QTimeZone localZone)
    : filePath_(std::move(filePath))
    , localZone_(std::move(localZone))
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
    QByteArray before;
    QFile existing(filePath_);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            logCalendarStore(QStringLiteral("The calendar file cannot be read; nothing written"), existing.errorString());
            return failure(CalendarStoreError::saveFailed);
        }
        before = existing.readAll();
        existing.close();
    }
    const bool fresh = before.trimmed().isEmpty();
    int eventsBefore = 0;
    if (!fresh) {
        const std::optional<IcalComponentPtr> calendar = parsedCalendar(before);
        if (!calendar) {
            // Someone else's file, or a damaged calendar: it stays exactly as it is.
            logCalendarStore(QStringLiteral("The calendar file does not read as a calendar; nothing written"), filePath_);
            return failure(CalendarStoreError::saveFailed);
        }
        const QList<icalcomponent*> held = eventsOf(calendar->get());
        eventsBefore = static_cast<int>(held.size());
        // Saved before (a save run again, or whose caller died before it heard back): it stays
        // the one event of that identifier.
        const QByteArray wanted = calendarText(event.identifier);
        for (icalcomponent* e : held) {
            const char* uid = icalcomponent_get_uid(e);
            if (!wanted.isEmpty() && uid && qstrcmp(uid, wanted.constData()) == 0)
                return draftOf(e, localZone_);
        }
    }

    IcalComponentPtr vevent(icalcomponent_new_vevent());
    const QByteArray uid = calendarText(event.identifier);
    const QByteArray title = calendarText(event.title);
    icalcomponent_add_property(vevent.get(), icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(vevent.get(), icalproperty_new_dtstamp(utcTime(Date::fromDateTime(QDateTime::currentDateTimeUtc()))));
    icalcomponent_add_property(vevent.get(), icalproperty_new_dtstart(utcTime(event.start)));
    icalcomponent_add_property(vevent.get(), icalproperty_new_dtend(utcTime(event.end)));
    // Other readers take an empty text as well, but an absent property reads back as the same
    // empty text everywhere.
    if (!title.isEmpty())
        icalcomponent_add_property(vevent.get(), icalproperty_new_summary(title.constData()));
    if (event.notes && !event.notes->isEmpty()) {
        const QByteArray notes = calendarText(*event.notes);
        icalcomponent_add_property(vevent.get(), icalproperty_new_description(notes.constData()));
    }

    QByteArray bytes;
    if (fresh) {
        IcalComponentPtr calendar(icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                                      icalproperty_new_prodid("-//Ploxen//Calendar//EN"), nullptr));
        icalcomponent_add_component(calendar.get(), vevent.release());
        bytes = serialized(calendar.get());
    } else {
        // The new event goes in before the last calendar's end; the bytes around it are the file's
        // own, in its own line endings.
        const qsizetype at = lastCalendarEnd(before);
        if (at < 0) {
            logCalendarStore(QStringLiteral("The calendar file has no end; nothing written"), filePath_);
            return failure(CalendarStoreError::saveFailed);
        }
        QByteArray text = serialized(vevent.get());
        const bool crlf = at >= 2 && before.at(at - 2) == '\r';
        if (!crlf)
            text.replace("\r\n", "\n");
        bytes = before.left(at);
        if (at > 0 && before.at(at - 1) != '\n')
            bytes += crlf ? "\r\n" : "\n";
        bytes += text + before.mid(at);
    }

    // Only a file that reads back, with the new event last in it, replaces the old one: a file the
    // store itself could not read would refuse every later save.
    const std::optional<IcalComponentPtr> readBack = parsedCalendar(bytes);
    const QList<icalcomponent*> after = readBack ? eventsOf(readBack->get()) : QList<icalcomponent*>{};
    if (!readBack || after.size() != eventsBefore + 1 || uid.isEmpty() || qstrcmp(icalcomponent_get_uid(after.last()), uid.constData()) != 0) {
        logCalendarStore(QStringLiteral("The new calendar would not read back; nothing written"), event.identifier);
        return failure(CalendarStoreError::saveFailed);
    }
    const CalendarEventDraft stored = draftOf(after.last(), localZone_);
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        logCalendarStore(QStringLiteral("The calendar file could not be written"), file.errorString());
        return failure(CalendarStoreError::saveFailed);
    }
    return stored;
}

Result<QList<CalendarEventDraft>, CalendarStoreError> ICalendarFileStore::events() const
{
    QFile file(filePath_);
    if (!file.exists())
        return QList<CalendarEventDraft>{};
    if (!file.open(QIODevice::ReadOnly))
        return failure(CalendarStoreError::saveFailed);
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return QList<CalendarEventDraft>{};
    const std::optional<IcalComponentPtr> calendar = parsedCalendar(bytes);
    if (!calendar)
        return failure(CalendarStoreError::saveFailed);
    QList<CalendarEventDraft> events;
    for (icalcomponent* e : eventsOf(calendar->get()))
        events.append(draftOf(e, localZone_));
    return events;
}

Result<std::optional<CalendarEventDraft>, CalendarStoreError> ICalendarFileStore::event(const QString& identifier) const
{
    const Result<QList<CalendarEventDraft>, CalendarStoreError> all = events();
    if (!all.ok())
        return failure(all.error());
    for (const CalendarEventDraft& held : all.value()) {
        if (!identifier.isEmpty() && held.identifier == identifier)
            return std::optional(held);
    }
    return std::optional<CalendarEventDraft>();
}

}  // namespace ploxen
