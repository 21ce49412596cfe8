// The guards as tables of (input, model output) -> accepted | reason code.

#include "text/TextPolisher.h"

#include "text/PolishPolicies.h"

#include "text/TextMetrics.h"
#include "text/TextPolisherFake.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::PolisherFixture;

// The guards return a reason code when they refuse and no value when they accept, so a row
// expecting this passes only if nothing objected. An empty string would be a different value and
// would not match.
const std::optional<QString> kAccepted = std::nullopt;

// Repeats one word with single spaces, so a text's word count is exactly the argument; a count of
// 0 gives an empty string. The default word has no digit and no capital, which leaves length as
// the thing that varies in the compression cases.
QString guardWordsOf(int count, const QString& word = QStringLiteral("ship"))
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << word;
    return words.join(QLatin1Char(' '));
}

// Every row passes its deterministic text as both references, so a refusal comes back without the
// deterministic prefix, and passes nothing for comparison, so the quality judgement stays out of
// this table.
TEST(TextPolisherGuards, CloudCleanupGuardTable)
{
    PolisherFixture f;
    // The meaning-loss and structure judgements of the policies are stood in by two plain rules
    // here: a candidate that lost half the words, and one with a heading the original lacks.
    f.policies->meaningLoss = [](const QString& original, const QString& candidate) {
        // Multiplying instead of dividing keeps the test exact for odd counts. In the truncated
        // row 3 * 2 = 6 is below 12, so the words count as lost; 6 words of 12 would give 12 < 12
        // and pass.
        return TextMetrics::wordCount(candidate) * 2 < TextMetrics::wordCount(original);
    };
    // A heading that the original already has is not held against the candidate. The search looks
    // for the marker anywhere in the text, not just at the start of a line.
    f.policies->structured = [](const QString& original, const QString& candidate) {
        return candidate.contains(QLatin1String("## ")) && !original.contains(QLatin1String("## "));
    };
    struct Case {
        QString deterministic;
        QString candidate;
        std::optional<QString> expected;
    };
    // Each row yields a single code, so where several checks could object the expected value also
    // pins which one answers first. The rows about times, names and the speaker keep more than
    // half of the words and add no heading, so neither stub fires and the verdict must come from
    // the built-in fact checks.
    const Case cases[] = {
        // Accepted: punctuation and casing repaired, every fact kept.
        {QStringLiteral("we meet Anna in Berlin at 15:00 to plan the launch"),
         QStringLiteral("We meet Anna in Berlin at 15:00 to plan the launch."), kAccepted},
        // Truncated: 12 words down to 3, the opening gone.
        {QStringLiteral("please send the quarterly report to the finance team before friday noon"),
         QStringLiteral("Report sent already."), QStringLiteral("meaning_loss_guard")},
        // Invented structure.
        {QStringLiteral("we should review the release notes tomorrow morning"),
         QStringLiteral("## Release\nWe should review the release notes tomorrow morning."), QStringLiteral("structured_candidate_guard")},
        // A preamble the model added asks for input instead of answering.
        {QStringLiteral("short note"), QStringLiteral("Please provide the [TEXT TO PROCESS]."), QStringLiteral("repair_fact_guard")},
        // The speaker disappeared.
        {QStringLiteral("Wir treffen uns um 15 Uhr"), QStringLiteral("Treffen um 15 Uhr."), QStringLiteral("repair_fact_guard")},
        // A clock time went missing ("3 pm" and "15:00" are the same fact).
        {QStringLiteral("I call you at 3 pm about the contract"), QStringLiteral("I call you at 15:00 about the contract."), kAccepted},
        {QStringLiteral("I call you at 3 pm about the contract"), QStringLiteral("I call you in the afternoon about the contract."),
         QStringLiteral("repair_fact_guard")},
        // A proper noun lost its capital (or went away).
        {QStringLiteral("We fly to Berlin next week"), QStringLiteral("We fly to berlin next week."), QStringLiteral("repair_fact_guard")},
        // A correction marker left in the answer.
        {QStringLiteral("I take the train at 9 to Hamburg"), QStringLiteral("I take the bus, no wait, the train at 9 to Hamburg."),
         QStringLiteral("repair_fact_guard")},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the printed
    // candidate tells which row it was, since the loop itself gives no index.
    for (const Case& c : cases)
        EXPECT_EQ(f.polisher->cloudCleanupSafetyFallbackReason(c.deterministic, c.deterministic, c.candidate, std::nullopt), c.expected)
            << c.candidate.toStdString();
}

// With the shipped policies the codes depend on their real word lists and thresholds. A change in
// PolishPolicies can therefore break this table while the stubbed table above still passes.
TEST(TextPolisherGuards, CloudCleanupGuardWithTheRealPolicies)
{
    // The guard as the running application judges: the shipped clean-up policies, the
    // deterministic text as both references and the transcript for comparison, as the egress
    // guard passes them. The candidates are what models really send back.
    TextPolisher::Services services;
    // Only the policies are filled in; the other services stay as default construction leaves
    // them, which is all these guard calls need.
    services.policies = std::make_shared<PolishPolicies>();
    const TextPolisher polisher(services);
    // Most rows share this sentence so that each candidate differs from it in one respect. The
    // 16:00 row, for example, changes a single time and keeps all other words, so the refusal can
    // only come from that time.
    const QString english = QStringLiteral("we meet Anna in Berlin at 15:00 to plan the launch of the new app next week");
    // The English answer to this text keeps Anna, Berlin and the hour (15 Uhr as 3 pm), so the
    // expected code shows that a faithful translation is still refused.
    const QString german = QStringLiteral("wir treffen uns mit Anna in Berlin um 15 Uhr und planen den Start der neuen App für nächste Woche");
    struct Case {
        QString deterministic;
        QString candidate;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {english, QStringLiteral("We meet Anna in Berlin at 15:00 to plan the launch of the new app next week."), kAccepted},
        // Translated instead of cleaned, either way round.
        {QStringLiteral("we will meet Anna in Berlin at 15:00 and plan the launch with the team"),
         QStringLiteral("Wir treffen Anna um 15:00 in Berlin und planen den Start mit dem Team."), QStringLiteral("language_guard")},
        {german, QStringLiteral("We meet Anna in Berlin at 3 pm and plan the launch of the new app for next week."),
         QStringLiteral("language_guard")},
        // A refusal instead of the text.
        {english, QStringLiteral("I am an AI model and cannot help with that request."), QStringLiteral("meaning_loss_guard")},
        // Cut short.
        {english, QStringLiteral("We meet Anna."), QStringLiteral("meaning_loss_guard")},
        // A time that went missing, and one that changed.
        {english, QStringLiteral("We meet Anna in Berlin in the afternoon to plan the launch of the new app next week."),
         QStringLiteral("repair_fact_guard")},
        {english, QStringLiteral("We meet Anna in Berlin at 16:00 to plan the launch of the new app next week."),
         QStringLiteral("repair_fact_guard")},
        // Invented structure.
        {english, QStringLiteral("## Launch\n- We meet Anna in Berlin at 15:00\n- Plan the launch of the new app next week"),
         QStringLiteral("structured_candidate_guard")},
    };
    // The fourth argument is present here, so the quality comparison takes part as well. The
    // accepted row thus also shows that the shipped policies do not prefer the deterministic text
    // over a candidate that merely repairs casing and adds the full stop.
    for (const Case& c : cases)
        EXPECT_EQ(polisher.cloudCleanupSafetyFallbackReason(c.deterministic, c.deterministic, c.candidate, c.deterministic), c.expected)
            << c.candidate.toStdString();
}

// The first argument is the primary reference and the second the deterministic one. The stubs
// below answer from the reference alone or with a constant, so each code tells which reference or
// which check produced it.
TEST(TextPolisherGuards, ReferenceLabelsAndTheQualityComparison)
{
    PolisherFixture f;
    // The candidate is ignored on purpose: loss is reported exactly when the reference being
    // judged contains the marker words. In the first call only the second argument has them, in
    // the next call both do.
    f.policies->meaningLoss = [](const QString& original, const QString&) { return original.contains(QLatin1String("raw lane")); };
    // Only the deterministic reference finds the loss: its code carries the prefix.
    EXPECT_EQ(f.polisher->cloudCleanupSafetyFallbackReason(QStringLiteral("text from the primary input"),
                                                           QStringLiteral("text from the raw lane"),
                                                           QStringLiteral("text from the primary input"), std::nullopt),
              QStringLiteral("deterministic_meaning_loss_guard"));
    // Equal references judge once, without a prefix.
    EXPECT_EQ(f.polisher->cloudCleanupSafetyFallbackReason(QStringLiteral("the raw lane"), QStringLiteral("the raw lane "),
                                                           QStringLiteral("x y z"), std::nullopt),
              QStringLiteral("meaning_loss_guard"));
    // From here the loss hook is unset, and an unset hook has to count as no objection; otherwise
    // the accepted case at the end could not hold.
    f.policies->meaningLoss = {};
    // Always preferring the deterministic text makes the outcome depend solely on whether the
    // comparison is consulted at all.
    f.policies->preferDeterministic = [](const QString&, const QString&, const QString&) { return true; };
    EXPECT_EQ(f.polisher->cloudCleanupSafetyFallbackReason(QStringLiteral("ok then"), QStringLiteral("ok then"), QStringLiteral("Ok then."),
                                                           QStringLiteral("ok then")),
              QStringLiteral("deterministic_quality_guard"));
    // The texts are the same as in the call before, but without a comparison text the preference
    // is never applied, and the candidate is accepted although the stub would still vote against
    // it.
    EXPECT_EQ(f.polisher->cloudCleanupSafetyFallbackReason(QStringLiteral("ok then"), QStringLiteral("ok then"), QStringLiteral("Ok then."),
                                                           std::nullopt),
              kAccepted);
}

// The calls come in pairs on both sides of a limit: 8 words need at least 3 in the answer, 12
// words need at least 4. An off-by-one change in the rule breaks one half of a pair.
TEST(TextPolisherGuards, RepairFactGuardLengthRule)
{
    // The numbers are spelled out so that the texts contain no digits; a dropped figure would
    // otherwise be a second ground for falling back and hide the length rule.
    const QString eight = QStringLiteral("one two three four five six seven eight");
    EXPECT_TRUE(TextPolisher::shouldUseDeterministicRepairFallback(eight, eight, QStringLiteral("one two")));
    EXPECT_FALSE(TextPolisher::shouldUseDeterministicRepairFallback(eight, eight, QStringLiteral("one two three")));
    const QString twelve = eight + QStringLiteral(" nine ten eleven twelve");
    // The same three words that were enough for eight are too few for twelve, so the minimum grows
    // with the reference and is not a constant.
    EXPECT_TRUE(TextPolisher::shouldUseDeterministicRepairFallback(twelve, twelve, QStringLiteral("one two three")));
    EXPECT_FALSE(TextPolisher::shouldUseDeterministicRepairFallback(twelve, twelve, QStringLiteral("one two three four")));
    // Five mentions give three facts: 3 pm and 15:00 fall together as 15:00, 12 am becomes 00:00,
    // and 14.30 Uhr is written with a colon. The spoken form halb drei adds nothing. This common
    // form is what lets 3 pm be answered by 15:00 in the table above.
    EXPECT_EQ(TextPolisher::normalizedClockFacts(QStringLiteral("3 pm, 15:00, 12 am, 14.30 Uhr, halb drei")),
              (QSet<QString>{QStringLiteral("15:00"), QStringLiteral("00:00"), QStringLiteral("14:30")}));
}

// Three texts play a part: the input, in which the cue phrases are looked up, the validation text,
// which the answer is measured against, and the model's output.
TEST(TextPolisherGuards, ThoughtAwareGuardTable)
{
    PolisherFixture f;
    // The cue phrases come from the policies, so the test supplies its own. A text without one of
    // them has no cue, however it is worded.
    f.policies->signalPhrases = {{QStringLiteral("side note"), ThoughtAwareDictationSignal::sideNote},
                                 {QStringLiteral("final decision"), ThoughtAwareDictationSignal::finalDecision}};
    const QString input = QStringLiteral("side note: budget stays internal. We launch on Monday at 10:30 with the team.");
    // This is the input without its side note. Keeping the two apart is what makes the leak
    // visible: the budget remark exists in the input but not here.
    const QString validation = QStringLiteral("We launch on Monday at 10:30 with the team.");
    struct Case {
        QString input;
        QString output;
        std::optional<QString> expected;
    };
    // The first row uses a perfect output with an input that has no cue, so the cue check must
    // come before any judgement of quality. An answer of nothing but whitespace counts as empty.
    // 10.30 does not satisfy the fact 10:30 here, and the 12 in the team row is refused because
    // neither source text has it.
    const Case cases[] = {
        {validation, QStringLiteral("We launch on Monday at 10:30 with the team."), QStringLiteral("thought_aware_missing_cue")},
        {input, QStringLiteral(" \n "), QStringLiteral("thought_aware_empty_output")},
        {input, QStringLiteral("Deliverable_Draft: We launch on Monday at 10:30."), QStringLiteral("thought_aware_scaffold_guard")},
        {input, QStringLiteral("Side note: we launch on Monday at 10:30 with the team."), QStringLiteral("thought_aware_control_cue_guard")},
        {input, QStringLiteral("We launch on Monday at 10:30 with the team; the budget stays internal."),
         QStringLiteral("thought_aware_side_note_leak_guard")},
        {input, QStringLiteral("We launch on Monday at 10.30 with the team."), QStringLiteral("thought_aware_missing_fact_guard")},
        {input, QStringLiteral("We launch on Monday at 10:30 with the team of 12."), QStringLiteral("thought_aware_invented_fact_guard")},
        {input, QStringLiteral("We launch on Monday at 10:30 with the team."), kAccepted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.polisher->thoughtAwareSafetyFallbackReason(c.input, validation, c.output, std::nullopt, {}, std::nullopt), c.expected)
            << c.output.toStdString();

    // A German reference answered in English is a language flip.
    const QString german = QStringLiteral("final decision: Wir werden das mit der Firma besprechen und nicht vergessen");
    // The answer has 7 words for 10 and there are no digits on either side, so neither length nor
    // a lost number explains the refusal; only the language differs.
    EXPECT_EQ(f.polisher->thoughtAwareSafetyFallbackReason(german, QStringLiteral("Wir werden das mit der Firma besprechen und nicht vergessen"),
                                                           QStringLiteral("We will discuss it with the company."), std::nullopt, {},
                                                           std::nullopt),
              QStringLiteral("thought_aware_language_guard"));
    // Over-compression: 25 words without side note needs 4; with a side note 2 of 30 pass.
    const QString twentyFive = guardWordsOf(25);
    // Three words of 25 lie below the usual minimum of 4, so this passes only because the cue in
    // the input relaxes the limit.
    EXPECT_EQ(f.polisher->thoughtAwareSafetyFallbackReason(QStringLiteral("final decision: ") + twentyFive, twentyFive,
                                                           QStringLiteral("ship ship ship"), std::nullopt, {}, std::nullopt),
              kAccepted)
        << "a final decision lowers the minimum to 2 words";
    // Some cue is still required, or the verdict would be the missing cue. This signal does not
    // lower the minimum, so the usual limit of 4 shows.
    f.policies->signalPhrases.insert(QStringLiteral("unordered"), ThoughtAwareDictationSignal::unorderedThoughts);
    EXPECT_EQ(f.polisher->thoughtAwareSafetyFallbackReason(QStringLiteral("unordered ") + twentyFive, twentyFive,
                                                           QStringLiteral("ship ship ship"), std::nullopt, {}, std::nullopt),
              QStringLiteral("thought_aware_overcompression_guard"));
    // One word more than the refused answer: 4 meets the minimum, which is therefore inclusive.
    EXPECT_EQ(f.polisher->thoughtAwareSafetyFallbackReason(QStringLiteral("unordered ") + twentyFive, twentyFive,
                                                           QStringLiteral("ship ship ship ship"), std::nullopt, {}, std::nullopt),
              kAccepted);
}

// The answer has to replace the recall question with a name, and the code depends on which of the
// two name lists holds that name.
TEST(TextPolisherGuards, ThoughtAwareNameRecall)
{
    PolisherFixture f;
    f.policies->signalPhrases = {{QStringLiteral("name of"), ThoughtAwareDictationSignal::groundedNameRecall}};
    // Both people are known, but only the first is also the resolved answer to the question. That
    // difference separates an ambiguous name from an ungrounded one in the cases below.
    f.policies->trustedNames = {QStringLiteral("Anna Weber"), QStringLiteral("Jonas Brandt")};
    f.policies->resolvedNames = {QStringLiteral("Anna Weber")};
    const QString input = QStringLiteral("What is the name of our designer? Send her the mockups.");
    // The input doubles as the validation text because nothing in it has to be dropped beforehand,
    // as a side note would.
    const auto judge = [&](const QString& output) {
        return f.polisher->thoughtAwareSafetyFallbackReason(input, input, output, std::nullopt, {}, std::nullopt);
    };
    EXPECT_EQ(judge(QStringLiteral("Anna Weber is our designer. Send her the mockups.")), kAccepted);
    // The recall question left in the answer is a control cue the model should have resolved.
    EXPECT_EQ(judge(QStringLiteral("What is the name of our designer? Send her the mockups.")),
              QStringLiteral("thought_aware_control_cue_guard"));
    // Known to the policies but not the resolved name: a real person in the wrong place is refused
    // as ambiguous, not as invented.
    EXPECT_EQ(judge(QStringLiteral("Jonas Brandt is our designer. Send her the mockups.")),
              QStringLiteral("thought_aware_ambiguous_name_guard"));
    // Having the right name in the answer is not enough; a second known name beside it makes the
    // answer ambiguous again.
    EXPECT_EQ(judge(QStringLiteral("Anna Weber and Jonas Brandt are our designers. Send her the mockups.")),
              QStringLiteral("thought_aware_ambiguous_name_guard"));
    // Lena is in neither list, so there is nothing to support the name and the code is a different
    // one.
    EXPECT_EQ(judge(QStringLiteral("Lena is our designer. Send her the mockups.")), QStringLiteral("thought_aware_ungrounded_name_guard"));
}

TEST(TextPolisherGuards, FactsLanguageAndIntroChecks)
{
    // A compound figure is reported whole and in its parts: 14:30 also yields 14 and 30, and 12.05
    // also yields 12 and 05. The candidate spells its time in words, so all six are missing.
    QStringList missing = TextPolisher::missingCriticalFacts(QStringLiteral("Call me at 14:30 on 12.05."),
                                                             QStringLiteral("Call me at half past two."));
    // Sorting takes the order of discovery out of the comparison. The order is by characters, so
    // 12 comes before 12.05 and 14 before 14:30.
    std::sort(missing.begin(), missing.end());
    EXPECT_EQ(missing, (QStringList{QStringLiteral("05"), QStringLiteral("12"), QStringLiteral("12.05"), QStringLiteral("14"),
                                    QStringLiteral("14:30"), QStringLiteral("30")}));
    EXPECT_TRUE(TextPolisher::missingCriticalFacts(QStringLiteral("version 3"), QStringLiteral("since 2023")).isEmpty());
    EXPECT_TRUE(TextPolisher::looksLikeLanguageFlip(QStringLiteral("Wir werden das morgen mit dem Team besprechen und die Liste ist fertig."),
                                                    QStringLiteral("We will discuss it with the team tomorrow.")));
    // Two wordings of the same German sentence must not count as a flip; the check is about the
    // language, not about changed text.
    EXPECT_FALSE(TextPolisher::looksLikeLanguageFlip(QStringLiteral("Wir werden das morgen besprechen und die Liste ist fertig."),
                                                     QStringLiteral("Wir werden das morgen besprechen, die Liste ist fertig.")));
    // Nine intro keywords need three in the answer; one keyword falls back to a substring test.
    const QString intro = QStringLiteral("Onboarding checklist for new backend engineers covering accounts laptops access reviews");
    // Onboarding, checklist, backend and engineers make four matches, above the three needed; the
    // bare word Checklist in the next line is only one.
    EXPECT_TRUE(TextPolisher::outputPreservesIntroIntent(QStringLiteral("Onboarding checklist for backend engineers:"), intro));
    EXPECT_FALSE(TextPolisher::outputPreservesIntroIntent(QStringLiteral("Checklist:"), intro));
    EXPECT_TRUE(TextPolisher::outputPreservesIntroIntent(QStringLiteral("Einkäufe: Milch"), QStringLiteral("Einkäufe:")));
}

// Checks the pair a caller receives: the text to deliver and the reason. A refusal must bring the
// deterministic text along, so even an empty candidate ends in usable output.
TEST(TextPolisherGuards, EgressGuardOfPlainDictation)
{
    PolisherFixture f;
    f.policies->meaningLoss = [](const QString& original, const QString& candidate) {
        return TextMetrics::wordCount(candidate) * 2 < TextMetrics::wordCount(original);
    };
    TextPolisher::PlainOutputGuardInput input;
    input.rawText = QStringLiteral("we meet anna in berlin at 15:00 to plan the launch of the new app");
    // The expected fallback is produced by the same polisher from the same raw text, so the rows
    // stay valid when a rule changes the exact wording.
    const QString deterministic = f.polisher->finalizePlainDictation(input.rawText, std::nullopt, std::nullopt,
                                                                     DictionaryMode::none, false, false);
    struct Case {
        QString candidate;
        std::optional<DictationFormattingIntent> intent;
        QString expectedText;
        std::optional<QString> expectedReason;
    };
    // A candidate that differs from the deterministic text by a trailing newline is accepted and
    // comes back without it. The last two rows share one candidate: without an intent its
    // exclamation mark survives, and with the thought-aware intent the same text is refused.
    const Case cases[] = {
        {QStringLiteral(" \n "), std::nullopt, deterministic, QStringLiteral("empty_output")},
        {deterministic + QStringLiteral("\n"), std::nullopt, deterministic, kAccepted},
        {QStringLiteral("Launch."), std::nullopt, deterministic, QStringLiteral("meaning_loss_guard")},
        {QStringLiteral("We meet Anna in Berlin at 15:00 to plan the launch of the new app!"), std::nullopt,
         QStringLiteral("We meet Anna in Berlin at 15:00 to plan the launch of the new app!"), kAccepted},
        {QStringLiteral("We meet Anna in Berlin at 15:00 to plan the launch of the new app!"), DictationFormattingIntent::thoughtAware,
         deterministic, QStringLiteral("thought_aware_ambiguous_control_scope")},
    };
    // One input object serves all rows, so candidate and intent are both set on every round;
    // leaving one out would carry it over from the row before.
    for (const Case& c : cases) {
        input.candidate = c.candidate;
        input.transformationIntent = c.intent;
        const PlainDictationOutputGuardResult result = f.polisher->guardPlainDictationFinalOutput(input);
        EXPECT_EQ(result.text, c.expectedText) << c.candidate.toStdString();
        EXPECT_EQ(result.fallbackReason, c.expectedReason) << c.candidate.toStdString();
    }
    // A lost nested list: the deterministic text holds an indented numbered item.
    input.precomputedDeterministicDraft = TranscriptDraft::fromRawTranscript(QStringLiteral("1. Punkt\n  2. Unterpunkt"));
    // Words and numbers match the draft exactly and only the indent before the second item is
    // gone, so the lost nesting is the sole difference. The draft set above is the reference here,
    // as the raw text contains no list.
    input.candidate = QStringLiteral("1. Punkt\n2. Unterpunkt");
    // The last row of the table left the thought-aware intent behind, which would bring its own
    // refusal code.
    input.transformationIntent = std::nullopt;
    EXPECT_EQ(f.polisher->guardPlainDictationFinalOutput(input).fallbackReason, QStringLiteral("nested_list_structure_guard"));
    // Five rows and the nested list make six entries, so accepted candidates leave a step too, and
    // preparing the deterministic text earlier leaves none under this name.
    EXPECT_EQ(f.stepNames().count(QStringLiteral("egress_guard")), 6);
}

// Covers when a rule-made repair may stand without a model. The last argument is a number passed
// by the caller and not measured from the texts: the seven-word sentence below is judged with 18.
TEST(TextPolisherGuards, DeterministicRepairLane)
{
    EXPECT_FALSE(TextPolisher::shouldUseInstantDeterministicRepairLane(QStringLiteral("a"), QStringLiteral("a"),
                                                                       DictationCleanupTrigger::repairMarker, 19));
    EXPECT_TRUE(TextPolisher::shouldUseInstantDeterministicRepairLane(QStringLiteral("take the bus no wait the train"),
                                                                      QStringLiteral("take the train"),
                                                                      DictationCleanupTrigger::repairMarker, 18));
    // The repair reads well and the number is far below 18, yet this marker case is refused. The
    // time repair further down, with the same word nein and the same number, is allowed under its
    // own trigger.
    EXPECT_FALSE(TextPolisher::shouldUseInstantDeterministicRepairLane(QStringLiteral("Treffen in der Nähe, nein im Büro"),
                                                                       QStringLiteral("Treffen im Büro"),
                                                                       DictationCleanupTrigger::repairMarker, 6));
    // Both times are still in the repaired text, so the correction was not resolved. The next call
    // differs only in having dropped the withdrawn 3 Uhr, and that is enough to allow it.
    EXPECT_FALSE(TextPolisher::shouldUseInstantDeterministicRepairLane(QStringLiteral("um 3 Uhr, nein um 4 Uhr"),
                                                                       QStringLiteral("um 3 Uhr um 4 Uhr"),
                                                                       DictationCleanupTrigger::timeRepairMarker, 6));
    EXPECT_TRUE(TextPolisher::shouldUseInstantDeterministicRepairLane(QStringLiteral("um 3 Uhr, nein um 4 Uhr"),
                                                                      QStringLiteral("um 4 Uhr"),
                                                                      DictationCleanupTrigger::timeRepairMarker, 6));
    // For ten words two are too few and three suffice. The last call keeps eight, so length cannot
    // be the reason there: the marker no wait is still in the text.
    const QString ten = QStringLiteral("one two three four five six seven eight nine ten");
    EXPECT_FALSE(TextPolisher::isUsableDeterministicRepairText(QStringLiteral("one two"), ten));
    EXPECT_TRUE(TextPolisher::isUsableDeterministicRepairText(QStringLiteral("one two three"), ten));
    EXPECT_FALSE(TextPolisher::isUsableDeterministicRepairText(QStringLiteral("take the bus no wait the train please"), ten));
}

// These are the texts delivered when no structured model answer can be used. The same sentence
// goes through each intent, so what differs is the frame around it, while the capital and the full
// stop are the same throughout.
TEST(TextPolisherGuards, StructuredFallbackByIntent)
{
    PolisherFixture f;
    const auto fallback = [&](DictationFormattingIntent intent) {
        return f.polisher->fallbackStructuredDictationOutput(QStringLiteral("the export button does nothing"),
                                                            DictationFormattingDecision{intent, DictationFormattingConfidence::high, {}},
                                                            false);
    };
    EXPECT_EQ(fallback(DictationFormattingIntent::plainParagraph), QStringLiteral("The export button does nothing."));
    EXPECT_EQ(fallback(DictationFormattingIntent::bugReport), QStringLiteral("**Problembeschreibung:**\n\nThe export button does nothing."));
    EXPECT_EQ(fallback(DictationFormattingIntent::developmentPrompt), QStringLiteral("## Request\n\nThe export button does nothing."));
    EXPECT_EQ(fallback(DictationFormattingIntent::featureRequestOrChangeRequest),
              QStringLiteral("## Change Request\n\nThe export button does nothing."));
    // Set only now, so the calls above ran without any cue phrase.
    f.policies->signalPhrases = {{QStringLiteral("side note"), ThoughtAwareDictationSignal::sideNote}};
    // The whole input is a side note, which leaves nothing to deliver, so a caller has to expect
    // an empty result. Qt compares null and empty strings as equal, so the check does not tell the
    // two apart.
    EXPECT_EQ(f.polisher->fallbackStructuredDictationOutput(QStringLiteral("side note: it is late"),
                                                           DictationFormattingDecision{DictationFormattingIntent::thoughtAware,
                                                                                       DictationFormattingConfidence::high, {}},
                                                           false),
              QString());
}

}  // namespace
}  // namespace ploxen
