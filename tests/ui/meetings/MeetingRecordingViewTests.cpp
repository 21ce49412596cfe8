// The meeting screen drawn offscreen over a real meeting controller: it loads without a QML
// warning, shows the empty state, then the rows, the insights tabs, the connector sheet and the
// export alert of a reopened meeting.

#include "ui/meetings/MeetingConnectorSheet.h"
#include "ui/meetings/MeetingScreenController.h"

#include "meetings/MeetingViewModelHarness.h"
#include "ui/notes/ConnectorSheetFakes.h"
#include "ui/theme/PloxenQml.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

// A real meeting view model is put behind the screen's controller and the QML page, which is shown
// in a window of fixed size. The resource function stays outside every namespace because
// Q_INIT_RESOURCE declares a global symbol. Tests change the view model or the page controller,
// call settle(), and then look items up by object name. Messages from the QML engine gather in
// `warnings`, which each test expects to be empty at its end.
static void initMeetingViewResources()
{
    Q_INIT_RESOURCE(MeetingViews);
    Q_INIT_RESOURCE(NotesPage);
    Q_INIT_RESOURCE(Reminders);
}

using namespace ploxen;

namespace {

// Searches depth first through the visual children, not the QObject children, and does not test
// the root itself. A match that is not visible is passed over, so null means either missing or
// hidden. The root must not be null.
QQuickItem* meetingViewItemNamed(QQuickItem* root, const QString& name)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (QQuickItem* found = meetingViewItemNamed(child, name))
            return found;
    }
    return nullptr;
}

class MeetingRecordingViewTest : public test::MeetingViewModelTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the view model and the store it provides are
        // dereferenced below.
        test::MeetingViewModelTest::SetUp();
        initMeetingViewResources();
        PloxenQml::prepareEngine(engine);
        // Connected before the page is loaded, so warnings raised while it is being created are
        // caught too.
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                warnings << error.toString();
        });
        MeetingScreenController::Services services{*viewModel, *store, t.h.notifications, time().scheduler()};
        services.openInOwnWindow = [] {};
        // Connector sheets come from the real factory but work on the fake connectors and the
        // virtual scheduler. The page supplies the dismiss callback and the parent.
        services.makeConnectorSheet = [this](const MeetingConnectorActionRequest& request, std::function<void()> dismiss, QObject* parent) {
            return makeMeetingConnectorSheet(request, connectors.operations(), time().scheduler(), std::move(dismiss), parent);
        };
        page = std::make_unique<MeetingScreenController>(std::move(services));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/meetings/MeetingRecordingView.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The controller is passed as an initial property, so it is set before the bindings are
        // first evaluated. Set after creation, those bindings would first run against a null page
        // and could raise warnings.
        root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue<QObject*>(page.get())}})));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window.resize(1040, 760);
        // The page is an item and not a window, so it needs a visual parent to be drawn and a size
        // set by hand.
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(1040, 760));
        window.show();
        settle();
    }
    void TearDown() override
    {
        // The page item goes before its controller, so no binding is left to read from a destroyed
        // object.
        root.reset();
        page.reset();
    }

    void settle()
    {
        // Work due on the virtual scheduler runs first, then the Qt events, so changes it posts
        // reach the items before a test looks.
        time().settle();
        QCoreApplication::processEvents();
    }
    // The search starts at the window's content and not at the page, so it also finds items placed
    // beside the page.
    QQuickItem* item(const char* name) { return meetingViewItemNamed(window.contentItem(), QString::fromUtf8(name)); }

    test::FakeConnectors connectors;
    QQmlEngine engine;
    QStringList warnings;
    QQuickWindow window;
    std::unique_ptr<MeetingScreenController> page;
    std::unique_ptr<QQuickItem> root;
};

}  // namespace

