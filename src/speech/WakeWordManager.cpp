/*
 * Runs wake phrase listening as a cycle of windows: a recognizer and the microphone are started
 * together, fed for a while, torn down, and started again after a sleep. Capture callbacks pass
 * blocks to the recognizer and note voice activity; recognition results are matched against the
 * phrases, and a match is held until the speaker falls quiet, then reported to the delegate with
 * any words that followed. Spotting recognizers get those words from kept audio and a separate
 * transcription. Failures go through one path that stops listening, publishes a problem and, for
 * some problems, sets a retry timer. Scheduled callbacks check a liveness token before touching
 * the manager.
 */
#include "speech/WakeWordManager.h"

#include "platform/AudioInput.h"
#include "platform/Log.h"
#include "speech/WakePhraseMatching.h"

#include "platform/WavFile.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <deque>
#include <mutex>

#include <soxr.h>

namespace ploxen {

namespace {

const QString kWakeWordTag = QStringLiteral("[WakeWord]");

// Voice times are stored as plain nanosecond counts because they are shared through atomics; the
// follow-up check converts them back to SteadyTime.
qint64 wakeNanoseconds(SteadyTime time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

// Root mean square of channel 0 alone. The block must have channel data and at least one frame,
// since the sum is divided by the frame count.
double wakeBlockRms(const AudioInputBlock& block)
{
    double sum = 0;
    const float* samples = block.channel(0);
    for (int i = 0; i < block.frameCount; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / block.frameCount);
}

}  // namespace

// The listener's audio around a spotted phrase. The capture thread keeps the last second of
// channel 0 at all times, so that a phrase reported a little after its audio arrived loses no
// words said right after it; once collecting, it keeps everything from the phrase on.
struct WakeWordFollowUpAudio {
    static constexpr double kRecentSeconds = 1.0;

    struct Block {
        SteadyTime timestamp;
        std::vector<float> samples;
        bool voiced = false;
    };

    // Guards everything below: the capture thread appends while the manager begins, takes or
    // resets.
    std::mutex lock;
    // Rate of the last block appended; 0 until a first one has come. It survives reset() and
    // take().
    double sampleRate = 0;
    std::deque<Block> recent;
    // Sum of the sample counts in `recent`, kept in step with each push and pop so that trimming
    // need not add them up again.
    qint64 recentFrames = 0;
    bool collecting = false;
    std::vector<float> collected;
    // Counts voiced frames in `collected` only; voiced blocks still in `recent` carry their own
    // flag until begin() adds them.
    qint64 voicedFrames = 0;

    void append(const AudioInputBlock& block, bool voiced)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (sampleRate != block.format.sampleRate) {
            // Another rate: what was kept cannot be joined to it.
            sampleRate = block.format.sampleRate;
            recent.clear();
            recentFrames = 0;
            collected.clear();
            voicedFrames = 0;
        }
        // While collecting, blocks bypass `recent` and nothing is trimmed, so the buffer grows
        // until take() or reset().
        if (collecting) {
            collected.insert(collected.end(), block.channel(0), block.channel(0) + block.frameCount);
            if (voiced)
                voicedFrames += block.frameCount;
            return;
        }
        recent.push_back(Block{block.timestamp, std::vector<float>(block.channel(0), block.channel(0) + block.frameCount), voiced});
        recentFrames += block.frameCount;
        // The oldest block goes only if the others still cover a full second. At 16000 Hz with
        // blocks of 4000 frames, the fifth makes 20000; without the oldest 16000 remain, so it is
        // dropped and four stay.
        while (!recent.empty() && sampleRate > 0 && double(recentFrames - qint64(recent.front().samples.size())) >= kRecentSeconds * sampleRate) {
            recentFrames -= qint64(recent.front().samples.size());
            recent.pop_front();
        }
    }

    // Starts collecting with the kept audio captured after `after`.
    void begin(std::optional<SteadyTime> after)
    {
        std::lock_guard<std::mutex> guard(lock);
        collecting = true;
        collected.clear();
        voicedFrames = 0;
        // Blocks stamped at or before `after` belong to the phrase and are left out. Without a
        // time the whole kept second is used, which may include the phrase itself.
        for (const Block& block : recent) {
            if (after && block.timestamp <= *after)
                continue;
            collected.insert(collected.end(), block.samples.begin(), block.samples.end());
            if (block.voiced)
                voicedFrames += qint64(block.samples.size());
        }
        // These blocks are now in `collected` or were skipped; keeping them would let a later
        // begin() use them again.
        recent.clear();
        recentFrames = 0;
    }

