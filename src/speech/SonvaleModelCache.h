#pragma once

// The model files of on-device recognition: the sherpa-onnx export of Parakeet TDT 0.6B v3 int8
// (encoder, decoder and joiner networks and the token table) in the model hub's cache folder.
//
// A model counts as installed only after every file was downloaded completely and its content
// matched the digest the hub publishes for it (SHA-256 of large files; the git object id of small
// text files, the only digest the hub gives for them). A marker written after that check records
// each file's digest, size and time of change: a file changed later (cut short, or bytes changed
// in place) no longer counts as ready, and is read again against its recorded digest (off the
// main thread) before it does, or downloaded again when it no longer matches. Downloads go to
// ".incomplete" files, resume where an earlier attempt stopped, and only a verified file takes its
// final name. Main thread.

#include "platform/Result.h"
#include "speech/ProviderError.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace ploxen {

struct ParakeetInstallMetrics {
    int listFilesMs = 0;
    int downloadMs = 0;
    int verifyMs = 0;
};

struct ParakeetInstallResult {
    QString directory;
    ParakeetInstallMetrics metrics;
};

// The installed model as its verification left it.
struct InstalledParakeet {
    QString directory;
    qint64 sizeBytes = 0;
    // SHA-256 over each file's name and recorded digest, in the model's file order.
    QString hash;
    // When the files were verified (their marker written), in seconds since 2001-01-01 UTC.
    double verifiedAt = 0;
};

enum class ParakeetVersion { v2, v3 };

class SonvaleModelCache {
public:
    struct Options {
        QString hubCache;    // the hub's cache folder ($HF_HUB_CACHE)
        QUrl hubEndpoint;    // https, or http on loopback for tests ($HF_ENDPOINT)
        QString v3Repository = QStringLiteral("csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8");
        QString v2Repository = QStringLiteral("csukuangfj/sherpa-onnx-nemo-parakeet-tdt-0.6b-v2-int8");
        QString revision = QStringLiteral("main");
    };
    // (fraction 0..1, message "<stage raw value>:<text>")
    using Progress = std::function<void(double fraction, const QString& message)>;

    SonvaleModelCache(Options options, QNetworkAccessManager& network);
    virtual ~SonvaleModelCache() = default;

    static const QStringList& parakeetFiles();

    // Virtual so that tests can stand in a cache with chosen answers.
    virtual QString parakeetDirectory(ParakeetVersion version = ParakeetVersion::v3) const;
    // Every file verified and unchanged since (same size, same time of change). Reads no content.
    virtual bool isParakeetReady() const;
    // The ready model's folder, size and digest; none while it is not ready.
    virtual std::optional<InstalledParakeet> installedParakeet() const;
    // Vocabulary boosting biases the transducer itself; its "vocabulary model" is the transducer's
    // token table, so it is ready exactly where the Parakeet model is.
    virtual QString vocabularyBoostDirectory() const { return parakeetDirectory(); }
    virtual bool isVocabularyBoostReady(const std::optional<QString>& folder = std::nullopt) const;

    // Checks files changed since their check against the recorded digests, then downloads and
    // verifies what is missing or no longer matches. Fails with a clear reason: the hub unreachable or
    // refusing (429, 503), a digest mismatch (verificationFailed), a repository name that is not
    // one, or the disk.
    virtual QCoro::Task<Result<ParakeetInstallResult, SpeechError>> ensureParakeetDownloaded(Progress progress = {});

    // Its owner goes: a download that resumes after this (an off-thread check that ended late)
    // fails as cancelled and starts no request, which nothing would be left to end.
    void close() { closed_ = true; }

    // Deletes the current model's folder from the hub cache (staying inside it); the text says what
    // stayed. An absent folder counts as removed.
    Result<void, QString> removeParakeet() const;

    // Deletes the folders of every version but `keeping`; the removed folders.
    QStringList pruneObsoleteASRCache(ParakeetVersion keeping = ParakeetVersion::v3) const;

    // "Sonvale model verification failed for <path>".
    static QString verificationFailedText(const QString& path);
    // A repository id ("owner/name") or revision that is safe to put into a path and an address.
    static bool isSafeRepositoryId(const QString& id);
    static bool isSafeRevision(const QString& revision);

private:
    // The marker's files read against their recorded digests off the main thread; when all match
    // their new times of change are recorded and the model is ready again.
    QCoro::Task<bool> reverifyParakeet() const;
    QString repositoryFolder(const QString& repository) const;
    QCoro::Task<Result<void, SpeechError>> downloadFile(QString repository, QString path, QString destination,
                                                         qint64 expectedSize, std::function<void(qint64)> received);

    Options options_;
    QNetworkAccessManager& network_;
    bool closed_ = false;
};

}  // namespace ploxen
