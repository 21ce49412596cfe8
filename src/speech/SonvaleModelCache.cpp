/*
 * Installs a speech model from a model hub into a cache folder and later vouches for it through a
 * marker file with the size, digest and time of change of the model's files.
 * ensureParakeetDownloaded tries the cheapest proof first: sizes and times, then hashing what is
 * on disk, and after that a download. Files arrive under a temporary name, are hashed and then
 * renamed; the marker comes last, so a first install that breaks off leaves none and does not
 * count as ready. Hashing runs on pool threads while the coroutines wait.
 */
#include "speech/SonvaleModelCache.h"

#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro6/qcoro/qcorofuture.h>
#include <qcoro6/qcoro/qcorosignal.h>

#include <memory>

namespace ploxen {

namespace {

const QString kModelCacheTag = QStringLiteral("[SonvaleModelCache]");
// Lies beside the model files and holds {"files": {name: {size, digest, modified}}}. The install
// writes it, restampVerifiedFiles renews it, and the readiness check and installedParakeet read
// it, so a change of its shape touches all four.
const QString kVerifiedMarkerName = QStringLiteral(".ploxen-verified.json");
// Limits silence, not the whole transfer: the timer restarts whenever bytes move, so a large file
// may take far longer than a minute.
constexpr int kModelHubIdleTimeoutMs = 60000;

// An empty sha256 is the switch between the two digests: digestMatches and the marker then fall
// back to gitOid.
struct HubFile {
    qint64 size = 0;
    QString sha256;   // LFS files
    QString gitOid;   // every file: SHA-1 of "blob <size>\0<content>"
};

bool isLoopbackHubHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses literal addresses and looks nothing up, so any other host name gives a
    // null address and counts as not local. That is why localhost is compared by name above.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Accepts https for any host, and plain http just for this machine, where the traffic does not
// cross a network. Any other scheme or an empty host is refused.
bool isAllowedHubAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHubHost(url.host())));
}

QUrl hubUrl(const QUrl& endpoint, const QString& path)
{
    QUrl url = endpoint;
    QString prefix = endpoint.path();
    // Trailing slashes go because the given path starts with one: an endpoint path of "/mirror/"
    // plus "/api/models" becomes "/mirror/api/models", not "/mirror//api/models".
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path);
    url.setQuery(QString());
    return url;
}

QNetworkRequest hubRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kModelHubIdleTimeoutMs);
    // The listing has to describe what the hub holds now, as its digests decide what is accepted.
    // Not saving replies keeps the large model files from being stored a second time in a network
    // cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed, but not from https down to http, so the check of the endpoint's
    // scheme is not undone by a later hop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

// Every failure of the download says so first: the user sees it as the reason local
// transcription needs attention.
const QString kDownloadFailed = QStringLiteral("The speech model download failed: ");

// logDownloadFailure looks for "429", "rate limit" and "503" in the error's description, so
// rewording these texts changes how failures are classified in the log.
SpeechError hubStatusError(int status)
{
    if (status == 429)
        return SpeechError::network(kDownloadFailed + QStringLiteral("the model hub answered HTTP 429 (rate limit); try again later."))
            .withSetupFailure(SetupFailureKind::serverBusy);
    if (status == 503)
        return SpeechError::network(kDownloadFailed + QStringLiteral("the model hub answered HTTP 503 (service unavailable); try again later."))
            .withSetupFailure(SetupFailureKind::serverBusy);
    return SpeechError::network(kDownloadFailed + QStringLiteral("the model hub answered HTTP %1.").arg(status));
}

SpeechError hubUnreachable(QNetworkReply* reply)
{
    // errorString() carries the whole address; the kind of failure says enough.
    QString why;
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError: why = QStringLiteral("the connection was refused"); break;
    case QNetworkReply::HostNotFoundError: why = QStringLiteral("its host name was not found"); break;
    // A transfer timeout ends the reply as a cancelled operation, hence the shared text.
    // downloadFile also aborts a reply when writing fails, but it handles that case before it gets
    // here.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: why = QStringLiteral("it stopped answering"); break;
    case QNetworkReply::RemoteHostClosedError: why = QStringLiteral("it closed the connection"); break;
    case QNetworkReply::SslHandshakeFailedError: why = QStringLiteral("its secure connection failed"); break;
    default: why = QStringLiteral("network error %1").arg(int(reply->error())); break;
    }
    return SpeechError::network(kDownloadFailed + QStringLiteral("the model hub is unreachable (%1).").arg(why));
}

