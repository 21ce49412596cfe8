/*
 * Exercises the store operations that change dictionary words, scoped terms, corrections and
 * suggestions, checking the result in memory and, for some, in the account's stored data. Each
 * test signs in through SignedIn, builds a store with make() and drives it by calls or by
 * assigning whole collections. Saves and queued suggestions run later, so a test calls settle()
 * before it looks at the suite or at new suggestions. Learned words are tracked beside the
 * dictionary as lower-case keys, and many checks are about keeping these two in step.
 */
#include "settings/PersonalDictionaryStore.h"

#include "records/PersonalDictionarySanitizer.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace ploxen;
using test::LogCapture;
using test::SignedIn;
using test::storedJson;

namespace {

// Reads the saved list, not the store's memory, so pending saves must be settled first. A stored
// value that is not an array gives an empty list, and an element that is not a string shows up as
// an empty string.
QStringList storedWordsOf(UserDefaults& suite, const QString& key)
{
    QStringList out;
    for (const QJsonValue& v : storedJson(suite, key).toArray())
        out << v.toString();
    return out;
}

// The name is optional because scopes are matched by kind and identifier; the name is there for
// display.
DictationVocabularyScope appScope(const QString& id, const std::optional<QString>& name = std::nullopt)
{
    return DictationVocabularyScope(DictationVocabularyScopeKind::app, id, name);
}

QStringList sl(std::initializer_list<const char*> words)
{
    QStringList out;
    for (const char* w : words)
        out << QString::fromUtf8(w);
    return out;
}

}  // namespace

// Adding a word trims it and ignores blank input. A word already present keeps its stored
// spelling, here "GitHub", but loses its learned key, so a later clearing of learned words would
// leave it alone.
TEST(PersonalDictionaryStoreOperations, AddingAWordKeepsOneCopyAndMakesItTheUsersOwn)
{
    SignedIn t;
    auto& s = t.make();
    s.personalDictionary = sl({"Ploxen", "GitHub"});
    s.autoDictionaryWordKeys = {QStringLiteral("github")};
    s.addToDictionary(QStringLiteral("  Kubernetes "));
    s.addToDictionary(QStringLiteral("github"));  // present ignoring case: not added, no longer learned
    s.addToDictionary(QStringLiteral("   "));
    EXPECT_EQ(s.personalDictionary(), sl({"Ploxen", "GitHub", "Kubernetes"}));
    EXPECT_TRUE(s.autoDictionaryWordKeys().isEmpty());
    EXPECT_FALSE(s.isAutoDictionaryWord(QStringLiteral("GitHub")));
    t.h.settle();
    EXPECT_EQ(storedWordsOf(*t.suite(), QStringLiteral("personalDictionary")), s.personalDictionary());
}

// A scope is identified by its kind plus its identifier, compared without outer spaces or letter
// case. " COM.EXAMPLE.APP " therefore reaches the entry made for "com.Example.App", while the
// contact scope with the same identifier gets an entry of its own. A blank identifier adds
// nothing.
TEST(PersonalDictionaryStoreOperations, ScopedTermsJoinTheirScopeOnlyAndLeaveWithIt)
{
    SignedIn t;
    auto& s = t.make();
    s.personalDictionary = sl({"Ploxen"});
    s.addToDictionary(QStringLiteral("Kubectl"), appScope(QStringLiteral("com.Example.App"), QStringLiteral("Example")));
    s.addScopedDictionaryTerm(QStringLiteral("kubectl"), appScope(QStringLiteral(" COM.EXAMPLE.APP ")));  // same term
    s.addScopedDictionaryTerm(QStringLiteral("ploxen"), appScope(QStringLiteral("com.example.app")));
    s.addScopedDictionaryTerm(QStringLiteral("Helm"), appScope(QStringLiteral("com.example.app")));
    s.addScopedDictionaryTerm(QStringLiteral("Ana"), DictationVocabularyScope(DictationVocabularyScopeKind::contact,
                                                                              QStringLiteral("com.example.app")));
    s.addScopedDictionaryTerm(QStringLiteral("Lost"), appScope(QStringLiteral("  ")));
    // Six calls leave two entries: the app entry with three terms and the contact entry with
    // "Ana".
    ASSERT_EQ(s.scopedDictionaryEntries().size(), 2);
    // The name given with the first term survives the later calls that passed none.
    EXPECT_EQ(s.scopedDictionaryEntries()[0].scope().displayName(), QStringLiteral("Example"));
    // A scope may hold a term that is also a global word: "ploxen" is stored here and is filtered
    // out when the effective list is built.
    EXPECT_EQ(s.scopedDictionaryTerms(appScope(QStringLiteral("COM.example.app"))), sl({"Kubectl", "ploxen", "Helm"}));
    EXPECT_EQ(s.personalDictionary(), sl({"Ploxen"}));

    // Global words first; a scoped word equal to a global one ignoring case adds nothing.
    const DictationVocabularyResolutionContext inApp(QStringLiteral(" com.example.APP "));
    EXPECT_EQ(s.effectivePersonalDictionary(inApp), sl({"Ploxen", "Kubectl", "Helm"}));
    // The map holds the same words as the effective list, each one pointing to itself in its
    // stored spelling.
    EXPECT_EQ(s.personalDictionaryMap(inApp),
              (QMap<QString, QString>{{QStringLiteral("Ploxen"), QStringLiteral("Ploxen")},
                                      {QStringLiteral("Kubectl"), QStringLiteral("Kubectl")},
                                      {QStringLiteral("Helm"), QStringLiteral("Helm")}}));

    for (const char* term : {"KUBECTL", "ploxen", "helm"})
        s.removeScopedDictionaryTerm(QString::fromUtf8(term), appScope(QStringLiteral("com.example.app")));
    ASSERT_EQ(s.scopedDictionaryEntries().size(), 1);  // the emptied entry is gone
    EXPECT_EQ(s.scopedDictionaryEntries()[0].scope().kind(), DictationVocabularyScopeKind::contact);
    EXPECT_TRUE(s.scopedDictionaryTerms(appScope(QStringLiteral("com.example.app"))).isEmpty());
}

