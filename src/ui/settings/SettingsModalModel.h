#pragma once

// The settings modal over the main window: the sidebar's sections, the one shown (a position,
// kept in step with the main window's selected tab, a section id), the page model made afresh
// each time a section is shown, the update button and the ways out. The main window makes one
// each time the modal opens and drops it when the modal closes.
//
// Only the sections whose page this build offers are listed (`makePage` answers for them), in
// the catalogue's order. Main thread only.

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "ui/settings/SettingsNavigation.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

#include <functional>

namespace ploxen {

class Scheduler;

class SettingsModalModel final : public QObject {
    Q_OBJECT
    // {id, title, icon} per listed section, in sidebar order.
    Q_PROPERTY(QVariantList sections READ sectionList NOTIFY sectionsChanged)
    Q_PROPERTY(int selectedSection READ selectedSection NOTIFY selectionChanged)
    Q_PROPERTY(int sectionId READ sectionId NOTIFY selectionChanged)
    Q_PROPERTY(QString title READ title NOTIFY selectionChanged)
    Q_PROPERTY(QUrl pageSource READ pageSource NOTIFY selectionChanged)
    Q_PROPERTY(QObject* pageModel READ pageModel NOTIFY selectionChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString updateTitle READ updateTitle NOTIFY updateChanged)
    Q_PROPERTY(bool updateAccent READ updateAccent NOTIFY updateChanged)
    // The how-to steps of the Assistant section's header; empty elsewhere.
    Q_PROPERTY(QStringList howToSteps READ howToSteps NOTIFY selectionChanged)
    // The agent set-up sheet over the panel, asked for by the Assistant page.
    Q_PROPERTY(bool showAssistantOnboarding READ showAssistantOnboarding WRITE setShowAssistantOnboarding NOTIFY assistantOnboardingChanged)

public:
    static constexpr Duration kHandOverDelay = std::chrono::milliseconds(220);

    struct Services {
        NotificationCenter& notifications;
        Scheduler& scheduler;
        // The main window's selected settings tab (a section id).
        std::function<int()> selectedTab = [] { return 0; };
        std::function<void(int)> setSelectedTab = [](int) {};
        // Closes the modal (the main window's open flag).
        std::function<void()> close = [] {};
        std::function<bool()> isAdmin = [] { return false; };
        // Forgets which state of the local-model set-up hint the user dismissed.
        std::function<void()> resetLocalModelHintDismissal = [] {};
        // The page of a section and its model (owned by `parent`); an empty source for a section
        // this build does not offer.
        std::function<QUrl(int id)> pageSource = [](int) { return QUrl(); };
        std::function<QObject*(int id, SettingsModalModel& modal, QObject* parent)> makePage;
        // "Version ..." of the sidebar's foot.
        QString versionText;
        // The update check: the button's title and tint, a throttled check, the button's click.
        std::function<QString()> updateTitle = [] { return QStringLiteral("Check for updates"); };
        std::function<bool()> updateAccent = [] { return false; };
        std::function<void()> refreshUpdatesIfNeeded = [] {};
        std::function<void()> updateClicked = [] {};
    };

    explicit SettingsModalModel(Services services, QObject* parent = nullptr);
    ~SettingsModalModel() override;

    const QList<SettingsNavigationSection>& sections() const { return sections_; }
    QVariantList sectionList() const;
    int selectedSection() const { return selectedSection_; }
    int sectionId() const;
    QString title() const;
    QUrl pageSource() const;
    QObject* pageModel() const { return pageModel_; }
    QString versionText() const { return s_.versionText; }
    QString updateTitle() const { return s_.updateTitle(); }
    bool updateAccent() const { return s_.updateAccent(); }
    QStringList howToSteps() const;
    bool showAssistantOnboarding() const { return showAssistantOnboarding_; }
    void setShowAssistantOnboarding(bool shown);

    // The modal came on screen: takes the main window's tab, starts a throttled update check.
    Q_INVOKABLE void appear();
    // A click on a sidebar entry.
    Q_INVOKABLE void chooseSection(int position);
    // The main window's tab changed while the modal is open.
    void tabChanged();
    // The administrator flag changed: keeps the position inside the list.
    void adminChanged();
    Q_INVOKABLE void close();
    Q_INVOKABLE void updateButtonClicked();
    // Hand-overs: close now, then ask the rest of the application 0.22 s later.
    Q_INVOKABLE void openAssistantChat();
    Q_INVOKABLE void openPillComponentPreview();
    // The page of the shown section is on screen: the models of pages it replaced can go.
    Q_INVOKABLE void pageShown();
    // The update manager's state changed.
    void updateStateChanged() { Q_EMIT updateChanged(); }

Q_SIGNALS:
    void sectionsChanged();
    void selectionChanged();
    void updateChanged();
    void assistantOnboardingChanged();

private:
    void apply(const SettingsSelectionRules::Outcome& outcome);
    void setPosition(int position);
    void remakePage();
    void handOver(const QString& notification);

    Services s_;
    QList<SettingsNavigationSection> sections_;
    int selectedSection_ = 0;
    int pageSectionId_ = -1;
    QPointer<QObject> pageModel_;
    QList<QPointer<QObject>> retired_;
    NotificationCenter::Token assistantObserver_;
    bool showAssistantOnboarding_ = false;
};

}  // namespace ploxen
