/*
 * Shows one page out of the offered tabs and swaps its model when another tab comes to be shown.
 * selectTab() stores the choice and remakePage() builds the new model, setting the old one aside.
 * pageShown() then releases the models set aside, so it has to be called once the new page is on
 * screen.
 */
#include "ui/settings/SettingsPagesShellModel.h"

#include <QVariantMap>

namespace ploxen {

namespace SettingsPagesShellRules {

QString title(int tab)
{
    switch (tab) {
    case kGeneral: return QStringLiteral("General");
    case kTranscription: return QStringLiteral("Transcription");
    case kPolish: return QStringLiteral("Polish");
    case kPerformance: return QStringLiteral("Performance");
    case kHistory: return QStringLiteral("History");
    default: return {};
    }
}

int shownTab(int selectedTab, const QList<int>& offered)
{
    if (offered.contains(selectedTab))
        return selectedTab;
    if (offered.contains(kGeneral))
        return kGeneral;
    // -1 stands for no page: pageSource() then gives an empty address and remakePage() a null
    // model.
    return offered.isEmpty() ? -1 : offered.first();
}

}  // namespace SettingsPagesShellRules

SettingsPagesShellModel::SettingsPagesShellModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    remakePage();
}

SettingsPagesShellModel::~SettingsPagesShellModel() = default;

QVariantList SettingsPagesShellModel::tabs() const
{
    QVariantList list;
    const int shown = shownTab();
    for (const int tab : s_.offered)
        list << QVariantMap{{QStringLiteral("index"), tab},
                            {QStringLiteral("title"), SettingsPagesShellRules::title(tab)},
                            // A selection outside the tabs marks none, though General shows.
                            {QStringLiteral("selected"), tab == selectedTab() && tab == shown}};
    return list;
}

QUrl SettingsPagesShellModel::pageSource() const
{
    return pageTab_ < 0 ? QUrl() : s_.pageSource(pageTab_);
}

void SettingsPagesShellModel::selectTab(int tab)
{
    if (!s_.offered.contains(tab))
        return;
    s_.setSelectedTab(tab);
    if (shownTab() != pageTab_)
        remakePage();
    else
        Q_EMIT selectionChanged();
}

void SettingsPagesShellModel::remakePage()
{
    pageTab_ = shownTab();
    // The old model is not deleted yet, because the page on screen may still be using it.
    if (pageModel_)
        retired_ << pageModel_;
    pageModel_ = pageTab_ < 0 ? nullptr : s_.makePage(pageTab_, this);
    // Sent last, so that listeners read an address and a model that belong to the same tab.
    Q_EMIT selectionChanged();
}

void SettingsPagesShellModel::pageShown()
{
    // Several quick changes can leave more than one model here. Those already destroyed read as
    // null and are skipped.
    for (const QPointer<QObject>& old : std::as_const(retired_)) {
        if (old && old != pageModel_)
            old->deleteLater();
    }
    retired_.clear();
}

}  // namespace ploxen
