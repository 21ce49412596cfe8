#pragma once

// No test asks a public data service (the research sources, market data, weather): each process
// points their hosts at a loopback port where nothing listens, a test that wants answers starts a
// router of its own, and a fetch that would still leave the machine fails the test and is refused.

#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>

namespace ploxen::test {

// The variables that put an address in place of the services' public hosts.
QStringList publicDataHostVariables();
// Where they point when no router stands there: loopback, nothing listening.
QUrl nowhereOnLoopback();
// Each variable set to `base` in `environment`.
void pointPublicDataAt(QProcessEnvironment& environment, const QUrl& base);
// For this process: the variables at `nowhereOnLoopback`, and the fetch's check installed.
void keepPublicDataOnLoopback();

}  // namespace ploxen::test
