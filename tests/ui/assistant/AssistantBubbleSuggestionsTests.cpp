// The bubble's decisions: note ids read from source references, the saved-note chip, the action a
// key-point line offers, reminder subjects and durations, and a structured card as plain text.

#include "ui/assistant/AssistantBubbleSuggestions.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::AssistantBubble;

namespace {

// Sets type and title only; the other fields keep their defaults, as the lookup tests need no
// more.
AssistantActionSuggestion bubbleSuggestion(AssistantActionSuggestionType type, const char* title)
{
    AssistantActionSuggestion s;
    s.type = type;
    s.title = QString::fromUtf8(title);
    return s;
}

// The type and the reference are set apart, so a test can pair a valid id with a type that is not
// a note.
AssistantSourceReference bubbleSource(AssistantKnowledgeSourceType type, const char* ref)
{
    AssistantSourceReference s;
    s.sourceType = type;
    s.sourceRef = QString::fromUtf8(ref);
    return s;
}

}  // namespace

TEST(AssistantBubbleSuggestions, NoteIdsComeFromTheirFourForms)
{
    // Ids are compared as QUuid values, so a reference in capitals, ending in AB, still equals
    // this one.
    const QUuid ab = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000ab"));
    struct BubbleNoteIdCase {
        const char* ref;
        std::optional<QUuid> id;
    };
    const BubbleNoteIdCase cases[] = {
        {"note:00000000-0000-0000-0000-0000000000AB", ab},
        {"  NOTE: 00000000-0000-0000-0000-0000000000ab ", ab},
        {"00000000-0000-0000-0000-0000000000ab", ab},
        {"ploxen://source/00000000-0000-0000-0000-0000000000ab", ab},
        {"https://x.example/n?noteid=00000000-0000-0000-0000-0000000000AB", ab},
        {"ploxen://source/?id=bad&noteid=00000000-0000-0000-0000-0000000000AB", std::nullopt},
        {"{00000000-0000-0000-0000-0000000000ab}", std::nullopt},
        {"https://x.example/00000000-0000-0000-0000-0000000000ab", std::nullopt},
        {"meeting-12", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const BubbleNoteIdCase& c : cases)
        EXPECT_EQ(noteID(QString::fromUtf8(c.ref)), c.id) << c.ref;
}

TEST(AssistantBubbleSuggestions, SavedNoteChipNeedsAShortConfirmation)
{
    const auto meeting = bubbleSource(AssistantKnowledgeSourceType::meeting, "00000000-0000-0000-0000-0000000000ab");
    const auto badNote = bubbleSource(AssistantKnowledgeSourceType::note, "meeting-12");
    const auto note = bubbleSource(AssistantKnowledgeSourceType::note, "note:00000000-0000-0000-0000-0000000000ab");
    // The meeting's reference is a valid id but its type is wrong, and the note's reference holds
    // no id. The chip still appears, with trimmed text and no source to open.
    EXPECT_EQ(noteFeedbackPayload(QStringLiteral(" Note saved. "), {meeting, badNote}), (NoteFeedbackPayload{"Note saved.", std::nullopt}));
    // The unreadable note is skipped and the next one is used. Its reference comes back as
    // written, with the "note:" prefix.
    EXPECT_EQ(noteFeedbackPayload(QStringLiteral("It is saved to notes"), {badNote, note}),
              (NoteFeedbackPayload{"It is saved to notes", note.sourceRef}));
    // A good note source is not enough: three lines of text are refused here, and so is wording
    // that does not confirm a save on the next line.
    EXPECT_FALSE(noteFeedbackPayload(QStringLiteral("Note created\nline\nline"), {note}));
    EXPECT_FALSE(noteFeedbackPayload(QStringLiteral("I made a note"), {note}));
    // A note moved by its card is cited as a saved one is: its reply opens the note.
    const std::optional<NoteFeedbackPayload> moved = noteFeedbackPayload(QStringLiteral("Moved note to Work."), {note});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->sourceRef, note.sourceRef);
    // The label is a fixed phrase here, not the reply's text: "to Work." is dropped.
    EXPECT_EQ(moved->label, QStringLiteral("Moved note"));
}

