// The keyword action extractor, its Markdown and JSON, and the model's action candidates.

#include "notes/actions/ActionExtractor.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Seconds counted from the start of 2001 in UTC, passed in so that results do not depend on the
// real clock.
const Date kNow(800000000);

// Adds the quantity when there is one, so name and amount are compared together: "Einkauf morgen 2
// Stück Äpfel" with quantity 2 ends in " x2".
QStringList names(const ExtractedActions& a)
{
    QStringList out;
    for (const auto& item : a.shoppingItems)
        out << item.name + (item.quantity ? QStringLiteral(" x%1").arg(*item.quantity) : QString());
    return out;
}

// The owner goes in front, as in "Chef: den Bericht"; a task without one would start with ": ".
QStringList tasks(const ExtractedActions& a)
{
    QStringList out;
    for (const auto& task : a.tasks)
        out << task.owner.value_or(QString()) + QStringLiteral(": ") + task.title;
    return out;
}

QStringList reminders(const ExtractedActions& a)
{
    QStringList out;
    for (const auto& reminder : a.reminders)
        out << reminder.title;
    return out;
}

// An event without a time is listed by its title alone, so a missing time shows up as a missing "
// @ " part.
QStringList events(const ExtractedActions& a)
{
    QStringList out;
    for (const auto& event : a.calendarEvents)
        out << event.title + (event.time ? QStringLiteral(" @ ") + *event.time : QString());
    return out;
}

}  // namespace

// The four lists are filled independently, so one sentence can land in several: "Ich muss noch
// Brot kaufen" is both a shopping item and a task owned by "Ich". The comparison is strict about
// order, and results need not follow the text: the task of "Marketing" comes before that of "We",
// although its sentence is second.
TEST(ActionExtractor, FindsShoppingTasksEventsAndRemindersByKeywordsAndPatterns)
{
    struct Case {
        QString text;
        QStringList shopping, tasks, reminders, events;
    };
    // Quantities are read but not cut out: "Einkaufen: 10x Eier, Milch" splits at the comma into
    // an item that keeps its whole wording with quantity 10, and "Milch". Task titles are trimmed:
    // in "Der Chef muss den Bericht bis Freitag schreiben." the article before the owner and
    // everything from "bis" on are dropped. An event takes its title up to the comma or full stop,
    // and its time as matched, so "at 5" keeps its preposition while "um 14:30" yields "14:30".
    const Case cases[] = {
        {QStringLiteral("Milch, Eier, Brot"), {QStringLiteral("Milch"), QStringLiteral("Eier"), QStringLiteral("Brot")}, {}, {}, {}},
        // Two commas in a sentence are no shopping list.
        {QStringLiteral("Hello team, thanks for the update, see you soon"), {}, {}, {}, {}},
        {QStringLiteral("Einkauf morgen 2 Stück Äpfel"), {QStringLiteral("Einkauf morgen 2 Stück Äpfel x2")}, {}, {}, {}},
        {QStringLiteral("Einkaufen: 10x Eier, Milch"), {QStringLiteral("Einkaufen: 10x Eier x10"), QStringLiteral("Milch")}, {}, {}, {}},
        {QStringLiteral("Ich muss noch Brot kaufen"), {QStringLiteral("Ich muss noch Brot kaufen")}, {QStringLiteral("Ich: noch Brot kaufen")}, {}, {}},
        {QStringLiteral("Der Chef muss den Bericht bis Freitag schreiben."), {}, {QStringLiteral("Chef: den Bericht")}, {}, {}},
        {QStringLiteral("We should call the bank. Marketing needs to book the room"),
         {},
         {QStringLiteral("Marketing: book the room"), QStringLiteral("We: call the bank")},
         {},
         {QStringLiteral("We should call the bank")}},
        {QStringLiteral("meeting um 14:30 uhr"), {}, {}, {}, {QStringLiteral("meeting um 14:30 uhr @ 14:30")}},
        {QStringLiteral("Standup at 10 am, room 4"), {}, {}, {}, {QStringLiteral("Standup at 10 am @ 10 am")}},
        {QStringLiteral("Call mom at 5"), {}, {}, {}, {QStringLiteral("Call mom at 5 @ at 5")}},
        {QStringLiteral("Remind me to water the plants."), {}, {}, {QStringLiteral("water the plants")}, {}},
        {QStringLiteral("Don't forget to remind me to call the bank"),
         {},
         {},
         {QStringLiteral("call the bank"), QStringLiteral("remind me to call the bank")},
         {QStringLiteral("Don't forget to remind me to call the bank")}},
        {QStringLiteral("Don’t forget to buy milk"), {}, {}, {}, {}},
        {QStringLiteral("Erinnere mich an den Zahnarzttermin. Vergiss nicht die Milch"),
         {},
         {},
         {QStringLiteral("den Zahnarzttermin"), QStringLiteral("die Milch")},
         {QStringLiteral("Erinnere mich an den Zahnarzttermin")}},
    };
    for (const Case& c : cases) {
        // Names the failing text in the report, since all cases share the same checks.
        SCOPED_TRACE(qPrintable(c.text));
        const ExtractedActions a = ActionExtractor::extract(c.text, kNow);
        EXPECT_EQ(names(a), c.shopping);
        EXPECT_EQ(tasks(a), c.tasks);
        EXPECT_EQ(reminders(a), c.reminders);
        EXPECT_EQ(events(a), c.events);
        EXPECT_EQ(a.rawText, c.text);
        EXPECT_EQ(a.processedAt, kNow);
    }
}

