#include "input/FnPillLatencyTrace.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

#include <unistd.h>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

class FnPillLatencyTraceTest : public ::testing::Test {
protected:
    QString marker() const { return folder.filePath(QStringLiteral("enabled")); }
    QString logPath() const { return folder.filePath(QStringLiteral("trace.log")); }
    static void touch(const QString& path, const QByteArray& content = {})
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList lines() const { return logs.texts().filter(QStringLiteral("[FnPillLatency]")); }
    // The file trace's lines without their time stamps. (The log masks "token=" values as it
    // masks every key that looks like a secret; the file keeps them.)
    QStringList fileLines() const
    {
        QStringList out;
        for (const QByteArray& line : read(logPath()).split('\n')) {
            if (!line.isEmpty())
                out << QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
        }
        return out;
    }

    LogCapture logs;
    QTemporaryDir folder;
    VirtualClock clock;
    FnPillLatencyTrace trace{clock, {folder.filePath(QStringLiteral("enabled")), folder.filePath(QStringLiteral("trace.log"))}};
};

TEST_F(FnPillLatencyTraceTest, LineWithoutTokenHasNoElapsedAndDetailsAreInKeyOrder)
{
    touch(marker());
    trace.log(QStringLiteral("selection_capture_end"), std::nullopt,
              {{QStringLiteral("zeta"), QStringLiteral("1")}, {QStringLiteral("alpha"), QStringLiteral("2")}});
    EXPECT_EQ(fileLines(), QStringList({"selection_capture_end token=none alpha=2 zeta=1"}));
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(FnPillLatencyTraceTest, ElapsedCountsFromTheLatestFnDownOfTheToken)
{
    touch(marker());
    const QUuid token = QUuid::createUuid();
    const QString label = FnPillLatencyTrace::tokenLabel(token);
    EXPECT_EQ(label.size(), 8);
    trace.log(QStringLiteral("delegate_dispatch"), token);  // a first line starts the clock at itself
    clock.advance(5ms);
    trace.log(QStringLiteral("fn_down"), token);  // restarts it
    clock.advance(42ms);
    trace.log(QStringLiteral("audio_started"), token);
    EXPECT_EQ(fileLines(), QStringList({QStringLiteral("delegate_dispatch token=%1 elapsed_ms=0").arg(label),
                                        QStringLiteral("fn_down token=%1 elapsed_ms=0").arg(label),
                                        QStringLiteral("audio_started token=%1 elapsed_ms=42").arg(label)}));
}

TEST_F(FnPillLatencyTraceTest, ThirteenPressesKeepTheTwelveNewest)
{
    std::vector<QUuid> tokens;
    for (int i = 0; i < 13; ++i) {
        tokens.push_back(QUuid::createUuid());
        trace.log(QStringLiteral("fn_down"), tokens.back());
        clock.advance(10ms);
    }
    EXPECT_EQ(trace.trackedTokenCount(), 12);
    // The oldest was forgotten: its next line starts a new clock; the second oldest still counts.
    EXPECT_EQ(trace.elapsedMilliseconds(tokens[1], QStringLiteral("x"), clock.now()), 120);
    EXPECT_EQ(trace.elapsedMilliseconds(tokens[0], QStringLiteral("x"), clock.now()), 0);
}

TEST_F(FnPillLatencyTraceTest, MarkerSwitchesTheFileTraceOnAndOffWithoutTruncating)
{
    trace.log(QStringLiteral("before"), std::nullopt);
    EXPECT_FALSE(QFile::exists(logPath()));
    touch(marker());
    trace.log(QStringLiteral("first"), std::nullopt);
    trace.log(QStringLiteral("second"), std::nullopt);
    QFile::remove(marker());
    trace.log(QStringLiteral("after"), std::nullopt);
    const QList<QByteArray> written = read(logPath()).split('\n');
    ASSERT_EQ(written.size(), 3);  // two lines and the empty rest after the last line feed
    EXPECT_TRUE(written[0].endsWith(" first token=none"));
    EXPECT_TRUE(written[0].startsWith("2026-01-01T09:00:00"));
    EXPECT_TRUE(written[1].endsWith(" second token=none"));
    EXPECT_EQ(QFile(logPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
}

TEST_F(FnPillLatencyTraceTest, LinkedMarkerOrLogIsNeverFollowed)
{
    // A marker planted as a link does not switch the trace on.
    const QString realMarker = folder.filePath(QStringLiteral("real-marker"));
    touch(realMarker);
    ASSERT_TRUE(QFile::link(realMarker, marker()));
    trace.log(QStringLiteral("ignored"), std::nullopt);
    EXPECT_FALSE(QFile::exists(logPath()));

    // A log planted as a link to another file leaves that file untouched.
    QFile::remove(marker());
    touch(marker());
    const QString victim = folder.filePath(QStringLiteral("victim"));
    touch(victim, "precious\n");
    ASSERT_TRUE(QFile::link(victim, logPath()));
    trace.log(QStringLiteral("attack"), std::nullopt);
    EXPECT_EQ(read(victim), "precious\n");
    // The line still reaches the log.
    EXPECT_EQ(lines().filter(QStringLiteral("attack")).size(), 1);
}

TEST_F(FnPillLatencyTraceTest, FilesOwnedBySomeoneElseAreIgnored)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    touch(marker());
    touch(logPath(), "theirs\n");
    ASSERT_EQ(::chown(QFile::encodeName(logPath()).constData(), 65534, 65534), 0);
    trace.log(QStringLiteral("first"), std::nullopt);
    EXPECT_EQ(read(logPath()), "theirs\n");

    QFile::remove(logPath());
    ASSERT_EQ(::chown(QFile::encodeName(marker()).constData(), 65534, 65534), 0);
    trace.log(QStringLiteral("second"), std::nullopt);
    EXPECT_FALSE(QFile::exists(logPath()));
}

}  // namespace
