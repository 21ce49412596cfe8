/*
 * Checks how the store loads, cleans, saves and learns dictionary data, and how it keeps accounts
 * apart. A test usually puts raw JSON into the account's suite, builds the store with make(),
 * which loads and cleans it, and then compares memory with what the suite holds. Later changes are
 * queued, so settle() must run before saved data is read, and several tests switch account or
 * destroy the store before that on purpose. Values that cannot be read, and words or pairs removed
 * by cleaning, are expected under separate keys beside the original.
 */
#include "settings/PersonalDictionaryStore.h"

#include "platform/MainThread.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ploxen;
using test::LogCapture;
using test::SignedIn;
using test::storedJson;

namespace {

// The collections that must be absent from a suite which should not have been written. A new
// collection has to be added here, or the tests for no writes will not notice it.
const QStringList kPersonalDictionaryStoreCollectionKeys = {QStringLiteral("personalDictionary"), QStringLiteral("personalCorrections"),
                                     QStringLiteral("scopedDictionaryEntries"), QStringLiteral("autoDictionaryWordKeys"),
                                     QStringLiteral("dictionarySuggestions")};

// Looks at the suite, not at memory; unsettled saves are not visible here. A non-string element
// becomes an empty string, so a stray element makes a comparison fail instead of vanishing.
QStringList storedStrings(UserDefaults& suite, const QString& key)
{
    QStringList out;
    for (const QJsonValue& v : storedJson(suite, key).toArray())
        out << v.toString();
    return out;
}

// Goes through DictionarySuggestion::toJson, so the stored form matches what the store writes and
// reads. Tests for unreadable elements start from this complete object and damage one field at a
// time.
QJsonObject suggestionJson(const QString& replacement)
{
    return DictionarySuggestion{.kind = DictionarySuggestionKind::term,
                                .source = std::nullopt,
                                .replacement = replacement,
                                .origin = DictionarySuggestionOrigin::finalizedDictation(),
                                .createdAt = Date(700000000.5)}
        .toJson()
        .toObject();
}

// Leaves id and creation time to their defaults, unlike suggestionJson, which fixes the time. A
// term has no source; accepting it adds a word, not a pair.
DictionarySuggestion term(const QString& word)
{
    return DictionarySuggestion{.kind = DictionarySuggestionKind::term,
                                .source = std::nullopt,
                                .replacement = word,
                                .origin = DictionarySuggestionOrigin::finalizedDictation()};
}

DictionarySuggestion correction(const QString& source, const QString& replacement)
{
    return DictionarySuggestion{.kind = DictionarySuggestionKind::correction,
                                .source = source,
                                .replacement = replacement,
                                .origin = DictionarySuggestionOrigin::correctionMonitor()};
}

// Keeps the queue's order, so a comparison with this list also checks which suggestion comes
// first.
QStringList replacements(const QList<DictionarySuggestion>& suggestions)
{
    QStringList out;
    for (const auto& s : suggestions)
        out << s.replacement;
    return out;
}

}  // namespace

// Without an account, assigning collections must not fall back to the standard defaults, where the
// next person to sign in could pick the words up.
TEST(PersonalDictionaryStore, NobodySignedInLoadsNothingAndWritesNowhere)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    h.settle();
    EXPECT_TRUE(s.personalDictionary().isEmpty());
    EXPECT_TRUE(s.dictionarySuggestions().isEmpty());
    s.personalDictionary = {QStringLiteral("Ploxen")};
    s.personalCorrections = {{QStringLiteral("teh"), QStringLiteral("the")}};
    s.dictionarySuggestions = {term(QStringLiteral("R2"))};
    EXPECT_EQ(s.saveManualDictionaryEntry(QStringLiteral("Ploxen")), std::nullopt);
    // Has to come before settle(), which runs the queue: afterwards a count of 0 would prove
    // nothing.
    EXPECT_EQ(h.saveQueue.pendingCount(), 0);  // no write was even queued
    h.settle();
    for (const QString& key : kPersonalDictionaryStoreCollectionKeys)
        EXPECT_FALSE(h.standard()->contains(key)) << key.toStdString();
}

// Loading drops a word only if it has a learned key and is not distinctive enough. "Berlin" has
// the key and goes, "camelCase" has the key but is kept for its form, and "hello" has no key, so
// it counts as the user's own. The key "old" belongs to no word and is dropped too.
TEST(PersonalDictionaryStore, LoadingCleansTheDictionaryQuarantinesAutoFloodAndRewritesTheSuite)
{
    SignedIn t;
    t.suite()->setData(QStringLiteral("personalDictionary"),
                       test::json(QJsonArray{QStringLiteral("Berlin"), QStringLiteral("camelCase"), QStringLiteral("hello")}));
    // Stored keys in mixed case count lower-cased.
    t.suite()->setData(QStringLiteral("autoDictionaryWordKeys"),
                       test::json(QJsonArray{QStringLiteral("BERLIN"), QStringLiteral("camelcase"), QStringLiteral("old")}));
    t.suite()->setData(QStringLiteral("personalDictionaryQuarantine"), test::json(QJsonArray{QStringLiteral("berlin"), QStringLiteral("Foo")}));
    // Must be in place before make(), because cleaning and its log line happen while the store is
    // being built.
    LogCapture log;
    auto& s = t.make();

    EXPECT_EQ(s.personalDictionary(), (QStringList{QStringLiteral("camelCase"), QStringLiteral("hello")}));
    EXPECT_EQ(s.autoDictionaryWordKeys(), (QSet<QString>{QStringLiteral("camelcase")}));
    // Read without settle(): by the time make() returns, the cleaned lists are already in the
    // suite.
    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("personalDictionary")), s.personalDictionary());
    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("autoDictionaryWordKeys")), QStringList{QStringLiteral("camelcase")});
    // Appended, with a case-insensitive repeat of an earlier word dropped.
    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("personalDictionaryQuarantine")),
              (QStringList{QStringLiteral("berlin"), QStringLiteral("Foo")}));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "🧹 [SettingsStore] Dictionary sanitized: removed 1 auto-flood term(s), kept 2. Removed terms quarantined under "
        "'personalDictionaryQuarantine'. Sample removed: Berlin")));
}

