#include "commands/TranscriptionCommandRouting.h"

#include "commands/CountdownTimerIntentDetector.h"
#include "commands/TimerIntentDetector.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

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
    request.preflightCountdownIntent = CountdownTimerIntentDetector::shared().parse(text);
    request.preflightTimerIntent = TimerIntentDetector::shared().parse(text);
    request.commandModeSplitEnabled = true;
    return request;
}

struct RoutedTranscript {
    TranscriptionCommandPreflightSnapshot preflight;
    TranscriptionCommandRoutingSnapshot snapshot;
    TranscriptionCommandPostRouteDisposition disposition;
};

RoutedTranscript routed(const QString& text, DictationJobInputMode mode)
{
    TranscriptionCommandPreflightRequest preflightRequest;
    preflightRequest.rawText = text;
    preflightRequest.inputMode = mode;
    preflightRequest.commandPrefixes = {QStringLiteral("command"), QStringLiteral("tuskel"), QStringLiteral("ploxen")};
    RoutedTranscript out;
    out.preflight = Routing::preflight(preflightRequest);
    TranscriptionCommandRoutingRequest request = routingRequest(text, mode);
    request.mentionsVisibleContent = out.preflight.mentionsVisibleContent;
    out.snapshot = Routing::route(request, out.preflight);
    out.disposition = Routing::postRouteDisposition(request, out.snapshot);
    return out;
}

// What a routed transcript amounts to, compared as one value.
struct RoutingFacts {
    bool nothingFound = false;  // equal to the snapshot of plain dictation
    bool runsParser = false;
    bool allowAI = false;
    QString status;
    bool anyUtility = false;
    TranscriptionCommandPostRouteDisposition::Kind disposition = TranscriptionCommandPostRouteDisposition::Kind::continueRouting;
    friend bool operator==(const RoutingFacts&, const RoutingFacts&) = default;
};

void PrintTo(const RoutingFacts& f, std::ostream* os)
{
    *os << "{nothingFound=" << f.nothingFound << " runsParser=" << f.runsParser << " allowAI=" << f.allowAI << " status=" << f.status.toStdString()
        << " anyUtility=" << f.anyUtility << " disposition=" << int(f.disposition) << "}";
}

RoutingFacts factsOf(const RoutedTranscript& r)
{
    // Every detector's answer that of plain dictation; the command text the detectors read is
    // there only when they ran.
    TranscriptionCommandRoutingSnapshot answers = r.snapshot;
    answers.intentCommandText.clear();
    const bool nothingFound = answers == Routing::plainDictationSnapshot(r.preflight.normalizedCommandText);
    return RoutingFacts{nothingFound, r.preflight.shouldRunCommandParser, r.snapshot.allowAICommandRouting,
                        r.snapshot.initialProcessingStatusText(), r.snapshot.hasAnyUtilityIntent(), r.disposition.kind};
}

struct RoutingCase {
    const char* name;
    DictationJobInputMode mode;
    QString text;
    RoutingFacts facts;
};

void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }

class TranscriptRoutingTableTest : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(TranscriptRoutingTableTest, RoutesTheTranscript)
{
    const RoutingCase& c = GetParam();
    EXPECT_EQ(factsOf(routed(c.text, c.mode)), c.facts);
}

