/*
 * Checks how spoken list commands, shopping phrases, ordinals and quote requests turn into
 * formatted text, and above all when they must leave it alone. The tests begin with the building
 * blocks that split, clean and render items, go on to the recognition of commands before or after
 * the content, and then run the whole formatting pass over tables of input and expected output.
 * The last tests cover ordered lists, where text is first routed as none, ordered or ambiguous,
 * and then repairs to lists that are already rendered. Many cases come in pairs that differ in one
 * detail, and that detail marks the boundary of a rule.
 */
#include "text/SpokenListFormatting.h"
#include "text/TextPolisher.h"

#include "TextCaseTable.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace SpokenListFormatting;
using testing::expectTextCases;

// The environment comes from the shared polisher instead of a stub, so the tests run with the
// rules it supplies. The flag is the only difference from the developer variant below.
SpokenListFormatting::Environment polisherEnvironment()
{
    return TextPolisher::shared().makeSpokenListFormattingEnvironment(false);
}

SpokenListFormatting::Environment developerEnvironment()
{
    return TextPolisher::shared().makeSpokenListFormattingEnvironment(true);
}

// Wraps the full pass as a plain text-to-text function, the form in which the tables below use it.
// A refused command shows up as output equal to the input.
QString formatted(const QString& text)
{
    return applyExplicitDictationFormattingIntents(text, polisherEnvironment());
}

TEST(SpokenListFormatting, BodiesItemsLanguagesAndRendering)
{
    // A comma between digits is a decimal comma, not a separator, and "2, 5 kg" is pulled together
    // into "2,5 kg". Later items keep their leading space, because trimming is left to
    // cleanExplicitListItem.
    EXPECT_EQ(delimitedListComponents(QStringLiteral("1,5 kg Mehl, 2, 5 kg Zucker und Salz"), ListLanguageFamily::german),
              (QStringList{QStringLiteral("1,5 kg Mehl"), QStringLiteral(" 2,5 kg Zucker"), QStringLiteral(" Salz")}));
    // Both Spanish forms of "and" separate items: "y" before "leche" and "e" before "higos".
    EXPECT_EQ(delimitedListComponents(QStringLiteral("pan y leche e higos"), ListLanguageFamily::spanish),
              (QStringList{QStringLiteral("pan"), QStringLiteral(" leche"), QStringLiteral(" higos")}));
    // The language decides which word separates. "et" leaves one item under German rules and gives
    // two under French ones.
    EXPECT_EQ(delimitedListComponents(QStringLiteral("lait et pain"), ListLanguageFamily::german).size(), 1);
    EXPECT_EQ(delimitedListComponents(QStringLiteral("lait et pain"), ListLanguageFamily::french).size(), 2);

    const SpokenListFormatting::Environment dev = developerEnvironment();
    // Only the joining word, the spaces and the final dot go. "dann" is part of the item and
    // stays. The joining word is removed at the end of an item as well, as "Brot und" shows.
    EXPECT_EQ(cleanExplicitListItem(QStringLiteral(" und dann Milch. "), ListLanguageFamily::german, dev), QStringLiteral("dann Milch"));
    EXPECT_EQ(cleanExplicitListItem(QStringLiteral("et du pain"), ListLanguageFamily::french, dev), QStringLiteral("du pain"));
    EXPECT_EQ(cleanExplicitListItem(QStringLiteral("y pan"), ListLanguageFamily::spanish, dev), QStringLiteral("pan"));
    EXPECT_EQ(cleanExplicitListItem(QStringLiteral("Brot und"), ListLanguageFamily::german, dev), QStringLiteral("Brot"));

    // Detection follows fixed cue words, not the language of the whole text. "Liste" alone counts
    // as French, although German uses it too, and German needs a clearer word such as
    // "Einkaufsliste". "lista" and "ich brauche Milch" stay unknown, so code that relies on the
    // result must cope with that value.
    const struct {
        const char* text;
        ListLanguageFamily language;
    } languages[] = {
        {"Liste", ListLanguageFamily::french},       {"Einkaufsliste", ListLanguageFamily::german},
        {"Stichpunkte", ListLanguageFamily::german}, {"Aufgaben", ListLanguageFamily::german},
        {"Tasks", ListLanguageFamily::english},      {"list", ListLanguageFamily::english},
        {"erstens Brot", ListLanguageFamily::german}, {"I need eggs", ListLanguageFamily::english},
        {"necesito leche", ListLanguageFamily::spanish}, {"lista", ListLanguageFamily::unknown},
        {"ich brauche Milch", ListLanguageFamily::unknown},
    };
    for (const auto& c : languages)
        EXPECT_EQ(detectedListLanguage(QString::fromUtf8(c.text)), c.language) << c.text;

    // The heading gets a capital first letter and exactly one colon: "einkaufsliste" gains one,
    // and "Liste:" does not get a second. Without a heading, the output starts directly with the
    // first item.
    EXPECT_EQ(renderExplicitList(QStringLiteral("einkaufsliste"), {QStringLiteral("Milch"), QStringLiteral("Eier")},
                                 ExplicitDictationListStyle::bulleted),
              QStringLiteral("Einkaufsliste:\n- Milch\n- Eier"));
    EXPECT_EQ(renderExplicitList(std::nullopt, {QStringLiteral("Milch"), QStringLiteral("Eier")}, ExplicitDictationListStyle::numbered),
              QStringLiteral("1. Milch\n2. Eier"));
    EXPECT_EQ(renderExplicitList(QStringLiteral("Liste:"), {QStringLiteral("a"), QStringLiteral("b")}, ExplicitDictationListStyle::bulleted),
              QStringLiteral("Liste:\n- a\n- b"));
}

