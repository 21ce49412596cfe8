// What a typed chat message asks of the selected text: a tone word rewrites only where the words
// ask for a tone, never in a question or request that happens to hold one.

#include "app/live/LiveAssistantMemory.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Kind = AssistantChatTextTransforms::Kind;

TEST(LiveChatTransformWish, ATonedRewriteIsAskedForOnlyByWordsThatAskForATone)
{
    const struct {
        const char* said;
        std::optional<Kind> kind;
    } cases[] = {
        // Words that ask for a tone, or a rewrite.
        {"make it more casual", Kind::rewrite},
        {"can you make this sound more professional", Kind::rewrite},
        {"put it in a friendly tone", Kind::rewrite},
        {"formal please", Kind::rewrite},
        {"casual", Kind::rewrite},
        {"mach es lockerer und freundlich", Kind::rewrite},
        {"rewrite this", Kind::rewrite},
        {"translate this to French", Kind::translation},
        {"fix the grammar", Kind::grammar},
        // Questions and requests that only hold a tone word.
        {"what's my locker code?", std::nullopt},
        {"what is my locker code", std::nullopt},
        {"what kind of dog suits a small flat?", std::nullopt},
        {"is it warm in Lisbon today", std::nullopt},
        {"who is the official contact for the lease?", std::nullopt},
        {"remind me to be kind to the new intern tomorrow", std::nullopt},
        {"send Anna a kind thank you for the flowers", std::nullopt},
        {"how formal should a wedding invitation be?", std::nullopt},
        {"wie warm wird es morgen in Berlin", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<AssistantChatTextTransforms::Wish> wish = LiveAssistantMemory::chatTransformWish(QString::fromUtf8(c.said));
        EXPECT_EQ(wish ? std::optional(wish->kind) : std::nullopt, c.kind) << c.said;
    }
}

}  // namespace
}  // namespace ploxen
