#pragma once

// The main window's state and the application-wide notifications that steer it, for
// SettingsView.qml: the selected section and its page, the deep-link ids the pages consume, the
// open flags of the layers above the content (settings modal, onboarding, the central sign-in
// card, the account popover), the collapsed sidebar, the home page's status word and the id of
// the history entry copied last.
//
// Pages and layers of other subsystems register with it: a section's row shows once its page is
// registered, and a link to a section without a page opens Home (while Home has no page either,
// the first section that has one). A page is a QML file whose root
// declares `property var page`; the window creates it afresh on every entry, with a model made
// for that entry (or none). What the user typed into a page and has not sent or saved outlives
// it in `drafts()`, for the page's next model to take back.
//
// Delayed steps (status resets, the onboarding after the settings modal) run on the injected
// scheduler and act on the state they find, guarded against the controller's end. Main thread
// only.

#include "account/AccountAuthLaunchIntent.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "ui/window/PageDrafts.h"
#include "ui/window/PloxenViewType.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ploxen {

class Scheduler;

class MainWindowController final : public QObject {
    Q_OBJECT
    // The selected section's identifier ("home", "history", ...; PloxenViewTypes::id).
    Q_PROPERTY(QString currentView READ currentViewId NOTIFY currentViewChanged)
    // The registered sections in the sidebar's order: {view, title, icon}.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    // The page of the selected section and the model made for this entry (null for none).
    Q_PROPERTY(QUrl pageSource READ pageSource NOTIFY pageChanged)
    Q_PROPERTY(QObject* pageModel READ pageModel NOTIFY pageChanged)
    Q_PROPERTY(QString pendingNotesDeepLinkId READ pendingNotesDeepLinkId WRITE setPendingNotesDeepLinkId NOTIFY deepLinksChanged)
    Q_PROPERTY(QString pendingRemindersDeepLinkId READ pendingRemindersDeepLinkId WRITE setPendingRemindersDeepLinkId NOTIFY deepLinksChanged)
    Q_PROPERTY(QString selectedMeetingSessionId READ selectedMeetingSessionId NOTIFY deepLinksChanged)
    Q_PROPERTY(bool settingsModalOpen READ settingsModalOpen WRITE setSettingsModalOpen NOTIFY layersChanged)
    Q_PROPERTY(bool onboardingOpen READ onboardingOpen WRITE setOnboardingOpen NOTIFY layersChanged)
    Q_PROPERTY(bool accountPopoverOpen READ accountPopoverOpen WRITE setAccountPopoverOpen NOTIFY layersChanged)
    Q_PROPERTY(bool centralAccountAuthOpen READ centralAccountAuthOpen NOTIFY layersChanged)
    // The layers' contents: a source and a model each, made when the layer opens.
    Q_PROPERTY(QUrl settingsSource READ settingsSource NOTIFY layersChanged)
    Q_PROPERTY(QObject* settingsModel READ settingsModel NOTIFY layersChanged)
    Q_PROPERTY(QUrl onboardingSource READ onboardingSource NOTIFY layersChanged)
    Q_PROPERTY(QObject* onboardingModel READ onboardingModel NOTIFY layersChanged)
    Q_PROPERTY(QObject* accountPopover READ accountPopover NOTIFY layersChanged)
    Q_PROPERTY(QObject* centralAccount READ centralAccount NOTIFY layersChanged)
    Q_PROPERTY(bool settingsAvailable READ settingsAvailable NOTIFY sectionsChanged)
    Q_PROPERTY(bool accountAvailable READ accountAvailable CONSTANT)
    Q_PROPERTY(bool feedbackAvailable READ feedbackAvailable CONSTANT)
    Q_PROPERTY(bool helpAvailable READ helpAvailable CONSTANT)
    // The getting-started guides the help popover opens (HelpGuides); null when none is offered.
    Q_PROPERTY(QObject* helpGuides READ helpGuides CONSTANT)
    Q_PROPERTY(bool compactTourAvailable READ compactTourAvailable NOTIFY sectionsChanged)
    Q_PROPERTY(int selectedSettingsTab READ selectedSettingsTab WRITE setSelectedSettingsTab NOTIFY selectedSettingsTabChanged)
    Q_PROPERTY(bool showingApiKey READ showingApiKey WRITE setShowingApiKey NOTIFY showingApiKeyChanged)
    Q_PROPERTY(bool historyExpanded READ historyExpanded WRITE setHistoryExpanded NOTIFY historyExpandedChanged)
    // The history entry copied last ("" for none), shared by the home and history pages.
    Q_PROPERTY(QString copiedId READ copiedIdText WRITE setCopiedIdText NOTIFY copiedIdChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY statusChanged)
    // "idle", "recording", "processing" or "success".
    Q_PROPERTY(QString appState READ appState NOTIFY statusChanged)
    Q_PROPERTY(bool sidebarCollapsed READ sidebarCollapsed WRITE setSidebarCollapsed NOTIFY sidebarCollapsedChanged)

public:
    static constexpr int kTranscriptionSettingsTab = 2;
    static constexpr Duration kStatusResetDelay = std::chrono::milliseconds(1500);
    static constexpr Duration kOnboardingAfterSettingsDelay = std::chrono::milliseconds(300);

