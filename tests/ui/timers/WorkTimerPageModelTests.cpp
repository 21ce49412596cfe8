#include "ui/timers/WorkTimerPageModel.h"

#include "notes/timers/WorkTimerEngine.h"
#include "records/AppNotifications.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "ui/timers/WorkTimerCategories.h"
#include "ui/window/PageDrafts.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct TimerPageHarness {
    test::SignedIn t;
    SettingsStore& store = t.make();
    WorkTimerEngine engine{WorkTimerEngine::Services{.settings = &store, .accountScope = &t.h.scope, .scheduler = &t.h.time.scheduler()}};
    WorkTimerPageModel model{WorkTimerPageModel::Services{store, engine, t.h.time.scheduler(), t.h.notifications, QTimeZone::utc(),
                                                          QLocale(QLocale::English, QLocale::UnitedStates)}};

    Date now() { return Date::fromDateTime(t.h.time.clock().wallNow()); }
    void advance(double seconds) { t.h.time.advance(secondsToDuration(seconds)); }
    // A finished session of `minutes`, through the engine.
    void work(const QString& task, double minutes)
    {
        engine.start(task, std::nullopt, std::nullopt, now());
        advance(minutes * 60);
        engine.stop(now());
    }
    QVariantMap firstRow() const
    {
        return model.groups().value(0).toMap().value(QStringLiteral("sessions")).toList().value(0).toMap();
    }
};

TEST(WorkTimerPage, FollowsTheEngineAndTheStoreWhereverTheyChange)
{
    TimerPageHarness p;
    int sessionsChanged = 0;
    QObject::connect(&p.model, &WorkTimerPageModel::sessionsChanged, [&] { ++sessionsChanged; });
    EXPECT_EQ(p.model.timerState(), QStringLiteral("idle"));
    EXPECT_TRUE(p.model.startEnabled());
    EXPECT_EQ(p.model.countText(), QStringLiteral("0 sessions"));

    // A timer started elsewhere (a voice command) shows at once; pausing freezes its time.
    p.engine.start(QStringLiteral("Report"), std::nullopt, std::nullopt, p.now());
    p.advance(3599);
    EXPECT_EQ(p.model.timerState(), QStringLiteral("running"));
    EXPECT_FALSE(p.model.startEnabled());
    EXPECT_EQ(p.model.elapsedText(), QStringLiteral("59:59"));
    p.advance(1);
    EXPECT_EQ(p.model.elapsedText(), QStringLiteral("01:00:00"));
    p.model.pause();
    p.advance(30);
    EXPECT_EQ(p.model.timerState(), QStringLiteral("paused"));
    EXPECT_EQ(p.model.elapsedText(), QStringLiteral("01:00:00"));

    // Stopping a paused timer adds a session; the summary button comes with the third.
    p.model.stop();
    EXPECT_EQ(p.model.timerState(), QStringLiteral("idle"));
    EXPECT_EQ(p.model.sessionCount(), 1);
    EXPECT_EQ(p.model.countText(), QStringLiteral("1 session"));
    EXPECT_GE(sessionsChanged, 1);
    p.work(QStringLiteral("Email"), 10);
    EXPECT_FALSE(p.model.showsSummarizeButton());
    p.work(QStringLiteral("Email"), 5);
    EXPECT_TRUE(p.model.showsSummarizeButton());
    EXPECT_EQ(p.firstRow().value(QStringLiteral("taskName")).toString(), QStringLiteral("Email"));
    EXPECT_EQ(p.firstRow().value(QStringLiteral("durationText")).toString(), QStringLiteral("05:00"));
}

TEST(WorkTimerPage, StartingFromThePopoverCleansTheNamesAndCanonicalisesTheCategory)
{
    TimerPageHarness p;
    p.model.confirmStartTimer(QStringLiteral(" \n "), QString(), QStringLiteral(" work"));
    ASSERT_TRUE(p.engine.activeSnapshot());
    EXPECT_EQ(p.engine.activeSnapshot()->taskName, QStringLiteral("Untitled Task"));
    EXPECT_EQ(p.engine.activeSnapshot()->projectName, QStringLiteral("Uncategorized"));
    EXPECT_EQ(p.engine.activeSnapshot()->categoryName, QStringLiteral("Work"));
    // A timer already runs: nothing changes.
    p.model.confirmStartTimer(QStringLiteral("Other"), QStringLiteral("P"), QStringLiteral("Deep Work"));
    EXPECT_EQ(p.engine.activeSnapshot()->taskName, QStringLiteral("Untitled Task"));
    // ... though the new category was registered on the way, as typing it into the dropdown does.
    EXPECT_TRUE(p.store.customNoteCategories().contains(QStringLiteral("Deep Work")));
}

