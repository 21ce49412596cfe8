// Retrieval for grounded replies over the real knowledge index: the seeds' scores, the merge with
// the index's matches, the final ranking, what reaches the index, and the coverage and digest
// blocks the model is given.

#include "assistant/AssistantKnowledgeRetrieval.h"

#include "assistant/AssistantLocalMemoryIndex.h"
#include "assistant/AssistantQuestionClassifiers.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using RetrievalType = AssistantKnowledgeSourceType;

// The order of the members matters: scope refers to domain and notifications, and index refers to
// scope, folder, queue and the clock of time. C++ builds them in this order and destroys them in
// reverse, so retrieval, declared last, goes before everything it points to.
struct KnowledgeRetrievalFixture : ::testing::Test {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("knowledge-retrieval"));
    // The index runs on the same virtual clock that now() reads, so ages seen by the retrieval and
    // by the index agree.
    AssistantLocalMemoryIndex index{{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .clock = &time.clock()}};
    QList<HistoryEntry> history;
    QList<NoteEntry> notes;
    QList<ReminderEntry> reminders;
    QList<WorkTimerSession> periods;
    QList<AssistantMemoryEvent> events;
    QList<AssistantKnowledgeRecord> connectorItems;
    std::unique_ptr<AssistantKnowledgeRetrieval> retrieval;

    KnowledgeRetrievalFixture()
    {
        // Puts an account in place before anything is collected or stored; the leases handed out
        // later by scope.current() belong to it.
        scope.transition(QUuid::createUuid());
        AssistantKnowledgeRetrieval::Sources sources;
        // This lambda and those after it read the fixture's lists at the time of the call. A test
        // can therefore fill or clear a list after construction, and the next retrieval sees the
        // change.
        sources.history = [this] { return history; };
        sources.notes = [this] { return notes; };
        sources.reminders = [this] { return reminders; };
        sources.workPeriods = [this] { return periods; };
        sources.events = [this] { return events; };
        // The limit is honoured here by taking the first items; mid copes with a limit larger than
        // the list.
        sources.connectorItems = [this](int limit) { return connectorItems.mid(0, limit); };
        sources.formatDue = [](Date) { return QStringLiteral("Jun 15, 2026, 7:00 PM"); };
        // A record counts as gone when it starts with "note:" and no kept note has that id. Task
        // references start with "note-task:", which does not match the prefix, and connector
        // records do not either, so neither kind is ever reported as gone here.
        sources.gone = [this](const AssistantKnowledgeRecord& record) {
            return record.sourceRef.startsWith(QLatin1String("note:"))
                   && std::none_of(notes.cbegin(), notes.cend(), [&](const NoteEntry& note) { return record.sourceRef == ref(QStringLiteral("note:"), note.id); });
        };
        sources.now = [this] { return now(); };
        retrieval = std::make_unique<AssistantKnowledgeRetrieval>(std::move(sources), index, scope);
    }

    Date now() { return Date::fromDateTime(time.clock().wallNow()); }
    // Fractions of a day work as well. The value moves with the virtual clock, so dates made
    // before and after an advance of the clock would not share one origin.
    Date daysAgo(double days) { return now().addingSeconds(-days * 86400); }

    // The pointer leads into the list passed in, so that list must be a named variable that
    // outlives it, never a temporary. A missing reference gives nullptr.
    static const AssistantKnowledgeRecord* find(const QList<AssistantKnowledgeRecord>& records, const QString& ref)
    {
        for (const AssistantKnowledgeRecord& record : records) {
            if (record.sourceRef == ref)
                return &record;
        }
        return nullptr;
    }
    // References hold their ids in upper case without braces, while QUuid writes lower case. A
    // reference built without toUpper would match no record.
    static QString ref(const QString& prefix, const QUuid& id) { return prefix + id.toString(QUuid::WithoutBraces).toUpper(); }
};

