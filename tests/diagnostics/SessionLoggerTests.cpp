/*
 * Checks the log of transcription sessions: what a record contains, how many are kept and what
 * happens to a file that cannot be decoded. The logger keeps its records in memory and writes them
 * as a JSON array through a queue, so the tests settle time before they read the file. Clock and
 * device are fixed, which makes the stored values predictable. Tests that need existing records
 * write the file before the logger is first used.
 */
#include "diagnostics/SessionLogger.h"

#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

const DeviceInfo kSessionDevice{QStringLiteral("AMD Ryzen 7 7840U"), QStringLiteral("Debian GNU/Linux 12 (bookworm)"), 31, QStringLiteral("0.9")};

// Only the text varies between tests. The second value is left empty so that a record without it
// can be checked.
TranscriptionSessionFacts facts(const QString& text)
{
    return {text, std::nullopt, 120, QStringLiteral("sonvale-parakeet"), QStringLiteral("parakeet-tdt-0.6b-v3"), QStringLiteral("2.0.3"),
            QStringLiteral("sherpa-onnx"), true};
}

class SessionLoggerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Built on first use, which gives a test time to prepare the file that the logger will load.
    SessionLogger& logger()
    {
        if (!logger_)
            logger_ = std::make_unique<SessionLogger>(SessionLogger::Dependencies{
                path(), time.queue(QStringLiteral("sessions")), [] { return Date(700000000.25); }, [] { return kSessionDevice; }});
        return *logger_;
    }
    // The logs folder does not exist at first, so the logger has to create it when no test has
    // done so.
    QString path() const { return folder.filePath(QStringLiteral("logs/sessions.json")); }
    // A missing or invalid file gives an empty array, so callers check the size before they use a
    // record.
    QJsonArray fileRecords() const { return QJsonDocument::fromJson(test::readAll(path())).array(); }

    // The providers are numbered p0, p1 and so on, from oldest to newest, so a test can tell which
    // records survived trimming.
    void writeRecords(int count)
    {
        QJsonArray records;
        for (int i = 0; i < count; ++i) {
            TranscriptionSessionLog log;
            log.id = QUuid::createUuid();
            log.provider = QStringLiteral("p%1").arg(i);
            log.deviceInfo = kSessionDevice;
            records.append(log.toJson());
        }
        ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("logs"))));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(records).toJson(QJsonDocument::Compact));
    }

    QTemporaryDir folder;
    test::VirtualTime time;
    test::LogCapture logs;
    std::unique_ptr<SessionLogger> logger_;
};

}  // namespace

TEST_F(SessionLoggerTest, SuccessRecordsKeepNoTextAndLeaveAbsentValuesOut)
{
    logger().logTranscription(facts(QStringLiteral("the secret plan")), std::nullopt);
    time.settle();
    const QJsonArray records = fileRecords();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject record = records.first().toObject();
    // The text itself must not reach the file, only figures drawn from it: "the secret plan" is
    // stored as a word count of 3.
    EXPECT_FALSE(test::readAll(path()).contains("secret"));
    EXPECT_FALSE(record.contains(QStringLiteral("language")));
    EXPECT_FALSE(record.contains(QStringLiteral("audioLengthMs")));
    EXPECT_FALSE(record.contains(QStringLiteral("errorMessage")));
    EXPECT_EQ(record.value(QStringLiteral("wordCount")).toInt(), 3);
    // A quarter is exact in binary, so the fraction can be compared for equality after the trip
    // through JSON.
    EXPECT_EQ(record.value(QStringLiteral("timestamp")).toDouble(), 700000000.25);
    // Qt writes a UUID in lower case by default, so the upper case has to be applied on purpose.
    EXPECT_EQ(record.value(QStringLiteral("id")).toString(), record.value(QStringLiteral("id")).toString().toUpper());
    EXPECT_EQ(record.value(QStringLiteral("deviceInfo")).toObject(), kSessionDevice.toJson());
    EXPECT_FALSE(test::readAll(path()).contains('\n'));
    EXPECT_EQ(test::modeOf(path()), 0600);
}

TEST_F(SessionLoggerTest, FailureRecordsNameTheirRealProvider)
{
    logger().logError(QStringLiteral("groq-cloud"), QStringLiteral("unknown"), false, QStringLiteral("The server did not answer."),
                      SessionLogger::audioLengthMs(64000));
    // The queue has not been settled here, so the new record must be available without waiting for
    // that.
    const auto recent = logger().getRecentLogs();
    ASSERT_EQ(recent.size(), 1);
    const TranscriptionSessionLog& failure = recent.front();
    EXPECT_FALSE(failure.success);
    EXPECT_FALSE(failure.isLocal) << "a cloud failure is not reported as local";
    // logError is given neither a latency nor a word count, so both are recorded as 0.
    EXPECT_EQ(failure.latencyMs, 0);
    EXPECT_EQ(failure.wordCount, 0);
    EXPECT_EQ(failure.version, QStringLiteral("unknown"));
    EXPECT_EQ(failure.runtime, QStringLiteral("unknown"));
    EXPECT_EQ(failure.errorMessage, QStringLiteral("The server did not answer."));
    EXPECT_EQ(failure.audioLengthMs, 2000);
}

