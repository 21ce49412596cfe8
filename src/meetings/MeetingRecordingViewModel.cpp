/*
 * Runs a meeting from the readiness check through recording, stop and insights, and tells its
 * observers through changed(). The session object feeds audio to the transcriber; the segments
 * come back by callback, are collected here and rewritten to a journal in the chunk folder, from
 * which recovery rebuilds a meeting that was cut short. Work that waits holds a shared alive flag
 * and an account lease, and a request number where newer work can replace it, and checks them
 * after the wait before it touches members. A change of account ends the running work, then loads
 * the new account's last meeting.
 */
#include "meetings/MeetingRecordingViewModel.h"

#include "meetings/MeetingPostProcessingCoordinator.h"
#include "audio/DiskAudioRecorder.h"
#include "meetings/MeetingTranscriptExportFormatter.h"
#include "records/AppNotifications.h"
#include "records/JsonCoding.h"
#include "records/RecordSupport.h"
#include "settings/SettingsStore.h"
#include "platform/Async.h"
#include "platform/ControlCharacters.h"
#include "platform/FileRemoval.h"
#include "platform/LocaleDateText.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cmath>

namespace ploxen {

namespace {

// A segment or line with just this text carries no words. It is filtered out wherever text is
// collected: live segments, the final merge, the transcript snapshot and recovery.
const QString kTranscriptionErrorMarker = QStringLiteral("[TRANSCRIPTION ERROR]");
const QString kLastMeetingKey = QStringLiteral("lastMeetingSession");
// Beside the chunk audio in the session folder: the segments transcribed so far, rewritten whole
// after each one, so that a meeting the application did not live to stop can be recovered.
const QString kMeetingJournalName = QStringLiteral("transcribed-segments.json");
// Beside the segments in that file: how many chunks had closed and the seconds they cover.
const QString kJournalClosedChunks = QStringLiteral("closedChunks");
// Both counters are added to the journal after SavedMeetingSession has been turned into JSON, so
// the last-meeting record does not have them. Recovery reads a missing one as 0.
const QString kJournalClosedChunkSeconds = QStringLiteral("closedChunkSeconds");

void controllerLog(const QString& text)
{
    LogLine(QStringLiteral("[MeetingRecordingViewModel]")).text(text);
}

bool isTranscriptionErrorMarker(const QString& text)
{
    // The whole trimmed text has to match; a sentence that merely contains the marker stays in the
    // transcript.
    return text.trimmed() == kTranscriptionErrorMarker;
}

// Written whole or not at all: an earlier file of the name stays until the new one is complete.
std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and commit() puts it in place of the old one. The
    // result of write() needs no check of its own, because commit() fails after a write error. If
    // the function returns early, the temporary file is discarded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(bytes);
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

// A transcript stored before its text was cleaned may still hold control characters.
std::optional<QString> writeExportText(const QString& path, const QString& text)
{
    return writeWholeFile(path, withoutControlCharacters(text).toUtf8());
}

// One existing extension is enough to count the name as taken, since the three files of an export
// share one base name.
bool bundleExists(const QString& folder, const QString& base)
{
    for (const char* extension : {".txt", ".md", ".srt"}) {
        if (QFileInfo::exists(folder + QLatin1Char('/') + base + QLatin1String(extension)))
            return true;
    }
    return false;
}

}  // namespace

// --- The last-meeting record --------------------------------------------------------------------

QJsonObject SavedMeetingSession::toJson() const
{
    QJsonObject object;
    json::putOptional(object, QStringLiteral("sessionId"), sessionId);
    json::putOptionalFiniteDate(object, QStringLiteral("timestamp"), timestamp);
    object.insert(QStringLiteral("segments"), TranscriptSegment::toJsonList(segments));
    json::putFiniteNumber(object, QStringLiteral("elapsedTime"), elapsedTime, 0);
    json::putOptional(object, QStringLiteral("summaryText"), summaryText);
    json::putOptional(object, QStringLiteral("keyPoints"), keyPoints);
    if (summaryDocument)
        object.insert(QStringLiteral("summaryDocument"), summaryDocument->toJson());
    if (keyPointsDocument)
        object.insert(QStringLiteral("keyPointsDocument"), keyPointsDocument->toJson());
    json::putOptional(object, QStringLiteral("languageHint"), languageHint);
    return object;
}

std::optional<SavedMeetingSession> SavedMeetingSession::fromJson(const QJsonValue& value)
{
    // Reads all fields first and asks the reader once at the end, so the record is taken whole or
    // not at all. The empty list that stands in for unreadable segments just lets the reading go
    // on; it does not by itself make the record valid.
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    SavedMeetingSession saved;
    saved.sessionId = reader.optionalUuid(QStringLiteral("sessionId"));
    saved.timestamp = reader.optionalDate(QStringLiteral("timestamp"));
    saved.segments = reader.requiredRecord<QList<TranscriptSegment>>(QStringLiteral("segments"), &TranscriptSegment::fromJsonList)
                         .value_or(QList<TranscriptSegment>());
    saved.elapsedTime = reader.requiredDouble(QStringLiteral("elapsedTime"));
    saved.summaryText = reader.optionalString(QStringLiteral("summaryText"));
    saved.keyPoints = reader.optionalString(QStringLiteral("keyPoints"));
    saved.summaryDocument = reader.optionalRecord<MeetingSummaryDocument>(QStringLiteral("summaryDocument"), &MeetingSummaryDocument::fromJson);
    saved.keyPointsDocument =
        reader.optionalRecord<MeetingKeyPointsDocument>(QStringLiteral("keyPointsDocument"), &MeetingKeyPointsDocument::fromJson);
    saved.languageHint = reader.optionalString(QStringLiteral("languageHint"));
    if (!reader.ok())
        return std::nullopt;
    return saved;
}

// --- The controller -----------------------------------------------------------------------------

MeetingRecordingViewModel::MeetingRecordingViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
{
    // The lease has to be taken before loadLastSession, which opens the account's defaults through
    // it. The observer is added after the first load, so an account change is handled on a
    // controller that is already set up.
    accountLease_ = deps_.accountScope.current();
    transcriptionReadiness_ = deps_.currentReadiness();
    controllerLog(QStringLiteral("Initialized"));
    loadLastSession();
    scheduleInterruptedMeetingRecovery();
    accountObserver_ = deps_.notifications.addObserver(
        AccountDataScope::kAccountDataDidChange, &deps_.accountScope, [this](const Notification&) { replaceAccountSession(); }, this);
}

MeetingRecordingViewModel::~MeetingRecordingViewModel()
{
    *alive_ = false;
    // Coroutines and scheduled calls keep their own copy of the alive flag, cleared just above,
    // and turn back when they resume. Cancelling the tokens also ends their waits early instead of
    // leaving them to run out.
    timer_.cancel();
    stopToken_.cancel();
    insightToken_.cancel();
    recoveryToken_.cancel();
}

double MeetingRecordingViewModel::nowSeconds() const
{
    // Counts seconds on the same scale that Date(double) takes, so the result serves both for
    // differences and for building a Date, as beginRecording does for the start time.
    return Date::fromDateTime(deps_.scheduler.clock().wallNow()).secondsSinceReferenceDate();
}

QString MeetingRecordingViewModel::formatTimestamp(double seconds)
{
    // Fractions are cut off, not rounded, and a negative, infinite or NaN value counts as 0. For
    // 3725.9 the whole seconds are 3725, which split into 1 hour, 2 minutes and 5 seconds:
    // "01:02:05". Two digits are a minimum width, so 100 hours print as "100:00:00".
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? static_cast<qint64>(seconds) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString MeetingRecordingViewModel::statusText() const
{
    // Several of these states can hold at once, and the first match wins. An exportable meeting
    // that is being summarized therefore shows "Summarizing", and "Ready to Export" comes ahead of
    // the readiness texts.
    if (isSaving_)
        return QStringLiteral("Saving");
    if (isPreparingToRecord_)
        return QStringLiteral("Checking Transcription");
    if (isFinalizingTranscription_)
        return QStringLiteral("Finishing Transcription");
    if (postProcessingState_ == MeetingPostProcessingState::summarizing)
        return QStringLiteral("Summarizing");
    if (postProcessingState_ == MeetingPostProcessingState::extractingKeyPoints)
        return QStringLiteral("Extracting Key Points");
    if (isRecording_)
        return isPaused_ ? QStringLiteral("Paused") : QStringLiteral("Recording");
    if (canExport_)
        return QStringLiteral("Ready to Export");
    if (transcriptionReadiness_.canStartRecording())
        return QStringLiteral("Ready");
    return transcriptionReadiness_.title();
}

QStringList MeetingRecordingViewModel::summaryActionItems() const
{
    QStringList out;
    if (!summaryDocument_)
        return out;
    // An item with an owner reads "Send budget (Finance)", one without just "Send budget".
    for (const MeetingActionItem& item : summaryDocument_->actionItems)
        out << (item.owner ? item.headline + QStringLiteral(" (") + *item.owner + QStringLiteral(")") : item.headline);
    return out;
}

bool MeetingRecordingViewModel::hasSummaryOutput() const
{
    return summaryDocument_.has_value() || (summaryText_ && !summaryText_->trimmed().isEmpty());
}

QString MeetingRecordingViewModel::languageHint() const
{
    // The meeting's own language wins unless it is blank or "auto"; then the dictation language is
    // used, and "auto" only when that is blank too. A meeting on "auto" with dictation set to "de"
    // gives "de".
    const QString meeting = meetingLanguageHint_.trimmed();
    if (!meeting.isEmpty() && meeting != QLatin1String("auto"))
        return meeting;
    const QString dictation = deps_.settings.language().trimmed();
    return dictation.isEmpty() ? QStringLiteral("auto") : dictation;
}

void MeetingRecordingViewModel::setFailure(const QString& message, const QString& status)
{
    // Kept apart from errorMessage_ so that the cause is still known at the end:
    // finishStoppedMeeting shows it when no transcript was captured, in place of its general text.
    lastMeetingFailureMessage_ = message;
    errorMessage_ = message;
    statusMessage_ = status;
    Q_EMIT changed();
}

void MeetingRecordingViewModel::cancelPostProcessingTask()
{
    // Raising the number makes landInsight drop a result that still arrives for the old request,
    // even if the cancellation came too late to stop its job. The coordinator finds the job by the
    // meeting's id, so this has to run before sessionId_ is changed or reset; beginRecording,
    // loadSession, clearSession and replaceAccountSession keep that order.
    ++insightRequest_;
    insightToken_.cancel();
    postProcessingIsSummary_.reset();
    if (sessionId_)
        deps_.processingCoordinator.cancelProcessing(*sessionId_);
    postProcessingState_ = MeetingPostProcessingState::idle;
}

void MeetingRecordingViewModel::toggleRecording()
{
    if (isRecording_)
        stopMeeting();
    else
        startMeeting();
}

void MeetingRecordingViewModel::startMeeting()
{
    // Keeps a second press from launching another start while one is being prepared or a stopped
    // meeting is still finishing. prepareAndStartMeeting tests the same flags again for itself.
    if (isRecording_ || isFinalizingTranscription_ || isPreparingToRecord_)
        return;
    startDetached(prepareAndStartMeeting(), QStringLiteral("meeting start"));
}

QCoro::Task<void> MeetingRecordingViewModel::prepareAndStartMeeting()
{
    const AccountDataLease lease = accountLease_;
    if (isRecording_ || isFinalizingTranscription_ || isPreparingToRecord_)
        co_return;
    // Set before the wait, so that a start requested during the readiness check is turned away by
    // the guards.
    isPreparingToRecord_ = true;
    errorMessage_.reset();
    statusMessage_ = QStringLiteral("Checking transcription access");
    deps_.presentation.showMeetingProcessingCompact(QStringLiteral("Checking access"), 0.18);
    Q_EMIT changed();
    const QString dictation = deps_.settings.language().trimmed();
    const QString language = dictation.isEmpty() ? QStringLiteral("auto") : dictation;
    const std::shared_ptr<bool> alive = alive_;
    const MeetingTranscriptionReadiness readiness = co_await deps_.resolveReadiness(language);
    // The wait may outlast the controller, the account or the wish to record: clearSession,
    // loadSession and an account change clear isPreparingToRecord_, and a start that finds it
    // cleared gives up. The alive flag is tested first because the other two conditions read
    // members.
    if (!*alive || !deps_.accountScope.isCurrent(lease) || !isPreparingToRecord_)
        co_return;
    transcriptionReadiness_ = readiness;
    isPreparingToRecord_ = false;
    if (readiness.canStartRecording()) {
        beginRecording(language);
        co_return;
    }
    // The readiness body explains the refusal in the error line, while its title serves as the
    // short status and as the compact outcome. No session was created, so there is nothing to
    // undo.
    setFailure(readiness.body(), readiness.title());
    deps_.presentation.showMeetingOutcomeCompact(readiness.title(), true, std::nullopt);
    deps_.presentation.playError();
}

void MeetingRecordingViewModel::beginRecording(const QString& meetingLanguage)
{
    const AccountDataLease lease = accountLease_;
    if (isRecording_ || isFinalizingTranscription_)
        return;
    // Runs while sessionId_ still names the previous meeting, whose insight job is the one to
    // cancel. Raising stopRequest_ then keeps an older finishWhenTranscribed from writing its end
    // into the new meeting.
    cancelPostProcessingTask();
    ++stopRequest_;
    stopToken_.cancel();
    sessionId_ = QUuid::createUuid();
    elapsedTime_ = 0;
    elapsedTimeBeforePause_ = 0;
    transcript_.clear();
    segments_.clear();
    summaryText_.reset();
    keyPoints_.reset();
    summaryDocument_.reset();
    keyPointsDocument_.reset();
    summaryRefusal_.reset();
    keyPointsRefusal_.reset();
    // Set before the callbacks can run, because segmentFrom dereferences it to turn a segment's
    // time into an offset from the start.
    sessionStartTime_ = Date(nowSeconds());
    errorMessage_.reset();
    lastRecordingNotchRefresh_ = 0;
    lastMeetingFailureMessage_.reset();
    meetingLanguageHint_ = meetingLanguage;
    closedChunks_ = 0;
    closedChunkSeconds_ = 0;
    session_ = deps_.makeSession();

    const std::shared_ptr<bool> alive = alive_;
    // Shared by the callbacks below. The alive flag comes first, since the lease test reads deps_
    // through this; the captured lease is the one of the meeting's own account, not whichever is
    // current later.
    const auto wanted = [this, alive, lease] { return *alive && deps_.accountScope.isCurrent(lease); };
    session_->onTranscriptUpdate = [this, wanted](const QString& text) {
        if (!wanted())
            return;
        transcript_ = text;
        Q_EMIT changed();
    };
    // Each accepted segment rewrites the journal at once, so a meeting that is cut short loses no
    // segment that had arrived and could be written.
    session_->onSegmentComplete = [this, wanted](const StreamingTranscriptionSegment& segment) {
        if (!wanted() || !sessionStartTime_ || isTranscriptionErrorMarker(segment.text))
            return;
        segments_.append(segmentFrom(segment));
        keepTranscribedSegments();
        Q_EMIT changed();
    };
    session_->onRecordingFailure = [this, wanted](const QString& error) {
        if (wanted())
            setFailure(QStringLiteral("Recording failed: ") + error, QStringLiteral("Recording failed"));
    };
    session_->onTranscriptionFailure = [this, wanted](const QString& error) {
        if (wanted())
            setFailure(QStringLiteral("Transcription failed: ") + error, QStringLiteral("Transcription failed"));
    };
    session_->onChunkComplete = [this, wanted](const AudioChunk& chunk) {
        // closedChunks_ is one more than the highest index seen, so an index below it has been
        // counted. With 2 chunks closed, a 30 second chunk #2 raises the count to 3 and the
        // covered time by 30; announced again, 2 is below 3 and its time is not added twice.
        if (!wanted() || chunk.index < closedChunks_)
            return;
        closedChunks_ = chunk.index + 1;
        closedChunkSeconds_ += chunk.duration;
        keepTranscribedSegments();
    };
    // The callbacks are in place before this call, so nothing the recorder or transcriber reports
    // from here on is missed. isRecording_ is set after it, and before the first journal, whose
    // elapsed time depends on that flag.
    session_->startMeeting(*sessionId_, meetingLanguage);
    isRecording_ = true;
    isPaused_ = false;
    canExport_ = false;
    recordingStartTime_ = nowSeconds();
    // The start time and the language are kept from the first moment, for a meeting that is cut
    // short before its first words are transcribed.
    keepTranscribedSegments();
    statusMessage_ = QStringLiteral("Meeting started (") + meetingLanguage + QStringLiteral(")");
    deps_.presentation.showMeetingRecordingCompact(0, 0.08, QStringLiteral("Meeting"));
    startTimer();
    Q_EMIT changed();
}

TranscriptSegment MeetingRecordingViewModel::segmentFrom(const StreamingTranscriptionSegment& segment) const
{
    // Needs sessionStartTime_ to be set; the callers check it first. The offset is the segment's
    // time less the meeting's start: a start at 1000 s and a segment at 1042.5 s give 42.5. The
    // absolute time is kept beside it.
    return TranscriptSegment::make(segment.text, segment.startTime.secondsSince(*sessionStartTime_), segment.startTime, segment.chunkIndex,
                                   std::nullopt, segment.wordTimings);
}

void MeetingRecordingViewModel::startTimer()
{
    // Cancels the pending tick first, so that a resume does not leave two chains running side by
    // side.
    timer_.cancel();
    const std::shared_ptr<bool> alive = alive_;
    // A repeating 1/30 s tick, each scheduling the next. Only the scheduled call holds the tick:
    // one that held itself would never be freed once the ticks stop.
    auto tick = std::make_shared<std::function<void()>>();
    const std::weak_ptr<std::function<void()>> self = tick;
    *tick = [this, alive, self] {
        // Returning without scheduling is what ends the chain, after a pause or a stop. The alive
        // flag guards the reads of members that follow it.
        if (!*alive || !isRecording_ || isPaused_)
            return;
        updateTimer();
        // The lock succeeds while a tick runs, because the scheduled call holds the function.
        // timer_ is replaced on each tick, so cancelling it reaches the call that is pending now
        // and not one that has already run.
        if (const auto next = self.lock())
            timer_ = deps_.scheduler.schedule(std::chrono::microseconds(33333), [next] { (*next)(); });
    };
    timer_ = deps_.scheduler.schedule(std::chrono::microseconds(33333), [tick] { (*tick)(); });
}

void MeetingRecordingViewModel::updateTimer()
{
    // Time is the sum of the finished stretches plus the running one: 60 s banked at a pause and
    // 15 s since the resume give 75. It is worked out anew from the clock on each tick, so late or
    // lost ticks do not add up to an error.
    double elapsed = elapsedTimeBeforePause_;
    if (recordingStartTime_ && !isPaused_)
        elapsed += nowSeconds() - *recordingStartTime_;
    elapsedTime_ = elapsed;
    const double raw = session_ ? double(session_->recorder().getCurrentAudioLevel()) : 0.0;
    // The curve lifts quiet sound and caps loud sound: a raw level of 0.05 becomes 0.29 and,
    // raised to 0.72, about 0.41, while anything from roughly 0.17 upwards reaches 1. The inner
    // max keeps a negative base out of pow, which would return NaN.
    const double target = std::min(std::pow(std::max(raw, 0.0) * 5.8, 0.72), 1.0);
    const double decayed = audioLevel_ * (isPaused_ ? 0.8 : 0.86);
    // The meter jumps up at once and falls slowly. After a peak of 1, silence gives 0.86, then
    // about 0.74, and drops below one half at the fifth tick.
    audioLevel_ = std::max(target, decayed);
    const double now = nowSeconds();
    // The compact view is refreshed less often than changed() is emitted. At 33 ms a tick, four
    // ticks make about 133 ms and fall short of 0.14 s, so roughly every fifth tick gets through.
    // beginRecording resets the mark to 0, which lets the first tick of a meeting pass.
    if (isRecording_ && now - lastRecordingNotchRefresh_ >= 0.14) {
        lastRecordingNotchRefresh_ = now;
        deps_.presentation.showMeetingRecordingCompact(elapsed, audioLevel_,
                                                       isPaused_ ? QStringLiteral("Meeting paused") : QStringLiteral("Meeting"));
    }
    Q_EMIT changed();
}

void MeetingRecordingViewModel::pauseMeeting()
{
    if (!isRecording_ || isPaused_)
        return;
    // Banks the running stretch. recordingStartTime_ keeps its old value during the pause, so code
    // that adds the running stretch has to test isPaused_ first, or the same seconds would count
    // twice.
    if (recordingStartTime_)
        elapsedTimeBeforePause_ += nowSeconds() - *recordingStartTime_;
    if (session_)
        session_->pauseMeeting();
    isPaused_ = true;
    timer_.cancel();
    deps_.presentation.showMeetingRecordingCompact(elapsedTimeBeforePause_, 0.05, QStringLiteral("Meeting paused"));
    statusMessage_ = QStringLiteral("Paused");
    Q_EMIT changed();
}

void MeetingRecordingViewModel::resumeMeeting()
{
    if (!isRecording_ || !isPaused_)
        return;
    if (session_)
        session_->resumeMeeting();
    // Cleared before startTimer, whose ticks stop as soon as they see a paused meeting. The new
    // start time opens a fresh stretch; the earlier ones are already in elapsedTimeBeforePause_,
    // and the pause itself is not counted.
    isPaused_ = false;
    recordingStartTime_ = nowSeconds();
    startTimer();
    deps_.presentation.showMeetingRecordingCompact(elapsedTimeBeforePause_, audioLevel_, QStringLiteral("Meeting"));
    statusMessage_ = QStringLiteral("Recording");
    Q_EMIT changed();
}

void MeetingRecordingViewModel::stopMeeting()
{
    if (!isRecording_)
        return;
    cancelPostProcessingTask();
    // A paused meeting has banked its last stretch in pauseMeeting, so only a running one adds it
    // here.
    if (!isPaused_ && recordingStartTime_)
        elapsedTimeBeforePause_ += nowSeconds() - *recordingStartTime_;
    elapsedTime_ = elapsedTimeBeforePause_;
    timer_.cancel();
    isRecording_ = false;
    isPaused_ = false;
    // Blocks a new start until the remaining chunks are transcribed. isRecording_ is already false
    // by then, so this flag alone tells the guards that the meeting is not finished.
    isFinalizingTranscription_ = true;
    canExport_ = false;
    statusMessage_ = QStringLiteral("Finishing transcription");
    deps_.presentation.showMeetingProcessingCompact(QStringLiteral("Finishing transcript"), 0.92);
    Q_EMIT changed();
    ++stopRequest_;
    stopToken_.cancel();
    // A cancelled token stays cancelled, so this stop needs a new one. The number raised above is
    // passed along with the session and the lease, and together they let the coroutine tell later
    // whether its stop is still the current one.
    stopToken_ = CancellationToken();
    startDetached(finishWhenTranscribed(session_, accountLease_, stopRequest_), QStringLiteral("meeting stop"));
}

QCoro::Task<void> MeetingRecordingViewModel::finishWhenTranscribed(std::shared_ptr<MeetingRecordingSession> session, AccountDataLease lease,
                                                                   quint64 stop)
{
    // The session arrives as a shared pointer held by the coroutine, so it lives through the wait
    // even if the controller lets go of session_ meanwhile.
    const std::shared_ptr<bool> alive = alive_;
    QList<StreamingTranscriptionSegment> finalSegments;
    if (session) {
        // The wait is bounded: chunks that are still not transcribed by then are dropped and the
        // meeting is saved with what arrived.
        const CancellationToken token = stopToken_;
        const TimerHandle deadline = deps_.scheduler.schedule(stopTimeout, [token] { token.cancel(); });
        finalSegments = co_await session->endMeeting(token);
        // Without this the timer would still fire after a quick finish and cancel a token nobody
        // waits on any more.
        deadline.cancel();
    }
    // beginRecording, a further stop and an account change each raise stopRequest_, so a wait that
    // ends after one of them writes nothing.
    if (!*alive || stop != stopRequest_ || !deps_.accountScope.isCurrent(lease))
        co_return;
    finishStoppedMeeting(finalSegments);
}

void MeetingRecordingViewModel::finishStoppedMeeting(const QList<StreamingTranscriptionSegment>& finalSegments)
{
    // The language has to be read before session_ is reset below: for an "auto" meeting the
    // transcriber may have locked on to one, and the saved records should carry it.
    if (session_)
        meetingLanguageHint_ = session_->resolvedLanguageHint();
    mergeMissingFinalSegments(finalSegments);
    isFinalizingTranscription_ = false;
    session_.reset();
    // Built after the merge, so that segments which arrived only with the end of the wait are part
    // of the text that is saved.
    transcript_ = buildTranscriptSnapshot();
    const bool empty = transcript_.trimmed().isEmpty();
    canExport_ = !empty;
    statusMessage_ = empty ? QStringLiteral("Meeting stopped - no transcript captured") : QStringLiteral("Meeting stopped");
    deps_.presentation.showMeetingOutcomeCompact(empty ? QStringLiteral("No transcript captured") : QStringLiteral("Meeting saved"), empty,
                                                 std::nullopt);
    if (!empty) {
        deps_.presentation.playMeetingEnded();
        errorMessage_.reset();
    } else {
        deps_.presentation.playError();
        // A recording or transcription failure reported during the meeting explains the empty
        // result better than the general text, so it is preferred.
        errorMessage_ = lastMeetingFailureMessage_.value_or(QStringLiteral("No transcript captured"));
    }
    // The last-meeting record is written even for an empty meeting, whereas the meeting list below
    // takes only one with words and an id.
    saveSession();
    if (sessionId_ && !empty) {
        // The timestamp here is the time of the stop, while the last-meeting record and the
        // journal hold the start. Recovery follows the same convention by storing the start plus
        // the duration.
        deps_.settings.saveMeetingSession(MeetingSession{.id = *sessionId_,
                                                         .transcript = transcript_,
                                                         .timestamp = Date(nowSeconds()),
                                                         .duration = elapsedTime_,
                                                         .summary = summaryText_,
                                                         .keyPoints = keyPoints_,
                                                         .summaryDocument = summaryDocument_,
                                                         .keyPointsDocument = keyPointsDocument_,
                                                         .languageHint = meetingLanguageHint_});
    }
    Q_EMIT changed();
}

void MeetingRecordingViewModel::mergeMissingFinalSegments(const QList<StreamingTranscriptionSegment>& finalSegments)
{
    if (!sessionStartTime_)
        return;
    for (const StreamingTranscriptionSegment& segment : finalSegments) {
        if (isTranscriptionErrorMarker(segment.text))
            continue;
        const double relative = segment.startTime.secondsSince(*sessionStartTime_);
        // A final segment usually came through the callback already. It counts as the same one
        // when chunk, text and time agree, the time to within 0.05 s: 12.00 and 12.03 match, 12.00
        // and 12.10 do not. Comparing the text too keeps two different sentences of one chunk
        // apart.
        const bool present = std::any_of(segments_.begin(), segments_.end(), [&](const TranscriptSegment& s) {
            return s.chunkIndex == segment.chunkIndex && std::abs(s.relativeTime - relative) < 0.05 && s.text == segment.text;
        });
        if (!present)
            segments_.append(segmentFrom(segment));
    }
}

QString MeetingRecordingViewModel::buildTranscriptSnapshot() const
{
    QStringList texts;
    // Segments are the preferred source and are joined by blanks. Only when none of them holds
    // usable text is transcript_ read line by line, so "Hello", the error marker and "Bye" on
    // three lines become "Hello" and "Bye" on two.
    for (const TranscriptSegment& segment : segments_) {
        if (!isTranscriptionErrorMarker(segment.text))
            texts << segment.text;
    }
    if (!texts.isEmpty())
        return texts.join(QLatin1Char(' '));
    QStringList lines;
    for (const QString& line : transcript_.split(QLatin1Char('\n'))) {
        if (!isTranscriptionErrorMarker(line))
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void MeetingRecordingViewModel::replaceAccountSession()
{
    if (session_) {
        // A meeting the account change did not wait for (recording, paused, or finishing its last
        // chunks) is not given up, and is set aside before anything here ends its work: its
        // segments so far are written beside the audio not yet transcribed, and the folder waits
        // among its own account's meetings for that account's next sign-in, which recovers it
        // into Recent as a meeting cut short.
        keepTranscribedSegments();
        // Comes after the journal is written, which needs session_, sessionId_ and the elapsed
        // time, and before the stop token is cancelled below, so an end already under way wakes up
        // to find the session set aside and deletes nothing.
        session_->setAsideForAccountChange();
        session_.reset();
        controllerLog(QStringLiteral("The account changed during a meeting; it is kept for its account to recover"));
    }
    // From here the old account's work is ended before its state is cleared. The insight job is
    // looked up by sessionId_, which is reset further down, and the two raised numbers turn away
    // results still on their way.
    cancelPostProcessingTask();
    ++stopRequest_;
    stopToken_.cancel();
    recoveryToken_.cancel();
    // The next account's recovery needs a token that has not been cancelled.
    recoveryToken_ = CancellationToken();
    recoveringFolders_.clear();
    recoveryDeferred_ = false;
    closedChunks_ = 0;
    closedChunkSeconds_ = 0;
    timer_.cancel();
    // Work started earlier compares the lease it captured, not this member, so moving the member
    // on does not make old work look current.
    accountLease_ = deps_.accountScope.current();
    isRecording_ = isPaused_ = isSaving_ = isPreparingToRecord_ = isFinalizingTranscription_ = false;
    recordingStartTime_.reset();
    sessionStartTime_.reset();
    sessionId_.reset();
    elapsedTimeBeforePause_ = elapsedTime_ = audioLevel_ = 0;
    transcript_.clear();
    segments_.clear();
    summaryText_.reset();
    keyPoints_.reset();
    summaryDocument_.reset();
    keyPointsDocument_.reset();
    summaryRefusal_.reset();
    keyPointsRefusal_.reset();
    canExport_ = false;
    exportedFileURL_.reset();
    exportedFilePaths_.clear();
    showExportSuccess_ = false;
    errorMessage_.reset();
    statusMessage_.reset();
    lastMeetingFailureMessage_.reset();
    meetingLanguageHint_ = QStringLiteral("auto");
    transcriptionReadiness_ = MeetingTranscriptionReadiness();
    deps_.presentation.hideMeetingCompact(false);
    // Runs after the fields are cleared, because it returns without touching them when the new
    // account has no readable last meeting. The recovery is scheduled under the new lease.
    loadLastSession();
    scheduleInterruptedMeetingRecovery();
    Q_EMIT changed();
}

void MeetingRecordingViewModel::handleTranscriptionReadinessAction()
{
    // Signing in and adding a key are handed to other parts of the application by notification.
    // The remaining two cases start the meeting, which checks the readiness again.
    switch (transcriptionReadiness_.primaryAction()) {
    case MeetingTranscriptionReadiness::Action::login:
        deps_.notifications.post(QString(AppNotifications::tuskelShowCentralAccountAuth), nullptr, {{QStringLiteral("mode"), QStringLiteral("signin")}});
        break;
    case MeetingTranscriptionReadiness::Action::addKey:
        deps_.notifications.post(QString(AppNotifications::showTranscriptionSettings));
        break;
    case MeetingTranscriptionReadiness::Action::none:
    case MeetingTranscriptionReadiness::Action::retry: startMeeting(); break;
    }
}

void MeetingRecordingViewModel::refreshTranscriptionReadiness()
{
    transcriptionReadiness_ = deps_.currentReadiness();
    // An interrupted meeting whose audio could not be transcribed before tries again once it can.
    if (recoveryDeferred_ && transcriptionReadiness_.canStartRecording())
        startDetached(recoverInterruptedMeetings(), QStringLiteral("interrupted meeting recovery"));
    Q_EMIT changed();
}

// --- Meetings the application did not live to stop -----------------------------------------------

void MeetingRecordingViewModel::keepTranscribedSegments()
{
    // The journal belongs in the session's chunk folder and is identified by the meeting's id, so
    // without either there is nothing to write.
    if (!session_ || !sessionId_)
        return;
    const std::optional<QString> folder = session_->recorder().sessionDirectory();
    // The folder goes with the meeting's end; a segment that lands after it keeps nothing.
    if (!folder || !QFileInfo(*folder).isDir())
        return;
    // Three cases: while recording, the banked time plus the running stretch; while paused, the
    // banked time alone; after the stop, elapsedTime_, which stopMeeting has fixed.
    double elapsed = elapsedTimeBeforePause_;
    if (!isRecording_)
        elapsed = elapsedTime_;
    else if (!isPaused_ && recordingStartTime_)
        elapsed += nowSeconds() - *recordingStartTime_;
    // The fields are filled by position, so a field added to SavedMeetingSession has to be matched
    // here and in saveSession. The four empty ones are the summary, the key points and their
    // documents, which a running meeting does not have yet.
    const SavedMeetingSession kept{sessionId_, sessionStartTime_, segments_, elapsed, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                   session_->resolvedLanguageHint()};
    QJsonObject journal = kept.toJson();
    journal.insert(kJournalClosedChunks, closedChunks_);
    journal.insert(kJournalClosedChunkSeconds, closedChunkSeconds_);
    // A failed write is logged and the meeting goes on. The previous journal stays readable, and
    // the next segment or closed chunk tries again.
    if (const auto error = writeWholeFile(*folder + QLatin1Char('/') + kMeetingJournalName, QJsonDocument(journal).toJson(QJsonDocument::Compact)))
        controllerLog(QStringLiteral("Could not keep the transcribed segments: ") + *error);
}

void MeetingRecordingViewModel::scheduleInterruptedMeetingRecovery()
{
    // On the next turn, once the settings store has loaded this account's meetings.
    const AccountDataLease lease = accountLease_;
    const std::shared_ptr<bool> alive = alive_;
    deps_.scheduler.schedule(Duration::zero(), [this, alive, lease] {
        // Tests both the lease from the time of scheduling and the controller's present one, so a
        // recovery does not start if the account has changed or the controller still holds an
        // outdated lease.
        if (*alive && deps_.accountScope.isCurrent(lease) && deps_.accountScope.isCurrent(accountLease_))
            startDetached(recoverInterruptedMeetings(), QStringLiteral("interrupted meeting recovery"));
    });
}

QCoro::Task<void> MeetingRecordingViewModel::recoverInterruptedMeetings()
{
    const AccountDataLease lease = accountLease_;
    const std::shared_ptr<bool> alive = alive_;
    const std::optional<QString> root = DiskAudioRecorder::accountMeetingsFolder(deps_.documentsFolder(), lease);
    if (!root || !QFileInfo(*root).isDir())
        co_return;
    // Cleared at the start of a run and set again by a meeting that has to wait, so after the run
    // it tells whether refreshTranscriptionReadiness should try once more.
    recoveryDeferred_ = false;
    const std::optional<QString> running = session_ ? session_->recorder().sessionDirectory() : std::nullopt;
    QStringList folders;
    for (const QFileInfo& entry : QDir(*root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden)) {
        const QString folder = entry.absoluteFilePath();
        // Only folders named by a UUID are taken for meetings, so others under this root are left
        // alone. The folder of the meeting in progress is skipped too, since a recovery ends by
        // removing the folder, and so is one that another run is working on.
        if (!QUuid::fromString(entry.fileName()).isNull() && !(running && QFileInfo(*running).absoluteFilePath() == folder)
            && !recoveringFolders_.contains(folder))
            folders << folder;
    }
    int recovered = 0;
    for (const QString& folder : folders) {
        // Marks the folder for the length of the wait, during which a readiness refresh may start
        // a second run. The mark is taken off only after the alive flag has been tested, because
        // the set is a member.
        recoveringFolders_.insert(folder);
        QCoro::Task<bool> recovering = recoverInterruptedMeeting(folder, lease);
        const bool saved = co_await std::move(recovering);
        if (!*alive)
            co_return;
        recoveringFolders_.remove(folder);
        if (!deps_.accountScope.isCurrent(lease))
            co_return;
        // Counts the meetings that were stored. Folders that were merely cleaned up or put off do
        // not count, and without a stored meeting no banner appears.
        recovered += saved ? 1 : 0;
    }
    if (recovered > 0)
        deps_.presentation.showBanner(recovered == 1 ? QStringLiteral("An interrupted meeting was recovered into Recent")
                                                     : QStringLiteral("%1 interrupted meetings were recovered into Recent").arg(recovered),
                                      4.8);
}

QCoro::Task<bool> MeetingRecordingViewModel::recoverInterruptedMeeting(QString folder, AccountDataLease lease)
{
    const std::shared_ptr<bool> alive = alive_;
    QFile journal(folder + QLatin1Char('/') + kMeetingJournalName);
    QJsonObject journalObject;
    if (journal.open(QIODevice::ReadOnly))
        journalObject = QJsonDocument::fromJson(journal.readAll()).object();
    journal.close();
    // An absent, empty or unreadable journal gives an empty object and so no record. Recovery then
    // goes on with the audio alone, and takes the id from the folder's name.
    const std::optional<SavedMeetingSession> kept = journalObject.isEmpty() ? std::nullopt : SavedMeetingSession::fromJson(journalObject);
    const qint64 closedChunks = kept ? qint64(journalObject.value(kJournalClosedChunks).toDouble(0)) : 0;
    const double closedSeconds = kept ? journalObject.value(kJournalClosedChunkSeconds).toDouble(0) : 0;
    const QUuid id = kept && kept->sessionId ? *kept->sessionId : QUuid::fromString(QFileInfo(folder).fileName());

    // The transcript by chunk: what was transcribed while the meeting ran, then what was not.
    QList<std::pair<qint64, QString>> texts;
    QSet<qint64> transcribed;
    if (kept) {
        // The chunk is marked before its text is looked at, so one whose segment turned out blank
        // is not sent for transcription a second time.
        for (const TranscriptSegment& segment : kept->segments) {
            transcribed.insert(segment.chunkIndex);
            if (!isTranscriptionErrorMarker(segment.text) && !segment.text.trimmed().isEmpty())
                texts.append({segment.chunkIndex, segment.text});
        }
    }
    // The chunks that had closed are counted by the time they covered (their audio may be gone,
    // transcribed); the rest, the one being recorded among them, by the audio that reached the disk.
    const QList<AudioChunk> chunks = DiskAudioRecorder::recoverChunks(folder);
    double recorded = closedSeconds;
    QList<AudioChunk> untranscribed;
    std::optional<QDateTime> lastAudio;
    for (const AudioChunk& chunk : chunks) {
        // With 3 closed chunks covering 90 s and audio left for #2 and #3, only #3 is added, as #2
        // is within the 90 s: a #3 of 12 s gives 102 s. Whether a chunk still needs transcribing
        // is decided separately, by the indexes found in the journal.
        if (chunk.index >= closedChunks)
            recorded += chunk.duration;
        if (!transcribed.contains(chunk.index) && chunk.duration > 0)
            untranscribed.append(chunk);
        // Keeps the latest end of the audio on disk, in case the journal has no start time to
        // reckon from.
        const QDateTime end = chunk.startTime.addMSecs(qint64(chunk.duration * 1000));
        if (!lastAudio || end > *lastAudio)
            lastAudio = end;
    }
    const QList<MeetingSession> stored = deps_.settings.meetingSessions();
    // A meeting that is already in the list is not transcribed or stored again; its leftover
    // folder is just removed below.
    const bool known = std::any_of(stored.begin(), stored.end(), [&](const MeetingSession& s) { return s.id == id; });

    if (!known && !untranscribed.isEmpty() && deps_.makeTranscriber) {
        // The meeting's own language comes from the journal. Without it the hint of the
        // controller's current state is used.
        const QString language = kept && kept->languageHint ? *kept->languageHint : languageHint();
        const MeetingTranscriptionReadiness readiness = co_await deps_.resolveReadiness(language);
        if (!*alive || !deps_.accountScope.isCurrent(lease))
            co_return false;
        if (!readiness.canStartRecording()) {
            // Its audio is not given up: the next chance to transcribe it tries again.
            recoveryDeferred_ = true;
            controllerLog(QStringLiteral("Interrupted meeting kept until it can be transcribed: ") + readiness.title());
            // Returns ahead of the removal at the end of this function, which is what keeps the
            // audio for the next attempt.
            co_return false;
        }
        controllerLog(QStringLiteral("Transcribing %1 chunks of an interrupted meeting").arg(untranscribed.size()));
        const std::unique_ptr<StreamingTranscriber> transcriber = deps_.makeTranscriber();
        transcriber->startSession(id, language);
        for (const AudioChunk& chunk : untranscribed)
            transcriber->processChunk(chunk);
        const CancellationToken token = recoveryToken_;
        const TimerHandle deadline = deps_.scheduler.schedule(stopTimeout, [token] { token.cancel(); });
        const QList<StreamingTranscriptionSegment> fresh = co_await transcriber->endSession(token);
        deadline.cancel();
        if (!*alive || !deps_.accountScope.isCurrent(lease))
            co_return false;
        for (const StreamingTranscriptionSegment& segment : fresh) {
            if (!isTranscriptionErrorMarker(segment.text) && !segment.text.trimmed().isEmpty())
                texts.append({segment.chunkIndex, segment.text});
        }
    }

    bool saved = false;
    if (!texts.isEmpty() && !known) {
        // Journal texts stand ahead of the fresh ones, so they are ordered by chunk: 0 and 2 from
        // the journal with a fresh 1 become 0, 1, 2. The sort is stable, which keeps several
        // segments of one chunk in the order they were spoken and added.
        std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList words;
        for (const auto& [index, text] : texts)
            words << text;
        const double elapsed = kept && std::isfinite(kept->elapsedTime) && kept->elapsedTime > 0 ? kept->elapsedTime : 0;
        // The journal's elapsed time stops at its last write, and the audio may reach further, so
        // the longer of the two is taken.
        const double duration = std::max(elapsed, recorded);
        // The end is the start plus the duration when the journal has a start, else the end of the
        // last audio on disk, else the present moment. A start at 1000 s with a duration of 102 s
        // is stored as 1102 s.
        const Date end = kept && kept->timestamp ? Date(kept->timestamp->secondsSinceReferenceDate() + duration)
                         : lastAudio                ? Date::fromDateTime(*lastAudio)
                                                    : Date(nowSeconds());
        deps_.settings.saveMeetingSession(MeetingSession{.id = id,
                                                         .transcript = words.join(QLatin1Char(' ')),
                                                         .timestamp = end,
                                                         .duration = duration,
                                                         .languageHint = kept ? kept->languageHint : std::nullopt,
                                                         .interrupted = true});
        saved = true;
        controllerLog(QStringLiteral("Recovered interrupted meeting with %1 segments").arg(texts.size()));
    }
    // What is left of the meeting (its journal, its audio, or nothing at all) goes: the folder is
    // never used again.
    if (const auto removed = FileRemoval::remove(DiskAudioRecorder::meetingsRoot(deps_.documentsFolder()), folder); !removed)
        controllerLog(QStringLiteral("Could not remove an old meeting folder: ") + removed.error());
    co_return saved;
}

// --- The last meeting ---------------------------------------------------------------------------

void MeetingRecordingViewModel::loadLastSession()
{
    // Each early return leaves the fields as they are, so the caller has to have cleared them; the
    // constructor starts with fresh ones and replaceAccountSession resets them.
    const auto suite = deps_.accountScope.defaults(accountLease_);
    if (!suite)
        return;
    const QByteArray bytes = suite->dataValue(kLastMeetingKey).value_or(QByteArray());
    if (bytes.isEmpty())
        return;
    const auto saved = SavedMeetingSession::fromJson(QJsonDocument::fromJson(bytes).object());
    if (!saved)
        return;
    segments_ = saved->segments;
    elapsedTime_ = saved->elapsedTime;
    sessionId_ = saved->sessionId;
    summaryText_ = saved->summaryText;
    keyPoints_ = saved->keyPoints;
    summaryDocument_ = saved->summaryDocument;
    keyPointsDocument_ = saved->keyPointsDocument;
    meetingLanguageHint_ = saved->languageHint.value_or(QStringLiteral("auto"));
    sessionStartTime_ = saved->timestamp;
    // Export writes out segments, so they decide whether it is offered, not the joined text below.
    canExport_ = !segments_.isEmpty();
    QStringList texts;
    for (const TranscriptSegment& segment : segments_)
        texts << segment.text;
    transcript_ = texts.join(QLatin1Char(' '));
    controllerLog(QStringLiteral("Loaded previous session with %1 segments").arg(segments_.size()));
}

void MeetingRecordingViewModel::saveSession()
{
    // Keeps a meeting of one account from being written as another's last meeting once the account
    // has changed.
    if (!deps_.accountScope.isCurrent(accountLease_))
        return;
    const SavedMeetingSession saved{sessionId_,      sessionStartTime_, segments_,         elapsedTime_,        summaryText_,
                                    keyPoints_,      summaryDocument_,  keyPointsDocument_, meetingLanguageHint_};
    const auto suite = deps_.accountScope.defaults(accountLease_);
    if (!suite)
        return;
    suite->setData(kLastMeetingKey, QJsonDocument(saved.toJson()).toJson(QJsonDocument::Compact));
}

void MeetingRecordingViewModel::clearSession()
{
    // A running meeting has to be stopped first; clearing beneath it would take away the id and
    // start time that its segments rely on.
    if (isRecording_)
        return;
    cancelPostProcessingTask();
    // Only the last-meeting record goes. The list of meetings kept by the settings is not touched.
    if (const auto suite = deps_.accountScope.defaults(accountLease_))
        suite->remove(kLastMeetingKey);
    sessionId_.reset();
    sessionStartTime_.reset();
    isFinalizingTranscription_ = isPreparingToRecord_ = false;
    segments_.clear();
    transcript_.clear();
    elapsedTime_ = 0;
    summaryText_.reset();
    keyPoints_.reset();
    summaryDocument_.reset();
    keyPointsDocument_.reset();
    summaryRefusal_.reset();
    keyPointsRefusal_.reset();
    canExport_ = false;
    deps_.presentation.hideMeetingCompact(true);
    errorMessage_.reset();
    lastMeetingFailureMessage_.reset();
    statusMessage_ = QStringLiteral("Session cleared");
    Q_EMIT changed();
}

void MeetingRecordingViewModel::loadSession(const MeetingSession& session)
{
    // Uses the id of the meeting shown until now, so it comes before the fields are replaced.
    cancelPostProcessingTask();
    timer_.cancel();
    session_.reset();
    isRecording_ = isPaused_ = isSaving_ = isFinalizingTranscription_ = isPreparingToRecord_ = false;
    recordingStartTime_.reset();
    elapsedTimeBeforePause_ = elapsedTime_ = session.duration;
    sessionId_ = session.id;
    meetingLanguageHint_ = session.languageHint.value_or(QStringLiteral("auto"));
    sessionStartTime_ = session.timestamp;
    transcript_ = session.transcript;
    summaryText_ = session.summary;
    keyPoints_ = session.keyPoints;
    summaryDocument_ = session.summaryDocument;
    keyPointsDocument_ = session.keyPointsDocument;
    summaryRefusal_.reset();
    keyPointsRefusal_.reset();
    lastMeetingFailureMessage_.reset();
    errorMessage_.reset();
    exportedFileURL_.reset();
    exportedFilePaths_.clear();
    showExportSuccess_ = false;
    const QString trimmed = session.transcript.trimmed();
    canExport_ = !trimmed.isEmpty();
    statusMessage_ = hasSummaryOutput() ? QStringLiteral("Loaded meeting") : QStringLiteral("Loaded meeting transcript");
    // A stored meeting has its text but no segments, so the whole transcript becomes a single one
    // at offset 0. Export and the transcript snapshot then work as usual, with one "[00:00:00]"
    // stamp ahead of the text.
    segments_.clear();
    if (!trimmed.isEmpty())
        segments_.append(TranscriptSegment::make(trimmed, 0, session.timestamp, 0));
    // The opened meeting becomes the last meeting, so it is the one shown after the next launch.
    saveSession();
    Q_EMIT changed();
}

MeetingSession MeetingRecordingViewModel::currentSessionSnapshot()
{
    // The new id is stored, not just returned, so later snapshots of the same meeting share it and
    // cancelPostProcessingTask can name the job started with it.
    if (!sessionId_)
        sessionId_ = QUuid::createUuid();
    return MeetingSession{.id = *sessionId_,
                          .transcript = buildTranscriptSnapshot(),
                          .timestamp = sessionStartTime_.value_or(Date(nowSeconds())),
                          .duration = elapsedTime_,
                          .summary = summaryText_,
                          .keyPoints = keyPoints_,
                          .summaryDocument = summaryDocument_,
                          .keyPointsDocument = keyPointsDocument_,
                          .languageHint = languageHint()};
}

bool MeetingRecordingViewModel::shouldAutoGenerateSummaryOnOpen() const
{
    // Asks for a summary on opening only when there is text to work on, nothing is running and
    // neither a document nor a non-blank summary text exists.
    return canExport_ && postProcessingState_ == MeetingPostProcessingState::idle && !hasSummaryOutput()
           && !buildTranscriptSnapshot().trimmed().isEmpty();
}

// --- Transcript export --------------------------------------------------------------------------

QString MeetingRecordingViewModel::buildTranscriptContent(const QList<TranscriptSegment>& segments, double elapsed, Date now)
{
    QString body;
    // A time stamp opens the first paragraph and each one that follows a gap of more than 300 s.
    // The gap is measured from the segment before, not from the last stamp: offsets 0, 30 and 400
    // put "[00:06:40]" before the third, as 400 less 30 is 370, while 0, 200 and 400 stay in one
    // paragraph.
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const TranscriptSegment& segment = segments[i];
        const QString stamp = QStringLiteral("[") + formatTimestamp(segment.relativeTime) + QStringLiteral("] ");
        if (i == 0)
            body += stamp + segment.text;
        else if (segment.relativeTime - segments[i - 1].relativeTime > 300)
            body += QStringLiteral("\n\n") + stamp + segment.text;
        else
            body += QLatin1Char(' ') + segment.text;
    }
    // If no locale text can be made, the header falls back to the ISO form of the date.
    const QString date = localeDateText(now, LocaleDateStyle::longDateShortTime).value_or(now.toDateTime().toString(Qt::ISODate));
    const QString rule(32, QLatin1Char('='));
    return QStringList{QStringLiteral("Meeting Transcript - ") + date, rule, QString(), body, QString(), rule,
                       QStringLiteral("Total Duration: ") + formatTimestamp(elapsed), QStringLiteral("Total Segments: %1").arg(segments.size())}
        .join(QLatin1Char('\n'));
}

void MeetingRecordingViewModel::dismissExportSuccess()
{
    if (!showExportSuccess_)
        return;
    showExportSuccess_ = false;
    Q_EMIT changed();
}

void MeetingRecordingViewModel::exportTranscriptFromView()
{
    startDetached(exportTranscript(), QStringLiteral("meeting transcript export"));
}

QCoro::Task<std::optional<QString>> MeetingRecordingViewModel::exportTranscript()
{
    const AccountDataLease lease = accountLease_;
    // Refused before isSaving_ is set, so this way out has no flag to clear.
    if (segments_.isEmpty()) {
        errorMessage_ = QStringLiteral("No transcript to export");
        Q_EMIT changed();
        co_return std::nullopt;
    }
    isSaving_ = true;
    Q_EMIT changed();
    const Date now(nowSeconds());
    const QString stamp = now.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString base = QStringLiteral("Meeting_Transcript_") + stamp;
    std::optional<QString> error;
    const QString documents = deps_.documentsFolder();
    QString folder;
    if (documents.isEmpty()) {
        error = QStringLiteral("Could not find documents directory");
    } else {
        folder = documents + QStringLiteral("/Ploxen/Exports");
        if (!QDir().mkpath(folder))
            error = QStringLiteral("Failed to write transcript file");
        // A second export within the same second gets a name of its own instead of replacing the
        // first one's files.
        const QString first = base;
        // The numbering starts at 2: with "X" taken, the next export is "X_2", then "X_3". The
        // suffix is put on the first name each time, so it does not grow to "X_2_3". The loop ends
        // at once if the folder could not be made.
        for (int n = 2; !error && bundleExists(folder, base); ++n)
            base = first + QStringLiteral("_%1").arg(n);
    }
    const QString textPath = folder + QLatin1Char('/') + base + QStringLiteral(".txt");
    const QString markdownPath = folder + QLatin1Char('/') + base + QStringLiteral(".md");
    const QString subtitlePath = folder + QLatin1Char('/') + base + QStringLiteral(".srt");
    // The files are written in turn and the first failure skips those after it, so the error shown
    // is the one that stopped the export.
    if (!error)
        error = writeExportText(textPath, buildTranscriptContent(segments_, elapsedTime_, now));
    if (!error)
        error = writeExportText(markdownPath, MeetingTranscriptExportFormatter::markdown(segments_, now, elapsedTime_));
    if (!error)
        error = writeExportText(subtitlePath, MeetingTranscriptExportFormatter::srt(segments_, elapsedTime_));
    isSaving_ = false;
    if (!deps_.accountScope.isCurrent(lease)) {
        Q_EMIT changed();
        co_return std::nullopt;
    }
    if (error) {
        errorMessage_ = QStringLiteral("Failed to export: ") + *error;
        statusMessage_ = errorMessage_;
        Q_EMIT changed();
        co_return std::nullopt;
    }
    // The text file stands for the whole bundle as the result; the list beside it names all three
    // files.
    exportedFileURL_ = textPath;
    exportedFilePaths_ = {textPath, markdownPath, subtitlePath};
    showExportSuccess_ = true;
    statusMessage_ = QStringLiteral("Exported transcript bundle: ") + base;
    // The files are not shown by themselves: the alert's "Show in Files" is the user's choice.
    Q_EMIT changed();
    co_return textPath;
}

// --- Insight requests ---------------------------------------------------------------------------

void MeetingRecordingViewModel::requestSummaryGeneration()
{
    // A new request replaces the running one: its job is cancelled first, so the coordinator
    // does not refuse the new one as already running, and the old one's late end changes nothing.
    cancelPostProcessingTask();
    // Set after the cancellation, which resets it. The number passed below is the one the
    // cancellation has just raised, so this request is the current one until the next
    // cancellation.
    postProcessingIsSummary_ = true;
    startDetached(performInsight(true, insightRequest_), QStringLiteral("meeting summary"));
}

void MeetingRecordingViewModel::requestKeyPointsExtraction()
{
    cancelPostProcessingTask();
    // Follows the cancellation for the same reason as in requestSummaryGeneration; false stands
    // for key points.
    postProcessingIsSummary_ = false;
    startDetached(performInsight(false, insightRequest_), QStringLiteral("meeting key points"));
}

void MeetingRecordingViewModel::cancelPostProcessing()
{
    // Both values are read first, because the cancellation resets them, and they decide which
    // status text is shown, if any.
    const std::optional<bool> running = postProcessingIsSummary_;
    const bool wasRunning = postProcessingState_ != MeetingPostProcessingState::idle;
    cancelPostProcessingTask();
    if (wasRunning && running)
        statusMessage_ = *running ? QStringLiteral("Summary cancelled") : QStringLiteral("Key points cancelled");
    errorMessage_.reset();
    Q_EMIT changed();
}

QCoro::Task<void> MeetingRecordingViewModel::performInsight(bool summary, quint64 request)
{
    const AccountDataLease lease = accountLease_;
    const std::shared_ptr<bool> alive = alive_;
    // Where none can be made, its pane says why, in the words of the error line.
    std::optional<QString>& refusal = summary ? summaryRefusal_ : keyPointsRefusal_;
    // Clears the reason from an earlier attempt. The reference picks the summary's or the key
    // points' field, so one pane's refusal does not show in the other.
    refusal.reset();
    if (isRecording_ || isFinalizingTranscription_ || isPreparingToRecord_) {
        errorMessage_ = summary ? QStringLiteral("Stop recording before generating summary")
                                : QStringLiteral("Stop recording before generating key points");
        refusal = errorMessage_;
        postProcessingIsSummary_.reset();
        Q_EMIT changed();
        co_return;
    }
    // Brings the text up to date from the segments, without error markers, before it is tested for
    // being blank.
    if (canExport_)
        transcript_ = buildTranscriptSnapshot();
    if (!canExport_ || transcript_.trimmed().isEmpty()) {
        // A meeting without words (a blank reopened one too) says so, rather than asking to stop
        // a recording that is not running.
        errorMessage_ = summary ? QStringLiteral("No transcript available to summarize")
                                : QStringLiteral("No transcript available to extract key points");
        refusal = errorMessage_;
        postProcessingIsSummary_.reset();
        Q_EMIT changed();
        co_return;
    }
    // The request began by cancelling the previous token, so the job needs a new one. The local
    // copy stays with this job even when a later request replaces the member.
    insightToken_ = CancellationToken();
    const CancellationToken token = insightToken_;
    postProcessingState_ = summary ? MeetingPostProcessingState::summarizing : MeetingPostProcessingState::extractingKeyPoints;
    Q_EMIT changed();
    // Taken before the wait, so the job works on the meeting as it was when asked for. It also
    // makes sure the meeting has an id under which the job can be cancelled.
    const MeetingSession snapshot = currentSessionSnapshot();
    std::optional<MeetingInsightError> failed;
    const QString hint = languageHint();
    bool current = false;
    if (summary) {
        QCoro::Task<Result<MeetingSummaryDocument, MeetingInsightError>> job = deps_.processingCoordinator.generateSummary(snapshot, hint, token);
        // The landing writes a failure through the pointer into this coroutine's own frame, which
        // stays alive while it waits.
        QCoro::Task<bool> landing = landInsight(std::move(job), request, lease, &failed);
        current = co_await std::move(landing);
    } else {
        QCoro::Task<Result<MeetingKeyPointsDocument, MeetingInsightError>> job = deps_.processingCoordinator.extractKeyPoints(snapshot, hint, token);
        QCoro::Task<bool> landing = landInsight(std::move(job), request, lease, &failed);
        current = co_await std::move(landing);
    }
    // When the result was turned away, the state already belongs to a newer request or another
    // account, so it is not set back to idle here.
    if (!current || !*alive)
        co_return;
    if (!failed) {
        errorMessage_.reset();
        // Stores the last-meeting record again, now with the document and text that applyInsight
        // has put in place.
        saveSession();
    } else if (failed->kind == MeetingInsightError::Kind::cancelled) {
        // A cancellation reported by the job is not an error: it changes the status but leaves no
        // error text and no refusal in the pane.
        statusMessage_ = summary ? QStringLiteral("Summary cancelled") : QStringLiteral("Key points cancelled");
        errorMessage_.reset();
    } else {
        errorMessage_ = failed->description;
        (summary ? summaryRefusal_ : keyPointsRefusal_) = failed->description;
        statusMessage_ = summary ? QStringLiteral("Summary failed") : QStringLiteral("Key points failed");
    }
    postProcessingState_ = MeetingPostProcessingState::idle;
    postProcessingIsSummary_.reset();
    Q_EMIT changed();
}

void MeetingRecordingViewModel::applyInsight(const MeetingSummaryDocument& document)
{
    // The document and its Markdown text are set together, so the structured and the plain form of
    // the summary describe the same result.
    summaryDocument_ = document;
    summaryText_ = document.markdownText();
    statusMessage_ = QStringLiteral("Summary generated");
}

void MeetingRecordingViewModel::applyInsight(const MeetingKeyPointsDocument& document)
{
    // The overload for key points; landInsight picks between the two by the type of the document,
    // and the summary fields stay as they were.
    keyPointsDocument_ = document;
    keyPoints_ = document.markdownText();
    statusMessage_ = QStringLiteral("Key points generated");
}

template <typename Document>
QCoro::Task<bool> MeetingRecordingViewModel::landInsight(QCoro::Task<Result<Document, MeetingInsightError>> job, quint64 request,
                                                         AccountDataLease lease, std::optional<MeetingInsightError>* failed)
{
    // Copied before the wait, because afterwards the member may be gone. The return value says
    // whether this request was still the current one, not whether it succeeded; a failure goes out
    // through the pointer.
    const std::shared_ptr<bool> alive = alive_;
    const Result<Document, MeetingInsightError> result = co_await std::move(job);
    // A replaced request, an account change or a controller gone: nothing lands.
    if (!*alive || request != insightRequest_ || !deps_.accountScope.isCurrent(lease))
        co_return false;
    if (result.ok())
        applyInsight(result.value());
    else
        *failed = result.error();
    co_return true;
}

void MeetingRecordingViewModel::exportSummaryDocxFromView()
{
    startDetached(exportSummaryDocx(), QStringLiteral("meeting summary document export"));
}

QCoro::Task<std::optional<QString>> MeetingRecordingViewModel::exportSummaryDocx()
{
    const AccountDataLease lease = accountLease_;
    const std::shared_ptr<bool> alive = alive_;
    // The export works on this copy, so a meeting opened during the wait does not change what is
    // written.
    const MeetingSession snapshot = currentSessionSnapshot();
    const auto result = co_await deps_.processingCoordinator.exportSummaryDocument(snapshot);
    if (!*alive || !deps_.accountScope.isCurrent(lease))
        co_return std::nullopt;
    if (!result.ok()) {
        // A cancelled export ends quietly and leaves the messages on screen as they are.
        if (result.error().kind == MeetingInsightError::Kind::cancelled)
            co_return std::nullopt;
        errorMessage_ = result.error().description;
        statusMessage_ = QStringLiteral("DOCX export failed");
        Q_EMIT changed();
        co_return std::nullopt;
    }
    exportedFileURL_ = result.value();
    // Replaces the paths of an earlier transcript export, so the success notice refers to this
    // document alone.
    exportedFilePaths_ = {result.value()};
    showExportSuccess_ = true;
    statusMessage_ = QStringLiteral("Summary DOCX exported");
    errorMessage_.reset();
    Q_EMIT changed();
    co_return result.value();
}

}  // namespace ploxen
