/*
 * Checks which road a transcript takes: typed as dictation, run as a command, answered by the
 * assistant or shown as a calendar card. The common path is routed(), which runs the preflight,
 * builds a routing request from the same text, routes it and asks for the disposition; the tests
 * then look at the three results together. One table pins the outcome of single transcripts, while
 * the calendar tests cross wordings with courtesies under detectors whose clock stands still. The
 * last tests call the policies and the status text directly, without a transcript.
 */
#include "commands/TranscriptionCommandRouting.h"

#include "commands/CalendarEventIntentDetector.h"
#include "commands/CountdownTimerIntentDetector.h"
#include "commands/ReminderIntentDetector.h"
#include "commands/TimerIntentDetector.h"
#include "support/EverydayCalendarQuestions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace ploxen;
namespace Routing = ploxen::TranscriptionCommandRoutingCoordinator;

namespace {

// The request the completion driver builds: time commands recognised first, the command-mode
// split on, nothing selected.
TranscriptionCommandRoutingRequest routingRequest(const QString& text, DictationJobInputMode mode)
{
    TranscriptionCommandRoutingRequest request;
    request.rawText = text;
    request.inputMode = mode;
    // Both time readings come from the real detectors whatever Detectors a test passes to the
    // routing, so replacing a detector there leaves these two untouched. They read the text given
    // here and are not updated if rawText is changed afterwards.
    request.preflightCountdownIntent = CountdownTimerIntentDetector::shared().parse(text);
    request.preflightTimerIntent = TimerIntentDetector::shared().parse(text);
    // With the split on, the input mode decides between typing and commanding. The one test that
    // needs it off clears the flag after this call.
    request.commandModeSplitEnabled = true;
    return request;
}

// The results of the three stages for one transcript, kept together because a test often needs to
// compare them: the command text from the preflight, the intents from the routing and the road
// from the disposition.
struct RoutedTranscript {
    TranscriptionCommandPreflightSnapshot preflight;
    TranscriptionCommandRoutingSnapshot snapshot;
    TranscriptionCommandPostRouteDisposition disposition;
};

// Takes a text through the stages in their fixed order; each stage needs the result of the one
// before. A test that replaces no detector gets the live ones. The selection flag reaches the
// routing request but not the preflight, so the selection at key press, which the preflight has
// its own field for, stays at its default here.
RoutedTranscript routed(const QString& text, DictationJobInputMode mode, const Routing::Detectors& detectors = Routing::Detectors::live(),
                        bool hasSelection = false)
{
    TranscriptionCommandPreflightRequest preflightRequest;
    preflightRequest.rawText = text;
    preflightRequest.inputMode = mode;
    // The spoken words that offer plain dictation to the command parser. The table row "command
    // open terminal" relies on the first of them: it expects the parser to run although the mode
    // is dictation.
    preflightRequest.commandPrefixes = {QStringLiteral("command"), QStringLiteral("tuskel"), QStringLiteral("ploxen")};
    RoutedTranscript out;
    out.preflight = Routing::preflight(preflightRequest);
    TranscriptionCommandRoutingRequest request = routingRequest(text, mode);
    // The request is built from the text alone, so what the preflight learned about visible
    // content has to be carried over by hand.
    request.mentionsVisibleContent = out.preflight.mentionsVisibleContent;
    request.hasSelection = hasSelection;
    out.snapshot = Routing::route(request, out.preflight, detectors);
    // The disposition gets the same request and the same detectors as the routing. With other
    // detectors here, a test with a fixed clock could route by one time and decide by another.
    out.disposition = Routing::postRouteDisposition(request, out.snapshot, detectors);
    return out;
}

// What a routed transcript amounts to, compared as one value.
struct RoutingFacts {
    bool nothingFound = false;  // equal to the snapshot of plain dictation
    // Independent of nothingFound: for "take a note call the plumber" the table expects both to be
    // true, since the parser is offered the text while the snapshot still equals that of plain
    // dictation.
    bool runsParser = false;
    bool allowAI = false;
    QString status;
    bool anyUtility = false;
    // Last on purpose of the rows, which are filled by position: most of them end before this
    // field and so get continueRouting. A field added after it needs a default too, and one added
    // before it shifts the rows that do name a disposition.
    TranscriptionCommandPostRouteDisposition::Kind disposition = TranscriptionCommandPostRouteDisposition::Kind::continueRouting;
    friend bool operator==(const RoutingFacts&, const RoutingFacts&) = default;
};

// Names each field, since GoogleTest would otherwise have to show the two compared values in a
// generic form, and a row with five flags and a status is hard to tell from its neighbour without
// labels.
void PrintTo(const RoutingFacts& f, std::ostream* os)
{
    *os << "{nothingFound=" << f.nothingFound << " runsParser=" << f.runsParser << " allowAI=" << f.allowAI << " status=" << f.status.toStdString()
        << " anyUtility=" << f.anyUtility << " disposition=" << int(f.disposition) << "}";
}

// Reduces the three results to the few facts a table row can state. The snapshot is copied first
// because one of its fields is changed before the comparison.
RoutingFacts factsOf(const RoutedTranscript& r)
{
    // Every detector's answer that of plain dictation; the command text the detectors read is
    // there only when they ran.
    TranscriptionCommandRoutingSnapshot answers = r.snapshot;
    answers.intentCommandText.clear();
    // The reference snapshot is built from the same normalised text, so the words themselves can't
    // make the two differ. A false result does not prove that an intent was found: "purple
    // elephants dancing" on the AI keys is expected to give false with no utility intent, as AI
    // routing is allowed there.
    const bool nothingFound = answers == Routing::plainDictationSnapshot(r.preflight.normalizedCommandText);
    return RoutingFacts{nothingFound, r.preflight.shouldRunCommandParser, r.snapshot.allowAICommandRouting,
                        r.snapshot.initialProcessingStatusText(), r.snapshot.hasAnyUtilityIntent(), r.disposition.kind};
}

struct RoutingCase {
    // Also serves as the last part of the test name, through the lambda at the end of the table.
    // GoogleTest takes letters, digits and underscores there and stops the run on a name used
    // twice.
    const char* name;
    DictationJobInputMode mode;
    QString text;
    RoutingFacts facts;
};

// Shows the row by its name alone, which is enough to find it; the text and the facts appear in
// the failure itself.
void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }

