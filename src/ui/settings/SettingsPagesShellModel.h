#pragma once

// The "More settings" pages: a row of tabs over the page of the selected one, made afresh each
// time its tab is chosen. The selected tab belongs to the host, which hands it in and hears of
// each change, so it outlives the shell. Only the tabs this build offers are listed.

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

#include <functional>

namespace ploxen {

namespace SettingsPagesShellRules {
inline constexpr int kGeneral = 0;
inline constexpr int kTranscription = 1;
inline constexpr int kPolish = 2;
inline constexpr int kPerformance = 3;
inline constexpr int kHistory = 4;
// "General", "Transcription", "Polish", "Performance", "History"; empty for any other index.
QString title(int tab);
// The tab whose page shows for a selected index: the index when it is offered, otherwise
// General when offered, otherwise the first offered tab (-1 when none is).
int shownTab(int selectedTab, const QList<int>& offered);
}  // namespace SettingsPagesShellRules

class SettingsPagesShellModel final : public QObject {
    Q_OBJECT
    // {index, title, selected} per offered tab, in order.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY selectionChanged)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY selectionChanged)
    Q_PROPERTY(int shownTab READ shownTab NOTIFY selectionChanged)
    Q_PROPERTY(QUrl pageSource READ pageSource NOTIFY selectionChanged)
    Q_PROPERTY(QObject* pageModel READ pageModel NOTIFY selectionChanged)

public:
    struct Services {
        // The tabs offered, in order.
        QList<int> offered;
        std::function<QUrl(int tab)> pageSource = [](int) { return QUrl(); };
        // A fresh model of a tab's page, owned by `parent`.
        std::function<QObject*(int tab, QObject* parent)> makePage = [](int, QObject*) -> QObject* { return nullptr; };
        // The host's selected tab.
        std::function<int()> selectedTab = [] { return 0; };
        std::function<void(int)> setSelectedTab = [](int) {};
    };

    explicit SettingsPagesShellModel(Services services, QObject* parent = nullptr);
    ~SettingsPagesShellModel() override;

    QVariantList tabs() const;
    int selectedTab() const { return s_.selectedTab(); }
    int shownTab() const { return SettingsPagesShellRules::shownTab(selectedTab(), s_.offered); }
    QUrl pageSource() const;
    QObject* pageModel() const { return pageModel_; }

    Q_INVOKABLE void selectTab(int tab);
    // The shown page is on screen: the models of pages it replaced can go.
    Q_INVOKABLE void pageShown();

Q_SIGNALS:
    void selectionChanged();

private:
    void remakePage();

    Services s_;
    int pageTab_ = -1;
    QPointer<QObject> pageModel_;
    QList<QPointer<QObject>> retired_;
};

}  // namespace ploxen
