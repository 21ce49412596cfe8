/*
 * Drives export alerts from code and checks what reaches the coroutine that asked. The two ask
 * helpers each start a coroutine that puts a question to the alert, waits for it, and stores the
 * result in an optional held by the test. The test then plays the user on the object returned by
 * openAlert(), and runs the event loop until the optional has a value. Asking has to come first,
 * because there is an alert to act on only while a question is waiting.
 */
#include "ui/alerts/QuickWorkspaceExportAlert.h"

#include "support/EventLoop.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The question's answer, once its wait has ended.
struct AskedExport {
    // Empty while the question waits, so has_value() is the signal that the wait ended; a declined
    // question still gives a value, -1.
    std::optional<int> pressed;
    QCoro::Task<void> asking;
};

void ask(QuickWorkspaceExportAlert& alert, AskedExport& asked, CancellationToken token = {})
{
    // The lambda captures nothing and takes all it needs as parameters, because parameters live in
    // the coroutine's frame while the lambda object is gone after this statement. The alert and
    // the optional are passed by reference and pointer, so both must outlive the wait.
    asked.asking = [](QuickWorkspaceExportAlert& a, CancellationToken t, std::optional<int>* out) -> QCoro::Task<void> {
        SummaryWorkspaceAlert question{QStringLiteral("Connect Notion"), QStringLiteral("Connect Notion to continue."),
                                       {QStringLiteral("Connect"), QStringLiteral("Cancel")}};
        *out = co_await a.run(std::move(question), t);
    }(alert, std::move(token), &asked.pressed);
}

TEST(QuickWorkspaceExportAlert, TheButtonPressedIsTheAnswer)
{
    QuickWorkspaceExportAlert alert(true);
    AskedExport asked;
    ask(alert, asked);
    // No event loop has run yet: the coroutine runs at once up to its first real wait, so the
    // alert is already open here.
    ASSERT_NE(alert.openAlert(), nullptr);
    EXPECT_EQ(alert.openAlert()->title(), QStringLiteral("Connect Notion"));
    QMetaObject::invokeMethod(alert.openAlert(), "answered", Q_ARG(int, 1));
    ASSERT_TRUE(test::waitUntil([&] { return asked.pressed.has_value(); }));
    EXPECT_EQ(asked.pressed, 1);
    EXPECT_EQ(alert.openAlert(), nullptr);
}

TEST(QuickWorkspaceExportAlert, ACancelledOrUnanswerableQuestionIsDeclined)
{
    QuickWorkspaceExportAlert alert(true);
    CancellationToken token;
    AskedExport asked;
    ask(alert, asked, token);
    ASSERT_NE(alert.openAlert(), nullptr);
    // The coroutine holds its own copy of the token, so this cancel reaches it only because copies
    // share their state.
    token.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return asked.pressed.has_value(); }));
    EXPECT_EQ(asked.pressed, -1);
    EXPECT_EQ(alert.openAlert(), nullptr);

    QuickWorkspaceExportAlert nobody(false);
    AskedExport unanswered;
    ask(nobody, unanswered);
    // There is no waitUntil here: the answer -1 is stored before ask() returns, as no alert opens.
    EXPECT_EQ(unanswered.pressed, -1);
    EXPECT_EQ(nobody.openAlert(), nullptr);
}

// An item drawn under `root` (a view's delegates are items of it, not its QObject children).
QQuickItem* exportAlertItem(QQuickItem* root, const QString& name)
{
    // A null root comes back as null, so the caller sees one "not found" value. The item itself is
    // tested before its children, then the search goes depth first.
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = exportAlertItem(child, name))
            return found;
    }
    return nullptr;
}

// A question with fields, and what the user left in them once a button was pressed.
struct AskedExportFields {
    std::optional<SummaryWorkspaceAlertAnswer> answer;
    QCoro::Task<void> asking;
};

