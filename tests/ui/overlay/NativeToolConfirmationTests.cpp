#include "ui/overlay/NativeToolConfirmation.h"

#include "support/LogCapture.h"
#include "support/TaskResult.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using NativeToolConfirmation::Environment;

QMessageBox* shownConfirmationAlert()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

TEST(NativeToolConfirmation, CancelIsTheDefaultSoReturnNeverApproves)
{
    const auto alert = NativeToolConfirmation::makeAlert(QStringLiteral("Move 3 files to the trash?"));
    const QList<QAbstractButton*> buttons = alert->buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(alert->text(), QStringLiteral("Tuskel"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Move 3 files to the trash?"));
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(alert->escapeButton(), alert->defaultButton());
    EXPECT_EQ(alert->buttonRole(alert->defaultButton()), QMessageBox::RejectRole);
}

TEST(NativeToolConfirmation, NobodyToAskMeansNo)
{
    test::LogCapture log;
    for (Environment environment : {Environment{false, false}, Environment{true, true}}) {
        std::optional<bool> answer;
        auto task = test::storeResult(NativeToolConfirmation::confirm(QStringLiteral("Delete?"), environment), &answer);
        test::processEvents();
        EXPECT_EQ(answer, false);
        EXPECT_EQ(shownConfirmationAlert(), nullptr);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Native tool action not confirmed")));
}

TEST(NativeToolConfirmation, OnlyConfirmApprovesAndReturnAnswersNo)
{
    {
        std::optional<bool> answer;
        auto task = test::storeResult(NativeToolConfirmation::confirm(QStringLiteral("Send?"), Environment{true, false}), &answer);
        ASSERT_TRUE(test::waitUntil([] { return shownConfirmationAlert() != nullptr; }));
        QMessageBox* box = shownConfirmationAlert();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &enter);
        ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer, false);
    }
    {
        std::optional<bool> answer;
        auto task = test::storeResult(NativeToolConfirmation::confirm(QStringLiteral("Send?"), Environment{true, false}), &answer);
        ASSERT_TRUE(test::waitUntil([] { return shownConfirmationAlert() != nullptr; }));
        QMessageBox* box = shownConfirmationAlert();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QLatin1String("Confirm"))
                button->click();
        }
        ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer, true);
    }
}

}  // namespace
}  // namespace ploxen