// Without words the map is nullopt and not an empty map, so callers can tell that there is nothing
// to apply. The resolution context decides: the same scoped entry gives nullopt for com.b and one
// pair for com.a.
TEST(PersonalDictionaryStoreOperations, TermMapIsAbsentWithoutWords)
{
    SignedIn t;
    auto& s = t.make();
    EXPECT_EQ(s.personalDictionaryMap(), std::nullopt);
    s.scopedDictionaryEntries = {ScopedDictionaryEntry(appScope(QStringLiteral("com.a")), sl({"Helm"}))};
    EXPECT_EQ(s.personalDictionaryMap(DictationVocabularyResolutionContext(QStringLiteral("com.b"))), std::nullopt);
    EXPECT_EQ(s.personalDictionaryMap(DictationVocabularyResolutionContext(QStringLiteral("com.a"))),
              (QMap<QString, QString>{{QStringLiteral("Helm"), QStringLiteral("Helm")}}));
}

// Words are found without regard to letter case, and a rename keeps the word's position. The
// learned keys have to follow: a rename moves the key to the new form, and a removal deletes it.
TEST(PersonalDictionaryStoreOperations, RemovingAndRenamingWords)
{
    SignedIn t;
    auto& s = t.make();
    s.personalDictionary = sl({"alpha", "GitHub", "Kubernets", "Gtihub", "beta"});
    s.autoDictionaryWordKeys = {QStringLiteral("github"), QStringLiteral("kubernets")};

    s.removeFromDictionary(QStringLiteral("ALPHA"));
    EXPECT_EQ(s.personalDictionary(), sl({"GitHub", "Kubernets", "Gtihub", "beta"}));

    // In place; a learned word stays learned under its new form.
    s.updateDictionaryWord(QStringLiteral("kubernets"), QStringLiteral(" Kubernetes "));
    EXPECT_EQ(s.personalDictionary(), sl({"GitHub", "Kubernetes", "Gtihub", "beta"}));
    EXPECT_TRUE(s.isAutoDictionaryWord(QStringLiteral("KUBERNETES")));
    EXPECT_FALSE(s.isAutoDictionaryWord(QStringLiteral("Kubernets")));

    // Onto an existing word: the old word goes, the other stays where it was.
    s.updateDictionaryWord(QStringLiteral("Gtihub"), QStringLiteral("github"));
    EXPECT_EQ(s.personalDictionary(), sl({"GitHub", "Kubernetes", "beta"}));
    // A change of letter case alone renames in place.
    s.updateDictionaryWord(QStringLiteral("beta"), QStringLiteral("Beta"));
    // Neither an unknown old word nor a blank new one changes the list; a rename does not turn
    // into an add or a delete.
    s.updateDictionaryWord(QStringLiteral("missing"), QStringLiteral("Other"));
    s.updateDictionaryWord(QStringLiteral("Beta"), QStringLiteral("  "));
    EXPECT_EQ(s.personalDictionary(), sl({"GitHub", "Kubernetes", "Beta"}));

    s.removeFromDictionary(QStringLiteral("github"));
    EXPECT_EQ(s.autoDictionaryWordKeys(), QSet<QString>{QStringLiteral("kubernetes")});
}

