#pragma once
// Reading back what a terminal received from a paste: xterm's typed-bytes file, written as the
// shell would read it, with the bracketed-paste markers the terminal put around the paste.
#include "support/EventLoop.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>

namespace ploxen::test {

// Waits until `typedFile` holds `marker` and ends with the closing bracketed-paste marker; the
// file's bytes when it did, or what it held at the timeout.
inline QByteArray waitForBracketedPaste(const QString& typedFile, const QByteArray& marker, std::chrono::milliseconds timeout)
{
    QByteArray bytes;
    test::waitUntil(
        [&] {
            QFile file(typedFile);
            bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return bytes.contains(marker) && bytes.endsWith("\x1b[201~");
        },
        timeout);
    return bytes;
}

}  // namespace ploxen::test
