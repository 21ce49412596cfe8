#include "platform/TesseractTextRecognizer.h"

#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

using Recognized = Result<QStringList, TextRecognitionError>;

QImage drawnText(const QString& text)
{
    QImage image(1000, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

class TesseractTextRecognizerTest : public ::testing::Test {
protected:
    // An executable shell script standing in for the recogniser; it runs in the folder.
    QString program(const QString& body)
    {
        const QString path = folder.filePath(QStringLiteral("recognizer"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("#!/bin/sh\ncd '%1' || exit 9\n%2\n").arg(folder.path(), body).toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    QCoro::Task<Recognized> recognize(const QString& programPath, const QImage& image)
    {
        TesseractTextRecognizer::Options options;
        options.program = programPath;
        recognizer = std::make_unique<TesseractTextRecognizer>(time.scheduler(), options);
        return recognizer->recognizeLines(image);
    }

    QTemporaryDir folder;
    test::VirtualTime time;
    std::unique_ptr<TesseractTextRecognizer> recognizer;
};

TEST_F(TesseractTextRecognizerTest, TheImageGoesInOnStandardInputAndTheLinesComeBack)
{
    const QString path = program(QStringLiteral(
        "printf '%s\\n' \"$@\" > arguments; echo \"$OMP_THREAD_LIMIT\" > threads; cat > image; printf 'Hello  \\n\\nWorld\\n\\f'"));
    const QImage image = drawnText(QStringLiteral("x"));
    const Recognized got = test::finishOnEventLoop(recognize(path, image), 20s);
    ASSERT_TRUE(got.ok()) << got.error().description.toStdString();
    EXPECT_EQ(got.value(), (QStringList{QStringLiteral("Hello"), QStringLiteral("World")}));
    EXPECT_EQ(test::readAll(folder.filePath(QStringLiteral("arguments"))), QByteArray("stdin\nstdout\n-l\neng\n"));
    // One thread: spinning worker threads made a screen take 40 times longer on a busy machine.
    EXPECT_EQ(test::readAll(folder.filePath(QStringLiteral("threads"))), QByteArray("1\n"));
    const QByteArray handed = test::readAll(folder.filePath(QStringLiteral("image")));
    EXPECT_TRUE(handed.startsWith("P5")) << handed.left(16).toStdString();
    EXPECT_EQ(handed, TesseractTextRecognizer::encodedForRecognition(image));
}

struct FailingRun {
    const char* name;
    const char* body;  // empty: no such program
    TextRecognitionError::Code code;
};

class TesseractTextRecognizerFailure : public TesseractTextRecognizerTest, public ::testing::WithParamInterface<FailingRun> {};

TEST_P(TesseractTextRecognizerFailure, EndsInItsError)
{
    const FailingRun& row = GetParam();
    const QString path = *row.body ? program(QString::fromUtf8(row.body)) : folder.filePath(QStringLiteral("no-such-program"));
    const Recognized got = test::finishOnEventLoop(recognize(path, drawnText(QStringLiteral("x"))), 20s);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), TextRecognitionError::of(row.code));
}

INSTANTIATE_TEST_SUITE_P(Runs, TesseractTextRecognizerFailure,
                         ::testing::Values(FailingRun{"not_installed", "", TextRecognitionError::unavailable},
                                           FailingRun{"own_error", "cat > /dev/null; echo 'Error opening data file' >&2; exit 1",
                                                      TextRecognitionError::failed},
                                           FailingRun{"crash", "cat > /dev/null; kill -SEGV $$", TextRecognitionError::crashed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesseractTextRecognizerTest, AnImageWithoutPixelsIsNeverHandedOver)
{
    const QString path = program(QStringLiteral("touch started; cat > /dev/null"));
    const Recognized got = test::finishOnEventLoop(recognize(path, QImage()), 20s);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), TextRecognitionError::of(TextRecognitionError::unreadableImage));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("started"))));
}

TEST_F(TesseractTextRecognizerTest, ARecogniserThatHangsIsStoppedAtItsTimeLimit)
{
    const QString path = program(QStringLiteral("echo $$ > pid; exec sleep 600"));
    std::optional<Recognized> got;
    auto collector = test::storeResult(recognize(path, drawnText(QStringLiteral("x"))), &got);
    ASSERT_TRUE(test::waitUntil([&] { return test::readAll(folder.filePath(QStringLiteral("pid"))).endsWith('\n'); }, 20s));
    const pid_t pid = test::readAll(folder.filePath(QStringLiteral("pid"))).trimmed().toInt();
    ASSERT_GT(pid, 0);

    time.advance(TesseractTextRecognizer::Options{}.timeLimit - 1ms);
    test::processEvents();
    EXPECT_FALSE(got.has_value());
    time.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }, 20s));
    ASSERT_FALSE(got->ok());
    EXPECT_EQ(got->error(), TextRecognitionError::of(TextRecognitionError::timedOut));
    EXPECT_FALSE(test::processRuns(pid)) << "the stopped recogniser still runs";
}

// --- The real recogniser ------------------------------------------------------------------------

class TesseractOnRealImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << "tesseract (tesseract-ocr, tesseract-ocr-eng)";
    }
    Recognized recognize(const QImage& image)
    {
        TesseractTextRecognizer recognizer(Scheduler::main());
        return test::finishOnEventLoop(recognizer.recognizeLines(image), 60s);
    }
};

TEST_F(TesseractOnRealImages, ReadsTheTextOfADrawnImage)
{
    const Recognized got = recognize(drawnText(QStringLiteral("Please review the invoice")));
    ASSERT_TRUE(got.ok()) << got.error().description.toStdString();
    EXPECT_EQ(got.value(), QStringList{QStringLiteral("Please review the invoice")});
}

TEST_F(TesseractOnRealImages, ABlankImageHasNoLines)
{
    QImage blank(600, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const Recognized got = recognize(blank);
    ASSERT_TRUE(got.ok()) << got.error().description.toStdString();
    EXPECT_TRUE(got.value().isEmpty()) << got.value().join(QLatin1Char('|')).toStdString();
}

}  // namespace