// The seeds are looked up by reference and not by position, so one set of items can serve all the
// cases, each with its own terms and intent.
TEST_F(KnowledgeRetrievalFixture, SeedsScoreTheirBaseTermsAndAge)
{
    NoteEntry note;
    note.createdAt = now();
    note.customCategoryName = QStringLiteral("Berlin");
    note.text = QStringLiteral("Flat viewing");
    note.tasks = {NoteTaskItem{.text = QStringLiteral("Call the agent"), .dueAt = now()}};
    notes = {note};
    ReminderEntry fresh;
    fresh.createdAt = now();
    fresh.text = QStringLiteral("Water plants");
    ReminderEntry old;
    old.createdAt = daysAgo(24);
    old.text = QStringLiteral("Old thing");
    ReminderEntry future;
    // An hour ahead of the clock, which makes the age negative. The expected score equals that of
    // a reminder created now, so a future date earns no extra.
    future.createdAt = now().addingSeconds(3600);
    future.text = QStringLiteral("Later thing");
    reminders = {fresh, old, future};
    WorkTimerSession period;
    period.taskName = QStringLiteral("Review");
    // The expected snippet "Review •  • 0m" has an empty middle part, so the category "General" is
    // not written out.
    period.categoryName = QStringLiteral("General");
    // One second short of a minute: the snippet shows "0m", so minutes are cut off here and not
    // rounded up.
    period.elapsedSeconds = 59;
    period.endedAt = daysAgo(12);
    periods = {period};

    // An empty snippet means that the case does not check it, not that the seed's snippet should
    // be empty.
    struct RetrievalSeedCase {
        const char* name;
        QStringList terms;
        bool intent;
        QString ref;
        double confidence;
        QString snippet;
    };
    const QString noteRef = ref(QStringLiteral("note:"), note.id);
    // A task's reference names its note first and the task second, so the parent can be found from
    // the reference alone.
    const QString taskRef = QStringLiteral("note-task:") + note.id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char(':')
                            + note.tasks[0].id.toString(QUuid::WithoutBraces).toUpper();
    // A new reminder scores 2.4 and one of 24 days 0.4, so age accounts for 2 points between them;
    // the work period, halfway at 12 days, still has 1. Intent doubles the new reminder from 2.4
    // to 4.8. The note's sum is written out as base 0, 4 for "berlin" in the title, 2 for "flat"
    // in the snippet and 2 for being new.
    const std::vector<RetrievalSeedCase> cases{
        {"reminder now, no intent", {}, false, ref(QStringLiteral("reminder:"), fresh.id), 2.4,
         QStringLiteral("Water plants • due Jun 15, 2026, 7:00 PM • open")},
        {"reminder now, intent", {}, true, ref(QStringLiteral("reminder:"), fresh.id), 4.8, {}},
        {"reminder 24 days old", {}, false, ref(QStringLiteral("reminder:"), old.id), 0.4, {}},
        {"reminder in the future", {}, false, ref(QStringLiteral("reminder:"), future.id), 2.4, {}},
        {"task of a new note, intent", {}, true, taskRef, 5.1, QStringLiteral("Call the agent • open • due Jun 15, 2026, 7:00 PM")},
        {"term in title and snippet", {QStringLiteral("berlin"), QStringLiteral("flat")}, false, noteRef, 0 + 4 + 2 + 2, {}},
        {"work period 12 days old", {}, false, ref(QStringLiteral("worktimer:"), period.id), 1, QStringLiteral("Review •  • 0m")},
    };
    for (const RetrievalSeedCase& c : cases) {
        // Collected afresh for every case, because terms and intent change the confidence of the
        // seeds. The list has to stay alive while the pointer found in it is used.
        const QList<AssistantKnowledgeRecord> seeds = retrieval->collectSeedCandidates(c.terms, c.intent, false);
        const AssistantKnowledgeRecord* seed = find(seeds, c.ref);
        ASSERT_NE(seed, nullptr) << c.name;
        EXPECT_NEAR(seed->confidence, c.confidence, 1e-9) << c.name;
        if (!c.snippet.isEmpty())
            EXPECT_EQ(seed->snippet, c.snippet) << c.name;
        EXPECT_EQ(seed->sourceDomain, AssistantKnowledgeDomain::local) << c.name;
    }
    // Each note is followed by its own tasks.
    const QList<AssistantKnowledgeRecord> seeds = retrieval->collectSeedCandidates({}, false, false);
    // Notes come ahead of the reminders and the work period when seeds are collected, which is why
    // fixed positions can be used here. The task borrows its title from the category of its note.
    EXPECT_EQ(seeds[0].sourceRef, noteRef);
    EXPECT_EQ(seeds[1].sourceRef, taskRef);
    EXPECT_EQ(seeds[1].title, QStringLiteral("Task • Berlin"));
}

