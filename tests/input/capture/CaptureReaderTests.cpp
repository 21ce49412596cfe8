#include "input/capture/CaptureReader.h"
#include "input/capture/PressTimeCapture.h"
#include "input/capture/SelectionCaptureFixture.h"

#include "platform/MainThread.h"
#include "support/TaskResult.h"

#include <QElapsedTimer>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// The capture's reads on a worker of their own over the in-memory desktop: the caller hands a read
// over and goes on, the answer comes back on the main thread, and a read the desktop is too slow
// for is given up at its budget on the main thread's (virtual) time while the worker still waits.
class CaptureReaderTest : public test::SelectionCaptureTestBase {
public:
    CaptureReaderTest()
    {
        ax.node(field).selection = {6, 5};  // "brave"
        ax.node(field).states.set(AccessibleState::singleLine);
    }

    CaptureReader::Services services()
    {
        CaptureReader::Services s;
        s.capture = &capture;
        s.workspace = &workspace;
        s.scheduler = &time.scheduler();
        s.worker = std::make_unique<ThreadSerialQueue>(QStringLiteral("capture-reader-test"));
        s.makeAccessibility = [this] { return std::shared_ptr<Accessibility>(&ax, [](Accessibility*) {}); };
        return s;
    }
    // Declared last: destroyed first, it waits for the read under way on the worker.
    CaptureReader reader{services()};

    struct Answer {
        std::optional<CapturedTextSnapshot> snapshot;
        bool onMainThread = false;
        qint64 afterMs = 0;
    };

    // The press's selection asked for with `budget`; the answer once it came back.
    std::optional<Answer> readAtPress(Duration budget, bool* returnedBeforeTheAnswer)
    {
        std::optional<Answer> answer;
        auto found = std::make_shared<std::optional<CapturedTextSnapshot>>();
        QElapsedTimer clock;
        clock.start();
        reader.readOnWorker(CaptureReader::Moment{{editor}, editor}, std::chrono::steady_clock::now() + budget,
                            [found](SelectionCapture& c) { *found = c.captureSelectionSnapshot(std::nullopt, false); },
                            [&, found] { answer = Answer{*found, isMainThread(), clock.elapsed()}; });
        *returnedBeforeTheAnswer = !answer.has_value();
        test::waitUntil([&] { return answer.has_value(); }, 20s);
        return answer;
    }

    // What each read answers, as text (the selection also with the clipboard road).
    struct Read {
        const char* name;
        Duration budget;
        std::function<QCoro::Task<QString>(CaptureReader&)> start;
    };
    std::vector<Read> reads(bool withClipboardRoad) const
    {
        const std::optional<RunningApplicationInfo> app = editor;
        const auto text = [](const std::optional<CapturedTextSnapshot>& s) { return s ? s->text : QStringLiteral("none"); };
        std::vector<Read> all = {
            {"selection", CaptureReader::selectionBudget,
             [text](CaptureReader& r) -> QCoro::Task<QString> { co_return text(co_await r.selection(false)); }},
            {"focused text", CaptureReader::walkBudget,
             [text, app](CaptureReader& r) -> QCoro::Task<QString> { co_return text(co_await r.focusedText(app)); }},
            {"cursor context", CaptureReader::walkBudget,
             [app](CaptureReader& r) -> QCoro::Task<QString> {
                 const std::optional<CursorContextSnapshot> context = co_await r.cursorContext(app, true);
                 co_return context ? context->beforeCursor + QLatin1Char('[') + context->selectedText + QLatin1Char(']') + context->afterCursor
                                   : QStringLiteral("none");
             }},
            {"focused field", CaptureReader::selectionBudget,
             [app](CaptureReader& r) -> QCoro::Task<QString> {
                 const FocusedTextField field = co_await r.focusedTextField(app);
                 co_return QStringLiteral("takes text=%1 one line=%2").arg(field.takesText).arg(field.isSingleLine.value_or(false));
             }},
        };
        if (withClipboardRoad)
            all.push_back({"selection with the clipboard road", CaptureReader::selectionBudget,
                           [text](CaptureReader& r) -> QCoro::Task<QString> { co_return text(co_await r.selection(true)); }});
        return all;
    }

    // Runs the reads queued on the worker to their end: one asked last answers after them all.
    void drainWorker()
    {
        bool drained = false;
        reader.readOnWorker({}, std::chrono::steady_clock::now(), [](SelectionCapture&) {}, [&] { drained = true; });
        ASSERT_TRUE(test::waitUntil([&] { return drained; }, 30s));
    }
};

