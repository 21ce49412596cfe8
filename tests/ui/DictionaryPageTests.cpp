/*
 * Checks the dictionary page at three levels: the layout functions that size cards, pack rows and
 * filter words; the page model over a SettingsStore; and the QML page drawn from that model. The
 * fixture gives each test a signed-in store, a model over it and a list that collects the save
 * outcomes the model reports. A test writes the store or drives the model, then reads the result
 * back from the store, the model, that list or the QML items, which it finds by object name. Tests
 * that draw declare the engine, and the window if there is one, before the page's root object, so
 * the root is destroyed first.
 */
#include "ui/dictionary/DictionaryPageModel.h"

#include "records/ManualDictionarySaveOutcome.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/OffscreenView.h"
#include "support/QtPrinters.h"
#include "support/DesktopScreen.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/Theme.h"

#include <QQmlComponent>
#include <QColor>
#include <QQuickWindow>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickItem>

#include <QAccessible>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace ploxen {
namespace {

namespace L = DictionaryPageLayout;

// Decodes each literal as UTF-8 and keeps the given order, which matters because the row and
// filter checks compare whole lists.
QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* w : list)
        out << QString::fromUtf8(w);
    return out;
}

// Items by object name, through the visual tree (delegates hang below the items that show them).
QList<QQuickItem*> dictionaryPageItemsNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    // The root itself is not tested, only what hangs below it. A match is added before its own
    // descendants and the search goes on inside it, so first() gives the outermost match of the
    // first branch that has one.
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        found += dictionaryPageItemsNamed(child, name);
    }
    return found;
}

TEST(DictionaryPageLayout, CardWidthsAndRowPacking)
{
    struct Width {
        const char* word;
        int width;
    };
    // Up to seven characters stay at the floor of 200, eight already give 202, and 34 and 40
    // characters both give 430, the ceiling.
    for (const Width& row : {Width{"Git", 200}, Width{"Ploxen1", 200}, Width{"Ploxen12", 202}, Width{"Müller", 200},
                             Width{"abcdefghijklmnopqrstuvwxyzabcdefgh", 430}, Width{"abcdefghijklmnopqrstuvwxyzabcdefghijklmn", 430}})
        EXPECT_EQ(L::estimatedCardWidth(QString::fromUtf8(row.word)), row.width) << row.word;

    // W = 1000: four short cards fit (830), the fifth would reach 1040.
    const QStringList shortWords = words({"a", "b", "c", "d", "e", "f"});
    // The 830 is 4 x 200 plus three gaps of 10. A fifth card adds one more gap and card: 830 + 10
    // + 200 = 1040.
    EXPECT_EQ(L::wordRows(shortWords, 1000), (QList<QStringList>{words({"a", "b", "c", "d"}), words({"e", "f"})}));
    // Below 320 the limit is 280: two 200-wide cards never share a row.
    EXPECT_EQ(L::wordRows(words({"a", "b"}), 100), (QList<QStringList>{words({"a"}), words({"b"})}));
    // A card wider than the limit still takes a row of its own.
    const QString longWord(40, u'x');
    // Forty characters measure 430 by the table above, and the limit is 280 here too, since 300
    // lies below 320. The long word is neither dropped nor split, and the words around it keep
    // their order.
    EXPECT_EQ(L::wordRows({QStringLiteral("a"), longWord, QStringLiteral("b")}, 300),
              (QList<QStringList>{{QStringLiteral("a")}, {longWord}, {QStringLiteral("b")}}));
    // No words pack into no rows at all, not into one empty row.
    EXPECT_TRUE(L::wordRows({}, 1000).isEmpty());
}

