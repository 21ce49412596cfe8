/*
 * Checks the list of translation target codes and the active code that SettingsStore keeps, in
 * memory and in storage. Most tests get a store from SettingsStoreHarness::make(), some after
 * putting raw values into standard() for that store to load. They then call an operation and
 * compare the properties, and after h.settle() the stored keys as well. Tests driven by a table
 * build a new harness for each row, so that no stored value carries over. Catalog lookup and the
 * JSON form of a language are checked without a store.
 */
#include "settings/TranslationTargetPreferences.h"

#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// The storage keys are spelled out here instead of being taken from the store, so renaming a key
// there makes the tests that seed or read storage fail.
const QString kCodesKey = QStringLiteral("translationTargetLanguageCodes");
const QString kActiveKey = QStringLiteral("activeTranslationTargetLanguageCode");

// Keeps the order and any repeats as given. Comparing two QStringLists depends on order, so the
// expectations below check positions as well as membership.
QStringList codes(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* c : list)
        out << QString::fromUtf8(c);
    return out;
}

}  // namespace

TEST(TranslationTargetPreferences, CatalogHoldsTwentyDistinctCodesWithEnglishFirst)
{
    const auto& catalog = SettingsStore::translationTargetCatalog();
    // A fatal check, because first() and last() below need a list that is not empty.
    ASSERT_EQ(catalog.size(), 20);
    EXPECT_EQ(catalog.first(), (TranslationTargetLanguage{QStringLiteral("en"), QStringLiteral("English")}));
    EXPECT_EQ(catalog.last(), (TranslationTargetLanguage{QStringLiteral("zh-Hant"), QStringLiteral("Chinese (Traditional)")}));
    // The set drops repeats. A catalog of twenty entries with one code used twice would pass the
    // size check above but leave 19 here.
    QSet<QString> seen;
    for (const auto& language : catalog)
        seen.insert(language.code);
    EXPECT_EQ(seen.size(), 20);
}

TEST(TranslationTargetPreferences, NothingStoredGivesEnglishAndGermanWithEnglishActive)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    EXPECT_EQ(s.translationTargetLanguageCodes(), codes({"en", "de"}));
    EXPECT_EQ(s.activeTranslationTargetLanguageCode(), QStringLiteral("en"));
    // Settling comes before the storage checks, so that a write started by loading would show up
    // in them.
    h.settle();
    // The loaded values are not written back.
    EXPECT_FALSE(h.standard()->contains(kCodesKey));
    EXPECT_FALSE(h.standard()->contains(kActiveKey));
}

TEST(TranslationTargetPreferences, StoredValuesAreCleanedAndResolvedAtLoad)
{
    // An invalid storedActive, written as {} in the table, means that the active key is left out
    // of storage altogether.
    struct Case {
        const char* what;
        QVariant storedCodes;
        QVariant storedActive;
        QStringList codes;
        QString active;
    };
    // In the first row " de " is trimmed to de, and neither DE, the second fr nor xx adds an
    // entry, which leaves de and fr with de active as the first. A list that ends up empty gives
    // English alone, while a value of the wrong type counts as nothing stored and gives en and de.
    // Codes in the list are trimmed but the active code is not, so " en " matches nothing and the
    // first code wins. zh-Hans keeps its capital letter through loading.
    const std::vector<Case> cases = {
        {"spaces, upper case, repeats and unknown codes",
         QStringList{QStringLiteral(" de "), QStringLiteral("DE"), QStringLiteral("fr"), QStringLiteral("fr"),
                     QStringLiteral("xx")},
         {}, codes({"de", "fr"}), QStringLiteral("de")},
        {"only unknown codes give English alone, not the default pair", QStringList{QStringLiteral("xx"), QString()},
         {}, codes({"en"}), QStringLiteral("en")},
        {"an empty list gives English alone", QStringList(), {}, codes({"en"}), QStringLiteral("en")},
        {"not a list of text gives the default pair", QStringLiteral("de"), {}, codes({"en", "de"}),
         QStringLiteral("en")},
        {"an active code not listed gives the first", QStringList{QStringLiteral("de"), QStringLiteral("en")},
         QStringLiteral("fr"), codes({"de", "en"}), QStringLiteral("de")},
        {"the active code is not trimmed", QStringList{QStringLiteral("de"), QStringLiteral("en")},
         QStringLiteral(" en "), codes({"de", "en"}), QStringLiteral("de")},
        {"a listed active code is kept", QStringList{QStringLiteral("de"), QStringLiteral("zh-Hans")},
         QStringLiteral("zh-Hans"), codes({"de", "zh-Hans"}), QStringLiteral("zh-Hans")},
        {"an active code that is not text gives the first", QStringList{QStringLiteral("fr")}, 3, codes({"fr"}),
         QStringLiteral("fr")},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        // Storage has to be filled before make(), because the store takes its values from there
        // when it is built.
        ASSERT_TRUE(h.standard()->setValue(kCodesKey, c.storedCodes));
        // The number 3 is a valid QVariant and does get stored, which is how the row with an
        // active code that is not text differs from a missing key.
        if (c.storedActive.isValid()) {
            ASSERT_TRUE(h.standard()->setValue(kActiveKey, c.storedActive));
        }
        auto& s = h.make();
        EXPECT_EQ(s.translationTargetLanguageCodes(), c.codes) << c.what;
        EXPECT_EQ(s.activeTranslationTargetLanguageCode(), c.active) << c.what;
    }
}

