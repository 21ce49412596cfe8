// Every alert card a user meets, put away each way a card goes without one of its own buttons: a
// press elsewhere, Escape on the card the user turned to, an
// Escape pressed in another application's field, the window manager's close, and an answer panel
// or the agent's panel coming over it. The real
// cards (offscreen) report to their real owners on virtual time. Each time the owner hears of it
// and what the user sees afterwards agrees: the alarm is silent, and either nothing of the alert
// is left at the notch and the owner counts no alert as showing (a reminder left open then comes
// back with its alarm once its two quiet minutes are over, not before; a finished countdown closed
// with Escape on its own card is over), or, for a finished countdown put away any other way, the
// notch and the owner (whom the tray menu asks) keep it pending until the user answers it there.
// The panels under the notch that close by
// themselves (the timer card, the answer panel) tell their owner the same ways. A finished
// countdown left pending, chosen at the notch or in the tray menu, shows its own card again, never
// an idle timer's, and comes with the keyboard; and a reminder's card and a finished countdown's up
// at once stand apart, both answerable, the answer to one no departure of the other.

#include "app/shell/TimerPresentation.h"

#include "app/shell/StatusMenuModel.h"
#include "app/shell/WorkTimerMenu.h"

#include "audio/SoundManager.h"

#include "agent/AgentConversationManager.h"
#include "notes/reminders/NoteReminderManager.h"
#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/WorkTimerEngine.h"
#include "platform/Clipboard.h"
#include "platform/InMemoryGlobalPointerMonitor.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/PanelSamples.h"
#include "support/SilentSoundPlayers.h"
#include "ui/agent/AgentResultPanelController.h"
#include "ui/notch/FakeNotchCompactPanel.h"
#include "ui/notch/NotchPresentationCoordinator.h"
#include "ui/notch/TimerNotch.h"
#include "ui/overlay/CommandHintBanner.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/reminders/ReminderAuroraPopupController.h"
#include "ui/research/NotchResearchPanelController.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/CountdownAuroraPopupController.h"
#include "ui/timers/FloatingCardWindow.h"
#include "ui/timers/NotchTimerPanelController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

using namespace ploxen;

namespace {

const QRectF kScreen(0, 0, 1280, 800);
const QRectF kNotch(490, 0, 300, 38);
const QPoint kElsewhere(30, 780);

enum class Way {
    clickOutside,
    escape,
    escapeInAnotherApplication,
    windowManagerClose,
    coveredByAnswerPanel,
    coveredByAgentPanel
};

const char* wayName(Way way)
{
    switch (way) {
    case Way::clickOutside: return "a press elsewhere";
    case Way::escape: return "Escape on the card";
    case Way::escapeInAnotherApplication: return "Escape in another application's field";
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
    void showReminderCompact(const QString& text, double, Date, std::function<void()>, std::function<void()>) override
    {
        shows = QStringLiteral("reminder ") + text;
    }
    void showReminderCompact(const QString& text, double, std::optional<Date>, Action, Action) override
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
    void showFinishedCountdownCompact(const QString& label, Action, Action onStop) override
    {
        stop = std::move(onStop);
        shows = QStringLiteral("countdown %1 finished").arg(label);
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

// Escape pressed in the user's field in another application, none of our windows holding the
// keyboard (offscreen, a window shown takes it, and one that goes leaves it with nobody): what the
// session's key monitor does with it.
void escapeInTheUsersField()
{
    {
        QWindow field;
        field.show();
        field.requestActivate();
        ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == &field; }, std::chrono::seconds(5)));
        field.destroy();
    }
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    ASSERT_TRUE(EscapeWithoutTheKeyboard::shared().handOver(true)) << "nothing of ours took the Escape";
    EscapeWithoutTheKeyboard::shared().handOver(false);
}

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
    // Where the cards go at the top of the screen: two up at once stand apart.
    TopOfScreenLayout layout;
    // The screen's available area, as the cards find it.
    QRectF screen = kScreen;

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
            // The user turned to the card (clicked it): it has the keyboard, and Escape is its.
            card.window()->requestActivate();
            ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == card.window(); }, std::chrono::seconds(5)))
                << "the card never took the keyboard";
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(card.window(), &escape);
            break;
        }
        case Way::escapeInAnotherApplication:
            escapeInTheUsersField();
            break;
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
                                                        QLocale::c(), &d.layout})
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
                                                         &d.cardPointer, [this] { return std::optional<QRectF>(d.screen); }, &d.layout})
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
    // Only the user's answer on its card ends a finished countdown (Escape there is its close
    // button); put away any other way, it waits at the notch.
    {"a finished countdown's card", [](Desk& d) { return std::make_unique<CountdownScene>(d); }, QStringLiteral("countdown Tea finished"),
     QStringLiteral("countdown"), [](Way way) { return way == Way::escape ? Afterwards::over : Afterwards::staysPending; }},
};