TEST(DictionaryPageLayout, FiltersByOriginAndSearchAsTyped)
{
    // "new" begins two of these words and "git" only one, so a search can be told apart from a tab
    // by what it leaves.
    const QStringList dictionary = words({"New York", "newsletter", "GitHub", "kubectl"});
    // The filter takes the origin of a word as a predicate, so it can be tested without a store.
    const auto isAuto = [](const QString& w) { return w == QStringLiteral("GitHub") || w == QStringLiteral("newsletter"); };
    struct Row {
        DictionaryFilterTab tab;
        const char* search;
        QStringList expected;
    };
    // A word has to pass both the tab and the search: "git" matches GitHub, but GitHub counts as
    // auto-added, so the manual tab gives nothing. Case is ignored, yet a trailing space after
    // letters counts: "new " finds "New York" and not "newsletter". Matches keep the dictionary's
    // order.
    const Row rows[] = {
        {DictionaryFilterTab::all, "", dictionary},
        {DictionaryFilterTab::all, "   ", dictionary},  // only spaces filters nothing
        {DictionaryFilterTab::all, "new ", words({"New York"})},
        {DictionaryFilterTab::all, "NEW", words({"New York", "newsletter"})},
        {DictionaryFilterTab::autoAdded, "", words({"newsletter", "GitHub"})},
        {DictionaryFilterTab::manuallyAdded, "", words({"New York", "kubectl"})},
        {DictionaryFilterTab::manuallyAdded, "git", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(L::filteredWords(dictionary, row.tab, QString::fromUtf8(row.search), isAuto), row.expected)
            << toString(row.tab).toStdString() << " '" << row.search << "'";

    EXPECT_EQ(L::emptyState(DictionaryFilterTab::all, QString()).title, QStringLiteral("No words yet"));
    // Two typed spaces already choose the search wording; the tab's own title comes with an empty
    // search, as the next check shows.
    EXPECT_EQ(L::emptyState(DictionaryFilterTab::autoAdded, QStringLiteral("  ")).title, QStringLiteral("No results found"));
    EXPECT_EQ(L::emptyState(DictionaryFilterTab::autoAdded, QString()).title, QStringLiteral("No auto-added words yet"));
    EXPECT_EQ(L::emptyState(DictionaryFilterTab::manuallyAdded, QString()).hint, QStringLiteral("Use New word to add custom terms"));
}

// Members are built in the order written and destroyed in reverse. `page` is made from `store` and
// its callback writes to `saved`, so both have to be declared before it and outlive it; `store` in
// turn comes from `t`.
class DictionaryPageTest : public ::testing::Test {
protected:
    test::SignedIn t;
    SettingsStore& store = t.make();
    // Save outcomes in the order the model reports them. A refused save must add nothing here, so
    // the tests read this list to tell a kept entry from a refused one.
    QList<ManualDictionarySaveOutcome> saved;
    DictionaryPageModel page{store, [this](const ManualDictionarySaveOutcome& outcome) { saved << outcome; }};

    // The QML page over `page`; shown 900 x 640 in `window` when one is given. None, with a
    // failure said, when the page does not load.
    std::unique_ptr<QObject> makeView(QQmlEngine& engine, QQuickWindow* window = nullptr)
    {
        // Comes first because the component below starts loading the qrc file in its constructor,
        // and whatever the preparation sets on the engine has to be there by then.
        PloxenQml::prepareEngine(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/dictionary/DictionaryView.qml")));
        // The model goes in as an initial property, so it is set before the page's bindings are
        // first evaluated. QML gets a plain pointer: the fixture keeps the model, and the caller
        // gets the created root.
        std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue(&page)}}));
        // ASSERT_TRUE cannot be used in a function that returns a value. The failure is recorded
        // here, and the caller has to stop on a null pointer itself.
        EXPECT_TRUE(root) << component.errorString().toStdString();
        if (root && window) {
            auto* pageItem = qobject_cast<QQuickItem*>(root.get());
            window->resize(900, 640);
            // This sets the visual parent, which does not own the item. The returned pointer does,
            // so a caller declares its window before that pointer.
            pageItem->setParentItem(window->contentItem());
            pageItem->setSize(QSizeF(900, 640));
            window->show();
        }
        return root;
    }
};

