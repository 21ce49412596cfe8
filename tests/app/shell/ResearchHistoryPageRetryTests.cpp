// The AI Research page over the window's retry bridge and a stored history.
#include "ui/research/ResearchHistoryViewModel.h"

#include "app/shell/ResearchRetryBridge.h"
#include "platform/KeyCaptions.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedPromise.h"
#include "platform/UserDefaults.h"
#include "research/ResearchHistoryStore.h"
#include "settings/ShortcutBindingsPolicy.h"
#include "settings/ShortcutCaptions.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Two clocks are at work: time turns the event loop, while clock supplies the date and time for
// history entries, so advancing clock runs no pending work. The page refers to the store and the
// clock and is declared after them, so it is destroyed first.
struct ResearchHistoryPageFixture : ::testing::Test {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    VirtualClock clock{QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<ResearchHistoryStore> store;
    std::unique_ptr<ResearchHistoryViewModel> page;
    QStringList opened;
    QStringList asked;
    // The retry's answer, resolved by the test.
    SharedPromise<Result<FactualAnswer, ResearchError>> reply;

    ResearchHistoryPageFixture()
    {
        // The scope gets an account before the store is built on it; add then files its entries
        // under the same current account.
        scope.transition(QUuid::createUuid());
        store = std::make_unique<ResearchHistoryStore>(scope, clock);
        page = std::make_unique<ResearchHistoryViewModel>(ResearchHistoryViewModel::Services{
            *store, clock, [this](const QUrl& url) { opened << url.toString(); }});
    }