TEST(WorkTimerPage, CategoriesShareTheNotesVocabulary)
{
    TimerPageHarness p;
    EXPECT_EQ(WorkTimerCategories::options(p.store), (QStringList{"General", "Inbox", "Groceries", "To Remember", "Contacts", "Work", "Ideas"}));
    const std::pair<const char*, const char*> cases[] = {
        {"   ", "General"}, {"gEnErAl", "General"}, {" work", "Work"}, {"to remember", "To Remember"}, {"remember", "remember"},
    };
    for (const auto& [typed, canonical] : cases)
        EXPECT_EQ(p.model.canonicalCategoryName(QString::fromLatin1(typed)), QString::fromLatin1(canonical)) << typed;
    EXPECT_TRUE(p.store.customNoteCategories().isEmpty()) << "section names are not registered";
    EXPECT_EQ(p.model.categoryIcon(QStringLiteral("remember")), QStringLiteral("bookmark"));
    EXPECT_EQ(p.model.categoryIcon(QStringLiteral("general")), QStringLiteral("folder"));

    EXPECT_EQ(p.model.resolvedCategoryName(QStringLiteral("  Deep Work ")), QStringLiteral("Deep Work"));
    EXPECT_TRUE(p.store.customNoteCategories().isEmpty()) << "showing a name registers nothing";
    EXPECT_EQ(p.model.canonicalCategoryName(QStringLiteral("  Deep Work ")), QStringLiteral("Deep Work"));
    EXPECT_EQ(p.model.canonicalCategoryName(QStringLiteral("deep work")), QStringLiteral("Deep Work"));
    EXPECT_EQ(p.store.customNoteCategories(), QStringList{"Deep Work"});
}

TEST(WorkTimerPage, RowsAreEditedInPlaceAndDeleted)
{
    TimerPageHarness p;
    p.work(QStringLiteral("Draft"), 30);
    p.work(QStringLiteral("Other"), 5);
    const QString draft = p.model.orderedSessions().last().id.toString(QUuid::WithoutBraces);
    const QString other = p.model.orderedSessions().first().id.toString(QUuid::WithoutBraces);

    const QVariantMap values = p.model.startEditing(draft);
    EXPECT_EQ(values.value(QStringLiteral("taskName")).toString(), QStringLiteral("Draft"));
    EXPECT_EQ(p.model.editingSessionId(), draft);
    // Editing another row drops the first one's edit state.
    p.model.startEditing(other);
    EXPECT_EQ(p.model.editingSessionId(), other);

    p.model.commitEdit(draft, QStringLiteral("   "), QString(), QStringLiteral(" general "));
    EXPECT_TRUE(p.model.editingSessionId().isEmpty());
    const WorkTimerSession& edited = p.model.orderedSessions().last();
    EXPECT_EQ(edited.taskName, QStringLiteral("Untitled Task"));
    EXPECT_EQ(edited.projectName, QStringLiteral("Uncategorized"));
    EXPECT_EQ(edited.categoryName, QStringLiteral("General"));
    EXPECT_EQ(edited.elapsedSeconds, 1800);

    p.model.deleteSession(other);
    EXPECT_EQ(p.model.sessionCount(), 1);
}

// A row left in its edit, its fields typed into, is in its edit with the typed fields when the
// page is made again; once saved, no row edits.
TEST(WorkTimerPage, ARowLeftInItsEditComesBackWithWhatWasTyped)
{
    TimerPageHarness p;
    p.work(QStringLiteral("Draft"), 30);
    const QString id = p.model.orderedSessions().first().id.toString(QUuid::WithoutBraces);
    PageDrafts drafts;
    const auto page = [&] {
        auto model = std::make_unique<WorkTimerPageModel>(WorkTimerPageModel::Services{p.store, p.engine, p.t.h.time.scheduler(),
                                                                                       p.t.h.notifications, QTimeZone::utc()});
        model->keepDrafts(drafts);
        return model;
    };
    auto first = page();
    first->startEditing(id);
    first->editValues(QStringLiteral("Draft the budget"), QStringLiteral("Finance"), QStringLiteral("Deep Work"));
    first.reset();
    auto second = page();
    EXPECT_EQ(second->editingSessionId(), id);
    EXPECT_EQ(second->editingValues().value(QStringLiteral("taskName")).toString(), QStringLiteral("Draft the budget"));
    EXPECT_EQ(second->editingValues().value(QStringLiteral("projectName")).toString(), QStringLiteral("Finance"));
    second->commitEdit(id, QStringLiteral("Draft the budget"), QStringLiteral("Finance"), QStringLiteral("General"));
    second.reset();
    EXPECT_TRUE(page()->editingSessionId().isEmpty());
    EXPECT_EQ(p.model.orderedSessions().first().taskName, QStringLiteral("Draft the budget"));
}