// Cleaning at save time works on what is written, not on the list in memory. "Berlin" stays
// visible for the rest of the session, while the suite gets "Ploxen" alone and the quarantine
// keeps "Berlin".
TEST(PersonalDictionaryStore, SavingWithAnAutoKeyStoresTheCleanedListButKeepsMemoryAsIs)
{
    SignedIn t;
    auto& s = t.make();
    // Set before the dictionary, so the save of the words already sees "berlin" as learned; with
    // no such key "Berlin" would pass as a manual word.
    s.autoDictionaryWordKeys = {QStringLiteral("berlin")};
    LogCapture log;
    s.personalDictionary = {QStringLiteral("Berlin"), QStringLiteral("Ploxen")};
    t.h.settle();
    EXPECT_EQ(s.personalDictionary(), (QStringList{QStringLiteral("Berlin"), QStringLiteral("Ploxen")}));
    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("personalDictionary")), QStringList{QStringLiteral("Ploxen")});
    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("personalDictionaryQuarantine")), QStringList{QStringLiteral("Berlin")});
    EXPECT_TRUE(log.contains(QStringLiteral(
        "🧹 [SettingsStore] Dictionary save sanitized: removed 1 auto-flood term(s), kept 1. Sample removed: Berlin")));
}

// Two stores run one after the other on the same suite. The first records "cat" as entered by
// hand; then pairs without that mark are written straight into the stored map, and the second
// store has to tell them apart while loading.
TEST(PersonalDictionaryStore, LoadingCleansLearnedCorrectionsButKeepsThoseEnteredByHand)
{
    SignedIn t;
    {
        auto& s = t.make();
        // Entered by hand: would fail the learned-correction test (a word and its extension).
        ASSERT_EQ(s.saveManualDictionaryEntry(QStringLiteral("cat -> cats")),
                  ManualDictionarySaveOutcome::addedCorrection(QStringLiteral("cat"), QStringLiteral("cats")));
        // The pair and its manual mark must be in the suite before the stored map is read and
        // extended below. The store is then released, so that the next make() loads from the suite
        // again.
        t.h.settle();
        t.h.store.reset();
    }
    QJsonObject stored = storedJson(*t.suite(), QStringLiteral("personalCorrections")).toObject();
    // "dogs" merely extends "dog", just as "cats" extends "cat", but this pair has no manual mark
    // and is removed. "teh" and "the" point at each other, and both of them go. "recieve" is a
    // plausible learned pair and stays.
    stored.insert(QStringLiteral("dog"), QStringLiteral("dogs"));
    stored.insert(QStringLiteral("teh"), QStringLiteral("the"));
    stored.insert(QStringLiteral("the"), QStringLiteral("teh"));
    stored.insert(QStringLiteral("recieve"), QStringLiteral("receive"));
    t.suite()->setData(QStringLiteral("personalCorrections"), test::json(stored));

    LogCapture log;
    auto& s = t.make();
    const QMap<QString, QString> expected{{QStringLiteral("cat"), QStringLiteral("cats")},
                                          {QStringLiteral("recieve"), QStringLiteral("receive")}};
    EXPECT_EQ(s.personalCorrections(), expected);
    EXPECT_EQ(s.manualCorrectionKeys(), QSet<QString>{QStringLiteral("cat")});
    EXPECT_TRUE(log.contains(QStringLiteral("🧹 [SettingsStore] Sanitized learned corrections, removed 2 junk pair(s)")));
    // The log gives a count of removed pairs and must not quote them, since they are the user's
    // words.
    EXPECT_FALSE(log.contains(QStringLiteral("dogs")));
    EXPECT_EQ(storedJson(*t.suite(), QStringLiteral("personalCorrections")).toObject().toVariantMap().size(), 2);
    // The removed pairs stay recoverable.
    EXPECT_EQ(storedJson(*t.suite(), QStringLiteral("personalCorrectionsQuarantine")).toArray().size(), 3);

    // Learning never overrides a correction entered by hand.
    s.learnCorrection(QStringLiteral("cat"), QStringLiteral("cot"), /*autoLearned*/ true);
    EXPECT_EQ(s.personalCorrections().value(QStringLiteral("cat")), QStringLiteral("cats"));
}