void logDownloadFailure(const SpeechError& error)
{
    const QString description = error.localizedDescription();
    const QString lower = description.toLower();
    QString kind = QStringLiteral("parakeet_download_failed");
    // The first match wins. A description with "HTTP 503" is logged as service unavailable, while
    // "HTTP 404" matches nothing and keeps the general kind.
    if (lower.contains(QLatin1String("429")) || lower.contains(QLatin1String("rate limit")))
        kind = QStringLiteral("parakeet_download_rate_limited");
    else if (lower.contains(QLatin1String("503")))
        kind = QStringLiteral("parakeet_download_service_unavailable");
    else if (lower.contains(QLatin1String("disk")) || lower.contains(QLatin1String("space")))
        kind = QStringLiteral("parakeet_download_disk_pressure");
    LogLine(kModelCacheTag, QStringLiteral("⚠️"), LogLevel::Warning).text(kind).kv(QStringLiteral("error"), description);
}

// The file's digest in the form the hub published: SHA-256, or the git object id.
QString fileDigest(const QString& path, bool gitObject)
{
    QFile file(path);
    // An unreadable file yields an empty string, which callers must not take for a match; both of
    // them rule out an empty expected digest first.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(gitObject ? QCryptographicHash::Sha1 : QCryptographicHash::Sha256);
    // Git hashes a header before the content: a five-byte file holding "hello" is hashed as "blob
    // 5", a zero byte, then "hello". Without the header the result would not equal the id the hub
    // lists.
    if (gitObject)
        hash.addData(QByteArray("blob ") + QByteArray::number(file.size()) + QByteArray(1, '\0'));
    // Feeding the device itself reads the file piece by piece, so a model of hundreds of megabytes
    // is not loaded into memory at once.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// When a file last changed, as the marker keeps it.
double modifiedStamp(const QFileInfo& file)
{
    // A double because JSON numbers are doubles. Milliseconds since 1970 stay far below 2^53, so
    // the value survives the round trip exactly and can be compared with ==.
    return static_cast<double>(file.lastModified().toMSecsSinceEpoch());
}

// Reads every file the marker in `directory` lists against its recorded digest and, when all
// match, records their present times of change. Reads every byte: never on the main thread.
bool restampVerifiedFiles(const QString& directory, const QStringList& names)
{
    const QDir dir(directory);
    const QString markerPath = dir.filePath(kVerifiedMarkerName);
    QFile marker(markerPath);
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    // A damaged marker parses to an empty object. The names then have no digest, the length test
    // below fails and the result is false, so no separate parse error is needed.
    QJsonObject files = QJsonDocument::fromJson(marker.readAll()).object().value(QStringLiteral("files")).toObject();
    marker.close();
    for (const QString& name : names) {
        QJsonObject entry = files.value(name).toObject();
        const QString digest = entry.value(QStringLiteral("digest")).toString().toLower();
        const QFileInfo info(dir.filePath(name));
        // SHA-256 of large files, the git object id of small ones.
        const bool gitObject = digest.size() == 40;
        // The cheap tests come first, so hashing starts only for a file of the recorded size. A
        // missing size reads as -1, which no file has.
        if ((!gitObject && digest.size() != 64) || !info.isFile()
            || info.size() != static_cast<qint64>(entry.value(QStringLiteral("size")).toDouble(-1))
            || fileDigest(info.filePath(), gitObject) != digest) {
            LogLine(kModelCacheTag, QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("A model file no longer matches its recorded digest"))
                .kv(QStringLiteral("file"), name);
            // Leaves before the marker is written: one bad file means none gets a new time, and
            // the changes made so far exist just in the local copy.
            return false;
        }
        entry.insert(QStringLiteral("modified"), modifiedStamp(info));
        files.insert(name, entry);
    }
    // The atomic write keeps a reader from meeting a half-written marker, which would parse as
    // empty and make an intact model look missing.
    return AppPaths::writeFileAtomically(markerPath, QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson(QJsonDocument::Compact))
        .ok();
}

// The parameters are taken by value on purpose: the coroutine is suspended while the hash runs,
// and references to the caller's temporaries could be gone when it resumes.
QCoro::Task<bool> digestMatches(QString path, HubFile expected)
{
    const bool gitObject = expected.sha256.isEmpty();
    const QString wanted = (gitObject ? expected.gitOid : expected.sha256).toLower();
    // Without this test an unreadable file, whose digest is empty, would equal an empty expected
    // digest and pass as verified.
    if (wanted.isEmpty())
        co_return false;
    // Hashing hundreds of megabytes runs off the main thread.
    QFuture<QString> digest = QtConcurrent::run([path, gitObject] { return fileDigest(path, gitObject); });
    const QString actual = co_await digest;
    co_return actual == wanted;
}

int elapsedMs(const QElapsedTimer& timer)
{
    return static_cast<int>(std::max<qint64>(0, timer.elapsed()));
}

}  // namespace

