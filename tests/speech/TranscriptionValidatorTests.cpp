/*
 * Checks the transcription rules through a table of texts, each with its expected issues,
 * confidence and verdict, then tries the quicker check on a few texts. Some rows stand on either
 * side of a limit, such as six repeated words and five.
 */
#include "speech/TranscriptionValidator.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace TranscriptionValidator;

TEST(TranscriptionValidatorTests, EachRuleFiresOnItsFailureAndAddsItsPenalty)
{
    struct Case {
        QString text;
        std::optional<double> duration;
        QStringList issues;
        float confidence;
        bool valid;
    };
    // Apart from empty text, confidence starts at 1 and each issue takes off its share. The last
    // row has three: 1 - 0.4 - 0.2 - 0.2 = 0.2, which is no longer valid, while 0.6 still is. Six
    // lower-case words bring no capitalization issue, eleven do.
    const QList<Case> cases{
        {QStringLiteral("   "), std::nullopt, {QStringLiteral("Empty transcription")}, 0, false},
        {QStringLiteral("ok"), std::nullopt, {QStringLiteral("Transcription too short")}, 0.5f, false},
        {QStringLiteral("the the the the the the"), std::nullopt, {QStringLiteral("Repeated words detected (hallucination)")}, 0.6f, true},
        {QStringLiteral("the the the the the"), std::nullopt, {}, 1.0f, true},
        {QStringLiteral("a b c d e f"), std::nullopt, {QStringLiteral("Words too short (gibberish)")}, 0.7f, true},
        {QStringLiteral("Hello world."), 10.0, {QStringLiteral("Transcription too short for audio duration")}, 0.8f, true},
        {QStringLiteral("Hello world."), 5.0, {}, 1.0f, true},
        {QStringLiteral("one two three four five six seven eight nine ten eleven"), std::nullopt,
         {QStringLiteral("No capitalization (poor sentence structure)")}, 0.8f, true},
        {QStringLiteral("<div>{x}</div>"), std::nullopt, {QStringLiteral("HTML/code snippet detected")}, 0.6f, true},
        {QStringLiteral("word one word two word three word four five six seven"), 20.0,
         {QStringLiteral("Repeated words detected (hallucination)"), QStringLiteral("Transcription too short for audio duration"),
          QStringLiteral("No capitalization (poor sentence structure)")}, 0.2f, false},
    };
    for (const Case& c : cases) {
        const ValidationResult result = validate(c.text, c.duration);
        EXPECT_EQ(result.issues, c.issues) << c.text.toStdString();
        EXPECT_NEAR(result.confidence, c.confidence, 1e-5) << c.text.toStdString();
        EXPECT_EQ(result.isValid, c.valid) << c.text.toStdString();
    }
    // The quick check is stricter: validate() accepts this text at 0.6, and five equal words pass
    // there without an issue.
    EXPECT_FALSE(quickValidate(QStringLiteral("<div>{x}</div>")));
    EXPECT_FALSE(quickValidate(QStringLiteral("yes yes yes yes yes")));
    EXPECT_TRUE(quickValidate(QStringLiteral("yes yes yes yes and more words")));
}

}  // namespace
}  // namespace ploxen