    void add(const QString& question, const QString& answer, QList<PaperResult> sources = {})
    {
        store->addEntry(question, answer, sources, scope.current());
    }
    QStringList listed() const
    {
        QStringList out;
        for (const QVariant& entry : page->entries())
            out << entry.toMap().value(QStringLiteral("question")).toString();
        return out;
    }
    // Index 0 is the newest entry, so after two adds idOf(1) is the one added first.
    QString idOf(int index) const { return store->history().at(index).id.toString(QUuid::WithoutBraces); }
    ResearchRetryBridge* bridge()
    {
        // The bridge notes the question and then waits on reply, so a retry stays in progress
        // until the test resolves it.
        auto* made = new ResearchRetryBridge(
            [this](QString question) -> ResearchTask<FactualAnswer> {
                asked << question;
                co_return co_await reply.wait();
            },
            page.get());
        page->setRetryBridge(made);
        return made;
    }
};

TEST_F(ResearchHistoryPageFixture, TheSearchLooksInQuestionAndStoredAnswerAsTyped)
{
    add(QStringLiteral("trip to paris"), QStringLiteral("Take the train."));
    // The accent is stored as a separate combining mark after a plain e. The search "CAFÉ" uses
    // the single composed letter and must still match, whereas "cafe" must not, although a raw
    // comparison of code units would find it here.
    add(QStringLiteral("best coffee"), QStringLiteral("Try the Caf\u0065\u0301 Central."));
    add(QStringLiteral("tea"), QStringLiteral("Green tea has caffeine."));
    // Spaces count as typed: " coffee" is found inside "best coffee", but " trip" is not, because
    // the question begins with "trip" and the search is not trimmed. "train" matches through the
    // answer alone.
    const std::pair<const char*, QStringList> cases[] = {
        {"", {"tea", "best coffee", "trip to paris"}},
        {"PARIS", {"trip to paris"}},
        {"train", {"trip to paris"}},
        {"CAF\u00c9", {"best coffee"}},
        {"cafe", {}},
        {" coffee", {"best coffee"}},
        {" trip", {}},
    };
    for (const auto& [search, expected] : cases) {
        SCOPED_TRACE(search);
        page->setSearchText(QString::fromUtf8(search));
        EXPECT_EQ(listed(), expected);
    }
    // The last search lists nothing, yet this stays true: it speaks of the stored history and not
    // of the filtered list.
    EXPECT_TRUE(page->hasHistory());
}

TEST_F(ResearchHistoryPageFixture, ClearAllEmptiesTheHistoryOnlyOnceConfirmed)
{
    add(QStringLiteral("a"), QStringLiteral("x"));
    add(QStringLiteral("b"), QStringLiteral("y"));
    // Matches no entry, which shows that clearing covers the whole history and not just what the
    // search lists.
    page->setSearchText(QStringLiteral("zzz"));
    page->requestClearAll();
    EXPECT_TRUE(page->confirmingClearAll());
    EXPECT_EQ(store->history().size(), 2);
    page->cancelClearAll();
    // With the request cancelled, a confirmation has nothing to confirm and must leave both
    // entries alone.
    page->confirmClearAll();
    EXPECT_EQ(store->history().size(), 2);
    page->requestClearAll();
    page->confirmClearAll();
    EXPECT_TRUE(store->history().isEmpty());
    EXPECT_FALSE(page->hasHistory());
    EXPECT_FALSE(page->confirmingClearAll());
    EXPECT_EQ(page->searchText(), QStringLiteral("zzz"));
}

TEST_F(ResearchHistoryPageFixture, ARetryWritesTheNewAnswerBackInPlaceEvenAfterTheDetailClosed)
{
    add(QStringLiteral("first"), QStringLiteral("old"));
    add(QStringLiteral("second"), QStringLiteral("old two"));
    bridge();
    page->openEntry(idOf(1));
    EXPECT_EQ(page->detailQuestion(), QStringLiteral("first"));
    page->retry();
    // A second press while the first retry is running is ignored, so the question is asked once.
    page->retry();
    time.settle();
    EXPECT_TRUE(page->isRetrying());
    EXPECT_EQ(asked, QStringList{"first"});
    // Closed before the answer arrives: the retry must remember its entry by itself and not depend
    // on the open detail.
    page->closeDetail();
    clock.advance(std::chrono::hours(2));
    PaperResult source;
    source.title = QStringLiteral("Atlas");
    source.url = QUrl(QStringLiteral("https://example.org/atlas"));
    reply.resolve(Result<FactualAnswer, ResearchError>(FactualAnswer{QStringLiteral("first"), QStringLiteral("## New\n- fresh"), {source}, {}}));
    time.settle();
    // Still at index 1, although its timestamp has moved from 9:00 to 11:00 and is now the newest:
    // a retry updates the entry without reordering the history.
    const ResearchHistoryEntry& entry = store->history().at(1);
    EXPECT_EQ(entry.question, QStringLiteral("first"));
    EXPECT_EQ(entry.sources.size(), 1);
    EXPECT_EQ(entry.sources.first().url, QStringLiteral("https://example.org/atlas"));
    EXPECT_EQ(entry.timestamp.toDateTime(), clock.wallNow());
    page->openEntry(idOf(1));
    // The detail shows plain text made from the Markdown: the heading loses its marks and the dash
    // becomes a bullet.
    EXPECT_EQ(page->detailAnswer(), QStringLiteral("New\n• fresh"));
    EXPECT_FALSE(page->isRetrying());
}

TEST_F(ResearchHistoryPageFixture, AFailedRetryShowsWhyAndChangesNothing)
{
    add(QStringLiteral("q"), QStringLiteral("kept"));
    page->openEntry(idOf(0));
    // No bridge is set yet, so the retry fails within the call and the message is there without a
    // turn of the loop.
    page->retry();
    EXPECT_EQ(page->retryError(), QStringLiteral("Retry is unavailable right now."));

    bridge();
    page->retry();
    // A failure that comes back through the bridge must read the same as having no bridge, and
    // must leave the stored answer alone.
    reply.resolve(Result<FactualAnswer, ResearchError>(failure(ResearchError::historyRetry(ResearchHistoryRetryError::unavailable))));
    time.settle();
    EXPECT_EQ(page->retryError(), QStringLiteral("Retry is unavailable right now."));
    EXPECT_FALSE(page->isRetrying());
    EXPECT_EQ(store->history().first().answer, QStringLiteral("kept"));
}

TEST_F(ResearchHistoryPageFixture, TheDetailFollowsItsEntryAndOpensOnlyWebSources)
{
    PaperResult web;
    web.title = QStringLiteral("Web");
    web.url = QUrl(QStringLiteral("https://example.org/w"));
    add(QStringLiteral("q"), QStringLiteral("a"), {web});
    // An id that is not in the history still opens the detail; detailExists is what tells the two
    // situations apart.
    page->openEntry(QUuid::createUuid().toString());
    EXPECT_TRUE(page->detailOpen());
    EXPECT_FALSE(page->detailExists());
    page->openEntry(idOf(0));
    EXPECT_TRUE(page->detailExists());
    EXPECT_EQ(page->detailSources().first().toMap().value(QStringLiteral("number")).toInt(), 1);
    // Of these three links just the https one is passed on to the opener; the file and custom
    // schemes are dropped without a call.
    for (const char* link : {"file:///etc/passwd", "tuskel://qa/run", "https://example.org/w"})
        page->openSource(QString::fromLatin1(link));
    EXPECT_EQ(opened, QStringList{"https://example.org/w"});
    // The detail is open at this point and nobody closes it. It looks its entry up in the store,
    // so deletion empties it.
    store->deleteEntry(store->history().first().id);
    EXPECT_FALSE(page->detailExists());
    EXPECT_TRUE(page->detailQuestion().isEmpty());
}

// A card counts its sources in the right number: none, one, several.
TEST_F(ResearchHistoryPageFixture, ACardCountsItsSourcesInTheRightNumber)
{
    PaperResult source;
    source.title = QStringLiteral("Tides");
    source.url = QUrl(QStringLiteral("https://example.org/tides"));
    add(QStringLiteral("none"), QStringLiteral("a"));
    add(QStringLiteral("one"), QStringLiteral("b"), {source});
    // The same source three times counts as three, since repeats are not merged. Added last, this
    // entry comes first in the counts below.
    add(QStringLiteral("three"), QStringLiteral("c"), {source, source, source});
    QStringList counts;
    for (const QVariant& entry : page->entries())
        counts << entry.toMap().value(QStringLiteral("sourceCount")).toString();
    EXPECT_EQ(counts, (QStringList{QStringLiteral("3 sources"), QStringLiteral("1 source"), QStringLiteral("No sources")}));
}

// The hints name the AI command shortcut as the user's binding reads in this desktop's key names:
// never "Fn" or "Control", and a changed binding changes them.
TEST_F(ResearchHistoryPageFixture, ItsHintsNameTheUsersShortcutInThisDesktopsKeys)
{
    // Makes the Fn key read as "Right Ctrl" here, which is why the default hint shows two Ctrl
    // keys, right and left.
    KeyCaptions::setFnKeysymName(QStringLiteral("Control_R"));
    ShortcutBindings bindings = ShortcutBindingsPolicy::defaultShortcutBindings();
    ShortcutCaptions::setCurrentBindings(bindings);
    const ResearchHistoryViewModel defaults({*store, clock, {}});
    EXPECT_EQ(defaults.emptyHint(), QStringLiteral("Press Right Ctrl+Left Ctrl and ask a question to get started"));
    EXPECT_EQ(defaults.howToSteps().value(0), QStringLiteral("Press Right Ctrl+Left Ctrl from anywhere."));

    // The one flag that is set shows as Alt, so the hint turns from "Right Ctrl+Left Ctrl" into
    // "Right Ctrl+Alt".
    bindings[ShortcutAction::aiCommandMode] = ShortcutBinding{HotkeyType::fn, false, false, true, false};
    ShortcutCaptions::setCurrentBindings(bindings);
    const ResearchHistoryViewModel rebound({*store, clock, {}});
    EXPECT_EQ(rebound.emptyHint(), QStringLiteral("Press Right Ctrl+Alt and ask a question to get started"));
    // The current bindings are shared by the whole process, so the defaults are put back for the
    // tests that run afterwards.
    ShortcutCaptions::setCurrentBindings(ShortcutBindingsPolicy::defaultShortcutBindings());
}

}  // namespace
}  // namespace ploxen
