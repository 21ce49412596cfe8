/*
 * Exercises the note side of the settings store: adding, updating, moving, tagging and deleting
 * notes, and the reminders, tasks and categories that follow from them. A change made on the main
 * thread shows in the published lists at once, while saving, reminder tags, memory events and
 * enrichment come on a later turn, so tests call settle before checking those. The fake services
 * stand in for text normalisation and task extraction and record the requests they get. Work still
 * queued when the account changes is dropped, even if the same account comes back.
 */
#include "settings/SettingsStore.h"

#include "settings/NoteCaptureServices.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ploxen;
using test::SignedIn;

namespace {

// The neighbours of the note store, recording what they were asked.
struct FakeNoteCaptureServices : NoteCaptureServices {
    std::optional<QString> frontmostApplicationId() const override { return frontmost; }
    // Without a function set, the text passes through unchanged, so a test sees just the store's
    // own tidying.
    QString normalizeDictationOutput(const QString& text) const override { return finalNormalization ? finalNormalization(text) : text; }
    // Records the locale and time before answering, and finds no tasks unless a test supplies an
    // extraction function. That function sees the text alone.
    QList<NoteTaskItem> extractTasks(const QString& text, const QString& localeIdentifier, const QDateTime& now) const override
    {
        extractionLocales << localeIdentifier;
        extractionTimes << now;
        return extraction ? extraction(text) : QList<NoteTaskItem>();
    }
    void scheduleTaskSuggestions(const QUuid& noteId, const QString& text) override { suggestions.push_back({noteId, text}); }
    void enrichNote(const QUuid& noteId) override { enriched << noteId; }

    std::optional<QString> frontmost = QStringLiteral("org.example.Editor");
    std::function<QString(const QString&)> finalNormalization;
    std::function<QList<NoteTaskItem>(const QString&)> extraction;
    // Mutable because the extraction method is const yet has to note how it was called.
    mutable QStringList extractionLocales;
    mutable QList<QDateTime> extractionTimes;
    std::vector<std::pair<QUuid, QString>> suggestions;
    QList<QUuid> enriched;
};

template <typename T>
struct SettingsStoreNotesPublications {
    // The observer holds this object's address, so the counter has to stay where it was built.
    // Observing does not count the current value: a counter on an untouched list reads 0. Build it
    // after the setup assignments, or they are counted too.
    explicit SettingsStoreNotesPublications(Published<T>& property) { property.observe([this](const T&) { ++count; }); }
    int count = 0;
};

// Fixed to UTC on one day, so due times compare equal whatever zone the machine is in.
Date settingsStoreNotesAt(int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(hour, minute), Qt::UTC));
}

// The default confidence of 0.7 differs from the 0.6 the store gives a task it makes itself, so
// the two can be told apart.
NoteTaskItem task(const QString& text, std::optional<Date> dueAt = std::nullopt, double confidence = 0.7)
{
    return NoteTaskItem{.text = text, .dueAt = dueAt, .confidence = confidence};
}

// A signed-in store with the fake neighbours.
struct NoteStore {
    // Settles first so that work left from creating the store is done before the services are
    // attached and a test starts counting. The flag goes to the harness; with false the store
    // records no memory events and requests no enrichment.
    explicit NoteStore(bool synchronizeManagers = true)
    {
        store = &t.h.make(synchronizeManagers);
        t.h.settle();
        store->setNoteCaptureServices(&services);
    }
    SettingsStore& s() { return *store; }
    // The reference points into the store's list, so fetch it again after a change to the notes
    // instead of holding on to it.
    const NoteEntry& only()
    {
        EXPECT_EQ(store->notes().size(), 1);
        return store->notes().first();
    }

    SignedIn t;
    FakeNoteCaptureServices services;
    SettingsStore* store = nullptr;
};

}  // namespace

TEST(SettingsStoreNotes, ABlankTextAddsNothing)
{
    NoteStore n;
    // Counts assignments as well as checking the list, since writing back an equal list would
    // leave the contents the same but still notify observers.
    SettingsStoreNotesPublications published(n.s().notes);
    for (const QString& text : {QString(), QStringLiteral("  \n\t \r\n")})
        EXPECT_EQ(n.s().addNoteReturningId(text), std::nullopt);
    EXPECT_TRUE(n.s().notes().isEmpty());
    EXPECT_EQ(published.count, 0);
    // Follow-ups come on a later turn, so an empty event list proves something only after
    // settling.
    n.t.h.settle();
    EXPECT_TRUE(n.t.h.assistantMemory.events.empty());
}