// Covers cleaning of the two collections that hold objects. Entries whose scopes match after
// trimming and ignoring case are merged into one, and the suggestion queue is freed of repeats
// before it is cut to 100.
TEST(PersonalDictionaryStore, LoadingCleansScopedEntriesAndCapsAndDeduplicatesSuggestions)
{
    SignedIn t;
    const auto scope = [](const QString& id) {
        return QJsonObject{{QStringLiteral("kind"), QStringLiteral("app")}, {QStringLiteral("identifier"), id}};
    };
    // The identifiers "com.a" and " COM.A " name one scope, so their words are joined: " Foo " is
    // trimmed, the blank is dropped, "foo" repeats "Foo", and "Bar" is added.
    t.suite()->setData(QStringLiteral("scopedDictionaryEntries"),
                       test::json(QJsonArray{QJsonObject{{QStringLiteral("scope"), scope(QStringLiteral("com.a"))},
                                                   {QStringLiteral("words"), QJsonArray{QStringLiteral(" Foo "), QStringLiteral("")}}},
                                       QJsonObject{{QStringLiteral("scope"), scope(QStringLiteral(" COM.A "))},
                                                   {QStringLiteral("words"), QJsonArray{QStringLiteral("foo"), QStringLiteral("Bar")}}}}));
    // 152 suggestions are stored. "FIRST" repeats "first" and goes, which leaves 151; the cut
    // keeps the front of the list, from "first" and "w0" up to "w98".
    QJsonArray suggestions{suggestionJson(QStringLiteral("first")), suggestionJson(QStringLiteral("FIRST"))};
    for (int i = 0; i < 150; ++i)
        suggestions.append(suggestionJson(QStringLiteral("w%1").arg(i)));
    t.suite()->setData(QStringLiteral("dictionarySuggestions"), test::json(suggestions));
    auto& s = t.make();

    ASSERT_EQ(s.scopedDictionaryEntries().size(), 1);
    EXPECT_EQ(s.scopedDictionaryEntries()[0].scope().identifier(), QStringLiteral("com.a"));
    EXPECT_EQ(s.scopedDictionaryEntries()[0].words, (QStringList{QStringLiteral("Foo"), QStringLiteral("Bar")}));
    ASSERT_EQ(s.dictionarySuggestions().size(), 100);
    EXPECT_EQ(s.dictionarySuggestions()[0].replacement, QStringLiteral("first"));
    EXPECT_EQ(s.dictionarySuggestions()[1].replacement, QStringLiteral("w0"));
    EXPECT_EQ(storedJson(*t.suite(), QStringLiteral("dictionarySuggestions")).toArray().size(), 100);
}

// A save belongs to the account that was current when the change was made, not to the one current
// when the queue runs. Otherwise a quick switch would write one person's words into another
// person's suite.
TEST(PersonalDictionaryStore, SavesLandInTheAccountCurrentWhenRequestedAndSwitchesWriteNothing)
{
    SignedIn t;
    t.suite()->setData(QStringLiteral("personalDictionary"), test::json(QJsonArray{QStringLiteral("Old")}));
    auto& s = t.make();
    s.personalDictionary = {QStringLiteral("Old"), QStringLiteral("Ploxen")};
    s.personalCorrections = {{QStringLiteral("teh"), QStringLiteral("the")}};
    s.dictionarySuggestions = {term(QStringLiteral("R2"))};

    // The account changes before the save queue has run any of these writes.
    const QUuid other = QUuid::createUuid();
    // The switch replaces the collections in memory at once, which is why they are checked as
    // empty before settle() while the earlier saves are still waiting.
    t.h.scope.transition(other);
    EXPECT_TRUE(s.personalDictionary().isEmpty());
    EXPECT_TRUE(s.personalCorrections().isEmpty());
    t.h.settle();

    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("personalDictionary")),
              (QStringList{QStringLiteral("Old"), QStringLiteral("Ploxen")}));
    EXPECT_EQ(storedJson(*t.suite(), QStringLiteral("personalCorrections")).toObject().value(QStringLiteral("teh")),
              QJsonValue(QStringLiteral("the")));
    EXPECT_EQ(storedJson(*t.suite(), QStringLiteral("dictionarySuggestions")).toArray().size(), 1);
    // Loading an account with no data must leave its suite without these keys; clearing memory for
    // the switch does not count as a change to be saved.
    for (const QString& key : kPersonalDictionaryStoreCollectionKeys)
        EXPECT_FALSE(t.suite(other)->contains(key)) << key.toStdString();

    // The new account's changes go to its own suite only.
    s.personalDictionary = {QStringLiteral("Other")};
    t.h.settle();
    EXPECT_EQ(storedStrings(*t.suite(other), QStringLiteral("personalDictionary")), QStringList{QStringLiteral("Other")});
    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("personalDictionary")).size(), 2);

    // Back to the first account: its data loads again.
    t.h.scope.transition(t.account);
    EXPECT_EQ(s.personalDictionary(), (QStringList{QStringLiteral("Old"), QStringLiteral("Ploxen")}));
    EXPECT_EQ(s.personalCorrections().value(QStringLiteral("teh")), QStringLiteral("the"));
}

// The order is the point: the store is destroyed first and the queue runs afterwards. A queued
// write must therefore carry its value and target itself and not reach back into the store.
TEST(PersonalDictionaryStore, AQueuedWriteCompletesEvenWhenTheStoreIsGone)
{
    SignedIn t;
    auto& s = t.make();
    s.personalDictionary = {QStringLiteral("Ploxen")};
    t.h.store.reset();
    t.h.settle();
    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("personalDictionary")), QStringList{QStringLiteral("Ploxen")});
}

