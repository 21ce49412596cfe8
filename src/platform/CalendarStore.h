#pragma once

// The user's calendar, as far as this application writes to it: events saved one at a time, each
// under its own identifier. Blocking: call it on a worker queue, never on the main thread.

#include "platform/Date.h"
#include "platform/Result.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct CalendarEventDraft {
    QString identifier;  // unique, kept by the calendar
    QString title;
    Date start;
    Date end;
    std::optional<QString> notes;

    bool operator==(const CalendarEventDraft&) const = default;
};

enum class CalendarStoreError {
    noWritableCalendar,  // there is no calendar to write to
    saveFailed,          // the calendar could not take the event; it is left as it was
};

class CalendarStore {
public:
    virtual ~CalendarStore() = default;
    // The event as the calendar holds it now (times in whole seconds).
    virtual Result<CalendarEventDraft, CalendarStoreError> save(const CalendarEventDraft& event) = 0;
};

// Held in memory, for tests: every saved event, and an error to answer with instead.
class InMemoryCalendarStore final : public CalendarStore {
public:
    Result<CalendarEventDraft, CalendarStoreError> save(const CalendarEventDraft& event) override
    {
        if (failWith)
            return failure(*failWith);
        events.append(event);
        return event;
    }

    QList<CalendarEventDraft> events;
    std::optional<CalendarStoreError> failWith;
};

}  // namespace ploxen
