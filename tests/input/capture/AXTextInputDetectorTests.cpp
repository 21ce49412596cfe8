/*
 * Checks how AXTextInputDetector tells text input from other elements, scores candidates and
 * searches a window for the best one. Each test builds a small accessibility tree in memory,
 * adjusts its nodes through node() or focus(), and passes the tree and an element to the detector.
 * Where there is no candidate or no readable text, the answer is std::nullopt, not a zero score or
 * an empty string. Password fields recur throughout: they are refused as input, get no score, and
 * their text is not even fetched.
 */
#include "input/capture/AXTextInputDetector.h"
#include "platform/InMemoryAccessibility.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using S = AccessibleState;

class AXTextInputDetectorTest : public ::testing::Test {
protected:
    // Must stay declared before window, whose initialiser already adds to this tree.
    InMemoryAccessibility ax;
    AccessibleElement window = ax.addApplicationWindow(10, QStringLiteral("Doc"));

    // A chain of plain panels `levels` deep below the window; returns the deepest.
    AccessibleElement chain(AccessibleElement top, int levels)
    {
        // Each pass hangs a new panel under the last one, so 0 levels returns top itself, and two
        // calls with the same top make two separate branches.
        for (int i = 0; i < levels; ++i)
            top = ax.addElement(top, QStringLiteral("panel"));
        return top;
    }
};

TEST_F(AXTextInputDetectorTest, EditableContainerFoundUpToFourLevelsUp)
{
    const AccessibleElement editable = ax.addElement(window, QStringLiteral("panel"), {S::editable});
    // The walk upwards covers four ancestors. Below four panels the deepest one has the container
    // as its fourth ancestor; below five it is the fifth and out of reach.
    EXPECT_TRUE(AXTextInputDetector::isTextInputElement(ax, chain(editable, 4)));
    EXPECT_EQ(AXTextInputDetector::editableElement(ax, chain(editable, 4)), editable);
    EXPECT_FALSE(AXTextInputDetector::isTextInputElement(ax, chain(editable, 5)));
}

TEST_F(AXTextInputDetectorTest, EditableTestByTextRoleOrState)
{
    struct Case {
        const char* name;
        QString role;
        AccessibleStates states;
        bool hasText;
        bool editable;
    };
    const Case cases[] = {
        {"offers text", QStringLiteral("label"), {}, true, true},
        {"entry role", QStringLiteral("entry"), {}, false, true},
        {"combo box role", QStringLiteral("combo box"), {}, false, true},
        {"editable state", QStringLiteral("panel"), {S::editable}, false, true},
        {"push button", QStringLiteral("push button"), {S::focusable}, false, false},
        // A password field is never treated as text input, whatever it offers.
        {"password field", passwordTextRole(), {S::editable, S::focusable}, true, false},
    };
    for (const Case& c : cases) {
        const AccessibleElement e = ax.addElement(window, c.role, c.states);
        // Having a text is what makes a node offer text. The label row passes by that alone,
        // without a text role or the editable state.
        if (c.hasText)
            ax.node(e).text = QStringLiteral("secret-or-text");
        EXPECT_EQ(AXTextInputDetector::isTextInputElement(ax, e), c.editable) << c.name;
    }
}

TEST_F(AXTextInputDetectorTest, CandidateScores)
{
    // Text, value and range settable, not marked editable, editable role, focused, empty, depth 2:
    // 80 + 50 + 65 + 40 + 120 + 8.
    const AccessibleElement panel = ax.addElement(window, QStringLiteral("panel"));
    const AccessibleElement area = ax.addTextField(panel, QString(), QStringLiteral("text"));
    // Assigning replaces the whole state set, so the field loses its editable mark and starts from
    // 80 instead of 140.
    ax.node(area).states = {S::focused, S::focusable};
    EXPECT_EQ(AXTextInputDetector::editableCandidateScore(ax, area, 2), 363);

    // The count bonus is a quarter of the length, rounded down and capped at 80, plus 10: 30 / 4
    // gives 7, 3 / 4 gives 0, and 600 / 4 = 150 is cut to 80. Depth adds 4 a level up to 36, so
    // depths 9 and 20 both score 351.
    struct Case {
        const char* name;
        QString text;
        int depth;
        int expected;
    };
    // Editable text field (140 + 50) + range 65 + role 40, value bonus, count bonus, depth bonus.
    const Case cases[] = {
        {"30 characters", QString(30, QLatin1Char('x')), 0, 140 + 50 + 65 + 40 + 10 + (7 + 10)},
        {"600 characters", QString(600, QLatin1Char('x')), 0, 140 + 50 + 65 + 40 + 60 + (80 + 10)},
        {"depth 9", QStringLiteral("abc"), 9, 140 + 50 + 65 + 40 + 10 + (0 + 10) + 36},
        {"depth 20", QStringLiteral("abc"), 20, 140 + 50 + 65 + 40 + 10 + (0 + 10) + 36},
    };
    for (const Case& c : cases) {
        const AccessibleElement field = ax.addTextField(window, c.text);
        ax.node(field).states.set(S::focusable);
        EXPECT_EQ(AXTextInputDetector::editableCandidateScore(ax, field, c.depth), c.expected) << c.name;
    }

    const AccessibleElement selected = ax.addTextField(window, QStringLiteral("abcdef"));
    // The selection adds 75; with 6 / 4 = 1 for the count the sum is 391.
    ax.node(selected).selection = {0, 3};
    EXPECT_EQ(AXTextInputDetector::editableCandidateScore(ax, selected, 0), 140 + 50 + 65 + 40 + 75 + 10 + (1 + 10));

    EXPECT_EQ(AXTextInputDetector::editableCandidateScore(ax, ax.addElement(window, QStringLiteral("label")), 1),
              std::nullopt);
    const AccessibleElement password = ax.addTextField(window, QStringLiteral("hunter2"), passwordTextRole());
    EXPECT_EQ(AXTextInputDetector::editableCandidateScore(ax, password, 1), std::nullopt);
}

