// Whether a spoken command is about what is on screen, and whether the screen then is the
// transform's source.

#include "commands/TextTransformRequestAssembly.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(TextTransformRequestAssembly, MentionsVisibleContent)
{
    const struct {
        const char* text;
        bool visible;
    } cases[] = {
        {"Summarize what's on my screen", true},
        {"Zusammenfassung vom Bildschirm bitte", true},
        {"Summarise-this", true},
        {"summarise_this", true},
        {"Give me a brief analysis of my window", true},  // only the second pattern
        {"Fass das Fenster zusammen", true},              // only the third pattern
        {"Gib mir bitte eine kurze Analyse vom Fenster", true},
        {"Give me a quick summary of what is on the current page", true},
        {"analyse  the\n document", true},
        {"make this more formal", false},
        {"translate this into German", false},
        // Phrases are whole words: plain dictation about a screenplay keeps its fast road.
        {"the screenplay is due friday", false},
        {"this pageant was fun", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextTransformRequestAssembly::mentionsVisibleContent(QString::fromUtf8(c.text)), c.visible) << c.text;
}

TEST(TextTransformRequestAssembly, OnlyTranslationsSummariesAndAnalysesCaptureTheScreen)
{
    ComposedTextCommandIntent rewrite;
    rewrite.wantsRephrase = true;
    ComposedTextCommandIntent email;
    email.wantsEmailStyle = true;
    ComposedTextCommandIntent summary;
    summary.wantsSummarize = true;
    ComposedTextCommandIntent translation;
    translation.wantsTranslate = true;
    EXPECT_FALSE(TextTransformRequestAssembly::shouldCaptureVisibleContent(rewrite, true));
    EXPECT_FALSE(TextTransformRequestAssembly::shouldCaptureVisibleContent(email, true));
    EXPECT_TRUE(TextTransformRequestAssembly::shouldCaptureVisibleContent(summary, true));
    EXPECT_TRUE(TextTransformRequestAssembly::shouldCaptureVisibleContent(translation, true));
    EXPECT_FALSE(TextTransformRequestAssembly::shouldCaptureVisibleContent(summary, false));
}

}  // namespace
}  // namespace ploxen