void askWithFields(QuickWorkspaceExportAlert& alert, AskedExportFields& asked, SummaryWorkspaceAlert question)
{
    asked.asking = [](QuickWorkspaceExportAlert& a, SummaryWorkspaceAlert q, std::optional<SummaryWorkspaceAlertAnswer>* out) -> QCoro::Task<void> {
        // Nothing cancels this token, so only an answer can end the wait.
        CancellationToken token;
        *out = co_await a.ask(std::move(q), token);
    }(alert, std::move(question), &asked.answer);
}

TEST(QuickWorkspaceExportAlert, APickedDestinationAndAPickedDayComeBackWithTheAnswer)
{
    QuickWorkspaceExportAlert alert(true);
    SummaryWorkspaceAlert destination{QStringLiteral("Create Notion page"), QStringLiteral("Choose where Ploxen should create \"Tides\"."),
                                      {QStringLiteral("Create Page"), QStringLiteral("Cancel")}};
    destination.accessory = SummaryWorkspaceAlertAccessory::destination;
    destination.choices = {QStringLiteral("Roadmap"), QStringLiteral("Notes")};
    AskedExportFields picked;
    askWithFields(alert, picked, destination);
    ASSERT_NE(alert.openAlert(), nullptr);
    auto* field = alert.openAlert()->findChild<QObject*>(QStringLiteral("targetField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("currentIndex").toInt(), -1) << "nothing is picked before the user picks";
    // Index 1 is "Notes" in choices, and the same index must come back as selectedIndex beside
    // button 0.
    field->setProperty("currentIndex", 1);
    QMetaObject::invokeMethod(alert.openAlert(), "answered", Q_ARG(int, 0));
    ASSERT_TRUE(test::waitUntil([&] { return picked.answer.has_value(); }));
    EXPECT_EQ(picked.answer->button, 0);
    EXPECT_EQ(picked.answer->selectedIndex, 1);

    SummaryWorkspaceAlert followUp{QStringLiteral("Schedule follow-up"), QStringLiteral("Confirm the event before Ploxen creates it."),
                                   {QStringLiteral("Create Event"), QStringLiteral("Cancel")}};
    followUp.accessory = SummaryWorkspaceAlertAccessory::followUp;
    followUp.proposedTitle = QStringLiteral("Follow-up: Tides");
    followUp.proposedStart = QDateTime(QDate(2026, 3, 9), QTime(15, 20));
    followUp.durations = {QStringLiteral("15 minutes"), QStringLiteral("30 minutes")};
    followUp.selectedDuration = 1;
    AskedExportFields scheduled;
    askWithFields(alert, scheduled, followUp);
    ASSERT_NE(alert.openAlert(), nullptr);
    auto* grid = alert.openAlert()->findChild<QQuickItem*>(QStringLiteral("eventMonthGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->property("month").toInt(), 2);  // March, counted from 0
    // The item name counts months from 1, unlike the grid's month property: March is 3 in the name
    // and 2 in the property.
    QQuickItem* day = exportAlertItem(grid, QStringLiteral("eventDay-2026-3-24"));
    ASSERT_NE(day, nullptr);
    QMetaObject::invokeMethod(day, "pick");
    QMetaObject::invokeMethod(alert.openAlert(), "answered", Q_ARG(int, 0));
    ASSERT_TRUE(test::waitUntil([&] { return scheduled.answer.has_value(); }));
    EXPECT_EQ(scheduled.answer->titleText, QStringLiteral("Follow-up: Tides"));
    // Start was proposed as 9 March 15:20; picking the 24th gives 24 March 15:20. Title and
    // duration were not touched, so they return as proposed.
    EXPECT_EQ(scheduled.answer->start, QDateTime(QDate(2026, 3, 24), QTime(15, 20))) << "the day changes, the time stays";
    EXPECT_EQ(scheduled.answer->selectedDuration, 1);
}

}  // namespace
}  // namespace ploxen

