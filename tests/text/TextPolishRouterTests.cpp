/*
 * Pins the decisions made about a dictated text before it is polished. The text first yields a
 * context and a formatting decision, which holds an intent, a confidence and reasons; route then
 * combines that decision with the request into a plan, and modelExecutionDecision says whether the
 * model is bypassed. Most tests are tables whose rows sit directly on either side of a word limit.
 * The last test covers the contract text for the prompt and the choice of locale.
 */
#include "text/TextPolishRouter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Intent = DictationFormattingIntent;
using Confidence = DictationFormattingConfidence;

// Joins with single spaces, so the result has exactly count words, which lets the tests hit a word
// limit precisely. A count of zero gives an empty string. The default word triggers no context
// cue, as the row with 100 words shows.
QString repeatedWords(int count, const QString& word = QStringLiteral("word"))
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << word;
    return words.join(QLatin1Char(' '));
}

TEST(TextPolishRouter, ContextFollowsTheCuesInOrder)
{
    struct Case {
        QString text;
        ContextPreset expected;
    };
    // Length matters as well as cues. "code" decides a four-word text, but not one of 59 + 1 = 60
    // words. A formal greeting alone is not enough: with "vielen Dank" it is formal, with "das
    // sollte passen" it is not. Plain text turns creative at 101 words, not at 100, and the row
    // with 120 + 2 words stays automatic because of its commas.
    const Case cases[] = {
        {QStringLiteral("Can you implement the settings screen"), ContextPreset::vibecoding},
        {QStringLiteral("Please check the code"), ContextPreset::vibecoding},
        {repeatedWords(59) + QStringLiteral(" code"), ContextPreset::autoPreset},
        {QStringLiteral("Das muss bis Freitag fertig sein"), ContextPreset::projectManagement},
        // "müssen" does not contain "muss".
        {QStringLiteral("Wir müssen das bis Freitag fertig haben"), ContextPreset::autoPreset},
        {QStringLiteral("Sehr geehrte Damen und Herren, vielen Dank für Ihre Nachricht."), ContextPreset::formal},
        {QStringLiteral("Sehr geehrte Damen und Herren, das sollte passen."), ContextPreset::autoPreset},
        {repeatedWords(101), ContextPreset::creative},
        {repeatedWords(100), ContextPreset::autoPreset},
        {repeatedWords(120) + QStringLiteral(", a, b"), ContextPreset::autoPreset},
    };
    // Some rows run past a hundred words, so the failure message shows only the first 60
    // characters.
    for (const Case& c : cases)
        EXPECT_EQ(TextPolishRouter::context(c.text), c.expected) << c.text.left(60).toStdString();
}

TEST(TextPolishRouter, FormattingDecisionTable)
{
    struct Case {
        QString text;
        Intent intent;
        Confidence confidence;
        // The order of the reasons is part of the expectation, as the lists are compared element
        // by element.
        QStringList reasons;
    };
    // Empty text is treated like a short plain one. The two "Hello there" rows have the same
    // words; the full stop inside the second raises the confidence from low to medium. Four short
    // parts between commas make a list with high confidence.
    const Case cases[] = {
        {QString(), Intent::plainParagraph, Confidence::low, {QStringLiteral("short-plain-text")}},
        {QStringLiteral("Hello there how are you"), Intent::plainParagraph, Confidence::low, {QStringLiteral("short-plain-text")}},
        {QStringLiteral("Hello there. How are you"), Intent::plainParagraph, Confidence::medium,
         {QStringLiteral("multi-sentence"), QStringLiteral("paragraph-length")}},
        {QStringLiteral("Please fix the login button."), Intent::developmentPrompt, Confidence::medium,
         {QStringLiteral("single-coding-signal"), QStringLiteral("imperative-request")}},
        {QStringLiteral("The copy button doesn't work when I click it."), Intent::bugReport, Confidence::high,
         {QStringLiteral("bug-language"), QStringLiteral("interaction-problem")}},
        {QStringLiteral("milk, eggs, bread, butter"), Intent::listOrActionItems, Confidence::high,
         {QStringLiteral("comma-list"), QStringLiteral("multiple-items")}},
        // One part longer than eight words: no comma list.
        {QStringLiteral("milk, eggs, bread and a very long description of the butter that we need for the cake tonight"),
         Intent::plainParagraph, Confidence::medium, {QStringLiteral("multi-sentence"), QStringLiteral("paragraph-length")}},
        // A marker counts once however often it occurs.
        {QStringLiteral("check check check"), Intent::plainParagraph, Confidence::low, {QStringLiteral("short-plain-text")}},
        {QStringLiteral("we need to do this and we need to do that"), Intent::listOrActionItems, Confidence::high,
         {QStringLiteral("repeated-action-signals"), QStringLiteral("multiple-items")}},
    };
    for (const Case& c : cases) {
        // No precomputed analysis is passed and the environment keeps its defaults, so the rows
        // depend on the text alone.
        const DictationFormattingDecision d = TextPolishRouter::formattingDecision(c.text, std::nullopt, {});
        EXPECT_EQ(d.intent, c.intent) << c.text.toStdString();
        EXPECT_EQ(d.confidence, c.confidence) << c.text.toStdString();
        EXPECT_EQ(d.reasons, c.reasons) << c.text.toStdString();
    }
}