SonvaleModelCache::SonvaleModelCache(Options options, QNetworkAccessManager& network)
    : options_(std::move(options))
    , network_(network)
{
}

const QStringList& SonvaleModelCache::parakeetFiles()
{
    // The order matters to installedParakeet, which feeds the files into its combined hash in this
    // sequence. Reordering or renaming them changes that hash for a model whose bytes are the
    // same.
    static const QStringList files{QStringLiteral("encoder.int8.onnx"), QStringLiteral("decoder.int8.onnx"),
                                   QStringLiteral("joiner.int8.onnx"), QStringLiteral("tokens.txt")};
    return files;
}

QString SonvaleModelCache::verificationFailedText(const QString& path)
{
    return QStringLiteral("Sonvale model verification failed for ") + path;
}

bool SonvaleModelCache::isSafeRepositoryId(const QString& id)
{
    // The id becomes part of a folder name and of the hub's paths, so it must be exactly two plain
    // parts around one slash. "owner/model-v3" passes; "owner/a/b" fails the pattern, and
    // "owner/a..b" matches it but is stopped by the second test.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*/[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return pattern.match(id).hasMatch() && !id.contains(QLatin1String(".."));
}

bool SonvaleModelCache::isSafeRevision(const QString& revision)
{
    // One path segment, without a slash, because the revision names a folder below snapshots and a
    // part of the request path. A branch such as "feature/x" is therefore refused.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return pattern.match(revision).hasMatch() && !revision.contains(QLatin1String(".."));
}

QString SonvaleModelCache::repositoryFolder(const QString& repository) const
{
    // "owner/name" becomes "models--owner--name". The replacement works on a copy, since
    // QString::replace changes the string it is called on.
    return QDir(options_.hubCache).filePath(QStringLiteral("models--") + QString(repository).replace(QLatin1Char('/'), QStringLiteral("--")));
}

QString SonvaleModelCache::parakeetDirectory(ParakeetVersion version) const
{
    const QString repository = version == ParakeetVersion::v3 ? options_.v3Repository : options_.v2Repository;
    // Only composes the path, without checking the names or touching the disk. Methods that go on
    // to open files there check the repository id and revision themselves.
    return QDir(repositoryFolder(repository)).filePath(QStringLiteral("snapshots/") + options_.revision);
}

Result<void, QString> SonvaleModelCache::removeParakeet() const
{
    if (!isSafeRepositoryId(options_.v3Repository))
        return failure(QStringLiteral("The model's repository name is not one"));
    // The whole repository folder goes, not just the snapshot in use, so other revisions and
    // partial downloads in it are removed too.
    const QString folder = repositoryFolder(options_.v3Repository);
    auto removed = FileRemoval::remove(options_.hubCache, folder);
    if (removed)
        LogLine(kModelCacheTag, QStringLiteral("🧹")).text(QStringLiteral("Removed the on-device speech model ") + folder);
    return removed;
}