TEST(AssistantBubbleSuggestions, KeyPointLinesOfferTheReplysOwnSuggestionOrAReminder)
{
    using T = AssistantActionSuggestionType;
    // The reminder stands first, so a calendar line that returns the event proves that the wording
    // decides, not the position.
    const QList<AssistantActionSuggestion> offered = {bubbleSuggestion(T::createReminder, "Remind"),
                                                      bubbleSuggestion(T::createEvent, "Event")};
    EXPECT_EQ(quickActionSuggestion(QStringLiteral("Add this to your calendar"), offered)->title, QStringLiteral("Event"));
    EXPECT_FALSE(quickActionSuggestion(QStringLiteral("Nothing to see"), offered));

    struct BubbleReminderCase {
        const char* line;
        const char* prompt;  // empty: no suggestion
    };
    // Units are spelled out and follow the number: "10 mins" gives "10 minutes", "1 hr" gives "1
    // hour". Without a duration it is 45 minutes. "Timer!" leaves no subject, so "this" fills in.
    // Digits are copied as typed, as "01" shows. "Remind me in 10 mins" has neither "reminder" nor
    // "timer", and offers nothing.
    const BubbleReminderCase cases[] = {
        {"Set a reminder to stretch in 10 mins.", "remind me to check stretch in 10 minutes"},
        {"Set a reminder for the standup in 1 hr.", "remind me to check the standup in 1 hour"},
        {"Take a timer break", "remind me to Take a break in 45 minutes"},
        {"Timer!", "remind me to check this in 45 minutes"},
        {"Reminder:", "remind me to check : in 45 minutes"},
        {"Should I add a reminder for 01 minute?", "remind me to check 01 minute in 01 minute"},
        {"Remind me in 10 mins", ""},
    };
    for (const BubbleReminderCase& c : cases) {
        const auto s = derivedBulletActionSuggestion(QString::fromUtf8(c.line));
        if (*c.prompt == 0) {
            EXPECT_FALSE(s) << c.line;
            continue;
        }
        // The lines below dereference the suggestion, so a missing one must end the test here.
        ASSERT_TRUE(s) << c.line;
        EXPECT_EQ(s->promptTemplate.toStdString(), c.prompt) << c.line;
        EXPECT_EQ(s->title, QStringLiteral("Set Reminder"));
        EXPECT_EQ(s->type, T::createReminder);
        EXPECT_EQ(s->executionMode, AssistantActionExecutionMode::direct);
    }
}

TEST(AssistantBubbleSuggestions, CardsAsPlainTextAndMarkdownLines)
{
    AssistantStructuredResultPayload card;
    card.title = QStringLiteral("Today");
    AssistantStructuredResultRow milk, bank;
    milk.title = QStringLiteral("Buy milk");
    milk.body = QStringLiteral("Shop");
    milk.secondaryText = QStringLiteral("due 5 pm");
    bank.title = QStringLiteral("Call the bank");
    bank.secondaryText = QStringLiteral("  ");
    card.rows = {milk, bank};
    // A row reads title, colon, body, then the secondary text in brackets. The bank row has no
    // body, yet keeps its colon and space; its secondary text is only spaces, so no brackets
    // appear.
    EXPECT_EQ(plainText(card), QStringLiteral("Today\nBuy milk: Shop (due 5 pm)\nCall the bank: "));
    card.footer = QStringLiteral("2 items");
    EXPECT_TRUE(plainText(card).endsWith(QStringLiteral("\n2 items")));

    // List numbers have one or two digits, then a dot or bracket. Spaces or a tab may come before
    // a heading or number.
    for (const char* yes : {"# H", "  ## H", "### H", "- a", "* a", "1. a", "12) a", "\t3. a", "```", "```bash", "``` sh"})
        EXPECT_TRUE(isMarkdownStructureLine(QString::fromUtf8(yes))) << yes;
    // Near misses of the same rules: "123. a" has a digit too many, "1.x" lacks the space, "- "
    // has no text after its marker. A fence counts only at the very start of the line, so the
    // indented one fails although an indented heading passes.
    for (const char* no : {"#H", "123. a", "1.", "1.x", "7", "- ", "**b**", "``", "run `ls` first", "  ```bash"})
        EXPECT_FALSE(isMarkdownStructureLine(QString::fromUtf8(no))) << no;
}