TEST_F(DictionaryPageTest, ActionsGoThroughTheStoreAndTheEditorClosesEitherWay)
{
    store.personalDictionary = words({"Ploxen", "GitHub"});
    // The origin is kept beside the words as a key in lower case: "github" marks the word "GitHub"
    // as auto-added, while Ploxen, without a key, counts as typed by hand.
    store.autoDictionaryWordKeys = {QStringLiteral("github")};
    page.setAvailableWidth(1000);
    EXPECT_TRUE(page.showsClearAutoAdded());
    // Two cards of 200 share one row at this width.
    EXPECT_EQ(page.rows().size(), 1);

    page.newWord();
    EXPECT_EQ(page.editorTitle(), QStringLiteral("Add word"));
    // Spaces and a line break alone are no entry, so there is nothing to confirm.
    page.setEditorText(QStringLiteral(" \n "));
    EXPECT_FALSE(page.editorCanConfirm());
    page.setEditorText(QStringLiteral("Kubernetes"));
    EXPECT_TRUE(page.editorCanConfirm());
    page.saveEditor();
    EXPECT_FALSE(page.editorOpen());
    EXPECT_EQ(saved, (QList<ManualDictionarySaveOutcome>{ManualDictionarySaveOutcome::addedWord(QStringLiteral("Kubernetes"))}));
    EXPECT_TRUE(store.personalDictionary().contains(QStringLiteral("Kubernetes")));

    // A refused save keeps the editor open with the text (see the table below); Cancel closes it.
    page.newWord();
    page.setEditorText(QStringLiteral("dollar -> $"));
    page.saveEditor();
    EXPECT_TRUE(page.editorOpen());
    // Still the one outcome from Kubernetes: the refused correction reported nothing.
    EXPECT_EQ(saved.size(), 1);
    page.closeEditor();
    EXPECT_FALSE(page.editorOpen());

    page.editWord(QStringLiteral("Ploxen"));
    EXPECT_EQ(page.editorTitle(), QStringLiteral("Edit word"));
    EXPECT_EQ(page.editorConfirmTitle(), QStringLiteral("Save"));
    EXPECT_EQ(page.editorText(), QStringLiteral("Ploxen"));
    page.closeEditor();
    // Closing empties the text, so "Ploxen" cannot turn up in the next new entry.
    EXPECT_EQ(page.editorText(), QString());

    page.deleteWord(QStringLiteral("Ploxen"));
    EXPECT_FALSE(store.personalDictionary().contains(QStringLiteral("Ploxen")));

    // Clearing takes two steps: the request puts the question, and the words go only on a yes.
    // After a no the word is still there, so the same question can be put again.
    page.requestClearAutoAdded();
    page.answerClearAutoAdded(false);
    EXPECT_TRUE(store.personalDictionary().contains(QStringLiteral("GitHub")));
    page.requestClearAutoAdded();
    page.answerClearAutoAdded(true);
    EXPECT_FALSE(store.personalDictionary().contains(QStringLiteral("GitHub")));
    // GitHub was the one auto-added word, so the offer to clear goes with it.
    EXPECT_FALSE(page.showsClearAutoAdded());
}

// Escape from the keyboard in either layer over the page: the editor closes without saving what
// was typed, and the clear question is answered No, the auto-added words kept.
TEST_F(DictionaryPageTest, EscapeClosesTheEditorUnsavedAndAnswersTheClearQuestionNo)
{
    store.personalDictionary = words({"GitHub"});
    store.autoDictionaryWordKeys = {QStringLiteral("github")};
    QQmlEngine engine;
    QQuickWindow window;
    const std::unique_ptr<QObject> root = makeView(engine, &window);
    ASSERT_TRUE(root);
    // An item has active focus only while its window is active, and activation arrives through the
    // event loop. Without this wait the focus checks below could run too early.
    window.requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return window.isActive(); }));
    // Both events go to the window, which hands keys to the item with active focus. A layer
    // therefore sees Escape only once the focus is inside it, which is why each use waits for
    // focusWithin first. sendEvent delivers at once and leaves the events on the stack to this
    // function.
    const auto escape = [&] {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &up);
        test::processEvents();
    };
    // The focus may sit on an item deep inside the layer, so this climbs from the focused item
    // through its parents until it meets the layer. A name that finds nothing gives null, which no
    // item in the loop equals, so the answer is false.
    const auto focusWithin = [&](const char* name) {
        const QObject* layer = root->findChild<QObject*>(QString::fromLatin1(name));
        for (const QQuickItem* at = window.activeFocusItem(); at; at = at->parentItem())
            if (at == layer)
                return true;
        return false;
    };

    page.newWord();
    ASSERT_TRUE(test::waitUntil([&] { return focusWithin("editor"); })) << "the editor never took the keyboard";
    // The text is set after the editor has the focus, so Escape has something to throw away. An
    // empty editor would pass the checks below even if Escape saved.
    page.setEditorText(QStringLiteral("Kubernetes"));
    escape();
    EXPECT_FALSE(page.editorOpen());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(store.personalDictionary().contains(QStringLiteral("Kubernetes")));

    page.requestClearAutoAdded();
    ASSERT_TRUE(test::waitUntil([&] { return focusWithin("clearConfirmation"); })) << "the question never took the keyboard";
    escape();
    EXPECT_FALSE(root->findChild<QObject*>(QStringLiteral("clearConfirmation"))->property("visible").toBool());
    EXPECT_TRUE(store.personalDictionary().contains(QStringLiteral("GitHub")));
}

