#pragma once

// The calendar as one iCalendar file (RFC 5545) that any calendar program can import or subscribe
// to. Each save reads the file, adds one VEVENT (UID = the event's identifier, UTC times, texts
// escaped and lines folded at 75 octets) and writes the whole file anew atomically. A file that
// does not read as a calendar is never overwritten: the save fails and the file stays as it was.

#include "platform/CalendarStore.h"

namespace ploxen {

class ICalendarFileStore final : public CalendarStore {
public:
    explicit ICalendarFileStore(QString filePath);

    Result<CalendarEventDraft, CalendarStoreError> save(const CalendarEventDraft& event) override;
    // Every event of the file, in file order; an absent file holds none.
    Result<QList<CalendarEventDraft>, CalendarStoreError> events() const;

    const QString& filePath() const { return filePath_; }

private:
    QString filePath_;
};

}  // namespace ploxen