TEST(SpokenListFormatting, TrailingAndLeadingCommands)
{
    TrailingListDirective t = stripTrailingListDirective(QStringLiteral("Milch, Eier und Brot als Liste"), false);
    EXPECT_TRUE(t.explicitCommand);
    EXPECT_EQ(t.text, QStringLiteral("Milch, Eier und Brot"));
    EXPECT_EQ(t.style, ExplicitDictationListStyle::bulleted);
    // The cut also takes the comma before the command and the dot after it, so the remaining text
    // ends at "Brot".
    t = stripTrailingListDirective(QStringLiteral("Milch, Eier und Brot, als nummerierte Liste."), false);
    EXPECT_EQ(t.text, QStringLiteral("Milch, Eier und Brot"));
    EXPECT_EQ(t.style, ExplicitDictationListStyle::numbered);
    t = stripTrailingListDirective(QStringLiteral("apples, pears and plums, format it as numbered list"), false);
    EXPECT_EQ(t.language, ListLanguageFamily::english);
    EXPECT_EQ(t.style, ExplicitDictationListStyle::numbered);
    // Two items joined by "and" are enough when the command is explicit. The inline phrases tested
    // further down need more.
    EXPECT_TRUE(stripTrailingListDirective(QStringLiteral("red and blue as a list"), false).explicitCommand);
    // A letter whose lower case is longer ("İ") does not move the cut.
    EXPECT_EQ(stripTrailingListDirective(QString::fromUtf16(u"İzmir, İstanbul und Ankara als Liste"), false).text,
              QString::fromUtf16(u"İzmir, İstanbul und Ankara"));
    EXPECT_EQ(stripTrailingListDirective(QStringLiteral("lait, œufs et pain, sous forme de liste à puces"), false).language,
              ListLanguageFamily::french);
    EXPECT_EQ(stripTrailingListDirective(QStringLiteral("leche, huevos y pan, como lista con viñetas"), false).language,
              ListLanguageFamily::spanish);
    // These texts contain list words but give no order to format. They are questions, reported
    // speech ("Er sagte"), a request withdrawn in the next sentence, negated commands, and a
    // command with no content before it.
    for (const char* refused : {"Milch und Eier, als Liste?", "Sind das Stichpunkte?", "Er sagte, Milch und Eier als Liste",
                                "Milch, Eier und Brot als Liste. Nein, lass es als Prosa.", "Milch, Eier und Brot, aber keine Liste",
                                "apples, pears and plums, not as a list", "als Liste"})
        EXPECT_FALSE(stripTrailingListDirective(QString::fromUtf8(refused), false).explicitCommand) << refused;
    // This check only asks whether a command is present. "als Liste" alone therefore passes here,
    // although stripping refuses it above because no text would remain. The negated "Keine Liste"
    // fails here too.
    EXPECT_TRUE(hasExplicitListFormattingCommand(QStringLiteral("als Liste")));
    EXPECT_FALSE(hasExplicitListFormattingCommand(QStringLiteral("Keine Liste, einfach Milch, Eier und Brot")));

    auto leading = stripLeadingListDirective(QStringLiteral("Make a numbered list of apples, pears and plums"));
    ASSERT_TRUE(leading);
    EXPECT_EQ(leading->text, QStringLiteral("apples, pears and plums"));
    EXPECT_EQ(leading->style, ExplicitDictationListStyle::numbered);
    // The opening "Okay," goes away together with the command, so it does not end up in the first
    // item.
    leading = stripLeadingListDirective(QStringLiteral("Okay, make a bullet list: red, green, blue"));
    ASSERT_TRUE(leading);
    EXPECT_EQ(leading->text, QStringLiteral("red, green, blue"));
    // No colon is needed here, because the commas and "und" show where the items are. The refused
    // "Mach daraus eine Liste Milch Eier Brot" has neither.
    EXPECT_TRUE(stripLeadingListDirective(QStringLiteral("Mach daraus eine Liste Milch, Eier und Brot")));
    // Each refusal adds one obstacle to a command that otherwise looks valid: no colon or "of"
    // after "Make a list", a question mark, a doubt voiced afterwards, a relative clause among the
    // items, no separators, or a later change of mind.
    for (const char* refused : {"Make a list eggs, milk and bread", "Make this a list red, green and blue?",
                                "Make this a bullet list red, green and blue, or should I keep it as prose",
                                "Make this a bullet list the colors, which we chose, red and blue",
                                "Mach daraus eine Liste Milch Eier Brot", "Make a list: eggs, milk. Actually, keep it as prose"})
        EXPECT_FALSE(stripLeadingListDirective(QString::fromUtf8(refused))) << refused;
}

