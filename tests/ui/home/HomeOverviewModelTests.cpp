// The home page's overview figures over a real settings store: a fresh install, the larger of the
// local and synced word totals, both times from this computer's history, failures left out,
// reminders done, dashes while another account's data is loaded, and which History entries the
// words and sessions count.

#include "ui/home/HomeOverviewModel.h"

#include "dictation/RecordingCycle.h"
#include "records/AppNotifications.h"
#include "records/DictationProcessingRecord.h"
#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct Overview {
    test::SignedIn t;
    SettingsStore& store = t.make();
    std::optional<HomeOverviewModel::SyncedUsage> synced;
    bool agree = true;
    int usageRefreshes = 0;
    QList<UsageSnapshotCounts> reported;
    std::unique_ptr<HomeOverviewModel> model;

    void make()
    {
        HomeOverviewModel::Services services{store, t.h.notifications};
        services.syncedUsage = [this] { return synced; };
        services.refreshUsage = [this] { ++usageRefreshes; };
        services.accountsAgree = [this] { return agree; };
        services.researchRequestCount = [] { return qint64(3); };
        services.routeTag = [] { return QStringLiteral("Local"); };
        services.reportUsage = [this](const UsageSnapshotCounts& counts) { reported << counts; };
        model = std::make_unique<HomeOverviewModel>(std::move(services));
    }
    QStringList figures() const
    {
        return {model->words(), model->sessions(), model->researchRequests(), model->dictationTime(), model->timeSaved(),
                model->activeReminders()};
    }
};

HistoryEntry dictation(const QString& text, double seconds = 0)
{
    return HistoryEntry::make({.text = text, .recordingDurationSeconds = seconds});
}

// One History entry as the application writes it: its visible text, the words as heard (none for
// an entry written without them) and how its delivery ended.
struct Written {
    QString text;
    std::optional<QString> heard;
    std::optional<TextDeliveryResult> delivery;
};

void write(SettingsStore& store, const Written& w)
{
    std::optional<DictationProcessingRecord> record;
    if (w.delivery) {
        record = DictationProcessingRecord{};
        record->deliveryResult = w.delivery;
    }
    store.addHistoryEntry(QUuid::createUuid(), w.text, w.heard, 40, false, 2.0, std::nullopt, record);
}

}  // namespace

// Words and sessions count what the user said into a recording that was heard, a spoken command
// as much as a dictation, and whether or not it could be delivered; an entry that stands for
// nothing heard (a failed or empty transcription, audio kept across sleep) counts in neither.
TEST(HomeOverviewModel, WordsAndSessionsCountWhatWasHeard)
{
    const Written ferry{QStringLiteral("The ferry leaves at 9 so we should be at the pier early."),
                        QStringLiteral("The ferry leaves at nine so we should be at the pier early.")};
    const Written folder{QStringLiteral("Bring the blue folder, please.")};
    const Written reminder{QStringLiteral("Reminder set for today at 5:00 PM"), QStringLiteral("remind me at 5 pm to call Bob")};
    const Written countdown{QStringLiteral("Countdown started: 10:00"), QStringLiteral("Um, could you set a timer for ten minutes")};
    const Written stopped{QStringLiteral("Countdown stopped"), QStringLiteral("stop the timer")};
    const Written note{QStringLiteral("Note: buy oat milk")};
    const Written answer{QStringLiteral("Answer: what time is it in Tokyo"), QStringLiteral("what time is it in Tokyo")};
    const Written refused{QStringLiteral("Send the invoice today."), std::nullopt, TextDeliveryResult::blocked};
    const Written leftToPaste{QStringLiteral("Send the invoice today."), std::nullopt, TextDeliveryResult::copiedForManualPaste};
    const Written failed{HistoryEntry::failurePlaceholderText(QStringLiteral("No speech was detected. Nothing was pasted.")),
                         QStringLiteral("uh huh")};
    const Written empty{QString()};
    const Written sleptRecording{RecordingCycle::keptAcrossSleepRecordingText(), std::nullopt, TextDeliveryResult::blocked};
    const Written sleptTranscription{RecordingCycle::keptAcrossSleepTranscriptionText(), std::nullopt, TextDeliveryResult::blocked};
    const struct {
        const char* what;
        QList<Written> history;
        const char* words;
        const char* sessions;
    } cases[] = {
        {"two dictations", {ferry, folder}, "18", "2 sessions"},
        {"a reminder, a countdown and its stop", {reminder, countdown, stopped}, "20", "3 sessions"},
        {"a spoken note", {note}, "4", "1 session"},
        {"a question answered", {answer}, "6", "1 session"},
        {"a dictation refused delivery", {refused}, "4", "1 session"},
        {"a dictation left on the clipboard", {leftToPaste}, "4", "1 session"},
        {"a failed transcription", {failed}, "0", "0 sessions"},
        {"an empty recording", {empty}, "0", "0 sessions"},
        {"a recording kept across sleep", {sleptRecording}, "0", "0 sessions"},
        {"a transcription kept across sleep", {sleptTranscription}, "0", "0 sessions"},
        {"a first few minutes", {ferry, folder, reminder, countdown, sleptTranscription, failed}, "35", "4 sessions"},
    };
    for (const auto& c : cases) {
        Overview o;
        for (const Written& w : c.history)
            write(o.store, w);
        o.make();
        EXPECT_EQ(o.model->words(), QString::fromUtf8(c.words)) << c.what;
        EXPECT_EQ(o.model->sessions(), QString::fromUtf8(c.sessions)) << c.what;
    }
}