const Way kWays[] = {Way::clickOutside,       Way::escape,
                     Way::escapeInAnotherApplication, Way::windowManagerClose, Way::coveredByAnswerPanel,
                     Way::coveredByAgentPanel};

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

// An answer panel and a finished countdown's card up at once, apart: an Escape pressed in the
// user's field puts away the one that came to the front last (also a new answer in the panel
// already up), the next Escape the other, and the countdown stays pending at the notch.
TEST(AlertCardDepartures, AnEscapeInAnotherApplicationPutsAwayTheNewestOfOurWindowsFirst)
{
    for (const bool answerLast : {false, true}) {
        SCOPED_TRACE(answerLast ? "a new answer comes while the card is up" : "the countdown finishes under an answer");
        Desk d;
        // A tall screen: the card stands clear below the panel.
        d.screen = QRectF(0, 0, 1280, 1600);
        CountdownScene scene(d);
        d.showAnswer();
        d.advance(0.6);
        scene.raise();
        if (answerLast) {
            d.showAnswer();
            d.advance(0.6);
        }
        ASSERT_TRUE(d.answers->isVisible());
        ASSERT_TRUE(scene.popup.isVisible()) << "the card went: " << scene.log().toStdString();
        ASSERT_FALSE(d.answers->window()->restingFrame().intersects(scene.popup.window()->restingFrame()));
        const auto answerShows = [&] { return d.answers->isVisible(); };
        const auto cardShows = [&] { return scene.popup.isVisible(); };
        const std::function<bool()> first = answerLast ? std::function<bool()>(answerShows) : cardShows;
        const std::function<bool()> second = answerLast ? std::function<bool()>(cardShows) : answerShows;

        escapeInTheUsersField();
        d.advance(1.5);
        EXPECT_FALSE(first()) << "the newest stayed";
        EXPECT_TRUE(second()) << "the older one went first";
        escapeInTheUsersField();
        d.advance(1.5);
        EXPECT_FALSE(first() || second());
        EXPECT_EQ(scene.presentation.pendingCountdownCompletionLabel(), QStringLiteral("Tea"));
        EXPECT_EQ(d.notch.shows, QStringLiteral("countdown Tea finished"));
    }
}

