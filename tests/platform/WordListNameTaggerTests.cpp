// The name tagger over word lists: which words of the lists are names, and where in a text a name
// is found. Small lists written here show the rules; the system's own lists are tried with the
// name capitalisation they serve (tests/text/ProperNounRecognizerTests.cpp).

#include "platform/WordListNameTagger.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

using namespace ploxen;

namespace {

using NameKind = NameTagger::NameKind;

// Both lists as Debian writes them: one word a line, possessives as words of their own.
struct SmallWordLists {
    QTemporaryDir dir;
    WordListNameTagger::WordListFiles files{dir.filePath(QStringLiteral("english")), dir.filePath(QStringLiteral("german"))};

    SmallWordLists()
    {
        write(files.english, {"Anna", "Anna's", "Berlin", "Berlin's", "Toyota", "Toyota's", "Will", "Will's", "will",
                              "will's", "Mark", "Mark's", "mark", "China", "China's", "china", "Ltd", "Calvinistic",
                              "Albert", "Albert's", "Monday", "Monday's", "Eco", "Eco's", "Al", "Al's", "McDonald",
                              "McDonald's", "Jean", "Jean's", "Paul", "Paul's", "Zürich", "Zürich's", "Hals", "Hals's",
                              "meeting", "the"});
        write(files.german, {"Haus", "albert", "ob", "die", "hals"});
    }
    static void write(const QString& path, std::initializer_list<const char*> lines)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const char* line : lines)
            file.write(QByteArray(line) + "\n");
    }
};

// The words of `text` the tagger finds, each as it stands in the text.
QStringList found(const WordListNameTagger& tagger, const QString& text, const std::optional<QString>& language = std::nullopt)
{
    QStringList words;
    for (const NameTagger::TaggedName& name : tagger.taggedNames(text, language))
        words << text.mid(name.start, name.end - name.start);
    return words;
}

std::unique_ptr<WordListNameTagger> taggerOver(const SmallWordLists& lists, const QStringList& userNames = {})
{
    auto tagger = std::make_unique<WordListNameTagger>();
    const auto lexicon = WordListNameTagger::lexiconFromWordLists(lists.files);
    EXPECT_TRUE(lexicon.ok()) << lexicon.error().toStdString();
    if (lexicon.ok())
        tagger->setLexicon(lexicon.value());
    tagger->setUserNames(std::make_shared<const WordListNameTagger::Names>(
        WordListNameTagger::namesFromWrittenForms(userNames, lexicon.ok() ? lexicon.value().get() : nullptr)));
    return tagger;
}

}  // namespace

// Only a word the English list holds capitalised, with its possessive, and neither list holds in
// lower case, is a name.
TEST(WordListNameTagger, TheListsNameOnlyWordsHeldCapitalisedThatNeitherListHoldsInLowerCase)
{
    SmallWordLists lists;
    const auto tagger = taggerOver(lists);
    const struct {
        const char* word;
        bool name;
    } cases[] = {
        {"anna", true}, {"berlin", true}, {"toyota", true}, {"zürich", true},
        {"will", false},         // an English word in lower case too
        {"mark", false}, {"china", false},
        {"albert", false},       // a German word in lower case ("er albert")
        {"hals", false},
        {"ltd", false},          // no possessive: an abbreviation
        {"calvinistic", false},  // no possessive: an adjective
        {"monday", false},       // a day, no name of a person, place or organisation
        {"eco", false},          // a prefix in small letters
        {"al", false},           // shorter than three letters
        {"mcdonald", false},     // capitals inside: the tagger could not write it
        {"haus", false},         // a German noun, in no English list
        {"meeting", false},
    };
    for (const auto& c : cases) {
        const QString text = QStringLiteral("we saw %1 today").arg(QString::fromUtf8(c.word));
        EXPECT_EQ(found(*tagger, text), c.name ? QStringList{QString::fromUtf8(c.word)} : QStringList{}) << c.word;
    }
}

// Where a known name stands in a text, and where it does not count.
TEST(WordListNameTagger, ANameIsAWholeWordOfProseInEnglishOrGermanText)
{
    SmallWordLists lists;
    const auto tagger = taggerOver(lists);
    const struct {
        const char* text;
        std::optional<QString> language;
        QStringList names;
    } cases[] = {
        {"anna met paul in berlin", std::nullopt, {"anna", "paul", "berlin"}},
        {"Anna met PAUL in Berlin", QStringLiteral("en"), {"Anna", "PAUL", "Berlin"}},  // case is ignored
        {"ich habe anna in berlin getroffen", QStringLiteral("de"), {"anna", "berlin"}},
        // Punctuation around a word, an apostrophe's ending, hyphenated parts.
        {"(anna), \"berlin\"! anna's car, the berlin-based firm, jean-paul", std::nullopt,
         {"anna", "berlin", "anna", "berlin", "jean", "paul"}},
        // Inside other words, or code, addresses and names of things in programs.
        {"annabel berliner banana", std::nullopt, {}},
        {"anna@berlin.de berlin.txt /home/anna anna_id annaCount berlin2 #berlin @anna $anna", std::nullopt, {}},
        // Another language: its everyday words may look like names in an English list.
        {"anna va à berlin", QStringLiteral("fr"), {}},
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (const QString& name : c.names)
            expected << name;
        EXPECT_EQ(found(*tagger, QString::fromUtf8(c.text), c.language), expected) << c.text;
    }
}

