// The history page's model over a real settings store: tabs, search and day groups; copies that
// show "Copied!" only once the clipboard took them; deletions with a moment to undo; questions
// before "Clear All" and a retention that removes entries; retry and the meeting cards; the line
// of a dictation that was not pasted.

#include "ui/history/HistoryViewModel.h"

#include "platform/Clipboard.h"
#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/RefusingClipboard.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The test clock's wall time starts at 2026-01-01 09:00 UTC (and the tests run in UTC).
Date at(int year, int month, int day, int hour, int minute)
{
    // Seconds are left at zero, so two calls with the same arguments give equal timestamps; the
    // ordering test relies on that for its two entries at eight.
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC));
}

// One model over a signed-in fake settings store, on a clock the test moves by hand. `model` is
// declared last, so it is destroyed first: its services refer to the store and the clipboard, and
// its callbacks write to `retried` and read `saved`. Those callbacks capture `this`, so a harness
// must stay where it was built.
struct HistoryHarness {
    test::SignedIn t;
    SettingsStore& store = t.make();
    InMemoryClipboard clipboard;
    QList<QUuid> retried;
    QSet<QUuid> saved;
    std::unique_ptr<HistoryViewModel> model;

    // Without an argument the model copies into the harness's own `clipboard`. A clipboard passed
    // in is held by reference and must outlive the harness, and `clipboard` then stays untouched.
    explicit HistoryHarness(Clipboard* clip = nullptr)
    {
        HistoryViewModel::Services services{store, store.scheduler(), clip ? *clip : clipboard, t.h.notifications};
        services.retry = [this](const QUuid& id) { retried << id; };
        // Answers before it returns, with `saved` as it is at the moment of the call, so a test
        // fills `saved` before it sets the history whose recordings it wants found.
        services.loadSavedRecordings = [this](std::function<void(QSet<QUuid>)> done) { done(saved); };
        // A fixed locale keeps group titles such as "January 3, 2026" the same on every machine.
        services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        model = std::make_unique<HistoryViewModel>(std::move(services));
    }
    void settle() { t.h.settle(); }
    // Moves the test clock without settling afterwards; a test that expects queued work to be
    // finished calls settle() as well.
    void advance(Duration by) { t.h.time.advance(by); }
    // "group|text" for every visible row, in order.
    QStringList rows() const
    {
        // Reads through the model's roles, as a view would, so the result shows order, grouping
        // and filtering together.
        QStringList out;
        HistoryRowsModel& r = model->rows();
        for (int i = 0; i < r.rowCount(); ++i) {
            const QModelIndex index = r.index(i);
            out << r.data(index, HistoryRowsModel::GroupRole).toString() + QLatin1Char('|') + r.data(index, HistoryRowsModel::TextRole).toString();
        }
        return out;
    }
    // The entry's id as the string the model's copy, remove and retry take. It belongs to the row
    // as it stands now: after a removal or a change of tab the same row number can mean another
    // entry.
    QString id(int row) const { return model->rows().data(model->rows().index(row), HistoryRowsModel::IdRole).toString(); }
    QVariant role(int row, int role) const { return model->rows().data(model->rows().index(row), role); }
};

HistoryEntry entry(const QString& text, Date when, std::optional<QString> raw = std::nullopt)
{
    return HistoryEntry::make({.text = text, .rawText = std::move(raw), .timestamp = when});
}

