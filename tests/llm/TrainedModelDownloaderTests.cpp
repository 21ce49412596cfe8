#include "llm/TrainedModelDownloader.h"
#include "records/LocalLLMModel.h"

#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>

namespace ploxen {
namespace {

using test::FakeHttpServer;

QString downloaderTestDigest(const QByteArray& bytes)
{
    return sha256Hex(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

const QString kDownloaderTestBasePath = QStringLiteral("/storage/v1/object/public/beta-builds/models/");

// Two files: the model in two parts, a small second file in one.
struct DownloaderTestModel {
    QByteArray partA = QByteArray(3000, 'a');
    QByteArray partB = QByteArray(2000, 'b');
    QByteArray notes = QByteArray("release notes");

    TrainedModelManifest manifest() const
    {
        TrainedModelManifest m;
        m.schemaVersion = 1;
        m.modelID = QStringLiteral("tuskel-trained/Kettrin");
        m.revision = QStringLiteral("r1");
        m.files = {
            {QStringLiteral("model.gguf"), partA.size() + partB.size(), downloaderTestDigest(partA + partB),
             {{QStringLiteral("Kettrin/model.gguf.0"), partA.size(), downloaderTestDigest(partA)},
              {QStringLiteral("Kettrin/model.gguf.1"), partB.size(), downloaderTestDigest(partB)}}},
            {QStringLiteral("notes.txt"), notes.size(), downloaderTestDigest(notes),
             {{QStringLiteral("Kettrin/notes.txt"), notes.size(), downloaderTestDigest(notes)}}},
        };
        return m;
    }
};

class TrainedModelDownloaderTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.route("GET", path("Kettrin/model.gguf.0"), FakeHttpServer::Response::text(200, model.partA, "application/octet-stream"));
        server.route("GET", path("Kettrin/model.gguf.1"), FakeHttpServer::Response::text(200, model.partB, "application/octet-stream"));
        server.route("GET", path("Kettrin/notes.txt"), FakeHttpServer::Response::text(200, model.notes, "text/plain"));
        ASSERT_TRUE(server.start());
        destination = root.filePath(QStringLiteral("tuskel-trained/Kettrin"));
    }

    static QByteArray path(const char* relative) { return (kDownloaderTestBasePath + QLatin1String(relative)).toUtf8(); }

    TrainedModelDownloader downloader(std::optional<qint64> freeBytes = std::nullopt, QNetworkAccessManager* through = nullptr)
    {
        TrainedModelDownloader::Options options;
        options.root = root.path();
        options.base = server.url(kDownloaderTestBasePath);
        options.freeBytes = [freeBytes](const QString&) { return freeBytes; };
        return TrainedModelDownloader(options, through ? *through : network);
    }

    Result<QString, TrainedModelDownloadError> run(TrainedModelDownloader& d, const TrainedModelManifest& manifest,
                                                   QList<double>* fractions = nullptr, CancellationToken token = {})
    {
        std::optional<Result<QString, TrainedModelDownloadError>> out;
        auto task = [](TrainedModelDownloader& d, TrainedModelManifest m, QString destination, QList<double>* fractions,
                       CancellationToken token, std::optional<Result<QString, TrainedModelDownloadError>>* slot) -> QCoro::Task<void> {
            TrainedModelDownloader::Progress progress = [fractions](double f) {
                if (fractions)
                    fractions->append(f);
            };
            slot->emplace(co_await d.download(m, destination, progress, token));
        }(d, manifest, destination, fractions, token, &out);
        EXPECT_TRUE(test::waitUntil([&] { return out.has_value(); }, std::chrono::seconds(20)));
        return out ? *out : Result<QString, TrainedModelDownloadError>(failure(TrainedModelDownloadError{}));
    }

    // The second part as a server that resumes serves it: from the asked offset on, with its range.
    FakeHttpServer::Handler partBFromItsRange() const
    {
        return [this](const test::RecordedRequest& request) {
            const QByteArray range = request.header("range");
            if (!range.startsWith("bytes="))
                return FakeHttpServer::Response::text(200, model.partB, "application/octet-stream");
            const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
            return FakeHttpServer::Response::text(206, model.partB.mid(from), "application/octet-stream")
                .withHeader("Content-Range", "bytes " + QByteArray::number(from) + "-" + QByteArray::number(model.partB.size() - 1)
                                                 + "/" + QByteArray::number(model.partB.size()));
        };
    }

    QByteArray fileAt(const QString& name) const
    {
        QFile file(QDir(destination).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    DownloaderTestModel model;
    FakeHttpServer server;
    QNetworkAccessManager network;
    QTemporaryDir root;
    QString destination;
};

TEST_F(TrainedModelDownloaderTests, VerifiesEveryPartAndFileAndMovesTheFolderIntoPlace)
{
    TrainedModelDownloader d = downloader();
    QList<double> fractions;
    auto done = run(d, model.manifest(), &fractions);
    ASSERT_TRUE(done.ok()) << done.error().message().toStdString();
    EXPECT_EQ(fileAt(QStringLiteral("model.gguf")), model.partA + model.partB);
    EXPECT_EQ(fileAt(QStringLiteral("notes.txt")), model.notes);
    EXPECT_TRUE(TrainedModelDownloader::isInstalled(destination));
    EXPECT_FALSE(QFileInfo::exists(TrainedModelDownloader::stagingFolder(destination)));
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_EQ(fractions.first(), 0.0);
    EXPECT_EQ(fractions.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));

    // Installed: nothing is fetched again.
    const int requests = server.requestCount();
    ASSERT_TRUE(run(d, model.manifest()).ok());
    EXPECT_EQ(server.requestCount(), requests);
}

// At quit the stack closes the downloader and then ends the requests in flight: a download that
// resumes after that (a digest read off the main thread ended late) must not start one.
TEST_F(TrainedModelDownloaderTests, AClosedDownloaderStartsNoRequest)
{
    TrainedModelDownloader d = downloader();
    d.close();
    auto done = run(d, model.manifest());
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error().kind, TrainedModelDownloadError::Kind::cancelled);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(TrainedModelDownloader::isInstalled(destination));
}

TEST_F(TrainedModelDownloaderTests, AnInterruptedDownloadResumesWhereItStopped)
{
    server.route("GET", path("Kettrin/model.gguf.1"), FakeHttpServer::Response::dropMidBody(200, model.partB, 1200));
    TrainedModelDownloader d = downloader();
    auto dropped = run(d, model.manifest());
    ASSERT_FALSE(dropped.ok());
    EXPECT_EQ(dropped.error().kind, TrainedModelDownloadError::Kind::network);
    // What cut it short, in words, never Qt's error number.
    EXPECT_FALSE(dropped.error().message().contains(QRegularExpression(QStringLiteral(R"(HTTP \d+, \d)")))) << dropped.error().message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(destination));

