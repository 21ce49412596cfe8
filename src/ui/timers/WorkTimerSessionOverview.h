#pragma once

// The work timer page's view of the finished sessions: their order (newest start first), the
// daily totals of the last seven days, and the groups of the sessions list by year, project or
// category. Pure functions over values; dates in the given time zone and locale.

#include "records/TimerRecords.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace ploxen {

enum class WorkTimerGroupingMode { none, year, project, category };

QString toString(WorkTimerGroupingMode mode);
std::optional<WorkTimerGroupingMode> workTimerGroupingModeFromString(const QString& raw);
// What the grouping control shows: "No Grouping", "Year", "Project", "Category".
QString title(WorkTimerGroupingMode mode);
QList<WorkTimerGroupingMode> allWorkTimerGroupingModes();

namespace WorkTimerSessionOverview {

// A session's names as shown; a record read without them carries the defaults.
QString projectName(const WorkTimerSession& session);
QString categoryName(const WorkTimerSession& session);

// By start, later first; equal starts keep the store's order.
QList<WorkTimerSession> sessionOrder(const QList<WorkTimerSession>& stored);

struct DayTotal {
    QString label;  // the abbreviated weekday
    double total = 0;
    friend bool operator==(const DayTotal&, const DayTotal&) = default;
};
// Six days ago to today, calendar days of `zone`; a session counts wholly on the day it started.
QList<DayTotal> weeklyByDay(const QList<WorkTimerSession>& sessions, const QDateTime& now, const QTimeZone& zone,
                            const QLocale& locale);
// "45m" below an hour, whole hours ("1h", "10h") from an hour on.
QString compactDuration(double seconds);
// One point per five minutes, at least 6 and at most 120.
double barHeight(double seconds);

struct Group {
    QString title;
    QList<WorkTimerSession> sessions;
};
// The groups of `ordered` (in session order) for `mode`, in display order; never an empty group.
QList<Group> groupedSessions(const QList<WorkTimerSession>& ordered, WorkTimerGroupingMode mode, const QTimeZone& zone);

// Dates as the page writes them, in one zone and locale: made once, used for many rows.
class DateText {
public:
    enum class Style {
        startTime,  // the abbreviated date and short time ("Dec 16, 2026, 10:00 AM")
        mediumDate, // the medium date ("Dec 16, 2026")
    };
    DateText(Style style, const QTimeZone& zone, const QLocale& locale);
    ~DateText();
    DateText(const DateText&) = delete;
    DateText& operator=(const DateText&) = delete;
    QString operator()(Date date) const;

private:
    struct Format;
    std::unique_ptr<Format> format_;
    QTimeZone zone_;
};

}  // namespace WorkTimerSessionOverview

}  // namespace ploxen
