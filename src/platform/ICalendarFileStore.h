#pragma once

// The calendar as one iCalendar file (RFC 5545) that any calendar program can import or subscribe
// to, and that other programs may have written. Each save reads the file and inserts one VEVENT
// (UID = the event's identifier, UTC times, texts escaped and lines folded at 75 octets) before
// the file's last END:VCALENDAR; every other byte of the file stays as it was, and the file is
// replaced atomically. An event whose UID the file already holds is not written again. A file that does not read as a calendar is never overwritten: the save fails
// and the file stays as it was. Read are: several calendars in one file, empty texts, times in a
// VTIMEZONE's zone or a known TZID, floating times and all-day dates (in the user's time zone).

#include "platform/CalendarStore.h"

#include <QTimeZone>

namespace ploxen {

class ICalendarFileStore final : public CalendarStore {
public:
    // `localZone`: the zone of the user's wall clock, in which floating times and dates are read.
    explicit ICalendarFileStore(QString filePath, QTimeZone localZone = QTimeZone::systemTimeZone());

    Result<CalendarEventDraft, CalendarStoreError> save(const CalendarEventDraft& event) override;
    Result<std::optional<CalendarEventDraft>, CalendarStoreError> event(const QString& identifier) const override;
    // Every event of the file, in file order across its calendars; an absent file holds none.
    Result<QList<CalendarEventDraft>, CalendarStoreError> events() const;

    const QString& filePath() const { return filePath_; }

private:
    QString filePath_;
    QTimeZone localZone_;
};

}  // namespace ploxen
