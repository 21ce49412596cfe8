/*
 * Supplies the canned demos of the guided tour and plays them back against a scheduler.
 * `scriptFor` builds a plain value: the initial fields plus timed writes. A `DemoScript` takes
 * that value over, and `start` hands it to `animateDemo`, which books the steps. As a step fires,
 * its writes are merged into `state_` and `stateChanged` tells the view to read the whole map
 * again. The handles in `pending_` tie those callbacks to the object's lifetime.
 */
#include "ui/onboarding/guided/DemoScript.h"

#include <QPointer>
#include <QTextBoundaryFinder>

namespace ploxen {

namespace {

using std::chrono::milliseconds;

// Moments are counted from the start of a cycle, not from the step before, so moving one step
// leaves the others where they are.
DemoScript::Step at(int ms, QVariantMap writes)
{
    return {milliseconds(ms), std::move(writes)};
}

// `text` typed into `field` one user-perceived character per tick, the first at `firstMs`.
void typeInto(std::vector<DemoScript::Step>& steps, const QString& field, const QString& text, int firstMs, int tickMs)
{
    // Each step carries the whole text so far, not the one new character, because a write replaces
    // the field's value. With `firstMs` 550 and `tickMs` 50, "Bitte" gives "B" at 550, "Bi" at 600
    // and "Bit" at 650. Cutting at grapheme boundaries keeps a letter and its combining accent in
    // the same tick.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int tick = 0;
    // `toNextBoundary` returns -1 once the end is passed, which ends the loop; an empty text
    // therefore adds no steps.
    while (graphemes.toNextBoundary() > 0)
        steps.push_back(at(firstMs + tick++ * tickMs, {{field, text.left(graphemes.position())}}));
}

}  // namespace

// A script lists in `initial` the fields its steps write later, so the view finds every key from
// the beginning. Steps are written in ascending time, and in a repeating script the last one must
// put back whatever the next cycle expects to start from.
std::optional<DemoScript::Script> DemoScript::scriptFor(OnboardingStep step)
{
    const QString empty;
    switch (step) {
    // The steps that hide the command leave `appIcon` and `actionText` as they were: they are
    // rewritten in the same step that next sets `showCommand`, so the new values arrive together
    // with the flag. With the reset at 7000 ms and the restart delay of 500 ms, one cycle takes
    // 7500 ms.
    case OnboardingStep::voiceCommands:
        return Script{QStringLiteral("voiceCommands"),
                      {{QStringLiteral("commandText"), empty}, {QStringLiteral("appIcon"), empty},
                       {QStringLiteral("actionText"), empty}, {QStringLiteral("showCommand"), false}},
                      {at(500, {{QStringLiteral("commandText"), QStringLiteral("\"Open Firefox\"")}}),
                       at(1500, {{QStringLiteral("showCommand"), true}, {QStringLiteral("appIcon"), QStringLiteral("globe")},
                                 {QStringLiteral("actionText"), QStringLiteral("Opening Firefox...")}}),
                       at(3500, {{QStringLiteral("showCommand"), false}, {QStringLiteral("commandText"), empty}}),
                       at(4000, {{QStringLiteral("commandText"), QStringLiteral("\"Close Chrome\"")}}),
                       at(5000, {{QStringLiteral("showCommand"), true}, {QStringLiteral("appIcon"), QStringLiteral("xmark.circle.fill")},
                                 {QStringLiteral("actionText"), QStringLiteral("Closing Chrome...")}}),
                       at(7000, {{QStringLiteral("showCommand"), false}, {QStringLiteral("commandText"), empty}})}};
    case OnboardingStep::notesReminders:
        return Script{QStringLiteral("notesReminders"),
                      {{QStringLiteral("showNote"), false}, {QStringLiteral("showReminder"), false},
                       {QStringLiteral("noteText"), empty}, {QStringLiteral("reminderText"), empty}},
                      {at(500, {{QStringLiteral("showNote"), true}, {QStringLiteral("noteText"), QStringLiteral("Buy groceries tomorrow")}}),
                       at(2500, {{QStringLiteral("showReminder"), true},
                                 {QStringLiteral("reminderText"), QStringLiteral("Stretch and take a break")}}),
                       at(5000, {{QStringLiteral("showNote"), false}, {QStringLiteral("showReminder"), false},
                                 {QStringLiteral("noteText"), empty}, {QStringLiteral("reminderText"), empty}})}};
    // The script does no counting down: `timerSeconds` is 300 at the start and is written as 300
    // again by the reset.
    case OnboardingStep::timers:
        return Script{QStringLiteral("timers"),
                      {{QStringLiteral("timerActive"), false}, {QStringLiteral("timerSeconds"), 300},
                       {QStringLiteral("workTimerActive"), false}, {QStringLiteral("workTask"), empty}},
                      {at(500, {{QStringLiteral("timerActive"), true}}),
                       at(2500, {{QStringLiteral("workTimerActive"), true}, {QStringLiteral("workTask"), QStringLiteral("Design Review")}}),
                       at(5000, {{QStringLiteral("timerActive"), false}, {QStringLiteral("workTimerActive"), false},
                                 {QStringLiteral("timerSeconds"), 300}, {QStringLiteral("workTask"), empty}})}};
    case OnboardingStep::meetings: {
        // Lines appear one after another: each step shows the list as it has grown.
        const QStringList lines{QStringLiteral("Let's discuss the project timeline..."),
                                QStringLiteral("We need to finalize the design by Friday."),
                                QStringLiteral("The development phase starts next week.")};
        return Script{QStringLiteral("meetings"),
                      {{QStringLiteral("isRecording"), false}, {QStringLiteral("transcriptLines"), QStringList()}},
                      {at(500, {{QStringLiteral("isRecording"), true}}),
                       at(1500, {{QStringLiteral("transcriptLines"), lines.mid(0, 1)}}),
                       at(3000, {{QStringLiteral("transcriptLines"), lines.mid(0, 2)}}),
                       at(4500, {{QStringLiteral("transcriptLines"), lines}}),
                       at(6000, {{QStringLiteral("isRecording"), false}, {QStringLiteral("transcriptLines"), QStringList()}})}};
    }
    // `showResults` is set 500 ms before the first entry, so the results area is on with an empty
    // list from 1500 to 2000 ms. The list then grows by prefixes of one, two and three entries.
    case OnboardingStep::aiResearch: {
        const QStringList results{QStringLiteral("OpenAI releases new model"), QStringLiteral("Google announces AI updates"),
                                  QStringLiteral("Meta's latest research paper")};
        return Script{QStringLiteral("aiResearch"),
                      {{QStringLiteral("query"), empty}, {QStringLiteral("showResults"), false},
                       {QStringLiteral("results"), QStringList()}, {QStringLiteral("showSummary"), false}},
                      {at(500, {{QStringLiteral("query"), QStringLiteral("Research latest AI news")}}),
                       at(1500, {{QStringLiteral("showResults"), true}}),
                       at(2000, {{QStringLiteral("results"), results.mid(0, 1)}}),
                       at(2500, {{QStringLiteral("results"), results.mid(0, 2)}}),
                       at(3000, {{QStringLiteral("results"), results}}),
                       at(4500, {{QStringLiteral("showSummary"), true}}),
                       at(7000, {{QStringLiteral("query"), empty}, {QStringLiteral("showResults"), false},
                                 {QStringLiteral("showSummary"), false}, {QStringLiteral("results"), QStringList()}})}};
    }
    case OnboardingStep::translation: {
        // Played once; the finished result stays while the step shows.
        Script script{QStringLiteral("translation"),
                      {{QStringLiteral("selectedText"), QStringLiteral("Please send me the final contract by tomorrow morning.")},
                       {QStringLiteral("translatedText"), empty}, {QStringLiteral("targetLanguage"), QStringLiteral("German")},
                       {QStringLiteral("isTranslating"), false}},
                      {at(500, {{QStringLiteral("isTranslating"), true}})}};
        // The text has 63 characters, so the last is written at 550 + 62 * 50 = 3650 ms. The steps
        // are appended after the one at 500 ms, which keeps the list in time order.
        typeInto(script.steps, QStringLiteral("translatedText"),
                 QStringLiteral("Bitte schicken Sie mir den endgültigen Vertrag bis morgen früh."), 550, 50);
        script.repeats = false;
        return script;
    }
    // Progress is written as 0.0 and then 1.0, with no values between them coming from here. The
    // summary follows at 2200 ms, a moment to keep in step with however long the view takes to
    // fill its bar.
    case OnboardingStep::summarization: {
        Script script{QStringLiteral("summarization"),
                      {{QStringLiteral("summaryProgress"), 0.0}, {QStringLiteral("showSummary"), false}},
                      {at(0, {{QStringLiteral("summaryProgress"), 1.0}}), at(2200, {{QStringLiteral("showSummary"), true}})}};
        script.repeats = false;
        return script;
    }
    // The steps start out empty and are all made by `typeInto`: 76 characters, the last at 530 +
    // 75 * 30 = 2780 ms.
    case OnboardingStep::messageWriting: {
        Script script{QStringLiteral("messageWriting"),
                      {{QStringLiteral("selectedTone"), QStringLiteral("Professional")},
                       {QStringLiteral("originalMessage"), QStringLiteral("hey can u send me that file")},
                       {QStringLiteral("rewrittenMessage"), empty}},
                      {}};
        typeInto(script.steps, QStringLiteral("rewrittenMessage"),
                 QStringLiteral("Hello, could you please send me that file when you have a moment? Thank you!"), 530, 30);
        script.repeats = false;
        return script;
    }
    // The kind is "assistant" here, while in the other cases it has the same spelling as the
    // enumerator. Code that matches on `kind` can't derive it from the step's name.
    case OnboardingStep::setup: {
        // The assistant chat's showcase: every flag off until it shows; then the response look and
        // the composer's glow at once, the prompt at once, the typing dots from 0.55 s, the reply
        // from 1.35 s. It plays once each time the step shows. (The expanded step shows the feature
        // grid alone, which has no script.)
        Script script{QStringLiteral("assistant"),
                      {{QStringLiteral("animateResponse"), false}, {QStringLiteral("showPrompt"), false},
                       {QStringLiteral("showTyping"), false}, {QStringLiteral("showReply"), false},
                       {QStringLiteral("composerGlow"), false}},
                      {at(0, {{QStringLiteral("animateResponse"), true}, {QStringLiteral("composerGlow"), true},
                              {QStringLiteral("showPrompt"), true}}),
                       at(550, {{QStringLiteral("showTyping"), true}}),
                       at(1350, {{QStringLiteral("showTyping"), false}, {QStringLiteral("showReply"), true}})}};
        script.repeats = false;
        return script;
    }
    // A step added to the enumeration without a case lands here and silently has no demo; because
    // of the default, the compiler won't warn about it. Callers must check the optional before
    // building a `DemoScript`.
    default:
        return std::nullopt;
    }
}

// `state_` is copied from the member `script_`, since the parameter has already been moved from;
// this relies on `script_` being declared before `state_`. The scheduler is kept by reference and
// must outlive the demo. Nothing is scheduled until `start`.
DemoScript::DemoScript(Script script, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , script_(std::move(script))
    , scheduler_(scheduler)
    , state_(script_.initial)
{
}

DemoScript::~DemoScript()
{
    for (const TimerHandle& step : pending_)
        step.cancel();
}

// Counts the handles held, including those of steps that have already fired, since they are
// dropped a cycle at a time. For the six steps of voiceCommands it gives 6 until the reset, then 1
// while the restart is waiting.
int DemoScript::pendingSteps() const
{
    return int(pending_.size());
}

void DemoScript::start()
{
    // The flag is never cleared, so a view that reports itself twice can't lay a second set of
    // steps over the running one.
    if (started_)
        return;
    started_ = true;
    animateDemo();
}

// Books one full cycle. It runs from `start` and from the restart timer, when no step of an
// earlier cycle is still due, which is why the old handles are dropped without being cancelled.
void DemoScript::animateDemo()
{
    pending_.clear();
    QPointer<DemoScript> self(this);
    for (std::size_t i = 0; i < script_.steps.size(); ++i) {
        // True just for the final step of a repeating script. A script that plays once never gets
        // a reset, so its last writes stay in `state_`.
        const bool reset = script_.repeats && i + 1 == script_.steps.size();
        // The callback holds an index, not a copy of the step, so `script_.steps` must not change
        // after construction. The guarded pointer turns a late callback into a no-op if the object
        // is gone.
        pending_.push_back(scheduler_.schedule(script_.steps[i].at, [self, i, reset] {
            if (!self)
                return;
            // Writes are merged: fields the step doesn't name keep their values. The signal comes
            // after the loop, so a view never sees half a step, such as the typing dots and the
            // reply both on.
            for (auto it = self->script_.steps[i].writes.cbegin(); it != self->script_.steps[i].writes.cend(); ++it)
                self->state_.insert(it.key(), it.value());
            Q_EMIT self->stateChanged();
            if (reset) {
                // The reset has the latest time in its cycle, so the handles dropped here belong
                // to steps already played. The restart's handle then goes into the same list, so
                // that the destructor can cancel it too.
                self->pending_.clear();
                self->pending_.push_back(self->scheduler_.schedule(kRestartDelay, [self] {
                    if (self)
                        self->animateDemo();
                }));
            }
        }));
    }
}

}  // namespace ploxen
