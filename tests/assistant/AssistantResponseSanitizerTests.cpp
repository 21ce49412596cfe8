/*
 * Runs three text functions of the assistant on literal input and compares the exact text that
 * comes back: cleaning a reply for display, joining a failure message with its hint, and deriving
 * a topic anchor. They are called without any set-up or shared state, so a row or expectation can
 * be added alone.
 */
#include "assistant/AssistantResponseSanitizer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(AssistantResponseSanitizer, CleansWhatTheChatShows)
{
    struct SanitizerCase {
        const char* input;
        const char* output;
    };
    const std::vector<SanitizerCase> cases{
        {"Hi team, here is your summary.", "here is your summary."},
        {"Hey, thanks", "Hey, thanks"},
        {"Hallo zusammen wie geht es dir heute", ""},
        {"Let me think about this.\nStep 1: I need to check the notes.\nThe answer is 4.\nI should add more.",
         "The answer is 4.\nI should add more."},
        {"```markdown\nfenced\n```", "fenced"},
        {"„Hallo“ *bold* don’t 20 Â°C", "Hallo bold don’t 20 °C"},
        // An apostrophe stays; a closing quote after a word or before a space goes.
        {"I’m here ’quoted’ it’s", "I’m here quoted it’s"},
        // English double quotes go in pairs: no closing one is left behind.
        {"I couldn't read the time “next week”. Say it like “tomorrow at noon”.", "I couldn't read the time next week. Say it like tomorrow at noon."},
        {"a\n\n\n\n\nb", "a\n\nb"},
        {"spaced    out\t\ttext", "spaced out text"},
        {"Ich bin Tuskel, dein Assistent. Wie kann ich helfen?", "Wie kann ich helfen?"},
        {"Hallo! Ich bin Ploxen, dein Assistent. Wie kann ich helfen?", "Wie kann ich helfen?"},
    };
    for (const SanitizerCase& c : cases)
        EXPECT_EQ(AssistantResponseSanitizer::sanitizeForUserFacingOutput(QString::fromUtf8(c.input)), QString::fromUtf8(c.output)) << c.input;
}

TEST(AssistantResponseSanitizer, MergesAFailureWithItsHintOnlyWhenTheHintAddsSomething)
{
    using AssistantResponseSanitizer::mergeFailureMessage;
    // Equality ignores case and repeated spaces, and the failure's own spelling is the one kept.
    EXPECT_EQ(mergeFailureMessage(QStringLiteral("Calendar is off."), QStringLiteral("calendar  IS off.")), QStringLiteral("Calendar is off."));
    // A hint that already begins with the failure text replaces it, so the sentence isn't shown
    // twice.
    EXPECT_EQ(mergeFailureMessage(QStringLiteral("Calendar is off."), QStringLiteral("Calendar is off. Turn it on in Settings.")),
              QStringLiteral("Calendar is off. Turn it on in Settings."));
    EXPECT_EQ(mergeFailureMessage(QStringLiteral("Calendar is off."), QStringLiteral("Open Settings.")),
              QStringLiteral("Calendar is off.\n\nOpen Settings."));
    EXPECT_EQ(mergeFailureMessage(QStringLiteral("Failed."), std::nullopt), QStringLiteral("Failed."));
}

TEST(AssistantResponseSanitizer, TopicAnchorsNeedSixteenCharactersAndKeep220)
{
    EXPECT_EQ(AssistantResponseSanitizer::topicAnchorCandidate(QStringLiteral("fifteen chars!!")), std::nullopt);
    // The input has 18 characters, and the anchor has its spaces collapsed to exactly 16, the
    // shortest length accepted.
    EXPECT_EQ(AssistantResponseSanitizer::topicAnchorCandidate(QStringLiteral("sixteen   chars!!!")), QStringLiteral("sixteen chars!!!"));
    EXPECT_EQ(AssistantResponseSanitizer::topicAnchorCandidate(QString(300, QLatin1Char('x')))->size(), 220);
}

}  // namespace
}  // namespace ploxen