// Covers three workers: one whose account is still current, one holding a lease from before a
// switch, and one that passes no lease and starts after the switch.
TEST(PersonalDictionaryStore, MutationsFromAnotherThreadRunOnTheMainThreadOnlyForTheirAccount)
{
    SignedIn t;
    auto& s = t.make();
    // Taken while the first account is current, and used further down, after the switch, as the
    // outdated lease.
    const AccountDataLease before = t.h.scope.current();

    // Not switched: a worker's learning reaches the store (the worker blocks until the main
    // thread has run the change).
    std::atomic<bool> done = false;
    std::thread learner([&] {
        s.learnCorrection(QStringLiteral("  Teh "), QStringLiteral(" the "), /*autoLearned*/ false);
        done = true;
    });
    // The wait has to come before join(). The worker is blocked until this thread runs its change,
    // so joining first would leave both threads waiting for each other.
    EXPECT_TRUE(test::waitUntil([&] { return done.load(); }));
    learner.join();
    // The key is found as "teh" although the worker passed "  Teh ": source and target are
    // normalized on this path as on any direct call.
    EXPECT_EQ(s.personalCorrections().value(QStringLiteral("teh")), QStringLiteral("the"));

    // Switched between taking the lease and running: the change is dropped.
    const QUuid other = QUuid::createUuid();
    t.h.scope.transition(other);
    std::atomic<bool> ran = false;
    done = false;
    std::thread stale([&] {
        s.performDictionaryMutation(before, [&] { ran = true; });
        done = true;
    });
    EXPECT_TRUE(test::waitUntil([&] { return done.load(); }));
    stale.join();
    // The worker did finish, so performDictionaryMutation returns for an outdated lease as well;
    // it just does not run the change.
    EXPECT_FALSE(ran.load());

    // A current lease still runs, on the main thread.
    std::atomic<bool> onMain = false;
    done = false;
    std::thread current([&] {
        s.performDictionaryMutation([&] { onMain = isMainThread(); });
        done = true;
    });
    EXPECT_TRUE(test::waitUntil([&] { return done.load(); }));
    current.join();
    EXPECT_TRUE(onMain.load());
}

// New suggestions go to the front and the oldest fall off the end. Known words, known correction
// sources and repeats are compared without letter case, so of the first four calls only the "adn"
// correction is queued.
TEST(PersonalDictionaryStore, SuggestionQueueSkipsKnownAndRepeatedSuggestionsAndKeepsTheNewest100)
{
    SignedIn t;
    auto& s = t.make();
    s.personalDictionary = {QStringLiteral("Ploxen")};
    s.personalCorrections = {{QStringLiteral("teh"), QStringLiteral("the")}};
    LogCapture log;
    s.enqueueDictionarySuggestion(correction(QStringLiteral("adn"), QStringLiteral("and")));
    s.enqueueDictionarySuggestion(correction(QStringLiteral("ADN"), QStringLiteral("AND")));     // same proposal
    s.enqueueDictionarySuggestion(term(QStringLiteral("ploxen")));                               // already a word
    s.enqueueDictionarySuggestion(correction(QStringLiteral("TEH"), QStringLiteral("The")));     // already mapped
    EXPECT_TRUE(s.dictionarySuggestions().isEmpty());  // queued for the main thread, not run inside the call
    t.h.settle();
    ASSERT_EQ(s.dictionarySuggestions().size(), 1);
    // Suggestions are the user's words: the log names only the kind.
    EXPECT_TRUE(log.contains(QStringLiteral("📖 [SettingsStore] Dictionary suggestion queued (correction)")));
    EXPECT_FALSE(log.contains(QStringLiteral("adn")));

    // With the "adn" correction already waiting, 106 suggestions compete for 100 places. The
    // correction and W0 to W4 are the oldest and drop out, which leaves W104 in front and W5 at
    // the end.
    for (int i = 0; i < 105; ++i)
        s.enqueueDictionarySuggestion(term(QStringLiteral("W%1").arg(i)));
    t.h.settle();
    ASSERT_EQ(s.dictionarySuggestions().size(), 100);
    EXPECT_EQ(s.dictionarySuggestions().front().replacement, QStringLiteral("W104"));
    EXPECT_EQ(s.dictionarySuggestions().back().replacement, QStringLiteral("W5"));
    const QJsonArray stored = storedJson(*t.suite(), QStringLiteral("dictionarySuggestions")).toArray();
    ASSERT_EQ(stored.size(), 100);
    EXPECT_EQ(stored[0].toObject().value(QStringLiteral("replacement")), QJsonValue(QStringLiteral("W104")));

    // A list of 101 assigned directly is stored as its first 100 and kept whole in memory.
    auto longer = s.dictionarySuggestions();
    longer.append(term(QStringLiteral("extra")));
    s.dictionarySuggestions = longer;
    t.h.settle();
    EXPECT_EQ(s.dictionarySuggestions().size(), 101);
    EXPECT_EQ(storedJson(*t.suite(), QStringLiteral("dictionarySuggestions")).toArray().size(), 100);
}

// The suggestion is tied to the account current at the moment of the call. Since the switch
// happens before the main thread gets to it, it reaches neither the new account nor the old one's
// suite.
TEST(PersonalDictionaryStore, SuggestionForAnAccountNoLongerCurrentIsDropped)
{
    SignedIn t;
    auto& s = t.make();
    s.enqueueDictionarySuggestion(term(QStringLiteral("R2D2")));
    const QUuid other = QUuid::createUuid();
    t.h.scope.transition(other);
    t.h.settle();
    EXPECT_TRUE(s.dictionarySuggestions().isEmpty());
    EXPECT_FALSE(t.suite(other)->contains(QStringLiteral("dictionarySuggestions")));
    EXPECT_FALSE(t.suite()->contains(QStringLiteral("dictionarySuggestions")));
}

