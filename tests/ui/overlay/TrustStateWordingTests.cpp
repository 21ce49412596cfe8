/*
 * Pins down how free status text becomes the few words an overlay shows. A table feeds raw texts
 * to TrustStateWording::fromRawState and expects a state or none, and the label checks turn states
 * into words. The pill checks go through displayText, which falls back to a default of the style,
 * and compactHint, which shortens long hints. Length counts whole characters, as TextTools does,
 * and the last check holds compactHint to that.
 */
#include "ui/overlay/OverlayHintPillContent.h"
#include "text/TextTools.h"
#include "ui/overlay/TrustStateWording.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using T = TrustStateLanguage;

struct WordingCase {
    const char* text;
    // nullopt means the text names no state and must not be forced into one.
    std::optional<TrustStateLanguage> state;
};

class TrustStateClassification : public ::testing::TestWithParam<WordingCase> {};

TEST_P(TrustStateClassification, FreeStatusTextsReduceToAProgressWord)
{
    const WordingCase& c = GetParam();
    // fromUtf8 is needed for the row with the one-character ellipsis; c.text names the failing
    // row.
    EXPECT_EQ(TrustStateWording::fromRawState(QString::fromUtf8(c.text)), c.state) << c.text;
}

// Near pairs mark the limits: "web search" gives searching, while the longer "Searching the web
// for sources" gives nothing. Tests are named by index, as gtest names allow no spaces or dots, so
// a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, TrustStateClassification,
    ::testing::Values(WordingCase{"  Thinking…  ", T::planning}, WordingCase{"THINKING...", T::planning},
                      WordingCase{"Ploxen Loading", T::planning}, WordingCase{"tuskel loading", T::planning},
                      WordingCase{"model is loading", T::planning},
                      WordingCase{"Searching the web for sources", std::nullopt}, WordingCase{"web search", T::searching},
                      WordingCase{"summary ready", T::verifying}, WordingCase{"load failed", T::planning},
                      WordingCase{"restarting", T::acting},
                      // A later state's word is not read as a shorter word of an earlier one.
                      WordingCase{"restart agent", T::acting}, WordingCase{"restarting the agent", T::acting},
                      WordingCase{"request blocked", T::error}, WordingCase{"unlock screen", T::listening},
                      WordingCase{"a problem", T::error}, WordingCase{"a big problem with the network", std::nullopt},
                      WordingCase{"Done", T::done}, WordingCase{"DONE.", T::done}, WordingCase{"completed", T::done},
                      WordingCase{"hold_listening", T::listening}, WordingCase{"   ", std::nullopt},
                      WordingCase{"zebra", std::nullopt}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TrustStateWording, LabelsAndProgressLabels)
{
    EXPECT_EQ(TrustStateWording::label(T::verifying), QStringLiteral("Verifying"));
    EXPECT_EQ(TrustStateWording::progressLabel(T::listening), QStringLiteral("Listening..."));
    EXPECT_EQ(TrustStateWording::progressLabel(T::done), QStringLiteral("Done"));
    EXPECT_EQ(TrustStateWording::progressLabel(T::error), QStringLiteral("Error"));
}

TEST(OverlayHintPillContent, BlankTextsTakeTheStyleDefaultAndTrustStatesTheirWord)
{
    using St = OverlayHintPillStyle;
    EXPECT_EQ(OverlayHintPillContent::displayText(QStringLiteral(" "), St::failure), QStringLiteral("Something went wrong"));
    EXPECT_EQ(OverlayHintPillContent::displayText(QString(), St::notice), QStringLiteral("Heads up"));
    EXPECT_EQ(OverlayHintPillContent::displayText(QString(), St::processing), QStringLiteral("Processing"));
    EXPECT_EQ(OverlayHintPillContent::displayText(QString(), St::success), QStringLiteral("Done"));
    // The recognised state wins over the notice default, and shows as its plain label without
    // progress dots.
    EXPECT_EQ(OverlayHintPillContent::displayText(QStringLiteral("researching..."), St::notice), QStringLiteral("Searching"));
    EXPECT_EQ(OverlayHintPillContent::displayText(QStringLiteral("Connect a microphone"), St::failure),
              QStringLiteral("Connect a microphone"));
}

TEST(OverlayHintPillContent, LongHintsAreCutAtTheLastSpaceWithinSixtyCharacters)
{
    const QString spaced = QString(50, QLatin1Char('a')) + QLatin1Char(' ') + QString(49, QLatin1Char('b'));
    // The first 60 characters are 50 a's, the space and nine b's; the cut steps back to the space,
    // which is dropped too.
    EXPECT_EQ(OverlayHintPillContent::compactHint(spaced), QString(50, QLatin1Char('a')) + QChar(0x2026));
    const QString solid(100, QLatin1Char('x'));
    // With no space to step back to, the cut falls at 60 and the ellipsis comes on top, giving 61
    // characters.
    EXPECT_EQ(OverlayHintPillContent::compactHint(solid), QString(60, QLatin1Char('x')) + QChar(0x2026));
    const QString sixtyOne(61, QLatin1Char('y'));
    EXPECT_EQ(OverlayHintPillContent::compactHint(sixtyOne), QString(60, QLatin1Char('y')) + QChar(0x2026));
    const QString exactly(60, QLatin1Char('z'));
    EXPECT_EQ(OverlayHintPillContent::compactHint(exactly), exactly);
}

TEST(OverlayTextCuts, CountAndCutWholeCharactersNotCodeUnits)
{
    // A family emoji (seven code points, eleven UTF-16 units) and an e with a combining accent
    // are one character each.
    const QString family = QString::fromUtf8("👨‍👩‍👧‍👦");
    const QString accented = QStringLiteral("e\u0301");
    const QString text = QString(59, QLatin1Char('a')) + family + accented + QStringLiteral("tail");
    // The text has 59 + 11 + 2 + 4 = 76 UTF-16 units but 65 characters; a cut at 60 units would
    // leave half a surrogate pair of the family.
    EXPECT_EQ(TextTools::graphemeCount(text), 59 + 1 + 1 + 4);
    EXPECT_EQ(TextTools::leadingGraphemes(text, 60), QString(59, QLatin1Char('a')) + family);
    EXPECT_EQ(OverlayHintPillContent::compactHint(text), QString(59, QLatin1Char('a')) + family + QChar(0x2026));
    EXPECT_EQ(TextTools::leadingGraphemes(QStringLiteral("ab"), 5), QStringLiteral("ab"));
}

}  // namespace
}  // namespace ploxen
