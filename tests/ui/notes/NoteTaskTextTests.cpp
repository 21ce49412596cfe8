// The editor's pure task-text rules: normalisation and the task key, the topic of a note, and the
// tolerant reading of a model's task list.

#include "ui/notes/NoteTaskText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using NoteTaskText::TaskJSON;

// An input comes out with its leading list marker gone, runs of whitespace folded to one space and
// closing full stops dropped. The task key goes one step further and lowers the case.
TEST(NoteTaskText, NormalisationAndTaskKeys)
{
    // One marker goes and no more: "- [ ] call the plumber" loses its dash but keeps the checkbox.
    // A leading number needs no dot or bracket to count, so "2024 budget review" loses its 2024. A
    // text that is just a marker ends up empty.
    const std::pair<const char*, const char*> cases[] = {
        {"  1. Buy milk.  ", "Buy milk"},
        {"\u2022 Send   the   report...", "Send the report"},
        {"- [ ] call the plumber", "[ ] call the plumber"},
        {"2024 budget review", "budget review"},
        {"1.", ""},
        {"\u2022", ""},
        {"3) Ölwechsel\tmachen", "Ölwechsel machen"},
    };
    for (const auto& [text, normalised] : cases)
        EXPECT_EQ(NoteTaskText::normalizeTaskText(QString::fromUtf8(text)), QString::fromUtf8(normalised)) << text;
    // The dash and the full stop go first, then the case: "- buy MILK." gives "buy milk".
    EXPECT_EQ(NoteTaskText::taskKey(QStringLiteral("- buy MILK.")), QStringLiteral("buy milk"));
    EXPECT_EQ(NoteTaskText::taskKey(QStringLiteral("- buy MILK.")), NoteTaskText::taskKey(QStringLiteral("Buy milk")));
}

TEST(NoteTaskText, TopicOfANote)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "this topic"},
        {"  \n ", "this topic"},
        {"Reminder: baked bread", "baked bread"},
        {"Buy: tea", "Buy: tea"},
        {"Memo. Call the landlord about the broken heater. Thanks!", "Call the landlord about the broken heater"},
        {"one two three four five six seven eight nine ten eleven twelve", "one two three four five six seven eight"},
        {"Note to self buy milk", "Note to self buy milk"},
        {"Plan the trip\nbook the hotel and the train", "Plan the trip book the hotel and the"},
        {"明天: 准备周五的预算会议", "准备周五的预算会议"}, {"明天：准备周五的预算会议", "明天：准备周五的预算会议"},
    };
    for (const auto& [text, topic] : cases)
        EXPECT_EQ(NoteTaskText::inferTopic(QString::fromUtf8(text)), QString::fromUtf8(topic)) << text;
}

TEST(NoteTaskText, DecodingAModelsTaskList)
{
    using List = std::optional<QList<TaskJSON>>;
    const TaskJSON milk{QStringLiteral("Buy milk"), QStringLiteral("2026-12-20T09:00:00Z")};
    const TaskJSON call{QStringLiteral("Call Ana"), std::nullopt};
    // nullopt means the reply was not taken as a task list, which differs from the empty list that
    // a bare "[]" gives. A null "tasks" falls through to "items", while an empty "tasks" array
    // does not. An entry whose text has the wrong type becomes a blank task, but a bare number
    // among the entries rejects the whole reply.
    const struct {
        const char* reply;
        List tasks;
    } cases[] = {
        {"  \n ", std::nullopt},
        {R"({"tasks":[{"text":"Buy milk","dueAt":"2026-12-20T09:00:00Z"},{"text":"Call Ana","dueAt":null}]})", QList{milk, call}},
        {"```json\n{\"tasks\":[{\"text\":\"Buy milk\",\"dueAt\":\"2026-12-20T09:00:00Z\"}]}\n```", QList{milk}},
        {R"(["Buy milk","Call Ana"])", QList{TaskJSON{QStringLiteral("Buy milk"), std::nullopt}, call}},
        {R"({"tasks":null,"items":[{"text":"Call Ana"}]})", QList{call}},
        {R"({"suggestions":["Call Ana"]})", QList{call}},
        {R"({"tasks":[],"items":[{"text":"Call Ana"}]})", std::nullopt},
        {"Here you go: [\"Call Ana\"] Hope that helps.", QList{call}},
        {R"([{"title":"Buy milk","due":"2026-12-20T09:00:00Z"},{"text":5}])", QList{milk, TaskJSON{}}},
        {R"([{"text":"Call Ana"},3])", std::nullopt},
        {R"({"text":"Call Ana"})", std::nullopt},
        {"[]", QList<TaskJSON>{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteTaskText::decodeTaskArray(QString::fromUtf8(c.reply)), c.tasks) << c.reply;
}
