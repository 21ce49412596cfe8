#include "text/SelfCorrectionResolver.h"

#include "text/NumeralNormalizer.h"
#include "text/TextPolisher.h"

#include "TextCaseTable.h"

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>
#include <optional>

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
        // The preposition said again with the corrected time stands once.
        {"Ich komme um 3 Uhr, nein, ich meine, um 4 Uhr.", "Ich komme um 4 Uhr."},
        {"We went through every slide of the quarterly budget review in detail today, sorry, I mean the whole marketing plan",
         "We went through every slide of the quarterly budget review in detail today, sorry, I mean the whole marketing plan"},
    });
}

// A correction of a phrase of several words lines up with the end of what it corrects: the verb and
// every word said before the wrong phrase stay, whichever marker the speaker uses. The correction
// starts where its own first word was said last, or ends on a head word said before; a place or a
// recipient said after the wrong phrase stays when the correction names none of its own; a
// correction that shares no word with what came before leaves every word as said.
TEST(SelfCorrectionResolver, ACorrectedPhraseKeepsTheWordsSaidBeforeIt)
{
    const struct {
        const char* before;
        const char* wrong;
        const char* right;
    } phrases[] = {
        {"Can you bring", "the red folder", "the blue one"},
        {"Please book", "the small room", "the big conference room"},
        {"Grab", "the green jacket", "the black coat"},
        {"We will take", "the early train", "the late bus"},
        {"Put the milk in", "the fridge", "the freezer"},
        {"I need", "my old laptop charger", "my phone cable"},
        {"Could you water", "the plants", "the herbs on the balcony"},
        {"Let's meet", "at the cafe", "at the library"},
    };
    const char* markers[] = {", sorry, ", ", I mean ", ", I mean, ", ", no wait, ", ", actually, ", ", or rather ",
                             ", scratch that, ", ", correction, ", ", wait, ", ", no, ", ", sorry, I mean "};
    for (const auto& phrase : phrases) {
        for (const char* marker : markers) {
            const QString said = QString::fromUtf8(phrase.before) + u' ' + QString::fromUtf8(phrase.wrong) + QString::fromUtf8(marker)
                + QString::fromUtf8(phrase.right) + u'.';
            EXPECT_EQ(resolved(said), QString::fromUtf8(phrase.before) + u' ' + QString::fromUtf8(phrase.right) + u'.')
                << "said: " << said.toStdString();
        }
    }
    expectTextCases(resolved, {
        // The head word said again: only the words in front of it are corrected.
        {"Grab the green jacket, sorry, black jacket.", "Grab the black jacket."},
        {"I'd like a large coffee, I mean small coffee.", "I'd like a small coffee."},
        // The recipient or place after the wrong thing stays.
        {"Send the contract to Ben, sorry, the invoice.", "Send the invoice to Ben."},
        {"Leave my bike at the station, no wait, my scooter.", "Leave my scooter at the station."},
        // The correction says its own place.
        {"Leave the parcel at the door, sorry, the box in the garage.", "Leave the box in the garage."},
        // Of two places the same first word was said, the later one, or the one sharing more words.
        {"Put the milk in the fridge, or rather the freezer.", "Put the milk in the freezer."},
        // Nothing in common with what was said: as said.
        {"See you at the party tonight, sorry, I have to go.", "See you at the party tonight, sorry, I have to go."},
    });
    EXPECT_EQ(SelfCorrectionResolver::mergedInlineCorrectionFragment(QStringLiteral("put the first box on the shelf by the door"),
                                                                     QStringLiteral("the second box")),
              QStringLiteral("put the second box on the shelf by the door"));
}

