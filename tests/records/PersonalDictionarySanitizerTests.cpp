/*
 * Checks the rules that decide which words stay in a personal dictionary. One function judges
 * whether a word is distinctive enough, and the snapshot uses that verdict to drop plain words
 * that were added automatically while keeping those added by hand. Another judges whether a
 * learned correction is believable, and the last merges and cleans entries bound to an app or
 * project. Lengths are counted in characters as a reader sees them, not in code units, which many
 * of the cases are there to prove.
 */
#include "records/PersonalDictionarySanitizer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

using S = PersonalDictionarySanitizer;

// A word needs two characters after trimming. It then passes if it has a digit or a joining sign
// such as "-" or "@", if it is short and has no lower-case letter, or if a capital follows its
// first character. "DeVries" passes by its V, while "Berlin" has a capital only at the start and
// fails all of these.
TEST(PersonalDictionarySanitizer, HighSignalTerms)
{
    struct Case {
        QString word;
        bool expected;
    };
    const Case cases[] = {
        {QStringLiteral("x"), false},
        {QStringLiteral("  @ "), false},            // one character after trimming
        {QStringLiteral("👍"), false},                // one character, two code units
        {QStringLiteral("a@b"), true},
        {QStringLiteral("R2"), true},
        {QStringLiteral("abc\u0663"), true},         // an Arabic-Indic digit is a decimal digit
        {QStringLiteral("e-mail"), true},
        {QStringLiteral("snake_case"), true},
        {QStringLiteral("x+y"), true},
        {QStringLiteral("v.2"), true},
        {QStringLiteral("HTML"), true},
        {QStringLiteral("\tHTML\n"), true},
        {QStringLiteral("ÄÖÜ"), true},
        {QStringLiteral("A\u0308O\u0308"), true},   // decomposed, still two characters
        {QStringLiteral("ABCDEFG"), true},          // too long for an acronym, but inner capitals
        {QStringLiteral("!!"), true},               // short, no cased letter
        {QStringLiteral("👍👍"), true},
        {QStringLiteral("こんにちは"), true},        // five characters of a script without case
        {QStringLiteral("!!!!!!!"), false},         // seven characters without case
        {QStringLiteral("こんにちはです"), false},
        {QStringLiteral("camelCase"), true},
        {QStringLiteral("DeVries"), true},
        {QStringLiteral("Berlin"), false},
        {QStringLiteral("berlin"), false},
        {QStringLiteral("meeting"), false},
        {QStringLiteral("Éclair"), false},          // a capital only at the start
        {QStringLiteral("Ab"), false},              // short but has a lower-case letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(S::isHighSignalDictionaryTerm(c.word), c.expected) << c.word.toStdString();
}

// A word is removed only when its lower-cased form is among the automatic keys and it is not
// high-signal. "Berlin" meets both conditions and goes. "camelCase" is automatic but distinctive,
// so word and key stay. "hello" is plain but not automatic, so it stays without a key. "old"
// belongs to no word and its key is dropped.
TEST(PersonalDictionarySanitizer, SnapshotRemovesAutomaticNoiseAndKeepsTheRest)
{
    const auto snapshot = S::sanitizedDictionarySnapshot(
        {QStringLiteral("Berlin"), QStringLiteral("camelCase"), QStringLiteral("hello")},
        {QStringLiteral("berlin"), QStringLiteral("camelcase"), QStringLiteral("old")});
    EXPECT_EQ(snapshot.kept, (QStringList{QStringLiteral("camelCase"), QStringLiteral("hello")}));
    EXPECT_EQ(snapshot.removed, QStringList{QStringLiteral("Berlin")});
    EXPECT_EQ(snapshot.cleanedAutoKeys, QSet<QString>{QStringLiteral("camelcase")});
}

TEST(PersonalDictionarySanitizer, SnapshotEdgeCases)
{
    struct Case {
        const char* name;
        QStringList words;
        QSet<QString> autoKeys;
        // Filled in the order kept, removed, cleanedAutoKeys.
        DictionarySanitizationSnapshot expected;
    };
    // In the duplicates case all three spellings share the key "berlin". "BERLIN" is high-signal
    // and stays, and the key survives because of it, although the other two spellings are removed.
    const Case cases[] = {
        {"hand-added plain word stays and gives no key", {QStringLiteral("meeting")}, {},
         {{QStringLiteral("meeting")}, {}, {}}},
        {"hand-added high-signal word gives no automatic key", {QStringLiteral("R2D2")}, {QStringLiteral("other")},
         {{QStringLiteral("R2D2")}, {}, {}}},
        {"empty list", {}, {QStringLiteral("a"), QStringLiteral("b")}, {}},
        {"duplicates are handled one by one", {QStringLiteral("Berlin"), QStringLiteral("berlin"), QStringLiteral("BERLIN")},
         {QStringLiteral("berlin")},
         {{QStringLiteral("BERLIN")}, {QStringLiteral("Berlin"), QStringLiteral("berlin")}, {QStringLiteral("berlin")}}},
        // The key is the lower-cased word as stored, untrimmed: " r2 " is not the automatic "r2".
        {"key is not trimmed", {QStringLiteral(" R2 ")}, {QStringLiteral("r2")}, {{QStringLiteral(" R2 ")}, {}, {}}},
    };
    for (const Case& c : cases) {
        const auto snapshot = S::sanitizedDictionarySnapshot(c.words, c.autoKeys);
        EXPECT_EQ(snapshot.kept, c.expected.kept) << c.name;
        EXPECT_EQ(snapshot.removed, c.expected.removed) << c.name;
        EXPECT_EQ(snapshot.cleanedAutoKeys, c.expected.cleanedAutoKeys) << c.name;
    }
}

// Rejects pairs that look like unfinished typing and not like a misspelling. Case is ignored;
// equal words, empty words and pairs where one begins with the other are refused in either
// direction. A shared ending is refused only up to a length difference of two: "ing" and "going"
// differ by 5 - 3 = 2 and fail, "ng" and "going" by 5 - 2 = 3 and pass.
TEST(PersonalDictionarySanitizer, PlausibleLearnedCorrections)
{
    struct Case {
        QString source;
        QString corrected;
        bool expected;
    };
    const Case cases[] = {
        {QStringLiteral("teh"), QStringLiteral("the"), true},
        {QStringLiteral("Teh"), QStringLiteral("THE"), true},
        {QStringLiteral("cat"), QStringLiteral("cats"), false},       // extension
        {QStringLiteral("cats"), QStringLiteral("cat"), false},       // truncation
        {QStringLiteral("kube"), QStringLiteral("Kubernetes"), false}, // extension, however long
        {QStringLiteral("ing"), QStringLiteral("going"), false},      // suffix, two letters longer
        {QStringLiteral("ng"), QStringLiteral("going"), true},        // suffix, three letters longer
        {QStringLiteral("going"), QStringLiteral("ing"), false},
        {QStringLiteral("going"), QStringLiteral("ng"), true},
        {QStringLiteral("Apple"), QStringLiteral("apple"), false},    // case only
        {QStringLiteral(""), QStringLiteral("the"), false},
        {QStringLiteral("teh"), QStringLiteral(""), false},
        {QStringLiteral("caf\u00E9"), QStringLiteral("cafe\u0301"), false},  // the same word, composed differently
        {QStringLiteral("a"), QStringLiteral("🇩🇪a"), false},          // one character longer, though four code units
        {QStringLiteral("q"), QStringLiteral("q\u0301x"), true},      // "q" is not a whole first character here
    };
    for (const Case& c : cases)
        EXPECT_EQ(S::isPlausibleLearnedCorrection(c.source, c.corrected), c.expected)
            << c.source.toStdString() << " -> " << c.corrected.toStdString();
}

namespace {

// Without a displayName the scope is stored with none, which suits the cases where only kind,
// identifier and words matter.
ScopedDictionaryEntry makeScopedEntry(DictationVocabularyScopeKind kind, const QString& identifier, QStringList words,
                            std::optional<QString> displayName = std::nullopt)
{
    return ScopedDictionaryEntry(DictationVocabularyScope::stored(kind, identifier, std::move(displayName)), std::move(words));
}

}  // namespace

// "com.a" and " COM.A " count as one identifier, because outer whitespace and case are ignored.
// The first entry supplies the scope, so the display name "A" wins over "Other". Words are joined
// in order: "BETA" repeats "beta" and is dropped, and " gamma " is trimmed and added at the end.
TEST(PersonalDictionarySanitizer, ScopedEntriesMergeByIdKeepingTheFirstScope)
{
    const auto app = DictationVocabularyScopeKind::app;
    const auto result = S::sanitizedScopedDictionaryEntries({
        makeScopedEntry(app, QStringLiteral("com.a"), {QStringLiteral("Alpha"), QStringLiteral("beta")}, QStringLiteral("A")),
        makeScopedEntry(app, QStringLiteral(" COM.A "), {QStringLiteral("BETA"), QStringLiteral(" gamma ")}, QStringLiteral("Other")),
    });
    // Has to be an ASSERT, since the lines below index the first element.
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].scope(), DictationVocabularyScope::stored(app, QStringLiteral("com.a"), QStringLiteral("A")));
    EXPECT_EQ(result[0].words, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
}

