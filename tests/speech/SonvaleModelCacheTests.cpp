/*
 * Runs the model cache against a fake hub and a temporary folder, and judges it by what it leaves
 * behind. Most tests build a cache, wait on the event loop for its download, disturb a file, the
 * hub or the cache itself, and then ask again. Three things are compared: the returned outcome,
 * the files on disk and the hub's request count. The order of steps within a test matters, because
 * each call starts from the disk state the one before it left.
 */
#include "speech/SonvaleModelCache.h"

#include "support/EventLoop.h"
#include "support/FakeModelHub.h"
#include "support/LogCapture.h"
#include "support/TaskResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using test::FakeModelHub;

const QString kHubRepository = QStringLiteral("owner/tiny-parakeet");

// gtest builds this anew for each test, so hub contents, disk state and request counts do not
// carry over. Caches are locals of the test body and are gone before the network manager and the
// folder they were given.
class SonvaleModelCacheTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        hub.addFile(kHubRepository, QStringLiteral("encoder.int8.onnx"), QByteArray(200000, 'e'));
        hub.addFile(kHubRepository, QStringLiteral("decoder.int8.onnx"), QByteArray(3000, 'd'));
        hub.addFile(kHubRepository, QStringLiteral("joiner.int8.onnx"), QByteArray(5000, 'j'));
        // Small text files carry only their git object id.
        hub.addFile(kHubRepository, QStringLiteral("tokens.txt"), QByteArray("a 0\nb 1\n<blk> 2\n"), FakeModelHub::Storage::git);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a hub
        // that did not start.
        ASSERT_TRUE(hub.start());
    }

    // Every cache made here shares one hub folder, network manager and endpoint; only the
    // repository name varies.
    SonvaleModelCache makeCache(const QString& repository = kHubRepository)
    {
        SonvaleModelCache::Options options;
        options.hubCache = folder.filePath(QStringLiteral("hub"));
        options.hubEndpoint = hub.endpoint();
        options.v3Repository = repository;
        return SonvaleModelCache(options, network);
    }

    // Members are destroyed in reverse order: the network manager goes first, then the hub, and
    // the folder with its files last.
    QTemporaryDir folder;
    FakeModelHub hub;
    QNetworkAccessManager network;
};

TEST_F(SonvaleModelCacheTests, AnInterruptedDownloadResumesWhereItStoppedAndOnlyVerifiedFilesCountAsInstalled)
{
    SonvaleModelCache cache = makeCache();
    // The hub sends downloads on to its content host; a resumed one keeps its range there.
    hub.setRedirectsDownloads(true);
    hub.cutOffNextDownload(kHubRepository, QStringLiteral("encoder.int8.onnx"));
    auto first = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
    ASSERT_TRUE(first && !first->ok());
    // A transfer that broke off is a download problem, whatever its message says.
    EXPECT_EQ(first->error().setupFailure(), SetupFailureKind::offline);
    EXPECT_FALSE(cache.isParakeetReady());
    const QString partial = QDir(cache.parakeetDirectory()).filePath(QStringLiteral("encoder.int8.onnx.incomplete"));
    // Taken before the second attempt, which turns the partial file into the finished one.
    // QFileInfo::size() is also 0 for a missing file, so a value above 0 shows that the partial
    // exists and holds bytes to resume from.
    const qint64 kept = QFileInfo(partial).size();
    EXPECT_GT(kept, 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(cache.parakeetDirectory()).filePath(QStringLiteral("encoder.int8.onnx"))));

    QList<std::pair<double, QString>> reports;
    auto second = test::resultOnEventLoop(cache.ensureParakeetDownloaded([&](double f, const QString& m) { reports.append({f, m}); }));
    ASSERT_TRUE(second && second->ok()) << (second ? second->error().localizedDescription().toStdString() : "");
    EXPECT_TRUE(cache.isParakeetReady());
    // The hub notes a download as name and starting offset. If 65536 bytes were kept, the entry
    // has to read "encoder.int8.onnx@65536"; a download begun again from the start would not
    // match.
    EXPECT_TRUE(hub.downloads().contains(QStringLiteral("encoder.int8.onnx@%1").arg(kept)));
    QFile encoder(QDir(cache.parakeetDirectory()).filePath(QStringLiteral("encoder.int8.onnx")));
    ASSERT_TRUE(encoder.open(QIODevice::ReadOnly));
    // The two transfers must join without gap or overlap: bytes fetched twice would make the file
    // longer than 200000.
    EXPECT_EQ(encoder.readAll(), QByteArray(200000, 'e'));
    EXPECT_TRUE(reports.first().second.startsWith(QStringLiteral("downloading_assets:")));
    // The bytes so far and the whole, with the share.
    const QRegularExpression withBytes(QStringLiteral("^downloading_assets:Downloading model files: \\S+ \\S+ of \\S+ \\S+ \\(\\d+%\\)\\.$"));
    // One matching report is enough, since others may carry no byte counts.
    // "downloading_assets:Downloading model files: 50 kB of 200 kB (25%)." would match; the
    // pattern leaves number format and units open.
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [&](const auto& r) { return withBytes.match(r.second).hasMatch(); }))
        << reports.last().second.toStdString();
    // The download stays at or below 0.97 because the provider reports 0.98 when it goes on to
    // start the runtime, and progress should not run backwards there.
    for (const auto& report : reports)
        EXPECT_LE(report.first, 0.97);

    // Installed means verified: a file truncated afterwards is noticed before anything loads it.
    encoder.close();
    ASSERT_TRUE(encoder.open(QIODevice::ReadWrite));
    // One byte less, 199999 instead of 200000, and no download in between: the readiness check has
    // to find this from the disk alone.
    encoder.resize(encoder.size() - 1);
    encoder.close();
    EXPECT_FALSE(cache.isParakeetReady());
}

