#include "dictation/completion/DictationProcessingPolicy.h"
#include "dictation/completion/DictationRoutePlanner.h"
#include "agent/SelectionCaptureRoutingPolicy.h"

#include "records/CloudTextPreset.h"
#include "records/DictationFormatting.h"
#include "text/ComposedTextCommandIntent.h"
#include "text/LongDictationCleanupPolicy.h"
#include "text/PolishPolicyServices.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

using PlannedRoute = DictationProcessingRoute;
using PlannedRepair = ShortRepairCleanupRouteDecision;
using PlannedMode = CloudDictationPostProcessingMode;
using PlannedTrigger = DictationCleanupTrigger;

// Flags named by letters, so a table row shows which are set: B block, U ultra-fast, M model,
// S smart, T thought-aware, C cloud, L long, K coding, I utility, P polish.
DictationRouteInputs routePlannerInputs(const char* flags)
{
    const QString f = QString::fromLatin1(flags);
    DictationRouteInputs in;
    in.shouldBlockMixedThoughtAwareUtility = f.contains(QLatin1Char('B'));
    in.shouldUseUltraFastCloudDelivery = f.contains(QLatin1Char('U'));
    in.requiresModelProcessing = f.contains(QLatin1Char('M'));
    in.shouldPreferSmartStructuredDictation = f.contains(QLatin1Char('S'));
    in.isThoughtAwareDictation = f.contains(QLatin1Char('T'));
    in.shouldRunCloudProCleanup = f.contains(QLatin1Char('C'));
    in.shouldRunLongCleanup = f.contains(QLatin1Char('L'));
    in.hasCodingIntent = f.contains(QLatin1Char('K'));
    in.hasUtilityIntent = f.contains(QLatin1Char('I'));
    in.hasPolish = f.contains(QLatin1Char('P'));
    return in;
}

QString routePlannerWords(int count, const QString& tail = {})
{
    QStringList words;
    for (int i = words.size(); i < count; ++i)
        words << QStringLiteral("word");
    QString text = words.join(QLatin1Char(' '));
    if (!tail.isEmpty())
        text += QLatin1Char(' ') + tail;
    return text;
}

}  // namespace

TEST(DictationRoutePlanner, FirstRuleThatHoldsChoosesTheRoute)
{
    const struct {
        const char* flags;
        PlannedRoute route;
    } cases[] = {
        {"", PlannedRoute::stage0FastPath},
        {"U", PlannedRoute::stage0UltraFastPath},
        {"UCLKIPS", PlannedRoute::stage0UltraFastPath},  // without a model pass only the ultra-fast flag counts
        {"M", PlannedRoute::unknownModel},
        {"B", PlannedRoute::thoughtAwareUtilityBlocked},
        {"BUMSTCLKIP", PlannedRoute::thoughtAwareUtilityBlocked},
        {"MSTCLKIP", PlannedRoute::thoughtAware},
        {"MSCLKIP", PlannedRoute::smartStructured},
        {"MTCLKIP", PlannedRoute::brenvikCleanup},  // thought-aware alone does not choose the smart route
        {"MCLK", PlannedRoute::brenvikCleanup},
        {"MLK", PlannedRoute::localDecisionsOnly},
        {"MKI", PlannedRoute::codingIntent},
        {"MIP", PlannedRoute::utilityIntent},
        {"MP", PlannedRoute::fullPolish},
        {"MU", PlannedRoute::unknownModel},
    };
    for (const auto& c : cases) {
        const DictationRoutePlan plan = DictationRoutePlanner::plan(routePlannerInputs(c.flags));
        EXPECT_EQ(plan.route, c.route) << c.flags;
        EXPECT_EQ(plan.requiresModelProcessing, QString::fromLatin1(c.flags).contains(QLatin1Char('M'))) << c.flags;
        EXPECT_NE(plan.route, PlannedRoute::other) << c.flags;
    }
    EXPECT_EQ(toString(DictationRoutePlanner::plan(routePlannerInputs("MCL")).route), QStringLiteral("cloud_pro_cleanup"));
    EXPECT_EQ(toString(DictationRoutePlanner::plan(routePlannerInputs("ML")).route), QStringLiteral("long_cleanup"));
}