// Saves the same entry twice, first with no account and then with one, and leaves the text alone
// in between. The second save can succeed only if the first one kept what was typed.
TEST_F(DictionaryPageTest, ASaveWhileSignedOutKeepsTheTextAndSaysWhyWhereItWasTyped)
{
    QQmlEngine engine;
    QQuickWindow window;
    const std::unique_ptr<QObject> root = makeView(engine, &window);
    ASSERT_TRUE(root);
    QObject* error = root->findChild<QObject*>(QStringLiteral("editorError"));
    ASSERT_TRUE(error);

    // A scope without an account is the signed-out state. The page is already loaded, so the model
    // and the drawn error line both go through the change.
    t.h.scope.transition(std::nullopt);
    page.newWord();
    page.setEditorText(QStringLiteral("Kubernetes"));
    page.saveEditor();
    EXPECT_TRUE(page.editorOpen());
    EXPECT_EQ(page.editorText(), QStringLiteral("Kubernetes"));
    EXPECT_EQ(page.editorError(), QStringLiteral("Not saved: sign in to keep words in your dictionary."));
    // Read with no turn of the event loop in between: the drawn line follows the model's change at
    // once.
    EXPECT_TRUE(error->property("visible").toBool());
    EXPECT_TRUE(saved.isEmpty());
    test::keepScreenshot(window.grabWindow(), QStringLiteral("dictionary-editor-signed-out"));

    // Signed in again, the same text saves and the line goes with the editor.
    t.h.scope.transition(t.account);
    page.saveEditor();
    EXPECT_FALSE(page.editorOpen());
    EXPECT_EQ(page.editorError(), QString());
    EXPECT_FALSE(error->property("visible").toBool());
    EXPECT_EQ(saved, (QList<ManualDictionarySaveOutcome>{ManualDictionarySaveOutcome::addedWord(QStringLiteral("Kubernetes"))}));
}

// What the dictionary refuses, typed as a new entry or as the edit of a word, keeps the editor open
// with the user's words and says why under the field; nothing is saved. Typing again takes the line
// away, and a text the dictionary takes then saves and closes the editor.
TEST_F(DictionaryPageTest, ARefusedEntryStaysInTheEditorWithTheReason)
{
    QQmlEngine engine;
    QQuickWindow window;
    const std::unique_ptr<QObject> root = makeView(engine, &window);
    ASSERT_TRUE(root);
    QObject* error = root->findChild<QObject*>(QStringLiteral("editorError"));
    ASSERT_TRUE(error);
    store.personalDictionary = words({"Kubernetes", "alpha"});
    struct Refused {
        const char* editing;  // nullptr: a new entry
        const char* typed;
        QString reason;
    };
    // The reasons cover a pair that differs only in case, a target of symbols alone, an arrow with
    // one side empty, and a word already kept. " kubernetes " is compared without its outer spaces
    // and without case, and the message quotes the stored spelling, "Kubernetes". Editing "alpha"
    // into "Alpha" gets a reason of its own, not the one for a duplicate.
    const Refused refused[] = {
        {nullptr, "Teh -> teh",
         QStringLiteral("Not saved: \"Teh\" and \"teh\" differ only in letter case. A correction turns one word into another, as in \"teh -> the\".")},
        {nullptr, "dollar -> $", QStringLiteral("Not saved: \"dollar\" would become \"$\" in every dictation. A word is never corrected into symbols alone.")},
        {nullptr, "Ploxen \u2192 %", QStringLiteral("Not saved: \"Ploxen\" would become \"%\" in every dictation. A word is never corrected into symbols alone.")},
        {nullptr, "teh ->", QStringLiteral("Not saved: a correction needs a word on each side of the arrow, as in \"teh -> the\".")},
        {nullptr, " -> the", QStringLiteral("Not saved: a correction needs a word on each side of the arrow, as in \"teh -> the\".")},
        {nullptr, " kubernetes ", QStringLiteral("\"Kubernetes\" is already in your dictionary.")},
        {"alpha", "Alpha", QStringLiteral("Not saved: \"Alpha\" differs from \"alpha\" only in letter case, and a change of case alone is not kept.")},
        {"alpha", "alpha -> ALPHA",
         QStringLiteral("Not saved: \"alpha\" and \"ALPHA\" differ only in letter case. A correction turns one word into another, as in \"teh -> the\".")},
    };
    // Taken once and compared after the loop, so a change made by any row shows. The rows also
    // lean on this: the store is not reset between them, as a refused save must leave it as it
    // was.
    const QStringList before = store.personalDictionary();
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.typed);
        if (r.editing)
            page.editWord(QString::fromUtf8(r.editing));
        else
            page.newWord();
        page.setEditorText(QString::fromUtf8(r.typed));
        page.saveEditor();
        // Lets queued work run before the drawn line and the text offered to a screen reader are
        // read.
        test::processEvents();
        EXPECT_TRUE(page.editorOpen());
        // Compared with its outer spaces: " kubernetes " has to stay exactly as typed, although
        // the duplicate check ignored them.
        EXPECT_EQ(page.editorText(), QString::fromUtf8(r.typed));
        EXPECT_EQ(page.editorError(), r.reason);
        EXPECT_TRUE(error->property("visible").toBool());
        EXPECT_EQ(error->property("text").toString(), r.reason);
        // A screen reader is told the reason as it shows, and reads it where it stands.
        QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(error);
        ASSERT_NE(announced, nullptr);
        EXPECT_EQ(announced->text(QAccessible::Name), r.reason);
        EXPECT_TRUE(test::saidInWindow(qobject_cast<QQuickItem*>(error)).contains(r.reason)) << test::saidInWindow(qobject_cast<QQuickItem*>(error)).join(QStringLiteral(" | ")).toStdString();
        // Ends the refused entry, so the next row opens a fresh editor and the reason it finds is
        // its own.
        page.closeEditor();
    }
    EXPECT_EQ(store.personalDictionary(), before);
    EXPECT_TRUE(store.personalCorrections().isEmpty());
    EXPECT_TRUE(saved.isEmpty());

    // Changed into what the dictionary takes, the entry saves and the editor closes.
    page.newWord();
    page.setEditorText(QStringLiteral("Teh -> teh"));
    page.saveEditor();
    // The line has to be there first; otherwise finding it gone after the next edit would prove
    // nothing.
    ASSERT_FALSE(page.editorError().isEmpty());
    test::keepScreenshot(window.grabWindow(), QStringLiteral("dictionary-editor-refused"));
    page.setEditorText(QStringLiteral("Teh -> the"));
    EXPECT_EQ(page.editorError(), QString());
    page.saveEditor();
    EXPECT_FALSE(page.editorOpen());
    // "Teh" was typed, but the source of the correction is reported as "teh".
    EXPECT_EQ(saved, (QList<ManualDictionarySaveOutcome>{ManualDictionarySaveOutcome::addedCorrection(QStringLiteral("teh"), QStringLiteral("the"))}));

    // Saving a word's editor unchanged has nothing to say: it closes.
    page.editWord(QStringLiteral("alpha"));
    page.saveEditor();
    EXPECT_FALSE(page.editorOpen());
}

