/*
 * Checks how spoken corrections are recognised: the marker lists, two yes-or-no questions about a
 * text, and the search that returns the position of each marker. Markers are strong or weak, and a
 * weak one counts as a correction depending on the text around it.
 */
#include "text/DictationRepairMarkerPolicy.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(DictationRepairMarkerPolicy, MarkerListsAreOrderedAndSplitByStrength)
{
    const QStringList& all = DictationRepairMarkerPolicy::correctionMarkers();
    EXPECT_EQ(all.size(), 54);
    // Longest first, so that a search trying them in order meets "no wait" before the shorter
    // "no".
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_GE(all[i - 1].size(), all[i].size());
    EXPECT_EQ(DictationRepairMarkerPolicy::strongCorrectionMarkers().size(), 46);
    EXPECT_FALSE(DictationRepairMarkerPolicy::strongCorrectionMarkers().contains(QStringLiteral("não")));
    EXPECT_TRUE(DictationRepairMarkerPolicy::weakSelfCorrectionMarkerAlternationPattern().startsWith(QStringLiteral("eigentlich|")));
}

TEST(DictationRepairMarkerPolicy, RecognisesSpokenRepairs)
{
    // "não sei" and "ist doch klar" are plain speech, while "não, eu quero" has a pause after the
    // weak marker and is a correction. A time repair also has to stay on one line: "no wait"
    // between 3 pm and 4 pm counts, but with a line break before 4 pm only the correction is
    // reported.
    const struct {
        const char* text;
        bool correction;
        bool timeRepair;
    } cases[] = {
        {"Let's meet on Monday, no wait, Tuesday", true, false},
        {"I can't wait to see it", true, false},
        {"the wait-list", false, false},
        {"I have no idea", false, false},
        {"das ist doch klar", false, false},
        {"see you at five, actually later", true, false},
        {"Actually, I think we should go", true, false},
        {"não sei", false, false},
        {"não, eu quero", true, false},
        {"meet at 3 pm no wait 4 pm", true, true},
        {"Termin am Montag; doch um 16 Uhr", true, true},
        {"um 15:30 Uhr, doch 16 Uhr", true, true},
        {"at noon, or rather at one pm", true, true},
        {"meet at 3 pm, no wait\n4 pm", true, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(DictationRepairMarkerPolicy::containsSelfCorrectionMarker(text), c.correction) << c.text;
        EXPECT_EQ(DictationRepairMarkerPolicy::containsTimeRepairMarker(text), c.timeRepair) << c.text;
    }
}

TEST(DictationRepairMarkerPolicy, FindsWholeMarkersLongestFirst)
{
    using DictationRepairMarkerPolicy::MarkerStrength;
    // The "no" inside "Casino" and the "wait" of the hyphenated "wait-list" must yield nothing.
    const QString text = QStringLiteral("Casino wait, NO WAIT, the wait-list, nein. Plutôt, doch");
    const auto all = DictationRepairMarkerPolicy::findMarkers(text, MarkerStrength::any);
    QStringList found;
    // Each match is a half-open range, so end minus start is its length, and cutting it from the
    // text keeps the capitals as written.
    for (const auto& [start, end] : all)
        found << text.mid(start, end - start);
    EXPECT_EQ(found, (QStringList{QStringLiteral("wait"), QStringLiteral("NO WAIT"), QStringLiteral("nein"),
                                  QStringLiteral("Plutôt"), QStringLiteral("doch")}));
    // Looked for alone, the weak "NO" of "NO WAIT" counts too.
    EXPECT_EQ(DictationRepairMarkerPolicy::findMarkers(text, MarkerStrength::weak).size(), 2);
    EXPECT_TRUE(DictationRepairMarkerPolicy::findMarkers(QStringLiteral("nothing known now"), MarkerStrength::any).isEmpty());
}

}  // namespace
}  // namespace ploxen
