// The alternative home layouts' model over a real settings store and main window: the bars, the
// dashboard body's status word through a dictation and a failure, what its record button asks
// for, copies confirmed only once the clipboard took them and cleared after each layout's time,
// deletions with a moment to undo, and the confirmed clear.

#include "ui/home/earlier/EarlierHomeModel.h"

#include "platform/Clipboard.h"
#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"
#include "support/RefusingClipboard.h"
#include "ui/window/MainWindowController.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;
using Layout = EarlierHomePolicy::Layout;

namespace {

using test::RefusingClipboard;

// Drives the model from outside and reads back what it shows. The store, the window and the model
// share one notification center and one scheduler, so a test posts the notifications a dictation
// would cause, moves the time on by hand, and then looks at the model. What the model asks for
// ends up in posted, retried or the clipboard, not in real work. The model is declared last so
// that it is destroyed first, while the window and clipboard its services refer to still exist.
struct EarlierHome {
    test::SignedIn t;
    SettingsStore& store = t.make();
    NotificationCenter& center = t.h.notifications;
    InMemoryClipboard clipboard;
    MainWindowController window{MainWindowController::Services{center, store.scheduler()}};
    QStringList posted;
    QList<QUuid> retried;
    std::vector<NotificationCenter::Token> listeners;
    std::unique_ptr<EarlierHomeModel> model;

