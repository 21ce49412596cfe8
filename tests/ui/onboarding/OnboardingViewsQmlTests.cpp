// The setup flow and the guided modal as QML over their models: every phase and step loads without
// a QML warning at both window sizes and in both looks, shows what its model says, and the
// buttons act on the model.
#include "ui/onboarding/guided/ImprovedOnboardingModal.h"
#include "ui/onboarding/guided/OnboardingModal.h"
#include "ui/onboarding/setup/OnboardingV2View.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/Theme.h"

#include "platform/Clock.h"
#include "platform/ReduceMotion.h"
#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/OffscreenView.h"

#include <QAction>
#include <QQmlComponent>
#include <QSet>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ploxen {
namespace {

class ReadyEngines final : public EngineSetupServices {
public:
    // Both engines ready; else the speech model is downloading.
    bool ready = false;
    LocalTranscriptionSetupSnapshot transcriptionSnapshot() const override
    {
        LocalTranscriptionSetupSnapshot s;
        s.state = ready ? LocalTranscriptionSetupState::ready() : LocalTranscriptionSetupState::downloadingAssets(0.427);
        return s;
    }
    bool transcriptionInitInFlight() const override { return false; }
    QCoro::Task<SpeechOutcome> prepareTranscription() override { co_return SpeechOutcome(); }
    LocalLLMStatus modelStatus(LocalLLMModel) const override { return ready ? LocalLLMStatus::ready() : LocalLLMStatus::notLoaded(); }
    bool isModelDownloaded(LocalLLMModel) const override { return false; }
    QCoro::Task<void> loadModel(LocalLLMModel) override { co_return; }
    LocalLLMModel selectedModel() const override { return LocalLLMModel::qwen3_5_2b_4bit; }
    void setSelectedModel(LocalLLMModel) override {}
};

// Items of the item tree below `root` (repeated ones included) named `name`, in painting order.
QList<QQuickItem*> itemsNamed(QObject* root, const QString& name)
{
    QList<QQuickItem*> out;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName() == name)
            out << item;
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    if (auto* item = qobject_cast<QQuickItem*>(root))
        walk(item);
    return out;
}

struct Shown {
    QQmlEngine engine;
    QStringList warnings;
    QQuickWindow window;
    std::unique_ptr<QObject> root;

    Shown(const QString& file, QObject* page, QSize size)
    {
        PloxenQml::prepareEngine(engine);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& error : list)
                warnings << error.toString();
        });
        window.resize(size);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/onboarding/") + file));
        root.reset(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue(page)}}));
        if (!root) {
            warnings << component.errorString();
            return;
        }
        auto* item = qobject_cast<QQuickItem*>(root.get());
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(item->implicitWidth(), item->implicitHeight()));
        item->setPosition(QPointF((size.width() - item->width()) / 2, (size.height() - item->height()) / 2));
        window.show();
        test::processEvents();
    }
    QObject* named(const char* name) const { return root ? root->findChild<QObject*>(QString::fromLatin1(name)) : nullptr; }
    QString text(const char* name) const
    {
        QObject* object = named(name);
        return object ? object->property("text").toString() : QString();
    }
    QList<QQuickItem*> items(const QString& name) const { return itemsNamed(root.get(), name); }
};

struct Look {
    QSize size;
    bool light;
};
const Look kLooks[] = {{{1280, 800}, false}, {{1024, 768}, true}};

// The setup flow's services on a desktop where every check passes, or where every one is pending
// (accessibility off, so the trigger key waits for it, and no microphone).
OnboardingV2View::Services setupServices(Scheduler& scheduler, EngineSetupServices& engines, bool granted)
{
    OnboardingV2View::Services services;
    services.scheduler = &scheduler;
    services.accessibilityEnabled = [granted] { return granted; };
    services.hotkeyCapture = [granted] { return granted ? HotkeyCaptureCheck::ready : HotkeyCaptureCheck::awaitingAccessibility; };
    services.microphonePresent = [granted] { return granted; };
    services.secretStore = [] { return SecretStoreCheck::unavailable; };
    services.verificationState = [] { return HotkeyOnboardingVerificationState::verified; };
    services.triggerKeyName = [] { return QStringLiteral("Right Ctrl"); };
    services.readFnSystemAction = []() -> QCoro::Task<FnSystemAction> { co_return FnSystemAction::doNothing(); };
    services.engines = &engines;
    return services;
}

// Continue on every step (Skip on the tour) up to the last step, each click a step further.
void clickToTheLastStep(const OnboardingV2View& flow, const Shown& shown)
{
    while (flow.phase() != OnboardingV2Phase::celebration) {
        const int before = flow.phaseValue();
        QMetaObject::invokeMethod(shown.named("primaryButton"), "clicked");
        if (flow.phase() == OnboardingV2Phase::discover)
            QMetaObject::invokeMethod(shown.named("skipButton"), "clicked");
        ASSERT_GT(flow.phaseValue(), before);
    }
}

TEST(OnboardingViewsQml, EverySetupPhaseLoadsAndShowsItsModel)
{
    for (const Look& look : kLooks) {
        Theme::shared().setLightMode(look.light);
        VirtualClock clock;
        VirtualScheduler scheduler(clock);
        ReadyEngines engines;
        const OnboardingV2View::Services services = setupServices(scheduler, engines, true);
        OnboardingV2View flow(services);
        Shown shown(QStringLiteral("OnboardingV2View.qml"), &flow, look.size);
        ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
        const QString label = QStringLiteral("%1x%2-%3").arg(look.size.width()).arg(look.size.height()).arg(look.light ? "light" : "dark");
        const QSize card = OnboardingV2Phases::cardSize(look.size);
        EXPECT_EQ(qobject_cast<QQuickItem*>(shown.root.get())->size().toSize(), card);

        const char* names[] = {"welcome", "permissions", "fnSetup", "engineSetup", "discover", "celebration"};
        for (int phase = 0; phase < OnboardingV2Phases::kCount; ++phase) {
            SCOPED_TRACE(names[phase]);
            ASSERT_EQ(flow.phaseValue(), phase);
            // The picture once the screen has come in.
            QObject* screen = shown.named("phaseScreen");
            ASSERT_NE(screen, nullptr);
            test::waitUntil([&] {
                auto* item = screen->property("item").value<QQuickItem*>();
                return item && item->opacity() == 1.0 && item->x() == 0.0;
            }, std::chrono::seconds(3));
            test::keepScreenshot(shown.window.grabWindow(), QStringLiteral("onboarding-setup-%1-%2").arg(names[phase], label));
            if (phase == 1) {
                EXPECT_EQ(shown.text("permissionsTitle"), QStringLiteral("Permissions Ready"));
            }
            if (phase == 2) {
                EXPECT_EQ(shown.text("fnTestText"), QStringLiteral("Right Ctrl received — you're ready."));
            }
            if (phase == 3) {
                EXPECT_EQ(shown.text("engineSubtitle"), QStringLiteral("Choose your local model, then click its download button to start setup."));
                EXPECT_EQ(shown.text("transcriptionChip"), QStringLiteral("Not Started"));
                EXPECT_EQ(shown.text("localChip"), QStringLiteral("Click to Start"));
                // The step is shown, not waited on here: the test moves on the way the cloud does.
                break;
            }
            QMetaObject::invokeMethod(shown.named("primaryButton"), "clicked");
        }
        EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    }
    Theme::shared().setLightMode(false);
}

// Each card of the tour shows its own symbol, one the icon font has.
// Signed out, the last step shows what the setup says dictation still needs and its sign-in
// button, which asks for the sign-in; signed in there, it shows the flow's ready texts.
TEST(OnboardingViewsQml, TheLastStepShowsWhatDictationNeedsAndItsSignInAsks)
{
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    ReadyEngines engines;
    engines.ready = true;
    OnboardingV2View::Services services = setupServices(scheduler, engines, true);
    bool signedIn = false;
    int signIns = 0;
    services.signedIn = [&signedIn] { return signedIn; };
    services.canSignIn = [] { return true; };
    services.askForSignIn = [&signIns] { ++signIns; };
    OnboardingV2View flow(services);
    Shown shown(QStringLiteral("OnboardingV2View.qml"), &flow, {1024, 768});
    ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    ASSERT_NO_FATAL_FAILURE(clickToTheLastStep(flow, shown));
    test::processEvents();
    EXPECT_EQ(shown.text("celebrationTitle"), QStringLiteral("Setup is done."));
    EXPECT_EQ(shown.text("celebrationSubtitle"), QStringLiteral("Dictation starts working once you sign in."));
    QObject* button = shown.named("celebrationSignIn");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->property("visible").toBool());
    test::keepScreenshot(shown.window.grabWindow(), QStringLiteral("onboarding-celebration-signed-out"));
    QMetaObject::invokeMethod(button, "clicked");
    EXPECT_EQ(signIns, 1);

    signedIn = true;
    flow.accountChanged();
    test::processEvents();
    EXPECT_EQ(shown.text("celebrationTitle"), QStringLiteral("You're all set."));
    EXPECT_EQ(shown.text("celebrationSubtitle"), QStringLiteral("Press Right Ctrl anywhere to start."));
    EXPECT_FALSE(button->property("visible").toBool());
    EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();
}