TEST(TranslationTargetPreferences, AddingAppendsAndActivatesOnlyCatalogCodes)
{
    struct Case {
        const char* code;
        QStringList codes;
        QString active;
    };
    // Each row starts from the default pair en and de with en active. Adding compares codes
    // exactly, unlike loading: DE and " fr" are ignored here, although a stored " de " is
    // accepted.
    const std::vector<Case> cases = {
        {"fr", codes({"en", "de", "fr"}), QStringLiteral("fr")},
        {"de", codes({"en", "de"}), QStringLiteral("de")},  // already listed: only made active
        {"DE", codes({"en", "de"}), QStringLiteral("en")},
        {"xx", codes({"en", "de"}), QStringLiteral("en")},
        {" fr", codes({"en", "de"}), QStringLiteral("en")},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        auto& s = h.make();
        s.addTranslationTargetLanguage(QString::fromUtf8(c.code));
        h.settle();
        EXPECT_EQ(s.translationTargetLanguageCodes(), c.codes) << c.code;
        EXPECT_EQ(s.activeTranslationTargetLanguageCode(), c.active) << c.code;
        // No row adds en, so an active code other than en means that the call took effect. For fr
        // the stored active code must then be fr, while for xx the key must still be absent.
        const bool changed = c.active != QStringLiteral("en");
        EXPECT_EQ(h.standard()->stringValue(kActiveKey), changed ? std::optional(c.active) : std::nullopt) << c.code;
    }
}

TEST(TranslationTargetPreferences, AddingEveryCatalogCodeStopsAtTwenty)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // The first round adds the 18 codes missing from the default pair. The second finds every code
    // listed and only changes the active one, so the size stays at 20 and the last catalog entry,
    // zh-Hant, ends up active.
    for (int round = 0; round < 2; ++round) {
        for (const auto& language : SettingsStore::translationTargetCatalog())
            s.addTranslationTargetLanguage(language.code);
    }
    EXPECT_EQ(s.translationTargetLanguageCodes().size(), 20);
    EXPECT_EQ(s.activeTranslationTargetLanguageCode(), QStringLiteral("zh-Hant"));
}

TEST(TranslationTargetPreferences, SelectingOnlyTakesListedCodes)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // fr is in the catalog but not in the default list. Selecting does not add it, so en stays
    // active.
    s.selectTranslationTargetLanguage(QStringLiteral("fr"));
    EXPECT_EQ(s.activeTranslationTargetLanguageCode(), QStringLiteral("en"));
    s.selectTranslationTargetLanguage(QStringLiteral("de"));
    h.settle();
    EXPECT_EQ(s.activeTranslationTargetLanguageCode(), QStringLiteral("de"));
    EXPECT_EQ(h.standard()->stringValue(kActiveKey), QStringLiteral("de"));
    // The full language is looked up from the active code, which is where the name German comes
    // from.
    EXPECT_EQ(s.activeTranslationTargetLanguage(), (TranslationTargetLanguage{QStringLiteral("de"), QStringLiteral("German")}));
}