// Reads the marker and file attributes but no model content, so it is cheap enough to call before
// and after an install. It relies on digests checked earlier, and the time of change tells whether
// that check still covers the file.
bool SonvaleModelCache::isParakeetReady() const
{
    if (!isSafeRepositoryId(options_.v3Repository) || !isSafeRevision(options_.revision))
        return false;
    const QDir dir(parakeetDirectory());
    QFile marker(dir.filePath(kVerifiedMarkerName));
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject files = QJsonDocument::fromJson(marker.readAll()).object().value(QStringLiteral("files")).toObject();
    for (const QString& name : parakeetFiles()) {
        const QJsonObject entry = files.value(name).toObject();
        // A missing entry or size reads as -1 and fails the test for less than 1 below, as does a
        // recorded size of 0.
        const qint64 size = static_cast<qint64>(entry.value(QStringLiteral("size")).toDouble(-1));
        const QFileInfo info(dir.filePath(name));
        if (size < 1 || !info.isFile() || info.size() != size)
            return false;
        // Changed since its digest was checked (or never stamped): not ready until checked again.
        const QJsonValue modified = entry.value(QStringLiteral("modified"));
        // Any difference counts, also an older time, as when a backup copy is put back.
        // reverifyParakeet can restore readiness by hashing if the bytes are still the same.
        if (!modified.isDouble() || modified.toDouble() != modifiedStamp(info))
            return false;
    }
    return true;
}

