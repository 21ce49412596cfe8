#include "inference/worker/OnnxModelInfo.h"
#include "inference/worker/SherpaTransducerEngine.h"
#include "inference/worker/TransducerModelCheck.h"

#include "support/TinyTransducerModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(TransducerModelCheckTests, ASmallModelDecodesOnOneThreadAndAPublishedOneOnAllCoresButTwo)
{
    const int allButTwo = std::max(1, QThread::idealThreadCount() - 2);
    const struct {
        qint64 bytes;
        int threads;
    } transducerThreadCases[] = {{0, 1}, {300 * 1024, 1}, {16 * 1024 * 1024 - 1, 1}, {16 * 1024 * 1024, allButTwo},
                                 {660LL * 1024 * 1024, allButTwo}};
    for (const auto& c : transducerThreadCases)
        EXPECT_EQ(SherpaTransducerEngine::decodingThreads(c.bytes), c.threads) << c.bytes;
}

TEST(TransducerModelCheckTests, ReadsTheEncoderMetadataAndInputShapeWithoutLoadingTheModel)
{
    QTemporaryDir folder;
    ASSERT_TRUE(test::writeTinyTransducerModel(folder.path())) << test::tinyModelUnavailableReason().toStdString();
    QString error;
    const auto info = OnnxModelInfo::read(QDir(folder.path()).filePath(QStringLiteral("encoder.int8.onnx")), &error);
    ASSERT_TRUE(info) << error.toStdString();
    EXPECT_EQ(info->metadata.value(QStringLiteral("vocab_size")), QStringLiteral("11"));
    EXPECT_TRUE(info->metadata.value(QStringLiteral("url")).contains(QStringLiteral("tdt")));
    ASSERT_EQ(info->inputs.size(), 2);
    ASSERT_EQ(info->inputs.first().dimensions.size(), 3);
    EXPECT_EQ(info->inputs.first().dimensions.at(1), std::optional<qint64>(128));
    EXPECT_FALSE(info->inputs.first().dimensions.at(2).has_value());
    EXPECT_EQ(info->outputCount, 2);
}

TEST(TransducerModelCheckTests, AcceptsAConsistentFolderAndRefusesEachKindOfMismatchWithAReason)
{
    QTemporaryDir root;
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> damage;
        int expectedFeatureDim;
        const char* reason;  // empty: accepted
    };
    auto rewriteTokens = [](const QString& folder, const QByteArray& content) {
        QFile file(QDir(folder).filePath(QStringLiteral("tokens.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };
    const QList<Case> cases{
        {"consistent", [](const QString&) {}, 128, ""},
        {"any feature size accepted", [](const QString&) {}, 0, ""},
        {"one token short", [&](const QString& f) { rewriteTokens(f, "a 0\nb 1\nc 2\nd 3\ne 4\nf 5\ng 6\nh 7\ni 8\nj 9\n<blk> 10\n"); }, 128, "entries"},
        {"blank not last", [&](const QString& f) { rewriteTokens(f, "<blk> 0\nb 1\nc 2\nd 3\ne 4\nf 5\ng 6\nh 7\ni 8\nj 9\nk 10\nl 11\n"); }, 128, "blank"},
        {"ids out of order", [&](const QString& f) { rewriteTokens(f, "a 1\n"); }, 128, "line 0"},
        {"feature size of another model kind", [](const QString&) {}, 80, "features"},
        {"missing joiner", [](const QString& f) { QFile::remove(QDir(f).filePath(QStringLiteral("joiner.int8.onnx"))); }, 128, "joiner"},
        {"truncated encoder", [](const QString& f) {
             QFile file(QDir(f).filePath(QStringLiteral("encoder.int8.onnx")));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.resize(file.size() / 3);
         }, 128, "ONNX"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString folder = root.filePath(QString::number(index++));
        ASSERT_TRUE(test::writeTinyTransducerModel(folder)) << test::tinyModelUnavailableReason().toStdString();
        c.damage(folder);
        QString error;
        const auto facts = TransducerModelCheck::check(TransducerModelFiles::inFolder(folder), c.expectedFeatureDim, &error);
        if (QByteArray(c.reason).isEmpty()) {
            ASSERT_TRUE(facts) << c.name << ": " << error.toStdString();
            EXPECT_EQ(facts->featureDim, 128) << c.name;
            EXPECT_EQ(facts->tokenCount, 12) << c.name;
        } else {
            EXPECT_FALSE(facts) << c.name;
            EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
        }
    }
}

}  // namespace
}  // namespace ploxen
