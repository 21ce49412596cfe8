/*
 * Drives the compact onboarding tour: one current step, its fixed texts, and a sentence typed out
 * character by character. The texts come from a table indexed by the step and pass through
 * `inDesktopKeys` when read. Moving to another step goes through `show`, which announces the step
 * and then restarts the typing. `animateDemo` books all characters at once, and `cancelTyping`
 * withdraws them before a new run, on closing and on destruction.
 */
#include "ui/onboarding/guided/ImprovedOnboardingModal.h"

#include <QPointer>
#include <QTextBoundaryFinder>

namespace ploxen {

namespace {

// Plain pointers to string literals, so the table needs no construction at startup. The bytes are
// read as UTF-8, and `bullets` expects all three entries to be filled.
struct CompactStep {
    const char* emoji;
    const char* bullets[3];
    const char* sentence;
    const char* caption;
};

// By the step's raw value. Texts that named the Mac and its browser name this computer and
// Firefox; a bullet promising that no data leaves the device, false under cloud transcription,
// says where audio is processed instead.
const CompactStep kCompactSteps[OnboardingSteps::kCount] = {
    {"\U0001F44B",
     {"Fast, private voice transcription", "Works offline with local models", "Local models keep your audio on this computer"},
     "Watch your speech transform into text here...", "Live demo of transcription"},
    {"\U0001F3A4", {"Ploxen needs microphone access", "Required for voice input", "You can revoke anytime"},
     "Microphone access enables voice recording", "Microphone will be active during recording"},
    {"\u2728", {"Record with global hotkey", "Instant transcription", "View full history"}, "Press and hold your hotkey to begin",
     "Waveform animates during recording"},
    {"\u2328\uFE0F", {"Starts with Fn by default", "Verifies clean ownership on this computer", "Switches safely to Option if needed"},
     "Press and release Fn once. If it feels shared, switch to Option.", "We only keep Fn if Ploxen can own it cleanly on your machine"},
    {"\U0001F4DD", {"Capture notes quickly", "Set time-based reminders", "Natural voice commands"},
     "Say 'take a note' or 'remind me in 5 minutes'", "Natural language commands for notes and reminders"},
    {"\u23F1\uFE0F", {"Countdown timers", "Work session tracking", "Voice-activated control"},
     "Say 'start a 25 minute timer' or 'start work session'", "Voice-activated timers and work sessions"},
    {"\U0001F465", {"Record meetings", "Automatic transcription", "Export and share"}, "Record and transcribe your meetings automatically",
     "Full meeting recording and transcription"},
    {"\U0001F3AF", {"Control apps by voice", "Open, close, switch", "Hands-free workflow"}, "Say 'open Firefox' or 'close all windows'",
     "Control your computer with voice commands"},
    {"\U0001F50D", {"AI-powered research", "Summarize content", "Step-by-step guides"},
     "Ask for research, summaries, or step-by-step guides", "AI-powered research and content generation"},
    {"\U0001F310", {"Translate selected text", "Multiple languages", "Instant results"}, "Select text and say 'translate this to Spanish'",
     "Instant translation to any language"},
    {"\U0001F4C4", {"Summarize articles", "Extract key points", "Save time reading"}, "Say 'summarize this article' for instant summaries",
     "Extract key points from any content"},
    {"\u270D\uFE0F", {"Rewrite messages", "Change tone and style", "Professional polish"},
     "Say 'rewrite this professionally' to polish messages", "Rewrite messages in different tones"},
    {"\u2699\uFE0F", {"Choose your preferred language", "Select transcription provider", "Customize keyboard shortcuts"},
     "Customize all settings to match your workflow", "All settings are available in preferences"},
    {"\U0001F9E9", {"Tasks, notes, reminders, and work timer", "Command-driven workflows", "Quick actions from one place"},
     "Use Ploxen commands for productivity workflows", "Productivity commands and quick capture workflows"},
    {"\U0001F389", {"You're all set!", "Start recording anytime", "Access settings from menu bar"}, "You're ready to start transcribing!",
     "Launch Ploxen from the tray anytime"},
};

// The step's raw value is the index, so the rows must stay in the order of the enumeration. A
// surplus row fails to compile, but a missing one leaves null pointers at the end of the table
// without an error.
const CompactStep& compact(OnboardingStep step)
{
    return kCompactSteps[int(step)];
}

// The texts name the Mac's keys and menu bar: Fn is the trigger key, Option the other key the
// trigger can move to (Alt here), and the menu bar's item is the tray's icon here.
QString inDesktopKeys(const char* text, const QString& triggerKey)
{
    // Replacements are case-sensitive and run in sequence, each on the result of the one before,
    // so a trigger key name containing "Option" would be altered as well. "Access settings from
    // menu bar" becomes "Access settings from the tray"; a text in the table must therefore leave
    // out the article before "menu bar".
    return QString::fromUtf8(text)
        .replace(QStringLiteral("Fn"), triggerKey)
        .replace(QStringLiteral("Option"), QStringLiteral("Alt"))
        .replace(QStringLiteral("menu bar"), QStringLiteral("the tray"));
}

// User-perceived characters: an emoji with its modifiers or a letter with its accents is one.
QStringList graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    // The finder starts at 0 and returns -1 after the end. The pieces join up to exactly the
    // input, and an empty text gives an empty list.
    while (finder.toNextBoundary() != -1) {
        const qsizetype to = finder.position();
        out << text.mid(from, to - from);
        from = to;
    }
    return out;
}

}  // namespace