// The panels under the notch that close by themselves: the timer card (showing a finished
// countdown) and the answer panel. Each way tells the owner once, and the window goes.
TEST(AlertCardDepartures, ThePanelsUnderTheNotchTellTheirOwnerEveryWayTheyClose)
{
    const Way ways[] = {Way::clickOutside, Way::escape, Way::escapeInAnotherApplication, Way::windowManagerClose};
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

// A countdown finishes under the real notch presenter (its capsule in memory, the real timer
// card), and the tray menu's timer entries over the same presentation, as the application wires
// them.
struct FinishedCountdownDesk {
    Desk d;
    // The one that places the surfaces at the top of the screen.
    TopOfScreenLayout layout;
    test::FakeNotchCompactPanel capsule{d.t.h.time.scheduler()};
    InMemoryGlobalPointerMonitor timerCardPointer;
    NotchTimerPanelController timerCard{{&timerCardPointer, [] { return kNotch; }, &layout}};
    std::unique_ptr<NotchPresentationCoordinator> notch;
    CountdownTimerEngine countdown{CountdownTimerEngine::Services{.settings = &d.store,
                                                                  .accountScope = &d.t.h.scope,
                                                                  .notifications = &d.t.h.notifications,
                                                                  .scheduler = &d.t.h.time.scheduler()}};
    WorkTimerEngine work{WorkTimerEngine::Services{.settings = &d.store, .accountScope = &d.t.h.scope, .scheduler = &d.t.h.time.scheduler()}};
    CountdownAuroraPopupController popup{{[this] { d.alarm.play(QStringLiteral("countdown")); },
                                          [this] { d.alarm.stopLoop(SoundLoopService::LoopOwner::countdownDue); }, &d.cardPointer,
                                          [] { return std::optional<QRectF>(kScreen); }, &layout}};
    std::unique_ptr<TimerPresentation> presentation;
    StatusMenuModel tray;
    std::unique_ptr<WorkTimerMenu> menu;

    FinishedCountdownDesk()
    {
        NotchPresentationCoordinator::Services services;
        services.compact = &capsule;
        services.scheduler = &d.t.h.time.scheduler();
        services.timerPanelVisible = [this] { return timerCard.isVisible(); };
        services.closeTimerPanel = [this](bool animated) { timerCard.close(animated); };
        services.showTimerPanel = [this](const QString& name, NotchTimerMode mode, WorkTimerState state, double seconds,
                                         std::optional<QRectF> source, auto onPause, auto onResume, auto onStop, auto onDidClose) {
            timerCard.showIfNeeded(name, mode, state, seconds, source, onPause, onResume, onStop, onDidClose);
        };
        notch = std::make_unique<NotchPresentationCoordinator>(services);
        TimerPresentation::Services timers;
        timers.countdown = [this] { return &countdown; };
        timers.work = [this] { return &work; };
        timers.scheduler = &d.t.h.time.scheduler();
        timers.now = [this] { return d.now(); };
        timers.popup = &popup;
        timers.notch = notch.get();
        timers.sounds = &d.alarm;
        timers.updateMenuItems = [this] { tray.applyWorkTimer(menu->menuState()); };
        presentation = std::make_unique<TimerPresentation>(timers);
        WorkTimerMenu::Services entries;
        entries.countdown = timers.countdown;
        entries.work = timers.work;
        entries.now = timers.now;
        entries.pendingCountdownAlertLabel = [this] { return presentation->pendingCountdownCompletionLabel(); };
        entries.clearPendingCountdownAlert = [this] { presentation->clearCountdownCompletionAlert(true, false); };
        entries.showPendingCountdownAlert = [this] { presentation->showPendingCountdownAlert(); };
        entries.refresh = [this] { presentation->refreshWorkTimerUI(); };
        menu = std::make_unique<WorkTimerMenu>(entries);
    }

    void finish()
    {
        countdown.start(5, QStringLiteral("Tea"), d.now());
        presentation->refreshWorkTimerUI();
        d.advance(6);
        presentation->presentCountdownCompletionAlert(true);
        d.advance(0.5);
    }
    // The user chooses an entry of the tray menu, by what it says.
    bool chooseInTray(const QString& title)
    {
        for (const StatusMenuEntry& entry : tray.entries()) {
            if (entry.title != title)
                continue;
            if (!entry.enabled)
                return false;
            if (entry.action == StatusMenuAction::showFinishedCountdown)
                menu->showFinishedCountdown();
            else if (entry.action == StatusMenuAction::stopWorkTimerFromMenu)
                menu->stop();
            else
                return false;
            return true;
        }
        return false;
    }
    QString timerCardShows() const
    {
        const NotchTimerPanelViewModel* model = timerCard.viewModel();
        return timerCard.isVisible() && model ? model->title() + QLatin1Char(' ') + model->timeText() + QLatin1Char(' ') + model->stateLabel()
                                              : QString();
    }
};

enum class Chosen { atTheNotch, inTheTrayMenu };

TEST(AlertCardDepartures, AFinishedCountdownLeftPendingShowsItsOwnCardWhereverTheUserChoosesIt)
{
    const Way ways[] = {Way::coveredByAnswerPanel, Way::coveredByAgentPanel};
    for (const Way way : ways) {
        for (const Chosen where : {Chosen::atTheNotch, Chosen::inTheTrayMenu})
        for (const bool withEscape : {false, true}) {
            SCOPED_TRACE(std::string(wayName(way)) + (where == Chosen::atTheNotch ? ", chosen at the notch" : ", chosen in the tray menu")
                         + (withEscape ? ", answered with Escape" : ", answered with Done"));
            FinishedCountdownDesk f;
            f.finish();
            ASSERT_TRUE(f.popup.isVisible());
            f.d.putAway(*f.popup.window(), f.d.cardPointer, way);
            ASSERT_FALSE(f.popup.isVisible());
            ASSERT_EQ(f.presentation->pendingCountdownCompletionLabel(), QStringLiteral("Tea"));
            ASSERT_TRUE(f.capsule.visible) << "the notch let the finished countdown go";
            // The click that chooses it is outside the panel that came over: that one goes.
            f.d.answers->close(false);
            f.d.agentPanel->close();

            if (where == Chosen::atTheNotch)
                f.capsule.click();
            else
                ASSERT_TRUE(f.chooseInTray(QStringLiteral("Timer: Finished (Tea)"))) << "the tray's line cannot be chosen";
            f.d.advance(0.5);
            EXPECT_TRUE(f.popup.isVisible()) << "the finished countdown's card did not come back";
            EXPECT_EQ(f.popup.window()->card()->property("label").toString(), QStringLiteral("Tea"));
            EXPECT_EQ(f.timerCardShows(), QString()) << "a timer card shows instead";
            EXPECT_FALSE(f.d.alarm.playing.contains(QStringLiteral("countdown"))) << "chosen by the user, it comes back silent";
            // Opened by the user's own choice, it comes with the keyboard, as a window the user opens.
            EXPECT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == f.popup.window()->window(); }, std::chrono::seconds(5)))
                << "chosen by the user, it came without the keyboard";

            // Answerable: its Done, or Escape there, ends the alert everywhere.
            if (withEscape) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(f.popup.window()->window(), &escape);
            } else {
                f.popup.cardCloseClicked();
            }
            f.d.advance(0.5);
            EXPECT_FALSE(f.popup.isVisible());
            EXPECT_FALSE(f.presentation->pendingCountdownCompletionLabel());
            EXPECT_FALSE(f.capsule.visible) << f.capsule.model.trailingText.toStdString();
            EXPECT_FALSE(f.chooseInTray(QStringLiteral("Timer: Finished (Tea)")));
        }
    }
}