TEST(TextPolishRouter, OrderedListAndThoughtAwareAnalysesComeFirst)
{
    // The same text is used for both injected analyses below, so a change in the reasons can only
    // come from the callback.
    const QString actions = QStringLiteral("first check the logs, second send the report, third call Anna");
    TextPolishRouter::Environment environment;
    // The stub ignores its argument and reports an ambiguous sequence. That result wins even
    // though the text holds three numbered actions.
    environment.analyzeOrderedListRouting = [](const QString&) {
        return SpokenListFormatting::OrderedListRoutingAnalysis{SpokenListFormatting::OrderedListRoutingAnalysis::Ambiguous{}};
    };
    EXPECT_EQ(TextPolishRouter::formattingDecision(actions, std::nullopt, environment).reasons,
              QStringList{QStringLiteral("ambiguous-ordered-sequence")});

    SpokenListFormatting::OrderedListContext withIntro;
    // The prefix stands for the introduction before the list; together with the two items it leads
    // to the reason "preserve-intro".
    withIntro.prefix = QStringLiteral("Here is the plan:");
    withIntro.items = {QStringLiteral("a"), QStringLiteral("b")};
    // The capture is by value, so the callback holds its own copy of the context.
    environment.analyzeOrderedListRouting = [withIntro](const QString&) {
        return SpokenListFormatting::OrderedListRoutingAnalysis{withIntro};
    };
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // arguments at the comma inside the braces.
    EXPECT_EQ(TextPolishRouter::formattingDecision(actions, std::nullopt, environment).reasons,
              (QStringList{QStringLiteral("mixed-prompt-numbered-list"), QStringLiteral("preserve-intro")}));

    // A precomputed analysis is used only for a text that needs no normalising.
    ThoughtAwareDictationAnalysis precomputed;
    // The signals are given as sideNote, then finalDecision, but the reasons below are expected
    // the other way round. Their order therefore does not follow this initializer.
    precomputed.signalSet = {ThoughtAwareDictationSignal::sideNote, ThoughtAwareDictationSignal::finalDecision};
    const DictationFormattingDecision thoughtAware = TextPolishRouter::formattingDecision(QStringLiteral("We ship."), precomputed, {});
    EXPECT_EQ(thoughtAware.intent, Intent::thoughtAware);
    EXPECT_EQ(thoughtAware.reasons, (QStringList{QStringLiteral("finalDecision"), QStringLiteral("sideNote")}));
    // The doubled space means the text needs normalising, so the precomputed signals are ignored
    // and the short sentence is judged as a plain paragraph.
    EXPECT_EQ(TextPolishRouter::formattingDecision(QStringLiteral("We  ship."), precomputed, {}).intent, Intent::plainParagraph);
}

// One request is reused and changed along the way, so the order of the statements matters. The
// decision is passed in ready-made, which lets the checks vary intent, confidence and length
// separately.
TEST(TextPolishRouter, RoutePlanByIntentAndLength)
{
    PolishRequest request;
    request.backendPreference = PolishBackendPreference::localFirst;
    request.appProfile = AppProfile::slack;
    DictationFormattingDecision bug{Intent::bugReport, Confidence::high, {QStringLiteral("bug-language")}};
    TextPolishRoutePlan plan = TextPolishRouter::route(QStringLiteral("It broke."), request, bug, {});
    // A bug report sets the context and asks for a ticket even though the app profile is slack.
    // The profile itself and the backend preference pass through unchanged.
    EXPECT_EQ(plan.effectiveContext, ContextPreset::featureRequest);
    EXPECT_EQ(plan.outputPolicy.outputMode, OutputMode::autoFormat);
    EXPECT_EQ(plan.outputPolicy.formatTarget, FormatTarget::ticket);
    EXPECT_EQ(plan.outputPolicy.appProfile, AppProfile::slack);
    EXPECT_EQ(plan.backendPreference, PolishBackendPreference::localFirst);

    DictationFormattingDecision plain{Intent::plainParagraph, Confidence::medium, {}};
    plan = TextPolishRouter::route(QStringLiteral("Sehr geehrte Frau Weber, danke."), request, plain, {});
    // For a plain paragraph the context comes from the text, here the greeting and the thanks. The
    // preset in the output policy stays automatic all the same, so the two fields must not be
    // taken as equal. Without a ticket intent, the slack profile leads to the chat target.
    EXPECT_EQ(plan.effectiveContext, ContextPreset::formal);
    EXPECT_EQ(plan.outputPolicy.preset, ContextPreset::autoPreset);
    EXPECT_EQ(plan.outputPolicy.formatTarget, FormatTarget::chat);

    const DictationFormattingDecision list{Intent::listOrActionItems, Confidence::high, {}};
    // A list with high confidence moves from localFirst to cloudOnly above 140 words: 141
    // switches, 140 does not.
    EXPECT_EQ(TextPolishRouter::route(repeatedWords(141), request, list, {}).backendPreference, PolishBackendPreference::cloudOnly);
    EXPECT_EQ(TextPolishRouter::route(repeatedWords(140), request, list, {}).backendPreference, PolishBackendPreference::localFirst);
    // localOnly is binding: the same 141 words that switched above must stay local.
    request.backendPreference = PolishBackendPreference::localOnly;
    EXPECT_EQ(TextPolishRouter::route(repeatedWords(141), request, list, {}).backendPreference, PolishBackendPreference::localOnly);
    // Put back to localFirst so that the next check differs from the switching case in confidence
    // alone.
    request.backendPreference = PolishBackendPreference::localFirst;
    const DictationFormattingDecision lowList{Intent::listOrActionItems, Confidence::low, {}};
    EXPECT_EQ(TextPolishRouter::route(repeatedWords(141), request, lowList, {}).backendPreference, PolishBackendPreference::localFirst);
}

