// Reading another application's clipboard over X11 (Xvfb, with xclip holding the clipboard as
// any application would): every format with its bytes, large contents in pieces, nothing when
// nobody holds it, and an owner that never answers (a stopped process) ends the read without
// its contents once the limit has passed on the scheduler, while the event loop runs on.
#include "platform/x11/X11SelectionReader.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <csignal>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// xclip holding `text` on the clipboard of `display`, in the foreground (so it can be stopped).
class ClipboardHolder {
public:
    ClipboardHolder(const QString& display, const QByteArray& text)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                 QStringLiteral("-i")});
        if (!process_.waitForStarted(5000))
            return;
        process_.write(text);
        process_.closeWriteChannel();
        holding_ = test::waitUntil([&] { return test::isSelectionOwned(display, "CLIPBOARD"); }, 5s);
    }
    ~ClipboardHolder()
    {
        test::signalProcess(process_.processId(), SIGCONT);
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool holding() const { return holding_; }
    void freeze() { test::signalProcess(process_.processId(), SIGSTOP); }
    // Ends it (woken first, so it can answer what it still owes).
    void end()
    {
        thaw();
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
    void thaw() { test::signalProcess(process_.processId(), SIGCONT); }

private:
    QProcess process_;
    bool holding_ = false;
};

class X11SelectionReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.available())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server.whyUnavailable());
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << "xclip is not installed (scripts/bootstrap installs it)";
        QString error;
        reader = X11SelectionReader::open(server.display(), time.scheduler(), &error);
        ASSERT_TRUE(reader) << error.toStdString();
    }

    // Reads the clipboard and waits for the answer (real X traffic; the limit is virtual).
    std::optional<std::optional<ClipboardSnapshot>> readClipboard(Duration limit = 250ms)
    {
        std::optional<std::optional<ClipboardSnapshot>> answer;
        reader->read("CLIPBOARD", limit, [&](std::optional<ClipboardSnapshot> contents) { answer = std::move(contents); });
        test::waitUntil([&] { return answer.has_value(); }, 10s);
        return answer;
    }

    test::XvfbServer server;
    test::VirtualTime time;
    test::LogCapture log;
    std::unique_ptr<X11SelectionReader> reader;
};

TEST_F(X11SelectionReaderTest, ReadsEveryFormatOfTheHolderLargeOnesInPiecesAndNothingWhenNobodyHoldsIt)
{
    const auto nobody = readClipboard();
    ASSERT_TRUE(nobody && *nobody);
    EXPECT_TRUE((*nobody)->isEmpty());

    struct Case {
        const char* name;
        QByteArray text;
    };
    // Two megabytes exceed what one X request carries: the holder sends them in pieces.
    const Case cases[] = {{"a few words", "héllo wörld"}, {"two megabytes", QByteArray(2 * 1024 * 1024, 'x')}};
    for (const Case& c : cases) {
        ClipboardHolder holder(server.display(), c.text);
        ASSERT_TRUE(holder.holding()) << c.name;
        const auto read = readClipboard();
        ASSERT_TRUE(read && *read) << c.name;
        EXPECT_EQ((*read)->plainText(), QString::fromUtf8(c.text)) << c.name;
        const auto waited = reader->readNow("CLIPBOARD", 2s);
        ASSERT_TRUE(waited) << c.name;
        EXPECT_EQ(waited->plainText(), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST_F(X11SelectionReaderTest, AHolderThatNeverAnswersEndsTheReadAtItsLimitAndALaterReadIsNotConfused)
{
    ClipboardHolder frozen(server.display(), "frozen words");
    ASSERT_TRUE(frozen.holding());
    frozen.freeze();

    std::optional<std::optional<ClipboardSnapshot>> answer;
    int turnsOfTheEventLoop = 0;
    reader->read("CLIPBOARD", 250ms, [&](std::optional<ClipboardSnapshot> contents) { answer = std::move(contents); });
    // The event loop runs on while the read waits.
    test::waitUntil([&] { return ++turnsOfTheEventLoop >= 20; }, 5s);
    EXPECT_FALSE(answer.has_value());
    time.advance(249ms);
    EXPECT_FALSE(answer.has_value());
    time.advance(1ms);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
    EXPECT_TRUE(log.contains(QStringLiteral("Going on without the selection's contents")));

    // Woken up, it answers the abandoned request late, and ends; the next read gets the next
    // holder's contents.
    frozen.end();
    ClipboardHolder next(server.display(), "fresh words");
    ASSERT_TRUE(next.holding());
    const auto read = readClipboard();
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->plainText(), QStringLiteral("fresh words"));
}

// On a busy machine the event loop can come to a read's limit after the owner's answer has
// arrived but before it was handled: that answer is taken, not the limit. Another reader's read,
// waited for, holds this thread until the holder has answered both (it answers in turn).
TEST_F(X11SelectionReaderTest, AnAnswerAlreadyThereWhenTheLimitIsReachedIsTaken)
{
    ClipboardHolder holder(server.display(), "answered in time");
    ASSERT_TRUE(holder.holding());
    QString error;
    const std::unique_ptr<X11SelectionReader> other = X11SelectionReader::open(server.display(), time.scheduler(), &error);
    ASSERT_TRUE(other) << error.toStdString();

    std::optional<std::optional<ClipboardSnapshot>> answer;
    reader->read("CLIPBOARD", 250ms, [&](std::optional<ClipboardSnapshot> contents) { answer = std::move(contents); });
    ASSERT_TRUE(other->readNow("CLIPBOARD", 5s));
    // The limit comes before the event loop has looked at the connection.
    time.scheduler().advance(250ms);
    test::waitUntil([&] { return answer.has_value(); }, 10s);
    ASSERT_TRUE(answer && *answer) << "the answer on the connection was dropped at the limit";
    EXPECT_EQ((*answer)->plainText(), QStringLiteral("answered in time"));
}

}  // namespace
}  // namespace ploxen
