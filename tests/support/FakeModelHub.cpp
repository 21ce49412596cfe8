/*
 * Answers HTTP requests for model listings and file bytes out of an in-memory map of repositories,
 * and misbehaves per file when told to. Adding a file registers its routes, and the listing's
 * route when the repository is new; the handlers hold the same shared State that the setters
 * write, so a changed setting takes effect on the next request. State's lock guards everything
 * both sides touch and is released before a route is registered. The server has to be started
 * before redirects are followed, because the redirect target contains the port.
 */
#include "support/FakeModelHub.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <optional>

namespace ploxen::test {

namespace {

// What is sent and what is advertised are kept apart: content feeds the download and the sizes,
// while publishedBytes, when set, feeds the digests of the listing.
struct HubFile {
    QByteArray content;
    FakeModelHub::Storage storage = FakeModelHub::Storage::lfs;
    std::optional<QByteArray> publishedBytes;
    // One-shot: the download that gets cut clears it, so a retry runs through.
    bool cutOffNext = false;
    // Zero serves the file; another value is answered as the HTTP status before the range or the
    // cut-off is looked at, so a pending cut-off survives a refusal.
    int status = 0;
    // A slow connection: the bytes go in this many pieces, `interval` apart.
    int pieces = 1;
    std::chrono::milliseconds interval{0};
};

using Response = FakeHttpServer::Response;

// "bytes=<from>-" gives <from>; anything else the whole file.
qsizetype rangeStart(const QByteArray& range)
{
    if (!range.startsWith("bytes="))
        return 0;
    bool ok = false;
    // The first offset lies between the 6-character prefix and the dash: in "bytes=100-" the dash
    // is at index 9, so 3 characters are read and give 100. An end after the dash is ignored, and
    // "bytes=-5" leaves nothing to parse and counts as 0.
    const qsizetype from = range.mid(6, range.indexOf('-') - 6).toLongLong(&ok);
    return ok && from > 0 ? from : 0;
}

}  // namespace

// Route handlers keep this alive through their own shared_ptr. The two methods differ in locking:
// listing() expects the caller to hold the lock, serve() takes it itself, and since QMutex is not
// recursive, calling serve() with the lock held would deadlock.
struct FakeModelHub::State {
    mutable QMutex lock;
    QMap<QString, QMap<QString, HubFile>> repositories;
    int listingStatus = 200;
    bool redirects = false;
    QByteArray contentHost;  // "http://localhost:<port>": the same server under another host name
    QStringList downloads;

    // Entries come out sorted by path, the order of QMap. An unknown repository gives an empty
    // array.
    QByteArray listing(const QString& repository) const
    {
        QJsonArray tree;
        const auto files = repositories.value(repository);
        for (auto it = files.begin(); it != files.end(); ++it) {
            // Digests come from the published bytes but sizes from the real content, so a download
            // with a foreign digest passes a length check and fails the hash check.
            const QByteArray published = it->publishedBytes.value_or(it->content);
            QJsonObject entry{{QStringLiteral("type"), QStringLiteral("file")},
                              {QStringLiteral("path"), it.key()},
                              {QStringLiteral("size"), double(it->content.size())},
                              {QStringLiteral("oid"), gitObjectId(published)}};
            // An LFS entry carries the SHA-256 in addition to the git object id; a git entry has
            // just the latter.
            if (it->storage == Storage::lfs)
                entry.insert(QStringLiteral("lfs"), QJsonObject{{QStringLiteral("oid"), sha256Hex(published)},
                                                                {QStringLiteral("size"), double(it->content.size())},
                                                                {QStringLiteral("pointerSize"), 134}});
            tree.append(entry);
        }
        return QJsonDocument(tree).toJson(QJsonDocument::Compact);
    }

    Response serve(const QString& repository, const QString& path, const RecordedRequest& request)
    {
        QMutexLocker locker(&lock);
        auto files = repositories.find(repository);
        if (files == repositories.end() || !files->contains(path))
            return Response::text(404, "Entry not found");
        HubFile& file = (*files)[path];
        if (file.status != 0)
            return Response::text(file.status, "refused");
        // Clamped so that the slice stays inside the content: offset 50 of a 10-byte file becomes
        // 10 and leaves an empty rest.
        const qsizetype from = std::min(rangeStart(request.header("range")), file.content.size());
        // Noted after the 404 and refusal returns, so those requests leave no entry, while a
        // download about to be cut off does.
        downloads.append(path + QLatin1Char('@') + QString::number(from));
        const QByteArray rest = file.content.mid(from);
        if (file.cutOffNext) {
            file.cutOffNext = false;
            // Half is rounded down: of 5 remaining bytes, 2.
            return Response::dropMidBody(from > 0 ? 206 : 200, rest, rest.size() / 2);
        }
        Response response = Response::text(from > 0 ? 206 : 200, rest, "application/octet-stream");
        if (file.pieces > 1 && rest.size() > 1) {
            // Rounded up so that the pieces cover everything: 10 bytes in 4 pieces gives 3, sent
            // as 3, 3, 3 and 1. The count can fall short of the request: 10 bytes in 6 pieces
            // gives 2, hence 5 chunks.
            const qsizetype piece = (rest.size() + file.pieces - 1) / file.pieces;
            for (qsizetype at = 0; at < rest.size(); at += piece)
                response.chunks.append(rest.mid(at, piece));
            response.body.clear();
            response.chunkInterval = file.interval;
            response.framing = Response::StreamFraming::CloseDelimited;
            // The body now travels as chunks, so its total length is stated by hand; it counts the
            // rest from the offset, not the whole file.
            response.withHeader("Content-Length", QByteArray::number(rest.size()));
        }
        // The last position is inclusive: from 4 in a 10-byte file reads "bytes 4-9/10".
        if (from > 0)
            response.withHeader("Content-Range", "bytes " + QByteArray::number(from) + "-"
                                                     + QByteArray::number(file.content.size() - 1) + "/"
                                                     + QByteArray::number(file.content.size()));
        return response;
    }
};

FakeModelHub::FakeModelHub(QString revision)
    : revision_(std::move(revision))
    , state_(std::make_shared<State>())
{
}

FakeModelHub::~FakeModelHub() = default;

QString FakeModelHub::sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Git hashes a header before the content: "blob ", the decimal size and a zero byte. The zero is
// built as a one-byte array because a string literal would end at it.
QString FakeModelHub::gitObjectId(const QByteArray& bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray("blob ") + QByteArray::number(bytes.size()) + QByteArray(1, '\0') + bytes,
                                 QCryptographicHash::Sha1)
            .toHex());
}