    void reset()
    {
        std::lock_guard<std::mutex> guard(lock);
        collecting = false;
        collected.clear();
        voicedFrames = 0;
        recent.clear();
        recentFrames = 0;
    }

    // The collected audio handed over by value, so that it can be converted without holding the
    // lock.
    struct Taken {
        double sampleRate = 0;
        std::vector<float> samples;
        double voicedSeconds = 0;
    };
    Taken take()
    {
        std::lock_guard<std::mutex> guard(lock);
        // Voiced time is measured in the audio's own rate: 24000 voiced frames at 48000 Hz are 0.5
        // seconds. A rate of 0 gives 0 instead of a division by zero.
        Taken taken{sampleRate, std::move(collected), sampleRate > 0 ? double(voicedFrames) / sampleRate : 0.0};
        collecting = false;
        // A moved-from vector has no specified content, so it is emptied explicitly before the
        // next collection.
        collected.clear();
        voicedFrames = 0;
        return taken;
    }
};

// What one listening window took in, written by the capture thread and told when the window ends:
// a phrase said and not spotted is then explained by the log (no audio came, it came late or
// quiet, or the decoder fell behind), which a missed phrase on a user's machine otherwise is not.
struct WakeWordWindowAudio {
    std::atomic<qint64> startedNs{0};
    // The lowest qint64 marks "no audio yet"; 0 would not do, as it could be a real clock reading.
    std::atomic<qint64> firstAudioNs{std::numeric_limits<qint64>::min()};
    std::atomic<qint64> frames{0};
    std::atomic<qint64> voicedFrames{0};
    // Time spent inside the recognizer's append(). If it exceeds the audio's length, say 5000 ms
    // for 4000 ms of audio, the decoder is not keeping up.
    std::atomic<qint64> decodeNs{0};
    std::atomic<int> peakRmsPerMille{0};
    std::atomic<double> sampleRate{0};

    // Called before the microphone starts, so that no block of the new window is counted and then
    // wiped.
    void begin(qint64 nowNs)
    {
        startedNs = nowNs;
        firstAudioNs = std::numeric_limits<qint64>::min();
        frames = 0;
        voicedFrames = 0;
        decodeNs = 0;
        peakRmsPerMille = 0;
        sampleRate = 0;
    }

    void took(const AudioInputBlock& block, double rms, bool voiced)
    {
        qint64 none = std::numeric_limits<qint64>::min();
        // The exchange succeeds only while the marker is still there, so later blocks leave the
        // first time alone.
        firstAudioNs.compare_exchange_strong(none, wakeNanoseconds(block.timestamp));
        sampleRate = block.format.sampleRate;
        frames += block.frameCount;
        if (voiced)
            voicedFrames += block.frameCount;
        // Loudness is capped at 1.0 and kept as whole thousandths: 0.0234 is stored as 23 and
        // logged as 0.023.
        const int perMille = int(std::lround(std::min(rms, 1.0) * 1000));
        // A failed exchange reloads `peak`, and the loop ends once the stored peak is at least
        // this block's value, so a larger peak is never overwritten by a smaller one.
        for (int peak = peakRmsPerMille; perMille > peak && !peakRmsPerMille.compare_exchange_weak(peak, perMille);) {
        }
    }

