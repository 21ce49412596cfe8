#include "text/CommandGrammar.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::CommandGrammar;

namespace {

// A small kind of its own: a verb with a German particle, an English phrasal verb around its
// object, a phrase that carries a text after its object, and one said only when done.
enum Meaning { water = 1, waterDone = 2, label = 3 };
enum Thing { plant = 1, lawn = 2 };

const Table& garden()
{
    static const Table table(
        {
            {Language::english, water, Mood::imperative, "water {}"},
            {Language::english, water, Mood::imperative, "give {} some water"},
            {Language::english, label, Mood::imperative, "label {} as|with ..."},
            {Language::english, waterDone, Mood::any, "{}", {Shape::done}},
            {Language::german, water, Mood::imperative, "gieß|gieße {} an"},
            {Language::german, water, Mood::infinitive, "{} angießen"},
            {Language::german, water, Mood::finite, "{} angießt"},
            {Language::german, label, Mood::imperative, "beschrifte {} mit ..."},
            {Language::german, label, Mood::infinitive, "{} ...? beschriften ...?"},
            {Language::english, label, Mood::imperative, "write ... on {} ...?"},
            {Language::english, water, Mood::imperative, "don't let me forget to water {}"},
        },
        {
            {Language::english, plant, "plant|fern"},
            {Language::english, lawn, "lawn"},
            {Language::german, plant, "pflanze|farn"},
            {Language::german, lawn, "rasen"},
        });
    return table;
}

struct ShapeCase {
    const char* said;
    Shape shape;
};

}  // namespace