    // A page or a layer: its QML file and, optionally, the model made for each entry (its parent
    // is the controller; the controller deletes it when the page or layer goes).
    struct Content {
        QUrl source;
        std::function<QObject*(MainWindowController& window, QObject* parent)> makeModel;
    };

    struct Services {
        NotificationCenter& notifications;
        Scheduler& scheduler;
        // The onboarding preferences of the settings store.
        std::function<bool()> hasCompletedOnboarding = [] { return true; };
        std::function<bool()> useOnboardingV2 = [] { return true; };
        std::function<void(bool)> setUseOnboardingV2 = [](bool) {};
        // The account popover's model (AccountPopoverModel): `central` for the card in the middle
        // of the window (logo, no tail) with the launch request; none when the account is not
        // offered.
        std::function<QObject*(bool central, const std::optional<AccountAuthLaunchIntent>& intent, QObject* parent)> makeAccountPopover;
        // The feedback popover's model (FeedbackPopoverModel), which keeps its message in the
        // window's drafts; none when feedback is not offered.
        std::function<QObject*(MainWindowController& window, QObject* parent)> makeFeedbackPopover;
        // The help popover's content (HelpPopoverModel), made each time it shows; none: no help.
        std::function<QObject*(QObject* parent)> makeHelpPopover;
        QObject* helpGuides = nullptr;
        // Brings the application and the window to the front (the window manager may refuse).
        std::function<void()> bringToFront = [] {};
        // Whether the window shows now, for a window that may show without telling
        // (setWindowVisible); either one saying so counts.
        std::function<bool()> windowShowing = {};
        // Whether an account's data is current (someone signed in). Unset: as if one always was,
        // so that every account change makes the page anew.
        std::function<bool()> accountSignedIn = [] { return true; };
    };

    explicit MainWindowController(Services services, QObject* parent = nullptr);
    ~MainWindowController() override;

    void registerPage(PloxenViewType view, Content page);
    bool hasPage(PloxenViewType view) const { return pages_.count(view) != 0; }
    enum class Layer { settings, onboarding, guidedOnboarding, compactTour };
    // The settings modal, the first-run setup flow, the step-by-step onboarding modal and the
    // compact walk-through the help offers.
    void registerLayer(Layer layer, Content content);

    // How long the model of a page or layer that has gone outlives it: its view (a leaving page,
    // a closing layer) may still read it until then.
    static constexpr Duration retiredModelLifetime = std::chrono::seconds(5);

    PloxenViewType currentView() const { return currentView_; }
    QString currentViewId() const { return PloxenViewTypes::id(currentView_); }
    QVariantList sections() const;
    QUrl pageSource() const;
    QObject* pageModel() const { return pageModel_; }

    QString pendingNotesDeepLinkId() const;
    void setPendingNotesDeepLinkId(const QString& id);
    QString pendingRemindersDeepLinkId() const;
    void setPendingRemindersDeepLinkId(const QString& id);
    std::optional<QUuid> pendingNotesDeepLink() const { return pendingNotesDeepLinkId_; }
    std::optional<QUuid> pendingRemindersDeepLink() const { return pendingRemindersDeepLinkId_; }
    std::optional<QUuid> selectedMeetingSession() const { return selectedMeetingSessionId_; }
    QString selectedMeetingSessionId() const;
    // The meetings page opened the meeting asked for: a later link to it opens it again.
    void clearSelectedMeetingSession();

    bool settingsModalOpen() const { return settingsModalOpen_; }
    void setSettingsModalOpen(bool open);
    bool onboardingOpen() const { return onboardingOpen_; }
    void setOnboardingOpen(bool open);
    bool accountPopoverOpen() const { return accountPopoverOpen_; }
    void setAccountPopoverOpen(bool open);
    bool centralAccountAuthOpen() const { return centralAccountAuthOpen_; }
    std::optional<AccountAuthLaunchIntent> centralAccountAuthLaunchIntent() const { return centralAccountAuthLaunchIntent_; }
    QUrl settingsSource() const;
    QObject* settingsModel() const { return settingsModel_; }
    QUrl onboardingSource() const;
    QObject* onboardingModel() const { return onboardingModel_; }
    QObject* accountPopover() const { return accountPopover_; }
    QObject* centralAccount() const { return centralAccount_; }
    bool settingsAvailable() const { return layers_.count(Layer::settings) != 0; }
    bool accountAvailable() const { return bool(s_.makeAccountPopover); }
    bool feedbackAvailable() const { return bool(s_.makeFeedbackPopover); }
    bool helpAvailable() const { return bool(s_.makeHelpPopover); }
    QObject* helpGuides() const { return s_.helpGuides; }
    bool compactTourAvailable() const { return layers_.count(Layer::compactTour) != 0; }

