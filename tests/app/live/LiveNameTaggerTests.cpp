// The running application's name tagger: the word lists read in the background, the signed-in
// user's dictionary followed as it changes and as accounts change, and word lists that cannot be
// read said in the log, with the dictionary's names still found.

#include "app/live/LiveNameTagger.h"

#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

QStringList namesIn(const LiveNameTagger& live, const QString& text)
{
    QStringList words;
    for (const NameTagger::TaggedName& name : live.tagger()->taggedNames(text, QStringLiteral("en")))
        words << text.mid(name.start, name.end - name.start);
    return words;
}

struct SmallLists {
    QTemporaryDir dir;
    WordListNameTagger::WordListFiles files{dir.filePath(QStringLiteral("english")), dir.filePath(QStringLiteral("german"))};

    SmallLists()
    {
        write(files.english, "Anna\nAnna's\nBerlin\nBerlin's\nwill\n");
        write(files.german, "ob\n");
    }
    static void write(const QString& path, const QByteArray& lines)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }
};

}  // namespace

TEST(LiveNameTagger, TheDictionarysNamesFollowTheStoreAndTheAccount)
{
    test::SignedIn t;
    SettingsStore& store = t.make();
    store.personalDictionary = QStringList{QStringLiteral("Kowalczyk")};
    SmallLists lists;
    LiveNameTagger live(store, lists.files);
    const QString text = QStringLiteral("kowalczyk and ploxen met anna in berlin");
    ASSERT_TRUE(test::waitUntil([&] { return live.wordListsSettled(); }));
    EXPECT_EQ(namesIn(live, text), (QStringList{"kowalczyk", "anna", "berlin"}));

    store.addToDictionary(QStringLiteral("Ploxen"));
    EXPECT_EQ(namesIn(live, text), (QStringList{"kowalczyk", "ploxen", "anna", "berlin"}));
    store.removeFromDictionary(QStringLiteral("kowalczyk"));
    EXPECT_EQ(namesIn(live, text), (QStringList{"ploxen", "anna", "berlin"}));

    // Another account brings its own dictionary, here none.
    t.h.scope.transition(QUuid::createUuid());
    t.h.settle();
    EXPECT_EQ(namesIn(live, text), (QStringList{"anna", "berlin"}));
}

TEST(LiveNameTagger, UnreadableWordListsAreLoggedAndTheDictionarysNamesStillCount)
{
    test::LogCapture logs;
    test::SignedIn t;
    SettingsStore& store = t.make();
    store.personalDictionary = QStringList{QStringLiteral("Kowalczyk")};
    QTemporaryDir empty;
    LiveNameTagger live(store, {empty.filePath(QStringLiteral("american-english")), empty.filePath(QStringLiteral("ngerman"))});
    ASSERT_TRUE(test::waitUntil([&] { return live.wordListsSettled(); }));
    EXPECT_TRUE(logs.contains({QStringLiteral("[NameTagger]"), QStringLiteral("Word lists unavailable"),
                               empty.filePath(QStringLiteral("american-english"))}))
        << qPrintable(logs.texts().join(QLatin1Char('\n')));
    EXPECT_EQ(namesIn(live, QStringLiteral("kowalczyk met anna in new york")), (QStringList{"kowalczyk", "new york"}));
}

// At rest the lists' everyday words go and their names stay. A dictionary that changes then keeps
// the names judged before at once, drops a removed one at once, and has a new one judged once the
// lists are read again: a name is taken, an everyday word ("Will") is not.
TEST(LiveNameTagger, AtRestTheEverydayWordsGoTheNamesStayAndNewDictionaryWordsAreJudgedOnceReadAgain)
{
    test::LogCapture logs;
    test::SignedIn t;
    SettingsStore& store = t.make();
    store.personalDictionary = QStringList{QStringLiteral("Kowalczyk"), QStringLiteral("Nowak")};
    SmallLists lists;
    LiveNameTagger live(store, lists.files);
    const QString text = QStringLiteral("kowalczyk, nowak and will met anna and jurek in berlin");
    ASSERT_TRUE(test::waitUntil([&] { return live.wordListsSettled(); }));
    ASSERT_TRUE(live.holdsEverydayWords());
    EXPECT_EQ(namesIn(live, text), (QStringList{"kowalczyk", "nowak", "anna", "berlin"}));

    ASSERT_TRUE(live.letGoOfEverydayWords());
    EXPECT_FALSE(live.holdsEverydayWords());
    EXPECT_FALSE(live.letGoOfEverydayWords()) << "nothing more to let go of";
    EXPECT_TRUE(logs.contains({QStringLiteral("[NameTagger]"), QStringLiteral("Everyday words let go at rest")}));
    EXPECT_EQ(namesIn(live, text), (QStringList{"kowalczyk", "nowak", "anna", "berlin"})) << "the names stay";

    logs.clear();
    store.personalDictionary = QStringList{QStringLiteral("Kowalczyk"), QStringLiteral("Will"), QStringLiteral("Jurek")};
    EXPECT_EQ(namesIn(live, text), (QStringList{"kowalczyk", "anna", "berlin"})) << "the judged name stays, the removed one goes";
    ASSERT_TRUE(test::waitUntil([&] { return live.holdsEverydayWords(); }));
    EXPECT_TRUE(logs.contains({QStringLiteral("[NameTagger]"), QStringLiteral("Word lists read again")}))
        << qPrintable(logs.texts().join(QLatin1Char('\n')));
    EXPECT_EQ(namesIn(live, text), (QStringList{"kowalczyk", "anna", "jurek", "berlin"}));

    // Words already judged need no reading.
    ASSERT_TRUE(live.letGoOfEverydayWords());
    store.removeFromDictionary(QStringLiteral("Jurek"));
    EXPECT_EQ(namesIn(live, text), (QStringList{"kowalczyk", "anna", "berlin"}));
    EXPECT_FALSE(live.holdsEverydayWords());
}
