// Notes and reminders questions answered from the account's own notes and reminders: scores,
// the latest reminders, headers by style, the rows, the fallbacks.

#include "assistant/AssistantGroundedNotesAnswer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace Grounded = AssistantGroundedNotesAnswer;

// Every age in these tests is subtracted from this fixed moment, which also goes in as inputs.now,
// so scores and row order never depend on the day the tests run.
const Date groundedNow(800000000);

// Both formatters ignore the date they are given and return a constant. Row texts can then be
// compared letter by letter, whatever the time zone or locale, but they say nothing about which
// date was passed in.
Grounded::Inputs groundedInputs(QList<NoteEntry> notes, QList<ReminderEntry> reminders,
                                AssistantResponseStyle style = AssistantResponseStyle::friendly)
{
    Grounded::Inputs inputs;
    inputs.notes = std::move(notes);
    inputs.reminders = std::move(reminders);
    inputs.style = style;
    inputs.now = groundedNow;
    inputs.formatDue = [](Date) { return QStringLiteral("Jun 15, 2026, 7:00 PM"); };
    inputs.relative = [](Date) { return QStringLiteral("5 min. ago"); };
    return inputs;
}

// The category ends up as the title of the note's row, so a test that leaves it out gets rows
// titled "Groceries". An age of 1 puts createdAt 86400 seconds before groundedNow.
NoteEntry groundedNote(const QString& text, double ageDays, const QString& category = QStringLiteral("Groceries"))
{
    NoteEntry note;
    note.text = text;
    note.createdAt = groundedNow.addingSeconds(-ageDays * 86400);
    note.customCategoryName = category;
    return note;
}

// No due date is set, which does no harm here because the formatDue above answers with the same
// text for every date. A reminder is open unless the caller passes done.
ReminderEntry groundedReminder(const QString& text, double ageDays, bool done = false)
{
    ReminderEntry reminder;
    reminder.text = text;
    reminder.createdAt = groundedNow.addingSeconds(-ageDays * 86400);
    reminder.isDone = done;
    return reminder;
}

// The second case writes its score as two parts: 4.4 for "milk" and "eggs", which the text holds,
// and 0.7 for being 9 days old. "tea" is not in the text and adds nothing. An empty term list
// still gives a new text 2.2, while one unmatched term at 21.6 days leaves exactly 0.
TEST(AssistantGroundedNotesAnswer, ScoresSnippetsAndSummaries)
{
    struct GroundedScoreCase {
        const char* name;
        QStringList terms;
        double ageDays;
        double score;
    };
    const std::vector<GroundedScoreCase> cases{
        {"no terms, new", {}, 0, 2.2},
        {"two of three terms, 9 days", {QStringLiteral("milk"), QStringLiteral("eggs"), QStringLiteral("tea")}, 9, 4.4 + 0.7},
        {"no match, 21.6 days", {QStringLiteral("tea")}, 21.6, 0},
    };
    // The age is turned into seconds and taken off a large date, so the score is compared within
    // 1e-9; an exact comparison could fail on rounding alone.
    for (const GroundedScoreCase& c : cases)
        EXPECT_NEAR(Grounded::groundedScore(QStringLiteral("milk and eggs"), c.terms, groundedNow.addingSeconds(-c.ageDays * 86400), groundedNow), c.score, 1e-9)
            << c.name;

    // Lines are trimmed, the empty line and the two marker lines are dropped, and what remains is
    // joined with single spaces. Inside a line, runs of spaces are shortened but not fully
    // collapsed: the three spaces in "Buy   milk" come out as two.
    EXPECT_EQ(Grounded::cleanedAssistantSnippet(QStringLiteral(" Quick Context \n\nBuy   milk\nAuto-enhanced from note context\n eggs ")),
              QStringLiteral("Buy  milk eggs"));
    const QString shortNote = QString(200, QLatin1Char('a'));
    EXPECT_EQ(Grounded::shortenedGroundedSummary(shortNote, 260), shortNote);
    // This text has 250 + 6 + 44 = 300 characters. A plain cut at 260 would end four letters into
    // the run of "c", so the summary goes back to the last space before it and keeps " tail" as a
    // whole word.
    const QString longNote = QString(250, QLatin1Char('b')) + QStringLiteral(" tail ") + QString(44, QLatin1Char('c'));
    EXPECT_EQ(Grounded::shortenedGroundedSummary(longNote, 260), QString(250, QLatin1Char('b')) + QStringLiteral(" tail…"));
    // Without a space in the first 10 characters there is no word end to go back to, so the cut
    // falls at the limit itself. The ellipsis comes on top, which makes 11 characters.
    EXPECT_EQ(Grounded::shortenedGroundedSummary(QString(300, QLatin1Char('d')), 10), QString(10, QLatin1Char('d')) + QStringLiteral("…"));
}

