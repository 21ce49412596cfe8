#pragma once

// The Args field of an integration: the arguments as one line, split back the way a shell splits
// words, so an argument with a space (a path) survives an edit. Double or single quotes group,
// a backslash takes the next character as it is (outside single quotes).

#include <QString>
#include <QStringList>

namespace ploxen::IntegrationArguments {

QStringList split(const QString& text);
// Each argument quoted when it is empty or holds a space, a quote or a backslash.
QString join(const QStringList& arguments);

}  // namespace ploxen::IntegrationArguments
