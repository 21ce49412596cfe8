#include "speech/SonvaleModelCache.h"

#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/LogCapture.h"
#include "support/TaskResult.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using test::FakeHttpServer;

const QString kHubRepository = QStringLiteral("owner/tiny-parakeet");

// A model hub on loopback: the tree listing with each file's digest, and files served with ranges.
class FakeModelHub {
public:
    FakeModelHub()
    {
        files.insert(QStringLiteral("encoder.int8.onnx"), QByteArray(200000, 'e'));
        files.insert(QStringLiteral("decoder.int8.onnx"), QByteArray(3000, 'd'));
        files.insert(QStringLiteral("joiner.int8.onnx"), QByteArray(5000, 'j'));
        files.insert(QStringLiteral("tokens.txt"), QByteArray("a 0\nb 1\n<blk> 2\n"));
    }

    QByteArray treeJson() const
    {
        QJsonArray tree;
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QByteArray digestSource = digestOverride.value(it.key(), it.value());
            QJsonObject entry{{QStringLiteral("type"), QStringLiteral("file")}, {QStringLiteral("path"), it.key()},
                              {QStringLiteral("size"), double(it.value().size())}};
            if (it.key() == QStringLiteral("tokens.txt")) {
                // Small text files carry only their git object id.
                QCryptographicHash sha1(QCryptographicHash::Sha1);
                sha1.addData(QByteArray("blob ") + QByteArray::number(digestSource.size()) + QByteArray(1, '\0') + digestSource);
                entry.insert(QStringLiteral("oid"), QString::fromLatin1(sha1.result().toHex()));
            } else {
                entry.insert(QStringLiteral("oid"), QStringLiteral("0000"));
                entry.insert(QStringLiteral("lfs"), QJsonObject{{QStringLiteral("oid"), QString::fromLatin1(QCryptographicHash::hash(digestSource, QCryptographicHash::Sha256).toHex())},
                                                                {QStringLiteral("size"), double(it.value().size())}});
            }
            tree.append(entry);
        }
        return QJsonDocument(tree).toJson(QJsonDocument::Compact);
    }

    void install(FakeHttpServer& server)
    {
        server.route("GET", "/api/models/" + kHubRepository.toUtf8() + "/tree/main", [this](const test::RecordedRequest&) {
            QMutexLocker locker(&lock);
            if (treeStatus != 200)
                return FakeHttpServer::Response::text(treeStatus, "busy");
            return FakeHttpServer::Response::json(200, treeJson());
        });
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString name = it.key();
            server.route("GET", "/" + kHubRepository.toUtf8() + "/resolve/main/" + name.toUtf8(), [this, name](const test::RecordedRequest& request) {
                QMutexLocker locker(&lock);
                const QByteArray content = files.value(name);
                qsizetype from = 0;
                const QByteArray range = request.header("range");
                if (range.startsWith("bytes="))
                    from = range.mid(6, range.indexOf('-') - 6).toLongLong();
                ranges.append(name + QLatin1Char('@') + QString::number(from));
                if (dropOnce.remove(name))
                    return FakeHttpServer::Response::dropMidBody(200, content, content.size() / 2);
                FakeHttpServer::Response response = FakeHttpServer::Response::text(from > 0 ? 206 : 200, content.mid(from),
                                                                                   "application/octet-stream");
                return response;
            });
        }
    }

    QMutex lock;
    QMap<QString, QByteArray> files;
    QMap<QString, QByteArray> digestOverride;  // publish the digest of other content
    QSet<QString> dropOnce;
    QStringList ranges;
    int treeStatus = 200;
};

class SonvaleModelCacheTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        hub.install(server);
        ASSERT_TRUE(server.start());
    }

    SonvaleModelCache makeCache(const QString& repository = kHubRepository)
    {
        SonvaleModelCache::Options options;
        options.hubCache = folder.filePath(QStringLiteral("hub"));
        options.hubEndpoint = server.baseUrl();
        options.v3Repository = repository;
        return SonvaleModelCache(options, network);
    }

    QTemporaryDir folder;
    FakeModelHub hub;
    FakeHttpServer server;
    QNetworkAccessManager network;
};