TEST_F(KnowledgeRetrievalFixture, EventsAreCollectedOnlyWithTermsOrAStatusQuestionAndHeartbeatsOnlyForStatus)
{
    // What sets this event apart is its kind, "assistant_heartbeat"; otherwise it is an ordinary
    // event with a title, a text and the current date.
    AssistantMemoryEvent heartbeat{QUuid::createUuid(), QStringLiteral("assistant_heartbeat"), QStringLiteral("Check-in"),
                                   QStringLiteral("3 open reminders"), now(), {}};
    AssistantMemoryEvent saved{QUuid::createUuid(), QStringLiteral("note_saved"), QStringLiteral("Note saved"), QStringLiteral("Groceries"), now(), {}};
    events = {heartbeat, saved};
    // Returns whether the heartbeat and the saved note's event were collected, in that order, so
    // every line below checks both at once.
    const auto count = [&](const QStringList& terms, bool status) {
        const QList<AssistantKnowledgeRecord> seeds = retrieval->collectSeedCandidates(terms, false, status);
        return std::pair{find(seeds, ref(QStringLiteral("event:"), heartbeat.id)) != nullptr, find(seeds, ref(QStringLiteral("event:"), saved.id)) != nullptr};
    };
    EXPECT_EQ(count({}, false), (std::pair{false, false}));
    // "groceries" is the text of the saved event and does not occur in the heartbeat.
    EXPECT_EQ(count({QStringLiteral("groceries")}, false), (std::pair{false, true}));
    // A status question collects both events without needing any terms.
    EXPECT_EQ(count({}, true), (std::pair{true, true}));
}

TEST_F(KnowledgeRetrievalFixture, MergingKeepsOneRecordPerReferenceAndRankingPutsTheNewerFirstOnATie)
{
    // The parameter hides the fixture's function of the same name inside this lambda. These
    // references are plain words, which is enough, since merging and ranking merely compare them.
    const auto record = [&](const QString& ref, double confidence, double ageDays, RetrievalType type = RetrievalType::note) {
        return AssistantKnowledgeRecord::make(type, ref, {}, daysAgo(ageDays), confidence, ref);
    };
    struct RetrievalMergeCase {
        const char* name;
        AssistantKnowledgeRecord seed;
        AssistantKnowledgeRecord indexed;
        double keptConfidence;
    };
    // The two records of a case differ in confidence, so the number that survives tells which one
    // was kept. In the second case the indexed record wins with 1 against 3 because it is a day
    // newer: the merge takes one whole record and does not combine the higher score with the later
    // date. The seed stays when the indexed copy is both older and lower.
    const std::vector<RetrievalMergeCase> cases{
        {"index ranks higher", record(QStringLiteral("a"), 1, 1), record(QStringLiteral("a"), 3, 1), 3},
        {"index is newer at a lower rank", record(QStringLiteral("a"), 3, 2), record(QStringLiteral("a"), 1, 1), 1},
        {"index older and lower", record(QStringLiteral("a"), 3, 1), record(QStringLiteral("a"), 1, 2), 3},
    };
    for (const RetrievalMergeCase& c : cases) {
        const QList<AssistantKnowledgeRecord> merged = AssistantKnowledgeRetrieval::mergeCandidateSets({c.seed}, {c.indexed});
        ASSERT_EQ(merged.size(), 1) << c.name;
        EXPECT_EQ(merged[0].confidence, c.keptConfidence) << c.name;
    }

    // "old" and "new" tie at 2 and differ by two days, which brings the date into play, while
    // "top" leads them with 5 in spite of being the oldest. The event has the highest score, 9, so
    // its absence in the first ranking cannot be put down to its rank.
    const QList<AssistantKnowledgeRecord> collected{record(QStringLiteral("old"), 2, 3), record(QStringLiteral("event"), 9, 0, RetrievalType::assistantEvent),
                                                    record(QStringLiteral("new"), 2, 1), record(QStringLiteral("top"), 5, 9)};
    const auto refs = [](const QList<AssistantKnowledgeRecord>& records) {
        QStringList out;
        for (const AssistantKnowledgeRecord& r : records)
            out.append(r.sourceRef);
        return out;
    };
    EXPECT_EQ(refs(AssistantKnowledgeRetrieval::finalizeRankedCandidates(collected, {}, false, 16)),
              (QStringList{QStringLiteral("top"), QStringLiteral("new"), QStringLiteral("old")}));
    // With the flag set the event is allowed and leads with 9. The limit of 2 is applied after
    // sorting, so the best two remain and not the first two collected.
    EXPECT_EQ(refs(AssistantKnowledgeRetrieval::finalizeRankedCandidates(collected, {}, true, 2)), (QStringList{QStringLiteral("event"), QStringLiteral("top")}));
}