// Contrasts the two entry points. learnCorrection with true stores an acceptable pair at once and
// leaves it unmarked as manual; registerLearnedCorrection with true merely proposes the pair.
// Pairs that are implausible, map a word to symbols, or change just the letter case are refused by
// learnCorrection.
TEST(PersonalDictionaryStore, LearningQueuesOrLearnsByTheRules)
{
    SignedIn t;
    auto& s = t.make();
    LogCapture log;
    s.learnCorrection(QStringLiteral("cat"), QStringLiteral("cats"), /*autoLearned*/ true);  // implausible
    s.learnCorrection(QStringLiteral("dollar"), QStringLiteral("$"), /*autoLearned*/ false);  // symbols only
    s.learnCorrection(QStringLiteral("Apple"), QStringLiteral("apple"), /*autoLearned*/ false);  // case only
    s.learnCorrection(QStringLiteral("teh"), QStringLiteral("the"), /*autoLearned*/ true);
    EXPECT_EQ(s.personalCorrections(), (QMap<QString, QString>{{QStringLiteral("teh"), QStringLiteral("the")}}));
    EXPECT_TRUE(s.manualCorrectionKeys().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("🛡️ [SettingsStore] Rejected global word-to-symbol correction")));
    EXPECT_FALSE(log.contains(QStringLiteral("dollar")));

    s.registerLearnedCorrection(QStringLiteral(" Recieve "), QStringLiteral("receive "), /*autoLearned*/ true);
    // The sentence yields three terms, with the repeated "DeVries" counted once. Together with the
    // correction queued before it that makes four suggestions.
    s.autoLearnDictionaryTerms(QStringLiteral("Meet DeVries at acme.io about the R2 rollout, then DeVries again."));
    t.h.settle();
    EXPECT_FALSE(s.personalCorrections().contains(QStringLiteral("recieve")));
    ASSERT_EQ(s.dictionarySuggestions().size(), 4);
    // The correction was queued first, and later ones are put in front of it, so it is now last.
    // It was passed as " Recieve " and is stored trimmed and in lower case.
    const DictionarySuggestion& queuedCorrection = s.dictionarySuggestions().back();
    EXPECT_EQ(queuedCorrection.kind, DictionarySuggestionKind::correction);
    EXPECT_EQ(queuedCorrection.source, QStringLiteral("recieve"));
    EXPECT_EQ(queuedCorrection.replacement, QStringLiteral("receive"));
    EXPECT_EQ(queuedCorrection.origin, DictionarySuggestionOrigin::correctionMonitor());
    // The order is the reverse of the sentence, because each term is placed in front of the one
    // found before it.
    EXPECT_EQ(replacements(s.dictionarySuggestions().mid(0, 3)),
              (QStringList{QStringLiteral("R2"), QStringLiteral("acme.io"), QStringLiteral("DeVries")}));
    EXPECT_EQ(s.dictionarySuggestions()[0].origin, DictionarySuggestionOrigin::finalizedDictation());
}

