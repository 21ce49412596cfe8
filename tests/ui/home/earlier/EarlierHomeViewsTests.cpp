// Views of the alternative home layouts over stand-in models: what the dashboard body's record
// area shows in each state, and the small row controls of the classic look that a host places
// itself (the sleek history card, the dot switch row).

#include "ui/controls/QmlControlsFixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>

static void initLayoutResources()
{
    // The macro declares a function of its own and cannot be used inside a namespace, which is why
    // this helper stands outside ploxen.
    Q_INIT_RESOURCE(HomeLayouts);
}

namespace ploxen {
namespace {

class EarlierHomeViewsTest : public test::QmlControlsFixture {
protected:
    // Returns the item named "target", so each body must give its root that name. The result is
    // null when the window could not be shown, and callers have to check it before use.
    QQuickItem* show(const QByteArray& body)
    {
        initLayoutResources();
        if (!showWindow(body, 500, 300, QStringLiteral("qrc:/EarlierHomeViewsTest.qml")))
            return nullptr;
        settle();
        return find("target");
    }
    // Handles the waiting events first and lays out afterwards, so that positions and visibility
    // are up to date when a test reads them or aims a click.
    void settle()
    {
        test::processEvents();
        layOut();
    }
    // The default of no buttons fits a move and a release, where none is held down any more.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        sendMouse(type, at, buttons);
        settle();
    }
    // The centre is worked out again for the release, because the press has been settled in
    // between and may have moved the item.
    void click(QQuickItem* item)
    {
        mouse(QEvent::MouseButtonPress, centreOf(item), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, centreOf(item));
    }
};

TEST_F(EarlierHomeViewsTest, TheRecordAreaShowsOneCentreForEachStateAndCancelOnlyWhileWorkRuns)
{
    // "processing" appears with the recording flag on and off to show that the word decides: both
    // rows expect the spinner and not the bars. In the error row the message takes the place of
    // the look's own hint, "click to retry".
    const struct {
        const char* state;
        bool recording;
        const char* error;
        const char* visibleCentre;
        bool cancel;
        const char* hint;
    } cases[] = {
        {"idle", false, "", "areaCentreWord", false, "press fn once to lock dictation"},
        {"recording", true, "", "areaBars", true, "release to transcribe"},
        {"processing", true, "", "areaSpinner", true, "transcribing..."},
        {"processing", false, "", "areaSpinner", true, "transcribing..."},
        {"error", false, "The microphone is busy", "areaWarning", false, "The microphone is busy"},
    };
    for (const auto& c : cases) {
        // The values are pasted into single-quoted QML strings, so a text in the table must not
        // contain an apostrophe.
        QQuickItem* host = show("Loader { id: host; objectName: 'target'; width: 480; property int taps: 0; property int cancels: 0;"
                                " property QtObject model: QtObject {"
                                "  property string appState: '" + QByteArray(c.state) + "';"
                                "  property bool isRecording: " + QByteArray(c.recording ? "true" : "false") + ";"
                                "  property bool isLocked: false;"
                                "  property string errorMessage: '" + QByteArray(c.error) + "';"
                                "  property real shakeOffset: 0;"
                                "  property var waveformHeights: [0.2, 0.4, 0.6, 0.8, 0.6, 0.4, 0.2];"
                                "  property var areaLook: ({ label: 'x', color: 'cyan', fill: 'white', fillOpacity: 0.1, centreWord: 'speak',"
                                "   hint: '" + QByteArray(c.state) + "' === 'idle' ? 'press fn once to lock dictation'"
                                "       : '" + QByteArray(c.state) + "' === 'recording' ? 'release to transcribe'"
                                "       : '" + QByteArray(c.state) + "' === 'processing' ? 'transcribing...' : 'click to retry' });"
                                "  function tapRecordArea() { host.taps++ }"
                                "  function cancelRecording() { host.cancels++ } }"
                                " Component.onCompleted: setSource('qrc:/qml/home/layouts/RecordingAreaView.qml', { page: host.model }) }");
        ASSERT_NE(host, nullptr) << c.state;
        // All four centres exist in each state and differ in visibility alone. Checking every one
        // of them also catches two showing at once.
        for (const char* centre : {"areaCentreWord", "areaBars", "areaSpinner", "areaWarning"}) {
            QQuickItem* item = find(centre);
            ASSERT_NE(item, nullptr) << centre;
            EXPECT_EQ(item->isVisible(), QByteArray(centre) == c.visibleCentre) << c.state << " " << centre;
        }
        EXPECT_EQ(find("areaCancel")->isVisible(), c.cancel) << c.state;
        EXPECT_EQ(find("areaHint")->property("text").toString(), QString::fromUtf8(c.hint)) << c.state;
        // The button reports a tap in each state, even while processing. What the tap means is
        // left to the model.
        click(find("areaRecordButton"));
        EXPECT_EQ(host->property("taps").toInt(), 1) << c.state;
        // Clicked just where it is expected to show, since a hidden button takes no clicks.
        if (c.cancel) {
            click(find("areaCancel"));
            EXPECT_EQ(host->property("cancels").toInt(), 1) << c.state;
        }
        // Drops the window before the next case builds its own, so that no item of this state is
        // left to be found.
        window.reset();
    }
}

TEST_F(EarlierHomeViewsTest, TheSleekCardCopiesFromAnywhereAndShowsItsIconsOnlyUnderThePointerWhileNotCopied)
{
    QQuickItem* host = show("Loader { id: host; objectName: 'target'; width: 400; source: 'qrc:/qml/home/layouts/SleekHistoryItem.qml';"
                            " property int copies: 0; property int deletes: 0;"
                            " onLoaded: { item.itemText = 'Send the report'; item.onCopy = () => host.copies++; item.onDelete = () => host.deletes++ } }");
    ASSERT_NE(host, nullptr);
    auto* card = host->property("item").value<QQuickItem*>();
    ASSERT_NE(card, nullptr);
    QQuickItem* text = find("sleekText");
    ASSERT_NE(text, nullptr);
    // Clicks on the text, not on an empty part of the card, to show that the text does not keep
    // the click from the card.
    click(text);
    EXPECT_EQ(host->property("copies").toInt(), 1);
    // Under the pointer: copy and delete icons; delete runs only delete.
    mouse(QEvent::MouseMove, centreOf(card));
    QQuickItem* remove = find("sleekDelete");
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->isVisible());
    click(remove);
    EXPECT_EQ(host->property("deletes").toInt(), 1);
    // The count is still 1, so a click on the delete icon does not also reach the card beneath and
    // copy.
    EXPECT_EQ(host->property("copies").toInt(), 1);
    // The count must rise by exactly one: the icon and the card around it must not both answer the
    // same click.
    click(find("sleekCopy"));
    EXPECT_EQ(host->property("copies").toInt(), 2);
    // Copied: the badge instead of the icons, even under the pointer.
    card->setProperty("isCopied", true);
    // The pointer is still over the card from the clicks above, so the icons are hidden by the
    // copied mark and not by the pointer leaving.
    settle();
    EXPECT_TRUE(find("sleekCopied")->isVisible());
    EXPECT_FALSE(find("sleekDelete")->isVisible());
}

