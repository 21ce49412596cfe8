#include "dictation/DictationLifecyclePolicies.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

AudioCaptureEvidence evidence(qint64 buffers, float average, qint64 voiced = 0, bool isVirtual = false)
{
    AudioCaptureEvidence e;
    e.bufferCount = buffers;
    e.averageRMS = average;
    e.voicedBufferCount = voiced;
    e.isVirtualInputDevice = isVirtual;
    return e;
}

}  // namespace

TEST(TranscriptSanityPolicy, RepetitiveTokenPatterns)
{
    struct Case {
        const char* text;
        bool repetitive;
    };
    const std::vector<Case> cases = {
        {"hello hello hello hello world again", true},    // 4 of 6
        {"thank you thank you thank you", true},           // the pair 3 times: 2 × 3 ÷ 6
        {"no no no no no", false},                          // only 5 tokens
        {"Yes, YES yes... yes! Yes okay", true},            // punctuation splits, case folds
        {"one two three four five six seven", false},
        {"la la la la di da di da", true},                 // 4 of 8 is 0.5
        {"go, go, go, stop now please then", false},       // 3 of 7, no pair 3 times
        {"Ça ça ÇA ça va bien", true},                     // folding reaches accented capitals
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptSanityPolicy::hasHighlyRepetitiveTokenPattern(QString::fromUtf8(c.text)), c.repetitive) << c.text;
}

TEST(TranscriptSanityPolicy, DecisionsBeforeAndAfterRecognition)
{
    using D = TranscriptSanityDecision;
    const QString repetitive = QStringLiteral("thank you thank you thank you");
    EXPECT_EQ(TranscriptSanityPolicy::preTranscriptionDecision(evidence(0, 0.5f)), D::rejectNoSpeech);
    EXPECT_EQ(TranscriptSanityPolicy::preTranscriptionDecision(evidence(10, 0.0001f)), D::rejectNoSpeech);
    EXPECT_EQ(TranscriptSanityPolicy::preTranscriptionDecision(evidence(10, 0.00011f)), D::accept);
    EXPECT_EQ(TranscriptSanityPolicy::preTranscriptionDecision(evidence(10, 0.2f, 5, true)), D::warnVirtualInput);

    EXPECT_EQ(TranscriptSanityPolicy::postTranscriptionDecision(repetitive, evidence(0, 0)), D::accept);
    EXPECT_EQ(TranscriptSanityPolicy::postTranscriptionDecision(repetitive, evidence(100, 0.001f, 2)), D::rejectLikelyHallucination);
    EXPECT_EQ(TranscriptSanityPolicy::postTranscriptionDecision(repetitive, evidence(100, 0.01f, 2)), D::accept);
    EXPECT_EQ(TranscriptSanityPolicy::postTranscriptionDecision(repetitive, evidence(100, 0.01f, 2, true)), D::warnVirtualInput);
    EXPECT_EQ(TranscriptSanityPolicy::postTranscriptionDecision(repetitive, evidence(100, 0.001f, 3)), D::accept);  // 3 % voiced

    EXPECT_FALSE(TranscriptSanityPolicy::hasWeakSpeechEvidence(evidence(0, 0)));
    EXPECT_TRUE(TranscriptSanityPolicy::hasWeakSpeechEvidence(evidence(100, 0.0019f, 2)));
    EXPECT_FALSE(TranscriptSanityPolicy::hasWeakSpeechEvidence(evidence(100, 0.002f, 2)));
}

TEST(RecordingScreeningPolicy, ShortDismissAtAndAroundEachThreshold)
{
    using A = RecordingScreeningDecision::Action;
    const auto accept = TranscriptSanityDecision::accept;
    const auto silent = TranscriptSanityDecision::rejectNoSpeech;
    struct Case {
        const char* name;
        InputMode mode;
        qint64 bytes;
        double seconds;
        TranscriptSanityDecision sanity;
        A action;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"dictation of 40,000 bytes under a second", InputMode::dictation, 40000, 0.9, accept, A::dismiss, "too_short"},
        {"dictation without buffers under a second", InputMode::dictation, 40000, 0.9, silent, A::dismiss, "too_quiet"},
        {"translation of 40,000 bytes and 0.5 s", InputMode::translate, 40000, 0.5, accept, A::transcribe, ""},
        {"silent dictation of 60,000 bytes and 0.9 s", InputMode::dictation, 60000, 0.9, silent, A::recoverableNoSpeech, ""},
        {"the same as an AI command", InputMode::aiCommand, 60000, 0.9, silent, A::dismiss, "too_quiet"},
        {"dictation of 60,000 bytes and 0.7 s", InputMode::dictation, 60000, 0.7, accept, A::dismiss, "too_short"},
        {"dictation of 60,000 bytes and 0.8 s", InputMode::dictation, 60000, 0.8, accept, A::transcribe, ""},
        {"meeting of 60,000 bytes and 0.79 s", InputMode::meeting, 60000, 0.79, accept, A::dismiss, "too_short"},
        {"command of 7,999 bytes", InputMode::agentCommand, 7999, 1.0, accept, A::dismiss, "too_short"},
        {"command of 8,000 bytes and 0.15 s", InputMode::aiCommand, 8000, 0.15, accept, A::transcribe, ""},
        {"command of 8,000 bytes and 0.14 s", InputMode::aiCommand, 8000, 0.14, accept, A::dismiss, "too_short"},
        // The stop keeps dictations of a second or more; the screening no longer loses them.
        {"dictation of 1.0 s and 32,044 bytes", InputMode::dictation, 32044, 1.0, accept, A::transcribe, ""},
        {"dictation of 1.5 s and 48,044 bytes", InputMode::dictation, 48044, 1.5, accept, A::transcribe, ""},
        {"silent dictation of 1.2 s and 38,444 bytes", InputMode::dictation, 38444, 1.2, silent, A::recoverableNoSpeech, ""},
        {"dictation of 0.99 s below the size", InputMode::dictation, 31724, 0.99, accept, A::dismiss, "too_short"},
        {"meeting of 1.2 s below the size", InputMode::meeting, 38444, 1.2, accept, A::dismiss, "too_short"},
        {"empty audio", InputMode::dictation, 0, 3.0, accept, A::dismiss, "too_short"},
    };
    for (const Case& c : cases) {
        const RecordingScreeningDecision decision = RecordingScreeningPolicy::decide(c.mode, c.bytes, c.seconds, c.sanity);
        EXPECT_EQ(decision.action, c.action) << c.name;
        EXPECT_EQ(decision.dismissReason, QString::fromUtf8(c.reason)) << c.name;
    }
}

