#pragma once

// Where this build put the programs that tests start, and the source tree's fixtures folder. The
// paths are written at configure time into one generated source file (BuildPaths.cpp in the build
// folder) instead of into every test's compile flags, so a clone in another folder compiles the
// same test files and gets them from the compiler cache.

#include <QString>

namespace ploxen::test {

// The `ploxen` executable of this build.
QString builtPloxenPath();
// The small Qt window the accessibility tests read over AT-SPI.
QString atspiLineEditHelperPath();
// Draws the recording pill's main states into PNG files (the pill's screenshot test).
QString pillScreenshotHelperPath();
// resources/ in the source tree (the resource collections the core library compiles in).
QString resourcesFolder();
// tests/fixtures in the source tree.
QString fixturesFolder();
// tests/helpers in the source tree (scripts such as the tiny model generator).
QString testHelpersFolder();
// The ploxen-inference worker of this build.
QString inferenceWorkerPath();
// ploxen-searchfs, the walk behind the local file search.
QString searchfsPath();
// libsherpa-onnx-c-api.so of the pinned npm package scripts/bootstrap installs (it may be missing).
QString sherpaOnnxTestLibraryPath();
// bins/linux-x64 of the pinned llama.cpp npm package scripts/bootstrap installs (it may be missing).
QString llamaCppTestFolder();

}  // namespace ploxen::test
