// Note enrichment: what scores, what the tags are, and that writing it keeps a reminder's tag.

#include "notes/intelligence/NoteEnrichmentService.h"

#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const QDateTime kEnrichmentNow(QDate(2026, 3, 10), QTime(8, 0), Qt::LocalTime);

struct EnrichmentFixture {
    // Read at the moment of a search, so a test may fill it after the fixture is built. Left
    // empty, it makes a search that succeeds and finds nothing, not one that fails.
    QList<NoteEnrichmentService::SearchResult> results;
    QStringList searched;
    // The lambda keeps this, so the fixture must stay where it was built. The two lists are
    // declared before the service, so they exist before it and outlive it.
    NoteEnrichmentService service{
        {[this](QString topic, int limit, int timeoutMs) -> QCoro::Task<Result<QList<NoteEnrichmentService::SearchResult>, QString>> {
            // These two checks run inside the search itself, so they say nothing about a note for
            // which no search is asked.
            EXPECT_EQ(timeoutMs, 4200);
            EXPECT_EQ(limit, 3);
            searched << topic;
            // Hands out a copy, so a second search through the same fixture finds the same list.
            co_return QList<NoteEnrichmentService::SearchResult>(results);
        }}};

    std::optional<EnrichedNoteContent> enrich(const QString& text)
    {
        return test::finishOnEventLoop(service.enrich(text, QStringLiteral("en_US"), kEnrichmentNow));
    }
};

QStringList labels(const QList<NoteEnrichmentTag>& tags)
{
    QStringList out;
    for (const NoteEnrichmentTag& tag : tags)
        out << tag.label;
    return out;
}

const NoteEnrichmentService::SearchResult kResult{QStringLiteral("Sourdough basics"), QStringLiteral("example.org"),
                                                  QUrl(QStringLiteral("https://example.org/sourdough"))};

}  // namespace