// What the editor keeps of an arrow: "=>" writes a correction as "->" and "→" do, the first arrow
// that parts the text in exactly two decides, and a word edited into a correction is learned like
// any pair typed by hand: its inverse goes, a distinctive target becomes a word, and the edited
// word stays when it is the word the correction writes.
TEST_F(DictionaryPageTest, ArrowsAndWordsEditedIntoCorrectionsAreLearnedAsTyped)
{
    using Corrections = QMap<QString, QString>;
    struct Row {
        const char* name;
        QStringList dictionary;
        Corrections corrections;
        const char* editing;  // nullptr: a new entry
        const char* typed;
        // A word edited into a pair gives up its place: "delta" goes when it becomes "gama ->
        // gamma", while "gamma" stays under the same edit because the pair writes it. The target
        // "the" is not added as a word, but "GitHub" is.
        QStringList dictionaryAfter;
        // The whole map is compared, so a leftover pair fails the row. After "teh -> the" the
        // older "the" to "teh" must be gone, or the two would undo each other.
        Corrections correctionsAfter;
    };
    // In "a -> b => c" either arrow would part the text in two; "->" decides, and "b => c" is kept
    // whole as the target. "a => b => c" has no "->", and "=>" parts it in three, so no arrow
    // decides and the text is saved as a plain word.
    const Row rows[] = {
        {"a fat arrow", {}, {}, nullptr, "colour => color", {}, {{QStringLiteral("colour"), QStringLiteral("color")}}},
        {"the first arrow that parts in two", {}, {}, nullptr, "a -> b => c", {}, {{QStringLiteral("a"), QStringLiteral("b => c")}}},
        {"two fat arrows make no pair", {}, {}, nullptr, "a => b => c", {QStringLiteral("a => b => c")}, {}},
        {"the edited word is the target", words({"gamma", "delta"}), {}, "gamma", "gama -> gamma", words({"gamma", "delta"}),
         {{QStringLiteral("gama"), QStringLiteral("gamma")}}},
        {"the edited word is another word", words({"gamma", "delta"}), {}, "delta", "gama -> gamma", words({"gamma"}),
         {{QStringLiteral("gama"), QStringLiteral("gamma")}}},
        {"the inverse goes", words({"Ploxen"}), {{QStringLiteral("the"), QStringLiteral("teh")}}, "Ploxen", "teh -> the", {},
         {{QStringLiteral("teh"), QStringLiteral("the")}}},
        {"a distinctive target becomes a word", words({"Gihub"}), {}, "Gihub", "gihub -> GitHub", words({"GitHub"}),
         {{QStringLiteral("gihub"), QStringLiteral("GitHub")}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one store, so both the words and the corrections are set anew; otherwise
        // a pair learned in one row would show up in the next.
        store.personalDictionary = row.dictionary;
        store.personalCorrections = row.corrections;
        if (row.editing)
            page.editWord(QString::fromUtf8(row.editing));
        else
            page.newWord();
        page.setEditorText(QString::fromUtf8(row.typed));
        page.saveEditor();
        EXPECT_FALSE(page.editorOpen()) << page.editorError().toStdString();
        EXPECT_EQ(store.personalDictionary(), row.dictionaryAfter);
        EXPECT_EQ(store.personalCorrections(), row.correctionsAfter);
        // A save that worked has already closed the editor. This matters when the check above
        // failed: the next row still starts from a closed editor.
        page.closeEditor();
    }
}

TEST_F(DictionaryPageTest, ShowsTheFirstTenSuggestionsAndAppliesThem)
{
    QList<DictionarySuggestion> queued;
    // Twelve are queued, two more than the page shows, so there are suggestions waiting to move
    // up.
    for (int i = 0; i < 12; ++i)
        queued << DictionarySuggestion{.kind = DictionarySuggestionKind::term,
                                       .source = std::nullopt,
                                       .replacement = QStringLiteral("Term%1").arg(i),
                                       .origin = DictionarySuggestionOrigin::finalizedDictation()};
    store.dictionarySuggestions = queued;
    ASSERT_EQ(page.suggestions().size(), 10);
    page.acceptSuggestion(page.suggestions().front().toMap().value(QStringLiteral("id")).toString());
    // The list is asked for again after the accept. Term0 has left it, so it starts with Term1 and
    // index 1 is Term2.
    page.ignoreSuggestion(page.suggestions().at(1).toMap().value(QStringLiteral("id")).toString());
    EXPECT_EQ(store.personalDictionary(), QStringList{QStringLiteral("Term0")});
    // Both answers take a suggestion off the queue, 12 - 2 = 10, but only the accepted one reaches
    // the dictionary. The ten left now all fit on the page, so its last entry is Term11.
    EXPECT_EQ(store.dictionarySuggestions().size(), 10);
    EXPECT_EQ(page.suggestions().back().toMap().value(QStringLiteral("text")), QStringLiteral("Term11"));
}

TEST_F(DictionaryPageTest, TheQmlPageRedrawsFromTheStore)
{
    QQmlEngine engine;
    // No window is given: the items exist and their bindings run without one, which is enough to
    // read properties.
    const std::unique_ptr<QObject> root = makeView(engine);
    ASSERT_TRUE(root);
    auto* emptyTitle = root->findChild<QObject*>(QStringLiteral("emptyTitle"));
    ASSERT_TRUE(emptyTitle);
    EXPECT_EQ(emptyTitle->property("text").toString(), QStringLiteral("No words yet"));

    store.personalDictionary = words({"Ploxen", "GitHub"});
    auto* rootItem = qobject_cast<QQuickItem*>(root.get());
    ASSERT_TRUE(rootItem);
    // The cards are made by delegates, which need not exist yet when the assignment to the store
    // returns, so the count is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return dictionaryPageItemsNamed(rootItem, QStringLiteral("word")).size() == 2; },
                                std::chrono::seconds(2)))
        << page.rows().size() << " rows";
    EXPECT_FALSE(root->findChild<QObject*>(QStringLiteral("emptyState"))->property("visible").toBool());

    page.newWord();
    auto* confirm = root->findChild<QObject*>(QStringLiteral("confirmButton"));
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(confirm->property("enabled").toBool());
    // The text is set on the model, not typed into the field, so this shows the button following
    // the model. One character is enough.
    page.setEditorText(QStringLiteral("x"));
    EXPECT_TRUE(confirm->property("enabled").toBool());
    EXPECT_TRUE(root->findChild<QObject*>(QStringLiteral("editor"))->property("visible").toBool());
}

