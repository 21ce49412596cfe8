/*
 * Wraps spoken commands in fillers, courtesies and self-corrections, runs them through the command
 * pipeline and checks what is read of them. Tables of commands are multiplied with tables of
 * paddings: paddedWords joins one row of each, and commandReading turns the result into one line
 * of text that is compared whole with the expected line. The helpers carriedWords, messageReading
 * and plainKeyReading take a preflight snapshot first, because the parser or router call after it
 * needs that snapshot. Reminders are parsed against one fixed moment in those helpers, so expected
 * words and times do not move with the clock.
 */
#include "text/CommandPaddingNormalizer.h"

#include "agent/AgentRequestRouting.h"
#include "agent/AssistantActionRouter.h"
#include "agent/TuskelFolderResolver.h"
#include "commands/CommandParser.h"
#include "commands/MessageIntentDetector.h"
#include "commands/CountdownTimerIntentDetector.h"
#include "commands/ReminderIntentDetector.h"
#include "commands/TimerIntentDetector.h"
#include "commands/TextTransformRequestAssembly.h"
#include "commands/TranscriptionCommandRouting.h"
#include "commands/transform/TextTransformCommand.h"
#include "dictation/completion/DictationProcessingPolicy.h"
#include "research/FinanceAnswerService.h"
#include "research/MathAnswerService.h"
#include "research/TimeAnswerService.h"
#include "research/WeatherAnswerService.h"
#include "support/CommandReading.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "text/MultilingualCommandLexicon.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace ploxen;