TEST_F(CaptureReaderTest, ThePressesSelectionComesBackOnTheMainThread)
{
    bool returned = false;
    const std::optional<Answer> answer = readAtPress(PressTimeCapture::selectionReadBudget, &returned);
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
TEST_F(CaptureReaderTest, ADesktopThatAnswersSlowlyHoldsNobodyAndIsGivenUpAtTheDeadline)
{
    ax.setAnswerDelay(1s);
    bool returned = false;
    const std::optional<Answer> answer = readAtPress(PressTimeCapture::selectionReadBudget, &returned);
    EXPECT_TRUE(returned) << "the caller waited for the slow desktop";
    ASSERT_TRUE(answer) << "no answer";
    EXPECT_TRUE(answer->onMainThread);
    EXPECT_FALSE(answer->snapshot);
    // The request under way at the deadline is answered; none is asked after it.
    EXPECT_LE(ax.totalReads(), 2) << answer->afterMs << " ms";
    EXPECT_LT(answer->afterMs, 4000);
}

// Every read after the recording answers what the desktop shows, on the main thread, well within
// its budget on a desktop that answers at once.
TEST_F(CaptureReaderTest, EachReadAnswersWhatTheDesktopShows)
{
    const std::map<QString, QString> expected = {
        {QStringLiteral("selection"), QStringLiteral("brave")},
        {QStringLiteral("selection with the clipboard road"), QStringLiteral("brave")},
        {QStringLiteral("focused text"), QStringLiteral("Hello brave new world")},
        {QStringLiteral("cursor context"), QStringLiteral("Hello [brave]new world")},
        {QStringLiteral("focused field"), QStringLiteral("takes text=1 one line=1")},
    };
    for (const Read& read : reads(true)) {
        SCOPED_TRACE(read.name);
        std::optional<QString> answer;
        auto running = test::storeResult(read.start(reader), &answer);
        ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }, 20s));
        EXPECT_EQ(*answer, expected.at(QString::fromUtf8(read.name)));
    }
    EXPECT_TRUE(keys.sent().empty()) << "a selection the accessibility interface gave needs no copy";
}

// The application answers the accessibility bus 1.5 s late: each read is given up once its budget
// has passed on the main thread's time, answering nothing, while the worker still waits for the
// slow application; the main thread never waited for it, and the late answers are not used.
TEST_F(CaptureReaderTest, AReadTheDesktopIsTooSlowForIsGivenUpAtItsBudgetWithoutHoldingTheMainThread)
{
    constexpr auto kDelay = 1500ms;
    ax.setAnswerDelay(kDelay);
    clipboard.setText(QStringLiteral("the user's own copy"));
    const QString none = QStringLiteral("none");
    const std::vector<Read> asked = reads(false);
    std::vector<std::optional<QString>> answers(asked.size());
    std::vector<QCoro::Task<void>> running;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const Read& read = asked[i];
        SCOPED_TRACE(read.name);
        QElapsedTimer wall;
        wall.start();
        running.push_back(test::storeResult(read.start(reader), &answers[i]));
        EXPECT_FALSE(answers[i].has_value()) << "answered before the slow application did";
        time.advance(read.budget - 1ms);
        EXPECT_FALSE(answers[i].has_value()) << "given up before its budget";
        time.advance(1ms);
        ASSERT_TRUE(answers[i].has_value()) << "not given up at its budget";
        EXPECT_LT(wall.elapsed(), kDelay.count()) << "the main thread waited for the slow application";
    }
    // The worker's late answers all come back; none of them is used.
    drainWorker();
    for (std::size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(asked[i].name);
        EXPECT_TRUE(*answers[i] == none || *answers[i] == QStringLiteral("takes text=0 one line=0")) << answers[i]->toStdString();
    }
    EXPECT_TRUE(keys.sent().empty());
    EXPECT_EQ(clipboard.text(), QStringLiteral("the user's own copy"));
    EXPECT_TRUE(logs.contains(QStringLiteral("Selection capture timed out after 400 ms")));
}