using JobMode = DictationJobInputMode;
using RouteKind = TranscriptionCommandPostRouteDisposition::Kind;
const QString processing = QStringLiteral("Processing...");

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
    const auto directive = [](const QString& text, bool selectionAtPress) {
        TranscriptionCommandPreflightRequest request;
        request.rawText = text;
        request.inputMode = DictationJobInputMode::dictation;
        request.hasExternalSelectionAtPress = selectionAtPress;
        const TranscriptionCommandPreflightSnapshot preflight = Routing::preflight(request);
        EXPECT_EQ(preflight.shouldPreferSelectionCaptureRouting, preflight.selectionCaptureDirectiveCandidate.has_value()) << text.toStdString();
        return preflight.selectionCaptureDirectiveCandidate;
    };
    EXPECT_EQ(directive(QStringLiteral("Save this as a note."), true), SelectionCaptureDirective::note);
    EXPECT_EQ(directive(QStringLiteral("save the selected text as a note for later"), true), SelectionCaptureDirective::note);
    EXPECT_EQ(directive(QStringLiteral("Save that as a to-do"), true), SelectionCaptureDirective::todo);
    // Without a selection, or in a longer dictation, the words are dictated.
    EXPECT_EQ(directive(QStringLiteral("Save this as a note."), false), std::nullopt);
    EXPECT_EQ(directive(QStringLiteral("I always forget to save this kind of thing as a note when I read it"), true), std::nullopt);
}

TEST(TranscriptRouting, TheSnapshotNamesTheIntentsItFound)
{
    const RoutedTranscript timer = routed(QStringLiteral("set a timer for two minutes"), JobMode::dictation);
    ASSERT_TRUE(timer.snapshot.countdownIntent);
    EXPECT_EQ(timer.snapshot.countdownIntent->seconds, 120);
    EXPECT_FALSE(timer.snapshot.reminderIntent) << "a countdown suppresses reminder parsing";

    const RoutedTranscript policy = routed(QStringLiteral("rewrite this policy"), JobMode::aiCommand);
    EXPECT_TRUE(policy.snapshot.hasRephraseIntent);
    EXPECT_EQ(policy.snapshot.composedTextCommandIntent.tonality, QStringLiteral("neutral")) << "\"policy\" holds no \"poli\"";

    const RoutedTranscript both = routed(QStringLiteral("fix the grammar and rephrase it"), JobMode::aiCommand);
    EXPECT_FALSE(both.snapshot.hasRephraseIntent) << "grammar correction wins";
    EXPECT_TRUE(both.snapshot.rephraseIntent.isRephrase) << "the parsed rephrase is kept";
    EXPECT_TRUE(both.snapshot.hasGrammarCorrectIntent());

    const RoutedTranscript greeted = routed(QStringLiteral("Hey, translate this into German"), JobMode::aiCommand);
    EXPECT_EQ(greeted.snapshot.normalizedIntentCommandText, QStringLiteral("translate this into german"));
    EXPECT_TRUE(greeted.snapshot.isLikelyAICommandPhrase);

    const RoutedTranscript unknown = routed(QStringLiteral("purple elephants dancing"), JobMode::aiCommand);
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

// The application addressed by its name, greeted or not, or by the name it had before: the
// command routes as it would said bare.
TEST(TranscriptRouting, ACommandSaidToTheApplicationByNameRoutesAsTheBareCommand)
{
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
        RoutedTranscript out = routed(text, mode);
        if (out.preflight.intentCommandText.isEmpty())
            return out;
        TranscriptionCommandRoutingRequest request = routingRequest(out.preflight.intentCommandText, mode);
        request.rawText = text;
        request.mentionsVisibleContent = out.preflight.mentionsVisibleContent;
        out.snapshot = Routing::route(request, out.preflight);
        out.disposition = Routing::postRouteDisposition(request, out.snapshot);
        return out;
    };
    for (const Bare& b : bare) {
        const RoutedTranscript plain = routedAsDriven(b.text, b.mode);
        for (const QString& address : addresses) {
            const QString said = address + b.text;
            const RoutedTranscript addressed = routedAsDriven(said, b.mode);
            EXPECT_EQ(addressed.preflight.shouldRunCommandParser, plain.preflight.shouldRunCommandParser) << said.toStdString();
            EXPECT_EQ(addressed.disposition.kind, plain.disposition.kind) << said.toStdString();
            EXPECT_EQ(addressed.snapshot.initialProcessingStatusText(), plain.snapshot.initialProcessingStatusText()) << said.toStdString();
            // Every detector's answer is the bare command's; only the words as said differ.
            TranscriptionCommandRoutingSnapshot answers = addressed.snapshot;
            answers.normalizedCommandText = plain.snapshot.normalizedCommandText;
            answers.intentCommandText = plain.snapshot.intentCommandText;
            EXPECT_TRUE(answers == plain.snapshot) << said.toStdString() << " read as \"" << addressed.snapshot.normalizedIntentCommandText.toStdString() << '"';
        }
    }
}