// Adding a path again replaces its content and storage but keeps its status, cut-off, throttling
// and published digest.
void FakeModelHub::addFile(const QString& repository, const QString& path, const QByteArray& content, Storage storage)
{
    bool newRepository = false;
    {
        QMutexLocker locker(&state_->lock);
        // Has to be asked before operator[] below creates the repository.
        newRepository = !state_->repositories.contains(repository);
        HubFile& file = state_->repositories[repository][path];
        file.content = content;
        file.storage = storage;
    }
    if (newRepository)
        routeListing(repository);
    routeFile(repository, path);
}

bool FakeModelHub::addFolder(const QString& repository, const QString& folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.isEmpty())
        return false;
    // Stops at the first unreadable file; those before it stay added.
    for (const QFileInfo& entry : entries) {
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        addFile(repository, entry.fileName(), file.readAll(),
                entry.suffix() == QLatin1String("txt") ? Storage::git : Storage::lfs);
    }
    return true;
}

// Expects the file to be added already, as do the other per-file setters: operator[] creates a
// missing entry without routes, and a later addFile would then take the repository as known and
// not route its listing.
void FakeModelHub::publishDigestOf(const QString& repository, const QString& path, const QByteArray& bytes)
{
    QMutexLocker locker(&state_->lock);
    state_->repositories[repository][path].publishedBytes = bytes;
}

void FakeModelHub::cutOffNextDownload(const QString& repository, const QString& path)
{
    QMutexLocker locker(&state_->lock);
    state_->repositories[repository][path].cutOffNext = true;
}

void FakeModelHub::setDownloadStatus(const QString& repository, const QString& path, int status)
{
    QMutexLocker locker(&state_->lock);
    state_->repositories[repository][path].status = status;
}

void FakeModelHub::throttle(const QString& repository, const QString& path, int pieces, std::chrono::milliseconds interval)
{
    QMutexLocker locker(&state_->lock);
    HubFile& file = state_->repositories[repository][path];
    // At least 1, since serve() divides by it.
    file.pieces = std::max(1, pieces);
    file.interval = interval;
}

void FakeModelHub::setListingStatus(int status)
{
    QMutexLocker locker(&state_->lock);
    state_->listingStatus = status;
}

void FakeModelHub::setRedirectsDownloads(bool redirects)
{
    QMutexLocker locker(&state_->lock);
    state_->redirects = redirects;
}

// The revision becomes part of the route here, while the listing is built anew for each request.
void FakeModelHub::routeListing(const QString& repository)
{
    const std::shared_ptr<State> state = state_;
    server_.route("GET", QStringLiteral("/api/models/%1/tree/%2").arg(repository, revision_).toUtf8(),
                  [state, repository](const RecordedRequest&) {
                      QMutexLocker locker(&state->lock);
                      if (state->listingStatus != 200)
                          return Response::text(state->listingStatus, "refused");
                      return Response::json(200, state->listing(repository));
                  });
}

void FakeModelHub::routeFile(const QString& repository, const QString& path)
{
    const std::shared_ptr<State> state = state_;
    const QByteArray content = QStringLiteral("/content/%1/%2").arg(repository, path).toUtf8();
    server_.route("GET", ("/" + relativeFileUrl(repository, path)).toUtf8(),
                  [state, repository, path, content](const RecordedRequest& request) {
                      {
                          // The scope ends before serve() is called, because serve() locks the
                          // same mutex.
                          QMutexLocker locker(&state->lock);
                          // A redirect is not noted as a download; the request to the content path
                          // that follows is.
                          if (state->redirects)
                              return Response::text(302, {}).withHeader("Location", state->contentHost + content);
                      }
                      return state->serve(repository, path, request);
                  });
    // Reachable whether or not redirects are on.
    server_.route("GET", content, [state, repository, path](const RecordedRequest& request) {
        return state->serve(repository, path, request);
    });
}

bool FakeModelHub::start()
{
    if (!server_.start())
        return false;
    QMutexLocker locker(&state_->lock);
    // The port is read after the server has started; until then the host is empty.
    state_->contentHost = "http://localhost:" + QByteArray::number(server_.port());
    return true;
}

void FakeModelHub::stop()
{
    server_.stop();
}

QUrl FakeModelHub::endpoint() const
{
    return server_.baseUrl();
}

QString FakeModelHub::relativeFileUrl(const QString& repository, const QString& path) const
{
    return QStringLiteral("%1/resolve/%2/%3").arg(repository, revision_, path);
}

QUrl FakeModelHub::fileUrl(const QString& repository, const QString& path) const
{
    return server_.url(QLatin1Char('/') + relativeFileUrl(repository, path));
}

QStringList FakeModelHub::downloads() const
{
    QMutexLocker locker(&state_->lock);
    return state_->downloads;
}

void FakeModelHub::clearDownloads()
{
    QMutexLocker locker(&state_->lock);
    state_->downloads.clear();
}

}  // namespace ploxen::test
