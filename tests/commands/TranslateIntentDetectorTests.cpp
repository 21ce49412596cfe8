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

struct TranslateIntentDetectorCase {
    const char* command;
    const char* defaultTarget;
    // Empty when the command asks for no translation.
    const char* target;
};

void PrintTo(const TranslateIntentDetectorCase& c, std::ostream* os)
{
    *os << '"' << c.command << '"';
}

class TranslateIntentDetectorTest : public testing::TestWithParam<TranslateIntentDetectorCase> {};

TEST_P(TranslateIntentDetectorTest, ReadsTheCommandAndItsTarget)
{
    const TranslateIntentDetectorCase& c = GetParam();
    const QString command = QString::fromUtf8(c.command);
    const QString target = QString::fromUtf8(c.target);
    const TranslateIntent expected = target.isEmpty() ? TranslateIntent::none() : TranslateIntent{true, target, command};
    EXPECT_EQ(TranslateIntentDetector::shared().parse(command, QString::fromUtf8(c.defaultTarget)), expected)
        << c.command;
}

INSTANTIATE_TEST_SUITE_P(Commands, TranslateIntentDetectorTest, testing::Values(
    // The target named in the command, in any of the four languages.
    TranslateIntentDetectorCase{"Übersetze ins Englische", "German", "English"},
    TranslateIntentDetectorCase{"Uebersetze das ins Deutsche", "English", "German"},
    TranslateIntentDetectorCase{"translate this into German", "", "German"},
    TranslateIntentDetectorCase{"translate two German", "", "German"},
    TranslateIntentDetectorCase{"Translated to Portuguese", "", "Portuguese"},
    TranslateIntentDetectorCase{"Ich möchte das auf Italienisch übersetzen", "", "Italian"},
    TranslateIntentDetectorCase{"traduis en anglais", "German", "English"},
    TranslateIntentDetectorCase{"Traduce esto al español", "", "Spanish"},
    TranslateIntentDetectorCase{"U\xcc\x88"
         "bersetze ins Franzo\xcc\x88sische",
         "", "French"},  // decomposed umlauts
    // Several languages named: the first mapping entry that occurs wins.
    TranslateIntentDetectorCase{"translate this text in German to English", "", "English"},
    // No language named: the default, trimmed, else English.
    TranslateIntentDetectorCase{"translate this", "Spanish", "Spanish"},
    TranslateIntentDetectorCase{"Please translate", " French \n", "French"},
    TranslateIntentDetectorCase{"translate this", "", "English"},
    TranslateIntentDetectorCase{"translate this", "  \n", "English"},
    // A trigger phrase counts only at the start of the command.
    TranslateIntentDetectorCase{"al inglés por favor", "German", "English"},
    TranslateIntentDetectorCase{"ins Deutsche bitte", "English", "German"},
    TranslateIntentDetectorCase{"por favor al inglés", "German", ""},
    // No translation, whatever the default.
    TranslateIntentDetectorCase{"in English please", "German", ""},
    TranslateIntentDetectorCase{"Transformers translated nothing", "German", ""},
    TranslateIntentDetectorCase{"", "German", ""}));

// A request in everyday words: the target it names and the words it carries to be translated.
struct EverydayTranslationCase {
    const char* command;
    // Empty when the command asks for no translation.
    const char* target;
    const char* words;
};

void PrintTo(const EverydayTranslationCase& c, std::ostream* os)
{
    *os << '"' << c.command << '"';
}

class EverydayTranslationRequestTest : public testing::TestWithParam<EverydayTranslationCase> {};

TEST_P(EverydayTranslationRequestTest, ReadsTheTargetAndTheWords)
{
    const EverydayTranslationCase& c = GetParam();
    const QString command = QString::fromUtf8(c.command);
    const QString target = QString::fromUtf8(c.target);
    const TranslateIntent expected = target.isEmpty() ? TranslateIntent::none() : TranslateIntent{true, target, command};
    EXPECT_EQ(TranslateIntentDetector::shared().parseEverydayRequest(command), expected);
    EXPECT_EQ(TranslateIntentDetector::everydayRequestText(command), QString::fromUtf8(c.words));
}

INSTANTIATE_TEST_SUITE_P(Wordings, EverydayTranslationRequestTest, testing::Values(
    // The selection (or nothing) is what is to be translated.
    EverydayTranslationCase{"put this in French", "French", ""},
    EverydayTranslationCase{"Change the text to Portuguese.", "Portuguese", ""},
    EverydayTranslationCase{"turn that into German: the shop opens at nine", "German", "the shop opens at nine"},
    // The words are said with the request.
    EverydayTranslationCase{"How would I say thank you very much in German?", "German", "thank you very much"},
    EverydayTranslationCase{"how to say where is the station in spanish", "Spanish", "where is the station"},
    EverydayTranslationCase{"tell me how you say cheers in Italian", "Italian", "cheers"},
    EverydayTranslationCase{"how do you say \"I'm lost\" in Français", "French", "I'm lost"},
    EverydayTranslationCase{"How is happy birthday said in Portuguese?", "Portuguese", "happy birthday"},
    EverydayTranslationCase{"what's the German word for hangover", "German", "hangover"},
    EverydayTranslationCase{"What is the Spanish for excuse me?", "Spanish", "excuse me"},
    EverydayTranslationCase{"say welcome home in English", "English", "welcome home"},
    // No language of the table, no language at all, or the words mean something else.
    EverydayTranslationCase{"how do you say good night in Japanese", "", ""},
    EverydayTranslationCase{"how do you say no to your boss", "", ""},
    EverydayTranslationCase{"put this in my notes", "", ""},
    EverydayTranslationCase{"put this into perspective", "", ""},
    EverydayTranslationCase{"what's the German economy like", "", ""},
    EverydayTranslationCase{"convert 200 dollars to yen", "", ""},
    EverydayTranslationCase{"say hello to Anna in the morning", "", ""},
    EverydayTranslationCase{"in English please", "", ""},
    // Inside a longer sentence it tells of a translation rather than asking for one.
    EverydayTranslationCase{"I asked him how you say cheers in Italian", "", ""}));

TEST(TranslationServiceErrorTest, DescriptionsTellTheUserWhatWentWrong)
{
    EXPECT_EQ(errorDescription(TranslationServiceError::unavailable),
              QStringLiteral("Translation is unavailable. Sign in for managed cloud or enable BYOK."));
    EXPECT_EQ(errorDescription(TranslationServiceError::notAuthenticated),
              QStringLiteral("Managed cloud authentication expired. Please try again."));
    EXPECT_EQ(errorDescription(TranslationServiceError::emptyResponse), QStringLiteral("No translation returned"));
}

}  // namespace