    // The next attempt asks only for the rest of the cut part and never again for the first.
    server.clearRequests();
    server.route("GET", path("Kettrin/model.gguf.1"), partBFromItsRange());
    auto resumed = run(d, model.manifest());
    ASSERT_TRUE(resumed.ok()) << resumed.error().message().toStdString();
    EXPECT_EQ(fileAt(QStringLiteral("model.gguf")), model.partA + model.partB);
    QStringList paths;
    QByteArray range;
    for (const auto& request : server.requests()) {
        paths << QString::fromUtf8(request.path);
        if (request.path == path("Kettrin/model.gguf.1"))
            range = request.header("range");
    }
    EXPECT_FALSE(paths.contains(QString::fromUtf8(path("Kettrin/model.gguf.0"))));
    EXPECT_TRUE(range.startsWith("bytes=") && range != "bytes=0-") << range.toStdString();
}

// A reply the test makes up: a 200 answer whose body is what it has been given to read.
class ScriptedReply : public QNetworkReply {
public:
    ScriptedReply(const QNetworkRequest& request, QObject* parent) : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool aborted = false;

    void abort() override
    {
        aborted = true;
        setError(OperationCanceledError, QStringLiteral("aborted"));
        end();
    }
    qint64 bytesAvailable() const override { return pending_.size() + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, pending_.size());
        std::copy_n(pending_.constData(), n, data);
        pending_.remove(0, n);
        return n;
    }
    void end()
    {
        if (isFinished())
            return;
        setFinished(true);
        Q_EMIT finished();
    }

    QByteArray pending_;
};

// What Qt's HTTP layer can do when the connection drops mid-body (seen under load, when it sends
// the request again by itself): the reply ends without an error after only some of the bytes its
// answer announced (its Content-Length as the reply carries it).
class QuietlyCutReply : public ScriptedReply {
public:
    QuietlyCutReply(const QNetworkRequest& request, QByteArray body, const QByteArray& contentLength, QObject* parent)
        : ScriptedReply(request, parent)
    {
        pending_ = std::move(body);
        setRawHeader("Content-Length", contentLength);
        QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
    }

private:
    void deliver()
    {
        Q_EMIT metaDataChanged();
        Q_EMIT readyRead();
        end();
    }
};

