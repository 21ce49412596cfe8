#include "commands/FormatIntentDetector.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace ploxen;

namespace {

struct FormatIntentDetectorCase {
    const char* text;
    bool detects;
    bool mightHave;
};

void PrintTo(const FormatIntentDetectorCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class FormatIntentDetectorTest : public testing::TestWithParam<FormatIntentDetectorCase> {};

TEST_P(FormatIntentDetectorTest, AnswersBothTests)
{
    const FormatIntentDetectorCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    test::LogCapture quiet;
    EXPECT_EQ(FormatIntentDetector::shared().detectsFormatIntent(text), c.detects) << c.text;
    EXPECT_EQ(FormatIntentDetector::shared().mightHaveFormatIntent(text), c.mightHave) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Transcripts, FormatIntentDetectorTest, testing::Values(
    // Rewording wins over any structure named.
    FormatIntentDetectorCase{"make it a shopping list", false, false},
    FormatIntentDetectorCase{"Please rewrite this list", false, false},
    FormatIntentDetectorCase{"Schreib das um als Liste", false, false},
    FormatIntentDetectorCase{"Create a list and make this shorter", false, true},
    // Keywords anywhere in the text, in any letter case.
    FormatIntentDetectorCase{"Einkaufsliste: Milch, Brot", true, false},
    FormatIntentDetectorCase{"Mach eine Liste", true, true},
    FormatIntentDetectorCase{"the checklist is done", true, false},
    FormatIntentDetectorCase{"formuliere das um", true, true},
    FormatIntentDetectorCase{"E-MAIL AN ANNA", true, false},
    FormatIntentDetectorCase{"Ich möchte eine Nachricht schreiben", true, true},
    FormatIntentDetectorCase{"Ich mo\xcc\x88" "chte eine Tabelle", true, true},  // decomposed umlaut
    FormatIntentDetectorCase{"Format this as bullet points", true, true},
    FormatIntentDetectorCase{"Create an agenda for Monday", true, true},
    // Plain dictation: keywords count as whole words only.
    FormatIntentDetectorCase{"Multitasking is hard", false, false},
    FormatIntentDetectorCase{"Thanks to every listener of the show", false, false},
    FormatIntentDetectorCase{"Make items of this shopping list", true, false},
    FormatIntentDetectorCase{"Hello, how are you today", false, false},
    FormatIntentDetectorCase{"Formally speaking we agree", false, false},
    FormatIntentDetectorCase{"", false, false}));

TEST(FormatIntentDetectorLogTest, MakingOneLogsTheKeywordCount)
{
    test::LogCapture log;
    const FormatIntentDetector detector;
    EXPECT_EQ(log.texts(), QStringList{QStringLiteral("[FormatIntentDetector] Initialized with 36 keywords")});
    EXPECT_EQ(FormatIntentDetector::formatKeywords().size(), 36);
}

TEST(FormatIntentDetectorLogTest, VerdictLines)
{
    struct LogCase {
        const char* text;
        QStringList lines;
    };
    const LogCase cases[] = {
        // Seven characters as a person counts them: the skin-toned thumb is one.
        {"Liste \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", {QStringLiteral("[FormatIntentDetector] ✅ Format intent DETECTED chars=7")}},
        {"Hello there", {QStringLiteral("[FormatIntentDetector] ℹ️ No format intent - normal transcription")}},
        {"make it a shopping list", {}},
    };
    const FormatIntentDetector& detector = FormatIntentDetector::shared();
    for (const LogCase& c : cases) {
        test::LogCapture log;
        detector.detectsFormatIntent(QString::fromUtf8(c.text));
        EXPECT_EQ(log.texts(), c.lines) << c.text;
    }
}

}  // namespace
