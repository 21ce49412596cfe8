/*
 * Checks how environment variables decide whether an automation run is requested, whether audio
 * prewarming is skipped, and how seconds and process ids are read from text. The first two tests
 * are tables: each row is turned into a fresh environment and handed to one policy function. The
 * last one calls the two parsers directly, since they differ in how they treat spaces and signs.
 */
#include "diagnostics/QAAutomationAutorunPolicy.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace ploxen;

namespace {

using Variables = std::vector<std::pair<const char*, const char*>>;

// Starts from an empty environment, so a row sees only its own variables. Values are read as UTF-8
// because one row holds non-ASCII spaces.
QProcessEnvironment environmentWith(const Variables& variables)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables)
        environment.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    return environment;
}

// Shared by both tables. The last field is the expected answer of whichever function the test
// calls, so in the prewarm table it means that the skip applies.
struct AutorunCase {
    const char* name;
    Variables variables;
    bool requested;
};

TEST(QAAutomationAutorunPolicy, RequestedOnlyBehindTheExactMasterSwitch)
{
    // Flags must be exactly "1": "true", "01" and " 1" all count as off. Texts are looser and
    // count as soon as something other than white space is left, so " open notes " requests a run
    // while tabs, line breaks or a no-break space do not.
    const std::vector<AutorunCase> cases = {
        {"nothing set", {}, false},
        {"switch alone", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "1"}}, false},
        {"recording", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "1"}, {"TUSKEL_QA_AUTORUN_RECORDING", "1"}}, true},
        {"recording not exactly 1", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "1"}, {"TUSKEL_QA_AUTORUN_RECORDING", "true"}}, false},
        {"recording 1 with space", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "1"}, {"TUSKEL_QA_AUTORUN_RECORDING", " 1"}}, false},
        {"dictation text", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "1"}, {"TUSKEL_QA_AUTORUN_DICTATION_TEXT", "hello"}}, true},
        {"command text", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "1"}, {"TUSKEL_QA_AUTORUN_COMMAND_TEXT", " open notes "}}, true},
        {"blank texts", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "1"}, {"TUSKEL_QA_AUTORUN_DICTATION_TEXT", " \t\n "},
                         {"TUSKEL_QA_AUTORUN_COMMAND_TEXT", "\r\n"}}, false},
        {"unicode space only", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "1"}, {"TUSKEL_QA_AUTORUN_DICTATION_TEXT", "\u00a0\u2003"}}, false},
        {"switch is true", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "true"}, {"TUSKEL_QA_AUTORUN_RECORDING", "1"}}, false},
        {"switch is 01", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "01"}, {"TUSKEL_QA_AUTORUN_DICTATION_TEXT", "hi"}}, false},
        {"no switch", {{"TUSKEL_QA_AUTORUN_RECORDING", "1"}, {"TUSKEL_QA_AUTORUN_COMMAND_TEXT", "go"}}, false},
    };
    for (const AutorunCase& c : cases)
        EXPECT_EQ(QAAutomationAutorunPolicy::isRequested(environmentWith(c.variables)), c.requested) << c.name;
}

TEST(QAAutomationAutorunPolicy, PrewarmSkipNeedsBothSwitches)
{
    // The skip variable has no effect by itself, and like the other flags it does not take "yes"
    // for "1".
    const std::vector<AutorunCase> cases = {
        {"both", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "1"}, {"TUSKEL_QA_SKIP_AUDIO_PREWARM", "1"}}, true},
        {"skip alone", {{"TUSKEL_QA_SKIP_AUDIO_PREWARM", "1"}}, false},
        {"switch alone", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "1"}}, false},
        {"skip yes", {{"TUSKEL_ENABLE_DICTATION_QA_AUTOMATION", "1"}, {"TUSKEL_QA_SKIP_AUDIO_PREWARM", "yes"}}, false},
    };
    for (const AutorunCase& c : cases)
        EXPECT_EQ(QAAutomationAutorunPolicy::shouldSkipAudioPrewarm(environmentWith(c.variables)), c.requested) << c.name;
}

TEST(QAAutomationAutorunPolicy, SecondsAndProcessIdentifiersAreReadStrictly)
{
    using QAAutomationAutorunPolicy::processIdentifier;
    using QAAutomationAutorunPolicy::timeInterval;
    const auto text = [](const char* value) { return std::optional<QString>(QString::fromUtf8(value)); };
    // The second argument is the fallback for a missing value. Zero is a valid interval and must
    // not be mistaken for missing.
    EXPECT_EQ(timeInterval(std::nullopt, 1.2), 1.2);
    EXPECT_EQ(timeInterval(text("0"), 1.2), 0.0);
    EXPECT_EQ(timeInterval(text(" 2.5\n"), 1.2), 2.5);
    // Unusable text gives the fallback instead of an error. "nan" and "inf" are in the list
    // because a number parser may well accept them, and no delay can be built from them.
    for (const char* bad : {"-1", "abc", "nan", "inf", "", "2s"})
        EXPECT_EQ(timeInterval(text(bad), 90), 90) << bad;

    // Signs are allowed here, and 2147483647 is the largest value a signed 32-bit id can hold.
    EXPECT_EQ(processIdentifier(text("+77")), 77);
    EXPECT_EQ(processIdentifier(text("-5")), -5);
    EXPECT_EQ(processIdentifier(text("2147483647")), 2147483647);
    // Unlike seconds, ids are not trimmed, so a space on either side refuses the value. 2147483648
    // is one past the range, and "0x10" shows that only decimal digits are read.
    for (const char* bad : {"", " 77", "77 ", "+", "7a", "2147483648", "0x10"})
        EXPECT_FALSE(processIdentifier(text(bad))) << bad;
    EXPECT_FALSE(processIdentifier(std::nullopt));
}

}  // namespace