TEST(DictationProcessingPolicy, ModelProcessingFollowsTextBlockSmartCloudThenForcedFast)
{
    using In = DictationProcessingPolicy::ModelProcessingInputs;
    const In everything{true, true, true, true, true, true, true, true};
    const struct {
        const char* name;
        In in;
        bool expected;
    } cases[] = {
        {"no text beats every flag", {false, true, true, true, false, true, true, true}, false},
        {"nothing asked", {.hasTranscriptText = true}, false},
        {"everything", everything, true},
        {"block", {.hasTranscriptText = true, .shouldBlockMixedThoughtAwareUtility = true, .forceFastPlainDictation = true}, true},
        {"smart", {.hasTranscriptText = true, .shouldPreferSmartStructuredDictation = true, .forceFastPlainDictation = true}, true},
        {"cloud", {.hasTranscriptText = true, .shouldRunBrenvikDictationCleanup = true, .forceFastPlainDictation = true}, true},
        {"forced fast with polish and a structured utility",
         {.hasTranscriptText = true, .forceFastPlainDictation = true, .hasNonCaptureStructuredUtilityIntent = true, .hasPolish = true,
          .shouldRunLongDictationCleanup = true},
         false},
        {"structured utility", {.hasTranscriptText = true, .hasNonCaptureStructuredUtilityIntent = true}, true},
        {"polish", {.hasTranscriptText = true, .hasPolish = true}, true},
        {"long clean-up", {.hasTranscriptText = true, .shouldRunLongDictationCleanup = true}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictationProcessingPolicy::requiresModelProcessing(c.in), c.expected) << c.name;
}

TEST(DictationProcessingPolicy, UtilityDispatchForcedFastAndSmartPreference)
{
    using U = DictationProcessingPolicy::UtilityIntentInputs;
    const struct {
        U in;
        bool longCleanup;
        bool forceFast;
        bool dispatch;
    } cases[] = {
        {{true, false, false}, false, true, false},
        {{true, false, false}, true, false, false},
        {{true, true, false}, false, false, true},
        {{true, false, true}, false, false, true},
        {{false, false, false}, false, false, false},
        {{false, false, true}, false, false, false},  // an explicit trigger dispatches only plain dictation
        {{false, true, false}, false, false, true},
    };
    for (const auto& c : cases) {
        const QString row = QStringLiteral("plain=%1 utility=%2 trigger=%3 long=%4")
                                .arg(c.in.isPlainFnDictation)
                                .arg(c.in.hasAnyUtilityIntent)
                                .arg(c.in.hasExplicitDictationUtilityTrigger)
                                .arg(c.longCleanup);
        EXPECT_EQ(DictationProcessingPolicy::shouldForceFastPlainDictation(c.in, c.longCleanup), c.forceFast) << row.toStdString();
        EXPECT_EQ(DictationProcessingPolicy::hasAnyUtilityDispatchIntent(c.in), c.dispatch) << row.toStdString();
    }

    using I = DictationFormattingIntent;
    using C = DictationFormattingConfidence;
    const struct {
        bool plain;
        bool dispatch;
        I intent;
        C confidence;
        bool expected;
    } smart[] = {
        {true, false, I::thoughtAware, C::medium, true},  {true, false, I::thoughtAware, C::high, true},
        {true, false, I::thoughtAware, C::low, false},    {true, false, I::listOrActionItems, C::high, false},
        {true, true, I::thoughtAware, C::high, false},    {false, false, I::thoughtAware, C::high, false},
    };
    for (const auto& c : smart) {
        const DictationFormattingDecision decision{c.intent, c.confidence, {}};
        EXPECT_EQ(DictationProcessingPolicy::shouldPreferSmartStructuredDictation(c.plain, c.dispatch, decision), c.expected)
            << int(c.intent) << " " << int(c.confidence) << " plain=" << c.plain << " dispatch=" << c.dispatch;
    }
}

TEST(DictationProcessingPolicy, ShortRepairSliceNeedsPlainCloudRepairOfFourTo159Words)
{
    const auto decide = [](int words, PlannedTrigger trigger, PlannedMode mode, bool cloud = true, bool plain = true, bool dispatch = false,
                           QString text = QStringLiteral("meet at 3 no wait 4")) {
        return DictationProcessingPolicy::shortRepairCleanupRouteDecision(
            {plain, cloud, dispatch, trigger, std::move(text), words, mode});
    };
    const struct {
        const char* name;
        PlannedRepair decision;
        PlannedRepair expected;
    } cases[] = {
        {"3 words", decide(3, PlannedTrigger::repairMarker, PlannedMode::fast), PlannedRepair::notShortRepairSlice},
        {"4 words fast", decide(4, PlannedTrigger::repairMarker, PlannedMode::fast), PlannedRepair::fastPathDeterministic},
        {"4 words balanced", decide(4, PlannedTrigger::timeRepairMarker, PlannedMode::balanced), PlannedRepair::balancedDeterministic},
        {"159 words quality", decide(159, PlannedTrigger::repairMarker, PlannedMode::quality), PlannedRepair::cloudProCleanup},
        {"160 words", decide(160, PlannedTrigger::repairMarker, PlannedMode::quality), PlannedRepair::notShortRepairSlice},
        {"on-device transcript", decide(20, PlannedTrigger::repairMarker, PlannedMode::fast, false), PlannedRepair::notShortRepairSlice},
        {"word count trigger", decide(20, PlannedTrigger::wordCount, PlannedMode::fast), PlannedRepair::notShortRepairSlice},
        {"long duration trigger", decide(20, PlannedTrigger::longDuration, PlannedMode::fast), PlannedRepair::notShortRepairSlice},
        {"no trigger", decide(20, PlannedTrigger::none, PlannedMode::fast), PlannedRepair::notShortRepairSlice},
        {"not plain dictation", decide(20, PlannedTrigger::repairMarker, PlannedMode::fast, true, false), PlannedRepair::notShortRepairSlice},
        {"utility dispatch", decide(20, PlannedTrigger::repairMarker, PlannedMode::fast, true, true, true), PlannedRepair::notShortRepairSlice},
        {"blank text", decide(20, PlannedTrigger::repairMarker, PlannedMode::fast, true, true, false, QStringLiteral(" \n\t ")),
         PlannedRepair::notShortRepairSlice},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.decision, c.expected) << c.name;

    for (PlannedRepair r : {PlannedRepair::notShortRepairSlice, PlannedRepair::fastPathDeterministic, PlannedRepair::balancedDeterministic, PlannedRepair::cloudProCleanup})
        EXPECT_EQ(shortRepairCleanupRouteDecisionFromString(toString(r)), r);
    EXPECT_EQ(toString(PlannedRepair::notShortRepairSlice), QStringLiteral("not_short_repair_slice"));
    EXPECT_EQ(toString(PlannedRepair::fastPathDeterministic), QStringLiteral("fast_path_deterministic"));
    EXPECT_EQ(toString(PlannedRepair::balancedDeterministic), QStringLiteral("balanced_deterministic"));
    EXPECT_EQ(toString(PlannedRepair::cloudProCleanup), QStringLiteral("cloud_pro_cleanup"));
    EXPECT_EQ(shortRepairCleanupRouteDecisionFromString(QStringLiteral("Cloud_pro_cleanup")), std::nullopt);
    EXPECT_EQ(shortRepairCleanupRouteDecisionFromString(QString()), std::nullopt);
}

// The predicates composed the way the completion driver composes them for a plain dictation that
// no cloud clean-up or smart formatting claims: words, duration, post-processing mode and spoken
// cues in, route out.
TEST(DictationRoutePlanner, WordsDurationModeAndCuesChooseTheRoute)
{
    const QString repair = QStringLiteral("meet on Monday, no wait, Tuesday");
    const struct {
        const char* name;
        int words;
        double seconds;
        PlannedMode mode;
        QString tail;
        bool cloudResult;
        bool utilityIntent;
        bool explicitTrigger;
        PolishLevel polish;
        PlannedRoute expected;
    } cases[] = {
        {"short plain dictation", 12, 4, PlannedMode::balanced, {}, false, false, false, PolishLevel::medium, PlannedRoute::stage0FastPath},
        {"159 words stays fast", 159, 30, PlannedMode::balanced, {}, true, false, false, PolishLevel::medium, PlannedRoute::stage0FastPath},
        {"160 words: long clean-up", 160, 30, PlannedMode::balanced, {}, true, false, false, PolishLevel::off, PlannedRoute::localDecisionsOnly},
        {"45 s and 80 words: long clean-up", 80, 45, PlannedMode::fast, {}, false, false, false, PolishLevel::off,
         PlannedRoute::localDecisionsOnly},
        {"44.9 s and 80 words stays fast", 80, 44.9, PlannedMode::fast, {}, false, false, false, PolishLevel::heavy,
         PlannedRoute::stage0FastPath},
        {"45 s and 79 words stays fast", 79, 45, PlannedMode::fast, {}, false, false, false, PolishLevel::heavy, PlannedRoute::stage0FastPath},
        {"on-device repair: long clean-up", 10, 5, PlannedMode::fast, repair, false, false, false, PolishLevel::medium,
         PlannedRoute::localDecisionsOnly},
        {"cloud repair, fast mode: deterministic", 10, 5, PlannedMode::fast, repair, true, false, false, PolishLevel::medium,
         PlannedRoute::stage0FastPath},
        {"cloud repair, balanced mode: deterministic", 10, 5, PlannedMode::balanced, repair, true, false, false, PolishLevel::medium,
         PlannedRoute::stage0FastPath},
        {"cloud repair, quality mode: not kept deterministic", 10, 5, PlannedMode::quality, repair, true, false, false,
         PolishLevel::off, PlannedRoute::localDecisionsOnly},
        {"explicit utility trigger with polish", 12, 4, PlannedMode::balanced, {}, false, false, true, PolishLevel::medium,
         PlannedRoute::utilityIntent},
        {"utility intent without polish or structure", 12, 4, PlannedMode::balanced, {}, false, true, false, PolishLevel::off,
         PlannedRoute::stage0FastPath},
        {"empty transcript", 0, 2, PlannedMode::quality, {}, true, true, false, PolishLevel::heavy, PlannedRoute::stage0FastPath},
    };
    for (const auto& c : cases) {
        const QString text = routePlannerWords(c.words - (c.tail.isEmpty() ? 0 : int(c.tail.split(QLatin1Char(' ')).size())), c.tail);
        const int wordCount = c.words;
        const DictationProcessingPolicy::UtilityIntentInputs utility{true, c.utilityIntent, c.explicitTrigger};
        const bool dispatch = DictationProcessingPolicy::hasAnyUtilityDispatchIntent(utility);
        bool longCleanup = LongDictationCleanupPolicy::cleanupTrigger(text, c.seconds, wordCount) != PlannedTrigger::none;
        const PlannedRepair repairDecision = DictationProcessingPolicy::shortRepairCleanupRouteDecision(
            {true, c.cloudResult, dispatch, LongDictationCleanupPolicy::cleanupTrigger(text, c.seconds, wordCount), text,
             wordCount, c.mode});
        if (repairDecision == PlannedRepair::fastPathDeterministic || repairDecision == PlannedRepair::balancedDeterministic)
            longCleanup = false;
        const bool forceFast = DictationProcessingPolicy::shouldForceFastPlainDictation(
            {true, dispatch, c.explicitTrigger}, longCleanup);
        const bool hasPolish = DictationProcessingPolicy::polishLevelAfterMinimumEnforcement(c.polish, true, true)
            != PolishLevel::off;
        const bool requiresModel = DictationProcessingPolicy::requiresModelProcessing(
            {.hasTranscriptText = !text.isEmpty(), .forceFastPlainDictation = forceFast, .hasPolish = hasPolish,
             .shouldRunLongDictationCleanup = longCleanup});
        DictationRouteInputs in;
        in.requiresModelProcessing = requiresModel;
        in.shouldRunLongCleanup = longCleanup;
        in.hasUtilityIntent = dispatch;
        in.hasPolish = hasPolish;
        EXPECT_EQ(DictationRoutePlanner::plan(in).route, c.expected) << c.name;
    }
}

TEST(DictationProcessingPolicy, CloudGroupsPolishFloorParserAndBackgroundPreparation)
{
    using B = PolishBackendPreference;
    EXPECT_TRUE(DictationProcessingPolicy::shouldResolveCloudConfigurationGroups(true, false, B::localOnly));
    EXPECT_FALSE(DictationProcessingPolicy::shouldResolveCloudConfigurationGroups(false, false, B::cloudOnly));
    EXPECT_FALSE(DictationProcessingPolicy::shouldResolveCloudConfigurationGroups(false, true, B::localOnly));
    EXPECT_TRUE(DictationProcessingPolicy::shouldResolveCloudConfigurationGroups(false, true, B::localFirst));
    EXPECT_TRUE(DictationProcessingPolicy::shouldResolveCloudConfigurationGroups(false, true, B::cloudOnly));

    using L = PolishLevel;
    const struct {
        L selected;
        bool enforce;
        bool plain;
        L expected;
    } levels[] = {
        {L::light, true, false, L::medium}, {L::off, true, false, L::medium},   {L::medium, true, false, L::medium},
        {L::heavy, true, false, L::heavy},  {L::off, true, true, L::off},       {L::light, false, false, L::light},
        {L::light, true, true, L::light},
    };
    for (const auto& c : levels)
        EXPECT_EQ(DictationProcessingPolicy::polishLevelAfterMinimumEnforcement(c.selected, c.enforce, c.plain), c.expected)
            << int(c.selected) << c.enforce << c.plain;

    EXPECT_FALSE(DictationProcessingPolicy::shouldRunPlainFnCommandParser(true, false));
    EXPECT_TRUE(DictationProcessingPolicy::shouldRunPlainFnCommandParser(true, true));
    EXPECT_TRUE(DictationProcessingPolicy::shouldRunPlainFnCommandParser(false, false));

    EXPECT_TRUE(DictationProcessingPolicy::shouldPrepareLocalTranscriptionInBackground(true, false));
    EXPECT_TRUE(DictationProcessingPolicy::shouldPrepareLocalTranscriptionInBackground(false, true));
    EXPECT_FALSE(DictationProcessingPolicy::shouldPrepareLocalTranscriptionInBackground(false, false));
}

TEST(DictationProcessingPolicy, ExplicitUtilityTriggers)
{
    const struct {
        const char* text;
        bool promptEnhance;
        bool selectionDirective;
        bool expected;
    } cases[] = {
        {"note buy milk", false, false, true},
        {"note", false, false, true},
        {"note buy milk", false, true, false},  // a selection-capture directive takes the note over
        {"notebook is open", false, false, false},
        {"note  buy milk", false, false, true},  // one space after the phrase is enough
        {"brain dump about the launch", false, false, true},
        {"notiz to milch kaufen", false, false, true},
        {"speichere dir das als notizbuch", false, false, true},  // German openings count however they continue
        {"timer", false, false, false},
        {"timer 5 minutes", false, false, true},
        {"translate this to german", false, false, true},
        {"remind me to call", false, true, true},  // utility verbs ignore the directive
        {"erinnerung an den termin", false, false, true},
        {"Translate this", false, false, false},  // case-sensitive
        {" translate this", false, false, false},
        {"please translate this", false, false, false},
        {"hello world", true, true, true},
        {"", false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictationProcessingPolicy::hasExplicitDictationUtilityTrigger(QString::fromUtf8(c.text), c.promptEnhance,
                                                                                 c.selectionDirective),
                  c.expected)
            << c.text;
}

TEST(DictationProcessingPolicy, NoteCommandGivesWayToSelectionCaptureUnlessItIsABrainDump)
{
    const struct {
        const char* text;
        bool routing;
        bool selection;
        bool bypass;
    } cases[] = {
        {"Save this page as a note", true, false, true},
        {"Save this page as a note", false, true, true},
        {"Save this page as a note", false, false, false},
        {"Brain dump about the launch", false, true, false},
        {"  BRAINDUMP: ideas", true, false, false},
        {"here is a brain dump of ideas", true, true, false},
        {"here is a brain-dump of ideas", true, true, false},
        {"my brain-dump", true, true, true},  // only surrounded by spaces
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictationProcessingPolicy::shouldBypassSelectionCaptureForNote(QString::fromUtf8(c.text), c.routing, c.selection),
                  c.bypass)
            << c.text;
}

// Said over selected text, a note with words of its own is that note; one that only points at
// the selection is the selection.
TEST(DictationProcessingPolicy, ANoteCarriesItsOwnWordsUnlessItOnlyPointsAtTheSelection)
{
    const std::pair<const char*, bool> bodies[] = {
        {"call the plumber", true},  {"buy 2 lemons", true},         {"that the pier is closed", true},
        {"this", false},             {"this down", false},           {"of the selected text", false},
        {"what I highlighted", false}, {"that for me please", false}, {"what's on my screen", false},
    };
    for (const auto& [body, own] : bodies)
        EXPECT_EQ(DictationProcessingPolicy::noteCarriesItsOwnWords(QString::fromUtf8(body)), own) << body;
}

TEST(DictationProcessingPolicy, SelectedTextTransformOnlyForTransformCommands)
{
    const auto intentWith = [](auto set) {
        ComposedTextCommandIntent intent;
        set(intent);
        return intent;
    };
    const ComposedTextCommandIntent transforms[] = {
        intentWith([](auto& i) { i.wantsTranslate = true; }),      intentWith([](auto& i) { i.wantsSummarize = true; }),
        intentWith([](auto& i) { i.wantsAnalyze = true; }),        intentWith([](auto& i) { i.wantsGrammarCorrect = true; }),
        intentWith([](auto& i) { i.wantsRephrase = true; }),       intentWith([](auto& i) { i.tonality = QStringLiteral("formal"); }),
        intentWith([](auto& i) { i.wantsEmailStyle = true; }),
    };
    for (const auto& intent : transforms) {
        EXPECT_TRUE(DictationProcessingPolicy::shouldAttemptSelectedTextTransform({}, intent));
        EXPECT_FALSE(DictationProcessingPolicy::shouldAttemptSelectedTextTransform({.isThoughtAwareDictation = true}, intent));
        EXPECT_FALSE(DictationProcessingPolicy::shouldAttemptSelectedTextTransform({.didResearch = true}, intent));
        EXPECT_FALSE(DictationProcessingPolicy::shouldAttemptSelectedTextTransform({.hasPromptEnhanceIntent = true}, intent));
        EXPECT_FALSE(DictationProcessingPolicy::shouldAttemptSelectedTextTransform({.hasCodingIntent = true}, intent));
    }
    EXPECT_FALSE(DictationProcessingPolicy::shouldAttemptSelectedTextTransform({}, {}));
    EXPECT_FALSE(DictationProcessingPolicy::shouldAttemptSelectedTextTransform(
        {}, intentWith([](auto& i) { i.wantsHashtags = true; i.wantsContentDraft = true; })));
}

TEST(SelectionCaptureRoutingPolicy, InfersTheDirectiveFromSaveAndScreenWords)
{
    using D = SelectionCaptureDirective;
    const struct {
        const char* text;
        std::optional<D> explicitDirective;
        bool selection;
        std::optional<D> expected;
    } cases[] = {
        {"save this screen as a todo", std::nullopt, false, D::todo},
        {"remember this link", std::nullopt, false, D::remember},
        {"save this as a note", std::nullopt, false, std::nullopt},
        {"save this as a note", std::nullopt, true, D::note},
        {"anything at all", D::note, false, D::note},
        {"keep the webpage's tasks list", std::nullopt, false, D::todo},
        {"Speichere den Bildschirm als Notiz", std::nullopt, false, D::note},
        {"Merk dir die Webseite", std::nullopt, false, D::remember},
        {"SAVE the screen-shot as a to-do", std::nullopt, false, D::todo},  // hyphens become spaces
        {"save what's on screen", std::nullopt, false, std::nullopt},         // nothing to save it as
        {"look at this page", std::nullopt, true, std::nullopt},              // no save verb
        {"store this display as memo", std::nullopt, false, D::note},
        {"", std::nullopt, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectionCaptureRoutingPolicy::inferredDirective(QString::fromUtf8(c.text), c.explicitDirective, c.selection),
                  c.expected)
            << c.text;
    EXPECT_EQ(toString(D::todo), QStringLiteral("todo"));
}