TEST(RecordingCallbackHandling, ReportsOfTheMicrophoneByRecordingAndProcessingFlags)
{
    using H = RecordingCallbackHandling;
    struct Case {
        bool recording, processing, locked;
        H handling;
    };
    const std::vector<Case> cases = {
        {true, true, false, H::ignoreStale},  {true, true, true, H::ignoreStale},  {true, false, true, H::recoverLockedAutoStop},
        {true, false, false, H::adoptAutoStop}, {false, true, true, H::normal},     {false, true, false, H::normal},
        {false, false, false, H::ignoreStale}, {false, false, true, H::ignoreStale},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordingCallbackHandlingPolicy::classify(c.recording, c.processing, c.locked), c.handling)
            << c.recording << c.processing << c.locked;
}

TEST(VoiceStopCommand, OnlyATerminalStopEndsAHandsFreeRecording)
{
    // Every way the stop word is written, padded every way, said alone or right after a sentence
    // ended: it stops. After words that end no sentence, it does not.
    const QStringList stopWords = {QStringLiteral("stop"), QStringLiteral("Stop"), QStringLiteral("STOP"), QStringLiteral("stopp"),
                                   QStringLiteral("Stopp")};
    const QStringList paddings = {QStringLiteral("%1"),      QStringLiteral("%1."),       QStringLiteral("%1!"),
                                  QStringLiteral("%1?!"),    QStringLiteral("  %1 "),     QStringLiteral("%1 \n"),
                                  QStringLiteral("\t %1?! \r\n"), QStringLiteral("...%1...")};
    const QStringList sentencesBefore = {QString(),
                                         QStringLiteral("That is all. "),
                                         QStringLiteral("Is that all? "),
                                         QStringLiteral("Great! "),
                                         QStringLiteral("Done.\n"),
                                         QStringLiteral("ok!\n\t"),
                                         QStringLiteral("Okay, thanks. ")};
    const QStringList wordsBefore = {QStringLiteral("please "), QStringLiteral("don't "), QStringLiteral("fine, "),
                                     QStringLiteral("end; "), QStringLiteral("I said: ")};
    for (const QString& word : stopWords) {
        for (const QString& padding : paddings) {
            const QString said = padding.arg(word);
            for (const QString& before : sentencesBefore)
                EXPECT_TRUE(VoiceStopCommand::isTerminalVoiceStopCommand(before + said)) << qPrintable(before + said);
            for (const QString& before : wordsBefore)
                EXPECT_FALSE(VoiceStopCommand::isTerminalVoiceStopCommand(before + said)) << qPrintable(before + said);
        }
    }
    // Not the stop word, or not the last word.
    for (const char* text : {"stops", "stopping", "unstoppable", "stop now", "stop the music", "Stop it.", "", " \n\t"})
        EXPECT_FALSE(VoiceStopCommand::isTerminalVoiceStopCommand(QString::fromUtf8(text))) << text;
}

TEST(RecordingReleaseRecoveryPolicy, AllSevenConditionsMustHold)
{
    EXPECT_TRUE(RecordingReleaseRecoveryPolicy::shouldRecover(true, false, true, true, false, true, false));
    for (int flip = 0; flip < 7; ++flip) {
        bool v[7] = {true, false, true, true, false, true, false};
        v[flip] = !v[flip];
        EXPECT_FALSE(RecordingReleaseRecoveryPolicy::shouldRecover(v[0], v[1], v[2], v[3], v[4], v[5], v[6])) << flip;
    }
    EXPECT_EQ(TranscriptionCompletionModePolicy::resolvedInputMode<InputMode>(InputMode::translate, InputMode::dictation),
              InputMode::translate);
    EXPECT_EQ(TranscriptionCompletionModePolicy::resolvedInputMode<InputMode>(std::nullopt, InputMode::meeting), InputMode::meeting);
}