    void tell(const QString& why, qint64 nowNs) const
    {
        const double rate = sampleRate;
        const auto ms = [](qint64 ns) { return ns / 1'000'000; };
        // Frames become time through the last rate seen: 8000 frames at 16000 Hz are 500 ms. With
        // no audio the rate is 0 and so is the result.
        const auto framesMs = [rate](qint64 count) { return rate > 0 ? qint64(double(count) * 1000.0 / rate) : qint64(0); };
        const qint64 first = firstAudioNs;
        LogLine line(kWakeWordTag, QStringLiteral("🗣️"));
        line.text(QStringLiteral("Listening window ended"))
            .kv(QStringLiteral("reason"), why)
            .kv(QStringLiteral("openMs"), ms(nowNs - startedNs))
            .kv(QStringLiteral("audioMs"), framesMs(frames))
            .kv(QStringLiteral("voicedMs"), framesMs(voicedFrames));
        // Left out of the log when no block arrived; the marker would otherwise be printed as an
        // absurd time.
        if (first != std::numeric_limits<qint64>::min())
            line.kv(QStringLiteral("firstAudioMs"), ms(first - startedNs));
        line.kv(QStringLiteral("peakRms"), double(peakRmsPerMille) / 1000.0).kv(QStringLiteral("decodeMs"), ms(decodeNs));
    }
};

namespace {

// The collected audio as the transcriber takes it: 16 kHz mono 16-bit PCM with its header.
QByteArray wakeFollowUpWav(const WakeWordFollowUpAudio::Taken& audio)
{
    if (audio.samples.empty() || audio.sampleRate <= 0)
        return {};
    // Room for the resampled length rounded up, plus 64 spare samples: 48000 samples at 48000 Hz
    // get 16064 places. `produced` later cuts the buffer to what was really written.
    std::vector<float> out(size_t(std::ceil(double(audio.samples.size()) * 16000.0 / audio.sampleRate)) + 64);
    size_t produced = 0;
    // Audio already at 16 kHz is copied unchanged and skips the resampler.
    if (audio.sampleRate == 16000.0) {
        out = audio.samples;
        // soxr_oneshot returns a null pointer on success and an error text otherwise, so a true
        // condition here means failure and yields an empty array.
        produced = out.size();
    } else if (soxr_oneshot(audio.sampleRate, 16000.0, 1, audio.samples.data(), audio.samples.size(), nullptr, out.data(),
                            out.size(), &produced, nullptr, nullptr, nullptr)) {
        return {};
    }
    out.resize(produced);
    return WavFile::encodePcm16(WavAudio{16000.0, {std::move(out)}});
}

}  // namespace

QString wakeWordErrorDescription(WakeWordManagerError error, const QString& message)
{
    // Only the audio start and recognition failures use `message`; the other errors have fixed
    // texts. There is no default label, so a compiler can warn when a new error is not handled.
    switch (error) {
    case WakeWordManagerError::audioEngineStartFailed: return QStringLiteral("Wake word audio engine failed to start: ") + message;
    case WakeWordManagerError::microphonePermissionMissing: return QStringLiteral("Microphone permission is required for wake word listening.");
    case WakeWordManagerError::speechPermissionMissing: return QStringLiteral("Speech recognition permission is required for wake word listening.");
    case WakeWordManagerError::recognizerUnavailable: return QStringLiteral("Speech recognizer is currently unavailable.");
    case WakeWordManagerError::onDeviceRecognitionUnavailable:
        return QStringLiteral("On-device speech recognition is unavailable for the current locale.");
    case WakeWordManagerError::recognitionFailed: return message;
    }
    return message;
}

// The handler acts only on a problem that waits for a microphone. A missing model or language is
// not cured by a new device, and a running window is left as it is.
WakeWordManager::WakeWordManager(Dependencies dependencies) : deps_(std::move(dependencies))
{
    // A microphone plugged in (or the sound server's default changed) may be what listening waits for.
    std::weak_ptr<bool> alive = alive_;
    deps_.audioInput->setDevicesChangedHandler([this, alive] {
        if (!alive.expired() && config_.enabled && !running_ && problem_ && problem_->awaits == WakeWordListeningProblem::Awaits::microphone)
            startListening();
    });
}

WakeWordManager::~WakeWordManager()
{
    *alive_ = false;
    // The handler captures `this`, so it is removed before anything is taken down; a device change
    // can then no longer start listening again.
    deps_.audioInput->setDevicesChangedHandler({});
    retry_.cancel();
    // An empty reason stops the pipeline without logging the window.
    teardownPipeline({});
}

// Makes the tag that recognizers are looked up by. A tag with a hyphen, such as "de-AT", passes
// unchanged; "de" comes from the table; a plain code outside it is doubled, so "nl" gives "nl-NL".
// An empty language means US English.
QString WakeWordManager::canonicalLocaleIdentifier(const QString& language)
{
    const QString trimmed = language.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("en-US");
    if (trimmed.contains(QLatin1Char('-')))
        return trimmed;
    static const QHash<QString, QString> table{{QStringLiteral("en"), QStringLiteral("en-US")}, {QStringLiteral("de"), QStringLiteral("de-DE")},
                                               {QStringLiteral("fr"), QStringLiteral("fr-FR")}, {QStringLiteral("es"), QStringLiteral("es-ES")},
                                               {QStringLiteral("it"), QStringLiteral("it-IT")}, {QStringLiteral("pt"), QStringLiteral("pt-PT")}};
    const auto found = table.constFind(trimmed.toLower());
    if (found != table.constEnd())
        return *found;
    return trimmed + QLatin1Char('-') + trimmed.toUpper();
}

void WakeWordManager::updateConfiguration(const WakeWordConfig& config)
{
    // Stored before listening starts or stops, since both paths read it. If a window is already
    // running, startListening() returns at once, and the recognizer gets changed phrases only when
    // the next window starts.
    config_ = config.clamped();
    if (config_.enabled) {
        startListening();
        return;
    }
    stopListening();
    // stopListening() leaves the retry timer and the problem alone because failures use it too;
    // switching off has to clear both here.
    retry_.cancel();
    setProblem(std::nullopt);
}

// The common entry for the switch, the device handler, the retry timer and the end of a sleep. It
// may be called at any time: it does nothing while disabled, already running, or while a dictation
// is captured or processed.
void WakeWordManager::startListening()
{
    if (!config_.enabled || running_ || deps_.isCapturing() || deps_.isProcessing())
        return;
    // On this desktop no permission is asked: a microphone that exists and can be opened is all.
    if (deps_.audioInput->authorizationStatus() != MicrophoneAuthorizationStatus::authorized) {
        failToListen(WakeWordManagerError::microphonePermissionMissing, {},
                     WakeWordListeningProblems::noMicrophone(WakeWordManagerError::microphonePermissionMissing));
        return;
    }
    // Recognition never leaves the device and needs no separate permission here.
    startRecognitionPipeline();
}

void WakeWordManager::languageChanged()
{
    if (!config_.enabled)
        return;
    // Restarting helps in two cases: a window runs in the old language, or listening failed for
    // want of a model. Other problems keep their own way of trying again.
    const bool awaitsLanguage = problem_ && problem_->awaits == WakeWordListeningProblem::Awaits::language;
    if (!running_ && !awaitsLanguage)
        return;
    stopListening();
    startListening();
}

// Gathers the facts for the problem text. `language` is the locale that has just failed, not the
// setting.
WakeWordListeningProblem WakeWordManager::noModelForLanguage(WakeWordManagerError error, const QString& language) const
{
    WakeWordListeningProblems::LanguageFacts facts;
    facts.settingsLanguage = deps_.settingsLanguage();
    facts.systemLocale = deps_.systemLanguage ? deps_.systemLanguage() : QString();
    // Whether choosing English would help: only said where a recognizer for it would listen.
    if (!language.startsWith(QStringLiteral("en"), Qt::CaseInsensitive)) {
        // A probe only: this recognizer is asked what it can do, never started, and released at
        // the end of the block. If English itself failed, the probe is skipped and the text does
        // not suggest English.
        const std::unique_ptr<StreamingSpeechRecognizer> english = deps_.recognizerFor(QStringLiteral("en-US"));
        facts.englishHeard = english && english->isAvailable() && english->supportsOnDeviceRecognition();
    }
    return WakeWordListeningProblems::noModelForLanguage(error, facts);
}

void WakeWordManager::startRecognitionPipeline()
{
    // The dictation language decides; "auto" asks the system's language. A language without an
    // on-device model is reported, not silently replaced by English.
    QString language = deps_.settingsLanguage().trimmed();
    if (language.isEmpty() || language.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0)
        language = deps_.systemLanguage ? deps_.systemLanguage().trimmed() : QString();
    const QString locale = canonicalLocaleIdentifier(language);
    // Stored before it is checked; on failure, failToListen() tears the pipeline down and releases
    // it.
    recognizer_ = deps_.recognizerFor(locale);
    if (!recognizer_ || !recognizer_->supportsOnDeviceRecognition()) {
        failToListen(WakeWordManagerError::onDeviceRecognitionUnavailable, {},
                     noModelForLanguage(WakeWordManagerError::onDeviceRecognitionUnavailable, locale));
        return;
    }
    // Comes after the on-device check on purpose: here the language is served but cannot be used
    // yet, so the problem waits for the model with a timer instead of for another language.
    if (!recognizer_->isAvailable()) {
        failToListen(WakeWordManagerError::recognizerUnavailable, {}, WakeWordListeningProblems::speechModelMissing());
        return;
    }
    // Each window starts with no earlier text, so a phrase said again in a new window is not taken
    // for a repeat.
    lastNormalizedTranscript_.clear();
    QStringList phrases;
    for (const QString& phrase : config_.phrases) {
        const QString normalized = WakePhraseMatching::normalizeForMatching(phrase);
        // Phrases that differ only in case or punctuation are passed once: "Hey, you" and "hey
        // you" both become "hey you". A phrase with no letters a-z or digits becomes empty and is
        // skipped.
        if (!normalized.isEmpty() && !phrases.contains(normalized))
            phrases.append(normalized);
    }
    std::weak_ptr<bool> alive = alive_;
    recognizer_->startTask(phrases, config_.sensitivity,
                           [this, alive](const std::optional<StreamingRecognitionResult>& result, const std::optional<QString>& error) {
                               if (!alive.expired())
                                   handleRecognitionResult(result, error);
                           });
    const auto device = deps_.audioInput->defaultDevice();
    // The capture callback gets a bare pointer, so the recognizer must outlive the capture.
    // teardownPipeline() keeps to this by stopping the audio first.
    StreamingSpeechRecognizer* recognizer = recognizer_.get();
    auto voice = lastVoiceActivity_;
    if (!followUpAudio_)
        followUpAudio_ = std::make_shared<WakeWordFollowUpAudio>();
    followUpAudio_->reset();
    // Only a recognizer that spots phrases needs the audio after them.
    std::shared_ptr<WakeWordFollowUpAudio> followUp = recognizer_->spotsPhrasesOnly() ? followUpAudio_ : nullptr;
    if (!windowAudio_)
        windowAudio_ = std::make_shared<WakeWordWindowAudio>();
    windowAudio_->begin(wakeNanoseconds(deps_.scheduler->clock().now()));
    std::shared_ptr<WakeWordWindowAudio> window = windowAudio_;
    // The callback works on its own captures and does not touch the manager's members, which
    // belong to another thread. With no default device, a noDevice failure is made up here so that
    // both cases share the handling below.
    const auto started = device ? deps_.audioInput->start(*device, [recognizer, voice, followUp, window](const AudioInputBlock& block) {
        if (block.hasChannelData()) {
            const double rms = wakeBlockRms(block);
            const bool voiced = rms >= kVoiceActivityThreshold;
            // Stores the block's capture time, not the time of handling, so a late block does not
            // make the speaker seem to be talking still.
            if (voiced)
                voice->store(wakeNanoseconds(block.timestamp));
            if (followUp)
                followUp->append(block, voiced);
            window->took(block, rms, voiced);
        }
        // Measured with the real steady clock, not the scheduler's, because it is the cost of
        // decoding that counts.
        const auto decoding = std::chrono::steady_clock::now();
        recognizer->append(block);
        window->decodeNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - decoding).count();
    })
                                : Result<void, AudioInputError>(failure(AudioInputError{AudioInputError::Kind::noDevice, QStringLiteral("no microphone")}));
    if (!started.ok()) {
        const AudioInputError& error = started.error();
        failToListen(WakeWordManagerError::audioEngineStartFailed, error.description,
                     error.kind == AudioInputError::Kind::noDevice
                         ? WakeWordListeningProblems::noMicrophone(WakeWordManagerError::audioEngineStartFailed)
                         : WakeWordListeningProblems::microphoneFailed(error.description));
        return;
    }
    // Set only after the microphone has started, because teardownPipeline() stops the audio input
    // only when this flag is set.
    running_ = true;
    retry_.cancel();
    setProblem(std::nullopt);
    state_ = WakeWordManagerState::listening();
    LogLine(kWakeWordTag, QStringLiteral("🗣️")).text(QStringLiteral("Listening started"));
    scheduleDutyCyclePause(kDutyCycleListenSeconds);
}

