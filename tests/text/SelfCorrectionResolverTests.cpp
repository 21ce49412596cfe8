#include "text/SelfCorrectionResolver.h"

#include "TextCaseTable.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using testing::expectTextCases;

QString resolved(const QString& text)
{
    return SelfCorrectionResolver::resolveSelfCorrections(text);
}

QString germanMarkerless(const QString& text)
{
    return SelfCorrectionResolver::applyGermanMarkerlessIntentSlotRepairs(text, [](const QString&) { return false; });
}

TEST(SelfCorrectionResolver, EnglishCorrections)
{
    expectTextCases(resolved, {
        {"Reserve it for Friday, no, Saturday.", "Reserve it for Saturday."},
        {"Remind me tomorrow, no, the day after tomorrow.", "Remind me the day after tomorrow."},
        {"Book a table for tomorrow, sorry, for the day after tomorrow.", "Book a table for the day after tomorrow."},
        {"Move it to next week, I mean this Friday at 3 pm.", "Move it to this Friday at 3 pm."},
        {"Call me at 3 pm, sorry, 4 pm.", "Call me at 4 pm."},
        // The spelled-number pass of the chain turns the kept count into digits.
        {"Table for two people, no, for four people.", "Table for 4 people."},
        {"Send it to marketing, I mean to sales.", "Send it to sales."},
        {"Meet me at 9, no, at 10:30 in the morning.", "Meet me at 10:30am."},
    });
}

// A two-word marker said without commas: its first word ("no" of "no wait") is part of the
// marker, so nothing of it is left behind in the corrected text.
TEST(SelfCorrectionResolver, ATwoWordMarkerLeavesNoWordBehind)
{
    expectTextCases(resolved, {
        {"meet at 5 no wait 6", "meet at 6"},
        {"meet at 5 no wait 6 tomorrow", "meet at 6 tomorrow"},
        {"Call Anna on Monday no wait Tuesday", "Call Anna on Tuesday"},
        {"the budget is 40 scratch that 50 dollars", "the budget is 50 dollars"},
    });
}

// Markers said one after another ("sorry, I mean", "no wait, sorry") and a restatement after
// them ("actually, make that") are one correction: the old value and every word of the correction
// go, and only the new value stays; a correction no rule takes leaves every word as said.
TEST(SelfCorrectionResolver, ACorrectionIsAppliedWholeOrNotAtAll)
{
    expectTextCases(resolved, {
        {"meet on Monday, sorry, I mean Friday", "meet on Friday"},
        {"Send it to Anna, no, sorry, to Ben.", "Send it to Ben."},
        {"Call me at 3 pm, no wait, sorry, 4 pm.", "Call me at 4 pm."},
        {"The budget is 40, sorry, I mean 50 dollars.", "The budget is 50 dollars."},
        {"buy milk, actually make that oat milk", "buy oat milk"},
        {"Book the room for Tuesday, no, actually, make it Thursday.", "Book the room for Thursday."},
        {"The call is at 10, sorry, change that to 11.", "The call is at 11."},
        // The repeated "um" is stage 0's to collapse, as with one marker.
        {"Ich komme um 3 Uhr, nein, ich meine, um 4 Uhr.", "Ich komme um um 4 Uhr."},
        {"We went through every slide of the quarterly budget review in detail today, sorry, I mean the whole marketing plan",
         "We went through every slide of the quarterly budget review in detail today, sorry, I mean the whole marketing plan"},
    });
}

TEST(SelfCorrectionResolver, GermanCorrections)
{
    expectTextCases(resolved, {
        {"Ich komme um 3, nein, um 4 Uhr.", "Ich komme um 4 Uhr."},
        {"Ich komme um 15 Uhr, nein, 16 Uhr.", "Ich komme um 16 Uhr."},
        {"Ich komme um 15 Uhr, nein, ich meine 16 Uhr.", "Ich komme um 16 Uhr."},
        {"Wir treffen uns um 3 Uhr, nein, um 4 Uhr.", "Wir treffen uns um um 4 Uhr."},
        {"Das Meeting ist morgen, doch, übermorgen.", "Das Meeting ist übermorgen."},
        {"Wir treffen uns morgen, nein, übermorgen.", "Wir treffen uns übermorgen."},
        {"Das Meeting ist doch morgen.", "Das Meeting ist doch morgen."},
        {"Gib mir den Hammer, nein, den Schraubenzieher.", "Gib mir den Schraubenzieher."},
        {"Wir nehmen den Zug um 8, warte, den Bus um 9.", "Wir nehmen den Bus um 9."},
        {"Wir treffen uns in der Stadt, nein, im Park um 3 Uhr.", "Wir treffen uns im Park um 3 Uhr."},
        {"Wir treffen uns um 14 Uhr. Quatsch, 15 Uhr im Büro.", "Wir treffen uns um 15 Uhr im Büro."},
        {"Ähm, nein, ich komme morgen.", "Ähm, nein, ich komme morgen."},
        {"Bitte schreib wörtlich: nein, sorry, nein", "Bitte schreib wörtlich: nein, sorry, nein"},
    });
}

