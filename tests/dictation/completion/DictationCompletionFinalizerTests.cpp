/*
 * Runs the finalizer that takes over once a dictation's text is ready: it may extract actions,
 * updates the stores, and reports a count and a duration. The first tests hand it
 * RecordingOperations, whose calls land in one journal, so the sequence itself can be compared.
 * Later ones bind it to a SettingsStore and read back what was stored. Where finalize() is run,
 * start() launches the coroutine and parks its result in a shared optional, and virtual time has
 * to be settled or advanced before that optional is read.
 */
#include "dictation/completion/DictationCompletionFinalizer.h"

#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LocalFeedbackSink.h"

#include "platform/Async.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

// Starts `task` and keeps its result once it has one.
template <typename T>
std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task)
{
    // Owned jointly by the caller and the coroutine frame, so a task that finishes late still has
    // somewhere to write.
    auto out = std::make_shared<std::optional<T>>();
    // The lambda captures nothing and takes both values as parameters, because parameters are
    // moved into the coroutine frame while captures would die with the temporary closure at the
    // end of this statement. The returned task is dropped; a QCoro task starts at once and keeps
    // running without its handle. If the inner task throws, the optional stays empty, which the
    // has_value() assertions then report.
    [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> result) -> QCoro::Task<void> {
        *result = co_await std::move(inner);
    }(std::move(task), out);
    return out;
}

// Builds a set with the given number of items per kind. The total counts items, not quantities:
// actionsOf(1, 0, 2, 3) counts 6, although each shopping item asks for 2. Items of one kind are
// identical, so tests can tell sets apart by their numbers only.
ExtractedActions actionsOf(int events, int tasks, int reminders, int shopping)
{
    ExtractedActions actions;
    for (int i = 0; i < events; ++i)
        actions.calendarEvents << CalendarEvent{.title = QStringLiteral("Standup")};
    for (int i = 0; i < tasks; ++i)
        actions.tasks << TaskItem{.title = QStringLiteral("Send the slides"), .owner = QStringLiteral("Mia")};
    for (int i = 0; i < reminders; ++i)
        actions.reminders << ReminderItem{.title = QStringLiteral("Call Jonas")};
    for (int i = 0; i < shopping; ++i)
        actions.shoppingItems << ShoppingItem{.name = QStringLiteral("Milk"), .quantity = 2};
    return actions;
}

// Operations that write every call, with its arguments, into one journal, so order and arguments
// are checked together. The clock reading is journalled too.
struct RecordingOperations {
    explicit RecordingOperations(VirtualTime& t) : time(t) {}

    // Held by reference, so the VirtualTime must outlive this object and any extraction still
    // sleeping on its scheduler.
    VirtualTime& time;
    QStringList journal;
    ExtractedActions found;
    // Zero means the extraction does not suspend at all; anything above it sleeps on the virtual
    // scheduler until a test advances the time.
    Duration extractionTakes = Duration::zero();
    bool extractionThrows = false;
    // Full copies of what recordActionEvent received, since the journal line holds just the total.
    std::vector<ExtractedActions> recordedActions;
    // Returned by the finalizer's clock and read at the moment of the call, so a test may set it
    // after finalizer() was built but before finalization gets that far.
    Date clockReading;

    // The lambdas capture `this`, so the RecordingOperations object has to stay in place until the
    // finalization has ended. The DictationCompletionFinalizer made here may go earlier.
    DictationCompletionFinalizer finalizer()
    {
        DictationCompletionFinalizer::Operations ops;
        // An ordinary function that returns a task, not a coroutine itself: the journal line is
        // written when the finalizer asks for the extraction, not when the extraction ends. The
        // pending-extraction test depends on that.
        ops.extractActions = [this](QString text) {
            journal << QStringLiteral("extract(%1)").arg(text);
            return extract(time.scheduler(), found, extractionTakes, extractionThrows);
        };
        ops.recordActionEvent = [this](const QString& text, const ExtractedActions& actions) {
            journal << QStringLiteral("event(%1,%2)").arg(text).arg(actions.totalCount());
            recordedActions.push_back(actions);
        };
        ops.updateHistoryText = [this](const QUuid& id, const QString& text) {
            journal << QStringLiteral("history(%1,%2)").arg(id.toString(QUuid::WithoutBraces), text);
        };
        ops.autoLearnDictionaryTerms = [this](const QString& text, FinalizedTextOrigin origin) {
            journal << QStringLiteral("learn(%1,%2)").arg(text, toString(origin));
        };
        ops.updateLastTranscriptState = [this](const QString& text) { journal << QStringLiteral("last(%1)").arg(text); };
        ops.notePostProcessingCompleted = [this] { journal << QStringLiteral("telemetry"); };
        ops.recordPostProcessingDuration = [this](const QUuid& id, qint64 ms) {
            journal << QStringLiteral("duration(%1,%2)").arg(id.toString(QUuid::WithoutBraces)).arg(ms);
        };
        // Journalling the clock shows that it is read once, after the telemetry call and before
        // the duration is stored.
        return DictationCompletionFinalizer(ops, [this] {
            journal << QStringLiteral("now");
            return clockReading;
        });
    }