TEST(SpokenListFormatting, ExplicitFormattingPassRendersRequestedLists)
{
    // Item text keeps its case, so "apples" stays lower-case after "1.". The last four inputs are
    // refused and must come back unchanged, with no part of the command cut off.
    expectTextCases(formatted, {
        {"Mach daraus eine Liste: Milch, Eier und Brot", "- Milch\n- Eier\n- Brot"},
        {"Make a numbered list of apples, pears and plums", "1. apples\n2. pears\n3. plums"},
        {"Crea una lista numerada: leche, huevos y pan", "1. leche\n2. huevos\n3. pan"},
        {"Mets cela sous forme de liste à puces : lait, œufs et pain", "- lait\n- œufs\n- pain"},
        {"Milch, Eier und Brot, als nummerierte Liste.", "1. Milch\n2. Eier\n3. Brot"},
        {"Keine Liste, einfach Milch, Eier und Brot", "Keine Liste, einfach Milch, Eier und Brot"},
        {"Milch, Eier und Brot, aber keine Liste", "Milch, Eier und Brot, aber keine Liste"},
        {"Er sagte, Milch und Eier als Liste", "Er sagte, Milch und Eier als Liste"},
        {"Make a list: eggs, milk. Actually, keep it as prose", "Make a list: eggs, milk. Actually, keep it as prose"},
    });
}

