#pragma once

// Whether another client of the X display holds the key that stands for Fn: the key is grabbed
// with every modifier combination on a private connection and let go at once. The server refuses
// (BadAccess) when a desktop shortcut or another program has grabbed it. A blocking round trip:
// call it off the main thread.

#include <QString>

namespace ploxen {

enum class KeyGrabProbeResult { free, grabbedByAnotherClient, noSuchKey, noDisplay };

// `fnKeysymName` as the key listener's (empty: its default).
KeyGrabProbeResult probeFnKeyGrab(const QString& displayName, const QString& fnKeysymName, QString* error = nullptr);

}  // namespace ploxen