TEST(WorkTimerPage, GroupsShowAtMostThirtyRowsButCountThemAll)
{
    TimerPageHarness p;
    for (int i = 0; i < 45; ++i)
        p.work(QStringLiteral("Task %1").arg(i), 1);
    p.model.setGroupingMode(QStringLiteral("project"));
    const QVariantMap group = p.model.groups().value(0).toMap();
    EXPECT_EQ(group.value(QStringLiteral("title")).toString(), QStringLiteral("Uncategorized"));
    EXPECT_EQ(group.value(QStringLiteral("count")).toInt(), 45);
    EXPECT_TRUE(group.value(QStringLiteral("showsHeader")).toBool());
    const QVariantList rows = group.value(QStringLiteral("sessions")).toList();
    ASSERT_EQ(rows.size(), 30);
    EXPECT_EQ(rows.first().toMap().value(QStringLiteral("taskName")).toString(), QStringLiteral("Task 44"));
}

TEST(WorkTimerPage, TheSummaryByTopicIsSavedAsANoteAndTheNotesOpenAfterAMoment)
{
    TimerPageHarness p;
    p.work(QStringLiteral("Review PR"), 90);
    p.work(QStringLiteral("review pr"), 30);
    p.work(QStringLiteral("Email"), 60);
    int notesShown = 0;
    auto observer = p.t.h.notifications.addObserver(QString(AppNotifications::showNotes), nullptr, [&](const Notification&) { ++notesShown; });
    p.model.summarizeByTopic();
    EXPECT_TRUE(p.model.isSummarizing());
    p.model.summarizeByTopic();  // a second press while it runs starts nothing
    p.t.h.time.settle();
    EXPECT_FALSE(p.model.isSummarizing());
    EXPECT_TRUE(p.model.showSummarizeSuccess());
    ASSERT_EQ(p.store.notes().size(), 1);
    EXPECT_TRUE(p.store.notes().first().text.contains(QStringLiteral("**review pr** \u2014 2h 0m (67%, 2 sessions)"))) << p.store.notes().first().text.toStdString();
    EXPECT_EQ(notesShown, 0);
    p.advance(1.2);
    EXPECT_EQ(notesShown, 1);
    EXPECT_FALSE(p.model.showSummarizeSuccess());
}

// A full disk or a read-only folder: the summary stays in the store, which writes it again, but
// it is not called saved and the notes do not open as if it were.
TEST(WorkTimerPage, ASummaryTheDiskRefusedIsNotCalledSaved)
{
    TimerPageHarness p;
    p.work(QStringLiteral("Review PR"), 90);
    p.work(QStringLiteral("Email"), 60);
    p.work(QStringLiteral("Email"), 30);
    int notesShown = 0;
    auto observer = p.t.h.notifications.addObserver(QString(AppNotifications::showNotes), nullptr, [&](const Notification&) { ++notesShown; });
    p.t.h.domain.setRefusesWrites(true);
    p.model.summarizeByTopic();
    p.t.h.time.settle();
    p.advance(1.2);
    EXPECT_FALSE(p.model.isSummarizing());
    EXPECT_FALSE(p.model.showSummarizeSuccess());
    EXPECT_EQ(p.model.summaryNotice(), QStringLiteral("Note not saved: the disk refused it. Trying again."));
    EXPECT_EQ(notesShown, 0);
    EXPECT_EQ(p.store.notes().size(), 1);

    // Once the disk takes writes again, the next summary is saved and said so.
    p.t.h.domain.setRefusesWrites(false);
    p.model.summarizeByTopic();
    p.t.h.time.settle();
    EXPECT_TRUE(p.model.showSummarizeSuccess());
    EXPECT_TRUE(p.model.summaryNotice().isEmpty());
}

}  // namespace
