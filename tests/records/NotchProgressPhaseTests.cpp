/*
 * Checks which label a NotchProgressPhase gives, how two phases compare and which phases have a
 * research stage index. Phases come from static factories; the two tool factories also take a tool
 * name, and the result one takes a flag for failure as well. The tool name is looked up in an
 * ordered set of rows, and a name that matches no row is broken into lower-case words instead. The
 * tests share no state.
 */
#include "records/NotchProgressPhase.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Phase = NotchProgressPhase;

struct LabelCase {
    Phase phase;
    QString label;
};

TEST(NotchProgressPhase, LabelsEveryPhaseAndNamesToolsByTheFirstMatchingRow)
{
    // A call reads "Using …" and a result ends in "done" or "failed", around the same tool words.
    // A name with nothing left after splitting, such as "__", falls back to "tool".
    // "keynote_export" becomes "notes", so a row can match inside a longer word.
    const LabelCase cases[] = {
        {Phase::finding(), QStringLiteral("Finding…")},
        {Phase::collecting(), QStringLiteral("Collecting…")},
        {Phase::structuring(), QStringLiteral("Structuring…")},
        {Phase::ready(), QStringLiteral("Ready")},
        {Phase::agentThinking(), QStringLiteral("Thinking…")},
        {Phase::agentStreaming(), QStringLiteral("Writing…")},
        {Phase::agentToolCall(QStringLiteral("Web_Search_v2")), QStringLiteral("Using web search…")},
        // A tool no row knows is said in words, never by its identifier.
        {Phase::agentToolCall(QStringLiteral("lookup_weather")), QStringLiteral("Using lookup weather…")},
        {Phase::agentToolResult(QStringLiteral("getCurrentTime-v2"), false), QStringLiteral("get current time v2 done")},
        {Phase::agentToolCall(QStringLiteral("get_active_browser_page")), QStringLiteral("Using browser page…")},
        {Phase::agentToolCall(QStringLiteral("__")), QStringLiteral("Using tool…")},
        {Phase::agentToolResult(QStringLiteral("batch_move_files"), true), QStringLiteral("file move failed")},
        {Phase::agentToolResult(QStringLiteral("batch_move_files"), false), QStringLiteral("file move done")},
        // Specific rows come before the general ones that would also match.
        {Phase::agentToolResult(QStringLiteral("summarize_notes"), false), QStringLiteral("notes summary done")},
        {Phase::agentToolResult(QStringLiteral("summarize_meeting"), false), QStringLiteral("summary done")},
        {Phase::agentToolResult(QStringLiteral("summarize_current_browser_page"), false), QStringLiteral("page summary done")},
        {Phase::agentToolResult(QStringLiteral("keynote_export"), false), QStringLiteral("notes done")},
        {Phase::agentToolResult(QStringLiteral("Shell_Exec"), false), QStringLiteral("command done")},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(c.phase.defaultLabel(), c.label) << c.phase.description().toStdString();
}

TEST(NotchProgressPhase, EqualityLooksAtThePayloadOnlyOfTheCasesThatCarryOne)
{
    EXPECT_EQ(Phase::agentToolCall(QStringLiteral("a")), Phase::agentToolCall(QStringLiteral("a")));
    EXPECT_NE(Phase::agentToolCall(QStringLiteral("a")), Phase::agentToolCall(QStringLiteral("b")));
    // The name is the same on both sides, so the failure flag alone has to tell them apart.
    EXPECT_NE(Phase::agentToolResult(QStringLiteral("a"), true), Phase::agentToolResult(QStringLiteral("a"), false));
    EXPECT_NE(Phase::finding(), Phase::collecting());
    EXPECT_EQ(Phase::structuring().researchStageIndex(), 2);
    // An agent phase is outside the research stages and reports nullopt, which can't be confused
    // with a number such as the 2 above.
    EXPECT_EQ(Phase::agentThinking().researchStageIndex(), std::nullopt);
}

}  // namespace
}  // namespace ploxen