TEST_F(SonvaleModelCacheTests, AnInterruptedDownloadResumesWhereItStoppedAndOnlyVerifiedFilesCountAsInstalled)
{
    SonvaleModelCache cache = makeCache();
    hub.dropOnce.insert(QStringLiteral("encoder.int8.onnx"));
    auto first = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
    ASSERT_TRUE(first && !first->ok());
    EXPECT_FALSE(cache.isParakeetReady());
    const QString partial = QDir(cache.parakeetDirectory()).filePath(QStringLiteral("encoder.int8.onnx.incomplete"));
    const qint64 kept = QFileInfo(partial).size();
    EXPECT_GT(kept, 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(cache.parakeetDirectory()).filePath(QStringLiteral("encoder.int8.onnx"))));

    QList<std::pair<double, QString>> reports;
    auto second = test::resultOnEventLoop(cache.ensureParakeetDownloaded([&](double f, const QString& m) { reports.append({f, m}); }));
    ASSERT_TRUE(second && second->ok()) << (second ? second->error().localizedDescription().toStdString() : "");
    EXPECT_TRUE(cache.isParakeetReady());
    EXPECT_TRUE(hub.ranges.contains(QStringLiteral("encoder.int8.onnx@%1").arg(kept)));
    QFile encoder(QDir(cache.parakeetDirectory()).filePath(QStringLiteral("encoder.int8.onnx")));
    ASSERT_TRUE(encoder.open(QIODevice::ReadOnly));
    EXPECT_EQ(encoder.readAll(), hub.files.value(QStringLiteral("encoder.int8.onnx")));
    EXPECT_TRUE(reports.first().second.startsWith(QStringLiteral("downloading_assets:")));
    for (const auto& report : reports)
        EXPECT_LE(report.first, 0.97);

    // Installed means verified: a file truncated afterwards is noticed before anything loads it.
    encoder.close();
    ASSERT_TRUE(encoder.open(QIODevice::ReadWrite));
    encoder.resize(encoder.size() - 1);
    encoder.close();
    EXPECT_FALSE(cache.isParakeetReady());
}

TEST_F(SonvaleModelCacheTests, AFileWhoseContentDoesNotMatchItsPublishedDigestIsNeverInstalled)
{
    SonvaleModelCache cache = makeCache();
    hub.digestOverride.insert(QStringLiteral("joiner.int8.onnx"), QByteArray(5000, 'x'));
    auto outcome = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
    ASSERT_TRUE(outcome && !outcome->ok());
    EXPECT_EQ(outcome->error().localizedDescription(), QStringLiteral("Sonvale model verification failed for joiner.int8.onnx"));
    EXPECT_FALSE(cache.isParakeetReady());
    const QDir dir(cache.parakeetDirectory());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("joiner.int8.onnx"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("joiner.int8.onnx.incomplete"))));
}

TEST_F(SonvaleModelCacheTests, AHubThatRefusesSaysWhyAndAnEscapingRepositoryNameIsNeverRequested)
{
    SonvaleModelCache cache = makeCache();
    for (const auto& [status, logged] : {std::pair{429, "parakeet_download_rate_limited"}, std::pair{503, "parakeet_download_service_unavailable"}}) {
        hub.treeStatus = status;
        test::LogCapture log;
        auto outcome = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
        ASSERT_TRUE(outcome && !outcome->ok());
        EXPECT_TRUE(outcome->error().localizedDescription().contains(QString::number(status)));
        EXPECT_GT(log.count({QString::fromLatin1(logged)}), 0);
        EXPECT_FALSE(cache.isParakeetReady());
    }
    const int before = server.requestCount();
    for (const QString& name : {QStringLiteral("../../etc/x"), QStringLiteral("owner/../x"), QStringLiteral("owner/x/y"), QStringLiteral("/abs")}) {
        SonvaleModelCache escaping = makeCache(name);
        auto outcome = test::resultOnEventLoop(escaping.ensureParakeetDownloaded());
        ASSERT_TRUE(outcome && !outcome->ok()) << name.toStdString();
        EXPECT_EQ(outcome->error().typeName(), QStringLiteral("ModelRepositoryRejected"));
        EXPECT_FALSE(escaping.isParakeetReady());
    }
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("etc"))));
}

TEST_F(SonvaleModelCacheTests, AnUnreachableHubIsReportedAsSuch)
{
    SonvaleModelCache::Options options;
    options.hubCache = folder.filePath(QStringLiteral("hub"));
    options.hubEndpoint = QUrl(QStringLiteral("http://127.0.0.1:9"));
    options.v3Repository = kHubRepository;
    SonvaleModelCache cache(options, network);
    auto outcome = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
    ASSERT_TRUE(outcome && !outcome->ok());
    EXPECT_TRUE(outcome->error().localizedDescription().contains(QStringLiteral("unreachable")));
}

}  // namespace
}  // namespace ploxen
