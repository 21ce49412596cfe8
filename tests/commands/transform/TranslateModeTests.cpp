// Translate mode over recording operations: which target it takes, what the pill shows, and how
// each translation and delivery outcome ends the cycle.

#include "commands/transform/TranslateMode.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using TranslateOutcome = TranslateMode::Outcome;
using Disposition = TextDeliveryDisposition;

// Has no suspension point of its own, so awaiting it needs neither the event loop nor virtual
// time.
QCoro::Task<TextCommandOutcome> answer(TextCommandOutcome outcome)
{
    co_return outcome;
}

TextCommandOutcome translated(const QString& text)
{
    return TextCommandOutcome(TextCommandResult{text, QStringLiteral("groq-managed"), QStringLiteral("m"), DeliveryTarget::assistantChat,
                                                std::nullopt, false});
}

// Stands in for the application: a test sets the upper fields before a run and reads the others
// after it. The lambdas made by mode() keep a pointer to this object, so it must stay in place
// until the run has ended. Its state carries over from one run to the next, which the second test
// relies on.
struct Recorder {
    bool mayStart = true;
    bool cycleCurrent = true;
    std::optional<TranslationTargetLanguage> captured;
    TextCommandOutcome answer = translated(QStringLiteral("Good morning"));
    Disposition disposition = Disposition::injectedIntoExternalApp;
    // Holds the effects in the order they happened, so one comparison checks both order and
    // absence. A translation request and a noted transcript are not listed here; they go to the
    // fields below.
    QStringList calls;
    QString requestedTarget;
    QString requestedText;
    std::optional<QString> lastTranscript;

    TranslateMode mode()
    {
        TranslateMode::Operations ops;
        ops.mayStart = [this] { return mayStart; };
        // Hands the target out and clears it, so the choice made for one recording serves a single
        // cycle. An empty result makes the mode turn to activeTarget, which answers English.
        ops.takeTargetAtRecordingStart = [this] {
            std::optional<TranslationTargetLanguage> taken = captured;
            captured.reset();
            return taken;
        };
        ops.activeTarget = [] { return TranslationTargetLanguage{QStringLiteral("en"), QStringLiteral("English")}; };
        ops.showProcessing = [this](const QString& status) { calls << QStringLiteral("status:") + status; };
        // The target arrives as the language's name, German and not de, as the second test checks.
        ops.translate = [this](QString text, QString target, std::optional<QString>) {
            requestedText = text;
            requestedTarget = target;
            // Qualified because the member answer hides the function of the same name inside this
            // struct.
            return ploxen::answer(answer);
        };
        // When the cycle is no longer the current one, the effect is not run and the caller learns
        // it from the false.
        ops.applyEffect = [this](const std::function<void()>& effect) {
            if (!cycleCurrent)
                return false;
            effect();
            return true;
        };
        ops.noteTranscript = [this](const QString& text) { lastTranscript = text; };
        ops.deliver = [this](const QString& text) {
            calls << QStringLiteral("deliver:") + text;
            return disposition;
        };
        ops.completeAfterInjection = [this] { calls << QStringLiteral("completeAfterInjection"); };
        ops.showPanel = [this](const QString& text, const QString& target) { calls << QStringLiteral("panel:%1:%2").arg(text, target); };
        // A missing message is written as an empty one, so a quiet success reads finish:ok: with
        // its last colon.
        ops.finishWithoutInjection = [this](bool success, const std::optional<QString>& message) {
            calls << QStringLiteral("finish:%1:%2").arg(success ? QStringLiteral("ok") : QStringLiteral("failed"), message.value_or(QString()));
        };
        ops.playError = [this] { calls << QStringLiteral("errorSound"); };
        return TranslateMode(std::move(ops));
    }

    TranslateOutcome run(const QString& transcript = QStringLiteral("Guten Morgen, wie geht es dir"))
    {
        test::VirtualTime time;
        // The mode is a temporary that lives to the end of this expression, so it outlasts the
        // task that finishOn completes.
        return test::finishOn(time, mode().handle(transcript, QStringLiteral("de")));
    }
};