TEST(HistoryViewModel, TabsSearchAndDayGroupsNewestFirst)
{
    HistoryHarness p;
    // Given out of order, so the expected rows prove the sorting. The two entries at eight tie and
    // must keep the order given here. Each border of a day has an entry near it: 23:59 yesterday
    // and 00:01 today are two minutes apart yet fall into different groups.
    p.store.history = {
        entry(QStringLiteral("First at eight"), at(2026, 1, 1, 8, 0)),
        entry(QStringLiteral("Second at eight"), at(2026, 1, 1, 8, 0)),
        entry(QStringLiteral("Late yesterday"), at(2025, 12, 31, 23, 59), QStringLiteral("raw words about llamas")),
        entry(QStringLiteral("Note: buy milk"), at(2025, 12, 31, 10, 0)),
        entry(QStringLiteral("notiz: Brot"), at(2025, 12, 30, 10, 0)),
        entry(QStringLiteral("Translation: hola"), at(2026, 1, 1, 7, 0)),
        entry(QStringLiteral("From the future"), at(2026, 1, 3, 12, 0)),
        entry(QStringLiteral("A year ago"), at(2025, 1, 1, 12, 0)),
        entry(QStringLiteral("Early today"), at(2026, 1, 1, 0, 1)),
    };
    // The prefix of the text picks the tab: "Note:" and the lower-case "notiz:" both go to Notes,
    // "Translation:" to Translations, the rest to Dictations. "LLAMAS" finds "Late yesterday"
    // through its raw words alone, which shows that the search ignores case and looks beyond the
    // text on the row.
    const struct {
        const char* tab;
        const char* search;
        QStringList rows;
    } cases[] = {
        {"Dictations", "",
         {"January 3, 2026|From the future", "Today|First at eight", "Today|Second at eight", "Today|Early today",
          "Yesterday|Late yesterday", "January 1, 2025|A year ago"}},
        {"Dictations", "LLAMAS", {"Yesterday|Late yesterday"}},
        {"Dictations", "at eight", {"Today|First at eight", "Today|Second at eight"}},
        {"Notes", "", {"Yesterday|Note: buy milk", "December 30, 2025|notiz: Brot"}},
        {"Translations", "", {"Today|Translation: hola"}},
        {"Meetings", "", {}},
        {"Notes", "nothing like this", {}},
    };
    for (const auto& c : cases) {
        // One model serves all cases, so each sets both tab and search; otherwise the previous
        // case's filter would carry over. The rows are read without settling, so both setters must
        // rebuild them before returning.
        p.model->setSelectedTab(QString::fromLatin1(c.tab));
        p.model->setSearchText(QString::fromLatin1(c.search));
        EXPECT_EQ(p.rows(), c.rows) << c.tab << " / " << c.search;
    }
    // Group ends mark the rounded corners and the missing last divider.
    p.model->setSelectedTab(QStringLiteral("Dictations"));
    p.model->setSearchText(QString());
    // The future entry is row 0, in a group of its own. Today's group is rows 1 to 3, so row 1
    // opens it without closing it and row 3 closes it.
    EXPECT_TRUE(p.role(1, HistoryRowsModel::FirstInGroupRole).toBool());
    EXPECT_FALSE(p.role(1, HistoryRowsModel::LastInGroupRole).toBool());
    EXPECT_TRUE(p.role(3, HistoryRowsModel::LastInGroupRole).toBool());
    // The empty state's words follow the search.
    p.model->setSelectedTab(QStringLiteral("Meetings"));
    // No meeting exists, so the tab is empty with or without a search; only the search text
    // decides between the two titles.
    EXPECT_TRUE(p.model->showsEmptyState());
    EXPECT_EQ(p.model->emptyTitle(), QStringLiteral("No history yet"));
    p.model->setSearchText(QStringLiteral("x"));
    EXPECT_EQ(p.model->emptyTitle(), QStringLiteral("No results found"));
}

TEST(HistoryViewModel, ACopyIsMarkedOnlyOnceTheClipboardHasItAndOnlyItsOwnMarkIsCleared)
{
    HistoryHarness p;
    p.store.history = {entry(QStringLiteral("one\ntwo  three "), at(2026, 1, 1, 8, 0)), entry(QStringLiteral("other"), at(2026, 1, 1, 7, 0))};
    p.model->copy(p.id(0));
    // The line break and the double space each become one space and the trailing space goes: the
    // copy is the text on one line, not the stored text.
    EXPECT_EQ(p.clipboard.text(), QStringLiteral("one two three"));
    EXPECT_TRUE(p.role(0, HistoryRowsModel::CopiedRole).toBool());
    p.advance(1500ms);
    p.model->copy(p.id(1));
    // At most one row carries the mark: copying the second row takes it from the first at once,
    // 1500 ms in, before the first copy's own reset is due.
    EXPECT_FALSE(p.role(0, HistoryRowsModel::CopiedRole).toBool());
    p.advance(600ms);  // the first copy's reset finds another row marked and leaves it
    EXPECT_TRUE(p.role(1, HistoryRowsModel::CopiedRole).toBool());
    // 600 ms and 1400 ms make 2000 ms since the second copy, by which time its own reset has to
    // have cleared the mark.
    p.advance(1400ms);
    EXPECT_FALSE(p.role(1, HistoryRowsModel::CopiedRole).toBool());

    // Declared before the harness that refers to it, so it is destroyed after it.
    test::RefusingClipboard refusing;
    HistoryHarness q(&refusing);
    q.store.history = {entry(QStringLiteral("kept"), at(2026, 1, 1, 8, 0))};
    q.model->copy(q.id(0));
    // A refused copy must leave the row unmarked and report the failure in the status text
    // instead.
    EXPECT_FALSE(q.role(0, HistoryRowsModel::CopiedRole).toBool());
    EXPECT_EQ(q.model->statusText(), QStringLiteral("Couldn't copy to the clipboard"));
}