// Walks one store through a long chain of manual saves and edits, where most steps build on the
// state left by the step before. Inserting or moving a step changes what later checks see. The
// returned outcome tells what was saved, and nullopt means that nothing was.
TEST(PersonalDictionaryStore, ManualEntriesAndEdits)
{
    SignedIn t;
    t.suite()->setData(QStringLiteral("personalDictionary"), test::json(QJsonArray{QStringLiteral("Berlin"), QStringLiteral("Ploxen")}));
    t.suite()->setData(QStringLiteral("autoDictionaryWordKeys"), test::json(QJsonArray{QStringLiteral("ploxen")}));
    auto& s = t.make();
    ASSERT_EQ(s.autoDictionaryWordKeys(), QSet<QString>());  // "Ploxen" is not high-signal: removed at load
    s.autoDictionaryWordKeys = {QStringLiteral("berlin")};

    using O = ManualDictionarySaveOutcome;
    // Three inputs that save nothing: blank text, a correction from a word to a bare symbol, and
    // one that changes letter case alone.
    EXPECT_EQ(s.saveManualDictionaryEntry(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(s.saveManualDictionaryEntry(QStringLiteral("dollar -> $")), std::nullopt);
    EXPECT_EQ(s.saveManualDictionaryEntry(QStringLiteral("Teh -> teh")), std::nullopt);
    // A word already there, in any letter case, is not saved again.
    const QStringList before = s.personalDictionary();
    EXPECT_EQ(s.saveManualDictionaryEntry(QStringLiteral(" berlin ")), std::nullopt);
    EXPECT_EQ(s.personalDictionary(), before);
    // Unlike addToDictionary, which turns a learned word into a manual one when it is added again,
    // this call leaves the learned key in place.
    EXPECT_EQ(s.autoDictionaryWordKeys(), QSet<QString>{QStringLiteral("berlin")});
    EXPECT_EQ(s.saveManualDictionaryEntry(QStringLiteral("Kubernetes")), O::addedWord(QStringLiteral("Kubernetes")));
    EXPECT_EQ(s.saveManualDictionaryEntry(QStringLiteral("Kubernetes")), std::nullopt);
    EXPECT_EQ(s.saveManualDictionaryEntry(QStringLiteral("kubernetes")), std::nullopt);
    EXPECT_EQ(s.saveManualDictionaryEntry(QStringLiteral("teh -> the")), O::addedCorrection(QStringLiteral("teh"), QStringLiteral("the")));
    // Both "->" and the arrow character separate source from target. The source is lower-cased, so
    // "TEH" finds the existing "teh", and the outcome is an update and not an addition.
    EXPECT_EQ(s.saveManualDictionaryEntry(QStringLiteral("TEH \u2192 thee")),
              O::updatedCorrection(QStringLiteral("teh"), QStringLiteral("thee")));
    // The same pair again is confirmed as kept, not answered with nothing.
    EXPECT_EQ(s.saveManualDictionaryEntry(QStringLiteral("teh -> thee")),
              O::updatedCorrection(QStringLiteral("teh"), QStringLiteral("thee")));

    // Edits replace the old entry in place, across kinds; renaming a word also teaches the old
    // form's correction into the new one, and a change of letter case alone saves nothing.
    s.personalDictionary = {QStringLiteral("alpha"), QStringLiteral("berlin"), QStringLiteral("gamma")};
    EXPECT_EQ(s.saveManualDictionaryEdit(QStringLiteral("alpha"), QStringLiteral("Alpha")), std::nullopt);
    // "Berlin" finds the stored "berlin", and "Bern" takes its place in the middle of the list.
    // The outcome repeats the old word as it was passed in, while the correction is stored under
    // the lower-case key.
    EXPECT_EQ(s.saveManualDictionaryEdit(QStringLiteral("Berlin"), QStringLiteral("Bern")),
              O::updatedCorrection(QStringLiteral("Berlin"), QStringLiteral("Bern")));
    EXPECT_EQ(s.personalDictionary(), (QStringList{QStringLiteral("alpha"), QStringLiteral("Bern"), QStringLiteral("gamma")}));
    EXPECT_EQ(s.personalCorrections().value(QStringLiteral("berlin")), QStringLiteral("Bern"));
    // The old text is itself read as a correction, so the pair for "teh" is removed and the one
    // for "hte" put in. This counts as an update although "hte" is a new key.
    EXPECT_EQ(s.saveManualDictionaryEdit(QStringLiteral("teh -> thee"), QStringLiteral("hte -> the")),
              O::updatedCorrection(QStringLiteral("hte"), QStringLiteral("the")));
    EXPECT_EQ(s.personalCorrections(), (QMap<QString, QString>{{QStringLiteral("berlin"), QStringLiteral("Bern")},
                                                               {QStringLiteral("hte"), QStringLiteral("the")}}));
    EXPECT_EQ(s.manualCorrectionKeys(), (QSet<QString>{QStringLiteral("berlin"), QStringLiteral("hte")}));
    // A word edited into a correction that writes it stays a word.
    EXPECT_EQ(s.saveManualDictionaryEdit(QStringLiteral("gamma"), QStringLiteral("gama -> gamma")),
              O::addedCorrection(QStringLiteral("gama"), QStringLiteral("gamma")));
    EXPECT_EQ(s.personalDictionary(), (QStringList{QStringLiteral("alpha"), QStringLiteral("Bern"), QStringLiteral("gamma")}));
    s.removeFromDictionary(QStringLiteral("gamma"));
    // The old text may also be just the source of a correction. "hte" is no dictionary word here,
    // so the correction is removed and the entry continues as the word "Hte".
    EXPECT_EQ(s.saveManualDictionaryEdit(QStringLiteral("hte"), QStringLiteral("Hte")), O::addedWord(QStringLiteral("Hte")));
    EXPECT_FALSE(s.personalCorrections().contains(QStringLiteral("hte")));
    // If the old text matches no entry, the new text is still saved, as a plain addition.
    EXPECT_EQ(s.saveManualDictionaryEdit(QStringLiteral("nothing"), QStringLiteral("Zed")), O::addedWord(QStringLiteral("Zed")));
    t.h.settle();
    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("personalDictionary")), s.personalDictionary());
    // "hte" lost its mark together with its correction. The comparison depends on order, although
    // the marks are held in a QSet, which has none, so they must be written in a fixed order.
    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("manualCorrectionKeys")),
              (QStringList{QStringLiteral("berlin"), QStringLiteral("gama")}));

    // A rename whose correction the dictionary refuses (a target of symbols only) is reported as
    // the word it saved, never as a learned correction.
    s.personalDictionary = {QStringLiteral("dollar")};
    EXPECT_EQ(s.saveManualDictionaryEdit(QStringLiteral("dollar"), QStringLiteral("$")), O::addedWord(QStringLiteral("$")));
    EXPECT_FALSE(s.personalCorrections().contains(QStringLiteral("dollar")));
}

// The effective list is a cleaned view: it trims words, skips blanks and drops repeats ignoring
// case, with global words ahead of scoped ones. "r2" adds nothing because "R2" is already global,
// and "Ana" stays out since the context names an app and no contact.
TEST(PersonalDictionaryStore, EffectiveDictionaryAddsTheScopedWordsThatApply)
{
    SignedIn t;
    auto& s = t.make();
    s.personalDictionary = {QStringLiteral(" Ploxen "), QStringLiteral("ploxen"), QStringLiteral(""), QStringLiteral("R2")};
    s.scopedDictionaryEntries = {
        ScopedDictionaryEntry(DictationVocabularyScope(DictationVocabularyScopeKind::app, QStringLiteral("com.Example.App")),
                              {QStringLiteral("Kubectl"), QStringLiteral("r2")}),
        ScopedDictionaryEntry(DictationVocabularyScope(DictationVocabularyScopeKind::contact, QStringLiteral("com.example.app")),
                              {QStringLiteral("Ana")})};
    EXPECT_EQ(s.effectivePersonalDictionary(), (QStringList{QStringLiteral("Ploxen"), QStringLiteral("R2")}));
    EXPECT_EQ(s.effectivePersonalDictionary(DictationVocabularyResolutionContext(QStringLiteral(" COM.EXAMPLE.APP "))),
              (QStringList{QStringLiteral("Ploxen"), QStringLiteral("R2"), QStringLiteral("Kubectl")}));
    // The same identifier in the second position of the context matches neither the app entry nor
    // the contact entry, so the global words are left.
    EXPECT_EQ(s.effectivePersonalDictionary(DictationVocabularyResolutionContext(std::nullopt, QStringLiteral("com.example.app"))),
              (QStringList{QStringLiteral("Ploxen"), QStringLiteral("R2")}));
}

