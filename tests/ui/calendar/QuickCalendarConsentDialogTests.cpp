// The calendar question: it shows, "Allow" and "Don't Allow" answer and close it, closing it
// answers nothing, and a second question while it is open gets the same answer.

#include "ui/calendar/QuickCalendarConsentDialog.h"

#include "support/TaskResult.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace ploxen;

// Every ask() returns a coroutine task, and storeResult copies its answer into a variable the test
// can watch. Two tasks wait on one window; invoking a signal of that window by name must finish
// both with the same answer and take the window away. Destroying the dialog also finishes a
// waiting task.
TEST(QuickCalendarConsentDialog, EachAnswerClosesTheQuestionAndEveryWaiterGetsIt)
{
    const struct {
        const char* signal;
        std::optional<bool> answer;
    } cases[] = {{"allowed", true}, {"refused", false}, {"dismissed", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        QuickCalendarConsentDialog dialog;
        // The outer optional tells whether the task has finished, the inner one what was answered;
        // a dismissal is therefore a set outer value holding nothing.
        std::optional<std::optional<bool>> first, second;
        auto firstTask = test::storeResult(dialog.ask(), &first);
        ASSERT_TRUE(dialog.window()) << qPrintable(dialog.qmlIssues().join(QLatin1Char('\n')));
        auto* question = dialog.window()->findChild<QQuickItem*>(QStringLiteral("question"));
        ASSERT_TRUE(question);
        EXPECT_EQ(question->property("text").toString(), QStringLiteral("Allow Ploxen to add events to your calendar?"));
        auto secondTask = test::storeResult(dialog.ask(), &second);
        EXPECT_FALSE(first.has_value());

        QMetaObject::invokeMethod(dialog.window(), c.signal);
        ASSERT_TRUE(first.has_value());
        ASSERT_TRUE(second.has_value());
        EXPECT_EQ(*first, c.answer);
        EXPECT_EQ(*second, c.answer);
        EXPECT_FALSE(dialog.window());
    }
}

TEST(QuickCalendarConsentDialog, AQuestionStillOpenWhenTheDialogGoesAwayIsAnsweredWithNothing)
{
    std::optional<std::optional<bool>> answer;
    // The task is returned out of the lambda so that it outlives the dialog, which is destroyed on
    // leaving it; that destruction must deliver the answer.
    QCoro::Task<void> waiting = [&] {
        QuickCalendarConsentDialog dialog;
        auto task = test::storeResult(dialog.ask(), &answer);
        EXPECT_TRUE(dialog.window());
        return task;
    }();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}
