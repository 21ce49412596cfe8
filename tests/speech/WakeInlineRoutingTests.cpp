/*
 * Checks what follows a detected wake word: a recording when nothing was said after it, an
 * utterance when words followed, and nothing while the app is processing or the wake word is
 * switched off. A second test covers the choice between command and plain dictation. The recorder
 * supplies the callbacks, counts what the routing starts and notes when the timer and research
 * detectors are asked.
 */
#include "speech/WakeInlineRouting.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

struct WakeInlineRecorder {
    bool enabled = true;
    bool recording = false;
    bool processing = false;
    bool workTimer = true;
    int recordingsStarted = 0;
    QList<std::pair<PloxenTranscriptionResult, bool>> utterances;
    QStringList asked;

    // The callbacks hold a pointer to this recorder, so it must outlive the returned operations
    // and not be moved; its flags are read at each call, so a test can flip them without building
    // new operations.
    WakeInlineRouting::Operations operations()
    {
        WakeInlineRouting::Operations ops;
        ops.wakeWordEnabled = [this] { return enabled; };
        ops.isRecording = [this] { return recording; };
        ops.isProcessing = [this] { return processing; };
        ops.workTimerEnabled = [this] { return workTimer; };
        ops.settingsLanguage = [] { return QStringLiteral("en"); };
        ops.startWakeRecording = [this] { ++recordingsStarted; };
        ops.runInlineUtterance = [this](const PloxenTranscriptionResult& result, bool command) { utterances.append({result, command}); };
        ops.timerDetects = [this](const QString& text) {
            asked.append(QStringLiteral("timer"));
            return text.contains(QStringLiteral("focus session"));
        };
        ops.researchDetects = [this](const QString& text) {
            asked.append(QStringLiteral("research"));
            return text.startsWith(QStringLiteral("look up"));
        };
        ops.isCodingIntent = [](const QString& text) { return text.contains(QStringLiteral("function")); };
        return ops;
    }
};

TEST(WakeInlineRoutingTests, ABarePhraseStartsARecordingAndTrailingWordsGoOnAsText)
{
    WakeInlineRecorder recorder;
    const auto ops = recorder.operations();
    test::LogCapture log;
    WakeInlineRouting::wakeWordDetected(ops, QStringLiteral("hey tuskel"), 0.9f, QStringLiteral("   "));
    EXPECT_EQ(recorder.recordingsStarted, 1);
    // Trailing words take the other path: they go on trimmed, with the settings language, and no
    // second recording starts.
    WakeInlineRouting::wakeWordDetected(ops, QStringLiteral("hey tuskel"), 0.9f, QStringLiteral(" note to self buy milk "));
    ASSERT_EQ(recorder.utterances.size(), 1);
    EXPECT_EQ(recorder.utterances.first().first,
              (PloxenTranscriptionResult{QStringLiteral("note to self buy milk"), QStringLiteral("en"), 0, true, QStringLiteral("wakeword-inline"),
                                         QStringLiteral("on-device"), std::nullopt, 0}));
    EXPECT_FALSE(recorder.utterances.first().second);
    EXPECT_EQ(log.count({QStringLiteral("buy milk")}), 0) << "dictated words stay out of the log";

    recorder.processing = true;
    WakeInlineRouting::wakeWordDetected(ops, QStringLiteral("tuskel"), 1.0f, std::nullopt);
    EXPECT_EQ(log.count({QStringLiteral("Wake word ignored while processing")}), 1);
    recorder.enabled = false;
    WakeInlineRouting::wakeWordDetected(ops, QStringLiteral("tuskel"), 1.0f, std::nullopt);
    // Still 1 after four detections: only the first, with its blank trailing text, started a
    // recording.
    EXPECT_EQ(recorder.recordingsStarted, 1);
}

TEST(WakeInlineRoutingTests, CommandsAreRecognisedByPrefixFirstThenByTheDetectorsInOrder)
{
    WakeInlineRecorder recorder;
    const auto ops = recorder.operations();
    struct Case {
        QString text;
        bool command;
    };
    // No fake detector claims the two reminders or "Start Timer!", so these must be recognised by
    // their opening words, whatever their case and punctuation. A lone "timer" is not enough.
    for (const Case& c : QList<Case>{{QStringLiteral("Remind me to call Anna"), true},
                                     {QStringLiteral("Start Timer!"), true},
                                     {QStringLiteral("timer"), false},
                                     {QStringLiteral("Erinnerung an den Müll"), true},
                                     {QStringLiteral("look up the capital of Peru"), true},
                                     {QStringLiteral("write a function that sorts"), true},
                                     {QStringLiteral("the weather is lovely"), false}})
        EXPECT_EQ(WakeInlineRouting::shouldRouteWakeInlineAsAICommand(ops, c.text), c.command) << c.text.toStdString();
    // The table above has already filled the list.
    recorder.asked.clear();
    EXPECT_TRUE(WakeInlineRouting::shouldRouteWakeInlineAsAICommand(ops, QStringLiteral("begin a focus session")));
    recorder.workTimer = false;
    EXPECT_FALSE(WakeInlineRouting::shouldRouteWakeInlineAsAICommand(ops, QStringLiteral("begin a focus session")));
    // The first call stops at the timer detector; with the work timer off, the second skips it and
    // asks research. So each name appears once.
    EXPECT_EQ(recorder.asked, (QStringList{QStringLiteral("timer"), QStringLiteral("research")}));
}

}  // namespace
}  // namespace ploxen
