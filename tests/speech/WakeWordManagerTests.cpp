/*
 * Runs the wake word manager against a virtual clock, an in-memory microphone and a scripted
 * recognizer, then against pocketsphinx with speech made by espeak-ng. The tests follow one cycle:
 * a listening window opens, audio blocks and recognizer results come in, a match moves the manager
 * to cooldown, and the detection goes to the delegate once the speaker has paused. Time moves only
 * when a test advances it, so limits can be checked to the millisecond. Further tests cover
 * windows that close and reopen, and the reasons why listening cannot start.
 */
#include "speech/WakeWordManager.h"

#include "platform/InMemoryAudioInput.h"
#include "platform/WavFile.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/ProcessMaps.h"
#include "support/RealComponents.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <soxr.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// Keeps detections and errors in order of arrival. The message that comes with an error is
// dropped; tests that need the wording read listeningProblem() instead.
struct RecordingWakeDelegate final : WakeWordManagerDelegate {
    struct Detection {
        QString phrase;
        float confidence;
        std::optional<QString> trailing;
    };
    QList<Detection> detections;
    QList<WakeWordManagerError> errors;
    void wakeWordDetected(const QString& phrase, float confidence, const std::optional<QString>& trailing) override
    {
        detections.append({phrase, confidence, trailing});
    }
    void wakeWordError(WakeWordManagerError error, const QString&) override { errors.append(error); }
};

class WakeWordManagerTests : public ::testing::Test {
protected:
    WakeWordManagerTests() : input(time.clock())
    {
        input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Mic"), 48000, 1)});
        WakeWordManager::Dependencies deps;
        deps.audioInput = &input;
        deps.scheduler = &time.scheduler();
        deps.recognizerFor = [this](const QString& locale) -> std::unique_ptr<StreamingSpeechRecognizer> {
            requestedLocales.append(locale);
            // Only English locales get a recognizer, so any other language takes the path for
            // missing on-device recognition.
            if (!locale.startsWith(QStringLiteral("en")))
                return nullptr;
            auto recognizer = std::make_unique<InMemoryStreamingSpeechRecognizer>();
            // Read when the recognizer is made, so a test that installs the model later depends on
            // the manager asking for a new one.
            recognizer->available = modelInstalled;
            // Ownership goes to the manager; the plain pointer is good only as long as the manager
            // keeps this recognizer, and each new one replaces it.
            current = recognizer.get();
            return recognizer;
        };
        deps.settingsLanguage = [this] { return language; };
        deps.systemLanguage = [this] { return systemLanguage; };
        deps.isCapturing = [this] { return capturing; };
        deps.isProcessing = [] { return false; };
        manager = std::make_unique<WakeWordManager>(deps);
        manager->setDelegate(&delegate);
    }

    // Delivers one block at the present virtual time and does not move the clock. All samples have
    // the same value, so the block's RMS equals the level.
    void speak(float level)
    {
        AudioInputBlock block;
        block.frameCount = 1024;
        block.samples.assign(1024, level);
        input.deliver(block);
    }

    WakeWordConfig enabledConfig()
    {
        WakeWordConfig config;
        config.enabled = true;
        return config;
    }

    // Declared before input because the constructor passes its clock on. Destruction runs the
    // other way round, so the manager goes first, while the delegate, the input and the clock it
    // was given still exist.
    test::VirtualTime time;
    InMemoryAudioInput input;
    QString language = QStringLiteral("auto");
    QString systemLanguage = QStringLiteral("en");
    bool modelInstalled = true;
    bool capturing = false;
    QStringList requestedLocales;
    InMemoryStreamingSpeechRecognizer* current = nullptr;
    RecordingWakeDelegate delegate;
    std::unique_ptr<WakeWordManager> manager;
};