// A timer card left open on the countdown as it finishes shows the countdown over, not an idle
// timer: it closes, and the countdown's own card shows.
TEST(AlertCardDepartures, ATimerCardOpenAsTheCountdownFinishesGivesWayToTheFinishedCountdownsCard)
{
    FinishedCountdownDesk f;
    f.countdown.start(5, QStringLiteral("Tea"), f.d.now());
    f.presentation->refreshWorkTimerUI();
    f.d.advance(1);
    f.capsule.click();
    f.d.advance(0.5);
    ASSERT_TRUE(f.timerCard.isVisible());
    f.d.advance(5);
    f.presentation->presentCountdownCompletionAlert(true);
    f.d.advance(1);
    EXPECT_EQ(f.timerCardShows(), QString());
    EXPECT_TRUE(f.popup.isVisible());
}

// The hint banner, a reminder's card and a finished countdown's card come up at once, in every
// order (a second apart): they stand apart at the top of the screen, none drawn over another nor
// putting another away, and each card is answered with its own Done.
TEST(AlertCardDepartures, TheHintBannerAReminderAndAFinishedCountdownUpAtOnceStandApartAndStayAnswerable)
{
    enum class Up { banner, reminder, countdown };
    const auto name = [](Up up) {
        return up == Up::banner ? "the hint banner" : up == Up::reminder ? "a reminder's card" : "a finished countdown's card";
    };
    std::array<Up, 3> order{Up::banner, Up::reminder, Up::countdown};
    do {
        SCOPED_TRACE(std::string(name(order[0])) + ", then " + name(order[1]) + ", then " + name(order[2]));
        FinishedCountdownDesk f;
        CommandHintBanner banner(f.d.t.h.time.scheduler(), &f.layout);
        InMemoryGlobalPointerMonitor reminderPointer;
        ReminderAuroraPopupController reminderCard(ReminderAuroraPopupController::Services{
            [&] { f.d.alarm.play(QStringLiteral("reminder")); }, [&] { f.d.alarm.stopLoop(SoundLoopService::LoopOwner::reminderDue); },
            &reminderPointer, [] { return std::optional<QRectF>(kScreen); }, QLocale::c(), &f.layout});
        NoteReminderManager reminders({&f.d.t.h.scope, &f.d.t.h.time.scheduler(), &f.d.notch, &reminderCard, &f.d.alarm});
        reminders.start(f.d.store);
        const auto secondOf = [&](Up up) { return 2 + int(std::find(order.begin(), order.end(), up) - order.begin()); };
        f.d.store.addReminder(QStringLiteral("water the plants"), f.d.now().addingSeconds(secondOf(Up::reminder)));
        f.d.t.h.settle();
        f.countdown.start(secondOf(Up::countdown), QStringLiteral("Tea"), f.d.now());
        f.presentation->refreshWorkTimerUI();
        for (int second = 1; second <= 5; ++second) {
            f.d.advance(1);
            // What the application does when the countdown tells it has finished (once a token).
            if (f.countdown.lastCompletionToken())
                f.presentation->presentCountdownCompletionAlert(true);
            if (second == secondOf(Up::banner))
                banner.show(QStringLiteral("Reminder set for 5:00 PM"), 30);
        }
        f.d.advance(1);
        ASSERT_TRUE(banner.isVisible());
        ASSERT_TRUE(reminderCard.isVisible()) << "the reminder's card went";
        ASSERT_TRUE(f.popup.isVisible()) << "the finished countdown's card went";

        const QRectF frames[] = {QRectF(banner.frame()), reminderCard.window()->restingFrame(), f.popup.window()->restingFrame()};
        EXPECT_FALSE(frames[0].intersects(frames[1])) << "the banner lies over the reminder's card";
        EXPECT_FALSE(frames[0].intersects(frames[2])) << "the banner lies over the countdown's card";
        EXPECT_FALSE(frames[1].intersects(frames[2])) << "one card lies over the other";
        EXPECT_EQ(f.presentation->pendingCountdownCompletionLabel(), QStringLiteral("Tea"));
        EXPECT_TRUE(reminders.activeReminder().has_value()) << "the reminder was put away";
        f.d.advance(2);
        EXPECT_TRUE(reminderCard.isVisible() && f.popup.isVisible()) << "a card went by itself";

        f.popup.cardCloseClicked();
        reminderCard.cardDoneClicked();
        f.d.advance(0.5);
        EXPECT_FALSE(f.presentation->pendingCountdownCompletionLabel());
        EXPECT_FALSE(reminders.activeReminder().has_value());
        EXPECT_FALSE(reminderCard.isVisible() || f.popup.isVisible());
    } while (std::next_permutation(order.begin(), order.end()));
}

