// The settings store's operations on the account's saved meetings. Every change is made on the
// main thread and written at once (a full copy of the list on the save queue), so the list on
// disk follows the last change; nothing is written with nobody signed in or while the account
// data is being replaced.

#include "settings/AccountCollections.h"

#include "records/RecordSupport.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"

#include <QLocale>
#include <QMap>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ploxen {

namespace {

const QString kMeetingDebugTag = QStringLiteral("[DEBUG]");

void meetingDebugLine(const QString& text)
{
    LogLine(kMeetingDebugTag, QStringLiteral("🔍")).text(text);
}

// "60.0", "59.9": the shortest form that reads back the same, with a fractional digit.
QString meetingDurationText(double seconds)
{
    QString text = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(seconds) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Whole seconds toward zero; none for a value no 64-bit integer holds.
std::optional<qint64> meetingWholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::abs(seconds) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(seconds));
}

}  // namespace

void AccountCollections::saveMeetingSession(const MeetingSession& session)
{
    const AccountDataLease lease = store_.accountScope().current();
    if (!isMainThread()) {
        QPointer<SettingsStore> store(&store_);
        QMetaObject::invokeMethod(
            &store_,
            [this, store, lease, session] {
                if (store && store_.accountScope().isCurrent(lease))
                    saveMeetingSession(session);
            },
            Qt::BlockingQueuedConnection);
        return;
    }
    meetingDebugLine(QStringLiteral("saveMeetingSession called - Session ID: ") + records::idText(session.id));
    meetingDebugLine(QStringLiteral("Transcript length: %1").arg(session.transcript.size()));
    meetingDebugLine(QStringLiteral("Duration: ") + meetingDurationText(session.duration) + QStringLiteral("s"));
    meetingDebugLine(QStringLiteral("Current sessions count before save: %1").arg(meetingSessions().size()));
    upsertMeetingSession(session);
    meetingDebugLine(QStringLiteral("Sessions count after upsert: %1").arg(meetingSessions().size()));
    saveMeetingSessionsAsync();

    // Recorded later on the main thread, and only for the account the meeting belongs to.
    QPointer<SettingsStore> store(&store_);
    const QString transcript = session.transcript;
    const std::optional<qint64> seconds = meetingWholeSeconds(session.duration);
    store_.scheduler().schedule(Duration::zero(), [store, lease, transcript, seconds] {
        if (!store || !store->synchronizesManagers() || !store->accountScope().isCurrent(lease))
            return;
        AssistantMemoryEvents* memory = store->services().assistantMemory;
        if (!memory)
            return;
        QMap<QString, QString> metadata;
        if (seconds)
            metadata.insert(QStringLiteral("duration"), QString::number(*seconds));
        memory->recordEvent(QStringLiteral("meetings"), QStringLiteral("Meeting captured"), transcript, metadata);
    });
}

void AccountCollections::upsertMeetingSession(const MeetingSession& session)
{
    meetingSessions.mutate([&](QList<MeetingSession>& sessions) {
        const auto found = std::find_if(sessions.begin(), sessions.end(), [&](const MeetingSession& s) { return s.id == session.id; });
        if (found != sessions.end())
            sessions.erase(found);
        sessions.prepend(session);
    });
}

bool AccountCollections::updateMeetingSession(const QUuid& id, const MeetingSessionUpdate& update)
{
    if (!isMainThread()) {
        // Queued with the store as context: Qt drops the call when the store is gone by then.
        const AccountDataLease lease = store_.accountScope().current();
        QMetaObject::invokeMethod(
            &store_,
            [this, lease, id, update] {
                if (store_.accountScope().isCurrent(lease))
                    updateMeetingSession(id, update);
            },
            Qt::QueuedConnection);
        return false;
    }
    const QList<MeetingSession> sessions = meetingSessions();
    const auto found = std::find_if(sessions.begin(), sessions.end(), [&](const MeetingSession& s) { return s.id == id; });
    if (found == sessions.end()) {
        LogLine(QStringLiteral("[SettingsStore]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("updateMeetingSession: session not found: ") + records::idText(id));
        return false;
    }
    const qsizetype index = found - sessions.begin();
    meetingSessions.mutate([&](QList<MeetingSession>& list) {
        MeetingSession& meeting = list[index];
        if (update.summary)
            meeting.summary = update.summary;
        if (update.keyPoints)
            meeting.keyPoints = update.keyPoints;
        if (update.summaryDocument)
            meeting.summaryDocument = update.summaryDocument;
        if (update.keyPointsDocument)
            meeting.keyPointsDocument = update.keyPointsDocument;
    });
    saveMeetingSessionsAsync();
    return true;
}

}  // namespace ploxen