TEST(SettingsStoreNotes, AddingFilesTheNormalisedNoteAtTheFrontAndSavesIt)
{
    NoteStore n;
    // The suffix marks the text that went through the service. It ends up after the full stop,
    // which shows that the store tidies first and hands over the result.
    n.services.finalNormalization = [](const QString& text) { return text + QStringLiteral(" [final]"); };
    // The last argument says the text is already final: no full stop is added and the service is
    // not asked, so this note carries no suffix.
    const auto older = n.s().addNoteReturningId(QStringLiteral("Bike shop opens at ten"), std::nullopt, std::nullopt, false, true);
    const auto id = n.s().addNoteReturningId(QStringLiteral("  Note to myself: call the bank about the meeting \n"));
    ASSERT_TRUE(older && id);
    ASSERT_EQ(n.s().notes().size(), 2);
    const NoteEntry& note = n.s().notes().first();
    EXPECT_EQ(note.id, *id);
    // The lead-in "Note to myself:" is dropped, the first letter raised and a full stop added
    // before the service appends its suffix.
    EXPECT_EQ(note.text, QStringLiteral("Call the bank about the meeting. [final]"));
    EXPECT_EQ(note.createdAt, Date::fromDateTime(n.t.h.time.clock().wallNow()));
    EXPECT_EQ(note.sourceAppBundleId, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(note.section, NoteSection::work);  // "meeting"
    EXPECT_EQ(note.customCategoryName, std::nullopt);
    EXPECT_TRUE(note.tasks.isEmpty() && note.suggestedTasks.isEmpty() && note.tags.isEmpty());
    // The caller's final body is kept as it was given, trimmed.
    EXPECT_EQ(n.s().notes().last().text, QStringLiteral("Bike shop opens at ten"));

    // Saving is deferred, so the suite is read only after the queued work has run.
    n.t.h.settle();
    const auto stored = NoteEntry::fromJsonList(test::storedJson(*n.t.suite(), QStringLiteral("notes")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, n.s().notes());
}

TEST(SettingsStoreNotes, AnAddedNoteIsRecordedAndEnrichedOnALaterTurnOnlyForTheApplicationsStore)
{
    // Both kinds of store add the note; they differ only in what happens after settling.
    for (const bool synchronize : {true, false}) {
        SCOPED_TRACE(synchronize);
        NoteStore n(synchronize);
        // With no frontmost application the note must still be added, just without a source.
        n.services.frontmost = std::nullopt;
        const auto id = n.s().addNoteReturningId(QStringLiteral("Einkaufsliste: Milch"));
        ASSERT_TRUE(id);
        EXPECT_EQ(n.only().sourceAppBundleId, std::nullopt);
        // Checked before settling: adding returns without having told the neighbours anything.
        EXPECT_TRUE(n.t.h.assistantMemory.events.empty());
        EXPECT_TRUE(n.services.enriched.isEmpty());
        n.t.h.settle();
        if (!synchronize) {
            EXPECT_TRUE(n.t.h.assistantMemory.events.empty());
            EXPECT_TRUE(n.services.enriched.isEmpty());
            continue;
        }
        ASSERT_EQ(n.t.h.assistantMemory.events.size(), 1u);
        const auto& event = n.t.h.assistantMemory.events.front();
        EXPECT_EQ(event.source, QStringLiteral("notes"));
        EXPECT_EQ(event.title, QStringLiteral("Note captured"));
        EXPECT_EQ(event.body, QStringLiteral("Einkaufsliste: Milch"));
        // The section was inferred from the word "Einkaufsliste", and the event carries it by
        // name.
        EXPECT_EQ(event.metadata, (QMap<QString, QString>{{QStringLiteral("section"), QStringLiteral("groceries")}}));
        EXPECT_EQ(n.services.enriched, QList<QUuid>{*id});
    }
}

TEST(SettingsStoreNotes, FollowUpsOfANoteAddedBeforeAnAccountChangeAreDropped)
{
    NoteStore n;
    ASSERT_TRUE(n.s().addNoteReturningId(QStringLiteral("Call the plumber")));
    // The switch has to come before settling, while the follow-ups of the new note are still
    // queued under the old account.
    n.t.h.scope.transition(QUuid::createUuid());
    n.t.h.settle();
    EXPECT_TRUE(n.t.h.assistantMemory.events.empty());
    EXPECT_TRUE(n.services.enriched.isEmpty());
}

TEST(SettingsStoreNotes, ListItemsBecomeTasksAndOnlyTheFirstDatedOneGetsAReminder)
{
    NoteStore n;
    // The reply ignores the text, so the outcome depends on the due times alone: Milch has none
    // and is passed over, Eier at 17:00 gets the reminder, and Brot at 18:00 stays a task without
    // one.
    n.services.extraction = [](const QString&) {
        return QList<NoteTaskItem>{task(QStringLiteral("Milch")), task(QStringLiteral("Eier"), settingsStoreNotesAt(17, 0)),
                                   task(QStringLiteral("Brot"), settingsStoreNotesAt(18, 0))};
    };
    const auto id = n.s().addNoteReturningId(QStringLiteral("- Milch\n- Eier\n- Brot"));
    ASSERT_TRUE(id);
    const NoteEntry& note = n.only();
    ASSERT_EQ(note.tasks.size(), 3);
    EXPECT_EQ(note.tasks[1].text, QStringLiteral("Eier"));
    EXPECT_EQ(n.services.extractionLocales.first(), QLocale().name());
    EXPECT_EQ(n.services.extractionTimes.first(), n.t.h.time.clock().wallNow());
    EXPECT_TRUE(n.services.suggestions.empty());

    ASSERT_EQ(n.s().reminders().size(), 1);
    const ReminderEntry& reminder = n.s().reminders().first();
    EXPECT_EQ(reminder.text, QStringLiteral("Eier"));
    EXPECT_EQ(reminder.dueAt, settingsStoreNotesAt(17, 0));
    EXPECT_EQ(reminder.noteId, *id);
    EXPECT_EQ(reminder.recurrence, std::nullopt);
    // The reminder exists at once but its tag is added on a later turn, so the note is read again
    // after settling.
    n.t.h.settle();
    ASSERT_EQ(n.only().tags.size(), 1);
    EXPECT_EQ(n.only().tags[0].reminderId, reminder.id);
}

TEST(SettingsStoreNotes, AListWithoutExtractedTasksSchedulesNoSuggestions)
{
    NoteStore n;
    // The semicolons make this text a list. The fake finds no tasks in it, and a list does not
    // fall back to suggestions as a plain note can.
    ASSERT_TRUE(n.s().addNoteReturningId(QStringLiteral("Milk; eggs; bread")));
    EXPECT_TRUE(n.only().tasks.isEmpty());
    EXPECT_TRUE(n.services.suggestions.empty());
}

TEST(SettingsStoreNotes, TheForceFlagMakesTheWholeTextOneTask)
{
    NoteStore n;
    // The fourth argument forces a task and the fifth keeps the text as given, so the task's text
    // can be compared with the input exactly.
    ASSERT_TRUE(n.s().addNoteReturningId(QStringLiteral("Renew the passport"), std::nullopt, std::nullopt, true, true));
    ASSERT_EQ(n.only().tasks.size(), 1);
    const NoteTaskItem& item = n.only().tasks.first();
    EXPECT_EQ(item.text, QStringLiteral("Renew the passport"));
    EXPECT_FALSE(item.isDone);
    EXPECT_EQ(item.dueAt, std::nullopt);
    EXPECT_DOUBLE_EQ(item.confidence, 0.6);
    // A forced task has no due time, and without one there is nothing to remind of.
    EXPECT_TRUE(n.s().reminders().isEmpty());
    EXPECT_TRUE(n.services.suggestions.empty());
}

TEST(SettingsStoreNotes, SuggestionsAreScheduledOnlyForNotesThatAskForAction)
{
    struct Case {
        QString text;
        bool extractionFinds;
        bool scheduled;
    };
    // Finding tasks is not enough: the second text has an extracted task but only informs, so
    // nothing is scheduled. The first both asks for something and yields a task.
    const std::vector<Case> cases = {
        {QStringLiteral("Ask Dana about the budget"), true, true},
        {QStringLiteral("FYI: Dana moved to Berlin"), true, false},
        {QStringLiteral("Dana likes green tea"), false, false},
    };
    for (const auto& c : cases) {
        NoteStore n;
        n.services.extraction = [&](const QString&) {
            return c.extractionFinds ? QList<NoteTaskItem>{task(QStringLiteral("x"))} : QList<NoteTaskItem>();
        };
        // Passed as final so that the scheduled text equals the input character for character.
        const auto id = n.s().addNoteReturningId(c.text, std::nullopt, std::nullopt, false, true);
        ASSERT_TRUE(id);
        EXPECT_TRUE(n.only().tasks.isEmpty());  // not a list: extraction does not make tasks
        ASSERT_EQ(n.services.suggestions.size(), c.scheduled ? 1u : 0u) << c.text.toStdString();
        if (c.scheduled) {
            EXPECT_EQ(n.services.suggestions.front(), std::make_pair(*id, c.text));
        }
    }
}

TEST(SettingsStoreNotes, ACategoryNameFilesTheNoteAndRegistersCustomNames)
{
    struct Case {
        std::optional<QString> category;
        std::optional<NoteSection> preferred;
        NoteSection section;
        std::optional<QString> custom;
        QStringList registered;
    };
    const QString text = QStringLiteral("Idea for the weekend");  // infers ideas
    // A name is trimmed and matched ignoring case, first deciding between built-in and custom. "
    // Travel " is custom: it beats the preferred work section, files under inbox and joins the
    // registered names. "trips" is already known as "Trips", so the list stays as it is while the
    // note keeps the spelling it was given. "TO REMEMBER" is a built-in section and leaves no
    // custom name. A category of white space counts as none, so the preferred section applies, and
    // without that the text decides.
    const std::vector<Case> cases = {
        {QStringLiteral(" Travel "), NoteSection::work, NoteSection::inbox, QStringLiteral("Travel"), {QStringLiteral("Trips"), QStringLiteral("Travel")}},
        {QStringLiteral("trips"), std::nullopt, NoteSection::inbox, QStringLiteral("trips"), {QStringLiteral("Trips")}},
        {QStringLiteral("groceries"), std::nullopt, NoteSection::groceries, std::nullopt, {QStringLiteral("Trips")}},
        {QStringLiteral("TO REMEMBER"), std::nullopt, NoteSection::remember, std::nullopt, {QStringLiteral("Trips")}},
        {QStringLiteral(" \n"), NoteSection::contacts, NoteSection::contacts, std::nullopt, {QStringLiteral("Trips")}},
        {QStringLiteral(""), std::nullopt, NoteSection::ideas, std::nullopt, {QStringLiteral("Trips")}},
        {std::nullopt, std::nullopt, NoteSection::ideas, std::nullopt, {QStringLiteral("Trips")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category.value_or(QStringLiteral("<none>")).toStdString());
        NoteStore n;
        n.s().customNoteCategories = {QStringLiteral("Trips")};
        ASSERT_TRUE(n.s().addNoteReturningId(text, c.category, c.preferred, false, true));
        EXPECT_EQ(n.only().section, c.section);
        EXPECT_EQ(n.only().customCategoryName, c.custom);
        EXPECT_EQ(n.s().customNoteCategories(), c.registered);
    }
}

TEST(SettingsStoreNotes, NothingIsAddedWithNobodySignedIn)
{
    // This harness is used without signing in, so there is no account to file the note under and
    // the add is refused.
    test::SettingsStoreHarness h;
    auto& s = h.make();
    EXPECT_EQ(s.addNoteReturningId(QStringLiteral("Lost?")), std::nullopt);
    EXPECT_TRUE(s.notes().isEmpty());
}

TEST(SettingsStoreNotes, AnAddFromAnotherThreadWaitsForItsResult)
{
    NoteStore n;
    std::optional<QUuid> result;
    bool done = false;
    std::thread worker([&] {
        result = n.s().addNoteReturningId(QStringLiteral("From the API"), QStringLiteral("Agent"));
        done = true;
    });
    // Keeps the main thread handling events while the worker's call waits for it. Joining first
    // would leave the two threads waiting for each other.
    const bool finished = test::waitUntil([&] { return done; });
    // Joined before the assertions, because a failed ASSERT returns from the test and destroying a
    // thread that is still joinable ends the process.
    worker.join();
    ASSERT_TRUE(finished);
    ASSERT_TRUE(result);
    EXPECT_EQ(n.only().id, *result);
    EXPECT_EQ(n.only().customCategoryName, QStringLiteral("Agent"));
}

// Tasks are matched by text ignoring case. A match takes the new spelling but keeps its id, its
// done mark and, where the extraction has none, its due time; the unmatched ones are appended.
TEST(SettingsStoreNotes, UpdatingMergesExtractedTasksIntoThePresentOnes)
{
    NoteStore n;
    // Done, dated and more certain than the extraction's 0.5, so a merge that simply replaced the
    // task would show in each of these fields.
    const NoteTaskItem milk{.text = QStringLiteral("Milch"), .isDone = true, .dueAt = settingsStoreNotesAt(10, 0), .confidence = 0.9};
    const NoteTaskItem bread = task(QStringLiteral("Brot"));
    const NoteEnrichmentTag tag{.type = NoteEnrichmentTagType::link, .label = QStringLiteral("Shop")};
    const NoteEntry original = NoteEntry::make({.createdAt = Date(1000), .text = QStringLiteral("old"),
                                                .sourceAppBundleId = QStringLiteral("org.example.Mail"),
                                                .section = NoteSection::groceries, .customCategoryName = QStringLiteral("Weekly"),
                                                .tasks = {milk, bread}, .suggestedTasks = {task(QStringLiteral("s"))}, .tags = {tag}});
    // The edited note stands second, so the checks on index 1 also show that an update leaves it
    // in its place.
    n.s().notes = {NoteEntry::make({.text = QStringLiteral("other")}), original};
    n.services.extraction = [](const QString&) {
        return QList<NoteTaskItem>{task(QStringLiteral("MILCH"), std::nullopt, 0.5), task(QStringLiteral("Käse"), settingsStoreNotesAt(16, 0)),
                                   task(QStringLiteral("Eier"), settingsStoreNotesAt(15, 0))};
    };

    n.s().updateNote(original.id, QStringLiteral("  - MILCH\n- Käse\n- Eier \n"));
    ASSERT_EQ(n.s().notes().size(), 2);
    // A copy, because the second update below replaces the list.
    const NoteEntry updated = n.s().notes()[1];
    EXPECT_EQ(updated.text, QStringLiteral("- MILCH\n- Käse\n- Eier"));
    // Two present tasks plus two new ones: MILCH merges into Milch, Käse and Eier are added.
    ASSERT_EQ(updated.tasks.size(), 4);
    EXPECT_EQ(updated.tasks[0].id, milk.id);
    EXPECT_EQ(updated.tasks[0].text, QStringLiteral("MILCH"));
    EXPECT_TRUE(updated.tasks[0].isDone);
    EXPECT_EQ(updated.tasks[0].dueAt, settingsStoreNotesAt(10, 0));  // the extraction had none
    EXPECT_DOUBLE_EQ(updated.tasks[0].confidence, 0.9);
    EXPECT_EQ(updated.tasks[1], bread);  // no longer named, still there
    // New tasks keep the order of the extraction: Käse at 16:00 stays ahead of Eier at 15:00.
    EXPECT_EQ(updated.tasks[2].text, QStringLiteral("Käse"));
    EXPECT_EQ(updated.tasks[3].text, QStringLiteral("Eier"));
    EXPECT_EQ(updated.id, original.id);
    EXPECT_EQ(updated.createdAt, original.createdAt);
    EXPECT_EQ(updated.sourceAppBundleId, original.sourceAppBundleId);
    EXPECT_EQ(updated.section, original.section);
    EXPECT_EQ(updated.customCategoryName, original.customCategoryName);
    EXPECT_EQ(updated.suggestedTasks, original.suggestedTasks);
    EXPECT_EQ(updated.tags, original.tags);

    // The first dated task is Milch (kept due time), and editing again adds no copy.
    ASSERT_EQ(n.s().reminders().size(), 1);
    EXPECT_EQ(n.s().reminders()[0].text, QStringLiteral("MILCH"));
    EXPECT_EQ(n.s().reminders()[0].noteId, original.id);
    n.s().updateNote(original.id, QStringLiteral("- MILCH\n- Käse\n- Eier"));
    EXPECT_EQ(n.s().reminders().size(), 1);
    EXPECT_EQ(n.s().notes()[1].tasks.size(), 4);

    n.t.h.settle();
    // Two updates before one settle give two enrichment requests; they are not merged into one.
    EXPECT_EQ(n.services.enriched, (QList<QUuid>{original.id, original.id}));
    const auto stored = NoteEntry::fromJsonList(test::storedJson(*n.t.suite(), QStringLiteral("notes")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, n.s().notes());
}

TEST(SettingsStoreNotes, UpdatingWithABlankTextOrAnUnknownIdChangesNothing)
{
    NoteStore n;
    const NoteEntry note = NoteEntry::make({.text = QStringLiteral("Keep me")});
    n.s().notes = {note};
    SettingsStoreNotesPublications published(n.s().notes);
    // Blank text does not clear a note; to the store it is no edit at all, so nothing is
    // published.
    n.s().updateNote(note.id, QStringLiteral(" \n "));
    n.s().updateNote(QUuid::createUuid(), QStringLiteral("Other"));
    EXPECT_EQ(published.count, 0);
    EXPECT_EQ(n.only(), note);
}

// "Save my screen as a note" with a screen of one 5 MB line: the note keeps its start and says it
// was shortened, for an added and an updated note alike.
TEST(SettingsStoreNotes, AnOverlongTextIsKeptShortenedAndSaysSo)
{
    NoteStore n;
    // Seven characters and then 5,242,880 more, with no line break at which the text could be cut.
    const QString line = QStringLiteral("screen ") + QString(5 * 1024 * 1024, QLatin1Char('x'));
    const auto id = n.s().addNoteReturningId(line, std::nullopt, std::nullopt, false, true);
    ASSERT_TRUE(id);
    // The number is written in the user's locale, so the expected text is built the same way
    // instead of spelling out the digits.
    const QString marker = QStringLiteral("[Shortened: only the first %1 characters were saved.]")
                               .arg(QLocale().toString(int(NoteEntry::maximumTextLength)));
    // Round 0 checks the added note, round 1 the note as updated at the end of round 0.
    for (int round = 0; round < 2; ++round) {
        const QString kept = n.only().text;
        // The limit covers the kept text alone; the marker and the two line breaks before it come
        // on top.
        EXPECT_LE(kept.size(), NoteEntry::maximumTextLength + marker.size() + 2) << round;
        EXPECT_TRUE(kept.startsWith(QStringLiteral("screen xxx"))) << round;
        EXPECT_TRUE(kept.endsWith(QStringLiteral("\n\n") + marker)) << round;
        n.s().updateNote(*id, line + QStringLiteral(" edited"));
        n.t.h.settle();
    }
}

TEST(SettingsStoreNotes, AnUpdatedPlainNoteGetsSuggestionsOnlyWithoutTasksOrProposals)
{
    NoteStore n;
    // Both updates get an extracted task, so only the state of the note can make the difference.
    // Neither text is a list, so the result is used for suggestions and not turned into tasks.
    n.services.extraction = [](const QString&) { return QList<NoteTaskItem>{task(QStringLiteral("x"))}; };
    const NoteEntry bare = NoteEntry::make({.text = QStringLiteral("a")});
    const NoteEntry proposed = NoteEntry::make({.text = QStringLiteral("b"), .suggestedTasks = {task(QStringLiteral("p"))}});
    n.s().notes = {bare, proposed};
    n.s().updateNote(bare.id, QStringLiteral("Ask Dana about the budget"));
    // This note already has a proposed task waiting, so no further suggestions are requested.
    n.s().updateNote(proposed.id, QStringLiteral("Ask Sam about the budget"));
    ASSERT_EQ(n.services.suggestions.size(), 1u);
    EXPECT_EQ(n.services.suggestions.front(), std::make_pair(bare.id, QStringLiteral("Ask Dana about the budget")));
}

TEST(SettingsStoreNotes, DeletingANoteKeepsItsRemindersAndClearsItsPendingSuggestions)
{
    NoteStore n;
    const auto id = n.s().addNoteReturningId(QStringLiteral("Dentist"), std::nullopt, std::nullopt, false, true);
    const auto other = n.s().addNoteReturningId(QStringLiteral("Other"), std::nullopt, std::nullopt, false, true);
    ASSERT_TRUE(id && other);
    // Adding the reminder queues a tag for the note, and the delete below comes before that step
    // has run.
    ASSERT_TRUE(n.s().addReminder(QStringLiteral("Dentist"), settingsStoreNotesAt(14, 0), *id));
    n.s().enrichmentSuggestions = {*id, *other};
    n.s().deleteNote(*id);
    EXPECT_EQ(n.only().id, *other);
    EXPECT_EQ(n.s().reminders().size(), 1);
    // Only the deleted note's id leaves the set; the other note's pending entry has to survive.
    EXPECT_EQ(n.s().enrichmentSuggestions(), QSet<QUuid>{*other});
    n.t.h.settle();  // the tagging step finds no note
    EXPECT_EQ(n.only().tags.size(), 0);
    const auto stored = NoteEntry::fromJsonList(test::storedJson(*n.t.suite(), QStringLiteral("notes")));
    ASSERT_TRUE(stored);
    // The saved list must have lost the note too, or it would return on the next load.
    EXPECT_EQ(stored->size(), 1);
}

TEST(SettingsStoreNotes, TickingATask)
{
    NoteStore n;
    const NoteTaskItem a = task(QStringLiteral("a"));
    const NoteTaskItem b = task(QStringLiteral("b"));
    const NoteEntry note = NoteEntry::make({.text = QStringLiteral("list"), .tasks = {a, b}});
    n.s().notes = {note};
    SettingsStoreNotesPublications published(n.s().notes);
    n.s().setTaskDone(note.id, b.id, true);
    EXPECT_EQ(n.only().tasks, (QList<NoteTaskItem>{a, b.withDone(true)}));
    // A known note with an unknown task still assigns the list, which makes the second
    // publication; an unknown note, as below, assigns nothing.
    n.s().setTaskDone(note.id, QUuid::createUuid(), true);  // still written back
    EXPECT_EQ(published.count, 2);
    n.s().setTaskDone(QUuid::createUuid(), a.id, true);
    EXPECT_EQ(published.count, 2);
    EXPECT_FALSE(n.only().tasks[0].isDone);
}

TEST(SettingsStoreNotes, ReplacingTags)
{
    NoteStore n;
    const NoteEntry note = NoteEntry::make({.text = QStringLiteral("n"), .tags = {NoteEnrichmentTag{.label = QStringLiteral("old")}}});
    n.s().notes = {note};
    const QList<NoteEnrichmentTag> tags = {NoteEnrichmentTag{.type = NoteEnrichmentTagType::research, .label = QStringLiteral("new")}};
    // The given list replaces the old tags and is not merged with them, so "old" is gone and an
    // empty list clears them all.
    n.s().updateNoteTags(note.id, tags);
    EXPECT_EQ(n.only().tags, tags);
    n.s().updateNoteTags(note.id, {});
    EXPECT_TRUE(n.only().tags.isEmpty());
}

TEST(SettingsStoreNotes, MovingToASection)
{
    struct Case {
        NoteSection from;
        std::optional<QString> custom;
        NoteSection to;
        bool written;
    };
    // Moving to a section also clears the custom name. The first case therefore writes although
    // the section stays inbox, while the second has nothing to change and publishes nothing.
    const std::vector<Case> cases = {
        {NoteSection::inbox, QStringLiteral("Travel"), NoteSection::inbox, true},
        {NoteSection::inbox, std::nullopt, NoteSection::inbox, false},
        {NoteSection::work, std::nullopt, NoteSection::ideas, true},
    };
    for (const auto& c : cases) {
        NoteStore n;
        const NoteEntry note = NoteEntry::make({.text = QStringLiteral("n"), .section = c.from, .customCategoryName = c.custom});
        n.s().notes = {note};
        SettingsStoreNotesPublications published(n.s().notes);
        n.s().moveNote(note.id, c.to);
        EXPECT_EQ(published.count, c.written ? 1 : 0);
        EXPECT_EQ(n.only().section, c.to);
        EXPECT_EQ(n.only().customCategoryName, std::nullopt);
    }
}

TEST(SettingsStoreNotes, MovingToACategoryByName)
{
    struct Case {
        std::optional<QString> custom;
        NoteSection from;
        QString name;
        NoteSection section;
        std::optional<QString> expectedCustom;
        bool written;
        QStringList registered;
    };
    // The comparison with the note's present name minds case, the one with the registered names
    // does not: "Travel" rewrites the note but the list keeps "travel". Trimmed, " travel " equals
    // what the note has, so nothing is written. "Ideas" is built in and clears the custom name,
    // "Books" is new and gets registered, and a blank name changes nothing.
    const std::vector<Case> cases = {
        {QStringLiteral("travel"), NoteSection::inbox, QStringLiteral("Travel"), NoteSection::inbox, QStringLiteral("Travel"), true, {QStringLiteral("travel")}},
        {QStringLiteral("travel"), NoteSection::inbox, QStringLiteral(" travel "), NoteSection::inbox, QStringLiteral("travel"), false, {QStringLiteral("travel")}},
        {QStringLiteral("travel"), NoteSection::inbox, QStringLiteral("Ideas"), NoteSection::ideas, std::nullopt, true, {QStringLiteral("travel")}},
        {std::nullopt, NoteSection::work, QStringLiteral("Books"), NoteSection::inbox, QStringLiteral("Books"), true, {QStringLiteral("travel"), QStringLiteral("Books")}},
        {std::nullopt, NoteSection::work, QStringLiteral("  "), NoteSection::work, std::nullopt, false, {QStringLiteral("travel")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        NoteStore n;
        n.s().customNoteCategories = {QStringLiteral("travel")};
        const NoteEntry note = NoteEntry::make({.text = QStringLiteral("n"), .section = c.from, .customCategoryName = c.custom});
        n.s().notes = {note};
        SettingsStoreNotesPublications published(n.s().notes);
        n.s().moveNote(note.id, c.name);
        EXPECT_EQ(published.count, c.written ? 1 : 0);
        EXPECT_EQ(n.only().section, c.section);
        EXPECT_EQ(n.only().customCategoryName, c.expectedCustom);
        EXPECT_EQ(n.s().customNoteCategories(), c.registered);
    }
}

TEST(SettingsStoreNotes, CategoryNamesAndRegistration)
{
    NoteStore n;
    // Only two of the six are registered: the first two are built-in sections, the third is blank,
    // and " trips " repeats "Trips" once trimmed and compared ignoring case.
    for (const QString& name : {QStringLiteral("WORK"), QStringLiteral("to remember"), QStringLiteral(" "), QStringLiteral("Trips"),
                                QStringLiteral(" trips "), QStringLiteral("Books ")})
        n.s().ensureCustomCategory(name);
    EXPECT_EQ(n.s().customNoteCategories(), (QStringList{QStringLiteral("Trips"), QStringLiteral("Books")}));
    // Built-in names come first in a fixed order, then the custom ones in the order they were
    // registered.
    EXPECT_EQ(n.s().allNoteCategoryNames(),
              (QStringList{QStringLiteral("Inbox"), QStringLiteral("Groceries"), QStringLiteral("To Remember"), QStringLiteral("Contacts"),
                           QStringLiteral("Work"), QStringLiteral("Ideas"), QStringLiteral("Trips"), QStringLiteral("Books")}));
    n.t.h.settle();
    EXPECT_EQ(n.t.suite()->stringListValue(QStringLiteral("customNoteCategories")), n.s().customNoteCategories());
}

TEST(SettingsStoreNotes, ChangesFromAnotherThreadRunOnTheMainThreadWhileTheAccountLasts)
{
    for (const bool switchAccount : {false, true}) {
        SCOPED_TRACE(switchAccount);
        NoteStore n;
        const NoteEntry note = NoteEntry::make({.text = QStringLiteral("n")});
        n.s().notes = {note};
        n.t.h.settle();
        // Unlike an add, these calls return no result and do not wait for the main thread, so the
        // worker can be joined without handling events.
        std::thread worker([&] {
            n.s().moveNote(note.id, QStringLiteral("Travel"));
            // An unknown id from another thread must pass without effect and leave the move queued
            // before it intact.
            n.s().deleteNote(QUuid::createUuid());
        });
        worker.join();
        // The move is only queued so far; it runs when the main thread handles its events.
        EXPECT_EQ(n.only().customCategoryName, std::nullopt);
        if (switchAccount) {
            // Leaves the account and returns to it. The account id is the same again, so comparing
            // ids would let the old change through; it has to be dropped all the same.
            n.t.h.scope.transition(QUuid::createUuid());
            n.t.h.scope.transition(n.t.account);
        }
        test::processEvents();
        EXPECT_EQ(n.only().customCategoryName, switchAccount ? std::nullopt : std::optional<QString>(QStringLiteral("Travel")));
        // Registering the new category belongs to the same queued change, so it happens or is
        // dropped together with the move.
        EXPECT_EQ(n.s().customNoteCategories().isEmpty(), switchAccount);
    }
}
