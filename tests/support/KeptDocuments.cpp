/*
 * Writes a shared list of documents under a given home folder, and deletes them again by walking
 * the same list. Both passes build each path the same way, so removal needs no record of what was
 * written. Writing stops at the first failure and leaves the earlier files in place.
 */
#include "support/KeptDocuments.h"

#include "support/EverydayFileRequests.h"
#include "support/SmallPdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ploxen::test {

::testing::AssertionResult writeKeptDocuments(const QString& home)
{
    for (const EverydayFileRequests::KeptDocument& kept : EverydayFileRequests::keptDocuments()) {
        const QString path = home + QLatin1Char('/') + QString::fromUtf8(kept.path);
        if (!QDir().mkpath(QFileInfo(path).path()))
            return ::testing::AssertionFailure() << "cannot make the folder of " << kept.path;
        const QByteArray bytes = path.endsWith(QLatin1String(".pdf"))
                                     ? smallPdf(QStringLiteral("Kept."), QString::fromUtf8(kept.title), QString::fromUtf8(kept.subject))
                                     : QByteArray(kept.title) + "\n\nKept.\n";
        QFile file(path);
        // A short write counts as a failure too.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return ::testing::AssertionFailure() << "cannot write " << kept.path;
    }
    return ::testing::AssertionSuccess();
}

void removeKeptDocuments(const QString& home)
{
    for (const EverydayFileRequests::KeptDocument& kept : EverydayFileRequests::keptDocuments()) {
        const QString path = home + QLatin1Char('/') + QString::fromUtf8(kept.path);
        QFile::remove(path);
        // Succeeds only on an empty folder, so one shared by several documents goes with the last.
        QDir().rmdir(QFileInfo(path).path());
    }
}

}  // namespace ploxen::test