TEST_F(MeetingRecordingViewTest, TheScreenShowsItsStatesWithoutWarnings)
{
    for (const char* name : {"meetingHeaderTitle", "meetingElapsed", "meetingRecordButton", "meetingTranscriptPanel", "meetingStartHint",
                             "meetingSidePanel", "meetingSummaryPreview", "meetingOpenInOwnWindow", "meetingDock_summary", "meetingDock_recent"})
        EXPECT_NE(item(name), nullptr) << name;
    // Before any session is loaded there are neither transcript rows nor connector chips; both
    // appear once a session with text is loaded.
    EXPECT_EQ(item("meetingTranscriptRow0"), nullptr);
    EXPECT_EQ(item("meetingConnectorChips"), nullptr);

    viewModel->loadSession(MeetingSession{.transcript = QStringLiteral("We agreed to ship on Friday."), .duration = 3725,
                                          .summary = QStringLiteral("Ship on Friday. Kim sends notes. Later.")});
    settle();
    EXPECT_NE(item("meetingTranscriptRow0"), nullptr);
    EXPECT_NE(item("meetingConnectorChips"), nullptr);
    // The side panel shows the first two of the three sentences: "Later." is left out here but
    // appears in the full document below.
    EXPECT_EQ(item("meetingSummaryParagraph")->property("text").toString(), QStringLiteral("Ship on Friday. Kim sends notes."));

    // The whole summary over the screen: here the plain text, since the meeting has no document.
    page->openDocument(QStringLiteral("summary"));
    settle();
    ASSERT_NE(item("meetingDocumentFallback"), nullptr);
    EXPECT_EQ(item("meetingDocumentFallback")->property("text").toString(), QStringLiteral("Ship on Friday. Kim sends notes. Later."));
    page->closeDocument();
    settle();
    EXPECT_EQ(item("meetingDocumentFallback"), nullptr);

    // The loop checks nothing itself. It shows each tab once, so that a warning from any of these
    // panes reaches the check at the end.
    for (const char* tab : {"info", "recent", "keyPoints"}) {
        page->setSelectedSideTab(QString::fromLatin1(tab));
        settle();
    }
    page->setSelectedSideTab(QStringLiteral("info"));
    settle();
    EXPECT_NE(item("meetingExportButton"), nullptr);
    page->connectorAction(QStringLiteral("notion"));
    settle();
    ASSERT_NE(item("noteConnectorSheet"), nullptr);
    page->dismissConnectorSheet();
    settle();
    EXPECT_EQ(item("noteConnectorSheet"), nullptr);

    // The export alert names each of the three files the export wrote, and closing it lowers the
    // meeting's flag.
    page->exportTranscript();
    settle();
    QQuickItem* message = item("meetingExportMessage");
    ASSERT_NE(message, nullptr);
    const QStringList lines = message->property("text").toString().split(QLatin1Char('\n'));
    // The line count is asserted before the lines are read by index: one heading and three file
    // names.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Saved to:"));
    // The name's variable part is not known in advance, so it is taken from the first file. All
    // three names must then share it and differ only in .txt, .md and .srt.
    const QString base = QFileInfo(lines[1]).completeBaseName();
    EXPECT_TRUE(base.startsWith(QStringLiteral("Meeting_Transcript_"))) << base.toStdString();
    EXPECT_EQ(lines.mid(1), (QStringList{base + QStringLiteral(".txt"), base + QStringLiteral(".md"), base + QStringLiteral(".srt")}));
    page->closeExportAlert();
    settle();
    EXPECT_FALSE(viewModel->showExportSuccess());
    EXPECT_EQ(item("meetingExportMessage"), nullptr);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// Space and Return as a keyboard's user presses them: the focused control takes its key, a button
// beside the page (the main window's sidebar) as much as the dock's, and only where no control has
// the keyboard is Space the page's own key for the meeting.
TEST_F(MeetingRecordingViewTest, SpacePressesTheFocusedControlAndIsTheMeetingsKeyOnlyWhereNoControlTakesIt)
{
    QQmlComponent beside(&engine);
    // The button counts its own clicks, so a row can tell a key that pressed it from a key that
    // went to the meeting.
    beside.setData("import QtQuick.Controls\nButton { objectName: \"sidebarHome\"; text: \"Home\"; focusPolicy: Qt.TabFocus;"
                   " property int presses: 0; onClicked: presses++ }",
                   QUrl());
    std::unique_ptr<QQuickItem> home(qobject_cast<QQuickItem*>(beside.create()));
    ASSERT_TRUE(home) << beside.errorString().toStdString();
    // A visual parent does not own the item, so `home` still deletes it. It is a sibling of the
    // page, as a sidebar would be.
    home->setParentItem(window.contentItem());
    window.requestActivate();
    settle();

    // Both press and release are sent, since a button clicks on Space only when the key is
    // released. The events go to the window, which hands them to the item with active focus, so
    // the focus set for a row decides who receives them.
    const auto press = [this](Qt::Key key) {
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(&window, &event);
        }
        settle();
    };
    struct Row {
        const char* name;
        // Where the keyboard is: an object's name, or none for the page itself.
        const char* focused;
        bool recordingBefore;
        Qt::Key key;
        bool recordingAfter;
        bool pausedAfter;
        int homePresses;
    };
    // The Record button serves as Stop while recording, so the same name appears with opposite
    // results. In the rows for Home while recording, the meeting must be neither paused nor
    // stopped and `presses` must be 1.
    const std::vector<Row> rows{
        {"the page itself, idle: Space starts", nullptr, false, Qt::Key_Space, true, false, 0},
        {"the page itself, recording: Space pauses", nullptr, true, Qt::Key_Space, true, true, 0},
        {"the sidebar's Home: Space presses it", "sidebarHome", false, Qt::Key_Space, false, false, 1},
        {"the sidebar's Home while recording: the meeting goes on", "sidebarHome", true, Qt::Key_Space, true, false, 1},
        {"the dock's Record: Return starts", "meetingRecordButton", false, Qt::Key_Return, true, false, 0},
        {"the dock's Stop: Return stops", "meetingRecordButton", true, Qt::Key_Return, false, false, 0},
        {"the dock's Stop: Space stops", "meetingRecordButton", true, Qt::Key_Space, false, false, 0},
        {"the dock's Pause: Return pauses", "meetingPauseResumeButton", true, Qt::Key_Return, true, true, 0},
        {"the dock's Summary: Space opens the summary and starts nothing", "meetingDock_summary", false, Qt::Key_Space, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        home->setProperty("presses", 0);
        // All rows share one view model, so a recording left by the previous row, perhaps paused,
        // is ended first.
        if (viewModel->isRecording()) {
            viewModel->stopMeeting();
            settle();
        }
        // The tab is moved away from the summary, so the last row can find it selected only if the
        // key press did it.
        page->setSelectedSideTab(QStringLiteral("info"));
        if (row.recordingBefore) {
            viewModel->startMeeting();
            settle();
            ASSERT_TRUE(viewModel->isRecording());
        }
        // A row without a name focuses the page itself. Other items are looked up only now, after
        // the recording state is set, because item() finds just what is visible at that moment.
        QQuickItem* target = row.focused ? (QLatin1String(row.focused) == QLatin1String("sidebarHome") ? home.get() : item(row.focused)) : root.get();
        ASSERT_NE(target, nullptr);
        target->forceActiveFocus(Qt::TabFocusReason);
        settle();
        // If the focus were elsewhere, the key would go to another item and the row would test
        // something it does not describe.
        ASSERT_TRUE(target->hasActiveFocus());
        press(row.key);
        EXPECT_EQ(viewModel->isRecording(), row.recordingAfter);
        EXPECT_EQ(viewModel->isPaused(), row.pausedAfter);
        EXPECT_EQ(home->property("presses").toInt(), row.homePresses);
        // A null name becomes "" before the comparison, since the rows for the page itself have
        // none.
        if (QLatin1String(row.focused ? row.focused : "") == QLatin1String("meetingDock_summary"))
            EXPECT_EQ(page->selectedSideTab(), QStringLiteral("summary"));
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// A summary and key points asked for from the dock on a meeting too short for either: each pane
// says why beside its empty line, as a screen reader reads it.
TEST_F(MeetingRecordingViewTest, ThePaneOfASummaryOrOfKeyPointsThatCannotBeMadeSaysWhy)
{
    viewModel->loadSession(MeetingSession{.transcript = QStringLiteral("We agreed to ship on Friday."), .duration = 9});
    settle();
    EXPECT_EQ(item("meetingSummaryWhyNot"), nullptr) << "nothing to say before anything was asked";
    for (const char* action : {"summary", "keyPoints"}) {
        SCOPED_TRACE(action);
        // Asking from the dock must also bring up the pane, because item() would not find a reason
        // that is hidden.
        page->dock(QString::fromLatin1(action));
        // Virtual time is moved on so that work scheduled by the request can finish before the
        // reason is looked for.
        time().advance(std::chrono::seconds(5));
        settle();
        // Each action has its own item for the reason, though the words are the same in both.
        QQuickItem* why = item(QLatin1String(action) == QLatin1String("summary") ? "meetingSummaryWhyNot" : "meetingKeyPointsWhyNot");
        ASSERT_NE(why, nullptr);
        EXPECT_EQ(why->property("text").toString(), QStringLiteral("The transcript is too short to generate a useful result."));
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}
