/*
 * Pins how finished work sessions are ordered, grouped, totalled by day and put into words, and
 * how they add up to a summary by topic. Sessions are built from Berlin wall-clock times, and the
 * calls that split them by day or year get the same zone, so the results do not hang on the zone
 * of the machine. Lists and texts are compared whole, so order and spelling count as much as
 * content.
 */
#include "ui/timers/WorkTimerSessionOverview.h"
#include "ui/timers/WorkTimerTopicSummary.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const QTimeZone kBerlin("Europe/Berlin");
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

Date sessionAt(int year, int month, int day, int hour, int minute = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), kBerlin));
}

// The end is derived from start plus elapsed, so a session has no pauses: 7200 seconds from 23:30
// end at 1:30 the next day. Project and category stay unset unless given, which is how the
// grouping case reaches the default groups.
WorkTimerSession session(const QString& task, Date start, double elapsed, std::optional<QString> project = std::nullopt,
                         std::optional<QString> category = std::nullopt)
{
    WorkTimerSession s;
    s.taskName = task;
    s.startedAt = start;
    s.endedAt = start.addingSeconds(elapsed);
    s.elapsedSeconds = elapsed;
    s.projectName = std::move(project);
    s.categoryName = std::move(category);
    return s;
}

QStringList titles(const QList<WorkTimerSessionOverview::Group>& groups)
{
    QStringList out;
    for (const auto& group : groups)
        out << group.title;
    return out;
}

TEST(WorkTimerSessionOverview, NewestStartFirstAndEqualStartsKeepTheStoresOrder)
{
    const Date nine = sessionAt(2026, 12, 16, 9);
    // B and A start at the same instant, with an older session stored between them. The sort must
    // be stable to keep B ahead; breaking the tie by name would turn them round.
    const QList<WorkTimerSession> stored{session("B", nine, 60), session("Old", sessionAt(2026, 12, 1, 9), 60), session("A", nine, 60),
                                         session("New", sessionAt(2026, 12, 17, 9), 60)};
    QStringList order;
    for (const WorkTimerSession& s : WorkTimerSessionOverview::sessionOrder(stored))
        order << s.taskName;
    EXPECT_EQ(order, (QStringList{"New", "B", "A", "Old"}));
}

TEST(WorkTimerSessionOverview, TheLastSevenDaysCountEachSessionWhollyOnTheDayItStarted)
{
    // Wednesday 16 December 2026, 15:00 in Berlin.
    const QDateTime now = sessionAt(2026, 12, 16, 15).toDateTime();
    // The midnight start also tells Berlin days from UTC days: 00:00 on the 16th is 23:00 on the
    // 15th in UTC, so a split by UTC days would put its 3599 seconds on Tuesday.
    const QList<WorkTimerSession> sessions{
        session("late", sessionAt(2026, 12, 15, 23, 30), 7200),         // Tuesday, though it ran past midnight
        session("today", sessionAt(2026, 12, 16, 0, 0), 3599),          // today from its first instant
        session("six days ago", sessionAt(2026, 12, 10, 0, 1), 600),    // Thursday, the window's first day
        session("seven days ago", sessionAt(2026, 12, 9, 23, 59), 600), // not in the window
        session("tomorrow", sessionAt(2026, 12, 17, 0, 0), 600),        // not in the window
    };
    const auto days = WorkTimerSessionOverview::weeklyByDay(sessions, now, kBerlin, kEnglish);
    // The checks below index up to 6, so a wrong size has to stop the test here. Index 0 is the
    // 10th, index 6 is today.
    ASSERT_EQ(days.size(), 7);
    QStringList labels;
    for (const auto& day : days)
        labels << day.label;
    EXPECT_EQ(labels, (QStringList{"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"}));
    EXPECT_EQ(days[0].total, 600);
    EXPECT_EQ(days[5].total, 7200);
    EXPECT_EQ(days[6].total, 3599);
    EXPECT_EQ(days[1].total + days[2].total + days[3].total + days[4].total, 0);
}

TEST(WorkTimerSessionOverview, CompactDurationsAndBarHeights)
{
    // The heights fit 12 units an hour, held between 6 and 120: 1799 seconds would give 5.997 and
    // are raised to 6, while 25 hours would give 300 and are cut to 120. The text is cut down, not
    // rounded, and drops the minutes from one hour on, so 7199 seconds read "1h".
    const std::tuple<double, const char*, double> cases[] = {
        {0, "0m", 6},        {1799, "29m", 6},       {3599, "59m", 11.996666666666666},
        {3600, "1h", 12},    {7199, "1h", 23.996666666666666}, {36000, "10h", 120}, {90000, "25h", 120},
    };
    for (const auto& [seconds, text, height] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(WorkTimerSessionOverview::compactDuration(seconds), QString::fromLatin1(text));
        EXPECT_DOUBLE_EQ(WorkTimerSessionOverview::barHeight(seconds), height);
    }
}