// The detection waits for 1200 ms without new words or voice. New words come 600 ms after the
// match, a loud block follows 1000 ms later, and after another 1000 ms nothing is reported yet:
// 2000 ms since the words, but only 1000 ms since the voice.
TEST_F(WakeWordManagerTests, AHeardPhraseIsReportedOnceTheSpeakerPausesWithEveryWordSaidAfterItThenCoolsDown)
{
    manager->updateConfiguration(enabledConfig());
    ASSERT_EQ(manager->state(), WakeWordManagerState::listening());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->keyphrases, (QStringList{QStringLiteral("ploxen"), QStringLiteral("hey ploxen")}));
    current->deliver(QStringLiteral("hey"));
    current->deliver(QStringLiteral("hey"));
    current->deliver(QStringLiteral("Hey Ploxen, open"), {0.4f});
    // The cooldown state begins with the match, well before the delegate hears of it.
    EXPECT_EQ(manager->state().kind(), WakeWordManagerState::Kind::cooldown);
    // The first matching result is not the end of what is said: later words keep coming.
    time.advance(600ms);
    current->deliver(QStringLiteral("Hey Ploxen, open Müller's"), {0.4f});
    time.advance(1000ms);
    speak(0.2f);
    time.advance(1000ms);
    EXPECT_TRUE(delegate.detections.isEmpty()) << "still speaking";
    current->deliver(QStringLiteral("Hey Ploxen, open Müller's notes"), {0.4f});
    // These words restart the wait, so the report is due 1200 ms after them: not at 1199, but one
    // millisecond later.
    time.advance(1199ms);
    EXPECT_TRUE(delegate.detections.isEmpty());
    time.advance(1ms);
    ASSERT_EQ(delegate.detections.size(), 1);
    EXPECT_EQ(delegate.detections.first().phrase, QStringLiteral("hey ploxen"));
    // The 0.9 is the matcher's score for a phrase with words after it, not the 0.4 the recognizer
    // gave.
    EXPECT_FLOAT_EQ(delegate.detections.first().confidence, 0.9f);
    // What follows the phrase keeps the form it was said in.
    EXPECT_EQ(delegate.detections.first().trailing, std::optional<QString>(QStringLiteral("open Müller's notes")));
    EXPECT_EQ(manager->state().kind(), WakeWordManagerState::Kind::cooldown);
    current->deliver(QStringLiteral("ploxen"));
    // 23 steps of 100 ms carry the clock 2300 ms on, past the cooldown; the phrase delivered at
    // its start must leave no second detection.
    for (int i = 0; i < 23; ++i) {  // the speaker goes on, so the listening window stays open
        speak(0.2f);
        time.advance(100ms);
    }
    EXPECT_EQ(delegate.detections.size(), 1) << "within the cooldown";
    EXPECT_EQ(manager->state(), WakeWordManagerState::listening());
}

