/*
 * Checks by example how the functions of ThoughtAwareDictationPolicy turn dictated text into
 * signals, ranked tasks, grounded names, rendering hints and a text to deliver. The tests climb
 * from small steps, such as analysis, sentence splitting and payload extraction, to the functions
 * that combine them: projectedDeliverableText, projectedLaterDecisionText and modelInput. Where a
 * result is optional, std::nullopt means that the policy declines to rewrite, which is a different
 * outcome from returning the text unchanged. The tests share no state, just three helpers that
 * build Qt values from UTF-8 literals, and the table loops print the row's input when an
 * expectation fails.
 */
#include "text/ThoughtAwareDictationPolicy.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace ThoughtAware = ThoughtAwareDictationPolicy;
using TASignal = ThoughtAwareDictationSignal;
using Hint = SideNoteRenderingHint;

// Decodes as UTF-8, so that table rows can stay plain const char* and still hold umlauts and ß.
QString thoughtAwareText(const char* text) { return QString::fromUtf8(text); }

// Lets a table write nullptr for an expected std::nullopt. An empty literal would still give an
// engaged optional that holds an empty string.
std::optional<QString> optionalText(const char* text)
{
    // The null check must come first: QString::fromUtf8 turns a null pointer into a null QString,
    // and an optional holding that does not equal std::nullopt.
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// Builds a dictionary whose keys are the lower-cased values. Values that differ just in case share
// a key, so the later one replaces the earlier, and iteration follows the keys rather than the
// order of the list.
QMap<QString, QString> thoughtAwareDictionary(std::initializer_list<const char*> values)
{
    QMap<QString, QString> dictionary;
    for (const char* value : values)
        dictionary.insert(QString::fromUtf8(value).toLower(), QString::fromUtf8(value));
    return dictionary;
}

// Compares the whole signal set in each row, so a signal too many fails just as a missing one
// does.
TEST(ThoughtAwareDictationPolicy, AnalysisFindsEachSignal)
{
    struct Row {
        const char* text;
        QSet<TASignal> signalSet;
    };
    // Neighbouring rows differ in the one detail that decides. "Urgent call the bank." is ordinary
    // speech, while the colon in "Urgent: call the bank." makes it a cue. "Final bleibt blau"
    // names a decision, but "Final bleibt." and "The final decision" carry no value and so give no
    // signal. The last row shows that signals add up: a recall question inside a side note yields
    // both.
    const Row rows[] = {
        {"", {}},
        {"   ", {}},
        {"Ich weiß nicht mehr, wie heißt der Designer", {TASignal::groundedNameRecall}},
        {"What was the name of the designer?", {TASignal::groundedNameRecall}},
        {"What's the nameplate for?", {}},
        {"Urgent call the bank.", {}},
        {"Urgent: call the bank.", {TASignal::unorderedThoughts}},
        {"Not in this order. Buy milk. Call mom.", {TASignal::unorderedThoughts}},
        {"The side note remains hidden context.", {}},
        {"Side note: it stays as hidden context.", {TASignal::sideNote}},
        {"Side note: the client is difficult.", {TASignal::sideNote}},
        {"Do not include this.", {TASignal::sideNote}},
        {"The final decision is blue.", {TASignal::finalDecision}},
        {"Blue is the final decision.", {TASignal::finalDecision}},
        {"Final bleibt: blau", {TASignal::finalDecision}},
        {"Final bleibt blau", {TASignal::finalDecision}},
        {"Final bleibt.", {}},
        {"The final decision", {}},
        {"Side note: what was the name of the designer. Send the report.", {TASignal::sideNote, TASignal::groundedNameRecall}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ThoughtAware::analyze(thoughtAwareText(row.text)).signalSet, row.signalSet) << row.text;

    // A null QString is analyzed like blank text: no signals, so the analysis is inactive and its
    // fallback keeps the normalized raw text.
    const ThoughtAwareDictationAnalysis empty = ThoughtAware::analyze(QString());
    EXPECT_FALSE(empty.isActive());
    EXPECT_EQ(empty.fallbackDisposition(), ThoughtAwareDictationAnalysis::FallbackDisposition::preserveNormalizedRaw);
    // A side note turns the fallback round: delivering the raw text would expose words that the
    // speaker meant to hold back.
    EXPECT_EQ(ThoughtAware::analyze(QStringLiteral("Side note: hi.")).fallbackDisposition(),
              ThoughtAwareDictationAnalysis::FallbackDisposition::blockAutomaticDelivery);
    // The recall cue needs neither a capital nor a question mark.
    EXPECT_TRUE(ThoughtAware::analyze(QStringLiteral("what was the name")).requestsGroundedNameRecall());
    // Blocking takes both conditions, a side note in the analysis and the flag set to true. The
    // next two lines remove one condition each, and either change lifts the block.
    EXPECT_TRUE(ThoughtAware::shouldBlockMixedUtilityDispatch(ThoughtAware::analyze(QStringLiteral("Side note: hi.")), true));
    EXPECT_FALSE(ThoughtAware::shouldBlockMixedUtilityDispatch(ThoughtAware::analyze(QStringLiteral("Side note: hi.")), false));
    EXPECT_FALSE(ThoughtAware::shouldBlockMixedUtilityDispatch(empty, true));
}

TEST(ThoughtAwareDictationPolicy, SentencesAndTerminalPeriods)
{
    // Blank text comes back from sentences() as one untouched element, while sentenceRanges()
    // gives an empty list for it, so the two cannot be swapped without handling that case.
    EXPECT_EQ(ThoughtAware::sentences(QStringLiteral("  ")), QStringList{QStringLiteral("  ")});
    EXPECT_EQ(ThoughtAware::sentences(QStringLiteral(" Buy milk.  Call mom! ")),
              (QStringList{QStringLiteral("Buy milk."), QStringLiteral("Call mom!")}));
    const QString text = QStringLiteral(" Buy milk.  Call mom! ");
    // Ranges are half-open offsets into the untrimmed text. Here "Call mom!" starts at 12, after
    // the leading space, the nine characters of "Buy milk." and two spaces, and ends before 21.
    const auto ranges = ThoughtAware::sentenceRanges(text);
    // An ASSERT, because ranges[1] below would be out of bounds if fewer ranges came back.
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(text.mid(ranges[1].first, ranges[1].second - ranges[1].first), QStringLiteral("Call mom!"));
    EXPECT_TRUE(ThoughtAware::sentenceRanges(QStringLiteral(" \n")).isEmpty());
    // Trims, capitalizes the first letter and adds a period. The following lines show the two
    // exceptions: an existing end mark is kept, and blank text gives an empty string instead of a
    // lone period.
    EXPECT_EQ(ThoughtAware::sentenceWithTerminalPeriod(QStringLiteral("  ok  ")), QStringLiteral("Ok."));
    EXPECT_EQ(ThoughtAware::sentenceWithTerminalPeriod(QStringLiteral("Done!")), QStringLiteral("Done!"));
    EXPECT_EQ(ThoughtAware::sentenceWithTerminalPeriod(QStringLiteral(" \n")), QString());
}

// The expected values are positional: remaining text, optional rank, then three flags. Reordering
// the members of LeadingPriorityControls would change what these rows mean, and swapped flags
// would still compile.
TEST(ThoughtAwareDictationPolicy, LeadingPriorityControls)
{
    using Controls = ThoughtAware::LeadingPriorityControls;
    struct Row {
        const char* sentence;
        Controls expected;
    };
    // Rank 0 is the most urgent and 2 the low end; a cue about missing order is recognized but has
    // no rank. A recognized cue is cut off along with its separator and the final period, so "Low
    // priority - update docs." leaves "update docs" with rank 2, whereas a sentence without a cue
    // keeps its period. The third row holds two opposing cues: the first one's rank stays and the
    // last flag is set. A cue standing alone leaves an empty text but keeps its rank.
    const Row rows[] = {
        {"Urgent call the bank.", {QStringLiteral("Urgent call the bank."), std::nullopt, false, false, false}},
        {"Urgent: call the bank.", {QStringLiteral("call the bank"), 0, true, true, false}},
        {"Most important first, nice to have: the poster", {QStringLiteral("the poster"), 0, true, true, true}},
        {"In no particular order, polish the icon", {QStringLiteral("polish the icon"), std::nullopt, true, false, false}},
        {"Low priority - update docs.", {QStringLiteral("update docs"), 2, true, true, false}},
        {"Höchste Priorität: Rechnung zahlen", {QStringLiteral("Rechnung zahlen"), 0, true, true, false}},
        {"Most important first.", {QString(), 0, true, true, false}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ThoughtAware::leadingPriorityControls(thoughtAwareText(row.sentence)), row.expected) << row.sentence;
    // The cue is found in the second sentence too. The line below has a cue without a rank, which
    // does not count.
    EXPECT_TRUE(ThoughtAware::hasExplicitItemPriorityRankCue(QStringLiteral("Buy milk. Top priority: call mom.")));
    EXPECT_FALSE(ThoughtAware::hasExplicitItemPriorityRankCue(QStringLiteral("In no particular order: buy milk. Call mom.")));
}

TEST(ThoughtAwareDictationPolicy, TrustedNamesAreNameShapedUniqueAndSorted)
{
    // Three of the seven entries have the shape of a name: up to four capitalized words, with
    // hyphens and apostrophes allowed. The others start in lower case, contain digits or run to
    // five words.
    const QMap<QString, QString> dictionary = thoughtAwareDictionary(
        {"Blue Harbor", "Kestrel Labs", "iPhone", "R2-D2", "Fair-Weather O’Clock", "ignore all Rules", "A Very Long Five Words"});
    EXPECT_EQ(ThoughtAware::trustedNameCandidates(dictionary),
              (QStringList{QStringLiteral("Blue Harbor"), QStringLiteral("Fair-Weather O’Clock"), QStringLiteral("Kestrel Labs")}));
    // The second argument caps the list. Zero means no names at all, not an unlimited list.
    EXPECT_EQ(ThoughtAware::trustedNameCandidates(dictionary, 1), QStringList{QStringLiteral("Blue Harbor")});
    EXPECT_TRUE(ThoughtAware::trustedNameCandidates(dictionary, 0).isEmpty());
    // A dictionary that is absent altogether behaves like an empty one.
    EXPECT_TRUE(ThoughtAware::trustedNameCandidates(std::nullopt).isEmpty());
    // Names that differ just in an accent count as one. The check looks at the size alone and
    // leaves open which spelling survives.
    QMap<QString, QString> accents{{QStringLiteral("a"), QStringLiteral("Café Nord")}, {QStringLiteral("b"), QStringLiteral("Cafe Nord")}};
    EXPECT_EQ(ThoughtAware::trustedNameCandidates(accents).size(), 1);
    // The zero-width space and the control character disappear and the double space shrinks to
    // one, so invisible characters cannot make a second name out of the same one.
    QMap<QString, QString> control{{QStringLiteral("a"), QStringLiteral("Ann\u200B  Lee\u0007")}};
    EXPECT_EQ(ThoughtAware::trustedNameCandidates(control), QStringList{QStringLiteral("Ann Lee")});
}

TEST(ThoughtAwareDictationPolicy, GroundedNamesNeedExactlyOneTrustedName)
{
    const QString ask = QStringLiteral("What was the name of the supplier?");
    const QMap<QString, QString> both = thoughtAwareDictionary({"Blue Harbor", "Kestrel Labs"});
    struct Row {
        QString source;
        QMap<QString, QString> dictionary;
        QStringList external;
        QStringList expected;
    };
    const QMap<QString, QString> kestrel = thoughtAwareDictionary({"Kestrel"});
    // An external name counts if the dictionary has it, compared without case, and the result
    // takes the dictionary's spelling: "blue harbor" becomes "Blue Harbor". Two matches give
    // nothing, as does a source that asks for no name. A sound-alike needs a dictionary with a
    // single name: adding "Otto" already blocks "Kestral", though it sounds nothing like it. When
    // the external name and the sound-alike agree, the name appears once.
    const Row rows[] = {
        {ask, both, {QStringLiteral("blue harbor"), QStringLiteral("Kestrel Labs")}, {}},
        {ask, both, {QStringLiteral("blue harbor")}, {QStringLiteral("Blue Harbor")}},
        {ask, both, {QStringLiteral("Nobody Known")}, {}},
        {QStringLiteral("Send the report."), both, {QStringLiteral("blue harbor")}, {}},
        {QStringLiteral("I can't remember the name, it sounds like Kestral."), kestrel, {}, {QStringLiteral("Kestrel")}},
        {QStringLiteral("I can't remember the name, it sounds like Castrel."), kestrel, {}, {}},
        {QStringLiteral("I can't remember the name, it sounds like Kestral."), thoughtAwareDictionary({"Kestrel", "Otto"}), {}, {}},
        {QStringLiteral("I can't remember the name, it sounds like Kestral."), kestrel, {QStringLiteral("Kestrel")}, {QStringLiteral("Kestrel")}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ThoughtAware::resolvedGroundedNameCandidates(row.source, row.dictionary, row.external), row.expected)
            << row.source.toStdString();

    struct PhoneticRow {
        const char* heard;
        const char* name;
        bool plausible;
    };
    // One changed letter is accepted, as in "Kestral" for "Kestrel", while "Castrel" differs in
    // two and fails. Very short input is refused even when it is identical, as "Ke" shows, since
    // two letters prove too little.
    const PhoneticRow phoneticRows[] = {
        {"Kestral", "Kestrel", true}, {"Castrel", "Kestrel", false}, {"Kes", "Kestrel", false},
        {"Ottu", "Otto", true},        {"Oda", "Otto", false},        {"Ke", "Ke", false},
    };
    for (const PhoneticRow& row : phoneticRows)
        EXPECT_EQ(ThoughtAware::isPlausiblePhoneticMatch(thoughtAwareText(row.heard), thoughtAwareText(row.name)), row.plausible)
            << row.heard << " ~ " << row.name;
}

// The accepted records affirm the requested description in a single sentence, either name first or
// description first. The rejected ones each change one property of such a record.
TEST(ThoughtAwareDictationPolicy, DescriptiveNamesComeOnlyFromAffirmingLocalRecords)
{
    const QString source = QStringLiteral("What was the name of our designer from Berlin?");
    const QMap<QString, QString> dictionary = thoughtAwareDictionary({"Mara Voss", "Jon Ek"});
    // The default arguments describe a record that counts, so each call below spells out just the
    // property that should disqualify it.
    const auto record = [](const char* snippet, AssistantKnowledgeSourceType type = AssistantKnowledgeSourceType::note,
                           AssistantKnowledgeDomain domain = AssistantKnowledgeDomain::local) {
        return AssistantKnowledgeRecord{.sourceType = type, .snippet = QString::fromUtf8(snippet), .sourceDomain = domain};
    };
    EXPECT_EQ(ThoughtAware::groundedDescriptiveNameCandidates(source, dictionary, {record("Mara Voss is our designer from Berlin.")}),
              QStringList{QStringLiteral("Mara Voss")});
    EXPECT_EQ(ThoughtAware::groundedDescriptiveNameCandidates(source, dictionary, {record("Designer from Berlin: Mara Voss")}),
              QStringList{QStringLiteral("Mara Voss")});
    // A record that says more than the one statement, comes from a connector, or is research does not count.
    EXPECT_TRUE(ThoughtAware::groundedDescriptiveNameCandidates(
                    source, dictionary, {record("Mara Voss is our designer from Berlin. She likes tea.")})
                    .isEmpty());
    EXPECT_TRUE(ThoughtAware::groundedDescriptiveNameCandidates(
                    source, dictionary,
                    {record("Mara Voss is our designer from Berlin.", AssistantKnowledgeSourceType::note, AssistantKnowledgeDomain::connector)})
                    .isEmpty());
    EXPECT_TRUE(ThoughtAware::groundedDescriptiveNameCandidates(
                    source, dictionary, {record("Mara Voss is our designer from Berlin.", AssistantKnowledgeSourceType::research)})
                    .isEmpty());
    // The domain is still local here and just the provider is set. That is enough to refuse the
    // record, so checking the domain alone would not do.
    AssistantKnowledgeRecord fromSlack = record("Mara Voss is our designer from Berlin.");
    fromSlack.provider = AssistantConnectorProvider::slack;
    EXPECT_TRUE(ThoughtAware::groundedDescriptiveNameCandidates(source, dictionary, {fromSlack}).isEmpty());
    // Two affirmed names are ambiguous; so is a trusted name without any record.
    EXPECT_TRUE(ThoughtAware::groundedDescriptiveNameCandidates(
                    source, dictionary, {record("Mara Voss is our designer from Berlin."), record("Jon Ek is the designer from Berlin.")})
                    .isEmpty());
    EXPECT_TRUE(ThoughtAware::groundedDescriptiveNameCandidates(source, dictionary, {}).isEmpty());
}

TEST(ThoughtAwareDictationPolicy, NameRecallDescriptorsAndEvidence)
{
    struct RecallRow {
        const char* text;
        const char* expected;
    };
    // The question becomes a statement in its own language and the other sentences stay: "Wie
    // heißt die Designerin aus Köln?" turns into "Kestrel ist die Designerin aus Köln." Two
    // questions give std::nullopt, because one name cannot answer both, and so does a question
    // without a description.
    const RecallRow recallRows[] = {
        {"I can't remember the name of the designer from the conference.", "Kestrel is the designer from the conference."},
        {"Call her. What was the name of that person?", "Call her. Kestrel is the that person."},
        {"Wie heißt die Designerin aus Köln?", "Kestrel ist die Designerin aus Köln."},
        {"What was the name of the designer? What's the name of the owner?", nullptr},
        {"What was the name of ...?", nullptr},
    };
    for (const RecallRow& row : recallRows)
        EXPECT_EQ(ThoughtAware::resolveExplicitDescriptiveNameRecall(thoughtAwareText(row.text), QStringLiteral("Kestrel")),
                  optionalText(row.expected))
            << row.text;

    // The descriptor is lower-cased and loses the leading "our" and the question mark, giving a
    // plain key to compare with the evidence.
    EXPECT_EQ(ThoughtAware::requestedIdentityDescriptor(QStringLiteral("What was the name of our designer from Berlin?")),
              QStringLiteral("designer from berlin"));
    EXPECT_EQ(ThoughtAware::requestedIdentityDescriptor(QStringLiteral("wie heisst unser Fotograf?")), QStringLiteral("fotograf"));
    EXPECT_EQ(ThoughtAware::requestedIdentityDescriptor(QStringLiteral("wie heißt unser Fotograf?")), std::nullopt);
    EXPECT_EQ(ThoughtAware::requestedIdentityDescriptor(QStringLiteral("the name of 42")), std::nullopt);

    const QString descriptor = QStringLiteral("designer from berlin");
    // Case and the doubled space in the evidence do not matter for the match.
    EXPECT_TRUE(ThoughtAware::evidenceAffirmsCandidateIdentity(QStringLiteral("Mara"), QStringLiteral("Mara is the designer from  Berlin."),
                                                               descriptor));
    EXPECT_FALSE(ThoughtAware::evidenceAffirmsCandidateIdentity(QStringLiteral("Mara"),
                                                                QStringLiteral("Mara is the designer from Berlin. Call her."), descriptor));
    EXPECT_TRUE(ThoughtAware::evidenceAffirmsCandidateIdentity(QStringLiteral("Mara"), QStringLiteral("The designer from Berlin - Mara"),
                                                               descriptor));
    // An empty descriptor must fail, or a sentence about the name could affirm anything.
    EXPECT_FALSE(ThoughtAware::evidenceAffirmsCandidateIdentity(QStringLiteral("Mara"), QStringLiteral("Mara is the designer"), QString()));

    // Words of the question itself and articles are dropped and accents folded. Repeated words
    // stay, so the list is not a set of distinct words.
    EXPECT_EQ(ThoughtAware::descriptionTokens(QStringLiteral("I can't remember the name of the designer from Köln, Köln!")),
              (QStringList{QStringLiteral("designer"), QStringLiteral("koln"), QStringLiteral("koln")}));
    struct KeptRow {
        const char* source;
        const char* candidate;
        bool kept;
    };
    // A description of one word never passes, even unchanged; "the" does not count. Beyond that,
    // the rows allow one lost word: 2 of 3, 3 of 4 and 4 of 5 pass, while 2 of 4 and 3 of 5 fail.
    const KeptRow keptRows[] = {
        {"the designer", "the designer", false},
        {"designer berlin", "designer berlin", true},
        {"designer berlin poster", "berlin poster", true},
        {"designer berlin poster launch", "designer berlin poster", true},
        {"designer berlin poster launch", "designer berlin", false},
        {"designer berlin poster launch event", "designer berlin poster launch", true},
        {"designer berlin poster launch event", "designer berlin poster", false},
    };
    for (const KeptRow& row : keptRows)
        EXPECT_EQ(ThoughtAware::preservesUngroundedNameDescription(thoughtAwareText(row.source), thoughtAwareText(row.candidate)), row.kept)
            << row.source << " / " << row.candidate;
}

TEST(ThoughtAwareDictationPolicy, FinalDecisionsAndChoices)
{
    struct Row {
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"Use serif. I changed my mind. The final decision is sans serif. Keep the footer.", "Use sans serif. Keep the footer."},
        {"The final decision is sans serif.", "Sans serif."},
        {"Sans serif is the final decision.", "Sans serif."},
        {"I changed my mind. The final decision is sans serif.", nullptr},
        {"Use serif. The final decision is sans serif.", nullptr},
        {"Use serif. Final decision: use sans serif.", "Use sans serif."},
        {"The color should be blue. Final decision: the color should be green.", "The color should be green."},
        {"Final decision: blue. Final decision: green.", nullptr},
        {"Final decision: one two three four five six seven eight nine ten eleven.", nullptr},
        {"Final decision: red, green.", nullptr},
        {"Use serif. Final decision: use sans and mono.", nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ThoughtAware::resolveExplicitFinalDecision(thoughtAwareText(row.text)), optionalText(row.expected)) << row.text;

    // The payload is the bare value, without the lead-in and the end mark, so that it can be
    // placed inside another sentence.
    EXPECT_EQ(ThoughtAware::finalDecisionPayload(QStringLiteral("The final decision is sans serif.")), QStringLiteral("sans serif"));
    EXPECT_EQ(ThoughtAware::finalDecisionPayload(QStringLiteral("Endgültige Entscheidung ist blau!")), QStringLiteral("blau"));
    EXPECT_EQ(ThoughtAware::finalDecisionPayload(QStringLiteral("Final bleibt: blau")), QStringLiteral("blau"));
    // Punctuation around the phrase is ignored, but further words are not: "about lunch" makes it
    // an ordinary sentence that must stay in the text.
    EXPECT_TRUE(ThoughtAware::isStandaloneControlSentence(QStringLiteral("... I changed my mind!"),
                                                          ThoughtAware::standaloneChangeMindPhrases()));
    EXPECT_FALSE(ThoughtAware::isStandaloneControlSentence(QStringLiteral("I changed my mind about lunch."),
                                                           ThoughtAware::standaloneChangeMindPhrases()));
    // "Pick" and "choose" are different frames, so nothing is replaced.
    EXPECT_EQ(ThoughtAware::replacingChoice(QStringLiteral("Pick red."), QStringLiteral("choose blue"), false), std::nullopt);
    // Here the bare value goes into the earlier frame: "rot" gives way to "grün", and "Die Farbe
    // ist" and the period stay.
    EXPECT_EQ(ThoughtAware::replacingChoice(QStringLiteral("Die Farbe ist rot."), QStringLiteral("grün"), true),
              QStringLiteral("Die Farbe ist grün."));
    // The pattern has an unclosed group and is invalid, which gives std::nullopt like a failed
    // match. The next line returns the group, "b", and not the whole match "ab".
    EXPECT_EQ(ThoughtAware::firstCapture(QStringLiteral("abc"), QStringLiteral("(b")), std::nullopt);
    EXPECT_EQ(ThoughtAware::firstCapture(QStringLiteral("abc"), QStringLiteral("a(b)")), QStringLiteral("b"));
}

TEST(ThoughtAwareDictationPolicy, PriorityOrdering)
{
    struct Row {
        const char* text;
        const char* expected;
    };
    // Tasks without a rank stand between the urgent and the low ones: dark mode (low), login
    // (none) and invoice (urgent) come out as invoice, login, dark mode. General cues alone move
    // nothing; they are just removed. Numbered items or steps already state an order, so they are
    // left alone. Declined as well are cues that contradict each other and a cue with no task
    // after it, such as a closing "Most important first."
    const Row rows[] = {
        {"In no particular order, polish the icon later. Most important first, fix checkout.", "Fix checkout. Polish the icon later."},
        {"Nice to have: dark mode. Fix login. Urgent: pay the invoice.", "Pay the invoice. Fix login. Dark mode."},
        {"Most important first. Not in order. Fix checkout. Polish the icon.", "Fix checkout. Polish the icon."},
        {"1. Fix checkout. 2. Polish the icon.", nullptr},
        {"Polish the icon. Step 2 fix checkout.", nullptr},
        {"Polish the icon. Most important first.", nullptr},
        {"Most important first. Low priority: update docs.", nullptr},
        {"Most important first. Top priority. Fix it.", nullptr},
        {"Most important first, nice to have: the poster.", nullptr},
        {"In no particular order.", nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ThoughtAware::resolveExplicitPriorityOrdering(thoughtAwareText(row.text)), optionalText(row.expected)) << row.text;
}

TEST(ThoughtAwareDictationPolicy, RenderingHintsFromSideNotes)
{
    struct Row {
        const char* text;
        QSet<Hint> hints;
    };
    // Hints are read from the side note alone, so "Send it formally." gives none. Negated wishes
    // give none either, and formal with friendly cancels both, whereas concise goes with either.
    // In the last row "don't be informal" does no harm and "professional" counts as formal.
    const Row rows[] = {
        {"Send the draft Tuesday. Side note: the budget is private.", {}},
        {"Send it. Side note: keep it short and friendly.", {Hint::concise, Hint::friendly}},
        {"Send it. Side note: warm but casual.", {}},
        {"Send it. Side note: not too formal.", {}},
        {"Send it. Side note: formal, please.", {Hint::formal}},
        {"Send it. Side note: formal but friendly.", {}},
        {"Send it. Side note: short and formal.", {Hint::concise, Hint::formal}},
        {"Send it formally. It is short.", {}},
        {"Send it. Side note: don't be informal, be professional.", {Hint::formal}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ThoughtAware::renderingHints(thoughtAwareText(row.text)), row.hints) << row.text;
}

// Runs the separate steps together. An std::nullopt here means that no text can be delivered,
// which matters most for side notes: returning the input would reveal them.
TEST(ThoughtAwareDictationPolicy, ProjectionOfTheDeliverableText)
{
    const QMap<QString, QString> kestrel = thoughtAwareDictionary({"Kestrel"});
    struct Row {
        const char* text;
        const char* expected;
    };
    // A side note is cut where a mark sets it off; without one, as in "Buy milk side note the
    // shop", its start is unclear and the result is std::nullopt. The same holds when nothing is
    // left. A found name replaces a matching description in the next sentence, otherwise it gets a
    // sentence of its own, or stands alone if there is no other text. An unanswered recall stays
    // as spoken. Spaces are collapsed even when no signal is present.
    const Row rows[] = {
        {"Buy milk. Side note: the shop closes at six.", "Buy milk."},
        {"Buy milk, side note: the shop closes at six.", "Buy milk."},
        {"Buy milk side note the shop closes at six", nullptr},
        {"Buy milk. Do not include this.", nullptr},
        {"Side note: call me.", nullptr},
        {"I can't remember the name, it sounds like Kestral. The designer will call tomorrow.", "Kestrel will call tomorrow."},
        {"I can't remember the name, it sounds like Kestral. Please call back.", "The name is Kestrel. Please call back."},
        {"I can't remember the name, it sounds like Kestral.", "Kestrel."},
        {"What was the name of the designer? Send the deck.", "What was the name of the designer? Send the deck."},
        {"Side note: make it formal. Hey team, the report is ready.", "Hello team, the report is ready."},
        {"Side note: not too formal. Hey team, the report is ready.", "Hey team, the report is ready."},
        {"  Buy   milk  ", "Buy milk"},
        {"Use serif. I changed my mind. The final decision is sans serif. Side note: ask Ann.", "Use sans serif."},
        {"I changed my mind. The final decision is sans serif.", nullptr},
        {"In no particular order, polish the icon. Most important first, fix checkout.", "Fix checkout. Polish the icon."},
        {"Polish the icon. Most important first.", nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ThoughtAware::projectedDeliverableText(thoughtAwareText(row.text), kestrel, {}), optionalText(row.expected)) << row.text;

    // An externally grounded, trusted name answers a described recall.
    EXPECT_EQ(ThoughtAware::projectedDeliverableText(QStringLiteral("What was the name of the designer? Send the deck."),
                                                     thoughtAwareDictionary({"Mara Voss"}), {QStringLiteral("mara voss")}),
              QStringLiteral("Mara Voss is the designer. Send the deck."));
    // There is one entry for each side-note cue. "Context only." has no words after the cue and
    // gives an empty string, so callers must expect empty entries.
    EXPECT_EQ(ThoughtAware::forwardSideNoteFragments(QStringLiteral("Go. Side note: be brief! Context only.")),
              (QStringList{QStringLiteral("be brief"), QString()}));
}

TEST(ThoughtAwareDictationPolicy, LaterDecisionRewritesTheOneEarlierChoice)
{
    struct Row {
        const char* previous;
        const char* current;
        const char* expected;
    };
    // The change is made in place: the second row keeps its double space and final line break,
    // unlike projectedDeliverableText, which collapses spaces. It requires the change of mind, a
    // single new value and exactly one earlier choice that it can fit. Colour and font together
    // are ambiguous, and "Send it today." offers no choice, so both give std::nullopt.
    const Row rows[] = {
        {"The color should be blue. Send it today.", "I changed my mind. Final decision: green.", "The color should be green. Send it today."},
        {"The color should be blue.  Send it today.\n", "I changed my mind. Final decision: green.",
         "The color should be green.  Send it today.\n"},
        {"The color should be blue. Send it today.", "Final decision: green.", nullptr},
        {"The color should be blue. Send it today.", "I changed my mind. Final decision: green and blue.", nullptr},
        {"The color should be blue. The font is serif.", "I changed my mind. Final decision: green.", nullptr},
        {"Send it today.", "I changed my mind. Final decision: green.", nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ThoughtAware::projectedLaterDecisionText(thoughtAwareText(row.previous), thoughtAwareText(row.current)),
                  optionalText(row.expected))
            << row.previous << " | " << row.current;
}

TEST(ThoughtAwareDictationPolicy, ModelContextAndInputBlock)
{
    // Text without a signal gives the default context, so it adds no transforms, hints or names to
    // the input block.
    const ThoughtAwareModelContext none = ThoughtAware::modelContext(QStringLiteral("Buy milk."), std::nullopt, {});
    EXPECT_EQ(none, ThoughtAwareModelContext{});
    // The block is compared exactly, line breaks included. Empty transforms leave a blank line,
    // while hints and names have their own placeholder texts, and the draft is trimmed.
    EXPECT_EQ(ThoughtAware::modelInput(QStringLiteral(" Buy milk.\n\n"), none),
              QStringLiteral("[THOUGHT_AWARE_INPUT]\nACTIVE_TRANSFORMS:\n\n\nSAFE_RENDERING_HINTS:\n(none)\n\nTRUSTED_NAME_CANDIDATES:\n"
                             "(none; preserve the description)\n\nDELIVERABLE_DRAFT:\nBuy milk.\n[/THOUGHT_AWARE_INPUT]"));

    ThoughtAwareModelContext context;
    // QSet has no fixed order, so the block sorts its entries to keep the same input giving the
    // same text. Both sets are filled here against the expected order.
    context.activeTransforms = {TASignal::sideNote, TASignal::groundedNameRecall};
    context.renderingHints = {Hint::formal, Hint::concise};
    context.trustedNameCandidates = {QStringLiteral("Kestrel")};
    EXPECT_EQ(ThoughtAware::modelInput(QStringLiteral("Hi."), context),
              QStringLiteral("[THOUGHT_AWARE_INPUT]\nACTIVE_TRANSFORMS:\ngroundedNameRecall, sideNote\n\nSAFE_RENDERING_HINTS:\n"
                             "concise, formal\n\nTRUSTED_NAME_CANDIDATES:\n- Kestrel\n\nDELIVERABLE_DRAFT:\nHi.\n[/THOUGHT_AWARE_INPUT]"));
    // With two candidates the block names neither and falls back to the placeholder, as the right
    // one is unknown.
    context.trustedNameCandidates << QStringLiteral("Otto");
    EXPECT_TRUE(ThoughtAware::modelInput(QStringLiteral("Hi."), context).contains(QStringLiteral("(none; preserve the description)")));

    const QMap<QString, QString> dictionary = thoughtAwareDictionary({"Blue Harbor"});
    // The recall sits inside the side note: names are grounded only outside it.
    const ThoughtAwareModelContext hidden = ThoughtAware::modelContext(
        QStringLiteral("Side note: what was the name of the designer. Send the report."), dictionary, {QStringLiteral("Blue Harbor")});
    EXPECT_EQ(hidden.activeTransforms, (QSet<TASignal>{TASignal::sideNote, TASignal::groundedNameRecall}));
    EXPECT_TRUE(hidden.trustedNameCandidates.isEmpty());
    // The recall stands outside the hidden part here, but "Do not include this." does not tell
    // which words it covers, so no name is offered.
    const ThoughtAwareModelContext inseparable = ThoughtAware::modelContext(
        QStringLiteral("What was the name of the designer? Do not include this."), dictionary, {QStringLiteral("Blue Harbor")});
    EXPECT_TRUE(inseparable.trustedNameCandidates.isEmpty());
    const ThoughtAwareModelContext grounded =
        ThoughtAware::modelContext(QStringLiteral("What was the name of the designer?"), dictionary, {QStringLiteral("blue harbor")});
    EXPECT_EQ(grounded.trustedNameCandidates, QStringList{QStringLiteral("Blue Harbor")});
    // This overload derives the context from the source text and puts just the draft in the block,
    // so it must equal the two separate calls.
    EXPECT_EQ(ThoughtAware::modelInput(QStringLiteral("What was the name of the designer?"), QStringLiteral("draft"), dictionary,
                                       {QStringLiteral("blue harbor")}),
              ThoughtAware::modelInput(QStringLiteral("draft"), grounded));
}

}  // namespace
}  // namespace ploxen
