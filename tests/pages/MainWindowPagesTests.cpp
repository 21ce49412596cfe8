// The main window's pages and layers as a user reaches them, checked for how they look and how
// the keyboard moves through them (see support/PageCheck.h), on both screen sizes, light and dark.

#include "support/PageCheck.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const QList<test::PageSpec> kMainWindowPages{
    {.name = QStringLiteral("dictionary"), .reach = {test::click(QStringLiteral("Dictionary"))}, .mustShow = {QStringLiteral("nav_dictionary")}},
    {.name = QStringLiteral("sidebar-collapsed"), .reach = {test::click(QStringLiteral("Collapse sidebar"))}, .mustShow = {QStringLiteral("Expand sidebar")}},
    {.name = QStringLiteral("account-popover"), .reach = {test::click(QStringLiteral("Expand sidebar")), test::click(QStringLiteral("Account"))},
     .mustShow = {QStringLiteral("accountPopoverContent")}, .closesOnEscape = true},
    {.name = QStringLiteral("feedback-popover"), .reach = {test::click(QStringLiteral("Send Feedback"))}, .mustShow = {QStringLiteral("submitFeedback")},
     .closesOnEscape = true},
};

class MainWindowPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(MainWindowPages, LookRightAndWalkWithTheKeyboard)
{
    test::PageCheck check(GetParam());
    const QStringList faults = check.run(kMainWindowPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, MainWindowPages, ::testing::ValuesIn(test::pageLooks()), test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