// This recognizer reports phrases only, so the words after one must come from the recorded audio.
// The manager keeps the blocks that arrive after the phrase's end, waits for the pause, sends them
// as a WAV and reports the detection when the callback brings the text.
TEST_F(WakeWordManagerTests, ASpottedPhraseHandsTheAudioAfterItToTheTranscriberAndReportsItsWords)
{
    QList<QByteArray> transcribed;
    // Held back so that the test decides when a transcription finishes and can do things while it
    // is pending.
    std::function<void(const std::optional<QString>&)> pendingDone;
    WakeWordManager::Dependencies deps;
    deps.audioInput = &input;
    deps.scheduler = &time.scheduler();
    deps.recognizerFor = [this](const QString&) -> std::unique_ptr<StreamingSpeechRecognizer> {
        auto recognizer = std::make_unique<InMemoryStreamingSpeechRecognizer>();
        recognizer->phrasesOnly = true;
        current = recognizer.get();
        return recognizer;
    };
    deps.settingsLanguage = [] { return QStringLiteral("en"); };
    deps.isCapturing = [] { return false; };
    deps.isProcessing = [] { return false; };
    deps.transcribeFollowingSpeech = [&](const QByteArray& wav, std::function<void(const std::optional<QString>&)> done) {
        transcribed.append(wav);
        pendingDone = std::move(done);
    };
    manager = std::make_unique<WakeWordManager>(deps);
    manager->setDelegate(&delegate);
    manager->updateConfiguration(enabledConfig());
    ASSERT_NE(current, nullptr);

    // The phrase is spotted in the second block; the third came before its report arrived.
    speak(0.3f);
    const SteadyTime phraseEnd = time.clock().now();
    // The clock has not moved since phraseEnd was taken, so this block still belongs to the
    // phrase. The 0.5 block 10 ms later is the first to count as words, although the recognizer's
    // report comes after it.
    speak(0.3f);
    time.advance(10ms);
    speak(0.5f);
    current->deliver(QStringLiteral("hey ploxen"), {0.9f}, phraseEnd);
    for (int i = 0; i < 20; ++i) {  // a little under half a second of words at 48 kHz
        time.advance(21ms);
        speak(0.5f);
    }
    time.advance(1200ms);
    ASSERT_EQ(transcribed.size(), 1);
    EXPECT_TRUE(delegate.detections.isEmpty()) << "reported once the words are recognized";
    const auto wav = WavFile::decode(transcribed.first());
    ASSERT_TRUE(wav.ok());
    // The input ran at 48 kHz and is brought down to a third of that, so the 21 blocks make 21 *
    // 1024 / 3 = 7168 frames, about 0.45 s. The margin of 64 leaves room for resampling.
    EXPECT_EQ(wav.value().sampleRate, 16000);
    // The 21 blocks said after the phrase, none from before it, at 16 kHz.
    EXPECT_NEAR(double(wav.value().frameCount()), 21 * 1024 / 3.0, 64);
    // A sample from the middle lies near 0.5, the level of the words; audio of the phrase itself
    // would be 0.3.
    EXPECT_GT(wav.value().channels.front().at(size_t(wav.value().frameCount() / 2)), 0.4f);
    // While those words are recognized, a phrase heard again (past the cooldown, in the same
    // listening window) starts nothing of its own.
    time.advance(700ms);
    ASSERT_EQ(manager->state().kind(), WakeWordManagerState::Kind::cooldown);
    current->deliver(QStringLiteral("ploxen"), {0.9f}, time.clock().now());
    for (int i = 0; i < 20; ++i)
        speak(0.5f);
    time.advance(1200ms);
    EXPECT_EQ(transcribed.size(), 1);
    // The text comes back with blanks at both ends, and the detection carries it trimmed.
    pendingDone(QStringLiteral(" Write to Müller: ça va? "));
    ASSERT_EQ(delegate.detections.size(), 1);
    EXPECT_EQ(delegate.detections.first().trailing, std::optional<QString>(QStringLiteral("Write to Müller: ça va?")));

    // The next listening window, whenever the duty cycle opens it.
    const auto untilListening = [&] {
        // Gives up after 100 steps, 10 s of virtual time, so a window that does not open fails the
        // check instead of looping for ever.
        for (int i = 0; i < 100 && manager->state() != WakeWordManagerState::listening(); ++i)
            time.advance(100ms);
        ASSERT_EQ(manager->state(), WakeWordManagerState::listening());
    };

    // A bare phrase (nothing said after it) is reported bare, without a transcription.
    time.advance(2300ms);
    untilListening();
    current->deliver(QStringLiteral("ploxen"), {0.9f}, time.clock().now());
    time.advance(1200ms);
    ASSERT_EQ(delegate.detections.size(), 2);
    EXPECT_FALSE(delegate.detections.last().trailing.has_value());
    EXPECT_EQ(transcribed.size(), 1);

    // Words that cannot be recognized are an error, not a detection; a stop drops a late answer.
    time.advance(2300ms);
    untilListening();
    current->deliver(QStringLiteral("hey ploxen"), {0.9f}, time.clock().now());
    for (int i = 0; i < 20; ++i)
        speak(0.5f);
    time.advance(1200ms);
    ASSERT_EQ(transcribed.size(), 2);
    // No value means that recognition failed: the detection is given up, the count stays at 2, and
    // the manager must be able to listen again afterwards.
    pendingDone(std::nullopt);
    EXPECT_EQ(delegate.errors.last(), WakeWordManagerError::recognitionFailed);
    EXPECT_EQ(delegate.detections.size(), 2);
    time.advance(2300ms);
    untilListening();
    current->deliver(QStringLiteral("hey ploxen"), {0.9f}, time.clock().now());
    for (int i = 0; i < 20; ++i)
        speak(0.5f);
    time.advance(1200ms);
    ASSERT_EQ(transcribed.size(), 3);
    manager->stopListening();
    // The callback outlives the stop and may still be called; since listening was stopped, its
    // text is ignored and no third detection appears.
    pendingDone(QStringLiteral("too late"));
    EXPECT_EQ(delegate.detections.size(), 2);
}

