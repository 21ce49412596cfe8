// The home section's layout choice: read from the preferences, kept when chosen, a new model for
// each layout shown, and a stored name this version does not know showing the live page.

#include "ui/home/earlier/HomeLayoutsModel.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace ploxen;
using Layout = EarlierHomePolicy::Layout;

namespace {

struct Host {
    std::shared_ptr<InMemoryDefaultsDomain> domain = std::make_shared<InMemoryDefaultsDomain>();
    std::shared_ptr<UserDefaults> preferences = domain->standard();
    QList<Layout> made;
    std::unique_ptr<HomeLayoutsModel> model;

    void open()
    {
        HomeLayoutsModel::Services services;
        services.preferences = preferences;
        services.makeContent = [this](Layout layout, QObject* parent) {
            made << layout;
            return new QObject(parent);
        };
        model = std::make_unique<HomeLayoutsModel>(std::move(services));
    }
};

TEST(HomeLayoutsModel, TheStoredChoiceShowsAndUnknownNamesShowTheLivePage)
{
    const struct {
        QVariant stored;
        Layout shown;
    } cases[] = {{QVariant(), Layout::live},
                 {QStringLiteral("professional"), Layout::professional},
                 {QStringLiteral("Professional"), Layout::live},
                 {QStringLiteral("mosaic"), Layout::live},
                 {42, Layout::live}};
    for (const auto& c : cases) {
        Host host;
        if (c.stored.isValid())
            host.preferences->setValue(HomeLayoutsModel::kStorageKey, c.stored);
        host.open();
        EXPECT_EQ(host.model->currentLayout(), c.shown) << c.stored.toString().toStdString();
        EXPECT_EQ(host.made, QList<Layout>{c.shown});
    }
}

TEST(HomeLayoutsModel, ChoosingALayoutKeepsItAndMakesItsModelAfresh)
{
    Host host;
    host.open();
    QPointer<QObject> first = host.model->content();
    host.model->choose(QStringLiteral("dashboard"));
    EXPECT_EQ(host.model->layout(), QStringLiteral("dashboard"));
    EXPECT_EQ(host.model->source(), QUrl(QStringLiteral("qrc:/qml/home/layouts/HomeContentView.qml")));
    EXPECT_EQ(host.preferences->value(HomeLayoutsModel::kStorageKey).toString(), QStringLiteral("dashboard"));
    EXPECT_NE(host.model->content(), first.data());
    // The same layout again makes nothing new; an unknown one changes nothing.
    host.model->choose(QStringLiteral("dashboard"));
    host.model->choose(QStringLiteral("mosaic"));
    EXPECT_EQ(host.made, (QList<Layout>{Layout::live, Layout::dashboard}));
    EXPECT_EQ(host.preferences->value(HomeLayoutsModel::kStorageKey).toString(), QStringLiteral("dashboard"));
    // The next visit opens with it.
    Host again;
    again.preferences = host.preferences;
    again.open();
    EXPECT_EQ(again.model->currentLayout(), Layout::dashboard);
    EXPECT_EQ(host.model->layouts().size(), 5);
}

}  // namespace