TEST_F(KnowledgeRetrievalFixture, TheIndexLearnsTheSeedsOfTheSignedInAccountOnly)
{
    NoteEntry note;
    note.createdAt = daysAgo(1);
    note.text = QStringLiteral("Harbour budget for the Lisbon trip");
    notes = {note};
    // Provider, domain and sync state are given explicitly so that the checks on the stored record
    // can tell whether they survive the way into the index.
    AssistantKnowledgeRecord slack = AssistantKnowledgeRecord::make(RetrievalType::connector, QStringLiteral("Slack: #trips"), QStringLiteral("Lisbon flights booked"),
                                                                    daysAgo(2), 2.7, QStringLiteral("slack:C1:1"), AssistantConnectorProvider::slack,
                                                                    AssistantKnowledgeDomain::connector, 0.8, AssistantKnowledgeSyncState::fresh);
    connectorItems = {slack};

    const QList<AssistantKnowledgeRecord> ranked = retrieval->rankedCandidates(QStringLiteral("What about the Lisbon trip?"), 16, scope.current());
    ASSERT_EQ(ranked.size(), 2);
    EXPECT_EQ(ranked[0].sourceRef, ref(QStringLiteral("note:"), note.id));
    // Nothing but the call above has touched the index, so asking a question is what stored both
    // seeds, the note and the connector item.
    EXPECT_EQ(index.records().size(), 2);
    const auto stored = std::find_if(index.records().cbegin(), index.records().cend(),
                                     [](const auto& indexed) { return indexed.record.sourceRef == QLatin1String("slack:C1:1"); });
    ASSERT_NE(stored, index.records().cend());
    EXPECT_EQ(stored->record.provider, AssistantConnectorProvider::slack);
    EXPECT_EQ(stored->record.syncState, AssistantKnowledgeSyncState::fresh);

    // A deleted note leaves the index before it is searched, so it is never cited again.
    notes.clear();
    // The connector item still mentions Lisbon, so the search has something to find. Only the note
    // is missing, and the single record left in the index is the one from Slack.
    const QList<AssistantKnowledgeRecord> again = retrieval->rankedCandidates(QStringLiteral("lisbon"), 16, scope.current());
    EXPECT_EQ(find(again, ref(QStringLiteral("note:"), note.id)), nullptr);
    ASSERT_EQ(index.records().size(), 1);
    EXPECT_EQ(index.records()[0].record.sourceRef, QStringLiteral("slack:C1:1"));

    // Small talk retrieves nothing; a lease from before an account switch writes nothing.
    EXPECT_TRUE(retrieval->rankedCandidates(QStringLiteral("hi there"), 16, scope.current()).isEmpty());
    // The lease has to be taken before the transition, as it stands for work that began under the
    // previous account.
    const AccountDataLease before = scope.current();
    scope.transition(QUuid::createUuid());
    // The note is back and the connector item was never removed, so both lists hold matches for
    // "lisbon". The empty result can come only from the outdated lease.
    notes = {note};
    EXPECT_TRUE(retrieval->rankedCandidates(QStringLiteral("lisbon"), 16, before).isEmpty());
    // Seeds directly with the old lease, then searches with the current one. Finding nothing shows
    // two things: the outdated call stored nothing for the new account, and the records of the
    // previous account cannot be seen from it.
    retrieval->seedIndex(QStringLiteral("lisbon"), before);
    EXPECT_TRUE(index.search(QStringLiteral("lisbon"), 16, scope.current()).isEmpty());
}