// The cases run in turn on one installed model. Each round ends with the file verified again,
// which is the state the next round needs to start from.
TEST_F(SonvaleModelCacheTests, AFileChangedAfterItsCheckIsReadAgainstItsDigestAndReplacedWhenItNoLongerMatches)
{
    SonvaleModelCache cache = makeCache();
    auto installed = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
    ASSERT_TRUE(installed && installed->ok());
    // Both files appear touched and corrupt because they are checked differently: the encoder
    // against a digest of its content, tokens.txt against a git object id.
    const struct {
        const char* file;
        QByteArray published;
        bool corrupt;  // 64 bytes changed in place, the same size; else only its time of change
    } cases[] = {
        {"encoder.int8.onnx", QByteArray(200000, 'e'), false},
        {"tokens.txt", QByteArray("a 0\nb 1\n<blk> 2\n"), false},
        {"encoder.int8.onnx", QByteArray(200000, 'e'), true},
        {"tokens.txt", QByteArray("a 0\nb 1\n<blk> 2\n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.corrupt ? " corrupt" : " touched"));
        const QString path = QDir(cache.parakeetDirectory()).filePath(QString::fromLatin1(c.file));
        {
            QFile file(path);
            // ReadWrite does not truncate, so the write below replaces bytes from the start and
            // leaves the rest in place. The enclosing block closes the file before the cache looks
            // at it.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The minimum keeps the write inside the file. tokens.txt has 16 bytes, so 16 are
            // replaced; writing 64 would lengthen it, and the size alone would give the change
            // away.
            if (c.corrupt)
                ASSERT_EQ(file.write(QByteArray(std::min<qsizetype>(64, file.size()), 'x')), std::min<qsizetype>(64, file.size()));
            // In the touched cases this is the only change: size and content stay, so nothing but
            // the time can make the readiness check below fail.
            ASSERT_TRUE(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(5), QFileDevice::FileModificationTime));
        }
        EXPECT_FALSE(cache.isParakeetReady());

        const int requests = hub.server().requestCount();
        auto again = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
        ASSERT_TRUE(again && again->ok());
        EXPECT_TRUE(cache.isParakeetReady());
        // An intact file is kept without asking the hub; a corrupt one is fetched again.
        EXPECT_EQ(hub.server().requestCount() > requests, c.corrupt);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.published);
    }
}