// A word counts as learned when its lower-case form is among the keys. With the keys "github" and
// "gpt-4o", the words "GitHub" and "gpt-4o" go and "Ploxen" stays; the keys are emptied along with
// them.
TEST(PersonalDictionaryStoreOperations, ClearingLearnedWordsKeepsManualOnes)
{
    SignedIn t;
    auto& s = t.make();
    s.personalDictionary = sl({"GitHub", "Ploxen", "gpt-4o"});
    {
        // Captures in a block of its own, so that the check for silence covers just the call made
        // before any key exists.
        LogCapture log;
        s.clearAutoLearnedDictionaryTerms();  // nothing learned: nothing happens
        EXPECT_FALSE(log.contains(QStringLiteral("Cleared auto-learned")));
    }
    s.autoDictionaryWordKeys = {QStringLiteral("github"), QStringLiteral("gpt-4o")};
    LogCapture log;
    s.clearAutoLearnedDictionaryTerms();
    EXPECT_EQ(s.personalDictionary(), sl({"Ploxen"}));
    EXPECT_TRUE(s.autoDictionaryWordKeys().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("🧹 [SettingsStore] Cleared auto-learned dictionary terms (manual entries preserved)")));
    t.h.settle();
    EXPECT_EQ(storedWordsOf(*t.suite(), QStringLiteral("personalDictionary")), sl({"Ploxen"}));
    EXPECT_TRUE(storedWordsOf(*t.suite(), QStringLiteral("autoDictionaryWordKeys")).isEmpty());
}

// Corrections map a lower-case source to its target. A pair and its inverse may not exist
// together, since they would undo each other, so entering a to b removes b to a. The last argument
// marks learning: with true, the call gives way to the pair entered by hand and returns false.
TEST(PersonalDictionaryStoreOperations, CorrectionsReplaceTheirInverseAndCanBeRemoved)
{
    SignedIn t;
    auto& s = t.make();
    LogCapture log;
    EXPECT_TRUE(s.learnCorrection(QStringLiteral("b"), QStringLiteral("a"), false));
    EXPECT_TRUE(s.learnCorrection(QStringLiteral("a"), QStringLiteral("b"), false));
    EXPECT_EQ(s.personalCorrections(), (QMap<QString, QString>{{QStringLiteral("a"), QStringLiteral("b")}}));
    EXPECT_TRUE(log.contains(QStringLiteral("Removed inverse correction to break a cycle")));
    // Learning does not undo the inverse the user entered by hand.
    EXPECT_FALSE(s.learnCorrection(QStringLiteral("b"), QStringLiteral("a"), true));
    EXPECT_EQ(s.personalCorrections().value(QStringLiteral("a")), QStringLiteral("b"));
    // Refusals are reported as refusals.
    EXPECT_FALSE(s.learnCorrection(QStringLiteral("doppelpunkt"), QStringLiteral(":"), false));
    EXPECT_FALSE(s.registerLearnedCorrection(QStringLiteral("doppelpunkt"), QStringLiteral(":"), true));
    // Source and target differ only in letter case, which is not accepted as a correction.
    EXPECT_FALSE(s.registerLearnedCorrection(QStringLiteral("Kubernetes"), QStringLiteral("kubernetes"), false));

    // The key is trimmed and lower-cased before the lookup, and the mark for a manual entry goes
    // with the correction; a mark left behind would claim a pair that no longer exists.
    s.removeCorrection(QStringLiteral("  A "));
    EXPECT_TRUE(s.personalCorrections().isEmpty());
    EXPECT_TRUE(s.manualCorrectionKeys().isEmpty());
    t.h.settle();
    EXPECT_TRUE(storedJson(*t.suite(), QStringLiteral("personalCorrections")).toObject().isEmpty());
    // No correction reaches the log.
    EXPECT_FALSE(log.contains(QStringLiteral("doppelpunkt")));
}

