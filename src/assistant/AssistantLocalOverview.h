#pragma once

// The plain-text block that tells the assistant's model what the signed-in user's local data holds
// right now: lifetime dictation totals, counts of notes, note tasks, reminders, meetings, work
// sessions, research entries, app events and pending cards, the running work timer and countdown,
// the latest times, and short lists of the most recent items of each kind, including the user's
// own recent chat inputs. Rebuilt from the live collections on every call; never stored. Pure.

#include "assistant/AssistantLifeMemoryOverviewBuilder.h"
#include "assistant/AssistantMemoryRecords.h"
#include "platform/Date.h"
#include "records/HistoryEntry.h"
#include "records/MeetingSession.h"
#include "records/NoteEntry.h"
#include "records/ReminderEntry.h"
#include "records/TimerRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen::AssistantLocalOverview {

struct ResearchItem {
    QString question;
    QString answer;
    Date timestamp;
};

// The collections as their owners keep them: history, notes, meetings, research and events newest
// first, messages oldest first.
struct Inputs {
    qint64 localTotalWords = 0;
    qint64 syncedTotalWords = 0;
    qint64 syncedCloudWords = 0;
    QList<HistoryEntry> history;
    QList<NoteEntry> notes;
    QList<ReminderEntry> reminders;
    QList<MeetingSession> meetings;
    qsizetype workSessionCount = 0;
    std::optional<WorkTimerSnapshot> workTimer;
    std::optional<CountdownTimerSnapshot> countdown;
    QList<ResearchItem> research;
    QList<AssistantChatMessage> messages;
    QList<AssistantMemoryEvent> events;
    qsizetype pendingCards = 0;
    Date now;
    // How long ago (or in how long) a moment lies, abbreviated ("5 min. ago").
    std::function<QString(Date)> relative;
    // A medium date with a short time.
    std::function<QString(Date)> due;
    // Seconds as the timers show them ("04:05", "1:02:03").
    std::function<QString(double seconds)> clock;
};

// The block's lines joined with "\n"; the turn's own message (`excludingCurrentUserInput`, when it
// is the last stored user message) and forget requests are left out of the recent inputs; each
// section lists at most `maxItemsPerSection` items.
QString build(const Inputs& inputs, const std::optional<QString>& excludingCurrentUserInput, int maxItemsPerSection);

using AssistantLifeMemoryOverviewBuilder::compactSingleLine;

}  // namespace ploxen::AssistantLocalOverview
