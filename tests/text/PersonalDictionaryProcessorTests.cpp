/*
 * Checks the personal dictionary stage from outside, by feeding it text and a term map and
 * comparing what comes back. The text tables go through runProcessor, which builds a new processor
 * per call and also collects the reported steps and the skip count, so no index is carried from
 * one row to the next. The last test keeps one processor across calls instead, because the reuse
 * of its index is what it examines. The phonetic key and signature functions are static and are
 * tested without a processor.
 */
#include "text/PersonalDictionaryProcessor.h"

#include "support/QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Maps each term to itself, so a match yields the spelling given here. QMap sorts by key and
// merges duplicates: the order of the list never reaches the processor, and the entry count equals
// the list size only while the terms are distinct.
QMap<QString, QString> dictionaryOf(const QStringList& terms)
{
    QMap<QString, QString> map;
    for (const QString& term : terms)
        map.insert(term, term);
    return map;
}

struct ProcessorRun {
    QString text;
    QStringList steps;
    int skips = 0;
};

// The callbacks hold references to the local run, so they are good only for the duration of this
// call. Clock and processor are local too, which makes each call start without a kept index.
ProcessorRun runProcessor(const QString& text, const PersonalDictionaryProcessor::Dictionary& dictionary, DictionaryMode mode)
{
    VirtualClock clock;
    PersonalDictionaryProcessor processor(clock);
    ProcessorRun run;
    run.text = processor.apply(
        text, dictionary, mode,
        [&](const QString& step, const QDateTime& start, const QDateTime& end) {
            // Equal times pass, so a step during which the clock does not move is accepted.
            EXPECT_LE(start, end);
            run.steps << step;
        },
        [&] { ++run.skips; });
    return run;
}

// A skip is reported in two situations. With mode none, no dictionary or an empty one, the stage
// does nothing and reports no step. With preserveExactOnly both steps run and the skip stands for
// the near-miss part alone, so a skip count of 1 does not imply an empty step list.
TEST(PersonalDictionaryProcessor, ModesDecideWhatRunsAndWhatIsReported)
{
    const QString text = QStringLiteral("kubernetis runs Kubernetes");
    const auto terms = dictionaryOf({QStringLiteral("Kubernetes")});
    struct Row {
        PersonalDictionaryProcessor::Dictionary dictionary;
        DictionaryMode mode;
        const char* expected;
        QStringList steps;
        int skips;
    };
    const QStringList both{QStringLiteral("dictionary_compile"), QStringLiteral("dictionary_apply")};
    // The misspelt first word tells the modes apart: it changes in the last row only, while the
    // exact term after it stays in all five.
    const Row rows[] = {
        {terms, DictionaryMode::none, "kubernetis runs Kubernetes", {}, 1},
        {std::nullopt, DictionaryMode::preserveAndNearMiss, "kubernetis runs Kubernetes", {}, 1},
        {QMap<QString, QString>{}, DictionaryMode::preserveAndNearMiss, "kubernetis runs Kubernetes", {}, 1},
        {terms, DictionaryMode::preserveExactOnly, "kubernetis runs Kubernetes", both, 1},
        {terms, DictionaryMode::preserveAndNearMiss, "Kubernetes runs Kubernetes", both, 0},
    };
    for (const Row& row : rows) {
        const ProcessorRun run = runProcessor(text, row.dictionary, row.mode);
        EXPECT_EQ(run.text, QString::fromUtf8(row.expected)) << toString(row.mode).toStdString();
        EXPECT_EQ(run.steps, row.steps) << toString(row.mode).toStdString();
        EXPECT_EQ(run.skips, row.skips) << toString(row.mode).toStdString();
    }
}