    // Takes `found` and the flags by value, so they live in the coroutine frame and a sleeping
    // extraction refers to nothing but the scheduler. Being static, it also serves the store-bound
    // fixture, which has no RecordingOperations object.
    static QCoro::Task<ExtractedActions> extract(Scheduler& scheduler, ExtractedActions found, Duration takes, bool throws)
    {
        if (takes > Duration::zero())
            co_await sleepFor(scheduler, takes);
        // Thrown inside the coroutine, so the exception is kept in the task and surfaces at the
        // finalizer's co_await, not at the call to extractActions. With a delay set it would come
        // after the sleep.
        if (throws)
            throw std::runtime_error("extractor crashed");
        co_return found;
    }
};

class DictationCompletionFinalizerTest : public ::testing::Test {
protected:
    // Fills in the fixture's entry id and start time and sets the origin to dictation; a test that
    // needs another origin or start overwrites the field afterwards.
    DictationCompletionFinalizationRequest request(QString raw, QString final, bool extract, bool persist)
    {
        return {.rawText = std::move(raw),
                .finalText = std::move(final),
                .historyEntryID = entry,
                .finalizedTextOrigin = FinalizedTextOrigin::dictation,
                .shouldExtractActions = extract,
                .postProcessingStartedAt = startedAt,
                .allowsTranscriptPersistence = persist};
    }
    QString id() const { return entry.toString(QUuid::WithoutBraces); }

    LogCapture logs;
    VirtualTime time;
    // Declared after `time`, because members are initialized in declaration order and this one
    // stores a reference to it.
    RecordingOperations ops{time};
    QUuid entry = QUuid::createUuid();
    // A fixed start, so that an expected duration is simply the offset a test adds to it: 0.25 s
    // later must come out as 250 ms.
    Date startedAt{800000000.0};
};

// --- Order and persistence rules ------------------------------------------------------------------

struct RuleCase {
    const char* name;
    QString raw;
    QString final;
    bool extract;
    bool persist;
    ExtractedActions found;
    // The number reported to the caller: the total of `found` if the extractor was asked,
    // otherwise 0, whatever `found` holds.
    qint64 expectedCount;
    // The journal, with "ID" standing for the history entry id and "MS" for the total.
    QStringList expectedJournal;
};

class FinalizerRulesTest : public DictationCompletionFinalizerTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(FinalizerRulesTest, CallsItsOperationsInTheFixedOrderAndOnlyWhenAllowed)
{
    const RuleCase& c = GetParam();
    // Set before finalizer() hands out a task, because the extraction copies `found` when it is
    // called.
    ops.found = c.found;
    ops.clockReading = startedAt.addingSeconds(0.25);

    auto result = start(ops.finalizer().finalize(request(c.raw, c.final, c.extract, c.persist)));
    time.settle();

    // Fatal on purpose: the next line dereferences the optional, which is undefined while it is
    // empty.
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(**result, (DictationCompletionFinalizationResult{c.expectedCount, 250}));
    QStringList expected;
    // replace() edits in place, hence the copy in `line`. Matching is case sensitive, so the "id"
    // inside "slides" survives, but a sample text with a capital "ID" or "MS" in it would be
    // altered.
    for (QString line : c.expectedJournal)
        expected << line.replace(QStringLiteral("ID"), id()).replace(QStringLiteral("MS"), QStringLiteral("250"));
    EXPECT_EQ(ops.journal, expected);
}