TEST(SpokenListFormatting, InlineShoppingAndHeadingLists)
{
    expectTextCases(formatted, {
        {"Ich brauche folgende Dinge: Milch, Eier und Brot", "Liste:\n- Milch\n- Eier\n- Brot"},
        {"Heute ist ein guter Tag. Ich brauche folgende Dinge: Milch, Eier und Brot",
         "Heute ist ein guter Tag.\n\nListe:\n- Milch\n- Eier\n- Brot"},
        {"Was ich noch einkaufen muss: Milch, Eier und Brot", "Einkaufsliste:\n- Milch\n- Eier\n- Brot"},
        {"Was ich noch einkaufen muss: das weiß ich noch nicht", "Was ich noch einkaufen muss: das weiß ich noch nicht"},
        {"What I still need to buy: bananas, dog food and dish soap", "Shopping list:\n- bananas\n- dog food\n- dish soap"},
        {"What I still need to buy: milk, eggs and bread?", "What I still need to buy: milk, eggs and bread?"},
        {"I need milk and eggs", "I need milk and eggs"},
        {"we need to talk and decide", "we need to talk and decide"},
        {"I need milk, eggs and bread", "List:\n- milk\n- eggs\n- bread"},
        {"Meine Einkaufsliste: Milch, Eier, Brot", "Meine Einkaufsliste:\n- Milch\n- Eier\n- Brot"},
        {"Okay, meine Einkaufsliste: Milch, Eier, Brot", "Okay, meine Einkaufsliste: Milch, Eier, Brot"},
        {"Shopping list is milk, eggs and bread", "Shopping list is milk, eggs and bread"},
        {"Einkaufsliste Milch Eier Brot", "Einkaufsliste:\n- Milch\n- Eier\n- Brot"},
        {"Einkaufsliste: Milch", "Einkaufsliste: Milch"},
        {"Lista: leche, huevos y pan", "Lista: leche, huevos y pan"},
        {"Aufgaben: Bericht schreiben, Folien bauen", "Aufgaben: Bericht schreiben, Folien bauen"},
        {"Ich brauche folgende Dinge: Milch, Eier und Brot als nummerierte Liste", "Liste:\n1. Milch\n2. Eier\n3. Brot"},
    });
    // Five words give four items, because "Orangen Saft" is recognised as one product and kept
    // together. The other words become items of their own.
    EXPECT_EQ(splitShoppingWordsIntoItems(QStringLiteral("Milch Brot Eier Orangen Saft")),
              (QStringList{QStringLiteral("Milch"), QStringLiteral("Brot"), QStringLiteral("Eier"), QStringLiteral("Orangen Saft")}));
    // When the words cannot be divided sensibly, the result is empty instead of a partial list.
    EXPECT_EQ(splitShoppingWordsIntoItems(QStringLiteral("a b c d e f g")), std::nullopt);
}

