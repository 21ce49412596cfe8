/*
 * Queues a meeting's audio chunks and turns them one at a time into cleaned, timed segments.
 * processChunk fills the queue and a single detached drain empties it; each chunk is read,
 * recognized under a deadline, split into blocks and cleaned before its segments are published.
 * Awaits may resume after the session or the object is gone, so the coroutines hold the alive flag
 * and the session's generation number and test them before using members. Chunks are refused until
 * startSession has run; endSession waits for the queue and returns the segments, while
 * cancelSession and setAsideSession discard them.
 */
#include "meetings/StreamingTranscriber.h"

#include "platform/Async.h"
#include "platform/ControlCharacters.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace ploxen {

namespace {

constexpr int kTranscriberBlockSize = 460;
// Counted after the deterministic clean-up: a block of 7 words skips the model, one of 8 is sent
// to it.
constexpr int kTranscriberModelWordThreshold = 8;

void transcriberLog(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(QStringLiteral("[StreamingTranscriber]"), QString(), level).text(text);
}

QString chunkFileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Only blanks separate words and a run of them counts once, so two words with three blanks between
// them give 2 and an empty text gives 0.
int transcriberWordCount(const QString& text)
{
    return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

// Local time of day without the date, so times on either side of midnight cannot be told apart by
// day.
QString transcriberClockText(Date date)
{
    return date.toDateTime().toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

StreamingTranscriberError StreamingTranscriberError::audioFileReadFailed(const QString& underlying)
{
    return {QStringLiteral("Failed to read audio file: ") + underlying};
}

StreamingTranscriberError StreamingTranscriberError::transcriptionFailed(const QString& underlying)
{
    return {QStringLiteral("Transcription failed: ") + underlying};
}

StreamingTranscriberError StreamingTranscriberError::noActiveSession()
{
    return {QStringLiteral("No active transcription session")};
}

StreamingTranscriber::StreamingTranscriber(Operations operations, AccountDataScope& accountScope, Scheduler& scheduler, Limits limits)
    : operations_(std::move(operations))
    , accountScope_(accountScope)
    , scheduler_(scheduler)
    , limits_(limits)
{
    transcriberLog(QStringLiteral("Initialized"));
}

// The flag is shared with suspended coroutines and is lowered before the cancellation, so whatever
// the cancellation wakes already sees that the members must not be touched.
StreamingTranscriber::~StreamingTranscriber()
{
    *alive_ = false;
    sessionToken_.cancel();
}

void StreamingTranscriber::startSession(const QUuid& sessionId, const QString& language)
{
    transcriberLog(QStringLiteral("Starting session: ") + sessionId.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(", language: ") + language);
    // A drain of an earlier session that is still awaiting sees the new generation and leaves
    // this session's state alone.
    ++generation_;
    sessionToken_.cancel();
    // A cancelled token cannot serve the next session, so a fresh one replaces it. Work already
    // running keeps its own copy of the old token and stays cancelled.
    sessionToken_ = CancellationToken();
    sessionId_ = sessionId;
    // A blank language becomes "auto", which lets the first conclusive chunk lock the language;
    // any other value stays fixed for the session.
    language_ = MeetingTranscriptPostProcessing::normalizedLanguageHint(language);
    lockedLanguage_.reset();
    segments_.clear();
    pendingChunks_.clear();
    isProcessing_ = false;
    drainFinished_.reset();
    latestTranscript_.clear();
    // The empty text tells listeners to clear what an earlier session left on display.
    Q_EMIT transcriptPublished(QString());
}

void StreamingTranscriber::processChunk(const AudioChunk& chunk)
{
    transcriberLog(QStringLiteral("Received chunk #%1 at ").arg(chunk.index) + chunkFileName(chunk.fileURL));
    if (!sessionId_) {
        transcriberLog(QStringLiteral("ERROR: No active session, ignoring chunk"), LogLevel::Error);
        return;
    }
    pendingChunks_.append(chunk);
    ensureProcessingTask();
}

void StreamingTranscriber::ensureProcessingTask()
{
    // A set completion means a drain is already running, and it will reach the chunk just queued.
    // A second drain would compete for the same queue.
    if (drainFinished_)
        return;
    // Must be set before the drain starts, because the drain dereferences it in its first lines.
    drainFinished_ = SharedCompletion<bool>();
    startDetached(drainPendingChunks(generation_), QStringLiteral("meeting chunk drain"));
}

QCoro::Task<void> StreamingTranscriber::drainPendingChunks(quint64 generation)
{
    const std::shared_ptr<bool> alive = alive_;
    // Copies are held because startSession and dropSession replace or reset these members while
    // the drain is suspended.
    const SharedCompletion<bool> finished = *drainFinished_;
    const CancellationToken token = sessionToken_;
    // The alive flag is tested first: once it is false, evaluating the rest would read members of
    // a destroyed object.
    while (*alive && generation == generation_ && !token.isCancelled() && !pendingChunks_.isEmpty())
        co_await processNextChunkAsync(generation);
    // Only the drain of the current session forgets itself; a newer one may already run.
    if (*alive && generation == generation_)
        drainFinished_.reset();
    // Completed even by an outdated drain, so that an endSession waiting on it wakes up. The
    // member is reset beforehand; otherwise the woken waiter would find the finished drain still
    // registered.
    finished.complete(true);
}

// A result counts only if no session was started or dropped since, the account is still the one
// the chunk began under, and the session has not ended. endSession does not raise the generation,
// hence the separate test of the session id.
bool StreamingTranscriber::stillWanted(quint64 generation, const AccountDataLease& lease) const
{
    return generation == generation_ && accountScope_.isCurrent(lease) && sessionId_.has_value();
}

QCoro::Task<void> StreamingTranscriber::processNextChunkAsync(quint64 generation)
{
    // Taken before the first await, so an account switch during recognition or clean-up makes this
    // chunk's result unwanted.
    const AccountDataLease lease = accountScope_.current();
    // One chunk at a time keeps segments_ in the order in which chunks arrived.
    if (pendingChunks_.isEmpty() || isProcessing_)
        co_return;
    const std::shared_ptr<bool> alive = alive_;
    isProcessing_ = true;
    const AudioChunk chunk = pendingChunks_.takeFirst();
    // The chunk has left pendingChunks_, so this is how dropSession still finds its file.
    inFlightFile_ = chunk.fileURL;
    transcriberLog(QStringLiteral("Processing chunk #%1").arg(chunk.index));
    const CancellationToken token = sessionToken_;

    // Ends the chunk without segments: reported only while the session still wants it.
    const auto fail = [&](const StreamingTranscriberError& error) {
        // Recorded even when nobody is told of the failure, so the file can be removed when the
        // session closes.
        leftoverFiles_.append(chunk.fileURL);
        if (!stillWanted(generation, lease))
            return;
        transcriberLog(QStringLiteral("ERROR transcribing chunk #%1: ").arg(chunk.index) + error.description, LogLevel::Error);
        if (delegate_)
            delegate_->transcriberDidFailChunk(chunk, error);
    };
    const auto finish = [&] {
        // After a session change these members may describe a newer chunk. Clearing them from an
        // outdated run would let a second chunk start beside the one in progress.
        if (*alive && generation == generation_) {
            isProcessing_ = false;
            inFlightFile_.reset();
        }
    };

    QFile file(chunk.fileURL);
    QByteArray audio;
    if (!file.open(QIODevice::ReadOnly)) {
        transcriberLog(QStringLiteral("ERROR reading audio file: ") + file.errorString(), LogLevel::Error);
        fail(StreamingTranscriberError::audioFileReadFailed(file.errorString()));
        finish();
        co_return;
    }
    audio = file.readAll();
    file.close();
    transcriberLog(QStringLiteral("Read %1 bytes from ").arg(audio.size()) + chunkFileName(chunk.fileURL));
    if (!stillWanted(generation, lease)) {
        leftoverFiles_.append(chunk.fileURL);
        finish();
        co_return;
    }

    transcriberLog(QStringLiteral("Starting raw transcription for chunk #%1").arg(chunk.index));
    const QString hint = resolvedLanguageHint();
    QCoro::Task<Result<STTTranscriptionResult, StreamingTranscriberError>> request = operations_.transcribe(audio, chunk.index, hint, token);
    const Awaited<Result<STTTranscriptionResult, StreamingTranscriberError>> answered =
        co_await withDeadline(std::move(request), scheduler_, limits_.transcription, token);
    // Comes before every other test, since stillWanted and the leftover list are members.
    if (!*alive)
        co_return;
    if (!stillWanted(generation, lease)) {
        leftoverFiles_.append(chunk.fileURL);
        finish();
        co_return;
    }
    if (answered.status == AwaitStatus::Cancelled || answered.status == AwaitStatus::Failed) {
        // The end of the meeting stopped waiting: the chunk is dropped without a report.
        leftoverFiles_.append(chunk.fileURL);
        finish();
        co_return;
    }
    // A missed deadline has no value to read, so completed() is tested before the value is
    // dereferenced. Both a timeout and a recognizer error are reported to the delegate as a failed
    // chunk.
    if (!answered.completed() || !answered.value->ok()) {
        fail(answered.completed() ? answered.value->error()
                                  : StreamingTranscriberError::transcriptionFailed(QStringLiteral("the recognizer did not answer in time")));
        finish();
        co_return;
    }
    const STTTranscriptionResult result = answered.value->value();
    transcriberLog(QStringLiteral("✅ Chunk #%1 raw transcription via %2/%3 in %4ms")
            .arg(chunk.index)
            .arg(result.providerInfo.provider, result.providerInfo.model)
            .arg(result.latencyMs));

    // Runs before the blocks are cleaned, so the hint resolved again below already holds the
    // locked language, even for the chunk that locked it.
    updateLockedLanguageIfNeeded(result);
    QList<StreamingTranscriptionSegment> fresh;
    for (const MeetingTranscriptSemanticBlock& block : MeetingTranscriptPostProcessing::semanticBlocks(result, chunk, kTranscriberBlockSize)) {
        const QString hint = resolvedLanguageHint();
        QCoro::Task<QString> cleaning = cleanSemanticBlock(block.text, chunk.index, hint, generation);
        const QString cleaned = co_await std::move(cleaning);
        if (!*alive)
            co_return;
        if (!stillWanted(generation, lease)) {
            leftoverFiles_.append(chunk.fileURL);
            finish();
            co_return;
        }
        // What the clean-up or the model gave may hold characters that act instead of showing;
        // no row, export or stored meeting keeps them.
        const QString shown = withoutControlCharacters(cleaned);
        // A block that is only white space after clean-up yields no segment, so a chunk can
        // complete with none.
        if (!shown.trimmed().isEmpty())
            fresh.append({shown, block.startTime, block.endTime, block.chunkIndex, block.confidence, block.wordTimings});
    }

    // Segments are stored and published only after the chunk's last block is cleaned; a chunk
    // abandoned halfway leaves no partial text behind.
    segments_.append(fresh);
    for (const StreamingTranscriptionSegment& segment : fresh) {
        if (delegate_)
            delegate_->transcriberDidCompleteSegment(segment);
        Q_EMIT segmentPublished(segment);
    }
    // Rebuilt after the append so that it includes the new segments; listeners get the single
    // segments first, then the whole text.
    latestTranscript_ = getCurrentTranscript();
    Q_EMIT transcriptPublished(latestTranscript_);
    if (delegate_)
        delegate_->transcriberDidUpdateFullTranscript(latestTranscript_);
    transcriberLog(QStringLiteral("Chunk #%1 completed: %2 segments").arg(chunk.index).arg(fresh.size()));
    // Reached only on success. With the switch off, the file of a transcribed chunk stays on disk.
    if (deleteChunksAfterTranscription)
        deleteChunkFile(chunk.fileURL, true);
    finish();
}

// Tries the model on top of the deterministic clean-up and falls back to the latter on a short
// text, an error, a timeout, an empty reply or a changed language. The strings are taken by value
// because the coroutine needs them after its awaits.
QCoro::Task<QString> StreamingTranscriber::cleanSemanticBlock(QString text, qint64 chunkIndex, QString hint, quint64 generation)
{
    const QString deterministic = operations_.deterministicCleanup(text);
    if (transcriberWordCount(deterministic) < kTranscriberModelWordThreshold)
        co_return deterministic;
    const std::shared_ptr<bool> alive = alive_;
    QCoro::Task<Result<QString, QString>> edit =
        operations_.modelEdit(deterministic, MeetingTranscriptPostProcessing::editorSystemPrompt(hint), sessionToken_);
    const Awaited<Result<QString, QString>> answered = co_await withDeadline(std::move(edit), scheduler_, limits_.modelEdit, sessionToken_);
    // The session changed during the wait, so the reply is ignored; the caller runs its own test
    // and discards the returned text as well.
    if (!*alive || generation != generation_)
        co_return deterministic;
    if (!answered.completed() || !answered.value->ok()) {
        const QString reason = answered.completed() ? answered.value->error()
                                                    : answered.status == AwaitStatus::TimedOut ? QStringLiteral("the model did not answer in time")
                                                                                               : QStringLiteral("cancelled");
        transcriberLog(QStringLiteral("⚠️ Chunk #%1 LLM cleanup failed; keeping deterministic raw cleanup: ").arg(chunkIndex) + reason,
            LogLevel::Warning);
        co_return deterministic;
    }
    const QString normalized = operations_.normalizeModelOutput(answered.value->value());
    if (normalized.isEmpty())
        co_return deterministic;
    if (MeetingTranscriptPostProcessing::cleanedTextPreservesLanguage(deterministic, normalized, hint))
        co_return normalized;
    transcriberLog(QStringLiteral("⚠️ Chunk #%1 LLM cleanup changed language; keeping deterministic cleanup").arg(chunkIndex), LogLevel::Warning);
    co_return deterministic;
}

void StreamingTranscriber::updateLockedLanguageIfNeeded(const STTTranscriptionResult& result)
{
    // Only an "auto" session locks, and only once: if the first chunk is reported as " DE ", the
    // lock becomes "de" and later chunks are recognized with that hint.
    if (language_ != QLatin1String("auto") || lockedLanguage_)
        return;
    const QString provider = MeetingTranscriptPostProcessing::normalizedLanguageHint(result.language);
    if (provider != QLatin1String("auto")) {
        lockedLanguage_ = provider;
        transcriberLog(QStringLiteral("Auto-locked meeting language from provider: ") + provider);
        return;
    }
    // Used when the provider names no language. A text too short to classify leaves the lock open,
    // and the next chunk tries again.
    if (const auto detected = MeetingTranscriptPostProcessing::detectedLanguageHint(result.text)) {
        lockedLanguage_ = *detected;
        transcriberLog(QStringLiteral("Auto-locked meeting language from transcript: ") + *detected);
    }
}

QCoro::Task<QList<StreamingTranscriptionSegment>> StreamingTranscriber::endSession(CancellationToken token)
{
    transcriberLog(QStringLiteral("Ending session: ") + (sessionId_ ? sessionId_->toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("none")));
    const std::shared_ptr<bool> alive = alive_;
    const quint64 generation = generation_;
    // Cancelling the wait cancels the chunk in flight too, so the wait ends at its next await.
    const quint64 relay = token.onCancel([this, alive, generation] {
        if (*alive && generation == generation_)
            sessionToken_.cancel();
    });
    // Both conditions are tested again after each wait, because a chunk handed in meanwhile may
    // have started another drain.
    while (*alive && generation == generation_ && !token.isCancelled() && (drainFinished_ || !pendingChunks_.isEmpty())) {
        if (drainFinished_) {
            // The drain resets the member before completing it, so the wait needs its own copy.
            const SharedCompletion<bool> finished = *drainFinished_;
            co_await finished.wait();
        } else {
            co_await processNextChunkAsync(generation);
        }
    }
    // Uses only the token and a local id, so it can precede the alive test. A relay left in place
    // could still cancel the session token after this call has returned.
    token.removeOnCancel(relay);
    if (!*alive)
        co_return QList<StreamingTranscriptionSegment>();
    // segments_ itself is not cleared, so the getters and the export keep working after the end,
    // until a session is started or dropped.
    QList<StreamingTranscriptionSegment> result = segments_;
    if (generation == generation_) {
        // Chunks remain here when the wait was cancelled; their audio is deleted untranscribed.
        for (const AudioChunk& chunk : pendingChunks_)
            leftoverFiles_.append(chunk.fileURL);
        sessionId_.reset();
        isProcessing_ = false;
        pendingChunks_.clear();
        deleteLeftoverFiles();
    }
    transcriberLog(QStringLiteral("Session ended with %1 segments").arg(result.size()));
    co_return result;
}

void StreamingTranscriber::cancelSession()
{
    dropSession(false);
}

void StreamingTranscriber::setAsideSession()
{
    dropSession(true);
}

void StreamingTranscriber::dropSession(bool keepAudio)
{
    // Raised first, so suspended work of this session counts as outdated from here on. The queued
    // and in-flight paths are collected before the members holding them are cleared.
    ++generation_;
    sessionToken_.cancel();
    sessionToken_ = CancellationToken();
    drainFinished_.reset();
    for (const AudioChunk& chunk : pendingChunks_)
        leftoverFiles_.append(chunk.fileURL);
    if (inFlightFile_)
        leftoverFiles_.append(*inFlightFile_);
    inFlightFile_.reset();
    pendingChunks_.clear();
    segments_.clear();
    sessionId_.reset();
    isProcessing_ = false;
    delegate_ = nullptr;
    latestTranscript_.clear();
    Q_EMIT transcriptPublished(QString());
    // Setting aside forgets the collected paths and leaves the files on disk, including those of
    // chunks that failed earlier; cancelling deletes them.
    if (keepAudio)
        leftoverFiles_.clear();
    else
        deleteLeftoverFiles();
}

// The completed flag affects logging only: leftover files are removed without a line, whether or
// not the removal works.
void StreamingTranscriber::deleteChunkFile(const QString& path, bool completed)
{
    QFile file(path);
    if (file.remove()) {
        if (completed)
            transcriberLog(QStringLiteral("Deleted chunk file: ") + chunkFileName(path));
        return;
    }
    if (completed)
        transcriberLog(QStringLiteral("WARNING: Failed to delete chunk file: ") + file.errorString(), LogLevel::Warning);
}

void StreamingTranscriber::deleteLeftoverFiles()
{
    // The list is emptied before the deletions, so each path is tried once. A path listed twice is
    // skipped the second time because its file no longer exists.
    const QStringList files = std::exchange(leftoverFiles_, {});
    for (const QString& path : files) {
        if (QFileInfo::exists(path))
            deleteChunkFile(path, false);
    }
}

QString StreamingTranscriber::resolvedLanguageHint() const
{
    if (language_ == QLatin1String("auto"))
        return lockedLanguage_.value_or(QStringLiteral("auto"));
    return language_;
}

QString StreamingTranscriber::getCurrentTranscript() const
{
    QStringList texts;
    for (const StreamingTranscriptionSegment& segment : segments_)
        texts.append(segment.text);
    return texts.join(QLatin1Char(' '));
}

// Returns a list because one chunk may be split into several segments; an unknown index gives an
// empty one.
QList<StreamingTranscriptionSegment> StreamingTranscriber::getSegments(qint64 chunkIndex) const
{
    QList<StreamingTranscriptionSegment> out;
    for (const StreamingTranscriptionSegment& segment : segments_) {
        if (segment.chunkIndex == chunkIndex)
            out.append(segment);
    }
    return out;
}

QList<StreamingTranscriptionSegment> StreamingTranscriber::getSegments(Date from, Date to) const
{
    QList<StreamingTranscriptionSegment> out;
    for (const StreamingTranscriptionSegment& segment : segments_) {
        // The segment must lie wholly inside the range, bounds included: for 10:00:00 to 10:01:00,
        // one running from 10:00:50 to 10:01:05 is left out.
        if (segment.startTime >= from && segment.endTime <= to)
            out.append(segment);
    }
    return out;
}

StreamingTranscriber::Stats StreamingTranscriber::getTranscriptStats() const
{
    Stats stats;
    stats.segmentCount = int(segments_.size());
    for (const StreamingTranscriptionSegment& segment : segments_) {
        // Sums the segments' own lengths, so pauses between them do not count: 0 to 10 s and 15 to
        // 20 s add 15 s, not 20.
        stats.duration += segment.endTime.secondsSince(segment.startTime);
        stats.wordCount += transcriberWordCount(segment.text);
    }
    return stats;
}

QString StreamingTranscriber::exportFormattedTranscript() const
{
    QStringList lines;
    // Gives one line per segment, such as "[14:03:05 - 14:03:12] Good morning", without a final
    // line break; no segments give an empty text.
    for (const StreamingTranscriptionSegment& segment : segments_)
        lines.append(QStringLiteral("[") + transcriberClockText(segment.startTime) + QStringLiteral(" - ") + transcriberClockText(segment.endTime)
                     + QStringLiteral("] ") + segment.text);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ploxen