TEST_F(SessionLoggerTest, WordsAndAudioLength)
{
    // Only spaces separate words. Two in a row do not produce an empty word, and a line break does
    // not split, so the next text counts as one.
    EXPECT_EQ(SessionLogger::wordCount(QStringLiteral("two  words")), 2);
    EXPECT_EQ(SessionLogger::wordCount(QStringLiteral("two\nwords")), 1);
    EXPECT_EQ(SessionLogger::wordCount(QString()), 0);
    // The count is divided by 32 and the remainder dropped: 31999 / 32 is 999.97 and gives 999,
    // while 64000 gives exactly 2000.
    EXPECT_EQ(SessionLogger::audioLengthMs(31999), 999);
    EXPECT_EQ(SessionLogger::audioLengthMs(64000), 2000);
}

TEST_F(SessionLoggerTest, KeepsTheNewestThousandAndTrimsAnOverlongFileOnTheNextRecord)
{
    writeRecords(1005);
    // Loading alone does not enforce the limit; that waits for the next record.
    EXPECT_EQ(logger().getRecentLogs(2000).size(), 1005) << "loaded whole";
    logger().logTranscription(facts(QStringLiteral("a")), 10);
    time.settle();
    const QJsonArray records = fileRecords();
    ASSERT_EQ(records.size(), 1000);
    // The new record makes 1006, so the six oldest, p0 to p5, are dropped and p6 comes first.
    EXPECT_EQ(records.first().toObject().value(QStringLiteral("provider")).toString(), QStringLiteral("p6"));
    EXPECT_EQ(records.last().toObject().value(QStringLiteral("provider")).toString(), QStringLiteral("sonvale-parakeet"));
    // The limit picks the newest records but returns them oldest first, so the latest one is at
    // the back. Without an argument the limit is 100.
    EXPECT_EQ(logger().getRecentLogs(5).size(), 5);
    EXPECT_EQ(logger().getRecentLogs().size(), 100);
    EXPECT_EQ(logger().getRecentLogs(5).back().provider, QStringLiteral("sonvale-parakeet"));
    EXPECT_EQ(QJsonDocument::fromJson(logger().exportLogs()).array().size(), 1000);
}

TEST_F(SessionLoggerTest, ARecordThatDoesNotDecodeSetsTheFileAsideInsteadOfLosingIt)
{
    writeRecords(3);
    QJsonArray records = fileRecords();
    QJsonObject broken = records.at(1).toObject();
    // One damaged record among three is enough to make the load fail as a whole.
    broken.remove(QStringLiteral("deviceInfo"));
    records[1] = broken;
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray original = QJsonDocument(records).toJson(QJsonDocument::Compact);
    file.write(original);
    // Closing flushes the buffered bytes, which the logger must find complete when it loads the
    // file below.
    file.close();

    // This call triggers the load. The two intact records are not returned either, since the whole
    // file is set aside.
    EXPECT_TRUE(logger().getRecentLogs().isEmpty());
    const QStringList aside = QDir(folder.filePath(QStringLiteral("logs"))).entryList({QStringLiteral("sessions.json.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    // The copy set aside must match byte for byte, so the records can still be recovered by hand.
    EXPECT_EQ(test::readAll(folder.filePath(QStringLiteral("logs/") + aside.front())), original);
    logger().logTranscription(facts(QStringLiteral("a")), std::nullopt);
    time.settle();
    // The log starts afresh with the new record and does not take over any from the file set
    // aside.
    EXPECT_EQ(fileRecords().size(), 1);
}

TEST(DeviceInfo, ChipIsTheFirstModelNameAndEveryKeyIsRequired)
{
    // The second processor has another model name, which must be ignored. The spaces around the
    // first one are trimmed.
    EXPECT_EQ(DeviceInfo::chipFromCpuInfo("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t:  Intel(R) Core(TM) i7 \n"
                                          "processor\t: 1\nmodel name\t: other\n"),
              QStringLiteral("Intel(R) Core(TM) i7"));
    EXPECT_EQ(DeviceInfo::chipFromCpuInfo("processor : 0\n"), QString());
    // This reads the machine that runs the test, so only properties that hold on any such machine
    // are checked.
    const DeviceInfo current = DeviceInfo::current();
    EXPECT_FALSE(current.os.isEmpty());
    EXPECT_GT(current.memoryGB, 0);
    EXPECT_EQ(DeviceInfo::fromJson(kSessionDevice.toJson()), kSessionDevice);
    QJsonObject missing = kSessionDevice.toJson();
    // Every key is required, so dropping one makes the whole result empty. That is also why the
    // damaged record in the logger test does not decode.
    missing.remove(QStringLiteral("appVersion"));
    EXPECT_FALSE(DeviceInfo::fromJson(missing));
}
