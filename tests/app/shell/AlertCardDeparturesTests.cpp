// Every alert card a user meets, put away each way a card goes without one of its own buttons: a
// press elsewhere, Escape, the window manager's close, and an answer panel or the agent's panel
// coming over it. The real
// cards (offscreen) report to their real owners on virtual time. Each time the owner hears of it
// and what the user sees afterwards agrees: the alarm is silent, and either nothing of the alert
// is left at the notch and the owner counts no alert as showing (a reminder left open then comes
// back with its alarm once its two quiet minutes are over, not before), or, for a finished
// countdown only one of the application's panels came over, the notch and the owner (whom the
// tray menu asks) keep it pending until the user answers it there. The panels under the notch that close by
// themselves (the timer card, the answer panel) tell their owner the same ways.

#include "app/shell/TimerPresentation.h"

#include "agent/AgentConversationManager.h"
#include "notes/reminders/NoteReminderManager.h"
#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/WorkTimerEngine.h"
#include "platform/Clipboard.h"
#include "platform/InMemoryGlobalPointerMonitor.h"
#include "support/FakeSettingsServices.h"
#include "support/PanelSamples.h"
#include "ui/agent/AgentResultPanelController.h"
#include "ui/notch/TimerNotch.h"
#include "ui/reminders/ReminderAuroraPopupController.h"
#include "ui/research/NotchResearchPanelController.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/CountdownAuroraPopupController.h"
#include "ui/timers/FloatingCardWindow.h"
#include "ui/timers/NotchTimerPanelController.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace ploxen;

namespace {

const QRectF kScreen(0, 0, 1280, 800);
const QRectF kNotch(490, 0, 300, 38);
const QPoint kElsewhere(30, 780);

enum class Way { clickOutside, escape, windowManagerClose, coveredByAnswerPanel, coveredByAgentPanel };

const char* wayName(Way way)
{
    switch (way) {
    case Way::clickOutside: return "a press elsewhere";
    case Way::escape: return "Escape";
    case Way::windowManagerClose: return "the window manager's close";
    case Way::coveredByAnswerPanel: return "an answer panel over it";
    case Way::coveredByAgentPanel: return "the agent's panel over it";
    }
    return "";
}

// The alarm as the user hears it: the loop of one owner, started and stopped.
struct Alarm final : SoundLoopService {
    QStringList playing;
    void play(const QString& owner) { playing << owner; }
    void stopLoop(std::optional<LoopOwner> owner) override
    {
        if (!owner || owner == LoopOwner::reminderDue)
            playing.removeAll(QStringLiteral("reminder"));
        if (!owner || owner == LoopOwner::countdownDue)
            playing.removeAll(QStringLiteral("countdown"));
    }
};

// The pill at the notch: what it shows now, in words.
struct Notch final : ReminderNotchView, TimerNotch {
    QString shows;
    // The stop of the timer the notch shows.
    Action stop;
    void showReminderCompact(const QString& text, double, std::function<void()>, std::function<void()>) override
    {
        shows = QStringLiteral("reminder ") + text;
    }
    void hideReminderCompact(bool) override
    {
        if (shows.startsWith(QStringLiteral("reminder")))
            shows.clear();
    }
    void showCountdownCompact(const std::optional<QString>& label, WorkTimerState state, double, Action, Action, Action onStop) override
    {
        stop = std::move(onStop);
        shows = QStringLiteral("countdown %1 %2").arg(label.value_or(QStringLiteral("-")), toString(state));
    }
    void showWorkTimerCompact(const QString& task, WorkTimerState, double, Action, Action, Action) override
    {
        shows = QStringLiteral("work ") + task;
    }
    void hideWorkTimerCompact(bool) override
    {
        if (!shows.startsWith(QStringLiteral("reminder")))
            shows.clear();
    }
};

// A signed-in account on virtual time, the screen's cards on the same clock, and the answer panel
// and the agent's panel that can come over them.
struct Desk {
    test::SignedIn t;
    SettingsStore& store = t.make();
    Alarm alarm;
    Notch notch;
    InMemoryGlobalPointerMonitor cardPointer;
    InMemoryGlobalPointerMonitor answerPointer;
    std::unique_ptr<NotchResearchPanelController> answers;
    AccountDataLease lease{QUuid::createUuid(), QUuid::createUuid()};
    InMemoryClipboard clipboard;
    std::unique_ptr<AgentConversationManager> conversation;
    std::unique_ptr<AgentResultPanelController> agentPanel;