// An answer that goes on past the size the manifest gives its part: `chunks` pieces of 1000
// bytes, one each turn of the event loop, until it is aborted.
class OverlongReply : public ScriptedReply {
public:
    OverlongReply(const QNetworkRequest& request, int chunks, QObject* parent) : ScriptedReply(request, parent), chunks_(chunks)
    {
        QMetaObject::invokeMethod(this, [this] { deliverNext(); }, Qt::QueuedConnection);
    }

    int delivered = 0;

private:
    void deliverNext()
    {
        if (isFinished())
            return;
        if (delivered == chunks_) {
            end();
            return;
        }
        pending_ += QByteArray(1000, 'b');
        ++delivered;
        Q_EMIT readyRead();
        QMetaObject::invokeMethod(this, [this] { deliverNext(); }, Qt::QueuedConnection);
    }

    int chunks_;
};

// A network whose answer for one path is scripted; every other request goes out as usual.
class ScriptedNetwork : public QNetworkAccessManager {
public:
    QByteArray scriptedPath;
    std::function<QNetworkReply*(const QNetworkRequest&, QObject* parent)> reply;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        if (request.url().path().toUtf8() == scriptedPath)
            return reply(request, this);
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

TEST_F(TrainedModelDownloaderTests, AnAnswerThatEndsShortOfItsLengthWithoutAnErrorKeepsItsBytesForTheResume)
{
    ScriptedNetwork cutting;
    cutting.scriptedPath = path("Kettrin/model.gguf.1");
    cutting.reply = [this](const QNetworkRequest& request, QObject* parent) {
        return new QuietlyCutReply(request, model.partB.left(1200), QByteArray::number(model.partB.size()), parent);
    };
    TrainedModelDownloader first = downloader(std::nullopt, &cutting);
    auto cut = run(first, model.manifest());
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().kind, TrainedModelDownloadError::Kind::network);

    server.clearRequests();
    server.route("GET", path("Kettrin/model.gguf.1"), [this](const test::RecordedRequest& request) {
        const QByteArray range = request.header("range");
        if (range != "bytes=1200-")
            return FakeHttpServer::Response::text(200, model.partB, "application/octet-stream");
        return FakeHttpServer::Response::text(206, model.partB.mid(1200), "application/octet-stream")
            .withHeader("Content-Range", "bytes 1200-" + QByteArray::number(model.partB.size() - 1) + "/"
                                             + QByteArray::number(model.partB.size()));
    });
    TrainedModelDownloader second = downloader();
    auto resumed = run(second, model.manifest());
    ASSERT_TRUE(resumed.ok()) << resumed.error().message().toStdString();
    EXPECT_EQ(fileAt(QStringLiteral("model.gguf")), model.partA + model.partB);
    QByteArray range;
    for (const auto& request : server.requests())
        if (request.path == path("Kettrin/model.gguf.1"))
            range = request.header("range");
    EXPECT_EQ(range, "bytes=1200-");
}

// Qt's HTTP layer on a redirect it follows by itself: now and then it hands back the redirect's
// headers joined to the target's ("Content-Length: 0, 2000", which reads as no length). Here that
// happens every time, and the target's answer ends short of its length without an error, whoever
// asks it.
class JoiningRedirectNetwork : public QNetworkAccessManager {
public:
    QByteArray redirecting;  // the path the server redirects
    QByteArray target;       // where it redirects to
    QByteArray arriving;     // what of the target's body comes before the quiet end
    qint64 length = 0;       // the target's Content-Length

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        const QByteArray path = request.url().path().toUtf8();
        const QVariant policy = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
        const bool qtFollows = (policy.isValid() ? policy.toInt() : int(redirectPolicy())) != QNetworkRequest::ManualRedirectPolicy;
        if (path == redirecting && qtFollows)
            return new QuietlyCutReply(request, arriving, "0, " + QByteArray::number(length), this);
        if (path == target)
            return new QuietlyCutReply(request, arriving, QByteArray::number(length), this);
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

TEST_F(TrainedModelDownloaderTests, ARedirectedPartCutShortIsResumedByRangeAcrossTheRedirect)
{
    // The hub hands the part on to its content host, by a relative address.
    const QByteArray content = "/content/model.gguf.1";
    server.route("GET", path("Kettrin/model.gguf.1"), FakeHttpServer::Response::text(302, "").withHeader("Location", content + "?sig=1"));
    server.route("GET", content, partBFromItsRange());

    // Cut short after 1200 bytes: a transfer to go on from, not a part with the wrong bytes.
    JoiningRedirectNetwork joining;
    joining.redirecting = path("Kettrin/model.gguf.1");
    joining.target = content;
    joining.arriving = model.partB.left(1200);
    joining.length = model.partB.size();
    TrainedModelDownloader first = downloader(std::nullopt, &joining);
    auto cut = run(first, model.manifest());
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().kind, TrainedModelDownloadError::Kind::network) << cut.error().message().toStdString();

