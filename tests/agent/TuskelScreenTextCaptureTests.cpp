#include "agent/TuskelScreenTextCapture.h"

#include "platform/InMemoryScreenImageCapture.h"
#include "platform/InMemoryTextRecognizer.h"
#include "platform/QtScreenImageCapture.h"
#include "platform/Scheduler.h"
#include "platform/TesseractTextRecognizer.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

QImage grey(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

struct CaptureCase {
    const char* name;
    bool granted;
    bool grantsOnRequest;
    QImage display;
    std::optional<QStringList> recognized;  // none: the recogniser fails with a timeout
    // Expected: the text, or the error's domain and code.
    std::optional<QString> text;
    QString domain;
    int code = 0;
    int accessRequests = 0;
    int recognitions = 0;
};

class CaptureTable : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureTable, ChecksAccessCapturesAndRecognisesInThatOrder)
{
    const CaptureCase& row = GetParam();
    InMemoryScreenImageCapture screen;
    screen.setAccess(row.granted, row.grantsOnRequest);
    screen.setDisplay(row.display);
    InMemoryTextRecognizer recognizer;
    if (row.recognized)
        recognizer.answer(*row.recognized);
    else
        recognizer.fail(TextRecognitionError::of(TextRecognitionError::timedOut));
    const TuskelScreenTextCapture capture(screen, recognizer);

    test::VirtualTime time;
    const Result<QString, ScreenTextCaptureError> got = test::finishOn(time, capture.captureVisibleText());

    EXPECT_EQ(screen.accessRequests(), row.accessRequests);
    EXPECT_EQ(recognizer.images().size(), row.recognitions);
    if (row.text) {
        ASSERT_TRUE(got.ok()) << got.error().description.toStdString();
        EXPECT_EQ(got.value(), *row.text);
        return;
    }
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().domain, row.domain);
    EXPECT_EQ(got.error().code, row.code);
    if (row.domain == TuskelScreenTextCapture::kErrorDomain)
        EXPECT_EQ(got.error(), ScreenTextCaptureError::of(ScreenTextCaptureError::Code(row.code)));
    else
        EXPECT_EQ(got.error().description, TextRecognitionError::of(TextRecognitionError::timedOut).description);
}

const QString kCapture = QStringLiteral("Ploxen.ScreenTextCapture");

INSTANTIATE_TEST_SUITE_P(
    ScreenText, CaptureTable,
    ::testing::Values(
        CaptureCase{"text_trimmed_at_both_ends", true, true, grey(40, 30), QStringList{QStringLiteral("  Invoice 42"), QStringLiteral("Due Friday  ")},
                    QStringLiteral("Invoice 42\nDue Friday"), {}, 0, 0, 1},
        CaptureCase{"access_asked_for_and_granted", false, true, grey(40, 30), QStringList{QStringLiteral("Agenda")}, QStringLiteral("Agenda"),
                    {}, 0, 1, 1},
        CaptureCase{"access_refused", false, false, grey(40, 30), QStringList{QStringLiteral("Agenda")}, std::nullopt, kCapture, 1, 1, 0},
        CaptureCase{"no_picture", true, true, QImage(), QStringList{QStringLiteral("Agenda")}, std::nullopt, kCapture, 2, 0, 0},
        CaptureCase{"only_white_space", true, true, grey(40, 30), QStringList{QStringLiteral("   "), QStringLiteral("\t")}, std::nullopt, kCapture,
                    3, 0, 1},
        CaptureCase{"no_lines", true, true, grey(40, 30), QStringList{}, std::nullopt, kCapture, 3, 0, 1},
        CaptureCase{"recogniser_failure_passes_through", true, true, grey(40, 30), std::nullopt, std::nullopt,
                    QStringLiteral("Ploxen.TextRecognition"), 3, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- On real screens -------------------------------------------------------------------------

bool tesseractInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty();
}

Result<QString, ScreenTextCaptureError> readRealScreen()
{
    QtScreenImageCapture screen;
    TesseractTextRecognizer recognizer(Scheduler::main());
    const TuskelScreenTextCapture capture(screen, recognizer);
    return test::finishOnEventLoop(capture.captureVisibleText(), 60s);
}

TEST(ScreenTextOnARealScreen, AnotherApplicationsWindowIsReadOffTheScreen)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    if (!tesseractInstalled())
        PLOXEN_MISSING_REAL_COMPONENT() << "tesseract";
    if (QStandardPaths::findExecutable(QStringLiteral("zenity")).isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << "zenity";
    QProcess notice;
    notice.start(QStringLiteral("zenity"), {QStringLiteral("--info"), QStringLiteral("--title=Notice"),
                                            QStringLiteral("--text=<span font=\"28\">Quarterly budget meeting moved to Thursday</span>")});
    ASSERT_TRUE(notice.waitForStarted(10000));
    // The window shows once GTK has drawn it; until then the screen has no such text.
    std::optional<Result<QString, ScreenTextCaptureError>> read;
    const bool seen = test::waitUntil(
        [&] {
            read.emplace(readRealScreen());
            // The dialog wraps the message over lines.
            return read->ok() && read->value().simplified().contains(QStringLiteral("Quarterly budget meeting moved to Thursday"));
        },
        60s);
    notice.kill();
    notice.waitForFinished(5000);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(seen) << (read->ok() ? read->value() : read->error().description).toStdString();
}

TEST(ScreenTextOnARealScreen, AnEmptyScreenHasNoReadableText)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    if (!tesseractInstalled())
        PLOXEN_MISSING_REAL_COMPONENT() << "tesseract";
    const Result<QString, ScreenTextCaptureError> read = readRealScreen();
    ASSERT_FALSE(read.ok()) << read.value().toStdString();
    EXPECT_EQ(read.error(), ScreenTextCaptureError::of(ScreenTextCaptureError::noReadableText));
}

// The offscreen platform shows nothing anyone could see: there is no screen to read.
TEST(ScreenTextOnARealScreen, WithoutADisplayTheScreenCannotBeCaptured)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return test::runCurrentTestInChild(environment);
    }
    const Result<QString, ScreenTextCaptureError> read = readRealScreen();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), ScreenTextCaptureError::of(ScreenTextCaptureError::captureFailed));
}

}  // namespace