std::optional<InstalledParakeet> SonvaleModelCache::installedParakeet() const
{
    if (!isParakeetReady())
        return std::nullopt;
    const QDir dir(parakeetDirectory());
    const QFileInfo markerInfo(dir.filePath(kVerifiedMarkerName));
    QFile marker(markerInfo.filePath());
    // The readiness check opened the marker on its own and returned just a bool, so the marker is
    // read again here. If it vanished in between, the model is reported as not installed.
    if (!marker.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject files = QJsonDocument::fromJson(marker.readAll()).object().value(QStringLiteral("files")).toObject();
    InstalledParakeet installed;
    installed.directory = dir.path();
    QCryptographicHash digests(QCryptographicHash::Sha256);
    for (const QString& name : parakeetFiles()) {
        const QJsonObject entry = files.value(name).toObject();
        installed.sizeBytes += static_cast<qint64>(entry.value(QStringLiteral("size")).toDouble());
        // One line per file, such as "tokens.txt:" with its digest and a newline; the separators
        // keep neighbouring fields from running together. Times of change stay out, so restamping
        // the marker leaves the combined hash as it was.
        digests.addData((name + QLatin1Char(':') + entry.value(QStringLiteral("digest")).toString() + QLatin1Char('\n')).toUtf8());
    }
    installed.hash = QString::fromLatin1(digests.result().toHex());
    constexpr double kSecondsFrom1970To2001 = 978307200.0;
    // Seconds since the start of 2001, with fractions: a marker changed at 978307201500 ms since
    // 1970 gives 1.5. The time is the marker's own, so a successful re-check moves it forward.
    installed.verifiedAt = markerInfo.lastModified().toMSecsSinceEpoch() / 1000.0 - kSecondsFrom1970To2001;
    return installed;
}

bool SonvaleModelCache::isVocabularyBoostReady(const std::optional<QString>& folder) const
{
    // No folder, or the default one spelled differently, gets the full marker check. cleanPath
    // settles extra slashes and dots but does not resolve links. Any other folder has no marker
    // test and just needs a tokens.txt that is not empty.
    if (!folder || QDir::cleanPath(*folder) == QDir::cleanPath(vocabularyBoostDirectory()))
        return isParakeetReady();
    const QFileInfo tokens(QDir(*folder).filePath(QStringLiteral("tokens.txt")));
    return tokens.isFile() && tokens.size() > 0;
}

QCoro::Task<Result<void, SpeechError>> SonvaleModelCache::downloadFile(QString repository, QString path,
                                                                        QString destination, qint64 expectedSize,
                                                                        std::function<void(qint64)> received)
{
    using R = Result<void, SpeechError>;
    // Bytes left by an earlier attempt are the starting point. This method compares lengths alone,
    // so the caller has to check the digest before using the file.
    qint64 have = QFileInfo(destination).exists() ? QFileInfo(destination).size() : 0;
    // A partial file longer than the published size cannot be the beginning of it, so it is
    // dropped and the download starts from nothing.
    if (have > expectedSize) {
        FileRemoval::removeFile(options_.hubCache, destination);
        have = 0;
    }
    // Complete by length, so no request is made; asking for a range that starts at the end of the
    // file would have nothing to return.
    if (have == expectedSize && have > 0)
        co_return R();
    auto file = std::make_shared<QFile>(destination);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        co_return R(failure(SpeechError::other(QStringLiteral("FileError"),
                                               kDownloadFailed + QStringLiteral("the model file cannot be written (disk full or no permission)."))));
    QNetworkRequest request = hubRequest(
        hubUrl(options_.hubEndpoint, QStringLiteral("/%1/resolve/%2/%3").arg(repository, options_.revision, path)));
    // With 1000 bytes on disk, numbered 0 to 999, "bytes=1000-" asks for the rest. The file is
    // open for appending, so the answer lands right behind them.
    if (have > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + "-");
    // Tested directly before the request, so that no new transfer starts once the cache is closed.
    if (closed_)
        co_return R(failure(SpeechError::cancelled()));
    QNetworkReply* reply = network_.get(request);
    // The counters and flags live on the heap because the slot below captures by value: through
    // shared pointers the slot and the coroutine see the same state.
    auto written = std::make_shared<qint64>(have);
    auto writeFailed = std::make_shared<bool>(false);
    auto started = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [=] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body of an error answer must not end up in the model file. It is left unread here
        // and the status is judged after the reply has finished.
        if (status != 200 && status != 206)
            return;
        if (!*started) {
            *started = true;
            // A server that ignores the range sends the whole file again.
            if (status == 200 && *written > 0) {
                // With 1000 bytes kept and a 200 answer, the new copy would be appended behind the
                // old bytes. Emptying the file and the count first makes it start at 0.
                file->resize(0);
                *written = 0;
            }
        }
        const QByteArray chunk = reply->readAll();
        // The size limit is tested before the write, so a server that sends more than it announced
        // cannot fill the disk. A short write counts as a failure as well.
        if (*writeFailed || *written + chunk.size() > expectedSize || file->write(chunk) != chunk.size()) {
            *writeFailed = true;
            reply->abort();
            return;
        }
        *written += chunk.size();
        if (received)
            received(*written);
    });
    // Waiting for a finished signal that has already been sent would never resume, hence the test
    // first.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    // Deletion is put off until control returns to the event loop, so the reply can still be read
    // in the checks below.
    reply->deleteLater();
    file->close();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Must come before the network checks: the abort in the slot leaves the reply with a cancelled
    // error, which would otherwise be reported as a hub that stopped answering.
    if (*writeFailed)
        co_return R(failure(SpeechError::other(QStringLiteral("FileError"),
                                               kDownloadFailed + QStringLiteral("writing the model file failed (disk full, or more data than announced)."))));
    // Status 0 means that no HTTP answer arrived, so that case falls through to the network error.
    if (status != 0 && status != 200 && status != 206)
        co_return R(failure(hubStatusError(status)));
    if (reply->error() != QNetworkReply::NoError)
        co_return R(failure(hubUnreachable(reply)));
    // The short file stays on disk, and the next call continues from its end.
    if (*written != expectedSize)
        co_return R(failure(SpeechError::network(kDownloadFailed + QStringLiteral("%1 ended early.").arg(path))));
    co_return R();
}

