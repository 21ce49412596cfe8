/*
 * Checks when a permission request reaches the system and when it is held back by onboarding, the
 * launch window or the throttle. A microphone request passes from the gate through the coordinator
 * to the access object, and the answer comes back through the stored callback. The gate starts
 * that work on a later turn of the event loop, so the tests settle virtual time before they look
 * at the result. Accessibility requests are decided within the call. The last test leaves the gate
 * out and runs the real microphone access on an in-memory audio input.
 */
#include "app/shell/PermissionPromptGate.h"

#include "platform/InMemoryAudioInput.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace ploxen {
namespace {

class FakeAccessibilityTrust final : public AccessibilityTrust {
public:
    bool trusted = false;
    int requests = 0;
    bool isTrusted() const override { return trusted; }
    void requestTrust() override { ++requests; }
};

// A request stays open until the test calls its stored callback, like a system prompt waiting for
// the user. Answering does not change current; a test that wants a new status sets it separately.
class FakeMicrophoneAccess final : public MicrophoneAccess {
public:
    MicrophoneAuthorizationStatus current = MicrophoneAuthorizationStatus::notDetermined;
    std::vector<std::function<void(bool)>> pending;
    MicrophoneAuthorizationStatus status() const override { return current; }
    void requestAccess(std::function<void(bool)> granted) override { pending.push_back(std::move(granted)); }
};

class PermissionTest : public ::testing::Test {
protected:
    test::LogCapture logs;
    test::VirtualTime time;
    // The order of these members matters. The coordinator is built from access, and the gate from
    // accessibility and the coordinator, so each must be declared after what it uses; destruction
    // then runs the other way and the gate goes first.
    FakeAccessibilityTrust accessibility;
    std::shared_ptr<FakeMicrophoneAccess> access = std::make_shared<FakeMicrophoneAccess>();
    MicrophonePermissionCoordinator microphone{access};
    int releases = 0;
    PermissionPromptGate gate{time.clock(), accessibility, microphone, [this] { ++releases; }};

