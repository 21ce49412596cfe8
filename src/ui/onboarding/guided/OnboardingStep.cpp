#include "ui/onboarding/guided/OnboardingStep.h"

namespace ploxen::OnboardingSteps {

namespace {

struct StepText {
    const char* title;
    const char* subtitle;
    const char* description;
    const char* trigger;
    QStringList examples;
    std::optional<QStringList> howTo;
};

// Texts read "this computer" and the key names of this keyboard's trigger where the original
// named a Mac; the trigger is called "your trigger key" because it is a key the user chose.
const StepText& text(OnboardingStep step)
{
    static const StepText table[kCount] = {
        {"Voice control for faster work.", "Get more done, hands-free.", "", "", {}, std::nullopt},
        {"Microphone Access", "We need access to your microphone", "", "", {}, std::nullopt},
        {"Local Models", "Configure local readiness for transcription and chat.", "Local model and transcription setup.", "",
         {QStringLiteral("0.8B (Fast) or 2B (Default Quality)"), QStringLiteral("Continue unlocks once required models are ready")},
         std::nullopt},
        {"Test Your Trigger Key", "Check that your trigger works cleanly on this computer.",
         "Ploxen checks the trigger key you chose, and only keeps it if nothing else on this desktop claims the key.", "",
         {QStringLiteral("Press and release the trigger once"), QStringLiteral("If the key conflicts, switch straight to Alt")},
         QStringList{QStringLiteral("Ploxen tests the trigger key you chose."), QStringLiteral("Press and release the trigger once."),
                     QStringLiteral("If Ploxen flags a conflict, switch to Alt and test again.")}},
        {"Notes & Reminders", "Capture notes and set reminders with voice",
         "Quickly capture notes and set time-based reminders using natural voice commands.", "Fn+Control, then say your command",
         {QStringLiteral("\"Remind me in 20 minutes to stretch\""), QStringLiteral("\"Note: buy groceries tomorrow\"")},
         QStringList{QStringLiteral("Press Fn + Control."), QStringLiteral("Speak your note or reminder command naturally."),
                     QStringLiteral("Release to save it.")}},
        {"Timers & Work Sessions", "Track time and focus sessions",
         "Start countdown timers or track focused work sessions with simple voice commands.", "Fn+Control, then say timer command",
         {QStringLiteral("\"5 minute timer\""), QStringLiteral("\"Timer: design review\"")},
         QStringList{QStringLiteral("Press Fn + Control."), QStringLiteral("Say: “start work timer” and what to track."),
                     QStringLiteral("Release to start the timer.")}},
        {"Meeting Recording", "Record and transcribe long meetings",
         "Record long meetings with automatic transcription and AI-powered summaries.", "Fn+Shift",
         {QStringLiteral("Fn+Shift to start/stop"), QStringLiteral("Auto-transcription & summary")},
         QStringList{QStringLiteral("Press Fn + Shift."), QStringLiteral("Start and stop recording during your meeting."),
                     QStringLiteral("Ploxen handles transcription and summary.")}},
        {"Voice App Control", "Control your computer with voice",
         "Control your computer with voice commands - open apps, close windows, and more.", "Fn+Control, then say app command",
         {QStringLiteral("\"Open Firefox\""), QStringLiteral("\"Close Chrome\"")},
         QStringList{QStringLiteral("Press Fn + Control."), QStringLiteral("Speak app-level commands."), QStringLiteral("Release to run them.")}},
        {"AI Research & Summary", "Research and summarize with AI", "Research and summarize with grounded answers.",
         "Fn+Control, then ask your question",
         {QStringLiteral("\"How can I improve focus for 20 minutes?\""), QStringLiteral("\"Summarize this topic\"")},
         QStringList{QStringLiteral("Press Fn + Control."), QStringLiteral("Ask a clear question."),
                     QStringLiteral("Release and read the research answer.")}},
        {"Instant Translation", "Translate selected text with one command",
         "Select text and translate it with a single voice command.", "Select text, then Fn+Control",
         {QStringLiteral("\"Translate this to Spanish\""), QStringLiteral("\"Translate to French\"")},
         QStringList{QStringLiteral("Select source text first."), QStringLiteral("Press Fn + Control."),
                     QStringLiteral("Say the target language and release.")}},
        {"Smart Summarization", "Get concise summaries of any content",
         "Get concise summaries of articles, documents, or any selected text with a simple voice command.",
         "Select text, then Fn+Control", {QStringLiteral("\"Summarize this\""), QStringLiteral("\"Give me a brief summary\"")},
         QStringList{QStringLiteral("Select the text."), QStringLiteral("Press Fn + Control."),
                     QStringLiteral("Ask for a short summary and release.")}},
        {"Message Writing & Rewriting", "Write and rewrite messages in any tone",
         "Write new messages or rewrite existing ones in different tones - professional, casual, friendly, or formal.",
         "Fn+Control, then say your request",
         {QStringLiteral("\"Write a professional email about...\""), QStringLiteral("\"Rewrite this in a casual tone\"")},
         QStringList{QStringLiteral("Press Fn + Control."), QStringLiteral("Speak your request in natural language."),
                     QStringLiteral("Release to get rewritten text.")}},
        {"Native Local Assistant", "Native assistant chat powered by your local model",
         "Chat securely with the assistant, onboarded on-device.", "", {},
         QStringList{QStringLiteral("Open the assistant chat in Ploxen."), QStringLiteral("Type your request or press Fn + Control."),
                     QStringLiteral("Release to send and review the result.")}},
        {"More Ploxen Features", "Command flows for tasks, notes, reminders, and timers",
         "Activate tasks, notes, reminders, and work timer commands.", "", {},
         QStringList{QStringLiteral("Press Fn + Control."), QStringLiteral("Speak a workflow command naturally."),
                     QStringLiteral("Release to run the action.")}},
        {"You're All Set!", "You're ready to run Ploxen anywhere", "", "", {}, std::nullopt},
    };
    return table[int(step)];
}

}  // namespace

std::optional<OnboardingStep> fromRawValue(int raw)
{
    if (raw < 0 || raw >= kCount)
        return std::nullopt;
    return OnboardingStep(raw);
}

QString title(OnboardingStep step) { return QString::fromUtf8(text(step).title); }
QString subtitle(OnboardingStep step) { return QString::fromUtf8(text(step).subtitle); }
bool isFeature(OnboardingStep step) { return int(step) >= int(OnboardingStep::transcription) && int(step) <= int(OnboardingStep::setupExtras); }
QString description(OnboardingStep step) { return QString::fromUtf8(text(step).description); }
QString triggerMethod(OnboardingStep step) { return QString::fromUtf8(text(step).trigger); }
QStringList exampleCommands(OnboardingStep step) { return text(step).examples; }
std::optional<QStringList> howToInstructions(OnboardingStep step) { return text(step).howTo; }

}  // namespace ploxen::OnboardingSteps
