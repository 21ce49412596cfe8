#include "ui/alerts/QuickWorkspaceExportAlert.h"

#include "support/EventLoop.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The question's answer, once its wait has ended.
struct AskedExport {
    std::optional<int> pressed;
    QCoro::Task<void> asking;
};

void ask(QuickWorkspaceExportAlert& alert, AskedExport& asked, CancellationToken token = {})
{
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
    token.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return asked.pressed.has_value(); }));
    EXPECT_EQ(asked.pressed, -1);
    EXPECT_EQ(alert.openAlert(), nullptr);

    QuickWorkspaceExportAlert nobody(false);
    AskedExport unanswered;
    ask(nobody, unanswered);
    EXPECT_EQ(unanswered.pressed, -1);
    EXPECT_EQ(nobody.openAlert(), nullptr);
}

}  // namespace
}  // namespace ploxen
