// The name tagger over word lists: which words of the lists are names, and where in a text a name
// is found. Small lists written here show the rules; the system's own lists are tried with the
// name capitalisation they serve (tests/text/ProperNounRecognizerTests.cpp).

#include "platform/WordListNameTagger.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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
    tagger->setUserNames(std::make_shared<const WordListNameTagger::Names>(WordListNameTagger::namesFromWrittenForms(userNames)));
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
