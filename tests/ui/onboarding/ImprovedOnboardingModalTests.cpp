// The compact walk-through: its counter, buttons and badge per step, the sample sentence typed
// one user-perceived character per 50 ms on virtual time, a new run superseding an old one, and
// what finishing and skipping record.
#include "ui/onboarding/guided/ImprovedOnboardingModal.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

class ImprovedOnboardingModalTest : public ::testing::Test {
protected:
    ImprovedOnboardingModal& make()
    {
        ImprovedOnboardingModal::Services services;
        services.scheduler = &scheduler;
        services.close = [this] { calls << QStringLiteral("close"); };
        services.recordCompleted = [this] { calls << QStringLiteral("onboarding_completed"); };
        services.triggerKeyName = [] { return QStringLiteral("Right Ctrl"); };
        modal = std::make_unique<ImprovedOnboardingModal>(std::move(services));
        return *modal;
    }
    void goTo(OnboardingStep step)
    {
        while (modal->currentStep() != step)
            modal->next();
    }

    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    QStringList calls;
    std::unique_ptr<ImprovedOnboardingModal> modal;
};

TEST_F(ImprovedOnboardingModalTest, OpensOnTheFirstOfFifteenWithPreviousOffAndNoBadge)
{
    ImprovedOnboardingModal& m = make();
    m.appear();
    EXPECT_EQ(m.counter(), QStringLiteral("1 of 15"));
    EXPECT_FALSE(m.canGoBack());
    EXPECT_FALSE(m.isFeature());
    EXPECT_EQ(m.nextTitle(), QStringLiteral("Next"));
    // No step promises that nothing leaves the computer: cloud transcription sends audio away.
    for (int raw = 0; raw < OnboardingSteps::kCount; ++raw) {
        const QString all = m.bullets().join(QLatin1Char(' ')) + m.caption() + m.demoSentence();
        EXPECT_FALSE(all.contains(QStringLiteral("leaves your device"), Qt::CaseInsensitive)) << raw;
        EXPECT_EQ(m.bullets().size(), 3) << raw;
        EXPECT_EQ(m.isFeature(), raw >= 2 && raw <= 13) << raw;
        if (raw < OnboardingSteps::kCount - 1)
            m.next();
    }
    EXPECT_EQ(m.counter(), QStringLiteral("15 of 15"));
    EXPECT_EQ(m.nextTitle(), QStringLiteral("Get Started"));
}

// The keys and places are this desktop's: the trigger key as the keyboard names it, Alt for the
// Mac's Option, the tray for its menu bar.
TEST_F(ImprovedOnboardingModalTest, TheTextsNameThisDesktopsKeysAndTray)
{
    ImprovedOnboardingModal& m = make();
    m.appear();
    goTo(OnboardingStep::triggerVerification);
    EXPECT_EQ(m.demoSentence(), QStringLiteral("Press and release Right Ctrl once. If it feels shared, switch to Alt."));
    EXPECT_EQ(m.bullets().first(), QStringLiteral("Starts with Right Ctrl by default"));
    EXPECT_EQ(m.caption(), QStringLiteral("We only keep Right Ctrl if Ploxen can own it cleanly on your machine"));
    goTo(OnboardingStep(OnboardingSteps::kCount - 1));
    EXPECT_EQ(m.caption(), QStringLiteral("Launch Ploxen from the tray anytime"));
    for (int raw = 0; raw < OnboardingSteps::kCount; ++raw) {
        m.previous();
        const QString all = m.bullets().join(QLatin1Char(' ')) + m.caption() + m.demoSentence();
        for (const char* word : {"Fn", "Option", "menu bar", "Mac"})
            EXPECT_FALSE(all.contains(QLatin1String(word))) << raw << " " << word;
    }
}

TEST_F(ImprovedOnboardingModalTest, TheSentenceTypesOneCharacterPerFiftyMillisecondsAndTheCursorFadesAtTheEnd)
{
    struct Case {
        OnboardingStep step;
        int characters;
    };
    // 45 characters end at 2.2 s; 69 at 3.4 s.
    for (const Case c : {Case{OnboardingStep::welcome, 45}, Case{OnboardingStep::triggerVerification, 69}}) {
        ImprovedOnboardingModal& m = make();
        m.appear();
        goTo(c.step);
        EXPECT_EQ(m.demoSentence().size(), c.characters);
        EXPECT_TRUE(m.showCursor());
        EXPECT_TRUE(m.isAnimating());
        scheduler.runDue();
        EXPECT_EQ(m.demoText().size(), 1);  // the first at once
        scheduler.advance(ImprovedOnboardingModal::kCharacterInterval * (c.characters - 1) - 1ms);
        EXPECT_EQ(m.demoText().size(), c.characters - 1);
        EXPECT_TRUE(m.isAnimating());
        scheduler.advance(1ms);
        EXPECT_EQ(m.demoText(), m.demoSentence());
        EXPECT_FALSE(m.isAnimating());
        EXPECT_TRUE(m.showCursor());
        EXPECT_EQ(scheduler.pendingCount(), 0);
    }
}

TEST_F(ImprovedOnboardingModalTest, ANewStepSupersedesThePendingCharactersOfTheLast)
{
    ImprovedOnboardingModal& m = make();
    m.appear();
    scheduler.advance(500ms);
    m.next();
    m.previous();
    // Only the welcome sentence types, from its start, and ends once.
    scheduler.advance(10s);
    EXPECT_EQ(m.demoText(), m.demoSentence());
    EXPECT_FALSE(m.isAnimating());
    EXPECT_EQ(m.currentStep(), OnboardingStep::welcome);
    // Previous on the first step changes nothing.
    m.previous();
    EXPECT_EQ(m.currentStep(), OnboardingStep::welcome);
}

TEST_F(ImprovedOnboardingModalTest, GetStartedClosesAndRecordsSkipOnlyClosesAndTypingEndsWithTheView)
{
    ImprovedOnboardingModal& m = make();
    m.appear();
    m.skip();
    EXPECT_EQ(calls, QStringList({QStringLiteral("close")}));
    EXPECT_EQ(scheduler.pendingCount(), 0);

    calls.clear();
    ImprovedOnboardingModal& again = make();
    again.appear();
    goTo(OnboardingStep::complete);
    again.next();
    EXPECT_EQ(calls, QStringList({QStringLiteral("close"), QStringLiteral("onboarding_completed")}));

    ImprovedOnboardingModal& gone = make();
    gone.appear();
    modal.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

}  // namespace
}  // namespace ploxen
