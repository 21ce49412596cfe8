// The application's own text inputs as delivery targets, with a real QML text area offscreen and
// the real in-app router: focus reaches the router, text the input takes counts as delivered, and
// text it cannot take (read-only, another input's, blank) does not.

#include "ui/input/PloxenTextInputBridge.h"

#include "delivery/InAppTextInputRouter.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace ploxen {
namespace {

using Target = AppNotifications::PloxenTextInputTarget;
using Mode = PloxenTextInjectionMode;

// The fixture loads a window with a text area and a text field, and attaches a bridge to each.
// Bridges and router are not given each other; they are given the same notification center. Focus
// travels from the item through its bridge and the center to the router, which then names the
// active target. Text travels the other way: a test posts it to the router for a target, and the
// returned bool says whether an input took it. Tests move focus through focus(), which also runs
// the event loop, before they look at the router.
class PloxenTextInputBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Window\nimport QtQuick.Controls\n"
                          "Window { width: 320; height: 200; visible: true\n"
                          "  Column { TextArea { objectName: \"notes\"; width: 300; height: 80 }\n"
                          "           TextField { objectName: \"composer\"; width: 300 } } }",
                          QUrl(QStringLiteral("qrc:/tests/PloxenTextInputBridge.qml")));
        // If the QML fails to load, create() gives null and the cast keeps it null, so the
        // assertion below stops the test and prints the QML error.
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        // Items get active focus through an active window, so activation is requested and its
        // events handled before a test moves the focus.
        window->requestActivate();
        test::processEvents();
        notes = window->findChild<QQuickItem*>(QStringLiteral("notes"));
        composer = window->findChild<QQuickItem*>(QStringLiteral("composer"));
        ASSERT_TRUE(notes && composer);
        // Attaching waits until both items are known to exist; a failed lookup has already ended
        // SetUp by now.
        noteBridge.attach(notes);
        composerBridge.attach(composer);
    }

    void focus(QQuickItem* item)
    {
        item->forceActiveFocus();
        // Anything the focus change queued runs here, so callers can check the router at once.
        test::processEvents();
    }
    bool inject(const QString& text, Target target, Mode mode, const std::optional<QString>& previous = std::nullopt)
    {
        return router.postPloxenTextInjection(text, target, mode, previous);
    }
    QString notesText() const { return notes->property("text").toString(); }

    // The center is declared before the router and the bridges that use it, and members are
    // destroyed in reverse order, so it outlives them. In the same way the bridges go before the
    // window, and the window before the engine that made its contents.
    NotificationCenter center;
    bool applicationActive = true;
    // Each call is kept as the flag and the reason, for example "1:assistantComposerFocused" for
    // an active one.
    QStringList passiveFocus;
    // The first lambda reads `applicationActive` when it is called, so the router sees the
    // member's current value and not a copy taken here.
    InAppTextInputRouter router{InAppTextInputRouter::Services{
        &center, [this] { return applicationActive; }, [] { return false; },
        [this](bool active, const QString& reason) { passiveFocus << QStringLiteral("%1:%2").arg(active).arg(reason); }}};
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* notes = nullptr;
    QQuickItem* composer = nullptr;
    PloxenTextInputBridge noteBridge{center, Target::noteEditor};
    PloxenTextInputBridge composerBridge{center, Target::assistantComposer};
};

TEST_F(PloxenTextInputBridgeTest, FocusOfTheRealInputsReachesTheRouter)
{
    focus(notes);
    EXPECT_EQ(router.activeTarget(), Target::noteEditor);
    EXPECT_TRUE(router.shouldInjectIntoActivePloxenInput());
    focus(composer);
    EXPECT_EQ(router.activeTarget(), Target::assistantComposer);
    EXPECT_TRUE(passiveFocus.contains(QStringLiteral("1:assistantComposerFocused")));
    // The composer gives up the focus without another input taking it, so the router has to end
    // with no target at all and not with the previous one.
    composer->setFocus(false);
    test::processEvents();
    EXPECT_FALSE(router.activeTarget().has_value());
    EXPECT_FALSE(router.shouldInjectIntoActivePloxenInput());

    // An input whose bridge goes away while it has the focus is no longer a target.
    focus(notes);
    {
        // A second bridge is put on the notes item that already has the focus, and it leaves at
        // the end of the block. The fixture's own bridge is still attached to the same focused
        // item, yet the leaving bridge's notice is enough to clear the router's target.
        PloxenTextInputBridge closing(center, Target::noteEditor);
        closing.attach(notes);
        EXPECT_EQ(router.activeTarget(), Target::noteEditor);
    }
    EXPECT_FALSE(router.activeTarget().has_value());
}