TEST(WorkTimerSessionOverview, GroupsComeInTheirOrderWithTheDefaultFirst)
{
    const QList<WorkTimerSession> ordered{
        session("1", sessionAt(2025, 3, 1, 9), 60, QStringLiteral("beta"), QStringLiteral("Work")),
        session("2", sessionAt(2025, 2, 1, 9), 60, QStringLiteral("Alpha"), QStringLiteral("Ideas")),
        session("3", sessionAt(2024, 5, 1, 9), 60, std::nullopt, std::nullopt),
        session("4", sessionAt(2024, 4, 1, 9), 60, QStringLiteral("gamma"), QStringLiteral("General")),
        session("5", sessionAt(2024, 3, 1, 9), 60, QStringLiteral("uncategorized"), QStringLiteral("Contacts")),
    };
    EXPECT_EQ(titles(WorkTimerSessionOverview::groupedSessions(ordered, WorkTimerGroupingMode::none, kBerlin)), QStringList{"All Sessions"});
    EXPECT_EQ(titles(WorkTimerSessionOverview::groupedSessions(ordered, WorkTimerGroupingMode::year, kBerlin)), (QStringList{"2025", "2024"}));
    // The default group leads and the other names follow regardless of case, "Alpha" before
    // "beta". A project really named "uncategorized" keeps a group of its own, apart from sessions
    // without a project.
    EXPECT_EQ(titles(WorkTimerSessionOverview::groupedSessions(ordered, WorkTimerGroupingMode::project, kBerlin)),
              (QStringList{"Uncategorized", "Alpha", "beta", "gamma", "uncategorized"}));
    const auto byCategory = WorkTimerSessionOverview::groupedSessions(ordered, WorkTimerGroupingMode::category, kBerlin);
    // An unset category joins the sessions filed under "General", so sessions 3 and 4 share the
    // first group.
    EXPECT_EQ(titles(byCategory), (QStringList{"General", "Contacts", "Ideas", "Work"}));
    // Inside a group, session order stays.
    ASSERT_EQ(byCategory[0].sessions.size(), 2);
    EXPECT_EQ(byCategory[0].sessions[0].taskName, QStringLiteral("3"));
    // No sessions means no groups, not one empty "All Sessions" group.
    EXPECT_TRUE(WorkTimerSessionOverview::groupedSessions({}, WorkTimerGroupingMode::none, kBerlin).isEmpty());
}

TEST(WorkTimerTopicSummary, LongDurations)
{
    // Negative input reads as zero and leftover seconds are dropped. Hours run on past 24, so
    // 90061 seconds are 25 hours and 1 minute, and from one hour on the minutes are written even
    // when 0.
    const std::pair<double, const char*> cases[] = {{-5, "0m"}, {0, "0m"}, {59, "0m"}, {89.6, "1m"}, {3599, "59m"},
                                                    {3600, "1h 0m"}, {5400, "1h 30m"}, {90061, "25h 1m"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(WorkTimerTopicSummary::longDuration(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(WorkTimerTopicSummary, TopicsJoinTaskNamesIgnoringCaseAndSpacingNamedAfterTheNewest)
{
    const Date nine = sessionAt(2026, 12, 16, 9);
    // Three spellings of one topic add up to 3600 + 1800 + 1800 = 7200 of 9000 seconds, hence 80%.
    // All starts are equal here, and the heading takes the spelling that comes first in the list.
    const QList<WorkTimerSession> sessions{
        session(QStringLiteral("Review PR"), nine, 3600),
        session(QStringLiteral("  review   PR "), nine, 1800),
        session(QStringLiteral("Email"), nine, 1800),
        session(QStringLiteral("REVIEW pr"), nine, 1800),
    };
    EXPECT_EQ(WorkTimerTopicSummary::buildTopicSummary(sessions, QStringLiteral("Dec 16, 2026")),
              QStringLiteral("## Work Timer Summary by Topic\n"
                             "Generated Dec 16, 2026 \u00B7 4 sessions \u00B7 2h 30m total\n"
                             "\n"
                             "**Review PR** \u2014 2h 0m (80%, 3 sessions)\n"
                             "**Email** \u2014 30m (20%, 1 session)"));
    // Nothing worked: every share is 0; no sessions: the text ends after the empty line.
    EXPECT_TRUE(WorkTimerTopicSummary::buildTopicSummary({session("A", nine, 0)}, "D").endsWith("**A** \u2014 0m (0%, 1 session)"));
    EXPECT_EQ(WorkTimerTopicSummary::buildTopicSummary({}, "D"), QStringLiteral("## Work Timer Summary by Topic\nGenerated D \u00B7 0 sessions \u00B7 0m total\n"));
}

}  // namespace

// A session's start reads with the clock the rest of the application writes: "1:02 PM" in
// English, also under LANG=C (Qt's "C" locale, which ICU does not know), and 13:02 where the
// locale writes a 24-hour clock.
TEST(WorkTimerSessionOverview, StartTimesUseTheLocalesClock)
{
    struct Case {
        QLocale locale;
        const char* start;
        const char* day;
    };
    const Date start = sessionAt(2026, 12, 16, 13, 2);
    for (const Case& c : {Case{QLocale::c(), "Dec 16, 2026, 1:02\u202fPM", "Dec 16, 2026"},
                          Case{kEnglish, "Dec 16, 2026, 1:02\u202fPM", "Dec 16, 2026"},
                          Case{QLocale(QLocale::German, QLocale::Germany), "16.12.2026, 13:02", "16.12.2026"}}) {
        SCOPED_TRACE(c.locale.name().toStdString());
        using Text = WorkTimerSessionOverview::DateText;
        // U+202F takes several bytes in UTF-8, so the expected text is decoded with fromUtf8;
        // fromLatin1 would make a character of each byte.
        EXPECT_EQ(Text(Text::Style::startTime, kBerlin, c.locale)(start), QString::fromUtf8(c.start));
        EXPECT_EQ(Text(Text::Style::mediumDate, kBerlin, c.locale)(start), QString::fromUtf8(c.day));
    }
}
