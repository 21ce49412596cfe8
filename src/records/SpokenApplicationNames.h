#pragma once

// The names a user calls the application by when speaking to it: "ploxen", and "tuskel", the name
// it had before, which stored wake phrases and users' habits still say. Every vocabulary that
// recognises the application addressed ("hey ploxen", "was kann ploxen") is built from these.

#include <QString>
#include <QStringList>

namespace ploxen::SpokenApplicationNames {

// Lower case, one word each, the current name first.
const QStringList& names();

// The names as a regular-expression alternation ("ploxen|tuskel"), for a vocabulary's pattern.
const QString& pattern();

}  // namespace ploxen::SpokenApplicationNames
