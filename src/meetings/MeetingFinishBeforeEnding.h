#pragma once

// The endings that wait for the meeting being recorded. Quit, from the tray or the session's
// termination signal at a logout, is the user's own ending, and so is a change of the signed-in
// account (a sign-out, another account signing in): the meeting is stopped and saved as its stop
// chord saves it (its last chunk transcribed) under its own account, and only then does the
// application end or the account change. The next start then has nothing to recover; only a
// crash or a kill leaves a meeting behind, which it recovers, marked interrupted. The wait is
// bounded (a transcription that never answers, a session that will not wait for long): past the
// limit, or when the end is asked for again, the ending goes on at once and what the meeting left
// on disk is recovered later, by the next start or by its account's next sign-in. Main thread
// only.

#include "platform/Scheduler.h"
#include "platform/SharedCompletion.h"

#include <QObject>
#include <QPointer>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class MeetingRecordingViewModel;

class MeetingFinishBeforeEnding final : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kMeetingWait = std::chrono::seconds(30);

    struct Services {
        // The meeting controller; none: the application ends at once.
        MeetingRecordingViewModel* meeting = nullptr;
        Scheduler* scheduler = nullptr;
        // Ends the application (its own termination steps run then).
        std::function<void()> quit;
        Duration wait = kMeetingWait;
    };

    explicit MeetingFinishBeforeEnding(Services services, QObject* parent = nullptr);
    ~MeetingFinishBeforeEnding() override;

    // The user or the session asks the application to end (`reason` for the log).
    void requestQuit(const QString& reason);
    // Asked by every change of the signed-in account while the account that goes is still
    // current; the change waits for it. With `accountServes` the account can still be used (a
    // sign-out, another account signing in): an unfinished meeting is stopped and saved first.
    // Without it (its session refused or gone) nothing can be finished under the account: the
    // meeting is left to the change, which sets it aside whole for the account's next sign-in.
    QCoro::Task<void> finishBeforeAccountChange(QString reason, bool accountServes);
    // A meeting is being finished before the application ends or the account changes.
    bool isWaitingForTheMeeting() const { return waiting_; }

private:
    bool meetingUnfinished() const;
    // Stops the meeting and starts the bounded wait (or joins the one that runs); what it gives
    // is completed on the turn after the wait ends, true when the meeting was saved.
    SharedCompletion<bool> beginWaiting();
    void meetingChanged();
    void endWaiting(const QString& why, bool saved);
    void quitNow(const QString& why);

    Services s_;
    bool waiting_ = false;
    bool quitAsked_ = false;
    bool quit_ = false;
    TimerHandle limit_;
    QMetaObject::Connection changed_;
    // The running wait's end.
    std::optional<SharedCompletion<bool>> finished_;
};

}  // namespace ploxen
