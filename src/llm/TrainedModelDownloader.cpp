/*
 * Downloads a model's files into a hidden staging folder next to the destination, checks them
 * against the SHA-256 digests of the manifest and renames the folder into place as the last step.
 * download() drives the work; fetchPart() brings one part and appends to its part file, so that a
 * later attempt can resume by byte range. An install record, written just before the rename, lists
 * path, size, digest and time of change. isInstalled() compares sizes and times alone, while
 * verifyInstalled() hashes the files again and renews the times. Within download(), hashing of
 * files on disk is awaited from worker threads.
 */
#include "llm/TrainedModelDownloader.h"

#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"
#include "platform/HttpRedirects.h"
#include "platform/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QStorageInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro6/qcoro/qcorofuture.h>

#include <memory>

namespace ploxen {

namespace {

using DownloadResult = Result<void, TrainedModelDownloadError>;

TrainedModelDownloadError downloadError(TrainedModelDownloadError::Kind kind, QString detail = {})
{
    return {kind, std::move(detail)};
}

// The SHA-256 of a file read in chunks; none when it cannot be read.
std::optional<QString> fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(TrainedModelDownloader::kChunkBytes);
        // A failed read gives an empty chunk as well, so the error state has to be asked;
        // otherwise the digest of part of a file could pass for an answer.
        if (chunk.isEmpty() && file.error() != QFile::NoError)
            return std::nullopt;
        hash.addData(chunk);
    }
    return sha256Hex(hash.result());
}

// The digest read off the main thread: a model file is hundreds of megabytes.
QCoro::Task<std::optional<QString>> digestOf(QString path)
{
    // Named, not temporaries beside co_await: GCC 12 destroys those twice.
    QFuture<std::optional<QString>> future = QtConcurrent::run([path] { return fileDigest(path); });
    const std::optional<QString> digest = co_await future;
    co_return digest;
}

// When a file last changed, as the install record keeps it.
double modifiedStamp(const QFileInfo& file)
{
    // The stamp is stored as a JSON number, which is a double. Milliseconds since 1970 lie far
    // below 2^53, so the value survives the round trip exactly and isInstalled() may compare it
    // with plain inequality.
    return static_cast<double>(file.lastModified().toMSecsSinceEpoch());
}

// Part 0 of "model.bin" becomes ".model.bin.part0" in the staging folder. The name holds neither
// revision nor digest, so a file left from another manifest is told apart just by the size and
// digest checks in download().
QString partFileName(const QString& staging, const TrainedModelManifest::File& file, int index)
{
    return QDir(staging).filePath(QStringLiteral(".%1.part%2").arg(file.path).arg(index));
}

}  // namespace

TrainedModelDownloader::TrainedModelDownloader(Options options, QNetworkAccessManager& network)
    : options_(std::move(options)), network_(network)
{
    // A caller may supply its own measure of free space; this default asks the volume that holds
    // the folder. No value means "unknown", and download() then goes on without the space check.
    if (!options_.freeBytes)
        options_.freeBytes = [](const QString& folder) -> std::optional<qint64> {
            const QStorageInfo storage(folder);
            if (!storage.isValid())
                return std::nullopt;
            return storage.bytesAvailable();
        };
}

QString TrainedModelDownloader::stagingFolder(const QString& destination)
{
    // cleanPath drops a trailing slash, without which fileName() would be empty: "/models/alpha/"
    // gives "/models/.alpha.download". Staying in the same parent folder keeps the final rename on
    // one volume.
    const QFileInfo info(QDir::cleanPath(destination));
    return info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".download"));
}

// The quick check, without hashing, so it can be asked often. A record that is missing, unreadable
// or not a JSON object counts as not installed.
bool TrainedModelDownloader::isInstalled(const QString& folder)
{
    QFile record(QDir(folder).filePath(QLatin1String(kInstallRecordName)));
    if (!record.open(QIODevice::ReadOnly))
        return false;
    const QJsonArray files = QJsonDocument::fromJson(record.readAll()).object().value(QStringLiteral("files")).toArray();
    // An empty list would pass the loop below without one file having been looked at.
    if (files.isEmpty())
        return false;
    for (const QJsonValue& value : files) {
        const QJsonObject entry = value.toObject();
        // An entry without a size reads as -1, which no file on disk has, so a damaged record
        // fails the check.
        const QFileInfo file(QDir(folder).filePath(entry.value(QStringLiteral("path")).toString()));
        // Checked against its digest when it had this size and this time of change, and not
        // touched since.
        if (!file.isFile() || file.size() != static_cast<qint64>(entry.value(QStringLiteral("sizeBytes")).toDouble(-1))
            || !entry.value(QStringLiteral("modifiedMs")).isDouble() || entry.value(QStringLiteral("modifiedMs")).toDouble() != modifiedStamp(file))
            return false;
    }
    return true;
}