// At quit the stack closes the cache and then ends the requests in flight: a download whose check
// on disk ends after that must not start one that nothing would end.
TEST_F(SonvaleModelCacheTests, AClosedCacheStartsNoRequestAndTheModelOnDiskStaysAsItWas)
{
    SonvaleModelCache cache = makeCache();
    auto installed = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
    ASSERT_TRUE(installed && installed->ok());
    const QString path = QDir(cache.parakeetDirectory()).filePath(QStringLiteral("decoder.int8.onnx"));
    {
        // The model is damaged so that the next call has a reason to fetch. With an intact model
        // no request would be needed, and an unchanged count would prove nothing.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(QByteArray(64, 'x')), 64);
    }
    const int requests = hub.server().requestCount();
    cache.close();
    auto again = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
    ASSERT_TRUE(again);
    ASSERT_FALSE(again->ok());
    // The kind is cancelled, not a download problem: a closed cache has stopped by request, and
    // the hub is still reachable.
    EXPECT_EQ(again->error().kind(), SpeechError::Kind::cancelled);
    EXPECT_EQ(hub.server().requestCount(), requests);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The damaged bytes are still there, so the refused call neither deleted nor replaced the
    // file.
    EXPECT_TRUE(file.readAll().startsWith(QByteArray(64, 'x')));
}

TEST_F(SonvaleModelCacheTests, AFileWhoseContentDoesNotMatchItsPublishedDigestIsNeverInstalled)
{
    SonvaleModelCache cache = makeCache();
    // The digest belongs to other content of the same length, 5000 bytes, so a comparison of sizes
    // passes and only the digest can reveal the mismatch.
    hub.publishDigestOf(kHubRepository, QStringLiteral("joiner.int8.onnx"), QByteArray(5000, 'x'));
    auto outcome = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
    ASSERT_TRUE(outcome && !outcome->ok());
    EXPECT_EQ(outcome->error().localizedDescription(), QStringLiteral("Sonvale model verification failed for joiner.int8.onnx"));
    EXPECT_EQ(outcome->error().setupFailure(), SetupFailureKind::verification);
    EXPECT_FALSE(cache.isParakeetReady());
    const QDir dir(cache.parakeetDirectory());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("joiner.int8.onnx"))));
    // The partial must go as well. Left in place, it would be where the next attempt resumes, on
    // top of content already found wrong.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("joiner.int8.onnx.incomplete"))));
}

TEST_F(SonvaleModelCacheTests, AHubThatRefusesSaysWhyAndAnEscapingRepositoryNameIsNeverRequested)
{
    SonvaleModelCache cache = makeCache();
    for (const auto& [status, logged] : {std::pair{429, "parakeet_download_rate_limited"}, std::pair{503, "parakeet_download_service_unavailable"}}) {
        hub.setListingStatus(status);
        // Created inside the loop so that each status is matched only against messages logged in
        // its own round.
        test::LogCapture log;
        auto outcome = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
        ASSERT_TRUE(outcome && !outcome->ok());
        EXPECT_TRUE(outcome->error().localizedDescription().contains(QString::number(status)));
        EXPECT_EQ(outcome->error().setupFailure(), SetupFailureKind::serverBusy);
        EXPECT_GT(log.count({QString::fromLatin1(logged)}), 0);
        EXPECT_FALSE(cache.isParakeetReady());
    }
    const int before = hub.server().requestCount();
    // The names cover a climb at the start, a climb in the middle, one part too many and an
    // absolute path. Failure alone would not show who refused, so the error's type name and the
    // unchanged request count are checked too.
    for (const QString& name : {QStringLiteral("../../etc/x"), QStringLiteral("owner/../x"), QStringLiteral("owner/x/y"), QStringLiteral("/abs")}) {
        SonvaleModelCache escaping = makeCache(name);
        auto outcome = test::resultOnEventLoop(escaping.ensureParakeetDownloaded());
        ASSERT_TRUE(outcome && !outcome->ok()) << name.toStdString();
        EXPECT_EQ(outcome->error().typeName(), QStringLiteral("ModelRepositoryRejected"));
        EXPECT_FALSE(escaping.isParakeetReady());
    }
    EXPECT_EQ(hub.server().requestCount(), before);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("etc"))));
}

TEST_F(SonvaleModelCacheTests, AnUnreachableHubIsReportedAsSuch)
{
    SonvaleModelCache::Options options;
    options.hubCache = folder.filePath(QStringLiteral("hub"));
    // A loopback address where nothing is expected to listen, so the connection fails without
    // leaving the machine. The options are filled in by hand because makeCache() puts in the fake
    // hub's endpoint.
    options.hubEndpoint = QUrl(QStringLiteral("http://127.0.0.1:9"));
    options.v3Repository = kHubRepository;
    SonvaleModelCache cache(options, network);
    auto outcome = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
    ASSERT_TRUE(outcome && !outcome->ok());
    EXPECT_TRUE(outcome->error().localizedDescription().contains(QStringLiteral("unreachable")));
    EXPECT_EQ(outcome->error().setupFailure(), SetupFailureKind::offline);
}