    // The next attempt asks the hub and then its content host for the rest only.
    server.clearRequests();
    TrainedModelDownloader second = downloader();
    auto resumed = run(second, model.manifest());
    ASSERT_TRUE(resumed.ok()) << resumed.error().message().toStdString();
    EXPECT_EQ(fileAt(QStringLiteral("model.gguf")), model.partA + model.partB);
    QList<QByteArray> asked;
    for (const auto& request : server.requests())
        if (request.path == path("Kettrin/model.gguf.1") || request.path == content)
            asked << request.target + " " + request.header("range");
    EXPECT_EQ(asked, (QList<QByteArray>{path("Kettrin/model.gguf.1") + " bytes=1200-", content + "?sig=1 bytes=1200-"}));
}

TEST_F(TrainedModelDownloaderTests, ARedirectIsFollowedOnlyToAnAddressTheBaseCouldHaveBeen)
{
    const QByteArray port = QByteArray::number(server.port());
    const struct {
        const char* name;
        FakeHttpServer::Response response;
    } cases[] = {
        {"another scheme", FakeHttpServer::Response::text(302, "").withHeader("Location", "https://127.0.0.1:" + port + "/content/part")},
        {"plain http off the loopback", FakeHttpServer::Response::text(307, "").withHeader("Location", "http://192.0.2.1/content/part")},
        {"no target", FakeHttpServer::Response::text(302, "moved")},
        {"a round without end", FakeHttpServer::Response::text(301, "").withHeader("Location", path("Kettrin/model.gguf.1"))},
    };
    TrainedModelDownloader::Options options;
    options.root = root.path();
    options.base = server.url(kDownloaderTestBasePath);
    options.freeBytes = [](const QString&) { return std::optional<qint64>(); };
    // Whatever is asked of an address that does not answer gives up well before the wait below.
    options.transferTimeout = std::chrono::milliseconds(3000);
    TrainedModelDownloader d(options, network);
    for (const auto& c : cases) {
        server.route("GET", path("Kettrin/model.gguf.1"), c.response);
        auto refused = run(d, model.manifest());
        ASSERT_FALSE(refused.ok()) << c.name;
        EXPECT_EQ(refused.error().kind, TrainedModelDownloadError::Kind::invalidResponse) << c.name;
        EXPECT_FALSE(QFileInfo::exists(destination)) << c.name;
    }
}