// The item named `objectName` in the visual tree under `root` (a repeater's are not its children).
QQuickItem* itemNamed(QQuickItem* root, const QString& objectName)
{
    if (!root || root->objectName() == objectName)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemNamed(child, objectName))
            return found;
    return nullptr;
}

// The user's click on the control named `objectName` of an alert card: every card listening for
// presses hears it where it lands, then the control has its press and release.
// When the desktop tells the pointer monitors of the press: before the card has it, or, as on a
// busy machine, only after the card took the click and had time to go.
enum class PressHeard { first, afterTheClick };

testing::AssertionResult clickOnCard(test::VirtualTime& time, FloatingCardWindow& card, const QString& objectName,
                                     std::initializer_list<InMemoryGlobalPointerMonitor*> pointers, PressHeard heard = PressHeard::first)
{
    QQuickItem* control = itemNamed(card.card(), objectName);
    if (!control)
        return testing::AssertionFailure() << "no " << objectName.toStdString() << " on the card";
    const auto centre = [control] { return control->mapToScene(QPointF(control->width() / 2, control->height() / 2)); };
    // Laid out where the card shows it.
    if (!test::waitUntil([&] {
            time.advance(std::chrono::milliseconds(20));
            return control->width() > 0 && QRectF(QPointF(0, 0), card.frame().size()).contains(centre());
        }, std::chrono::seconds(5)))
        return testing::AssertionFailure() << objectName.toStdString() << " is not laid out on the card";
    const QPointF inWindow = centre();
    const QPoint onScreen = card.window()->mapToGlobal(inWindow.toPoint());
    const auto tellThePointers = [&] {
        for (InMemoryGlobalPointerMonitor* pointer : pointers)
            pointer->press(onScreen);
    };
    if (heard == PressHeard::first)
        tellThePointers();
    QMouseEvent press(QEvent::MouseButtonPress, inWindow, QPointF(onScreen), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card.window(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inWindow, QPointF(onScreen), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card.window(), &release);
    if (heard == PressHeard::afterTheClick) {
        // Past the answered card's fade: it has gone by the time the press is told.
        time.advance(std::chrono::milliseconds(400));
        tellThePointers();
    }
    return testing::AssertionSuccess();
}

// A reminder's card and a finished countdown's card up at once, in either order: the user's answer
// on one (any of its buttons) is no departure of the other, which stays up, waiting, and is
// answered with its own Done afterwards; also when the desktop tells of the press only after the
// answered card went.
TEST(AlertCardDepartures, TheAnswerOnOneOfTwoAlertCardsUpIsNoDepartureOfTheOther)
{
    enum class Card { reminder, countdown };
    const auto name = [](Card card) { return card == Card::reminder ? "the reminder's card" : "the finished countdown's card"; };
    struct Answer {
        Card on;
        const char* button;
        QString objectName;
        // Stop Sound leaves its card up.
        bool cardStays;
    };
    const Answer answers[] = {
        {Card::reminder, "Done", QStringLiteral("reminderAlert_done"), false},
        {Card::reminder, "Snooze 10m", QStringLiteral("reminderAlert_snooze"), false},
        {Card::reminder, "Stop Sound", QStringLiteral("reminderAlert_stop"), true},
        {Card::reminder, "its close button", QStringLiteral("reminderAlertClose"), false},
        {Card::countdown, "Done", QStringLiteral("doneButton"), false},
        {Card::countdown, "Stop Sound", QStringLiteral("stopSoundButton"), true},
        {Card::countdown, "its close button", QStringLiteral("closeButton"), false},
    };
    for (const PressHeard heard : {PressHeard::first, PressHeard::afterTheClick}) {
        for (const Card first : {Card::reminder, Card::countdown}) {
            for (const Answer& answer : answers) {
                const Card other = answer.on == Card::reminder ? Card::countdown : Card::reminder;
                SCOPED_TRACE(std::string(name(first)) + " up first; " + answer.button + " on " + name(answer.on)
                             + (heard == PressHeard::afterTheClick ? "; the press told after the click" : ""));
                FinishedCountdownDesk f;
                InMemoryGlobalPointerMonitor reminderPointer;
                ReminderAuroraPopupController reminderCard(ReminderAuroraPopupController::Services{
                    [&] { f.d.alarm.play(QStringLiteral("reminder")); }, [&] { f.d.alarm.stopLoop(SoundLoopService::LoopOwner::reminderDue); },
                    &reminderPointer, [] { return std::optional<QRectF>(kScreen); }, QLocale::c(), &f.layout});
                NoteReminderManager reminders({&f.d.t.h.scope, &f.d.t.h.time.scheduler(), &f.d.notch, &reminderCard, &f.d.alarm});
                reminders.start(f.d.store);
                f.d.store.addReminder(QStringLiteral("water the plants"), f.d.now().addingSeconds(first == Card::reminder ? 2 : 3));
                f.d.t.h.settle();
                f.countdown.start(first == Card::countdown ? 2 : 3, QStringLiteral("Tea"), f.d.now());
                f.presentation->refreshWorkTimerUI();
                for (int second = 0; second < 4; ++second) {
                    f.d.advance(1);
                    if (f.countdown.lastCompletionToken())
                        f.presentation->presentCountdownCompletionAlert(true);
                }
                f.d.advance(1);
                ASSERT_TRUE(reminderCard.isVisible() && f.popup.isVisible()) << "not both up";

                FloatingCardWindow& answered = *(answer.on == Card::reminder ? reminderCard.window() : f.popup.window());
                ASSERT_TRUE(clickOnCard(f.d.t.h.time, answered, answer.objectName, {&f.d.cardPointer, &reminderPointer}, heard));
                f.d.advance(1);
                const auto shows = [&](Card card) { return card == Card::reminder ? reminderCard.isVisible() : f.popup.isVisible(); };
                const auto waits = [&](Card card) {
                    return card == Card::reminder ? reminders.activeReminder().has_value() : f.presentation->pendingCountdownCompletionLabel().has_value();
                };
                EXPECT_EQ(shows(answer.on), answer.cardStays) << "the answered card";
                EXPECT_TRUE(shows(other)) << "the other card was put away";
                EXPECT_TRUE(waits(other)) << "the other card's owner let it go";
                // Still waiting after a while, and answered with its own Done.
                f.d.advance(10);
                EXPECT_TRUE(shows(other) && waits(other)) << "the other card went later";
                FloatingCardWindow& rest = *(other == Card::reminder ? reminderCard.window() : f.popup.window());
                ASSERT_TRUE(clickOnCard(f.d.t.h.time, rest, other == Card::reminder ? QStringLiteral("reminderAlert_done") : QStringLiteral("doneButton"),
                                        {&f.d.cardPointer, &reminderPointer}));
                f.d.advance(1);
                EXPECT_FALSE(shows(other) || waits(other)) << "its Done did not answer it";
            }
        }
    }
}

// The alerts of an account that can wait side by side, every one ringing through the real sound
// manager (whose players the test listens to): due reminders with their card, a finished
// countdown with its card, and the timers behind them.
struct RingingDesk {
    Desk d;
    TopOfScreenLayout layout;
    test::ListenedPlayers speakers;
    SoundManager sounds{SoundManager::Services{.players = &speakers, .clock = &d.t.h.time.clock()}};
    InMemoryGlobalPointerMonitor reminderPointer;
    ReminderAuroraPopupController reminderCard{ReminderAuroraPopupController::Services{
        [this] { sounds.playLoop(QStringLiteral("timerAlarm"), SoundManager::LoopOwner::reminderDue); },
        [this] { sounds.stopLoop(SoundManager::LoopOwner::reminderDue); }, &reminderPointer,
        [] { return std::optional<QRectF>(kScreen); }, QLocale::c(), &layout}};
    NoteReminderManager reminders{{&d.t.h.scope, &d.t.h.time.scheduler(), &d.notch, &reminderCard, &sounds}};
    CountdownTimerEngine countdown{CountdownTimerEngine::Services{.settings = &d.store,
                                                                  .accountScope = &d.t.h.scope,
                                                                  .notifications = &d.t.h.notifications,
                                                                  .scheduler = &d.t.h.time.scheduler()}};
    WorkTimerEngine work{WorkTimerEngine::Services{.settings = &d.store, .accountScope = &d.t.h.scope, .scheduler = &d.t.h.time.scheduler()}};
    CountdownAuroraPopupController countdownCard{{[this] { sounds.playLoop(QStringLiteral("timerAlarm"), SoundManager::LoopOwner::countdownDue); },
                                                  [this] { sounds.stopLoop(SoundManager::LoopOwner::countdownDue); }, &d.cardPointer,
                                                  [] { return std::optional<QRectF>(kScreen); }, &layout}};
    std::unique_ptr<TimerPresentation> presentation;

    RingingDesk()
    {
        TimerPresentation::Services timers;
        timers.countdown = [this] { return &countdown; };
        timers.work = [this] { return &work; };
        timers.scheduler = &d.t.h.time.scheduler();
        timers.now = [this] { return d.now(); };
        timers.popup = &countdownCard;
        timers.notch = &d.notch;
        timers.sounds = &sounds;
        presentation = std::make_unique<TimerPresentation>(timers);
        reminders.start(d.store);
    }
    // Lets `seconds` pass, announcing a countdown that finishes as the application does.
    void advance(int seconds)
    {
        for (int second = 0; second < seconds; ++second) {
            d.advance(1);
            if (countdown.lastCompletionToken())
                presentation->presentCountdownCompletionAlert(true);
        }
    }
    bool alarmRings() const { return speakers.loopsSounding() > 0; }
};

// Alerts that wait side by side: a due reminder's card and a finished countdown's, in either order,
// and two reminders due one after the other (the later takes the card, the earlier waits). The
// user answers one of them (Done, Snooze 10m, Escape on the card, the window manager's close), or
// silences the countdown's card with its Stop Sound; the other waits on, its card up, and its
// alarm rings until its own answer silences it.
TEST(AlertCardDepartures, EveryAlertThatWaitsRingsUntilItIsAnsweredWhateverIsAnsweredBesideIt)
{
    enum class Alert { reminder, countdown, earlierReminder };
    enum class Answer { done, snooze, escape, windowManagerClose, stopSound };
    const auto alertName = [](Alert a) {
        return a == Alert::reminder ? "a reminder" : a == Alert::countdown ? "a finished countdown" : "an earlier reminder";
    };
    const auto answerName = [](Answer a) {
        return a == Answer::done                 ? "Done"
               : a == Answer::snooze             ? "Snooze 10m"
               : a == Answer::escape             ? "Escape on the card"
               : a == Answer::windowManagerClose ? "the window manager's close"
                                                 : "Stop Sound";
    };
    struct Scene {
        // Due first and second; the user answers `answered`, the other waits.
        Alert first, second, answered, waiting;
    };
    const Scene scenes[] = {
        {Alert::reminder, Alert::countdown, Alert::countdown, Alert::reminder},
        {Alert::reminder, Alert::countdown, Alert::reminder, Alert::countdown},
        {Alert::countdown, Alert::reminder, Alert::countdown, Alert::reminder},
        {Alert::countdown, Alert::reminder, Alert::reminder, Alert::countdown},
        {Alert::earlierReminder, Alert::reminder, Alert::reminder, Alert::earlierReminder},
    };
    for (const Scene& scene : scenes) {
        for (const Answer answer : {Answer::done, Answer::snooze, Answer::escape, Answer::windowManagerClose, Answer::stopSound}) {
            if ((answer == Answer::snooze && scene.answered == Alert::countdown) || (answer == Answer::stopSound && scene.answered != Alert::countdown))
                continue;
            SCOPED_TRACE(std::string(alertName(scene.first)) + " due, then " + alertName(scene.second) + "; " + answerName(answer) + " on "
                         + alertName(scene.answered) + "'s card");
            RingingDesk r;
            const auto dueAt = [&](Alert alert) { return alert == scene.first ? 2 : 3; };
            for (const Alert alert : {scene.first, scene.second}) {
                if (alert == Alert::countdown)
                    r.countdown.start(dueAt(alert), QStringLiteral("Tea"), r.d.now());
                else
                    r.d.store.addReminder(alert == Alert::reminder ? QStringLiteral("water the plants") : QStringLiteral("call Ana"),
                                          r.d.now().addingSeconds(dueAt(alert)));
            }
            r.d.t.h.settle();
            r.advance(4);
            const auto cardOf = [&](Alert alert) -> FloatingCardWindow& {
                return *(alert == Alert::countdown ? r.countdownCard.window() : r.reminderCard.window());
            };
            const auto waits = [&](Alert alert) {
                if (alert == Alert::countdown)
                    return r.presentation->pendingCountdownCompletionLabel().has_value() && r.countdownCard.isVisible();
                const QString text = alert == Alert::reminder ? QStringLiteral("water the plants") : QStringLiteral("call Ana");
                return r.reminders.activeReminder() && r.reminders.activeReminder()->taskText == text && r.reminderCard.isVisible();
            };
            ASSERT_TRUE(waits(scene.answered)) << "the card to answer is not up";
            ASSERT_TRUE(r.alarmRings());

            FloatingCardWindow& card = cardOf(scene.answered);
            const bool onReminder = scene.answered != Alert::countdown;
            switch (answer) {
            case Answer::done:
                ASSERT_TRUE(clickOnCard(r.d.t.h.time, card, onReminder ? QStringLiteral("reminderAlert_done") : QStringLiteral("doneButton"),
                                        {&r.d.cardPointer, &r.reminderPointer}));
                break;
            case Answer::snooze:
                ASSERT_TRUE(clickOnCard(r.d.t.h.time, card, QStringLiteral("reminderAlert_snooze"), {&r.d.cardPointer, &r.reminderPointer}));
                break;
            case Answer::escape: {
                card.window()->requestActivate();
                ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == card.window(); }, std::chrono::seconds(5)));
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(card.window(), &escape);
                break;
            }
            case Answer::windowManagerClose:
                card.window()->close();
                break;
            case Answer::stopSound:
                ASSERT_TRUE(clickOnCard(r.d.t.h.time, card, QStringLiteral("stopSoundButton"), {&r.d.cardPointer, &r.reminderPointer}));
                break;
            }
            r.advance(1);
            EXPECT_TRUE(waits(scene.waiting)) << "the other alert's card is not up, waiting";
            EXPECT_TRUE(r.alarmRings()) << "the alert still waiting is silent";
            r.advance(5);
            EXPECT_TRUE(waits(scene.waiting) && r.alarmRings()) << "silent a while later";

            // Its own answer silences it.
            ASSERT_TRUE(clickOnCard(r.d.t.h.time, cardOf(scene.waiting),
                                    scene.waiting == Alert::countdown ? QStringLiteral("doneButton") : QStringLiteral("reminderAlert_done"),
                                    {&r.d.cardPointer, &r.reminderPointer}));
            r.advance(1);
            EXPECT_FALSE(waits(scene.waiting));
            EXPECT_FALSE(r.alarmRings()) << "an alarm rings with nothing left to answer";
        }
    }
}