TEST_F(SonvaleModelCacheTests, RemovingTheModelDeletesItsFolderAndALinkedFolderLosesOnlyTheLink)
{
    SonvaleModelCache cache = makeCache();
    auto downloaded = test::resultOnEventLoop(cache.ensureParakeetDownloaded());
    ASSERT_TRUE(downloaded && downloaded->ok());
    ASSERT_TRUE(cache.isParakeetReady());
    // The folder name is the repository with its slash written as two dashes:
    // "owner/tiny-parakeet" becomes "models--owner--tiny-parakeet".
    const QString repositoryFolder = folder.filePath(QStringLiteral("hub/models--owner--tiny-parakeet"));
    ASSERT_TRUE(QFileInfo::exists(repositoryFolder));
    EXPECT_TRUE(cache.removeParakeet().ok());
    EXPECT_FALSE(cache.isParakeetReady());
    EXPECT_FALSE(QFileInfo::exists(repositoryFolder));
    // Removing what is not there is no failure; the download starts from the beginning again.
    EXPECT_TRUE(cache.removeParakeet().ok());

    const QString outside = folder.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile kept(outside + QStringLiteral("/model.bin"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    // The link takes the place of the repository folder. This works only if the removals above
    // freed that name and left the hub folder around it standing.
    ASSERT_TRUE(QFile::link(outside, repositoryFolder));
    EXPECT_TRUE(cache.removeParakeet().ok());
    // isSymLink() looks at the link itself, while exists() follows it and would also be false for
    // a link left behind without its target.
    EXPECT_FALSE(QFileInfo(repositoryFolder).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/model.bin")));
}

TEST_F(SonvaleModelCacheTests, PruningTheObsoleteModelRemovesLinksButNeverWhatTheyPointTo)
{
    const QString outside = folder.filePath(QStringLiteral("outside"));
    const QString kept = outside + QStringLiteral("/snapshots/main/encoder.int8.onnx");
    const QString v2Folder = folder.filePath(QStringLiteral("hub/models--") + QStringLiteral("owner/old").replace(QLatin1Char('/'), QStringLiteral("--")));
    // The link sits one level deeper in each case: the repository folder, its snapshots folder,
    // then one revision. A recursive delete that followed a link at any of them would reach the
    // file in `outside`.
    const struct {
        const char* name;
        std::function<bool()> arrange;  // links something under the obsolete folder to `outside`
    } cases[] = {
        {"repository folder", [&] { return QDir().mkpath(folder.filePath(QStringLiteral("hub"))) && QFile::link(outside, v2Folder); }},
        {"snapshots folder", [&] { return QDir().mkpath(v2Folder) && QFile::link(outside + QStringLiteral("/snapshots"), v2Folder + QStringLiteral("/snapshots")); }},
        {"revision folder", [&] {
             return QDir().mkpath(v2Folder + QStringLiteral("/snapshots"))
                 && QFile::link(outside + QStringLiteral("/snapshots/main"), v2Folder + QStringLiteral("/snapshots/main"));
         }},
    };
    for (const auto& c : cases) {
        // The target is set up again each round, before arrange() links to it, so every case has a
        // file to lose.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).path()));
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(c.arrange()) << c.name;
        SonvaleModelCache::Options options;
        options.hubCache = folder.filePath(QStringLiteral("hub"));
        options.v2Repository = QStringLiteral("owner/old");
        SonvaleModelCache cache(options, network);

        // v3 is the version in use, which makes the v2 repository the obsolete one. The answer
        // names the repository folder itself, however deep the link was.
        EXPECT_EQ(cache.pruneObsoleteASRCache(ParakeetVersion::v3), QStringList{v2Folder}) << c.name;
        // Both tests are needed to show that neither a folder nor a dangling link remains. The
        // next case also needs this path free to build its own layout.
        EXPECT_FALSE(QFileInfo(v2Folder).isSymLink() || QFileInfo::exists(v2Folder)) << c.name;
        EXPECT_TRUE(QFileInfo::exists(kept)) << c.name;
    }
}

}  // namespace
}  // namespace ploxen