// A corrected clock time or length takes the place of the first with its preposition; the unit
// of the first (am or pm, o'clock, Uhr, minutes) goes right after the corrected value when that
// names none, and never after the words that follow it. A correction of another kind of time is
// applied whole, or left as said when the two do not fit.
TEST(SelfCorrectionResolver, CorrectedTimesAndLengthsKeepTheirUnitAndTheWordsAfterThem)
{
    expectTextCases(resolved, {
        // Clock times: the unit carried, the correction's own unit, none at all.
        {"remind me at 4 pm, no, make that half past 4 to pick up Leo", "remind me at half past 4 pm to pick up Leo"},
        {"remind me at 5 pm sorry 6 to water the plants", "remind me at 6 pm to water the plants"},
        {"call me at four pm, no, five about the keys", "call me at 5 pm about the keys"},
        {"meet me at 4:30 pm, sorry, 5:15 in the lobby", "meet me at 5:15 pm in the lobby"},
        {"the bus leaves at 7 o'clock, no, 8 from the station", "the bus leaves at 8 o'clock from the station"},
        {"the bus leaves at 7 o'clock, no, half past 7 from the station", "the bus leaves at half past 7 from the station"},
        {"pick me up at 4, no, 5 pm at the gate", "pick me up at 5 pm at the gate"},
        {"dinner is at 6 pm, no, at 7 tonight", "dinner is at 7 pm tonight"},
        {"we land at 9 am, sorry, noon on Friday", "we land at noon on Friday"},
        {"the call is at 10, sorry, quarter past 10 with Ben", "the call is at quarter past 10 with Ben"},
        {"Ich komme um 15 Uhr, nein, 16 zum Essen.", "Ich komme um 16 Uhr zum Essen."},
        // Lengths: the unit carried in the number the correction needs, the correction's own.
        {"remind me in 10 minutes, no, 15 minutes to stretch", "remind me in 15 minutes to stretch"},
        {"remind me in ten minutes, no, fifteen to stretch", "remind me in 15 minutes to stretch"},
        {"set a timer for 5 minutes, no, 10 minutes", "set a timer for 10 minutes"},
        {"set a timer for 2 minutes, sorry, 1 for the tea", "set a timer for 1 minute for the tea"},
        {"remind me in an hour, no, 2 to leave", "remind me in 2 hours to leave"},
        {"remind me in half an hour, no, 45 to check the oven", "remind me in 45 minutes to check the oven"},
        {"I'll be there in 10 minutes, no, 20 minutes tops.", "I'll be there in 20 minutes tops."},
        {"the film runs for 2 hours, no, 3 hours and a half", "the film runs for 3 hours and a half"},
        {"Erinnere mich in 10 Minuten, nein, 20 an den Ofen.", "Erinnere mich in 20 Minuten an den Ofen."},
        // Another kind of time with its own preposition replaces the first whole.
        {"remind me at 4 pm, no, in 20 minutes to call Anna", "remind me in 20 minutes to call Anna"},
        // Kinds that do not fit, without a preposition to say which is meant: as said.
        {"remind me in a couple of hours, no, 3 to call Anna", "remind me in a couple of hours, no, 3 to call Anna"},
        // Days: the words after the first day go when the correction says its own.
        {"remind me on Monday at 9, no, Tuesday at 10 to call the bank", "remind me on Tuesday at 10 to call the bank"},
        {"remind me Monday at 9, no, Tuesday", "remind me Tuesday at 9"},
        // Other units the same way: after the corrected value, never at the end.
        {"We need 4 chairs, no, 6 for the party.", "We need 6 chairs for the party."},
        {"We need 4 chairs, no, 6 chairs for the party.", "We need 6 chairs for the party."},
        {"The budget is 40 for Q1, sorry, 50 for Q2.", "The budget is 50 for Q2."},
    });
}

// Corrections that restate more than one slot, as people say them: a count with its day, a place
// with its time, a name with its time, a day with what follows it. The correction replaces exactly
// the words it restates, from where its first word or its value lines up with what was said, and
// every word said before that stays; where nothing tells which words it replaces, or where the
// words before the marker are more than the limit for a loose pair, the sentence stays as said.
// Each wording is said with every marker and every padding people put around it.
struct SpokenCorrection {
    const char* wrong;    // what was said before the marker
    const char* right;    // what was said after it
    const char* result;   // the corrected sentence; none: left as said
};

