// The action records' JSON form and the validity of the model's candidates.

#include "notes/actions/ExtractedActions.h"

#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace ploxen;

namespace {

// Yields nullopt in two cases: the literal is not a JSON object (a parse error gives a null
// document), or fromJson refuses the object. A typo in a literal therefore looks the same as a
// refused document, so check the syntax of each case that is expected not to read.
std::optional<ActionCandidatesResponse> response(const char* json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
    return document.isObject() ? ActionCandidatesResponse::fromJson(document.object()) : std::nullopt;
}

}  // namespace

TEST(ExtractedActions, CountsItsFourListsAndNotItsText)
{
    // Only the raw text is set here, so a text that yielded no items still counts as empty.
    ExtractedActions actions{.rawText = QStringLiteral("Milch, Eier")};
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_EQ(actions.totalCount(), 0);
    actions.tasks = {TaskItem{.title = QStringLiteral("a")}};
    actions.shoppingItems = {ShoppingItem{.name = QStringLiteral("b")}, ShoppingItem{.name = QStringLiteral("c")}};
    EXPECT_FALSE(actions.isEmpty());
    // One task and two shopping items make 3; the two lists left empty add nothing.
    EXPECT_EQ(actions.totalCount(), 3);
}

TEST(ExtractedActions, RoundTripsThroughJsonLeavingAbsentFieldsOutButNotTheParticipants)
{
    const CalendarEvent bare{.title = QStringLiteral("Sync")};
    const QJsonObject json = bare.toJson();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. The unset date,
    // time and duration leave no key behind, while the empty participants list is still written,
    // as an empty array.
    EXPECT_EQ(json.keys(), (QStringList{QStringLiteral("id"), QStringLiteral("participants"), QStringLiteral("title")}));
    EXPECT_EQ(json.value(QStringLiteral("participants")).toArray().size(), 0);

    // Every list is filled, and the first one holds both a bare and a fully set event, so the
    // round trip covers absent and present optional fields together.
    const ExtractedActions full{
        .calendarEvents = {bare, CalendarEvent{.title = QStringLiteral("Call"), .date = Date(800000000), .time = QStringLiteral("at 5"),
                                               .duration = 30, .participants = {QStringLiteral("Ana")}}},
        .reminders = {ReminderItem{.title = QStringLiteral("water plants")}},
        .shoppingItems = {ShoppingItem{.name = QStringLiteral("10x Eier"), .quantity = 10}},
        .tasks = {TaskItem{.title = QStringLiteral("book the room"), .owner = QStringLiteral("Marketing")}},
        .rawText = QStringLiteral("text"),
        .processedAt = Date(800000123)};
    EXPECT_EQ(ExtractedActions::fromJson(full.toJson()), full);

    // Absence is tolerated for optional fields only: an object without one of its list keys is
    // refused as a whole, not read as having an empty list.
    QJsonObject missing = full.toJson();
    missing.remove(QStringLiteral("tasks"));
    EXPECT_FALSE(ExtractedActions::fromJson(missing));
}

TEST(ActionCandidatesResponse, ReadsTheModelsDocumentAndJudgesEachCandidate)
{
    // Reading and judging are separate steps. An unknown type or a missing required key stops the
    // reading; a blank title, a confidence outside 0 to 1 or a duration of 0 or less is read and
    // then judged invalid. Where reads is false, valid is not looked at.
    struct Case {
        const char* name;
        const char* json;
        bool reads;
        bool valid;
    };
    const Case cases[] = {
        {"no candidates", R"({"actions":[]})", true, true},
        {"only the required keys", R"({"actions":[{"type":"create_todo","title":"Pay rent","confidence":0.8}]})", true, true},
        {"confidence 1.0", R"({"actions":[{"type":"create_reminder","title":"x","confidence":1.0}]})", true, true},
        {"zero duration", R"({"actions":[{"type":"create_calendar_event","title":"x","confidence":0.9,"duration_minutes":0}]})", true, false},
        {"negative duration", R"({"actions":[{"type":"create_calendar_event","title":"x","confidence":0.9,"duration_minutes":-5}]})", true, false},
        {"blank title", R"({"actions":[{"type":"create_todo","title":"   ","confidence":0.9}]})", true, false},
        {"confidence above 1", R"({"actions":[{"type":"create_todo","title":"x","confidence":1.01}]})", true, false},
        {"confidence below 0", R"({"actions":[{"type":"create_todo","title":"x","confidence":-0.1}]})", true, false},
        {"unknown type", R"({"actions":[{"type":"send_email","title":"x","confidence":0.9}]})", false, false},
        {"no confidence", R"({"actions":[{"type":"create_todo","title":"x"}]})", false, false},
        {"no actions key", R"({"candidates":[]})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = response(c.json);
        // A failed ASSERT leaves the whole test, so the remaining cases do not run; the trace
        // above names the case that stopped it.
        ASSERT_EQ(read.has_value(), c.reads);
        if (read)
            EXPECT_EQ(read->isValid(), c.valid);
    }

    // The two raw literals join into one document. Its null location must come out as nullopt,
    // just like a key that is absent.
    const auto full = response(R"({"actions":[{"type":"create_calendar_event","title":"Dentist","start":"tomorrow 9",)"
                               R"("duration_minutes":45,"timezone":"Europe/Berlin","location":null,"confidence":0.7}]})");
    ASSERT_TRUE(full);
    const ActionCandidate& candidate = full->actions.first();
    EXPECT_EQ(candidate.type, ActionCandidateType::createCalendarEvent);
    EXPECT_EQ(candidate.timezone, QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(candidate.durationMinutes, 45);
    EXPECT_EQ(candidate.location, std::nullopt);
    // The right side is an optional too, known to be set by now, so a document that could not be
    // read back fails the comparison.
    EXPECT_EQ(ActionCandidatesResponse::fromJson(full->toJson()), full);

    // JSON has no NaN, so this candidate is built directly. Both "below 0" and "above 1" are false
    // for NaN, so a range check written as those two rejections would let it through. The title is
    // good, which leaves the confidence as the reason for the refusal.
    ActionCandidate nan{.title = QStringLiteral("x"), .confidence = std::nan("")};
    EXPECT_FALSE(nan.isValid());
}

TEST(ExtractedActionType, KeepsItsWireValues)
{
    EXPECT_EQ(toString(ExtractedActionType::calendarEvent), QStringLiteral("calendar_event"));
    EXPECT_EQ(extractedActionTypeFromString(QStringLiteral("shopping_item")), ExtractedActionType::shoppingItem);
    // The match is case-sensitive: a capital letter is enough for no type to be found.
    EXPECT_EQ(extractedActionTypeFromString(QStringLiteral("Task")), std::nullopt);
    EXPECT_EQ(toString(ActionCandidateType::shoppingList), QStringLiteral("shopping_list"));
}