// The composer's focus goes out under the chat's own name and then as an in-app text input, as
// the note editor's does; dictation then lands in the composer the router names.
TEST_F(PloxenTextInputBridgeTest, EachInputAnnouncesItsFocusUnderEveryNameItIsKnownBy)
{
    QStringList announced;
    // Each notification becomes one line: its name, "in" or "out", and the target if it carries
    // one. The chat notification carries none, so its lines end after the direction.
    const auto record = [&announced](const Notification& n) {
        QString line = n.name + QLatin1Char(' ') + (n.userInfo.value(QStringLiteral("focused")).toBool() ? QStringLiteral("in") : QStringLiteral("out"));
        if (n.userInfo.contains(QStringLiteral("target")))
            line += QLatin1Char(' ') + n.userInfo.value(QStringLiteral("target")).toString();
        announced << line;
    };
    // Both names feed the same list, so the expectations check the order across the two names as
    // well as their content.
    const NotificationCenter::Token chat = center.addObserver(QStringLiteral("assistantChatInputFocusChanged"), nullptr, record);
    const NotificationCenter::Token input = center.addObserver(QStringLiteral("ploxenTextInputFocusChanged"), nullptr, record);

    focus(composer);
    EXPECT_EQ(announced, (QStringList{QStringLiteral("assistantChatInputFocusChanged in"),
                                      QStringLiteral("ploxenTextInputFocusChanged in assistantComposer")}));
    EXPECT_TRUE(passiveFocus.contains(QStringLiteral("1:ploxenInputFocused:assistantComposer"))) << passiveFocus.join(u',').toStdString();
    // This has to stop the test on a mismatch, because the next line dereferences the optional.
    ASSERT_EQ(router.activeTarget(), Target::assistantComposer);
    EXPECT_TRUE(inject(QStringLiteral("book the ferry"), *router.activeTarget(), Mode::append));
    EXPECT_EQ(composer->property("text").toString(), QStringLiteral("book the ferry"));

    announced.clear();
    focus(notes);
    // The composer's two "out" notices come before the notes' "in". The note editor is known by
    // one name only, so it adds a single line.
    EXPECT_EQ(announced, (QStringList{QStringLiteral("assistantChatInputFocusChanged out"),
                                      QStringLiteral("ploxenTextInputFocusChanged out assistantComposer"),
                                      QStringLiteral("ploxenTextInputFocusChanged in noteEditor")}));
    EXPECT_EQ(router.activeTarget(), Target::noteEditor);
}

// When the chat page goes, its composer is announced out even when it did not have the focus, and
// that leaves the note editor the router's target.
TEST_F(PloxenTextInputBridgeTest, TheComposersPageGoingAnnouncesItOutFocusedOrNot)
{
    QStringList leaving;
    // Only notices of leaving are collected; a focus gained is ignored.
    const auto record = [&leaving](const Notification& n) {
        if (!n.userInfo.value(QStringLiteral("focused")).toBool())
            leaving << n.name;
    };
    const NotificationCenter::Token chat = center.addObserver(QStringLiteral("assistantChatInputFocusChanged"), nullptr, record);
    const NotificationCenter::Token input = center.addObserver(QStringLiteral("ploxenTextInputFocusChanged"), nullptr, record);
    const QStringList bothOut{QStringLiteral("assistantChatInputFocusChanged"), QStringLiteral("ploxenTextInputFocusChanged")};

    focus(notes);
    // Whatever was announced while the notes took the focus is dropped, so the list holds only
    // what the deletion causes.
    leaving.clear();
    // The item is deleted under an attached bridge, which has to notice this by itself. The
    // pointer is then cleared so that nothing in the fixture can use the dead item.
    delete composer;
    composer = nullptr;
    EXPECT_EQ(leaving, bothOut);
    // The router got an "out" for the composer while the note editor was its target. A notice for
    // a target that is not the active one must leave the active one alone.
    EXPECT_EQ(router.activeTarget(), Target::noteEditor);

    // A page that sets its composer to none says the same once; the note editor's bridge says
    // nothing for an input that was not focused.
    QQuickItem field;
    // This bare item sits in no window and never has the focus. It gives the bridge something to
    // let go of, now that the composer is deleted.
    composerBridge.attach(&field);
    leaving.clear();
    composerBridge.attach(nullptr);
    EXPECT_EQ(leaving, bothOut);
    leaving.clear();
    // Nothing is attached any more, so a second detach must be silent.
    composerBridge.attach(nullptr);
    // An "out" from this bridge would carry the note editor's target and could clear it in the
    // router while the real notes item has the focus, as the bridge closing in the first test
    // does. Hence the silence for an unfocused item, and the check of the target at the end.
    PloxenTextInputBridge quietNotes(center, Target::noteEditor);
    QQuickItem other;
    quietNotes.attach(&other);
    quietNotes.attach(nullptr);
    EXPECT_TRUE(leaving.isEmpty()) << leaving.join(u',').toStdString();
    EXPECT_EQ(router.activeTarget(), Target::noteEditor);
}

