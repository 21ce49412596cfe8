/*
 * Checks how a transcript is compared with the wake phrases, how the words after the phrase are
 * cut out, and which utterances count as a stop. Matching gives back a phrase from the caller's
 * list with a confidence, even when the transcript holds a misheard spelling or the former name.
 * That listed phrase is then what the cutting is given to find its place in the same transcript.
 * The tables set accepted texts beside near misses that must stay unmatched.
 */
#include "speech/WakePhraseMatching.h"

#include "records/WakeWordConfig.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace WakePhraseMatching;

TEST(WakePhraseMatchingTests, MatchesWholePhrasesFirstThenBrandVariantsAgainstTheSensitivityThreshold)
{
    const QStringList defaults = WakeWordConfig::defaultWakePhrases();
    // A list stored while the application had its former name is used as stored.
    const QStringList stored{QStringLiteral("tuskel"), QStringLiteral("hey tuskel")};
    struct Case {
        QString transcript;
        QStringList phrases;
        float sensitivity;
        std::optional<Match> expected;
    };
    // A phrase that is the whole transcript scores 1.0, one followed by more words 0.9, and
    // variants score lower, here 0.82 or 0.76. A higher sensitivity lets weaker scores through:
    // 0.76 passes at 0.65 and fails at 0.3. A variant of the name also wakes a list that holds
    // only "computer", and is reported under that phrase because the result is taken from the
    // list.
    const QList<Case> cases{
        {QStringLiteral("Hey Ploxen, open my notes"), defaults, 0.65f, Match{QStringLiteral("hey ploxen"), 0.9f}},
        {QStringLiteral("Ploxen."), defaults, 0.65f, Match{QStringLiteral("ploxen"), 1.0f}},
        {QStringLiteral("?!"), defaults, 0.65f, std::nullopt},
        {QStringLiteral("Привет"), defaults, 0.65f, std::nullopt},
        {QStringLiteral("hey ploxens"), defaults, 0.65f, Match{QStringLiteral("ploxen"), 0.76f}},
        {QStringLiteral("hey ploxens"), defaults, 0.3f, std::nullopt},
        {QStringLiteral("hey tusker listen"), {QStringLiteral("computer")}, 0.65f, Match{QStringLiteral("computer"), 0.76f}},
        {QStringLiteral("a sentence about the weather"), defaults, 0.95f, std::nullopt},
        {QStringLiteral("Hey Tuskel, open my notes"), stored, 0.65f, Match{QStringLiteral("hey tuskel"), 0.9f}},
        {QStringLiteral("hey tuskels"), stored, 0.65f, Match{QStringLiteral("tuskel"), 0.76f}},
        {QStringLiteral("hey tusker listen"), stored, 0.65f, Match{QStringLiteral("hey tuskel"), 0.82f}},
        // The name said in a stored list of the former name's phrases wakes it too.
        {QStringLiteral("Hey Ploxen, open my notes"), stored, 0.65f, Match{QStringLiteral("hey tuskel"), 0.82f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchWakePhrase(c.transcript, c.phrases, c.sensitivity), c.expected) << c.transcript.toStdString();
}

TEST(WakePhraseMatchingTests, TheNameWakesItAsRecognisersWriteItAndOrdinarySpeechDoesNot)
{
    const QStringList defaults = WakeWordConfig::defaultWakePhrases();
    struct Case {
        QString transcript;
        std::optional<Match> expected;
    };
    // With "hey" before it a variant scores 0.82, without it 0.76, and run together as one word
    // 0.75. Edit distance alone does not decide: "ploksen" and "flaxen" are both two edits away
    // from "ploxen", yet only the first may wake.
    const QList<Case> cases{
        {QStringLiteral("hey ploxen what's the weather in Paris"), Match{QStringLiteral("hey ploxen"), 0.9f}},
        {QStringLiteral("OK Ploxen, set a timer for 5 minutes"), Match{QStringLiteral("ploxen"), 0.9f}},
        {QStringLiteral("Hey Ploxon, open my notes"), Match{QStringLiteral("hey ploxen"), 0.82f}},
        {QStringLiteral("hey ploxin"), Match{QStringLiteral("hey ploxen"), 0.82f}},
        {QStringLiteral("Hey Plaxen take a note"), Match{QStringLiteral("hey ploxen"), 0.82f}},
        {QStringLiteral("hey ploksen remind me at nine"), Match{QStringLiteral("hey ploxen"), 0.82f}},
        {QStringLiteral("Plocksen, what time is it"), Match{QStringLiteral("hey ploxen"), 0.76f}},
        {QStringLiteral("heyploxen"), Match{QStringLiteral("hey ploxen"), 0.75f}},
        // Its former name, from habit.
        {QStringLiteral("hey tuskel, take a note"), Match{QStringLiteral("hey ploxen"), 0.82f}},
        {QStringLiteral("Tuskel open my notes"), Match{QStringLiteral("hey ploxen"), 0.76f}},
        // How a general recogniser wrote "hey ploxen" in ordinary words: such words are said every day.
        {QStringLiteral("two blocks on the table"), std::nullopt},
        {QStringLiteral("the blocks in the garden"), std::nullopt},
        {QStringLiteral("hey look at the plot"), std::nullopt},
        {QStringLiteral("hey, the box and the locks"), std::nullopt},
        {QStringLiteral("her flaxen hair"), std::nullopt},
        {QStringLiteral("plox that"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchWakePhrase(c.transcript, defaults, 0.65f), c.expected) << c.transcript.toStdString();
    // The phrase passed in is the listed one, not what was heard, so the cut has to find "Hey
    // Ploxon" as its variant and drop the comma after it.
    EXPECT_EQ(extractTrailingText(QStringLiteral("Hey Ploxon, open my notes"), QStringLiteral("hey ploxen")),
              std::optional<QString>(QStringLiteral("open my notes")));
    EXPECT_EQ(extractTrailingText(QStringLiteral("hey tuskel take a note buy milk"), QStringLiteral("hey ploxen")),
              std::optional<QString>(QStringLiteral("take a note buy milk")));
}

TEST(WakePhraseMatchingTests, TrailingWordsAndStopPhrases)
{
    EXPECT_EQ(extractTrailingText(QStringLiteral("hey tuskel open notes"), QStringLiteral("hey tuskel")),
              std::optional<QString>(QStringLiteral("open notes")));
    // Nothing after the phrase gives no value rather than an empty string; the same holds when
    // only punctuation is left, as further down.
    EXPECT_FALSE(extractTrailingText(QStringLiteral("hey tuskel"), QStringLiteral("hey tuskel")));
    EXPECT_EQ(extractTrailingText(QStringLiteral("hey tuskelly go"), QStringLiteral("hey tuskel")),
              std::optional<QString>(QStringLiteral("ly go")));
    EXPECT_EQ(extractTrailingText(QStringLiteral("hey tusker play music"), QStringLiteral("hey tuskel")),
              std::optional<QString>(QStringLiteral("play music")));
    // The words after the phrase keep the form they were recognised in.
    EXPECT_EQ(extractTrailingText(QStringLiteral("Hey Tuskel, write to Müller: ça va?"), QStringLiteral("hey tuskel")),
              std::optional<QString>(QStringLiteral("write to Müller: ça va?")));
    // Punctuation between the phrase and the words goes, while capitals and accents within the
    // words stay.
    EXPECT_EQ(extractTrailingText(QStringLiteral("Hey, Tusker — Grüße an Zoë"), QStringLiteral("hey tuskel")),
              std::optional<QString>(QStringLiteral("Grüße an Zoë")));
    EXPECT_FALSE(extractTrailingText(QStringLiteral("Hey Tuskel!"), QStringLiteral("hey tuskel")));

    struct Case {
        QString text;
        bool expected;
    };
    // "Cancel" and "never mind" stop only as the whole utterance. With the name directly after the
    // verb further words are allowed, but "stop the ploxen timer" has a word between, and "stop"
    // alone is no stop phrase.
    for (const Case& c : QList<Case>{{QStringLiteral("Cancel."), true},
                                     {QStringLiteral("never mind"), true},
                                     {QStringLiteral("Stop Ploxen now"), true},
                                     {QStringLiteral("stop ploxen"), true},
                                     {QStringLiteral("Cancel Ploxen, please"), true},
                                     {QStringLiteral("Stop Tuskel now"), true},
                                     {QStringLiteral("cancel tuskel please"), true},
                                     {QStringLiteral("stop the ploxen timer"), false},
                                     {QStringLiteral("cancellation"), false},
                                     {QStringLiteral("stop"), false},
                                     // Ordinary words at the start of a real dictation are not a stop.
                                     {QStringLiteral("Cancel the 3 pm meeting"), false},
                                     {QStringLiteral("never mind the gap, it is fine"), false}})
        EXPECT_EQ(shouldTreatAsStopPhrase(c.text, true), c.expected) << c.text.toStdString();
    // The same word stops nothing once the second argument is false.
    EXPECT_FALSE(shouldTreatAsStopPhrase(QStringLiteral("cancel"), false));
    // Lower case, no punctuation, and the two spaces become one.
    EXPECT_EQ(normalizeForMatching(QStringLiteral("Hey,  Tuskel!")), QStringLiteral("hey tuskel"));
    EXPECT_EQ(levenshteinDistance(QStringLiteral("tuskels"), QStringLiteral("tuskel")), 1);
}

}  // namespace
}  // namespace ploxen