TEST(SelfCorrectionResolver, FalseStartsKeepTheRestart)
{
    expectTextCases(resolved, {
        {"Ich habe die Datei gespeichert ich habe die Datei gespeichert und geschlossen.",
         "ich habe die Datei gespeichert und geschlossen."},
        {"Wir können das morgen wir können das morgen gemeinsam besprechen.",
         "wir können das morgen gemeinsam besprechen."},
        {"Ich gehe ich gehe nach Hause.", "Ich gehe ich gehe nach Hause."},
        {"Erster Satz bleibt.\nI saved the file I saved the file and closed it!",
         "Erster Satz bleibt.\nI saved the file and closed it!"},
    });
}

// Words that double as markers ("rather", "wait", "doch", "instead") stay in plain sentences;
// the same words set off as a correction still correct.
TEST(SelfCorrectionResolver, OrdinaryWordsThatAreMarkersDoNotCutSentences)
{
    expectTextCases(resolved, {
        {"I would rather go home.", "I would rather go home."},
        {"Please wait here for me.", "Please wait here for me."},
        {"I went to school instead of work today.", "I went to school instead of work today."},
        {"Ich war mit ihm, doch das war langweilig.", "Ich war mit ihm, doch das war langweilig."},
        {"Das ist anders als geplant, aber gut.", "Das ist anders als geplant, aber gut."},
        {"I would like tea, rather, coffee.", "I would like coffee."},
        {"Hallo, ich komme um 3, nein, 4 Uhr.", "Hallo, ich komme um 4 Uhr."},
    });
}

TEST(SelfCorrectionResolver, DictatedLineBreaksSurviveTheChains)
{
    EXPECT_EQ(resolved(QStringLiteral("Erste Zeile\nReserve it for Friday, no, Saturday.\n\nEnde")),
              QStringLiteral("Erste Zeile\nReserve it for Saturday.\n\nEnde"));
}

TEST(SelfCorrectionResolver, SlotRulePairs)
{
    const QString m = SelfCorrectionResolver::canonicalMarkerPattern();
    auto english = [&](const QString& t) { return SelfCorrectionResolver::applyEnglishIntentSlotRepairPairs(t, m); };
    auto german = [&](const QString& t) { return SelfCorrectionResolver::applyGermanIntentSlotRepairPairs(t, m); };
    expectTextCases(english, {
        {"for two people, no, four people", "for four people"},
        {"Send the invite to Marketing, no, to Sales.", "Send the invite to Sales."},
        {"Move it to next week, I mean this Friday at 3 pm.", "Move it to this Friday at 3 pm."},
        {"I'm going to school no matter what.", "I'm going to school no matter what."},
        {"I talked to him, actually about work.", "I talked to him, actually about work."},
    });
    expectTextCases(german, {
        {"morgen, nein, übermorgen", "übermorgen"},
        {"am Montag, nein, am Dienstag", "am Dienstag"},
        {"um 15 Uhr, nein, um 16 Uhr", "um 16 Uhr"},
        {"Ich war mit ihm, doch das war gut.", "Ich war mit ihm, doch das war gut."},
    });
    // Another marker pattern builds its table for the call.
    EXPECT_EQ(SelfCorrectionResolver::applyGermanIntentSlotRepairPairs(QStringLiteral("morgen, bzw übermorgen"), QStringLiteral("bzw")),
              QStringLiteral("übermorgen"));
    expectTextCases(SelfCorrectionResolver::applyEnglishMarkerlessIntentSlotRepairs, {
        {"at 3... at 4 pm", "at 4 pm"},
        {"at 4 pm book a table", "at 4 pm. Book a table"},
        {"Meet with Anna no with Bert", "Meet with Bert"},
    });
}

TEST(SelfCorrectionResolver, ChainSlotRulesThroughTheResolver)
{
    expectTextCases(SelfCorrectionResolver::resolveDictationCorrectionChains, {
        {"for tomorrow, sorry, for the day after tomorrow", "for the day after tomorrow"},
        {"today at 3 pm, no wait, tomorrow at 4 pm", "tomorrow at 4 pm"},
        {"der am 5. Mai, nein, den 6. Mai, an einem Montag", "der am Montag, den 6. Mai"},
        {"3 pm, I mean 4 pm", "4 pm"},
        {"um 3, nein, um 4 Uhr", "um 4 Uhr"},
        {"den Zug um 8, warte, den Bus", "den Bus"},
        {"on Monday, with the team, sorry", "on Monday with the team, sorry"},
        {"am Montag, den 5. Mai 14 Uhr 30 Uhr. Nein, 15:30 Uhr im Büro.", "am Montag, den 5. Mai, um 15:30 Uhr im Büro."},
    });
}