TEST(PersonalDictionarySanitizer, ScopedEntriesCleaningCases)
{
    const auto app = DictationVocabularyScopeKind::app;
    const auto project = DictationVocabularyScopeKind::project;
    struct Case {
        const char* name;
        QList<ScopedDictionaryEntry> input;
        QList<ScopedDictionaryEntry> expected;
    };
    // An entry needs both a non-blank identifier and at least one non-blank word to survive. Of
    // words that differ only in case the first spelling is kept, so " Foo " and "foo" leave "Foo".
    // The kind is part of the key, which keeps an app and a project with the same identifier
    // apart.
    const Case cases[] = {
        {"words trimmed, repeats and blanks dropped",
         {makeScopedEntry(app, QStringLiteral("x"), {QStringLiteral(" Foo "), QStringLiteral("foo"), QString()})},
         {makeScopedEntry(app, QStringLiteral("x"), {QStringLiteral("Foo")})}},
        {"blank identifier dropped", {makeScopedEntry(app, QStringLiteral(" \n"), {QStringLiteral("word")})}, {}},
        {"all-blank words dropped", {makeScopedEntry(app, QStringLiteral("x"), {QStringLiteral("  "), QString()})}, {}},
        {"empty input", {}, {}},
        {"same identifier, other kind stays apart",
         {makeScopedEntry(app, QStringLiteral("id"), {QStringLiteral("a")}), makeScopedEntry(project, QStringLiteral("id"), {QStringLiteral("a")})},
         {makeScopedEntry(app, QStringLiteral("id"), {QStringLiteral("a")}), makeScopedEntry(project, QStringLiteral("id"), {QStringLiteral("a")})}},
        // A key keeps the place where it first appeared even when its first entry brought no words.
        {"order of first appearance",
         {makeScopedEntry(app, QStringLiteral("first"), {}), makeScopedEntry(app, QStringLiteral("second"), {QStringLiteral("b")}),
          makeScopedEntry(app, QStringLiteral("FIRST"), {QStringLiteral("a")})},
         {makeScopedEntry(app, QStringLiteral("first"), {QStringLiteral("a")}), makeScopedEntry(app, QStringLiteral("second"), {QStringLiteral("b")})}},
    };
    // Comparing whole lists checks the order of entries and words too, not just their presence.
    for (const Case& c : cases)
        EXPECT_EQ(S::sanitizedScopedDictionaryEntries(c.input), c.expected) << c.name;
}