// While the web lookup may not take the note's words (the user chose the on-device model), no
// search is asked and the topic scores as a search that found nothing: the rest of the enrichment
// is the note's own.
TEST(NoteEnrichmentService, ANoteTheWebLookupMayNotTakeIsSearchedForNothing)
{
    // Lends its two lists only; the service under test is built below from operations that also
    // answer whether a lookup is allowed.
    EnrichmentFixture f;
    f.results = {kResult};
    NoteEnrichmentService::Operations ops;
    ops.search = [&f](QString topic, int, int) -> QCoro::Task<Result<QList<NoteEnrichmentService::SearchResult>, QString>> {
        f.searched << topic;
        co_return QList<NoteEnrichmentService::SearchResult>(f.results);
    };
    bool mayLookUp = false;
    // Taken by reference: the one service sees the later change of mayLookUp, which shows that
    // permission is asked at enrichment and not once at construction.
    ops.mayLookUpOnTheWeb = [&mayLookUp] { return mayLookUp; };
    const NoteEnrichmentService service(ops);
    const auto enrich = [&](const QString& text) { return test::finishOnEventLoop(service.enrich(text, QStringLiteral("en_US"), kEnrichmentNow)); };

    EXPECT_EQ(enrich(QStringLiteral("Einkaufen")), std::nullopt);
    const auto linked = enrich(QStringLiteral("Shopping: https://shop.test/list"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(labels(linked->tags), (QStringList{QStringLiteral("Shopping"), QStringLiteral("shop.test")}));
    // The parts add up to 1.08, so the confidence is a plain sum that is not cut off at 1.
    EXPECT_DOUBLE_EQ(linked->confidence, 0.35 + 0.45 + 0.28);
    EXPECT_TRUE(f.searched.isEmpty()) << f.searched.join(QLatin1Char('|')).toStdString();

    mayLookUp = true;
    const auto found = enrich(QStringLiteral("Einkaufen"));
    ASSERT_TRUE(found);
    EXPECT_EQ(labels(found->tags), (QStringList{QStringLiteral("Shopping"), QStringLiteral("Research")}));
    // One entry, in lower case: the topic is lowered before the search, and the two notes enriched
    // before permission left nothing here.
    EXPECT_EQ(f.searched, QStringList{QStringLiteral("einkaufen")});
}

TEST(NoteEnrichmentService, ScoresWhatItFindsAndAnswersOnlyAboveTheThreshold)
{
    // Empty tags mean that no result at all is expected. The bullets are just the first ones of
    // the summary.
    struct Case {
        const char* name;
        QString note;
        bool searchFinds;
        QStringList tags;
        QStringList bullets;
    };
    const Case cases[] = {
        {"one word of shopping, nothing found", QStringLiteral("Einkaufen"), false, {}, {}},
        {"one word of shopping, found", QStringLiteral("Einkaufen"), true, {QStringLiteral("Shopping"), QStringLiteral("Research")},
         {QStringLiteral("Detected shopping/task list content."), QStringLiteral("Quick context: Sourdough basics")}},
        {"shopping and three links: the fourth tag goes",
         QStringLiteral("Shopping list: see https://www.example.com/a, http://shop.test/b and www.third.test today"), true,
         {QStringLiteral("Shopping"), QStringLiteral("example.com"), QStringLiteral("shop.test")},
         {QStringLiteral("Detected shopping/task list content."), QStringLiteral("Referenced links captured for quick reopen.")}},
        {"a long note with a task and shopping but no topic",
         QStringLiteral("Shopping: we still have to buy some milk for the kids tomorrow at 9am please ok"), false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnrichmentFixture f;
        if (c.searchFinds)
            f.results = {kResult};
        const auto result = f.enrich(c.note);
        // A failure here leaves the whole test, so the cases after it do not run.
        ASSERT_EQ(result.has_value(), !c.tags.isEmpty());
        if (!result)
            continue;
        EXPECT_EQ(labels(result->tags), c.tags);
        // Compares as many bullets as the case names; the summary may go on after them.
        EXPECT_EQ(result->summaryBullets.mid(0, c.bullets.size()), c.bullets);
        EXPECT_GE(result->confidence, 0.72);
    }
    EnrichmentFixture blank;
    // Whitespace alone ends the work before the topic stage, as the empty search record below
    // shows.
    EXPECT_FALSE(blank.enrich(QStringLiteral(" \n ")));
    EXPECT_TRUE(blank.searched.isEmpty());
}

TEST(NoteEnrichmentService, FindsTheTopicOfTheNote)
{
    // The words "Read about" go, runs of spaces become one and the rest is lowered. The next note
    // keeps all its four words: "ab" after "plugin" does not become a topic by itself.
    EXPECT_EQ(NoteEnrichmentService::extractResearchTopic(QStringLiteral("Read about  Rust   async runtimes")), QStringLiteral("rust async runtimes"));
    EXPECT_EQ(NoteEnrichmentService::extractResearchTopic(QStringLiteral("Try the plugin ab")), QStringLiteral("try the plugin ab"));
    EXPECT_EQ(NoteEnrichmentService::extractResearchTopic(QStringLiteral("Short Note Here")), QStringLiteral("short note here"));
    // Eleven words with no lead-in are too many to be taken whole as a topic.
    EXPECT_EQ(NoteEnrichmentService::extractResearchTopic(QStringLiteral("one two three four five six seven eight nine ten eleven")), std::nullopt);
}

TEST(NoteEnrichmentService, WritingTheResultReplacesOnlyItsOwnTagsAndMarksNotesItCouldNotEnrich)
{
    test::SignedIn t;
    SettingsStore& store = t.make();
    const QUuid reminderId = QUuid::createUuid();
    const NoteEnrichmentTag reminderTag{.type = NoteEnrichmentTagType::reminder, .label = QStringLiteral("Reminder 9:00 AM"),
                                        .reminderId = reminderId};
    // Plays the tag of an earlier enrichment. The note's text links to shop.test, so this one has
    // to go when the new tags are written.
    const NoteEnrichmentTag oldLink{.type = NoteEnrichmentTagType::link, .label = QStringLiteral("old.test"),
                                    .url = QStringLiteral("https://old.test")};
    // Shopping and a link carry this note over the threshold without help, as the fixture's search
    // finds nothing.
    const NoteEntry rich{.text = QStringLiteral("Grocery shopping, see https://shop.test/list"), .tags = {reminderTag, oldLink}};
    const NoteEntry poor{.text = QStringLiteral("Remember that we still have to call the landlord again next week because of the heating")};
    store.notes = QList<NoteEntry>{rich, poor};

    EnrichmentFixture f;
    // The lambda's captures live as long as the closure, which is a temporary. Finishing the task
    // inside this same statement keeps them valid across both co_awaits.
    test::finishOnEventLoop([&]() -> QCoro::Task<bool> {
        co_await f.service.enrichNoteIfNeeded(store, rich.id);
        co_await f.service.enrichNoteIfNeeded(store, poor.id);
        co_return true;
    }());
    // The reminder's tag keeps its place in front and its reminderId, and the new tags follow it.
    EXPECT_EQ(labels(store.notes()[0].tags), (QStringList{QStringLiteral("Reminder 9:00 AM"), QStringLiteral("Shopping"), QStringLiteral("shop.test")}));
    EXPECT_EQ(store.notes()[0].tags[0].reminderId, reminderId);
    // Holds just the note that gave no result; the enriched one must not be suggested again.
    EXPECT_EQ(store.enrichmentSuggestions(), QSet<QUuid>{poor.id});
}
