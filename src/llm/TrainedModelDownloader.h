#pragma once

// Turns a validated manifest into a complete model folder. Every part (or whole file) is asked of
// the base address's host over its scheme, followed through redirects (the model hub hands
// downloads on to its content host), each asked on its own and only when it keeps the scheme and is
// an address the base could have been, checked for size and SHA-256, and kept in a
// hidden staging folder beside the destination, so an interrupted download resumes where it
// stopped (a part cut short continues with a range request). Each file is assembled from its parts
// and checked against its own digest; the staging folder, with an install record listing every verified file,
// becomes the destination in one move. A destination whose files changed since they were checked
// is checked again against the recorded digests; one that is incomplete or no longer matches (no
// install record, a file missing, of the wrong size or with other bytes) is removed and
// downloaded again: it is repaired, never reported as a permanent error. Main thread.

#include "llm/TrainedModelManifest.h"
#include "platform/CancellationToken.h"

#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ploxen {

class TrainedModelDownloader {
public:
    struct Options {
        QUrl base;
        // Free bytes where the folder goes; none when it cannot be read (the check is skipped).
        std::function<std::optional<qint64>(const QString& folder)> freeBytes;
        std::chrono::milliseconds transferTimeout{180000};
        // The folder the model folders lie in; nothing outside it is ever removed, and no link
        // below it is followed when removing. Empty: the destination's own parent folder.
        QString root;
    };
    // The fraction of the bytes done, once per step and each higher than the last: 0 at the start,
    // then every whole chunk of a part as it arrives and the end of every part (the last is 1).
    using Progress = std::function<void(double fraction)>;

    static constexpr qint64 kDiskMarginBytes = 536870912;
    static constexpr qint64 kChunkBytes = 1048576;
    // Written last into a verified folder: the manifest's files with sizes and digests.
    static constexpr const char* kInstallRecordName = ".install.json";

    TrainedModelDownloader(Options options, QNetworkAccessManager& network);

    QCoro::Task<Result<QString, TrainedModelDownloadError>> download(TrainedModelManifest manifest, QString destination,
                                                                     Progress progress, CancellationToken token);
    // Its owner goes: a download that resumes after this (a digest read off the main thread that
    // ended late) fails as cancelled and starts no request, which nothing would be left to end.
    void close() { *closed_ = true; }

    // Whether `folder` holds a verified install of some manifest: its record and every file it
    // lists with the size and time of change it had when its digest was checked. Cheap: reads no
    // file's content.
    static bool isInstalled(const QString& folder);
    // Checks every file the record lists against its recorded SHA-256 and, when all match, records
    // their present times of change (so `isInstalled` holds again). Reads every byte: never on the
    // main thread.
    static bool verifyInstalled(const QString& folder);
    // "<parent>/.<name>.download"
    static QString stagingFolder(const QString& destination);

private:
    QCoro::Task<Result<void, TrainedModelDownloadError>> fetchPart(QUrl url, QString partFile, qint64 expectedSize,
                                                                   std::function<void(qint64)> received,
                                                                   CancellationToken token, QString boundary);

    Options options_;
    QNetworkAccessManager& network_;
    // Shared with the requests' own callbacks, which may outlive a call.
    std::shared_ptr<bool> closed_ = std::make_shared<bool>(false);
};

}  // namespace ploxen