class TranscriptRoutingTableTest : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(TranscriptRoutingTableTest, RoutesTheTranscript)
{
    const RoutingCase& c = GetParam();
    // One comparison of a whole RoutingFacts value, so a failure prints all the facts at once and
    // shows, for example, that a wrong status came with a wrong disposition.
    EXPECT_EQ(factsOf(routed(c.text, c.mode)), c.facts);
}

using JobMode = DictationJobInputMode;
using RouteKind = TranscriptionCommandPostRouteDisposition::Kind;
// The neutral status line. On the command keys it is also expected for texts that do go to the
// assistant, such as the standalone draft, because no more specific line applies to them.
const QString processing = QStringLiteral("Processing...");

// Several rows are pairs in which one thing changes. The question how to say something in French
// is a translation on the AI keys and plain text when dictated. "purple elephants dancing" falls
// back to the universal answer on the AI keys but continues routing on the agent's. When such a
// row changes, look at its partner, as the pair shows that the mode and not the wording decides.
INSTANTIATE_TEST_SUITE_P(
    Transcripts, TranscriptRoutingTableTest,
    ::testing::Values(
        // Plain dictation keeps its fast exit: no word of it is a command.
        RoutingCase{"cant_make_it_tonight", JobMode::dictation, QStringLiteral("I can't make it tonight"), {true, false, false, processing, false}},
        RoutingCase{"tone_word_in_dictation", JobMode::dictation, QStringLiteral("What kind of day was it?"), {true, false, false, processing, false}},
        RoutingCase{"europe", JobMode::dictation, QStringLiteral("The best restaurant in Europe"), {true, false, false, processing, false}},
        RoutingCase{"time_for_lunch", JobMode::dictation, QStringLiteral("Time for lunch"), {true, false, false, processing, false}},
        // The spoken prefix offers plain dictation to the voice-command grammar.
        RoutingCase{"spoken_prefix", JobMode::dictation, QStringLiteral("command open terminal"), {true, true, false, processing, false}},
        RoutingCase{"note_trigger", JobMode::dictation, QStringLiteral("take a note call the plumber"), {true, true, false, processing, false}},
        // A line or paragraph break said as the whole dictation is the break itself; inside a
        // sentence the words are dictated.
        RoutingCase{"paragraph_break_alone", JobMode::dictation, QStringLiteral("Start a new paragraph."), {true, true, false, processing, false}},
        RoutingCase{"line_break_inside_a_sentence", JobMode::dictation, QStringLiteral("The new line of bikes is out"),
                    {true, false, false, processing, false}},
        RoutingCase{"countdown_in_dictation", JobMode::dictation, QStringLiteral("set a timer for two minutes"),
                    {false, false, true, QStringLiteral("Starting timer..."), true}},
        RoutingCase{"explicit_rewrite_in_dictation", JobMode::dictation, QStringLiteral("make it more professional"),
                    {false, false, true, QStringLiteral("Rephrasing selection..."), true}},
        RoutingCase{"translate_command", JobMode::aiCommand, QStringLiteral("Translate this into German"),
                    {false, true, true, QStringLiteral("Translating to German..."), true}},
        // A translation asked for in everyday words, on the AI chord; dictated, the words are text.
        RoutingCase{"put_it_into_a_language", JobMode::aiCommand, QStringLiteral("Could you put this into Portuguese for me?"),
                    {false, true, true, QStringLiteral("Translating to Portuguese..."), true}},
        RoutingCase{"how_to_say", JobMode::aiCommand, QStringLiteral("Okay, how would you say see you soon in French"),
                    {false, true, true, QStringLiteral("Translating to French..."), true}},
        // A translation, not a question to look up.
        RoutingCase{"the_word_in_a_language", JobMode::aiCommand, QStringLiteral("what is the Spanish word for toothbrush?"),
                    {false, true, true, QStringLiteral("Translating to Spanish..."), true}},
        RoutingCase{"how_to_say_dictated", JobMode::dictation, QStringLiteral("How would you say see you soon in French?"),
                    {true, false, false, processing, false}},
        RoutingCase{"policy_is_no_tone", JobMode::aiCommand, QStringLiteral("rewrite this policy"),
                    {false, true, true, QStringLiteral("Rephrasing selection..."), true}},
        RoutingCase{"standalone_draft", JobMode::aiCommand, QStringLiteral("write a linkedin post with hashtags"),
                    {false, true, true, processing, false, RouteKind::generalAssistant}},
        RoutingCase{"unknown_command", JobMode::aiCommand, QStringLiteral("purple elephants dancing"),
                    {false, true, true, processing, false, RouteKind::universalFallback}},
        RoutingCase{"agent_command_continues", JobMode::agentCommand, QStringLiteral("purple elephants dancing"),
                    {false, true, true, processing, false, RouteKind::continueRouting}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranscriptRouting, ASaveCommandDictatedOverSelectedTextKeepsTheSelection)
{
    // Runs the preflight alone, since the directive is already decided there, and returns the
    // candidate so that each line below states a phrase, a selection and the expected answer.
    const auto directive = [](const QString& text, bool selectionAtPress) {
        TranscriptionCommandPreflightRequest request;
        request.rawText = text;
        request.inputMode = DictationJobInputMode::dictation;
        request.hasExternalSelectionAtPress = selectionAtPress;
        const TranscriptionCommandPreflightSnapshot preflight = Routing::preflight(request);
        // The flag and the candidate must agree on each call, whatever the phrase. The check is an
        // EXPECT because the lambda returns a value: a fatal ASSERT expands to a plain return and
        // would not compile in it.
        EXPECT_EQ(preflight.shouldPreferSelectionCaptureRouting, preflight.selectionCaptureDirectiveCandidate.has_value()) << text.toStdString();
        return preflight.selectionCaptureDirectiveCandidate;
    };
    // An optional compared with a plain value is equal only if it is filled and holds that value,
    // so an empty candidate fails here without being dereferenced.
    EXPECT_EQ(directive(QStringLiteral("Save this as a note."), true), SelectionCaptureDirective::note);
    EXPECT_EQ(directive(QStringLiteral("save the selected text as a note for later"), true), SelectionCaptureDirective::note);
    EXPECT_EQ(directive(QStringLiteral("Save that as a to-do"), true), SelectionCaptureDirective::todo);
    // Without a selection, or in a longer dictation, the words are dictated.
    EXPECT_EQ(directive(QStringLiteral("Save this as a note."), false), std::nullopt);
    // The selection is there and the words of the command occur in the sentence, yet nothing may
    // be captured, because they are not the command as a whole.
    EXPECT_EQ(directive(QStringLiteral("I always forget to save this kind of thing as a note when I read it"), true), std::nullopt);
}

TEST(TranscriptRouting, TheSnapshotNamesTheIntentsItFound)
{
    const RoutedTranscript timer = routed(QStringLiteral("set a timer for two minutes"), JobMode::dictation);
    // Fatal, since the next line dereferences the intent; going on without one would be undefined
    // behaviour instead of a failed test. Two minutes are then 2 * 60 = 120 seconds.
    ASSERT_TRUE(timer.snapshot.countdownIntent);
    EXPECT_EQ(timer.snapshot.countdownIntent->seconds, 120);
    EXPECT_FALSE(timer.snapshot.reminderIntent) << "a countdown suppresses reminder parsing";

    const RoutedTranscript policy = routed(QStringLiteral("rewrite this policy"), JobMode::aiCommand);
    EXPECT_TRUE(policy.snapshot.hasRephraseIntent);
    // The letters "poli" do begin the word "policy", so a tone search by bare substring could hit
    // it. The expected neutral tone keeps that from coming back.
    EXPECT_EQ(policy.snapshot.composedTextCommandIntent.tonality, QStringLiteral("neutral")) << "\"policy\" holds no \"poli\"";

    const RoutedTranscript both = routed(QStringLiteral("fix the grammar and rephrase it"), JobMode::aiCommand);
    // The flag is the decision of the routing, the rephraseIntent below is what the parser read.
    // Both are checked because they may disagree: the text asks for two things, the correction is
    // carried out as the command, and the rephrase reading stays available.
    EXPECT_FALSE(both.snapshot.hasRephraseIntent) << "grammar correction wins";
    EXPECT_TRUE(both.snapshot.rephraseIntent.isRephrase) << "the parsed rephrase is kept";
    EXPECT_TRUE(both.snapshot.hasGrammarCorrectIntent());

    const RoutedTranscript greeted = routed(QStringLiteral("Hey, translate this into German"), JobMode::aiCommand);
    // The greeting is gone and the rest is lower case. Phrase checks work on this form, so a
    // greeting left in it would hide the verb at the start.
    EXPECT_EQ(greeted.snapshot.normalizedIntentCommandText, QStringLiteral("translate this into german"));
    EXPECT_TRUE(greeted.snapshot.isLikelyAICommandPhrase);

    const RoutedTranscript unknown = routed(QStringLiteral("purple elephants dancing"), JobMode::aiCommand);
    // A command that no detector knows is passed on as a query, so an empty one would leave the
    // fallback with nothing to answer.
    EXPECT_FALSE(unknown.disposition.query.isEmpty());

    // A reminder whose words hold a topic ("about ...") is the reminder's alone: no lookup starts
    // beside it.
    const RoutedTranscript reminder =
        routed(QStringLiteral("remind me in 6 seconds to call the dentist back about Friday's appointment"), JobMode::aiCommand);
    EXPECT_TRUE(reminder.snapshot.reminderIntent);
    EXPECT_FALSE(reminder.snapshot.hasResearchIntent());
    EXPECT_FALSE(reminder.snapshot.hasResearchFollowUpIntent());
    EXPECT_EQ(reminder.disposition.kind, RouteKind::continueRouting);
}

// --- Calendar requests -------------------------------------------------------------------------------------

const QTimeZone kCalendarRoutingZone(QByteArrayLiteral("Europe/Berlin"));

// Builds a moment from a wall-clock time in Berlin in the fixed year 2027, so the expected values
// don't depend on the zone of the machine. In January the zone is one hour ahead of UTC: 10:20
// here is 09:20 UTC. It reads the zone constant above, which has to be initialised first, because
// the request table below calls this function during start-up.
Date routingBerlin(int month, int day, int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(2027, month, day), QTime(hour, minute), kCalendarRoutingZone));
}