// The well-known names of several words are found whole, in any language, and only with single
// spaces and no mark between their words; a small word inside keeps its case.
TEST(WordListNameTagger, ANameOfSeveralWordsIsFoundWholeAndOnlyWhenItsWordsStandTogether)
{
    const WordListNameTagger tagger;  // no word lists: only the well-known names
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"we flew to new york", {"new york"}},
        {"the new york times wrote", {"new york times"}},
        {"wir fliegen nach los angeles und san francisco", {"los angeles", "san francisco"}},
        {"a letter to the united nations.", {"united nations"}},
        {"carnival in rio de janeiro", {"rio", "janeiro"}},
        {"a coca-cola in baden-württemberg", {"coca", "cola", "baden", "württemberg"}},
        {"new, york", {}},
        {"new  york", {}},
        {"new\nyork", {}},
        {"new york-based", {}},
        {"a new yorker", {}},
        {"the new yorkshire", {}},
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (const QString& name : c.names)
            expected << name;
        EXPECT_EQ(found(tagger, QString::fromUtf8(c.text), QStringLiteral("fr")), expected) << c.text;
    }
}

// The user's own names count in every language; one the lists hold as an everyday word does not,
// and neither does a form the tagger could not write.
TEST(WordListNameTagger, TheUsersNamesCountUnlessTheyAreEverydayWords)
{
    SmallWordLists lists;
    const QStringList dictionary{"Ploxen", "Kowalczyk", "Jonas Weber", "Ludwig van Beethoven", "Will", "Meeting",
                                 "OpenAI", "kubectl", "Bo", "Jean-Luc"};
    const auto tagger = taggerOver(lists, dictionary);
    EXPECT_EQ(found(*tagger, QStringLiteral("ploxen and kowalczyk met jonas weber at the meeting"), QStringLiteral("fr")),
              (QStringList{"ploxen", "kowalczyk", "jonas weber"}));
    EXPECT_EQ(found(*tagger, QStringLiteral("will you play ludwig van beethoven")), (QStringList{"ludwig", "beethoven"}));
    EXPECT_EQ(found(*tagger, QStringLiteral("openai and kubectl with bo and jean-luc")), (QStringList{"jean", "luc"}));

    // Without the word lists there is nothing to tell an everyday word: the user's names all count.
    WordListNameTagger withoutLists;
    withoutLists.setUserNames(
        std::make_shared<const WordListNameTagger::Names>(WordListNameTagger::namesFromWrittenForms(dictionary)));
    EXPECT_EQ(found(withoutLists, QStringLiteral("will you ask kowalczyk")), (QStringList{"will", "kowalczyk"}));
}

TEST(WordListNameTagger, AListThatCannotBeReadIsAnErrorThatNamesIt)
{
    SmallWordLists lists;
    WordListNameTagger::WordListFiles missingGerman = lists.files;
    missingGerman.german = lists.dir.filePath(QStringLiteral("no-such-list"));
    const auto lexicon = WordListNameTagger::lexiconFromWordLists(missingGerman);
    ASSERT_FALSE(lexicon.ok());
    EXPECT_TRUE(lexicon.error().contains(QStringLiteral("German"))) << lexicon.error().toStdString();
    EXPECT_TRUE(lexicon.error().contains(missingGerman.german)) << lexicon.error().toStdString();
}

