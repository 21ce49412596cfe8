#pragma once

// The user's calendar, as far as this application writes to it: events saved one at a time, each
// under its own identifier, and once: a save under an identifier the calendar already holds
// writes nothing and gives the event held. Blocking: call it on a worker queue, never on the main
// thread.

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
    // The event held under `identifier`; none when the calendar holds none.
    virtual Result<std::optional<CalendarEventDraft>, CalendarStoreError> event(const QString& identifier) const = 0;
};

// Held in memory, for tests: every saved event, and an error to answer with instead.
class InMemoryCalendarStore final : public CalendarStore {
public:
    Result<CalendarEventDraft, CalendarStoreError> save(const CalendarEventDraft& event) override
    {
        if (failWith)
            return failure(*failWith);
        for (const CalendarEventDraft& held : events) {
            if (held.identifier == event.identifier)
                return held;
        }
        events.append(event);
        return event;
    }
    Result<std::optional<CalendarEventDraft>, CalendarStoreError> event(const QString& identifier) const override
    {
        if (failWith)
            return failure(*failWith);
        for (const CalendarEventDraft& held : events) {
            if (held.identifier == identifier)
                return std::optional(held);
        }
        return std::optional<CalendarEventDraft>();
    }

    QList<CalendarEventDraft> events;
    std::optional<CalendarStoreError> failWith;
};

}  // namespace ploxen