TEST(SpokenListFormatting, QuotesAndSuppressedInstructionsFollowTheIntent)
{
    ComposedTextCommandIntent quotes;
    quotes.wantsQuotedPhrases = true;
    // What gets quoted depends on the lead-in. Text after "is" or after a colon is taken as the
    // phrase, and with neither the whole remainder is quoted. The command and its comma disappear
    // in each case.
    EXPECT_EQ(applyContextualQuoteFormattingIfNeeded(QStringLiteral("The title is Summer Nights, put that in quotes"), quotes),
              QStringLiteral("The title is \"Summer Nights\""));
    EXPECT_EQ(applyContextualQuoteFormattingIfNeeded(QStringLiteral("Note: summer nights, put that in quotes"), quotes),
              QStringLiteral("Note: \"summer nights\""));
    EXPECT_EQ(applyContextualQuoteFormattingIfNeeded(QStringLiteral("Summer Nights, put it in quotes"), quotes),
              QStringLiteral("\"Summer Nights\""));
    // Seven words without a lead-in are too long to count as a phrase, so nothing is quoted and
    // the caller gets no replacement text.
    EXPECT_EQ(applyContextualQuoteFormattingIfNeeded(QStringLiteral("one two three four five six seven, put it in quotes"), quotes),
              std::nullopt);
    // The words alone are not enough: without the intent flag the same sentence that was quoted
    // above gives no result.
    EXPECT_EQ(applyContextualQuoteFormattingIfNeeded(QStringLiteral("Summer Nights, put it in quotes"), ComposedTextCommandIntent{}),
              std::nullopt);

    // An intent with a tonality allows the trailing instruction to be cut, even when that
    // instruction asks for something else, such as a haiku. The joining comma or "und" is removed
    // with it, so no loose connector remains.
    ComposedTextCommandIntent transform;
    transform.tonality = QStringLiteral("formal");
    EXPECT_EQ(stripSuppressedTrailingTransformDirective(QStringLiteral("Dear team, the meeting moves to Friday, make it more formal"), transform),
              QStringLiteral("Dear team, the meeting moves to Friday"));
    EXPECT_EQ(stripSuppressedTrailingTransformDirective(QStringLiteral("Hello, please rewrite this as a haiku"), transform),
              QStringLiteral("Hello"));
    EXPECT_EQ(stripSuppressedTrailingTransformDirective(QStringLiteral("Wir sehen uns morgen und mach es freundlicher"), transform),
              QStringLiteral("Wir sehen uns morgen"));
    ComposedTextCommandIntent hashtags;
    hashtags.wantsHashtags = true;
    // The whole closing phrase goes, including "and emojis", although the intent only sets the
    // hashtag flag.
    EXPECT_EQ(stripSuppressedTrailingTransformDirective(QStringLiteral("Great launch today, with hashtags and emojis"), hashtags),
              QStringLiteral("Great launch today"));
}

TEST(SpokenListFormatting, OrderedListRouting)
{
    const SpokenListFormatting::Environment env = polisherEnvironment();
    // Numbers that measure something are not markers: ranges, distances and "Step one of our plan"
    // all route to none.
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("Wir treffen uns in 2 bis 3 Wochen."), env).isNone());
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("We meet in 2 to 3 weeks."), env).isNone());
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("Ich bin 5 km gelaufen und dann 10 km Rad gefahren."), env).isNone());
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("Step one of our plan is simple."), env).isNone());
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("Kapitel 1 beschreibt die Lage, Kapitel 2 die Ziele."), env).isNone());
    // Two numbered sections such as "Kapitel 1" and "Kapitel 2" mark the text as structured by
    // sections, which is why the same sentence is no ordered list above. A single "Seite 4" is not
    // enough.
    EXPECT_TRUE(isSectionStructuredDictation(QStringLiteral("Kapitel 1 beschreibt die Lage, Kapitel 2 die Ziele.")));
    EXPECT_TRUE(isSectionStructuredDictation(QStringLiteral("Version 2 and version 3")));
    EXPECT_FALSE(isSectionStructuredDictation(QStringLiteral("Seite 4")));

    const auto ordered = analyzeOrderedListRouting(QStringLiteral("Erstens Brot, zweitens Milch und drittens Eier."), env);
    // The context is read only after this assertion, since it belongs to the ordered result.
    ASSERT_TRUE(ordered.isOrdered());
    EXPECT_EQ(ordered.context()->items, (QStringList{QStringLiteral("Brot"), QStringLiteral("Milch"), QStringLiteral("Eier")}));
    // The "und" before the last ordinal is taken out of the items and kept separately with a
    // capital letter, so that rendering can put it back. With no words before "Erstens", there is
    // no prefix.
    EXPECT_EQ(ordered.context()->bridgeBeforeLastItem, QStringLiteral("Und"));
    EXPECT_EQ(ordered.context()->prefix, std::nullopt);

    const auto framed = extractOrderedListContext(
        QStringLiteral("Ich habe drei Punkte für das Meeting: erstens das Budget, zweitens die Planung, drittens das Personal."), env);
    ASSERT_TRUE(framed);
    // The prefix is stored without its colon, which renderOrderedDictationFrame adds again.
    EXPECT_EQ(framed->prefix, QStringLiteral("Ich habe drei Punkte für das Meeting"));

    const auto numerals = analyzeOrderedListRouting(QStringLiteral("Ich habe 3 Punkte: 1. Budget 2. Planung 3. Personal"), env);
    ASSERT_TRUE(numerals.isOrdered());
    // The 3 in "3 Punkte" is part of the introduction, not a marker, so there are three items and
    // not four.
    EXPECT_EQ(numerals.context()->items.size(), 3);

    // Two inline numbers with dots are too weak as evidence. The same two items count as a list
    // once the numbers carry a bracket or stand on separate lines.
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("1. Brot 2. Milch"), env).isNone());
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("1) Brot 2) Milch"), env).isOrdered());
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("1. Brot\n2. Milch"), env).isOrdered());
    // Ambiguous means that markers are there but the sequence does not hold. It jumps from 2 to 4
    // or from first to third, it starts at 2, or it mixes an ordinal word with a numeral.
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("1. Brot 2. Milch 4. Eier"), env).isAmbiguous());
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("Erstens X, drittens Y."), env).isAmbiguous());
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("2. Milch 3. Eier 4. Brot"), env).isAmbiguous());
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("Erstens X, und 2. Y"), env).isAmbiguous());
    // Even brackets do not help when the word after each number is a unit of time: "1) Woche" and
    // "2) Sekunden" read as amounts.
    EXPECT_FALSE(hasStrongOrderedListMarkerEvidence(QStringLiteral("1) Woche schnell laufen 2) Sekunden warten")));
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("1) Woche schnell laufen 2) Sekunden warten"), env).isNone());
}