// However a list's lines end, the same names and everyday words come of it: a last line without
// its end, Windows line ends, empty lines, and an empty German list.
TEST(WordListNameTagger, ListsReadTheSameWhateverTheirLineEnds)
{
    const struct {
        const char* name;
        QByteArray english;
        QByteArray german;
    } cases[] = {
        {"line ends", "Anna\nAnna's\nWill\nWill's\nwill\n", "ob\n"},
        {"no last line end", "Anna\nAnna's\nWill\nWill's\nwill", "ob"},
        {"Windows line ends", "Anna\r\nAnna's\r\nWill\r\nWill's\r\nwill\r\n", "ob\r\n"},
        {"empty lines, empty German list", "\nAnna\n\n\nAnna's\nWill\nWill's\nwill\n\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const WordListNameTagger::WordListFiles files{dir.filePath(QStringLiteral("english")), dir.filePath(QStringLiteral("german"))};
        for (const auto& [path, bytes] : {std::pair{files.english, c.english}, std::pair{files.german, c.german}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        const auto lexicon = WordListNameTagger::lexiconFromWordLists(files);
        ASSERT_TRUE(lexicon.ok()) << lexicon.error().toStdString();
        WordListNameTagger tagger;
        tagger.setLexicon(lexicon.value());
        EXPECT_EQ(found(tagger, QStringLiteral("anna and will met")), QStringList{"anna"});
        EXPECT_TRUE(lexicon.value()->isEverydayWord(QStringLiteral("will")));
        EXPECT_EQ(lexicon.value()->isEverydayWord(QStringLiteral("ob")), !c.german.isEmpty());
    }
}

// The system's lists are kept as hashes, not as their words, and reading them leaves nothing
// behind in the allocator: the words as strings took 2 MB, and the reading left 1.5 MB more
// resident in pieces the allocator could not hand back, at rest for as long as the application ran.
TEST(WordListNameTagger, TheSystemsListsAreKeptAsHashesAndTheirReadingLeavesNothingBehind)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#endif
    const WordListNameTagger::WordListFiles files = WordListNameTagger::WordListFiles::system();
    if (!QFile::exists(files.english) || !QFile::exists(files.german))
        GTEST_SKIP() << "the system's word lists are not installed (scripts/bootstrap installs wamerican and wngerman)";
    // In MB: the heap in use, and the process's resident anonymous memory.
    const auto inUse = [] {
        const struct mallinfo2 m = ::mallinfo2();
        return double(m.uordblks + m.hblkhd) / (1 << 20);
    };
    const auto residentAnonymous = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1.0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("RssAnon:"))
                return line.mid(8).trimmed().split(' ').front().toDouble() / 1024;
        return -1.0;
    };
    ::malloc_trim(0);
    const double inUseBefore = inUse();
    const double residentBefore = residentAnonymous();
    const auto lexicon = WordListNameTagger::lexiconFromWordLists(files);
    ::malloc_trim(0);
    const double kept = inUse() - inUseBefore;
    const double resident = residentAnonymous() - residentBefore;
    ASSERT_TRUE(lexicon.ok()) << lexicon.error().toStdString();
    ASSERT_GE(residentBefore, 0);
    WordListNameTagger tagger;
    tagger.setLexicon(lexicon.value());
    EXPECT_EQ(found(tagger, QStringLiteral("we met anna and jonas in berlin"), QStringLiteral("en")),
              (QStringList{"anna", "jonas", "berlin"}));
    EXPECT_TRUE(lexicon.value()->isEverydayWord(QStringLiteral("schnell")));
    // Some 320,000 everyday words at 4 bytes and 8,000 names at 8.
    EXPECT_LT(kept, 1.5) << "MB in use for the lexicon";
    EXPECT_LT(resident - kept, 0.5) << "MB resident beyond the lexicon, left by the reading";
}

// The names alone tag as the whole lexicon does; only the judging of the user's names needs the
// everyday words, and without them every one of the user's names counts.
TEST(WordListNameTagger, TheNamesAloneTagAsTheWholeLexiconDoes)
{
    SmallWordLists lists;
    const auto lexicon = WordListNameTagger::lexiconFromWordLists(lists.files);
    ASSERT_TRUE(lexicon.ok()) << lexicon.error().toStdString();
    ASSERT_TRUE(lexicon.value()->hasEverydayWords());
    const std::shared_ptr<const WordListNameTagger::Lexicon> names = lexicon.value()->namesOnly();
    EXPECT_FALSE(names->hasEverydayWords());
    EXPECT_FALSE(names->isEverydayWord(QStringLiteral("will")));
    EXPECT_EQ(names->nameCount(), lexicon.value()->nameCount());
    WordListNameTagger whole;
    whole.setLexicon(lexicon.value());
    WordListNameTagger alone;
    alone.setLexicon(names);
    for (const char* said : {"we saw anna in berlin and zürich", "will mark come to china", "the toyota of jean-paul"}) {
        const QString text = QString::fromUtf8(said);
        EXPECT_EQ(found(alone, text), found(whole, text)) << said;
    }
    const QStringList dictionary{"Kowalczyk", "Will", "Jonas Weber"};
    EXPECT_EQ(WordListNameTagger::namesFromWrittenForms(dictionary, lexicon.value().get()).size(), 2) << "Will is an everyday word";
    EXPECT_EQ(WordListNameTagger::namesFromWrittenForms(dictionary, names.get()).size(), 3);
}