// An element of a stored list that cannot be read is kept beside the list; the rest loads, and the
// next save writes the readable ones without losing the kept element.
TEST(PersonalDictionaryStore, AnUnreadableElementIsKeptAsideAndTheRestOfItsListLoads)
{
    // The scope has a kind that cannot be read, which makes the whole entry unreadable even though
    // its word list is well formed.
    const QJsonObject scope{{QStringLiteral("kind"), QStringLiteral("team")}, {QStringLiteral("identifier"), QStringLiteral("x")}};
    const QJsonObject teamScoped{{QStringLiteral("scope"), scope}, {QStringLiteral("words"), QJsonArray{}}};
    const QJsonObject goodScoped =
        ScopedDictionaryEntry(DictationVocabularyScope(DictationVocabularyScopeKind::app, QStringLiteral("a")), {QStringLiteral("w")})
            .toJson()
            .toObject();
    // Three copies of a good suggestion, each spoilt in one way: a missing creation time, an
    // unknown kind and an id that is not a UUID. One such fault is enough to set the element
    // aside.
    QJsonObject noDate = suggestionJson(QStringLiteral("x"));
    noDate.remove(QStringLiteral("createdAt"));
    QJsonObject phrase = suggestionJson(QStringLiteral("x"));
    phrase.insert(QStringLiteral("kind"), QStringLiteral("phrase"));
    QJsonObject badId = suggestionJson(QStringLiteral("x"));
    badId.insert(QStringLiteral("id"), QStringLiteral("not-a-uuid"));

    // One row per stored list: the raw elements, those expected to be set aside in stored order,
    // and a function that reads the loaded collection back as strings, so that different types can
    // share one loop.
    struct Case {
        const char* key;
        QJsonArray stored;
        QJsonArray bad;
        std::function<QStringList(SettingsStore&)> loaded;
        QStringList expected;
    };
    const auto words = [](SettingsStore& s) { return s.personalDictionary(); };
    const auto suggestions = [](SettingsStore& s) { return replacements(s.dictionarySuggestions()); };
    const std::vector<Case> cases = {
        {"personalDictionary", {QStringLiteral("Ploxen"), 2, QStringLiteral("Kubectl")}, {2}, words,
         {QStringLiteral("Ploxen"), QStringLiteral("Kubectl")}},
        {"scopedDictionaryEntries", {teamScoped, goodScoped, QJsonObject{{QStringLiteral("words"), QJsonArray{}}}},
         {teamScoped, QJsonObject{{QStringLiteral("words"), QJsonArray{}}}},
         [](SettingsStore& s) {
             QStringList out;
             for (const auto& e : s.scopedDictionaryEntries())
                 out << e.words;
             return out;
         },
         {QStringLiteral("w")}},
        {"autoDictionaryWordKeys", {QJsonValue(QJsonValue::Null)}, {QJsonValue(QJsonValue::Null)},
         [](SettingsStore& s) { return QStringList(s.autoDictionaryWordKeys().cbegin(), s.autoDictionaryWordKeys().cend()); }, {}},
        {"dictionarySuggestions", {suggestionJson(QStringLiteral("ok")), noDate, phrase, badId}, {noDate, phrase, badId},
         suggestions, {QStringLiteral("ok")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        SignedIn t;
        const QString key = QString::fromLatin1(c.key);
        const QString aside = key + QStringLiteral(".undecodableElements");
        ASSERT_TRUE(t.suite()->setData(key, test::json(c.stored)));
        auto& s = t.make();
        EXPECT_EQ(c.loaded(s), c.expected);
        EXPECT_EQ(storedJson(*t.suite(), aside), c.bad);
        // The suffix ".undecodable" is for a value that could not be read as a whole. A list with
        // some bad elements must not be copied there as well.
        EXPECT_FALSE(t.suite()->contains(key + QStringLiteral(".undecodable")));

        // Changes these collections in every round, whichever key the row is about, so each row's
        // own key is certain to be among those saved.
        s.personalDictionary = {QStringLiteral("New")};
        s.scopedDictionaryEntries = {ScopedDictionaryEntry(DictationVocabularyScope(DictationVocabularyScopeKind::app, QStringLiteral("b")),
                                                           {QStringLiteral("v")})};
        s.autoDictionaryWordKeys = {};
        s.dictionarySuggestions = {term(QStringLiteral("R2"))};
        t.h.settle();
        EXPECT_NE(storedJson(*t.suite(), key), QJsonValue(c.stored));
        // Checked again after the save: the readable list has been replaced, and the elements set
        // aside must have survived that.
        EXPECT_EQ(storedJson(*t.suite(), aside), c.bad);
    }

    // A quarantine is read before it is appended to: its unreadable element stays aside, its
    // words stay in it.
    SignedIn t;
    t.suite()->setData(QStringLiteral("personalDictionaryQuarantine"), QByteArray("[\"Old\", {}]"));
    // The quarantine is read, extended and written within the call, so the checks follow without
    // settle(). The empty object is not a word and moves to the side key, while "Old" stays in
    // front of "Gone".
    t.make().persistDictionaryQuarantine({QStringLiteral("Gone")});
    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("personalDictionaryQuarantine")),
              (QStringList{QStringLiteral("Old"), QStringLiteral("Gone")}));
    EXPECT_EQ(storedJson(*t.suite(), QStringLiteral("personalDictionaryQuarantine.undecodableElements")), QJsonArray{QJsonObject()});
}