// Headings appear only for lists with content: reminders and shopping items are empty here and
// leave no trace in the Markdown. When all lists are empty the raw text is returned in place of a
// blank document.
TEST(ActionExtractor, WritesMarkdownSectionsOrTheRawTextAndSortedPrettyJson)
{
    const ExtractedActions a{.calendarEvents = {CalendarEvent{.title = QStringLiteral("Sync"), .time = QStringLiteral("9 uhr")}},
                             .tasks = {TaskItem{.title = QStringLiteral("send notes"), .owner = QStringLiteral("Team")}},
                             .rawText = QStringLiteral("raw"),
                             .processedAt = Date(800000000.75)};
    EXPECT_EQ(ActionExtractor::formatAsMarkdown(a),
              QStringLiteral("## 📅 Calendar Events\n- Sync @ 9 uhr\n\n## ✅ Tasks\n- [ ] send notes (Owner: Team)\n\n"));
    EXPECT_EQ(ActionExtractor::formatAsMarkdown(ExtractedActions{.rawText = QStringLiteral("nothing here")}),
              QStringLiteral("nothing here"));

    const QByteArray json = ActionExtractor::exportToJSON(a);
    EXPECT_TRUE(json.contains("\n    \"calendarEvents\""));
    const QStringList order{QStringLiteral("calendarEvents"), QStringLiteral("processedAt"), QStringLiteral("rawText"),
                            QStringLiteral("reminders"), QStringLiteral("shoppingItems"), QStringLiteral("tasks")};
    // Starting at -1 makes one comparison test both presence and order: a missing key gives -1,
    // which is never greater than the last position.
    qsizetype last = -1;
    for (const QString& key : order) {
        // The line break with exactly four spaces matches top-level keys only; a nested key of the
        // same name is indented further.
        const qsizetype at = json.indexOf(QStringLiteral("\n    \"%1\"").arg(key).toUtf8());
        EXPECT_GT(at, last) << qPrintable(key);
        last = at;
    }
    // The fraction is cut off and not rounded: 800000000.75 is written with second 20, not 21.
    EXPECT_EQ(QJsonDocument::fromJson(json).object().value(QStringLiteral("processedAt")).toString(),
              QStringLiteral("2026-05-09T06:13:20Z"));
}

namespace {

// Plays back scripted answers and notes whether each request was strict.
struct FakeModel {
    bool available = true;
    QList<Result<QString, QString>> answers;
    QList<bool> strictness;  // per call