namespace {

namespace Routing = ploxen::TranscriptionCommandRoutingCoordinator;

// Reminders are read against this moment.
const Date kPaddingNow = test::commandReadingNow();

using test::commandReading;

// A family's bare command, with "|" where a filler may fall inside it, and what is read of it.
struct FamilyCommand {
    // Becomes the second half of the generated test name, so it may hold letters, digits and
    // underscores only, and two rows of one table must not share it: GoogleTest refuses a suite
    // with duplicate names.
    const char* name;
    // The bar needs a single space on both sides, because paddedWords looks for the three
    // characters together. A bar without them would stay in the text and be "said". A percent sign
    // is fine here, as in "20% of".
    const char* words;
    // The key the words are said on, handed to commandReading as it is. File moves, folder tidying
    // and file searches are written for the agent key, the other families for the AI key.
    DictationJobInputMode mode;
    // The complete expected line, compared character for character. For a reminder it holds the
    // title, the clock time and the seconds from the fixed moment, so a filler left in the title
    // fails just as a wrong time does.
    const char* reading;
    // Said with text selected in the application the user works in.
    bool overSelection = false;
};

// The times count from a Wednesday at 08:00: 5 pm is nine hours on (32400 s), and Tuesday at 7 pm
// is six days and eleven hours on (558000 s), repeating each 10080 minutes, which is seven days.
// Some wordings stand here twice with a different selection flag: "summarize this" transforms the
// selected text when there is one and reads the screen when there is none, while "summarize my
// screen" reads the screen in both cases.
const FamilyCommand kFamilyCommands[] = {
    {"reminder_in_minutes", "remind me in 20 minutes to | call the plumber", DictationJobInputMode::aiCommand,
     "reminder: call the plumber at 08:20 (in 1200 s)"},
    {"reminder_at_clock_time", "set a reminder to renew the | parking permit at 5 pm", DictationJobInputMode::aiCommand,
     "reminder: renew the parking permit at 17:00 (in 32400 s)"},
    {"reminder_in_hours", "remind me in | two hours to water the plants", DictationJobInputMode::aiCommand,
     "reminder: water the plants at 10:00 (in 7200 s)"},
    {"countdown", "set a timer for | 10 minutes", DictationJobInputMode::aiCommand, "countdown: 600 s"},
    {"countdown_seconds", "start a | 90 second countdown", DictationJobInputMode::aiCommand, "countdown: 90 s"},
    {"work_timer_pause", "pause the | timer", DictationJobInputMode::aiCommand, "timer: pause"},
    {"work_timer_start", "start the | work timer", DictationJobInputMode::aiCommand, "timer: start work timer"},
    {"note", "take a note | buy oat milk", DictationJobInputMode::aiCommand, "note: buy oat milk"},
    {"note_to_self", "note to self | the gate code is 4512", DictationJobInputMode::aiCommand, "note: the gate code is 4512"},
    {"brain_dump", "brain dump: ideas for the | garden party", DictationJobInputMode::aiCommand, "note: ideas for the garden party"},
    {"voice_edit_word", "delete | last word", DictationJobInputMode::aiCommand, "voice command: edit_delete_last_word"},
    {"voice_edit_sentence", "delete last | sentence", DictationJobInputMode::aiCommand, "voice command: edit_delete_last_sentence"},
    {"weather", "what's the weather in | Berlin", DictationJobInputMode::aiCommand, "answer: weather berlin"},
    {"time_abroad", "what time is it in | Tokyo", DictationJobInputMode::aiCommand, "answer: clock Current time in Tokyo"},
    {"stock_quote", "what's the | stock price of Apple", DictationJobInputMode::aiCommand, "answer: quote AAPL"},
    {"currency", "convert | 50 pounds to euros", DictationJobInputMode::aiCommand, "answer: fx 50 GBP to EUR"},
    {"currency_question", "how many euros is | 20 dollars", DictationJobInputMode::aiCommand, "answer: fx 20 USD to EUR"},
    {"translation", "translate this into | German", DictationJobInputMode::aiCommand, "translate: German"},
    {"translation_spanish", "translate this | to Spanish", DictationJobInputMode::aiCommand, "translate: Spanish"},
    {"note_make_a_note", "make a note that | the boiler was serviced", DictationJobInputMode::aiCommand, "note: the boiler was serviced"},
    {"note_jot_down", "jot down | buy stamps and envelopes", DictationJobInputMode::aiCommand, "note: buy stamps and envelopes"},
    {"reminder_weekly", "remind me every Tuesday at 7 pm to | take the bins out", DictationJobInputMode::aiCommand,
     "reminder: take the bins out at 19:00 (in 558000 s) every 10080 min"},
    {"reminder_at_noon", "remind me at 12 noon to | phone the school", DictationJobInputMode::aiCommand,
     "reminder: phone the school at 12:00 (in 14400 s)"},
    {"voice_edit_scratch", "scratch | that", DictationJobInputMode::aiCommand, "voice command: edit_delete_last_insertion"},
    {"voice_edit_words", "delete the last | three words", DictationJobInputMode::aiCommand, "voice command: edit_delete_last_word x3"},
    {"voice_edit_paragraph", "new | paragraph", DictationJobInputMode::aiCommand, "voice command: edit_new_paragraph"},
    {"voice_edit_undo", "undo | that", DictationJobInputMode::aiCommand, "voice command: edit_delete_last_insertion"},
    {"countdown_cancel", "cancel the | countdown", DictationJobInputMode::aiCommand, "timer: stop countdown"},
    {"timer_scrap", "scrap | my timer", DictationJobInputMode::aiCommand, "timer: stop"},
    {"work_timer_stop", "stop my | work timer", DictationJobInputMode::aiCommand, "timer: stop work timer"},
    {"countdown_for_a_reason", "set a timer for 10 minutes so the | pasta doesn't overcook", DictationJobInputMode::aiCommand,
     "countdown: 600 s"},
    {"percentage", "what's 20% of | 45", DictationJobInputMode::aiCommand, "answer: math 9"},
    {"percentage_in_words", "what's 12.5 percent | of 300", DictationJobInputMode::aiCommand, "answer: math 37.5"},
    {"tip", "what's a 15% tip | on $60", DictationJobInputMode::aiCommand, "answer: math 9"},
    {"todays_date", "what's the date | today", DictationJobInputMode::aiCommand, "answer: clock Today's date"},
    {"shares_in_other_words", "how's Nvidia | doing today", DictationJobInputMode::aiCommand, "answer: quote NVDA"},
    {"rain_tomorrow", "is it going to rain in | Madrid tomorrow", DictationJobInputMode::aiCommand, "answer: weather madrid"},
    {"euro_sign", "how much is | €50 in dollars", DictationJobInputMode::aiCommand, "answer: fx 50 EUR to USD"},
    {"file_move", "move the pdfs in downloads to | documents", DictationJobInputMode::agentCommand, "files: move pdf from ~/Downloads into ~/Documents"},
    {"file_copy", "copy the photos from | downloads into pictures", DictationJobInputMode::agentCommand, "files: copy_to_folder image from ~/Downloads into ~/Pictures"},
    // Over a selection: the selection is what is transformed.
    {"summary_of_selection", "summarize | this", DictationJobInputMode::aiCommand, "transform: summarize", true},
    {"summary_british_spelling", "summarise | that", DictationJobInputMode::aiCommand, "transform: summarize", true},
    {"summary_of_the_text", "Summarize the | text", DictationJobInputMode::aiCommand, "transform: summarize", true},
    {"summary_sum_up", "sum up | this paragraph", DictationJobInputMode::aiCommand, "transform: summarize", true},
    {"summary_sum_it_up", "sum | it up", DictationJobInputMode::aiCommand, "transform: summarize", true},
    {"summary_asked_for", "give me a | summary of this", DictationJobInputMode::aiCommand, "transform: summarize", true},
    {"summary_tldr", "tl;dr | this", DictationJobInputMode::aiCommand, "transform: summarize", true},
    {"shorten", "make this | shorter", DictationJobInputMode::aiCommand, "transform: summarize", true},
    {"rewrite_formal", "make it more | formal", DictationJobInputMode::aiCommand, "transform: rewrite formal", true},
    {"rewrite", "rewrite | this", DictationJobInputMode::aiCommand, "transform: rewrite neutral", true},
    {"into_an_email", "turn this into an | email", DictationJobInputMode::aiCommand, "transform: email", true},
    {"grammar", "fix the | grammar", DictationJobInputMode::aiCommand, "transform: grammarCorrect", true},
    {"translate_selection", "translate this | into French", DictationJobInputMode::aiCommand, "translate: French", true},
    // About the screen: the screen is read, whatever is selected.
    {"screen_summary", "summarize my | screen", DictationJobInputMode::aiCommand, "screen: summarize"},
    {"screen_summary_capitals", "Summarise The | Screen", DictationJobInputMode::aiCommand, "screen: summarize"},
    {"screen_summary_over_selection", "summarize my | screen", DictationJobInputMode::aiCommand, "screen: summarize", true},
    {"screen_whats_on_it", "what's on my | screen", DictationJobInputMode::aiCommand, "screen: analyze"},
    {"screen_sum_up_window", "sum up this | window", DictationJobInputMode::aiCommand, "screen: summarize"},
    {"screen_looking_at", "summarise what I'm | looking at", DictationJobInputMode::aiCommand, "screen: summarize"},
    {"screen_summary_asked_for", "give me a summary of | my screen", DictationJobInputMode::aiCommand, "screen: summarize"},
    {"screen_this_without_selection", "summarize | this", DictationJobInputMode::aiCommand, "screen: summarize"},
    // Tidying a folder on the agent chord.
    {"tidy_downloads", "tidy my | downloads", DictationJobInputMode::agentCommand, "organise: ~/Downloads"},
    {"clean_up_downloads_folder", "clean up my downloads | folder", DictationJobInputMode::agentCommand, "organise: ~/Downloads"},
    {"sort_out_downloads", "sort out my | Downloads", DictationJobInputMode::agentCommand, "organise: ~/Downloads"},
    {"organise_desktop", "organise my | desktop", DictationJobInputMode::agentCommand, "organise: ~/Desktop"},
    {"organize_desktop_capitals", "Organize My | Desktop", DictationJobInputMode::agentCommand, "organise: ~/Desktop"},
    {"tidy_with_a_kind_sent_on", "tidy my downloads, put the | pdfs with the other documents", DictationJobInputMode::agentCommand,
     "organise: ~/Downloads, pdf into documents"},
    {"kind_sent_with_its_like", "put the pdfs in downloads with | my other documents", DictationJobInputMode::agentCommand,
     "files: move pdf from ~/Downloads into ~/Documents"},
};

// How people pad a command; "%1" is the command, and the filler that may fall inside it replaces
// its "|".
struct CommandPadding {
    // Goes in front of the command's name in the test name, joined by an underscore, and so
    // follows the same rules: letters, digits and underscores, unique within its table.
    const char* name;
    // Must hold "%1" exactly where the command goes. Text around it is meant to disappear in the
    // reading, including closing marks such as the "?" of "can you %1?" or the full stop after
    // "thanks".
    const char* around;
    // Replaces the bar together with the spaces beside it, so it has to bring its own spacing. A
    // single space closes the gap and leaves the command as people would write it; ", uh, " brings
    // both the commas and the spaces.
    const char* inside;
};

// Each row but the last pads in one place, around the command or inside it, so that a failure
// names the padding at fault; the last does both at once. The "bare" row is the control: if it
// fails too, the command itself is misread and the padding is not to blame. Several suites and
// loops below multiply with this table, so one more row here adds a test for each command of all
// those suites.
const CommandPadding kCommandPaddings[] = {
    {"bare", "%1", " "},
    {"leading_um", "Um, %1", " "},
    {"leading_er", "er, %1", " "},
    {"okay_so", "Okay so %1", " "},
    {"right", "Right, %1", " "},
    {"greeting", "Hey Ploxen, %1", " "},
    {"could_you_please", "Could you please %1", " "},
    {"can_you", "can you %1?", " "},
    {"id_like_you_to", "I'd like you to %1", " "},
    {"trailing_please", "%1 please", " "},
    {"trailing_thanks", "%1, thanks.", " "},
    {"trailing_bare_thanks", "%1 thanks", " "},
    {"trailing_thank_you", "%1 thank you", " "},
    {"trailing_comma_please", "%1, please", " "},
    {"if_you_can", "%1 if you can", " "},
    {"preamble", "I keep forgetting things, so %1", " "},
    {"sentence_preamble", "My memory is terrible today. %1", " "},
    {"never_mind", "Never mind, %1", " "},
    {"inner_uh", "%1", ", uh, "},
    {"inner_um", "%1", " um "},
    {"inner_erm", "%1", " erm... "},
    {"all_together", "So, um, could you, uh, %1, thanks", ", like, "},
};

// Builds what is said in two steps, first the filler inside, then the words around. With the last
// padding, "set a timer for | 10 minutes" becomes "So, um, could you, uh, set a timer for, like,
// 10 minutes, thanks", and the countdown of 600 s must still come out of it.
QString paddedWords(const CommandPadding& padding, const FamilyCommand& command)
{
    // The rows are UTF-8 and hold characters outside ASCII, such as the euro sign in "€50";
    // reading them as Latin-1 would turn that sign into several wrong characters and the amount
    // would lose its currency.
    QString words = QString::fromUtf8(command.words);
    // Replaces in place and does nothing when a row has no bar, so such a row is padded on the
    // outside only.
    words.replace(QStringLiteral(" | "), QString::fromUtf8(padding.inside));
    // arg() looks for its marker in the padding and does not scan the text it inserts, which is
    // why a command holding "20% of" or "12.5 percent" comes through whole.
    return QString::fromUtf8(padding.around).arg(words);
}

// GoogleTest finds this overload by the type's namespace, so it has to stay in the namespace of
// the struct. Without it a failing row would be printed as raw bytes, which are mostly pointer
// values and tell the reader nothing.
void PrintTo(const CommandPadding& padding, std::ostream* os) { *os << padding.name; }
void PrintTo(const FamilyCommand& command, std::ostream* os) { *os << command.name; }

// Holds no state, and it is instantiated again further down with other tables of the same two row
// types. The order in the tuple, padding then command, is relied on by the test body, by each
// Combine call and by the name generators; all of them have to change together.
class PaddedCommandTest : public ::testing::TestWithParam<std::tuple<CommandPadding, FamilyCommand>> {};

// One body serves all tables of FamilyCommand rows. A new family of commands therefore needs just
// a table and an instantiation, and no new test code, as long as its expectation can be written as
// one reading line.
TEST_P(PaddedCommandTest, IsReadAsTheFamilyCommand)
{
    const auto& [padding, command] = GetParam();
    // Kept in a variable because it is needed twice: for the reading, and for the failure message,
    // as the test name shows which rows were joined but not the sentence that came out.
    const QString spoken = paddedWords(padding, command);
    // Mode and selection come from the row, since the same words can be read differently under
    // another key or with text selected. Comparing the whole line means that a wrong route, a
    // wrong time and a leftover filler are all caught by this one check.
    EXPECT_EQ(commandReading(spoken, command.mode, command.overSelection), QString::fromUtf8(command.reading))
        << "said: " << spoken.toStdString();
}

// Combine makes the full product, so each command row yields 22 tests, one for each padding. The
// suite prefix has to differ from the other prefixes used with this fixture, because it is the
// part that keeps equal row names in different tables apart.
INSTANTIATE_TEST_SUITE_P(EveryPaddingOfEveryFamily, PaddedCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kCommandPaddings), ::testing::ValuesIn(kFamilyCommands)),
                         [](const auto& info) {
                             // Index 0 is the padding and index 1 the command, giving names such
                             // as "leading_um_countdown". Without a generator GoogleTest would
                             // number the tests, and inserting a row would shift the names of the
                             // rows after it.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// What a command carries on to what it does, as the detectors read it: a note's or a voice edit's
// words, a reminder's, the text a translation or a message is made of; empty when none of them
// reads the command.
QString carriedWords(const QString& spoken)
{
    // The steps mirror a real command: preflight, then the parser for notes and voice edits, then
    // the router for the rest. The first step that finds words returns them, so the order below
    // decides which reading wins. The mode is fixed to the AI key, which is why the tables used
    // with this helper leave it out.
    TranscriptionCommandPreflightRequest asked;
    asked.rawText = spoken;
    asked.inputMode = DictationJobInputMode::aiCommand;
    const TranscriptionCommandPreflightSnapshot preflight = Routing::preflight(asked);
    // Preflight may give no text of its own, and then the spoken words stand in. Both sides are
    // existing strings, so the reference copies nothing; it stays valid because the snapshot and
    // the argument live until the function ends.
    const QString& command = preflight.intentCommandText.isEmpty() ? spoken : preflight.intentCommandText;
    // Has to come before routing: a note or a voice edit is recognised here and its text returned
    // at once. "take a note thank you cards for the wedding" ends on this line with "thank you
    // cards for the wedding", and the router is not called for it.
    if (const auto parsed = CommandParser::parse(command, CommandParser::SettingsSnapshot(false, true, {}, {})))
        return parsed->first.text();
    // Carries the raw words, not the cleaned ones; the router gets the cleaned text through the
    // preflight snapshot passed beside it. The two must come from the same utterance.
    TranscriptionCommandRoutingRequest request;
    request.rawText = spoken;
    request.inputMode = DictationJobInputMode::aiCommand;
    request.commandModeSplitEnabled = true;
    // Countdown and timer intents are read up front from the same text the parser saw and handed
    // to the router as part of the request. This function takes no words from them: it looks at
    // the reminder and at the transform source only.
    request.preflightCountdownIntent = CountdownTimerIntentDetector::shared().parse(command);
    request.preflightTimerIntent = TimerIntentDetector::shared().parse(command);
    // Starts from the live detectors and swaps a single one on the next line, so the routing under
    // test stays the real one apart from the clock.
    Routing::Detectors detectors = Routing::Detectors::live();
    // Binds the reminder reading to the fixed moment. It has to be set before route() is called.
    // Otherwise a relative or clock time such as "at 5 pm" would be read against whatever moment
    // the test happens to run at.
    detectors.parseReminder = [](const QString& text) { return ReminderIntentDetector::shared().parse(text, kPaddingNow); };
    const TranscriptionCommandRoutingSnapshot s = Routing::route(request, preflight, detectors);
    // Checked before the transform source, because a reminder can be about sending a message. For
    // a reminder to text someone thanks, the wanted words are the whole task, not just the
    // "thanks" inside it.
    if (s.reminderIntent)
        return s.reminderIntent->text;
    // Covers translations, emails and messages together: the source is worked out from the command
    // text, the composed-text intent and the message's recipient and body. "translate thank you"
    // gives "thank you", and a message gives its body without the name.
    if (const std::optional<TextTransformCommand::SpokenSource> source = TextTransformCommand::spokenSource(
            s.intentCommandText, s.composedTextCommandIntent, s.resolvedMessageIntent.recipient, s.resolvedMessageIntent.body))
        return source->text;
    // Reached when the command was understood but has no wording of its own, or was not understood
    // at all. The two look alike here; the reading checked beside it in the test tells them apart.
    return {};
}

// Commands whose words are or hold a courtesy: the message to send, the text to translate, the
// reminder's or the note's words, what a voice edit types. With "|" where a filler may fall.
struct CarriedCommand {
    // Follows the naming rules of FamilyCommand::name, since it too ends up in a generated test
    // name.
    const char* name;
    // With the bar closed up, this is also the exact command text the normaliser must return, so
    // capitals and punctuation have to be written just as they should survive.
    const char* words;
    // What commandReading makes of the command. For plain messages it is "nothing", as that line
    // does not report them; for those rows the carried words are what shows that the message was
    // understood.
    const char* reading;
    // The words that must reach the action, courtesy included. This is the field that fails if a
    // "thanks" belonging to the user is taken off as padding.
    const char* carried;
};

void PrintTo(const CarriedCommand& command, std::ostream* os) { *os << command.name; }

// The hard rows are those that end in a courtesy and are then padded with another. "translate
// thank you" with a trailing "thank you" is said as "translate thank you thank you", and exactly
// one of the two must go: taking both leaves nothing to translate, taking none translates it
// twice. Some bars also split the command phrase itself, as in "jot | down", so the filler has to
// go before the phrase can be recognised.
const CarriedCommand kCarriedCourtesyCommands[] = {
    {"reminder_to_thank", "remind me at 5 pm to | tell Bob thank you", "reminder: tell Bob thank you at 17:00 (in 32400 s)",
     "tell Bob thank you"},
    {"reminder_to_say_please", "remind me in 10 minutes to | say please to Tom", "reminder: say please to Tom at 08:10 (in 600 s)",
     "say please to Tom"},
    {"reminder_to_text_thanks", "remind me in two hours to | text Anna thanks", "reminder: text Anna thanks at 10:00 (in 7200 s)",
     "text Anna thanks"},
    {"reminder_to_write_thanks", "remind me in 20 minutes to | write thanks for coming on the card",
     "reminder: write thanks for coming on the card at 08:20 (in 1200 s)", "write thanks for coming on the card"},
    {"note_after_a_colon", "take a | note: thank the team", "note: thank the team", "thank the team"},
    {"note_of_thank_you_cards", "take a note | thank you cards for the wedding", "note: thank you cards for the wedding",
     "thank you cards for the wedding"},
    {"note_that_is_thanks", "note to | self thank you", "note: thank you", "thank you"},
    {"jotted_thanks", "jot | down thanks to Mia for the flowers", "note: thanks to Mia for the flowers", "thanks to Mia for the flowers"},
    {"translation_of_thank_you", "translate | thank you", "translate: English", "thank you"},
    {"translation_of_thanks_into", "translate | thanks a lot into Spanish", "translate: Spanish", "thanks a lot"},
    {"word_for_thank_you", "what's the French | for thank you", "translate: French", "thank you"},
    {"message_saying_thanks", "send a message to Anna | saying thanks", "nothing", "thanks"},
    {"email_saying_thank_you", "write an email | saying thank you for the flowers", "transform: email", "thank you for the flowers"},
    {"text_of_thanks", "text | Anna thanks", "nothing", "thanks"},
    {"telling_thank_you", "tell | my mum thank you", "nothing", "thank you"},
};

// A fixture of its own because the second half of the tuple is another type; GoogleTest ties one
// parameter type to each fixture. The tuple order is the same as in PaddedCommandTest, padding
// first.
class CarriedCourtesyTest : public ::testing::TestWithParam<std::tuple<CommandPadding, CarriedCommand>> {};

// A courtesy around the command is padding; one the command carries is the user's, in the command
// text, in what the detectors read of it and in the agent's request text.
TEST_P(CarriedCourtesyTest, KeepsTheCourtesyTheCommandCarries)
{
    const auto& [padding, command] = GetParam();
    // Wraps the row as a FamilyCommand so that paddedWords can be reused; that function reads
    // nothing but the words. The selection flag keeps its default, so nothing counts as selected.
    const FamilyCommand family{command.name, command.words, DictationJobInputMode::aiCommand, command.reading};
    const QString spoken = paddedWords(padding, family);
    // The command as it should be once all padding is gone. It is built from the row and not by
    // calling the normaliser on the bare words, so a fault that changes padded and bare text alike
    // still shows.
    const QString bare = QString::fromUtf8(command.words).replace(QStringLiteral(" | "), QStringLiteral(" "));
    // Four checks follow the words through the layers: the normaliser's text, the agent's request
    // text, the one-line reading and the words carried on. They are expectations and not
    // assertions, so one run shows each layer at which a courtesy got lost.
    EXPECT_EQ(CommandPaddingNormalizer::commandText(spoken), bare) << "said: " << spoken.toStdString();
    // The agent's own entry point must come to the same text as the normaliser; if the two drifted
    // apart, one sentence would lose a word on one key and keep it on the other.
    EXPECT_EQ(AgentRequestRouting::commandText(spoken), bare) << "said: " << spoken.toStdString();
    EXPECT_EQ(commandReading(spoken, DictationJobInputMode::aiCommand), QString::fromUtf8(command.reading))
        << "said: " << spoken.toStdString();
    // Given the padded sentence, not the bare one, so that the preflight inside the helper has to
    // do the cleaning again on its own path.
    EXPECT_EQ(carriedWords(spoken), QString::fromUtf8(command.carried)) << "said: " << spoken.toStdString();
}

// Same product as the suite above, with the commands that carry a courtesy. The trailing paddings
// matter most here, since they put a second courtesy right behind the user's own.
INSTANTIATE_TEST_SUITE_P(EveryPaddingOfEveryCarriedCourtesy, CarriedCourtesyTest,
                         ::testing::Combine(::testing::ValuesIn(kCommandPaddings), ::testing::ValuesIn(kCarriedCourtesyCommands)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Reminders whose wording holds names and words spelt with capitals: the title keeps them as said.
const FamilyCommand kNamedReminderCommands[] = {
    {"clock_time_name", "remind me at 5 pm to | call Bob", DictationJobInputMode::aiCommand, "reminder: call Bob at 17:00 (in 32400 s)"},
    {"set_for_clock_time", "set a reminder for 3 pm to send the report | to Maria", DictationJobInputMode::aiCommand,
     "reminder: send the report to Maria at 15:00 (in 25200 s)"},
    {"tomorrow_place_and_airline", "remind me tomorrow at 9 am to | book the Lisbon flight with TAP", DictationJobInputMode::aiCommand,
     "reminder: book the Lisbon flight with TAP at 09:00 (in 90000 s)"},
    {"length_mixed_case", "remind me in 20 minutes to | email Priya about the iOS build", DictationJobInputMode::aiCommand,
     "reminder: email Priya about the iOS build at 08:20 (in 1200 s)"},
    {"weekly_name", "remind me every Tuesday at 7 pm to | ring Grandma", DictationJobInputMode::aiCommand,
     "reminder: ring Grandma at 19:00 (in 558000 s) every 10080 min"},
};

// How a user addresses the application before a reminder.
const CommandPadding kAddressedPaddings[] = {
    {"hey_ploxen_can_you", "hey Ploxen, can you %1", " "},
    {"please_first", "please %1", " "},
    {"okay_ploxen", "okay Ploxen, %1", " "},
    {"hey_ploxen_please", "Hey Ploxen, please %1.", " "},
};

// Runs the existing fixture over another table, under a new prefix. The capitals are the point: a
// reading that lowered the text to match it, and then took the title from the lowered copy, would
// fail on names and on mixed case such as "iOS".
INSTANTIATE_TEST_SUITE_P(EveryPaddingOfEveryNamedReminder, PaddedCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kCommandPaddings), ::testing::ValuesIn(kNamedReminderCommands)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });
// A separate padding table, so these ways of addressing the application multiply with the named
// reminders alone. The last of them ends in a full stop, which must not become part of the
// reminder's title.
INSTANTIATE_TEST_SUITE_P(EveryAddressOfEveryNamedReminder, PaddedCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kAddressedPaddings), ::testing::ValuesIn(kNamedReminderCommands)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Time commands whose time or length the speaker corrected, with what is stored: the corrected
// time or length, with the first one's unit where the correction names none, and the title
// without a word of the correction.
const FamilyCommand kCorrectedTimeCommands[] = {
    {"clock_to_half_past", "remind me at 4 pm, no, make that half past 4 to | pick up Leo", DictationJobInputMode::aiCommand,
     "reminder: pick up Leo at 16:30 (in 30600 s)"},
    {"clock_keeps_its_pm", "remind me at 5 pm, sorry, 6 to | water the plants", DictationJobInputMode::aiCommand,
     "reminder: water the plants at 18:00 (in 36000 s)"},
    {"clock_names_its_pm", "remind me at 6, actually 7 pm to call | the bank", DictationJobInputMode::aiCommand,
     "reminder: call the bank at 19:00 (in 39600 s)"},
    {"clock_to_a_length", "remind me at 4 pm, no, in 20 minutes to | call Anna", DictationJobInputMode::aiCommand,
     "reminder: call Anna at 08:20 (in 1200 s)"},
    {"length_with_unit", "remind me in 10 minutes, no, 15 minutes to | stretch", DictationJobInputMode::aiCommand,
     "reminder: stretch at 08:15 (in 900 s)"},
    {"length_without_unit", "remind me in twenty minutes, sorry, 30 to | check the oven", DictationJobInputMode::aiCommand,
     "reminder: check the oven at 08:30 (in 1800 s)"},
    {"part_of_an_hour", "remind me in half an hour, no, 45 to | check the oven", DictationJobInputMode::aiCommand,
     "reminder: check the oven at 08:45 (in 2700 s)"},
    {"day_and_clock", "remind me tomorrow at 9, no, Friday at 10 to | pay the rent", DictationJobInputMode::aiCommand,
     "reminder: pay the rent at 10:00 (in 180000 s)"},
    {"countdown_length", "set a | timer for 5 minutes, no, 10 minutes", DictationJobInputMode::aiCommand, "countdown: 600 s"},
    {"countdown_bare_length", "start a | countdown for 2 hours, sorry, 3", DictationJobInputMode::aiCommand, "countdown: 10800 s"},
    {"countdown_with_reason", "set a timer for 5 minutes, no, 8 for the | eggs", DictationJobInputMode::aiCommand, "countdown: 480 s"},
};

// A correction replaces the value and inherits what it leaves unsaid. "at 5 pm, sorry, 6" keeps
// the pm and gives 18:00, ten hours on, so 36000 s; "in half an hour, no, 45" becomes 45 minutes,
// 2700 s; "for 2 hours, sorry, 3" becomes 10800 s. Multiplied with the paddings, the words that
// mark a correction, such as "no" and "sorry", must be told apart from the fillers and courtesies
// around them.
INSTANTIATE_TEST_SUITE_P(EveryPaddingOfEveryCorrectedTime, PaddedCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kCommandPaddings), ::testing::ValuesIn(kCorrectedTimeCommands)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The reminder detector reads a correction of the time itself in a typed request, which no
// normaliser touched; said, the normaliser has resolved it first and the detector sees no
// correction left. Both readings are the same reminder.
TEST(CommandPadding, ACorrectedTimeReadsTheSameTypedAndSaid)
{
    // The table holds countdowns as well as reminders. For a countdown the last check asks just
    // that the reminder detector gives the same result for both texts, whatever that result is.
    for (const FamilyCommand& command : kCorrectedTimeCommands) {
        QString typed = QString::fromUtf8(command.words);
        // Closes the gap with a plain space, which gives the sentence as it would be typed, with
        // the correction still in it.
        typed.replace(QStringLiteral(" | "), QStringLiteral(" "));
        // The same sentence after the normaliser, which should already have settled on the
        // corrected time.
        const QString said = CommandPaddingNormalizer::commandText(typed);
        const QString normalized = ReminderIntentDetector::normalize(said);
        // Applies the detector's own correction step to text that should need none. Getting the
        // same string back proves that no correction is left: for "5 pm, sorry, 6" the first value
        // must be gone by now. The text is normalised first so that both sides of the comparison
        // have the same form.
        EXPECT_EQ(ReminderIntentDetector::withCorrectedTimes(normalized), normalized) << typed.toStdString();
        // Both parses get the same fixed moment, so a relative time such as "in 20 minutes" cannot
        // differ between the two calls merely because time has passed. The whole results are
        // compared, and not just the title.
        EXPECT_EQ(ReminderIntentDetector::shared().parse(typed, kPaddingNow), ReminderIntentDetector::shared().parse(said, kPaddingNow))
            << typed.toStdString();
    }
}

// Wordings of their own: the rarer paddings, fillers and corrections inside a command, and the
// words that look like padding but are the command's.
struct SaidCommand {
    // Used alone as the test name, with no padding in front, so it must be unique in the table by
    // itself.
    const char* name;
    // A complete utterance with its padding already in it. The bar and "%1" have no meaning here:
    // these rows are not multiplied with the padding table and are passed on as written.
    const char* said;
    DictationJobInputMode mode;
    // The same kind of line as in FamilyCommand. There is no selection column, so a wording that
    // depends on selected text belongs in the family table instead.
    const char* reading;
};

void PrintTo(const SaidCommand& command, std::ostream* os) { *os << command.name; }

// Many rows come in pairs that pull against each other. A filler between commas leaves one comma
// in a list ("milk, uh, eggs" to "milk, eggs") but none in the middle of a phrase ("to, um, send"
// to "to send"). "set a timer for 5, no, 10 minutes" takes the unit from the second number and
// gives 600 s. Days count from 12 March: the twenty second is ten days on, 864000 s, and the
// twenty third eleven, 950400 s; a day named without an hour is expected at 08:00.
const SaidCommand kSaidCommands[] = {
    // Paddings outside the product above.
    {"would_you_mind", "Would you mind setting a timer for 10 minutes?", DictationJobInputMode::aiCommand, "countdown: 600 s"},
    {"could_i_get_a_reminder", "could I get a reminder in 20 minutes to stretch", DictationJobInputMode::aiCommand,
     "reminder: stretch at 08:20 (in 1200 s)"},
    {"could_i_get_the_weather", "Could I get the weather in Paris?", DictationJobInputMode::aiCommand, "answer: weather paris"},
    {"do_you_know", "do you know what time it is in Tokyo", DictationJobInputMode::aiCommand, "answer: clock Current time in Tokyo"},
    {"id_like_a_timer", "I'd like a 5 minute timer please", DictationJobInputMode::aiCommand, "countdown: 300 s"},
    {"lets", "let's set a timer for 10 minutes", DictationJobInputMode::aiCommand, "countdown: 600 s"},
    {"for_me_after_a_duration", "set a timer for 10 minutes for me", DictationJobInputMode::aiCommand, "countdown: 600 s"},
    {"for_me_after_the_timer", "set a timer for me for 10 minutes", DictationJobInputMode::aiCommand, "countdown: 600 s"},
    {"for_me_after_a_language", "translate this into French for me", DictationJobInputMode::aiCommand, "translate: French"},
    {"please_after_the_verb", "remind me please in 20 minutes to call mum", DictationJobInputMode::aiCommand,
     "reminder: call mum at 08:20 (in 1200 s)"},
    {"tag_question", "set a timer for 10 minutes, would you?", DictationJobInputMode::aiCommand, "countdown: 600 s"},
    {"forget_that", "forget that, what's the weather in Rome", DictationJobInputMode::aiCommand, "answer: weather rome"},
    {"since_clause", "since I always forget, remind me in 2 hours to take my pills", DictationJobInputMode::aiCommand,
     "reminder: take my pills at 10:00 (in 7200 s)"},
    {"wondering_if_you_could", "I was wondering if you could convert 30 euros to dollars", DictationJobInputMode::aiCommand,
     "answer: fx 30 EUR to USD"},
    // Fillers and corrections inside the command.
    {"filler_inside_the_time", "remind me in, uh, twenty minutes to check the oven", DictationJobInputMode::aiCommand,
     "reminder: check the oven at 08:20 (in 1200 s)"},
    {"filler_inside_the_wording", "remind me in 20 minutes to, um, send the invoice", DictationJobInputMode::aiCommand,
     "reminder: send the invoice at 08:20 (in 1200 s)"},
    {"listing_keeps_its_comma", "take a note buy milk, uh, eggs, and bread", DictationJobInputMode::aiCommand,
     "note: buy milk, eggs, and bread"},
    {"corrected_wording", "remind me in 20 minutes to buy milk, actually make that oat milk", DictationJobInputMode::aiCommand,
     "reminder: buy oat milk at 08:20 (in 1200 s)"},
    {"corrected_name", "take a note call Anna, sorry, I mean Ben about the keys", DictationJobInputMode::aiCommand,
     "note: call Ben about the keys"},
    {"corrected_length", "set a timer for 5, no, 10 minutes", DictationJobInputMode::aiCommand, "countdown: 600 s"},
    // Words that are the command's own.
    {"write_is_no_right", "remind me in 10 minutes to write to the landlord", DictationJobInputMode::aiCommand,
     "reminder: write to the landlord at 08:10 (in 600 s)"},
    {"so_in_the_wording", "remind me in 10 minutes to buy milk so I can bake", DictationJobInputMode::aiCommand,
     "reminder: buy milk so I can bake at 08:10 (in 600 s)"},
    {"so_in_a_note", "take a note so far so good with the new supplier", DictationJobInputMode::aiCommand,
     "note: so far so good with the new supplier"},
    {"quoted_please", "take a note the sign should say \"thank you, please\"", DictationJobInputMode::aiCommand,
     "note: the sign should say \"thank you, please\""},
    {"say_thanks", "remind me in 10 minutes to say thanks", DictationJobInputMode::aiCommand, "reminder: say thanks at 08:10 (in 600 s)"},
    {"send_my_thanks", "remind me in 10 minutes to send Anna my thanks", DictationJobInputMode::aiCommand,
     "reminder: send Anna my thanks at 08:10 (in 600 s)"},
    {"wait_for_me", "remind me in 10 minutes to ask Anna to wait for me", DictationJobInputMode::aiCommand,
     "reminder: ask Anna to wait for me at 08:10 (in 600 s)"},
    {"can_you_is_the_question", "can you convert 50 dollars to yen", DictationJobInputMode::aiCommand, "answer: fx 50 USD to JPY"},
    {"statement_then_cue", "Call the plumber tomorrow at 9. Remind me an hour earlier.", DictationJobInputMode::aiCommand,
     "reminder: Call the plumber tomorrow at 9 at 08:00 (in 86400 s)"},
    {"my_statement_then_cue", "I have to call the plumber tomorrow at 9. Remind me an hour earlier.", DictationJobInputMode::aiCommand,
     "reminder: I have to call the plumber tomorrow at 9 at 08:00 (in 86400 s)"},
    {"german_filler", "Ähm, erinnere mich an den Termin in 2 Stunden, bitte", DictationJobInputMode::aiCommand,
     "reminder: den Termin at 10:00 (in 7200 s)"},
    {"thanks_alone", "thanks", DictationJobInputMode::aiCommand, "nothing"},
    // A day or hour taken back after the wording went on past it: the corrected one is the time.
    {"weekday_after_the_wording", "remind me on Monday to call the landlord, no, on Tuesday", DictationJobInputMode::aiCommand,
     "reminder: call the landlord at 08:00 (in 518400 s)"},
    {"clock_after_the_wording", "remind me at 5 pm to water the plants, sorry, at 6", DictationJobInputMode::aiCommand,
     "reminder: water the plants at 18:00 (in 36000 s)"},
    {"german_clock_after_the_wording", "erinnere mich um neun Uhr an den Müll, nein, um zehn", DictationJobInputMode::aiCommand,
     "reminder: den Müll at 10:00 (in 7200 s)"},
    // A day of twenty or more said in two words, and taken back to another.
    {"compound_day", "remind me on the twenty second of March to pay the rent", DictationJobInputMode::aiCommand,
     "reminder: pay the rent at 08:00 (in 864000 s)"},
    {"compound_day_corrected", "remind me on the twenty first of March, no, the twenty second to pay the rent", DictationJobInputMode::aiCommand,
     "reminder: pay the rent at 08:00 (in 864000 s)"},
    {"compound_day_corrected_after_the_wording", "remind me on the twenty first of March to pay the rent, sorry, the twenty third",
     DictationJobInputMode::aiCommand, "reminder: pay the rent at 08:00 (in 950400 s)"},
};

// Takes one row and no tuple, as each sentence is tried once just as it stands.
class SaidCommandTest : public ::testing::TestWithParam<SaidCommand> {};

TEST_P(SaidCommandTest, IsReadAsTheCommandItSays)
{
    const SaidCommand& command = GetParam();
    // Prints the raw row text on failure, which is the full sentence here, since nothing was
    // joined to it.
    EXPECT_EQ(commandReading(QString::fromUtf8(command.said), command.mode), QString::fromUtf8(command.reading)) << command.said;
}

// The name generator returns the row's name alone, so a failure reads as "Wordings" followed by
// that name, and a duplicate in the table would stop the suite from registering.
INSTANTIATE_TEST_SUITE_P(Wordings, SaidCommandTest, ::testing::ValuesIn(kSaidCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// A courtesy is the user's where the command carries it on (what is typed, written, translated or
// said), also where no detector reads the command; set off by a mark, or around a command that
// carries no words of its own, it is said to us.
TEST(CommandPadding, ACourtesyIsTheUsersWhereTheCommandCarriesIt)
{
    // Left is what is said, right the text that must remain. The last word alone does not decide:
    // after "text" and a name a bare "thanks" is the message and stays, while with a comma before
    // it, or as "please", it is taken off. "bold thank you, thanks" loses just the second
    // courtesy. After a colon the words are the note's own, commas included, whereas "take a note,
    // please, buy milk" loses the "please" together with both its commas.
    const std::pair<const char*, const char*> said[] = {
        {"text Anna thanks", "text Anna thanks"},
        {"Hey Ploxen, message the whole team cheers please", "message the whole team cheers"},
        {"could you reply to Tom thanks a lot", "reply to Tom thanks a lot"},
        {"type thank you", "type thank you"},
        {"bold thank you, thanks", "bold thank you"},
        {"replace the last sentence with thank you", "replace the last sentence with thank you"},
        {"change it to thanks please", "change it to thanks"},
        {"what's the German word for please", "what's the German word for please"},
        {"say please", "say please"},
        {"text Anna: thanks", "text Anna: thanks"},
        {"take a note: yes, please, call me back", "take a note: yes, please, call me back"},
        {"text Anna, please, I'm running late", "text Anna I'm running late"},
        {"take a note, please, buy milk", "take a note buy milk"},
        {"remind me, please, to call mum", "remind me to call mum"},
        {"text Anna, thanks", "text Anna"},
        {"text Anna please", "text Anna"},
        {"translate please", "translate"},
        {"send the report thanks", "send the report"},
        {"write it down thanks", "write it down"},
        {"tell me a joke thanks", "tell me a joke"},
        {"remind me to call Bob thanks", "remind me to call Bob"},
        {"set a timer for 10 minutes, ta", "set a timer for 10 minutes"},
        {"set a timer for 10 minutes cheers", "set a timer for 10 minutes"},
    };
    // Checks the normaliser directly and not a reading, because several of these commands have no
    // detector and would all read alike, whether or not the courtesy was kept.
    for (const auto& [words, command] : said)
        EXPECT_EQ(CommandPaddingNormalizer::commandText(QString::fromUtf8(words)), QString::fromUtf8(command)) << words;
}

// What the preamble named is kept when the command points back at it, a follow-up question keeps
// the "and" that ties it to the one before, and a German "um" is "at".
TEST(CommandPadding, KeepsWhatTheCommandNeeds)
{
    // "and" at the front looks like a filler but ties the question to the one before it. The lower
    // case and the question mark must come back unchanged too.
    EXPECT_EQ(CommandPaddingNormalizer::commandText(QStringLiteral("and when was it built?")), QStringLiteral("and when was it built?"));
    // The same "..., so" shape is dropped as a preamble elsewhere in these tests. Here "there"
    // points back to the city named in it, and without the preamble the question would have no
    // place to look up.
    EXPECT_EQ(CommandPaddingNormalizer::commandText(QStringLiteral("I'm flying to Oslo tomorrow, so what's the weather like there?")),
              QStringLiteral("I'm flying to Oslo tomorrow, so what's the weather like there?"));
    // In this sentence "um 15 Uhr" means "at 15:00". Taking "um" as a filler would remove the word
    // that marks the time.
    EXPECT_EQ(CommandPaddingNormalizer::commandText(QStringLiteral("erinnere mich um 15 Uhr an den Zahnarzt")),
              QStringLiteral("erinnere mich um 15 Uhr an den Zahnarzt"));
    // The counterpart in English: three openings, a filler after the request, a closing thanks and
    // the full stop all have to go in one call, leaving nothing but the command.
    EXPECT_EQ(CommandPaddingNormalizer::commandText(QStringLiteral("Um, so, could you please, uh, set a timer for 3 minutes, thanks.")),
              QStringLiteral("set a timer for 3 minutes"));
}

// In German "Um" opens a time ("Um 15 Uhr ...") and "Er" is "he": a German command that opens with
// either keeps it, and only one set off by a comma is a filler there; in English both are fillers
// with or without the comma.
TEST(CommandPadding, AGermanCommandKeepsTheUmOrErItOpensWith)
{
    // The rest of the sentence decides what the first word is. "Um set a timer for 10 minutes"
    // goes on in English and loses it; "Um 15 Uhr erinnere mich ..." goes on in German and keeps
    // it; "Um, erinnere mich ..." is German as well but has the comma, so it loses it. The closing
    // "bitte" of "notiere das bitte" is still padding in a sentence that keeps its "Er".
    const std::pair<const char*, const char*> said[] = {
        {"Um 15 Uhr erinnere mich an den Zahnarzt", "Um 15 Uhr erinnere mich an den Zahnarzt"},
        {"Um halb acht erinnere mich an die Tabletten", "Um halb acht erinnere mich an die Tabletten"},
        {"Um Mitternacht erinnere mich an den Müll", "Um Mitternacht erinnere mich an den Müll"},
        {"Er kommt um 5 Uhr, erinnere mich daran", "Er kommt um 5 Uhr, erinnere mich daran"},
        {"Er hat morgen Geburtstag, notiere das bitte", "Er hat morgen Geburtstag, notiere das"},
        {"Um, erinnere mich in 10 Minuten an den Tee", "erinnere mich in 10 Minuten an den Tee"},
        {"Er, stell einen Timer für 5 Minuten", "stell einen Timer für 5 Minuten"},
        {"Um set a timer for 10 minutes", "set a timer for 10 minutes"},
        {"er remind me in an hour to call Bob", "remind me in an hour to call Bob"},
    };
    for (const auto& [words, command] : said)
        EXPECT_EQ(CommandPaddingNormalizer::commandText(QString::fromUtf8(words)), QString::fromUtf8(command)) << words;
}

// A second breath after a request that only asks for it again ("..., can you find it", "..., would
// you mind looking?", "... if you can find it") is padding; one that asks for more, one the command
// carries (what a message or a note says), or one not set off from the words before it is not.
TEST(CommandPadding, ASecondBreathThatAsksTheSameAgainIsPadding)
{
    // What the second half asks for is what counts. "can you find it" repeats "where's the lease"
    // and goes, while "can you open it" asks for something new and stays. After "ask ..." or
    // inside a note or a message the same words belong to what is being said. The last row has no
    // request in front, so there is nothing to repeat: the opening "can you" goes and "find it"
    // remains as the command.
    const std::pair<const char*, const char*> said[] = {
        {"where's the lease, can you find it", "where's the lease"},
        {"where's the lease, could you please look for it for me?", "where's the lease"},
        {"where did I put the ferry tickets - can you dig them out?", "where did I put the ferry tickets"},
        {"where's the tax pdf if you can find it", "where's the tax pdf"},
        {"Um, where is my passport scan, would you mind checking, thanks.", "where is my passport scan"},
        {"what's on my desktop, can you tell me?", "what's on my desktop"},
        {"wo ist mein Mietvertrag, kannst du nachsehen?", "wo ist mein Mietvertrag"},
        {"where's the lease, can you open it", "where's the lease, can you open it"},
        {"text Anna where's the remote, can you find it", "text Anna where's the remote, can you find it"},
        {"take a note: ask Tom where the keys are, can you check", "take a note: ask Tom where the keys are, can you check"},
        {"ask Tom can you find it", "ask Tom can you find it"},
        {"can you find it", "find it"},
    };
    for (const auto& [words, command] : said)
        EXPECT_EQ(CommandPaddingNormalizer::commandText(QString::fromUtf8(words)), QString::fromUtf8(command)) << words;
}

// "for me" after a verb's "up" pads the command as after its object; after other words it may be
// what the user means.
TEST(CommandPadding, ForMeAfterAVerbsUpIsPadding)
{
    // The verb makes the difference. In "sum this up for me" the task is complete without the last
    // two words, so they go; in "stand in for me" and "wait for me" they say who is meant, and
    // dropping them would change the request. The opening "can you" is taken off in both kinds.
    const std::pair<const char*, const char*> said[] = {
        {"can you sum this up for me", "sum this up"},
        {"Could you sum it up for me, thanks.", "sum it up"},
        {"look this up for me please", "look this up"},
        {"ask Anna to wait for me", "ask Anna to wait for me"},
        {"can you stand in for me", "stand in for me"},
    };
    for (const auto& [words, command] : said)
        EXPECT_EQ(CommandPaddingNormalizer::commandText(QString::fromUtf8(words)), QString::fromUtf8(command)) << words;
}

// Padding up to the longest spoken command is all taken off, read to the end: no pattern stops at
// the match time limit, and the padding read in pieces reads as it would whole.
TEST(CommandPadding, PaddingToTheLongestCommandIsAllTakenOff)
{
    // The one command left over from each text below. It is 25 characters long, which the repeat
    // counts take into account to stay within the length limit.
    const QString command = QStringLiteral("set a timer for 5 minutes");
    // Joins the unit to itself with nothing in between, so each unit has to bring its own space or
    // comma, in front for text after the command and behind for text before it.
    const auto repeated = [](const char* unit, int times) {
        QString text;
        for (int i = 0; i < times; ++i)
            text += QString::fromUtf8(unit);
        return text;
    };
    // The counts bring each text close to the limit without passing it: 140 times "um, " is 560
    // characters, 585 with the command, and 190 times "Um " gives 595. The rows repeat one padding
    // in front, one behind, and mixtures on both sides, since long runs of the same optional words
    // are what makes a pattern backtrack.
    const QString said[] = {
        repeated("um, ", 140) + command,
        repeated("Um ", 190) + command,
        command + repeated(" please", 80),
        command + repeated(", thanks", 70) + QStringLiteral("."),
        repeated("could you please ", 33) + command,
        QStringLiteral("Hey Ploxen, ") + repeated("okay so ", 60) + command + QStringLiteral(" if you can, thanks"),
        repeated("um, could you please, uh, ", 11) + command + repeated(", please, thank you", 12),
    };
    for (const QString& text : said) {
        // Guards the test's own data. A text over the limit would be returned as it stands, and
        // the failure below would look like a fault in the normaliser. A changed command or count
        // that breaks the limit stops here with a clear reason.
        ASSERT_LE(text.size(), 600);
        // Made anew for each text and before the call, so that it sees the messages of this call
        // and the count below belongs to this text alone.
        test::LogCapture log;
        // Nothing may be left over, not even a comma or a space from the last repeated unit, as
        // the comparison is with the exact command.
        EXPECT_EQ(CommandPaddingNormalizer::commandText(text), command) << text.toStdString();
        // Checked apart from the result, because a pattern that gave up early may still be made
        // good by another one and leave the right text behind.
        EXPECT_EQ(log.count({QStringLiteral("Match time limit reached")}), 0) << text.toStdString();
    }
    // A longer text is a dictated request, read as it stands.
    const QString dictated = repeated("um, ", 200) + command;
    // 200 times "um, " plus the command is 825 characters. The text must come back untouched, not
    // partly cleaned, with all of its fillers still in front.
    EXPECT_EQ(CommandPaddingNormalizer::commandText(dictated), dictated);
}


// --- Everyday wordings of each kind ----------------------------------------------------------------

// A time question with a word for "now" after or before its place: the place's clock.
const FamilyCommand kEverydayTimeQuestions[] = {
    {"right_now", "what time is it in | Lisbon right now", DictationJobInputMode::aiCommand, "answer: clock Current time in Lisbon"},
    {"at_the_moment", "what time is it in | Lisbon at the moment", DictationJobInputMode::aiCommand, "answer: clock Current time in Lisbon"},
    {"currently", "what's the time in | Lisbon currently", DictationJobInputMode::aiCommand, "answer: clock Current time in Lisbon"},
    {"at_present", "what time is it in New York | at present", DictationJobInputMode::aiCommand, "answer: clock Current time in New York"},
    {"these_days", "what time is it in | Tokyo these days", DictationJobInputMode::aiCommand, "answer: clock Current time in Tokyo"},
    {"today", "what's the time in | Sydney today", DictationJobInputMode::aiCommand, "answer: clock Current time in Sydney"},
    {"now", "what's the time in | New York now", DictationJobInputMode::aiCommand, "answer: clock Current time in New York"},
    {"now_before_the_place", "what time is it | right now in Dubai", DictationJobInputMode::aiCommand, "answer: clock Current time in Dubai"},
    {"moment_before_the_place", "what time is it at the | moment in Paris", DictationJobInputMode::aiCommand,
     "answer: clock Current time in Paris"},
    {"at_this_moment", "tell me the time in | Madrid at this moment", DictationJobInputMode::aiCommand, "answer: clock Current time in Madrid"},
    {"local_time_at_present", "what's the local time in | Vienna at present", DictationJobInputMode::aiCommand,
     "answer: clock Current time in Vienna"},
    {"capitals", "What Time Is It In | Rome At The Moment", DictationJobInputMode::aiCommand, "answer: clock Current time in Rome"},
};

// The word for "now" must not stick to the place: "Lisbon at the moment" has to look up Lisbon.
// When that word comes before the place, the filler can fall in its middle, as in "at the, uh,
// moment in Paris", so the phrase is recognisable only once the filler is out. The capitals row
// repeats the question as a transcription might write it.
INSTANTIATE_TEST_SUITE_P(EveryPaddingOfEveryTimeQuestion, PaddedCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kCommandPaddings), ::testing::ValuesIn(kEverydayTimeQuestions)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// An edit that replaces the last sentence, however long the new words are.
const FamilyCommand kReplacingEdits[] = {
    {"replace_with", "replace the last sentence with | see you on Monday at the station", DictationJobInputMode::aiCommand,
     "replace last sentence with: see you on Monday at the station"},
    {"change_to", "change the last sentence to | we will meet at the north entrance instead", DictationJobInputMode::aiCommand,
     "replace last sentence with: we will meet at the north entrance instead"},
    {"short", "change last sentence | to hello", DictationJobInputMode::aiCommand, "replace last sentence with: hello"},
    {"without_the", "replace last sentence with | the parcel arrives on Friday", DictationJobInputMode::aiCommand,
     "replace last sentence with: the parcel arrives on Friday"},
    {"that_last_sentence", "replace that last sentence with | the train leaves at ten past eight", DictationJobInputMode::aiCommand,
     "replace last sentence with: the train leaves at ten past eight"},
    {"previous_sentence", "change the previous sentence to | call me when you land", DictationJobInputMode::aiCommand,
     "replace last sentence with: call me when you land"},
    {"swap_for", "swap the last sentence for | the meeting moved to Thursday afternoon", DictationJobInputMode::aiCommand,
     "replace last sentence with: the meeting moved to Thursday afternoon"},
    {"swap_with", "swap my last sentence with | Anna will bring the cake", DictationJobInputMode::aiCommand,
     "replace last sentence with: Anna will bring the cake"},
    {"capitals", "Replace The Last Sentence With | We Open At Nine", DictationJobInputMode::aiCommand,
     "replace last sentence with: We Open At Nine"},
};

// The new sentence is free text at the end of the command, which is just where the trailing
// paddings land: "to hello thanks" must put in "hello" alone. Its own capitals are kept, as in "We
// Open At Nine", although the command words in front of it match in any case. The row name
// "capitals" recurs in several tables, which the differing suite prefixes allow.
INSTANTIATE_TEST_SUITE_P(EveryPaddingOfEveryReplacingEdit, PaddedCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kCommandPaddings), ::testing::ValuesIn(kReplacingEdits)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A request to find a file by what it is about: the search is for the topic and the file type, not
// for "about".
const FamilyCommand kFindRequests[] = {
    {"document_about", "find the document about | the boat trip", DictationJobInputMode::agentCommand, "find: document boat trip"},
    {"notes_on", "look for my notes on | the kitchen renovation", DictationJobInputMode::agentCommand, "find: kitchen renovation"},
    {"files_regarding", "search for files regarding | the insurance claim", DictationJobInputMode::agentCommand, "find: insurance claim"},
    {"pdf_about", "find that pdf about | the school trip", DictationJobInputMode::agentCommand, "find: pdf school trip"},
    {"file_concerning", "find the file concerning | the garden shed", DictationJobInputMode::agentCommand, "find: garden shed"},
    {"spreadsheet_to_do_with", "find the spreadsheet to do with | the club budget", DictationJobInputMode::agentCommand,
     "find: spreadsheet club budget"},
    {"document_related_to", "find the documents related to | the house sale", DictationJobInputMode::agentCommand, "find: documents house sale"},
    {"capitals", "Find The Document About | The Boat Trip", DictationJobInputMode::agentCommand, "find: Document Boat Trip"},
};

// Words that name a type of file stay in the search ("document", "pdf", "spreadsheet"), while
// "file", "files" and "notes" fall away along with the articles and "about", "regarding" or "to do
// with". So "find that pdf about the school trip" searches for "pdf school trip". The kept words
// hold their capitals, as the last row shows.
INSTANTIATE_TEST_SUITE_P(EveryPaddingOfEveryFindRequest, PaddedCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kCommandPaddings), ::testing::ValuesIn(kFindRequests)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A countdown asked for with the verbs and particles people use for a timer.
const FamilyCommand kEverydayTimers[] = {
    {"put_a_timer_on", "put a timer on for | three minutes", DictationJobInputMode::aiCommand, "countdown: 180 s"},
    {"put_on_a_timer", "put on a timer for | half an hour", DictationJobInputMode::aiCommand, "countdown: 1800 s"},
    {"start_a_minute_timer", "start a 5 | minute timer", DictationJobInputMode::aiCommand, "countdown: 300 s"},
    {"set_me_a_timer", "set me a timer for | ten mins", DictationJobInputMode::aiCommand, "countdown: 600 s"},
    {"timer_for_seconds", "timer for | 90 seconds", DictationJobInputMode::aiCommand, "countdown: 90 s"},
    {"get_a_timer_going", "get a timer going for | twenty minutes", DictationJobInputMode::aiCommand, "countdown: 1200 s"},
    {"put_a_minute_timer_on", "put a 10 | minute timer on", DictationJobInputMode::aiCommand, "countdown: 600 s"},
    {"start_the_timer_for", "start the timer for | 45 seconds", DictationJobInputMode::aiCommand, "countdown: 45 s"},
    {"set_a_timer_to_go_off_in", "set a timer to go off in | fifteen minutes", DictationJobInputMode::aiCommand, "countdown: 900 s"},
    {"capitals", "Put A Timer On For | Three Minutes", DictationJobInputMode::aiCommand, "countdown: 180 s"},
};

// Here the length is what makes a command a countdown: "start the timer for 45 seconds" gives 45
// s, though "start the work timer" in the first table starts the work timer. The length may stand
// before the word "timer" or after it, and may be in words, so "half an hour" has to come out as
// 1800 s.
INSTANTIATE_TEST_SUITE_P(EveryPaddingOfEveryTimer, PaddedCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kCommandPaddings), ::testing::ValuesIn(kEverydayTimers)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The work timer started by a work or focus session or the focus timer, and one of them given a
// length.
const FamilyCommand kWorkSessions[] = {
    {"start_work_session", "start | work session", DictationJobInputMode::aiCommand, "timer: start work timer"},
    {"start_a_focus_session", "start a focus | session", DictationJobInputMode::aiCommand, "timer: start work timer"},
    {"begin_my_work_session", "begin my work | session", DictationJobInputMode::aiCommand, "timer: start work timer"},
    {"start_the_focus_timer", "start the | focus timer", DictationJobInputMode::aiCommand, "timer: start work timer"},
    {"session_on_a_task", "start a work session on | the budget", DictationJobInputMode::aiCommand, "timer: start work timer"},
    {"minute_focus_timer", "set a 25 minute | focus timer", DictationJobInputMode::aiCommand, "countdown: 1500 s"},
    {"minute_work_session", "start a 50 minute | work session", DictationJobInputMode::aiCommand, "countdown: 3000 s"},
    {"focus_session_for", "start a focus session for | half an hour", DictationJobInputMode::aiCommand, "countdown: 1800 s"},
    {"capitals", "Start A Focus | Session", DictationJobInputMode::aiCommand, "timer: start work timer"},
};

// The same words lead to two different timers, depending on whether a length is given. "start a
// focus session" starts the work timer, "start a focus session for half an hour" a countdown of
// 1800 s, and "set a 25 minute focus timer" one of 1500 s. "on the budget" names a task and no
// length, so that row stays with the work timer.
INSTANTIATE_TEST_SUITE_P(EveryPaddingOfEveryWorkSession, PaddedCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kCommandPaddings), ::testing::ValuesIn(kWorkSessions)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A note asked for with the words that introduce what it says: the note is what it says.
const FamilyCommand kEverydayNotes[] = {
    {"add_a_note_saying", "add a note saying | the plumber comes at nine", DictationJobInputMode::aiCommand,
     "note: the plumber comes at nine"},
    {"take_a_note_saying", "take a note saying | call the vet about Max", DictationJobInputMode::aiCommand, "note: call the vet about Max"},
    {"add_a_note_that_says", "add a note that says | bins go out on Tuesday", DictationJobInputMode::aiCommand,
     "note: bins go out on Tuesday"},
    {"make_a_note_that", "make a note that | the car needs new tyres", DictationJobInputMode::aiCommand, "note: the car needs new tyres"},
    {"note_down", "note down | the wifi password is on the fridge", DictationJobInputMode::aiCommand,
     "note: the wifi password is on the fridge"},
    {"write_down_that", "write down that | the meeting moved to Friday", DictationJobInputMode::aiCommand,
     "note: the meeting moved to Friday"},
    {"jot_down", "jot down | pick up the dry cleaning", DictationJobInputMode::aiCommand, "note: pick up the dry cleaning"},
    {"note_saying", "make a note saying | Leo's football kit is in the car", DictationJobInputMode::aiCommand,
     "note: Leo's football kit is in the car"},
    {"capitals", "Add A Note Saying | The Boiler Code Is 4512", DictationJobInputMode::aiCommand, "note: The Boiler Code Is 4512"},
};

// The introducing words are cut and what follows is kept to the letter, capitals included. The
// filler falls right behind them in each row, so "saying, uh, the plumber comes at nine" must lose
// the introduction and the filler together, with no stray comma at the start of the note.
INSTANTIATE_TEST_SUITE_P(EveryPaddingOfEveryNote, PaddedCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kCommandPaddings), ::testing::ValuesIn(kEverydayNotes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Every way of introducing what a note says, after every way of asking for the note, said with
// every padding: the note holds what it says, on the AI keys and typed into the chat alike.
TEST(CommandPadding, ANoteHoldsWhatItSaysHoweverItsWordsAreIntroduced)
{
    // Openings and wordings rotate by the row counter, while each lead is said with each padding.
    // That makes 22 times 12, or 264 readings, where the full product of paddings, openings, leads
    // and wordings would be 10560.
    const char* const openings[] = {"take a note", "make a note", "add a note", "create a note", "write a note",
                                    "new note",    "note to self", "save a note", "create a new note", "take a quick note"};
    const char* const leads[] = {"that says", "saying", "which says", "that reads", "which reads", "that goes",
                                 "saying that", "to say", "with the words", "that", "that just says", "stating"};
    const char* const wordings[] = {"call the bank about the card", "the spare key is under the blue pot", "Mia's recital is on Friday",
                                    "bins go out on Tuesday night"};
    // Shared by both halves of the test and not reset between them, so the second half goes on in
    // the rotation where the first one stopped.
    int row = 0;
    for (const CommandPadding& padding : kCommandPaddings) {
        for (const char* lead : leads) {
            const char* opening = openings[row % std::size(openings)];
            const char* wording = wordings[row % std::size(wordings)];
            ++row;
            // Must be a named variable that lives as long as the row built from it: the row stores
            // just the pointer from c_str(), and a temporary string would be gone before
            // paddedWords reads it.
            const std::string words = std::string(opening) + " " + lead + " | " + wording;
            // Only the words matter here, since paddedWords looks at nothing else. The expected
            // line is put together below from the wording, so the reading is left empty.
            const FamilyCommand command{"note", words.c_str(), DictationJobInputMode::aiCommand, ""};
            const QString spoken = paddedWords(padding, command);
            // A lead that is not cut off completely would show up at the start of the note: with
            // "that just says", leaving "just says" behind fails as surely as reading no note at
            // all.
            EXPECT_EQ(commandReading(spoken, DictationJobInputMode::aiCommand), QStringLiteral("note: ") + QString::fromUtf8(wording))
                << "said: " << spoken.toStdString();
        }
    }
    // Typed into the chat: the assistant's router makes the same note.
    AssistantActionRouter::RoutingServices services;
    // No padding is added in this half; it checks the assistant's own router with the same leads,
    // as a second path to the same note.
    for (const char* opening : {"take a note", "make a note", "add a note", "create a note", "write a note", "create a new note"}) {
        for (const char* lead : leads) {
            // The three-argument form fills all markers in one pass, so inserted text is not
            // searched for markers again. The counter moves on inside this expression, which is
            // why the check below steps back by one: with the counter at 264 the first wording is
            // used, the counter becomes 265, and 264 % 4 picks the first wording again.
            const QString typed = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(opening), QString::fromUtf8(lead),
                                                                 QString::fromUtf8(wordings[row++ % std::size(wordings)]));
            const std::optional<AssistantActionRequest> request = AssistantActionRouter::routeExplicitActionIntent(typed, false, services);
            // An assertion and not an expectation, because the next lines dereference the result,
            // which is undefined for an empty optional. A failure here ends the whole test.
            ASSERT_TRUE(request) << typed.toStdString();
            EXPECT_EQ(request->intent, AssistantActionIntent::createNote) << typed.toStdString();
            // Looks at the payload and not just at the intent: a router that makes a note but
            // leaves "saying" in it would pass the check before this one.
            EXPECT_EQ(request->payload.value(QStringLiteral("text")), QString::fromUtf8(wordings[(row - 1) % std::size(wordings)]))
                << "typed: " << typed.toStdString();
        }
    }
}

// A message to a name, however it is opened, said with every padding and with the courtesy words
// people write: the AI keys compose the message to that name with those words, never a web
// answer; typed into the chat, it is the same message.
QString messageReading(const QString& spoken)
{
    // Follows the same path as carriedWords, preflight and then route, but skips the note parser
    // and the countdown and timer intents. What it answers is narrower: is this a message, to
    // whom, and with what words.
    TranscriptionCommandPreflightRequest asked;
    asked.rawText = spoken;
    asked.inputMode = DictationJobInputMode::aiCommand;
    const TranscriptionCommandPreflightSnapshot preflight = Routing::preflight(asked);
    TranscriptionCommandRoutingRequest request;
    request.rawText = spoken;
    request.inputMode = DictationJobInputMode::aiCommand;
    request.commandModeSplitEnabled = true;
    Routing::Detectors detectors = Routing::Detectors::live();
    // The same pinned moment as in carriedWords, so that the route cannot come out differently at
    // another hour of the day.
    detectors.parseReminder = [](const QString& text) { return ReminderIntentDetector::shared().parse(text, kPaddingNow); };
    const TranscriptionCommandRoutingSnapshot s = Routing::route(request, preflight, detectors);
    // Asked before the message intent is looked at, since a command can hold one and still be
    // settled by something else after routing. Any kind other than continueRouting counts as
    // answered, so a message that would end in an answer is reported as such and fails the test.
    if (Routing::postRouteDisposition(request, s, detectors).kind != TranscriptionCommandPostRouteDisposition::Kind::continueRouting)
        return QStringLiteral("an answer");
    if (!s.hasMessageIntent())
        return QStringLiteral("nothing");
    // A missing recipient or body becomes "?", which keeps a half-read message apart from one read
    // with empty words. Both values go in through one arg() call, so a percent sign in the body
    // cannot be taken for a marker.
    return QStringLiteral("message to %1: %2")
        .arg(s.resolvedMessageIntent.recipient.value_or(QStringLiteral("?")), s.resolvedMessageIntent.body.value_or(QStringLiteral("?")));
}

// Each sentence is checked on two paths: through the whole routing, and by the message detector
// alone. Both have to give the same name and words, so a change to the openings one of them
// understands has to be matched in the other.
TEST(CommandPadding, AMessageToANameIsAMessageHoweverItIsOpened)
{
    // "%1" takes the name and "%2" the words. With "text %1 %2" nothing marks where the name ends,
    // while "that", "saying", a colon or a comma does so in others; those marks must not end up in
    // the name or in the body.
    const char* const openings[] = {"text %1 %2",
                                    "message %1 %2",
                                    "tell %1 that %2",
                                    "send %1 a text %2",
                                    "send %1 a text saying %2",
                                    "text %1 saying %2",
                                    "shoot %1 a quick message saying %2",
                                    "send %1 a message: %2",
                                    "send a text to %1 saying %2",
                                    "message %1, %2"};
    // Of one, two and three words, with and without capitals, so the end of a name cannot be found
    // by taking a single word or by looking for a capital.
    const char* const names[] = {"Jonas", "my sister", "Anna Lee", "the whole team", "mum"};
    // All of them are or hold a courtesy, at the spot where padding could be cut. The lists of
    // names and courtesies have five entries and there are ten openings, so an opening meets the
    // same name and words under each padding. "message %1, %2" gets the words with a comma in
    // them, and it is the first comma that ends the name.
    const char* const courtesies[] = {"thanks a lot for the lift", "thank you for dinner last night", "sorry I missed your call",
                                      "cheers for sorting the tickets", "thanks so much, see you Sunday"};
    int row = 0;
    for (const CommandPadding& padding : kCommandPaddings) {
        for (const char* opening : openings) {
            const QString name = QString::fromUtf8(names[row % std::size(names)]);
            const QString words = QString::fromUtf8(courtesies[row % std::size(courtesies)]);
            ++row;
            const QString bare = QString::fromUtf8(opening).arg(name, words);
            const FamilyCommand command{"message", "", DictationJobInputMode::aiCommand, ""};
            // Uses just the part of the padding that goes around the command, because these
            // openings have no bar for a filler inside.
            const QString spoken = QString::fromUtf8(padding.around).arg(bare);
            EXPECT_EQ(messageReading(spoken), QStringLiteral("message to %1: %2").arg(name, words)) << "said: " << spoken.toStdString();
            // Parses the padded sentence itself and not the normaliser's text, so the detector has
            // to cope with the padding without help from preflight or routing.
            const MessageIntent typed = MessageIntentDetector::shared().parse(spoken);
            EXPECT_TRUE(typed.isMessage) << "typed: " << spoken.toStdString();
            // value_or turns a missing recipient into an empty string, so the comparison fails
            // with a readable difference where dereferencing an empty optional would be undefined.
            EXPECT_EQ(typed.recipient.value_or(QString()), name) << "typed: " << spoken.toStdString();
            EXPECT_EQ(typed.body.value_or(QString()), words) << "typed: " << spoken.toStdString();
        }
    }
    // Words after "text" or "tell" that name no one are no message.
    for (const char* said : {"text formatting options", "tell me a story about dragons", "text size bigger please"})
        EXPECT_FALSE(MultilingualCommandLexicon::messageToName(QString::fromUtf8(said))) << said;
}

// A German message to a name as German speakers say it, the imperative with or without its -e:
// the name before the message's noun ("Schreib Anna eine Nachricht, dass ..."), or before the
// message's words ("Sag Tom Bescheid, dass ..."). The AI keys compose it to that name with those
// words, and typed it is the same message; a message to the speaker, or no message, is none.
TEST(CommandPadding, AGermanMessageToANameIsAMessageHoweverItIsOpened)
{
    // Eight openings and five names share no common factor, so the forty sentences bring each
    // opening together with each name once. Five paddings times eight openings make exactly those
    // forty, and a change in the length of one list changes that pairing.
    const char* const openings[] = {"Schreib %1 eine Nachricht, dass %2", "Schreibe %1 eine kurze Nachricht, dass %2",
                                    "Schick %1 eine SMS: %2",              "Schicke %1 eine WhatsApp, dass %2",
                                    "Schreib %1 eine Mail, dass %2",      "Schreib %1, dass %2",
                                    "Sag %1 Bescheid, dass %2",           "Sage %1, dass %2"};
    // Recipients stand in the dative, as the verbs ask for it, so "meiner Schwester" and "dem
    // Team" have to be taken as whole names, article or possessive included, and returned in the
    // same case.
    const char* const names[] = {"Anna", "meiner Schwester", "Tom Becker", "dem Team", "Mama"};
    // Clauses with the verb at the end, as they follow "dass". That word introduces the message
    // and is not part of it: the body must begin with the first word here, and its order is left
    // alone.
    const char* const words[] = {"ich später komme", "das Essen um acht fertig ist", "der Zug Verspätung hat", "wir uns morgen sehen"};
    // A short German list in place of the shared table, whose courtesies are English. "Also" is
    // the German "so" and is an opening filler here.
    const char* const paddings[] = {"%1", "Bitte %1", "Äh, %1", "Hey Ploxen, %1", "Also, %1"};
    int row = 0;
    for (const char* padding : paddings) {
        for (const char* opening : openings) {
            const QString name = QString::fromUtf8(names[row % std::size(names)]);
            const QString said = QString::fromUtf8(words[row % std::size(words)]);
            ++row;
            // The inner call fills in the name and the words first, and the finished sentence is
            // then set into the padding, which has a single marker.
            const QString spoken = QString::fromUtf8(padding).arg(QString::fromUtf8(opening).arg(name, said));
            EXPECT_EQ(messageReading(spoken), QStringLiteral("message to %1: %2").arg(name, said)) << "said: " << spoken.toStdString();
            // As in the English test, the detector alone gets the full sentence with its padding,
            // and has to find the same name and words as the routed reading did.
            const MessageIntent typed = MessageIntentDetector::shared().parse(spoken);
            EXPECT_EQ(typed.recipient.value_or(QString()), name) << "typed: " << spoken.toStdString();
            EXPECT_EQ(typed.body.value_or(QString()), said) << "typed: " << spoken.toStdString();
        }
    }
    // Each of these starts like a message but lacks someone else to send it to: "mir" is the
    // speaker, "eine Liste" and "das" are things to write, and in "Sag Bescheid, wenn ..." the
    // noun follows the verb directly. Taking the word after the verb as a name would get all of
    // them wrong.
    for (const char* said : {"Schreib mir eine Nachricht", "Schreib eine Liste mit Äpfeln und Birnen", "Sag mir, dass alles gut wird",
                             "Schreib das bitte auf", "Sag Bescheid, wenn du da bist"})
        EXPECT_FALSE(MultilingualCommandLexicon::messageToName(QString::fromUtf8(said))) << said;
}

// "tell me ..." and "tell us ..." ask the assistant for something: an answer, never a message to
// send; "tell" with someone else's name or "my sister" after it is a message, however it is said.
TEST(CommandPadding, ATellToUsIsAskedOfTheAssistantAndATellToSomeoneIsAMessage)
{
    // Written with the bar at different depths, in one case between the article and its noun, so
    // the filler can stand between "tell me" and what is asked for.
    const char* const asked[] = {"tell me a | joke",          "tell me about | the moon",        "tell us a | story",
                                 "tell me something | interesting about octopuses", "tell me how | tides work",
                                 "tell me a fun | fact",      "tell us | a bedtime story about dragons"};
    // The recipient where the detectors read one (the name before "that"); empty: any.
    const struct {
        // The bar is replaced as in paddedWords. In two rows nothing but the sentence itself shows
        // where the name ends, as "that" is left out.
        const char* words;
        // Checked as the beginning of the reading. An empty string leaves "message to ", which a
        // reading as a message starts with whatever the name, so such a row asks for a message and
        // leaves the name open.
        const char* recipient;
    } messages[] = {{"tell Jonas I'm | running late", ""},
                    {"tell Anna that dinner | is at 8", "Anna"},
                    {"tell my sister that the | train is delayed", "my sister"},
                    {"tell my sister the | train is delayed", ""}};
    // The same two steps as paddedWords, for bare strings: these rows are not FamilyCommand
    // values.
    const auto padded = [](const CommandPadding& padding, const char* words) {
        QString said = QString::fromUtf8(words);
        said.replace(QStringLiteral(" | "), QString::fromUtf8(padding.inside));
        return QString::fromUtf8(padding.around).arg(said);
    };
    // Gathers each misread sentence with its reading, so that one run shows the whole pattern of
    // failures and not just single lines spread over many checks.
    QStringList wrong;
    for (const CommandPadding& padding : kCommandPaddings) {
        for (const char* words : asked) {
            const QString said = padded(padding, words);
            // messageReading returns "an answer", "nothing" or a line starting with "message to",
            // so this prefix picks out exactly the wrong outcome. An answer and nothing are both
            // accepted here.
            if (const QString reading = messageReading(said); reading.startsWith(QLatin1String("message")))
                wrong << QStringLiteral("%1 <- %2").arg(reading, said);
        }
        for (const auto& message : messages) {
            const QString said = padded(padding, message.words);
            // Compares the start and not the whole line, because the body is not what is tested.
            // For a row that names its recipient, "nothing", "an answer" and a message to someone
            // else all fail.
            if (const QString reading = messageReading(said);
                !reading.startsWith(QStringLiteral("message to %1").arg(QString::fromUtf8(message.recipient))))
                wrong << QStringLiteral("%1 <- %2").arg(reading, said);
        }
    }
    // The joined list is the failure message, one line for each sentence in the form "reading <-
    // what was said".
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// What the plain trigger key makes of a dictation: a note where the grammar is asked to look (its
// trigger said first), the words typed otherwise.
QString plainKeyReading(const QString& spoken)
{
    // The difference from the other helpers is the dictation mode. On this key ordinary speech is
    // the normal case, so words count as a command only if preflight asks for the parser to run.
    TranscriptionCommandPreflightRequest asked;
    asked.rawText = spoken;
    asked.inputMode = DictationJobInputMode::dictation;
    const TranscriptionCommandPreflightSnapshot preflight = Routing::preflight(asked);
    // The gate under test. If the filler hides the trigger from preflight, the parser is not
    // called and the whole sentence is typed, trigger included.
    if (!preflight.shouldRunCommandParser)
        return QStringLiteral("typed");
    // The parser gets preflight's text and not the spoken words, with the same settings as in
    // carriedWords, so a note is read alike on both keys.
    const auto parsed = CommandParser::parse(preflight.intentCommandText, CommandParser::SettingsSnapshot(false, true, {}, {}));
    // A note is reported by its text. Any other command is reported by the rule that matched,
    // which shows in a failure what the words were mistaken for.
    if (parsed && parsed->first.kind() == VoiceCommand::Kind::note)
        return QStringLiteral("note: ") + parsed->first.text();
    // "typed" therefore has two causes: preflight did not ask for the parser, or the parser ran
    // and found no command. For the user the outcome is the same.
    return parsed ? QStringLiteral("voice command: ") + parsed->second.matchedRule : QStringLiteral("typed");
}

// One type for both halves of the product. In a filler row the words hold "%1" and the reading is
// empty and unused; in a dictation row the words are the full sentence and the reading is the
// expected result.
struct PlainKeyWords {
    // Both halves go into the test name, so it follows the same rules as the other name fields.
    const char* name;
    const char* words;
    // A note's text must come back without the trigger, its colon and the filler. "typed" stands
    // for a dictation that is no command.
    const char* reading;
};

void PrintTo(const PlainKeyWords& words, std::ostream* os) { *os << words.name; }

// A speaker's opening filler, with or without its comma.
const PlainKeyWords kLeadingFillers[] = {
    {"bare", "%1", ""},          {"er_comma", "er, %1", ""},   {"er", "er %1", ""},        {"erm_comma", "Erm, %1", ""},
    {"um", "um %1", ""},         {"um_comma", "Um, %1", ""},   {"uh", "Uh %1", ""},        {"hmm", "Hmm, %1", ""},
    {"two_fillers", "Um, er, %1", ""},
};

// The last row is the counterweight: it has the trigger words in the middle of a sentence, and
// must stay typed after each filler. A search for "note to self" anywhere in the text would pass
// the other rows and fail this one.
const PlainKeyWords kPlainKeyDictations[] = {
    {"note_to_self", "note to self: the spare key is under the mat", "note: the spare key is under the mat"},
    {"note", "note: buy stamps and envelopes", "note: buy stamps and envelopes"},
    {"take_a_note", "take a note call the dentist on Monday", "note: call the dentist on Monday"},
    {"brain_dump", "brain dump: ideas for the garden party", "note: ideas for the garden party"},
    {"words_about_a_note", "the note to self was on the fridge", "typed"},
};

// Both halves of the tuple are the same type, so a Combine call with its arguments swapped would
// still compile. The order is filler first, then dictation.
class PlainKeyFillerTest : public ::testing::TestWithParam<std::tuple<PlainKeyWords, PlainKeyWords>> {};

TEST_P(PlainKeyFillerTest, TheNoteTriggerIsSeenAfterTheFiller)
{
    const auto& [filler, dictation] = GetParam();
    // Sets the dictation into the filler's marker. "er %1" with "note: buy stamps and envelopes"
    // gives "er note: buy stamps and envelopes", where no comma separates the filler from the
    // trigger.
    const QString spoken = QString::fromUtf8(filler.words).arg(QString::fromUtf8(dictation.words));
    // The bare filler row shows that the dictation is read correctly by itself; the others must
    // then give the very same reading.
    EXPECT_EQ(plainKeyReading(spoken), QString::fromUtf8(dictation.reading)) << "said: " << spoken.toStdString();
}

// Nine fillers times five dictations make 45 tests, each of them passing through preflight in
// dictation mode.
INSTANTIATE_TEST_SUITE_P(EveryFillerBeforeEveryPlainDictation, PlainKeyFillerTest,
                         ::testing::Combine(::testing::ValuesIn(kLeadingFillers), ::testing::ValuesIn(kPlainKeyDictations)),
                         [](const auto& info) {
                             // The parts are joined by an underscore that the names may hold
                             // themselves: "er" with a dictation called "comma_note" would give
                             // the same name as "er_comma" with "note". Keep that in mind when
                             // naming a new row.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