// Takes each result through a row of checks, cheapest first: error, empty or repeated text, a
// phrase already being dealt with, cooldown, and only then matching. A match is not reported here
// but kept in `heard_`.
void WakeWordManager::handleRecognitionResult(const std::optional<StreamingRecognitionResult>& result,
                                              const std::optional<QString>& error)
{
    if (error) {
        failToListen(WakeWordManagerError::recognitionFailed, *error,
                     WakeWordListeningProblems::recognizerFailed(WakeWordManagerError::recognitionFailed, *error));
        return;
    }
    if (!result)
        return;
    const QString normalized = WakePhraseMatching::normalizeForMatching(result->text);
    // Compared in normalised form, so a result that changes only in case or punctuation counts as
    // no change and does not prolong the wait for quiet.
    if (normalized.isEmpty() || normalized == lastNormalizedTranscript_)
        return;
    lastNormalizedTranscript_ = normalized;
    LogLine(kWakeWordTag, QStringLiteral("🗣️")).text(QStringLiteral("Heard")).kv(QStringLiteral("chars"), int(normalized.size()));
    const SteadyTime now = deps_.scheduler->clock().now();
    if (recognizingFollowUp_)
        return;  // one heard phrase at a time: its words are still being recognized
    if (heard_) {
        // The words after a heard phrase are still coming: the latest transcript holds them all.
        if (!heard_->fromAudio) {
            heard_->transcript = result->text;
            heard_->lastChangeAt = now;
        }
        return;
    }
    if (now < cooldownUntil_)
        return;
    const auto match = WakePhraseMatching::matchWakePhrase(normalized, config_.phrases, config_.sensitivity);
    if (!match)
        return;
    // The cooldown begins at the match; reportDetection() extends it after the words that follow.
    cooldownUntil_ = now + secondsToDuration(kCooldownSeconds);
    state_ = WakeWordManagerState::cooldown(cooldownUntil_);
    // The last segment's confidence can raise the match's own but not lower it: a match of 0.8
    // with a segment of 0.6 stays 0.8, with 0.95 it becomes 0.95.
    const float segment = result->segmentConfidences.isEmpty() ? match->confidence : std::min(result->segmentConfidences.last(), 1.0f);
    HeardWakePhrase heard;
    heard.phrase = match->phrase;
    heard.confidence = std::max(segment, match->confidence);
    heard.transcript = result->text;
    heard.heardAt = now;
    heard.lastChangeAt = now;
    heard.fromAudio = recognizer_ && recognizer_->spotsPhrasesOnly();
    // Must happen at once: only the last second is kept until collecting starts, and older blocks
    // are dropped as new ones arrive.
    if (heard.fromAudio && followUpAudio_)
        followUpAudio_->begin(result->audioTime);
    heard_ = heard;
    // Reported once the speaker pauses: acting on this first result would lose what follows.
    scheduleFollowUpCheck(secondsToDuration(kFollowUpQuietSeconds));
}