const SpokenCorrection kSpokenCorrections[] = {
    // Counts with what they count and the day or place after it.
    {"Put us down for 3 seats on Thursday", "4 seats on Friday.", "Put us down for 4 seats on Friday."},
    {"Reserve two rooms for Friday night", "three rooms for Saturday night.", "Reserve 3 rooms for Saturday night."},
    {"We need 6 chairs in the kitchen", "8 chairs in the garden.", "We need 8 chairs in the garden."},
    {"Order 2 pizzas for 7 o'clock", "3 pizzas for 8 o'clock.", "Order 3 pizzas for 8 o'clock."},
    {"Book the hall for Saturday for 40 guests", "Sunday for 50 guests.", "Book the hall for Sunday for 50 guests."},
    // Times with the place or the day around them.
    {"Pick up Leo at the school at 3", "at the park at 4.", "Pick up Leo at the park at 4."},
    {"Wake me at 6 tomorrow", "7 on Saturday.", "Wake me at 7 on Saturday."},
    {"The train to Munich leaves at 9:15", "the train to Vienna leaves at 10:20.", "the train to Vienna leaves at 10:20."},
    // Places with their time or day.
    {"Let's meet in Berlin on Monday", "in Hamburg on Tuesday.", "Let's meet in Hamburg on Tuesday."},
    {"My train gets into Leeds at 6 in the evening", "into York at 8 in the evening.", "My train gets into York at 8 in the evening."},
    // Names with their time, day or errand.
    {"Call Mike at 3", "Dave at 4.", "Call Dave at 4."},
    {"Send the slides to Anna by Friday", "to Ben by Thursday.", "Send the slides to Ben by Thursday."},
    {"Ask Tom to ring me on Monday", "ask Sara to ring me on Tuesday.", "ask Sara to ring me on Tuesday."},
    // Days with their time.
    {"The dentist is on Tuesday at 10", "Wednesday at 11.", "The dentist is on Wednesday at 11."},
    // Left as said: more than six words before the marker without a slot shape on both sides, a
    // correction that shares nothing with what came before, a count that may stand for a time.
    {"We are flying out to Rome on the 5th", "to Milan on the 6th.", nullptr},
    {"See you at the game tonight", "I have to run.", nullptr},
    {"Order pizzas for 7 o'clock", "3 pizzas.", nullptr},
};

// Corrections that narrow or widen what was said, and names corrected in an aside between commas.
// A narrowing one ("only", "just") takes back the rest of what it picks from and keeps every
// other word; one that adds ("also") corrects nothing; the comma that closes the aside goes when
// the sentence goes on, and a comma the speaker said in a list or before a clause stays.
const SpokenCorrection kNarrowedAndWidenedCorrections[] = {
    // Narrowed: a list of days, of things, of people; a thing with fewer words.
    {"The pool is shut on Monday and Tuesday", "only on Tuesday, this week.", "The pool is shut only on Tuesday, this week."},
    {"The museum is free on Saturday and Sunday", "just on Sunday.", "The museum is free just on Sunday."},
    {"The gym opens late on Monday and on Friday", "only on Friday.", "The gym opens late only on Friday."},
    {"We need eggs and flour", "only eggs.", "We need only eggs."},
    {"Pack the tent and stove", "just the tent.", "Pack just the tent."},
    {"Pick up Leo and Mia", "only Mia after school.", "Pick up only Mia after school."},
    {"Invite Tom and Sara", "just Sara, to the barbecue.", "Invite just Sara to the barbecue."},
    {"Grab the big red folder", "just the folder.", "Grab just the folder."},
    // Widened.
    {"The office is closed on Friday", "on Friday and Monday.", "The office is closed on Friday and Monday."},
    {"Invite Anna", "Anna and Ben, to the party.", "Invite Anna and Ben to the party."},
    {"We need eggs", "eggs and flour.", "We need eggs and flour."},
    // Names, days and times corrected in an aside.
    {"Ask Priya", "Nadia, to bring the extension cable.", "Ask Nadia to bring the extension cable."},
    {"Tell Tom", "Sam, to ring me back.", "Tell Sam to ring me back."},
    {"Give the keys to Mark", "Paul, before noon.", "Give the keys to Paul before noon."},
    {"Send the slides to Anna", "Ben, by Friday.", "Send the slides to Ben by Friday."},
    {"Ask Sophie", "Clara, if she can come.", "Ask Clara if she can come."},
    {"Meet me on Friday", "Saturday, to see the play.", "Meet me on Saturday to see the play."},
    {"Call me at 3", "4, about the invoice.", "Call me at 4 about the invoice."},
    // The speaker's own commas.
    {"Invite Anna", "Ben, Carl and Dana to the party.", "Invite Ben, Carl and Dana to the party."},
    {"If it rains on Friday", "Saturday, we stay home.", "If it rains on Saturday, we stay home."},
    // Left as said: an addition, a narrowing to something never said, more than six words before
    // the marker with no slot shape on both sides, a list whose first items lie before a comma.
    {"The office is closed on Monday", "also on Tuesday.", nullptr},
    {"The pool is shut on Monday and Tuesday", "only on Wednesday.", nullptr},
    {"I work from home on Mondays and Fridays", "only on Fridays.", nullptr},
    {"Load the tent, the stove and the lamp", "just the tent.", nullptr},
};

