#include "dictation/DictationLifecyclePolicies.h"

#include "dictation/completion/UserPerceivedCharacters.h"

#include <QChar>
#include <QHash>
#include <QStringList>

#include <algorithm>

namespace ploxen {

namespace {

constexpr float kWeakSpeechAverageRMS = 0.002f;
constexpr double kWeakSpeechVoicedRatio = 0.03;

// Voiced buffers over all buffers, in double precision; 0 without buffers.
double voicedRatio(const AudioCaptureEvidence& evidence)
{
    return evidence.bufferCount > 0 ? double(evidence.voicedBufferCount) / double(evidence.bufferCount) : 0.0;
}

// A user-perceived character belongs to a token when its base character is a letter or a number.
bool isTokenCharacter(const QString& grapheme)
{
    const QList<uint> codePoints = grapheme.toUcs4();
    if (codePoints.isEmpty())
        return false;
    return QChar::isLetterOrNumber(char32_t(codePoints.front()));
}

QStringList lowerCasedTokens(const QString& text)
{
    QStringList tokens;
    QString current;
    for (const QString& grapheme : UserPerceivedCharacters::split(text.toLower())) {
        if (isTokenCharacter(grapheme)) {
            current += grapheme;
            continue;
        }
        if (!current.isEmpty())
            tokens << current;
        current.clear();
    }
    if (!current.isEmpty())
        tokens << current;
    return tokens;
}

}  // namespace

namespace TranscriptSanityPolicy {

TranscriptSanityDecision preTranscriptionDecision(const AudioCaptureEvidence& evidence)
{
    if (evidence.bufferCount == 0 || evidence.averageRMS <= minimumContentAverageRMS)
        return TranscriptSanityDecision::rejectNoSpeech;
    if (evidence.isVirtualInputDevice)
        return TranscriptSanityDecision::warnVirtualInput;
    return TranscriptSanityDecision::accept;
}

TranscriptSanityDecision postTranscriptionDecision(const QString& transcript, const AudioCaptureEvidence& evidence)
{
    if (evidence.bufferCount < 1)
        return TranscriptSanityDecision::accept;
    if (evidence.averageRMS < kWeakSpeechAverageRMS && voicedRatio(evidence) < kWeakSpeechVoicedRatio
        && hasHighlyRepetitiveTokenPattern(transcript))
        return TranscriptSanityDecision::rejectLikelyHallucination;
    if (evidence.isVirtualInputDevice)
        return TranscriptSanityDecision::warnVirtualInput;
    return TranscriptSanityDecision::accept;
}

bool hasWeakSpeechEvidence(const AudioCaptureEvidence& evidence)
{
    return evidence.bufferCount > 0 && evidence.averageRMS < kWeakSpeechAverageRMS
           && voicedRatio(evidence) < kWeakSpeechVoicedRatio;
}

bool hasHighlyRepetitiveTokenPattern(const QString& text)
{
    const QStringList tokens = lowerCasedTokens(text);
    const qsizetype n = tokens.size();
    if (n < 6)
        return false;

    QHash<QString, int> counts;
    for (const QString& token : tokens)
        ++counts[token];
    int largest = 0;
    for (const int count : counts)
        largest = std::max(largest, count);
    if (largest >= 4 && double(largest) / double(n) >= 0.4)
        return true;

    // Pairs are keyed with the unit separator, which no token can contain.
    QHash<QString, int> pairs;
    for (qsizetype i = 1; i < n; ++i)
        ++pairs[tokens[i - 1] + QChar(0x1F) + tokens[i]];
    int largestPair = 0;
    for (const int count : pairs)
        largestPair = std::max(largestPair, count);
    return largestPair >= 3 && (2.0 * largestPair) / double(n) >= 0.5;
}

}  // namespace TranscriptSanityPolicy

namespace RecordingScreeningPolicy {

namespace {

bool isCommandMode(InputMode mode)
{
    return mode == InputMode::translate || mode == InputMode::aiCommand || mode == InputMode::agentCommand;
}

// The stop keeps a dictation of at least this length (its short-dismiss threshold).
constexpr double kDictationKeptByStopSeconds = 1.0;

}  // namespace

qint64 minimumAudioBytes(InputMode mode)
{
    return isCommandMode(mode) ? 8000 : 50000;
}

double minimumDurationSeconds(InputMode mode)
{
    return isCommandMode(mode) ? 0.15 : 0.8;
}

RecordingScreeningDecision decide(InputMode mode, qint64 audioBytes, double durationSeconds, TranscriptSanityDecision sanity)
{
    using Action = RecordingScreeningDecision::Action;
    const bool noSpeech = sanity == TranscriptSanityDecision::rejectNoSpeech;
    const RecordingScreeningDecision dismissed{Action::dismiss, noSpeech ? QStringLiteral("too_quiet") : QStringLiteral("too_short")};
    const bool dictation = mode == InputMode::dictation;
    if (audioBytes < minimumAudioBytes(mode)) {
        if (dictation && audioBytes > 0 && durationSeconds >= kDictationKeptByStopSeconds)
            return noSpeech ? RecordingScreeningDecision{Action::recoverableNoSpeech, {}} : RecordingScreeningDecision{};
        return dismissed;
    }
    if (dictation && noSpeech)
        return durationSeconds < minimumDurationSeconds(mode) ? dismissed : RecordingScreeningDecision{Action::recoverableNoSpeech, {}};
    if (durationSeconds < minimumDurationSeconds(mode) || noSpeech)
        return dismissed;
    return {};
}

}  // namespace RecordingScreeningPolicy

namespace RecordingCallbackHandlingPolicy {

RecordingCallbackHandling classify(bool isRecording, bool isProcessing, bool isLockedRecording)
{
    if (isRecording && isProcessing)
        return RecordingCallbackHandling::ignoreStale;
    if (isRecording)
        return isLockedRecording ? RecordingCallbackHandling::recoverLockedAutoStop : RecordingCallbackHandling::adoptAutoStop;
    return isProcessing ? RecordingCallbackHandling::normal : RecordingCallbackHandling::ignoreStale;
}

}  // namespace RecordingCallbackHandlingPolicy

namespace VoiceStopCommand {

bool isTerminalVoiceStopCommand(const QString& transcript)
{
    QStringList words;
    QString word;
    for (const QChar c : transcript.toLower()) {
        if (!c.isSpace()) {
            word += c;
            continue;
        }
        if (!word.isEmpty())
            words << word;
        word.clear();
    }
    if (!word.isEmpty())
        words << word;
    if (words.isEmpty())
        return false;
    QString last = words.last();
    const QString punctuation = QStringLiteral(".,!?;:");
    while (!last.isEmpty() && punctuation.contains(last.front()))
        last.remove(0, 1);
    while (!last.isEmpty() && punctuation.contains(last.back()))
        last.chop(1);
    if (last != QLatin1String("stop") && last != QLatin1String("stopp"))
        return false;
    if (words.size() == 1)
        return true;
    const QString& before = words.at(words.size() - 2);
    return before.endsWith(QLatin1Char('.')) || before.endsWith(QLatin1Char('!')) || before.endsWith(QLatin1Char('?'));
}

}  // namespace VoiceStopCommand

namespace RecordingReleaseRecoveryPolicy {

bool shouldRecover(bool isRecording, bool isLockedRecording, bool isHotkeyTrigger, bool requiresPhysicalHotkeyRelease,
                   bool managerReportsKeyDown, bool engineIsIdle, bool hotkeyIsPhysicallyDown)
{
    return isRecording && !isLockedRecording && isHotkeyTrigger && requiresPhysicalHotkeyRelease && !managerReportsKeyDown
           && engineIsIdle && !hotkeyIsPhysicallyDown;
}

}  // namespace RecordingReleaseRecoveryPolicy

}  // namespace ploxen