// The real detectors, reminders and the calendar read on Wednesday 6 January 2027 at 10:20 in
// Berlin; `readsCalendar` false: no calendar reading.
Routing::Detectors calendarDetectors(bool readsCalendar = true)
{
    // Starts from the live set so that the other detectors stay real, then replaces the two
    // readings that depend on the current time. With the real clock, "tomorrow" would mean another
    // date on each run.
    Routing::Detectors detectors = Routing::Detectors::live();
    detectors.parseReminder = [](const QString& text) { return ReminderIntentDetector::shared().parse(text, routingBerlin(1, 6, 10, 20)); };
    // Emptied first, so that without a calendar reading nothing taken over from the live set
    // remains in this field.
    detectors.parseCalendarEvent = nullptr;
    if (readsCalendar)
        detectors.parseCalendarEvent = [](const QString& text) { return CalendarEventIntentDetector::parse(text, routingBerlin(1, 6, 10, 20), kCalendarRoutingZone); };
    return detectors;
}

// For failure messages: gives the start in Berlin time, the zone in which the table is written, so
// that it can be compared with the row by eye. An absent date gives "(none)" rather than a
// dereference of an empty optional.
std::string shownStart(const std::optional<Date>& date)
{
    return date ? date->toDateTime().toTimeZone(kCalendarRoutingZone).toString(Qt::ISODate).toStdString() : std::string("(none)");
}

