#include "commands/TranslateIntentDetector.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace ploxen;

namespace ploxen {
void PrintTo(const TranslateIntent& intent, std::ostream* os)
{
    *os << (intent.isTranslate ? "translate to " : "none, ") << intent.targetLanguage.toStdString() << " \""
        << intent.originalCommand.toStdString() << '"';
}
}  // namespace ploxen

namespace {

struct Case {
    const char* command;
    const char* defaultTarget;
    // Empty when the command asks for no translation.
    const char* target;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.command << '"';
}

class TranslateIntentDetectorTest : public testing::TestWithParam<Case> {};

TEST_P(TranslateIntentDetectorTest, ReadsTheCommandAndItsTarget)
{
    const Case& c = GetParam();
    const QString command = QString::fromUtf8(c.command);
    const QString target = QString::fromUtf8(c.target);
    const TranslateIntent expected = target.isEmpty() ? TranslateIntent::none() : TranslateIntent{true, target, command};
    EXPECT_EQ(TranslateIntentDetector::shared().parse(command, QString::fromUtf8(c.defaultTarget)), expected)
        << c.command;
}

INSTANTIATE_TEST_SUITE_P(Commands, TranslateIntentDetectorTest, testing::Values(
    // The target named in the command, in any of the four languages.
    Case{"Übersetze ins Englische", "German", "English"},
    Case{"Uebersetze das ins Deutsche", "English", "German"},
    Case{"translate this into German", "", "German"},
    Case{"translate two German", "", "German"},
    Case{"Translated to Portuguese", "", "Portuguese"},
    Case{"Ich möchte das auf Italienisch übersetzen", "", "Italian"},
    Case{"traduis en anglais", "German", "English"},
    Case{"Traduce esto al español", "", "Spanish"},
    Case{"U\xcc\x88"
         "bersetze ins Franzo\xcc\x88sische",
         "", "French"},  // decomposed umlauts
    // Several languages named: the first mapping entry that occurs wins.
    Case{"translate this text in German to English", "", "English"},
    // No language named: the default, trimmed, else English.
    Case{"translate this", "Spanish", "Spanish"},
    Case{"Please translate", " French \n", "French"},
    Case{"translate this", "", "English"},
    Case{"translate this", "  \n", "English"},
    // A trigger phrase counts only at the start of the command.
    Case{"al inglés por favor", "German", "English"},
    Case{"ins Deutsche bitte", "English", "German"},
    Case{"por favor al inglés", "German", ""},
    // No translation, whatever the default.
    Case{"in English please", "German", ""},
    Case{"Transformers translated nothing", "German", ""},
    Case{"", "German", ""}));

TEST(TranslationServiceErrorTest, DescriptionsTellTheUserWhatWentWrong)
{
    EXPECT_EQ(errorDescription(TranslationServiceError::unavailable),
              QStringLiteral("Translation is unavailable. Sign in for managed cloud or enable BYOK."));
    EXPECT_EQ(errorDescription(TranslationServiceError::notAuthenticated),
              QStringLiteral("Managed cloud authentication expired. Please try again."));
    EXPECT_EQ(errorDescription(TranslationServiceError::emptyResponse), QStringLiteral("No translation returned"));
}

}  // namespace
