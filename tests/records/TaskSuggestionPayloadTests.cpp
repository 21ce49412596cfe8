/*
 * Checks how a model's answer becomes task suggestions. Strict decoding accepts just an object
 * with a list of texts, while the parser for whole answers looks for such a payload first and
 * otherwise reads the answer line by line. The confidence of the items tells which way was taken.
 */
#include "records/TaskSuggestionPayload.h"

#include "RecordJsonCases.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(TaskSuggestionPayload, ReadsOnlyATasksListOfTexts)
{
    // Unknown keys are ignored and an empty text still counts as a task, but an item without a
    // proper text fails the whole payload.
    const struct {
        const char* json;
        std::optional<qsizetype> tasks;  // nothing: the payload fails
    } cases[] = {
        {R"({"tasks": []})", 0},
        {R"({"tasks": [{"text": "a", "priority": 1}, {"text": ""}], "note": "x"})", 2},
        {R"({"items": [{"text": "a"}]})", std::nullopt},
        {R"({"tasks": [{"title": "a"}]})", std::nullopt},
        {R"({"tasks": [{"text": 5}]})", std::nullopt},
        {R"({"tasks": [{"text": null}]})", std::nullopt},
        {R"({"tasks": ["a"]})", std::nullopt},
        {R"({"tasks": "a"})", std::nullopt},
        {R"([{"text": "a"}])", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto payload = TaskSuggestionPayload::fromJson(test::parseValue(c.json));
        EXPECT_EQ(payload ? std::optional<qsizetype>(payload->tasks.size()) : std::nullopt, c.tasks) << c.json;
    }
    EXPECT_EQ(TaskSuggestionPayload::fromJsonText(QStringLiteral(R"({"tasks": [{"text": "a"}]})"))->tasks.at(0).text, QStringLiteral("a"));
    EXPECT_FALSE(TaskSuggestionPayload::fromJsonText(QStringLiteral("not json")));
}

TEST(TaskSuggestionPayload, ParsesModelAnswersIntoAtMostThreeOpenTasks)
{
    // The limit of three applies before blanks are dropped: of four tasks the blank second one
    // goes and "Fourth" does not move up, which leaves two. In plain lines the blank line takes no
    // place, so "Pay rent" is still third and "4. Extra" falls away. Several marks in a row are
    // stripped, but digits inside the text stay.
    const struct {
        const char* name;
        const char* answer;
        QStringList texts;
        // 0.78 marks items from a payload, 0.66 items from lines. The 0 in rows without items is
        // not compared with anything.
        double confidence;
    } cases[] = {
        {"fenced payload, blanks dropped from the first three",
         "```json\n{\"tasks\": [{\"text\": \" Call Anna \"}, {\"text\": \"  \"}, {\"text\": \"Buy milk\"}, {\"text\": \"Fourth\"}]}\n```",
         {"Call Anna", "Buy milk"}, 0.78},
        {"payload inside prose", "Sure! {\"tasks\": [{\"text\": \"Pay rent\"}]} Hope that helps.", {"Pay rent"}, 0.78},
        {"numbered and bulleted lines", "1. Call Anna\n2) Buy milk\n\n- \u2022 Pay rent\r\n4. Extra", {"Call Anna", "Buy milk", "Pay rent"}, 0.66},
        {"a payload without tasks falls back to lines", "{\"tasks\": []}", {"{\"tasks\": []}"}, 0.66},
        {"marks keep inner digits", "- Book 2 rooms", {"Book 2 rooms"}, 0.66},
        {"nothing but marks", "  \n - \n 12. \n", {}, 0},
        {"empty answer", "", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<NoteTaskItem> items = TaskSuggestionPayload::parseTaskSuggestions(QString::fromUtf8(c.answer));
        QStringList texts;
        for (const NoteTaskItem& item : items) {
            texts << item.text;
            EXPECT_EQ(item.confidence, c.confidence);
            EXPECT_FALSE(item.isDone);
            EXPECT_EQ(item.dueAt, std::nullopt);
        }
        EXPECT_EQ(texts, c.texts);
    }
}
