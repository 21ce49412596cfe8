// The chips under an answer: which a query gets, in which order, with which request and mode,
// and the subjects their requests are built from.

#include "agent/AssistantActionRouter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace suggestionChipsTests {

using T = AssistantActionSuggestionType;
using M = AssistantActionExecutionMode;

// Only the research phrases are filled in, so a test that needs a calendar reader sets
// detectCalendarEvent on its own returned copy, and nothing carries over from one test to the
// next.
AssistantActionRouter::RoutingServices chipServices()
{
    AssistantActionRouter::RoutingServices s;
    s.researchPhrases = {QStringLiteral("research"), QStringLiteral("look up")};
    return s;
}

// Sets the title alone. The source type stays at its default, so tests that depend on the kind of
// source assign sourceType afterwards.
AssistantSourceReference titled(const char* title)
{
    AssistantSourceReference ref;
    ref.title = QString::fromUtf8(title);
    return ref;
}

TEST(AssistantActionSuggestionChips, AQueryGetsTheChipsItsWordsNameInOrder)
{
    const struct {
        const char* query;
        // What the report callback below answers for this query, so the row decides on its own
        // whether a report chip may appear.
        bool report;
        // Expected type, prompt and mode, in display order. An empty list means the query gets no
        // chip.
        QList<std::tuple<T, QString, M>> chips;
    } cases[] = {
        {"schedule a meeting with Dana", false,
         {{T::createEvent, "create calendar task schedule a meeting with Dana in 60 minutes", M::confirmRequired}}},
        {"add milk to my todo and my notes", false,
         {{T::createTask, "create task milk to my todo and my notes", M::direct},
          {T::addToNotes, "note: milk to my todo and my notes", M::direct}}},
        {"the reminder for Sunday", false,
         {{T::createEvent, "create calendar task the reminder for Sunday in 60 minutes", M::confirmRequired},
          {T::createTask, "create task the reminder for Sunday", M::confirmRequired},
          {T::addToNotes, "note: the reminder for Sunday", M::confirmRequired}}},
        {"research meeting task notes on solar", true,
         {{T::createEvent, "create calendar task research meeting task notes on solar in 60 minutes", M::confirmRequired},
          {T::createTask, "create task research meeting task notes on solar", M::direct},
          {T::addToNotes, "note: research meeting task notes on solar", M::direct},
          {T::createReport, "meeting task notes solar", M::direct}}},
        {"look up solar storage", false, {{T::runResearch, "research look up solar storage", M::direct}}},
        {"how tall is a giraffe", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        int reportAsked = 0;
        // Stands in for the report decision and also checks its input: the router has to pass the
        // lowercased query. The sources are ignored because this test passes none.
        const auto report = [&](const QString& lowered, const QList<AssistantSourceReference>&) {
            ++reportAsked;
            EXPECT_EQ(lowered, QString::fromUtf8(c.query).toLower());
            return c.report;
        };
        const QList<AssistantActionSuggestion> chips =
            AssistantActionRouter::suggestInlineActions(QString::fromUtf8(c.query), {}, chipServices(), report);
        // The report question is put exactly once per query, even for "how tall is a giraffe",
        // which ends up with no chips.
        EXPECT_EQ(reportAsked, 1);
        // Has to be an ASSERT: the loop below indexes both lists by the same i, and a shorter
        // expected list would be read past its end.
        ASSERT_EQ(chips.size(), c.chips.size());
        for (qsizetype i = 0; i < chips.size(); ++i) {
            EXPECT_EQ(chips[i].type, std::get<0>(c.chips[i])) << i;
            EXPECT_EQ(chips[i].promptTemplate, std::get<1>(c.chips[i])) << i;
            EXPECT_EQ(chips[i].executionMode, std::get<2>(c.chips[i])) << i;
        }
    }
}

// Without a report test of its own the chips ask the research suggestions' one: two research
// sources and an analytical question.
TEST(AssistantActionSuggestionChips, AReportIsOfferedForAnalysisOverTwoResearchSources)
{
    // "compare heat pump trends" names no meeting, task, note or research phrase, so the report is
    // the only chip it can get, and the exact size checks below depend on that.
    AssistantSourceReference first = titled("Heat pump market 2026");
    first.sourceType = AssistantKnowledgeSourceType::research;
    AssistantSourceReference second = titled("Installer survey");
    second.sourceType = AssistantKnowledgeSourceType::research;
    const QList<AssistantActionSuggestion> chips =
        AssistantActionRouter::suggestInlineActions(QStringLiteral("compare heat pump trends"), {first, second}, chipServices());
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(chips[0].type, T::createReport);
    EXPECT_EQ(chips[0].promptTemplate, QStringLiteral("compare heat pump trends"));
    // With one of the two sources gone the list is empty, so the second research source is what
    // tips the decision.
    EXPECT_TRUE(AssistantActionRouter::suggestInlineActions(QStringLiteral("compare heat pump trends"), {first}, chipServices()).isEmpty());
}

// Covers the order of fallbacks: a usable first title, then the query with its asking removed,
// then the word "this" when nothing remains.
TEST(AssistantActionSuggestionChips, TheSubjectIsTheFirstSourcesTitleOrTheCleanedQuery)
{
    // Longer than the limit on purpose: 100 characters go in and the first 80 are expected back.
    const QString longTitle(100, QLatin1Char('x'));
    EXPECT_EQ(AssistantActionRouter::conciseSuggestionSubject(QStringLiteral("q"), {titled("  Solar report  ")}), QStringLiteral("Solar report"));
    EXPECT_EQ(AssistantActionRouter::conciseSuggestionSubject(QStringLiteral("q"), {AssistantSourceReference{.title = longTitle}}),
              longTitle.left(80));
    // The two-letter title "ab" is passed over, so the subject comes from the query: "make a  note
    // for me about" falls away, double space included, and "Bob" is left.
    EXPECT_EQ(AssistantActionRouter::conciseSuggestionSubject(QStringLiteral("make a  note for me about Bob"), {titled("ab")}),
              QStringLiteral("Bob"));
    // Everything in these two queries is asking, so cleaning leaves nothing and "this" keeps the
    // prompt from ending in an empty subject.
    EXPECT_EQ(AssistantActionRouter::conciseSuggestionSubject(QStringLiteral("please create a task"), {}), QStringLiteral("this"));
    EXPECT_EQ(AssistantActionRouter::conciseSuggestionSubject(QStringLiteral("please create task for me"), {}), QStringLiteral("this"));
    // An article request gets its own prefix. No topic follows "about" here, so the whole query is
    // kept behind that prefix, which is why the words appear twice.
    EXPECT_EQ(AssistantActionRouter::researchSuggestionQuery(QStringLiteral("write an article about"), chipServices()),
              QStringLiteral("write a short research article about write an article about"));
    // A leading "on" or "about" is dropped before the prefix is added: "on solar" gives "research
    // solar", while "about AI" becomes a request for the latest news instead of "research AI".
    EXPECT_EQ(AssistantActionRouter::researchSuggestionQuery(QStringLiteral("on solar"), chipServices()), QStringLiteral("research solar"));
    EXPECT_EQ(AssistantActionRouter::researchSuggestionQuery(QStringLiteral("about AI"), chipServices()), QStringLiteral("latest AI news"));
}

// A chip's subject is the query without the asking around it: words come off its start and its
// end, never out of its middle ("add milk to my todo list" is about "milk to my todo list", not
// "milk to my list"), and the asking itself ("I need a reminder for ...") is never the subject.
TEST(AssistantActionSuggestionChips, TheSubjectIsTheQueryWithoutItsAskingAndKeepsEveryWordBetween)
{
    const struct {
        const char* query;
        const char* subject;
    } cases[] = {
        {"add milk to my todo list", "milk to my todo list"},
        {"remember the task I set for Anna", "remember the task I set for Anna"},
        {"I need a reminder for the team meeting", "the team meeting"},
        {"could you make a note about the calendar of the school", "the calendar of the school"},
        {"please create a task to call the plumber for me", "call the plumber"},
        {"we'd like a note of the meeting with Jonas please", "the meeting with Jonas"},
        {"schedule a meeting with Dana", "schedule a meeting with Dana"},
        {"the reminder for Sunday", "the reminder for Sunday"},
        {"what did we decide in the last meeting?", "what did we decide in the last meeting?"},
        {"Can you add a note: buy   oat milk", "buy oat milk"},
    };
    for (const auto& c : cases) {
        const QString query = QString::fromUtf8(c.query);
        const QString subject = AssistantActionRouter::conciseSuggestionSubject(query, {});
        EXPECT_EQ(subject, QString::fromUtf8(c.subject)) << c.query;
        EXPECT_TRUE(query.simplified().contains(subject)) << "words were cut out of \"" << c.query << "\": " << subject.toStdString();
    }
}

// A query that names the calendar offers its event only as the calendar reads it; where no event
// reads from it, no chip makes one of the asking ("create calendar task I need a reminder in my :
// ...").
TEST(AssistantActionSuggestionChips, ACalendarChipIsTheEventTheCalendarReadsOrNone)
{
    AssistantActionRouter::RoutingServices services = chipServices();
    // Reads an event only from text containing "choir" and ignores the date, so the test controls
    // which queries the calendar can read.
    services.detectCalendarEvent = [](const QString& text, Date) -> std::optional<AssistantActionRouter::RoutingServices::DetectedCalendarEvent> {
        if (!text.contains(QStringLiteral("choir")))
            return std::nullopt;
        AssistantActionRouter::RoutingServices::DetectedCalendarEvent event;
        event.title = QStringLiteral("choir");
        // Title and words differ so that the expected prompt shows which one is used: the chip
        // takes the words, with their date and time, and adds no "in 60 minutes".
        event.words = QStringLiteral("choir on the 14th at 7 pm");
        return event;
    };
    const QList<AssistantActionSuggestion> read =
        AssistantActionRouter::suggestInlineActions(QStringLiteral("I need a reminder in my calendar: choir on the 14th at 7 pm"), {}, services);
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(read[0].type, T::createEvent);
    EXPECT_EQ(read[0].promptTemplate, QStringLiteral("create calendar task choir on the 14th at 7 pm"));
    // None of these contains "choir", so the detector returns nothing. Other kinds of chip may
    // still appear; only an event chip is ruled out.
    for (const char* query : {"I need a reminder in my calendar", "can you put something in my calendar", "what's in my diary"}) {
        for (const AssistantActionSuggestion& chip : AssistantActionRouter::suggestInlineActions(QString::fromUtf8(query), {}, services))
            EXPECT_NE(chip.type, T::createEvent) << query << ": " << chip.promptTemplate.toStdString();
    }
    // A meeting that names no calendar keeps its chip, titled by its subject.
    const QList<AssistantActionSuggestion> meeting =
        AssistantActionRouter::suggestInlineActions(QStringLiteral("I need a reminder for the team meeting"), {}, services);
    // The detector finds nothing here either, yet the event chip stays with the default "in 60
    // minutes", because the query says "meeting" and never names a calendar.
    ASSERT_FALSE(meeting.isEmpty());
    EXPECT_EQ(meeting[0].promptTemplate, QStringLiteral("create calendar task the team meeting in 60 minutes"));
}

// An answer drawn from the user's own notes, reminders or dictations has sources titled by where
// it came from (a note's drawer, a reminder's due time, "Dictation"): no chip saves that label as
// its subject, whatever the question asks about; one the query names itself still is offered, and
// a source titled by what it is about still gives the subject.
TEST(AssistantActionSuggestionChips, NoChipUnderAnAnswerFromTheNotesSavesTheSourcesLabel)
{
    // Each question mentions notes, tasks, reminders or a meeting, the kind of words that bring up
    // chips elsewhere in these tests, so the absence of chips comes from the source and not from
    // the wording.
    const char* questions[] = {
        "what did I note about the dentist?",
        "what's in my work notes",
        "do I have a reminder about the boiler",
        "which tasks did I write down for the garden",
        "can you remember what I dictated about the lease",
        "what was on my shopping note from Monday",
        "any notes about the meeting with Jonas?",
        "show me my todo notes please",
    };
    const struct {
        AssistantKnowledgeSourceType type;
        const char* title;
    } labels[] = {
        {AssistantKnowledgeSourceType::note, "Work"},
        {AssistantKnowledgeSourceType::note, "Shopping list"},
        {AssistantKnowledgeSourceType::reminder, "Friday, 3:00 PM"},
        {AssistantKnowledgeSourceType::dictation, "Dictation"},
    };
    // Every question runs against every label, 8 times 4 combinations. Only task, note and event
    // chips are refused, since those would save the label as their subject.
    for (const char* question : questions) {
        for (const auto& label : labels) {
            AssistantSourceReference source = titled(label.title);
            source.sourceType = label.type;
            source.snippet = QStringLiteral("Dentist on Thursday, bring the insurance card");
            for (const AssistantActionSuggestion& chip :
                 AssistantActionRouter::suggestInlineActions(QString::fromUtf8(question), {source, source}, chipServices()))
                EXPECT_FALSE(chip.type == T::createTask || chip.type == T::addToNotes || chip.type == T::createEvent)
                    << question << " over \"" << label.title << "\": " << chip.promptTemplate.toStdString();
        }
    }
    AssistantActionRouter::RoutingServices services = chipServices();
    // Recognizes "dentist" in the query and returns fixed words, so the event prompt owes nothing
    // to the source title "Work".
    services.detectCalendarEvent = [](const QString& text, Date) -> std::optional<AssistantActionRouter::RoutingServices::DetectedCalendarEvent> {
        if (!text.contains(QStringLiteral("dentist")))
            return std::nullopt;
        return AssistantActionRouter::RoutingServices::DetectedCalendarEvent{.title = QStringLiteral("dentist"),
                                                                             .words = QStringLiteral("dentist on Friday at 3 pm")};
    };
    AssistantSourceReference drawer = titled("Work");
    const QList<AssistantActionSuggestion> asked = AssistantActionRouter::suggestInlineActions(
        QStringLiteral("put the dentist in my calendar on Friday at 3 pm, it's in my notes"), {drawer}, services);
    // Exactly one chip: the event the query asks for. The query also says "notes", but no note
    // chip titled "Work" may come with it.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].promptTemplate, QStringLiteral("create calendar task dentist on Friday at 3 pm"));
    AssistantSourceReference meeting = titled("Garden planning with Jonas");
    meeting.sourceType = AssistantKnowledgeSourceType::meeting;
    const QList<AssistantActionSuggestion> titledByItsSubject =
        AssistantActionRouter::suggestInlineActions(QStringLiteral("any notes about the meeting with Jonas?"), {meeting}, chipServices());
    // The size is asserted first because the note chip is read at index 1. Its subject is the
    // meeting's title, which says what the meeting was about, unlike a drawer name or a due time.
    ASSERT_EQ(titledByItsSubject.size(), 2);
    EXPECT_EQ(titledByItsSubject[1].promptTemplate, QStringLiteral("note: Garden planning with Jonas"));
}

}  // namespace suggestionChipsTests