TEST(AssistantGroundedNotesAnswer, AnswersTheQuestionsAboutNotesAndReminders)
{
    // A question about something else gets no answer object at all, even though a note is kept.
    // That differs from the "couldn’t find" replies below, which are real answers with a message.
    EXPECT_FALSE(Grounded::answer(QStringLiteral("what is the capital of France"), groundedInputs({groundedNote(QStringLiteral("x"), 0)}, {})));

    // Five reminders: the four newest, each scored 5, whatever the terms.
    QList<ReminderEntry> five;
    // Ages run from 5 days down to 1, so the list is oldest first and "Reminder 4" is both the
    // newest and the single finished one. The answer therefore has to reorder them, and "Reminder
    // 0" is the one left out.
    for (int i = 0; i < 5; ++i)
        five.append(groundedReminder(QStringLiteral("Reminder %1").arg(i), 5 - i, i == 4));
    const auto latest = Grounded::answer(QStringLiteral("show my last reminders"), groundedInputs({}, five));
    ASSERT_TRUE(latest && latest->structuredResult);
    EXPECT_EQ(latest->message, QStringLiteral("Here are your latest 4 reminders:"));
    EXPECT_EQ(latest->structuredResult->kind, AssistantStructuredResultKind::reminders);
    ASSERT_EQ(latest->structuredResult->rows.size(), 4);
    EXPECT_EQ(latest->structuredResult->rows[0].title, QStringLiteral("Reminder 4"));
    // In this list the state is part of the body. The mixed answer further down has just the due
    // date in the body and puts the state into secondaryText.
    EXPECT_EQ(latest->structuredResult->rows[0].body, QStringLiteral("Due Jun 15, 2026, 7:00 PM • done"));
    EXPECT_EQ(latest->sourceRefs[3].confidence, 5.0);
    // QUuid writes its hex digits in lower case while source references carry them in upper case,
    // hence toUpper. Index 0 being five[4] also shows that the references follow the order of the
    // rows.
    EXPECT_EQ(latest->sourceRefs[0].sourceRef, QStringLiteral("reminder:") + five[4].id.toString(QUuid::WithoutBraces).toUpper());

    struct GroundedAnswerCase {
        const char* name;
        QString query;
        Grounded::Inputs inputs;
        QString message;
        qsizetype rows;
    };
    // One day old, so in the mixed cases it is older than the reminder it is listed with.
    const NoteEntry milk = groundedNote(QStringLiteral("Buy milk"), 1);
    const std::vector<GroundedAnswerCase> cases{
        // With nothing kept, a shopping reminder is offered to a question about shopping only.
        {"latest reminder without reminders", QStringLiteral("latest reminder"), groundedInputs({}, {}),
         QStringLiteral("I couldn’t find any notes or reminders yet."), 0},
        {"a calendar request without anything kept", QStringLiteral("I need a reminder in my calendar: choir on the 14th at 7 pm"),
         groundedInputs({}, {}), QStringLiteral("I couldn’t find any notes or reminders yet."), 0},
        {"the shopping list without anything kept", QStringLiteral("what's on my shopping list"), groundedInputs({}, {}),
         QStringLiteral("I couldn’t find any notes or reminders yet. Want me to create a quick shopping reminder now?"), 0},
        {"groceries without anything kept", QStringLiteral("do I have a note about groceries"), groundedInputs({}, {}),
         QStringLiteral("I couldn’t find any notes or reminders yet. Want me to create a quick shopping reminder now?"), 0},
        {"one note, friendly", QStringLiteral("what's on my shopping list"), groundedInputs({milk}, {}), QStringLiteral("I found 1 relevant note:"), 1},
        {"one note, professional", QStringLiteral("what's on my shopping list"), groundedInputs({milk}, {}, AssistantResponseStyle::professional),
         QStringLiteral("Found 1 relevant note:"), 1},
        // Neither reminder holds the word asked about: however new and open, neither is a match.
        {"a reminder that matches no word", QStringLiteral("any reminder about taxes"),
         groundedInputs({}, {groundedReminder(QStringLiteral("Call Bob"), 0), groundedReminder(QStringLiteral("Pay rent"), 0, true)}),
         QStringLiteral("I couldn’t find any reminders about “taxes”."), 0},
        {"reminders without a subject", QStringLiteral("what reminders do I have"),
         groundedInputs({milk}, {groundedReminder(QStringLiteral("Call Bob"), 0), groundedReminder(QStringLiteral("Pay rent"), 2, true)}),
         QStringLiteral("I found 2 relevant reminders:"), 2},
        {"note and reminder", QStringLiteral("my shopping reminder"),
         groundedInputs({milk}, {groundedReminder(QStringLiteral("Shopping at 5"), 0)}), QStringLiteral("I found 2 relevant items:"), 2},
        {"nothing matches", QStringLiteral("notes about zeppelins"), groundedInputs({groundedNote(QStringLiteral("Old idea"), 30, QStringLiteral("Ideas"))}, {}),
         QStringLiteral("I couldn’t find any notes about “zeppelins”."), 0},
    };
    // The ASSERT inside the loop ends the whole test on an empty answer, because the lines after
    // it dereference the optional.
    for (const GroundedAnswerCase& c : cases) {
        const auto got = Grounded::answer(c.query, c.inputs);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->message, c.message) << c.name;
        // An answer without a structured result counts as zero rows, so the fallback cases and the
        // cases with rows can share one column.
        EXPECT_EQ(got->structuredResult ? got->structuredResult->rows.size() : 0, c.rows) << c.name;
    }

    // The same question and items as the "note and reminder" case, asked again to look at the
    // single fields. The reminder comes first: it is a day newer than the note and has the asked
    // word in its own text.
    const auto mixed = Grounded::answer(QStringLiteral("my shopping reminder"),
                                        groundedInputs({milk}, {groundedReminder(QStringLiteral("Shopping at 5"), 0)}));
    EXPECT_EQ(mixed->structuredResult->kind, AssistantStructuredResultKind::mixed);
    const AssistantStructuredResultRow& reminderRow = mixed->structuredResult->rows[0];
    EXPECT_EQ(reminderRow.kind, AssistantStructuredResultRowKind::reminder);
    EXPECT_EQ(reminderRow.title, QStringLiteral("Shopping at 5"));
    EXPECT_EQ(reminderRow.body, QStringLiteral("Due Jun 15, 2026, 7:00 PM"));
    EXPECT_EQ(reminderRow.secondaryText, QStringLiteral("Open"));
    // A note's row is built differently from a reminder's: the category is the title, the text is
    // the body, and the relative age takes the place of the state.
    const AssistantStructuredResultRow& noteRow = mixed->structuredResult->rows[1];
    EXPECT_EQ(noteRow.title, QStringLiteral("Groceries"));
    EXPECT_EQ(noteRow.body, QStringLiteral("Buy milk"));
    EXPECT_EQ(noteRow.secondaryText, QStringLiteral("5 min. ago"));
}