TEST(TextPolishRouter, ModelExecutionDecisionTable)
{
    struct Case {
        int words;
        std::optional<Intent> intent;
        PolishBackendPreference preference;
        bool allowLong;
        // An empty optional means that no reason to bypass the model is expected.
        std::optional<QString> bypass;
    };
    // Both limits are tested from each side. Below 15 words the model is bypassed when the intent
    // is absent or a plain paragraph, but a bug report of 14 words still goes through. Above 400
    // words a localFirst request is bypassed, while cloudOnly is exempt, and so is localOnly when
    // long input is allowed.
    const Case cases[] = {
        {14, std::nullopt, PolishBackendPreference::localFirst, false, QStringLiteral("short-model-bypass")},
        {14, Intent::plainParagraph, PolishBackendPreference::localFirst, false, QStringLiteral("short-model-bypass")},
        {15, std::nullopt, PolishBackendPreference::localFirst, false, std::nullopt},
        {14, Intent::bugReport, PolishBackendPreference::localFirst, false, std::nullopt},
        {400, std::nullopt, PolishBackendPreference::localFirst, false, std::nullopt},
        {401, std::nullopt, PolishBackendPreference::localFirst, false, QStringLiteral("long-local-safety")},
        {401, std::nullopt, PolishBackendPreference::cloudOnly, false, std::nullopt},
        {401, std::nullopt, PolishBackendPreference::localOnly, true, std::nullopt},
    };
    for (const Case& c : cases) {
        PolishRequest request;
        request.dictationFormattingIntent = c.intent;
        request.backendPreference = c.preference;
        // The last argument stays false in all rows, so this table says nothing about its effect.
        const auto decision = TextPolishRouter::modelExecutionDecision(repeatedWords(c.words), request, c.allowLong, false);
        // The reason is mapped to its raw string only when present, so an absent one compares
        // equal to an empty bypass value.
        EXPECT_EQ(decision.deterministicOnlyReason ? std::optional<QString>(decision.deterministicOnlyReason->rawValue) : std::nullopt,
                  c.bypass)
            << c.words << " words";
    }
}

TEST(TextPolishRouter, ContractAndLocale)
{
    // The whole contract is compared, line breaks included, so any change of wording shows up
    // here. The spaces around the locale must be trimmed before it enters the sentence.
    EXPECT_EQ(TextPolishPromptPolicy::contract(FormatTarget::note, LanguagePolicy::forceSelectedLanguage, QStringLiteral(" de-DE ")),
              QStringLiteral("FORMAT TARGET: note\n- Return readable note text; add structure only when the dictation supports it.\n"
                             "LANGUAGE POLICY: forceSelectedLanguage\n- Write in locale de-DE without translating protected names, "
                             "code, paths, or URLs."));
    // With an empty locale the sentence falls back to general wording and does not name a blank
    // one. Only the ending is checked, since the format part is not the point here.
    EXPECT_TRUE(TextPolishPromptPolicy::contract(FormatTarget::autoTarget, LanguagePolicy::forceSelectedLanguage, QString())
                    .endsWith(QStringLiteral("- Use the selected output language without translating protected names, code, paths, or URLs.")));
    // The first locale wins when both are given.
    EXPECT_EQ(TextPolishRouter::resolveRequestLocale(QStringLiteral("de"), QStringLiteral("fr")), QStringLiteral("de"));
    // "AUTO" counts as no choice whatever its case, so the result falls back to "en", as it does
    // for an empty string in the next check.
    EXPECT_EQ(TextPolishRouter::resolveRequestLocale(QString(), QStringLiteral("AUTO")), QStringLiteral("en"));
    EXPECT_EQ(TextPolishRouter::resolveRequestLocale(std::nullopt, QString()), QStringLiteral("en"));
    // A usable second locale is returned exactly as written, with its unusual capital kept.
    EXPECT_EQ(TextPolishRouter::resolveRequestLocale(std::nullopt, QStringLiteral("Fr-CA")), QStringLiteral("Fr-CA"));
}

}  // namespace
}  // namespace ploxen