TEST_F(KnowledgeRetrievalFixture, ShoppingAndReminderQuestionsExpandTheirTerms)
{
    // Sorted before comparing, so the test fixes the set of terms and not their order. "what's",
    // "on" and "my" are dropped, while "shopping" and "list" bring in related English and German
    // forms.
    QStringList terms = AssistantKnowledgeRetrieval::searchTerms(QStringLiteral("what's on my shopping list"));
    terms.sort();
    EXPECT_EQ(terms, (QStringList{QStringLiteral("einkauf"), QStringLiteral("einkaufen"), QStringLiteral("grocer"), QStringLiteral("grocery"),
                                  QStringLiteral("list"), QStringLiteral("liste"), QStringLiteral("shop"), QStringLiteral("shopping")}));
    // A compound in the plural gains its singular, "shoppinglist", so that it can also match items
    // written that way.
    const QStringList lists = AssistantQuestionClassifiers::expandedTerms({QStringLiteral("shoppinglists")}, QStringLiteral("shoppinglists"));
    EXPECT_TRUE(lists.contains(QStringLiteral("shoppinglist")));
    EXPECT_TRUE(AssistantKnowledgeRetrieval::searchTerms(QStringLiteral("any todo for me")).contains(QStringLiteral("erinnerung")));
    // Filler words alone leave no terms at all, and the result is an empty list.
    EXPECT_TRUE(AssistantKnowledgeRetrieval::searchTerms(QStringLiteral("of the")).isEmpty());
}

TEST(AssistantKnowledgeRetrieval, CoverageLinesAndTheDigest)
{
    // Each record gets a random reference, so two records of one type remain two separate items
    // and count twice.
    const auto record = [](RetrievalType type, std::optional<AssistantConnectorProvider> provider = std::nullopt) {
        return AssistantKnowledgeRecord::make(type, QStringLiteral("T"), QStringLiteral("S"), Date(0), 1, QUuid::createUuid().toString(), provider);
    };
    // The types are mixed on purpose: the summary has to count across the whole list and order the
    // groups by size, 3, 2 and 1, not by first appearance.
    const QList<AssistantKnowledgeRecord> mixed{record(RetrievalType::note),     record(RetrievalType::dictation), record(RetrievalType::note),
                                                record(RetrievalType::reminder), record(RetrievalType::dictation), record(RetrievalType::note)};
    EXPECT_EQ(AssistantKnowledgeRetrieval::summarizeCoverageGroups(mixed), QStringLiteral("Note 3, Dictation 2, Reminder 1"));
    // Both groups have two records. Note appears first in the list, yet Dictation comes first in
    // the text, so a tie is settled by name.
    EXPECT_EQ(AssistantKnowledgeRetrieval::summarizeCoverageGroups({record(RetrievalType::note), record(RetrievalType::dictation), record(RetrievalType::dictation), record(RetrievalType::note)}),
              QStringLiteral("Dictation 2, Note 2"));

    // A source that is connected but holds zero entries. It still gets a line, which tells the
    // model that the source exists, that it is stale and that nothing from it is cached.
    const AssistantIndexedSourceSnapshot notion{AssistantConnectorProvider::notion, 0, AssistantKnowledgeSyncState::stale, std::nullopt};
    struct RetrievalCoverageCase {
        const char* name;
        QList<AssistantKnowledgeRecord> records;
        QList<AssistantIndexedSourceSnapshot> sources;
        QStringList lines;
    };
    // A line appears only when it has something to report: the first case has no indexed_sources
    // line, the second has no match lines, and with nothing at all the list is empty.
    const std::vector<RetrievalCoverageCase> cases{
        {"local and connector", {record(RetrievalType::note), record(RetrievalType::connector, AssistantConnectorProvider::slack)}, {},
         {QStringLiteral("- local_matches: Note 1"), QStringLiteral("- connector_matches: Slack 1")}},
        {"only indexed sources", {}, {notion}, {QStringLiteral("- indexed_sources: Notion (stale, no cached entries)")}},
        {"nothing", {}, {}, {}},
    };
    for (const RetrievalCoverageCase& c : cases)
        EXPECT_EQ(AssistantKnowledgeRetrieval::buildCoverageLines(c.records, c.sources), c.lines) << c.name;

    // The callback writes the number it receives into its text, so the digest shows that 30 lines
    // were asked for.
    const auto tail = [](int lines) { return QStringLiteral("tail of %1").arg(lines); };
    // With no records the memory block still appears and says "- none", while the compacted memory
    // and coverage blocks are left out when they are empty.
    EXPECT_EQ(AssistantKnowledgeRetrieval::buildContextDigest(QStringLiteral("what did I log today"), {}, {}, {}, tail),
              QStringLiteral("[Relevant Memory]\n- none\n\n[Worklog Tail]\ntail of 30"));
    // "catalog" contains the letters "log", and this question gets the work log section too. An
    // empty callback is allowed and leaves the heading with no text below it.
    EXPECT_EQ(AssistantKnowledgeRetrieval::buildContextDigest(QStringLiteral("catalog of plugins"), {}, {}, {}, {}),
              QStringLiteral("[Relevant Memory]\n- none\n\n[Worklog Tail]\n"));
    AssistantKnowledgeRecord note = record(RetrievalType::note);
    note.title = QStringLiteral("Inbox");
    note.snippet = QStringLiteral("Buy milk");
    // The blocks keep a fixed order: compacted memory, coverage, then relevant memory. "milk?"
    // does not ask about logged work, so there is no work log section. A record is written as
    // type, title and snippet, with "::" before the snippet.
    EXPECT_EQ(AssistantKnowledgeRetrieval::buildContextDigest(QStringLiteral("milk?"), {note}, {QStringLiteral("- local_matches: Note 1")},
                                                              QStringLiteral("Earlier: groceries"), {}),
              QStringLiteral("[Compacted Memory]\nEarlier: groceries\n\n[Source Coverage]\n- local_matches: Note 1\n\n[Relevant Memory]\n- Note: Inbox :: Buy milk"));
}

