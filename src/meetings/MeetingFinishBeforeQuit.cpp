#include "meetings/MeetingFinishBeforeQuit.h"

#include "meetings/MeetingRecordingViewModel.h"
#include "platform/Log.h"

namespace ploxen {

namespace {

LogLine quitLog()
{
    return LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("👋"));
}

}  // namespace

MeetingFinishBeforeQuit::MeetingFinishBeforeQuit(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    Q_ASSERT(s_.scheduler);
}

MeetingFinishBeforeQuit::~MeetingFinishBeforeQuit()
{
    limit_.cancel();
}

bool MeetingFinishBeforeQuit::meetingUnfinished() const
{
    // Recording, paused or finishing its transcription: what it recorded is not saved yet.
    return s_.meeting && (s_.meeting->isRecording() || s_.meeting->isFinalizingTranscription());
}

void MeetingFinishBeforeQuit::requestQuit(const QString& reason)
{
    if (quit_)
        return;
    if (waiting_) {
        quitNow(QStringLiteral("asked again"));
        return;
    }
    if (!meetingUnfinished()) {
        quitNow(QString());
        return;
    }
    quitLog().text(QStringLiteral("Quit: finishing the meeting first")).kv(QStringLiteral("reason"), reason);
    waiting_ = true;
    changed_ = connect(s_.meeting, &MeetingRecordingViewModel::changed, this, &MeetingFinishBeforeQuit::meetingChanged);
    QPointer<MeetingFinishBeforeQuit> self(this);
    limit_ = s_.scheduler->schedule(s_.wait, [self] {
        if (self && self->waiting_)
            self->quitNow(QStringLiteral("the meeting did not finish in time"));
    });
    // As its stop chord stops it; a meeting already finishing goes on.
    if (s_.meeting->isRecording())
        s_.meeting->stopMeeting();
    meetingChanged();
}

void MeetingFinishBeforeQuit::meetingChanged()
{
    if (!waiting_ || meetingUnfinished())
        return;
    // Saved: the store's writes are queued, and the application's end flushes them.
    quitNow(QStringLiteral("meeting saved"));
}

void MeetingFinishBeforeQuit::quitNow(const QString& why)
{
    if (std::exchange(quit_, true))
        return;
    limit_.cancel();
    disconnect(changed_);
    const bool waited = std::exchange(waiting_, false);
    if (waited)
        quitLog().text(QStringLiteral("Quitting after the meeting")).kv(QStringLiteral("because"), why);
    // After the call that ended the wait returns: the meeting's own steps finish first.
    const std::function<void()> quit = s_.quit;
    s_.scheduler->schedule(Duration::zero(), [quit] {
        if (quit)
            quit();
    });
}

}  // namespace ploxen