TEST(SelfCorrectionResolver, FragmentCategoriesAndMerging)
{
    using C = SelfCorrectionResolver::CorrectionFragmentCategory;
    EXPECT_EQ(SelfCorrectionResolver::correctionFragmentCategory(QStringLiteral("um 15 Uhr")), C::time);
    EXPECT_EQ(SelfCorrectionResolver::correctionFragmentCategory(QStringLiteral("at 3 pm")), C::number);
    EXPECT_EQ(SelfCorrectionResolver::correctionFragmentCategory(QStringLiteral("am 3. Mai")), C::date);
    EXPECT_EQ(SelfCorrectionResolver::correctionFragmentCategory(QStringLiteral("on Friday")), C::weekday);
    EXPECT_EQ(SelfCorrectionResolver::correctionFragmentCategory(QStringLiteral("Übermorgen")), C::relativeDay);
    EXPECT_EQ(SelfCorrectionResolver::correctionFragmentCategory(QStringLiteral("the blue one")), C::shortPhrase);
    EXPECT_EQ(SelfCorrectionResolver::correctionFragmentCategory(QString()), C::unknown);
    EXPECT_TRUE(SelfCorrectionResolver::sharesCorrectionAnchor(QStringLiteral("send the file now"), QStringLiteral("send the file later")));
    EXPECT_EQ(SelfCorrectionResolver::mergedInlineCorrectionFragment(QStringLiteral("Treffen um 3 Uhr"), QStringLiteral("4 Uhr")),
              QStringLiteral("Treffen um 4 Uhr"));
}

TEST(SelfCorrectionResolver, GermanMarkerlessRepairs)
{
    expectTextCases(germanMarkerless, {
        {"Trees. Ich möchte einen Tisch reservieren.", "Ich möchte einen Tisch reservieren."},
        {"Trees sind grün", "Trees sind grün"},
        {"Ich habe einen Termin mit Stadt mit Stadtwerke um 14.30 Uhr.", "Ich habe einen Termin mit Stadtwerke um 14:30 Uhr."},
        {"Termin an Post an Postamt", "Termin an Postamt"},
        {"Termin mit Bank mit Kasse", "Termin mit Bank mit Kasse"},
        {"Termin am 3. nein am 5. Mai", "Termin am 5. Mai"},
        {"Termin am 3., nein, am 5. Mai", "Termin am 3., nein, am 5. Mai"},
        {"Wir sehen uns um 14 Uhr, um 14:30 Uhr.", "Wir sehen uns um 14:30 Uhr."},
        {"Meeting diesen Freitag 15 Uhr", "Meeting diesen Freitag um 15 Uhr"},
        {"Das ist über morgen fertig", "Das ist übermorgen fertig"},
        {"Wir wollten 14:30 Uhr los", "Wir wollten um 14:30 Uhr los"},
        {"Er stell ein Meeting mit dem Design Team", "Erstelle ein Meeting mit dem Designteam"},
        {"Das Design Team trifft sich", "Das Design Team trifft sich"},
        {"Treffen übermorgen, mit dem Team", "Treffen übermorgen mit dem Team"},
        {"um um 4 Uhr", "um 4 Uhr"},
        {"Helf mir 1e E-Mail an den DJ schreiben", "Hilf mir, eine E-Mail an den DJ schreiben"},
        {"Helf mir 1e E-Mail schreiben", "Helf mir 1e E-Mail schreiben"},
    });
    EXPECT_EQ(SelfCorrectionResolver::applyGermanMarkerlessIntentSlotRepairs(QStringLiteral("Das Design Team trifft sich"),
                                                                             [](const QString&) { return true; }),
              QStringLiteral("Das Designteam trifft sich"));
}

// Decimal numbers keep their comma, while other commas still get their space; two different
// times in a row both stay, while a restated hour keeps its minutes.
TEST(SelfCorrectionResolver, GermanMarkerlessRepairsKeepNumbersAndNamedTimes)
{
    expectTextCases(germanMarkerless, {
        {"Das kostet 3,50 Euro", "Das kostet 3,50 Euro"},
        {"Der Zins steigt um 2,5 Prozent", "Der Zins steigt um 2,5 Prozent"},
        {"Milch ,Eier,Brot", "Milch, Eier, Brot"},
        {"Wir essen um 9 Uhr. 10:30 Uhr ist das Meeting.", "Wir essen um 9 Uhr. 10:30 Uhr ist das Meeting."},
    });
}

}  // namespace
}  // namespace ploxen