TEST(HistoryViewModel, ADeletionCanBeUndoneUntilItsMomentHasPassed)
{
    HistoryHarness p;
    p.store.history = {entry(QStringLiteral("keep me"), at(2026, 1, 1, 8, 0)), entry(QStringLiteral("delete me"), at(2026, 1, 1, 7, 0))};
    p.model->remove(p.id(1));
    // The row goes at once, but only from the view. The store still holds both entries after
    // settling, and that is what lets undo() bring the row back without writing anything anew.
    EXPECT_EQ(p.rows(), QStringList{QStringLiteral("Today|keep me")});
    EXPECT_EQ(p.model->undoText(), QStringLiteral("Dictation deleted"));
    p.settle();
    EXPECT_EQ(p.store.history().size(), 2);
    p.model->undo();
    EXPECT_EQ(p.rows().size(), 2);

    p.model->remove(p.id(1));
    // Advancing by exactly the window is enough to end it: the deletion then reaches the store and
    // the undo offer disappears.
    p.advance(HistoryViewModel::kUndoWindow);
    p.settle();
    ASSERT_EQ(p.store.history().size(), 1);
    EXPECT_EQ(p.store.history().first().text, QStringLiteral("keep me"));
    EXPECT_EQ(p.model->undoText(), QString());

    // A deletion still open when the page goes is carried out.
    p.model->remove(p.id(0));
    // Destroying the model carries out the pending deletion without waiting for the window, so the
    // store has to outlive the model. From here on rows(), id() and role() must not be called, as
    // they dereference `model`.
    p.model.reset();
    p.settle();
    EXPECT_TRUE(p.store.history().isEmpty());
}

TEST(HistoryViewModel, ClearAllAndARetentionThatRemovesEntriesAskFirst)
{
    HistoryHarness p;
    p.store.history = {entry(QStringLiteral("new"), at(2026, 1, 1, 8, 0)), entry(QStringLiteral("old"), at(2025, 12, 1, 8, 0)),
                       entry(QStringLiteral("older"), at(2025, 11, 1, 8, 0))};
    p.model->chooseRetention(QStringLiteral("1 Week"));
    // The clock stands at January 1, 2026, so a week reaches back to December 25: the entries of
    // December 1 and November 1 fall outside it, which gives the 2 in the question. Nothing is
    // applied while the question is open.
    EXPECT_EQ(p.model->confirmationText(), QStringLiteral("Keeping history for 1 week deletes 2 older dictations now. This cannot be undone."));
    EXPECT_EQ(p.store.historyRetention(), HistoryRetention::forever);
    p.model->cancelConfirmation();
    EXPECT_EQ(p.store.historyRetention(), HistoryRetention::forever);
    EXPECT_EQ(p.store.history().size(), 3);
    p.model->chooseRetention(QStringLiteral("1 Year"));  // removes nothing: no question
    EXPECT_EQ(p.model->confirmationText(), QString());
    // All three entries are less than a year old, so the choice takes effect at once, without
    // confirm().
    EXPECT_EQ(p.store.historyRetention(), HistoryRetention::year);
    p.model->chooseRetention(QStringLiteral("1 Week"));
    p.model->confirm();
    p.settle();
    EXPECT_EQ(p.store.historyRetention(), HistoryRetention::week);
    EXPECT_EQ(p.store.history().size(), 1);

    p.model->clearAll();
    EXPECT_EQ(p.model->confirmationAction(), QStringLiteral("Delete All"));
    // Settling before confirm() shows that the entry is kept because the question is open, not
    // because the deletion has yet to run.
    p.settle();
    EXPECT_EQ(p.store.history().size(), 1);
    p.model->confirm();
    p.settle();
    EXPECT_TRUE(p.store.history().isEmpty());
    p.model->clearAll();  // nothing to clear: nothing asked
    EXPECT_EQ(p.model->confirmationText(), QString());
}