    // The history is in the store before the model is built, so a test starts with its rows
    // listed. A clipboard passed in replaces the in-memory one and must outlive the fixture.
    explicit EarlierHome(Layout layout, int entries = 0, Clipboard* clip = nullptr)
    {
        QList<HistoryEntry> history;
        for (int i = 0; i < entries; ++i) {
            // The double space and the line break make flattening visible: entry 0 is copied as
            // "Dictation 0 second line" by a layout that flattens and unchanged by one that does
            // not. Entry 0 alone has an audio file, which is what the retry test relies on.
            history << HistoryEntry::make({.text = QStringLiteral("Dictation  %1\nsecond line").arg(i),
                                           .audioFileId = i == 0 ? std::optional<QUuid>(QUuid::createUuid()) : std::nullopt});
        }
        store.history = history;
        t.h.settle();
        // The three requests the record area can make. Their names are collected in the order they
        // arrive, so a test can check both what was asked for and that nothing else was.
        for (auto name : {AppNotifications::toggleRecording, AppNotifications::stopLockedRecording, AppNotifications::cancelRecording}) {
            listeners.push_back(center.addObserver(QString(name), nullptr, [this, name](const Notification&) { posted << QString(name); }));
        }
        EarlierHomeModel::Services services{center, store, store.scheduler(), clip ? *clip : clipboard, &window};
        // A fixed factor takes the chance out of the bar heights, so a level of 0.05 gives exactly
        // the 0.4 the first test expects.
        services.randomFactor = [] { return 1.0; };
        services.retry = [this](const QUuid& id) { retried << id; };
        model = std::make_unique<EarlierHomeModel>(layout, std::move(services));
    }
    void settle() { t.h.time.settle(); }
    // Settles after moving the clock, so that work started by a timer has finished before the test
    // looks at the result.
    void advance(Duration by)
    {
        t.h.time.advance(by);
        settle();
    }
    // Switching recording off has two meanings: with cancelled unset the model goes on to
    // "processing", with it set the model goes straight back to "idle".
    void recording(bool on, bool locked = false, bool cancelled = false)
    {
        AppNotifications::post(center, AppNotifications::recordingStateChanged,
                               {{QStringLiteral("isRecording"), on}, {QStringLiteral("isLocked"), locked}, {QStringLiteral("cancelled"), cancelled}});
    }
    void completed(const AppNotifications::TranscriptionCompletion& completion)
    {
        AppNotifications::post(center, AppNotifications::transcriptionCompleted, completion.userInfo());
    }
    // Counts the rows the layout lists, which can be fewer than the store holds: five entries give
    // three rows on the dashboard.
    int rows() const { return model->rows().rowCount(); }
    QString id(int row) const { return model->rows().data(model->rows().index(row), EarlierHomeRowsModel::EntryIdRole).toString(); }
};

TEST(EarlierHomeModel, TheBarsFollowTheLevelOnlyWhileRecordingAndRestWhenItStops)
{
    EarlierHome home(Layout::classic);
    AppNotifications::post(home.center, AppNotifications::audioLevelUpdated, AppNotifications::audioLevelInfo(0.05f));
    // A level that arrives before recording starts is ignored, and all seven bars stay at their
    // resting 0.15.
    EXPECT_EQ(home.model->bars(), QList<double>(7, 0.15));
    home.recording(true);
    EXPECT_TRUE(home.model->isRecording());
    AppNotifications::post(home.center, AppNotifications::audioLevelUpdated, AppNotifications::audioLevelInfo(0.05f));
    // Eight times the level: 0.05 gives 0.4. The tolerance covers the level being a float and the
    // bar a double.
    EXPECT_NEAR(home.model->bars().first(), 0.4, 1e-6);
    // A level of another type is not a level.
    AppNotifications::post(home.center, AppNotifications::audioLevelUpdated, {{QStringLiteral("level"), QStringLiteral("0.2")}});
    EXPECT_NEAR(home.model->bars().first(), 0.4, 1e-6);
    home.recording(false);
    // The classic layout drops its bars to rest on a normal stop, though the state moves on to
    // "processing"; the dashboard test below expects the last bars to stay.
    EXPECT_EQ(home.model->bars(), QList<double>(7, 0.15));
    EXPECT_EQ(home.model->appState(), QStringLiteral("processing"));
}

TEST(EarlierHomeModel, TheDashboardBodyFollowsADictationAndReturnsToIdleWithTheWindow)
{
    EarlierHome home(Layout::dashboard);
    home.recording(true);
    EXPECT_EQ(home.model->appState(), QStringLiteral("recording"));
    AppNotifications::post(home.center, AppNotifications::audioLevelUpdated, AppNotifications::audioLevelInfo(0.5f));
    // The dashboard's bars move with a timer, so the new level shows after a tick and not as soon
    // as it is posted.
    home.advance(EarlierHomeModel::kWaveTick);
    for (double bar : home.model->bars())
        EXPECT_GE(bar, 0.85 - 1e-9);
    home.recording(false);
    EXPECT_EQ(home.model->appState(), QStringLiteral("processing"));
    // A normal stop keeps the last bars and the bars stop moving.
    const QList<double> last = home.model->bars();
    home.advance(100ms);
    EXPECT_EQ(home.model->bars(), last);
    home.completed(AppNotifications::TranscriptionCompletion::succeeded());
    EXPECT_EQ(home.model->appState(), QStringLiteral("success"));
    // After a success, it takes the window's reset delay to bring the body back to idle.
    home.advance(MainWindowController::kStatusResetDelay);
    EXPECT_EQ(home.model->appState(), QStringLiteral("idle"));
}

TEST(EarlierHomeModel, AFailureShowsItsReasonShakesOnceAndStaysUntilTapped)
{
    EarlierHome home(Layout::dashboard);
    home.recording(true);
    home.recording(false);
    // An empty reason is replaced by a general text, so the error state has something to show.
    home.completed(AppNotifications::TranscriptionCompletion::failed(QString()));
    EXPECT_EQ(home.model->appState(), QStringLiteral("error"));
    EXPECT_EQ(home.model->errorMessage(), QStringLiteral("Transcription failed"));
    // Three ticks land inside the shake. Forty more take it past its end, where the offset must be
    // exactly zero and not merely small.
    home.advance(EarlierHomeModel::kWaveTick * 3);
    EXPECT_NE(home.model->shakeOffset(), 0.0);
    home.advance(EarlierHomeModel::kWaveTick * 40);
    EXPECT_EQ(home.model->shakeOffset(), 0.0);
    // The window's own return to idle does not end the failure it never shared.
    home.advance(MainWindowController::kStatusResetDelay * 2);
    EXPECT_EQ(home.model->appState(), QStringLiteral("error"));
    // A tap on a failure just dismisses it. Nothing is posted, so no new recording starts.
    home.model->tapRecordArea();
    EXPECT_EQ(home.model->appState(), QStringLiteral("idle"));
    EXPECT_TRUE(home.model->errorMessage().isEmpty());
    EXPECT_TRUE(home.posted.isEmpty());
}

TEST(EarlierHomeModel, TheRecordAreaAsksForWhatItsStateNeeds)
{
    EarlierHome home(Layout::dashboard);
    // Three taps in three states: idle asks for a toggle, a locked recording for its stop, and
    // processing for a cancel. The list compared below holds them in this order.
    home.model->tapRecordArea();
    home.recording(true, true);
    home.model->tapRecordArea();
    home.recording(false, false, true);
    EXPECT_EQ(home.model->appState(), QStringLiteral("idle"));
    // A cancelled recording puts the dashboard's bars back to rest, unlike the normal stop, which
    // keeps them.
    EXPECT_EQ(home.model->bars(), QList<double>(7, 0.15));
    home.recording(true);
    home.recording(false);
    home.model->tapRecordArea();
    EXPECT_EQ(home.posted, (QStringList{QStringLiteral("toggleRecording"), QStringLiteral("stopLockedRecording"), QStringLiteral("cancelRecording")}));
    // A reset ends a result without a failure.
    home.completed(AppNotifications::TranscriptionCompletion::resetResult());
    EXPECT_EQ(home.model->appState(), QStringLiteral("idle"));
    EXPECT_TRUE(home.model->errorMessage().isEmpty());
}

TEST(EarlierHomeModel, CopiesAreMarkedForEachLayoutsTimeAndFlattenedWhereItSays)
{
    const struct {
        Layout layout;
        bool flattened;
        Duration shown;
        // True where the end of the first copy's time clears whatever mark is showing, even one
        // set for another row.
        bool clearsAnotherMark;
    } cases[] = {
        {Layout::classic, false, 1500ms, true},
        {Layout::compact, true, 1800ms, false},
        {Layout::professional, false, 1500ms, false},
        {Layout::dashboard, true, 1500ms, false},
    };
    for (const auto& c : cases) {
        EarlierHome home(c.layout, 3);
        const QString first = home.id(0);
        home.model->copy(first);
        EXPECT_EQ(home.clipboard.text(), c.flattened ? QStringLiteral("Dictation 0 second line") : QStringLiteral("Dictation  0\nsecond line"));
        EXPECT_EQ(home.model->copiedId(), first);
        // One millisecond before the end the mark must still be there, which pins the time from
        // below.
        home.advance(c.shown - 1ms);
        EXPECT_EQ(home.model->copiedId(), first);
        // Another row copied just before the first one's time runs out.
        const QString second = home.id(1);
        home.model->copy(second);
        // The first copy's time is now up: for classic 1499 ms + 1 ms = 1500 ms. The second row
        // was marked 1 ms ago, so classic loses its mark early while the other layouts keep it.
        home.advance(1ms);
        EXPECT_EQ(home.model->copiedId(), c.clearsAnotherMark ? QString() : second) << EarlierHomePolicy::layoutId(c.layout).toStdString();
        home.advance(c.shown);
        EXPECT_EQ(home.model->copiedId(), QString());
    }
}

TEST(EarlierHomeModel, ACopyTheClipboardRefusedIsNotMarkedAsCopied)
{
    RefusingClipboard refusing;
    EarlierHome home(Layout::compact, 2, &refusing);
    home.model->copy(home.id(0));
    EXPECT_EQ(home.model->copiedId(), QString());
    EXPECT_EQ(home.model->statusText(), QStringLiteral("Couldn't copy to the clipboard"));
}

TEST(EarlierHomeModel, ADeletedDictationCanBeUndoneUntilItsMomentPasses)
{
    EarlierHome home(Layout::dashboard, 5);
    EXPECT_EQ(home.rows(), 3);
    const QString gone = home.id(0);
    home.model->remove(gone);
    // The total falls at once from 5 to 4, while the list still has three rows because the next
    // dictation moves up into the free place.
    EXPECT_EQ(home.model->totalCount(), 4);
    EXPECT_EQ(home.rows(), 3);
    EXPECT_NE(home.id(0), gone);
    EXPECT_EQ(home.model->undoText(), QStringLiteral("Dictation deleted"));
    home.model->undo();
    // Undo puts the same entry back in its old place, not at the end or under a new id.
    EXPECT_EQ(home.id(0), gone);
    EXPECT_EQ(home.store.history().size(), 5);

    home.model->remove(gone);
    // Once the moment has passed, the deletion is final in the store and the offer to undo is
    // gone.
    home.advance(EarlierHomeModel::kUndoWindow);
    EXPECT_EQ(home.store.history().size(), 4);
    EXPECT_TRUE(home.model->undoText().isEmpty());
    home.model->clearHistory();
    home.advance(2s);
    EXPECT_TRUE(home.store.history().isEmpty());
    EXPECT_EQ(home.rows(), 0);
}

TEST(EarlierHomeModel, RetryIsOnlyForARecordingThatWasKeptAndTheLanguageOnlyFromTheList)
{
    EarlierHome home(Layout::compact, 2);
    // Entry 1 has no audio file, so the request is dropped without reaching the retry service.
    home.model->retry(home.id(1));
    EXPECT_TRUE(home.retried.isEmpty());
    home.model->retry(home.id(0));
    ASSERT_EQ(home.retried.size(), 1);
    // The service is given the id of the audio file, not the id of the history entry that was
    // passed to retry.
    EXPECT_EQ(home.retried.first(), *home.store.history().first().audioFileId);

    home.model->chooseLanguage(QStringLiteral("ja"));
    home.advance(2s);
    EXPECT_EQ(home.store.language(), QStringLiteral("ja"));
    EXPECT_EQ(home.model->languageName(), QStringLiteral("Japanese"));
    // A code that is not in the list must leave the stored language as it was, here "ja".
    home.model->chooseLanguage(QStringLiteral("../../x"));
    home.advance(2s);
    EXPECT_EQ(home.store.language(), QStringLiteral("ja"));
}

}  // namespace