    // The lambdas hold a pointer to this object, so it must stay in place and outlive the
    // extractor built from them.
    ActionExtractor::Operations operations()
    {
        return {[this] { return available; }, [this](QString, bool strict) -> QCoro::Task<Result<QString, QString>> {
                    strictness << strict;
                    // Takes one answer per call, and takeFirst() needs a list that is not empty,
                    // so a case must script an answer for each call it expects.
                    co_return answers.takeFirst();
                }};
    }
};

// Confidences stand in for the candidates, as the scripted ones that can be kept together differ
// in that value.
QList<double> confidences(const QList<ActionCandidate>& candidates)
{
    QList<double> out;
    for (const auto& c : candidates)
        out << c.confidence;
    return out;
}

}  // namespace

// The first request uses the normal prompt, and a strict one follows only if it gave nothing
// usable. Whether the first fails by error, by bad JSON or by an empty list makes no difference,
// and after the second failure the result is an empty list and not an error.
TEST(ActionExtractor, AsksTheModelTwiceAtMostAndKeepsOnlyValidConfidentCandidates)
{
    // Three valid actions around the limit: 0.9 and 0.5 are kept and 0.4 is dropped, so the limit
    // itself is included.
    const QString good = QStringLiteral(R"({"actions":[{"type":"create_todo","title":"a","confidence":0.9},)"
                                        R"({"type":"create_todo","title":"b","confidence":0.4},)"
                                        R"({"type":"create_todo","title":"c","confidence":0.5}]})");
    struct Case {
        const char* name;
        bool available;
        QList<Result<QString, QString>> answers;
        QList<bool> calls;
        QList<double> kept;
        QString logLine;
    };
    // A code fence around the JSON is accepted, but prose in front of it makes the answer
    // unusable. Validity is judged for the answer as a whole: a duration of 0 on the second action
    // also discards the good first one and causes the retry, whereas low confidence removes just
    // its own candidate. Without a model no request is made, so the list of calls stays empty.
    const Case cases[] = {
        {"no model", false, {}, {}, {}, QStringLiteral("LLM not available, skipping extraction")},
        {"first answer, fenced", true, {QStringLiteral("```json\n") + good + QStringLiteral("\n```")}, {false}, {0.9, 0.5}, QString()},
        {"empty twice", true, {QStringLiteral(R"({"actions":[]})"), QStringLiteral(R"({"actions":[]})")}, {false, true}, {},
         QStringLiteral("Attempt 2 parse also failed, returning empty array")},
        {"prose first, then good", true, {QStringLiteral("Sure! ") + good, good}, {false, true}, {0.9, 0.5},
         QStringLiteral("Attempt 2 succeeded with 2 candidates")},
        {"error first, then good", true, {failure(QStringLiteral("model not loaded")), good}, {false, true}, {0.9, 0.5},
         QStringLiteral("Attempt 1 LLM failed: model not loaded, retrying with strict prompt")},
        {"one bad duration spoils the answer", true,
         {QStringLiteral(R"({"actions":[{"type":"create_todo","title":"a","confidence":0.9},)"
                         R"({"type":"create_calendar_event","title":"b","confidence":0.9,"duration_minutes":0}]})"),
          failure(QStringLiteral("cancelled"))},
         {false, true},
         {},
         QStringLiteral("Attempt 2 LLM failed: cancelled, returning empty array")},
        {"unknown type", true, {QStringLiteral(R"({"actions":[{"type":"email","title":"a","confidence":0.9}]})"), QStringLiteral("{}")},
         {false, true}, {}, QStringLiteral("Attempt 2 parse also failed, returning empty array")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture and a fake of its own for each case keep the counts below from including lines
        // or calls of the one before.
        test::LogCapture log;
        FakeModel model{c.available, c.answers, {}};
        const ActionExtractor extractor(model.operations());
        const auto result = test::resultOnEventLoop(extractor.extractActionCandidates(QStringLiteral("text")));
        ASSERT_TRUE(result);
        EXPECT_EQ(confidences(*result), c.kept);
        EXPECT_EQ(model.strictness, c.calls);
        // An empty expected line means that the case makes no claim about the log.
        if (!c.logLine.isEmpty())
            EXPECT_EQ(log.count({c.logLine}), 1);
    }
}
