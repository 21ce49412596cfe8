#include "inference/worker/SherpaOnnxLibrary.h"

#include "support/BuildPaths.h"
#include "support/RealComponents.h"
#include "support/TinyTransducerModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace ploxen {
namespace {

// What the library writes to standard error while `work` runs.
QString capturedSherpaStderr(const std::function<void()>& work)
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("stderr")));
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    FILE* sink = std::fopen(path.constData(), "w");
    ::dup2(::fileno(sink), STDERR_FILENO);
    work();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(sink);
    QFile file(QString::fromLocal8Bit(path));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Every field the worker sets, set to a value other than the library's default and read back from
// the configuration the library echoes in debug mode: a shifted offset shows as a wrong value.
TEST(SherpaOnnxAbiTests, EveryFieldTheWorkerSetsReachesTheLibraryAtItsOffset)
{
    const QString libraryPath = test::sherpaOnnxTestLibraryPath();
    if (!QFileInfo::exists(libraryPath))
        PLOXEN_MISSING_REAL_COMPONENT() << "the sherpa-onnx package is not installed (scripts/bootstrap installs it)";
    QTemporaryDir model;
    ASSERT_TRUE(test::writeTinyTransducerModel(model.path())) << test::tinyModelUnavailableReason().toStdString();
    QString error;
    auto library = SherpaOnnxLibrary::open(libraryPath, &error);
    ASSERT_TRUE(library) << error.toStdString();

    const QDir dir(model.path());
    const QByteArray encoder = QFile::encodeName(dir.filePath(QStringLiteral("encoder.int8.onnx")));
    const QByteArray decoder = QFile::encodeName(dir.filePath(QStringLiteral("decoder.int8.onnx")));
    const QByteArray joiner = QFile::encodeName(dir.filePath(QStringLiteral("joiner.int8.onnx")));
    const QByteArray tokens = QFile::encodeName(dir.filePath(QStringLiteral("tokens.txt")));
    sherpa::OfflineRecognizerConfig config;
    std::memset(&config, 0, sizeof config);
    config.feat.sampleRate = 16000;
    config.feat.featureDim = 128;
    config.transducerEncoder = encoder.constData();
    config.transducerDecoder = decoder.constData();
    config.transducerJoiner = joiner.constData();
    config.tokens = tokens.constData();
    config.numThreads = 3;
    config.debug = 1;
    config.provider = "cpu";
    config.modelType = "nemo_transducer";
    config.decodingMethod = "modified_beam_search";
    config.maxActivePaths = 7;
    config.hotwordsScore = 2.25f;
    config.blankPenalty = 0.5f;
    config.ctcFstMaxActive = 1234;

    const sherpa::OfflineRecognizer* recognizer = nullptr;
    const QString echo = capturedSherpaStderr([&] { recognizer = library->createOfflineRecognizer(&config); });
    ASSERT_NE(recognizer, nullptr) << echo.toStdString();
    library->destroyOfflineRecognizer(recognizer);
    const QStringList expected{
        QStringLiteral("sampling_rate=16000"),
        QStringLiteral("feature_dim=128"),
        QStringLiteral("encoder_filename=\"%1\"").arg(QString::fromLocal8Bit(encoder)),
        QStringLiteral("decoder_filename=\"%1\"").arg(QString::fromLocal8Bit(decoder)),
        QStringLiteral("joiner_filename=\"%1\"").arg(QString::fromLocal8Bit(joiner)),
        QStringLiteral("tokens=\"%1\"").arg(QString::fromLocal8Bit(tokens)),
        QStringLiteral("num_threads=3"),
        QStringLiteral("debug=True"),
        QStringLiteral("provider=\"cpu\""),
        QStringLiteral("model_type=\"nemo_transducer\""),
        QStringLiteral("decoding_method=\"modified_beam_search\""),
        QStringLiteral("max_active_paths=7"),
        QStringLiteral("hotwords_score=2.25"),
        QStringLiteral("blank_penalty=0.5"),
        QStringLiteral("max_active=1234"),
    };
    for (const QString& field : expected)
        EXPECT_TRUE(echo.contains(field)) << field.toStdString() << " not in the echo";
}

}  // namespace
}  // namespace ploxen
