/*
 * Runs on-device dictation requests: it gets the model files through the model cache, has the
 * engine load them, and turns WAV recordings into text. initialize must finish before a request,
 * because transcribeObserved refuses work until the status is usable and asrManager_ is set. A
 * request is first frozen into a snapshot that picks a mode, then its samples are extracted,
 * vocabulary hints become hotwords, and either one batch decode or a chunked replay runs. A replay
 * that fails without being cancelled is decoded again as a batch. unload drops the model state,
 * while a running request continues on its own copy of the model set.
 */
#include "speech/SonvaleParakeetProvider.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/WavFile.h"
#include "speech/SonvaleModelCache.h"
#include "speech/TranscriptionSnapshots.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QtEndian>

#include <cmath>
#include <time.h>

namespace ploxen {

namespace {

const QString kParakeetProviderTag = QStringLiteral("[SonvaleParakeetProvider]");
const QString kSonvaleASRTag = QStringLiteral("[SonvaleASR]");
// Largest number of frames the replay feeds per step: 4096 frames at 16 kHz are 256 ms of audio.
// Cancellation is checked and progress reported once per step.
constexpr int kReplayMaximumFrames = 4096;

// Rounds to the nearest millisecond from the nanosecond reading, so 1.6 ms gives 2. The request
// stage timings use this one, while initialize logs with truncatedMs.
int roundedMs(const QElapsedTimer& timer)
{
    return static_cast<int>(std::max<qint64>(0, std::llround(timer.nsecsElapsed() / 1e6)));
}

// Drops the fraction instead of rounding: 1.6 ms gives 1.
int truncatedMs(const QElapsedTimer& timer)
{
    return static_cast<int>(std::max<qint64>(0, timer.elapsed()));
}

// Seconds since boot on the clock that keeps counting while the machine is suspended, so capture
// times stay comparable across a sleep. Wall clock changes do not move it.
double defaultSystemUptime()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Does no bounds check: the caller must have made sure that four bytes exist at the offset. Going
// through the endian helper also avoids an unaligned read, since chunk offsets need not be
// multiples of four.
quint32 readLittle32(const QByteArray& data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// Has the same precondition as readLittle32, for two bytes.
quint16 readLittle16(const QByteArray& data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

// Counts characters as a reader sees them, not UTF-16 units: an "e" followed by a combining accent
// counts once, and so does an emoji made of a surrogate pair. Empty text gives 0.
int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The 16-bit mono samples of a 16 kHz recording, for the engine. The recording code's own WAV
// image (a plain 44-byte header over 16-bit mono PCM) hands its data over as it is; any other
// image is decoded and converted.
Result<QByteArray, SpeechError> pcm16FromWav(const QByteArray& wav, qint64* frames = nullptr)
{
    // The size test has to come first, since the reads behind it go up to byte 43 unchecked. The
    // fields must sit at their fixed offsets, so a file with an extra chunk before "data" or a
    // longer format chunk fails here and takes the decoder path, even when its audio is the same.
    const bool plainPcm16Mono16k = wav.size() >= 44 && wav.startsWith("RIFF") && wav.mid(8, 8) == "WAVEfmt "
                                   && readLittle32(wav, 16) == 16 && readLittle16(wav, 20) == 1 && readLittle16(wav, 22) == 1
                                   && readLittle32(wav, 24) == 16000 && readLittle16(wav, 34) == 16 && wav.mid(36, 4) == "data";
    if (plainPcm16Mono16k) {
        // The header's data size is limited to the bytes really present, and an odd last byte is
        // dropped so that whole samples remain. A header claiming 1001 bytes with 1001 present
        // yields 1000 bytes, which is 500 frames.
        const qsizetype bytes = std::min<qsizetype>(readLittle32(wav, 40), wav.size() - 44) & ~qsizetype(1);
        if (frames)
            *frames = bytes / 2;
        return wav.mid(44, bytes);
    }
    // Other layouts and sample formats go through the general decoder, which yields floating point
    // channels.
    const auto audio = WavFile::decode(wav);
    if (!audio.ok())
        return failure(SpeechError::other(QStringLiteral("AudioFileError"), audio.error()));
    // Nothing here resamples, so another rate is refused rather than decoded at the wrong speed.
    // The channel count is checked because front() below needs at least one channel.
    if (audio.value().sampleRate != 16000 || audio.value().channelCount() < 1)
        return failure(SpeechError::other(QStringLiteral("AudioFileError"), QStringLiteral("audio must be 16 kHz")));
    // Only the first channel is used; further channels are neither mixed in nor reported.
    const std::vector<float>& channel = audio.value().channels.front();
    // The buffer starts uninitialized, which is fine only because the loop writes both bytes of
    // each sample.
    QByteArray pcm(static_cast<qsizetype>(channel.size()) * 2, Qt::Uninitialized);
    for (size_t i = 0; i < channel.size(); ++i) {
        // Clamping before scaling keeps the result inside 16 bits; a sample of 1.2 would otherwise
        // become 39320 and wrap in the cast.
        const float clamped = std::clamp(channel[i], -1.0f, 1.0f);
        // Full scale is 32767 on both sides, so -1.0 becomes -32767 and -32768 does not occur. A
        // sample of 0.5 gives 16383.5, which rounds to 16384.
        qToLittleEndian<qint16>(static_cast<qint16>(std::lround(clamped * 32767.0f)), pcm.data() + 2 * i);
    }
    if (frames)
        *frames = static_cast<qint64>(channel.size());
    return pcm;
}

}  // namespace

SonvaleParakeetProvider::SonvaleParakeetProvider(Dependencies dependencies, std::optional<QString> vocabularyBoostDirectory,
                                                 std::optional<SonvaleASRMode> asrModeOverride)
    : deps_(std::move(dependencies))
    , vocabularyBoostDirectoryOverride_(std::move(vocabularyBoostDirectory))
    , asrModeOverride_(asrModeOverride)
{
    // A caller may supply its own clock; the boot clock is used only when none was given, so later
    // code can call systemUptime without testing it.
    if (!deps_.systemUptime)
        deps_.systemUptime = defaultSystemUptime;
}

// Progress callbacks handed to the model cache capture this provider and may still be called
// later. They hold a weak reference to this flag and leave status_ alone once it is false or gone.
SonvaleParakeetProvider::~SonvaleParakeetProvider()
{
    *alive_ = false;
}

QStringList SonvaleParakeetProvider::supportedLanguages() const
{
    // "auto" is a selectable entry but not a language: with it, transcribeObserved leaves the
    // language of the result unset.
    return {QStringLiteral("auto"), QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es"),
            QStringLiteral("it"),   QStringLiteral("pt"), QStringLiteral("nl"), QStringLiteral("pl"), QStringLiteral("ru"),
            QStringLiteral("zh"),   QStringLiteral("ja"), QStringLiteral("ko")};
}

// Also true when the files exist but changed since their check. In that case the following
// ensureParakeetDownloaded may only need to read them again, not download them.
bool SonvaleParakeetProvider::needsDownload() const
{
    return !deps_.modelCache->isParakeetReady();
}

// --- Preparation --------------------------------------------------------------------------------

QCoro::Task<SpeechOutcome> SonvaleParakeetProvider::initialize(InitializeProgress progress)
{
    // Covers the whole preparation, download included, while the second timer further down covers
    // only loading the model into the engine.
    QElapsedTimer total;
    total.start();
    auto report = [progress](double fraction, const QString& message) {
        if (progress)
            progress(fraction, message);
    };
    // This only chooses the first status to show. The cache is asked to ensure the files in both
    // cases, because its answer also carries the directory the engine loads from.
    if (deps_.modelCache->isParakeetReady()) {
        status_ = STTProviderStatus::cached();
        report(0.0, QStringLiteral("verifying_assets:Using saved files."));
    } else {
        status_ = STTProviderStatus::downloading(0.0);
    }
    // Held weakly so that the callback does not keep the flag alive after the provider has gone.
    std::weak_ptr<bool> alive = alive_;
    // Only the status update depends on the provider being alive. The caller's report is captured
    // by value and runs either way.
    auto cacheProgress = [this, alive, report](double fraction, const QString& message) {
        const auto [stage, text] = LocalTranscriptionInstallStage::parse(message, fraction);
        if (auto living = alive.lock(); living && *living) {
            switch (stage) {
            case LocalTranscriptionInstallStage::Stage::downloadingAssets:
                // Each stage is held within its own range, so the displayed value fits the stage
                // whatever fraction the cache sends. A download reported at 0.95 shows as 0.9, the
                // point where verification begins.
                status_ = STTProviderStatus::downloading(std::clamp(fraction, 0.0, 0.9));
                break;
            case LocalTranscriptionInstallStage::Stage::verifyingAssets:
                status_ = STTProviderStatus::loading(std::clamp(fraction, 0.9, 0.97));
                break;
            case LocalTranscriptionInstallStage::Stage::initializingRuntime:
                status_ = STTProviderStatus::initializing(std::clamp(fraction, 0.9, 0.99));
                break;
            case LocalTranscriptionInstallStage::Stage::ready: status_ = STTProviderStatus::ready(); break;
            }
        }
        // The message is put together again from the parsed stage and text, so the caller receives
        // the same "stage:text" form as in the direct reports of this method.
        report(fraction, LocalTranscriptionInstallStage::rawValue(stage) + QLatin1Char(':') + text);
    };
    Result<ParakeetInstallResult, SpeechError> install = co_await deps_.modelCache->ensureParakeetDownloaded(cacheProgress);
    if (!install.ok())
        co_return SpeechOutcome(failure(install.error()));

    QElapsedTimer runtime;
    runtime.start();
    // From here on the fractions are fixed steps above the 0.97 limit of verification: 0.98 while
    // the engine loads, 0.995 after it has, and 1.0 when ready.
    status_ = STTProviderStatus::initializing(0.98);
    report(0.98, QStringLiteral("initializing_runtime:Initializing local runtime."));
    Result<OnDeviceModelSet, SpeechError> models = co_await deps_.engine->loadModelSet(install.value().directory);
    if (!models.ok()) {
        // Without the recognizer library nothing can load: say so rather than show a stuck stage.
        if (models.error().typeName() == QStringLiteral("EngineUnavailable"))
            status_ = STTProviderStatus::unavailable(QStringLiteral("On-device recognizer not installed"));
        co_return SpeechOutcome(failure(models.error()));
    }
    status_ = STTProviderStatus::initializing(0.995);
    report(0.995, QStringLiteral("initializing_runtime:Finalizing local runtime."));
    // The engine's loaded recognizer is the resident batch recognizer.
    asrManager_ = models.value();
    // Both members get the same model set but are read in different places: asrManager_ opens the
    // gate for requests and serves plain batch decoding, while loadedModels_ serves boosted
    // decoding and the streaming replay. Keep them set and cleared together.
    loadedModels_ = models.value();
    const ParakeetInstallMetrics& metrics = install.value().metrics;
    LogLine(kParakeetProviderTag, QStringLiteral("📊"))
        .kv(QStringLiteral("first_transcribe_ready_ms"), truncatedMs(total))
        .kv(QStringLiteral("list_files_ms"), metrics.listFilesMs)
        .kv(QStringLiteral("download_ms"), metrics.downloadMs)
        .kv(QStringLiteral("verify_ms"), metrics.verifyMs)
        .kv(QStringLiteral("init_ms"), truncatedMs(runtime));
    // Set last, after both model members are filled, so that a request that sees the ready status
    // also finds its models.
    status_ = STTProviderStatus::ready();
    report(1.0, QStringLiteral("ready:Ready."));
    co_return SpeechOutcome();
}

void SonvaleParakeetProvider::unload()
{
    // The worker holds the model's memory; it is told to let go. A request holding the model set
    // keeps working (the next decode loads it again).
    if (loadedModels_)
        deps_.engine->releaseModelSet(*loadedModels_);
    // Clearing comes after the release above, which still needs the model set to name what the
    // engine should let go.
    asrManager_.reset();
    loadedModels_.reset();
    loadedCtcModels_.reset();
    loadedCtcTokenizer_.reset();
    // Allows a new load attempt after the next initialize; otherwise an earlier failure would keep
    // boosting off for the life of the provider.
    vocabularyBoostLoadAttempted_ = false;
    status_ = deps_.modelCache->isParakeetReady() ? STTProviderStatus::cached() : STTProviderStatus::notInstalled();
}

QCoro::Task<SpeechOutcome> SonvaleParakeetProvider::downloadModel(std::function<void(double)> progress)
{
    // Unlike initialize, this method stops once the files are on disk: it loads nothing into the
    // engine, so it ends as cached rather than ready.
    status_ = STTProviderStatus::downloading(0.0);
    std::weak_ptr<bool> alive = alive_;
    // Works like the callback in initialize, but passes the cache's fraction on unclamped and
    // gives the caller only the number, without the stage text.
    auto cacheProgress = [this, alive, progress](double fraction, const QString& message) {
        const auto stage = LocalTranscriptionInstallStage::parse(message, fraction).first;
        if (auto living = alive.lock(); living && *living) {
            switch (stage) {
            case LocalTranscriptionInstallStage::Stage::downloadingAssets: status_ = STTProviderStatus::downloading(fraction); break;
            case LocalTranscriptionInstallStage::Stage::verifyingAssets: status_ = STTProviderStatus::loading(fraction); break;
            case LocalTranscriptionInstallStage::Stage::initializingRuntime: status_ = STTProviderStatus::initializing(fraction); break;
            case LocalTranscriptionInstallStage::Stage::ready: status_ = STTProviderStatus::ready(); break;
            }
        }
        if (progress)
            progress(fraction);
    };
    Result<ParakeetInstallResult, SpeechError> install = co_await deps_.modelCache->ensureParakeetDownloaded(cacheProgress);
    if (!install.ok())
        co_return SpeechOutcome(failure(install.error()));
    status_ = STTProviderStatus::cached();
    co_return SpeechOutcome();
}

// --- Vocabulary boosting ------------------------------------------------------------------------

QStringList SonvaleParakeetProvider::normalizedVocabularyHints(const QStringList& hints)
{
    // Static, so the pattern is compiled once and not for every call; each request normalizes its
    // hints more than once.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QStringList out;
    QSet<QString> seen;
    for (const QString& hint : hints) {
        QString cleaned;
        for (const QChar c : hint) {
            const QChar::Category category = c.category();
            // Removes control characters and invisible format characters such as zero-width
            // joiners, which would make equal-looking hints differ. Tabs and line breaks are
            // control characters too, so they vanish here and do not become spaces below.
            if (category != QChar::Other_Control && category != QChar::Other_Format)
                cleaned.append(c);
        }
        cleaned = cleaned.trimmed().replace(whitespace, QStringLiteral(" "));
        const int length = graphemeCount(cleaned);
        // The limits apply to the cleaned text in visible characters, and both ends are allowed: 3
        // and 80 pass, 2 and 81 do not. A hint of nothing but spaces has length 0 and is skipped
        // here.
        if (length < 3 || length > 80)
            continue;
        // Case- and diacritic-insensitive key.
        QString key;
        // Decomposition splits an accented letter into its base letter and a separate mark, and
        // the marks are then left out. "Café" and "CAFE" both end up with the key "cafe".
        for (const QChar c : cleaned.normalized(QString::NormalizationForm_D)) {
            if (c.category() != QChar::Mark_NonSpacing)
                key.append(c);
        }
        key = key.toCaseFolded();
        if (seen.contains(key))
            continue;
        // The key serves only for comparison. The output keeps the spelling of the first hint with
        // that key, so the order of the hints decides which variant survives.
        seen.insert(key);
        out.append(cleaned);
        // The limit counts accepted hints, so duplicates and hints of unsuitable length do not use
        // up a place. Hints after the fortieth accepted one are ignored.
        if (out.size() == 40)
            break;
    }
    return out;
}

SpeechOutcome SonvaleParakeetProvider::loadVocabularyBoost(const QString& folder)
{
    // Nothing is assigned until the table has been read, so a failed load leaves the members and
    // the attempt flag as they were.
    const auto tokenizer = TransducerTokenTable::load(QDir(folder).filePath(QStringLiteral("tokens.txt")));
    if (!tokenizer)
        return failure(SpeechError::other(QStringLiteral("VocabularyBoostError"), QStringLiteral("the token table could not be read")));
    loadedCtcModels_ = OnDeviceModelSet{folder, 128};
    loadedCtcTokenizer_ = *tokenizer;
    vocabularyBoostLoadAttempted_ = true;
    LogLine(kParakeetProviderTag, QStringLiteral("✅")).text(QStringLiteral("vocabulary_boost=ready"));
    return {};
}

SonvaleParakeetProvider::VocabularyBoostResolution SonvaleParakeetProvider::vocabularyBoostRuntime(const QStringList& hints)
{
    // Hints that are all too short or too long count as having none, and the token table is then
    // not touched.
    const QStringList normalized = normalizedVocabularyHints(hints);
    if (normalized.isEmpty())
        return {std::nullopt, SonvaleCTCStatus::noVocabularyHints};
    // The token table is loaded on the first request that has usable hints and kept for later ones
    // until unload.
    if (!loadedCtcModels_ || !loadedCtcTokenizer_) {
        if (vocabularyBoostLoadAttempted_)
            return {std::nullopt, SonvaleCTCStatus::unavailableAfterAttempt};
        // Set before the attempt, so a missing or unreadable table is tried once and not again for
        // every dictation. The first request reports notInstalled or loadFailed, later ones
        // unavailableAfterAttempt, until unload or installVocabularyBoost clears the flag.
        vocabularyBoostLoadAttempted_ = true;
        const QString folder = vocabularyBoostDirectoryOverride_.value_or(deps_.modelCache->vocabularyBoostDirectory());
        if (!deps_.modelCache->isVocabularyBoostReady(vocabularyBoostDirectoryOverride_)) {
            LogLine(kParakeetProviderTag, QStringLiteral("ℹ️")).text(QStringLiteral("vocabulary_boost=unavailable"))
                .kv(QStringLiteral("hint_count"), int(normalized.size()));
            return {std::nullopt, SonvaleCTCStatus::notInstalled};
        }
        const SpeechOutcome loaded = loadVocabularyBoost(folder);
        if (!loaded.ok()) {
            // Both members are cleared together, because the test above treats boosting as loaded
            // only when both are present.
            loadedCtcModels_.reset();
            loadedCtcTokenizer_.reset();
            LogLine(kParakeetProviderTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("vocabulary_boost=load_failed"))
                .kv(QStringLiteral("hint_count"), int(normalized.size()))
                .kv(QStringLiteral("error"), loaded.error().localizedDescription());
            return {std::nullopt, SonvaleCTCStatus::loadFailed};
        }
        if (!loadedCtcModels_ || !loadedCtcTokenizer_)
            return {std::nullopt, SonvaleCTCStatus::unavailableAfterAttempt};
    }
    VocabularyBoostRuntime runtime;
    // Each hint becomes one hotword: its token pieces joined by spaces, the form passed on to the
    // engine. A hint that the table cannot express gives no pieces and is left out without failing
    // the others.
    for (const QString& hint : normalized) {
        const QStringList pieces = loadedCtcTokenizer_->encode(hint);
        if (!pieces.isEmpty())
            runtime.hotwords.append(pieces.join(QLatin1Char(' ')));
    }
    // Reported apart from noVocabularyHints, so the metrics can tell hints that could not be
    // encoded from hints that were never given.
    if (runtime.hotwords.isEmpty())
        return {std::nullopt, SonvaleCTCStatus::noEncodableTerms};
    return {runtime, SonvaleCTCStatus::ready};
}

QCoro::Task<SpeechOutcome> SonvaleParakeetProvider::installVocabularyBoost(std::function<void(double)> progress)
{
    // The stage text is dropped, since this caller takes only a fraction. Unlike the other two
    // install paths, this one does not touch status_.
    SonvaleModelCache::Progress forward = [progress](double fraction, const QString&) {
        if (progress)
            progress(fraction);
    };
    Result<ParakeetInstallResult, SpeechError> install = co_await deps_.modelCache->ensureParakeetDownloaded(forward);
    if (!install.ok())
        co_return SpeechOutcome(failure(install.error()));
    // An attempt made before the files were installed may have set the flag. It is cleared before
    // loading, so that if this load fails too, the next request with hints tries again.
    vocabularyBoostLoadAttempted_ = false;
    co_return loadVocabularyBoost(vocabularyBoostDirectoryOverride_.value_or(install.value().directory));
}

// --- Requests -----------------------------------------------------------------------------------

std::optional<double> SonvaleParakeetProvider::audioDurationSeconds(const QByteArray& data)
{
    // Anything that is not a RIFF/WAVE image of at least header size has an unknown duration,
    // which is not an error: the request goes on without one.
    if (data.size() < 44 || data.left(4) != "RIFF" || data.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<int> channels, rate, bits;
    std::optional<qint64> dataSize;
    qsizetype offset = 12;
    // Walks the chunks in file order, so extra chunks before or after the audio are allowed. The
    // loop needs eight bytes for a chunk header and also ends when the padding step below moves
    // past the end.
    while (data.size() - offset >= 8) {
        const QByteArray id = data.mid(offset, 4);
        const qint64 size = readLittle32(data, offset + 4);
        const qint64 end = offset + 8 + size;
        // A chunk that claims more bytes than exist makes the duration unknown. pcm16FromWav is
        // more lenient and cuts the data to what is there, so such a recording can be transcribed
        // without a duration in its metrics.
        if (end > data.size())
            return std::nullopt;
        // The size condition guarantees the 16 bytes that the reads below rely on; the last one
        // ends at offset + 24, exactly the end of such a chunk.
        if (id == "fmt " && size >= 16) {
            // Only format tag 1, plain integer PCM, lets the duration follow from the byte count
            // as computed below.
            if (readLittle16(data, offset + 8) != 1)
                return std::nullopt;
            channels = readLittle16(data, offset + 10);
            rate = static_cast<int>(readLittle32(data, offset + 12));
            bits = readLittle16(data, offset + 22);
        } else if (id == "data") {
            dataSize = size;
        }
        // RIFF chunks start at even positions, so an odd-sized chunk is followed by one padding
        // byte that its size leaves out: a chunk of 5 bytes moves on by 8 + 5 + 1.
        offset = end + (size % 2);
    }
    // Rate and bits are set in the same branch as the channels, so testing the channels covers all
    // three before they are read.
    if (!channels || !dataSize || *channels != 1 || *rate != 16000 || *bits != 16)
        return std::nullopt;
    // 16000 frames of two bytes make 32000 bytes a second, so 80000 data bytes are 2.5 seconds.
    return double(*dataSize) / 32000.0;
}

QString SonvaleParakeetProvider::localRoute(SonvaleASRMode mode)
{
    return QStringLiteral("local_sonvale_") + toString(mode);
}

// Puts the text on one line with single spaces: " a\n\n b " becomes "a b". A second pass changes
// nothing, so transcribeObserved can apply it to text that the decode methods have already tidied.
QString SonvaleParakeetProvider::tidied(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QString out = text;
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out.trimmed().replace(whitespace, QStringLiteral(" "));
}

int SonvaleParakeetProvider::estimatedStreamingWindowCount(qint64 frames, double sampleRate, double chunkSeconds)
{
    // Written as negated comparisons so that a NaN rate or chunk length is refused as well; a
    // plain "<= 0" would let it through to the division.
    if (frames < 1 || !(sampleRate > 0) || !(chunkSeconds > 0))
        return 0;
    // A started window counts as a whole one: 40000 frames at 16000 Hz are 2.5 seconds, which
    // gives 3 windows with 1-second chunks. It is computed from the length, not counted from
    // windows actually decoded.
    return std::max(1, static_cast<int>(std::ceil(double(frames) / sampleRate / chunkSeconds)));
}

std::optional<qint64> SonvaleParakeetProvider::nextStreamingReplayFrameCount(qint64 totalFrames, qint64 framesAlreadyRead,
                                                                             qint64 maximumFrames)
{
    // No value means there is nothing left to feed, which is what ends the replay loop. Bad
    // arguments give the same answer, so they cannot make the loop run forever.
    if (framesAlreadyRead < 0 || totalFrames < 1 || totalFrames <= framesAlreadyRead || maximumFrames < 1)
        return std::nullopt;
    // With 10000 frames and a maximum of 4096, successive calls give 4096, 4096 and 1808, then no
    // value.
    return std::min(totalFrames - framesAlreadyRead, maximumFrames);
}

SonvaleTranscriptionRequestSnapshot SonvaleParakeetProvider::makeRequestSnapshot(SonvaleRequestPurpose purpose,
                                                                                 const QUuid& requestID,
                                                                                 const std::optional<QUuid>& cycleID,
                                                                                 std::optional<double> capturedAtSystemUptime,
                                                                                 std::optional<double> audioDuration) const
{
    // Copies the settings as they are now, so a change of configuration during the request affects
    // only later requests.
    SonvaleTranscriptionRequestSnapshot snapshot;
    snapshot.id = requestID;
    snapshot.cycleID = cycleID;
    snapshot.purpose = purpose;
    snapshot.capturedAtSystemUptime = capturedAtSystemUptime.value_or(deps_.systemUptime());
    snapshot.language = config_.language;
    snapshot.enableTimestamps = config_.enableTimestamps;
    snapshot.vocabularyHints = config_.vocabularyHints;
    // An override wins outright: neither the streaming setting nor the fast lane policy is
    // consulted.
    if (asrModeOverride_) {
        snapshot.selectedMode = *asrModeOverride_;
    } else {
        const SonvaleASRMode base = deps_.liveStreamingEnabled() ? SonvaleASRMode::streamingReplay : SonvaleASRMode::batchWarm;
        // Hints alone are not enough; they matter to the choice of mode only when the boosting
        // files are ready too. The policy receives the negated value, meaning that no boosting
        // stands in the way.
        const bool boostingWouldApply = !config_.vocabularyHints.isEmpty() && deps_.modelCache->isVocabularyBoostReady();
        snapshot.selectedMode = LocalDictationFastLanePolicy::finalMode(base, purpose, audioDuration, !boostingWouldApply);
    }
    snapshot.previewMode = purpose == SonvaleRequestPurpose::livePreview ? SonvalePreviewMode::cumulativeReplay : SonvalePreviewMode::off;
    // Only replay requests carry a stream configuration. For a replay snapshot built elsewhere
    // without one, transcribeObserved uses the current configuration.
    if (snapshot.selectedMode == SonvaleASRMode::streamingReplay)
        snapshot.streamConfig = SonvaleStreamConfigMetrics::current();
    return snapshot;
}

QCoro::Task<TranscriptionOutcome> SonvaleParakeetProvider::transcribe(QByteArray audioData, TranscriptionProgress progress,
                                                                      CancellationToken token)
{
    // Has to be read before the audio is moved into transcribeObserved below.
    const std::optional<double> duration = audioDurationSeconds(audioData);
    const SonvaleTranscriptionRequestSnapshot snapshot =
        makeRequestSnapshot(SonvaleRequestPurpose::final, QUuid::createUuid(), std::nullopt, deps_.systemUptime(), duration);
    Result<SonvaleObservedTranscription, SpeechError> observed =
        co_await transcribeObserved(std::move(audioData), snapshot, std::move(progress), {}, std::move(token));
    if (!observed.ok())
        co_return TranscriptionOutcome(failure(observed.error()));
    // Hands back the plain result only; a caller that wants the metrics, on success or failure,
    // uses transcribeObserved directly.
    co_return observed.value().result;
}

QCoro::Task<Result<SonvaleObservedTranscription, SpeechError>> SonvaleParakeetProvider::transcribeObserved(
    QByteArray audioData, SonvaleTranscriptionRequestSnapshot request, TranscriptionProgress progress,
    FailureMetricsCallback failureMetrics, CancellationToken token)
{
    using R = Result<SonvaleObservedTranscription, SpeechError>;
    QElapsedTimer total;
    total.start();
    // These values are read before the first suspension, so the metrics describe the state at the
    // start even if the provider is unloaded or initialized while the request runs.
    const bool providerReady = status_.isUsable();
    // A copy, so that an unload during the request does not take the model set away from the
    // decode.
    const std::optional<OnDeviceModelSet> base = asrManager_;
    const bool modelsResident = loadedModels_.has_value();
    const std::optional<double> duration = audioDurationSeconds(audioData);
    const int hintCount = int(normalizedVocabularyHints(request.vocabularyHints).size());

    // Shared with the decode methods, which write their timings into it as they go; a failed
    // request can therefore still report the stages it reached.
    auto stage = std::make_shared<SonvaleASRStageRecorder>();
    // A provisional value for failures that come before the vocabulary step, which replaces it
    // with the real outcome.
    SonvaleCTCStatus ctcStatus = request.vocabularyHints.isEmpty() ? SonvaleCTCStatus::noVocabularyHints : SonvaleCTCStatus::notInstalled;
    // Captures by reference and is called at the moment of success or failure, so it sees the
    // boosting status and timings as they stand then.
    auto metricsFor = [&](std::optional<SonvaleASRMode> completed, std::optional<SonvaleASRMode> fallback,
                          std::optional<QString> fallbackReason, const QString& windowStatus, bool beforeReady) {
        SonvaleASRMetrics m;
        m.requestID = request.id;
        m.cycleID = request.cycleID;
        m.requestCapturedAtSystemUptime = request.capturedAtSystemUptime;
        m.purpose = request.purpose;
        m.selectedMode = request.selectedMode;
        m.completedMode = completed;
        m.fallbackMode = fallback;
        m.fallbackReason = fallbackReason;
        if (completed)
            m.actualLocalRoute = localRoute(*completed);
        m.previewMode = request.previewMode;
        m.audioBytes = int(audioData.size());
        m.audioDurationSeconds = duration;
        m.vocabularyHintCount = hintCount;
        m.providerReadyAtStart = providerReady;
        // Past the readiness check the base model set is known to exist, so only the early failure
        // has to look.
        m.baseManagerResidentAtStart = beforeReady ? base.has_value() : true;
        m.modelsResidentAtStart = modelsResident;
        m.ctcStatus = ctcStatus;
        m.streamConfig = request.streamConfig;
        // A request refused at the gate ran no stage, so its timings are left untouched rather
        // than filled from an empty recorder.
        if (!beforeReady) {
            m.tempWAVMs = stage->tempWAVMs;
            m.vocabularySetupMs = stage->vocabularySetupMs;
            m.managerSetupMs = stage->managerSetupMs;
            m.decodeMs = stage->decodeMs;
            m.feedMs = stage->feedMs;
            m.finishMs = stage->finishMs;
            m.inputBufferCount = stage->inputBufferCount;
            m.streamingWindowCount = stage->streamingWindowCount;
            if (m.streamingWindowCount)
                m.streamingWindowCountSource = QStringLiteral("estimated_from_input_frames");
        }
        m.windowInferenceStatus = windowStatus;
        m.totalMs = roundedMs(total);
        m.realTimeFactor = SonvaleASRMetrics::realTimeFactorFor(m.totalMs, duration);
        return m;
    };
    // Failures inside this method leave through here, so the metrics callback hears of each before
    // the caller gets the error.
    auto fail = [&](const SpeechError& error, const QString& reason, const SonvaleASRMetrics& metrics) {
        if (failureMetrics)
            failureMetrics(metrics, reason);
        return R(failure(error));
    };

    // Both conditions are needed: the status alone does not prove that asrManager_ is set, and it
    // is dereferenced further down. When both fail, the status is the one reported.
    if (!providerReady || !base) {
        const SpeechError error = !providerReady
                                      ? SpeechError(ProviderError::providerNotReady(status_.displayText()))
                                      : SpeechError(ProviderError::providerNotReady(QStringLiteral("Sonvale ASR manager not initialized")));
        co_return fail(error, QStringLiteral("ProviderError"),
                       metricsFor(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("failed_before_provider_ready"), true));
    }
    LogLine(kParakeetProviderTag, QStringLiteral("🎙️")).text(QStringLiteral("Starting dictation transcription via microphone source"));
    LogLine(kSonvaleASRTag, QStringLiteral("📊"))
        .kv(QStringLiteral("request"), request.id.toString(QUuid::WithoutBraces).toUpper())
        .kv(QStringLiteral("purpose"), toString(request.purpose))
        .kv(QStringLiteral("selected_mode"), toString(request.selectedMode))
        .kv(QStringLiteral("preview_mode"), toString(request.previewMode))
        .kv(QStringLiteral("hypothesis_chunk_seconds_status"), QStringLiteral("inactive_sonvale_0_12_1"));
    if (progress)
        progress(QStringLiteral("Transcribing..."), 0.12f);

    // The recognizer takes the samples from memory: no request file is written and read back.
    // The stage that wrote one now only takes the samples out of the WAV image.
    QElapsedTimer step;
    step.start();
    qint64 totalFrames = 0;
    const Result<QByteArray, SpeechError> pcm = pcm16FromWav(audioData, &totalFrames);
    if (!pcm.ok())
        co_return fail(pcm.error(), pcm.error().typeName(),
                       metricsFor(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("failed_before_completion"), false));
    stage->tempWAVMs = roundedMs(step);
    LogLine(kSonvaleASRTag, QStringLiteral("⏱️"))
        .text(QStringLiteral("[TIMING] Recognizer START at %1").arg(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, 0, 'f', 3));

    step.restart();
    // Trouble with boosting does not fail the request: without a runtime the decode runs plain,
    // and the reason is kept in the status.
    const VocabularyBoostResolution vocabulary = vocabularyBoostRuntime(request.vocabularyHints);
    ctcStatus = vocabulary.status;
    stage->vocabularySetupMs = roundedMs(step);

    std::optional<SonvaleASRMode> completed;
    std::optional<SonvaleASRMode> fallbackMode;
    std::optional<QString> fallbackReason;
    Result<QString, SpeechError> text = QString();
    switch (request.selectedMode) {
    case SonvaleASRMode::continuousCycle:
        co_return fail(SpeechError(ProviderError::providerNotReady(
                           QStringLiteral("continuous_cycle is telemetry vocabulary only; continuous audio feed is not implemented"))),
                       QStringLiteral("ProviderError"),
                       metricsFor(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("failed_before_completion"), false));
    case SonvaleASRMode::batchWarm:
        text = co_await transcribeBatch(pcm.value(), *base, vocabulary.runtime, stage, token);
        if (text.ok())
            completed = SonvaleASRMode::batchWarm;
        break;
    case SonvaleASRMode::streamingReplay: {
        // The replay receives the progress callback because it shows interim text; the batch path
        // has none to show.
        text = co_await transcribeWithStreamingReplay(pcm.value(), totalFrames, progress, vocabulary.runtime,
                                                      request.streamConfig.value_or(SonvaleStreamConfigMetrics::current()), stage, token);
        if (text.ok()) {
            completed = SonvaleASRMode::streamingReplay;
            break;
        }
        // A request the caller called off ends here; it is not decoded again as a batch.
        if (text.error().isCancellation() || token.isCancelled()) {
            text = Result<QString, SpeechError>(failure(SpeechError::cancelled()));
            break;
        }
        LogLine(kParakeetProviderTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Streaming replay failed, falling back to batch path"))
            .kv(QStringLiteral("errorType"), text.error().typeName());
        // Recorded before the second decode, so that if the batch fails as well, the metrics still
        // say that a fallback was tried and what error the replay gave.
        fallbackMode = SonvaleASRMode::batchWarm;
        fallbackReason = text.error().typeName();
        text = co_await transcribeBatch(pcm.value(), *base, vocabulary.runtime, stage, token);
        if (text.ok())
            completed = SonvaleASRMode::batchWarm;
        break;
    }
    }
    if (!text.ok())
        co_return fail(text.error(), text.error().typeName(),
                       metricsFor(std::nullopt, fallbackMode, fallbackReason, QStringLiteral("failed_before_completion"), false));

    if (progress)
        progress(QStringLiteral("Finalizing..."), 1.0f);
    // Reading the completed mode is valid here: each branch above that leaves a successful text
    // also sets it, and failures have already returned.
    const QString windowStatus = *completed == SonvaleASRMode::streamingReplay ? QStringLiteral("included_in_finish_sonvale_0_12_1")
                                                                               : QStringLiteral("included_in_decode_sonvale_0_12_1");
    const SonvaleASRMetrics metrics = metricsFor(completed, fallbackMode, fallbackReason, windowStatus, false);
    // Stages that did not run are logged as -1, which keeps them apart from stages that took 0 ms.
    // A batch request, for example, logs -1 for its feed time.
    auto orMinusOne = [](const std::optional<int>& value) { return value.value_or(-1); };
    LogLine(kSonvaleASRTag, QStringLiteral("📊"))
        .kv(QStringLiteral("request"), request.id.toString(QUuid::WithoutBraces).toUpper())
        .kv(QStringLiteral("cycle"), request.cycleID ? request.cycleID->toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("none"))
        .kv(QStringLiteral("captured_uptime_ms"), static_cast<qint64>(std::llround(request.capturedAtSystemUptime * 1000)))
        .kv(QStringLiteral("selected_mode"), toString(request.selectedMode))
        .kv(QStringLiteral("completed_mode"), toString(*completed))
        .kv(QStringLiteral("fallback_mode"), fallbackMode ? toString(*fallbackMode) : QStringLiteral("none"))
        .kv(QStringLiteral("route"), localRoute(*completed))
        .kv(QStringLiteral("temp_wav_ms"), metrics.tempWAVMs)
        .kv(QStringLiteral("vocabulary_ms"), metrics.vocabularySetupMs)
        .kv(QStringLiteral("manager_setup_ms"), orMinusOne(metrics.managerSetupMs))
        .kv(QStringLiteral("decode_ms"), orMinusOne(metrics.decodeMs))
        .kv(QStringLiteral("feed_ms"), orMinusOne(metrics.feedMs))
        .kv(QStringLiteral("finish_ms"), orMinusOne(metrics.finishMs))
        .kv(QStringLiteral("buffers"), orMinusOne(metrics.inputBufferCount))
        .kv(QStringLiteral("windows"), orMinusOne(metrics.streamingWindowCount))
        .kv(QStringLiteral("ctc"), toString(metrics.ctcStatus))
        .kv(QStringLiteral("total_ms"), metrics.totalMs);

    STTTranscriptionResult result;
    result.text = tidied(text.value());
    if (request.language != QStringLiteral("auto"))
        result.language = request.language;
    // The same total as in the metrics, taken when they were built, so the result and the log line
    // agree.
    result.latencyMs = metrics.totalMs;
    result.providerInfo = ProviderInfo{id(), kModelId, kModelVersion, QStringLiteral("Sonvale"), true};
    result.latencyDiagnostics = TranscriptionLatencyDiagnostics{localRoute(*completed)};
    co_return SonvaleObservedTranscription{result, metrics};
}

QCoro::Task<Result<QString, SpeechError>> SonvaleParakeetProvider::transcribeBatch(QByteArray pcm, OnDeviceModelSet base,
                                                                                   std::optional<VocabularyBoostRuntime> vocabulary,
                                                                                   std::shared_ptr<SonvaleASRStageRecorder> stage,
                                                                                   CancellationToken token)
{
    using R = Result<QString, SpeechError>;
    QElapsedTimer step;
    step.start();
    // Boosting uses the set in loadedModels_, which an unload may have cleared since the request
    // began. In that case the hints are skipped and the plain decode still runs on the base copy.
    if (vocabulary && loadedModels_) {
        SonvaleASRStageRecorder::add(stage->managerSetupMs, 0);
        step.restart();
        R boosted = co_await deps_.engine->transcribeSamples(*loadedModels_, pcm, vocabulary->hotwords, token);
        // Recorded before the outcome is examined, so time spent on a failed boosted decode is not
        // lost from the metrics.
        SonvaleASRStageRecorder::add(stage->decodeMs, roundedMs(step));
        if (boosted.ok()) {
            LogLine(kParakeetProviderTag, QStringLiteral("✅")).text(QStringLiteral("vocabulary_boost=batch_applied"));
            co_return R(tidied(boosted.value()));
        }
        if (boosted.error().isCancellation())
            co_return boosted;
        // A cancel can surface as another error (the worker was stopped): it still ends here,
        // never in a second, unboosted decode.
        if (token.isCancelled())
            co_return R(failure(SpeechError::cancelled()));
        LogLine(kParakeetProviderTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("vocabulary_boost=batch_failed_fallback"))
            .kv(QStringLiteral("error"), boosted.error().localizedDescription());
    } else if (!stage->managerSetupMs) {
        // Makes the setup time present, so it is logged as 0 and not -1. A value already left by a
        // failed replay is kept.
        stage->managerSetupMs = 0;
    }
    step.restart();
    // Reached without hotwords, or after boosting failed for a reason other than cancellation. A
    // recording thus still gets a transcript when only the boosting is at fault.
    R plain = co_await deps_.engine->transcribeSamples(base, pcm, {}, token);
    SonvaleASRStageRecorder::add(stage->decodeMs, roundedMs(step));
    if (!plain.ok())
        co_return plain;
    co_return R(tidied(plain.value()));
}

QCoro::Task<Result<QString, SpeechError>> SonvaleParakeetProvider::transcribeWithStreamingReplay(
    QByteArray pcm, qint64 totalFrames, TranscriptionProgress progress, std::optional<VocabularyBoostRuntime> vocabulary,
    SonvaleStreamConfigMetrics streamConfig, std::shared_ptr<SonvaleASRStageRecorder> stage, CancellationToken token)
{
    using R = Result<QString, SpeechError>;
    if (!loadedModels_)
        co_return R(failure(SpeechError(ProviderError::providerNotReady(QStringLiteral("Sonvale models not loaded for streaming")))));
    // A local copy, because the method suspends at each decode and unload could clear the member
    // in between.
    const OnDeviceModelSet models = *loadedModels_;
    QElapsedTimer step;
    step.start();
    // The replay recognizer decodes windows of the audio fed so far on the offline model; its
    // finished transcript is one decode of the whole recording.
    QStringList hotwords;
    if (vocabulary) {
        hotwords = vocabulary->hotwords;
        LogLine(kParakeetProviderTag, QStringLiteral("✅")).text(QStringLiteral("vocabulary_boost=streaming_configured"));
    }
    LogLine(kParakeetProviderTag, QStringLiteral("🎙️")).text(QStringLiteral("Starting streaming dictation preview via microphone source"));
    SonvaleASRStageRecorder::add(stage->managerSetupMs, roundedMs(step));

    if (token.isCancelled())
        co_return R(failure(SpeechError::cancelled()));
    // Without this check an empty recording would skip the loop and go straight to the final
    // decode. As an error it makes transcribeObserved try the batch path.
    if (totalFrames < 1)
        co_return R(failure(SpeechError(ProviderError::transcriptionFailed(QStringLiteral("Streaming audio file contains no frames")))));
    stage->streamingWindowCount = estimatedStreamingWindowCount(totalFrames, 16000.0, streamConfig.chunkSeconds);

    // At least one frame, so that the window end always moves forward, even for a chunk length of
    // zero.
    const qint64 chunkFrames = std::max<qint64>(1, qint64(streamConfig.chunkSeconds * 16000));
    const qint64 leftFrames = qint64(streamConfig.leftContextSeconds * 16000);
    const qint64 confirmFrames = qint64(streamConfig.minContextForConfirmation * 16000);
    qint64 framesRead = 0;
    qint64 nextWindowEnd = chunkFrames;
    int buffers = 0;
    while (const auto next = nextStreamingReplayFrameCount(totalFrames, framesRead, kReplayMaximumFrames)) {
        // Checked before each block, so a cancelled request starts no further window decode.
        if (token.isCancelled())
            co_return R(failure(SpeechError::cancelled()));
        framesRead += *next;
        ++buffers;
        step.restart();
        // A window is decoded once enough audio has been fed to fill it, or at the end for the
        // remainder. With 1-second chunks and 40000 frames, windows are decoded after 16384, 32768
        // and 40000 frames and end at frames 16000, 32000 and 40000.
        if (framesRead >= nextWindowEnd || framesRead == totalFrames) {
            // A window of the stream with its left context: an interim hypothesis.
            const qint64 windowStart = std::max<qint64>(0, nextWindowEnd - chunkFrames - leftFrames);
            const qint64 windowEnd = std::min(framesRead, nextWindowEnd);
            // Positions are in frames and the buffer is in bytes, hence the factor of two for
            // 16-bit mono samples.
            R update = co_await deps_.engine->transcribeSamples(models, pcm.mid(windowStart * 2, (windowEnd - windowStart) * 2),
                                                                hotwords, token);
            // One failed window gives up the whole replay, and transcribeObserved then decides
            // between ending the request and a batch decode.
            if (!update.ok())
                co_return update;
            const QString partial = tidied(update.value());
            // Interim text is reported with the higher value once the window reaches past the
            // context needed for confirmation. An empty hypothesis is not sent, so it does not
            // wipe text already shown.
            if (!partial.isEmpty() && progress)
                progress(partial, windowEnd >= confirmFrames ? 0.82f : 0.56f);
            nextWindowEnd += chunkFrames;
        }
        // Covers the window decode when this block triggered one; for the other blocks it is close
        // to zero.
        SonvaleASRStageRecorder::add(stage->feedMs, roundedMs(step));
        // Feeding takes up the lower part of the scale: halfway through the recording gives 0.225,
        // while the first blocks of a long one are lifted to 0.14, just above the 0.12 reported at
        // the start.
        if (progress)
            progress(QStringLiteral("Transcribing..."), std::clamp(float(double(framesRead) / double(totalFrames) * 0.45), 0.14f, 0.45f));
    }
    stage->inputBufferCount = buffers;
    if (token.isCancelled())
        co_return R(failure(SpeechError::cancelled()));
    step.restart();
    // Decodes the complete recording anew. The interim hypotheses went only to the progress
    // callback and are not joined into the transcript, so errors at window edges do not reach the
    // result.
    R finished = co_await deps_.engine->transcribeSamples(models, pcm, hotwords, token);
    SonvaleASRStageRecorder::add(stage->finishMs, roundedMs(step));
    if (!finished.ok())
        co_return finished;
    co_return R(tidied(finished.value()));
}

}  // namespace ploxen
