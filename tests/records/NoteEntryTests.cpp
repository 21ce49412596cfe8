/*
 * Pins down how notes are built, categorised, written as JSON, read back and changed. Helpers
 * supply a valid task, tag and note as JSON and one well-filled note, and the tests alter copies
 * of them. Reading accepts absent or null optional keys but refuses wrong types, and one
 * unreadable part fails its note and the list around it. Writing has to respect that strictness,
 * so numbers JSON can't hold are replaced before they are stored. The methods that change a note
 * return a new one and leave the original as it was.
 */
#include "records/EnrichedNoteContent.h"
#include "records/NoteEntry.h"

#include "RecordJsonCases.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;
using test::KeyChange;

namespace {

const QUuid kNoteEntryNoteId = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));
const QUuid kReminderId = QUuid::fromString(QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"));
const Date kCreated = Date::fromDateTime(QDateTime(QDate(2025, 6, 1), QTime(8, 30), Qt::UTC));
// Passed to fromJson as the date for notes that have no createdAt of their own. It differs from
// kCreated, so a test can tell a date that was read from one that was filled in.
const Date kDecoding = Date::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));

// Leaves out dueAt, which is optional. Each call parses a new object, so a test may remove or
// replace keys without affecting another case.
QJsonObject validTask()
{
    return test::parseObject(R"({"id": "C0C0C0C0-0000-4000-8000-000000000001", "text": "Buy milk",
        "isDone": false, "confidence": 0.8})");
}

// Holds the required type and label; url, source and reminderId are left out because a tag reads
// without them.
QJsonObject validTag()
{
    return test::parseObject(R"({"id": "D0D0D0D0-0000-4000-8000-000000000001", "type": "link", "label": "Docs"})");
}

// The baseline for the one-key changes below: it decodes as it stands, so a failure after a change
// comes from that change alone.
QJsonObject validNote()
{
    return test::parseObject(R"({"id": "11111111-2222-4333-8444-555555555555", "createdAt": 770459400,
        "text": "Milk and eggs", "section": "groceries", "tasks": [], "suggestedTasks": [], "tags": []})");
}