// Registering a correction can also add its target to the dictionary, but only if the sanitizer
// rates it as high-signal and it has no space. "New York" contains a space, so it stays out
// whatever the rating says.
TEST(PersonalDictionaryStoreOperations, RegisteringACorrectionKeepsDistinctiveTargetsAsWords)
{
    SignedIn t;
    auto& s = t.make();
    s.personalDictionary = sl({"kubernets"});
    s.autoDictionaryWordKeys = {QStringLiteral("kubernets")};
    struct Row {
        const char* source;
        const char* target;
        bool targetBecomesWord;
    };
    for (const Row& row : {Row{"git hub", "GitHub", true}, Row{"gpt four o", "gpt-4o", true}, Row{"k8s", "Kubernetes", false},
                           Row{"nu york", "New York", false}}) {
        const QString target = QString::fromUtf8(row.target);
        // The rule's own judgement of distinctiveness decides, not a list kept here.
        ASSERT_EQ(PersonalDictionarySanitizer::isHighSignalDictionaryTerm(target) && !target.contains(u' '), row.targetBecomesWord)
            << row.target;
        ASSERT_TRUE(s.registerLearnedCorrection(QString::fromUtf8(row.source), target, false));
        EXPECT_EQ(s.personalDictionary().contains(target), row.targetBecomesWord) << row.target;
    }
    // A learned word that is corrected away leaves the dictionary.
    ASSERT_TRUE(s.registerLearnedCorrection(QStringLiteral("kubernets"), QStringLiteral("Kubernetes"), false));
    EXPECT_FALSE(s.personalDictionary().contains(QStringLiteral("kubernets")));
}

// With the last argument true, registerLearnedCorrection queues a suggestion and leaves the
// corrections alone. The address and "ABC" from the sentence join it, which makes three. Accepting
// applies a suggestion by its kind and takes it off the queue, while ignoring just takes it off.
TEST(PersonalDictionaryStoreOperations, AcceptingAndIgnoringSuggestions)
{
    SignedIn t;
    auto& s = t.make();
    ASSERT_TRUE(s.registerLearnedCorrection(QStringLiteral("kuberneties"), QStringLiteral("Kubernetes"), true));
    s.autoLearnDictionaryTerms(QStringLiteral("Write to ana@example.com about ABC"));
    t.h.settle();
    EXPECT_TRUE(s.personalCorrections().isEmpty());  // nothing learned before the user agrees
    ASSERT_EQ(s.dictionarySuggestions().size(), 3);
    // The repeat still returns true: the result says that the pair was acceptable, not that a new
    // suggestion was queued.
    ASSERT_TRUE(s.registerLearnedCorrection(QStringLiteral("kuberneties"), QStringLiteral("Kubernetes"), true));
    t.h.settle();
    EXPECT_EQ(s.dictionarySuggestions().size(), 3);  // already queued

    // Ids are created with the suggestions, so the test looks them up by replacement text. If none
    // matches it returns a null id. The queue is searched afresh on each call because accepting
    // and ignoring shrink it.
    const auto idOf = [&](const QString& replacement) {
        for (const DictionarySuggestion& suggestion : s.dictionarySuggestions())
            if (suggestion.replacement == replacement)
                return suggestion.id;
        return QUuid();
    };
    s.acceptDictionarySuggestion(idOf(QStringLiteral("Kubernetes")));
    EXPECT_EQ(s.personalCorrections(), (QMap<QString, QString>{{QStringLiteral("kuberneties"), QStringLiteral("Kubernetes")}}));
    s.personalDictionary = sl({"ABC"});
    s.acceptDictionarySuggestion(idOf(QStringLiteral("ABC")));  // added meanwhile: one copy stays
    EXPECT_EQ(s.personalDictionary(), sl({"ABC"}));
    s.ignoreDictionarySuggestion(idOf(QStringLiteral("ana@example.com")));
    // An id that belongs to no suggestion is passed over without any effect on the words.
    s.acceptDictionarySuggestion(QUuid::createUuid());
    EXPECT_TRUE(s.dictionarySuggestions().isEmpty());
    EXPECT_EQ(s.personalDictionary(), sl({"ABC"}));

    // A correction without a source changes nothing and stays queued.
    const DictionarySuggestion sourceless{.kind = DictionarySuggestionKind::correction,
                                          .source = std::nullopt,
                                          .replacement = QStringLiteral("X"),
                                          .origin = DictionarySuggestionOrigin::correctionMonitor()};
    s.dictionarySuggestions = {sourceless};
    // The assigned copy carries the same id as sourceless, so this call does find the suggestion
    // and refuses it for its missing source.
    s.acceptDictionarySuggestion(sourceless.id);
    EXPECT_EQ(s.dictionarySuggestions().size(), 1);
}