// In silence the window is shut again by 2.4 s, and 3.1 s later the next one is open. In that one
// a voiced block comes at 2.0 s, so the look at 2.4 s lets it run on until 3.3 s.
TEST_F(WakeWordManagerTests, ListensInWindowsThatStretchWhileSomeoneSpeaks)
{
    manager->updateConfiguration(enabledConfig());
    EXPECT_EQ(input.startCount(), 1);
    time.advance(2400ms);
    EXPECT_EQ(manager->state(), WakeWordManagerState::idle());
    // Between windows the microphone is stopped, not just ignored, which is why the next window
    // counts as a second start.
    EXPECT_FALSE(input.isRunning());
    time.advance(3100ms);
    EXPECT_EQ(manager->state(), WakeWordManagerState::listening());
    EXPECT_EQ(input.startCount(), 2);
    time.advance(2000ms);
    speak(0.05f);
    time.advance(400ms);  // the check finds voice 0.4 s ago: 0.9 s more
    EXPECT_EQ(manager->state(), WakeWordManagerState::listening());
    time.advance(900ms);
    EXPECT_EQ(manager->state(), WakeWordManagerState::idle());
    // A restart while a dictation records does not listen.
    capturing = true;
    time.advance(3100ms);
    // The time for the next window has come, but capturing is true, so the manager stays idle.
    EXPECT_EQ(manager->state(), WakeWordManagerState::idle());
}

// A phrase said and not spotted is explained by the log: each window tells when its audio began,
// how much of it there was and how much was voiced.
TEST_F(WakeWordManagerTests, EachWindowTellsWhatAudioItTookInWhenItEnds)
{
    test::LogCapture log;
    const auto windowLines = [&] {
        QStringList out;
        for (const QString& line : log.texts())
            if (line.contains(QStringLiteral("Listening window ended")))
                out << line;
        return out;
    };
    manager->updateConfiguration(enabledConfig());
    time.advance(2400ms);  // nothing came
    time.advance(3100ms);
    time.advance(1000ms);
    for (int i = 0; i < 10; ++i)
        speak(0.0f);  // 1024 frames at 48 kHz each: 213 ms of silence
    speak(0.05f);
    time.advance(1000ms);
    manager->stopListening();
    const QStringList lines = windowLines();
    ASSERT_EQ(lines.size(), 2) << log.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("reason=pause"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("audioMs=0 voicedMs=0"))) << lines[0].toStdString();
    // Without a block there is no first one to time, so the field is left out rather than written
    // as 0.
    EXPECT_FALSE(lines[0].contains(QStringLiteral("firstAudioMs"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("reason=stopped"))) << lines[1].toStdString();
    // Eleven blocks of 21.33 ms make 234.67, cut to 234; the one block at 0.05 is the voiced 21
    // ms. The window was open for 1000 ms before the blocks and 1000 ms after them, since
    // delivering does not move the clock.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("openMs=2000 audioMs=234 voicedMs=21 firstAudioMs=1000 peakRms=0.05")))
        << lines[1].toStdString();
}

// Goes through three causes in turn: no recognizer for the language, a microphone that is denied,
// and a recognizer that fails while running. Each reaches the delegate as its own error.
TEST_F(WakeWordManagerTests, UnavailableRecognitionIsReportedAndStopsListening)
{
    language = QStringLiteral("de");
    manager->updateConfiguration(enabledConfig());
    EXPECT_EQ(requestedLocales.first(), QStringLiteral("de-DE"));
    EXPECT_EQ(delegate.errors, QList<WakeWordManagerError>{WakeWordManagerError::onDeviceRecognitionUnavailable});
    EXPECT_EQ(manager->state(), WakeWordManagerState::idle());

    language = QStringLiteral("en");
    input.setAuthorizationStatus(MicrophoneAuthorizationStatus::denied);
    manager->startListening();
    EXPECT_EQ(delegate.errors.last(), WakeWordManagerError::microphonePermissionMissing);
    input.setAuthorizationStatus(std::nullopt);
    manager->startListening();
    ASSERT_NE(current, nullptr);
    current->fail(QStringLiteral("decoder broke"));
    EXPECT_EQ(delegate.errors.last(), WakeWordManagerError::recognitionFailed);
    EXPECT_EQ(manager->state(), WakeWordManagerState::idle());

    WakeWordConfig config = enabledConfig();
    config.sensitivity = 2.0f;
    manager->updateConfiguration(config);
    // A sensitivity out of range is brought back to the upper limit, 0.95, when the configuration
    // is taken over.
    EXPECT_FLOAT_EQ(manager->config().sensitivity, 0.95f);
    config.enabled = false;
    manager->updateConfiguration(config);
    EXPECT_EQ(manager->state(), WakeWordManagerState::idle());
    EXPECT_EQ(WakeWordManager::canonicalLocaleIdentifier(QStringLiteral("nl")), QStringLiteral("nl-NL"));
    // The tag in capitals serves as the region for both; "auto" is treated like a language here,
    // not replaced by the system's.
    EXPECT_EQ(WakeWordManager::canonicalLocaleIdentifier(QStringLiteral("auto")), QStringLiteral("auto-AUTO"));
}

