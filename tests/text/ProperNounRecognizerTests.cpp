/*
 * Tests the capitalisation of names at two levels. The first tests call
 * ProperNounRecognizer::normalize with in-memory language and name sources, which fixes the
 * trimming and the raising of first letters. The fixture further down sends whole sentences
 * through the polisher's deterministic cleanup, with a tagger fed from the installed word lists
 * and a small user dictionary. Its tables balance both sides: names that have to be raised, and
 * everyday words, German words and code that must not be.
 */
#include "text/ProperNounRecognizer.h"

#include "platform/WordListNameTagger.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
#include "text/TextPolisher.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Records the language it was handed, so the test sees the recogniser's answer reach the tagger.
class LanguageRecordingTagger final : public NameTagger {
public:
    // Const in the interface, hence the mutable member. Only the language of the latest call is
    // kept; the names themselves come from the inner tagger.
    QList<TaggedName> taggedNames(const QString& text, const std::optional<QString>& language) const override
    {
        seenLanguage = language;
        return inner.taggedNames(text, language);
    }
    InMemoryNameTagger inner;
    mutable std::optional<QString> seenLanguage;
};

TEST(ProperNounRecognizer, CapitalisesTaggedNamesWordByWord)
{
    InMemoryLanguageRecognizer recognizer(QStringLiteral("en"));
    LanguageRecordingTagger tagger;
    tagger.inner.addName(QStringLiteral("new york"), NameTagger::NameKind::placeName);
    tagger.inner.addName(QStringLiteral("anna"), NameTagger::NameKind::personalName);
    tagger.inner.addName(QStringLiteral("NEW york"), NameTagger::NameKind::placeName);
    // The outer spaces go and each word of a tagged name gets its capital: "new york" becomes "New
    // York", not "New york".
    EXPECT_EQ(ProperNounRecognizer::normalize(QStringLiteral("  anna flies to new york  "), recognizer, tagger),
              QStringLiteral("Anna flies to New York"));
    // The answer "en" was set on the recogniser only, so finding it here shows that normalize
    // asked the recogniser and passed the answer on.
    EXPECT_EQ(tagger.seenLanguage, QStringLiteral("en"));
    // Only first letters are raised; nothing is lowered.
    EXPECT_EQ(ProperNounRecognizer::normalize(QStringLiteral("visit NEW york"), recognizer, tagger), QStringLiteral("visit NEW York"));
}

TEST(ProperNounRecognizer, BlankTextsStayAndOtherTextsAreTrimmed)
{
    InMemoryLanguageRecognizer recognizer;
    InMemoryNameTagger tagger;
    // Blank text is returned with its spaces, although other text loses the outer ones. Trimming
    // first and returning early afterwards would break this.
    EXPECT_EQ(ProperNounRecognizer::normalize(QStringLiteral("   "), recognizer, tagger), QStringLiteral("   "));
    // QString compares null and empty as equal, so this accepts either of them.
    EXPECT_EQ(ProperNounRecognizer::normalize(QString(), recognizer, tagger), QString());
    EXPECT_EQ(ProperNounRecognizer::normalize(QStringLiteral(" kein name hier "), recognizer, tagger), QStringLiteral("kein name hier"));
    // With the system's own components the result depends on the machine, so the text contains no
    // name and only the trimming is checked.
    EXPECT_EQ(ProperNounRecognizer::normalize(QStringLiteral(" real tagger "), LanguageRecognizer::system(), NameTagger::system()),
              QStringLiteral("real tagger"));
}

// The system's word lists, read once for the binary; none where they are not installed.
std::shared_ptr<const WordListNameTagger::Lexicon> systemLexicon(QString* whyNot)
{
    // A function-local static is initialised once, on the first call, and the outcome is kept
    // whether it succeeded or not. After a failure each later caller gets the same reason and a
    // null pointer, without another attempt to read the files.
    static const auto lexicon = WordListNameTagger::lexiconFromWordLists(WordListNameTagger::WordListFiles::system());
    if (!lexicon.ok()) {
        *whyNot = lexicon.error();
        return nullptr;
    }
    return lexicon.value();
}