// How people put a request to the AI-command keys or the agent's: bare, with a courtesy, a
// filler, a greeting, a preamble.
const char* const kCalendarPaddings[] = {
    "{r}", "please {r}", "Please {r}.", "can you {r}?", "could you please {r}", "hey Ploxen, {r}", "Ploxen, {r}", "um, {r}",
    "uh so {r}", "okay, {r}", "{r}, please", "{r}, thanks", "{r} thank you", "would you {r} for me?", "I'd like you to {r}",
    "I need you to {r}", "so could you {r}",
};

struct CalendarRequest {
    // Written without a closing full stop or question mark, since a padding may add its own or go
    // on after the request.
    const char* words;
    // In the user's words, without the verb, the time and the calendar. A leading "a" is dropped,
    // as in "call with Bob", while "the plumber" keeps its article; the main test compares the
    // title exactly, including case.
    QString title;
    Date start;
};

// Counted from Wednesday 6 January, 10:20. "in 2 hours" is 12:20 the same day, and "next
// Wednesday" is the 13th, not today. An hour said without am or pm depends on its size: "at 3" is
// expected as 15:00, "at 9" as 09:00. "tomorrow afternoon" names no hour and is expected at 15:00.
// The times use the zone constant defined above, so this table has to stay below it.
const CalendarRequest kCalendarRequests[] = {
    {"add lunch with Anna tomorrow at noon to my calendar", QStringLiteral("lunch with Anna"), routingBerlin(1, 7, 12, 0)},
    {"schedule a call with Bob on Friday at 3", QStringLiteral("call with Bob"), routingBerlin(1, 8, 15, 0)},
    {"put dinner with Sam in my calendar on Friday at 7 pm", QStringLiteral("dinner with Sam"), routingBerlin(1, 8, 19, 0)},
    {"pencil in coffee with Mia on Thursday at 10:30 am", QStringLiteral("coffee with Mia"), routingBerlin(1, 7, 10, 30)},
    {"set up a meeting with the landlord tomorrow afternoon", QStringLiteral("meeting with the landlord"), routingBerlin(1, 7, 15, 0)},
    {"put yoga on my calendar tomorrow at 6 pm", QStringLiteral("yoga"), routingBerlin(1, 7, 18, 0)},
    {"add a haircut to my calendar next Wednesday at 2:30 pm", QStringLiteral("haircut"), routingBerlin(1, 13, 14, 30)},
    {"schedule a video call with the Berlin team in 2 hours", QStringLiteral("video call with the Berlin team"), routingBerlin(1, 6, 12, 20)},
    {"put Mum's birthday dinner in the calendar on Saturday at 8 pm", QStringLiteral("Mum's birthday dinner"), routingBerlin(1, 9, 20, 0)},
    {"create a calendar event school play on Monday at 5 pm", QStringLiteral("school play"), routingBerlin(1, 11, 17, 0)},
    {"add the plumber to my calendar for Tuesday at 9", QStringLiteral("the plumber"), routingBerlin(1, 12, 9, 0)},
    {"make an appointment with the dentist for Friday at 3", QStringLiteral("appointment with the dentist"), routingBerlin(1, 8, 15, 0)},
    {"I've got a dentist appointment on Friday at 3, add it to my calendar", QStringLiteral("dentist appointment"), routingBerlin(1, 8, 15, 0)},
    {"book a call with the bank for Monday at 11 am", QStringLiteral("call with the bank"), routingBerlin(1, 11, 11, 0)},
};

