/*
 * Derives everything the session list and weekly chart show from plain session values. Stored
 * sessions pass through sessionOrder first, and groupedSessions then splits that list, relying on
 * its order both for the rows in a group and for ties between groups. The weekly totals take any
 * order, since they test every session against each day. The free functions share no state; only
 * DateText keeps something between calls, an ICU formatter built once in its constructor.
 */
#include "ui/timers/WorkTimerSessionOverview.h"

#include "notes/timers/WorkTimerState.h"
#include "platform/IcuLocale.h"
#include "platform/IcuTimeZone.h"

#include <QCollator>
#include <QHash>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ploxen {

namespace {

constexpr std::array<std::pair<WorkTimerGroupingMode, const char*>, 4> kWorkTimerGroupingModes{{
    {WorkTimerGroupingMode::none, "none"},
    {WorkTimerGroupingMode::year, "year"},
    {WorkTimerGroupingMode::project, "project"},
    {WorkTimerGroupingMode::category, "category"},
}};

}  // namespace

QString toString(WorkTimerGroupingMode mode)
{
    return rawValue(kWorkTimerGroupingModes, mode);
}

std::optional<WorkTimerGroupingMode> workTimerGroupingModeFromString(const QString& raw)
{
    return caseForRawValue(kWorkTimerGroupingModes, raw);
}

QString title(WorkTimerGroupingMode mode)
{
    switch (mode) {
    case WorkTimerGroupingMode::none:
        return QStringLiteral("No Grouping");
    case WorkTimerGroupingMode::year:
        return QStringLiteral("Year");
    case WorkTimerGroupingMode::project:
        return QStringLiteral("Project");
    case WorkTimerGroupingMode::category:
        // Category leaves the switch for the return below, so every path gives back a value.
        break;
    }
    return QStringLiteral("Category");
}

QList<WorkTimerGroupingMode> allWorkTimerGroupingModes()
{
    return {WorkTimerGroupingMode::none, WorkTimerGroupingMode::year, WorkTimerGroupingMode::project, WorkTimerGroupingMode::category};
}

namespace WorkTimerSessionOverview {

// Only a missing name is replaced; an empty one stays empty. Sessions without a name therefore
// share a group with those that carry the default name itself.
QString projectName(const WorkTimerSession& session)
{
    return session.projectName.value_or(QString(WorkTimerDefaults::projectName));
}

QString categoryName(const WorkTimerSession& session)
{
    return session.categoryName.value_or(QString(WorkTimerDefaults::categoryName));
}

QList<WorkTimerSession> sessionOrder(const QList<WorkTimerSession>& stored)
{
    QList<WorkTimerSession> ordered = stored;
    std::stable_sort(ordered.begin(), ordered.end(), [](const WorkTimerSession& a, const WorkTimerSession& b) {
        return a.startedAt.secondsSinceReferenceDate() > b.startedAt.secondsSinceReferenceDate();
    });
    return ordered;
}

QList<DayTotal> weeklyByDay(const QList<WorkTimerSession>& sessions, const QDateTime& now, const QTimeZone& zone,
                            const QLocale& locale)
{
    // The zone decides which day is today: 23:30 UTC is already tomorrow at UTC+2.
    const QDate today = now.toTimeZone(zone).date();
    QList<DayTotal> days;
    for (int offset = 0; offset <= 6; ++offset) {
        const QDate day = today.addDays(-offset);
        const QDateTime start = day.startOfDay(zone);
        // Taken from the calendar instead of adding 24 hours, because a day with a clock change
        // lasts 23 or 25.
        const QDateTime end = day.addDays(1).startOfDay(zone);
        if (!day.isValid() || !start.isValid() || !end.isValid())
            continue;
        const double from = Date::fromDateTime(start).secondsSinceReferenceDate();
        const double to = Date::fromDateTime(end).secondsSinceReferenceDate();
        double total = 0;
        for (const WorkTimerSession& session : sessions) {
            const double started = session.startedAt.secondsSinceReferenceDate();
            // The end is exclusive, so a session started exactly at midnight counts once, on the
            // later day.
            if (started >= from && started < to)
                total += session.elapsedSeconds;
        }
        // The loop walks back from today, so prepending leaves the oldest day first.
        days.prepend(DayTotal{locale.dayName(day.dayOfWeek(), QLocale::ShortFormat), total});
    }
    return days;
}

QString compactDuration(double seconds)
{
    // With 0.0 as the first argument, std::max turns NaN into 0 as well as negatives. Truncating
    // keeps 3599 s at "59m".
    const double minutes = std::trunc(std::max(0.0, seconds) / 60);
    // The cast drops the remainder, so 119 minutes read "1h". The cap keeps huge or infinite
    // values within qint64.
    if (!(minutes < 60))
        return QString::number(static_cast<qint64>(std::min(minutes / 60, 9.0e15))) + QLatin1Char('h');
    return QString::number(static_cast<qint64>(minutes)) + QLatin1Char('m');
}

double barHeight(double seconds)
{
    // 13500 s gives 45; everything up to 1800 s, zero included, gets the minimum of 6, and 36000 s
    // reaches the maximum.
    return std::max(6.0, std::min(seconds / 300, 120.0));
}

QList<Group> groupedSessions(const QList<WorkTimerSession>& ordered, WorkTimerGroupingMode mode, const QTimeZone& zone)
{
    if (mode == WorkTimerGroupingMode::none)
        return ordered.isEmpty() ? QList<Group>{} : QList<Group>{{QStringLiteral("All Sessions"), ordered}};

    QList<Group> groups;
    // Maps a key to its position in groups. Positions survive the list growing, where pointers
    // might not, but hold only until the sorts below.
    QHash<QString, qsizetype> index;
    for (const WorkTimerSession& session : ordered) {
        QString key;
        if (mode == WorkTimerGroupingMode::year)
            key = QString::number(session.startedAt.toDateTime().toTimeZone(zone).date().year());
        else if (mode == WorkTimerGroupingMode::project)
            key = projectName(session);
        else
            key = categoryName(session);
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            index.insert(key, groups.size());
            groups.append(Group{key, {session}});
        } else {
            groups[*found].sessions.append(session);
        }
    }