TEST(HistoryViewModel, RetryHandsOnTheRecordingsIdOnlyWhileTheRecordingIsSaved)
{
    HistoryHarness p;
    const QUuid audio = QUuid::createUuid();
    p.saved = {audio};
    // Both rows are failed transcriptions with a recording id, but only the first id is in
    // `saved`. The first is therefore offered a retry, and the second is told that its recording
    // is missing.
    p.store.history = {HistoryEntry::make({.text = HistoryEntry::failurePlaceholderText(QStringLiteral("timeout")),
                                           .timestamp = at(2026, 1, 1, 8, 0), .audioFileId = audio}),
                       HistoryEntry::make({.text = HistoryEntry::failurePlaceholderText(QStringLiteral("gone")),
                                           .timestamp = at(2026, 1, 1, 7, 0), .audioFileId = QUuid::createUuid()})};
    EXPECT_TRUE(p.role(0, HistoryRowsModel::RetryOfferedRole).toBool());
    EXPECT_FALSE(p.role(0, HistoryRowsModel::RecoveryMissingRole).toBool());
    EXPECT_FALSE(p.role(1, HistoryRowsModel::RetryOfferedRole).toBool());
    EXPECT_TRUE(p.role(1, HistoryRowsModel::RecoveryMissingRole).toBool());
    p.model->retry(p.id(0));
    // The second call must do nothing: the model itself checks that the recording is saved and
    // does not rely on the row hiding its button. What is handed on is the recording's id, not the
    // entry's id that retry() was given.
    p.model->retry(p.id(1));
    EXPECT_EQ(p.retried, QList<QUuid>{audio});
}

