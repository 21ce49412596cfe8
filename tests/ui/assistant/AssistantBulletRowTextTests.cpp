// A row's leading category label becomes its badge; everything else keeps the text as written.

#include "ui/assistant/AssistantBulletRowText.h"

#include <gtest/gtest.h>

using namespace ploxen;

// Both functions get the same raw text, so badge and shown text have to agree on where the label
// ends.
TEST(AssistantBulletRowText, KnownLabelsBeforeAColonBecomeABadge)
{
    struct BulletRowCase {
        const char* text;
        std::optional<QString> badge;
        const char* main;
    };
    // Case and surrounding spaces of the label are ignored, and a later colon stays in the text,
    // as in 5:30. Blanks after the colon still count: "task:   " gets a badge and shows its label,
    // while "note:" with nothing behind it stays whole.
    const BulletRowCase cases[] = {
        {"NOTE: buy milk", QStringLiteral("Note"), "buy milk"},
        {" reminder :  call mom at 5:30 ", QStringLiteral("Reminder"), "call mom at 5:30"},
        {"task:   ", QStringLiteral("Task"), "Task"},
        {"Idea: something", std::nullopt, "Idea: something"},
        {"note", std::nullopt, "note"},
        {"note:", std::nullopt, "note:"},
        {"::note: x", QStringLiteral("Note"), "x"},
        {"  : x", std::nullopt, "  : x"},
        {"Buy milk", std::nullopt, "Buy milk"},
    };
    for (const BulletRowCase& c : cases) {
        EXPECT_EQ(AssistantBulletRowText::badgeText(QString::fromUtf8(c.text)), c.badge) << c.text;
        EXPECT_EQ(AssistantBulletRowText::mainText(QString::fromUtf8(c.text)).toStdString(), c.main) << c.text;
    }
}