// Sentences that name the calendar, an event or a time without asking for an event.
const char* const kNotCalendarRequests[] = {
    "what's on my calendar tomorrow", "open the calendar app", "calendar app", "remind me to check the calendar at 5 pm",
    "is my calendar free on Friday at 3", "show me my calendar for next week", "what time is my dentist appointment",
    "schedule a reminder to call mom at 5", "add milk to my shopping list", "take a note to add lunch with Anna to my calendar",
    "translate add lunch to my calendar into German", "how do I add an event to my calendar", "summarize my calendar for this week",
    "set a timer for 10 minutes", "remind me to put the dentist in my calendar", "what's the weather tomorrow at noon",
    "schedule an email to Bob for tomorrow at 9", "put it in my calendar", "schedule of the world cup", "book a table for two tomorrow at 8",
    "write in my diary today was great",
};

// Puts the request in place of the marker and changes nothing else: "Please {r}." with "put it in
// my calendar" becomes "Please put it in my calendar." A padding without the marker would lose the
// request altogether.
QString padded(const char* padding, const char* request)
{
    return QString::fromUtf8(padding).replace(QStringLiteral("{r}"), QString::fromUtf8(request));
}

}  // namespace

// Every padding around every request, held on the AI-command keys: the command text the preflight
// reads is the request, the real calendar reading finds the event at the time said with the
// user's words, and the routing hands it to the chat's card, never to an answer.
TEST(TranscriptRouting, ACalendarRequestSaidOnTheAICommandKeysGoesToTheChatsCard)
{
    const Routing::Detectors detectors = calendarDetectors();
    int wrong = 0;
    // Counts the combinations for the final message: 17 paddings times 14 requests make 238.
    int count = 0;
    for (const char* padding : kCalendarPaddings) {
        for (const CalendarRequest& request : kCalendarRequests) {
            const QString text = padded(padding, request.words);
            const RoutedTranscript r = routed(text, JobMode::aiCommand, detectors);
            ++count;
            const std::optional<CalendarEventIntent>& event = r.snapshot.calendarEventIntent;
            // The event is tested before its fields are read, as && stops at the first false part.
            // A time that was said but not understood fails the row as well, even where title and
            // start happen to fit.
            const bool right = r.disposition.kind == RouteKind::calendarEvent && event && event->title == request.title
                               && event->start == request.start && !event->unreadTime;
            // The counter rises for each wrong combination because ++ runs before the comparison,
            // but only the first 30 are reported in detail. A change that breaks one padding would
            // otherwise print a message for each request.
            if (!right && ++wrong <= 30)
                ADD_FAILURE() << text.toStdString() << "\n  command: " << r.preflight.intentCommandText.toStdString()
                              << "\n  road: " << int(r.disposition.kind) << "\n  title: " << (event ? event->title.toStdString() : "(no event)")
                              << "\n  start: " << shownStart(event ? event->start : std::nullopt) << " expected " << shownStart(request.start);
        }
    }
    // Gives the true total, also beyond the 30 shown above, and so tells a single odd wording from
    // a general break.
    EXPECT_EQ(wrong, 0) << "of " << count;
}