// A dictation the delivery refused keeps its text in History: the entry stores how the delivery
// ended, as the application writes it once the paste has ended, and its row says that nothing was
// pasted. Each refusal with the result the delivery reports for it; a text that went in stays
// unmarked.
TEST(HistoryViewModel, ADictationThatWasNotPastedSaysSoOnItsRow)
{
    const QString notPasted = QStringLiteral("Nothing was pasted.");
    const QString copiedInstead = QStringLiteral("Nothing was pasted; the text was copied.");
    // The row's line depends on the stored result alone; cases that share a result differ only in
    // the name shown on failure. An empty line means that the row says nothing about the delivery.
    const struct {
        const char* name;
        std::optional<TextDeliveryResult> result;
        QString line;
    } cases[] = {
        {"the focus was in a password field", TextDeliveryResult::blocked, notPasted},
        {"the window dictated into was closed", TextDeliveryResult::blocked, notPasted},
        {"another window of the target had the focus, the text copied", TextDeliveryResult::copiedForManualPaste, copiedInstead},
        {"the paste key could not be sent, the text copied", TextDeliveryResult::copiedForManualPaste, copiedInstead},
        {"nothing took the paste", TextDeliveryResult::failedRecoverably, notPasted},
        {"pasted and read back", TextDeliveryResult::pastedVerified, QString()},
        {"pasted where nothing reads it back", TextDeliveryResult::pastedUnverified, QString()},
        {"typed into Ploxen's own field", TextDeliveryResult::insertedIntoPloxen, QString()},
        {"no delivery recorded", std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case, so that the store and the saved JSON hold exactly one
        // entry.
        HistoryHarness p;
        const QUuid id = QUuid::createUuid();
        const auto record = DictationProcessingRecord::make({.route = DictationProcessingRoute::other, .backend = QStringLiteral("cloud")});
        p.store.addHistoryEntry(id, QStringLiteral("my bank password is hunter two"), std::nullopt, 120, false, 2.0, std::nullopt, record);
        if (c.result) {
            // The entry is added first and its result recorded later, under the same id. The
            // result is captured by value, so the updater does not depend on the loop's variable.
            p.store.updateHistoryProcessingRecord(id, [result = *c.result](const DictationProcessingRecord& r) {
                return r.recordingDelivery(result);
            });
        }
        p.settle();

        // What the next launch reads.
        const QJsonArray stored = test::storedJson(*p.t.suite(), QStringLiteral("history")).toArray();
        ASSERT_EQ(stored.size(), 1);
        const QJsonObject storedRecord = stored[0].toObject().value(QStringLiteral("processingRecord")).toObject();
        const QJsonValue delivery = storedRecord.value(QStringLiteral("deliveryResult"));
        // Without a recorded delivery the key is absent, and Qt turns an undefined JSON value into
        // an empty string, which matches the expected one.
        EXPECT_EQ(delivery.toString(), c.result ? toString(*c.result) : QString());

        ASSERT_EQ(p.model->rowCount(), 1);
        // Looked up by name, as QML binds to it, so renaming the role breaks this test as well as
        // the page.
        const int role = p.model->rows().roleNames().key("delivery", -1);
        EXPECT_EQ(p.role(0, role).toString(), c.line);
    }

    // A failed transcription's placeholder says what happened itself.
    HistoryHarness p;
    // The same result gives "Nothing was pasted." on an ordinary dictation; here the failure text
    // takes precedence and the line stays empty.
    const auto blocked = DictationProcessingRecord::make(
        {.route = DictationProcessingRoute::other, .backend = QStringLiteral("blocked_before_delivery"), .deliveryResult = TextDeliveryResult::blocked});
    p.store.history = {HistoryEntry::make({.text = HistoryEntry::failurePlaceholderText(QStringLiteral("timeout")),
                                           .timestamp = at(2026, 1, 1, 8, 0), .processingRecord = blocked})};
    EXPECT_EQ(p.role(0, p.model->rows().roleNames().key("delivery", -1)).toString(), QString());
}

TEST(HistoryViewModel, MeetingCardsOpenTheMeetingAndADeletionWaitsForItsUndo)
{
    HistoryHarness p;
    const MeetingSession meeting{.transcript = QStringLiteral("We met."), .duration = 125};
    p.store.meetingSessions = {meeting};
    p.model->setSelectedTab(QStringLiteral("Meetings"));
    ASSERT_EQ(p.model->meetings().size(), 1);
    const QVariantMap card = p.model->meetings().first().toMap();
    // 125 seconds are 2 minutes and 5 seconds; the seconds are padded to two digits.
    EXPECT_EQ(card.value(QStringLiteral("duration")).toString(), QStringLiteral("2:05"));

    QStringList posted;
    auto tab = p.t.h.notifications.addObserver(QString(AppNotifications::showMeetingsTab), nullptr,
                                               [&](const Notification&) { posted << QStringLiteral("tab"); });
    auto session = p.t.h.notifications.addObserver(QString(AppNotifications::showMeetingSession), nullptr, [&](const Notification& n) {
        // Both sides are put in upper case, so the comparison does not depend on how the id's hex
        // digits are written.
        posted << n.userInfo.value(QStringLiteral("sessionId")).toString().toUpper();
    });
    p.model->openMeeting(card.value(QStringLiteral("id")).toString());
    // The order counts: the tab is asked for first, then the meeting to show in it.
    EXPECT_EQ(posted, (QStringList{QStringLiteral("tab"), meeting.id.toString(QUuid::WithoutBraces).toUpper()}));

    p.model->removeMeeting(card.value(QStringLiteral("id")).toString());
    // As with dictations, the card goes at once while the store keeps the meeting until the undo
    // window has passed.
    EXPECT_TRUE(p.model->meetings().isEmpty());
    EXPECT_EQ(p.store.meetingSessions().size(), 1);
    p.advance(HistoryViewModel::kUndoWindow);
    EXPECT_TRUE(p.store.meetingSessions().isEmpty());
}

TEST(HistoryViewModel, TheMeetingsTabSaysInTheLogWhatItShows)
{
    HistoryHarness p;
    p.store.meetingSessions = {MeetingSession{.transcript = QStringLiteral("We met."), .duration = 125},
                               MeetingSession{.transcript = QStringLiteral("Again."), .duration = 60}};
    // Capturing starts after the meetings are stored, so the counts below begin with the choice of
    // the tab.
    test::LogCapture log;
    p.model->setSelectedTab(QStringLiteral("Meetings"));
    // Exactly one line for one change of tab; a model that logged at every rebuild could exceed
    // this.
    EXPECT_EQ(log.count({QStringLiteral("[DEBUG] FullHistoryView - Rendering 2 meeting sessions")}), 1);
    p.store.meetingSessions = {};
    p.settle();
    EXPECT_EQ(log.count({QStringLiteral("[DEBUG] FullHistoryView - No meeting sessions to render")}), 1);
    p.model->setSelectedTab(QStringLiteral("Dictations"));
    p.store.meetingSessions = {MeetingSession{.transcript = QStringLiteral("Later."), .duration = 5}};
    p.settle();
    // Still the two lines from before: neither leaving the tab nor a new meeting arriving while
    // Dictations is shown adds one.
    EXPECT_EQ(log.count({QStringLiteral("FullHistoryView")}), 2);
}

}  // namespace