    int selectedSettingsTab() const { return selectedSettingsTab_; }
    void setSelectedSettingsTab(int tab);
    bool showingApiKey() const { return showingApiKey_; }
    void setShowingApiKey(bool showing);
    bool historyExpanded() const { return historyExpanded_; }
    void setHistoryExpanded(bool expanded);
    std::optional<QUuid> copiedId() const { return copiedId_; }
    void setCopiedId(const std::optional<QUuid>& id);
    QString copiedIdText() const;
    void setCopiedIdText(const QString& id);
    bool isRecording() const { return isRecording_; }
    QString appState() const { return appState_; }
    bool sidebarCollapsed() const { return sidebarCollapsed_; }
    void setSidebarCollapsed(bool collapsed);
    bool windowVisible() const { return windowVisible_ || (s_.windowShowing && s_.windowShowing()); }
    // The pages' unsent and unsaved text, kept across page changes until the account changes.
    PageDrafts& drafts() { return drafts_; }

    // The sidebar's rows: shows a section (Home when it has no page).
    Q_INVOKABLE void selectView(const QString& viewId);
    void selectView(PloxenViewType view);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void toggleAccountPopover();
    // The central card's close action: closes it and forgets its launch request.
    Q_INVOKABLE void closeCentralAccountAuth();
    // A new feedback popover model each time the popover opens, with the message a close from
    // outside left; null when feedback is not offered.
    Q_INVOKABLE QObject* makeFeedbackPopover(QObject* parent);
    // A new help popover model each time the popover opens; null when help is not offered.
    Q_INVOKABLE QObject* makeHelpPopover(QObject* parent);
    // Opens the onboarding layer with the compact walk-through, whatever the onboarding settings.
    Q_INVOKABLE void openCompactTour();
    Q_INVOKABLE void bringToFront();
    // The window came on screen or went away (SettingsView.qml tells). Coming on screen runs the
    // start-up check: onboarding never completed opens the setup flow on the next turn.
    Q_INVOKABLE void setWindowVisible(bool visible);

Q_SIGNALS:
    void currentViewChanged();
    void sectionsChanged();
    void pageChanged();
    void deepLinksChanged();
    void layersChanged();
    void selectedSettingsTabChanged();
    void showingApiKeyChanged();
    void historyExpandedChanged();
    void copiedIdChanged();
    void statusChanged();
    void sidebarCollapsedChanged();

private:
    void observe();
    void showSection(PloxenViewType view, const char* reason);
    PloxenViewType fallbackView() const;
    Layer chosenOnboardingLayer() const;
    void remakePage();
    void retire(QPointer<QObject>& model);
    void remakeLayer(Layer layer, bool open, QPointer<QObject>& model);
    // Only the models of what the window shows keep drafts.
    void updateDraftKeepers();
    void setStatus(const QString& state);
    void scheduleStatusReset(const char* onlyFrom);
    void scheduleNextTurn(std::function<void(MainWindowController&)> step, Duration delay = {});

    Services s_;
    std::map<PloxenViewType, Content> pages_;
    std::map<Layer, Content> layers_;
    std::vector<NotificationCenter::Token> observers_;

    PloxenViewType currentView_ = PloxenViewType::home;
    QPointer<QObject> pageModel_;
    std::optional<QUuid> pendingNotesDeepLinkId_;
    std::optional<QUuid> pendingRemindersDeepLinkId_;
    std::optional<QUuid> selectedMeetingSessionId_;
    bool settingsModalOpen_ = false;
    bool onboardingOpen_ = false;
    // The onboarding flag shows the compact walk-through, not the flow the settings choose.
    bool compactTourShown_ = false;
    // The open onboarding was asked for again from the settings (not the start-up check).
    bool rerunAsked_ = false;
    bool accountPopoverOpen_ = false;
    bool centralAccountAuthOpen_ = false;
    std::optional<AccountAuthLaunchIntent> centralAccountAuthLaunchIntent_;
    QPointer<QObject> settingsModel_;
    QPointer<QObject> onboardingModel_;
    QPointer<QObject> accountPopover_;
    QPointer<QObject> centralAccount_;
    // The latest feedback popover's model: its message counts as a draft of what the window shows.
    QPointer<QObject> feedbackPopover_;
    int selectedSettingsTab_ = 0;
    bool showingApiKey_ = false;
    bool historyExpanded_ = false;
    std::optional<QUuid> copiedId_;
    bool isRecording_ = false;
    QString appState_ = QStringLiteral("idle");
    quint64 statusGeneration_ = 0;
    bool sidebarCollapsed_ = false;
    bool windowVisible_ = false;
    // Models whose page or layer has gone, kept while the leaving view may still read them.
    QList<QPointer<QObject>> retired_;
    quint64 retireGeneration_ = 0;
    PageDrafts drafts_;
    // Whether the window last showed an account's data (someone was signed in).
    bool accountShown_ = true;
};

}  // namespace ploxen
