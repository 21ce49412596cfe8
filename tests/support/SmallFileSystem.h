#pragma once

// A tiny file system of one test's own, for faults a disk gives and a temporary folder does not:
// no space left, a read-only mount. It is a tmpfs mounted in a private mount namespace of a child
// process (`unshare -rm`, which needs no privilege where user namespaces are allowed), reached
// from this process through the child's /proc/<pid>/root. It goes away with the object. Where it
// cannot be made, `available()` is false and `whyUnavailable()` says why, so the test can skip.

#include "support/HelperServers.h"

#include <QString>
#include <QTemporaryDir>

namespace ploxen::test {

class SmallFileSystem : public HelperServer {
public:
    explicit SmallFileSystem(int kibibytes = 256);
    ~SmallFileSystem() override;

    // The mounted folder as this process sees it. Links inside it must be relative: an absolute
    // target would be looked up outside the child's namespace.
    const QString& path() const { return path_; }

    // Takes every free page into a file of its own ("filler" in the folder); true when nothing
    // more can be written.
    bool fill();
    // Gives back what `fill` took.
    bool release();
    // Makes the folder `name` (directly in the file system, no spaces) read-only by mounting it
    // over itself read-only; the rest stays writable.
    bool makeReadOnly(const QString& name);
    // Undoes `makeReadOnly`.
    bool makeWritable(const QString& name);

private:
    QString request(const QByteArray& line);
    bool requestForFolder(const QByteArray& verb, const QString& name);

    QTemporaryDir scratch_;
    QString mountPoint_;
    QString path_;
};

}  // namespace ploxen::test