QCoro::Task<Result<ParakeetInstallResult, SpeechError>> SonvaleModelCache::ensureParakeetDownloaded(Progress progress)
{
    using R = Result<ParakeetInstallResult, SpeechError>;
    // The callback may be empty. Messages have the form "phase:text", with the phase before the
    // first colon.
    auto report = [progress](double fraction, const QString& message) {
        if (progress)
            progress(fraction, message);
    };
    const QString directory = parakeetDirectory();
    if (isParakeetReady()) {
        report(1.0, QStringLiteral("ready:Model already downloaded"));
        co_return ParakeetInstallResult{directory, {}};
    }
    // Covers files that were touched or copied but whose bytes are unchanged: hashing them costs
    // time on disk but saves a download.
    if (co_await reverifyParakeet()) {
        report(1.0, QStringLiteral("ready:Model already downloaded"));
        co_return ParakeetInstallResult{directory, {}};
    }
    const QString repository = options_.v3Repository;
    if (!isSafeRepositoryId(repository) || !isSafeRevision(options_.revision))
        co_return R(failure(SpeechError::other(QStringLiteral("ModelRepositoryRejected"),
                                               QStringLiteral("The model repository name is not a plain owner/name."))));
    if (!isAllowedHubAddress(options_.hubEndpoint))
        co_return R(failure(SpeechError::other(QStringLiteral("ModelRepositoryRejected"),
                                               QStringLiteral("The model hub address must use https."))));

    if (closed_)
        co_return R(failure(SpeechError::cancelled()));
    QElapsedTimer timer;
    timer.start();
    QNetworkReply* listing = network_.get(
        hubRequest(hubUrl(options_.hubEndpoint, QStringLiteral("/api/models/%1/tree/%2").arg(repository, options_.revision))));
    if (!listing->isFinished())
        co_await qCoro(listing, &QNetworkReply::finished);
    listing->deleteLater();
    const int listingStatus = listing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (listingStatus != 0 && listingStatus != 200) {
        const SpeechError error = hubStatusError(listingStatus);
        logDownloadFailure(error);
        co_return R(failure(error));
    }
    if (listing->error() != QNetworkReply::NoError) {
        const SpeechError error = hubUnreachable(listing);
        logDownloadFailure(error);
        co_return R(failure(error));
    }
    QHash<QString, HubFile> published;
    // An answer that is not a JSON array gives an empty list, which the check for missing digests
    // below turns into an error.
    for (const QJsonValue& value : QJsonDocument::fromJson(listing->readAll()).array()) {
        const QJsonObject entry = value.toObject();
        HubFile file;
        file.size = static_cast<qint64>(entry.value(QStringLiteral("size")).toDouble(-1));
        file.gitOid = entry.value(QStringLiteral("oid")).toString();
        const QJsonObject lfs = entry.value(QStringLiteral("lfs")).toObject();
        // For a large file, git stores a small pointer, and the entry's plain oid belongs to that
        // pointer. The digest of the real content is in the lfs part, so it takes precedence.
        if (!lfs.isEmpty()) {
            file.sha256 = lfs.value(QStringLiteral("oid")).toString();
            file.size = static_cast<qint64>(lfs.value(QStringLiteral("size")).toDouble(file.size));
        }
        published.insert(entry.value(QStringLiteral("path")).toString(), file);
    }
    qint64 totalBytes = 0;
    // All files are checked before the first one is fetched, so an incomplete repository is
    // refused without downloading anything.
    for (const QString& name : parakeetFiles()) {
        const HubFile file = published.value(name);
        if (!published.contains(name) || file.size < 1 || (file.sha256.isEmpty() && file.gitOid.isEmpty()))
            co_return R(failure(SpeechError::other(QStringLiteral("ModelRepositoryIncomplete"),
                                                   kDownloadFailed + QStringLiteral("the model hub lists no digest for %1.").arg(name))));
        totalBytes += file.size;
    }
    ParakeetInstallMetrics metrics;
    metrics.listFilesMs = elapsedMs(timer);

    if (!QDir().mkpath(directory))
        co_return R(failure(SpeechError::other(QStringLiteral("FileError"), kDownloadFailed + QStringLiteral("the model folder cannot be created (disk)."))));
    // What is still to come: files already here in full or in part count as far as they go.
    qint64 missingBytes = 0;
    for (const QString& name : parakeetFiles()) {
        const qint64 size = published.value(name).size;
        const QString path = QDir(directory).filePath(name);
        const qint64 have = std::max(QFileInfo(path).size(), QFileInfo(path + QStringLiteral(".incomplete")).size());
        // A 600 MB file with 250 MB in its partial copy adds 350 MB. A missing file has size 0,
        // and the min keeps an oversized leftover from making the difference negative.
        missingBytes += std::max<qint64>(0, size - std::min(have, size));
    }
    // Asked after the folder is created, because the volume is found through an existing path. A
    // negative figure means the free space is unknown, and the download is then tried anyway.
    const QStorageInfo volume(directory);
    if (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < missingBytes) {
        LogLine(kModelCacheTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("low_disk_before_download"))
            .kv(QStringLiteral("freeBytes"), volume.bytesAvailable())
            .kv(QStringLiteral("expectedBytes"), missingBytes);
        co_return R(failure(SpeechError::other(QStringLiteral("FileError"),
                                               kDownloadFailed + QStringLiteral("there is not enough free disk space for the model."))
                                .withSetupFailure(SetupFailureKind::noSpace)));
    }
    report(0.0, QStringLiteral("downloading_assets:Downloading Parakeet model files."));

    QElapsedTimer downloadTimer;
    downloadTimer.start();
    qint64 doneBytes = 0;
    QElapsedTimer verifyTimer;
    qint64 verifyNs = 0;
    QJsonObject verified;
    const QDir dir(directory);
    for (const QString& name : parakeetFiles()) {
        const HubFile expected = published.value(name);
        const QString finalPath = dir.filePath(name);
        const QString partialPath = finalPath + QStringLiteral(".incomplete");
        bool haveFinal = false;
        // The size is compared first to save hashing a file that cannot match. A file that passes
        // is kept, so a run after a broken-off install fetches just what is missing.
        if (QFileInfo(finalPath).size() == expected.size)
            haveFinal = co_await digestMatches(finalPath, expected);
        if (!haveFinal) {
            // The old file also has to go because QFile::rename does not overwrite: the move into
            // place below would fail while the name is taken.
            FileRemoval::removeFile(options_.hubCache, finalPath);
            const qint64 before = doneBytes;
            // Named first: a lambda temporary beside co_await is destroyed twice by GCC 12.
            std::function<void(qint64)> received = [report, before, totalBytes](qint64 bytes) {
                // With 600 of 1000 MB done and 150 MB of this file received, the share is 0.75.
                // The cap at 0.9 leaves room for the 0.91 and 0.97 reported later, so progress
                // does not run backwards.
                const double fraction = totalBytes > 0 ? std::clamp(double(before + bytes) / double(totalBytes), 0.0, 0.9) : 0.0;
                // Bytes as well as the share: a large model moves slowly in percent.
                const QLocale locale;
                report(fraction, QStringLiteral("downloading_assets:Downloading model files: %1 of %2 (%3%).")
                                     .arg(locale.formattedDataSize(before + bytes, 1, QLocale::DataSizeSIFormat),
                                          locale.formattedDataSize(totalBytes, 1, QLocale::DataSizeSIFormat))
                                     .arg(int(fraction * 100)));
            };
            Result<void, SpeechError> fetched = co_await downloadFile(repository, name, partialPath, expected.size, received);
            if (!fetched.ok()) {
                logDownloadFailure(fetched.error());
                co_return R(failure(fetched.error()));
            }
            // Restarts the timer for this file; the sum over the files is kept in verifyNs.
            verifyTimer.start();
            const bool matches = co_await digestMatches(partialPath, expected);
            verifyNs += verifyTimer.nsecsElapsed();
            if (!matches) {
                // Left in place, the bad file would have its full length, so the next attempt
                // would skip the download and fail on the same bytes again.
                FileRemoval::removeFile(options_.hubCache, partialPath);
                co_return R(failure(SpeechError::other(QStringLiteral("SonvaleCacheError"), verificationFailedText(name))
                                        .withSetupFailure(SetupFailureKind::verification)));
            }
            if (!QFile::rename(partialPath, finalPath))
                co_return R(failure(SpeechError::other(QStringLiteral("FileError"), QStringLiteral("Cannot move the model file into place (disk)."))));
        }
        // Counts files that were already present too, so the progress of the next one starts from
        // the right share of the total.
        doneBytes += expected.size;
        // The time of change is read after the file has its final name, as that is the file the
        // readiness check will look at. The digest is picked by the same rule as in digestMatches.
        verified.insert(name, QJsonObject{{QStringLiteral("size"), static_cast<double>(expected.size)},
                                          {QStringLiteral("digest"), expected.sha256.isEmpty() ? expected.gitOid : expected.sha256},
                                          {QStringLiteral("modified"), modifiedStamp(QFileInfo(finalPath))}});
    }
    // The download timer also ran during the hashing of new files, so that part is taken out:
    // 95000 ms with 3200 ms of hashing gives 91800. Hashing a file that was already present stays
    // in the download figure.
    metrics.downloadMs = std::max(0, elapsedMs(downloadTimer) - static_cast<int>(verifyNs / 1000000));
    metrics.verifyMs = static_cast<int>(verifyNs / 1000000);
    report(0.91, QStringLiteral("verifying_assets:Verifying downloaded files."));
    const auto written = AppPaths::writeFileAtomically(
        dir.filePath(kVerifiedMarkerName), QJsonDocument(QJsonObject{{QStringLiteral("files"), verified}}).toJson(QJsonDocument::Compact));
    // The result is judged by the same check later callers use, so success is not reported for an
    // install that would be found not ready right afterwards.
    if (!written.ok() || !isParakeetReady())
        co_return R(failure(SpeechError::other(QStringLiteral("SonvaleCacheError"),
                                               QStringLiteral("Sonvale model download completed but cache is incomplete"))));
    report(0.97, QStringLiteral("verifying_assets:Asset verification complete."));
    LogLine(kModelCacheTag, QStringLiteral("📊"))
        .text(QStringLiteral("parakeet_install_metrics"))
        .kv(QStringLiteral("list_files_ms"), metrics.listFilesMs)
        .kv(QStringLiteral("download_ms"), metrics.downloadMs)
        .kv(QStringLiteral("verify_ms"), metrics.verifyMs);
    co_return ParakeetInstallResult{directory, metrics};
}