// The pieces as drawn: each tab its symbol and title, one selection pill that springs from tab to
// tab; a card's edit and delete pair away from the pointer invisible, 6 to the right and deaf to
// clicks; the editor framed by the active gradient border over a soft shadow.
TEST_F(DictionaryPageTest, TheTabsPillCardsAndEditorMoveAndFrameAsDrawn)
{
    test::VirtualTime time;
    // Set before the page is built, so its springs run on the virtual clock from their first frame
    // and move only when the test advances it.
    setUiFrameSchedulerForTesting(&time.scheduler());
    // Puts the scheduler back on each way out, a failed ASSERT included. Declared after `time`, it
    // runs before `time` is destroyed, so no pointer to a dead scheduler stays behind; the view,
    // declared later still, is gone by then.
    struct Restore {
        ~Restore() { setUiFrameSchedulerForTesting(nullptr); }
    } restore;
    store.personalDictionary = words({"Ploxen"});
    page.setAvailableWidth(900);
    QQmlEngine engine;
    QQuickWindow window;
    const std::unique_ptr<QObject> root = makeView(engine, &window);
    ASSERT_TRUE(root);
    auto* rootItem = qobject_cast<QQuickItem*>(root.get());
    const auto item = [&](const char* name) -> QQuickItem* {
        const QList<QQuickItem*> found = dictionaryPageItemsNamed(rootItem, QString::fromLatin1(name));
        return found.isEmpty() ? nullptr : found.first();
    };
    time.advance(std::chrono::milliseconds(50));

    // Tabs: symbol, then title; the pill lies under the selected tab.
    const struct { const char* tab; const char* symbol; } tabs[] = {
        {"tab_all", "tray.full"}, {"tab_autoAdded", "sparkles"}, {"tab_manuallyAdded", "pencil"}};
    for (const auto& t : tabs) {
        QQuickItem* tab = item(t.tab);
        ASSERT_TRUE(tab) << t.tab;
        // The search starts at the tab, because the symbol has the same object name in each of the
        // three.
        const QList<QQuickItem*> symbols = dictionaryPageItemsNamed(tab, QStringLiteral("tabSymbol"));
        QQuickItem* symbol = symbols.isEmpty() ? nullptr : symbols.first();
        ASSERT_TRUE(symbol) << t.tab;
        EXPECT_EQ(symbol->property("name").toString(), QString::fromLatin1(t.symbol)) << t.tab;
    }
    QQuickItem* pill = item("selectionPill");
    ASSERT_TRUE(pill);
    // x() counts from an item's own parent. When the pill lies under a tab, its x is 4 more than
    // the tab's.
    const auto pillTarget = [&](const char* tab) { return 4 + item(tab)->x(); };
    EXPECT_NEAR(pill->x(), pillTarget("tab_all"), 0.01);
    EXPECT_NEAR(pill->width(), item("tab_all")->width(), 0.01);
    page.setSelectedTab(QStringLiteral("manuallyAdded"));
    // Fifty milliseconds catch the pill on its way: more than 1 past the old place and more than 1
    // short of the new one. After two more seconds it must rest within 0.01 of its target.
    time.advance(std::chrono::milliseconds(50));
    EXPECT_GT(pill->x(), pillTarget("tab_all") + 1);
    EXPECT_LT(pill->x(), pillTarget("tab_manuallyAdded") - 1) << "the pill slides, it does not jump";
    time.advance(std::chrono::seconds(2));
    EXPECT_NEAR(pill->x(), pillTarget("tab_manuallyAdded"), 0.01);
    EXPECT_NEAR(pill->width(), item("tab_manuallyAdded")->width(), 0.01);
    page.setSelectedTab(QStringLiteral("all"));
    time.advance(std::chrono::seconds(2));

    // A card's action pair.
    ASSERT_TRUE(test::waitUntil([&] { return !dictionaryPageItemsNamed(rootItem, QStringLiteral("actionPair")).isEmpty(); },
                                std::chrono::seconds(2)));
    QQuickItem* pair = dictionaryPageItemsNamed(rootItem, QStringLiteral("actionPair")).first();
    // The card is the pair's grandparent in the visual tree. Another item put between them would
    // make this point at the wrong one, and setting isHovered below would then have no effect.
    QQuickItem* card = pair->parentItem()->parentItem();
    // The pair is moved by a transform, so its own x does not show the shift. Unless there is
    // exactly one transform this gives -1, which matches neither 6 nor 0 and fails the checks.
    const auto shift = [&] {
        QQmlListReference transforms(pair, "transform");
        return transforms.count() == 1 ? transforms.at(0)->property("x").toDouble() : -1.0;
    };
    EXPECT_EQ(pair->opacity(), 0.0);
    EXPECT_FALSE(pair->property("takesClicks").toBool());
    EXPECT_EQ(shift(), 6.0);
    // Sets the hover state directly, so no pointer has to be moved over the card.
    card->setProperty("isHovered", true);
    // Clicks are taken as soon as the card is hovered; the opacity and the shift get up to two
    // seconds to arrive.
    EXPECT_TRUE(pair->property("takesClicks").toBool());
    EXPECT_TRUE(test::waitUntil([&] { return pair->opacity() == 1.0 && shift() == 0.0; }, std::chrono::seconds(2)))
        << pair->opacity() << " " << shift();

    // The editor's frame.
    page.newWord();
    QQuickItem* border = item("editorBorder");
    ASSERT_TRUE(border);
    EXPECT_TRUE(border->property("isActive").toBool());
    EXPECT_EQ(border->property("cornerRadius").toDouble(), 24.0);
    EXPECT_EQ(border->property("lineWidth").toDouble(), 1.0);
    EXPECT_EQ(border->size(), item("editor")->size());
    QQuickItem* shadow = item("editorShadow");
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->property("color").value<QColor>(), QColor::fromRgbF(0, 0, 0, 0.35));
    EXPECT_EQ(shadow->property("radius").toDouble(), 24.0);
    EXPECT_EQ(shadow->property("yOffset").toDouble(), 14.0);
    EXPECT_EQ(shadow->property("xOffset").toDouble(), 0.0);
}

