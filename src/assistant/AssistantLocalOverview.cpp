#include "assistant/AssistantLocalOverview.h"

#include "assistant/AssistantForgetRequests.h"
#include "assistant/AssistantUtilityAnswers.h"
#include "records/LifetimeMetrics.h"

#include <QCollator>
#include <QStringList>

#include <algorithm>

namespace ploxen::AssistantLocalOverview {

namespace {

QString state(bool done)
{
    return done ? QStringLiteral("done") : QStringLiteral("open");
}

void appendSection(QStringList& lines, const QString& title, const QStringList& items)
{
    if (items.isEmpty())
        return;
    lines << QString() << title;
    for (const QString& item : items)
        lines << QStringLiteral("- ") + item;
}

}  // namespace

QString build(const Inputs& in, const std::optional<QString>& excludingCurrentUserInput, int maxItemsPerSection)
{
    const qsizetype limit = std::max(0, maxItemsPerSection);
    const auto relative = [&in](Date when) { return in.relative ? in.relative(when) : QString(); };
    const auto due = [&in](Date when) { return in.due ? in.due(when) : when.toDateTime().toString(Qt::ISODate); };

    const LifetimeDictationMetrics words =
        LifetimeMetrics::lifetimeDictationMetrics(in.localTotalWords, in.syncedTotalWords, in.syncedCloudWords, in.history.size());
    const LifetimeTimeSavedMetrics saved = LifetimeMetrics::lifetimeTimeSavedMetrics(in.localTotalWords, in.syncedTotalWords, in.syncedCloudWords, in.history);

    QList<ReminderEntry> openReminders;
    for (const ReminderEntry& reminder : in.reminders) {
        if (!reminder.isDone)
            openReminders.append(reminder);
    }
    QList<NoteTaskItem> tasks;
    qsizetype suggested = 0;
    for (const NoteEntry& note : in.notes) {
        tasks.append(note.tasks);
        suggested += note.suggestedTasks.size();
    }
    const qsizetype openTasks = std::count_if(tasks.cbegin(), tasks.cend(), [](const NoteTaskItem& task) { return !task.isDone; });

    QStringList lines{
        QStringLiteral("GLOBAL COUNTS"),
        QStringLiteral("- lifetime_dictated_words: ") + words.exactWords + QStringLiteral(" (") + words.compactWords + QLatin1Char(')'),
        QStringLiteral("- lifetime_time_saved: ") + saved.savedText + QStringLiteral(" (") + saved.exactSavedMinutes + QStringLiteral(" min)"),
        QStringLiteral("- dictation_sessions_local: ") + QString::number(in.history.size()),
        QStringLiteral("- notes_total: ") + QString::number(in.notes.size()),
        QStringLiteral("- note_tasks_open: ") + QString::number(openTasks),
        QStringLiteral("- note_tasks_done: ") + QString::number(tasks.size() - openTasks),
        QStringLiteral("- note_tasks_suggested: ") + QString::number(suggested),
        QStringLiteral("- reminders_open: ") + QString::number(openReminders.size()),
        QStringLiteral("- reminders_done: ") + QString::number(in.reminders.size() - openReminders.size()),
        QStringLiteral("- meetings_total: ") + QString::number(in.meetings.size()),
        QStringLiteral("- work_timer_sessions_total: ") + QString::number(in.workSessionCount),
        QStringLiteral("- research_entries_total: ") + QString::number(in.research.size()),
        QStringLiteral("- assistant_events_total: ") + QString::number(in.events.size()),
        QStringLiteral("- pending_action_cards: ") + QString::number(in.pendingCards),
    };
    if (const auto& timer = in.workTimer) {
        double elapsed = in.now.secondsSince(timer->startedAt) - timer->accumulatedPausedSeconds;
        if (timer->pauseStartedAt)
            elapsed -= in.now.secondsSince(*timer->pauseStartedAt);
        const qint64 minutes = qint64(std::max(0.0, elapsed) / 60);
        lines << QStringLiteral("- active_work_timer: ") + compactSingleLine(timer->taskName, 64) + QStringLiteral(" (")
                     + AssistantUtilityResponseBuilder::coarseHourDayDurationLabel(minutes) + QLatin1Char(')');
    } else {
        lines << QStringLiteral("- active_work_timer: none");
    }
    if (const auto& countdown = in.countdown) {
        const double remaining = std::max(0.0, countdown->remainingSeconds);
        lines << QStringLiteral("- active_countdown: ") + compactSingleLine(countdown->label.value_or(QStringLiteral("Countdown")), 50)
                     + QStringLiteral(" (") + (in.clock ? in.clock(remaining) : QString::number(qint64(remaining))) + QStringLiteral(" remaining)");
    } else {
        lines << QStringLiteral("- active_countdown: none");
    }
    if (!in.history.isEmpty())
        lines << QStringLiteral("- latest_dictation_at: ") + relative(in.history.first().timestamp);
    if (!in.notes.isEmpty())
        lines << QStringLiteral("- latest_note_at: ") + relative(in.notes.first().createdAt);
    const auto byDue = [](const ReminderEntry& a, const ReminderEntry& b) {
        return a.dueAt.secondsSinceReferenceDate() < b.dueAt.secondsSinceReferenceDate();
    };
    if (!openReminders.isEmpty()) {
        QList<ReminderEntry> sorted = openReminders;
        std::stable_sort(sorted.begin(), sorted.end(), byDue);
        lines << QStringLiteral("- next_reminder_due: ") + due(sorted.first().dueAt);
    }

    QStringList items;
    for (const HistoryEntry& entry : in.history.mid(0, limit))
        items << compactSingleLine(entry.originalTranscription(), 110) + QStringLiteral(" [") + relative(entry.timestamp) + QLatin1Char(']');
    appendSection(lines, QStringLiteral("RECENT DICTATIONS"), items);

    items.clear();
    for (const NoteEntry& note : in.notes.mid(0, limit))
        items << compactSingleLine(note.text, 110) + QStringLiteral(" [") + note.categoryName() + QStringLiteral(", ") + relative(note.createdAt)
                     + QLatin1Char(']');
    appendSection(lines, QStringLiteral("RECENT NOTES"), items);

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<NoteTaskItem> orderedTasks = tasks;
    std::stable_sort(orderedTasks.begin(), orderedTasks.end(), [&collator](const NoteTaskItem& a, const NoteTaskItem& b) {
        if (a.isDone != b.isDone)
            return !a.isDone;
        if (a.dueAt.has_value() != b.dueAt.has_value())
            return a.dueAt.has_value();
        if (a.dueAt && b.dueAt)
            return a.dueAt->secondsSinceReferenceDate() < b.dueAt->secondsSinceReferenceDate();
        return collator.compare(a.text, b.text) < 0;
    });
    items.clear();
    for (const NoteTaskItem& task : orderedTasks.mid(0, limit))
        items << compactSingleLine(task.text, 100) + QStringLiteral(" [") + state(task.isDone)
                     + (task.dueAt ? QStringLiteral(", due ") + due(*task.dueAt) : QString()) + QLatin1Char(']');
    appendSection(lines, QStringLiteral("RECENT NOTE TASKS"), items);

    QList<ReminderEntry> orderedReminders = in.reminders;
    std::stable_sort(orderedReminders.begin(), orderedReminders.end(), [&byDue](const ReminderEntry& a, const ReminderEntry& b) {
        if (a.isDone != b.isDone)
            return !a.isDone;
        return byDue(a, b);
    });
    items.clear();
    for (const ReminderEntry& reminder : orderedReminders.mid(0, limit))
        items << compactSingleLine(reminder.text, 100) + QStringLiteral(" [") + state(reminder.isDone) + QStringLiteral(", due ") + due(reminder.dueAt)
                     + QLatin1Char(']');
    appendSection(lines, QStringLiteral("RECENT REMINDERS"), items);

    items.clear();
    for (const MeetingSession& meeting : in.meetings.mid(0, limit))
        items << compactSingleLine(meeting.summary && !meeting.summary->isEmpty() ? *meeting.summary : meeting.transcript, 110) + QStringLiteral(" [")
                     + relative(meeting.timestamp) + QLatin1Char(']');
    appendSection(lines, QStringLiteral("RECENT MEETINGS"), items);

    items.clear();
    for (const ResearchItem& entry : in.research.mid(0, limit))
        items << compactSingleLine(entry.question, 80) + QStringLiteral(" -> ") + compactSingleLine(entry.answer, 90) + QStringLiteral(" [")
                     + relative(entry.timestamp) + QLatin1Char(']');
    appendSection(lines, QStringLiteral("RECENT RESEARCH"), items);

    QList<AssistantChatMessage> messages = AssistantForgetRequests::withoutForgetTurns(in.messages);
    const QString current = excludingCurrentUserInput.value_or(QString()).trimmed();
    if (!current.isEmpty() && !messages.isEmpty() && messages.last().role == AssistantMessageRole::user && messages.last().content.trimmed() == current)
        messages.removeLast();
    items.clear();
    for (qsizetype i = messages.size() - 1; i >= 0 && items.size() < limit; --i) {
        if (messages[i].role == AssistantMessageRole::user)
            items << compactSingleLine(messages[i].content, 110) + QStringLiteral(" [") + relative(messages[i].createdAt) + QLatin1Char(']');
    }
    appendSection(lines, QStringLiteral("RECENT USER INPUTS"), items);

    items.clear();
    for (const AssistantMemoryEvent& event : in.events.mid(0, limit))
        items << compactSingleLine(event.title, 70) + QStringLiteral(": ") + compactSingleLine(event.body, 90) + QStringLiteral(" [") + relative(event.createdAt)
                     + QLatin1Char(']');
    appendSection(lines, QStringLiteral("RECENT APP EVENTS"), items);

    return lines.join(QLatin1Char('\n'));
}

}  // namespace ploxen::AssistantLocalOverview