// A request for a reminder, an entry or an event in the calendar, with a verb or with the entry
// named first and none, said on the AI-command keys as people say it, goes to the chat's card of
// the event it names; a reminder asked for with no calendar named stays a reminder.
TEST(TranscriptRouting, AReminderAskedForInTheCalendarOnTheAICommandKeysGoesToTheChatsCard)
{
    const Routing::Detectors detectors = calendarDetectors();
    // The same moment the detectors take as now. The expected starts are worked out from it, so
    // the two have to be changed together.
    const QDateTime now = routingBerlin(1, 6, 10, 20).toDateTime();
    // Collects the mismatches as lines for one report at the end instead of one failure per
    // wording.
    QStringList wrong;
    const QList<EverydayCalendarQuestions::PaddedEventRequest> requests = EverydayCalendarQuestions::paddedReminderEventRequests();
    for (const EverydayCalendarQuestions::PaddedEventRequest& asked : requests) {
        const RoutedTranscript r = routed(asked.wording.text, JobMode::aiCommand, detectors);
        const std::optional<CalendarEventIntent>& event = r.snapshot.calendarEventIntent;
        // The title is compared without regard to case here, unlike in the previous test, and the
        // expected start is computed from the request's own time rather than written out. The
        // empty event is ruled out before the title and start are read.
        if (r.disposition.kind != RouteKind::calendarEvent || !event
            || event->title.compare(QString::fromUtf8(asked.request.title), Qt::CaseInsensitive) != 0
            || event->start != Date::fromDateTime(asked.request.when.after(now, kCalendarRoutingZone)))
            wrong << QStringLiteral("road %1, %2 at %3: ")
                         .arg(int(r.disposition.kind))
                         .arg(event ? event->title : QStringLiteral("(no event)"),
                              QString::fromStdString(shownStart(event ? event->start : std::nullopt)))
                  + asked.wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << requests.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
    // The counterpart: these name no calendar. Both halves are checked below, since leaving the
    // calendar road is not enough if the reminder reading is lost too.
    for (const char* reminder : {"remind me to pay the council tax on the 28th at 9 am", "reminder to take the bins out tomorrow at 7 am",
                                 "um, remind me about the piano lesson on Thursday at 4 pm", "set a reminder for the optician on Monday at 11 am"}) {
        const RoutedTranscript r = routed(QString::fromUtf8(reminder), JobMode::aiCommand, detectors);
        EXPECT_NE(r.disposition.kind, RouteKind::calendarEvent) << reminder;
        EXPECT_TRUE(r.snapshot.reminderIntent) << reminder;
    }
}

// "Add this to my calendar" held on the AI-command keys over a selection goes to the chat's card
// (whose event the selected text names), never to an answer or a transform of the selection;
// without a selection there is nothing it names.
TEST(TranscriptRouting, AddingTheSelectionToTheCalendarGoesToTheChatsCard)
{
    const Routing::Detectors detectors = calendarDetectors();
    for (const char* padding : kCalendarPaddings) {
        for (const char* request : {"add this to my calendar", "put this in my calendar", "add it to the calendar", "pop this in my diary",
                                    "put the selected text on my calendar"}) {
            const QString text = padded(padding, request);
            // The same words are routed twice and only the selection differs, so the pair of
            // results shows that the selection, not the wording, sends the request to the card. No
            // event is asked for here, because the words themselves hold neither title nor time.
            const RoutedTranscript over = routed(text, JobMode::aiCommand, detectors, true);
            EXPECT_TRUE(over.snapshot.addsSelectionToCalendar) << text.toStdString();
            EXPECT_EQ(over.disposition.kind, RouteKind::calendarEvent) << text.toStdString();
            const RoutedTranscript bare = routed(text, JobMode::aiCommand, detectors, false);
            EXPECT_FALSE(bare.snapshot.addsSelectionToCalendar) << text.toStdString();
            EXPECT_NE(bare.disposition.kind, RouteKind::calendarEvent) << text.toStdString();
        }
    }
    // A request that names its event keeps it.
    EXPECT_FALSE(routed(QStringLiteral("add lunch with Anna tomorrow at noon to my calendar"), JobMode::aiCommand, detectors, true)
                     .snapshot.addsSelectionToCalendar);
}

// The agent's keys take no routing: they ask the same reading of the same command text, which
// finds the same events (and none in the sentences below).
TEST(TranscriptRouting, ACalendarRequestSaidOnTheAgentKeysReadsAsTheSameEvent)
{
    const Routing::Detectors detectors = calendarDetectors();
    int wrong = 0;
    for (const char* padding : kCalendarPaddings) {
        for (const CalendarRequest& request : kCalendarRequests) {
            const QString text = padded(padding, request.words);
            TranscriptionCommandPreflightRequest preflight;
            // This request is filled by hand rather than by routed(), as the agent's path ends
            // after the preflight and one question to the calendar reading. The command prefixes
            // keep their default here, yet paddings that address the application by name have to
            // be read as well.
            preflight.rawText = text;
            preflight.inputMode = JobMode::agentCommand;
            // Reads the command text and not the raw text: the courtesies are taken off in the
            // preflight, and the title must not contain them.
            const std::optional<CalendarEventIntent> event = Routing::calendarEventRequest(Routing::preflight(preflight).intentCommandText, detectors);
            // Same counting as above: the right-hand side runs for a mismatch alone, and details
            // stop after 30 while the count goes on.
            if (!(event && event->title == request.title && event->start == request.start) && ++wrong <= 30)
                ADD_FAILURE() << text.toStdString() << ": " << (event ? event->title.toStdString() + " " + shownStart(event->start) : "(no event)");
        }
    }
    EXPECT_EQ(wrong, 0);
    for (const char* sentence : kNotCalendarRequests) {
        TranscriptionCommandPreflightRequest preflight;
        preflight.rawText = QString::fromUtf8(sentence);
        preflight.inputMode = JobMode::agentCommand;
        EXPECT_FALSE(Routing::calendarEventRequest(Routing::preflight(preflight).intentCommandText, detectors)) << sentence;
    }
}

// What only names the calendar keeps its road: the routing is the one it has without a calendar
// reading at all, padded or not.
TEST(TranscriptRouting, SentencesThatAskForNoEventKeepTheirRoad)
{
    const Routing::Detectors reading = calendarDetectors();
    // Differs from the other set in the calendar reading alone. The reminder reading has the same
    // fixed clock in both, so relative times can't make the two results differ.
    const Routing::Detectors without = calendarDetectors(false);
    for (const char* padding : {"{r}", "could you please {r}", "um, {r}, thanks"}) {
        for (const char* sentence : kNotCalendarRequests) {
            const QString text = padded(padding, sentence);
            SCOPED_TRACE(text.toStdString());
            const RoutedTranscript r = routed(text, JobMode::aiCommand, reading);
            const RoutedTranscript before = routed(text, JobMode::aiCommand, without);
            // The message reads the title of an event that should not exist. That is fine because
            // GoogleTest evaluates the streamed part only when the check fails, which is exactly
            // when there is an event.
            EXPECT_FALSE(r.snapshot.calendarEventIntent) << r.snapshot.calendarEventIntent->title.toStdString();
            EXPECT_EQ(r.disposition, before.disposition);
            // Compares the complete snapshots, so a calendar reading that changes some other
            // intent on its way shows up too. The result is given as a plain true or false, and
            // the trace set above tells which text it was.
            EXPECT_TRUE(r.snapshot == before.snapshot);
        }
    }
    // Their roads, as they are: a reminder, a timer, a translation, a question for the answers.
    EXPECT_TRUE(routed(QStringLiteral("remind me to check the calendar at 5 pm"), JobMode::aiCommand, reading).snapshot.reminderIntent);
    EXPECT_TRUE(routed(QStringLiteral("set a timer for 10 minutes"), JobMode::aiCommand, reading).snapshot.countdownIntent);
    EXPECT_TRUE(routed(QStringLiteral("translate add lunch to my calendar into German"), JobMode::aiCommand, reading).snapshot.hasTranslateIntent());
    // Said over a selection to keep it, a request is the capture's, and dictated it is text.
    TranscriptionCommandRoutingRequest capture = routingRequest(QStringLiteral("add lunch with Anna tomorrow at noon to my calendar"), JobMode::aiCommand);
    // Set by hand, because the directive is input to the routing and does not come from the text.
    // The words are a full calendar request that another test expects on the card, so the
    // directive alone has to keep the event out.
    capture.selectionCaptureDirective = SelectionCaptureDirective::note;
    EXPECT_FALSE(Routing::route(capture, std::nullopt, reading).calendarEventIntent);
    EXPECT_NE(routed(QStringLiteral("add lunch with Anna tomorrow at noon to my calendar"), JobMode::dictation, reading).disposition.kind,
              RouteKind::calendarEvent);
}

// With command mode not kept apart from dictation, a calendar request is still no text to type.
TEST(TranscriptRouting, ACalendarRequestIsTheCardsWithoutTheCommandModeSplit)
{
    TranscriptionCommandRoutingRequest request = routingRequest(QStringLiteral("schedule a call with Bob on Friday at 3"), JobMode::aiCommand);
    request.commandModeSplitEnabled = false;
    // Routed without a preflight, so the command text must be found from the request itself. Each
    // call of calendarDetectors() gives the same fixed time, which keeps this routing and the
    // disposition below in step.
    const TranscriptionCommandRoutingSnapshot snapshot = Routing::route(request, std::nullopt, calendarDetectors());
    EXPECT_EQ(Routing::postRouteDisposition(request, snapshot, calendarDetectors()).kind, RouteKind::calendarEvent);
}

namespace {


// The application addressed by its name, greeted or not, or by the name it had before: the
// command routes as it would said bare.
TEST(TranscriptRouting, ACommandSaidToTheApplicationByNameRoutesAsTheBareCommand)
{
    // Each ends in a space, as it is joined directly to the command. They vary in greeting, case
    // and the mark after the name, including none, because a recogniser may write any of these.
    const QStringList addresses{QStringLiteral("Hey Ploxen, "), QStringLiteral("hey ploxen "), QStringLiteral("OK Ploxen, "),
                                QStringLiteral("ok ploxen "),   QStringLiteral("Hi Ploxen! "), QStringLiteral("Ploxen, "),
                                QStringLiteral("Okay Ploxen: "), QStringLiteral("Hey Tuskel, "), QStringLiteral("tuskel ")};
    struct Bare {
        JobMode mode;
        QString text;
    };
    const QList<Bare> bare{
        {JobMode::aiCommand, QStringLiteral("what's the weather in Paris")},
        {JobMode::aiCommand, QStringLiteral("set a timer for 5 minutes")},
        {JobMode::aiCommand, QStringLiteral("translate this into German")},
        {JobMode::aiCommand, QStringLiteral("write an email to Anna saying I'll be ten minutes late")},
        {JobMode::aiCommand, QStringLiteral("latest news about electric cars")},
        {JobMode::aiCommand, QStringLiteral("make this sound more friendly")},
        // On the plain key the note trigger is read past the address, as past a leading filler.
        {JobMode::dictation, QStringLiteral("take a note the spare key is under the blue pot")},
        {JobMode::dictation, QStringLiteral("note to self call the garage about the tyres")},
    };
    // As the completion driver routes it: the time commands are read in the command text of the
    // preflight where it has one.
    const auto routedAsDriven = [](const QString& text, JobMode mode) {
        // The first pass is needed for its preflight, which finds the command text. If there is
        // none, its result stands as it is.
        RoutedTranscript out = routed(text, mode);
        if (out.preflight.intentCommandText.isEmpty())
            return out;
        // The time readings have to see the command without the address. TimerIntentDetector wants
        // the whole text to be the command, so "Hey Ploxen, set a timer for 5 minutes" is parsed
        // as "set a timer for 5 minutes".
        TranscriptionCommandRoutingRequest request = routingRequest(out.preflight.intentCommandText, mode);
        // The request was built from the shortened text, so the words as said are put back;
        // otherwise the routing would never meet the address this test is about.
        request.rawText = text;
        request.mentionsVisibleContent = out.preflight.mentionsVisibleContent;
        out.snapshot = Routing::route(request, out.preflight);
        out.disposition = Routing::postRouteDisposition(request, out.snapshot);
        return out;
    };
    for (const Bare& b : bare) {
        // Routed once per command and then compared with its 9 addressed forms, which makes 72
        // comparisons for the 8 commands.
        const RoutedTranscript plain = routedAsDriven(b.text, b.mode);
        for (const QString& address : addresses) {
            const QString said = address + b.text;
            const RoutedTranscript addressed = routedAsDriven(said, b.mode);
            EXPECT_EQ(addressed.preflight.shouldRunCommandParser, plain.preflight.shouldRunCommandParser) << said.toStdString();
            EXPECT_EQ(addressed.disposition.kind, plain.disposition.kind) << said.toStdString();
            EXPECT_EQ(addressed.snapshot.initialProcessingStatusText(), plain.snapshot.initialProcessingStatusText()) << said.toStdString();
            // Every detector's answer is the bare command's; only the words as said differ.
            TranscriptionCommandRoutingSnapshot answers = addressed.snapshot;
            // These two fields hold wording that may still contain the address, so they are evened
            // out before the comparison. The normalised intent text is left as it is: there the
            // address has to be gone already.
            answers.normalizedCommandText = plain.snapshot.normalizedCommandText;
            answers.intentCommandText = plain.snapshot.intentCommandText;
            EXPECT_TRUE(answers == plain.snapshot) << said.toStdString() << " read as \"" << addressed.snapshot.normalizedIntentCommandText.toStdString() << '"';
        }
    }
}

TEST(TranscriptRouting, WithoutAPreflightPlainDictationIsRoutedInFull)
{
    TranscriptionCommandRoutingRequest request = routingRequest(QStringLiteral("I can't make it tonight"), JobMode::dictation);
    // An empty preflight takes away the shortcut for plain dictation, so the detectors really see
    // the sentence and must find nothing in it.
    const TranscriptionCommandRoutingSnapshot snapshot = Routing::route(request, std::nullopt);
    EXPECT_EQ(snapshot.normalizedCommandText, QStringLiteral("i can t make it tonight"));
    EXPECT_EQ(snapshot.detectedIntent.category, IntentCategory::none) << "\"tonight\" holds no \"tell\"";
    EXPECT_FALSE(snapshot.allowAICommandRouting);
}

TEST(TranscriptRouting, PoliciesAndNormalisation)
{
    // "What's" is written out as "what is", while the test above expects "can't" to become "can
    // t": a contraction not written out is split at the apostrophe. The umlaut stays and the
    // question mark goes.
    EXPECT_EQ(Routing::normalizeCommandText(QStringLiteral("What's the weather in Zürich?")), QStringLiteral("what is the weather in zürich"));
    // Pins that é is dropped together with the exclamation mark, unlike the ü above. Patterns
    // matched against normalised text have to allow for this.
    EXPECT_EQ(Routing::normalizeCommandText(QStringLiteral("Café!")), QStringLiteral("caf"));
    // One word is not enough to count as a command, but a verb with its object is. The last of
    // these three checks shows that the second argument overrides the wording: with true, even
    // "anything" passes.
    EXPECT_FALSE(CommandRoutingPolicy::isLikelyAICommandPhrase(QStringLiteral("timer"), false));
    EXPECT_TRUE(CommandRoutingPolicy::isLikelyAICommandPhrase(QStringLiteral("set a timer"), false));
    EXPECT_TRUE(CommandRoutingPolicy::isLikelyAICommandPhrase(QStringLiteral("anything"), true));

    TranslateIntent direct{true, QStringLiteral("French"), QStringLiteral("x")};
    ComposedTextCommandIntent base;
    // Set in the base alone, to show that merging in the translation and the rephrase keeps what
    // was there before.
    base.wantsHashtags = true;
    const ComposedTextCommandIntent resolved =
        CommandRoutingPolicy::resolvedComposedTextCommandIntent(base, direct, RephraseIntent{true, RephraseTonality::formal, {}}, true);
    EXPECT_TRUE(resolved.wantsTranslate);
    EXPECT_EQ(resolved.targetLanguage, QStringLiteral("French"));
    EXPECT_EQ(resolved.tonality, QStringLiteral("formal"));
    EXPECT_TRUE(resolved.wantsHashtags);
    // With the last argument false the result is a default intent: the translation is ignored, and
    // the hashtags of the base are dropped as well.
    EXPECT_EQ(CommandRoutingPolicy::resolvedComposedTextCommandIntent(base, direct, {}, false), ComposedTextCommandIntent{});
}

TEST(TranscriptRouting, StatusLineLadder)
{
    // The text is worked out anew from the current fields on each call, so one snapshot can climb
    // the ladder: a field is set, the line is read, and the next field has to outrank it.
    TranscriptionCommandRoutingSnapshot s;
    s.allowAICommandRouting = true;
    s.composedTextCommandIntent.wantsTranslate = true;
    // A language of blanks counts as none, so the line falls back to English instead of showing a
    // gap.
    s.composedTextCommandIntent.targetLanguage = QStringLiteral("  ");
    EXPECT_EQ(s.initialProcessingStatusText(), QStringLiteral("Translating to English..."));
    // The translation is still set at this point; the message has to win over it for the expected
    // line to appear.
    s.resolvedMessageIntent.isMessage = true;
    EXPECT_EQ(s.initialProcessingStatusText(), QStringLiteral("Preparing email..."));
    TranscriptionCommandRoutingSnapshot analysis;
    analysis.composedTextCommandIntent.wantsAnalyze = true;
    // Set beside the analysis so that the order of the two matters: with both present, the
    // analysis gives the line.
    analysis.composedTextCommandIntent.wantsGrammarCorrect = true;
    EXPECT_EQ(analysis.initialProcessingStatusText(), QStringLiteral("Analyzing...")) << "analysis shows without AI routing";
    // A capture counts as a utility intent, but not as one of the structured ones besides
    // captures. Code that asks the second question can thus let a capture through without
    // mistaking it for another command.
    TranscriptionCommandRoutingSnapshot capture;
    capture.selectionCaptureDirective = SelectionCaptureDirective::note;
    EXPECT_TRUE(capture.hasAnyUtilityIntent());
    EXPECT_FALSE(capture.hasNonCaptureStructuredUtilityIntent());
}

}  // namespace