// The slow check: it hashes all listed files on the calling thread, which is why download() runs
// it on a worker. On success the record gets fresh times, so the next isInstalled() passes without
// hashing.
bool TrainedModelDownloader::verifyInstalled(const QString& folder)
{
    const QString recordPath = QDir(folder).filePath(QLatin1String(kInstallRecordName));
    QFile record(recordPath);
    if (!record.open(QIODevice::ReadOnly))
        return false;
    QJsonObject recordJson = QJsonDocument::fromJson(record.readAll()).object();
    // Closed before it is replaced at the end, since Windows does not let an open file be replaced
    // this way.
    record.close();
    const QJsonArray files = recordJson.value(QStringLiteral("files")).toArray();
    if (files.isEmpty())
        return false;
    // The new entries are gathered apart, so a mismatch in a later file leaves the record on disk
    // as it was.
    QJsonArray stamped;
    for (const QJsonValue& value : files) {
        QJsonObject entry = value.toObject();
        const QString name = entry.value(QStringLiteral("path")).toString();
        const QFileInfo file(QDir(folder).filePath(name));
        const QString recorded = entry.value(QStringLiteral("sha256")).toString();
        // The cheap tests come first: a file of the wrong size is refused before hundreds of
        // megabytes are hashed. An unreadable file yields no digest and so cannot equal the
        // recorded one.
        if (!file.isFile() || file.size() != static_cast<qint64>(entry.value(QStringLiteral("sizeBytes")).toDouble(-1))
            || recorded.isEmpty() || fileDigest(file.filePath()) != std::optional<QString>(recorded)) {
            LogLine(QStringLiteral("[TrainedModelDownloader]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("A model file no longer matches its recorded digest"))
                .kv(QStringLiteral("file"), name);
            return false;
        }
        entry.insert(QStringLiteral("modifiedMs"), modifiedStamp(file));
        stamped.append(entry);
    }
    // Just the file list is replaced; the model ID and revision in the record stay.
    recordJson.insert(QStringLiteral("files"), stamped);
    return AppPaths::writeFileAtomically(recordPath, QJsonDocument(recordJson).toJson()).ok();
}

// Brings one part into partFile, going on from the bytes already there. Success means the transfer
// ended properly, not that the content is right: size and digest are checked by download(). The
// callback receives the length of the part so far, resumed bytes included.
QCoro::Task<DownloadResult> TrainedModelDownloader::fetchPart(QUrl url, QString partFile, qint64 expectedSize,
                                                              std::function<void(qint64)> received, CancellationToken token,
                                                              QString boundary)
{
    // With 30 of 100 bytes on disk, the request below asks for "bytes=30-" and the answer is
    // appended.
    qint64 have = QFileInfo(partFile).isFile() ? QFileInfo(partFile).size() : 0;
    // download() calls this only for a part that failed its check, so a file of full length holds
    // wrong bytes. No range is left to ask for either, hence the start from zero.
    if (have >= expectedSize) {
        FileRemoval::removeFile(boundary, partFile);
        have = 0;
    }
    // This and the following values are shared pointers because the reply's handlers hold copies
    // of them while the coroutine is suspended; both sides see the same file, counters and
    // problem.
    auto file = std::make_shared<QFile>(partFile);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        co_return DownloadResult(failure(downloadError(TrainedModelDownloadError::Kind::fileSystem, file->errorString())));
    auto written = std::make_shared<qint64>(have);
    auto problem = std::make_shared<std::optional<TrainedModelDownloadError>>();
    auto started = std::make_shared<bool>(false);
    // Body bytes of this answer, against the length it announced.
    auto answered = std::make_shared<qint64>(0);
    // The request on its way, for a cancellation that may come from another thread.
    auto current = std::make_shared<QPointer<QNetworkReply>>();
    QNetworkAccessManager* network = &network_;
    // The reply must be aborted on the thread it belongs to, so the call is queued to the network
    // manager. The QPointer turns null when a reply is deleted, so a late cancellation finds
    // nothing to abort.
    const quint64 abortOnCancel = token.onCancel([network, current] {
        QMetaObject::invokeMethod(
            network, [current] {
                if (*current)
                    (*current)->abort();
            },
            Qt::QueuedConnection);
    });

    // The model hub hands downloads on to its content host. Each redirect is asked as a request of
    // its own, with the same range, so the length and range read below are the target's alone
    // (see platform/HttpRedirects.h); a target must keep the scheme and be an address the base
    // could have been, and every byte is checked against the manifest's digest whichever host
    // sends it.
    HttpRedirects::Hops hops;
    // Called for the first address and again for a redirect target. The closed flag and the
    // timeout are captured as copies, so the lambda does not reach into the downloader object.
    hops.ask = [=, closed = closed_, transferTimeout = options_.transferTimeout](const QUrl& address) -> QNetworkReply* {
        if (token.isCancelled() || *closed)
            return nullptr;
        QNetworkRequest request(address);
        // Qt would otherwise follow redirects by itself and bypass the mayAsk test below.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Limits the time without any bytes moving, not the length of the whole download.
        request.setTransferTimeout(static_cast<int>(transferTimeout.count()));
        if (have > 0)
            request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + "-");
        QNetworkReply* reply = network->get(request);
        *current = reply;
        // With the reply as context object, the connection ends when the reply is destroyed.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [=] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A redirect's own body is no part of the file.
            if (*problem || HttpRedirects::isRedirect(status))
                return;
            // The status is judged once, when the first body bytes arrive and before anything is
            // written to the file.
            if (!*started) {
                *started = true;
                // A partial answer counts only if it begins at the offset asked for. With 30 bytes
                // kept, "bytes 30-99/100" is accepted, while "bytes 0-99/100" would append bytes
                // at the wrong place. Without a kept part no range was asked for, so a 206 is
                // refused as well.
                const bool rangeAnswer = status == 206 && have > 0
                                         && reply->rawHeader("Content-Range").startsWith("bytes " + QByteArray::number(have) + "-");
                if (status != 200 && !rangeAnswer) {
                    *problem = downloadError(TrainedModelDownloadError::Kind::invalidResponse);
                    reply->abort();
                    return;
                }
                // A server that ignores the range sends the whole part again.
                if (status == 200 && *written > 0) {
                    // The file is open for appending, so after this the next write lands at offset
                    // 0.
                    file->resize(0);
                    *written = 0;
                }
            }
            const QByteArray chunk = reply->readAll();
            // Tested before writing: with 90 of 100 bytes on disk, a chunk of 20 would make 110,
            // so the content cannot be the expected part. This also bounds how much a server can
            // put on the disk.
            if (*written + chunk.size() > expectedSize) {
                *problem = downloadError(TrainedModelDownloadError::Kind::integrityFailure);
                reply->abort();
                return;
            }
            // A short write, as on a full disk, would leave a gap in the part once the next chunk
            // is appended.
            if (file->write(chunk) != chunk.size()) {
                *problem = downloadError(TrainedModelDownloadError::Kind::fileSystem, file->errorString());
                reply->abort();
                return;
            }
            *written += chunk.size();
            *answered += chunk.size();
            if (received)
                received(*written);
        });
        return reply;
    };
    const QString scheme = url.scheme();
    // Keeping the scheme stops a redirect from leading an https download over to http.
    hops.mayAsk = [scheme](const QUrl& target) {
        return target.scheme() == scheme && TrainedModelManifest::isAllowedBase(target);
    };
    QCoro::Task<Result<HttpRedirects::Reply, HttpRedirects::Refusal>> following = HttpRedirects::follow(url, std::move(hops));
    const Result<HttpRedirects::Reply, HttpRedirects::Refusal> answer = co_await std::move(following);
    token.removeOnCancel(abortOnCancel);
    // Closing writes out what is still buffered, so the size and digest read by download() cover
    // all the received bytes.
    file->close();
    // The order of these tests matters. A cancellation and a recorded problem both abort the
    // reply, which then carries an error of its own; asked first, that error would hide the real
    // reason.
    if (token.isCancelled())
        co_return DownloadResult(failure(downloadError(TrainedModelDownloadError::Kind::cancelled)));
    if (*problem)
        co_return DownloadResult(failure(**problem));
    // A redirect elsewhere, without a target or in an endless round is no download answer.
    if (!answer)
        co_return DownloadResult(failure(downloadError(TrainedModelDownloadError::Kind::invalidResponse)));
    QNetworkReply* reply = answer.value().get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer came at all, and the error test below reports that as a
    // network failure. A 404 ends here as an invalid response.
    if (status != 0 && status != 200 && status != 206)
        co_return DownloadResult(failure(downloadError(TrainedModelDownloadError::Kind::invalidResponse)));
    // The reason in words ("Connection refused"), with the server's status where it answered.
    if (reply->error() != QNetworkReply::NoError)
        co_return DownloadResult(failure(downloadError(
            TrainedModelDownloadError::Kind::network,
            status != 0 ? QStringLiteral("the server answered HTTP %1: %2").arg(status).arg(reply->errorString()) : reply->errorString())));
    // Qt's HTTP layer can end a reply whose connection dropped mid-body without an error: fewer
    // bytes than the answer announced is a transfer cut short, and what arrived is kept for the
    // next attempt to go on from.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // The announced length covers this answer alone, so it is compared with the bytes of this
    // answer: after a resume at 30 of 100 bytes the server announces 70. Without an announced
    // length, the size check in download() finds a short part.
    if (announced.isValid() && *answered < announced.toLongLong())
        co_return DownloadResult(failure(downloadError(TrainedModelDownloadError::Kind::network,
                                                       QStringLiteral("the connection ended after %1 of %2 bytes")
                                                           .arg(*answered)
                                                           .arg(announced.toLongLong()))));
    co_return DownloadResult();
}