TEST(TranslationTargetPreferences, RemovingKeepsTheLastTargetAndAValidActiveCode)
{
    // start and active describe the state before the removal, and saved tells whether the removal
    // must write both keys again.
    struct Case {
        const char* what;
        QStringList start;
        const char* active;
        const char* remove;
        QStringList codes;
        QString expectedActive;
        bool saved;
    };
    // With en and de listed and de active, removing de leaves en, which becomes active. From en,
    // fr, en only the entry at index 0 goes, which leaves fr, en. The two rows that change nothing
    // must not write anything either.
    const std::vector<Case> cases = {
        {"the last target stays", codes({"de"}), "de", "de", codes({"de"}), QStringLiteral("de"), false},
        {"removing the active one activates the first", codes({"en", "de"}), "de", "de", codes({"en"}),
         QStringLiteral("en"), true},
        {"another active one stays and is saved again", codes({"en", "de"}), "de", "en", codes({"de"}),
         QStringLiteral("de"), true},
        {"a code not listed changes nothing", codes({"en", "de"}), "de", "fr", codes({"en", "de"}),
         QStringLiteral("de"), false},
        {"only the first of repeated entries goes", codes({"en", "fr", "en"}), "fr", "en", codes({"fr", "en"}),
         QStringLiteral("fr"), true},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        ASSERT_TRUE(h.standard()->setStringList(kCodesKey, c.start));
        // Each active code in the table is also in its start list, so loading keeps it instead of
        // falling back to the first.
        ASSERT_TRUE(h.standard()->setString(kActiveKey, QString::fromUtf8(c.active)));
        auto& s = h.make();
        // Repeats only arise from a direct assignment, which is saved as given.
        s.translationTargetLanguageCodes = c.start;
        // The assignment has to reach storage before the two keys are deleted. After that, a key
        // found in storage can only come from the removal; without this step contains() would be
        // true for the rows that save nothing too.
        h.settle();
        h.standard()->remove(kCodesKey);
        h.standard()->remove(kActiveKey);

        s.removeTranslationTargetLanguage(QString::fromUtf8(c.remove));
        h.settle();
        EXPECT_EQ(s.translationTargetLanguageCodes(), c.codes) << c.what;
        EXPECT_EQ(s.activeTranslationTargetLanguageCode(), c.expectedActive) << c.what;
        // Both keys are written together. In the third row de stays active, and its key must still
        // come back with the list.
        EXPECT_EQ(h.standard()->contains(kCodesKey), c.saved) << c.what;
        EXPECT_EQ(h.standard()->stringValue(kActiveKey), c.saved ? std::optional(c.expectedActive) : std::nullopt)
            << c.what;
    }
}

TEST(TranslationTargetPreferences, MovingSwapsNeighboursAndNeverTouchesTheActiveCode)
{
    struct Case {
        const char* code;
        int direction;
        QStringList codes;
    };
    // The list starts as en, de, fr. Moving de by -1 swaps indexes 1 and 0. Moves past either end
    // do nothing, and only steps of -1 and 1 count: en by 2 would land on fr, inside the list, yet
    // nothing moves.
    const std::vector<Case> cases = {
        {"de", -1, codes({"de", "en", "fr"})},
        {"de", 1, codes({"en", "fr", "de"})},
        {"en", -1, codes({"en", "de", "fr"})},
        {"fr", 1, codes({"en", "de", "fr"})},
        {"en", 2, codes({"en", "de", "fr"})},
        {"en", 0, codes({"en", "de", "fr"})},
        {"xx", 1, codes({"en", "de", "fr"})},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        ASSERT_TRUE(h.standard()->setStringList(kCodesKey, codes({"en", "de", "fr"})));
        ASSERT_TRUE(h.standard()->setString(kActiveKey, QStringLiteral("de")));
        auto& s = h.make();
        int activeAssignments = 0;
        // Attached after make(), so loading is not counted. The counter also notices an active
        // code that is changed and then set back, which comparing the final value would miss.
        s.activeTranslationTargetLanguageCode.observe([&](const QString&) { ++activeAssignments; });
        s.moveTranslationTargetLanguage(QString::fromUtf8(c.code), c.direction);
        EXPECT_EQ(s.translationTargetLanguageCodes(), c.codes) << c.code << " by " << c.direction;
        EXPECT_EQ(s.activeTranslationTargetLanguageCode(), QStringLiteral("de"));
        EXPECT_EQ(activeAssignments, 0);
    }
}