// Numbers and ordinals inside prose are no list; the same words opening the clauses of an
// enumeration still are.
TEST(SpokenListFormatting, OrdinalsInProseStaySentences)
{
    const SpokenListFormatting::Environment env = polisherEnvironment();
    // Ordinals that describe a noun ("first car", "First prize") or merely count things must not
    // trigger a list. Each sentence is checked at three levels, the routing, the marker evidence
    // and the full pass, since a mistake in any one of them could reshape prose.
    for (const char* prose : {"My first car was red and my second car was blue.", "I have one dog and two cats.",
                              "Mein erstes Auto war rot, mein zweites blau.", "First line\nSecond line.",
                              "First line of the poem\nSecond line of the poem.", "First milk, second eggs.",
                              "First prize went to the blue team, second prize went to the red team.",
                              "Number one is the red team, number 2 is the blue team."}) {
        EXPECT_FALSE(analyzeOrderedListRouting(QString::fromUtf8(prose), env).isOrdered()) << prose;
        EXPECT_FALSE(hasStrongOrderedListMarkerEvidence(QString::fromUtf8(prose))) << prose;
        EXPECT_EQ(formatted(QString::fromUtf8(prose)), QString::fromUtf8(prose));
    }
    // Three ordinals in sequence, each opening its own clause, are accepted even without commas
    // after them.
    EXPECT_TRUE(analyzeOrderedListRouting(QStringLiteral("First we buy bread, second we call mom and third we rest."), env).isOrdered());
}