ImprovedOnboardingModal::ImprovedOnboardingModal(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    // From here on the pointer is set, and `animateDemo` uses it without a check.
    if (!s_.scheduler)
        s_.scheduler = &Scheduler::main();
}

ImprovedOnboardingModal::~ImprovedOnboardingModal()
{
    // Pending characters end with the view.
    cancelTyping();
}

QString ImprovedOnboardingModal::counter() const
{
    // Raw values start at 0, so the first step reads as 1.
    return QStringLiteral("%1 of %2").arg(int(step_) + 1).arg(OnboardingSteps::kCount);
}

QString ImprovedOnboardingModal::emoji() const
{
    return QString::fromUtf8(compact(step_).emoji);
}

QStringList ImprovedOnboardingModal::bullets() const
{
    QStringList out;
    // The key name is asked for on each call, so a changed trigger key appears the next time the
    // texts are read. A sentence already being typed keeps the name it started with.
    for (const char* bullet : compact(step_).bullets)
        out << inDesktopKeys(bullet, s_.triggerKeyName());
    return out;
}

QString ImprovedOnboardingModal::demoSentence() const
{
    return inDesktopKeys(compact(step_).sentence, s_.triggerKeyName());
}

QString ImprovedOnboardingModal::caption() const
{
    return inDesktopKeys(compact(step_).caption, s_.triggerKeyName());
}

QString ImprovedOnboardingModal::nextTitle() const
{
    return step_ == OnboardingStep::complete ? QStringLiteral("Get Started") : QStringLiteral("Next");
}

// Types the current step's sentence without announcing a step change. Calling it again starts the
// sentence over.
void ImprovedOnboardingModal::appear()
{
    animateDemo();
}

void ImprovedOnboardingModal::previous()
{
    // When there is no step before this one, nothing happens: no signal is sent and the typing
    // goes on undisturbed.
    if (const auto before = OnboardingSteps::fromRawValue(int(step_) - 1))
        show(*before);
}

void ImprovedOnboardingModal::next()
{
    // The last step finishes the tour instead of advancing: typing stops, the window is closed,
    // and then completion is recorded.
    if (step_ == OnboardingStep::complete) {
        cancelTyping();
        s_.close();
        s_.recordCompleted();
        return;
    }
    if (const auto after = OnboardingSteps::fromRawValue(int(step_) + 1))
        show(*after);
}

// Closes from any step without calling `recordCompleted`, which is what sets it apart from
// finishing through `next`.
void ImprovedOnboardingModal::skip()
{
    cancelTyping();
    s_.close();
}

void ImprovedOnboardingModal::show(OnboardingStep step)
{
    // Set before the signal, because listeners read the counter, bullets and caption from `step_`.
    // The typed text of the previous step is cleared afterwards, with its own `demoChanged`.
    step_ = step;
    Q_EMIT stepChanged();
    animateDemo();
}

// Can be called at any time, also with nothing booked. It leaves `demoText_` and `isAnimating_` as
// they are; a new run resets them itself.
void ImprovedOnboardingModal::cancelTyping()
{
    for (const TimerHandle& pending : typing_)
        pending.cancel();
    typing_.clear();
}

void ImprovedOnboardingModal::animateDemo()
{
    // A new run supersedes the last: its pending characters neither type nor end this run.
    cancelTyping();
    demoText_.clear();
    showCursor_ = true;
    isAnimating_ = true;
    Q_EMIT demoChanged();
    const QStringList characters = graphemes(demoSentence());
    // With no characters there is no last callback to clear `isAnimating_`, so the run has to end
    // here.
    if (characters.isEmpty()) {
        isAnimating_ = false;
        Q_EMIT demoChanged();
        return;
    }
    QPointer<ImprovedOnboardingModal> self(this);
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const bool last = i + 1 == characters.size();
        const QString character = characters[i];
        // The first character has a delay of zero and the last of n comes after n - 1 intervals.
        // The callbacks append, so they depend on firing in order and on leftovers of an earlier
        // run being cancelled; otherwise two sentences would mix.
        typing_.push_back(s_.scheduler->schedule(kCharacterInterval * i, [self, character, last] {
            if (!self)
                return;
            self->demoText_ += character;
            if (last)
                self->isAnimating_ = false;
            Q_EMIT self->demoChanged();
        }));
    }
}

}  // namespace ploxen