QCoro::Task<bool> SonvaleModelCache::reverifyParakeet() const
{
    if (!isSafeRepositoryId(options_.v3Repository) || !isSafeRevision(options_.revision))
        co_return false;
    const QString directory = parakeetDirectory();
    // Without a marker there are no recorded digests to compare with, so a first install skips the
    // trip to a pool thread.
    if (!QFileInfo::exists(QDir(directory).filePath(kVerifiedMarkerName)))
        co_return false;
    const QStringList names = parakeetFiles();
    // The lambda holds its own copies of the folder and the names, so the pool thread does not
    // touch this object.
    QFuture<bool> checked = QtConcurrent::run([directory, names] { return restampVerifiedFiles(directory, names); });
    const bool intact = co_await checked;
    if (intact)
        LogLine(kModelCacheTag, QStringLiteral("✅")).text(QStringLiteral("Model files changed on disk still match their digests"));
    co_return intact;
}

QStringList SonvaleModelCache::pruneObsoleteASRCache(ParakeetVersion keeping) const
{
    QStringList removed;
    // With v3 to keep, v2's folder is the one removed. A failure is logged and the loop goes on;
    // the returned list holds the folders that were really removed.
    for (ParakeetVersion version : {ParakeetVersion::v2, ParakeetVersion::v3}) {
        if (version == keeping)
            continue;
        const QString repository = version == ParakeetVersion::v3 ? options_.v3Repository : options_.v2Repository;
        if (!isSafeRepositoryId(repository))
            continue;
        const QString folder = repositoryFolder(repository);
        const QFileInfo info(folder);
        // exists() follows links, so a link whose target is gone looks absent. The second test
        // catches it and lets the dangling link be removed as well.
        if (!info.exists() && !info.isSymLink())
            continue;
        // A repository folder that is a link loses the link only, never what it points to.
        if (const auto done = FileRemoval::remove(options_.hubCache, folder); done) {
            removed.append(folder);
            LogLine(kModelCacheTag, QStringLiteral("🧹")).text(QStringLiteral("Removed obsolete ASR cache ") + folder);
        } else {
            LogLine(kModelCacheTag, QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Failed removing obsolete ASR cache ") + folder)
                .kv(QStringLiteral("reason"), done.error());
        }
    }
    return removed;
}

}  // namespace ploxen