TEST(AssistantGroundedNotesAnswer, OnlyTheItemsAboutWhatIsAskedAreFound)
{
    // Six recent items, one about the dentist: the words that only ask ("notes", "have",
    // "about") match nothing, and a form of the word ("Dentist's", "dentists") still does.
    const NoteEntry dentist = groundedNote(QStringLiteral("Dentist's appointment moved to Tuesday"), 2, QStringLiteral("Health"));
    // Three of the other items hold words that merely ask: the bank note has "have" and "about",
    // the garden note has "about" and the category "Notes", and the first reminder has "have",
    // "notes" and "about". If such words counted as terms, these items would turn up beside the
    // dentist note.
    const Grounded::Inputs inputs = groundedInputs(
        {groundedNote(QStringLiteral("I have to call the bank about the loan"), 0, QStringLiteral("Finance")), dentist,
         groundedNote(QStringLiteral("Ideas about the garden"), 1, QStringLiteral("Notes")), groundedNote(QStringLiteral("Buy milk"), 0)},
        {groundedReminder(QStringLiteral("Have a look at the notes about taxes"), 0), groundedReminder(QStringLiteral("Water the plants"), 1)});
    // The note says "Dentist's", while the questions say "dentist?", "dentists" and "DENTIST".
    // Punctuation, endings and case must all be overcome for the one row to be found.
    for (const char* query : {"What notes do I have about the dentist?", "any notes about my dentists", "notes regarding DENTIST"}) {
        const auto got = Grounded::answer(QString::fromUtf8(query), inputs);
        ASSERT_TRUE(got && got->structuredResult) << query;
        EXPECT_EQ(got->message, QStringLiteral("I found 1 relevant note:")) << query;
        ASSERT_EQ(got->structuredResult->rows.size(), 1) << query;
        EXPECT_EQ(got->structuredResult->rows[0].sourceId, dentist.id) << query;
        EXPECT_EQ(got->structuredResult->kind, AssistantStructuredResultKind::notes) << query;
    }
    // The state of a reminder is one of its words.
    const auto open = Grounded::answer(QStringLiteral("What are my open reminders?"),
                                       groundedInputs({}, {groundedReminder(QStringLiteral("Call Bob"), 0), groundedReminder(QStringLiteral("Pay rent"), 1, true)}));
    ASSERT_TRUE(open && open->structuredResult);
    ASSERT_EQ(open->structuredResult->rows.size(), 1);
    EXPECT_EQ(open->structuredResult->rows[0].title, QStringLiteral("Call Bob"));
    // The asking words and the article are gone from the quoted subject, which leaves "plumber".
    // With no match the answer also cites nothing and carries no structured result, so no
    // unrelated item appears as a source.
    const auto none = Grounded::answer(QStringLiteral("What notes do I have about the plumber?"), inputs);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->message, QStringLiteral("I couldn’t find any notes about “plumber”."));
    EXPECT_TRUE(none->sourceRefs.isEmpty());
    EXPECT_FALSE(none->structuredResult);
}

}  // namespace
}  // namespace ploxen
