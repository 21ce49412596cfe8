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
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

static void initMeetingViewResources()
{
    Q_INIT_RESOURCE(MeetingViews);
    Q_INIT_RESOURCE(NotesPage);
    Q_INIT_RESOURCE(Reminders);
}

using namespace ploxen;

namespace {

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
        test::MeetingViewModelTest::SetUp();
        initMeetingViewResources();
        PloxenQml::prepareEngine(engine);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                warnings << error.toString();
        });
        MeetingScreenController::Services services{*viewModel, *store, t.h.notifications, time().scheduler()};
        services.openInOwnWindow = [] {};
        services.makeConnectorSheet = [this](const MeetingConnectorActionRequest& request, std::function<void()> dismiss, QObject* parent) {
            return makeMeetingConnectorSheet(request, connectors.operations(), time().scheduler(), std::move(dismiss), parent);
        };
        page = std::make_unique<MeetingScreenController>(std::move(services));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/meetings/MeetingRecordingView.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue<QObject*>(page.get())}})));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window.resize(1040, 760);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(1040, 760));
        window.show();
        settle();
    }
    void TearDown() override
    {
        root.reset();
        page.reset();
    }

    void settle()
    {
        time().settle();
        QCoreApplication::processEvents();
    }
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
    EXPECT_EQ(item("meetingTranscriptRow0"), nullptr);
    EXPECT_EQ(item("meetingConnectorChips"), nullptr);

    viewModel->loadSession(MeetingSession{.transcript = QStringLiteral("We agreed to ship on Friday."), .duration = 3725,
                                          .summary = QStringLiteral("Ship on Friday. Kim sends notes. Later.")});
    settle();
    EXPECT_NE(item("meetingTranscriptRow0"), nullptr);
    EXPECT_NE(item("meetingConnectorChips"), nullptr);
    EXPECT_EQ(item("meetingSummaryParagraph")->property("text").toString(), QStringLiteral("Ship on Friday. Kim sends notes."));

    // The whole summary over the screen: here the plain text, since the meeting has no document.
    page->openDocument(QStringLiteral("summary"));
    settle();
    ASSERT_NE(item("meetingDocumentFallback"), nullptr);
    EXPECT_EQ(item("meetingDocumentFallback")->property("text").toString(), QStringLiteral("Ship on Friday. Kim sends notes. Later."));
    page->closeDocument();
    settle();
    EXPECT_EQ(item("meetingDocumentFallback"), nullptr);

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
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Saved to:"));
    const QString base = QFileInfo(lines[1]).completeBaseName();
    EXPECT_TRUE(base.startsWith(QStringLiteral("Meeting_Transcript_"))) << base.toStdString();
    EXPECT_EQ(lines.mid(1), (QStringList{base + QStringLiteral(".txt"), base + QStringLiteral(".md"), base + QStringLiteral(".srt")}));
    page->closeExportAlert();
    settle();
    EXPECT_FALSE(viewModel->showExportSuccess());
    EXPECT_EQ(item("meetingExportMessage"), nullptr);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}