// On every card size, down to the smallest, the last step shows what it says, its sign-in button
// and its three shortcuts whole inside the screen, signed out and signed in; the orb keeps its
// full height where there is room for it.
TEST(OnboardingViewsQml, TheLastStepsTextsSignInAndShortcutsShowWholeOnEveryCardSize)
{
    struct Case {
        QSize window;
        bool signedIn;
        bool fullOrb;
    };
    // 1280x800 and 1024x768 are the two screens; 800x600 gives the smallest card.
    const Case cases[] = {{{1280, 800}, false, false}, {{1024, 768}, false, false}, {{800, 600}, false, false},
                          {{1280, 800}, true, true},   {{1024, 768}, true, true},   {{800, 600}, true, false}};
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.window.width()) + "x" + std::to_string(c.window.height()) + (c.signedIn ? " signed in" : " signed out");
        SCOPED_TRACE(label);
        VirtualClock clock;
        VirtualScheduler scheduler(clock);
        ReadyEngines engines;
        engines.ready = true;
        OnboardingV2View::Services services = setupServices(scheduler, engines, true);
        services.signedIn = [&c] { return c.signedIn; };
        services.canSignIn = [] { return true; };
        OnboardingV2View flow(services);
        Shown shown(QStringLiteral("OnboardingV2View.qml"), &flow, c.window);
        ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
        ASSERT_NO_FATAL_FAILURE(clickToTheLastStep(flow, shown));
        auto* screen = qobject_cast<QQuickItem*>(shown.named("phaseScreen"));
        ASSERT_NE(screen, nullptr);
        QQuickItem* page = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            page = screen->property("item").value<QQuickItem*>();
            QQuickItem* pills = page ? itemsNamed(page, QStringLiteral("shortcutPills")).value(0) : nullptr;
            return pills && page->opacity() == 1.0 && page->x() == 0.0 && pills->opacity() == 1.0;
        }, std::chrono::seconds(5)));
        QStringList parts{QStringLiteral("celebrationTitle"), QStringLiteral("celebrationSubtitle"), QStringLiteral("shortcutPills")};
        if (!c.signedIn)
            parts << QStringLiteral("celebrationSignIn");
        for (const QString& name : parts) {
            QQuickItem* item = itemsNamed(page, name).value(0);
            ASSERT_NE(item, nullptr) << name.toStdString();
            EXPECT_TRUE(item->isVisible()) << name.toStdString();
            const QRectF box = item->mapRectToItem(screen, QRectF(0, 0, item->width(), item->height()));
            EXPECT_GE(box.top(), 0.0) << name.toStdString();
            EXPECT_LE(box.bottom(), screen->height()) << name.toStdString() << " ends at " << box.bottom() << " of " << screen->height();
        }
        QQuickItem* orb = itemsNamed(page, QStringLiteral("orbGroup")).value(0);
        ASSERT_NE(orb, nullptr);
        if (c.fullOrb)
            EXPECT_EQ(orb->height(), 240.0);
        EXPECT_GE(orb->height(), 120.0);
        EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(OnboardingViewsQml, EachTourCardShowsItsSymbol)
{
    const QStringList expected{QStringLiteral("mic.fill"), QStringLiteral("note.text.badge.plus"), QStringLiteral("timer"),
                               QStringLiteral("person.2.wave.2"), QStringLiteral("app.badge"), QStringLiteral("sparkles"),
                               QStringLiteral("globe"), QStringLiteral("text.bubble.fill")};
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/onboarding/OnboardingV2Discover.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    ASSERT_EQ(root->property("features").toList().size(), expected.size());
    for (int card = 0; card < expected.size(); ++card) {
        root->setProperty("currentIndex", card);
        // The card on show (the one before may still be fading out).
        const QList<QQuickItem*> shown = itemsNamed(root.get(), QStringLiteral("featureCard"));
        ASSERT_EQ(shown.size(), 1);
        const QList<QQuickItem*> icons = itemsNamed(shown.first(), QStringLiteral("featureIcon"));
        ASSERT_EQ(icons.size(), 1);
        QObject* icon = icons.first();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->property("name").toString(), expected[card]) << card;
        EXPECT_TRUE(icon->property("known").toBool()) << card;
    }
}

// The dots of the other phases show on the card in either look.
TEST(OnboardingViewsQml, ThePhaseDotsShowOnTheCardInBothLooks)
{
    for (const Look& look : kLooks) {
        Theme::shared().setLightMode(look.light);
        VirtualClock clock;
        VirtualScheduler scheduler(clock);
        ReadyEngines engines;
        OnboardingV2View flow(setupServices(scheduler, engines, true));
        Shown shown(QStringLiteral("OnboardingV2View.qml"), &flow, look.size);
        ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
        const QList<QQuickItem*> dots = shown.items(QStringLiteral("phaseDot"));
        ASSERT_EQ(dots.size(), OnboardingV2Phases::kCount);
        const QImage picture = shown.window.grabWindow();
        // A phase ahead: its dot's middle against the card 8 points below it.
        QQuickItem* ahead = dots[3];
        const QPoint middle = ahead->mapToScene(QPointF(ahead->width() / 2, ahead->height() / 2)).toPoint();
        const double dot = picture.pixelColor(middle).lightnessF();
        const double card = picture.pixelColor(middle + QPoint(0, 8)).lightnessF();
        EXPECT_GT(std::abs(dot - card), 0.08) << (look.light ? "light" : "dark") << ": dot " << dot << ", card " << card;
    }
    Theme::shared().setLightMode(false);
}

// With every check pending, each row carries its detail line: the button that asks for the next
// one must still show whole, without scrolling, on both window sizes.
TEST(OnboardingViewsQml, WithEveryPermissionPendingTheRequestButtonShowsWhole)
{
    for (const Look& look : kLooks) {
        Theme::shared().setLightMode(look.light);
        VirtualClock clock;
        VirtualScheduler scheduler(clock);
        ReadyEngines engines;
        const OnboardingV2View::Services services = setupServices(scheduler, engines, false);
        OnboardingV2View flow(services);
        Shown shown(QStringLiteral("OnboardingV2View.qml"), &flow, look.size);
        ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
        QMetaObject::invokeMethod(shown.named("primaryButton"), "clicked");
        ASSERT_EQ(flow.phaseValue(), 1);
        QObject* screen = shown.named("phaseScreen");
        ASSERT_NE(screen, nullptr);
        QQuickItem* page = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            page = screen->property("item").value<QQuickItem*>();
            return page && page->opacity() == 1.0 && page->x() == 0.0 && !itemsNamed(page, QStringLiteral("requestButton")).isEmpty();
        }, std::chrono::seconds(3)));
        QQuickItem* button = itemsNamed(page, QStringLiteral("requestButton")).constFirst();
        ASSERT_TRUE(button->isVisible());
        const QRectF inPage = button->mapRectToItem(page, QRectF(0, 0, button->width(), button->height()));
        EXPECT_GE(inPage.top(), 0.0) << look.size.width();
        EXPECT_LE(inPage.bottom(), page->height()) << look.size.width() << " button bottom " << inPage.bottom() << " of " << page->height();
        EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    }
    Theme::shared().setLightMode(false);
}

// The guided trigger step over its model: the key picker, the card in the check's colour with its
// fix path, and the buttons, as the chosen key and the check move.
TEST(OnboardingViewsQml, TheTriggerStepShowsItsPickerCardAndButtons)
{
    for (const Look& look : kLooks) {
        Theme::shared().setLightMode(look.light);
        VirtualClock clock;
        VirtualScheduler scheduler(clock);
        HotkeyType hotkey = HotkeyType::fn;
        HotkeyOnboardingVerificationState state = HotkeyOnboardingVerificationState::pending;
        QStringList calls;
        OnboardingModal::Services services;
        services.scheduler = &scheduler;
        services.hotkey = [&] { return hotkey; };
        services.setHotkey = [&](HotkeyType key) { hotkey = key; };
        services.keyCaption = [](HotkeyType key) {
            const QStringList names{QStringLiteral("Right Ctrl"), QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Super"),
                                    QStringLiteral("Shift")};
            return names.value(int(key));
        };
        services.verificationState = [&] { return state; };
        services.beginVerification = [&](HotkeyType key) {
            state = HotkeyOnboardingVerificationState::pending;
            calls << QStringLiteral("begin:") + toString(key);
        };
        OnboardingModal modal(services);
        Shown shown(QStringLiteral("TriggerVerificationDemoView.qml"), &modal, look.size);
        ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
        const auto visible = [&](const char* name) { return shown.named(name) && shown.named(name)->property("visible").toBool(); };
        const auto segment = [&](int index) -> QObject* {
            const QList<QQuickItem*> found = shown.items(QStringLiteral("segment%1").arg(index));
            return found.isEmpty() ? nullptr : found.first();
        };
        ASSERT_NE(shown.named("triggerKeyPicker"), nullptr);
        ASSERT_NE(segment(4), nullptr);

        EXPECT_EQ(shown.text("triggerHeading"), QStringLiteral("Choose the key Ploxen should own"));
        QStringList labels;
        for (int index = 0; index < 5; ++index)
            labels << segment(index)->property("title").toString();
        EXPECT_EQ(labels, (QStringList{QStringLiteral("Right Ctrl"), QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Super"),
                                       QStringLiteral("Shift")}));
        EXPECT_TRUE(segment(0)->property("isSelected").toBool());
        EXPECT_EQ(shown.text("verificationText"), QStringLiteral("Waiting for your trigger test"));
        EXPECT_TRUE(visible("fixPath"));
        EXPECT_TRUE(visible("useAlt"));
        EXPECT_EQ(shown.named("triggerStatusDot")->property("color").value<QColor>(), Theme::shared().ploxenBlue());
        test::keepScreenshot(shown.window.grabWindow(), QStringLiteral("onboarding-guided-trigger-%1").arg(look.light ? "light" : "dark"));

        // A conflicted Super: yellow, the generic message, Alt offered, no fix path.
        QMetaObject::invokeMethod(segment(3), "clicked");
        test::processEvents();
        EXPECT_EQ(hotkey, HotkeyType::command);
        EXPECT_TRUE(segment(3)->property("isSelected").toBool());
        state = HotkeyOnboardingVerificationState::failedConflict;
        Q_EMIT modal.changed();
        test::processEvents();
        EXPECT_EQ(shown.text("verificationText"), QStringLiteral("This trigger still looks conflicted"));
        EXPECT_EQ(shown.text("verificationMessage"), QStringLiteral("That trigger did not verify cleanly yet. Retry once, or pick a different trigger."));
        EXPECT_EQ(shown.named("triggerStatusDot")->property("color").value<QColor>(), Theme::shared().ploxenYellow());
        EXPECT_FALSE(visible("fixPath"));
        EXPECT_TRUE(visible("useAlt"));

        // "Use Alt Instead" chooses Alt and waits again; Alt offers no switch while it waits.
        QMetaObject::invokeMethod(shown.named("useAlt"), "clicked");
        test::processEvents();
        EXPECT_EQ(hotkey, HotkeyType::option);
        EXPECT_TRUE(segment(2)->property("isSelected").toBool());
        EXPECT_EQ(shown.text("verificationText"), QStringLiteral("Waiting for your trigger test"));
        EXPECT_FALSE(visible("useAlt"));
        QMetaObject::invokeMethod(shown.named("retryTest"), "clicked");
        EXPECT_EQ(calls.last(), QStringLiteral("begin:option"));
        EXPECT_EQ(shown.text("triggerFootnote"), QStringLiteral("Continue unlocks once the selected trigger verifies cleanly."));
        EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    }
    Theme::shared().setLightMode(false);
}