// WCAG's contrast ratio of two colours (1 to 21).
double dictionaryContrast(const QColor& a, const QColor& b)
{
    // Each channel is made linear before it is weighted. The weights add up to 1, so white gives 1
    // and black 0. Alpha plays no part, so a see-through colour has to be replaced by what lies
    // behind it before it is passed in.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The page in both appearances: the shared controls and symbols, never a default control or a
// font glyph that may be missing; the editor's Cancel and the clear confirmation readable; one
// layer over the page at a time. Screenshots go to PLOXEN_TEST_SCREENSHOTS when it is set.
TEST_F(DictionaryPageTest, UsesTheThemeControlsAndStaysReadableInLightAndDark)
{
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        // The mode is set before the page is built, and engine, window and page are made anew for
        // each mode, so nothing drawn in one is carried into the other.
        Theme::shared().setLightMode(light);
        QQmlEngine engine;
        QQuickWindow window;
        const std::unique_ptr<QObject> root = makeView(engine, &window);
        ASSERT_TRUE(root);
        const auto named = [&](const char* name) { return root->findChild<QObject*>(QString::fromLatin1(name)); };

        // The empty state's book and the header's button come from the theme.
        ASSERT_TRUE(named("emptyIcon"));
        EXPECT_EQ(named("emptyIcon")->property("name").toString(), QStringLiteral("book.closed"));
        // Reading a property that an object does not have gives an invalid QVariant, so validity
        // alone shows that the button has a `variant`.
        EXPECT_TRUE(named("newWordButton")->property("variant").isValid());  // a PloxenButton
        test::keepScreenshot(window.grabWindow(), QStringLiteral("dictionary-empty-") + (light ? "light" : "dark"));

        // The editor: Cancel reads against the modal.
        page.newWord();
        QObject* cancel = named("cancelButton");
        ASSERT_TRUE(cancel);
        // The label is looked up inside the button, since other buttons on the page have a "title"
        // too.
        const QColor cancelText = cancel->findChild<QObject*>(QStringLiteral("title"))->property("color").value<QColor>();
        const QColor modal = named("editor")->property("color").value<QColor>();
        EXPECT_GE(dictionaryContrast(cancelText, modal), 3.0) << cancelText.name().toStdString() << " on " << modal.name().toStdString();
        test::keepScreenshot(window.grabWindow(), QStringLiteral("dictionary-editor-") + (light ? "light" : "dark"));
        page.closeEditor();

        // The clear confirmation, alone over the page; its answers read against it.
        page.requestClearAutoAdded();
        // The dictionary is empty here and the question still shows: the request does not depend
        // on there being auto-added words.
        ASSERT_TRUE(named("clearConfirmation")->property("visible").toBool());
        EXPECT_FALSE(named("editor")->property("visible").toBool());
        const QColor card = named("clearConfirmation")->property("color").value<QColor>();
        for (const char* answer : {"clearCancelButton", "clearConfirmButton"}) {
            const QColor label = named(answer)->findChild<QObject*>(QStringLiteral("title"))->property("color").value<QColor>();
            const QColor face = named(answer)->findChild<QObject*>(QStringLiteral("face"))->property("color").value<QColor>();
            // A fully transparent face lets the card show through, so the label is then measured
            // against the card. The face's own colour values would give a ratio nobody sees.
            EXPECT_GE(dictionaryContrast(label, face.alpha() == 0 ? card : face), 3.0) << answer;
        }
        test::keepScreenshot(window.grabWindow(), QStringLiteral("dictionary-confirmation-") + (light ? "light" : "dark"));
        page.answerClearAutoAdded(false);
        EXPECT_FALSE(named("clearConfirmation")->property("visible").toBool());
    }
    // The theme is one shared object that outlives this test, so it is left in dark mode for
    // whatever runs next.
    Theme::shared().setLightMode(false);
}

}  // namespace
}  // namespace ploxen