// Every reason listening that is switched on cannot start, as the switch's row says it, and what
// makes it listen by itself: the language chosen, the microphone connected, the speech model
// installed, the microphone free again, the next dictation. A failure is reported once, however
// often it is met again meanwhile.
TEST_F(WakeWordManagerTests, ListeningThatCannotStartSaysWhyAndStartsWhenWhatItNeedsArrives)
{
    const QString chooseEnglish = QStringLiteral(" Choose English as the input language in Settings → Advanced → Language, and listening starts.");
    const auto mic = [] { return std::vector{InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Mic"), 48000, 1)}; };
    const AudioInputError busy{AudioInputError::Kind::openFailed, QStringLiteral("The input device could not be opened (error 2)")};
    // before brings the obstacle about, says and reported are what the switch's row and the
    // delegate must show, and arrives takes the obstacle away, after which listening has to start
    // without a call to startListening().
    struct Reason {
        const char* name;
        std::function<void()> before;
        QString says;
        WakeWordManagerError reported;
        std::function<void()> arrives;
    };
    // The input language chosen, as the settings tell the listener.
    const auto choose = [&](const QString& chosen) {
        // chosen is copied into the inner function because that runs later, from the list of
        // reasons, when the string passed in is gone.
        return [&, chosen] {
            language = chosen;
            manager->languageChanged();
        };
    };
    const QList<Reason> reasons{
        {"the language is Auto on a computer of no language",
         [&] { systemLanguage = QStringLiteral("C"); },
         QStringLiteral("Not listening: the input language is Auto-detect, and this computer's locale (C) names no language.") + chooseEnglish,
         WakeWordManagerError::onDeviceRecognitionUnavailable, choose(QStringLiteral("en"))},
        {"the language is Auto on a German computer",
         [&] { systemLanguage = QStringLiteral("de"); },
         QStringLiteral("Not listening: the input language is Auto-detect, and there is no on-device speech model for this computer's "
                        "language (German).") + chooseEnglish,
         WakeWordManagerError::onDeviceRecognitionUnavailable, choose(QStringLiteral("en"))},
        {"the language is one without a model",
         [&] { language = QStringLiteral("fr"); },
         QStringLiteral("Not listening: there is no on-device speech model for French, the input language.") + chooseEnglish,
         WakeWordManagerError::onDeviceRecognitionUnavailable, choose(QStringLiteral("en-GB"))},
        {"no microphone is connected",
         [&] { input.setDevices({}); },
         QStringLiteral("Not listening: no microphone is available. Listening starts when one is connected."),
         WakeWordManagerError::microphonePermissionMissing,
         [&] { input.setDevices(mic()); }},
        {"the speech model is not installed",
         [&] { modelInstalled = false; },
         QStringLiteral("Not listening: the speech model that hears the wake phrase is not installed on this computer. Listening starts once it is."),
         WakeWordManagerError::recognizerUnavailable,
         [&] {
             // Installing alone tells the manager nothing; it finds the model at its next look,
             // one retry interval later.
             modelInstalled = true;
             time.advance(std::chrono::seconds(WakeWordListeningProblems::kRetrySeconds));
         }},
        {"the microphone is busy",
         [&] {
             // Three failures for the three attempts made before arrives runs: the first
             // configuration, the second one and the timed retry. The fourth attempt finds the
             // microphone free.
             for (int start = 0; start < 3; ++start)
                 input.failNextStart(busy);
         },
         QStringLiteral("Not listening: the input device could not be opened (error 2). Ploxen tries again every 10 seconds."),
         WakeWordManagerError::audioEngineStartFailed,
         [&] { time.advance(std::chrono::seconds(WakeWordListeningProblems::kRetrySeconds)); }},
    };
    for (const Reason& reason : reasons) {
        SCOPED_TRACE(reason.name);
        // Each round starts from a setup that works, with listening switched off, so that the
        // problem of the round before is cleared and the same error can be reported afresh.
        language = QStringLiteral("auto");
        systemLanguage = QStringLiteral("en");
        modelInstalled = true;
        input.setDevices(mic());
        manager->updateConfiguration(WakeWordConfig{});
        delegate.errors.clear();
        int told = 0;
        manager->setListeningProblemHandler([&] { ++told; });

        reason.before();
        manager->updateConfiguration(enabledConfig());
        ASSERT_TRUE(manager->listeningProblem().has_value());
        EXPECT_EQ(manager->listeningProblem()->text, reason.says);
        EXPECT_EQ(manager->state(), WakeWordManagerState::idle());
        // Met again, by a re-evaluation or a look of its own, it is not reported again.
        manager->updateConfiguration(enabledConfig());
        time.advance(std::chrono::seconds(WakeWordListeningProblems::kRetrySeconds));
        EXPECT_EQ(delegate.errors, QList<WakeWordManagerError>{reason.reported});
        EXPECT_NE(manager->state(), WakeWordManagerState::listening());
        EXPECT_EQ(told, 1);

        reason.arrives();
        EXPECT_EQ(manager->state(), WakeWordManagerState::listening());
        EXPECT_FALSE(manager->listeningProblem().has_value());
        // Called once when the problem appears and once when it goes; meeting the same problem
        // again does not count.
        EXPECT_EQ(told, 2);
        // The handler refers to told, which ends with this round, so it must be taken away before
        // the next.
        manager->setListeningProblemHandler({});
    }
}

TEST_F(WakeWordManagerTests, ARecognizerThatFailsWaitsForTheNextEvaluationAndSwitchedOffThereIsNothingToSay)
{
    manager->updateConfiguration(enabledConfig());
    ASSERT_NE(current, nullptr);
    current->fail(QStringLiteral("the speech recognizer could not be started"));
    ASSERT_TRUE(manager->listeningProblem().has_value());
    EXPECT_EQ(manager->listeningProblem()->text,
              QStringLiteral("Not listening: the speech recognizer could not be started. Ploxen tries again after your next dictation."));
    // Starting a recognizer is costly: it is not tried again on a timer.
    time.advance(std::chrono::minutes(5));
    EXPECT_EQ(manager->state(), WakeWordManagerState::idle());
    // The shell re-evaluates after a dictation.
    manager->updateConfiguration(enabledConfig());
    EXPECT_EQ(manager->state(), WakeWordManagerState::listening());
    EXPECT_FALSE(manager->listeningProblem().has_value());

    // A listener paused for a dictation has no problem; switched off, none is kept.
    manager->stopListening();
    capturing = true;
    manager->startListening();
    EXPECT_FALSE(manager->listeningProblem().has_value());
    capturing = false;
    input.setDevices({});
    manager->startListening();
    EXPECT_TRUE(manager->listeningProblem().has_value());
    // Switching off clears the problem at once, though the microphone is still missing.
    manager->updateConfiguration(WakeWordConfig{});
    EXPECT_FALSE(manager->listeningProblem().has_value());
    input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Mic"), 48000, 1)});
    // The microphone is back and a whole retry interval passes, so a retry left over from before
    // the switch-off would show here.
    time.advance(std::chrono::seconds(WakeWordListeningProblems::kRetrySeconds));
    EXPECT_EQ(manager->state(), WakeWordManagerState::idle()) << "switched off, nothing starts it";
}

// Spoken test phrases: espeak-ng writes them, and they are brought to 16 kHz mono.
std::optional<WavAudio> spokenWakeTestPhrase(const QString& folder, const QString& name, const QString& text,
                                             const QString& voice = QStringLiteral("en-us"))
{
    // No value means that a phrase could not be made, be it that the program is missing, fails or
    // takes longer than 30 s, so callers must check the result before using it.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (program.isEmpty())
        return std::nullopt;
    const QString raw = QDir(folder).filePath(name + QStringLiteral("-raw.wav"));
    QProcess espeak;
    espeak.start(program, {QStringLiteral("-v"), voice, QStringLiteral("-s"), QStringLiteral("120"),
                           QStringLiteral("-w"), raw, text});
    if (!espeak.waitForFinished(30000) || espeak.exitCode() != 0)
        return std::nullopt;
    const auto spoken = WavFile::read(raw);
    if (!spoken.ok())
        return std::nullopt;
    const std::vector<float>& in = spoken.value().channels.front();
    // Room for the length at the new rate plus 64 spare samples: 22050 samples at 22050 Hz need
    // about 16000. The resampler states how many it wrote, and the buffer is cut to that.
    std::vector<float> out(size_t(in.size() * 16000.0 / spoken.value().sampleRate) + 64);
    size_t produced = 0;
    soxr_oneshot(spoken.value().sampleRate, 16000, 1, in.data(), in.size(), nullptr, out.data(), out.size(), &produced, nullptr, nullptr, nullptr);
    out.resize(produced);
    // Half a second of quiet around it, as around a real utterance.
    out.insert(out.begin(), 8000, 0.0f);
    out.insert(out.end(), 8000, 0.0f);
    WavAudio audio{16000, {out}};
    const QString path = QDir(folder).filePath(name + QStringLiteral(".wav"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(WavFile::encodePcm16(audio)) < 0)
        return std::nullopt;
    // Closed first, because the file is read back below and buffered bytes might not be written
    // yet. Callers thus get the samples as 16-bit storage left them.
    file.close();
    return WavFile::read(path).ok() ? std::optional<WavAudio>(WavFile::read(path).value()) : std::nullopt;
}

TEST(PocketSphinxWakeTests, TheRealRecognizerSpotsTheSpokenWakePhraseAndStaysSilentOnOtherSpeech)
{
    QTemporaryDir folder;
    const auto other = spokenWakeTestPhrase(folder.path(), QStringLiteral("other"),
                                            QStringLiteral("please send the report to the team before lunch tomorrow"));
    if (!other)
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    auto recognizer = StreamingSpeechRecognizer::forLocale(QStringLiteral("en-US"));
    ASSERT_TRUE(recognizer);
    if (!recognizer->isAvailable())
        PLOXEN_MISSING_REAL_COMPONENT() << "the pocketsphinx US English model is not installed (scripts/bootstrap installs it)";
    EXPECT_FALSE(StreamingSpeechRecognizer::forLocale(QStringLiteral("de-DE")));

    // Runs one whole recognition task and returns the texts it reported, oldest first. The result
    // callback writes to a local list, so the task must be cancelled before the function returns.
    auto heardIn = [&recognizer](const WavAudio& audio, const QStringList& phrases) {
        QStringList heard;
        recognizer->startTask(phrases, WakeWordConfig{}.sensitivity,
                              [&heard](const std::optional<StreamingRecognitionResult>& result, const std::optional<QString>& error) {
                                  EXPECT_FALSE(error.has_value());
                                  if (result)
                                      heard.append(result->text);
                              });
        const std::vector<float>& samples = audio.channels.front();
        for (size_t at = 0; at < samples.size(); at += 1024) {
            AudioInputBlock block;
            block.format.sampleRate = 16000;
            block.format.channelCount = 1;
            // The last block takes what is left: 2500 samples give blocks of 1024, 1024 and 452.
            block.frameCount = int(std::min<size_t>(1024, samples.size() - at));
            block.samples.assign(samples.begin() + qsizetype(at), samples.begin() + qsizetype(at) + block.frameCount);
            recognizer->append(block);
        }
        recognizer->endAudio();
        // Pending results are delivered here, before the cancel; cancelling first could lose them.
        test::processEvents();
        recognizer->cancelTask();
        // Between tasks the recognizer holds none of pocketsphinx; the next task loads it again.
        EXPECT_FALSE(test::mapsFile(QStringLiteral("libpocketsphinx")));
        return heard;
    };
    // The default phrases in two voices, and a list stored under the former name said as it says.
    const QStringList stored{QStringLiteral("hey tuskel"), QStringLiteral("tuskel")};
    struct Case {
        QString said;
        QString voice;
        QStringList phrases;
        QString name;
    };
    for (const Case& c : QList<Case>{{QStringLiteral("Hey Ploxen"), QStringLiteral("en-us"), WakeWordConfig::defaultWakePhrases(), QStringLiteral("ploxen")},
                                     {QStringLiteral("Hey Ploxen"), QStringLiteral("en-us+f3"), WakeWordConfig::defaultWakePhrases(), QStringLiteral("ploxen")},
                                     {QStringLiteral("hey tuskel"), QStringLiteral("en-us"), stored, QStringLiteral("tuskel")}}) {
        const auto wake = spokenWakeTestPhrase(folder.path(), QStringLiteral("wake"), c.said, c.voice);
        ASSERT_TRUE(wake);
        const QStringList heard = heardIn(*wake, c.phrases);
        ASSERT_FALSE(heard.isEmpty()) << c.said.toStdString() << " in " << c.voice.toStdString();
        // Only the name is required, since either the long or the short phrase may be spotted.
        EXPECT_TRUE(heard.first().contains(c.name)) << heard.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(heardIn(*other, c.phrases).isEmpty()) << c.phrases.join(QLatin1Char('|')).toStdString();
    }
}

// Joins the manager to the real recognizer. The transcriber is a fake with fixed words, so the
// test judges the audio handed over by its length and not by what it says.
TEST(PocketSphinxWakeTests, TheListenerHandsEverythingSaidAfterASpokenPhraseToTheTranscriber)
{
    QTemporaryDir folder;
    const auto withWords = spokenWakeTestPhrase(folder.path(), QStringLiteral("words"),
                                                QStringLiteral("hey ploxen, please write a note to buy milk and bread"));
    const auto bare = spokenWakeTestPhrase(folder.path(), QStringLiteral("bare"), QStringLiteral("hey ploxen"));
    if (!withWords || !bare)
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    if (!StreamingSpeechRecognizer::forLocale(QStringLiteral("en-US"))->isAvailable())
        PLOXEN_MISSING_REAL_COMPONENT() << "the pocketsphinx US English model is not installed (scripts/bootstrap installs it)";

    test::VirtualTime time;
    InMemoryAudioInput input(time.clock());
    input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Mic"), 16000, 1)});
    QList<QByteArray> transcribed;
    WakeWordManager::Dependencies deps;
    deps.audioInput = &input;
    deps.scheduler = &time.scheduler();
    deps.recognizerFor = [](const QString& locale) { return StreamingSpeechRecognizer::forLocale(locale); };
    deps.settingsLanguage = [] { return QStringLiteral("en"); };
    deps.isCapturing = [] { return false; };
    deps.isProcessing = [] { return false; };
    deps.transcribeFollowingSpeech = [&](const QByteArray& wav, std::function<void(const std::optional<QString>&)> done) {
        transcribed.append(wav);
        done(QStringLiteral("please write a note to buy milk and bread"));
    };
    WakeWordManager manager(deps);
    RecordingWakeDelegate delegate;
    manager.setDelegate(&delegate);
    WakeWordConfig config;
    config.enabled = true;
    manager.updateConfiguration(config);
    ASSERT_EQ(manager.state(), WakeWordManagerState::listening());

    // Spoken in real-time blocks, followed by two seconds of quiet.
    const auto say = [&](WavAudio audio) {
        // 32000 samples are 2 s, longer than the pause that ends an utterance, so the report falls
        // within the replay.
        audio.channels.front().insert(audio.channels.front().end(), 32000, 0.0f);
        // The replay calls back with the time each step takes; moving the clock and handling
        // events there lets window timers and recognizer results run while the clip is still
        // playing.
        const auto played = input.replay(audio, [&time](Duration d) {
            time.advance(d);
            test::processEvents();
        }, 1024);
        ASSERT_TRUE(played.ok()) << played.error().toStdString();
        time.advance(std::chrono::milliseconds(100));
        test::processEvents();
    };
    say(*withWords);
    ASSERT_EQ(delegate.detections.size(), 1);
    EXPECT_TRUE(delegate.detections.first().phrase.contains(QStringLiteral("ploxen")));
    EXPECT_EQ(delegate.detections.first().trailing, std::optional<QString>(QStringLiteral("please write a note to buy milk and bread")));
    ASSERT_EQ(transcribed.size(), 1);
    const auto wav = WavFile::decode(transcribed.first());
    ASSERT_TRUE(wav.ok());
    // What follows the phrase, not the phrase itself: shorter than the clip, longer than its words need.
    const double clipSeconds = double(withWords->frameCount()) / 16000.0;
    const double heardSeconds = double(wav.value().frameCount()) / 16000.0;
    EXPECT_GT(heardSeconds, 1.5);
    // At least 0.6 s of the clip, its leading quiet and the phrase, must be gone, while the quiet
    // waited for at the end may be added. A 4 s clip with 1.2 s of quiet would allow 4.6 s.
    EXPECT_LT(heardSeconds, clipSeconds - 0.6 + WakeWordManager::kFollowUpQuietSeconds);

    time.advance(std::chrono::seconds(6));
    test::processEvents();
    // The duty cycle may be between windows now, and a phrase played then would not be heard.
    if (manager.state() != WakeWordManagerState::listening())
        manager.startListening();
    say(*bare);
    ASSERT_EQ(delegate.detections.size(), 2);
    EXPECT_FALSE(delegate.detections.last().trailing.has_value()) << "nothing was said after the phrase";
    // The quiet after a bare phrase is not sent to the transcriber, so the count stays at 1.
    EXPECT_EQ(transcribed.size(), 1);
}

}  // namespace
}  // namespace ploxen
