/*
 * Runs one table of tool names and JSON results through hasSuccessfulOpenProof. An open_file tool
 * can prove an open by its own top-level fields, while a read_file result needs a nested openProof
 * or intentCheck to do so.
 */
#include "agent/AssistantOpenProof.h"

#include "records/RecordJsonCases.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The tool name counts when it contains open_file in any letter case, so Open_File and
// x_open_file_v2 both do. A flag may be a boolean, a number or a word: 2 and " YES " are true, 0
// is false and "maybe" proves nothing.
TEST(AssistantOpenProof, AResultProvesAnOpenOnlyByTheRulesForItsTool)
{
    struct OpenProofCase {
        const char* tool;
        const char* result;
        bool proven;
    };
    // A bare success needs a non-blank path beside it. Within intentCheck, a false "passed"
    // overrides the listed tools and a true "success", while an unreadable "n/a" is ignored and
    // cannot stand in for a success. A tool list with a non-string entry proves nothing.
    const std::vector<OpenProofCase> cases{
        {"open_file", "{}", false},
        {"read_file", "{}", false},
        {"Open_File", R"({"opened":" YES "})", true},
        {"x_open_file_v2", R"({"opened":1})", true},
        {"open_file", R"({"opened":"maybe"})", false},
        {"open_file", R"({"opened":2})", true},
        {"open_file", R"({"opened":0})", false},
        {"open_file", R"({"success":true})", false},
        {"open_file", R"({"success":true,"path":"   "})", false},
        {"open_file", R"({"success":true,"path":"/a.pdf"})", true},
        {"open_file", R"({"success":"yes","verifiedPath":"/a.pdf"})", true},
        // A false "opened" vetoes nothing.
        {"open_file", R"({"opened":false,"success":true,"path":"/a.pdf"})", true},
        {"read_file", R"({"opened":true})", false},
        {"read_file", R"({"success":true,"path":"/a.pdf"})", false},
        {"read_file", R"({"openProof":{"opened":"true"}})", true},
        {"read_file", R"({"openProof":"opened"})", false},
        {"read_file", R"({"intentCheck":{"satisfiedByTools":["OPEN_FILE"]}})", true},
        {"read_file", R"({"intentCheck":{"satisfiedByTools":["OPEN_FILE"],"passed":false}})", false},
        {"read_file", R"({"intentCheck":{"satisfiedByTools":["OPEN_FILE"],"passed":"no"}})", false},
        {"read_file", R"({"intentCheck":{"satisfiedByTools":["OPEN_FILE"],"passed":"n/a"}})", true},
        {"read_file", R"({"intentCheck":{"satisfiedByTools":["open_file",3]}})", false},
        {"read_file", R"({"intentCheck":{"satisfiedByTools":["read_file"],"success":true}})", false},
        {"open_file", R"({"path":"/a","intentCheck":{"requestedTool":" Open_File ","success":true}})", true},
        {"open_file", R"({"intentCheck":{"requestedTool":" Open_File ","success":true}})", false},
        {"open_file", R"({"path":"/a","intentCheck":{"requestedTool":"open_file","passed":false,"success":true}})", false},
        {"open_file", R"({"path":"/a","intentCheck":{"requestedTool":"open_file","passed":"n/a"}})", false},
        {"read_file", R"({"intentCheck":"yes","openProof":{"opened":true}})", true},
        {"read_file", R"({"intentCheck":"yes"})", false},
        {"read_file", R"({"intentCheck":{"opened":true,"passed":false}})", true},
    };
    for (const OpenProofCase& c : cases)
        EXPECT_EQ(AssistantOpenProof::hasSuccessfulOpenProof(test::parseObject(c.result), QString::fromLatin1(c.tool)), c.proven)
            << c.tool << " " << c.result;
}

}  // namespace
}  // namespace ploxen