TEST_F(TrainedModelDownloaderTests, WrongBytesAndBadAnswersFailWithoutInstallingAndAnIncompleteFolderIsRepaired)
{
    struct Case {
        const char* name;
        FakeHttpServer::Response response;
        TrainedModelDownloadError::Kind kind;
    };
    QByteArray wrong = model.partB;
    wrong[10] = 'x';
    const std::vector<Case> cases{
        {"a wrong digest", FakeHttpServer::Response::text(200, wrong, "application/octet-stream"),
         TrainedModelDownloadError::Kind::integrityFailure},
        {"one byte more", FakeHttpServer::Response::text(200, model.partB + "z", "application/octet-stream"),
         TrainedModelDownloadError::Kind::integrityFailure},
        {"one byte less", FakeHttpServer::Response::text(200, model.partB.chopped(1), "application/octet-stream"),
         TrainedModelDownloadError::Kind::integrityFailure},
        {"a range answer nobody asked for", FakeHttpServer::Response::text(206, model.partB, "application/octet-stream"),
         TrainedModelDownloadError::Kind::invalidResponse},
        {"not found", FakeHttpServer::Response::text(404, "missing"), TrainedModelDownloadError::Kind::invalidResponse},
        {"rate limited", FakeHttpServer::Response::text(429, "slow down"), TrainedModelDownloadError::Kind::invalidResponse},
        {"unavailable", FakeHttpServer::Response::text(503, "busy"), TrainedModelDownloadError::Kind::invalidResponse},
    };
    TrainedModelDownloader d = downloader();
    for (const Case& c : cases) {
        server.route("GET", path("Kettrin/model.gguf.1"), c.response);
        auto failed = run(d, model.manifest());
        ASSERT_FALSE(failed.ok()) << c.name;
        EXPECT_EQ(failed.error().kind, c.kind) << c.name;
        if (c.kind == TrainedModelDownloadError::Kind::integrityFailure)
            EXPECT_EQ(failed.error().message(),
                      QStringLiteral("The trained model download failed its integrity check (model.gguf). Please try again."));
        EXPECT_FALSE(QFileInfo::exists(destination)) << c.name;
    }

    // Not enough room for the model, its largest part and the margin.
    const qint64 needed = 5000 + 13 + 3000 + TrainedModelDownloader::kDiskMarginBytes;
    TrainedModelDownloader tight = downloader(needed - 1);
    EXPECT_EQ(run(tight, model.manifest()).error().kind, TrainedModelDownloadError::Kind::insufficientDiskSpace);

    // A folder left incomplete (its model cut short, no install record) is replaced by a verified one.
    server.route("GET", path("Kettrin/model.gguf.1"), FakeHttpServer::Response::text(200, model.partB, "application/octet-stream"));
    ASSERT_TRUE(QDir().mkpath(destination));
    QFile cut(QDir(destination).filePath(QStringLiteral("model.gguf")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(model.partA);
    cut.close();
    TrainedModelDownloader roomy = downloader(needed);
    auto repaired = run(roomy, model.manifest());
    ASSERT_TRUE(repaired.ok()) << repaired.error().message().toStdString();
    EXPECT_EQ(fileAt(QStringLiteral("model.gguf")), model.partA + model.partB);
    EXPECT_TRUE(TrainedModelDownloader::isInstalled(destination));
}

TEST_F(TrainedModelDownloaderTests, AnAnswerLongerThanItsPartIsCutOffAtThePartsSize)
{
    ScriptedNetwork overlong;
    overlong.scriptedPath = path("Kettrin/model.gguf.1");
    int delivered = 0;
    bool aborted = false;
    overlong.reply = [&](const QNetworkRequest& request, QObject* parent) {
        auto* reply = new OverlongReply(request, 500, parent);
        QObject::connect(reply, &QNetworkReply::finished, [&delivered, &aborted, reply] {
            delivered = reply->delivered;
            aborted = reply->aborted;
        });
        return reply;
    };
    TrainedModelDownloader d = downloader(std::nullopt, &overlong);
    auto failed = run(d, model.manifest());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind, TrainedModelDownloadError::Kind::integrityFailure);
    // The part is 2000 bytes: the third piece of 1000 is one too many, and nothing after it is read.
    EXPECT_TRUE(aborted);
    EXPECT_EQ(delivered, 3);
    EXPECT_FALSE(QFileInfo::exists(destination));
}

TEST_F(TrainedModelDownloaderTests, AWholeFileWithAWrongDigestIsNeverInstalled)
{
    TrainedModelManifest whole = model.manifest();
    whole.files[0].parts.clear();
    whole.files[0].url = QStringLiteral("Kettrin/model.gguf");
    QByteArray wrong = model.partA + model.partB;
    wrong[10] = 'x';
    server.route("GET", path("Kettrin/model.gguf"), FakeHttpServer::Response::text(200, wrong, "application/octet-stream"));
    TrainedModelDownloader d = downloader();
    auto failed = run(d, whole);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind, TrainedModelDownloadError::Kind::integrityFailure);
    EXPECT_EQ(failed.error().detail, QStringLiteral("model.gguf"));
    EXPECT_FALSE(QFileInfo::exists(destination));

    server.route("GET", path("Kettrin/model.gguf"),
                 FakeHttpServer::Response::text(200, model.partA + model.partB, "application/octet-stream"));
    ASSERT_TRUE(run(d, whole).ok());
    EXPECT_EQ(fileAt(QStringLiteral("model.gguf")), model.partA + model.partB);
}

TEST_F(TrainedModelDownloaderTests, AFolderOutsideTheModelsFolderIsRefusedBeforeAnythingIsFetched)
{
    QTemporaryDir elsewhere;
    const QString outside[] = {
        elsewhere.filePath(QStringLiteral("tuskel-trained/Kettrin")),
        // Named from inside the models folder, climbing out of it.
        root.filePath(QStringLiteral("../") + QFileInfo(elsewhere.path()).fileName() + QStringLiteral("/Kettrin")),
    };
    TrainedModelDownloader d = downloader();
    for (const QString& folder : outside) {
        SCOPED_TRACE(folder.toStdString());
        destination = folder;
        auto refused = run(d, model.manifest());
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().kind, TrainedModelDownloadError::Kind::fileSystem);
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_EQ(server.requestCount(), 0);
}

// Progress: one report per step, each higher than the last. A step is the start, every whole
// chunk of a part and the end of each part.
struct ProgressCase {
    const char* name;
    QList<QList<qint64>> partSizes;  // per file
    QList<qint64> reportedBytes;
};