// Waits for the speaker to finish by checking again and again, with one timer at a time. The
// phrase is finished after enough quiet, or at the time limit if the talking goes on.
void WakeWordManager::scheduleFollowUpCheck(Duration after)
{
    followUp_.cancel();
    std::weak_ptr<bool> alive = alive_;
    followUp_ = deps_.scheduler->schedule(after, [this, alive] {
        if (alive.expired() || !heard_)
            return;
        const SteadyTime now = deps_.scheduler->clock().now();
        const qint64 voiceNs = lastVoiceActivity_->load();
        // The later of the last transcript change and the last loud block counts as speech, so a
        // slow recognizer does not cut off someone still talking.
        SteadyTime lastHeard = heard_->lastChangeAt;
        if (voiceNs != std::numeric_limits<qint64>::min())
            lastHeard = std::max(lastHeard, SteadyTime(std::chrono::duration_cast<SteadyTime::duration>(std::chrono::nanoseconds(voiceNs))));
        const Duration quietNeeded = secondsToDuration(kFollowUpQuietSeconds);
        const Duration limit = secondsToDuration(kFollowUpLimitSeconds);
        const Duration quiet = now - lastHeard;
        const Duration elapsed = now - heard_->heardAt;
        if (quiet >= quietNeeded || elapsed >= limit) {
            finishFollowUp();
            return;
        }
        // Sleeps just until the nearer condition could be met. If 1 s of quiet were needed and 0.4
        // s had passed, the next check would come after 0.6 s, or sooner if the limit is closer.
        scheduleFollowUpCheck(std::min(quietNeeded - quiet, limit - elapsed));
    });
}