// The worker's read ends at its deadline too (a call under way waits no longer than the deadline
// leaves), and may come back before the main thread's budget has run out: cut short, it is given
// up as the budget would give it up, not taken for the whole answer.
TEST_F(CaptureReaderTest, AReadItsDeadlineCutShortIsGivenUpAsTheBudgetWouldGiveItUp)
{
    ax.setAnswerDelay(1500ms);
    std::optional<FocusedTextField> field;
    auto running = test::storeResult(reader.focusedTextField(editor), &field);
    // The main thread's (virtual) budget never runs out here: only the worker's deadline ends it.
    ASSERT_TRUE(test::waitUntil([&] { return field.has_value(); }, 20s)) << "the worker's read did not end at its deadline";
    EXPECT_FALSE(field->takesText);
    std::optional<std::optional<CapturedTextSnapshot>> selection;
    auto reading = test::storeResult(reader.selection(false), &selection);
    ASSERT_TRUE(test::waitUntil([&] { return selection.has_value(); }, 20s));
    EXPECT_FALSE(selection->has_value());
    EXPECT_TRUE(logs.contains(QStringLiteral("Selection capture timed out after 400 ms")));
}

// The application answers the accessibility bus 1.5 s late but its keys at once: once the
// selection read is given up at its budget, the copy keystroke goes to it and what it copies is
// the selection, the user's clipboard coming back. The accessibility read's late answer (the
// selection it would have named, and the field's kind) is not used.
TEST_F(CaptureReaderTest, ASelectionTheAccessibilityBusIsTooSlowForIsCopiedOnceItsBudgetHasPassed)
{
    ax.setAnswerDelay(1500ms);
    clipboard.setText(QStringLiteral("the user's own copy"));
    copyAnswers(QStringLiteral("copied words"), 10ms);
    std::optional<std::optional<CapturedTextSnapshot>> copied;
    auto running = test::storeResult(reader.selection(true), &copied);
    time.advance(CaptureReader::selectionBudget - 1ms);
    EXPECT_TRUE(keys.sent().empty()) << "copied before the accessibility read was given up";
    time.advance(1ms);
    ASSERT_EQ(keys.sent().size(), 1u) << "no copy keystroke after the budget";
    EXPECT_FALSE(copied.has_value());
    time.advance(SelectionCapture::clipboardCopyWait);
    ASSERT_TRUE(copied.has_value());
    drainWorker();
    ASSERT_TRUE(copied->has_value());
    EXPECT_EQ((*copied)->text, QStringLiteral("copied words"));
    EXPECT_EQ((*copied)->method, CapturedTextMethod::clipboardSelection);
    EXPECT_EQ((*copied)->fieldIsSingleLine, std::nullopt);
    EXPECT_EQ(clipboard.text(), QStringLiteral("the user's own copy"));
    EXPECT_TRUE(waits.isEmpty()) << "the main thread slept for the copy";
}

// Nothing selected as far as the accessibility interface says: the copy keystroke goes to the
// application in front and its copy is read once the application answered, on the main thread's
// time, and the user's clipboard comes back; the field's kind comes from the worker's read. In a
// password field nothing is copied.
TEST_F(CaptureReaderTest, TheClipboardRoadCopiesOnTheMainThreadWithoutBlockingItAndNeverInAPasswordField)
{
    ax.node(field).selection = {0, 0};
    clipboard.setText(QStringLiteral("the user's own copy"));
    copyAnswers(QStringLiteral("copied words"), 10ms);
    std::optional<std::optional<CapturedTextSnapshot>> copied;
    auto running = test::storeResult(reader.selection(true), &copied);
    ASSERT_TRUE(test::waitUntil([&] { return !keys.sent().empty(); }, 20s)) << "no copy keystroke";
    EXPECT_FALSE(copied.has_value()) << "read before the application could answer the copy";
    time.advance(SelectionCapture::clipboardCopyWait);
    ASSERT_TRUE(copied.has_value());
    ASSERT_TRUE(copied->has_value());
    EXPECT_EQ((*copied)->text, QStringLiteral("copied words"));
    EXPECT_EQ((*copied)->method, CapturedTextMethod::clipboardSelection);
    EXPECT_EQ((*copied)->fieldIsSingleLine, std::optional<bool>(true));
    EXPECT_EQ(clipboard.text(), QStringLiteral("the user's own copy"));
    EXPECT_TRUE(waits.isEmpty()) << "the main thread slept for the copy";

    const AccessibleElement password = ax.addTextField(editorWindow, QStringLiteral("hunter2"), passwordTextRole());
    ax.focus(password);
    keys.clear();
    std::optional<std::optional<CapturedTextSnapshot>> secret;
    auto guarded = test::storeResult(reader.selection(true), &secret);
    ASSERT_TRUE(test::waitUntil([&] { return secret.has_value(); }, 20s));
    EXPECT_FALSE(secret->has_value());
    EXPECT_TRUE(keys.sent().empty());
}

}  // namespace
}  // namespace ploxen