void PrintTo(const ProgressCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrainedModelDownloaderProgressTests : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(TrainedModelDownloaderProgressTests, ReportsEachStepOnceAndRising)
{
    const ProgressCase& c = GetParam();
    FakeHttpServer server;
    TrainedModelManifest manifest;
    manifest.schemaVersion = 1;
    manifest.modelID = QStringLiteral("tuskel-trained/Kettrin");
    manifest.revision = QStringLiteral("r1");
    qint64 total = 0;
    for (int f = 0; f < c.partSizes.size(); ++f) {
        TrainedModelManifest::File file;
        file.path = f == 0 ? QStringLiteral("model.gguf") : QStringLiteral("extra%1.bin").arg(f);
        QByteArray whole;
        for (int p = 0; p < c.partSizes[f].size(); ++p) {
            const QByteArray bytes(c.partSizes[f][p], char('a' + (f * 3 + p) % 26));
            const QString url = QStringLiteral("m/%1.%2").arg(file.path).arg(p);
            server.route("GET", (kDownloaderTestBasePath + url).toUtf8(),
                         FakeHttpServer::Response::text(200, bytes, "application/octet-stream"));
            file.parts.append({url, bytes.size(), downloaderTestDigest(bytes)});
            whole += bytes;
        }
        file.sizeBytes = whole.size();
        file.sha256 = downloaderTestDigest(whole);
        total += whole.size();
        manifest.files.append(file);
    }
    ASSERT_TRUE(server.start());
    QNetworkAccessManager network;
    TrainedModelDownloader::Options options;
    options.base = server.url(kDownloaderTestBasePath);
    options.freeBytes = [](const QString&) { return std::optional<qint64>(); };
    TrainedModelDownloader downloader(options, network);
    QTemporaryDir root;
    QList<double> fractions;
    std::optional<Result<QString, TrainedModelDownloadError>> out;
    auto task = [](TrainedModelDownloader& d, TrainedModelManifest m, QString destination, QList<double>* fractions,
                   std::optional<Result<QString, TrainedModelDownloadError>>* slot) -> QCoro::Task<void> {
        TrainedModelDownloader::Progress progress = [fractions](double f) { fractions->append(f); };
        slot->emplace(co_await d.download(m, destination, progress, CancellationToken()));
    }(downloader, manifest, root.filePath(QStringLiteral("tuskel-trained/Kettrin")), &fractions, &out);
    ASSERT_TRUE(test::waitUntil([&] { return out.has_value(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(out->ok()) << out->error().message().toStdString();
    QList<double> expected;
    for (qint64 bytes : c.reportedBytes)
        expected.append(double(bytes) / double(total));
    EXPECT_EQ(fractions, expected);
}

constexpr qint64 kMiB = TrainedModelDownloader::kChunkBytes;

INSTANTIATE_TEST_SUITE_P(
    Steps, TrainedModelDownloaderProgressTests,
    ::testing::Values(ProgressCase{"TwoFilesOfThreeParts", {{100, 200, 300}, {400, 500, 600}}, {0, 100, 300, 600, 1000, 1500, 2100}},
                      ProgressCase{"OnePartOfThreeAndAHalfChunks", {{3 * kMiB + kMiB / 2}}, {0, kMiB, 2 * kMiB, 3 * kMiB, 3 * kMiB + kMiB / 2}},
                      ProgressCase{"APartOfWholeChunksEndsOnItsLastChunk", {{2 * kMiB}, {10}}, {0, kMiB, 2 * kMiB, 2 * kMiB + 10}}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

TEST_F(TrainedModelDownloaderTests, AModelWhoseFilesChangedIsCheckedAgainstItsDigestsBeforeItCountsAsInstalled)
{
    TrainedModelDownloader d = downloader();
    ASSERT_TRUE(run(d, model.manifest()).ok());
    const QString modelPath = QDir(destination).filePath(QStringLiteral("model.gguf"));
    const auto changeTimeBy = [&](qint64 ms) {
        QFile file(modelPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addMSecs(ms), QFileDevice::FileModificationTime));
    };

    // Only touched: not installed until its digest was read again, which fetches nothing.
    changeTimeBy(2000);
    EXPECT_FALSE(TrainedModelDownloader::isInstalled(destination));
    int requests = server.requestCount();
    ASSERT_TRUE(run(d, model.manifest()).ok());
    EXPECT_EQ(server.requestCount(), requests);
    EXPECT_TRUE(TrainedModelDownloader::isInstalled(destination));

    // 64 bytes changed in place, same size: no longer installed, and downloaded again.
    {
        QFile file(modelPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(1000));
        ASSERT_EQ(file.write(QByteArray(64, 'x')), 64);
    }
    changeTimeBy(2000);
    EXPECT_EQ(QFileInfo(modelPath).size(), model.partA.size() + model.partB.size());
    EXPECT_FALSE(TrainedModelDownloader::isInstalled(destination));
    EXPECT_FALSE(TrainedModelDownloader::verifyInstalled(destination));
    requests = server.requestCount();
    ASSERT_TRUE(run(d, model.manifest()).ok());
    EXPECT_GT(server.requestCount(), requests);
    EXPECT_EQ(fileAt(QStringLiteral("model.gguf")), model.partA + model.partB);
    EXPECT_TRUE(TrainedModelDownloader::isInstalled(destination));
}

TEST_F(TrainedModelDownloaderTests, AnIncompleteFolderBehindALinkedParentIsNeverRemoved)
{
    // "tuskel-trained" links to a folder that is not ours, holding an incomplete "Kettrin".
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath(QStringLiteral("Kettrin"))));
    QFile theirs(elsewhere.filePath(QStringLiteral("Kettrin/model.gguf")));
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("not ours");
    theirs.close();
    ASSERT_TRUE(QFile::link(elsewhere.path(), root.filePath(QStringLiteral("tuskel-trained"))));

    TrainedModelDownloader d = downloader();
    auto refused = run(d, model.manifest());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, TrainedModelDownloadError::Kind::fileSystem);
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("Kettrin/model.gguf"))));
}