const char* const kCorrectionMarkers[] = {", sorry, ", ", I mean ", ", no wait, ", ", actually, ", ", or rather ", ", sorry, I mean ", ", no, "};

// What people say around a correction: nothing, a filler, a lead-in, a sentence before it.
const char* const kCorrectionPaddings[] = {"", "Um, ", "Okay, so ", "Right, one more thing. "};

QString padded(const char* padding, const QString& sentence)
{
    QString text = QString::fromUtf8(padding);
    // After a filler or a lead-in the sentence goes on in small letters.
    if (!text.isEmpty() && !text.endsWith(QLatin1String(". ")))
        return text + sentence.left(1).toLower() + sentence.mid(1);
    return text + sentence;
}

// Words as compared for repeats: lower case, punctuation trimmed, spelled numbers as digits.
QStringList comparedWords(const QString& text)
{
    QStringList words;
    for (QString word : NumeralNormalizer::normalizeSpelledNumberWords(text).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        while (!word.isEmpty() && !word.back().isLetterOrNumber())
            word.chop(1);
        while (!word.isEmpty() && !word.front().isLetterOrNumber())
            word.remove(0, 1);
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

QHash<QString, int> wordPairCounts(const QString& text)
{
    const QStringList words = comparedWords(text);
    QHash<QString, int> counts;
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        ++counts[words[i] + QLatin1Char(' ') + words[i + 1]];
    return counts;
}

// A phrase of two words a corrected output says more often than the text on either side of the
// marker did: both the wrong and the right words of it were kept. An output left as said says
// what was said.
std::optional<QString> phraseSaidAgain(const QString& output, const QString& before, const QString& marker, const QString& after)
{
    if (comparedWords(output) == comparedWords(before + marker + after))
        return std::nullopt;
    const QHash<QString, int> said = wordPairCounts(output);
    const QHash<QString, int> first = wordPairCounts(before);
    const QHash<QString, int> second = wordPairCounts(after);
    for (auto it = said.cbegin(); it != said.cend(); ++it) {
        if (it.value() > std::max({1, first.value(it.key()), second.value(it.key())}))
            return it.key();
    }
    return std::nullopt;
}

// Every correction of the tables above.
std::vector<SpokenCorrection> allSpokenCorrections()
{
    std::vector<SpokenCorrection> all(std::begin(kSpokenCorrections), std::end(kSpokenCorrections));
    all.insert(all.end(), std::begin(kNarrowedAndWidenedCorrections), std::end(kNarrowedAndWidenedCorrections));
    return all;
}

TEST(SelfCorrectionResolver, ACorrectionReplacesExactlyWhatItRestatesOrTheSentenceStaysAsSaid)
{
    for (const SpokenCorrection& c : allSpokenCorrections()) {
        for (const char* marker : kCorrectionMarkers) {
            for (const char* padding : kCorrectionPaddings) {
                const QString before = padded(padding, QString::fromUtf8(c.wrong));
                const QString after = QString::fromUtf8(c.right);
                const QString said = before + QString::fromUtf8(marker) + after;
                const QString expected = c.result ? padded(padding, QString::fromUtf8(c.result))
                                                  : NumeralNormalizer::normalizeSpelledNumberWords(said);
                const QString output = resolved(said);
                EXPECT_EQ(output, expected) << "said: " << said.toStdString();
                const std::optional<QString> again = phraseSaidAgain(output, before, QString::fromUtf8(marker), after);
                EXPECT_FALSE(again) << "said: " << said.toStdString() << "\nout:  " << output.toStdString() << "\nsays \""
                                    << again.value_or(QString()).toStdString() << "\" again";
            }
        }
    }
}

// The dictation's whole text pipeline, whose repairs before the resolver take some corrections
// themselves (a name corrected to a name), types the same as the resolver gives.
TEST(SelfCorrectionResolver, TheDictationPipelineTypesNarrowedAndAsideCorrectionsAsTheResolverGives)
{
    for (const SpokenCorrection& c : kNarrowedAndWidenedCorrections) {
        for (const char* marker : kCorrectionMarkers) {
            const QString said = QString::fromUtf8(c.wrong) + QString::fromUtf8(marker) + QString::fromUtf8(c.right);
            const QString expected = c.result ? QString::fromUtf8(c.result) : NumeralNormalizer::normalizeSpelledNumberWords(said);
            EXPECT_EQ(TextPolisher::shared().normalizeDictationOutput(said, false, false), expected) << "said: " << said.toStdString();
        }
    }
}

// Whatever the correction, the output never says a phrase twice that was said once on each side
// of the marker: every pairing of a wrong and a right part of the tables above, with every marker.
TEST(SelfCorrectionResolver, NoCorrectionKeepsBothTheWrongAndTheRightWords)
{
    int checked = 0;
    const std::vector<SpokenCorrection> corrections = allSpokenCorrections();
    for (const SpokenCorrection& wrong : corrections) {
        for (const SpokenCorrection& right : corrections) {
            for (const char* marker : kCorrectionMarkers) {
                const QString before = QString::fromUtf8(wrong.wrong);
                const QString after = QString::fromUtf8(right.right);
                const QString output = resolved(before + QString::fromUtf8(marker) + after);
                const std::optional<QString> again = phraseSaidAgain(output, before, QString::fromUtf8(marker), after);
                EXPECT_FALSE(again) << "said: " << (before + QString::fromUtf8(marker) + after).toStdString()
                                    << "\nout:  " << output.toStdString() << "\nsays \"" << again.value_or(QString()).toStdString()
                                    << "\" again";
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, int(corrections.size() * corrections.size() * std::size(kCorrectionMarkers)));
}

TEST(SelfCorrectionResolver, GermanCorrections)
{
    expectTextCases(resolved, {
        {"Ich komme um 3, nein, um 4 Uhr.", "Ich komme um 4 Uhr."},
        {"Ich komme um 15 Uhr, nein, 16 Uhr.", "Ich komme um 16 Uhr."},
        {"Ich komme um 15 Uhr, nein, ich meine 16 Uhr.", "Ich komme um 16 Uhr."},
        {"Wir treffen uns um 3 Uhr, nein, um 4 Uhr.", "Wir treffen uns um 4 Uhr."},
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
        // The "am" of a place or a part of the day after a German clock time stays; only one
        // that ends what was said of the time is its meridiem.
        {"um 7:30 Uhr am Bahnhof, nein, am Rathaus", "um 7:30 Uhr am Rathaus"},
        {"um 7:30 Uhr am Abend, sorry, um 8", "um 8 Uhr am Abend"},
        {"um 7:30 Uhr am, nein", "um 7:30 Uhr, nein"},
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
