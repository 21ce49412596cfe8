/*
 * Checks which tab the settings shell shows and when it builds that tab's page model. The first
 * test calls the selection rule directly. The fixture test drives a real shell model whose host is
 * played by lambdas over two fields: hostTab holds the selection and made logs each page built.
 * The model reads and writes the selection through those lambdas, so the test sets hostTab before
 * make() and reads it back after selectTab().
 */
#include "ui/settings/SettingsPagesShellModel.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace ShellRules = SettingsPagesShellRules;

TEST(SettingsPagesShellRules, AnIndexOutsideTheTabsShowsGeneral)
{
    const QList<int> all{ShellRules::kGeneral, ShellRules::kTranscription, ShellRules::kPolish, ShellRules::kPerformance};
    for (const int selected : {4, 99, -1})
        EXPECT_EQ(ShellRules::shownTab(selected, all), ShellRules::kGeneral) << selected;
    EXPECT_EQ(ShellRules::shownTab(ShellRules::kPolish, all), ShellRules::kPolish);
    // Without General, the first offered tab.
    EXPECT_EQ(ShellRules::shownTab(ShellRules::kGeneral, {ShellRules::kTranscription}), ShellRules::kTranscription);
    // With no tab offered there is nothing to fall back to, so the answer is -1.
    EXPECT_EQ(ShellRules::shownTab(0, {}), -1);
}

class SettingsPagesShell : public ::testing::Test {
protected:
    int hostTab = 0;
    QList<int> made;
    std::unique_ptr<SettingsPagesShellModel> make(QList<int> offered)
    {
        SettingsPagesShellModel::Services s;
        s.offered = offered;
        s.pageSource = [](int tab) { return QUrl(QStringLiteral("qrc:/tab%1.qml").arg(tab)); };
        s.makePage = [this](int tab, QObject* parent) {
            made << tab;
            return new QObject(parent);
        };
        s.selectedTab = [this] { return hostTab; };
        s.setSelectedTab = [this](int tab) { hostTab = tab; };
        return std::make_unique<SettingsPagesShellModel>(std::move(s));
    }
};

TEST_F(SettingsPagesShell, ChoosingATabRebuildsItsPageAndTellsTheHost)
{
    // Set before make(), since the shell has already built a page when make() returns. 99 is not
    // offered, so that page is General's.
    hostTab = 99;
    auto shell = make({ShellRules::kGeneral, ShellRules::kTranscription});
    EXPECT_EQ(made, (QList<int>{ShellRules::kGeneral}));
    // The out-of-range selection marks no tab.
    for (const QVariant& tab : shell->tabs())
        EXPECT_FALSE(tab.toMap().value(QStringLiteral("selected")).toBool());

    QObject* general = shell->pageModel();
    shell->selectTab(ShellRules::kTranscription);
    EXPECT_EQ(hostTab, ShellRules::kTranscription);
    EXPECT_EQ(made.last(), ShellRules::kTranscription);
    EXPECT_NE(shell->pageModel(), general);

    // The same tab again keeps its page; a tab not offered changes nothing.
    QObject* transcription = shell->pageModel();
    shell->selectTab(ShellRules::kTranscription);
    shell->selectTab(ShellRules::kPolish);
    EXPECT_EQ(shell->pageModel(), transcription);
    EXPECT_EQ(hostTab, ShellRules::kTranscription);
    // General when the shell was made, then Transcription. The repeated choice and the one not
    // offered add no build.
    EXPECT_EQ(made.size(), 2);

    // The host's choice outlives the shell.
    shell.reset();
    auto again = make({ShellRules::kGeneral, ShellRules::kTranscription});
    EXPECT_EQ(again->shownTab(), ShellRules::kTranscription);
}

}  // namespace
}  // namespace ploxen