TEST_F(AXTextInputDetectorTest, BestDescendantBreadthFirstWithLimits)
{
    const AccessibleElement a = ax.addElement(window, QStringLiteral("panel"));
    const AccessibleElement b = ax.addElement(window, QStringLiteral("panel"));
    const AccessibleElement first = ax.addTextField(a, QStringLiteral("same"));
    const AccessibleElement second = ax.addTextField(b, QStringLiteral("same"));
    // Both fields hold the same text at the same depth and tie, so the one met first wins. Focus
    // then breaks the tie for the second.
    EXPECT_EQ(AXTextInputDetector::bestEditableDescendant(ax, window), first);
    ax.focus(second);
    EXPECT_EQ(AXTextInputDetector::bestEditableDescendant(ax, window), second);

    // Depth and node budget bound the search.
    InMemoryAccessibility deep;
    const AccessibleElement w = deep.addApplicationWindow(11, QStringLiteral("W"));
    AccessibleElement top = w;
    for (int i = 0; i < 12; ++i)
        top = deep.addElement(top, QStringLiteral("panel"));
    const AccessibleElement atDepth13 = deep.addTextField(top, QStringLiteral("deep"));
    // The window is depth 0 and the panels are 1 to 12, which puts the field one level past the
    // default limit.
    EXPECT_EQ(AXTextInputDetector::bestEditableDescendant(deep, w), std::nullopt);
    EXPECT_EQ(AXTextInputDetector::bestEditableDescendant(deep, w, 13), atDepth13);
    // The window counts towards the node budget too: with the 12 panels it uses up 13, and the
    // field needs a fourteenth.
    EXPECT_EQ(AXTextInputDetector::bestEditableDescendant(deep, w, 13, 13), std::nullopt);
    EXPECT_EQ(AXTextInputDetector::bestEditableDescendant(deep, w, 13, 14), atDepth13);
    EXPECT_EQ(AXTextInputDetector::bestEditableDescendant(deep, w, 13, 0), std::nullopt);

    // 320 nodes by default: a field as the 321st node is not scored.
    InMemoryAccessibility wide;
    const AccessibleElement ww = wide.addApplicationWindow(12, QStringLiteral("W"));
    for (int i = 0; i < 319; ++i)
        wide.addElement(ww, QStringLiteral("label"));
    const AccessibleElement last = wide.addTextField(ww, QStringLiteral("x"));
    EXPECT_EQ(AXTextInputDetector::bestEditableDescendant(wide, ww), std::nullopt);
    EXPECT_EQ(AXTextInputDetector::bestEditableDescendant(wide, ww, 12, 321), last);
}

TEST_F(AXTextInputDetectorTest, NothingEditableGivesNone)
{
    const AccessibleElement panel = ax.addElement(window, QStringLiteral("panel"));
    ax.addElement(panel, QStringLiteral("label"));
    ax.addElement(panel, QStringLiteral("push button"));
    EXPECT_EQ(AXTextInputDetector::bestEditableDescendant(ax, window), std::nullopt);
}

TEST_F(AXTextInputDetectorTest, PasswordTextIsNeverRead)
{
    const AccessibleElement password = ax.addTextField(window, QStringLiteral("hunter2"), passwordTextRole());
    // With all seven characters selected, a nullopt from selectedText cannot be put down to an
    // empty selection.
    ax.node(password).selection = {0, 7};
    EXPECT_EQ(AXTextInputDetector::valueText(ax, password), std::nullopt);
    EXPECT_EQ(AXTextInputDetector::selectedText(ax, password), std::nullopt);
    EXPECT_EQ(AXTextInputDetector::stringForRange(ax, password, {0, 3}), std::nullopt);
    EXPECT_EQ(AXTextInputDetector::bestEditableDescendant(ax, window), std::nullopt);
    // A nullopt would also fit a detector that fetched the text and then dropped it; the tree's
    // record of reads rules that out.
    EXPECT_TRUE(ax.textsRead.isEmpty());
}

}  // namespace
}  // namespace ploxen