TEST(PersonalDictionaryProcessor, ReplacesNearMissesAndLeavesEverythingElse)
{
    const auto terms = dictionaryOf({QStringLiteral("Kubernetes"), QStringLiteral("Git"), QStringLiteral("Philipp"),
                                     QStringLiteral("Ploxen")});
    struct Row {
        const char* input;
        const char* expected;
    };
    // "ploxn" lacks one letter of its term and is corrected between plain whitespace, yet the same
    // letters stay as they are next to @, #, $ or an underscore and inside a web address.
    // "cubernetes" and "filip" are caught by sound: their phonetic keys equal those of their
    // terms, as the key table further down shows.
    const Row rows[] = {
        {"deploy kubernetis, now", "deploy Kubernetes, now"},           // close match keeps punctuation
        {"\"kubernetis\"!", "\"Kubernetes\"!"},
        {"cubernetes", "Kubernetes"},                                   // sound-alike, other first letter
        {"kubernetes stays", "kubernetes stays"},                        // distance 0: letter case is not touched
        {"filip called", "Philipp called"},                               // consonant skeleton
        {"GitHub and gitt", "GitHub and Git"},                            // "Git" inside GitHub is protected
        {"pl 2024 pl0xen", "pl 2024 Ploxen"},                             // too short; number; letters with a digit
        {"mail ploxn@x.de #ploxn $ploxn plox_n", "mail ploxn@x.de #ploxn $ploxn plox_n"},
        {"see https://ploxn.de or www.ploxn", "see https://ploxn.de or www.ploxn"},
        {"a  ploxn\tb\n\nploxn  ", "a  Ploxen\tb\n\nPloxen  "},          // whitespace copied exactly
    };
    for (const Row& row : rows)
        EXPECT_EQ(runProcessor(QString::fromUtf8(row.input), terms, DictionaryMode::preserveAndNearMiss).text,
                  QString::fromUtf8(row.expected))
            << row.input;
}

TEST(PersonalDictionaryProcessor, NearMissStepHasEntryAndTokenLimits)
{
    QStringList terms{QStringLiteral("Kubernetes")};
    // Starts from the one real term and fills up to exactly the limit. The fillers are numbered,
    // hence distinct, so the map built from the list has as many entries as the list.
    for (int i = 0; terms.size() < PersonalDictionaryProcessor::kNearMissEntryLimit; ++i)
        terms << QStringLiteral("zz%1").arg(i);
    const ProcessorRun atLimit = runProcessor(QStringLiteral("kubernetis"), dictionaryOf(terms), DictionaryMode::preserveAndNearMiss);
    EXPECT_EQ(atLimit.text, QStringLiteral("Kubernetes"));
    EXPECT_EQ(atLimit.skips, 0);
    // One entry above the limit switches the near-miss part off as a whole: the text comes back
    // unchanged and the skip is reported, rather than the first entries still being tried.
    terms << QStringLiteral("zzlast");
    const ProcessorRun overLimit = runProcessor(QStringLiteral("kubernetis"), dictionaryOf(terms), DictionaryMode::preserveAndNearMiss);
    EXPECT_EQ(overLimit.text, QStringLiteral("kubernetis"));
    EXPECT_EQ(overLimit.skips, 1);

    // Token 100 is examined, token 101 never is.
    QStringList words(99, QStringLiteral("x"));
    // 99 fillers put the two misspellings at positions 100 and 101. They are identical, so only
    // the position can explain why one is corrected and the other is not.
    const QString text = words.join(u' ') + QStringLiteral(" kubernetis kubernetis");
    const QString result =
        runProcessor(text, dictionaryOf({QStringLiteral("Kubernetes")}), DictionaryMode::preserveAndNearMiss).text;
    EXPECT_TRUE(result.endsWith(QStringLiteral(" Kubernetes kubernetis"))) << result.right(30).toStdString();
}

