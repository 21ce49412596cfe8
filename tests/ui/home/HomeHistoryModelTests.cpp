// The home page's recent-history card over a real settings store: how many rows it lists and when
// its button and fade show, each row's lines, copies confirmed only once the clipboard took them,
// deletions with a moment to undo, and retry only while the recording is saved.

#include "ui/home/HomeHistoryModel.h"
#include "ui/home/HomeHistoryPolicy.h"

#include "platform/Clipboard.h"
#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"
#include "support/RefusingClipboard.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The test clock's wall time starts at 2026-01-01 09:00 UTC.
const QDateTime kHomeNow(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);

// The members are declared in the order they depend on each other. The model comes last and is
// therefore destroyed first, while the store, the clipboard and the lists its callbacks capture
// through this are still alive. Keep it last: destroying the model can still carry out a pending
// deletion against the store.
struct Card {
    test::SignedIn t;
    SettingsStore& store = t.make();
    InMemoryClipboard clipboard;
    QList<QUuid> retried;
    QSet<QUuid> saved;
    std::unique_ptr<HomeHistoryModel> model;

    // A null clip falls back to the card's own in-memory clipboard. A clipboard passed in is held
    // by reference, so it has to outlive the Card.
    explicit Card(Clipboard* clip = nullptr, int entries = 0)
    {
        QList<HistoryEntry> history;
        // Entry i is stamped i + 1 minutes before kHomeNow, so the list runs newest first: entry 0
        // at 08:59, entry 1 at 08:58.
        for (int i = 0; i < entries; ++i)
            history << HistoryEntry::make({.text = QStringLiteral("Dictation %1").arg(i),
                                           .timestamp = Date::fromDateTime(kHomeNow.addSecs(-60 * (i + 1)))});
        store.history = history;
        HomeHistoryModel::Services services{store, store.scheduler(), clip ? *clip : clipboard};
        services.retry = [this](const QUuid& id) { retried << id; };
        // Answers at once, with what saved holds at the moment of the call. A test that fills
        // saved must do so before the change that makes the model load it.
        services.loadSavedRecordings = [this](std::function<void(QSet<QUuid>)> done) { done(saved); };
        // A fixed locale, so that texts such as "1 min. ago" do not vary with the machine running
        // the tests.
        services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        model = std::make_unique<HomeHistoryModel>(std::move(services));
    }
    void settle() { t.h.settle(); }
    void advance(Duration by) { t.h.time.advance(by); }
    int rows() const { return model->rows().rowCount(); }
    QVariant role(int row, int role) const { return model->rows().data(model->rows().index(row), role); }
    QString id(int row) const { return role(row, HomeHistoryRowsModel::IdRole).toString(); }
};

TEST(HomeHistoryPolicy, ListedRowsButtonAndFadeCountTheWholeHistory)
{
    // Each row sits at a limit: the button appears from five entries on, an opened card lists all
    // of them, and its fade comes back at eight though not at seven.
    const struct {
        int total;
        bool expanded;
        int listed;
        bool toggle;
        bool fade;
    } cases[] = {
        {0, false, 0, false, false}, {4, false, 4, false, false}, {4, true, 4, false, false}, {5, false, 4, true, true},
        {5, true, 5, true, false},   {7, true, 7, true, false},   {8, true, 8, true, true},   {30, false, 4, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HomeHistoryPolicy::displayedCount(c.total, c.expanded), c.listed) << c.total << c.expanded;
        EXPECT_EQ(HomeHistoryPolicy::showsToggle(c.total), c.toggle) << c.total;
        EXPECT_EQ(HomeHistoryPolicy::showsFade(c.total, c.expanded), c.fade) << c.total << c.expanded;
    }
}

TEST(HomeHistoryPolicy, TheMetaLineGivesTheWordCountAndTheAgeInShortUnits)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Ages are cut down to whole units, not rounded: 3 hours and 5 seconds gives 3 hr., 15 days
    // gives 2 wk., 400 days gives 1 yr. A negative ago is a timestamp ahead of the clock and reads
    // "in 2 min.".
    const struct {
        qint64 ago;  // seconds
        const char* age;
    } cases[] = {{0, "now"}, {1, "1 sec. ago"}, {59, "59 sec. ago"}, {61, "1 min. ago"}, {3 * 3600 + 5, "3 hr. ago"},
                 {86400 * 2, "2 days ago"}, {86400 * 15, "2 wk. ago"}, {86400 * 400, "1 yr. ago"}, {-120, "in 2 min."}};
    for (const auto& c : cases)
        EXPECT_EQ(HomeHistoryPolicy::relativeTime(kHomeNow.addSecs(-c.ago), kHomeNow, english), QString::fromUtf8(c.age)) << c.ago;
    EXPECT_EQ(HomeHistoryPolicy::metaLine(12, kHomeNow.addSecs(-300), kHomeNow, english), QStringLiteral("12 words • 5 min. ago"));
    EXPECT_EQ(HomeHistoryPolicy::metaLine(1, kHomeNow.addSecs(-300), kHomeNow, english), QStringLiteral("1 word • 5 min. ago"));
}