TEST(TranslationTargetPreferences, DirectAssignmentsAreSavedUncleanedAndShowUnknownCodesAsEnglish)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // Assigning to the properties skips the catalog check that adding makes, so xx gets into
    // memory and into storage.
    s.translationTargetLanguageCodes = codes({"ja", "xx"});
    s.activeTranslationTargetLanguageCode = QStringLiteral("xx");
    h.settle();
    EXPECT_EQ(h.standard()->stringListValue(kCodesKey), codes({"ja", "xx"}));
    EXPECT_EQ(h.standard()->stringValue(kActiveKey), QStringLiteral("xx"));
    // An unknown code is shown as English and not left out, so the list still has two entries for
    // two codes.
    const QList<TranslationTargetLanguage> expected{{QStringLiteral("ja"), QStringLiteral("Japanese")},
                                                    {QStringLiteral("en"), QStringLiteral("English")}};
    EXPECT_EQ(s.translationTargetLanguages(), expected);
    EXPECT_EQ(s.activeTranslationTargetLanguage().code, QStringLiteral("en"));

    // The next operation brings the active code back into the list.
    s.removeTranslationTargetLanguage(QStringLiteral("ja"));
    // Two entries were listed, so the rule that keeps the last target did not stop the removal. It
    // takes out ja and does not filter the rest, which is why xx stays, while the active code
    // turns from xx into en.
    EXPECT_EQ(s.translationTargetLanguageCodes(), codes({"xx"}));
    EXPECT_EQ(s.activeTranslationTargetLanguageCode(), QStringLiteral("en"));
}

TEST(TranslationTargetPreferences, LookupIsExact)
{
    // en comes back here as the fallback for an unknown code and not as a match that ignores case.
    // The zh-hant check below tells the two apart, because there the fallback gives English
    // instead of Chinese.
    EXPECT_EQ(SettingsStore::translationTargetLanguage(QStringLiteral("EN")).code, QStringLiteral("en"));
    EXPECT_EQ(SettingsStore::translationTargetLanguage(QStringLiteral("xx")),
              (TranslationTargetLanguage{QStringLiteral("en"), QStringLiteral("English")}));
    EXPECT_EQ(SettingsStore::translationTargetLanguage(QStringLiteral("zh-Hant")),
              (TranslationTargetLanguage{QStringLiteral("zh-Hant"), QStringLiteral("Chinese (Traditional)")}));
    EXPECT_EQ(SettingsStore::translationTargetLanguage(QStringLiteral("zh-hant")).code, QStringLiteral("en"));
}

TEST(TranslationTargetLanguage, JsonNeedsBothKeysAsText)
{
    const TranslationTargetLanguage french{QStringLiteral("fr"), QStringLiteral("French")};
    EXPECT_EQ(TranslationTargetLanguage::fromJson(french.toJson()), french);
    // A missing key, a null and a number each give no value at all, not a language with an empty
    // field.
    for (const char* text : {R"({"code":"fr"})", R"({"code":"fr","name":null})", R"({"code":1,"name":"French"})"}) {
        const QJsonObject object = QJsonDocument::fromJson(QByteArray(text)).object();
        EXPECT_FALSE(TranslationTargetLanguage::fromJson(object).has_value()) << text;
    }
    // Unknown keys are ignored, so JSON carrying more fields can still be read.
    const QJsonObject extra = QJsonDocument::fromJson(R"({"code":"fr","name":"French","flag":"x"})").object();
    EXPECT_EQ(TranslationTargetLanguage::fromJson(extra), french);
    // The code is the same and only the name differs, so the hash has to cover the name too.
    EXPECT_NE(qHash(french), qHash(TranslationTargetLanguage{QStringLiteral("fr"), QStringLiteral("Français")}));
}