    if (mode == WorkTimerGroupingMode::year) {
        // Titles compare as text, which puts four-digit years in numeric order, 2026 before 2025.
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.title > b.title; });
        return groups;
    }
    const QString first = mode == WorkTimerGroupingMode::project ? QString(WorkTimerDefaults::projectName)
                                                                 : QString(WorkTimerDefaults::categoryName);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
        // Exactly one of the two is the default group, and it goes first whatever its spelling.
        // Names differing only in case are separate groups that tie in the collator and keep their
        // order of appearance.
        if ((a.title == first) != (b.title == first))
            return a.title == first;
        return collator.compare(a.title, b.title) < 0;
    });
    return groups;
}

// Defined here so that the header needs no ICU types.
struct DateText::Format {
    std::unique_ptr<icu::DateFormat> icu;
};

DateText::DateText(Style style, const QTimeZone& zone, const QLocale& locale)
    : format_(std::make_unique<Format>())
    , zone_(zone)
{
    // The clock of every other page ("1:02 PM" in English), also under LANG=C.
    const icu::Locale formatLocale = icuLocale(locale);
    format_->icu.reset(style == Style::mediumDate
                           ? icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, formatLocale)
                           : icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, formatLocale));
    // ICU's factories return null when they fail. The formatter takes ownership of the zone, hence
    // the release().
    if (format_->icu)
        format_->icu->adoptTimeZone(icuTimeZone(zone, Date::fromDateTime(QDateTime::currentDateTimeUtc())).release());
}

// Must stand where Format is complete, since unique_ptr deletes it here.
DateText::~DateText() = default;

QString DateText::operator()(Date date) const
{
    // Without a formatter the text falls back to ISO form, still in the chosen zone.
    if (!format_->icu)
        return date.toDateTime().toTimeZone(zone_).toString(Qt::ISODate);
    icu::UnicodeString text;
    // ICU dates count milliseconds since 1970.
    format_->icu->format(date.unixSeconds() * 1000.0, text);
    // Both sides use 16-bit units. The length is passed because the buffer need not be
    // null-terminated.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace WorkTimerSessionOverview

}  // namespace ploxen
