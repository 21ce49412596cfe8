#pragma once

// A model hub on loopback for tests of model downloads, answering as the public hub does:
//   GET /api/models/<repository>/tree/<revision>    every file with its size and published digest
//                                                    (an LFS file's SHA-256, a small text file's
//                                                    git object id)
//   GET /<repository>/resolve/<revision>/<path>     the file, from a byte offset when asked with a
//                                                    Range header (answered 206 with Content-Range)
// Downloads can be sent through a redirect to a content path of the same server under another host
// name ("localhost" for the hub's 127.0.0.1), as the real hub sends them to its content host. A file can be cut off once, published with the digest of other
// bytes, or the listing can refuse with a status. Thread-safe: the server answers on its own thread.
//
//   FakeModelHub hub;
//   hub.addFile("owner/model", "model.gguf", bytes);
//   ASSERT_TRUE(hub.start());
//   ... a downloader with base address hub.endpoint() ...

#include "support/FakeHttpServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>

namespace ploxen::test {

class FakeModelHub {
public:
    // How the hub stores a file: large files in LFS (published with their SHA-256), small text
    // files in git (published with their git object id only).
    enum class Storage { lfs, git };

    explicit FakeModelHub(QString revision = QStringLiteral("main"));
    ~FakeModelHub();
    FakeModelHub(const FakeModelHub&) = delete;
    FakeModelHub& operator=(const FakeModelHub&) = delete;

    // Files may be added before or after start().
    void addFile(const QString& repository, const QString& path, const QByteArray& content, Storage storage = Storage::lfs);
    // Every regular file of `folder` (not below it); text files named *.txt are stored in git.
    // False when the folder holds no file or one cannot be read.
    bool addFolder(const QString& repository, const QString& folder);

    // The listing publishes the digest of `bytes` for the file, whose content stays as it was.
    void publishDigestOf(const QString& repository, const QString& path, const QByteArray& bytes);
    // The next download of the file sends half of it, then closes the connection.
    void cutOffNextDownload(const QString& repository, const QString& path);
    // Every download of the file answers `status` with a short body (0: serve the file again).
    void setDownloadStatus(const QString& repository, const QString& path, int status);
    // Downloads of the file go slowly: in `pieces` pieces, `interval` apart (1: at once again).
    void throttle(const QString& repository, const QString& path, int pieces, std::chrono::milliseconds interval);
    // The listing answers `status` (200: the listing).
    void setListingStatus(int status);
    // Downloads answer 302 to "http://localhost:<port>/content/<repository>/<path>", which serves
    // the bytes.
    void setRedirectsDownloads(bool redirects);

    bool start();
    void stop();
    // The hub's address, the value of HF_ENDPOINT for the application.
    QUrl endpoint() const;
    // The address of a file's download, as a manifest names it.
    QUrl fileUrl(const QString& repository, const QString& path) const;
    // "<repository>/resolve/<revision>/<path>": a file's address relative to the endpoint.
    QString relativeFileUrl(const QString& repository, const QString& path) const;
    const QString& revision() const { return revision_; }

    // Every download request as "<path>@<first byte asked for>", in arrival order.
    QStringList downloads() const;
    void clearDownloads();
    FakeHttpServer& server() { return server_; }

    static QString sha256Hex(const QByteArray& bytes);
    static QString gitObjectId(const QByteArray& bytes);

private:
    struct State;
    void routeFile(const QString& repository, const QString& path);
    void routeListing(const QString& repository);

    QString revision_;
    std::shared_ptr<State> state_;
    FakeHttpServer server_;
};

}  // namespace ploxen::test