TEST_F(PloxenTextInputBridgeTest, DeliveryCountsOnlyTextTheInputTook)
{
    // The capture starts before the first injection, so it covers each delivery in this test.
    test::LogCapture log;
    focus(notes);
    EXPECT_TRUE(inject(QStringLiteral("Buy milk"), Target::noteEditor, Mode::append));
    EXPECT_EQ(notesText(), QStringLiteral("Buy milk"));
    // Append puts one space between the old text and the new: "Buy milk" and "and bread" become
    // "Buy milk and bread".
    EXPECT_TRUE(inject(QStringLiteral("and bread"), Target::noteEditor, Mode::append));
    EXPECT_EQ(notesText(), QStringLiteral("Buy milk and bread"));
    // Each input takes only what is meant for it; blank text is taken by none.
    EXPECT_TRUE(inject(QStringLiteral("hello"), Target::assistantComposer, Mode::append));
    // The notes have the focus at this point, yet the text lands in the composer: the target named
    // in the injection decides, not the focus.
    EXPECT_EQ(composer->property("text").toString(), QStringLiteral("hello"));
    EXPECT_EQ(notesText(), QStringLiteral("Buy milk and bread"));
    // Blank text is refused in append mode. A preview clear in the table below also carries a
    // blank, and there it can count as taken.
    EXPECT_FALSE(inject(QStringLiteral("   "), Target::noteEditor, Mode::append));
    // A read-only input takes nothing, and says so.
    notes->setProperty("readOnly", true);
    EXPECT_FALSE(inject(QStringLiteral("eggs"), Target::noteEditor, Mode::append));
    EXPECT_EQ(notesText(), QStringLiteral("Buy milk and bread"));
    EXPECT_FALSE(log.contains(QStringLiteral("Buy milk"))) << "dictated text stays out of the log";
}

TEST_F(PloxenTextInputBridgeTest, ModesTable)
{
    // One row is one injection: the text and selection before it, what is sent, and the text and
    // return value expected after it.
    struct Row {
        const char* name;
        QString before;
        // Positions count characters from 0, and the end is exclusive: 8 to 14 covers "Monday" in
        // "Meet on Monday". Equal values mean a caret without a selection.
        int selectionStart;
        int selectionEnd;
        QString text;
        Mode mode;
        // The preview expected to be in the input already, which this injection should replace or
        // remove.
        std::optional<QString> previous;
        QString after;
        bool taken;
    };
    // In "Note: hel" the caret is at 9, right after the preview "hel", so only those three
    // characters give way to "hello wor" and "Note: " stays. A clear sends " " but inserts
    // nothing, leaving "Note: ". In the last row "hello" is not in the text, so nothing changes
    // and the result is false.
    const Row rows[] = {
        {"replace the selection", QStringLiteral("Meet on Monday"), 8, 14, QStringLiteral("Tuesday"), Mode::replaceSelection,
         std::nullopt, QStringLiteral("Meet on Tuesday"), true},
        {"replace without a selection inserts", QStringLiteral("Meet"), 4, 4, QStringLiteral("soon"), Mode::replaceSelection,
         std::nullopt, QStringLiteral("Meet soon"), true},
        {"a preview update replaces the preview", QStringLiteral("Note: hel"), 9, 9, QStringLiteral("hello wor"),
         Mode::previewUpdate, QStringLiteral("hel"), QStringLiteral("Note: hello wor"), true},
        {"a commit replaces the preview", QStringLiteral("Note: hello wor"), 15, 15, QStringLiteral("hello world."),
         Mode::previewCommit, QStringLiteral("hello wor"), QStringLiteral("Note: hello world."), true},
        {"a clear removes the preview", QStringLiteral("Note: hello"), 11, 11, QStringLiteral(" "), Mode::previewClear,
         QStringLiteral("hello"), QStringLiteral("Note: "), true},
        {"a clear without its preview changes nothing", QStringLiteral("Note: typed"), 11, 11, QStringLiteral(" "),
         Mode::previewClear, QStringLiteral("hello"), QStringLiteral("Note: typed"), false},
    };
    focus(notes);
    for (const Row& row : rows) {
        // The text goes in before the selection, because select() ignores positions beyond the end
        // of the current text. Setting both also frees each row from what the previous one left
        // behind.
        notes->setProperty("text", row.before);
        QMetaObject::invokeMethod(notes, "select", Q_ARG(int, row.selectionStart), Q_ARG(int, row.selectionEnd));
        EXPECT_EQ(inject(row.text, Target::noteEditor, row.mode, row.previous), row.taken) << row.name;
        EXPECT_EQ(notesText(), row.after) << row.name;
    }
}

}  // namespace
}  // namespace ploxen