// Requires `heard_` to be set. The phrase is copied and cleared first, so that the duty cycle may
// pause again and the transcription callback has its own copy.
void WakeWordManager::finishFollowUp()
{
    const HeardWakePhrase heard = *heard_;
    heard_.reset();
    followUp_.cancel();
    if (!heard.fromAudio) {
        reportDetection(heard, WakePhraseMatching::extractTrailingText(heard.transcript, heard.phrase));
        return;
    }
    const WakeWordFollowUpAudio::Taken audio = followUpAudio_ ? followUpAudio_->take() : WakeWordFollowUpAudio::Taken{};
    // Too little voice after the phrase, or no transcriber, means the phrase is reported alone and
    // no transcription is started.
    if (audio.voicedSeconds < kFollowUpMinimumVoiceSeconds || !deps_.transcribeFollowingSpeech) {
        reportDetection(heard, std::nullopt);
        return;
    }
    const QByteArray wav = wakeFollowUpWav(audio);
    LogLine(kWakeWordTag, QStringLiteral("🗣️"))
        .text(QStringLiteral("Recognizing the words after the wake phrase"))
        .kv(QStringLiteral("bytes"), qint64(wav.size()));
    std::weak_ptr<bool> alive = alive_;
    // stopListening() raises this number, which makes a late answer void. A duty cycle pause does
    // not, so words still being transcribed are reported even if the window closes meanwhile.
    const quint64 generation = listeningGeneration_;
    // Set before the call, so that an answer given during the call itself can clear it.
    recognizingFollowUp_ = true;
    deps_.transcribeFollowingSpeech(wav, [this, alive, generation, heard](const std::optional<QString>& text) {
        // Listening stopped meanwhile (a dictation started, or the user switched it off).
        if (alive.expired() || generation != listeningGeneration_)
            return;
        recognizingFollowUp_ = false;
        // No text at all is a failure, and the phrase is not reported. A text of blanks is a valid
        // answer meaning that nothing followed.
        if (!text) {
            emitError(WakeWordManagerError::recognitionFailed, QStringLiteral("The words after the wake phrase could not be recognized."));
            return;
        }
        const QString trimmed = text->trimmed();
        reportDetection(heard, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    });
}

void WakeWordManager::reportDetection(const HeardWakePhrase& heard, const std::optional<QString>& trailingText)
{
    // The cooldown runs from the report, which came after the words that followed the phrase.
    const SteadyTime now = deps_.scheduler->clock().now();
    // The maximum keeps an end time that is already later from being shortened.
    cooldownUntil_ = std::max(cooldownUntil_, now + secondsToDuration(kCooldownSeconds));
    if (running_)
        state_ = WakeWordManagerState::cooldown(cooldownUntil_);
    if (delegate_)
        delegate_->wakeWordDetected(heard.phrase, heard.confidence, trailingText);
    std::weak_ptr<bool> alive = alive_;
    // This timer is not kept and so cannot be cancelled; the checks inside make it harmless after
    // a stop or while a new phrase is held.
    deps_.scheduler->schedule(secondsToDuration(kCooldownSeconds), [this, alive] {
        if (!alive.expired() && running_ && !heard_)
            state_ = WakeWordManagerState::listening();
    });
}

// Ends the window after the given time, at least 0.2 s, but not in the middle of speech: while a
// phrase is held or a voice was heard just now, it only sets itself again.
void WakeWordManager::scheduleDutyCyclePause(double afterSeconds)
{
    dutyCycle_.cancel();
    std::weak_ptr<bool> alive = alive_;
    dutyCycle_ = deps_.scheduler->schedule(secondsToDuration(std::max(afterSeconds, 0.2)), [this, alive] {
        if (alive.expired() || !config_.enabled)
            return;
        if (heard_) {
            // The words after a heard phrase are still being taken in.
            scheduleDutyCyclePause(kVoiceHoldExtensionSeconds);
            return;
        }
        const qint64 heard = lastVoiceActivity_->load();
        const qint64 now = wakeNanoseconds(deps_.scheduler->clock().now());
        // Voice 300 ms ago extends the window, voice 900 ms ago lets it end. The lowest value
        // means no voice was heard since listening was last stopped.
        if (heard != std::numeric_limits<qint64>::min() && now - heard < 700'000'000)
            scheduleDutyCyclePause(kVoiceHoldExtensionSeconds);
        else
            pausePipelineForDutyCycle();
    });
}

void WakeWordManager::pausePipelineForDutyCycle()
{
    if (!running_)
        return;
    // Must come before the sleep timer is set: teardown cancels `dutyCycle_`, the same handle that
    // then holds the sleep.
    teardownPipeline(QStringLiteral("pause"));
    state_ = WakeWordManagerState::idle();
    std::weak_ptr<bool> alive = alive_;
    dutyCycle_ = deps_.scheduler->schedule(secondsToDuration(kDutyCycleSleepSeconds), [this, alive] {
        if (!alive.expired() && config_.enabled && !deps_.isCapturing() && !deps_.isProcessing())
            startListening();
    });
}

// Shared by pauses, stops and destruction, and harmless when nothing runs. It leaves the problem,
// the state and the retry timer to its callers.
void WakeWordManager::teardownPipeline(const QString& why)
{
    dutyCycle_.cancel();
    followUp_.cancel();
    heard_.reset();
    if (running_) {
        // Stopped before the recognizer is released below, since the capture callback uses it
        // through a bare pointer.
        deps_.audioInput->stop();
        if (windowAudio_ && !why.isEmpty())
            windowAudio_->tell(why, wakeNanoseconds(deps_.scheduler->clock().now()));
    }
    if (recognizer_) {
        recognizer_->cancelTask();
        recognizer_.reset();
    }
    if (followUpAudio_)
        followUpAudio_->reset();
    running_ = false;
}

void WakeWordManager::stopListening()
{
    // Voids a transcription still under way; its callback returns early and leaves the flag alone,
    // which is why the flag is cleared here.
    ++listeningGeneration_;
    recognizingFollowUp_ = false;
    teardownPipeline(QStringLiteral("stopped"));
    state_ = WakeWordManagerState::idle();
    lastNormalizedTranscript_.clear();
    lastVoiceActivity_->store(std::numeric_limits<qint64>::min());
}

void WakeWordManager::failToListen(WakeWordManagerError error, const QString& message, const WakeWordListeningProblem& problem)
{
    // Compared before the new problem is stored. A retry that fails in the same way therefore
    // neither logs nor tells the delegate again; a different text counts as a new problem.
    if (problem_ != problem)
        emitError(error, message);
    stopListening();
    setProblem(problem);
    // These two have a timer because their arrival is not announced reliably. A language problem
    // waits for languageChanged(), and a recognizer failure for the next call that starts
    // listening.
    if (problem.awaits == WakeWordListeningProblem::Awaits::speechModel || problem.awaits == WakeWordListeningProblem::Awaits::microphone)
        scheduleRetry();
}

void WakeWordManager::setProblem(std::optional<WakeWordListeningProblem> problem)
{
    // The listener is told only of real changes, so repeated failures do not refresh the display
    // each time.
    if (problem_ == problem)
        return;
    problem_ = std::move(problem);
    if (problemChanged_)
        problemChanged_();
}

// A single shot, not a repeating timer: a try that fails again comes back through failToListen(),
// which sets the next one.
void WakeWordManager::scheduleRetry()
{
    retry_.cancel();
    std::weak_ptr<bool> alive = alive_;
    retry_ = deps_.scheduler->schedule(std::chrono::seconds(WakeWordListeningProblems::kRetrySeconds), [this, alive] {
        if (!alive.expired() && config_.enabled && !running_ && problem_)
            startListening();
    });
}

void WakeWordManager::emitError(WakeWordManagerError error, const QString& message)
{
    const QString description = wakeWordErrorDescription(error, message);
    LogLine(kWakeWordTag, QStringLiteral("❌"), LogLevel::Warning).text(description);
    if (delegate_)
        delegate_->wakeWordError(error, description);
}

}  // namespace ploxen
