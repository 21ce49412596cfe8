// What the onboarding teaches the user to say, read by the application's command readers.
#include "platform/Regex.h"
#include "platform/Scheduler.h"
#include "support/CommandReading.h"
#include "ui/onboarding/guided/ImprovedOnboardingModal.h"
#include "ui/onboarding/guided/OnboardingStep.h"

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>

using namespace ploxen;

namespace {

// What the onboarding's feature steps teach the user to say, in both tours, each read as the feature
// that teaches it: the examples of the guided tour and the phrases its compact tour quotes. Said on
// the AI-command chord, over a selection where the step asks for one; an example that trails off
// ("about...") is finished with a topic.
TEST(TaughtExamples, EveryPhraseTheOnboardingTeachesIsReadAsItsFeature)
{
    struct Feature {
        OnboardingStep step;
        bool overSelection;
        QStringList readings;
    };
    const Feature features[] = {
        {OnboardingStep::notesReminders, false, {QStringLiteral("note: "), QStringLiteral("reminder: ")}},
        {OnboardingStep::timers, false, {QStringLiteral("countdown: "), QStringLiteral("timer: start work timer")}},
        {OnboardingStep::voiceCommands, false, {QStringLiteral("voice command: ")}},
        {OnboardingStep::aiResearch, false, {QStringLiteral("answer: "), QStringLiteral("screen: summarize")}},
        {OnboardingStep::translation, true, {QStringLiteral("translate: ")}},
        {OnboardingStep::summarization, true, {QStringLiteral("transform: summarize")}},
        {OnboardingStep::messageWriting, false, {QStringLiteral("transform: ")}},
    };
    // The compact tour quotes its phrases in single quotes within its sample sentence; a quoted stem
    // ("take a note") is said with what it is for.
    const QHash<QString, QString> stems{{QStringLiteral("take a note"), QStringLiteral("take a note the boiler needs a service")},
                                        {QStringLiteral("remind me in 5 minutes"), QStringLiteral("remind me in 5 minutes to stretch")}};
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    ImprovedOnboardingModal::Services services;
    services.scheduler = &scheduler;
    ImprovedOnboardingModal compactTour(std::move(services));
    static const Regex quoted(QStringLiteral(R"(['"\x{201C}]([^'"\x{201D}]+)['"\x{201D}])"));
    int read = 0;
    for (const Feature& feature : features) {
        QStringList phrases;
        for (const QString& example : OnboardingSteps::exampleCommands(feature.step)) {
            for (const RegexMatch& match : quoted.allMatches(example))
                phrases << match.captured(1);
        }
        while (compactTour.currentStep() != feature.step)
            compactTour.next();
        for (const RegexMatch& match : quoted.allMatches(compactTour.demoSentence()))
            phrases << stems.value(match.captured(1).toLower(), match.captured(1));
        ASSERT_FALSE(phrases.isEmpty()) << OnboardingSteps::title(feature.step).toStdString();
        for (QString phrase : phrases) {
            if (phrase.endsWith(QStringLiteral("...")))
                phrase = phrase.chopped(3) + QStringLiteral(" the spring launch");
            const QString reading = test::commandReading(phrase, DictationJobInputMode::aiCommand, feature.overSelection);
            const bool asTaught = std::any_of(feature.readings.cbegin(), feature.readings.cend(),
                                              [&](const QString& start) { return reading.startsWith(start); });
            EXPECT_TRUE(asTaught) << OnboardingSteps::title(feature.step).toStdString() << ": \"" << phrase.toStdString()
                                  << "\" is read as " << reading.toStdString();
            ++read;
        }
    }
    EXPECT_GE(read, 20);
}

}  // namespace