// Stored values that cannot be read: the collection stays empty, the value is copied aside before
// anything overwrites it, and the next change replaces only the original key.
TEST(PersonalDictionaryStore, MalformedStoredValuesAreKeptAsideAndNotLostByTheNextChange)
{
    // The value is a QVariant because some rows store something other than bytes; it is written
    // with setValue for the same reason.
    struct Case {
        const char* key;
        QVariant stored;
    };
    // Covers valid JSON of the wrong shape, broken JSON, and values that are not data. In a list a
    // single bad element is set aside by itself, but in the corrections map one bad value, such as
    // {"teh": 1}, makes the whole map unreadable.
    const std::vector<Case> cases = {
        {"personalDictionary", QByteArray("{\"a\": \"b\"}")},
        {"personalDictionary", QByteArray("[\"unterminated")},
        {"personalDictionary", QStringLiteral("Berlin")},  // not JSON data at all
        {"personalCorrections", QByteArray("[\"teh\"]")},
        {"personalCorrections", QByteArray("{\"teh\": 1}")},
        {"personalCorrections", QStringList{QStringLiteral("teh")}},
        {"autoDictionaryWordKeys", qint64(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        SignedIn t;
        const QString key = QString::fromLatin1(c.key);
        ASSERT_TRUE(t.suite()->setValue(key, c.stored));
        LogCapture log;
        auto& s = t.make();
        EXPECT_TRUE(s.personalDictionary().isEmpty());
        EXPECT_TRUE(s.personalCorrections().isEmpty());
        EXPECT_TRUE(s.scopedDictionaryEntries().isEmpty());
        EXPECT_TRUE(s.autoDictionaryWordKeys().isEmpty());
        EXPECT_TRUE(s.dictionarySuggestions().isEmpty());
        // Compared as a QVariant, so the copy must keep the type of the stored value as well as
        // its content: a number stays a number and a string list stays a string list.
        EXPECT_EQ(t.suite()->value(key + QStringLiteral(".undecodable")), c.stored);
        EXPECT_TRUE(log.contains(QStringLiteral("⚠️ [SettingsStore] Stored %1 cannot be read").arg(key)));
        EXPECT_EQ(t.suite()->value(key), c.stored);  // loading writes nothing over it

        // The next change of every collection writes the new values; the copy stays.
        s.personalDictionary = {QStringLiteral("New")};
        s.personalCorrections = {{QStringLiteral("teh"), QStringLiteral("the")}};
        s.scopedDictionaryEntries = {ScopedDictionaryEntry(DictationVocabularyScope(DictationVocabularyScopeKind::app, QStringLiteral("a")),
                                                           {QStringLiteral("w")})};
        // The set in memory is already empty here. If an equal value were skipped, the row that
        // stores a number under this key would depend on some other save to replace it.
        s.autoDictionaryWordKeys = {};
        s.dictionarySuggestions = {term(QStringLiteral("R2"))};
        t.h.settle();
        EXPECT_NE(t.suite()->value(key), c.stored);
        EXPECT_EQ(t.suite()->value(key + QStringLiteral(".undecodable")), c.stored);
    }
}

// Loads the same account again and again. The bad value stays under its own key because nothing
// changes the dictionary, so each load meets it anew and has to decide whether the copy beside it
// is still the right one.
TEST(PersonalDictionaryStore, AKeptCopyIsWrittenOnceAndReplacedOnlyByDifferentBytes)
{
    SignedIn t;
    const QString key = QStringLiteral("personalDictionary");
    const QString backup = key + QStringLiteral(".undecodable");
    t.suite()->setData(key, QByteArray("[1"));
    t.make();
    // Releases the store so that the next make() reads the suite from the start, as a new launch
    // would.
    t.h.store.reset();
    ASSERT_EQ(t.suite()->dataValue(backup), QByteArray("[1"));

    // The same bad value again: reported, and the copy left as it is.
    {
        LogCapture log;
        t.make();
        t.h.store.reset();
        // The wording differs from the first report, which lets a reader of the log tell a known
        // bad value from a new one.
        EXPECT_TRUE(log.contains(QStringLiteral("Stored personalDictionary still cannot be read")));
        EXPECT_EQ(t.suite()->dataValue(backup), QByteArray("[1"));
    }
    // Different bad bytes: they are kept instead.
    t.suite()->setData(key, QByteArray("[2"));
    t.make();
    EXPECT_EQ(t.suite()->dataValue(backup), QByteArray("[2"));

    // The quarantine itself is read before it is appended to.
    t.suite()->setData(QStringLiteral("personalDictionaryQuarantine"), QByteArray("oops"));
    // Uses the store built by the last make(), which was not released. The unreadable quarantine
    // is copied aside as a whole, and the new one then starts with "Gone" alone.
    t.h.store->persistDictionaryQuarantine({QStringLiteral("Gone")});
    EXPECT_EQ(t.suite()->dataValue(QStringLiteral("personalDictionaryQuarantine.undecodable")), QByteArray("oops"));
    EXPECT_EQ(storedStrings(*t.suite(), QStringLiteral("personalDictionaryQuarantine")), QStringList{QStringLiteral("Gone")});
}