    Desk()
    {
        setUiFrameSchedulerForTesting(&t.h.time.scheduler());
        NotchResearchPanelController::Services services;
        services.pointer = &answerPointer;
        services.notchArea = [] { return kNotch; };
        services.openLink = [](const QUrl&) {};
        services.clearConversationContext = [] {};
        answers = std::make_unique<NotchResearchPanelController>(std::move(services));
        AgentConversationManager::Operations operations;
        operations.currentLease = [this] { return lease; };
        operations.isCurrent = [this](const AccountDataLease& l) { return l == lease; };
        conversation = std::make_unique<AgentConversationManager>(operations, t.h.time.clock());
        agentPanel = std::make_unique<AgentResultPanelController>(
            AgentResultPanelController::Services{*conversation, &clipboard, {}, [] { return std::optional<QRect>(kScreen.toRect()); }});
    }
    ~Desk()
    {
        agentPanel.reset();
        conversation.reset();
        answers.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    Date now() { return Date::fromDateTime(t.h.time.clock().wallNow()); }
    void advance(double seconds) { t.h.time.advance(secondsToDuration(seconds)); }

    void showAnswer() { answers->show(test::sampleResearchList()); }

    // Puts `card` away the way the user did.
    void putAway(FloatingCardWindow& card, InMemoryGlobalPointerMonitor& pointer, Way way)
    {
        switch (way) {
        case Way::clickOutside:
            ASSERT_TRUE(pointer.press(kElsewhere)) << "nobody listens for a press elsewhere";
            break;
        case Way::escape: {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(card.window(), &escape);
            break;
        }
        case Way::windowManagerClose:
            // What the window manager's close request becomes in the application.
            card.window()->close();
            break;
        case Way::coveredByAnswerPanel:
            showAnswer();
            break;
        case Way::coveredByAgentPanel:
            agentPanel->show(test::sampleAgentAnswer(), std::nullopt, {});
            break;
        }
        advance(0.6);
    }
};

// One kind of alert card with its owner.
struct AlertScene {
    virtual ~AlertScene() = default;
    // The alert falls due and its card shows, with the alarm.
    virtual void raise() = 0;
    virtual FloatingCardWindow* card() = 0;
    // Whether the owner counts the alert as still waiting for the user.
    virtual bool ownerCountsItShowing() = 0;
    // After the quiet time of an alert put away: whether it is back, and how long that is.
    virtual bool comesBack() = 0;
    virtual double quietSeconds() = 0;
    virtual QString log() = 0;
};

// A due reminder: the manager, its floating card and the notch.
struct ReminderScene final : AlertScene {
    Desk& d;
    ReminderAuroraPopupController popup;
    NoteReminderManager manager;

    explicit ReminderScene(Desk& desk)
        : d(desk)
        , popup(ReminderAuroraPopupController::Services{[this] { d.alarm.play(QStringLiteral("reminder")); },
                                                        [this] { d.alarm.stopLoop(SoundLoopService::LoopOwner::reminderDue); },
                                                        &d.cardPointer, [] { return std::optional<QRectF>(kScreen); },
                                                        QLocale::c(), nullptr})
        , manager({&d.t.h.scope, &d.t.h.time.scheduler(), &d.notch, &popup, &d.alarm})
    {
    }
    void raise() override
    {
        manager.start(d.store);
        d.store.addReminder(QStringLiteral("Stretch"), d.now().addingSeconds(20));
        d.t.h.settle();
        d.advance(20.5);
    }
    FloatingCardWindow* card() override { return popup.window(); }
    bool ownerCountsItShowing() override { return manager.activeReminder().has_value(); }
    bool comesBack() override
    {
        return manager.activeReminder() && popup.isVisible() && d.alarm.playing.contains(QStringLiteral("reminder"))
               && d.notch.shows == QStringLiteral("reminder Stretch");
    }
    double quietSeconds() override { return NoteReminderManager::kDismissQuietSeconds; }
    QString log() override { return d.notch.shows + QStringLiteral(" | alarm: ") + d.alarm.playing.join(','); }
};

// A finished countdown: the timer presentation, its card and the notch.
struct CountdownScene final : AlertScene {
    Desk& d;
    CountdownTimerEngine countdown{CountdownTimerEngine::Services{.settings = &d.store,
                                                                  .accountScope = &d.t.h.scope,
                                                                  .notifications = &d.t.h.notifications,
                                                                  .scheduler = &d.t.h.time.scheduler()}};
    WorkTimerEngine work{WorkTimerEngine::Services{.settings = &d.store, .accountScope = &d.t.h.scope, .scheduler = &d.t.h.time.scheduler()}};
    CountdownAuroraPopupController popup;
    TimerPresentation presentation;