TEST(TrainedModelManifestTests, OnlyAManifestOfCheckedFilesBelowTheBaseAddressValidates)
{
    const QUrl base(QStringLiteral("https://models.example.org/storage/v1/object/public/beta-builds/models/"));
    const QString digest = QString(64, QLatin1Char('a'));
    auto good = [&] {
        TrainedModelManifest m;
        m.schemaVersion = 1;
        m.modelID = QStringLiteral("tuskel-trained/Obrasel");
        m.revision = QStringLiteral("r2");
        m.files = {{QStringLiteral("model.gguf"), TrainedModelManifest::kMaximumPartBytes + 5, digest,
                    {{QStringLiteral("Obrasel/a"), TrainedModelManifest::kMaximumPartBytes, digest},
                     {QStringLiteral("https://models.example.org/storage/v1/object/public/beta-builds/models/Obrasel/b"), 5,
                      digest}}}};
        return m;
    };
    EXPECT_TRUE(good().validate(base).ok());
    struct Case {
        const char* name;
        std::function<void(TrainedModelManifest&)> change;
    };
    // A second file beside the model, named `path`: only its name is wrong.
    const auto besideTheModel = [&](const char* path) {
        return [digest, path](TrainedModelManifest& m) {
            m.files.append({QString::fromUtf8(path), 5, digest, {{QStringLiteral("Obrasel/c"), 5, digest}}});
        };
    };
    const std::vector<Case> cases{
        {"schema 2", [](auto& m) { m.schemaVersion = 2; }},
        {"unknown model", [](auto& m) { m.modelID = QStringLiteral("tuskel-trained/Other"); }},
        {"no revision", [](auto& m) { m.revision.clear(); }},
        {"upper-case digest", [](auto& m) { m.files[0].sha256 = m.files[0].sha256.toUpper(); }},
        {"a part one byte too large",
         [](auto& m) {
             m.files[0].parts[0].sizeBytes += 1;
             m.files[0].sizeBytes += 1;
         }},
        {"sizes one byte short", [](auto& m) { m.files[0].sizeBytes += 1; }},
        {"a folder in the path", [](auto& m) { m.files[0].path = QStringLiteral("sub/model.gguf"); }},
        {"no model file", [](auto& m) { m.files[0].path = QStringLiteral("weights.bin"); }},
        {"a second file in a folder", besideTheModel("sub/notes.txt")},
        {"a second file climbing out", besideTheModel("../notes.txt")},
        {"a second file behind a backslash", besideTheModel("sub\\notes.txt")},
        {"a second file named for the parent folder", besideTheModel("..")},
        {"a second file named for the folder itself", besideTheModel(".")},
        // The folder's own bookkeeping: its install record and the parts of a file on their way.
        {"a file named like the install record", besideTheModel(".install.json")},
        {"a file named like a part of the model", besideTheModel(".model.gguf.part0")},
        {"another host", [](auto& m) { m.files[0].parts[1].url = QStringLiteral("https://evil.example.org/storage/v1/object/public/beta-builds/models/b"); }},
        {"plain http", [](auto& m) { m.files[0].parts[1].url = QStringLiteral("http://models.example.org/storage/v1/object/public/beta-builds/models/b"); }},
        {"a user name", [](auto& m) { m.files[0].parts[1].url = QStringLiteral("https://u@models.example.org/storage/v1/object/public/beta-builds/models/b"); }},
        {"outside the base path", [](auto& m) { m.files[0].parts[1].url = QStringLiteral("../../secret"); }},
        // Escaped slashes survive the address's own resolving; a server that decodes them climbs.
        {"an escaped climb", [](auto& m) { m.files[0].parts[1].url = QStringLiteral("Obrasel/..%2F..%2Fsecret"); }},
        {"an escaped climb with escaped dots", [](auto& m) { m.files[0].parts[1].url = QStringLiteral("Obrasel%2f%2e%2e%2fsecret"); }},
        {"no parts", [](auto& m) { m.files[0].parts.clear(); }},
        {"parts and a whole-file address", [](auto& m) { m.files[0].url = QStringLiteral("Obrasel/whole"); }},
        {"a whole file on another host",
         [](auto& m) {
             m.files[0].parts.clear();
             m.files[0].url = QStringLiteral("https://evil.example.org/storage/v1/object/public/beta-builds/models/w");
         }},
    };
    for (const Case& c : cases) {
        TrainedModelManifest m = good();
        c.change(m);
        EXPECT_FALSE(m.validate(base).ok()) << c.name;
    }
    EXPECT_FALSE(good().validate(QUrl(QStringLiteral("http://models.example.org/models/"))).ok());
    // A whole file is one download, of any size.
    TrainedModelManifest whole = good();
    whole.files[0].parts.clear();
    whole.files[0].url = QStringLiteral("Obrasel/model.gguf");
    EXPECT_TRUE(whole.validate(base).ok());

    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("Kettrin.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"schemaVersion":1,"modelID":"tuskel-trained/Kettrin","revision":"r1","files":[]})");
    file.close();
    EXPECT_TRUE(TrainedModelManifest::bundled(QStringLiteral("tuskel-trained/Kettrin"), folder.path()).ok());
    EXPECT_FALSE(TrainedModelManifest::bundled(QStringLiteral("tuskel-trained/Obrasel"), folder.path()).ok());
    EXPECT_FALSE(TrainedModelManifest::bundled(QStringLiteral("other/Kettrin.json"), folder.path()).ok());
}

