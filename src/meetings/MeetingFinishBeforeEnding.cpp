#include "meetings/MeetingFinishBeforeEnding.h"

#include "meetings/MeetingRecordingViewModel.h"
#include "platform/Log.h"

namespace ploxen {

namespace {

LogLine quitLog()
{
    return LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("👋"));
}

LogLine accountLog()
{
    return LogLine(QStringLiteral("[MeetingFinishBeforeEnding]"));
}

}  // namespace

MeetingFinishBeforeEnding::MeetingFinishBeforeEnding(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    Q_ASSERT(s_.scheduler);
}

MeetingFinishBeforeEnding::~MeetingFinishBeforeEnding()
{
    limit_.cancel();
}

bool MeetingFinishBeforeEnding::meetingUnfinished() const
{
    // Recording, paused or finishing its transcription: what it recorded is not saved yet.
    return s_.meeting && (s_.meeting->isRecording() || s_.meeting->isFinalizingTranscription());
}

void MeetingFinishBeforeEnding::requestQuit(const QString& reason)
{
    if (quit_)
        return;
    if (quitAsked_) {
        quitNow(QStringLiteral("asked again"));
        return;
    }
    if (!meetingUnfinished()) {
        quitNow(QString());
        return;
    }
    quitLog().text(QStringLiteral("Quit: finishing the meeting first")).kv(QStringLiteral("reason"), reason);
    quitAsked_ = true;
    beginWaiting();
}

QCoro::Task<void> MeetingFinishBeforeEnding::finishBeforeAccountChange(QString reason, bool accountServes)
{
    if (!meetingUnfinished())
        co_return;
    if (!accountServes) {
        accountLog().text(QStringLiteral("Account change: the meeting's account cannot finish it; it is kept for recovery"))
            .kv(QStringLiteral("reason"), reason);
        co_return;
    }
    accountLog().text(QStringLiteral("Account change: finishing the meeting first")).kv(QStringLiteral("reason"), reason);
    const SharedCompletion<bool> finished = beginWaiting();
    const bool saved = co_await finished.wait();
    accountLog().text(saved ? QStringLiteral("Account change: the meeting was saved under its account")
                            : QStringLiteral("Account change: the meeting did not finish in time; it is kept for recovery"));
}

SharedCompletion<bool> MeetingFinishBeforeEnding::beginWaiting()
{
    if (waiting_ && finished_)
        return *finished_;
    waiting_ = true;
    const SharedCompletion<bool> finished;
    finished_ = finished;
    changed_ = connect(s_.meeting, &MeetingRecordingViewModel::changed, this, &MeetingFinishBeforeEnding::meetingChanged);
    QPointer<MeetingFinishBeforeEnding> self(this);
    limit_ = s_.scheduler->schedule(s_.wait, [self] {
        if (self && self->waiting_)
            self->endWaiting(QStringLiteral("the meeting did not finish in time"), false);
    });
    // As its stop chord stops it; a meeting already finishing goes on.
    if (s_.meeting->isRecording())
        s_.meeting->stopMeeting();
    meetingChanged();
    return finished;
}

void MeetingFinishBeforeEnding::meetingChanged()
{
    if (!waiting_ || meetingUnfinished())
        return;
    // Saved: the store's writes are queued, and the application's end flushes them.
    endWaiting(QStringLiteral("meeting saved"), true);
}

void MeetingFinishBeforeEnding::endWaiting(const QString& why, bool saved)
{
    if (!std::exchange(waiting_, false))
        return;
    limit_.cancel();
    disconnect(changed_);
    // On the next turn: the meeting's own steps finish before an account change that waited goes
    // on.
    if (const std::optional<SharedCompletion<bool>> finished = std::exchange(finished_, std::nullopt))
        s_.scheduler->schedule(Duration::zero(), [finished, saved] { finished->complete(saved); });
    if (quitAsked_)
        quitNow(why);
}

void MeetingFinishBeforeEnding::quitNow(const QString& why)
{
    if (std::exchange(quit_, true))
        return;
    // An account change that waits with the Quit goes on too.
    endWaiting(why, false);
    if (quitAsked_)
        quitLog().text(QStringLiteral("Quitting after the meeting")).kv(QStringLiteral("because"), why);
    // After the call that ended the wait returns: the meeting's own steps finish first.
    const std::function<void()> quit = s_.quit;
    s_.scheduler->schedule(Duration::zero(), [quit] {
        if (quit)
            quit();
    });
}

}  // namespace ploxen