// Gives back the cleaned path of the installed folder, at once if the model is already there. The
// steps run in order: check the manifest, look at an existing folder, check the disk space, fetch
// and verify into staging, write the record, rename. The first failure ends the call.
QCoro::Task<Result<QString, TrainedModelDownloadError>> TrainedModelDownloader::download(TrainedModelManifest manifest,
                                                                                        QString destination,
                                                                                        Progress progress,
                                                                                        CancellationToken token)
{
    using R = Result<QString, TrainedModelDownloadError>;
    const auto fail = [](TrainedModelDownloadError::Kind kind, QString detail = {}) {
        return R(failure(downloadError(kind, std::move(detail))));
    };
    // Comes before any folder is created or removed, so an invalid manifest leaves the disk
    // untouched.
    if (auto valid = manifest.validate(options_.base); !valid.ok())
        co_return R(failure(valid.error()));
    if (token.isCancelled())
        co_return fail(TrainedModelDownloadError::Kind::cancelled);
    destination = QDir::cleanPath(destination);
    // The limit handed to the removals below: the configured root or, without one, the
    // destination's parent folder.
    const QString boundary = options_.root.isEmpty() ? QFileInfo(destination).path() : QDir::cleanPath(options_.root);
    if (!FileRemoval::isBelow(boundary, destination))
        co_return fail(TrainedModelDownloadError::Kind::fileSystem, QStringLiteral("the model folder lies outside the models folder"));
    if (QFileInfo::exists(destination)) {
        // The quick check answers the common case without reading any model data.
        if (isInstalled(destination))
            co_return R(destination);
        // Its files changed since they were checked (or were never stamped): their recorded
        // digests decide, read off the main thread. Intact files are kept, not fetched again.
        QFuture<bool> checked = QtConcurrent::run([destination] { return verifyInstalled(destination); });
        if (co_await checked) {
            LogLine(QStringLiteral("[TrainedModelDownloader]"), QStringLiteral("✅"))
                .text(QStringLiteral("Model files changed on disk still match their digests"))
                .kv(QStringLiteral("model"), manifest.modelID);
            co_return R(destination);
        }
        // An incomplete folder (an interrupted copy, a file lost or cut short) is ours to repair.
        LogLine(QStringLiteral("[TrainedModelDownloader]"), QStringLiteral("🧰"))
            .text(QStringLiteral("Replacing an incomplete model folder"))
            .kv(QStringLiteral("model"), manifest.modelID);
        // The old folder must be gone before the final rename, which does not replace an existing
        // folder.
        if (const auto removed = FileRemoval::remove(boundary, destination); !removed) {
            LogLine(QStringLiteral("[TrainedModelDownloader]"), QStringLiteral("⚠️"), LogLevel::Warning).text(removed.error());
            co_return fail(TrainedModelDownloadError::Kind::fileSystem, QStringLiteral("the incomplete folder cannot be removed"));
        }
    }
    const QString parent = QFileInfo(destination).dir().path();
    if (!QDir().mkpath(parent))
        co_return fail(TrainedModelDownloadError::Kind::fileSystem, QStringLiteral("the model folder cannot be created"));

    const qint64 total = manifest.totalBytes();
    qint64 largestPart = 0;
    for (const auto& file : manifest.files)
        for (const auto& part : file.sources())
            largestPart = std::max(largestPart, part.sizeBytes);
    if (const auto free = options_.freeBytes(parent); free && *free < total + largestPart + kDiskMarginBytes)
        co_return fail(TrainedModelDownloadError::Kind::insufficientDiskSpace);

    // The staging folder survives a failed attempt: its verified parts are not fetched again.
    const QString staging = stagingFolder(destination);
    if (!QDir().mkpath(staging))
        co_return fail(TrainedModelDownloadError::Kind::fileSystem, QStringLiteral("the staging folder cannot be created"));

    qint64 done = 0;
    // One report per step, each higher than the last: the start, every whole chunk of a part as it
    // arrives (a hub model is one file of hundreds of megabytes) and the end of every part.
    qint64 reported = -1;
    // Holds references to locals of this coroutine, so it must not be called after download() has
    // ended. The start value of -1 lets the first report of 0 through, and repeated or lower
    // values are dropped.
    auto report = [&progress, &reported, total](qint64 bytes) {
        if (bytes <= reported)
            return;
        reported = bytes;
        if (progress && total > 0)
            progress(std::min(1.0, double(bytes) / double(total)));
    };
    report(0);
    QJsonArray installed;
    for (const TrainedModelManifest::File& file : manifest.files) {
        const QString target = QDir(staging).filePath(file.path);
        const QList<TrainedModelManifest::Part> parts = file.sources();
        // A file finished by an earlier attempt is reused. Its size is compared first, so a wrong
        // one costs no hashing.
        bool assembled = QFileInfo(target).isFile() && QFileInfo(target).size() == file.sizeBytes;
        if (assembled) {
            const std::optional<QString> digest = co_await digestOf(target);
            assembled = digest == file.sha256;
        }
        if (assembled) {
            done += file.sizeBytes;
            report(done);
        } else {
            // Clears a leftover that failed its check; the rename of a single part further down
            // would fail if the target still existed.
            FileRemoval::removeFile(boundary, target);
            for (int index = 0; index < parts.size(); ++index) {
                const TrainedModelManifest::Part& part = parts[index];
                const QString partFile = partFileName(staging, file, index);
                // The same reuse for a single part. A missing file reports size 0 and is fetched.
                bool kept = QFileInfo(partFile).size() == part.sizeBytes;
                if (kept) {
                    const std::optional<QString> digest = co_await digestOf(partFile);
                    kept = digest == part.sha256;
                }
                if (!kept) {
                    if (token.isCancelled() || *closed_)
                        co_return fail(TrainedModelDownloadError::Kind::cancelled);
                    // Fixed for the length of this transfer: the callback counts from the start of
                    // the part, while progress counts over the whole model.
                    const qint64 before = done;
                    const QUrl url = TrainedModelManifest::partUrl(part, options_.base);
                    // Every whole chunk once, also when one read brings several.
                    std::function<void(qint64)> received = [&report, &reported, before](qint64 bytes) {
                        // Starts at the first whole chunk not yet reported. If a chunk were 10
                        // bytes, a part length of 25 would report 10 and 20, and a later length of
                        // 40 would go on with 30 and 40. When a server restarts the part from
                        // zero, the loop stays idle until the old mark is passed, so progress does
                        // not run backwards.
                        for (qint64 step = std::max<qint64>(reported - before, 0) / kChunkBytes + 1;
                             step * kChunkBytes <= bytes; ++step)
                            report(before + step * kChunkBytes);
                    };
                    auto fetched = co_await fetchPart(url, partFile, part.sizeBytes, received, token, boundary);
                    if (!fetched.ok()) {
                        TrainedModelDownloadError error = fetched.error();
                        // Wrong bytes must not be resumed, so the part file goes. After a network
                        // failure or a cancellation it stays, and the next attempt continues from
                        // its length.
                        if (error.kind == TrainedModelDownloadError::Kind::integrityFailure) {
                            FileRemoval::removeFile(boundary, partFile);
                            error.detail = file.path;
                        }
                        co_return R(failure(error));
                    }
                    // A transfer may end without an error and still be short or altered, so the
                    // part counts as done only after its size and digest match.
                    bool verified = QFileInfo(partFile).size() == part.sizeBytes;
                    if (verified) {
                        const std::optional<QString> digest = co_await digestOf(partFile);
                        verified = digest == part.sha256;
                    }
                    if (!verified) {
                        FileRemoval::removeFile(boundary, partFile);
                        co_return fail(TrainedModelDownloadError::Kind::integrityFailure, file.path);
                    }
                    if (token.isCancelled())
                        co_return fail(TrainedModelDownloadError::Kind::cancelled);
                }
                // Kept and newly fetched parts count alike, so a resumed download jumps ahead to
                // what is already on disk.
                done += part.sizeBytes;
                report(done);
            }
            // Size and digest must both equal those of the file, because the part was checked
            // against its own values and the whole is not hashed again on this path.
            if (parts.size() == 1 && parts.first().sizeBytes == file.sizeBytes && parts.first().sha256 == file.sha256) {
                // The one verified part is the file: it takes its name, with no copy of a large model.
                if (!QFile::rename(partFileName(staging, file, 0), target))
                    co_return fail(TrainedModelDownloadError::Kind::fileSystem, QStringLiteral("the model file cannot be moved into place"));
            } else {
                // Assemble the file from its verified parts and check the whole.
                QSaveFile output(target);
                // QSaveFile writes to a temporary file and gives it the target name at commit(),
                // so a failure midway leaves no half-built file under that name.
                if (!output.open(QIODevice::WriteOnly))
                    co_return fail(TrainedModelDownloadError::Kind::fileSystem, output.errorString());
                // The digest is taken while the parts are copied, which saves reading the finished
                // file again. The parts must be joined in the order of the manifest.
                QCryptographicHash hash(QCryptographicHash::Sha256);
                for (int index = 0; index < parts.size(); ++index) {
                    QFile part(partFileName(staging, file, index));
                    if (!part.open(QIODevice::ReadOnly))
                        co_return fail(TrainedModelDownloadError::Kind::fileSystem, part.errorString());
                    while (!part.atEnd()) {
                        const QByteArray chunk = part.read(kChunkBytes);
                        hash.addData(chunk);
                        if (output.write(chunk) != chunk.size())
                            co_return fail(TrainedModelDownloadError::Kind::fileSystem, output.errorString());
                    }
                }
                if (sha256Hex(hash.result()) != file.sha256) {
                    // The parts passed their own checks, yet together they do not make the file.
                    // They are removed because joining the same parts again would end the same
                    // way.
                    output.cancelWriting();
                    for (int index = 0; index < parts.size(); ++index)
                        FileRemoval::removeFile(boundary, partFileName(staging, file, index));
                    co_return fail(TrainedModelDownloadError::Kind::integrityFailure, file.path);
                }
                // The parts are removed after the commit has succeeded; if it fails, they remain
                // for the next attempt.
                if (!output.commit())
                    co_return fail(TrainedModelDownloadError::Kind::fileSystem, output.errorString());
                for (int index = 0; index < parts.size(); ++index)
                    FileRemoval::removeFile(boundary, partFileName(staging, file, index));
            }
        }
        // The time of change is read once the file bears its final name in staging. Renaming the
        // folder later does not alter the times of the files inside, so the stamp still holds at
        // the destination.
        installed.append(QJsonObject{{QStringLiteral("path"), file.path},
                                     {QStringLiteral("sizeBytes"), static_cast<double>(file.sizeBytes)},
                                     {QStringLiteral("sha256"), file.sha256},
                                     {QStringLiteral("modifiedMs"), modifiedStamp(QFileInfo(target))}});
    }
    if (token.isCancelled())
        co_return fail(TrainedModelDownloadError::Kind::cancelled);
    // Written after all files are verified, so a folder that reaches the destination from here
    // carries a complete record.
    QSaveFile record(QDir(staging).filePath(QLatin1String(kInstallRecordName)));
    const QJsonObject recordJson{{QStringLiteral("modelID"), manifest.modelID},
                                 {QStringLiteral("revision"), manifest.revision},
                                 {QStringLiteral("files"), installed}};
    if (!record.open(QIODevice::WriteOnly) || record.write(QJsonDocument(recordJson).toJson()) < 0 || !record.commit())
        co_return fail(TrainedModelDownloadError::Kind::fileSystem, QStringLiteral("the install record cannot be written"));
    // One rename makes the model appear with all its files at once; until then a reader finds no
    // folder at the destination.
    if (!QDir().rename(staging, destination))
        co_return fail(TrainedModelDownloadError::Kind::fileSystem, QStringLiteral("the model folder cannot be moved into place"));
    co_return R(destination);
}

}  // namespace ploxen