TEST(TrainedModelManifestTests, TheBaseAddressIsTheModelHubUnlessTheUserNamesAnother)
{
    struct Case {
        const char* name;
        std::map<QString, QString> environment;
        const char* base;
    };
    const std::vector<Case> cases{
        {"nothing set", {}, "https://huggingface.co/"},
        {"a hub mirror", {{QStringLiteral("HF_ENDPOINT"), QStringLiteral("https://mirror.example.org/hf")}},
         "https://mirror.example.org/hf/"},
        {"a models address over the mirror",
         {{QStringLiteral("HF_ENDPOINT"), QStringLiteral("https://mirror.example.org")},
          {QStringLiteral("PLOXEN_TRAINED_MODELS_URL"), QStringLiteral("https://models.example.org/llm/")}},
         "https://models.example.org/llm/"},
    };
    for (const Case& c : cases) {
        const auto environment = [&c](const QString& name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? QString() : found->second;
        };
        const QUrl base = TrainedModelManifest::configuredBase(environment);
        EXPECT_EQ(base, QUrl(QString::fromLatin1(c.base))) << c.name;
        // A relative address lands below the base's whole path.
        EXPECT_TRUE(TrainedModelManifest::partUrl({QStringLiteral("o/r/resolve/main/f.gguf"), 1, {}}, base)
                        .toString()
                        .startsWith(base.toString()))
            << c.name;
    }
}

// The catalogue that ships: each tier names one public GGUF file on the model hub, whole, at a
// pinned revision, of about the tier's advertised size, and is valid against the hub's address.
TEST(TrainedModelManifestTests, TheShippedCatalogueNamesAHubModelForEachTier)
{
    const QUrl hub = TrainedModelManifest::configuredBase({});
    for (LocalLLMModel model : kAllLocalLLMModels) {
        const auto manifest = TrainedModelManifest::bundled(toString(model));
        ASSERT_TRUE(manifest.ok()) << toString(model).toStdString();
        EXPECT_TRUE(manifest.value().validate(hub).ok()) << toString(model).toStdString();
        ASSERT_EQ(manifest.value().files.size(), 1);
        const TrainedModelManifest::File& file = manifest.value().files.first();
        EXPECT_EQ(file.path, QLatin1String(TrainedModelManifest::kModelFileName));
        EXPECT_TRUE(file.url.endsWith(QStringLiteral(".gguf")));
        EXPECT_TRUE(file.url.contains(QStringLiteral("/resolve/") + manifest.value().revision + QLatin1Char('/')));
        const double advertised = estimatedSizeMB(model) * 1e6;
        EXPECT_NEAR(double(file.sizeBytes), advertised, advertised * 0.2) << toString(model).toStdString();
    }
}

}  // namespace
}  // namespace ploxen
