#pragma once

// The application's end waits for the meeting it records: Quit, from the tray or the session's
// termination signal at a logout, is the user's own ending, so the meeting is stopped and saved as
// its stop chord saves it (its last chunk transcribed), and only then does the application end.
// The next start then has nothing to recover; only a crash or a kill leaves a meeting behind, which
// it recovers, marked interrupted. The wait is bounded (a transcription that never answers, a
// session that will not wait for long): past the limit, or when the end is asked for again, the
// application ends at once and what the meeting left on disk is recovered at the next start.
// Main thread only.

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace ploxen {

class MeetingRecordingViewModel;

class MeetingFinishBeforeQuit final : public QObject {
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

    explicit MeetingFinishBeforeQuit(Services services, QObject* parent = nullptr);
    ~MeetingFinishBeforeQuit() override;

    // The user or the session asks the application to end (`reason` for the log).
    void requestQuit(const QString& reason);
    // A meeting is being finished before the application ends.
    bool isWaitingForTheMeeting() const { return waiting_; }

private:
    bool meetingUnfinished() const;
    void meetingChanged();
    void quitNow(const QString& why);

    Services s_;
    bool waiting_ = false;
    bool quit_ = false;
    TimerHandle limit_;
    QMetaObject::Connection changed_;
};

}  // namespace ploxen