TEST(HomeOverviewModel, AFreshInstallShowsZerosAndNoTimeSaved)
{
    Overview o;
    o.make();
    EXPECT_EQ(o.figures(), (QStringList{"0", "0 sessions", "3", "0m", HomeOverviewModel::kDash, "0"}));
    EXPECT_EQ(o.model->routeTag(), QStringLiteral("Local"));
    EXPECT_EQ(o.usageRefreshes, 1);
}

TEST(HomeOverviewModel, WordsTakeTheLargerTotalWhileTimesComeFromThisHistory)
{
    Overview o;
    o.store.totalWords = 45;
    o.store.history = {dictation(QStringLiteral("forty five words"), 30.0),
                       dictation(HistoryEntry::failurePlaceholderText(QStringLiteral("timeout")), 600.0)};
    o.synced = HomeOverviewModel::SyncedUsage{2300, 100};
    o.make();
    // 0.5 minute rounds up; 45 words typed take a minute, so a minute less 0.5 is saved.
    EXPECT_EQ(o.figures(), (QStringList{"2.3K", "1 session", "3", "1m", "1m", "0"}));

    // A reminder added, then done: the figure follows the store.
    ReminderEntry reminder;
    reminder.text = QStringLiteral("Call Ada");
    reminder.id = QUuid::createUuid();
    o.store.reminders = {reminder};
    o.t.h.settle();
    EXPECT_EQ(o.model->activeReminders(), QStringLiteral("1"));
    reminder.isDone = true;
    o.store.reminders = {reminder};
    o.t.h.settle();
    EXPECT_EQ(o.model->activeReminders(), QStringLiteral("0"));
}

TEST(HomeOverviewModel, AnotherAccountsDataShowsDashesUntilTheyAgree)
{
    Overview o;
    o.store.totalWords = 1500;
    o.agree = false;
    o.make();
    EXPECT_EQ(o.model->words(), HomeOverviewModel::kDash);
    EXPECT_EQ(o.model->dictationTime(), HomeOverviewModel::kDash);
    EXPECT_EQ(o.model->activeReminders(), HomeOverviewModel::kDash);
    o.agree = true;
    o.model->usageChanged();
    o.t.h.settle();
    EXPECT_EQ(o.model->words(), QStringLiteral("1.5K"));
}

TEST(HomeOverviewModel, TheUsageSnapshotHasItsOccasionWhenShownAndWhenACountChanges)
{
    Overview o;
    o.store.totalWords = 10;
    o.store.history = {dictation(QStringLiteral("ten words"), 3.0)};
    o.make();
    ASSERT_EQ(o.reported.size(), 1);
    EXPECT_EQ(o.reported[0], (UsageSnapshotCounts{10, 1, 3, 0}));

    // Reckoned again with the same counts: no new occasion.
    o.model->refresh();
    EXPECT_EQ(o.reported.size(), 1);
    o.store.totalWords = 12;
    o.t.h.settle();
    ASSERT_EQ(o.reported.size(), 2);
    EXPECT_EQ(o.reported[1].wordTotal, 12);

    // Another account's data: no figures, no snapshot.
    o.agree = false;
    o.store.totalWords = 20;
    o.t.h.settle();
    EXPECT_EQ(o.reported.size(), 2);
}

// The "Active reminders" tile opens the Reminders page.
TEST(HomeOverviewModel, TheRemindersTileOpensTheRemindersPage)
{
    Overview o;
    o.make();
    int shown = 0;
    const auto token = o.t.h.notifications.addObserver(QString(AppNotifications::showReminders), nullptr,
                                                       [&](const Notification& n) {
                                                           EXPECT_EQ(AppNotifications::reminderId(n.userInfo), std::nullopt);
                                                           ++shown;
                                                       });
    o.model->openReminders();
    EXPECT_EQ(shown, 1);
}

