#pragma once

// The fifteen steps of the guided onboarding modal and what each says about itself: title,
// subtitle, the feature's description, trigger and examples, and the how-to instructions. Every
// property is a constant of the step.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

enum class OnboardingStep {
    welcome = 0,
    permissions,
    transcription,
    triggerVerification,
    notesReminders,
    timers,
    meetings,
    voiceCommands,
    aiResearch,
    translation,
    summarization,
    messageWriting,
    setup,
    setupExtras,
    complete,
};

namespace OnboardingSteps {

inline constexpr int kCount = 15;
std::optional<OnboardingStep> fromRawValue(int raw);
QString title(OnboardingStep step);
QString subtitle(OnboardingStep step);
// True for transcription to setupExtras.
bool isFeature(OnboardingStep step);
QString description(OnboardingStep step);
QString triggerMethod(OnboardingStep step);
QStringList exampleCommands(OnboardingStep step);
// Three short steps for triggerVerification to setupExtras; none for the others.
std::optional<QStringList> howToInstructions(OnboardingStep step);

}  // namespace OnboardingSteps

}  // namespace ploxen
