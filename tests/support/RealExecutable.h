#pragma once

// Starting the built `ploxen` from a test. The duplicate-instance guard ends every later process
// of the same executable path, and tests run side by side, so each test runs the program under a
// path of its own.

#include <QProcessEnvironment>
#include <QString>

namespace ploxen::test {

// The built executable placed in `folder` (a hard link, or a copy where no link can be made);
// empty when it is not built or cannot be placed.
QString ploxenUnderOwnPath(const QString& folder);

// This process's environment without automation, test-host and display variables, with HOME and
// the XDG folders under `root` (created; the runtime folder owner-only), the offscreen platform
// and a model hub address that refuses (a test serving models sets HF_ENDPOINT to its own fake
// hub); empty when the folders cannot be made.
QProcessEnvironment isolatedPloxenEnvironment(const QString& root);

}  // namespace ploxen::test