TEST(TranslateMode, EachOutcomeEndsTheCycleItsWay)
{
    const QString status = QStringLiteral("status:Translating to English...");
    const TextCommandOutcome noLane(failure(TextCommandError{QStringLiteral("TextCommandRunner"), -1, QStringLiteral("unavailable")}));
    struct Case {
        const char* name;
        TextCommandOutcome answer;
        Disposition disposition;
        bool cycleCurrent;
        TranslateOutcome outcome;
        QStringList calls;
    };
    // White space around the answer is cut before delivery: the first row has a space in front and
    // a space and line break behind, and delivers just Good morning. Text that is blank after the
    // cut ends like a failed translation. In the last row the status still appears, since it comes
    // before the answer, but no sound, panel or finish may follow in a cycle that has been
    // replaced.
    const QList<Case> cases = {
        {"pasted", translated(QStringLiteral(" Good morning \n")), Disposition::injectedIntoExternalApp, true, TranslateOutcome::delivered,
         {status, QStringLiteral("deliver:Good morning"), QStringLiteral("completeAfterInjection")}},
        {"own input", translated(QStringLiteral("Good morning")), Disposition::injectedIntoPloxenInput, true, TranslateOutcome::delivered,
         {status, QStringLiteral("deliver:Good morning"), QStringLiteral("completeAfterInjection")}},
        // The tracked delivery finishes the cycle when its paste is known; nothing is ended twice.
        {"tracked paste", translated(QStringLiteral("Good morning")), Disposition::externalDeliveryPending, true, TranslateOutcome::deliveryPending,
         {status, QStringLiteral("deliver:Good morning")}},
        {"no target: panel", translated(QStringLiteral("Good morning")), Disposition::fallbackToPanel, true, TranslateOutcome::panelShown,
         {status, QStringLiteral("deliver:Good morning"), QStringLiteral("panel:Good morning:English"), QStringLiteral("finish:ok:")}},
        // A delivery that failed is no success, although the panel keeps the text reachable.
        {"delivery failed", translated(QStringLiteral("Good morning")), Disposition::failed, true, TranslateOutcome::deliveryFailed,
         {status, QStringLiteral("deliver:Good morning"), QStringLiteral("panel:Good morning:English"),
          QStringLiteral("finish:failed:") + TranslateMode::deliveryFailureMessage()}},
        {"no lane", noLane, Disposition::injectedIntoExternalApp, true, TranslateOutcome::translationFailed,
         {status, QStringLiteral("errorSound"), QStringLiteral("finish:failed:Couldn't translate to English")}},
        {"only white space", translated(QStringLiteral(" \n ")), Disposition::injectedIntoExternalApp, true, TranslateOutcome::translationFailed,
         {status, QStringLiteral("errorSound"), QStringLiteral("finish:failed:Couldn't translate to English")}},
        {"cycle replaced meanwhile", translated(QStringLiteral("Good morning")), Disposition::injectedIntoExternalApp, false,
         TranslateOutcome::dropped, {status}},
    };
    for (const Case& c : cases) {
        // A new recorder for each row, because calls would otherwise still hold the effects of the
        // row before.
        Recorder recorder;
        recorder.answer = c.answer;
        recorder.disposition = c.disposition;
        recorder.cycleCurrent = c.cycleCurrent;
        test::LogCapture log;
        EXPECT_EQ(recorder.run(), c.outcome) << c.name;
        EXPECT_EQ(recorder.calls, c.calls) << c.name;
        // The transcript is noted whenever there is text to deliver, also when the delivery then
        // fails or is pending. Without a usable translation or a current cycle it stays unset.
        EXPECT_EQ(recorder.lastTranscript.has_value(), c.outcome != TranslateOutcome::translationFailed && c.outcome != TranslateOutcome::dropped) << c.name;
        // Neither the spoken words nor their translation may be written to the log, whatever the
        // outcome.
        EXPECT_FALSE(log.contains(QStringLiteral("Guten Morgen"))) << c.name;
        EXPECT_FALSE(log.contains(QStringLiteral("Good morning"))) << c.name;
    }
}

TEST(TranslateMode, TheTargetOfTheRecordingWinsOnceAndALateCycleDoesNothing)
{
    Recorder recorder;
    recorder.captured = TranslationTargetLanguage{QStringLiteral("de"), QStringLiteral("German")};
    EXPECT_EQ(recorder.run(), TranslateOutcome::delivered);
    EXPECT_EQ(recorder.requestedTarget, QStringLiteral("German"));
    EXPECT_EQ(recorder.calls.first(), QStringLiteral("status:Translating to German..."));
    EXPECT_FALSE(recorder.captured.has_value());
    // The same recorder runs again with nothing captured, so the target falls back to the active
    // one.
    recorder.run();
    EXPECT_EQ(recorder.requestedTarget, QStringLiteral("English"));

    Recorder late;
    late.mayStart = false;
    EXPECT_EQ(late.run(), TranslateOutcome::skipped);
    // A refused start leaves no trace: no status, no request, no error sound and no finish.
    EXPECT_TRUE(late.calls.isEmpty());
    EXPECT_TRUE(late.requestedTarget.isEmpty());
}

// What is sent to be translated is what dictation would have typed of the same words.
TEST(TranslateMode, TheFillersAndTakenBackWordsOfTheRecordingAreNotTranslated)
{
    const struct {
        const char* said;
        const char* translated;
    } cases[] = {
        {"Uh, is the kitchen still open?", "Is the kitchen still open?"},
        {"Erm, two coffees, uh, and a tea", "2 coffees, and a tea."},
        {"the table for four, sorry, I mean five, please", "The table for 5, please."},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        // The answer is Good morning for every row, so the outcome says nothing about the
        // cleaning; requestedText does.
        EXPECT_EQ(recorder.run(QString::fromUtf8(c.said)), TranslateOutcome::delivered) << c.said;
        EXPECT_EQ(recorder.requestedText, QString::fromUtf8(c.translated)) << c.said;
    }
}

}  // namespace
}  // namespace ploxen