TEST(HomeHistoryModel, ListsFourUntilOpenedAndFollowsTheStore)
{
    Card c(nullptr, 6);
    EXPECT_EQ(c.rows(), 4);
    EXPECT_TRUE(c.model->showsToggle());
    EXPECT_TRUE(c.model->showsFade());
    EXPECT_EQ(c.role(0, HomeHistoryRowsModel::TextRole).toString(), QStringLiteral("Dictation 0"));
    EXPECT_EQ(c.role(0, HomeHistoryRowsModel::MetaRole).toString(), QStringLiteral("2 words • 1 min. ago"));
    c.model->toggleExpanded();
    EXPECT_EQ(c.rows(), 6);
    EXPECT_FALSE(c.model->showsFade());

    // The ages move on while the card shows.
    c.advance(HomeHistoryModel::kAgeRefreshInterval * 2);
    // The entry was 60 seconds old at the start, and nothing in the store has changed since, so
    // the new age can only come from the card's own refresh.
    EXPECT_EQ(c.role(0, HomeHistoryRowsModel::MetaRole).toString(), QStringLiteral("2 words • 2 min. ago"));

    // A new dictation; then the history emptied (an account switch): the flag stays opened.
    c.store.history = {HistoryEntry::make({.text = QStringLiteral("Fresh"), .rawText = QStringLiteral("  fresh um words "),
                                           .timestamp = Date::fromDateTime(kHomeNow)})};
    // Read straight after the assignment without settle(): the rows follow the store's change
    // directly.
    ASSERT_EQ(c.rows(), 1);
    // The raw text is shown without its outer blanks.
    EXPECT_EQ(c.role(0, HomeHistoryRowsModel::OriginalRole).toString(), QStringLiteral("Original: fresh um words"));
    EXPECT_TRUE(c.role(0, HomeHistoryRowsModel::CanCopyOriginalRole).toBool());
    // The count is taken from the raw text, three words, and not from the one-word "Fresh". Only
    // the first seven characters are compared because the clock has moved on and the age with it.
    EXPECT_EQ(c.role(0, HomeHistoryRowsModel::MetaRole).toString().left(7), QStringLiteral("3 words"));
    c.store.history = {};
    EXPECT_TRUE(c.model->isEmpty());
    EXPECT_FALSE(c.model->showsToggle());
    EXPECT_TRUE(c.model->expanded());
}

