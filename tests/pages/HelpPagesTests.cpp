// The sidebar's help as a user reaches it: the popover with the shortcuts and diagnostics (beside
// the icon once the sidebar is collapsed), and the getting-started guides and walk-through it
// opens, checked for how they look and how the keyboard moves through them (see
// support/PageCheck.h), on both screen sizes, light and dark.

#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealHome.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Home shows under the help: its rows are cut short by design.
const QStringList kUnderHelpElisions{QStringLiteral("recentRow*"), QStringLiteral("overviewMetricTitle"), QStringLiteral("quickActionSubtitle")};

test::PageSpec fromHelp(const char* name, const char* entry, QStringList mustShow, QStringList tabOrder = {})
{
    return {.name = QString::fromUtf8(name), .reach = {test::click(QStringLiteral("Help")), test::click(QString::fromUtf8(entry))},
            .mustShow = std::move(mustShow), .mayElide = kUnderHelpElisions, .tabOrder = std::move(tabOrder), .closesOnEscape = true};
}

const QList<test::PageSpec> kHelpPages{
    {.name = QStringLiteral("help"), .reach = {test::click(QStringLiteral("Help"))},
     .mustShow = {QStringLiteral("helpShortcuts"), QStringLiteral("copyDiagnostics"), QStringLiteral("gettingStarted"),
                  QStringLiteral("viewDocumentation")},
     .mayElide = kUnderHelpElisions,
     .tabOrder = {QStringLiteral("Copy diagnostics"), QStringLiteral("Send diagnostics"), QStringLiteral("Open Permissions Help"),
                  QStringLiteral("Quick tour"), QStringLiteral("How to start"), QStringLiteral("Features"), QStringLiteral("Microphone"),
                  QStringLiteral("Made by Brisktide"), QStringLiteral("View Documentation")},
     .closesOnEscape = true},
    // Its key caps are the keys this keyboard has, as bound: the trigger key of a fresh home.
    fromHelp("help-how-to-start", "How to start",
             {QStringLiteral("howToStartGuide"), QStringLiteral("Right Ctrl: Hold to dictate, tap to lock"),
              QStringLiteral("Right Ctrl + Shift: Toggle Meetings")}),
    fromHelp("help-features", "Features", {QStringLiteral("featuresGuide"), QStringLiteral("dictationPill")}, {QStringLiteral("Close")}),
    fromHelp("help-microphone", "Microphone", {QStringLiteral("microphoneGuide"), QStringLiteral("privacyNote")}, {QStringLiteral("Close")}),
    fromHelp("help-quick-tour", "Quick tour", {QStringLiteral("improvedOnboarding")}),
    // With the sidebar collapsed the popover opens beside the icon.
    {.name = QStringLiteral("help-collapsed"), .reach = {test::click(QStringLiteral("collapseSidebar")), test::click(QStringLiteral("Help"))},
     .mustShow = {QStringLiteral("helpShortcuts"), QStringLiteral("copyDiagnostics"), QStringLiteral("expandSidebar")},
     .mayElide = kUnderHelpElisions,
     .tabOrder = {QStringLiteral("Copy diagnostics"), QStringLiteral("Send diagnostics"), QStringLiteral("View Documentation")},
     .closesOnEscape = true},
};

class HelpPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(HelpPages, LookRightAndWalkWithTheKeyboard)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop); };
    const QStringList faults = check.run(kHelpPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, HelpPages, ::testing::ValuesIn(test::pageLooks()), test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