    // Matches part of a line, so a caller can pass just the piece that matters, such as "age=59s".
    int logged(const QString& fragment) const { return logs.count({fragment}); }
};

// The rules are tried in the order of the table: onboarding ownership, existing trust, no prompt
// wanted, launch window, throttle, prompt. The "trusted" case also sets a launch window and an
// earlier call, yet logs "already granted", which shows that trust is looked at before both.
TEST_F(PermissionTest, AccessibilityRulesInOrder)
{
    struct Case {
        const char* name;
        bool ownerActive;
        bool trusted;
        bool prompt;
        Duration deferralLeft;                // > 0: inside the launch window
        // Empty means no earlier request in this case; a value makes one and then lets that much
        // time pass.
        std::optional<Duration> sinceLastPrompt;
        // The result is the current trust and not whether a prompt went out: the cases that do
        // prompt still expect false.
        bool result;
        bool prompts;
        const char* log;
    };
    // The throttle ends at exactly 60 s: 59.9 s is still held back and logged as age=59s, cut to
    // whole seconds, while 60 s prompts. That last case needs trigger=t in its text, because the
    // earlier request logs a prompt of its own with trigger=earlier.
    const Case cases[] = {
        {"onboarding owns, trusted", true, true, true, 0s, {}, true, false,
         "⏱️ [Ploxen] Accessibility prompt suppressed while onboarding owns prompts | trigger=t"},
        {"onboarding owns, untrusted", true, false, true, 0s, {}, false, false, "suppressed while onboarding owns prompts"},
        {"trusted", false, true, true, 5s, 1s, true, false, "✅ [Ploxen] Accessibility already granted | trigger=t"},
        {"no prompt wanted", false, false, false, 0s, {}, false, false,
         "⚠️ [Ploxen] Accessibility missing | trigger=t | prompt=skipped"},
        {"launch window", false, false, true, 1250ms, {}, false, false,
         "⏱️ [Ploxen] Accessibility prompt deferred | trigger=t | remaining=1.25s"},
        {"20 s after the last prompt", false, false, true, 0s, 20s, false, false,
         "⏱️ [Ploxen] Accessibility prompt throttled | trigger=t | age=20s"},
        {"59.9 s after", false, false, true, 0s, 59900ms, false, false, "age=59s"},
        {"60 s after", false, false, true, 0s, 60s, false, true,
         "⚠️ [Ploxen] Accessibility permissions needed - prompting | trigger=t"},
        {"first prompt", false, false, true, 0s, {}, false, true, "permissions needed - prompting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        // A new gate for each case keeps the prompt time of one case from throttling the next.
        FakeAccessibilityTrust trust;
        trust.trusted = c.trusted;
        PermissionPromptGate subject(time.clock(), trust, microphone);
        if (c.sinceLastPrompt) {
            // A genuine first request sets the throttle going. With trust already granted it asks
            // the system nothing, hence the expected 0. The counter is then reset so that the
            // check below sees just the request under test.
            subject.requestAccessibilityPermissionsIfNeeded(true, QStringLiteral("earlier"));
            ASSERT_EQ(trust.requests, c.trusted ? 0 : 1);
            trust.requests = 0;
            time.advance(*c.sinceLastPrompt);
        }
        // Set after the time advance, since the deadline is an absolute time; set before it, the
        // advance would use up part of the window.
        if (c.deferralLeft > 0s)
            subject.setStartupPromptDeferral(time.clock().now() + c.deferralLeft);
        if (c.ownerActive)
            subject.handleOnboardingPromptOwnerActivated();
        EXPECT_EQ(subject.requestAccessibilityPermissionsIfNeeded(c.prompt, QStringLiteral("t")), c.result);
        EXPECT_EQ(trust.requests, c.prompts ? 1 : 0);
        EXPECT_EQ(logged(QString::fromUtf8(c.log)), 1) << logs.texts().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(PermissionTest, OnboardingTakingThePromptsCancelsTheLaunchDeferralAndReleasingTellsTheMenuBar)
{
    int deferredRuns = 0;
    TimerHandle deferred = time.scheduler().schedule(4800ms, [&] { ++deferredRuns; });
    // Handing over the timer along with the deadline is what lets the gate cancel the waiting
    // prompt.
    gate.setStartupPromptDeferral(time.clock().now() + 4800ms, deferred);
    gate.handleOnboardingPromptOwnerActivated();
    EXPECT_TRUE(gate.isOnboardingPromptOwnerActive());
    EXPECT_FALSE(gate.startupPromptDeferralUntil().has_value());
    EXPECT_FALSE(gate.hasDeferredStartupPrompt());
    // Goes past the 4.8 s of the timer, so zero runs means it was cancelled and not merely still
    // waiting.
    time.advance(5s);
    EXPECT_EQ(deferredRuns, 0);
    EXPECT_EQ(logged(QStringLiteral("🧭 [Ploxen] Onboarding now owns permission prompting")), 1);

    gate.handleOnboardingPromptOwnerDeactivated();
    EXPECT_FALSE(gate.isOnboardingPromptOwnerActive());
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(logged(QStringLiteral("🧭 [Ploxen] Onboarding released permission prompting")), 1);
    // The launch deferral no longer applies.
    EXPECT_FALSE(gate.requestAccessibilityPermissionsIfNeeded(true, QStringLiteral("launchDeferred")));
    // The call returned false because trust is still missing; this count is what shows that the
    // prompt went out.
    EXPECT_EQ(accessibility.requests, 1);
}

TEST_F(PermissionTest, TwoMicrophoneRequestsTenSecondsApartAskOnce)
{
    gate.requestMicrophonePermissionsIfNeeded(QStringLiteral("dictation_hotkey_start"));
    // Until the loop turns, the request has not reached the access object and pending is still
    // empty.
    time.settle();
    ASSERT_EQ(access->pending.size(), 1u);
    time.advance(10s);
    gate.requestMicrophonePermissionsIfNeeded(QStringLiteral("recordingFailed"));
    time.settle();
    EXPECT_EQ(access->pending.size(), 1u) << "throttled although the first still waits for the user";
    EXPECT_EQ(logged(QStringLiteral("⏱️ [Ploxen] Microphone prompt throttled | trigger=recordingFailed | age=10s")), 1);

    access->pending[0](true);
    time.settle();
    EXPECT_EQ(logged(QStringLiteral("🎙️ [MicPermission] requestAccess resolved | trigger=dictation_hotkey_start | granted=true")), 1);
    EXPECT_EQ(logged(QStringLiteral("✅ [Ploxen] Microphone permission granted | trigger=dictation_hotkey_start")), 1);

    // Now 30 s after the first request, which is past the throttle, so this one gets as far as the
    // status check. Denied is answered from the status alone, and pending stays at one.
    time.advance(20s);
    access->current = MicrophoneAuthorizationStatus::denied;
    gate.requestMicrophonePermissionsIfNeeded(QStringLiteral("recordingFailed"));
    time.settle();
    EXPECT_EQ(logged(QStringLiteral("⚠️ [MicPermission] Permission unavailable | trigger=recordingFailed | status=2")), 1);
    EXPECT_EQ(logged(QStringLiteral("⚠️ [Ploxen] Microphone permission unavailable | trigger=recordingFailed")), 1);
    EXPECT_EQ(access->pending.size(), 1u);
}

TEST_F(PermissionTest, NoMicrophoneRequestWhileOnboardingOwnsThePrompts)
{
    gate.handleOnboardingPromptOwnerActivated();
    gate.requestMicrophonePermissionsIfNeeded(QStringLiteral("recordingFailed"));
    time.settle();
    EXPECT_TRUE(access->pending.empty());
    // A suppressed request leaves no attempt time behind, so it cannot throttle the first request
    // after onboarding.
    EXPECT_FALSE(gate.lastMicrophonePromptAttemptAt().has_value());
    EXPECT_EQ(logged(QStringLiteral("⏱️ [Ploxen] Microphone prompt suppressed while onboarding owns prompts | trigger=recordingFailed")), 1);
}

TEST_F(PermissionTest, SimultaneousAsksShareOneSystemRequestAndItsAnswer)
{
    std::vector<std::pair<QString, bool>> answers;
    microphone.ensurePermission(QStringLiteral("onboarding"), [&](bool g) { answers.emplace_back(QStringLiteral("onboarding"), g); });
    // Made while the first request is still open, so it joins that one instead of asking the
    // system again, and both callers get the same answer.
    microphone.ensurePermission(QStringLiteral("delegate"), [&](bool g) { answers.emplace_back(QStringLiteral("delegate"), g); });
    ASSERT_EQ(access->pending.size(), 1u);
    EXPECT_TRUE(microphone.hasInFlightRequest());

    // The platform answers off the main thread, twice by mistake: one answer counts.
    std::thread([&] {
        access->pending[0](false);
        access->pending[0](true);
    }).join();
    // The join guarantees that both replies have been made before the loop turns. The first,
    // false, is the one both callers receive.
    time.settle();
    EXPECT_EQ(answers, (std::vector<std::pair<QString, bool>>{{QStringLiteral("onboarding"), false},
                                                              {QStringLiteral("delegate"), false}}));
    EXPECT_FALSE(microphone.hasInFlightRequest());

    answers.clear();
    access->current = MicrophoneAuthorizationStatus::authorized;
    microphone.ensurePermission(QStringLiteral("again"), [&](bool g) { answers.emplace_back(QStringLiteral("again"), g); });
    // There is no settle before this check: with access already authorised the callback runs
    // inside ensurePermission.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].second);
    EXPECT_EQ(access->pending.size(), 1u) << "an authorised microphone needs no request";
}

TEST_F(PermissionTest, AGateGoneBeforeItsTurnAsksNothing)
{
    auto doomed = std::make_unique<PermissionPromptGate>(time.clock(), accessibility, microphone);
    doomed->requestMicrophonePermissionsIfNeeded(QStringLiteral("recordingFailed"));
    // Destroyed while its request is still queued. The queued step must notice this and drop the
    // request, although the coordinator it would have used is still alive.
    doomed.reset();
    time.settle();
    EXPECT_TRUE(access->pending.empty());
}

TEST(AudioInputMicrophoneAccess, ARequestOpensTheDefaultDeviceOnceAndLeavesItClosed)
{
    VirtualClock clock;
    InMemoryAudioInput input(clock);
    AudioInputMicrophoneAccess access(input);
    std::vector<bool> answers;
    // The answer arrives within the call, which is why this test needs no event loop.
    auto ask = [&] { access.requestAccess([&](bool granted) { answers.push_back(granted); }); };

    EXPECT_EQ(access.status(), MicrophoneAuthorizationStatus::denied) << "no input device";
    ask();

    input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Mic"), 48000, 1)});
    EXPECT_EQ(access.status(), MicrophoneAuthorizationStatus::authorized);
    ask();
    EXPECT_FALSE(input.isRunning()) << "nothing keeps recording after the check";

    input.failNextStart({AudioInputError::Kind::openFailed, QStringLiteral("busy")});
    ask();
    // One answer per ask, in order: no device, device opened, device busy. Three asks, but two
    // counted starts.
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(input.startCount(), 2);
}

}  // namespace
}  // namespace ploxen