// The reminders' pill is the timer pill at the notch, as the application wires it.
struct ReminderPill final : ReminderNotchView {
    TimerNotch& notch;
    explicit ReminderPill(TimerNotch& n) : notch(n) {}
    void showReminderCompact(const QString& text, double seconds, Date dueAt, std::function<void()> onSnooze, std::function<void()> onDone) override
    {
        notch.showReminderCompact(text, seconds, dueAt, std::move(onSnooze), std::move(onDone));
    }
    void hideReminderCompact(bool animated) override { notch.hideReminderCompact(animated); }
};

// A reminder falls due and the user opens it at the notch: its timer card ("Time Is Up") under
// the notch, while its own card rings and a hint banner comes, in either order. None lies over
// another, and the reminder's card is not put away by the timer card coming over it.
TEST(AlertCardDepartures, TheTimerCardOfADueReminderTheHintBannerAndTheReminderCardStandApart)
{
    for (const bool bannerFirst : {true, false}) {
        SCOPED_TRACE(bannerFirst ? "the banner, then the timer card opened" : "the timer card opened, then the banner");
        FinishedCountdownDesk f;
        CommandHintBanner banner(f.d.t.h.time.scheduler(), &f.layout);
        ReminderPill pill(*f.notch);
        InMemoryGlobalPointerMonitor reminderPointer;
        ReminderAuroraPopupController reminderCard(ReminderAuroraPopupController::Services{
            [&] { f.d.alarm.play(QStringLiteral("reminder")); }, [&] { f.d.alarm.stopLoop(SoundLoopService::LoopOwner::reminderDue); },
            &reminderPointer, [] { return std::optional<QRectF>(kScreen); }, QLocale::c(), &f.layout});
        NoteReminderManager reminders({&f.d.t.h.scope, &f.d.t.h.time.scheduler(), &pill, &reminderCard, &f.d.alarm});
        reminders.start(f.d.store);
        f.d.store.addReminder(QStringLiteral("water the plants"), f.d.now().addingSeconds(2));
        f.d.t.h.settle();
        f.d.advance(2.5);
        ASSERT_TRUE(reminderCard.isVisible());
        ASSERT_TRUE(f.capsule.visible) << "no reminder at the notch";
        const auto showBanner = [&] { banner.show(QStringLiteral("Reminder set for 5:00 PM"), 30); };
        if (bannerFirst)
            showBanner();
        f.d.advance(1);
        f.capsule.click();
        f.d.advance(1);
        if (!bannerFirst)
            showBanner();
        f.d.advance(1);
        ASSERT_TRUE(banner.isVisible());
        ASSERT_TRUE(f.timerCard.isVisible()) << "the timer card did not open";
        ASSERT_TRUE(f.timerCard.viewModel()->showsTimeIsUp()) << f.timerCard.viewModel()->title().toStdString();

        const QRectF timerCard = f.timerCard.window()->restingFrame();
        const QRectF bannerFrame(banner.frame());
        EXPECT_FALSE(bannerFrame.intersects(timerCard)) << "the banner lies over the timer card";
        EXPECT_FALSE(reminderCard.window()->restingFrame().intersects(timerCard)) << "the timer card lies over the reminder's card";
        EXPECT_FALSE(reminderCard.window()->restingFrame().intersects(bannerFrame)) << "the banner lies over the reminder's card";
        EXPECT_TRUE(reminderCard.isVisible()) << "the reminder's card went";
        EXPECT_TRUE(reminders.activeReminder().has_value());
    }
}

}  // namespace