TEST(PersonalDictionaryProcessor, TiesGoToSmallerLengthDifferenceThenIndexOrder)
{
    // The terms pass through a QMap, so the order in which a row lists them is irrelevant; the
    // index order comes from the processor's own sorting.
    const auto run = [](const QStringList& terms, const char* token) {
        return runProcessor(QString::fromUtf8(token), dictionaryOf(terms), DictionaryMode::preserveAndNearMiss).text;
    };
    // One edit each: the term of equal length beats the longer one that comes first in the index.
    EXPECT_EQ(run({QStringLiteral("Datein"), QStringLiteral("Dateo")}, "datei"), QStringLiteral("Dateo"));
    // The same rule with the longer term winning: "dattei" has six letters like "Dattel", while
    // "Datei" has five. Shorter or longer does not matter, only the difference from the token.
    EXPECT_EQ(run({QStringLiteral("Dattel"), QStringLiteral("Datei")}, "dattei"), QStringLiteral("Dattel"));
    // A full tie keeps the index order: longer key first, then alphabetical.
    EXPECT_EQ(run({QStringLiteral("Datenbank"), QStringLiteral("Datenbanken")}, "datenbanke"), QStringLiteral("Datenbanken"));
    // Both terms differ from the token in one letter and have its length, so neither distance nor
    // length decides and the alphabet does.
    EXPECT_EQ(run({QStringLiteral("Hallo"), QStringLiteral("Halle")}, "hallx"), QStringLiteral("Halle"));
    // A smaller distance wins whatever the order.
    EXPECT_EQ(run({QStringLiteral("Kubernetes"), QStringLiteral("Kubernetis")}, "kubernetix"), QStringLiteral("Kubernetis"));
}

// The two keys differ in what they merge. In the first row the Cologne key turns the final "dt"
// into a single 2, while the skeleton keeps both letters. A leading vowel survives in both, as 0
// or as the letter itself ("Acker" gives 047 and akr); later vowels are dropped.
TEST(PersonalDictionaryProcessor, PhoneticKeysFollowTheRules)
{
    struct Row {
        const char* input;
        const char* cologne;
        const char* skeleton;
    };
    // Worked example for "Kubernetes": K 4, b 1, r 7, n 6, t 2, s 8 gives 417628. In "Cäsar" the C
    // and the s both give 8, and both stay because a vowel stands between them. Text without
    // letters has two empty keys; Cyrillic has no Cologne code, but its skeleton keeps the
    // letters.
    const Row rows[] = {
        {"Müller-Lüdenscheidt", "65752682", "mlrldnskdt"},
        {"Wikipedia", "3412", "fkpd"},
        {"Kubernetes", "417628", "kbrnts"},
        {"cubernetes", "417628", "kbrnts"},
        {"Philipp", "351", "flp"},
        {"filip", "351", "flp"},
        {"Christoph", "47823", "krstf"},
        {"Xaver", "4837", "ksfr"},
        {"Hexe", "048", "eks"},
        {"Acker", "047", "akr"},
        {"Straße", "8278", "strs"},
        {"Cäsar", "887", "ksr"},
        {"1234 - '", "", ""},
        {"ха", "", "ха"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PersonalDictionaryProcessor::colognePhoneticKey(QString::fromUtf8(row.input)), QString::fromUtf8(row.cologne))
            << row.input;
        EXPECT_EQ(PersonalDictionaryProcessor::consonantSkeletonKey(QString::fromUtf8(row.input)), QString::fromUtf8(row.skeleton))
            << row.input;
    }
}

