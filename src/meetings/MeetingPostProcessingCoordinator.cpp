/*
 * Runs the summary and key-point jobs for recorded meetings and hands a finished summary document
 * to the exporter. Both jobs go through one coroutine template: it validates the session,
 * publishes progress, calls the post-processor, stores the document in the settings and opens its
 * window. Progress lives in one table keyed by meeting id, which is shared by the job, a detached
 * pulse that advances the percentage, and a timer that clears the final entry. After a suspension
 * the code checks first that the coordinator still exists and then that the account lease is still
 * current, before it touches the table or the display.
 */
#include "meetings/MeetingPostProcessingCoordinator.h"

#include "meetings/MeetingRecordingViewModel.h"
#include "records/RecordSupport.h"
#include "settings/SettingsStore.h"
#include "platform/Async.h"
#include "platform/LocaleDateText.h"
#include "platform/Log.h"

namespace ploxen {

namespace {

void jobLog(const QString& text)
{
    LogLine(QStringLiteral("[Meetings]"), QStringLiteral("📝")).text(text);
}

// The phrases complete sentences built by the callers, so their wording must fit there: "Preparing
// the meeting content for " takes "summary generation", while "Still working on the full " takes
// plain "summary".
QString jobPhrase(MeetingProcessingAction action, int which)
{
    // 0: checking detail, 1: preparing detail, 2: pulse details.
    if (action == MeetingProcessingAction::summary)
        return which == 0 ? QStringLiteral("the summary") : which == 1 ? QStringLiteral("summary generation") : QStringLiteral("summary");
    return QStringLiteral("key-point extraction");
}

// Gives the short text for the compact display; the full description goes into the entry's detail.
// A result that could not be stored falls to the default, so it reads "Meeting processing failed"
// there and the detail says why.
QString jobCompactFailure(const MeetingInsightError& error)
{
    switch (error.kind) {
    case MeetingInsightError::Kind::missingTranscript: return QStringLiteral("No transcript available");
    case MeetingInsightError::Kind::transcriptTooShort: return QStringLiteral("Transcript too short");
    default: return QStringLiteral("Meeting processing failed");
    }
}

}  // namespace

namespace MeetingProcessingActions {

QString rawValue(MeetingProcessingAction action)
{
    return action == MeetingProcessingAction::summary ? QStringLiteral("summary") : QStringLiteral("keyPoints");
}

QString title(MeetingProcessingAction action)
{
    return action == MeetingProcessingAction::summary ? QStringLiteral("Summary") : QStringLiteral("Key Points");
}

// The pulse appends the percentage to this label, giving "Summarizing… 32%" or "Key Points 32%".
QString progressLabel(MeetingProcessingAction action)
{
    return action == MeetingProcessingAction::summary ? QStringLiteral("Summarizing\u2026") : QStringLiteral("Key Points");
}

}  // namespace MeetingProcessingActions

// The success and failed phases do not count as running. An entry that still shows an outcome
// therefore neither blocks a new job for that meeting nor is kept from the timed clearing.
bool MeetingProcessingStatus::isRunning() const
{
    return phase == MeetingProcessingPhase::validating || phase == MeetingProcessingPhase::preparing
           || phase == MeetingProcessingPhase::processing || phase == MeetingProcessingPhase::finalizing;
}

// A given description wins; an empty one is replaced by the standard sentence for the kind. A
// failure from the post-processor or exporter thus keeps its own message, and falls back to
// "Meeting processing failed" when that message is empty.
MeetingInsightError MeetingInsightError::make(Kind kind, QString description)
{
    if (description.isEmpty()) {
        switch (kind) {
        case Kind::missingTranscript: description = QStringLiteral("No transcript available yet."); break;
        case Kind::transcriptTooShort: description = QStringLiteral("The transcript is too short to generate a useful result."); break;
        case Kind::alreadyProcessing: description = QStringLiteral("Meeting insights are already being generated."); break;
        case Kind::missingSummaryDocument: description = QStringLiteral("Generate a summary first before exporting DOCX."); break;
        case Kind::notStored: description = QStringLiteral("The meeting is no longer saved, so the result could not be stored."); break;
        case Kind::failed: description = QStringLiteral("Meeting processing failed"); break;
        case Kind::cancelled: description = QStringLiteral("Cancelled"); break;
        }
    }
    return {kind, description};
}

MeetingPostProcessingCoordinator::MeetingPostProcessingCoordinator(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(dependencies)
{
    // The entries belong to the account that was signed in, so an account change drops them all.
    // This is why jobs that find their lease outdated return without removing their entry: by then
    // the table may hold entries of the next account.
    accountObserver_ = deps_.notifications.addObserver(
        AccountDataScope::kAccountDataDidChange, &deps_.accountScope,
        [this](const Notification&) {
            states_.clear();
            Q_EMIT statesChanged();
        },
        this);
}

// Coroutines and timers hold their own copy of this shared flag, so they can read it after the
// coordinator is gone. They must test it before using any member.
MeetingPostProcessingCoordinator::~MeetingPostProcessingCoordinator()
{
    *alive_ = false;
}

// Gives nothing for a missing id as well as for a meeting without an entry.
std::optional<MeetingProcessingStatus> MeetingPostProcessingCoordinator::state(const std::optional<QUuid>& id) const
{
    if (!id || !states_.contains(*id))
        return std::nullopt;
    return states_.value(*id);
}

// Clears only the entry and the compact display. The job itself stops through the cancellation
// token its caller passed in, which this does not touch.
void MeetingPostProcessingCoordinator::cancelProcessing(const QUuid& id)
{
    states_.remove(id);
    deps_.presentation.hideMeetingCompact(true);
    Q_EMIT statesChanged();
}

// Replaces any earlier entry of the meeting and signals afterwards, so a listener that reads the
// state from the signal sees the new one.
void MeetingPostProcessingCoordinator::setEntry(const QUuid& id, MeetingProcessingStatus status)
{
    states_.insert(id, std::move(status));
    Q_EMIT statesChanged();
}

// Used by a job that finds itself cancelled: the entry disappears at once, with no failure shown
// and no timed clearing.
void MeetingPostProcessingCoordinator::removeEntry(const QUuid& id)
{
    states_.remove(id);
    deps_.presentation.hideMeetingCompact(true);
    Q_EMIT statesChanged();
}

namespace {

// When no locale text can be made, the date is written in ISO form, still in local time, so a
// title never lacks its date.
QString meetingWhenText(const MeetingSession& session)
{
    return localeDateText(session.timestamp, LocaleDateStyle::mediumDateShortTime)
        .value_or(session.timestamp.toDateTime().toLocalTime().toString(Qt::ISODate));
}

}  // namespace

QString MeetingPostProcessingCoordinator::suggestedMeetingTitle(const MeetingSession& session)
{
    return QStringLiteral("Meeting Summary \u2014 ") + meetingWhenText(session);
}

QString MeetingPostProcessingCoordinator::suggestedKeyPointsTitle(const MeetingSession& session)
{
    return QStringLiteral("Meeting Key Points \u2014 ") + meetingWhenText(session);
}

// Gives the reason to refuse, or nothing when the job may start. It changes no state, so a refusal
// leaves the entry of a job already running for this meeting as it is.
std::optional<MeetingInsightError> MeetingPostProcessingCoordinator::validate(const MeetingSession& session,
                                                                              MeetingProcessingAction action) const
{
    if (const auto entry = state(session.id); entry && entry->isRunning())
        return MeetingInsightError::make(MeetingInsightError::Kind::alreadyProcessing);
    const QString trimmed = session.transcript.trimmed();
    const QString raw = MeetingProcessingActions::rawValue(action);
    const QString id = records::idText(session.id);
    if (trimmed.isEmpty()) {
        jobLog(raw + QStringLiteral(" blocked: no transcript session=") + id);
        return MeetingInsightError::make(MeetingInsightError::Kind::missingTranscript);
    }
    // Whitespace is collapsed first so that line breaks and tabs separate words as single spaces
    // do. Eleven words are refused, twelve pass.
    const int words = int(MeetingText::collapsedWhitespace(trimmed).split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    if (words < 12) {
        jobLog(raw + QStringLiteral(" blocked: transcript too short (%1 words) session=").arg(words) + id);
        return MeetingInsightError::make(MeetingInsightError::Kind::transcriptTooShort);
    }
    return std::nullopt;
}

// Shows movement while the generator works, since that reports no progress of its own here. A turn
// comes every two seconds: the percentage climbs from 25 to 84 and stays there, then the texts
// rotate until the token stops the loop.
QCoro::Task<void> MeetingPostProcessingCoordinator::runPulse(QUuid id, MeetingProcessingAction action, AccountDataLease lease,
                                                            CancellationToken stop)
{
    const std::shared_ptr<bool> alive = alive_;
    double p = 0.25;
    int overflow = 0;
    const QString label = MeetingProcessingActions::progressLabel(action);
    const QString pulsePhrase = jobPhrase(action, 2);
    static const QStringList hints{QStringLiteral("Still working"), QStringLiteral("Long meeting"), QStringLiteral("Almost there")};
    bool first = true;
    while (true) {
        // Nobody awaits this coroutine, so it has to notice by itself that the coordinator is
        // gone, the job has ended or the account has changed. The flag comes first because the
        // lease check already uses a member.
        if (!*alive || stop.isCancelled() || !deps_.accountScope.isCurrent(lease))
            co_return;
        QString message;
        std::optional<QString> detail;
        const double shown = std::max(p, 0.25);
        if (first || shown < 0.84) {
            // Repeated addition of 0.07 can land just below a whole percentage, and the conversion
            // to int cuts off the fraction. The tiny addend keeps such a value from showing one
            // percent too low.
            message = label + QStringLiteral(" %1%").arg(int(shown * 100 + 1e-9));
        } else if (overflow == 0) {
            message = label + QStringLiteral(" 84%");
            detail = QStringLiteral("Still working on the full ") + pulsePhrase + QLatin1Char('.');
        } else {
            // Each hint stays for two turns, about four seconds. Overflow 1 and 2 give k = 0 and
            // "Still working", 3 and 4 give k = 1 and "Long meeting", 5 and 6 give k = 2 and
            // "Almost there"; 7 starts again.
            const int k = (overflow - 1) / 2;
            message = hints[k % 3];
            // The detail is chosen with an offset of one from the hint: k = 0 takes case 1 (longer
            // meetings), k = 1 takes case 2 (still processing), and k = 2 takes the default
            // (almost done).
            switch ((k + 1) % 3) {
            case 2: detail = QStringLiteral("Still processing the full transcript for the ") + pulsePhrase + QLatin1Char('.'); break;
            case 1: detail = QStringLiteral("Longer meetings can take a few minutes to finish the ") + pulsePhrase + QLatin1Char('.'); break;
            default: detail = QStringLiteral("Almost done. Final cleanup for the ") + pulsePhrase + QStringLiteral(" is still running."); break;
            }
        }
        first = false;
        setEntry(id, {action, MeetingProcessingPhase::processing, shown, message, detail, std::nullopt});
        deps_.presentation.showMeetingProcessingCompact(message, shown);
        if (!co_await sleepFor(deps_.scheduler, std::chrono::seconds(2), stop))
            co_return;
        // From 0.25 nine steps reach the cap: the eighth gives 0.81, and the ninth would give 0.88
        // but is cut to 0.84. The minimum returns the same constant that is compared here, so the
        // next turn goes to the overflow count.
        if (p < 0.84)
            p = std::min(p + 0.07, 0.84);
        else
            ++overflow;
    }
}

// Lets the outcome stay visible for 5.4 seconds before the entry goes. If the meeting has been
// started again by then, its entry is running and is left alone.
void MeetingPostProcessingCoordinator::scheduleStateClear(const QUuid& id)
{
    const AccountDataLease lease = deps_.accountScope.current();
    const std::shared_ptr<bool> alive = alive_;
    deps_.scheduler.schedule(std::chrono::milliseconds(5400), [this, alive, lease, id] {
        if (!*alive || !deps_.accountScope.isCurrent(lease) || !states_.contains(id) || states_.value(id).isRunning())
            return;
        states_.remove(id);
        Q_EMIT statesChanged();
    });
}

// The text and the document are written in one update from the same source, so the stored pair
// agrees. False makes the job end as not stored.
bool MeetingPostProcessingCoordinator::persist(const MeetingSummaryDocument& document, const QUuid& id)
{
    return deps_.settings.updateMeetingSession(id, {.summary = document.markdownText(), .summaryDocument = document});
}

bool MeetingPostProcessingCoordinator::persist(const MeetingKeyPointsDocument& document, const QUuid& id)
{
    return deps_.settings.updateMeetingSession(id, {.keyPoints = document.markdownText(), .keyPointsDocument = document});
}

// GCC 12's dynamic-type check of the generator call below reads the postprocessor's address from
// a copy it made before the first suspension, on a stack that is gone once the coroutine resumes
// (the call itself uses the frame's own copy): with that check on, the sanitizer build reports a
// stack-buffer-underflow in a correct program. The check is off for this coroutine only.
template <typename Document>
[[gnu::no_sanitize("vptr")]]
QCoro::Task<Result<Document, MeetingInsightError>> MeetingPostProcessingCoordinator::runAction(MeetingSession session,
                                                                                              MeetingProcessingAction action,
                                                                                              QString languageHint, CancellationToken token,
                                                                                              Generator<Document> generate)
{
    using R = Result<Document, MeetingInsightError>;
    // Validation and the first entry happen before any suspension, so two requests for one
    // meeting cannot both pass.
    if (const auto refused = validate(session, action))
        co_return R(failure(*refused));
    // Key points carry a title of their own: their window must not read as the summary's.
    const QString title = action == MeetingProcessingAction::keyPoints ? suggestedKeyPointsTitle(session) : suggestedMeetingTitle(session);
    const std::shared_ptr<bool> alive = alive_;
    // Taken before the first suspension, so it stands for the account under which the job was
    // requested. Taken later, it could match an account that signed in meanwhile, and the result
    // would be stored there.
    const AccountDataLease lease = deps_.accountScope.current();
    const QString raw = MeetingProcessingActions::rawValue(action);
    const QString idText = records::idText(session.id);
    const QUuid id = session.id;
    const R cancelledResult = R(failure(MeetingInsightError::make(MeetingInsightError::Kind::cancelled)));
    jobLog(raw + QStringLiteral(" started session=") + idText);
    // This entry makes the meeting count as running, which is what refuses a second request. The
    // fractions of the phases rise through the job: 0.05, 0.18, 0.25 to 0.84 from the pulse, 0.92,
    // then 1.0.
    setEntry(id, {action, MeetingProcessingPhase::validating, 0.05, QStringLiteral("Checking"),
                  QStringLiteral("Checking the transcript before starting ") + jobPhrase(action, 0) + QLatin1Char('.'), std::nullopt});
    deps_.presentation.showMeetingProcessingCompact(QStringLiteral("Checking"), 0.05);
    const bool waited = co_await sleepFor(deps_.scheduler, std::chrono::milliseconds(180), token);
    if (!*alive)
        co_return cancelledResult;
    if (!deps_.accountScope.isCurrent(lease))
        co_return cancelledResult;
    // A cancellation removes the entry, unlike the two returns above: the coordinator lives and
    // the account is the same, so the entry is still this job's and would otherwise block the
    // meeting as running.
    if (!waited || token.isCancelled()) {
        removeEntry(id);
        co_return cancelledResult;
    }
    setEntry(id, {action, MeetingProcessingPhase::preparing, 0.18, QStringLiteral("Preparing"),
                  QStringLiteral("Preparing the meeting content for ") + jobPhrase(action, 1) + QLatin1Char('.'), std::nullopt});
    deps_.presentation.showMeetingProcessingCompact(QStringLiteral("Preparing"), 0.18);
    // A child token lets the job stop the pulse alone, while a cancellation by the caller stops
    // both.
    CancellationToken pulseStop = token.child();
    startDetached(runPulse(id, action, lease, pulseStop), QStringLiteral("meeting progress pulse"));

    QCoro::Task<Result<Document, MeetingPostProcessingError>> running = (deps_.postProcessor.*generate)(session.transcript, languageHint, title, token);
    const Result<Document, MeetingPostProcessingError> outcome = co_await std::move(running);
    // Stopped before anything else, whatever the outcome. A later turn of the pulse would
    // overwrite the finishing or final entry with a processing one, and the meeting would count as
    // running again.
    pulseStop.cancel();
    if (!*alive)
        co_return cancelledResult;
    const bool stale = !deps_.accountScope.isCurrent(lease);
    // The post-processor may report the cancellation as an error of its own; that counts as
    // cancelled too, so the user sees no failure for it.
    const bool cancelled = token.isCancelled() || (!outcome.ok() && outcome.error().kind == MeetingPostProcessingError::Kind::cancelled);
    if (stale)
        co_return cancelledResult;
    if (cancelled) {
        removeEntry(id);
        jobLog(raw + QStringLiteral(" cancelled session=") + idText);
        co_return cancelledResult;
    }
    std::optional<MeetingInsightError> failed;
    if (!outcome.ok()) {
        failed = MeetingInsightError::make(MeetingInsightError::Kind::failed, outcome.error().description());
    } else {
        const bool summary = action == MeetingProcessingAction::summary;
        setEntry(id, {action, MeetingProcessingPhase::finalizing, 0.92, QStringLiteral("Finishing"),
                      summary ? QStringLiteral("Saving the summary and updating the meeting.")
                              : QStringLiteral("Saving the extracted key points and updating the meeting."),
                      std::nullopt});
        deps_.presentation.showMeetingProcessingCompact(QStringLiteral("Finishing"), 0.92);
        // The last point at which a cancellation is honoured. Nothing has been stored yet, so the
        // generated document is simply dropped.
        const bool paused = co_await sleepFor(deps_.scheduler, std::chrono::milliseconds(200), token);
        if (!*alive || !deps_.accountScope.isCurrent(lease))
            co_return cancelledResult;
        if (!paused || token.isCancelled()) {
            removeEntry(id);
            jobLog(raw + QStringLiteral(" cancelled session=") + idText);
            co_return cancelledResult;
        }
        // No suspension follows, so once the document is stored the job runs through to its
        // outcome in the same turn.
        if (!persist(outcome.value(), id))
            failed = MeetingInsightError::make(MeetingInsightError::Kind::notStored);
    }
    // Both a failed generation and a failed store arrive here. The entry keeps the full
    // description, and the clearing timer removes it later.
    if (failed) {
        setEntry(id, {action, MeetingProcessingPhase::failed, 1.0, jobCompactFailure(*failed), failed->description, failed->description});
        deps_.presentation.showMeetingOutcomeCompact(jobCompactFailure(*failed), true, 4.0);
        scheduleStateClear(id);
        jobLog(raw + QStringLiteral(" failed session=") + idText + QStringLiteral(" error=") + failed->description);
        co_return R(failure(*failed));
    }
    const QString detail = action == MeetingProcessingAction::summary ? QStringLiteral("Summary ready") : QStringLiteral("Key points ready");
    setEntry(id, {action, MeetingProcessingPhase::success, 1.0, MeetingProcessingActions::title(action), detail, std::nullopt});
    deps_.presentation.showMeetingOutcomeCompact(MeetingProcessingActions::title(action), false, 4.6);
    // No "Summary ready" banner: the document opens in a window of its own, which says so, and a
    // banner at the top of the screen would lie over that window's title.
    scheduleStateClear(id);
    // Decided at compile time, because each window call takes its own document type. The session
    // passed along is the caller's copy from before the store, so the new document goes
    // separately.
    if constexpr (std::is_same_v<Document, MeetingSummaryDocument>)
        deps_.workspace.showMeetingSummary(outcome.value(), session);
    else
        deps_.workspace.showMeetingKeyPoints(outcome.value(), session);
    jobLog(raw + QStringLiteral(" success session=") + idText);
    co_return R(outcome.value());
}

QCoro::Task<Result<MeetingSummaryDocument, MeetingInsightError>> MeetingPostProcessingCoordinator::generateSummary(MeetingSession session,
                                                                                                                  QString languageHint,
                                                                                                                  CancellationToken token)
{
    // The document type, the action and the generator must belong together: the type picks the
    // store overload and the window, the action picks the titles, phrases and log names.
    return runAction<MeetingSummaryDocument>(std::move(session), MeetingProcessingAction::summary, std::move(languageHint), token,
                                             &MeetingPostProcessor::generateSummaryDocument);
}

QCoro::Task<Result<MeetingKeyPointsDocument, MeetingInsightError>> MeetingPostProcessingCoordinator::extractKeyPoints(MeetingSession session,
                                                                                                                     QString languageHint,
                                                                                                                     CancellationToken token)
{
    return runAction<MeetingKeyPointsDocument>(std::move(session), MeetingProcessingAction::keyPoints, std::move(languageHint), token,
                                               &MeetingPostProcessor::extractKeyPointsDocument);
}

QCoro::Task<Result<QString, MeetingInsightError>> MeetingPostProcessingCoordinator::exportSummaryDocument(MeetingSession session)
{
    using R = Result<QString, MeetingInsightError>;
    const AccountDataLease lease = deps_.accountScope.current();
    // Exports the document carried by the session passed in; the settings are not consulted, so
    // the caller must hand over a session that already includes its summary.
    if (!session.summaryDocument)
        co_return R(failure(MeetingInsightError::make(MeetingInsightError::Kind::missingSummaryDocument)));
    const std::shared_ptr<bool> alive = alive_;
    QCoro::Task<Result<QString, QString>> exporting = deps_.exporter.exportDocument(*session.summaryDocument, session);
    const Result<QString, QString> written = co_await std::move(exporting);
    // The export can wait long on the user's choice of a place. If the account changed meanwhile,
    // the result is reported as cancelled and nothing is shown, even when the file was written.
    if (!*alive || !deps_.accountScope.isCurrent(lease))
        co_return R(failure(MeetingInsightError::make(MeetingInsightError::Kind::cancelled)));
    // The exporter's message becomes the error's description; this path shows nothing itself and
    // leaves that to the caller.
    if (!written.ok())
        co_return R(failure(MeetingInsightError::make(MeetingInsightError::Kind::failed, written.error())));
    jobLog(QStringLiteral("DOCX export success session=") + records::idText(session.id) + QStringLiteral(" path=") + written.value());
    deps_.presentation.showMeetingOutcomeCompact(QStringLiteral("DOCX"), false, 4.8);
    deps_.presentation.showBanner(QStringLiteral("Summary DOCX exported."), 4.8);
    deps_.presentation.revealFile(written.value());
    co_return R(written.value());
}

}  // namespace ploxen
