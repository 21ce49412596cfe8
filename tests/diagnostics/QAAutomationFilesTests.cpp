/*
 * Checks the small files through which an automation run talks to the outside: a status word, the
 * captured delivery text and a stop file. Writers and reader share one wariness about what already
 * lies at the path, so the tests plant links, pipes and foreign files there first. Each test works
 * in its own temporary folder with the switch on, and variations are made on copies of that
 * environment. Cases that need a file of another user run only as root.
 */
#include "diagnostics/QAAutomationFiles.h"

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace ploxen;

namespace {

class QAAutomationFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        statusPath = folder.filePath(QStringLiteral("status"));
        capturePath = folder.filePath(QStringLiteral("capture"));
        environment.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
        // The white space around the path makes every successful status write also prove that the
        // path is trimmed. The capture path is given plain.
        environment.insert(QAAutomationAutorunPolicy::kStatusFile, QStringLiteral("  ") + statusPath + QStringLiteral("\n"));
        environment.insert(QAAutomationAutorunPolicy::kCaptureOutputFile, capturePath);
    }

    // Puts a file in place before the code under test sees it. It is closed on return, so its
    // content is on disk by then.
    void plant(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder;
    QString statusPath;
    QString capturePath;
    QProcessEnvironment environment;
    test::LogCapture log;
};

TEST_F(QAAutomationFilesTest, StatusHoldsOnlyTheLastWordAndOnlyBehindTheSwitch)
{
    EXPECT_TRUE(QAAutomationFiles::writeStatusIfNeeded(environment, QStringLiteral("dictation_processing")));
    EXPECT_TRUE(QAAutomationFiles::writeStatusIfNeeded(environment, QStringLiteral("audio_dictation_submitted")));
    // The first word is longer gone than appended to: the second write replaces the whole content.
    EXPECT_EQ(test::readAll(statusPath), QByteArray("audio_dictation_submitted"));
    // Only the owner may read or write the file.
    EXPECT_EQ(test::modeOf(statusPath), 0600);

    // None of these is exactly "1", so both writers must decline, even though the paths in the
    // copied environment are still valid.
    for (const char* switchValue : {"true", " 1", "01", ""}) {
        QProcessEnvironment off = environment;
        off.insert(QAAutomationAutorunPolicy::kMasterSwitch, QString::fromUtf8(switchValue));
        EXPECT_FALSE(QAAutomationFiles::writeStatusIfNeeded(off, QStringLiteral("x"))) << switchValue;
        EXPECT_FALSE(QAAutomationFiles::writeCapturedOutputIfNeeded(off, QStringLiteral("x"), true)) << switchValue;
    }
    QProcessEnvironment blank = environment;
    // A path of nothing but white space is treated as no path at all.
    blank.insert(QAAutomationAutorunPolicy::kStatusFile, QStringLiteral(" \t\n"));
    EXPECT_FALSE(QAAutomationFiles::writeStatusIfNeeded(blank, QStringLiteral("x")));
    // The refused calls above must neither have changed the earlier word nor have created a
    // capture file.
    EXPECT_EQ(test::readAll(statusPath), QByteArray("audio_dictation_submitted"));
    EXPECT_FALSE(QFile::exists(capturePath));
}

TEST_F(QAAutomationFilesTest, CaptureReplacesTheDeliveredText)
{
    EXPECT_TRUE(QAAutomationFiles::writeCapturedOutputIfNeeded(environment, QStringLiteral("first text"), true));
    EXPECT_TRUE(QAAutomationFiles::writeCapturedOutputIfNeeded(environment, QStringLiteral("Grüße"), true));
    EXPECT_EQ(test::readAll(capturePath), QStringLiteral("Grüße").toUtf8());
    // What a person dictates while the switch is on stays out of the file.
    EXPECT_FALSE(QAAutomationFiles::writeCapturedOutputIfNeeded(environment, QStringLiteral("my own words"), false));
    EXPECT_EQ(test::readAll(capturePath), QStringLiteral("Grüße").toUtf8());
    // The log gives the length and not the text. "Grüße" counts as 5 characters although it takes
    // 7 bytes in UTF-8, and "first text" logged a different number, so exactly one line matches.
    EXPECT_EQ(log.count({QStringLiteral("QA captured delivery output | chars=5")}), 1);
}

TEST_F(QAAutomationFilesTest, NeverWritesThroughALinkOrIntoAnotherUsersFile)
{
    const QString victim = folder.filePath(QStringLiteral("victim"));
    plant(victim, "precious");
    // The status path does not exist yet at this point, which it must not, because QFile::link
    // does not replace an existing file.
    ASSERT_TRUE(QFile::link(victim, statusPath));
    EXPECT_FALSE(QAAutomationFiles::writeStatusIfNeeded(environment, QStringLiteral("dictation_processing")));
    // Checking the target matters as much as the return value: a write that followed the link
    // would have emptied it.
    EXPECT_EQ(test::readAll(victim), QByteArray("precious"));
    EXPECT_EQ(log.count({QStringLiteral("QA status file not written"), QStringLiteral("symbolic link")}), 1);

    plant(capturePath, "theirs");
    // Giving a file away takes root rights, so an ordinary run skips this part.
    if (::geteuid() == 0) {
        // Running as root, the test can hand the file to someone else.
        ASSERT_EQ(::chown(QFile::encodeName(capturePath).constData(), 54321, 54321), 0);
        EXPECT_FALSE(QAAutomationFiles::writeCapturedOutputIfNeeded(environment, QStringLiteral("text"), true));
        EXPECT_EQ(test::readAll(capturePath), QByteArray("theirs"));
        EXPECT_EQ(log.count({QStringLiteral("QA capture output failed"), QStringLiteral("another user")}), 1);
    }

    // A second name for the file (a hard link) is refused as well, and a FIFO does not block.
    const QString linked = folder.filePath(QStringLiteral("linked"));
    plant(linked, "keep");
    // A hard link is no symbolic link, and the path looks like a regular file. Writing to it would
    // also change the content seen under the other name.
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(folder.filePath(QStringLiteral("other"))).constData()), 0);
    EXPECT_FALSE(QAAutomationFiles::writePrivateFile(linked, "x").ok());
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    // The pipe has no reader, so an open for writing that waits for one would never return.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(QAAutomationFiles::writePrivateFile(fifo, "x").ok());
}

TEST_F(QAAutomationFilesTest, StopFileCountsOnlyWhenItIsOurs)
{
    const QString stop = folder.filePath(QStringLiteral("stop"));
    EXPECT_FALSE(QAAutomationFiles::stopFileExists(stop));
    // An empty path means that no stop file was configured and has to answer no.
    EXPECT_FALSE(QAAutomationFiles::stopFileExists(QString()));
    // The file is empty on purpose, as its presence alone is the signal.
    plant(stop, {});
    EXPECT_TRUE(QAAutomationFiles::stopFileExists(stop));

    const QString viaLink = folder.filePath(QStringLiteral("stop-link"));
    ASSERT_TRUE(QFile::link(stop, viaLink));
    // The same file counts under its own name but not through a link.
    EXPECT_FALSE(QAAutomationFiles::stopFileExists(viaLink));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(stop).constData(), 54321, 54321), 0);
        // Ownership is part of the check too: the file that counted above stops counting once it
        // belongs to a different user.
        EXPECT_FALSE(QAAutomationFiles::stopFileExists(stop));
    }
}

}  // namespace