// Stage 0 of a dictation, as the application's polisher runs it with the system's word lists and
// the user's dictionary.
class SystemWordListNames : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so tagger and polisher are new every time,
    // while the costly lexicon is shared.
    void SetUp() override
    {
        QString whyNot;
        const auto lexicon = systemLexicon(&whyNot);
        if (!lexicon)
            PLOXEN_MISSING_REAL_COMPONENT() << "word lists (wamerican, wngerman): " << whyNot.toStdString();
        tagger->setLexicon(lexicon);
        // Two of these entries are plain names. The third is also an everyday word, which lets a
        // later table check that being in the dictionary does not suffice to raise it.
        tagger->setUserNames(std::make_shared<const WordListNameTagger::Names>(
            WordListNameTagger::namesFromWrittenForms({QStringLiteral("Ploxen"), QStringLiteral("Kowalczyk"), QStringLiteral("Apple")})));
        TextPolisher::Services services;
        // The only service that is set. The deterministic cleanup tested here gets by without a
        // model or a scheduler.
        services.nameTagger = tagger;
        polisher = std::make_unique<TextPolisher>(std::move(services));
    }

    struct Case {
        const char* said;
        const char* written;
    };
    void expectStageZero(std::initializer_list<Case> cases)
    {
        // The cleanup also raises the start of a sentence and adds the closing mark, so the
        // expected texts contain both. What the tables say about names therefore shows in the
        // words inside a sentence.
        for (const Case& c : cases)
            EXPECT_EQ(polisher->applyDeterministicCleanup(QString::fromUtf8(c.said), false, false), QString::fromUtf8(c.written)) << c.said;
    }

    // Created with the fixture and filled in SetUp. The polisher shares ownership of it, so both
    // work on the same lexicon and user names.
    std::shared_ptr<WordListNameTagger> tagger = std::make_shared<WordListNameTagger>();
    std::unique_ptr<TextPolisher> polisher;
};

TEST_F(SystemWordListNames, PeoplePlacesAndOrganisationsGetTheirCapitals)
{
    // Names of several words are raised as a whole, and a possessive ending does not prevent a
    // match. In "berlin was cold" the capital would come from the sentence start anyway.
    expectStageZero({
        {"i met anna in berlin", "I met Anna in Berlin."},
        {"we drove from hamburg to munich with thomas and julia", "We drove from Hamburg to Munich with Thomas and Julia."},
        {"sarah bought a toyota in vienna", "Sarah bought a Toyota in Vienna."},
        {"the debian servers at microsoft run linux", "The Debian servers at Microsoft run Linux."},
        {"flights to new york and los angeles via the united kingdom", "Flights to New York and Los Angeles via the United Kingdom."},
        {"michael's report reached the united nations", "Michael's report reached the United Nations."},
        {"ich fahre morgen mit lisa und jonas nach zürich", "Ich fahre morgen mit Lisa und Jonas nach Zürich."},
        {"kowalczyk asked for the ploxen roadmap", "Kowalczyk asked for the Ploxen roadmap."},
        {"anna called. berlin was cold", "Anna called. Berlin was cold."},
        // Already capitalised: nothing changes; only first letters are raised.
        {"I met Anna in Berlin", "I met Anna in Berlin."},
        {"we met ANNA in NEW york", "We met ANNA in NEW York."},
    });
}

TEST_F(SystemWordListNames, EverydayWordsThatAreAlsoNamesKeepTheirCase)
{
    // Here a missed name is preferred to a wrongly raised word. "new jersey" stays small although
    // "new york" is raised in the table above, and weekday and month stay as they were spoken.
    // "Bill" in the last row gets its capital from the sentence start, not as a name.
    expectStageZero({
        {"will you mark the bill as paid", "Will you mark the bill as paid?"},
        {"i will ask mark to bill the client", "I will ask mark to bill the client."},
        {"the rose in the garden was red", "The rose in the garden was red."},
        {"we ate turkey on fine china", "We ate turkey on fine china."},
        {"to be frank the grant was a hope", "To be frank the grant was a hope."},
        {"she made an apple pie", "She made an apple pie."},  // "Apple" is in the dictionary, but an everyday word too
        {"see you on monday in june", "See you on monday in june."},
        {"the new jersey is red", "The new jersey is red."},
        {"bill the client tomorrow", "Bill the client tomorrow."},
    });
}

TEST_F(SystemWordListNames, GermanWordsKeepTheirCase)
{
    // German nouns are not raised either: "kinder", "haus" and "brot" stay small, as only names
    // are the subject here. The traps are verbs that double as names, "albert" in "albert herum"
    // and "essen", which is also a city.
    expectStageZero({
        {"ob die kinder das haus sehen", "Ob die kinder das haus sehen."},
        {"er albert herum und sagt also nein", "Er albert herum und sagt also nein."},
        {"wir essen brot mit käse und trinken tee", "Wir essen brot mit käse und trinken tee."},
        {"das ist kein problem für mich", "Das ist kein problem für mich."},
    });
}

TEST_F(SystemWordListNames, CodeAddressesAndPathsKeepTheirCase)
{
    // A name is left alone when a dot, slash, underscore, @ or # ties it to other characters,
    // since a changed letter could make the path or identifier point elsewhere. The closing full
    // stop is still added, even straight after an address.
    expectStageZero({
        {"open berlin.txt and write to anna@example.com", "Open berlin.txt and write to anna@example.com."},
        {"the folder /home/anna/paris holds it", "The folder /home/anna/paris holds it."},
        {"rename anna_count to annaCount in london_test", "Rename anna_count to annaCount in london_test."},
        {"tag it #berlin for @anna", "Tag it #berlin for @anna."},
    });
}

}  // namespace
}  // namespace ploxen
