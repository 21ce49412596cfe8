/*
 * Checks the steps that turn dictated developer speech into code-like text. Line commands expand a
 * whole line, the file formatter turns spoken names into file names and marks them, and transform
 * brings both together with spoken symbols. The tables compare exact output, so rows that come
 * back unchanged matter as much as the rewritten ones.
 */
#include "text/DeveloperDictationTransformer.h"
#include "text/DeveloperFileMentionFormatter.h"

#include "TextCaseTable.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using testing::expectTextCases;

TEST(DeveloperDictationTransformer, LineCommands)
{
    // Several commands need an argument: "task", "function" and "function async" come back as
    // said, while "camel ..." holds no word to join and gives an empty text. The ternary needs a
    // condition, then true, then false. The first word may be capitalized, as in "Guard let", but
    // "equals" inside "if let" is matched in lower case only. In "public function fetch user async
    // throws returning optional string" the name ends at "async" and becomes fetchUser, and the
    // optional type becomes String?.
    expectTextCases(DeveloperDictationTransformer::expandLine, {
        {"camel user profile id", "userProfileId"},
        {"pascal user profile", "UserProfile"},
        {"snake max retry count", "max_retry_count"},
        {"kebab main nav bar", "main-nav-bar"},
        {"camel ...", ""},
        {"task Buy milk", "- [ ] Buy milk"},
        {"completed task write tests", "- [x] write tests"},
        {"numbered install deps", "1. install deps"},
        {"task", "task"},
        {"code swift", "```swift\n// ...\n```"},
        {"code json", "```json\n{\n  \n}\n```"},
        {"code", "```\n\n```"},
        {"guard let self else return", "guard let self else { return }"},
        {"Guard let self else return", "guard let self else { return }"},
        {"if let user equals fetch user", "if let user = fetchUser {"},
        {"if let user Equals fetch user", "if let user Equals fetch user"},
        {"ternary is valid true yes false no", "is valid ? yes : no"},
        {"ternary true yes false no", "ternary true yes false no"},
        {"ternary a false b true c", "ternary a false b true c"},
        {"mark networking layer", "// MARK: - Networking Layer"},
        {"todo fix the cache", "// TODO: Fix the cache"},
        {"fixme race condition", "// FIXME: Race condition"},
        {"function load data", "func loadData() {"},
        {"public function fetch user async throws returning optional string", "public func fetchUser() async throws -> String? {"},
        {"private function save returning array of user profile", "private func save() -> [UserProfile] {"},
        {"function reset returning optional user", "func reset() -> User? {"},
        {"function", "function"},
        {"function async", "function async"},
        {"scaffold view user settings", "Create a new SwiftUI view named UserSettings with a view model and preview."},
        {"command tests", "/tests"},
        {"role junior java", "role junior java"},
        {"reference user service", "@UserService"},
        {"tag symbol fetch data", "#fetchData"},
        {"see file app delegate dot swift", "@appdelegate.swift"},
    });
    // Only the opening is fixed here, so the rest of the role text can change without touching
    // this test.
    EXPECT_TRUE(DeveloperDictationTransformer::expandLine(QStringLiteral("role modern react")).startsWith(QStringLiteral("Act as a React expert.")));
}

TEST(DeveloperDictationTransformer, TransformKeepsLinesAndTurnsSpokenSymbols)
{
    // "double equals" has to win over "equals", or the first row would end up as "a double = b".
    // Runs of spaces inside a task shrink to one, but the line break between tasks stays. In the
    // last row the file name is both joined and marked with @.
    expectTextCases(DeveloperDictationTransformer::transform, {
        {"a double equals b", "a == b"},
        {"x fat arrow y", "x => y"},
        {"equals", "="},
        {"open paren close paren", "( )"},
        {"task buy milk\ntask  call   mom", "- [ ] buy milk\n- [ ] call mom"},
        {"open main dot swift please", "open @main.swift please"},
    });
}

TEST(DeveloperFileMentionFormatter, SpokenFileNames)
{
    // No @ is added at this step. A spoken name of two words is joined, as in "app delegate"
    // giving appdelegate.swift, but "a b dot txt c" and a bare "dot swift" stay as said.
    expectTextCases(DeveloperFileMentionFormatter::normalizeSpokenFileMentions, {
        {"open main dot swift please", "open main.swift please"},
        {"open main dot py", "open main.py"},
        {"open the app delegate dot swift file", "open the appdelegate.swift file"},
        {"fix the bug in src / utils dot ts now", "fix the bug in src/utils.ts now"},
        {"check the user _ service . py", "check the user_service.py"},
        {"look at config dot yaml and readme dot md", "look at config.yaml and readme.md"},
        {"update package dot json", "update package.json"},
        {"main dot swift", "main.swift"},
        {"see main dot swift.", "see main.swift."},
        {"open “main” dot swift", "open main.swift"},
        {"a b dot txt c", "a b dot txt c"},
        {"dot swift", "dot swift"},
        // Words that name what follows stay out of the file name.
        {"Die Datei app delegate punkt swift öffnen", "Die Datei appdelegate.swift öffnen"},
        {"show me the main dot py", "show me the main.py"},
    });
    // A name already marked is not marked twice, and neither the dots of a version number nor the
    // path of a web address makes a file mention.
    expectTextCases(DeveloperFileMentionFormatter::annotateFileMentions, {
        {"open main.swift and utils.py", "open @main.swift and @utils.py"},
        {"already @main.swift here", "already @main.swift here"},
        {"release 1.2.3 and bundle.min.js", "release 1.2.3 and @bundle.min.js"},
        {"see https://example.com/app.js now", "see https://example.com/app.js now"},
    });
    // Main.swift repeats main.swift apart from case, so one entry remains, in the spelling met
    // first.
    EXPECT_EQ(DeveloperFileMentionFormatter::referencedFiles(QStringLiteral("edit main.swift, then Main.swift and utils.py")),
              (QStringList{QStringLiteral("@main.swift"), QStringLiteral("@utils.py")}));
    EXPECT_TRUE(DeveloperFileMentionFormatter::referencedFiles(QStringLiteral("nothing here")).isEmpty());
}

}  // namespace
}  // namespace ploxen