TEST(AssistantKnowledgeRetrieval, TheWorkLogIsTheAccountsWorkPeriodsOldestFirstCutToItsTail)
{
    // The end is derived from start and length, so the two always agree. Project and category are
    // optional and are moved into the session; a missing value and a blank one are different
    // inputs, and both are tried below.
    const auto period = [](const char* task, double startedAt, double seconds, std::optional<QString> project, std::optional<QString> category) {
        WorkTimerSession session;
        session.taskName = QString::fromUtf8(task);
        session.startedAt = Date(startedAt);
        session.endedAt = Date(startedAt + seconds);
        session.elapsedSeconds = seconds;
        session.projectName = std::move(project);
        session.categoryName = std::move(category);
        return session;
    };
    // Writes the raw seconds, such as "t100", which makes the order of the lines readable in the
    // expected text.
    const auto day = [](Date when) { return QStringLiteral("t%1").arg(qint64(when.secondsSinceReferenceDate())); };
    // Stored newest first, as the timer keeps them.
    const QList<WorkTimerSession> periods{
        period("  Review\n PR  ", 300, 59, QStringLiteral("Ploxen"), QStringLiteral("  ")),
        period("Write report", 200, 5100, QStringLiteral("Ploxen"), QStringLiteral("Development")),
        period("", 100, 1500, std::nullopt, std::nullopt),
    };
    // The output runs opposite to the stored order, from t100 to t300, so the latest work stands
    // at the end.
    EXPECT_EQ(AssistantKnowledgeRetrieval::worklogTail(periods, 30, day),
              QStringLiteral("- t100 · Untitled task · 25m\n- t200 · Write report · Ploxen / Development · 1h 25m\n- t300 · Review PR · Ploxen · 0m"));
    // A limit of one line keeps the newest period, since the cut removes lines from the start of
    // the oldest-first text.
    EXPECT_EQ(AssistantKnowledgeRetrieval::worklogTail(periods, 1, day), QStringLiteral("- t300 · Review PR · Ploxen · 0m"));
    // No periods give an empty string, without any placeholder line.
    EXPECT_EQ(AssistantKnowledgeRetrieval::worklogTail({}, 30, day), QString());
}

}  // namespace
}  // namespace ploxen