// The shape is read from the clause's lead, whatever fillers stand around it; a how-to, why or when
// question, a statement and a negation are no command.
TEST(CommandGrammar, TheShapeIsTheClausesLead)
{
    const ShapeCase cases[] = {
        {"water the fern", Shape::imperative},
        {"okay so, um, water the fern", Shape::imperative},
        {"could you please water the fern", Shape::question},
        {"would you mind watering the fern", Shape::question},
        {"Kannst du bitte mal die Pflanze angießen?", Shape::question},
        {"Könnten Sie den Rasen angießen", Shape::question},
        {"I'd like you to water the lawn", Shape::wish},
        {"ich möchte, dass du den Farn angießt", Shape::wish},
        {"we'd like you to water the lawn", Shape::wish},
        {"we need the fern watered", Shape::wish},
        {"wir möchten, dass du den Farn angießt", Shape::wish},
        {"Ich hätte gern eine Pflanze", Shape::wish},
        {"I'm done with the lawn", Shape::done},
        {"ich bin mit dem Rasen fertig", Shape::done},
        {"how long is left on the lawn", Shape::stateQuestion},
        {"wie lange noch", Shape::stateQuestion},
        // Where a thing is, asked as "wo" is.
        {"where is the fern?", Shape::stateQuestion},
        {"where's my lawn", Shape::stateQuestion},
        {"wo ist der Farn?", Shape::stateQuestion},
        {"I want to know how long is left on the lawn", Shape::stateQuestion},
        {"I'd like to know what the fern needs", Shape::stateQuestion},
        {"Ich möchte wissen, wie lange der Rasen noch braucht", Shape::stateQuestion},
        {"how do I water a fern?", Shape::none},
        {"wie gieße ich den Farn an?", Shape::none},
        {"why is the lawn brown", Shape::none},
        {"I watered the fern yesterday", Shape::none},
        {"Ich habe den Rasen gegossen", Shape::none},
        {"don't water the fern", Shape::none},
        {"don't let me forget to water the fern", Shape::imperative},
        {"do not let us forget the lawn", Shape::imperative},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(name(read(QString::fromUtf8(c.said)).shape), name(c.shape)) << c.said;
}

// A phrase's words are found in their order with fillers and articles between them: a German
// separable verb and its particle apart, or the infinitive or finite verb that ends a question or
// a "dass" clause; the object wherever the phrase puts it; nothing else left over.
TEST(CommandGrammar, APhraseIsReadInEveryShapeWithFillersAnywhereAndNothingLeftOver)
{
    const struct {
        const char* said;
        std::optional<int> meaning;
        int object;
    } cases[] = {
        {"water the fern", water, plant},
        {"just water my lawn, please", water, lawn},
        {"can you give the fern some water for a sec?", water, plant},
        {"Gieß die Pflanze mal kurz an", water, plant},
        {"gieße bitte doch den Rasen an, danke", water, lawn},
        {"Könntest du den Farn angießen?", water, plant},
        {"ich möchte, dass du den Rasen angießt", water, lawn},
        {"Rasen angießen", water, lawn},
        {"I'm done with the fern", waterDone, plant},
        // The verb asked for as a gerund, the dative a frame says of us.
        {"do you mind watering the lawn?", water, lawn},
        {"would you mind giving the fern some water", water, plant},
        {"Gieß mir den Rasen an", water, lawn},
        {"Kannst du uns den Farn angießen?", water, plant},
        // Words of no phrase left over: no command.
        {"water the fern and feed the cat", std::nullopt, 0},
        {"water the fern when it is dry", std::nullopt, 0},
        // A phrase said without its particle is not the phrase.
        {"gieß den Rasen", std::nullopt, 0},
        {"the fern", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const std::optional<Match> match = garden().match(QString::fromUtf8(c.said));
        EXPECT_EQ(match.has_value(), c.meaning.has_value()) << c.said;
        if (!match || !c.meaning)
            continue;
        EXPECT_EQ(match->meaning, *c.meaning) << c.said;
        EXPECT_EQ(match->objects, QList<int>{c.object}) << c.said;
    }
}

// The carried text keeps every word as said, fillers and case included; only its edges lose the
// marks, the quotes around it and the courtesies said to us.
TEST(CommandGrammar, TheCarriedTextIsTheUsersWordsWithoutTheCourtesiesAtItsEdges)
{
    const struct {
        const char* said;
        const char* carried;
    } cases[] = {
        {"label the fern as Just Water It Monday", "Just Water It Monday"},
        {"please label the fern with \"Bitte gießen\", thanks", "Bitte gießen"},
        {"label the lawn as um, do not walk please", "do not walk"},
        {"label the fern as say thanks to Anna", "say thanks to Anna"},
        {"label the fern as tell Bob thank you", "tell Bob thank you"},
        {"label the fern as water it, thank you", "water it"},
        {"Beschrifte den Farn mit: Montag und Donnerstag gießen, danke", "Montag und Donnerstag gießen"},
        {"label the fern as 'Anna's fern'", "Anna's fern"},
        {"would you mind labelling the fern as Dry", "Dry"},
    };
    for (const auto& c : cases) {
        const std::optional<Match> match = garden().match(QString::fromUtf8(c.said));
        ASSERT_TRUE(match.has_value()) << c.said;
        EXPECT_EQ(match->carried, QString::fromUtf8(c.carried)) << c.said;
        EXPECT_EQ(match->meaning, label) << c.said;
    }
}

// What a command carries after a word set off by a mark ("Fern: …"), or after "that": the
// courtesies and hesitations said right after the frame are the frame's, unless a colon or a
// quotation mark sets them off; a mark between letters ("fern.txt") sets nothing off; the clause
// the command was read in is told, after a preamble too.
TEST(CommandGrammar, WhatACommandCarriesBeginsAfterItsFrameAndTheCourtesiesSaidWithIt)
{
    enum { about = 1, labelled = 2 };
    static const Table shed({{Language::english, about, Mood::any, "{}: ..."}, {Language::english, labelled, Mood::imperative, "label {} that? ..."}},
                            {{Language::english, plant, "fern|plant"}});
    const struct {
        const char* said;
        int meaning;  // 0: none
        const char* carried;
    } cases[] = {
        {"Fern: water twice a week", about, "water twice a week"},
        {"fern, um, please: water twice a week", about, "water twice a week"},
        {"fern water twice a week", 0, ""},
        {"fern.txt needs water", 0, ""},
        {"label the fern please, that it needs shade", labelled, "it needs shade"},
        {"label the fern, um, it needs shade", labelled, "it needs shade"},
        {"label the fern: please keep it dry", labelled, "please keep it dry"},
        {"label the fern \"please keep it dry\"", labelled, "please keep it dry"},
        {"label the fern now it needs shade", labelled, "now it needs shade"},
        {"label the fern for me that it needs shade", labelled, "it needs shade"},
    };
    for (const auto& c : cases) {
        const std::optional<Match> match = shed.match(QString::fromUtf8(c.said));
        ASSERT_EQ(match.has_value(), c.meaning != 0) << c.said;
        if (!match)
            continue;
        EXPECT_EQ(match->meaning, c.meaning) << c.said;
        EXPECT_EQ(match->carried, QString::fromUtf8(c.carried)) << c.said;
        EXPECT_EQ(match->clauseStart, 0) << c.said;
    }
    const QString said = QStringLiteral("It hasn't rained all week, label the fern that it needs water");
    const std::optional<Match> match = shed.match(said);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(said.mid(match->clauseStart), QStringLiteral("label the fern that it needs water"));
}

// A phrase may carry a text on each side of its verb ("den Farn morgen beschriften: Montag
// gießen"), each kept as a part of its own; one it may leave out is left out where nothing but
// fillers stands, and a text the phrase needs may not be missing.
TEST(CommandGrammar, APhraseCarriesATextOnEachSideOfItsVerbAndMayLeaveOneOut)
{
    const struct {
        const char* said;
        QStringList parts;
    } cases[] = {
        {"Kannst du den Farn morgen früh beschriften: Montag gießen?", {"morgen früh", "Montag gießen"}},
        {"Kannst du den Farn beschriften, Montag gießen?", {"Montag gießen"}},
        {"Kannst du den Rasen am Montag beschriften, bitte?", {"am Montag"}},
        {"Rasen mit Kreide beschriften", {"mit Kreide"}},
        // After its object a text needs no mark: "on the fern" ends the first.
        {"write Monday on the fern in chalk", {"Monday", "in chalk"}},
        {"write Monday on the fern", {"Monday"}},
    };
    for (const auto& c : cases) {
        const std::optional<Match> match = garden().match(QString::fromUtf8(c.said));
        ASSERT_TRUE(match.has_value()) << c.said;
        EXPECT_EQ(match->meaning, label) << c.said;
        EXPECT_EQ(match->carriedParts, c.parts) << c.said;
        EXPECT_EQ(match->carried, c.parts.first()) << c.said;
    }
    EXPECT_FALSE(garden().match(QStringLiteral("Kannst du den Farn beschriften?")).has_value());
    EXPECT_FALSE(garden().match(QStringLiteral("beschrifte den Farn mit, danke")).has_value());
}

// A command after a preamble is read where its clause begins; a text longer than a command is
// none.
TEST(CommandGrammar, ACommandAfterAPreambleIsReadAndProseIsNot)
{
    EXPECT_TRUE(garden().match(QStringLiteral("It hasn't rained all week. Water the lawn.")).has_value());
    EXPECT_TRUE(garden().match(QStringLiteral("I keep forgetting it, so water the fern")).has_value());
    const std::optional<Match> later = garden().match(QStringLiteral("It hasn't rained all week. Water the lawn."));
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->start, QStringLiteral("It hasn't rained all week. ").size());
    EXPECT_EQ(garden().match(QStringLiteral("water the lawn"))->start, 0);
    EXPECT_FALSE(garden().match(QStringLiteral("water the fern ") + QString(kLongestCommand, QLatin1Char('x'))).has_value());
}

// Words know where they stand in the text as said, hyphenated parts are words of their own joined
// to the one before, and digits with marks inside are one word.
TEST(CommandGrammar, WordsKeepTheirPlaceTheirMarkAndTheirJoins)
{
    const Reading reading = read(QStringLiteral("Neue To-do: um 9:15, \u201EFähre\u201C"));
    QStringList keys;
    for (const Word& word : reading.words)
        keys << word.key;
    EXPECT_EQ(keys, (QStringList{"neue", "to", "do", "um", "9:15", "fahre"}));
    EXPECT_TRUE(reading.words.at(2).joined);
    EXPECT_EQ(reading.words.at(2).markAfter, QLatin1Char(':'));
    EXPECT_EQ(reading.words.at(4).markAfter, QLatin1Char(','));
    EXPECT_EQ(reading.said.mid(reading.words.at(5).start, reading.words.at(5).end - reading.words.at(5).start), QStringLiteral("Fähre"));
    EXPECT_EQ(reading.language, Language::german);
}

// A phrase may carry two texts: the first reaches as far as the rest of the phrase lets it, never
// ending on a filler, on the phrase's next word or, before the object, on the object's article or
// first word; the object may be a noun of what is there, its words with a filler between them.
TEST(CommandGrammar, TwoCarriedTextsAndTheNounsOfWhatIsThere)
{
    enum Meaning { plantIn = 1, plantInABed = 2, assign = 3 };
    const Table beds(
        {
            {Language::english, plantInABed, Mood::imperative, "plant ... in {}"},
            {Language::english, plantIn, Mood::imperative, "plant ... in ..."},
            {Language::german, plantIn, Mood::imperative, "pflanz ... rüber? in ... ein"},
            {Language::german, assign, Mood::imperative, "weise ... {} zu"},
        },
        {});
    const PresentNouns there({{1, QStringLiteral("north bed")}, {2, QStringLiteral("greenhouse")}, {3, QStringLiteral("nord")},
                              {4, QStringLiteral("beet nord")}});
    const struct {
        const char* said;
        int meaning;
        QStringList carried;
        QList<int> objects;
    } cases[] = {
        {"plant the roses from the market in the garden", plantIn, {"the roses from the market", "the garden"}, {}},
        {"plant the roses in pots in the garden, please", plantIn, {"the roses in pots", "the garden"}, {}},
        {"plant the roses please in the garden", plantIn, {"the roses", "the garden"}, {}},
        {"plant the tomatoes in pots in the greenhouse", plantInABed, {"the tomatoes in pots"}, {2}},
        {"could you plant the roses in the north, um, bed", plantInABed, {"the roses"}, {1}},
        {"Pflanz die Rosen bitte rüber in das Beet am Zaun ein", plantIn, {"die Rosen", "das Beet am Zaun"}, {}},
        {"Weise die Rosen dem Beet Nord zu", assign, {"die Rosen"}, {4}},
    };
    for (const auto& c : cases) {
        const std::optional<Match> match = beds.match(read(QString::fromUtf8(c.said)), there);
        ASSERT_TRUE(match.has_value()) << c.said;
        EXPECT_EQ(match->meaning, c.meaning) << c.said;
        QStringList carried;
        for (const Match::Carried& text : match->carriedTexts)
            carried << text.text;
        EXPECT_EQ(carried, c.carried) << c.said;
        EXPECT_EQ(match->carried, c.carried.first()) << c.said;
        EXPECT_EQ(match->objects, c.objects) << c.said;
    }
    // Without what is there, the beds are no nouns.
    EXPECT_EQ(beds.match(QStringLiteral("plant the tomatoes in the greenhouse"))->meaning, plantIn);
}

// The nouns a text names, as a carried text holds them, in the order they stand.
TEST(CommandGrammar, TheNounsATextNamesInTheirOrder)
{
    EXPECT_EQ(garden().nounsIn(QStringLiteral("the fern by the lawn and the Pflanze")), (QList<int>{plant, lawn, plant}));
    EXPECT_TRUE(garden().nounsIn(QStringLiteral("the roses")).isEmpty());
}
