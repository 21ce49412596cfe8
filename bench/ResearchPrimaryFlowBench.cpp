// The primary research flow's own work for one command, against operations that answer at once:
// the branch decisions, the outcome, the presentation assembly and the presenter's effects. The
// searches and answers it waits for are budgeted apart (5,500 ms for a short recording); the flow's
// own share must stay under 10 ms.
#include "research/ResearchEffectPresenters.h"
#include "research/ResearchPrimaryFlowCoordinator.h"

#include "harness/BenchMain.h"

#include <benchmark/benchmark.h>

#include <qcoro6/qcoro/qcorotask.h>

using namespace ploxen;

namespace {

// A QCoro task starts running when it is called, so with nothing to wait for it is already
// finished when the caller gets it. The value is taken by copy and therefore lives in the
// coroutine's own frame.
template <typename T>
QCoro::Task<T> instantly(T value)
{
    co_return value;
}

QList<PaperResult> papers()
{
    QList<PaperResult> results;
    for (int i = 0; i < 5; ++i) {
        PaperResult paper;
        paper.id = QString::number(i);
        // Only %1 is replaced and the last percent sign stays: i = 3 gives "Solar output rose 3%".
        paper.title = QStringLiteral("Solar output rose %1%").arg(i);
        paper.snippet = QStringLiteral("Panels installed this year produced more power than last year's.");
        paper.url = QUrl(QStringLiteral("https://example.org/%1").arg(i));
        results << paper;
    }
    return results;
}

// A lookup that succeeds, or one that fails and recovers through the answer ladder.
ResearchPrimaryFlowCoordinator flow(bool lookupFails)
{
    using Lookup = Result<ResearchLookupExecutionResult, ResearchError>;
    // The operations return fixed values without suspending, so the time measured is the flow's
    // own. The lambdas take their arguments by value or ignore them, and keep no state between
    // commands.
    ResearchPrimaryFlowCoordinator::Operations ops;
    ops.buildHowToGuide = [](QString topic, QList<PaperResult>) { return instantly(HowToGuide{topic, {}, {}, {}, {}}); };
    ops.cloudWarningMessage = [](const QString&) { return QStringLiteral("no cloud"); };
    ops.resolveUtilityAnswer = [](QString, ResearchAnswerProgressCallback) { return instantly(std::optional<FactualAnswer>()); };
    ops.executeArticle = [](ResearchIntent, int, ResearchExecutionProgressCallback) {
        return instantly(ResearchArticleExecutionResult::unavailable({}));
    };
    ops.executeLookup = [lookupFails](ResearchIntent intent, std::optional<QString>, int, bool, ResearchExecutionProgressCallback progress) {
        // The callback may be an empty std::function, and calling an empty one throws.
        if (progress)
            progress(ResearchExecutionProgress::lookup(ResearchProgressPhase::searching));
        // Both returns wrap their value in Lookup, since a lambda without a declared return type
        // needs the same type from each return: here a task of Lookup.
        if (lookupFails)
            return instantly(Lookup(failure(ResearchError::service(ResearchServiceError::timeout()))));
        return instantly(Lookup(ResearchLookupExecutionResult{intent, intent.topic, papers(), std::nullopt, std::nullopt, std::nullopt}));
    };
    ops.executePrimaryAnswer = [](QString topic, int, ResearchAnswerProgressCallback, std::function<FactualAnswer(const QString&)>) {
        return instantly(Result<ResearchPrimaryAnswerOutcome, ResearchError>(
            ResearchPrimaryAnswerOutcome::answered(FactualAnswer{topic, QStringLiteral("answer"), {}, FactualAnswer::Style::standard})));
    };
    // Reached in the failing variant: the timeout above is turned into an answer that carries the
    // five papers and the public web route.
    ops.recoverAnswer = [](QString topic, ResearchError, ResearchAnswerProgressCallback) {
        return instantly(ResearchAnswerRecoveryOutcome::answered(FactualAnswer{topic, QStringLiteral("recovered"), papers(), FactualAnswer::Style::standard},
                                                                 ResearchAnswerRecoveryRoute::publicWeb));
    };
    return ResearchPrimaryFlowCoordinator(ops);
}

// Every effect lands in a counter.
ResearchPrimaryEffectPresenter presenter(int* applied)
{
    // The lambdas copy the pointer, not the count, so the integer behind it must outlive the
    // presenter.
    ResearchPrimaryEffectPresenter::Operations ops;
    // Takes any arguments and returns nothing, so one lambda fits effects of different signatures.
    // Operations that must return a value need a lambda of their own below.
    const auto count = [applied](auto&&...) { ++*applied; };
    ops.setOverlayError = count;
    ops.showOverlayToast = count;
    ops.resetOverlayToMini = count;
    ops.hideOverlayAIPresentation = count;
    // The captured pointer belongs to the lambda object, not to the coroutine's frame. That holds
    // here because the body never suspends, so it ends before the call returns.
    ops.presentAnswer = [applied](QString, FactualAnswer) -> QCoro::Task<bool> {
        ++*applied;
        co_return true;
    };
    ops.presentArticle = count;
    ops.presentBrief = [applied](auto&&...) {
        ++*applied;
        return true;
    };
    ops.presentProcessingStatus = count;
    ops.markNotchReady = count;
    ops.storeResearchSession = count;
    ops.presentPanel = count;
    ops.presentExpandedResearch = count;
    ops.openURL = count;
    ops.openHowToWorkspace = count;
    ops.openResultsWorkspace = count;
    // A question, not an effect, so it answers without counting; researchNotes below does the
    // same.
    ops.compactPresentationEnabled = [] { return true; };
    ops.cancelNotchPresentation = count;
    ops.showVisibleFailure = count;
    ops.logResearchSuccess = count;
    ops.logResearchFailure = count;
    ops.researchNotes = [](const QString& topic, const QList<PaperResult>&) { return topic; };
    return ResearchPrimaryEffectPresenter({}, ops);
}

// The coordinator is taken by reference, so it must live until the task has finished; runCommands
// keeps it for the whole loop.
QCoro::Task<int> oneCommand(const ResearchPrimaryFlowCoordinator& coordinator, ResearchIntentKind kind, bool aiCommand)
{
    ResearchPrimaryFlowRequest request;
    request.intent = ResearchIntent{QStringLiteral("solar power output"), 5, ResearchSource::web, kind, ResearchIntentOutputMode::panel};
    request.modeIsAICommand = aiCommand;
    request.timeoutMs = 5500;
    request.hasCloudAccess = true;
    int progress = 0;
    // Captures a local of this coroutine by reference. The flow is awaited to its end below, while
    // that local still exists.
    std::function<void(const ResearchPrimaryFlowProgress&)> onProgress = [&progress](const ResearchPrimaryFlowProgress&) { ++progress; };
    QCoro::Task<ResearchPrimaryFlowOutcome> running = coordinator.execute(request, std::move(onProgress), {});
    const ResearchPrimaryFlowOutcome outcome = co_await std::move(running);
    const ResearchPrimaryPresentationAssemblyResult assembly = ResearchPresentationAssembly::primary(outcome, true);
    int applied = 0;
    const ResearchPrimaryEffectPresenter shown = presenter(&applied);
    // Effects are applied one after another in the order the assembly gives them. Each one's
    // receipt is handed back for its deferred part before the next effect starts.
    for (const ResearchPrimaryPresentationEffect& effect : assembly.effects) {
        const ResearchPrimaryEffectReceipt receipt = co_await shown.apply(effect);
        shown.applyDeferredPresentation(receipt);
    }
    // The sum depends on both the progress reports and the applied effects, so the result reflects
    // the whole path from the flow to the presenter.
    co_return applied + progress;
}

// The coordinator is built once, outside the timed loop. The request, the assembly and the
// presenter are made anew for each command and are part of its time.
void runCommands(benchmark::State& state, bool lookupFails, bool aiCommand)
{
    const ResearchPrimaryFlowCoordinator coordinator = flow(lookupFails);
    for (auto _ : state) {
        QCoro::Task<int> command = oneCommand(coordinator, ResearchIntentKind::lookup, aiCommand);
        // Every operation answers at once, so the command has finished when the call returns.
        if (!command.isReady()) {
            state.SkipWithError("the command did not finish at once");
            // SkipWithError only marks the run as failed and does not leave the loop. A command
            // still suspended here would have been timed only up to its first wait.
            break;
        }
        benchmark::DoNotOptimize(command);
    }
}

}  // namespace

static void LookupToPanel(benchmark::State& state) { runCommands(state, false, false); }
BENCHMARK(LookupToPanel)->Unit(benchmark::kMicrosecond);

// Differs from LookupToPanel only in the request being marked as an AI command, so the two figures
// compare the two ways of presenting the same lookup.
static void LookupToWorkspace(benchmark::State& state) { runCommands(state, false, true); }
BENCHMARK(LookupToWorkspace)->Unit(benchmark::kMicrosecond);

// Same request as LookupToWorkspace, but the lookup reports a timeout. The difference between the
// two figures is what recovery and its presentation cost beside a successful lookup.
static void FailedLookupRecovered(benchmark::State& state) { runCommands(state, true, true); }
BENCHMARK(FailedLookupRecovered)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::core});
}