    static TimerPresentation::Services services(CountdownScene& s)
    {
        TimerPresentation::Services services;
        services.countdown = [&s] { return &s.countdown; };
        services.work = [&s] { return &s.work; };
        services.scheduler = &s.d.t.h.time.scheduler();
        services.now = [&s] { return s.d.now(); };
        services.popup = &s.popup;
        services.notch = &s.d.notch;
        services.sounds = &s.d.alarm;
        return services;
    }
    explicit CountdownScene(Desk& desk)
        : d(desk)
        , popup(CountdownAuroraPopupController::Services{[this] { d.alarm.play(QStringLiteral("countdown")); },
                                                         [this] { d.alarm.stopLoop(SoundLoopService::LoopOwner::countdownDue); },
                                                         &d.cardPointer, [] { return std::optional<QRectF>(kScreen); }})
        , presentation(services(*this))
    {
    }
    void raise() override
    {
        countdown.start(5, QStringLiteral("Tea"), d.now());
        presentation.refreshWorkTimerUI();
        d.advance(6);
        // What the application does when the countdown tells it has finished.
        presentation.presentCountdownCompletionAlert(true);
        d.advance(0.5);
    }
    FloatingCardWindow* card() override { return popup.window(); }
    bool ownerCountsItShowing() override { return presentation.pendingCountdownCompletionLabel().has_value(); }
    // A finished countdown put away is over: nothing brings it back.
    bool comesBack() override { return popup.isVisible() || d.alarm.playing.contains(QStringLiteral("countdown")); }
    double quietSeconds() override { return 300; }
    QString log() override { return d.notch.shows + QStringLiteral(" | alarm: ") + d.alarm.playing.join(','); }
};

// What follows a card put away: the alert is dismissed and comes back after its quiet time, it is
// over, or it stays pending (silent, the card gone) at the notch and with the owner.
enum class Afterwards { comesBackAfterQuiet, over, staysPending };

bool coveredByAPanel(Way way)
{
    return way == Way::coveredByAnswerPanel || way == Way::coveredByAgentPanel;
}

struct Kind {
    const char* name;
    std::function<std::unique_ptr<AlertScene>(Desk&)> make;
    // What the notch shows while the alert waits.
    QString notchWhileShowing;
    QString alarm;
    std::function<Afterwards(Way)> afterwards;
};

const Kind kKinds[] = {
    {"a due reminder's card", [](Desk& d) { return std::make_unique<ReminderScene>(d); }, QStringLiteral("reminder Stretch"),
     QStringLiteral("reminder"), [](Way) { return Afterwards::comesBackAfterQuiet; }},
    // Only the user's own hand ends a finished countdown; one of the application's panels coming
    // over its card does not.
    {"a finished countdown's card", [](Desk& d) { return std::make_unique<CountdownScene>(d); }, QStringLiteral("countdown Tea idle"),
     QStringLiteral("countdown"), [](Way way) { return coveredByAPanel(way) ? Afterwards::staysPending : Afterwards::over; }},
};

const Way kWays[] = {Way::clickOutside, Way::escape, Way::windowManagerClose, Way::coveredByAnswerPanel, Way::coveredByAgentPanel};

TEST(AlertCardDepartures, EveryAlertCardPutAwayTellsItsOwnerAndTheAlertComesBackOrEndsAsItShould)
{
    for (const Kind& kind : kKinds) {
        for (const Way way : kWays) {
            SCOPED_TRACE(std::string(kind.name) + " put away by " + wayName(way));
            Desk d;
            const std::unique_ptr<AlertScene> scene = kind.make(d);
            scene->raise();
            ASSERT_NE(scene->card(), nullptr);
            ASSERT_NE(scene->card()->card(), nullptr) << scene->card()->buildError().toStdString();
            ASSERT_TRUE(scene->card()->isVisible());
            ASSERT_TRUE(d.alarm.playing.contains(kind.alarm)) << scene->log().toStdString();
            ASSERT_EQ(d.notch.shows, kind.notchWhileShowing);
            ASSERT_TRUE(scene->ownerCountsItShowing());

            const Afterwards afterwards = kind.afterwards(way);
            const bool pending = afterwards == Afterwards::staysPending;
            d.putAway(*scene->card(), d.cardPointer, way);
            EXPECT_FALSE(scene->card()->isVisible()) << "the card is still on screen";
            EXPECT_FALSE(d.alarm.playing.contains(kind.alarm)) << "the alarm rings on";
            EXPECT_EQ(scene->ownerCountsItShowing(), pending) << "what the owner (and the tray menu) counts as waiting";
            EXPECT_EQ(d.notch.shows, pending ? kind.notchWhileShowing : QString()) << "what the notch shows";
            if (way == Way::coveredByAnswerPanel)
                EXPECT_TRUE(d.answers->isVisible()) << "the answer panel went as well";
            if (way == Way::coveredByAgentPanel)
                EXPECT_TRUE(d.agentPanel->isVisible()) << "the agent's panel went as well";

            // Quiet until its time; then a reminder left open rings again, a countdown stays as it
            // was left: over, or pending at the notch.
            d.advance(scene->quietSeconds() - 1);
            EXPECT_FALSE(scene->comesBack()) << "back before its quiet time ended: " << scene->log().toStdString();
            d.advance(2);
            EXPECT_EQ(scene->comesBack(), afterwards == Afterwards::comesBackAfterQuiet) << scene->log().toStdString();
            EXPECT_EQ(scene->ownerCountsItShowing(), afterwards != Afterwards::over) << scene->log().toStdString();
            if (!pending)
                continue;
            EXPECT_EQ(d.notch.shows, kind.notchWhileShowing) << "the notch let the finished countdown go";
            // The user's own answer at the notch ends it.
            ASSERT_TRUE(d.notch.stop);
            d.notch.stop();
            d.advance(0.5);
            EXPECT_FALSE(scene->ownerCountsItShowing());
            EXPECT_TRUE(d.notch.shows.isEmpty()) << d.notch.shows.toStdString();
        }
    }
}

// The panels under the notch that close by themselves: the timer card (showing a finished
// countdown) and the answer panel. Each way tells the owner once, and the window goes.
TEST(AlertCardDepartures, ThePanelsUnderTheNotchTellTheirOwnerEveryWayTheyClose)
{
    const Way ways[] = {Way::clickOutside, Way::escape, Way::windowManagerClose};
    for (const Way way : ways) {
        SCOPED_TRACE(wayName(way));
        {
            Desk d;
            InMemoryGlobalPointerMonitor pointer;
            NotchTimerPanelController timerCard({&pointer, [] { return kNotch; }});
            int closed = 0;
            timerCard.showIfNeeded(QStringLiteral("Tea"), NotchTimerMode::countdown, WorkTimerState::idle, 0, std::nullopt, {}, {}, {},
                                   [&] { ++closed; });
            d.advance(0.5);
            ASSERT_TRUE(timerCard.isVisible());
            d.putAway(*timerCard.window(), pointer, way);
            EXPECT_FALSE(timerCard.isVisible()) << "the timer card";
            EXPECT_EQ(closed, 1) << "the timer card";
        }
        {
            Desk d;
            int closed = 0;
            NotchResearchPanelController::Request request = test::sampleResearchList();
            request.onDidClose = [&] { ++closed; };
            d.answers->show(std::move(request));
            d.advance(0.5);
            ASSERT_TRUE(d.answers->isVisible());
            d.putAway(*d.answers->window(), d.answerPointer, way);
            EXPECT_FALSE(d.answers->isVisible()) << "the answer panel";
            EXPECT_EQ(closed, 1) << "the answer panel";
        }
    }
}

}  // namespace