TEST(OnboardingViewsQml, GuidedModalStepsLoadAndItsButtonsAct)
{
    for (const Look& look : kLooks) {
        Theme::shared().setLightMode(look.light);
        VirtualClock clock;
        VirtualScheduler scheduler(clock);
        OnboardingModal::Services services;
        services.scheduler = &scheduler;
        services.microphonePresent = [] { return true; };
        services.transcriptionReady = [] { return true; };
        services.localModelReady = [] { return true; };
        services.verificationState = [] { return HotkeyOnboardingVerificationState::verified; };
        bool closed = false;
        services.close = [&] { closed = true; };
        ReadyEngines engines;
        services.engines = &engines;
        OnboardingModal modal(services);
        Shown shown(QStringLiteral("OnboardingModal.qml"), &modal, look.size);
        ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
        const QString label = QStringLiteral("%1x%2-%3").arg(look.size.width()).arg(look.size.height()).arg(look.light ? "light" : "dark");
        for (int step = 0; step < OnboardingSteps::kCount; ++step) {
            ASSERT_EQ(modal.stepValue(), step);
            EXPECT_EQ(shown.text("stepTitle"), modal.title());
            EXPECT_EQ(shown.text("stepCaption"), QStringLiteral("Step %1 of 15").arg(step + 1));
            if (step == 1) {
                EXPECT_EQ(shown.text("permissionTitle"), QStringLiteral("Permission Granted!"));
                EXPECT_FALSE(shown.named("grantPermission")->property("visible").toBool());
            }
            if (step == 2) {
                // The model step's two models and the recognizer's card.
                EXPECT_TRUE(test::waitUntil([&] { return shown.named("modelChip") != nullptr; }, std::chrono::seconds(2)));
                EXPECT_EQ(shown.text("modelChip"), QStringLiteral("Not downloaded"));
                EXPECT_EQ(shown.text("transcriptionCardTitle"), QStringLiteral("Downloading local transcription"));
            }
            if (step == 3) {
                // The how-to opens with the step's numbered instructions.
                QMetaObject::invokeMethod(shown.named("howToTag"), "clicked");
                test::processEvents();
                EXPECT_TRUE(shown.named("howToPopover")->property("visible").toBool());
            }
            if (step == 4) {
                // The demo plays by itself: its first card comes 0.5 s after the step shows.
                scheduler.advance(std::chrono::milliseconds(600));
                QObject* note = shown.named("noteCard");
                ASSERT_NE(note, nullptr);
                EXPECT_TRUE(test::waitUntil([&] { return note->property("opacity").toDouble() == 1.0; }, std::chrono::seconds(3)));
            }
            if (step >= 5 && step <= 8) {
                // Timers with its work session, meetings with its three lines, commands with an
                // action, research with its summary: the pictures show them.
                const int atMs[] = {2500, 4500, 5500, 4500};
                scheduler.advance(std::chrono::milliseconds(atMs[step - 5]));
                test::pauseFor(std::chrono::milliseconds(700));
                const char* views[] = {"timersDemoView", "meetingsDemoView", "voiceCommandsDemoView", "aiResearchDemoView"};
                EXPECT_NE(shown.named(views[step - 5]), nullptr) << step;
            }
            if (step >= 9 && step <= 11) {
                scheduler.advance(std::chrono::seconds(5));
                test::waitUntil([] { return false; }, std::chrono::milliseconds(600));
                EXPECT_NE(shown.named("outputCard")->property("content").toString(), QStringLiteral("...")) << step;
            }
            if (step == 12) {
                // The reply is on its way: three dots, the middle one full size.
                scheduler.advance(std::chrono::milliseconds(600));
                test::processEvents();
                QList<double> scales;
                for (QQuickItem* dot : shown.items(QStringLiteral("typingDot")))
                    scales << dot->scale();
                EXPECT_EQ(scales, QList<double>({0.78, 1.0, 0.78}));
                // Then the reply, at rest.
                scheduler.advance(std::chrono::seconds(1));
                test::pauseFor(std::chrono::milliseconds(700));
                EXPECT_TRUE(shown.named("replyBubble")->property("visible").toBool());
            }
            if (step == 13) {
                QStringList promos;
                for (QQuickItem* title : shown.items(QStringLiteral("promoTitle")))
                    promos << title->property("text").toString();
                EXPECT_EQ(promos, QStringList({QStringLiteral("Tasks"), QStringLiteral("Notes"), QStringLiteral("Reminders"), QStringLiteral("Work timer")}));
            }
            if (step == 13 || step == 14) {
                // The showcase and the closing picture come to rest: the pictures show them there.
                scheduler.advance(std::chrono::seconds(2));
                test::waitUntil([] { return false; }, std::chrono::milliseconds(step == 14 ? 2200 : 400));
                EXPECT_NE(shown.named(step == 13 ? "promoGrid" : "completeHint"), nullptr);
            }
            if (step == 14) {
                // The key is held while speaking.
                const QString hint = shown.text("completeHint");
                EXPECT_TRUE(hint.startsWith(QStringLiteral("Hold ")) && hint.contains(QStringLiteral(" anywhere to dictate and ")))
                    << hint.toStdString();
            }
            if (step != 1)
                test::keepScreenshot(shown.window.grabWindow(), QStringLiteral("onboarding-guided-%1-%2").arg(step).arg(label));
            if (step < OnboardingSteps::kCount - 1)
                QMetaObject::invokeMethod(shown.named("primaryButton"), "clicked");
        }
        QMetaObject::invokeMethod(shown.named("closeButton"), "clicked");
        EXPECT_TRUE(closed);
        EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    }
    Theme::shared().setLightMode(false);
}

TEST(OnboardingViewsQml, TheHowToStartCardShowsTheChordsItIsGivenInBothLooksAndGotItAsksOnce)
{
    for (const Look& look : kLooks) {
        Theme::shared().setLightMode(look.light);
        QQmlEngine engine;
        PloxenQml::prepareEngine(engine);
        QStringList warnings;
        QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
            for (const QQmlError& error : list)
                warnings << error.toString();
        });
        QQuickWindow window;
        window.resize(look.size);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/onboarding/TuskelMenuBarWelcomePopoverView.qml")));
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* card = qobject_cast<QQuickItem*>(root.get());
        // The host's rows: this keyboard's keys as the user bound them.
        root->setProperty("hotkeys", QVariantList{
            QVariantMap{{QStringLiteral("keys"), QStringList{QStringLiteral("Right Ctrl")}}, {QStringLiteral("text"), QStringLiteral("Hold to dictate, tap to lock")}},
            QVariantMap{{QStringLiteral("keys"), QStringList{QStringLiteral("Right Ctrl"), QStringLiteral("Shift")}}, {QStringLiteral("text"), QStringLiteral("Toggle Meetings")}},
            QVariantMap{{QStringLiteral("keys"), QStringList{QStringLiteral("Right Alt"), QStringLiteral("Ctrl")}}, {QStringLiteral("text"), QStringLiteral("AI command")}}});
        card->setParentItem(window.contentItem());
        card->setSize(QSizeF(card->implicitWidth(), card->implicitHeight()));
        window.show();
        test::processEvents();

        EXPECT_EQ(card->width(), 390);  // 382 wide inside 4 points all round
        // Repeated items hang in the item tree, not the object tree.
        EXPECT_EQ(test::textsOfItemsNamed(card, QStringLiteral("keyCapText")),
                  QStringList({QStringLiteral("Right Ctrl"), QStringLiteral("Right Ctrl"), QStringLiteral("Shift"), QStringLiteral("Right Alt"),
                               QStringLiteral("Ctrl")}));
        // Light text on the card's own dark fill in either look.
        auto* title = root->findChild<QObject*>(QStringLiteral("welcomeCardTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_GT(title->property("color").value<QColor>().lightnessF(), 0.7);

        // The QML signal reaches a counter through an action's slot.
        int dismissals = 0;
        QAction counter;
        QObject::connect(root.get(), SIGNAL(dismissed()), &counter, SLOT(trigger()));
        QObject::connect(&counter, &QAction::triggered, [&] { ++dismissals; });
        QObject* gotIt = root->findChild<QObject*>(QStringLiteral("gotIt"));
        ASSERT_NE(gotIt, nullptr);
        QMetaObject::invokeMethod(gotIt, "clicked");
        EXPECT_EQ(dismissals, 1);
        QMetaObject::invokeMethod(gotIt, "clicked");
        EXPECT_EQ(dismissals, 2);
        test::keepScreenshot(window.grabWindow(), QStringLiteral("onboarding-how-to-start-%1").arg(look.light ? QStringLiteral("light") : QStringLiteral("dark")));
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }
    Theme::shared().setLightMode(false);
}

// A stand-alone view loaded on its own: its root item, and every QML warning it caused.
struct Standalone {
    QQmlEngine engine;
    QStringList warnings;
    QQuickWindow window;
    std::unique_ptr<QObject> root;

    Standalone(const QString& file, const QVariantMap& properties, QSize size)
    {
        PloxenQml::prepareEngine(engine);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& error : list)
                warnings << error.toString();
        });
        window.resize(size);
        // The page's own background is its host's: the look's.
        window.setColor(Theme::shared().ploxenBg());
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/onboarding/") + file));
        root.reset(component.createWithInitialProperties(properties));
        if (!root) {
            warnings << component.errorString();
            return;
        }
        auto* item = qobject_cast<QQuickItem*>(root.get());
        item->setParentItem(window.contentItem());
        item->setWidth(std::min<qreal>(size.width(), 640));
        item->setHeight(item->implicitHeight());
        window.show();
        test::processEvents();
    }
    QList<QQuickItem*> items(const QString& name) const { return itemsNamed(root.get(), name); }
    QQuickItem* item(const QString& name) const
    {
        const QList<QQuickItem*> found = items(name);
        return found.isEmpty() ? nullptr : found.first();
    }
};

// A view by itself on virtual time (its springs, curves and timers too): what it shows at given
// moments after it came on screen.
struct OnVirtualTime {
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    std::unique_ptr<Standalone> view;
    SteadyTime start = clock.now();

    OnVirtualTime() { setUiFrameSchedulerForTesting(&scheduler); }
    ~OnVirtualTime()
    {
        view.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    // To `ms` after the view came on screen.
    void at(int ms)
    {
        const Duration target = std::chrono::milliseconds(ms);
        scheduler.advance(target - (clock.now() - start));
        test::processEvents();
        // Lists make their rows and positioners lay out in the polish step before a frame: run it
        // now, inner items first (twice: new rows lay out in turn).
        for (int pass = 0; pass < 2; ++pass)
            layOut(view->window.contentItem());
    }
    // The frame at `ms`.
    QImage frameAt(int ms)
    {
        at(ms);
        return view->window.grabWindow();
    }
    static void layOut(QQuickItem* item)
    {
        for (QQuickItem* child : item->childItems())
            layOut(child);
        item->ensurePolished();
    }
    QQuickItem* item(const char* name) const { return view->item(QString::fromLatin1(name)); }
    QString text(const char* name) const { return item(name) ? item(name)->property("text").toString() : QStringLiteral("<none>"); }
    bool shows(const char* name) const { return item(name) && item(name)->isVisible(); }
    QStringList texts(const char* name) const
    {
        QStringList out;
        for (QQuickItem* found : view->items(QString::fromLatin1(name)))
            out << found->property("text").toString();
        return out;
    }
};

// A feature step's demo view over its script: what it shows at the script's moments.
struct DemoOnScreen : OnVirtualTime {
    std::unique_ptr<DemoScript> script;

