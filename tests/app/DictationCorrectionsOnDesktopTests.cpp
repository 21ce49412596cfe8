// Dictation with the speaker's own hesitations and corrections, through the real `ploxen` on a
// real desktop (see support/PloxenOnDesktop.h): a signed-in user with cloud transcription holds the
// trigger key alone and speaks, and the cloud hears the words as said. What is typed into the GTK
// field, read back over AT-SPI, is the judge: the fillers are gone wherever they fall, the first
// word included, and a correction replaces what it corrects, whole, and nothing before it.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(DictationCorrectionsOnDesktop, FillersAndTakenBackWordsAreNotTyped)
{
    test::PloxenOnDesktop desktop;
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };

    const struct {
        const char* said;
        const char* typed;
    } dictations[] = {
        {"Um, I'll be there at six, sorry, I mean seven.", "I'll be there at 7."},
        {"We'll meet on Tuesday, no wait, Wednesday.", "We'll meet on Wednesday."},
        {"Uh, the report is almost done.", "The report is almost done."},
        {"Erm, could you bring the charger back tomorrow?", "Could you bring the charger back tomorrow?"},
        // A phrase corrected: the words before it stay.
        {"Can you bring the red folder, sorry, the blue one?", "Can you bring the blue one?"},
        {"Let's book the small room, I mean the big conference room.", "Let's book the big conference room."},
        // A bare "um" between two words.
        {"I think um we should leave a bit earlier.", "I think we should leave a bit earlier."},
    };
    // The next press waits for the cycle to end, as the text landing comes before the paste is
    // settled and a press in between is refused as "Still processing...".
    const auto finishedCycles = [&] { return desktop.logText().count(QStringLiteral("Cycle finished outcome=")); };
    for (const auto& dictation : dictations) {
        ASSERT_TRUE(desktop.clearField()) << desktop.error().toStdString();
        const qsizetype before = finishedCycles();
        ASSERT_TRUE(desktop.sayAsDictation(QString::fromUtf8(dictation.said))) << desktop.error().toStdString() << log();
        EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QString::fromUtf8(dictation.typed); }, 30s))
            << "said: " << dictation.said << "\ntyped: " << desktop.fieldText().toStdString() << "\n" << log();
        ASSERT_TRUE(test::waitUntil([&] { return finishedCycles() > before; }, 60s)) << log();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
