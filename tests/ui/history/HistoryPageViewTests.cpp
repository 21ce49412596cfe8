// The history page drawn over its model: whichever tab is chosen, the list starts with its top
// part (the retention choice, where the history is kept, the tabs) whole under the page header.

#include "ui/controls/QmlControlsFixture.h"
#include "ui/history/HistoryViewModel.h"

#include "platform/Clipboard.h"
#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"

#include <QQmlContext>

#include <cstring>

#include <gtest/gtest.h>

static void initHistoryPageResources()
{
    Q_INIT_RESOURCE(HistoryPage);
}

namespace ploxen {
namespace {

class HistoryPageViewTest : public test::QmlControlsFixture {
protected:
    HistoryPageViewTest()
    {
        initHistoryPageResources();
        const Date now = Date::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
        QList<HistoryEntry> entries;
        for (int i = 0; i < 300; ++i) {
            const QString text = i % 5 == 0 ? QStringLiteral("Note: buy milk %1").arg(i) : QStringLiteral("Dictation number %1").arg(i);
            entries << HistoryEntry::make({.text = text, .rawText = QStringLiteral("um ") + text, .timestamp = now.addingSeconds(-3600.0 * i)});
        }
        store.history = entries;
        QList<MeetingSession> meetings;
        for (int i = 0; i < 6; ++i)
            meetings << MeetingSession{.transcript = QStringLiteral("We met and agreed on many things. ").repeated(6), .duration = 125.0 + i,
                                       .summary = QStringLiteral("Summary The team agreed to ship the beta."),
                                       .keyPoints = QStringLiteral("Beta ships on the 14th\nHiring frozen until June")};
        store.meetingSessions = meetings;
        HistoryViewModel::Services services{store, store.scheduler(), clipboard, t.h.notifications};
        services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        model = std::make_unique<HistoryViewModel>(std::move(services));
        t.h.settle();
    }
    // The window goes before the model it shows.
    ~HistoryPageViewTest() override { window.reset(); }

    test::SignedIn t;
    SettingsStore& store = t.make();
    InMemoryClipboard clipboard;
    std::unique_ptr<HistoryViewModel> model;
};

TEST_F(HistoryPageViewTest, EveryTabStartsWithTheTopPartWholeUnderTheHeader)
{
    engine.rootContext()->setContextProperty(QStringLiteral("historyPage"), model.get());
    ASSERT_TRUE(showWindow("Loader { anchors.fill: parent;"
                           " Component.onCompleted: setSource('qrc:/qml/history/FullHistoryView.qml', { page: historyPage }) }",
                           1040, 780, QStringLiteral("qrc:/HistoryPageViewTest.qml")));
    QQuickItem* list = find("historyList");
    ASSERT_NE(list, nullptr);
    for (const char* tab : {"Notes", "Meetings", "Dictations", "Meetings", "Translations", "Dictations"}) {
        // The tab is clicked in the list showing now.
        QQuickItem* button = find(QStringLiteral("historyTab") + QString::fromLatin1(tab), list);
        ASSERT_NE(button, nullptr) << tab;
        sendMouse(QEvent::MouseButtonPress, centreOf(button), Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, centreOf(button));
        for (int i = 0; i < 5; ++i) {
            t.h.settle();
            time.settle();
            layOut();
            test::processEvents();
        }
        ASSERT_EQ(model->selectedTab(), QString::fromLatin1(tab));
        list = find(QString::fromLatin1(std::strcmp(tab, "Meetings") == 0 ? "meetingList" : "historyList"));
        ASSERT_NE(list, nullptr) << tab;
        QQuickItem* settings = find(QStringLiteral("historySettings"), list);
        ASSERT_NE(settings, nullptr) << tab;
        EXPECT_NEAR(settings->mapToScene(QPointF(0, 0)).y(), list->mapToScene(QPointF(0, 0)).y(), 1.0) << tab;
    }
}

}  // namespace
}  // namespace ploxen
