// The home status pill's word, dot and shimmer, and the hint line under it, for the state words
// the home page sets and the working words of the other surfaces.

#include "ui/home/StatusPillPolicy.h"

#include <gtest/gtest.h>

using namespace ploxen;

// Runs the pill's policy functions over tables of state words, one for the word, dot and shimmer
// and one for the hint line. The functions keep no state between calls, so each row stands alone.
// Both tables mix in spaces and capitals to show that the state is normalised before it is
// matched.
TEST(StatusPillPolicy, WordDotAndShimmerFollowTheNormalisedState)
{
    using D = StatusPillPolicy::Dot;
    // " Processing\n" and "VERIFYING" match in spite of spaces and case, and an unknown or empty
    // word falls back to a gray Idle. Loading and thinking share the word Planning and the cyan
    // dot, but only loading shimmers.
    const struct {
        const char* state;
        const char* text;
        D dot;
        bool shimmers;
    } cases[] = {
        {"idle", "Idle", D::gray, false},           {"recording", "Listening", D::green, false},
        {"processing", "Processing", D::cyan, true}, {" Processing\n", "Processing", D::cyan, true},
        {"success", "Done", D::green, false},        {"locked", "Listening", D::green, false},
        {"loading", "Planning", D::cyan, true},      {"thinking", "Planning", D::cyan, false},
        {"error", "Error", D::red, false},           {"", "Idle", D::gray, false},
        {"whatever", "Idle", D::gray, false},        {"VERIFYING", "Verifying", D::cyan, true},
    };
    for (const auto& c : cases) {
        const QString state = QString::fromUtf8(c.state);
        EXPECT_EQ(StatusPillPolicy::statusText(state), QString::fromUtf8(c.text)) << c.state;
        EXPECT_EQ(StatusPillPolicy::dot(state), c.dot) << c.state;
        EXPECT_EQ(StatusPillPolicy::shimmers(state), c.shimmers) << c.state;
    }
}

TEST(StatusPillPolicy, TheHintShowsForWorkAndErrorsAndInvitesAClickOnlyUnderThePointer)
{
    // Work and error states have a hint without the pointer. Success and the empty state get one
    // only while hovering, which is why success appears twice, with an empty hint and with the
    // invitation.
    const struct {
        const char* state;
        bool hovering;
        const char* hint;
        bool shown;
    } cases[] = {
        {"recording", false, "Press ESC to cancel", true},
        {"locked", false, "Locked mode • Press ESC to stop", true},
        {"  Loading ", false, "Loading models...", true},
        {"processing", false, "Processing your transcription...", true},
        {"error", false, "Click to retry", true},
        {"success", false, "", false},
        {"success", true, "Click orb to record again", true},
        {"idle", false, "", false},
        {"", true, "Click orb to start recording", true},
        {"thinking", false, "", false},
    };
    for (const auto& c : cases) {
        const QString state = QString::fromUtf8(c.state);
        EXPECT_EQ(StatusPillPolicy::hintText(state, c.hovering), QString::fromUtf8(c.hint)) << c.state << c.hovering;
        // In these rows the line shows exactly when its text is not empty.
        EXPECT_EQ(StatusPillPolicy::showsHint(state, c.hovering), c.shown) << c.state << c.hovering;
    }
}