// The professional row's "more" menu offers only what it does: a retry where the recording was
// kept, and the delete; no download of the audio, which this application does not offer.
TEST_F(EarlierHomeViewsTest, TheProfessionalRowsMenuOffersOnlyWhatItDoes)
{
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "recording kept" : "no recording");
        // The page keeps the id it is called with instead of a count, so the test can tell which
        // action ran and for which entry.
        QQuickItem* host = show("Item { id: host; objectName: 'target'; width: 480; height: 240; property string retried; property string removed;"
                                " property QtObject page: QtObject { function copy(id) {} function retry(id) { host.retried = id }"
                                "  function remove(id) { host.removed = id } }"
                                " Loader { id: loader; width: 460; Component.onCompleted: setSource('qrc:/qml/home/layouts/ProfessionalHistoryRow.qml',"
                                "  { page: host.page, entryId: 'E1', rowText: 'Send the report', clockTime: '09:41', wordCount: 3, latencyMs: 850,"
                                "    canRetry: " + QByteArray(kept ? "true" : "false") + " }) } }");
        ASSERT_NE(host, nullptr);
        QQuickItem* row = find("professionalRow");
        ASSERT_NE(row, nullptr);
        // The button for the menu is looked at with the pointer on the row, so the move has to
        // come before the check and the click.
        mouse(QEvent::MouseMove, centreOf(row));
        QQuickItem* more = find("professionalMore");
        ASSERT_TRUE(more && more->isVisible());
        click(more);
        QStringList titles;
        QList<QQuickItem*> rows;
        // A std::function, because the lambda calls itself and needs a name it can capture. It
        // looks at a parent before its children, which keeps the titles in the order of the item
        // tree.
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                // Menu entries are recognised by having both properties. A property an item does
                // not have comes back invalid, so other items are passed over, though their
                // children are still searched.
                if (child->isVisible() && child->property("isDestructive").isValid() && child->property("title").isValid()) {
                    titles << child->property("title").toString();
                    rows << child;
                }
                collect(child);
            }
        };
        // Starts at the window's content and not at the row, so the entries are found even when
        // the menu is placed outside the row.
        collect(window->contentItem());
        EXPECT_EQ(titles, kept ? QStringList({QStringLiteral("Retry transcript"), QStringLiteral("Delete transcript")})
                               : QStringList({QStringLiteral("Delete transcript")}));
        // The first entry is the retry when the recording was kept and the delete when it was not,
        // so the two rounds between them run both actions.
        click(rows.constFirst());
        EXPECT_EQ(host->property(kept ? "retried" : "removed").toString(), QStringLiteral("E1"));
        window.reset();
    }
}

TEST_F(EarlierHomeViewsTest, TheDotSwitchOnlyTellsItsOwner)
{
    QQuickItem* host = show("Loader { id: host; objectName: 'target'; width: 300; source: 'qrc:/qml/home/layouts/SettingToggle.qml';"
                            " property int asked: 0;"
                            " onLoaded: { item.label = 'Sounds'; item.action = () => host.asked++ } }");
    ASSERT_NE(host, nullptr);
    auto* toggle = host->property("item").value<QQuickItem*>();
    ASSERT_NE(toggle, nullptr);
    QQuickItem* dot = find("settingDot");
    ASSERT_NE(dot, nullptr);
    // Remembered before the click, so the test can compare colours without knowing which ones the
    // switch uses.
    const QColor off = dot->property("color").value<QColor>();
    click(toggle);
    EXPECT_EQ(host->property("asked").toInt(), 1);
    // The click has called the action, yet the switch has not changed itself: neither its value
    // nor its dot moves until the owner sets isOn.
    EXPECT_FALSE(toggle->property("isOn").toBool());
    EXPECT_EQ(dot->property("color").value<QColor>(), off);
    toggle->setProperty("isOn", true);
    settle();
    EXPECT_NE(dot->property("color").value<QColor>(), off);
}

}  // namespace
}  // namespace ploxen