    DemoOnScreen(const QString& file, OnboardingStep step, QVariantMap properties = {})
    {
        if (const auto steps = DemoScript::scriptFor(step)) {
            script = std::make_unique<DemoScript>(*steps, scheduler);
            properties.insert(file.startsWith(QStringLiteral("AssistantSetupPromoView")) ? QStringLiteral("showcase") : QStringLiteral("demo"),
                              QVariant::fromValue<QObject*>(script.get()));
        }
        view = std::make_unique<Standalone>(file, properties, QSize(900, 720));
        start = clock.now();
    }
};

// A screen of the setup flow by itself, at the size the setup card of a 1280x800 window gives it.
struct SetupScreenOnScreen : OnVirtualTime {
    explicit SetupScreenOnScreen(const QString& file, QSize size = QSize(920, 536))
    {
        view = std::make_unique<Standalone>(file, QVariantMap{}, size);
        if (auto* item = qobject_cast<QQuickItem*>(view->root.get()))
            item->setSize(size);
        test::processEvents();
        start = clock.now();
    }
};

// The complete step's picture: twenty dots of random colours, each somewhere within 150 points of
// the centre across, fall 500 points and are gone after 2 s; the orb with its green check is in
// from about 0.3 s and then breathes between 0.4 and 0.7, changing every 0.8 s.
TEST(OnboardingViewsQml, TheCompleteStepsConfettiFallsAwayAndItsOrbBreathes)
{
    OnVirtualTime on;
    on.view = std::make_unique<Standalone>(QStringLiteral("CompleteDemoView.qml"), QVariantMap{}, QSize(900, 720));
    ASSERT_TRUE(on.view->root) << on.view->warnings.join(QLatin1Char('\n')).toStdString();
    QQuickItem* demo = qobject_cast<QQuickItem*>(on.view->root.get());
    const QList<QQuickItem*> dots = on.view->items(QStringLiteral("confettiDot"));
    ASSERT_EQ(dots.size(), 20);
    QSet<QRgb> colours;
    for (QQuickItem* dot : dots) {
        const QQuickItem* area = dot->parentItem();
        const double across = dot->x() + dot->width() / 2 - area->width() / 2;
        EXPECT_GE(across, -150);
        EXPECT_LE(across, 150);
        colours.insert(dot->property("color").value<QColor>().rgba());
        EXPECT_EQ(dot->property("color").value<QColor>().alpha(), 255);
    }
    EXPECT_GT(colours.size(), 10) << "the dots take random colours";
    QQuickItem* orb = on.item("completeOrb");
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(orb->width(), 160);
    QQuickItem* check = on.item("completeCheck");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->property("name").toString(), QStringLiteral("checkmark"));
    EXPECT_EQ(check->property("color").value<QColor>(), Theme::shared().ploxenGreen());
    EXPECT_DOUBLE_EQ(demo->property("orbLevel").toDouble(), 0.8);
    EXPECT_FALSE(orb->isVisible()) << "the orb springs in after 0.3 s";
    on.at(250);
    EXPECT_FALSE(orb->isVisible());
    on.at(2000);
    for (int i = 0; i < dots.size(); ++i) {
        const QQuickItem* dot = dots.at(i);
        // Within a frame of the end.
        EXPECT_LT(dot->opacity(), 0.01) << i;
        EXPECT_NEAR(dot->y() + dot->height() / 2 - dot->parentItem()->height() / 2, 400 + 20 * i, 0.5) << i;
    }
    EXPECT_TRUE(orb->isVisible());
    EXPECT_NEAR(orb->opacity(), 1, 0.05);
    QSet<double> levels;
    for (int ms = 2400; ms <= 6400; ms += 400) {
        on.at(ms);
        const double level = demo->property("orbLevel").toDouble();
        EXPECT_GE(level, 0.4) << ms;
        EXPECT_LE(level, 0.7) << ms;
        levels.insert(level);
    }
    EXPECT_GT(levels.size(), 3) << "the level keeps changing";
    EXPECT_TRUE(on.view->warnings.isEmpty()) << on.view->warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(OnboardingViewsQml, TheVoiceNotesAndTimersDemosPlayTheirCycles)
{
    {
        DemoOnScreen demo(QStringLiteral("VoiceCommandsDemoView.qml"), OnboardingStep::voiceCommands);
        ASSERT_TRUE(demo.view->root) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
        demo.at(499);  // only empty space
        EXPECT_FALSE(demo.shows("commandBubble"));
        EXPECT_FALSE(demo.shows("actionCard"));
        demo.at(1499);
        EXPECT_TRUE(demo.shows("commandBubble"));
        EXPECT_EQ(demo.text("commandText"), QStringLiteral("\"Open Firefox\""));
        EXPECT_FALSE(demo.shows("actionCard"));
        demo.at(1500);
        EXPECT_TRUE(demo.shows("actionCard"));
        EXPECT_EQ(demo.text("actionText"), QStringLiteral("Opening Firefox..."));
        demo.at(4999);  // bubble and card left together; only the bubble is back
        EXPECT_EQ(demo.text("commandText"), QStringLiteral("\"Close Chrome\""));
        EXPECT_FALSE(demo.shows("actionCard"));
        demo.at(5000);  // the card returns already with the closing symbol and caption
        EXPECT_EQ(demo.item("actionSymbol")->property("name").toString(), QStringLiteral("xmark.circle.fill"));
        EXPECT_EQ(demo.text("actionText"), QStringLiteral("Closing Chrome..."));
        demo.at(7999);
        EXPECT_FALSE(demo.shows("commandBubble"));
        demo.at(8000);  // the next cycle
        EXPECT_EQ(demo.text("commandText"), QStringLiteral("\"Open Firefox\""));
        EXPECT_TRUE(demo.view->warnings.isEmpty()) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
    }
    {
        DemoOnScreen demo(QStringLiteral("NotesRemindersDemoView.qml"), OnboardingStep::notesReminders);
        ASSERT_TRUE(demo.view->root) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
        demo.at(499);
        EXPECT_FALSE(demo.shows("noteCard"));
        demo.at(2500);
        EXPECT_EQ(demo.texts("cardText"), QStringList({QStringLiteral("Buy groceries tomorrow"), QStringLiteral("Stretch and take a break")}));
        EXPECT_LT(demo.item("noteCard")->y(), demo.item("reminderCard")->y());
        demo.at(5999);  // the column is empty from 5.0 s to 6.0 s
        EXPECT_FALSE(demo.shows("noteCard"));
        EXPECT_FALSE(demo.shows("reminderCard"));
        demo.at(6000);
        EXPECT_TRUE(demo.shows("noteCard"));
        EXPECT_TRUE(demo.view->warnings.isEmpty()) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
    }
    {
        DemoOnScreen demo(QStringLiteral("TimersDemoView.qml"), OnboardingStep::timers);
        ASSERT_TRUE(demo.view->root) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(demo.text("timerClock"), QStringLiteral("5:00"));
        EXPECT_EQ(demo.text("timerLabel"), QStringLiteral("5 Minute Timer"));
        demo.at(500);  // the symbol grows at once
        EXPECT_EQ(demo.text("timerLabel"), QStringLiteral("Countdown Timer"));
        EXPECT_DOUBLE_EQ(demo.item("timerSymbol")->scale(), 1.1);
        EXPECT_FALSE(demo.shows("workCard"));
        demo.at(2500);
        EXPECT_TRUE(demo.shows("workCard"));
        EXPECT_EQ(demo.text("workTask"), QStringLiteral("Design Review"));
        EXPECT_EQ(demo.text("timerClock"), QStringLiteral("5:00"));
        demo.at(5500);  // idle again, the countdown card never leaves
        EXPECT_EQ(demo.text("timerLabel"), QStringLiteral("5 Minute Timer"));
        EXPECT_FALSE(demo.shows("workCard"));
        EXPECT_TRUE(demo.shows("countdownCard"));
        EXPECT_TRUE(demo.view->warnings.isEmpty()) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(OnboardingViewsQml, TheMeetingsDemoRecordsAndFillsItsFixedCardLineByLine)
{
    DemoOnScreen demo(QStringLiteral("MeetingsDemoView.qml"), OnboardingStep::meetings);
    ASSERT_TRUE(demo.view->root) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(demo.text("recordingText"), QStringLiteral("Ready to Record"));
    EXPECT_EQ(demo.item("meetingCard")->size(), QSizeF(332, 152));
    demo.at(500);
    EXPECT_EQ(demo.text("recordingText"), QStringLiteral("Recording Meeting..."));
    EXPECT_DOUBLE_EQ(demo.item("recordingDot")->scale(), 1.2);
    demo.at(1500);
    EXPECT_EQ(demo.texts("transcriptLine"), QStringList{QStringLiteral("Let's discuss the project timeline...")});
    demo.at(4500);
    EXPECT_EQ(demo.texts("transcriptLine"),
              QStringList({QStringLiteral("Let's discuss the project timeline..."), QStringLiteral("We need to finalize the design by Friday."),
                           QStringLiteral("The development phase starts next week.")}));
    EXPECT_EQ(demo.item("meetingCard")->size(), QSizeF(332, 152));
    demo.at(6000);
    EXPECT_EQ(demo.text("recordingText"), QStringLiteral("Ready to Record"));
    EXPECT_EQ(demo.item("transcriptLines")->property("count").toInt(), 0);
    demo.at(6999);
    EXPECT_EQ(demo.text("recordingText"), QStringLiteral("Ready to Record"));
    demo.at(7000);  // the next cycle
    EXPECT_EQ(demo.text("recordingText"), QStringLiteral("Recording Meeting..."));
    EXPECT_TRUE(demo.view->warnings.isEmpty()) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(OnboardingViewsQml, TheResearchDemoBringsItsPillHeadlinesAndSummaryThenClears)
{
    DemoOnScreen demo(QStringLiteral("AIResearchDemoView.qml"), OnboardingStep::aiResearch);
    ASSERT_TRUE(demo.view->root) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
    demo.at(499);
    EXPECT_FALSE(demo.shows("queryPill"));
    EXPECT_FALSE(demo.shows("resultsCard"));
    demo.at(500);
    EXPECT_TRUE(demo.shows("queryPill"));
    EXPECT_EQ(demo.text("queryText"), QStringLiteral("Research latest AI news"));
    demo.at(1700);  // the box is in, still empty: its padding and outline alone
    EXPECT_TRUE(demo.shows("resultsCard"));
    EXPECT_EQ(demo.item("resultsCard")->size(), QSizeF(312, 32));
    demo.at(2500);
    EXPECT_EQ(demo.texts("resultHeadline"), QStringList({QStringLiteral("OpenAI releases new model"), QStringLiteral("Google announces AI updates")}));
    demo.at(4499);
    EXPECT_EQ(demo.texts("resultHeadline").size(), 3);
    EXPECT_FALSE(demo.shows("summaryCard"));
    demo.at(4500);
    EXPECT_TRUE(demo.shows("summaryCard"));
    EXPECT_EQ(demo.text("summaryText"), QStringLiteral("Latest AI developments focus on efficiency and accessibility..."));
    EXPECT_EQ(demo.item("summaryText")->property("maximumLineCount").toInt(), 3);
    demo.at(7000);
    EXPECT_EQ(demo.item("resultRows")->property("count").toInt(), 0);
    demo.at(7999);  // the spring has settled: nothing left of the cycle
    EXPECT_FALSE(demo.shows("queryPill"));
    EXPECT_FALSE(demo.shows("summaryCard"));
    demo.at(8000);  // the next cycle's pill
    EXPECT_TRUE(demo.shows("queryPill"));
    EXPECT_TRUE(demo.view->warnings.isEmpty()) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(OnboardingViewsQml, TheTextDemosShowTheirCommandInputStatusAndResult)
{
    {
        DemoOnScreen demo(QStringLiteral("TranslationDemoView.qml"), OnboardingStep::translation);
        ASSERT_TRUE(demo.view->root) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(demo.text("commandText"), QStringLiteral("Translate selected text to German"));
        EXPECT_EQ(demo.item("inputCard")->property("content").toString(), QStringLiteral("Please send me the final contract by tomorrow morning."));
        EXPECT_EQ(demo.text("translationStatus"), QStringLiteral("Waiting for command"));
        EXPECT_EQ(demo.item("outputCard")->property("eyebrow").toString(), QStringLiteral("Result"));
        demo.at(549);  // translating, nothing typed yet
        EXPECT_EQ(demo.text("translationStatus"), QStringLiteral("Translating into German"));
        EXPECT_EQ(demo.item("outputCard")->property("content").toString(), QStringLiteral("..."));
        demo.at(550);
        EXPECT_EQ(demo.item("outputCard")->property("content").toString(), QStringLiteral("B"));
        demo.at(10000);
        EXPECT_EQ(demo.item("outputCard")->property("content").toString(), QStringLiteral("Bitte schicken Sie mir den endgültigen Vertrag bis morgen früh."));
        EXPECT_EQ(demo.text("translationStatus"), QStringLiteral("Translating into German"));
        EXPECT_TRUE(demo.view->warnings.isEmpty()) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
    }
    {
        DemoOnScreen demo(QStringLiteral("SummarizationDemoView.qml"), OnboardingStep::summarization);
        ASSERT_TRUE(demo.view->root) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
        auto* root = qobject_cast<QQuickItem*>(demo.view->root.get());
        EXPECT_EQ(demo.text("commandText"), QStringLiteral("Summarize selected context"));
        EXPECT_EQ(demo.item("inputCard")->property("eyebrow").toString(), QStringLiteral("Long content"));
        demo.at(2199);  // the bar is full, the summary not yet ready: its card is out of the column
        EXPECT_EQ(demo.text("summaryStatus"), QStringLiteral("Condensing the key ideas"));
        EXPECT_FALSE(demo.shows("outputCard"));
        const double before = root->implicitHeight();
        demo.at(2200);
        EXPECT_EQ(demo.text("summaryStatus"), QStringLiteral("Summary ready"));
        EXPECT_TRUE(demo.shows("outputCard"));
        EXPECT_EQ(demo.item("outputCard")->property("eyebrow").toString(), QStringLiteral("Summary"));
        EXPECT_GT(root->implicitHeight(), before + 40);
        EXPECT_TRUE(demo.view->warnings.isEmpty()) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
    }
    {
        DemoOnScreen demo(QStringLiteral("MessageWritingDemoView.qml"), OnboardingStep::messageWriting);
        ASSERT_TRUE(demo.view->root) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(demo.text("commandText"), QStringLiteral("Write or rewrite in your preferred tone"));
        EXPECT_EQ(demo.item("inputCard")->property("content").toString(), QStringLiteral("hey can u send me that file"));
        QStringList tones, chosen;
        for (QQuickItem* chip : demo.view->items(QStringLiteral("toneChip"))) {
            tones << chip->property("tone").toString();
            if (chip->property("selected").toBool())
                chosen << chip->property("tone").toString();
        }
        EXPECT_EQ(tones, QStringList({QStringLiteral("Professional"), QStringLiteral("Casual"), QStringLiteral("Friendly"), QStringLiteral("Formal")}));
        EXPECT_EQ(chosen, QStringList{QStringLiteral("Professional")});
        EXPECT_EQ(demo.item("outputCard")->property("eyebrow").toString(), QStringLiteral("Professional output"));
        demo.at(529);
        EXPECT_EQ(demo.item("outputCard")->property("content").toString(), QStringLiteral("..."));
        demo.at(530);
        EXPECT_EQ(demo.item("outputCard")->property("content").toString(), QStringLiteral("H"));
        demo.at(2780);
        EXPECT_EQ(demo.item("outputCard")->property("content").toString(),
                  QStringLiteral("Hello, could you please send me that file when you have a moment? Thank you!"));
        EXPECT_TRUE(demo.view->warnings.isEmpty()) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(OnboardingViewsQml, TheAssistantPromoShowsTheChatShowcaseOrTheFeatureGrid)
{
    {
        DemoOnScreen demo(QStringLiteral("AssistantSetupPromoView.qml"), OnboardingStep::setup, {{QStringLiteral("mode"), QStringLiteral("chatOnly")}});
        ASSERT_TRUE(demo.view->root) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(demo.item("promoGrid"), nullptr);
        EXPECT_EQ(demo.item("productivityHeader"), nullptr);
        ASSERT_NE(demo.item("chatCard"), nullptr);
        EXPECT_EQ(demo.texts("bubbleText").first(), QStringLiteral("Summarize the key takeaways from today’s product sync."));
        EXPECT_EQ(demo.item("promptBubble")->opacity(), 0.0);
        demo.at(549);  // the prompt has risen in; the dots are not there yet
        EXPECT_NEAR(demo.item("promptBubble")->opacity(), 1.0, 0.01);
        EXPECT_FALSE(demo.shows("typingDots"));
        EXPECT_FALSE(demo.shows("replyBubble"));
        demo.at(1349);
        test::waitUntil([&] { return demo.shows("typingDots"); }, std::chrono::seconds(2));
        EXPECT_TRUE(demo.shows("typingDots"));
        EXPECT_FALSE(demo.shows("replyBubble"));
        demo.at(1350);
        EXPECT_TRUE(demo.shows("replyBubble"));
        EXPECT_TRUE(test::waitUntil([&] { return !demo.shows("typingDots"); }, std::chrono::seconds(2)));
        demo.at(3000);  // at rest; nothing repeats the exchange
        EXPECT_NEAR(demo.item("replyBubble")->opacity(), 1.0, 0.01);
        EXPECT_DOUBLE_EQ(demo.item("showcaseComposer")->scale(), 1.01);
        EXPECT_EQ(demo.scheduler.pendingCount(), 0);
        EXPECT_TRUE(demo.view->warnings.isEmpty()) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
    }
    {
        DemoOnScreen demo(QStringLiteral("AssistantSetupPromoView.qml"), OnboardingStep::setupExtras, {{QStringLiteral("mode"), QStringLiteral("expanded")}});
        ASSERT_TRUE(demo.view->root) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(demo.item("chatCard"), nullptr);
        EXPECT_NE(demo.item("productivityHeader"), nullptr);
        EXPECT_EQ(demo.texts("promoTitle"), QStringList({QStringLiteral("Tasks"), QStringLiteral("Notes"), QStringLiteral("Reminders"), QStringLiteral("Work timer")}));
        // Two columns: Tasks and Notes side by side, Reminders below Tasks.
        const QList<QQuickItem*> cards = demo.view->items(QStringLiteral("promoCard"));
        ASSERT_EQ(cards.size(), 4);
        EXPECT_EQ(cards[0]->y(), cards[1]->y());
        EXPECT_LT(cards[0]->x(), cards[1]->x());
        EXPECT_EQ(cards[0]->x(), cards[2]->x());
        EXPECT_GT(cards[2]->y(), cards[0]->y());
        EXPECT_TRUE(demo.view->warnings.isEmpty()) << demo.view->warnings.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(OnboardingViewsQml, TheMicrophonePageShowsWhatItIsToldAndMakesNoPromiseThatAudioStaysHere)
{
    for (const Look& look : kLooks) {
        Theme::shared().setLightMode(look.light);
        for (const bool granted : {false, true}) {
            Standalone shown(QStringLiteral("PermissionsStepView.qml"), {{QStringLiteral("isGranted"), granted}}, look.size);
            ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(shown.item(QStringLiteral("permissionSymbol"))->property("name").toString(),
                      granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("mic.fill"));
            EXPECT_EQ(shown.item(QStringLiteral("grantAccess"))->isVisible(), !granted);
            EXPECT_EQ(shown.item(QStringLiteral("permissionGranted"))->isVisible(), granted);
            EXPECT_TRUE(shown.item(QStringLiteral("privacyNote"))->isVisible());
            const QString explanation = shown.item(QStringLiteral("permissionExplanation"))->property("text").toString();
            EXPECT_EQ(explanation.count(QLatin1Char('\n')), 1);
            EXPECT_TRUE(explanation.startsWith(QStringLiteral("Ploxen needs microphone access to transcribe your voice.\n")));
            EXPECT_FALSE(explanation.contains(QStringLiteral("never leaves"))) << explanation.toStdString();

            int requests = 0;
            QAction counter;
            QObject::connect(shown.root.get(), SIGNAL(requestPermission()), &counter, SLOT(trigger()));
            QObject::connect(&counter, &QAction::triggered, [&] { ++requests; });
            if (!granted) {
                QMetaObject::invokeMethod(shown.item(QStringLiteral("grantAccess")), "clicked");
                EXPECT_EQ(requests, 1);
            }
            test::keepScreenshot(shown.window.grabWindow(),
                                 QStringLiteral("onboarding-microphone-page-%1-%2").arg(granted ? "granted" : "asking", look.light ? "light" : "dark"));
            EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();
        }
    }
    Theme::shared().setLightMode(false);
}

TEST(OnboardingViewsQml, TheFeaturesPageListsItsFiveRowsInOrderAndAPillShowsItsText)
{
    for (const Look& look : kLooks) {
        Theme::shared().setLightMode(look.light);
        Standalone shown(QStringLiteral("FeaturesStepView.qml"), {}, look.size);
        ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
        QStringList titles;
        for (QQuickItem* title : shown.items(QStringLiteral("featureRowTitle")))
            titles << title->property("text").toString();
        EXPECT_EQ(titles, QStringList({QStringLiteral("Voice to Text"), QStringLiteral("AI Polish"), QStringLiteral("Remove Filler Words"),
                                       QStringLiteral("Personal Dictionary"), QStringLiteral("Global Hotkey")}));
        // The chevron shows only under the pointer.
        for (QQuickItem* chevron : shown.items(QStringLiteral("featureRowChevron")))
            EXPECT_FALSE(chevron->isVisible());
        test::keepScreenshot(shown.window.grabWindow(), QStringLiteral("onboarding-features-page-%1").arg(look.light ? "light" : "dark"));
        EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();

        Standalone pill(QStringLiteral("FeaturePill.qml"), {{QStringLiteral("icon"), QStringLiteral("waveform")}, {QStringLiteral("text"), QStringLiteral("Offline")}},
                        look.size);
        ASSERT_TRUE(pill.root) << pill.warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pill.item(QStringLiteral("featurePillText"))->property("text").toString(), QStringLiteral("Offline"));
        EXPECT_TRUE(pill.warnings.isEmpty()) << pill.warnings.join(QLatin1Char('\n')).toStdString();
    }
    Theme::shared().setLightMode(false);
}

TEST(OnboardingViewsQml, TheCompactWalkThroughFitsBothWindowsAndItsButtonsAct)
{
    for (const Look& look : kLooks) {
        Theme::shared().setLightMode(look.light);
        VirtualClock clock;
        VirtualScheduler scheduler(clock);
        bool closed = false;
        ImprovedOnboardingModal::Services services;
        services.scheduler = &scheduler;
        services.close = [&] { closed = true; };
        ImprovedOnboardingModal modal(services);
        Shown shown(QStringLiteral("ImprovedOnboardingModal.qml"), &modal, look.size);
        ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
        scheduler.advance(std::chrono::seconds(3));
        test::processEvents();
        EXPECT_EQ(shown.text("demoText"), modal.demoSentence());
        EXPECT_EQ(shown.text("stepCounter"), QStringLiteral("1 of 15"));
        EXPECT_TRUE(shown.named("previousStep")->property("isDisabled").toBool());
        // The card keeps its size where there is room and shrinks inside a smaller window.
        auto* card = qobject_cast<QQuickItem*>(shown.named("improvedCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->width(), std::min(1000, look.size.width() - 48));
        EXPECT_EQ(card->height(), std::min(700, look.size.height() - 48));
        test::keepScreenshot(shown.window.grabWindow(), QStringLiteral("onboarding-compact-0-%1").arg(look.light ? "light" : "dark"));

        QMetaObject::invokeMethod(shown.named("nextStep"), "clicked");
        QMetaObject::invokeMethod(shown.named("nextStep"), "clicked");
        scheduler.advance(std::chrono::seconds(3));
        test::processEvents();
        EXPECT_EQ(shown.text("stepCounter"), QStringLiteral("3 of 15"));
        EXPECT_TRUE(qobject_cast<QQuickItem*>(shown.named("recordingBadge"))->isVisible());
        EXPECT_FALSE(shown.named("previousStep")->property("isDisabled").toBool());
        test::waitUntil([] { return false; }, std::chrono::milliseconds(400));  // the buttons' colours settle for the picture
        test::keepScreenshot(shown.window.grabWindow(), QStringLiteral("onboarding-compact-2-%1").arg(look.light ? "light" : "dark"));
        QMetaObject::invokeMethod(shown.named("skipSteps"), "clicked");
        EXPECT_TRUE(closed);
        EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    }
    Theme::shared().setLightMode(false);
}

// A glow is its fade alone, without the design's blur: the token colour at its opacity in the
// middle, and nothing of it past its end radius, where a blur would have spread it.
TEST(OnboardingViewsQml, AGlowIsItsFadeToClearAndReachesNoFurtherThanItsEndRadius)
{
    Standalone shown(QStringLiteral("GlowBlob.qml"),
                     {{QStringLiteral("color"), QColor::fromRgbF(1, 1, 1, 0.5)}, {QStringLiteral("side"), 200},
                      {QStringLiteral("endRadius"), 60}},
                     QSize(200, 200));
    ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    test::processEvents();
    const QImage image = shown.window.grabWindow();
    ASSERT_FALSE(image.isNull());
    const QColor ground = Theme::shared().ploxenBg();
    const QColor centre = image.pixelColor(100, 100);
    EXPECT_NEAR(centre.redF(), 0.5 + 0.5 * ground.redF(), 0.03);
    for (const QPoint& past : {QPoint(100 + 63, 100), QPoint(100, 100 - 63), QPoint(100 + 46, 100 + 46)})
        EXPECT_EQ(image.pixelColor(past), ground) << past.x() << "," << past.y();
    EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();
}

// Idle animations are off: the setup's three glows go to their places for the phase 2π at once and
// stay there, centred on the offsets from the middle of the backdrop.
TEST(OnboardingViewsQml, TheSetupBackdropsGlowsRestWhereTheFullPhasePutsThem)
{
    Standalone shown(QStringLiteral("OnboardingV2Background.qml"), {}, QSize(640, 480));
    ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    auto* backdrop = qobject_cast<QQuickItem*>(shown.root.get());
    backdrop->setHeight(480);
    test::processEvents();
    EXPECT_FALSE(backdrop->isEnabled());  // never takes a click
    const double pi = std::acos(-1.0);
    const struct {
        const char* name;
        double x, y;
    } glows[] = {
        {"accentGlow", 200 + 30 * std::sin(0.6 * pi), -200 + 20 * std::cos(0.4 * pi)},
        {"cyanGlow", -250 + 25 * std::cos(0.5 * pi), 180 + 15 * std::sin(0.7 * pi)},
        {"blueGlow", 20 * std::sin(0.3 * pi), 15 * std::cos(0.36 * pi)},
    };
    for (const auto& glow : glows) {
        QQuickItem* item = shown.item(QString::fromLatin1(glow.name));
        ASSERT_NE(item, nullptr) << glow.name;
        EXPECT_NEAR(item->x() + item->width() / 2 - 320, glow.x, 1e-6) << glow.name;
        EXPECT_NEAR(item->y() + item->height() / 2 - 240, glow.y, 1e-6) << glow.name;
    }
    EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();
}

// The demos' text card takes the width it is given and grows with its text, never cutting it;
// with no text its header stands alone.
TEST(OnboardingViewsQml, TheDemoCardTakesItsWidthAndGrowsWithItsText)
{
    const QString longText = QStringLiteral("Please send me the final contract by tomorrow morning. ").repeated(6);
    Standalone longCard(QStringLiteral("OnboardingDemoCard.qml"), {{QStringLiteral("eyebrow"), QStringLiteral("Selected text")},
                                                                   {QStringLiteral("icon"), QStringLiteral("selection.pin.in.out")},
                                                                   {QStringLiteral("content"), longText}},
                        QSize(400, 600));
    Standalone emptyCard(QStringLiteral("OnboardingDemoCard.qml"), {{QStringLiteral("eyebrow"), QStringLiteral("Result")},
                                                                    {QStringLiteral("icon"), QStringLiteral("globe")}},
                         QSize(400, 600));
    ASSERT_TRUE(longCard.root && emptyCard.root) << longCard.warnings.join(QLatin1Char('\n')).toStdString();
    auto* card = qobject_cast<QQuickItem*>(longCard.root.get());
    auto* empty = qobject_cast<QQuickItem*>(emptyCard.root.get());
    EXPECT_EQ(card->width(), empty->width());
    QQuickItem* content = longCard.item(QStringLiteral("demoCardContent"));
    ASSERT_NE(content, nullptr);
    EXPECT_GT(content->property("lineCount").toInt(), 2);
    EXPECT_FALSE(content->property("truncated").toBool());
    EXPECT_GE(card->height(), content->y() + content->height() + 14);
    EXPECT_FALSE(emptyCard.item(QStringLiteral("demoCardContent"))->isVisible());
    EXPECT_LT(empty->height(), card->height());
    EXPECT_TRUE(longCard.warnings.isEmpty() && emptyCard.warnings.isEmpty()) << longCard.warnings.join(QLatin1Char('\n')).toStdString();
}

// How far apart two colours are: the largest difference of their channels, 0 to 255.
int channelDelta(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The smallest rectangle of `area` (scene points) holding every pixel of `frame` that stands
// out from `background`: what an item drew there; empty where it drew nothing.
QRect inkIn(const QImage& frame, QRectF area, QColor background)
{
    const qreal ratio = frame.devicePixelRatio();
    QRect ink;
    const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect().intersected(frame.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (channelDelta(frame.pixelColor(x, y), background) > 24)
                ink |= QRect(int(x / ratio), int(y / ratio), 1, 1);
        }
    }
    return ink;
}

QRectF sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// An entrance as a view plays it: each item clear (and `drop` points down) until its delay is
// out, then coming in on its spring, at rest two seconds later. The frames at the moments
// around each delay are checked for what they draw where the item rests, and kept.
struct EntranceItem {
    const char* name;
    int delayMs;
    double drop;
    // Where it comes in from, scaled about its centre (1: not scaled).
    double fromScale = 1;
    // The points at its top that the item above reaches as it comes in (its descenders, its
    // glow): left out where the frames are looked at for what this item draws.
    double sharedTop = 0;
};

void expectEntrance(OnVirtualTime& screen, const QList<EntranceItem>& items, const QString& pictures)
{
    const QColor background = screen.view->window.color();
    QList<QQuickItem*> found;
    for (const EntranceItem& entry : items) {
        found << screen.item(entry.name);
        ASSERT_NE(found.last(), nullptr) << entry.name;
    }
    // At rest first, on a copy of the clock's moments: where each item ends.
    QList<int> moments{0};
    for (const EntranceItem& entry : items)
        moments << entry.delayMs - 20 << entry.delayMs + 150;
    std::sort(moments.begin(), moments.end());
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    struct Seen {
        int ms;
        QImage frame;
        QList<double> opacity, middle, scale;
    };
    QList<Seen> seen;
    for (int ms : moments) {
        Seen now{ms, screen.frameAt(ms), {}, {}, {}};
        for (QQuickItem* item : found) {
            now.opacity << item->opacity();
            now.middle << item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).y();
            now.scale << item->scale();
        }
        test::keepScreenshot(now.frame, QStringLiteral("%1-%2ms").arg(pictures).arg(ms));
        seen << now;
    }
    const QImage rest = screen.frameAt(2200);
    test::keepScreenshot(rest, pictures + QStringLiteral("-rest"));
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].name);
        QQuickItem* item = found[i];
        EXPECT_DOUBLE_EQ(item->opacity(), 1.0);
        EXPECT_DOUBLE_EQ(item->scale(), 1.0);
        const double restMiddle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).y();
        const QRectF restArea = sceneRect(item).adjusted(0, items[i].sharedTop, 0, 0);
        const QRect restInk = inkIn(rest, restArea, background);
        EXPECT_FALSE(restInk.isEmpty()) << "draws nothing at rest";
        for (const Seen& now : seen) {
            SCOPED_TRACE(now.ms);
            if (now.ms < items[i].delayMs) {
                EXPECT_EQ(now.opacity[i], 0.0);
                EXPECT_NEAR(now.middle[i], restMiddle + items[i].drop, 1e-6);
                EXPECT_DOUBLE_EQ(now.scale[i], items[i].fromScale);
                EXPECT_TRUE(inkIn(now.frame, restArea, background).isEmpty()) << "drawn before its delay";
            } else if (now.ms == items[i].delayMs + 150) {
                // On its way: partly there, still low (or small), drawn fainter than at rest.
                EXPECT_GT(now.opacity[i], 0.2);
                EXPECT_LT(now.opacity[i], 1.0);
                if (items[i].drop > 0) {
                    EXPECT_GT(now.middle[i], restMiddle + 0.5);
                    EXPECT_LT(now.middle[i], restMiddle + items[i].drop);
                    const QRect ink = inkIn(now.frame, restArea.adjusted(0, 0, 0, items[i].drop), background);
                    EXPECT_GT(ink.top(), restInk.top()) << "the text is not lower than where it rests";
                }
                if (items[i].fromScale != 1) {
                    EXPECT_GT(now.scale[i], items[i].fromScale);
                    EXPECT_LT(now.scale[i], 1.0);
                }
            }
        }
    }
}

// The tour comes in item by item: the heading 0.1 s after the screen (from 12 points down), the
// hint at 0.2 s (from 10 down), the carousel at 0.3 s and the dots at 0.4 s, each from clear.
TEST(OnboardingViewsQml, TheTourComesInItemByItem)
{
    SetupScreenOnScreen screen(QStringLiteral("OnboardingV2Discover.qml"));
    ASSERT_TRUE(screen.view->root) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
    expectEntrance(screen, {{"discoverHeading", 100, 12}, {"discoverHint", 200, 10, 1, 14}, {"carousel", 300, 0}, {"featureDots", 400, 0}},
                   QStringLiteral("onboarding-discover-entrance"));
    EXPECT_TRUE(screen.view->warnings.isEmpty()) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
}

// The welcome comes in item by item: the orb 0.1 s after the screen, growing from 0.85, the name
// at 0.3 s rising from 10 points down, the two lines at 0.5 s rising from 16 down, each from clear.
TEST(OnboardingViewsQml, TheWelcomeComesInItemByItem)
{
    SetupScreenOnScreen screen(QStringLiteral("OnboardingV2Welcome.qml"));
    ASSERT_TRUE(screen.view->root) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
    expectEntrance(screen, {{"welcomeOrb", 100, 0, 0.85}, {"welcomeLogo", 300, 10}, {"welcomeText", 500, 16}},
                   QStringLiteral("onboarding-welcome-entrance"));
    EXPECT_TRUE(screen.view->warnings.isEmpty()) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
}

// On the screen of the largest card the orb has its full 280 point frame; on the smallest card's
// it gives up height first, so that the name and the two lines show whole inside the screen.
TEST(OnboardingViewsQml, TheWelcomesTextShowsWholeOnEveryCardSize)
{
    const struct {
        QSize screen;
        bool fullOrb;
    } cases[] = {{{920, 536}, true}, {{580, 448}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.height());
        SetupScreenOnScreen screen(QStringLiteral("OnboardingV2Welcome.qml"), c.screen);
        ASSERT_TRUE(screen.view->root) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
        screen.at(2000);
        auto* page = qobject_cast<QQuickItem*>(screen.view->root.get());
        QQuickItem* frame = screen.item("welcomeOrbFrame");
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->height() == 280, c.fullOrb) << frame->height();
        EXPECT_GE(frame->height(), 140);
        for (const char* name : {"welcomeOrbFrame", "welcomeLogo", "welcomeTitle", "welcomeSubtitle"}) {
            QQuickItem* item = screen.item(name);
            ASSERT_TRUE(item) << name;
            const QRectF inPage = item->mapRectToItem(page, QRectF(0, 0, item->width(), item->height()));
            EXPECT_GE(inPage.top(), 0) << name;
            EXPECT_LE(inPage.bottom(), page->height()) << name;
        }
        test::keepScreenshot(screen.view->window.grabWindow(), QStringLiteral("onboarding-welcome-%1x%2").arg(c.screen.width()).arg(c.screen.height()));
    }
}

// The welcome's orb stands in its 280 point frame, recording at 0.7 of its speed, and breathes: a
// step every 0.15 s, its level swinging between 0.14 and 0.32, one breath about every 4.3 s. It
// holds still while the desktop asks for less motion and while its window is hidden, and goes on
// when it may move again; once the screen goes nothing of it is left scheduled.
TEST(OnboardingViewsQml, TheWelcomesOrbBreathesWhileItMoves)
{
    InMemoryReduceMotionSetting motion;
    setDesktopReduceMotionForTesting(&motion);
    const std::shared_ptr<void> restore(nullptr, [](void*) { setDesktopReduceMotionForTesting(nullptr); });
    SetupScreenOnScreen screen(QStringLiteral("OnboardingV2Welcome.qml"));
    ASSERT_TRUE(screen.view->root) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
    QQuickItem* orb = screen.item("welcomeOrb");
    QQuickItem* frame = screen.item("welcomeOrbFrame");
    ASSERT_TRUE(orb && frame);
    EXPECT_TRUE(orb->property("isRecording").toBool());
    EXPECT_EQ(orb->property("appState").toString(), QStringLiteral("recording"));
    EXPECT_DOUBLE_EQ(orb->property("speedMultiplier").toDouble(), 0.7);
    EXPECT_FALSE(orb->property("useCompactWaveformOverlay").toBool());
    screen.at(2000);
    EXPECT_EQ(frame->width(), 280);
    EXPECT_EQ(frame->height(), 280);
    // At its own size in the middle of the frame.
    EXPECT_DOUBLE_EQ(orb->scale(), 1);
    EXPECT_EQ(orb->mapToItem(frame, QPointF(orb->width() / 2, orb->height() / 2)), QPointF(140, 140));
    EXPECT_TRUE(orb->property("clockRunning").toBool()) << "the orb moves";

    const auto level = [&] { return orb->property("audioLevel").toDouble(); };
    // A breath's highest levels, and when they came.
    QList<int> peaks;
    double low = 1, high = 0;
    screen.at(2010);
    double before = level(), last = level();
    for (int ms = 2160; ms <= 11000; ms += 150) {
        screen.at(ms);
        const double now = level();
        EXPECT_GE(now, 0.14) << ms;
        EXPECT_LE(now, 0.32) << ms;
        EXPECT_NE(now, last) << ms << ": a step every 0.15 s";
        if (last > before && last > now)
            peaks << ms - 150;
        low = std::min(low, now);
        high = std::max(high, now);
        before = last;
        last = now;
    }
    EXPECT_LT(low, 0.145);
    EXPECT_GT(high, 0.315);
    ASSERT_GE(peaks.size(), 2);
    for (qsizetype i = 1; i < peaks.size(); ++i)
        EXPECT_NEAR(peaks[i] - peaks[i - 1], 4300, 160) << "a breath";

    // Less motion asked for: the orb holds its still pose and its level.
    motion.set(true);
    test::processEvents();
    EXPECT_FALSE(orb->property("clockRunning").toBool());
    const double still = level();
    screen.at(13000);
    EXPECT_EQ(level(), still);
    motion.set(false);
    test::processEvents();
    EXPECT_TRUE(orb->property("clockRunning").toBool());
    screen.at(13400);
    EXPECT_NE(level(), still);

    // Hidden, nothing ticks; shown again it breathes on; gone, nothing is scheduled.
    screen.view->window.hide();
    test::processEvents();
    EXPECT_FALSE(orb->property("clockRunning").toBool());
    const double hidden = level();
    screen.at(15000);
    EXPECT_EQ(level(), hidden);
    EXPECT_EQ(screen.scheduler.pendingCount(), 0);
    screen.view->window.show();
    test::processEvents();
    screen.at(15400);
    EXPECT_NE(level(), hidden);
    screen.view->root.reset();
    test::processEvents();
    EXPECT_EQ(screen.scheduler.pendingCount(), 0);
    EXPECT_TRUE(screen.view->warnings.isEmpty()) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
}

// Behind each card's symbol its accent stands at its full size (idle animations are off): the
// pulse a blurred disc of the card's first colour swollen to 1.3 of its 100-point frame, the glow
// a disc lit from its middle and cut at 1.15 of the frame, the wave five bars 3 apart, 18, 26, 34,
// 18 and 26 tall. A step to another card replaces it: the new one fades in while the old one
// fades out.
TEST(OnboardingViewsQml, EachTourCardHasItsAccentBehindItsSymbol)
{
    SetupScreenOnScreen screen(QStringLiteral("OnboardingV2Discover.qml"));
    ASSERT_TRUE(screen.view->root) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
    const QColor background = screen.view->window.color();
    QObject* discover = screen.view->root.get();
    int ms = 1500;
    screen.at(ms);
    const auto shownCard = [&]() -> QQuickItem* {
        const QList<QQuickItem*> cards = itemsNamed(discover, QStringLiteral("featureCard"));
        return cards.size() == 1 ? cards.first() : nullptr;
    };
    const struct {
        int index;
        const char* style;
        // Distances from the accent's middle, to the right, where it tints the backdrop and where
        // it no longer does.
        QList<int> tinted, clear;
    } cards[] = {
        {1, "pulse", {50, 60, 70}, {100}},
        {2, "glow", {30, 40, 50}, {62, 100}},
        {0, "wave", {}, {40, 100}},
    };
    for (const auto& card : cards) {
        SCOPED_TRACE(card.style);
        QMetaObject::invokeMethod(discover, "show", Q_ARG(QVariant, card.index), Q_ARG(QVariant, 0.8));
        // Half-way through the step both cards show, crossing.
        screen.at(ms += 60);
        const QList<QQuickItem*> leaving = itemsNamed(discover, QStringLiteral("leavingFeatureCard"));
        ASSERT_EQ(leaving.size(), 1);
        ASSERT_NE(shownCard(), nullptr);
        EXPECT_GT(shownCard()->opacity(), 0.0);
        EXPECT_LT(shownCard()->opacity(), 1.0);
        EXPECT_LT(shownCard()->scale(), 1.0);
        EXPECT_GT(shownCard()->scale(), 0.98);
        EXPECT_LT(leaving.first()->opacity(), 1.0);
        const QImage frame = screen.frameAt(ms += 1500);
        test::keepScreenshot(frame, QStringLiteral("onboarding-discover-accent-%1").arg(QString::fromLatin1(card.style)));
        EXPECT_TRUE(itemsNamed(discover, QStringLiteral("leavingFeatureCard")).isEmpty()) << "the card before stayed";
        QQuickItem* shown = shownCard();
        ASSERT_NE(shown, nullptr);
        QQuickItem* accent = itemsNamed(shown, QStringLiteral("featureAccent")).value(0);
        ASSERT_NE(accent, nullptr);
        EXPECT_EQ(accent->property("style").toString(), QString::fromLatin1(card.style));
        EXPECT_EQ(accent->size(), QSizeF(100, 100));
        const QPointF middle = accent->mapToScene(QPointF(50, 50));
        for (int d : card.tinted) {
            const QColor at = frame.pixelColor((middle + QPointF(d, 0)).toPoint());
            EXPECT_GE(channelDelta(at, background), 4) << "no tint " << d << " points out";
        }
        for (int d : card.clear) {
            const QColor at = frame.pixelColor((middle + QPointF(d, 0)).toPoint());
            EXPECT_LE(channelDelta(at, background), 1) << "tinted " << d << " points out";
        }
        if (QString::fromLatin1(card.style) == QStringLiteral("wave")) {
            const QList<QQuickItem*> bars = itemsNamed(accent, QStringLiteral("waveBar"));
            ASSERT_EQ(bars.size(), 5);
            const double heights[] = {18, 26, 34, 18, 26};
            for (int i = 0; i < 5; ++i) {
                EXPECT_DOUBLE_EQ(bars[i]->height(), heights[i]) << i;
                EXPECT_DOUBLE_EQ(bars[i]->width(), 3) << i;
                EXPECT_NEAR(bars[i]->mapToScene(QPointF(1.5, bars[i]->height() / 2)).y(), middle.y(), 1e-6) << i;
                if (i > 0)
                    EXPECT_DOUBLE_EQ(bars[i]->x() - bars[i - 1]->x(), 6) << i;
            }
        }
    }
    EXPECT_TRUE(screen.view->warnings.isEmpty()) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
}

// A feature without colours has a clear accent: nothing shows behind its symbol.
TEST(OnboardingViewsQml, ACardWithoutColoursHasAClearAccent)
{
    Standalone shown(QStringLiteral("FeatureCardView.qml"),
                     {{QStringLiteral("feature"), QVariantMap{{QStringLiteral("icon"), QStringLiteral("globe")},
                                                              {QStringLiteral("title"), QStringLiteral("Colourless")},
                                                              {QStringLiteral("tagline"), QStringLiteral("No colours.")},
                                                              {QStringLiteral("gradientColors"), QVariantList{}},
                                                              {QStringLiteral("accentAnimation"), QStringLiteral("pulse")}}}},
                     QSize(556, 336));
    ASSERT_TRUE(shown.root) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    qobject_cast<QQuickItem*>(shown.root.get())->setSize(QSizeF(556, 336));
    test::processEvents();
    QQuickItem* accent = shown.item(QStringLiteral("featureAccent"));
    ASSERT_NE(accent, nullptr);
    EXPECT_EQ(accent->property("color").value<QColor>().alpha(), 0);
    const QImage frame = shown.window.grabWindow();
    const QPointF middle = accent->mapToScene(QPointF(50, 50));
    for (int d : {35, 50, 60, 70})
        EXPECT_LE(channelDelta(frame.pixelColor((middle + QPointF(d, 0)).toPoint()), shown.window.color()), 1) << d;
    EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(QLatin1Char('\n')).toStdString();
}

// The celebration comes in: the orb group 0.1 s after the screen (from clear, scaled to 0.85),
// the message at 0.4 s (from 16 points down) and the shortcuts at 0.6 s (from 12 down).
TEST(OnboardingViewsQml, TheCelebrationComesInItemByItem)
{
    SetupScreenOnScreen screen(QStringLiteral("OnboardingV2Celebration.qml"));
    ASSERT_TRUE(screen.view->root) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
    expectEntrance(screen, {{"orbGroup", 100, 0, 0.85}, {"celebrationMessage", 400, 16, 1, 24}, {"shortcutPills", 600, 12}},
                   QStringLiteral("onboarding-celebration-entrance"));
    EXPECT_TRUE(screen.view->warnings.isEmpty()) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
}

// Thirty dots of confetti, 4 to 8 points across in the five colours, start 50 to 200 points above
// the middle of the orb group and at most 180 to either side; 2.5 s later every one is clear and
// 150 to 450 points below that middle. The green check pops in over the orb only after 0.4 s.
TEST(OnboardingViewsQml, TheConfettiFallsThroughTheOrbAndTheCheckPopsIn)
{
    SetupScreenOnScreen screen(QStringLiteral("OnboardingV2Celebration.qml"));
    ASSERT_TRUE(screen.view->root) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
    const QColor background = screen.view->window.color();
    const QList<QColor> colours{Theme::shared().ploxenAccent(), Theme::shared().ploxenCyan(), Theme::shared().ploxenGreen(),
                                Theme::shared().ploxenBlue(), Theme::shared().ploxenYellow()};
    QQuickItem* group = screen.item("orbGroup");
    QQuickItem* check = screen.item("celebrationCheck");
    ASSERT_TRUE(group && check);
    const QList<QQuickItem*> dots = screen.view->items(QStringLiteral("confettiDot"));
    ASSERT_EQ(dots.size(), 30);
    // Offsets from the group's middle in its own points (the group comes in scaled).
    const auto offset = [&](QQuickItem* dot) { return group->mapFromItem(dot, QPointF(dot->width() / 2, dot->height() / 2)) - QPointF(group->width() / 2, group->height() / 2); };
    QList<QPointF> starts;
    for (QQuickItem* dot : dots) {
        EXPECT_GE(dot->width(), 4);
        EXPECT_LE(dot->width(), 8);
        EXPECT_EQ(dot->width(), dot->height());
        EXPECT_TRUE(colours.contains(dot->property("color").value<QColor>())) << dot->property("color").value<QColor>().name().toStdString();
        const QPointF at = offset(dot);
        EXPECT_GE(at.x(), -180);
        EXPECT_LE(at.x(), 180);
        EXPECT_GE(at.y(), -200);
        EXPECT_LE(at.y(), -50);
        starts << at;
    }
    EXPECT_FALSE(check->isVisible());
    // Once the group shows, the dots above the orb's glow draw in their colours.
    const QImage early = screen.frameAt(300);
    test::keepScreenshot(early, QStringLiteral("onboarding-celebration-confetti-300ms"));
    int drawn = 0;
    int above = 0;
    for (QQuickItem* dot : dots) {
        if (offset(dot).y() > -120 || dot->opacity() < 0.5)
            continue;
        ++above;
        const QPointF middle = dot->mapToScene(QPointF(dot->width() / 2, dot->height() / 2));
        drawn += channelDelta(early.pixelColor(middle.toPoint()), background) > 24 ? 1 : 0;
    }
    EXPECT_EQ(drawn, above);
    screen.at(390);
    EXPECT_FALSE(check->isVisible());
    screen.at(550);
    EXPECT_TRUE(check->isVisible());
    EXPECT_GT(check->scale(), 0.05);
    test::keepScreenshot(screen.frameAt(1000), QStringLiteral("onboarding-celebration-confetti-1000ms"));

    const QImage fallen = screen.frameAt(2520);
    for (qsizetype i = 0; i < dots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dots[i]->opacity(), 0.0);
        const QPointF at = offset(dots[i]);
        EXPECT_GE(at.y(), 150);
        EXPECT_LE(at.y(), 450);
        EXPECT_GE(at.y() - starts[i].y(), 350 - 1e-6);
        EXPECT_LE(at.y() - starts[i].y(), 500 + 1e-6);
        EXPECT_LE(std::abs(at.x() - starts[i].x()), 60 + 1e-6);
    }
    // Nothing is left of them where they lie: the frame there is the one of a second later.
    const QImage later = screen.frameAt(3520);
    test::keepScreenshot(later, QStringLiteral("onboarding-celebration-rest"));
    for (QQuickItem* dot : dots) {
        const QPoint middle = dot->mapToScene(QPointF(dot->width() / 2, dot->height() / 2)).toPoint();
        if (screen.view->window.contentItem()->contains(middle))
            EXPECT_EQ(fallen.pixelColor(middle), later.pixelColor(middle));
    }
    EXPECT_DOUBLE_EQ(check->scale(), 1.0);
    EXPECT_DOUBLE_EQ(check->opacity(), 1.0);
    EXPECT_EQ(check->property("name").toString(), QStringLiteral("checkmark"));
    EXPECT_TRUE(check->property("known").toBool());
    EXPECT_EQ(check->property("color").value<QColor>(), Theme::shared().ploxenGreen());
    EXPECT_TRUE(screen.view->warnings.isEmpty()) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
}

// While the screen shows, the orb's level changes every 0.8 s, always between 0.35 and 0.65;
// when its window hides, or the screen goes, the glow's clock stops at once, nothing of the
// screen is left scheduled and the level changes no more.
TEST(OnboardingViewsQml, TheOrbsGlowWandersWhileTheCelebrationShowsAndStopsWhenItGoes)
{
    SetupScreenOnScreen screen(QStringLiteral("OnboardingV2Celebration.qml"));
    ASSERT_TRUE(screen.view->root) << screen.view->warnings.join(QLatin1Char('\n')).toStdString();
    QQuickItem* orb = screen.item("celebrationOrb");
    QObject* clock = screen.view->root->findChild<QObject*>(QStringLiteral("orbGlowTimer"));
    ASSERT_TRUE(orb && clock);
    EXPECT_EQ(orb->property("appState").toString(), QStringLiteral("idle"));
    EXPECT_FALSE(orb->property("isRecording").toBool());
    EXPECT_DOUBLE_EQ(orb->property("speedMultiplier").toDouble(), 0.4);
    EXPECT_TRUE(orb->property("animationActive").toBool());
    const auto level = [&] { return orb->property("audioLevel").toDouble(); };
    screen.at(790);
    EXPECT_DOUBLE_EQ(level(), 0.5);
    QList<double> levels;
    for (int tick = 1; tick <= 6; ++tick) {
        // Between two ticks the level eases for 0.6 s, then holds.
        screen.at(800 * tick + 100);
        const double easing = level();
        screen.at(800 * tick + 650);
        levels << level();
        EXPECT_GE(levels.last(), 0.35) << tick;
        EXPECT_LE(levels.last(), 0.65) << tick;
        if (levels.size() > 1) {
            EXPECT_NE(levels.last(), levels[levels.size() - 2]) << tick;
            EXPECT_NE(easing, levels.last()) << tick << ": no ease";
        }
        screen.at(800 * tick + 790);
        EXPECT_EQ(level(), levels.last()) << tick;
    }
    EXPECT_TRUE(clock->property("running").toBool());

    // The window hides: nothing ticks, nothing is scheduled, the level stays.
    screen.view->window.hide();
    test::processEvents();
    EXPECT_FALSE(clock->property("running").toBool());
    screen.at(800 * 8);
    EXPECT_EQ(screen.scheduler.pendingCount(), 0);
    const double hidden = level();
    screen.at(800 * 12);
    EXPECT_EQ(level(), hidden);

    // Shown again, it wanders on; the screen goes, and it stops for good.
    screen.view->window.show();
    test::processEvents();
    EXPECT_TRUE(clock->property("running").toBool());
    screen.at(800 * 14);
    EXPECT_NE(level(), hidden);
    screen.view->root.reset();
    test::processEvents();
    EXPECT_EQ(screen.scheduler.pendingCount(), 0);
}

}  // namespace
}  // namespace ploxen
