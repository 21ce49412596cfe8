#include "speech/WakePhraseMatching.h"

#include "records/WakeWordConfig.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace WakePhraseMatching;

TEST(WakePhraseMatchingTests, MatchesWholePhrasesFirstThenBrandVariantsAgainstTheSensitivityThreshold)
{
    const QStringList defaults = WakeWordConfig::defaultWakePhrases();
    struct Case {
        QString transcript;
        QStringList phrases;
        float sensitivity;
        std::optional<Match> expected;
    };
    const QList<Case> cases{
        {QStringLiteral("Hey Tuskel, open my notes"), defaults, 0.65f, Match{QStringLiteral("hey tuskel"), 0.9f}},
        {QStringLiteral("Tuskel."), defaults, 0.65f, Match{QStringLiteral("tuskel"), 1.0f}},
        {QStringLiteral("?!"), defaults, 0.65f, std::nullopt},
        {QStringLiteral("Привет"), defaults, 0.65f, std::nullopt},
        {QStringLiteral("hey tuskels"), defaults, 0.65f, Match{QStringLiteral("tuskel"), 0.76f}},
        {QStringLiteral("hey tuskels"), defaults, 0.3f, std::nullopt},
        {QStringLiteral("hey tusker listen"), {QStringLiteral("computer")}, 0.65f, Match{QStringLiteral("computer"), 0.76f}},
        {QStringLiteral("hey tusker listen"), defaults, 0.65f, Match{QStringLiteral("hey tuskel"), 0.82f}},
        {QStringLiteral("a sentence about the weather"), defaults, 0.95f, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchWakePhrase(c.transcript, c.phrases, c.sensitivity), c.expected) << c.transcript.toStdString();
}

TEST(WakePhraseMatchingTests, TrailingWordsAndStopPhrases)
{
    EXPECT_EQ(extractTrailingText(QStringLiteral("hey tuskel open notes"), QStringLiteral("hey tuskel")),
              std::optional<QString>(QStringLiteral("open notes")));
    EXPECT_FALSE(extractTrailingText(QStringLiteral("hey tuskel"), QStringLiteral("hey tuskel")));
    EXPECT_EQ(extractTrailingText(QStringLiteral("hey tuskelly go"), QStringLiteral("hey tuskel")),
              std::optional<QString>(QStringLiteral("ly go")));
    EXPECT_EQ(extractTrailingText(QStringLiteral("hey tusker play music"), QStringLiteral("hey tuskel")),
              std::optional<QString>(QStringLiteral("play music")));
    // The words after the phrase keep the form they were recognised in.
    EXPECT_EQ(extractTrailingText(QStringLiteral("Hey Tuskel, write to Müller: ça va?"), QStringLiteral("hey tuskel")),
              std::optional<QString>(QStringLiteral("write to Müller: ça va?")));
    EXPECT_EQ(extractTrailingText(QStringLiteral("Hey, Tusker — Grüße an Zoë"), QStringLiteral("hey tuskel")),
              std::optional<QString>(QStringLiteral("Grüße an Zoë")));
    EXPECT_FALSE(extractTrailingText(QStringLiteral("Hey Tuskel!"), QStringLiteral("hey tuskel")));

    struct Case {
        QString text;
        bool expected;
    };
    for (const Case& c : QList<Case>{{QStringLiteral("Cancel."), true},
                                     {QStringLiteral("never mind"), true},
                                     {QStringLiteral("Stop Tuskel now"), true},
                                     {QStringLiteral("cancel tuskel please"), true},
                                     {QStringLiteral("cancellation"), false},
                                     {QStringLiteral("stop"), false},
                                     // Ordinary words at the start of a real dictation are not a stop.
                                     {QStringLiteral("Cancel the 3 pm meeting"), false},
                                     {QStringLiteral("never mind the gap, it is fine"), false}})
        EXPECT_EQ(shouldTreatAsStopPhrase(c.text, true), c.expected) << c.text.toStdString();
    EXPECT_FALSE(shouldTreatAsStopPhrase(QStringLiteral("cancel"), false));
    EXPECT_EQ(normalizeForMatching(QStringLiteral("Hey,  Tuskel!")), QStringLiteral("hey tuskel"));
    EXPECT_EQ(levenshteinDistance(QStringLiteral("tuskels"), QStringLiteral("tuskel")), 1);
}

}  // namespace
}  // namespace ploxen