// Pads n with zeros to the twelve digits of the last UUID group, so fixedId(3) ends in
// 000000000003. A shorter group would not parse as a UUID.
QUuid fixedId(int n)
{
    return QUuid::fromString(QStringLiteral("F0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Two calls give equal notes, which the equality checks below depend on; random ids would make
// them differ. The tasks and tags are mixed on purpose for coverage: one task has a due date, the
// other is done without one, and one of the two tags carries a reminder id. The text contains a
// line break, which has to survive being stored.
NoteEntry fullNote()
{
    return NoteEntry::make({
        .id = kNoteEntryNoteId,
        .createdAt = kCreated,
        .text = QStringLiteral("Call Anna about the offsite\nand book rooms"),
        .sourceAppBundleId = QStringLiteral("org.example.mail"),
        .section = NoteSection::work,
        .customCategoryName = QStringLiteral("Projects"),
        .tasks = {NoteTaskItem{.id = fixedId(1), .text = "Call Anna", .dueAt = kCreated.addingSeconds(3600), .confidence = 0.9},
                  NoteTaskItem{.id = fixedId(2), .text = "Book rooms", .isDone = true}},
        .suggestedTasks = {NoteTaskItem{.id = fixedId(3), .text = "Send agenda", .confidence = 0.78}},
        .tags = {NoteEnrichmentTag{.id = fixedId(4), .type = NoteEnrichmentTagType::reminder, .label = "Tomorrow 9:00", .reminderId = kReminderId},
                 NoteEnrichmentTag{.id = fixedId(5), .type = NoteEnrichmentTagType::link, .label = "Rooms", .url = "https://rooms.example/",
                                   .source = "text"}},
    });
}

}  // namespace

TEST(NoteSection, RawValuesTitlesAndIcons)
{
    // The rows stand in the order of allNoteSections(), because the loop compares the two by
    // index. Moving a section means moving its row too.
    const struct {
        NoteSection section;
        const char* raw;
        const char* title;
        const char* icon;
    } cases[] = {
        {NoteSection::inbox, "inbox", "Inbox", "tray"},
        {NoteSection::groceries, "groceries", "Groceries", "cart"},
        {NoteSection::remember, "remember", "To Remember", "bookmark"},
        {NoteSection::contacts, "contacts", "Contacts", "person.2"},
        {NoteSection::work, "work", "Work", "briefcase"},
        {NoteSection::ideas, "ideas", "Ideas", "lightbulb"},
    };
    // Stops the test before the loop indexes the list. It also means a seventh section can't join
    // the list without this test being extended.
    ASSERT_EQ(allNoteSections().size(), 6);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(allNoteSections().at(qsizetype(i)), c.section);
        EXPECT_EQ(toString(c.section), QString::fromUtf8(c.raw));
        EXPECT_EQ(noteSectionFromString(QString::fromUtf8(c.raw)), c.section);
        EXPECT_EQ(title(c.section), QString::fromUtf8(c.title));
        EXPECT_EQ(icon(c.section), QString::fromUtf8(c.icon));
    }
    // Raw values are matched with their exact case: "inbox" is a section, "Inbox" is its title and
    // gives nullopt.
    EXPECT_EQ(noteSectionFromString(QStringLiteral("Inbox")), std::nullopt);
    EXPECT_EQ(noteEnrichmentTagTypeFromString(QStringLiteral("research")), NoteEnrichmentTagType::research);
    EXPECT_EQ(noteEnrichmentTagTypeFromString(QStringLiteral("note")), std::nullopt);
}

// This lookup is looser than noteSectionFromString: it ignores case and outer whitespace and takes
// either the title or the raw value, so " GROCERIES " and "To Remember" both match. The inside of
// the name still has to agree, which is why "To-Remember" finds nothing.
TEST(NoteSection, FromCategoryNameMatchesTitlesAndRawValues)
{
    const struct {
        const char* name;
        std::optional<NoteSection> section;
    } cases[] = {
        {" GROCERIES ", NoteSection::groceries},
        {"To Remember", NoteSection::remember},
        {"remember", NoteSection::remember},
        {"\tideas\n", NoteSection::ideas},
        {"shopping", std::nullopt},
        {"To-Remember", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(noteSectionFromCategoryName(QString::fromUtf8(c.name)), c.section) << c.name;
}

// A custom name wins over the section for both the shown name and the icon, which is then
// "folder". The section itself is still there and takes over when no custom name is left.
TEST(NoteEntry, CustomCategoryIsNormalisedAndTakesThePlaceOfTheSection)
{
    const NoteEntry projects = NoteEntry::make({.text = "x", .section = NoteSection::work, .customCategoryName = "  Projects \n"});
    EXPECT_EQ(projects.customCategoryName, QStringLiteral("Projects"));
    EXPECT_EQ(projects.categoryName(), QStringLiteral("Projects"));
    EXPECT_EQ(projects.categoryIcon(), QStringLiteral("folder"));

    // A name of nothing but whitespace is turned into nullopt, not into an empty string. Otherwise
    // the note would show a blank category instead of "Work".
    const NoteEntry blank = NoteEntry::make({.text = "x", .section = NoteSection::work, .customCategoryName = " \t "});
    EXPECT_EQ(blank.customCategoryName, std::nullopt);
    EXPECT_EQ(blank.categoryName(), QStringLiteral("Work"));
    EXPECT_EQ(blank.categoryIcon(), QStringLiteral("briefcase"));
    // Trimming touches the ends only; the two spaces inside the name stay.
    EXPECT_EQ(NoteEntry::make({.text = "x", .customCategoryName = " My  Lists "}).customCategoryName, QStringLiteral("My  Lists"));

    // Stored notes get the same treatment when read, so a name saved with stray whitespace
    // compares equal to one built through make.
    QJsonObject stored = validNote();
    stored.insert(QStringLiteral("customCategoryName"), QStringLiteral("  Projects \n"));
    EXPECT_EQ(NoteEntry::fromJson(stored)->customCategoryName, QStringLiteral("Projects"));
    // A blank stored name counts as absent and does not make the note unreadable, unlike a name of
    // the wrong type.
    stored.insert(QStringLiteral("customCategoryName"), QStringLiteral("   "));
    const auto blankStored = NoteEntry::fromJson(stored);
    EXPECT_EQ(blankStored->customCategoryName, std::nullopt);
    EXPECT_EQ(blankStored->categoryName(), QStringLiteral("Groceries"));
    EXPECT_EQ(blankStored->categoryIcon(), QStringLiteral("cart"));
}

TEST(NoteEntry, RoundTripsThroughStoredBytes)
{
    const NoteEntry note = fullNote();
    const QJsonObject written = note.toJson();
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(), QStringLiteral("11111111-2222-4333-8444-555555555555"));
    EXPECT_EQ(written.value(QStringLiteral("section")).toString(), QStringLiteral("work"));
    // QUuid does not remember the case it was parsed from and prints lower case by itself, so the
    // capitals here are the work of toJson. The note's own id has digits only and could not show
    // this.
    EXPECT_EQ(written.value(QStringLiteral("tags")).toArray().at(0).toObject().value(QStringLiteral("reminderId")).toString(),
              QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"));
    EXPECT_EQ(NoteEntry::fromJson(test::throughBytes(written)), note);

    const NoteEntry plain = NoteEntry::make({.createdAt = kCreated, .text = "plain"});
    const QJsonObject plainJson = plain.toJson();
    // Optional fields without a value are left out, not written as null, while the three lists are
    // written even when empty. QJsonObject returns its keys sorted, hence the alphabetical order.
    EXPECT_EQ(plainJson.keys(), (QStringList{"createdAt", "id", "section", "suggestedTasks", "tags", "tasks", "text"}));
    EXPECT_TRUE(plainJson.value(QStringLiteral("tasks")).toArray().isEmpty());
    EXPECT_EQ(NoteEntry::fromJson(test::throughBytes(plainJson)), plain);
}

TEST(NoteEntry, ReadsNotesWrittenByEarlierVersions)
{
    // The text is the one key a note can't do without. A missing id is generated, a missing date
    // comes from the second argument, the section becomes inbox and the lists are empty.
    const auto textOnly = NoteEntry::fromJson(test::parseObject(R"({"text": "old note"})"), kDecoding);
    ASSERT_TRUE(textOnly);
    EXPECT_FALSE(textOnly->id.isNull());
    EXPECT_EQ(textOnly->createdAt, kDecoding);
    EXPECT_EQ(textOnly->section, NoteSection::inbox);
    EXPECT_EQ(textOnly->sourceAppBundleId, std::nullopt);
    EXPECT_EQ(textOnly->customCategoryName, std::nullopt);
    EXPECT_TRUE(textOnly->tasks.isEmpty() && textOnly->suggestedTasks.isEmpty() && textOnly->tags.isEmpty());
    // Reading the same bytes again gives another id, since the generated one is made anew on each
    // read. It can't be used to recognise an old note until the note has been stored with it.
    EXPECT_NE(NoteEntry::fromJson(test::parseObject(R"({"text": "old note"})"), kDecoding)->id, textOnly->id);

    // Before suggestions and tags existed; and one with nulls where nothing was known.
    const auto beforeTags = NoteEntry::fromJson(test::parseObject(R"({"id": "11111111-2222-4333-8444-555555555555",
        "createdAt": 770459400, "text": "milk", "section": "groceries",
        "tasks": [{"id": "C0C0C0C0-0000-4000-8000-000000000001", "text": "milk", "isDone": true, "confidence": 0.6}]})"), kDecoding);
    ASSERT_TRUE(beforeTags);
    EXPECT_EQ(beforeTags->id, kNoteEntryNoteId);
    EXPECT_EQ(beforeTags->createdAt, Date(770459400));
    EXPECT_EQ(beforeTags->tasks.size(), 1);
    EXPECT_TRUE(beforeTags->tasks.at(0).isDone);
    EXPECT_TRUE(beforeTags->suggestedTasks.isEmpty() && beforeTags->tags.isEmpty());

    // An explicit null is treated like a missing key here, but not for text, where the next test
    // expects a failure.
    const auto withNulls = NoteEntry::fromJson(test::parseObject(R"({"id": null, "createdAt": null, "text": "t",
        "sourceAppBundleId": null, "section": null, "customCategoryName": null, "tasks": null, "tags": null})"), kDecoding);
    ASSERT_TRUE(withNulls);
    EXPECT_EQ(withNulls->createdAt, kDecoding);
    EXPECT_EQ(withNulls->section, NoteSection::inbox);
}

// Each row makes one change to a valid note and says whether it still decodes. A wrong type is
// never replaced by a default: a missing section reads as inbox, but a section of 1 or "shopping"
// fails the note. Unknown keys are ignored.
TEST(NoteEntry, ReadsOnlyWellFormedStoredNotes)
{
    const QJsonValue null(QJsonValue::Null);
    QJsonObject badTask = validTask();
    // A task without confidence is refused, which makes this the bad item for both task lists
    // below.
    badTask.remove(QStringLiteral("confidence"));
    QJsonObject badTag = validTag();
    badTag.insert(QStringLiteral("type"), QStringLiteral("note"));
    // A value of nullopt removes the key, while a JSON null keeps the key and sets it to null; the
    // two are tried separately for text.
    const KeyChange cases[] = {
        {"valid as is", "text", QJsonValue(QStringLiteral("Milk and eggs")), true},
        {"text missing", "text", std::nullopt, false},
        {"text null", "text", null, false},
        {"text a number", "text", QJsonValue(3), false},
        {"lower-case id", "id", QJsonValue(QStringLiteral("11111111-2222-4333-8444-555555555555").toLower()), true},
        {"id malformed", "id", QJsonValue(QStringLiteral("note-1")), false},
        {"createdAt as text", "createdAt", QJsonValue(QStringLiteral("2025-06-01")), false},
        {"section is a tag kind", "section", QJsonValue(QStringLiteral("shopping")), false},
        {"section title instead of raw value", "section", QJsonValue(QStringLiteral("Groceries")), false},
        {"section a number", "section", QJsonValue(1), false},
        {"customCategoryName a number", "customCategoryName", QJsonValue(1), false},
        {"sourceAppBundleId a list", "sourceAppBundleId", QJsonValue(QJsonArray{}), false},
        {"tasks not a list", "tasks", QJsonValue(QStringLiteral("milk")), false},
        {"tasks with a valid item", "tasks", QJsonValue(QJsonArray{validTask()}), true},
        {"tasks with an item lacking confidence", "tasks", QJsonValue(QJsonArray{validTask(), badTask}), false},
        {"suggestedTasks with a bad item", "suggestedTasks", QJsonValue(QJsonArray{badTask}), false},
        {"tags with a valid tag", "tags", QJsonValue(QJsonArray{validTag()}), true},
        {"tags with an unknown kind", "tags", QJsonValue(QJsonArray{badTag}), false},
        {"tags an object", "tags", QJsonValue(validTag()), false},
        {"unknown key ignored", "pinned", QJsonValue(true), true},
    };
    // validNote() is called for each row, so changes do not pile up from one case to the next.
    for (const KeyChange& c : cases)
        EXPECT_EQ(NoteEntry::fromJson(test::applied(validNote(), c)).has_value(), c.decodes) << c.name;
}

// Items inside a note are read more strictly than the note itself: a note without an id gets one,
// but a task without an id is refused.
TEST(NoteEntry, TaskItemsAndTagsReadStrictly)
{
    const QJsonValue null(QJsonValue::Null);
    const KeyChange taskCases[] = {
        {"valid as is", "text", QJsonValue(QStringLiteral("Buy milk")), true},
        {"confidence missing despite the 0.6 default", "confidence", std::nullopt, false},
        {"confidence as text", "confidence", QJsonValue(QStringLiteral("0.5")), false},
        {"dueAt null reads absent", "dueAt", null, true},
        {"dueAt a date", "dueAt", QJsonValue(770459400.25), true},
        {"dueAt as text", "dueAt", QJsonValue(QStringLiteral("tomorrow")), false},
        {"isDone as text", "isDone", QJsonValue(QStringLiteral("true")), false},
        {"id missing", "id", std::nullopt, false},
        {"text missing", "text", std::nullopt, false},
    };
    for (const KeyChange& c : taskCases)
        EXPECT_EQ(NoteTaskItem::fromJson(test::applied(validTask(), c)).has_value(), c.decodes) << "task: " << c.name;
    // Index 3 is the "dueAt null" row, so new rows belong after it or the index has to follow. The
    // loop only shows that the task decodes; this shows that the date ends up absent.
    EXPECT_EQ(NoteTaskItem::fromJson(test::applied(validTask(), taskCases[3]))->dueAt, std::nullopt);

    const KeyChange tagCases[] = {
        {"type missing", "type", std::nullopt, false},
        {"label missing", "label", std::nullopt, false},
        {"url null reads absent", "url", null, true},
        {"reminderId lower case", "reminderId", QJsonValue(QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee")), true},
        {"reminderId malformed", "reminderId", QJsonValue(QStringLiteral("AAAA")), false},
        {"source a number", "source", QJsonValue(2), false},
    };
    for (const KeyChange& c : tagCases)
        EXPECT_EQ(NoteEnrichmentTag::fromJson(test::applied(validTag(), c)).has_value(), c.decodes) << "tag: " << c.name;
    // Index 3 is the lower-case reminderId row. The result equals the id parsed from capitals, so
    // the case of stored ids makes no difference when comparing.
    EXPECT_EQ(NoteEnrichmentTag::fromJson(test::applied(validTag(), tagCases[3]))->reminderId, kReminderId);
}

// The result is either the whole list or nullopt, never a shorter list. An element that is no
// object, such as the string "note", fails it just like a note with a bad section.
TEST(NoteEntry, OneBadNoteFailsItsList)
{
    QJsonObject bad = validNote();
    bad.insert(QStringLiteral("section"), QStringLiteral("shopping"));
    EXPECT_EQ(NoteEntry::fromJsonList(QJsonArray{validNote(), validNote()}, kDecoding)->size(), 2);
    EXPECT_FALSE(NoteEntry::fromJsonList(QJsonArray{validNote(), bad}, kDecoding));
    EXPECT_FALSE(NoteEntry::fromJsonList(QJsonArray{validNote(), QStringLiteral("note")}, kDecoding));
}

TEST(NoteEntry, EqualityCoversEveryField)
{
    NoteEntry other = fullNote();
    EXPECT_EQ(other, fullNote());
    // A step from 0.9 to 0.91 in one nested task is enough to make the notes differ, so confidence
    // is compared without a tolerance that would swallow it.
    other.tasks[0].confidence = 0.91;
    EXPECT_NE(other, fullNote());

    const EnrichedNoteContent content{.summaryBullets = {"a"}, .extraInfo = "b", .tags = fullNote().tags, .confidence = 0.5};
    EnrichedNoteContent changed = content;
    // An absent value and a present one are unequal, even with the other fields untouched.
    changed.extraInfo = std::nullopt;
    EXPECT_NE(changed, content);
}

TEST(NoteEntry, MarkingATaskDoneKeepsEverythingElseInPlace)
{
    const NoteEntry note = fullNote();
    const QUuid taskId = note.tasks.at(0).id;
    const NoteEntry done = note.settingTaskDone(taskId, true);
    ASSERT_EQ(done.tasks.size(), 2);
    EXPECT_TRUE(done.tasks.at(0).isDone);
    EXPECT_EQ(done.tasks.at(0).id, taskId);
    EXPECT_EQ(done.tasks.at(0).text, QStringLiteral("Call Anna"));
    EXPECT_EQ(done.tasks.at(0).dueAt, note.tasks.at(0).dueAt);
    EXPECT_EQ(done.tasks.at(0).confidence, 0.9);
    EXPECT_EQ(done.tasks.at(1), note.tasks.at(1));
    // Undoing the change gives back a note equal to the first, so marking a task leaves no other
    // trace, such as a changed date.
    EXPECT_EQ(done.settingTaskDone(taskId, false), note);
    // An id that belongs to no task is no error; the result equals the note it was called on.
    EXPECT_EQ(note.settingTaskDone(QUuid::createUuid(), true), note);
}

TEST(NoteEntry, DeletingAReminderRemovesEveryTagThatStandsForIt)
{
    NoteEntry note = fullNote();
    const QUuid otherReminder = QUuid::createUuid();
    // The note now has four tags: the reminder and link tags from fullNote(), one for another
    // reminder and a research tag for the same reminder. Removal goes by reminderId and not by
    // type, so the first and the last go.
    note.tags.append(NoteEnrichmentTag{.type = NoteEnrichmentTagType::shopping, .label = "other", .reminderId = otherReminder});
    note.tags.append(NoteEnrichmentTag{.type = NoteEnrichmentTagType::research, .label = "same reminder", .reminderId = kReminderId});
    ASSERT_TRUE(note.hasReminderTag(kReminderId));

    const NoteEntry cleaned = note.removingReminderTags(kReminderId);
    ASSERT_EQ(cleaned.tags.size(), 2);
    // The remaining tags keep their order. The link tag has no reminderId and must not be taken
    // for a match.
    EXPECT_EQ(cleaned.tags.at(0).label, QStringLiteral("Rooms"));
    EXPECT_EQ(cleaned.tags.at(1).reminderId, otherReminder);
    EXPECT_FALSE(cleaned.hasReminderTag(kReminderId));
    // Removing a reminder that is already gone changes nothing, so repeating the call does no
    // harm.
    EXPECT_EQ(cleaned.removingReminderTags(kReminderId), cleaned);
}

// JSON has no NaN or infinity. Because one unreadable note fails its whole list, a single such
// number could cost the reader every note stored beside it.
TEST(NoteEntry, EncodingNeverWritesAValueThatFailsOnReading)
{
    test::LogCapture log;
    NoteEntry note = fullNote();
    note.createdAt = Date(std::numeric_limits<double>::quiet_NaN());
    note.tasks[0].confidence = std::numeric_limits<double>::infinity();
    note.tasks[1].dueAt = Date(std::numeric_limits<double>::quiet_NaN());

    const auto read = NoteEntry::fromJsonList(test::throughBytes(NoteEntry::toJsonList({note, fullNote()})), kDecoding);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2);
    EXPECT_EQ(read->at(0).createdAt, kDecoding);
    // Confidence is required on reading, so it can't be dropped like the two dates and is replaced
    // by 0. The dates read as absent: createdAt takes the decoding date and dueAt becomes nullopt.
    EXPECT_EQ(read->at(0).tasks.at(0).confidence, 0);
    EXPECT_EQ(read->at(0).tasks.at(1).dueAt, std::nullopt);
    EXPECT_EQ(read->at(1), fullNote());
    // Three values were spoiled above and three messages are logged, so a replacement does not
    // pass silently and the intact second note adds none.
    EXPECT_EQ(log.texts().size(), 3);
}