TEST(TranscriptRouting, WithoutAPreflightPlainDictationIsRoutedInFull)
{
    TranscriptionCommandRoutingRequest request = routingRequest(QStringLiteral("I can't make it tonight"), JobMode::dictation);
    const TranscriptionCommandRoutingSnapshot snapshot = Routing::route(request, std::nullopt);
    EXPECT_EQ(snapshot.normalizedCommandText, QStringLiteral("i can t make it tonight"));
    EXPECT_EQ(snapshot.detectedIntent.category, IntentCategory::none) << "\"tonight\" holds no \"tell\"";
    EXPECT_FALSE(snapshot.allowAICommandRouting);
}

TEST(TranscriptRouting, PoliciesAndNormalisation)
{
    EXPECT_EQ(Routing::normalizeCommandText(QStringLiteral("What's the weather in Zürich?")), QStringLiteral("what is the weather in zürich"));
    EXPECT_EQ(Routing::normalizeCommandText(QStringLiteral("Café!")), QStringLiteral("caf"));
    EXPECT_FALSE(CommandRoutingPolicy::isLikelyAICommandPhrase(QStringLiteral("timer"), false));
    EXPECT_TRUE(CommandRoutingPolicy::isLikelyAICommandPhrase(QStringLiteral("set a timer"), false));
    EXPECT_TRUE(CommandRoutingPolicy::isLikelyAICommandPhrase(QStringLiteral("anything"), true));

    TranslateIntent direct{true, QStringLiteral("French"), QStringLiteral("x")};
    ComposedTextCommandIntent base;
    base.wantsHashtags = true;
    const ComposedTextCommandIntent resolved =
        CommandRoutingPolicy::resolvedComposedTextCommandIntent(base, direct, RephraseIntent{true, RephraseTonality::formal, {}}, true);
    EXPECT_TRUE(resolved.wantsTranslate);
    EXPECT_EQ(resolved.targetLanguage, QStringLiteral("French"));
    EXPECT_EQ(resolved.tonality, QStringLiteral("formal"));
    EXPECT_TRUE(resolved.wantsHashtags);
    EXPECT_EQ(CommandRoutingPolicy::resolvedComposedTextCommandIntent(base, direct, {}, false), ComposedTextCommandIntent{});
}

TEST(TranscriptRouting, StatusLineLadder)
{
    TranscriptionCommandRoutingSnapshot s;
    s.allowAICommandRouting = true;
    s.composedTextCommandIntent.wantsTranslate = true;
    s.composedTextCommandIntent.targetLanguage = QStringLiteral("  ");
    EXPECT_EQ(s.initialProcessingStatusText(), QStringLiteral("Translating to English..."));
    s.resolvedMessageIntent.isMessage = true;
    EXPECT_EQ(s.initialProcessingStatusText(), QStringLiteral("Preparing email..."));
    TranscriptionCommandRoutingSnapshot analysis;
    analysis.composedTextCommandIntent.wantsAnalyze = true;
    analysis.composedTextCommandIntent.wantsGrammarCorrect = true;
    EXPECT_EQ(analysis.initialProcessingStatusText(), QStringLiteral("Analyzing...")) << "analysis shows without AI routing";
    TranscriptionCommandRoutingSnapshot capture;
    capture.selectionCaptureDirective = SelectionCaptureDirective::note;
    EXPECT_TRUE(capture.hasAnyUtilityIntent());
    EXPECT_FALSE(capture.hasNonCaptureStructuredUtilityIntent());
}

}  // namespace