TEST(PersonalDictionaryProcessor, SignatureIsStableAndOrderFree)
{
    // An empty dictionary hashes no bytes, so the signature is the FNV offset basis itself.
    EXPECT_EQ(PersonalDictionaryProcessor::stableDictionarySignature({}), 0xcbf29ce484222325ull);
    QMap<QString, QString> first{{QStringLiteral("Ploxen"), QStringLiteral("Ploxen")}, {QStringLiteral("Git"), QStringLiteral("Git")}};
    QMap<QString, QString> second;
    second.insert(QStringLiteral("Git"), QStringLiteral("Git"));
    second.insert(QStringLiteral("Ploxen"), QStringLiteral("Ploxen"));
    EXPECT_EQ(PersonalDictionaryProcessor::stableDictionarySignature(first),
              PersonalDictionaryProcessor::stableDictionarySignature(second));
    // FNV-1a of "a" 0xff "b" 0xfe, worked out by hand from the published constants.
    std::uint64_t expected = 0xcbf29ce484222325ull;
    // 0xff follows the key and 0xfe the value. Neither byte occurs in valid UTF-8, so they mark
    // the borders without being mistaken for text. FNV-1a needs the xor before the multiplication,
    // and the product wraps modulo 2^64.
    for (std::uint8_t byte : {std::uint8_t('a'), std::uint8_t(0xff), std::uint8_t('b'), std::uint8_t(0xfe)}) {
        expected ^= byte;
        expected *= 0x100000001b3ull;
    }
    EXPECT_EQ(PersonalDictionaryProcessor::stableDictionarySignature({{QStringLiteral("a"), QStringLiteral("b")}}), expected);
    // The key is the same and the value differs: the replacement text has to count towards the
    // signature as well.
    EXPECT_NE(PersonalDictionaryProcessor::stableDictionarySignature({{QStringLiteral("a"), QStringLiteral("c")}}), expected);
}

TEST(PersonalDictionaryProcessor, ProtectedTermsComeBackExactly)
{
    // Terms that contain each other, digits, or look like the protection marks themselves.
    const auto terms = dictionaryOf({QStringLiteral("GitHub"), QStringLiteral("Git"), QStringLiteral("0"),
                                     QStringLiteral("___DICT_TERM_0___"), QStringLiteral("C++")});
    // The bare "0" would also match a digit inside a mark such as ___DICT_TERM_0___, so marks put
    // in for one term must not be searched again for another. "Gitx" is one letter away from "Git"
    // but contains it exactly, and therefore stays even in the near-miss mode.
    const QString text = QStringLiteral("GitHub Git 0 10 ___DICT_TERM_0___ C++ Gitx");
    for (DictionaryMode mode : {DictionaryMode::preserveExactOnly, DictionaryMode::preserveAndNearMiss})
        EXPECT_EQ(runProcessor(text, terms, mode).text, text) << toString(mode).toStdString();
}

// Sharing one processor is essential here; with runProcessor each call would build its index anew
// and a stale one could not show. The calls depend on their order: same dictionary again, then
// other terms, then the same key with another value.
TEST(PersonalDictionaryProcessor, TheKeptIndexServesOnlyAnEqualDictionary)
{
    VirtualClock clock;
    const PersonalDictionaryProcessor processor(clock);
    const auto run = [&](const QStringList& terms) {
        return processor.apply(QStringLiteral("ploxn and kubernetis"), dictionaryOf(terms), DictionaryMode::preserveAndNearMiss);
    };
    EXPECT_EQ(run({QStringLiteral("Kubernetes")}), QStringLiteral("ploxn and Kubernetes"));
    EXPECT_EQ(run({QStringLiteral("Kubernetes")}), QStringLiteral("ploxn and Kubernetes"));
    // An index left from the calls before would correct "kubernetis" again and leave "ploxn"
    // alone, the reverse of what is expected.
    EXPECT_EQ(run({QStringLiteral("Ploxen")}), QStringLiteral("Ploxen and kubernetis"));
    QMap<QString, QString> changed = dictionaryOf({QStringLiteral("Ploxen")});
    changed[QStringLiteral("Ploxen")] = QStringLiteral("PLOXEN");  // same key, new replacement
    // Comparing the keys alone would not notice this change and would return the old spelling
    // "Ploxen".
    EXPECT_EQ(processor.apply(QStringLiteral("ploxn"), changed, DictionaryMode::preserveAndNearMiss), QStringLiteral("PLOXEN"));
}

}  // namespace
}  // namespace ploxen
