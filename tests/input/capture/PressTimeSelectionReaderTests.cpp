#include "input/capture/PressTimeSelectionReader.h"
#include "input/capture/PressTimeCapture.h"
#include "input/capture/SelectionCaptureFixture.h"

#include "platform/MainThread.h"

#include <QElapsedTimer>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// The selection of the moment of a press read on a worker of its own over the in-memory desktop:
// the reader hands the read over and returns, and the answer comes back on the main thread.
class PressTimeSelectionReaderTest : public test::SelectionCaptureTestBase {
public:
    PressTimeSelectionReaderTest() { ax.node(field).selection = {6, 5}; }  // "brave"

    PressTimeSelectionReader reader{std::make_unique<ThreadSerialQueue>(QStringLiteral("press-selection-test")),
                                    [this] { return std::shared_ptr<Accessibility>(&ax, [](Accessibility*) {}); }};

    struct Answer {
        std::optional<CapturedTextSnapshot> snapshot;
        bool onMainThread = false;
        qint64 afterMs = 0;
    };

    // Asks for the selection with `budget`; the answer once it came back.
    std::optional<Answer> read(Duration budget, bool* returnedBeforeTheAnswer)
    {
        std::optional<Answer> answer;
        QElapsedTimer clock;
        clock.start();
        reader.read(editor, std::chrono::steady_clock::now() + budget, [&](std::optional<CapturedTextSnapshot> snapshot) {
            answer = Answer{std::move(snapshot), isMainThread(), clock.elapsed()};
        });
        *returnedBeforeTheAnswer = !answer.has_value();
        test::waitUntil([&] { return answer.has_value(); }, 20s);
        return answer;
    }
};

TEST_F(PressTimeSelectionReaderTest, ThePressesSelectionComesBackOnTheMainThread)
{
    bool returned = false;
    const std::optional<Answer> answer = read(PressTimeCapture::selectionReadBudget, &returned);
    EXPECT_TRUE(returned);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->onMainThread);
    ASSERT_TRUE(answer->snapshot);
    EXPECT_EQ(answer->snapshot->text, QStringLiteral("brave"));
    EXPECT_EQ(answer->snapshot->applicationName, QStringLiteral("Editor"));
}

// A desktop that answers every request a second late: the reader's call returns at once, and the
// read ends soon after its budget with nothing, instead of after the many seconds the whole walk
// over the slow application would take.
TEST_F(PressTimeSelectionReaderTest, ADesktopThatAnswersSlowlyHoldsNobodyAndIsGivenUpAtTheDeadline)
{
    ax.setAnswerDelay(1s);
    bool returned = false;
    const std::optional<Answer> answer = read(PressTimeCapture::selectionReadBudget, &returned);
    EXPECT_TRUE(returned) << "the caller waited for the slow desktop";
    ASSERT_TRUE(answer) << "no answer";
    EXPECT_TRUE(answer->onMainThread);
    EXPECT_FALSE(answer->snapshot);
    // The request under way at the deadline is answered; none is asked after it.
    EXPECT_LE(ax.totalReads(), 2) << answer->afterMs << " ms";
    EXPECT_LT(answer->afterMs, 4000);
}

}  // namespace
}  // namespace ploxen
