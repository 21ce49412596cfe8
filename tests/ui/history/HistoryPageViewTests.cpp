// The history page drawn over its model: whichever tab is chosen, the list starts with its top
// part (the retention choice, where the history is kept, the tabs) whole under the page header;
// each day is a group of its rows under the day's title, its card closing at the day's last row.

#include "ui/controls/QmlControlsFixture.h"
#include "ui/history/HistoryViewModel.h"

#include "platform/Clipboard.h"
#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"

#include <QAbstractItemModel>
#include <QQmlContext>

#include <algorithm>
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
    // The page shown over the model in a window; its list, or null (a failure) when it does not show.
    QQuickItem* showPage()
    {
        engine.rootContext()->setContextProperty(QStringLiteral("historyPage"), model.get());
        const bool shown = showWindow("Loader { anchors.fill: parent;"
                                      " Component.onCompleted: setSource('qrc:/qml/history/FullHistoryView.qml', { page: historyPage }) }",
                                      1040, 780, QStringLiteral("qrc:/HistoryPageViewTest.qml"));
        EXPECT_TRUE(shown);
        return shown ? find("historyList") : nullptr;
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
    QQuickItem* list = showPage();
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

TEST_F(HistoryPageViewTest, EachDayIsAGroupUnderItsTitleClosingAtItsLastRow)
{
    QQuickItem* list = showPage();
    ASSERT_NE(list, nullptr);
    // Rows an hour apart: the second day starts within the first 25 rows; show the rows around it.
    auto* rowsModel = list->property("model").value<QAbstractItemModel*>();
    ASSERT_NE(rowsModel, nullptr);
    const int firstRole = rowsModel->roleNames().key("firstInGroup");
    int secondDay = 1;
    while (secondDay < 25 && !rowsModel->index(secondDay, 0).data(firstRole).toBool())
        ++secondDay;
    ASSERT_LT(secondDay, 25);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, secondDay - 3), Q_ARG(int, 0));
    layOut();
    test::processEvents();
    struct Shown {
        int index;
        QString day;
        bool first;
        bool last;
        bool titleShows;
    };
    QList<Shown> rows;
    for (QQuickItem* item : list->property("contentItem").value<QQuickItem*>()->childItems()) {
        QQuickItem* group = find(QStringLiteral("historyGroup"), item);
        if (!item->property("entryId").isValid() || !group || !item->isVisible())
            continue;
        rows << Shown{item->property("index").toInt(), group->property("title").toString(), group->property("isFirst").toBool(),
                      group->property("isLast").toBool(), find(QStringLiteral("historyGroupTitle"), group)->isVisible()};
    }
    std::sort(rows.begin(), rows.end(), [](const Shown& a, const Shown& b) { return a.index < b.index; });
    ASSERT_GE(rows.size(), 6);
    // A day's last row is the one before the next day's first; only a first row shows the title.
    bool sawBoundary = false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Shown& r = rows[i];
        EXPECT_EQ(r.titleShows, r.first) << r.index;
        if (i == 0)
            continue;
        ASSERT_EQ(r.index, rows[i - 1].index + 1);
        EXPECT_EQ(rows[i - 1].last, r.first) << r.index;
        EXPECT_EQ(r.day == rows[i - 1].day, !r.first) << r.index;
        sawBoundary = sawBoundary || r.first;
    }
    EXPECT_TRUE(sawBoundary);
}

// A dictation Ploxen did not paste reads so under its text; one it pasted reads no such line.
TEST_F(HistoryPageViewTest, ARowSaysNothingWasPastedOnlyWhenNothingWas)
{
    QList<HistoryEntry> entries = store.history();
    const auto record = DictationProcessingRecord::make({.route = DictationProcessingRoute::other, .backend = QStringLiteral("cloud")});
    entries[1] = entries[1].updatingProcessingRecord(record.recordingDelivery(TextDeliveryResult::blocked));
    entries[2] = entries[2].updatingProcessingRecord(record.recordingDelivery(TextDeliveryResult::pastedVerified));
    store.history = entries;
    t.h.settle();
    QQuickItem* list = showPage();
    ASSERT_NE(list, nullptr);
    // Each shown row's line, by the row's text.
    QMap<QString, QQuickItem*> lines;
    for (QQuickItem* item : list->property("contentItem").value<QQuickItem*>()->childItems()) {
        if (item->property("entryId").isValid() && item->isVisible())
            lines.insert(item->property("text").toString(), find(QStringLiteral("historyRowDelivery"), item));
    }
    const QString refused = entries[1].text, pasted = entries[2].text;
    ASSERT_TRUE(lines.contains(refused) && lines.contains(pasted)) << lines.keys().join(QStringLiteral(" | ")).toStdString();
    ASSERT_NE(lines[refused], nullptr);
    EXPECT_TRUE(lines[refused]->isVisible());
    EXPECT_EQ(lines[refused]->property("text").toString(), QStringLiteral("Nothing was pasted."));
    EXPECT_TRUE(!lines[pasted] || !lines[pasted]->isVisible());
}

}  // namespace
}  // namespace ploxen