// Raw and final text differ in case and punctuation, and that difference is what makes rows using
// both expect a history(...) line when persistence is allowed.
const QString kRaw = QStringLiteral("call jonas tomorrow and mia sends the slides");
const QString kFinal = QStringLiteral("Call Jonas tomorrow, and Mia sends the slides.");

// Reading the rows together gives the rules. An event needs a non-zero count and persistence, a
// history line needs changed text and persistence, and learn, last and duration need persistence
// alone, while telemetry and the clock appear in all rows. Rows that skip extraction still set
// `found`, so their count of 0 proves the extractor was not asked: with extraction switched off,
// actionsOf(1, 1, 1, 1) yields 0, not 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinalizerRulesTest,
    ::testing::Values(
        RuleCase{"ActionsFoundAndPersisted", kRaw, kFinal, true, true, actionsOf(0, 1, 2, 0), 3,
                 {"extract(" + kFinal + ")", "event(" + kFinal + ",3)", "history(ID," + kFinal + ")",
                  "learn(" + kFinal + ",dictation)", "last(" + kFinal + ")", "telemetry", "now", "duration(ID,MS)"}},
        // Counted, yet nothing stored anywhere; the telemetry still hears of it.
        RuleCase{"ActionsFoundWithoutPersistence", kRaw, kFinal, true, false, actionsOf(0, 1, 2, 0), 3,
                 {"extract(" + kFinal + ")", "telemetry", "now"}},
        RuleCase{"ExtractionFindsNothing", kRaw, kFinal, true, true, actionsOf(0, 0, 0, 0), 0,
                 {"extract(" + kFinal + ")", "history(ID," + kFinal + ")", "learn(" + kFinal + ",dictation)",
                  "last(" + kFinal + ")", "telemetry", "now", "duration(ID,MS)"}},
        RuleCase{"ExtractionSwitchedOff", kRaw, kFinal, false, true, actionsOf(1, 1, 1, 1), 0,
                 {"history(ID," + kFinal + ")", "learn(" + kFinal + ",dictation)", "last(" + kFinal + ")",
                  "telemetry", "now", "duration(ID,MS)"}},
        // An empty final text is not handed to the extractor; the last transcript is still cleared.
        RuleCase{"EmptyFinalText", kRaw, QString(), true, true, actionsOf(1, 0, 0, 0), 0,
                 {"history(ID,)", "learn(,dictation)", "last()", "telemetry", "now", "duration(ID,MS)"}},
        // A final text of blanks is not empty: nothing is trimmed.
        RuleCase{"BlankFinalTextStillExtracts", QStringLiteral(" "), QStringLiteral(" "), true, false,
                 actionsOf(0, 0, 0, 1), 1, {"extract( )", "telemetry", "now"}},
        RuleCase{"FinalTextEqualsRawText", kFinal, kFinal, false, true, ExtractedActions{}, 0,
                 {"learn(" + kFinal + ",dictation)", "last(" + kFinal + ")", "telemetry", "now", "duration(ID,MS)"}},
        // Equality is exact: a case change is a change.
        RuleCase{"RawTextDiffersOnlyInCase", kFinal.toLower(), kFinal, false, true, ExtractedActions{}, 0,
                 {"history(ID," + kFinal + ")", "learn(" + kFinal + ",dictation)", "last(" + kFinal + ")",
                  "telemetry", "now", "duration(ID,MS)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks at what the journal of the rule cases cannot show: the action set arrives complete and not
// just with the right total, and an origin other than dictation reaches the learning step
// unchanged. The finalizer does not filter by origin itself; the store-bound operation does that.
TEST_F(DictationCompletionFinalizerTest, RecordedEventReceivesTheExtractedActionsAndTheOriginIsPassedOn)
{
    ops.found = actionsOf(1, 0, 2, 3);
    auto req = request(kRaw, kFinal, true, true);
    req.finalizedTextOrigin = FinalizedTextOrigin::research;

    auto result = start(ops.finalizer().finalize(req));
    time.settle();

    ASSERT_EQ(ops.recordedActions.size(), 1u);
    EXPECT_EQ(ops.recordedActions[0], ops.found);
    EXPECT_TRUE(ops.journal.contains(QStringLiteral("learn(%1,research)").arg(kFinal)));
    ASSERT_TRUE(result->has_value());
    // 1 event, 0 tasks, 2 reminders and 3 shopping items.
    EXPECT_EQ((*result)->extractedActionCount, 6);
}

// --- Suspension and timing ------------------------------------------------------------------------

TEST_F(DictationCompletionFinalizerTest, NothingIsWrittenUntilExtractionEndsAndTheTotalIncludesIt)
{
    ops.found = actionsOf(0, 1, 0, 0);
    ops.extractionTakes = 1500ms;
    // The recording operations, read against the virtual wall clock.
    const DictationCompletionFinalizer finalizer(ops.finalizer().operations(),
                                                 [this] { return Date::fromDateTime(time.clock().wallNow()); });
    auto req = request(kRaw, kFinal, true, true);
    req.postProcessingStartedAt = Date::fromDateTime(time.clock().wallNow());

    auto result = start(finalizer.finalize(req));
    // One millisecond short of the 1500 ms the extraction takes: the request for it is in the
    // journal, and no store or telemetry call may have followed.
    time.advance(1499ms);
    EXPECT_FALSE(result->has_value());
    EXPECT_EQ(ops.journal, QStringList{"extract(" + kFinal + ")"});

    time.advance(1ms);
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(**result, (DictationCompletionFinalizationResult{1, 1500}));
    // The full sequence has eight lines; "now" is absent because of the replaced clock, which
    // leaves extract, event, history, learn, last, telemetry and duration.
    EXPECT_EQ(ops.journal.size(), 7);
    EXPECT_EQ(ops.journal.last(), QStringLiteral("duration(%1,1500)").arg(id()));
}

// The suspended coroutine must hold its own operations and clock. If finalize() went back to
// members of the finalizer after the co_await, it would read a destroyed object here.
TEST_F(DictationCompletionFinalizerTest, FinalizerMayGoAwayWhileExtractionIsPending)
{
    ops.found = actionsOf(0, 0, 1, 0);
    ops.extractionTakes = 1s;
    ops.clockReading = startedAt.addingSeconds(2);
    std::shared_ptr<std::optional<DictationCompletionFinalizationResult>> result;
    {
        // Owned by this block, so it is destroyed at the closing brace while the extraction still
        // has its whole second to sleep.
        auto finalizer = std::make_unique<DictationCompletionFinalizer>(ops.finalizer());
        result = start(finalizer->finalize(request(kRaw, kFinal, true, true)));
    }
    time.advance(1s);
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(**result, (DictationCompletionFinalizationResult{1, 2000}));
    EXPECT_EQ(ops.journal.last(), QStringLiteral("duration(%1,2000)").arg(id()));
}

// A throwing extractor is treated like one that found nothing: count 0 and no event, while the
// text is still stored and the duration recorded. The exception must not leave finalize(), or the
// result would stay empty.
TEST_F(DictationCompletionFinalizerTest, FailedExtractionCountsNothingAndTheBookkeepingStillRuns)
{
    ops.found = actionsOf(1, 0, 0, 0);
    ops.extractionThrows = true;
    ops.clockReading = startedAt.addingSeconds(0.1);

    auto result = start(ops.finalizer().finalize(request(kRaw, kFinal, true, true)));
    time.settle();

    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(**result, (DictationCompletionFinalizationResult{0, 100}));
    // QStringList::contains compares whole entries, so the lines are joined first to search for
    // the beginning of one.
    EXPECT_FALSE(ops.journal.join(QLatin1Char('|')).contains(QStringLiteral("event(")));
    EXPECT_TRUE(ops.journal.contains(QStringLiteral("last(%1)").arg(kFinal)));
    EXPECT_EQ(ops.journal.last(), QStringLiteral("duration(%1,100)").arg(id()));
    EXPECT_EQ(logs.count({QStringLiteral("⚠️ [Ploxen] Action extraction failed")}), 1);
    // The extractor's own message might quote the user's text.
    EXPECT_EQ(logs.count({QStringLiteral("extractor crashed")}), 0);
}

// Times are plain doubles in seconds, so that NaN, infinities and huge values can be passed as
// well.
struct ElapsedCase {
    double startSeconds;
    double nowSeconds;
    qint64 expected;
};

class ElapsedMillisecondsTest : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedMillisecondsTest, TruncatesAndNeverGoesNegative)
{
    const ElapsedCase& c = GetParam();
    EXPECT_EQ(DictationCompletionFinalizer::elapsedMilliseconds(Date(c.startSeconds), Date(c.nowSeconds)), c.expected);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// 100.0 to 101.2349 is 1234.9 ms and gives 1234. A difference that is NaN or infinite gives 0,
// whereas a finite one too large for qint64 gives its maximum: the last row spans about 2e303 ms.
// The limit has to apply before the conversion, since casting an out-of-range double to an integer
// is undefined in C++.
INSTANTIATE_TEST_SUITE_P(Cases, ElapsedMillisecondsTest,
                         ::testing::Values(ElapsedCase{100.0, 100.0, 0},
                                           ElapsedCase{100.0, 100.0009, 0},       // under a millisecond
                                           ElapsedCase{100.0, 101.2349, 1234},    // truncated, not rounded
                                           ElapsedCase{100.0, 99.0, 0},           // a start in the future
                                           ElapsedCase{kNaN, 100.0, 0},           // not measurable
                                           ElapsedCase{-kInfinity, 100.0, 0},
                                           ElapsedCase{-1e300, 1e300, std::numeric_limits<qint64>::max()}));

// --- Bound to a settings store --------------------------------------------------------------------

class StoreBoundFinalizerTest : public ::testing::Test {
protected:
    // Seeds the one history entry the finalizer will update, under the same id that run() puts in
    // its request. Its "polish" stage lets a test see that the total is added beside existing
    // timings and does not replace them.
    void SetUp() override
    {
        store = &signedIn.make();
        store->addHistoryEntry(entry, QStringLiteral("meet devries about r2"), QStringLiteral("meet devries about r2"),
                               840, true, 3.0, std::nullopt,
                               DictationProcessingRecord::make({.backend = QStringLiteral("local"),
                                                                .stageDurationsMs = {{QStringLiteral("polish"), 40}}}));
        // Starts as true, so a test can tell a finalizer that reset the flag from one that left it
        // alone.
        store->lastRecordingSilent = true;
        // Settling comes before clearing, so an event of the add that arrives late is cleared too
        // and not counted as the finalizer's.
        signedIn.h.settle();
        signedIn.h.assistantMemory.events.clear();  // the history add's own event
    }

    // Uses the store's own operations except for the extraction, which returns `found` without
    // delay. The fixed clock makes each total 750 ms.
    DictationCompletionFinalizer finalizer(ExtractedActions found = {})
    {
        auto ops = DictationCompletionFinalizer::Operations::boundTo(*store);
        Scheduler* scheduler = &signedIn.h.time.scheduler();
        ops.extractActions = [found, scheduler](QString) {
            return RecordingOperations::extract(*scheduler, found, Duration::zero(), false);
        };
        return DictationCompletionFinalizer(ops, [this] { return startedAt.addingSeconds(0.75); });
    }

    // The raw text equals the seeded history text, so any other `final` counts as a change. The
    // returned optional is empty if the finalization did not finish, which callers check before
    // they dereference it.
    std::optional<DictationCompletionFinalizationResult> run(DictationCompletionFinalizer f, QString final,
                                                             FinalizedTextOrigin origin, bool persist)
    {
        auto result = start(f.finalize({.rawText = QStringLiteral("meet devries about r2"),
                                        .finalText = std::move(final),
                                        .historyEntryID = entry,
                                        .finalizedTextOrigin = origin,
                                        .shouldExtractActions = true,
                                        .postProcessingStartedAt = startedAt,
                                        .allowsTranscriptPersistence = persist}));
        signedIn.h.settle();
        return *result;
    }

    const HistoryEntry& storedEntry() const { return store->history().first(); }
    QStringList suggestions() const
    {
        QStringList out;
        for (const DictionarySuggestion& s : store->dictionarySuggestions()) {
            // EXPECT and not ASSERT, because gtest's fatal assertions can be used only in
            // functions that return void.
            EXPECT_EQ(s.origin, DictionarySuggestionOrigin::finalizedDictation());
            out << s.replacement;
        }
        return out;
    }

    LogCapture logs;
    SignedIn signedIn;
    // Borrowed: the store belongs to signedIn.h, and a test that resets it there must also clear
    // this pointer.
    SettingsStore* store = nullptr;
    QUuid entry = QUuid::createUuid();
    Date startedAt = Date::fromDateTime(QDateTime::currentDateTimeUtc());
};

TEST_F(StoreBoundFinalizerTest, DictationUpdatesHistoryLearningLastTranscriptMemoryAndTiming)
{
    const QString final = QStringLiteral("Meet DeVries about R2.");
    auto result = run(finalizer(actionsOf(0, 1, 2, 0)), final, FinalizedTextOrigin::dictation, true);

    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (DictationCompletionFinalizationResult{3, 750}));
    EXPECT_EQ(storedEntry().text, final);
    ASSERT_TRUE(storedEntry().processingRecord);
    // The 40 ms from SetUp stay, and the finalizer's own total joins them under its own key.
    EXPECT_EQ(storedEntry().processingRecord->stageDurationsMs,
              (QMap<QString, qint64>{{QStringLiteral("polish"), 40}, {QStringLiteral("post_processing_total"), 750}}));
    // Order is part of the check: R2 is listed before DeVries, although the text names them the
    // other way round.
    EXPECT_EQ(suggestions(), (QStringList{QStringLiteral("R2"), QStringLiteral("DeVries")}));
    EXPECT_EQ(store->lastTranscriptText(), std::optional<QString>(final));
    EXPECT_FALSE(store->lastRecordingSilent());

    const auto& events = signedIn.h.assistantMemory.events;
    // SetUp emptied the list, so a single event here comes from the finalizer.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].source, QStringLiteral("action_extract"));
    EXPECT_EQ(events[0].title, QStringLiteral("Action candidates extracted"));
    EXPECT_EQ(events[0].body, final);
    EXPECT_EQ(events[0].metadata, (QMap<QString, QString>{{QStringLiteral("total"), QStringLiteral("3")},
                                                          {QStringLiteral("events"), QStringLiteral("0")},
                                                          {QStringLiteral("tasks"), QStringLiteral("1")},
                                                          {QStringLiteral("reminders"), QStringLiteral("2")},
                                                          {QStringLiteral("shopping"), QStringLiteral("0")}}));
    EXPECT_EQ(logs.count({QStringLiteral("📋 [Ploxen] Extracted 3 actions: 0 events, 1 tasks, 2 reminders, 0 shopping items")}), 1);
}

// The other origins still update the history entry but produce no suggestions. All passes share
// one store, so a suggestion made by an early origin would also show up in the later checks.
TEST_F(StoreBoundFinalizerTest, OnlyDictatedTextTeachesTheDictionary)
{
    for (FinalizedTextOrigin origin : {FinalizedTextOrigin::utilityCommand, FinalizedTextOrigin::research,
                                       FinalizedTextOrigin::assistantCommand}) {
        run(finalizer(), QStringLiteral("Ask DeVries about R2."), origin, true);
        EXPECT_TRUE(suggestions().isEmpty()) << qPrintable(toString(origin));
        EXPECT_EQ(storedEntry().text, QStringLiteral("Ask DeVries about R2."));
    }
}

// Discards what it is given; the latency telemetry takes a sink, and the test reads the attempt
// directly.
class FinalizerFeedbackSink final : public LocalFeedbackSink {
public:
    void submitLocal(const FeedbackSubmission&) override {}
};

// The application's finalizer closes the post-processing stage of the open latency attempt, also
// for a dictation that may not persist.
TEST_F(StoreBoundFinalizerTest, PostProcessingEndReachesTheOpenLatencyAttempt)
{
    FinalizerFeedbackSink sink;
    DictationLatencyTelemetry latency(
        {signedIn.h.time.clock(), signedIn.h.scope, signedIn.h.notifications, sink, [] { return DictationLatencyReleaseInfo{}; }});
    latency.beginAttempt(QStringLiteral("dictation"), QStringLiteral("hotkey"), QStringLiteral("noncanonical"), std::nullopt);
    auto ops = DictationCompletionFinalizer::Operations::boundTo(*store, &latency);
    ASSERT_TRUE(latency.activeAttempt());
    // The baseline: the attempt is open with this stage unfinished, so the value found at the end
    // was set by the finalizer.
    ASSERT_FALSE(latency.activeAttempt()->postProcessingCompletedAt);

    // Persistence is off, which shows that closing the stage does not depend on it.
    run(DictationCompletionFinalizer(ops, [this] { return startedAt; }), QStringLiteral("Done."), FinalizedTextOrigin::dictation,
        false);

    ASSERT_TRUE(latency.activeAttempt());
    EXPECT_TRUE(latency.activeAttempt()->postProcessingCompletedAt.has_value());
}

TEST_F(StoreBoundFinalizerTest, EmptyFinalTextClearsTheLastTranscript)
{
    store->lastTranscriptText = QStringLiteral("earlier dictation");
    // The prepared event must not reach the assistant memory, because an empty text skips the
    // extraction.
    run(finalizer(actionsOf(1, 0, 0, 0)), QString(), FinalizedTextOrigin::dictation, true);

    EXPECT_EQ(store->lastTranscriptText(), std::nullopt);
    EXPECT_FALSE(store->lastRecordingSilent());
    EXPECT_TRUE(signedIn.h.assistantMemory.events.empty());
}

TEST_F(StoreBoundFinalizerTest, AutomationDictationLeavesEveryStoreUntouched)
{
    store->lastTranscriptText = QStringLiteral("earlier dictation");
    // A copy, since storedEntry() returns a reference and would otherwise be compared with itself.
    const HistoryEntry before = storedEntry();

    auto result = run(finalizer(actionsOf(0, 1, 2, 0)), QStringLiteral("Meet DeVries about R2."),
                      FinalizedTextOrigin::dictation, false);

    ASSERT_TRUE(result);
    // Count and duration are still returned to the caller; persistence governs what is stored, not
    // what is reported.
    EXPECT_EQ(*result, (DictationCompletionFinalizationResult{3, 750}));
    EXPECT_EQ(storedEntry(), before);
    EXPECT_TRUE(suggestions().isEmpty());
    EXPECT_EQ(store->lastTranscriptText(), std::optional<QString>(QStringLiteral("earlier dictation")));
    EXPECT_TRUE(store->lastRecordingSilent());
    EXPECT_TRUE(signedIn.h.assistantMemory.events.empty());
}

// Operations can outlive the store they were bound to, so each must check that it still exists.
// They are created first, then the store is destroyed, and the calls must return without effect.
TEST_F(StoreBoundFinalizerTest, OperationsOfAStoreThatIsGoneDoNothing)
{
    auto ops = DictationCompletionFinalizer::Operations::boundTo(*store);
    signedIn.h.store.reset();
    store = nullptr;
    ops.updateHistoryText(entry, QStringLiteral("text"));
    ops.autoLearnDictionaryTerms(QStringLiteral("DeVries"), FinalizedTextOrigin::dictation);
    ops.updateLastTranscriptState(QStringLiteral("text"));
    ops.recordPostProcessingDuration(entry, 10);
    ops.recordActionEvent(QStringLiteral("text"), actionsOf(1, 0, 0, 0));
    signedIn.h.settle();
    EXPECT_TRUE(signedIn.h.assistantMemory.events.empty());
}

// The live forms extract with the keyword extractor, and without latency telemetry in the
// process they note nothing.
TEST(LiveFinalizerOperationsTest, ExtractionUsesTheKeywordExtractor)
{
    const auto ops = DictationCompletionFinalizer::Operations::live();
    auto found = start(ops.extractActions(QStringLiteral("Remind me to buy milk tomorrow at 9")));
    // Nothing is settled or advanced before this check, so the live extraction has to finish
    // within start().
    ASSERT_TRUE(found->has_value());
    ASSERT_EQ((*found)->reminders.size(), 1);
    // The title loses the leading "Remind me to", while rawText keeps the whole sentence.
    EXPECT_EQ((*found)->reminders[0].title, QStringLiteral("buy milk tomorrow at 9"));
    EXPECT_EQ((*found)->rawText, QStringLiteral("Remind me to buy milk tomorrow at 9"));
    ops.notePostProcessingCompleted();
}

}  // namespace