TEST(SpokenListFormatting, OrderedListRepairs)
{
    const SpokenListFormatting::Environment env = polisherEnvironment();
    // The repeated opening "Wir müssen" is dropped from both sentences, and what remains starts
    // with a capital and keeps its dot. Numbers are not used, because no order was spoken.
    EXPECT_EQ(renderRepeatedActionItemListIfNeeded(QStringLiteral("Wir müssen das Budget prüfen. Wir müssen die Planung abschließen."), env),
              QStringLiteral("- Das Budget prüfen.\n- Die Planung abschließen."));
    // "We need to" and "we must" are different openings, so there is no shared phrase to remove
    // and no list.
    EXPECT_EQ(renderRepeatedActionItemListIfNeeded(QStringLiteral("We need to buy milk and we must call mom"), env), std::nullopt);

    const OrderedListContext context{QStringLiteral("Ich habe drei Punkte für das Meeting"),
                                     {QStringLiteral("das Budget"), QStringLiteral("die Planung"), QStringLiteral("das Personal")},
                                     std::nullopt, QStringLiteral("Und")};
    // Rendering adds the colon after the prefix, and a capital and a dot to each item. The bridge
    // stands on a line of its own before the last item and does not interrupt the numbering.
    EXPECT_EQ(renderOrderedDictationFrame(context, env),
              QStringLiteral("Ich habe drei Punkte für das Meeting:\n1. Das Budget.\n2. Die Planung.\nUnd\n3. Das Personal."));

    const QString dictated =
        QStringLiteral("Ich habe drei Punkte für das Meeting: erstens das Budget, zweitens die Planung, drittens das Personal.");
    const QString bare = QStringLiteral("1. Budget\n2. Planung\n3. Personal");
    // The list has lost its spoken introduction, and the repair puts it back from the dictated
    // text. Only the start is compared, so the test leaves the wording of the items open.
    EXPECT_TRUE(repairEnumeratedDictationFraming(dictated, bare, env).startsWith(QStringLiteral("Ich habe drei Punkte für das Meeting:\n1.")));
    const QString kept = QStringLiteral("Ich habe drei Punkte für das Meeting:\n") + bare;
    // A list that already has its introduction must not get a second one, and a text without
    // numbered lines is returned as it is.
    EXPECT_EQ(repairEnumeratedDictationFraming(dictated, kept, env), kept);
    EXPECT_EQ(repairEnumeratedDictationFraming(dictated, QStringLiteral("Budget, Planung"), env), QStringLiteral("Budget, Planung"));

    // Items that begin with units of time show that the numbers were amounts and not positions.
    // The repair removes the heading and the numbers and joins the fragments with spaces. "Brot"
    // and "Milch" are real items, so that list stays.
    EXPECT_EQ(repairAccidentalNumberedFragmentList(QStringLiteral("Tasks:\n1. Woche schnell laufen\n2. Sekunden warten")),
              QStringLiteral("Woche schnell laufen Sekunden warten"));
    EXPECT_EQ(repairAccidentalNumberedFragmentList(QStringLiteral("Tasks:\n1. Brot\n2. Milch")), QStringLiteral("Tasks:\n1. Brot\n2. Milch"));

    // Three ordinals inside one numbered item become a nested list, indented by three spaces under
    // the parent. Here the "und" before the last ordinal is dropped, unlike in
    // renderOrderedDictationFrame, which prints the bridge.
    EXPECT_EQ(repairNestedSpokenOrdinalList(
                  QStringLiteral("Aufgaben:\n1. Für das Release muss ich drei Dinge erledigen: erstens die Tests reparieren, zweitens die Doku "
                                 "schreiben und drittens das Changelog pflegen."),
                  env),
              QStringLiteral("Aufgaben:\n1. Für das Release muss ich drei Dinge erledigen:\n   1. Die Tests reparieren.\n   2. Die Doku "
                             "schreiben.\n   3. Das Changelog pflegen."));
    // With only two ordinals the item is left in its spoken form, so nesting needs more than two.
    const QString twoOnly = QStringLiteral("Aufgaben:\n1. Für das Release muss ich: erstens die Tests, zweitens die Doku.");
    EXPECT_EQ(repairNestedSpokenOrdinalList(twoOnly, env), twoOnly);
}

}  // namespace
}  // namespace ploxen