TEST(HomeHistoryModel, ACopyIsConfirmedOnlyOnceTheClipboardHasItAndALaterCopyKeepsItsOwn)
{
    Card c(nullptr, 2);
    c.store.history = {HistoryEntry::make({.text = QStringLiteral("Clean text"), .rawText = QStringLiteral("clean uh text"),
                                           .timestamp = Date::fromDateTime(kHomeNow)}),
                       HistoryEntry::make({.text = QStringLiteral("Other"), .timestamp = Date::fromDateTime(kHomeNow)})};
    // Each confirmation lasts 1.5 s from its own copy. Counted from here, the copies fall at 0,
    // 1000 and 1600 ms, so they end at 1500, 2500 and 3100 ms; the advances below stop just past
    // the first end and exactly on the other two.
    c.model->copy(c.id(0));
    EXPECT_EQ(c.clipboard.text(), QStringLiteral("Clean text"));
    EXPECT_EQ(c.role(0, HomeHistoryRowsModel::FeedbackRole).toString(), QStringLiteral("Text copied"));
    EXPECT_EQ(c.model->copiedId(), QUuid::fromString(c.id(0)));
    c.advance(1000ms);
    c.model->copyOriginal(c.id(0));  // a second copy on the same row within 1.5 s
    EXPECT_EQ(c.clipboard.text(), QStringLiteral("clean uh text"));
    c.advance(600ms);  // the first copy's moment passed: the second's confirmation stays
    EXPECT_EQ(c.role(0, HomeHistoryRowsModel::FeedbackRole).toString(), QStringLiteral("Original text copied"));
    c.model->copy(c.id(1));  // another row: the copied entry is now that one
    c.advance(900ms);
    EXPECT_EQ(c.role(0, HomeHistoryRowsModel::FeedbackRole).toString(), QString());
    // At 2500 ms row 0's confirmation ends, but the copied entry is row 1 by then, so that expiry
    // must not clear it.
    EXPECT_EQ(c.model->copiedId(), QUuid::fromString(c.id(1)));
    c.advance(600ms);
    EXPECT_EQ(c.role(1, HomeHistoryRowsModel::FeedbackRole).toString(), QString());
    EXPECT_EQ(c.model->copiedId(), std::nullopt);
    c.model->copyOriginal(c.id(1));  // nothing cleaned up: nothing to copy
    EXPECT_EQ(c.clipboard.text(), QStringLiteral("Other"));

    test::RefusingClipboard refusing;
    // The refusing clipboard is declared before this card, so it outlives the model that refers to
    // it.
    Card r(&refusing, 1);
    r.model->copy(r.id(0));
    EXPECT_EQ(r.role(0, HomeHistoryRowsModel::FeedbackRole).toString(), QString());
    EXPECT_EQ(r.model->copiedId(), std::nullopt);
    EXPECT_EQ(r.model->statusText(), QStringLiteral("Couldn't copy to the clipboard"));
}

TEST(HomeHistoryModel, ADeletionCanBeUndoneUntilItsMomentHasPassed)
{
    Card c(nullptr, 5);
    // The id is kept instead of the row number, since rows shift when one is hidden.
    const QString second = c.id(1);
    c.model->remove(second);
    EXPECT_EQ(c.model->undoText(), QStringLiteral("Dictation deleted"));
    EXPECT_EQ(c.rows(), 4);  // the fifth moves up
    // The button counts the entries left without the hidden one: four, which all fit.
    EXPECT_FALSE(c.model->showsToggle());
    c.settle();
    // Until the undo moment ends the deletion exists only in the card; the store still holds all
    // five.
    EXPECT_EQ(c.store.history().size(), 5);
    c.model->undo();
    EXPECT_EQ(c.id(1), second);

    c.model->remove(second);
    c.advance(HomeHistoryModel::kUndoWindow);
    c.settle();
    EXPECT_EQ(c.store.history().size(), 4);
    EXPECT_EQ(c.model->undoText(), QString());
    // A second deletion carries out the first; one still open when the page goes is carried out.
    c.model->remove(c.id(0));
    // id(0) is read anew and names the entry that moved up, so this is a different deletion. Four
    // entries become three when it starts, and two when reset() destroys the model with it still
    // open.
    c.model->remove(c.id(0));
    c.model.reset();
    c.settle();
    EXPECT_EQ(c.store.history().size(), 2);
}

TEST(HomeHistoryModel, RetryHandsOnTheRecordingsIdOnlyWhileTheRecordingIsSaved)
{
    Card c;
    const QUuid audio = QUuid::createUuid();
    // Filled before the history is assigned, so that the rows are judged against it.
    c.saved = {audio};
    c.store.history = {HistoryEntry::make({.text = QStringLiteral("saved"), .timestamp = Date::fromDateTime(kHomeNow), .audioFileId = audio}),
                       HistoryEntry::make({.text = QStringLiteral("expired"), .timestamp = Date::fromDateTime(kHomeNow),
                                           .audioFileId = QUuid::createUuid()}),
                       HistoryEntry::make({.text = QStringLiteral("none"), .timestamp = Date::fromDateTime(kHomeNow)})};
    EXPECT_TRUE(c.role(0, HomeHistoryRowsModel::RetryOfferedRole).toBool());
    EXPECT_FALSE(c.role(1, HomeHistoryRowsModel::RetryOfferedRole).toBool());
    EXPECT_FALSE(c.role(2, HomeHistoryRowsModel::RetryOfferedRole).toBool());
    // retry() is called on every row, even those that do not offer it: the model itself has to
    // turn down the expired recording and the entry without one.
    for (int row = 0; row < 3; ++row)
        c.model->retry(c.id(row));
    EXPECT_EQ(c.retried, QList<QUuid>{audio});
}

}  // namespace
